#pragma once

#include "data/collectionlocation.h"
#include "data/fieldvalue.h"
#include "data/programfolders.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CStorage;

// One field of a collection's structure.
struct FieldDef {
    FieldType type = -1;
    QString caption;
    QString note;
    QString key;
    QStringList choices;
    qint32 columnOrder = 100;
    qint32 kind = 0;
    qint32 groupNo = 0;
    // Positions pack x in bits 0-7 and y in bits 8-15, sizes width and height the
    // same way, all in units of 8 pixels: label, editor, and two further ones.
    qint32 labelPos = 0;
    qint32 editorPos = 0;
    qint32 pos3 = 0;
    qint32 pos4 = 0;
    qint32 labelSize = 0;
    qint32 editorSize = 0;
    qint32 size3 = 0;
    qint32 size4 = 0;
    qint32 columnWidth = 80;
    qint32 columnMode = 0;
    qint32 previewOrder = 100;
    qint32 previewSection = 0;
    qint32 previewStyle = 0;

    bool operator==(const FieldDef &) const = default;
};

// Unpacks a position or size word into pixels.
inline int packedX(qint32 w)
{
    return (w & 0xFF) * 8;
}
inline int packedY(qint32 w)
{
    return ((w >> 8) & 0xFF) * 8;
}
inline qint32 packWord(int xUnits, int yUnits)
{
    return (xUnits & 0xFF) | ((yUnits & 0xFF) << 8);
}

// One item: one value per field, in structure order.
struct ItemRec {
    QList<FieldValue> values;
    qint32 id = 0;
};

// Items are shared: the collection holds them, and an undo command holds an
// item it took out of the collection for as long as it may put it back.
using ItemPtr = std::shared_ptr<ItemRec>;

// A tab of the item form.
struct FieldGroup {
    QString name;
    QImage icon;
};

// A person (author).
struct PersonRec {
    QString firstName;
    QString lastName;
    QString pseudonym;
    QString links;
    QString info;
    QString notes2;
    qint32 born = 0;
    qint32 died = 0;
    qint32 gender = -1; // -1 not set, 0 female, 1 male
    QString extra1;
    QList<qint32> photos;
    QString extra2;

    bool operator==(const PersonRec &) const = default;
};
Q_DECLARE_TYPEINFO(PersonRec, Q_RELOCATABLE_TYPE);

// One entry of the grid's column list.
struct VisibleColumn {
    QString caption;
    QString key;
    QString note;
    QStringList choices;
    int fieldIndex = -1;
    qint32 columnOrder = 100;
    qint32 columnWidth = 80;
    FieldType type = -1;
    qint32 columnMode = 0;
};

// One condition of a filter. Joiners: 1 OR, 2 OR NOT, 3 AND, 4 AND NOT.
// Operators are codes 1 to 10. A top-level condition with children is a group.
struct FilterCond {
    qint32 joiner = 1;
    qint32 op = 1;
    qint32 field = 0;
    QString value;
    bool caseSensitive = false;
    QList<FilterCond> children;

    bool isGroup() const { return !children.isEmpty(); }
    // Every member, the children too. Written out of line: a defaulted one
    // leaves QList's own comparison disabled for a list of its own kind.
    friend bool operator==(const FilterCond &a, const FilterCond &b);
};

struct FilterDef {
    QString name;
    QList<FilterCond> conds;

    bool operator==(const FilterDef &) const = default;
};

// What the collection file on disk looked like when this program last read or
// saved it, so that a later save notices a change made by someone else.
struct FileIdentity {
    QString path; // the file itself, links followed; empty: nothing remembered
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time in nanoseconds
    quint64 inode = 0;
    quint64 device = 0;

    bool isKnown() const { return !path.isEmpty(); }
    bool sameFile(const FileIdentity &o) const
    {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs && inode == o.inode
               && device == o.device;
    }
};

// The in-memory collection. One object lives as long as the collection window;
// new, open and restore clear and refill it, so views may keep a pointer to it.
// It owns its items, the defaults item and every value.
class CCollectionDB
{
public:
    // folders: where new collections go (documents), the icon caches (app
    // data) and the program's pictures for new collections (data folder).
    explicit CCollectionDB(CStorage *storage, const ProgramFolders &folders = ProgramFolders::standard());
    ~CCollectionDB();
    CCollectionDB(const CCollectionDB &) = delete;
    CCollectionDB &operator=(const CCollectionDB &) = delete;

