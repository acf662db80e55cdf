#pragma once

#include "data/collectiondb.h"
#include "editing/imagelist.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class CCategoryValues;

// One editor of the item form: the field it edits, the page it is on and
// where its label and editor go on that page.
struct EntryRow {
    int field = -1;
    int page = 0;
    FieldType type = -1;
    QRect label;
    QRect editor;
};

// What one editor of the item form shows, apart from its widget. Each field
// type uses the members its editor has:
//   Number, Integer, String, Text -> text (a number in its shortest form that
//                                     reads back exactly)
//   Date -> date
//   Category -> choices (the box's entries) and text (its edit text)
//   Fixed Category -> choices and current (the current entry, -1 for none)
//   Image List, Icon, 5 -> images (numbers, cache keys) and firstThumbnail
//   Category Set -> choices and chosen (indices of the chosen choices)
//   Rating -> stars
//   Text List -> choices (the persons offered) and texts (the list)
struct EditorValue {
    QString text;
    QDate date;
    QStringList choices;
    int current = -1;
    ImageList images;
    QImage firstThumbnail;
    QList<qint32> chosen;
    int stars = 0;
    QStringList texts;

    // The text that "Ok" stores for a Fixed Category box.
    QString currentChoice() const { return choices.value(current); }
};

// The logic of the item form, without widgets: which fields get an editor and
// where, what each editor shows for an item, and what "Ok" writes back.
class CEntryForm
{
public:
    // Texts longer than these are cut when stored.
    static constexpr int kLineLimit = 2000;
    static constexpr int kTextLimit = 4000;
    static constexpr int kCategoryLimit = 200;
    // The pages after the field groups: "Web search" and "Manage images".
    static constexpr int kFixedPages = 2;

    // Lays the form out for the collection's current structure. Without field
    // groups the form has no pages and no rows.
    void build(const CCollectionDB *collection);

    const CCollectionDB *collection() const { return m_db; }
    // Where "Category" boxes find the values in use; without it they read
    // every item each time.
    void setCategoryValues(CCategoryValues *values) { m_categoryValues = values; }
    const QList<EntryRow> &rows() const { return m_rows; }
    int groupPages() const { return m_groupPages; }
    // Group pages plus the two fixed pages; 0 without field groups.
    int pageCount() const { return m_groupPages ? m_groupPages + kFixedPages : 0; }
    int webSearchPage() const { return m_groupPages; }
    int imagesPage() const { return m_groupPages + 1; }
    // The row of the main picture list (the third field when it is an
    // "Image List"), or -1 when the structure has none.
    int mainImageRow() const { return m_mainImageRow; }
    // The pages the main picture list moves to: the first page and the two
    // fixed pages.
    bool showsMainImages(int page) const;

    // What the editor of row shows for item.
    EditorValue load(int row, const ItemRec &item) const;
    // The entries of a "Category" box: the field's choices and every value an
    // item of the collection holds in it, sorted, without duplicates or empties.
    QStringList categoryEntries(int field) const;
    // The persons offered by a "Text List" editor: "last, first" each.
    QStringList personEntries() const;
    // The search phrase of the web search page: the title, and the "id" text
    // after a blank when the title is not empty and "id" is a non-empty String.
    QString searchPhrase(const ItemRec &item) const;

    // The decimal sign, besides ".", that Number editors read (the program's
    // language's; see NumberText::decimalSign).
    void setDecimalSign(QChar sign) { m_decimalSign = sign; }
    QChar decimalSign() const { return m_decimalSign; }

    // Whether the editor of row holds another value than it showed: the
    // members its field type uses differ.
    bool changed(int row, const EditorValue &shown, const EditorValue &now) const;
    // The rows whose editors' values (one per row, in row order) differ from
    // the ones shown; a row without a shown value counts as changed.
    QList<int> changedRows(const QList<EditorValue> &shown, const QList<EditorValue> &values) const;
    // Of these rows, the Number and Integer ones whose text cannot be read as
    // one (see NumberText::readNumber and readInteger).
    QList<int> unreadableRows(const QList<EditorValue> &values, const QList<int> &rows) const;

    // Writes the editors' values (one per row, in row order) of the given rows
    // into item, as "Ok" does; every other value of the item stays as it is.
    // Text List entries go through the collection's person names, so new
    // persons may be added to it. An "Icon" second field follows the picture
    // lists: its picture is the first one, its thumbnail the first entry's,
    // written to the icon cache under the first picture's cache key (now when
    // that is 0). A Number or Integer text that cannot be read is not
    // written: the value stays as it was. Returns the fields written.
    QList<int> storeRows(CCollectionDB *collection, const QList<EditorValue> &values, const QList<int> &rows,
                         ItemRec &item, qint64 now) const;
    // storeRows for every row, as for a new item.
    QList<int> store(CCollectionDB *collection, const QList<EditorValue> &values, ItemRec &item, qint64 now) const;

private:
    void storeIcon(CCollectionDB *collection, const EditorValue &value, ItemRec &item, int field, qint64 now) const;

    const CCollectionDB *m_db = nullptr;
    CCategoryValues *m_categoryValues = nullptr;
    QList<EntryRow> m_rows;
    int m_groupPages = 0;
    int m_mainImageRow = -1;
    QChar m_decimalSign = QLatin1Char('.');
};
