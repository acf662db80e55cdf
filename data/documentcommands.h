#pragma once

#include "data/collectiondb.h"
#include "data/document.h"

#include <QList>
#include <QPair>
#include <QUndoCommand>

class CDocument;

// A command that holds values of items that may be outside the collection
// (a removed item, the values an edit replaced): the pictures they refer to
// stay on disk while the command is on the undo stack, so an undo after a
// save finds them.
class CHoldsValues
{
public:
    virtual ~CHoldsValues() = default;
    virtual void heldValues(QList<QList<FieldValue>> &out) const = 0;
    // Photos of persons the command may put back.
    virtual void heldPhotos(QList<qint32> &out) const { Q_UNUSED(out); }
};

// Removes one item; undo puts it back at its place. The command holds the
// item while it is out of the collection.
class CRemoveItemCommand : public QUndoCommand, public CHoldsValues
{
public:
    CRemoveItemCommand(CDocument *doc, qint32 id, const QString &text);
    void redo() override;
    void undo() override;
    void heldValues(QList<QList<FieldValue>> &out) const override;

private:
    CDocument *m_doc;
    qint32 m_id;
    ItemPtr m_item;
    QList<FieldValue> m_values;
    int m_index = -1;
};

// Puts new items into the collection (after the last one, in their order):
// one for Add and Copy, several for a series. Undo takes them out again.
class CAddItemsCommand : public QUndoCommand, public CHoldsValues
{
public:
    CAddItemsCommand(CDocument *doc, QList<ItemPtr> items, const QString &text);
    void redo() override;
    void undo() override;
    void heldValues(QList<QList<FieldValue>> &out) const override;

private:
    CDocument *m_doc;
    QList<ItemPtr> m_items;
};

// Many items put in as one step (an import): the items after the last one,
// the persons and the category choices they brought. The views are refilled
// once. The command holds the items' values while it is on the undo stack, so
// a redo after a save finds their pictures.
class CInsertItemsCommand : public QUndoCommand, public CHoldsValues
{
public:
    CInsertItemsCommand(CDocument *doc, const CDocument::Insertion &insertion, const QString &text);
    void redo() override;
    void undo() override;
    void heldValues(QList<QList<FieldValue>> &out) const override;

private:
    void setChoices(const QList<QPair<int, QStringList>> &choices);

    CDocument *m_doc;
    CDocument::Insertion m_insertion;
};

// Replaces the values of one item (and, with persons, the collection's list
// of persons, which an edit may add to). Undo puts the previous ones back.
class CEditItemCommand : public QUndoCommand, public CHoldsValues
{
public:
    CEditItemCommand(CDocument *doc, qint32 id, QList<FieldValue> before, QList<FieldValue> after, const QString &text);
    void setPersons(QList<PersonRec> before, QList<PersonRec> after);
    void redo() override;
    void undo() override;
    void heldValues(QList<QList<FieldValue>> &out) const override;
    void heldPhotos(QList<qint32> &out) const override;

private:
    void put(const QList<FieldValue> &values, const QList<PersonRec> &persons);

    CDocument *m_doc;
    qint32 m_id;
    QList<FieldValue> m_before;
    QList<FieldValue> m_after;
    bool m_withPersons = false;
    QList<PersonRec> m_personsBefore;
    QList<PersonRec> m_personsAfter;
};

// The parts of a collection a dialog that edits it in place may change.
struct CollectionState {
    enum Part { Finding = 1, Categories = 2, Persons = 4, Defaults = 8 };
    int parts = 0;
    // Finding: the stored filters and which one is on.
    QList<FilterDef> filters;
    qint32 activeFilter = 0;
    qint32 lastFilter = 0;
    // Categories: the structure, the defaults and every item's values.
    QList<FieldDef> fields;
    QList<QPair<qint32, QList<FieldValue>>> itemValues;
    // Persons: the list of persons.
    QList<PersonRec> persons;
    // Defaults (and Categories): the values of the default item, which new
    // items start from.
    QList<FieldValue> defaults;

    // Copies the parts out of the collection (values are shared, not copied,
    // until one side changes them). The default item's values count as
    // changed once their list was written to.
    static CollectionState capture(const CCollectionDB &db, int parts);
    void apply(CCollectionDB &db) const;
    // False when nothing in the parts differs. Item values count as changed
    // once their list was written to.
    bool sameAs(const CollectionState &other) const;
};

// A change a dialog made to the collection in place: redo and undo put one
// state or the other back and tell the views. The first redo only tells the
// views (the dialog has made the change already).
class CCollectionStateCommand : public QUndoCommand, public CHoldsValues
{
public:
    CCollectionStateCommand(CDocument *doc, const QString &text, CollectionState before, CollectionState after);
    void heldValues(QList<QList<FieldValue>> &out) const override;
    void heldPhotos(QList<qint32> &out) const override;
    void redo() override;
    void undo() override;

    // Runs edit (a dialog that changes the collection in place) between two
    // captures of the parts and pushes the change when there is one. True
    // when something changed.
    template<typename Edit>
    static bool record(CDocument *doc, const QString &text, int parts, Edit edit);

private:
    void put(const CollectionState &state, bool apply);

    CDocument *m_doc;
    CollectionState m_before;
    CollectionState m_after;
    bool m_done = true;
};

template<typename Edit>
bool CCollectionStateCommand::record(CDocument *doc, const QString &text, int parts, Edit edit)
{
    CollectionState before = CollectionState::capture(*doc->collection(), parts);
    edit();
    CollectionState after = CollectionState::capture(*doc->collection(), parts);
    if (before.sameAs(after))
        return false;
    doc->push(new CCollectionStateCommand(doc, text, std::move(before), std::move(after)));
    return true;
}
