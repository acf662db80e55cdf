#pragma once

#include "data/collectiondb.h"
#include "data/fieldvalue.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

// The text forms of a field value, side by side. They differ on purpose: each
// serves its reader, and a change to one must not leak into another.
//
// form          | entry point     | Date         | Rating      | Category Set / Text List
// grid cell     | cellText        | "dd.MM.yyyy" | black stars | "a; b" (simplified)
// filter text   | fieldFilterText | "y.m.d"      | the number  | "a; b; " (as stored)
// JSON (dump)   | valueJson       | the word     | the number  | array of indexes / texts
// CSV cell      | csvCellText     | "dd.MM.yyyy" | black stars | "a; b; " (as stored) / "a; b"
//               | setFromCsvCell (the import's reading of the same form)
// template value| templateValueText | "dd.MM.yyyy" | black stars | "a; b; " / "a; b" (as stored);
//               |                 | numbers of the keys "price" and "value" in the currency

// Numbers read as typed in every form (NumberText::shortest), never rounded.

// The grid's text form of a field value (also the titles of the category tree).
// Dates read "dd.MM.yyyy", a Category Set lists its chosen choices each followed
// by "; ", a Text List joins its entries with "; ", a rating is a row of black
// stars; pictures and icons have no text.
QString cellText(FieldType type, const QStringList &choices, const FieldValue &value);

// A number in the collection's currency: the symbol before it (position 1)
// or after it (position 2), two decimals with format 1, else the number
// as it was typed (NumberText::shortest).
QString currencyText(const CCollectionDB &db, double value);

// The text of a value in an item preview page (plain text: the page escapes
// it). Category Set: each chosen choice followed by "; "; Text List: the
// entries joined with "; "; numbers of the fields "price" and "value" in the
// collection's currency. Pictures and icons have no text here (the page
// builds their elements itself).
QString templateValueText(const CCollectionDB &db, int field, const FieldValue &value);

// The text of a value in a CSV file (export), before quoting. Number: six
// significant digits; Integer: decimal; Date: "dd.MM.yyyy" (empty for no
// date); texts as stored; Category Set: each chosen choice followed by "; ";
// Rating: a black star per point; Text List: the entries joined with "; ";
// pictures, icons and the unnamed types: empty.
QString csvCellText(FieldType type, const QStringList &choices, const FieldValue &value);

// The choice a piece of a Category Set cell names: the choice of that text,
// else the first that starts with it, ignoring case; -1 for none.
int csvChoiceIndex(const QStringList &choices, const QString &piece);

// Reads a CSV cell (unquoted) into value, the import's side of csvCellText.
// Number and Integer: the number (unreadable: 0); Date: "dd.MM.yyyy" (else
// 0); texts as they are; Category Set: the pieces between ";" simplified,
// each the index of the choice it names (the same text, else the first
// choice that starts with it, ignoring case; empty pieces and pieces without
// a choice are dropped); Rating: a decimal number, else the number of
// characters other than blanks (so three stars give 3); Text List: the
// pieces between ";" simplified and passed through personName (empty
// results dropped). Pictures, icons and the unnamed types keep their value.
void setFromCsvCell(FieldType type, const QStringList &choices, const QString &cell, FieldValue &value,
                    const std::function<QString(const QString &)> &personName);

// Text made safe for an HTML page, in text and in attribute values quoted
// either way: & < > " and ' become entities.
QString htmlEscaped(const QString &text);

// Ratings above this many stars are drawn with this many.
constexpr int kMaxRatingStars = 100;

// The text of a field value as filter conditions see it. Empty for a missing item,
// a field index that names no field, or a value the item does not hold.
QString fieldFilterText(const CCollectionDB &db, const ItemRec *item, int field);

// The JSON form of a value in `bth dump`: numbers as JSON numbers (a number that
// is not finite as its text), integers, date words and picture numbers as
// integers, texts as strings, lists as arrays, an icon as an object with its
// image number, its cache key as text and the icon's size "WxH"; null for an
// unknown type.
QJsonValue valueJson(FieldType type, const FieldValue &value);

// A list of integers as a JSON array (also the dump's positions, sizes and photos).
QJsonArray jsonIntArray(const QList<qint32> &list);
