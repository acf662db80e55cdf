/*
 * Builds the widget editors of the item form, one class per editor kind, each behind the
 * CFieldEditor interface. makeFieldEditor picks the class from the editor kind that fieldTypeInfo
 * gives for the type, and returns null for kind None. Each editor creates its widget with the
 * given parent. setValue fills the widget from an EditorValue, and value reads back into a fresh
 * EditorValue only the members its kind uses, which are the ones CEntryForm::changed compares and
 * storeRows writes. The choice editors keep the field's definition, so each stored value shows as
 * shownValue presents it.
 */
#include "editing/fieldeditors.h"

#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "editing/imagemanager.h"
#include "editing/ratingwidget.h"
#include "editing/slmanager.h"
#include "editing/categorymanager.h"
#include "setup/shownvalues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// Number, Integer and String: one line of at most 2000 characters. A mark
// (a text that is no number) goes as soon as the text is edited.
class LineEditor : public CFieldEditor
{
public:
    // The limit matches CEntryForm::kLineLimit, so the widget never holds more than a String row
    // stores.
    explicit LineEditor(QWidget *parent) : m_edit(new QLineEdit(parent))
    {
        m_edit->setMaxLength(CEntryForm::kLineLimit);
        // textEdited fires only on user edits, not on setText, so loading a value does not clear a
        // mark on its own; setValue clears it itself.
        QObject::connect(m_edit, &QLineEdit::textEdited, m_edit, [this] { setMarked(false); });
    }
    QWidget *widget() const override { return m_edit; }
    void setValue(const EditorValue &v) override
    {
        setMarked(false);
        m_edit->setText(v.text);
        // Moves the cursor back to the start, so a long text shows its beginning.
        m_edit->setCursorPosition(0);
    }
    EditorValue value() const override
    {
        EditorValue v;
        v.text = m_edit->text();
        return v;
    }
    void setMarked(bool marked) override
    {
        // The marked state lives in a dynamic property of the widget; returning early skips
        // resetting the style sheet when nothing changes, and setting one replaces any other sheet
        // the widget had.
        if (marked == isMarked())
            return;
        m_edit->setProperty(kMarked, marked);
        m_edit->setStyleSheet(marked ? QStringLiteral("QLineEdit { border: 2px solid #c62828; "
                                                      "background: #ffebee; color: #000000; }")
                                     : QString());
    }
    bool isMarked() const override { return m_edit->property(kMarked).toBool(); }

private:
    static constexpr const char *kMarked = "unreadable";
    QLineEdit *m_edit;
};

class TextEditor : public CFieldEditor
{
public:
    // Tab moves the focus instead of inserting a tab; the widget sets no length limit, and
    // storeRows cuts the text at kTextLimit.
    explicit TextEditor(QWidget *parent) : m_edit(new QPlainTextEdit(parent)) { m_edit->setTabChangesFocus(true); }
    QWidget *widget() const override { return m_edit; }
    void setValue(const EditorValue &v) override { m_edit->setPlainText(v.text); }
    EditorValue value() const override
    {
        EditorValue v;
        v.text = m_edit->toPlainText();
        return v;
    }

private:
    QPlainTextEdit *m_edit;
};

class DateEditor : public CFieldEditor
{
public:
    explicit DateEditor(QWidget *parent) : m_edit(new QDateEdit(parent))
    {
        m_edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        m_edit->setCalendarPopup(true);
        // Books of every age: the editor's own earliest date is 1752.
        m_edit->setMinimumDate(QDate(100, 1, 1));
    }
    QWidget *widget() const override { return m_edit; }
    void setValue(const EditorValue &v) override { m_edit->setDate(v.date); }
    EditorValue value() const override
    {
        EditorValue v;
        v.date = m_edit->date();
        return v;
    }

private:
    QDateEdit *m_edit;
};

// The field an editor of choices works on, for the texts it shows (built-in
// values in the interface's language, see shownValue); none without a collection.
FieldDef fieldOf(const FieldEditorContext &c)
{
    // A default FieldDef when there is no collection or the index is out of range.
    return c.collection && c.field >= 0 && c.field < c.collection->fields.size() ? c.collection->fields.at(c.field)
                                                                                 : FieldDef();
}

// Category: the choices and the values in use, and any other text typed in.
// The list shows each value as the views do; a picked or typed text is
// stored as the value it shows, and an untouched one as it was.
class CategoryEditor : public CFieldEditor
{
public:
    CategoryEditor(const FieldEditorContext &c) : m_box(new QComboBox(c.parent)), m_field(fieldOf(c))
    {
        // Editable, so any text can be typed; NoInsert keeps typed texts out of the list.
        m_box->setEditable(true);
        m_box->setInsertPolicy(QComboBox::NoInsert);
        m_box->setMaxVisibleItems(20);
    }
    QWidget *widget() const override { return m_box; }
    void setValue(const EditorValue &v) override
    {
        QList<std::pair<QString, QString>> entries; // shown, stored
        entries.reserve(v.choices.size());
        for (const QString &choice : v.choices)
            entries.append({shownValue(m_field, choice), choice});
        // Entries are ordered by shown text; the stable sort keeps equal shown texts in the order
        // of the choices.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        m_box->clear();
        for (const auto &[shown, stored] : std::as_const(entries))
            m_box->addItem(shown, stored);
        // Both are kept so value can return the given text unchanged while the box still shows it:
        // a stored x shown as y comes back as x, while a picked or typed z goes through
        // storedValue.
        m_stored = v.text;
        m_shown = shownValue(m_field, v.text);
        m_box->setEditText(m_shown);
    }
    EditorValue value() const override
    {
        EditorValue v;
        const QString text = m_box->currentText();
        v.text = text == m_shown ? m_stored : storedValue(m_field, text);
        return v;
    }

private:
    QComboBox *m_box;
    FieldDef m_field;
    QString m_stored; // the value given, and the text it showed
    QString m_shown;
};

