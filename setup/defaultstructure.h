#pragma once

#include <QImage>
#include <QList>
#include <QString>

class CCollectionDB;
struct FieldDef;

// The default "Vider" book structure that every new collection starts with.

// Clears the collection and fills it with the default structure: the tabs
// "Main" and "Item details" (their icons from the images of db.folders()),
// the 34 book fields with their choice lists, their places in the item
// preview, and the defaults item (quantity 1, status "In collection"). Name, picture and identifier are left to the caller
// (see setNewCollectionHeader).
void buildDefaultStructure(CCollectionDB &db);

// The choices the default structure gives the field of this key (the years
// 1900 to 2049 for "date"); none for a key without choices.
QStringList defaultChoices(const QString &key);

// Places the fields in the item preview by key ("title" in the header, the
// images on the right, ...); fields whose key is not in the table keep theirs.
void assignDefaultPreviewPlacement(QList<FieldDef> &fields);

// Sets the default values of a new item: "quantity" 1 and "stat" its first
// choice, each only when the field exists and is not the first field.
void setDefaultItemValues(CCollectionDB &db);

// A new collection identifier: one random value in hexadecimal.
QString newCollectionId();

// Gives a freshly built collection its header: name, picture (stored as
// given), a new identifier and the header value of a new collection.
void setNewCollectionHeader(CCollectionDB &db, const QString &name, const QImage &picture);

// The picture a new collection gets when none was chosen: "ctbook01.png" from
// the images folder (with its trailing "/").
QImage defaultCollectionPicture(const QString &imagesFolder);