    void clear();
    int findField(const QString &key) const;
    // Index of the item with this id, or -1; through an index by id that is
    // rebuilt whenever the items moved since it was made.
    int findItem(qint32 id) const;
    // The item with this id, or null.
    ItemRec *itemById(qint32 id) const;
    bool isEmpty() const;
    bool cannotBeProtected() const;
    qint32 initItem(ItemRec *item);
    void copyValues(const ItemRec *from, ItemRec *to) const;
    void freeItemValues(ItemRec *item) const;
    void rebuildVisibleColumns();
    static QString typeName(FieldType type);
    // The name a text ("First Last" or "Last, First") gives in the persons
    // list: a known person (by name, either form, any case, or by pseudonym)
    // in the record's spelling and in the form the text was written in, or
    // the pseudonym; else a new person, added in order. Empty for a blank text.
    QString personFromText(const QString &text);
    // How personFromText reads a text: its first and last name (each
    // simplified), whether it was written "Last, First", and the two forms
    // it is compared in ("First Last" and "Last,First", simplified).
    struct PersonText {
        QString first;
        QString last;
        bool commaForm = false;
        QString name;
        QString sortName;
    };
    static PersonText readPersonText(const QString &text);
    // A name as one text, "First Last" or in the comma form "Last, First"; a
    // missing part leaves out its separator.
    static QString personName(const QString &first, const QString &last, bool commaForm);
    // "Last,First": what the persons list is ordered by (any case).
    static QString personSortName(const PersonRec &p);
    // What personFromText answers for a text naming the known person p, or
    // nothing when it does not name p.
    static std::optional<QString> personNamed(const PersonRec &p, const PersonText &t);

    // A new item (not in the collection yet) with the defaults and then every
    // value of model.
    ItemPtr copyOfItem(const ItemRec *model);
    // A copy of model whose first field's text ends in " " + copySuffix.
    ItemPtr copiedItem(const ItemRec *model, const QString &copySuffix);
    // The items of a series from model, k = start .. end: the field "title"
    // is title + prefix + k + suffix, "id" is prefix + k + suffix, "images"
    // is emptied. Empty unless end > start and end - start <= 100 (2 to 101
    // items).
    QList<ItemPtr> seriesOfItem(const ItemRec *model, const QString &title, const QString &prefix,
                                const QString &suffix, qint64 start, qint64 end);

    // Protects the collection with a password (scrambled with itself as key);
    // an empty password removes the protection. Does nothing while
    // cannotBeProtected() or for a password that is not allowed. Defined with
    // the scrambler.
    void setPassword(const QString &password);
    // True when a password can be set: the stored form keeps 8 bits of each
    // character, so characters outside Latin-1 would all turn into "?" and
    // the typed password would never open the collection again.
    static bool passwordAllowed(const QString &password);
    // The message for a password that is not allowed.
    static QString passwordRefusedText();
    // True when typed opens the collection, or, with a non-empty override, the
    // collection file whose scrambled password is the override.
    bool checkPassword(const QString &typed, const QString &scrambledOverride = QString()) const;

    // Items are owned: appendItem takes ownership, removeItem lets go of it,
    // takeItem hands it out.
    void appendItem(ItemRec *item) { items.append(ItemPtr(item)); }
    void appendItem(const ItemPtr &item) { items.append(item); }
    void removeItem(int index);
    ItemPtr takeItem(int index);
    // Puts an item in at index (clamped to the list).
    void insertItem(int index, const ItemPtr &item);

    // The image store, which works in this collection's folders while the
    // collection lives; null without one or once it is gone.
    CStorage *storage() const;
    const ProgramFolders &folders() const { return m_folders; }

    // Stored members, in file order.
    QString name;
    QString collectionId;
    qint32 passwordFlag = 0;
    QString password;
    qint32 headerValue = 100;
    QImage image;
    QList<FieldDef> fields;
    QList<FieldGroup> groups;
    ItemRec defaults;
    QList<ItemPtr> items;
    QList<PersonRec> persons;
    QList<FilterDef> filters;
    qint32 rowHeight = 0;
    QString viewText;
    qint32 currencyFormat = 0;
    qint32 currencyPosition = 0;
    QString currencySymbol;
    qint32 sortState = 0;
    qint32 currentCategory = 0;

    // In memory only.
    FilterDef searchFilter;
    qint32 activeFilter = 0;
    qint32 lastFilter = 0;
    qint32 nextItemId = 0;
    bool modified = false;
    int currentItem = -1;
    CollectionLocation location; // the file and its picture folder; cleared by clear
    FileIdentity diskIdentity; // set by load and save, cleared by clear
    QImage icon16;
    QList<VisibleColumn> visibleColumns;

private:
    void deleteItems();

    QPointer<CStorage> m_storage;
    ProgramFolders m_folders;
    mutable QHash<qint32, int> m_indexOfId;
};

// Trims and turns inner runs of white space into one blank.
QString squeezed(const QString &s);