// Fixed Category: only the field's choices, each shown as the views show it.
class FixedCategoryEditor : public CFieldEditor
{
public:
    explicit FixedCategoryEditor(const FieldEditorContext &c) : m_box(new QComboBox(c.parent)), m_field(fieldOf(c))
    {
        m_box->setMaxVisibleItems(20);
    }
    QWidget *widget() const override { return m_box; }
    void setValue(const EditorValue &v) override
    {
        m_box->clear();
        for (const QString &choice : v.choices)
            m_box->addItem(shownValue(m_field, choice), choice);
        // Item data is the stored choice and the item text the shown one; an index of -1 leaves no
        // entry current.
        m_box->setCurrentIndex(v.current);
    }
    EditorValue value() const override
    {
        EditorValue v;
        // choices is rebuilt from the item data, so currentChoice yields the stored text rather
        // than the shown one, and current is -1 when the box is empty.
        for (int i = 0; i < m_box->count(); ++i)
            v.choices.append(m_box->itemData(i).toString());
        v.current = m_box->currentIndex();
        return v;
    }

private:
    QComboBox *m_box;
    FieldDef m_field;
};

// Image List, Icon and code 5: pictures of the collection's image store.
class ImagesEditor : public CFieldEditor
{
public:
    ImagesEditor(int maximum, const FieldEditorContext &c)
        : m_editor(
            CImageManager::forEditing(maximum, c.collection ? c.collection->storage() : nullptr, c.settings, c.parent))
    {
    }
    QWidget *widget() const override { return m_editor; }
    void setValue(const EditorValue &v) override
    {
        // The list is rebuilt in order, then the first picture is selected and the buttons are
        // updated for the new list.
        m_editor->clear();
        for (qint32 n : v.images.imageNumbers)
            m_editor->appendImage(n);
        m_editor->list->setCurrentRow(0);
        m_editor->refreshButtons();
    }
    EditorValue value() const override
    {
        EditorValue v;
        v.images = m_editor->images();
        // storeRows uses this first thumbnail as an Icon field's picture.
        v.firstThumbnail = m_editor->thumbnail(0);
        return v;
    }
    CImageManager *editor() const { return m_editor; }

private:
    CImageManager *m_editor;
};

class CategorySetEditor : public CFieldEditor
{
public:
    explicit CategorySetEditor(const FieldEditorContext &c)
        : m_editor(new CCategoryManager(c.settings, c.parent)), m_db(c.collection), m_field(c.field)
    {
    }
    QWidget *widget() const override { return m_editor; }
    // The manager gets the collection and field along with the chosen indices; m_db is null when
    // the context has no collection.
    void setValue(const EditorValue &v) override { m_editor->load(m_db, m_field, v.chosen); }
    EditorValue value() const override
    {
        EditorValue v;
        v.chosen = m_editor->chosen();
        return v;
    }

private:
    CCategoryManager *m_editor;
    CCollectionDB *m_db;
    int m_field;
};

class RatingEditor : public CFieldEditor
{
public:
    explicit RatingEditor(QWidget *parent) : m_widget(new CRatingWidget(parent)) { m_widget->setEditable(true); }
    QWidget *widget() const override { return m_widget; }
    void setValue(const EditorValue &v) override { m_widget->setStars(v.stars); }
    EditorValue value() const override
    {
        EditorValue v;
        v.stars = m_widget->stars();
        return v;
    }

private:
    CRatingWidget *m_widget;
};

// Text List: the list of texts, and a box offering the collection's persons.
class TextListEditor : public CFieldEditor
{
public:
    TextListEditor(const FieldEditorContext &c) : m_editor(new CSLManager(16, c.settings, c.parent)) {}
    QWidget *widget() const override { return m_editor; }
    void setValue(const EditorValue &v) override
    {
        // The box offers the persons with an empty edit text, while the list itself holds the
        // item's texts.
        m_editor->combo->clear();
        m_editor->combo->addItems(v.choices);
        m_editor->combo->setEditText(QString());
        m_editor->setTexts(v.texts);
    }
    EditorValue value() const override
    {
        EditorValue v;
        v.texts = m_editor->texts();
        return v;
    }

private:
    CSLManager *m_editor;
};

} // namespace

std::unique_ptr<CFieldEditor> makeFieldEditor(FieldType type, const FieldEditorContext &context)
{
    // The editor kind, not the field type itself, decides the class; the picture kinds also take
    // the type's picture limit.
    const FieldTypeInfo &info = fieldTypeInfo(type);
    switch (info.editor) {
    case EditorKind::LineText:
        return std::make_unique<LineEditor>(context.parent);
    case EditorKind::PlainText:
        return std::make_unique<TextEditor>(context.parent);
    case EditorKind::Date:
        return std::make_unique<DateEditor>(context.parent);
    case EditorKind::EditableCombo:
        return std::make_unique<CategoryEditor>(context);
    case EditorKind::FixedCombo:
        return std::make_unique<FixedCategoryEditor>(context);
    case EditorKind::ImageList:
        return std::make_unique<ImagesEditor>(info.maxImages, context);
    case EditorKind::CategorySet:
        return std::make_unique<CategorySetEditor>(context);
    case EditorKind::Rating:
        return std::make_unique<RatingEditor>(context.parent);
    case EditorKind::TextList:
        return std::make_unique<TextListEditor>(context);
    case EditorKind::None:
        break;
    }
    // Kind None, and any value outside the cases, gives no editor.
    return nullptr;
}
