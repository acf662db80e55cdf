/*
 * Builds the item form: a fixed-size dialog with an icon list of pages on the left and a stack of
 * pages beside it, where list row p selects page p. buildForm deletes the old pages and rows,
 * makes one page per field group followed by the web search and camera pages, and places a label
 * and an editor for each row that m_form lays out. loadItem fills the editors from an item and
 * remembers what each one showed. OnOk compares the editors with that, refuses unreadable numbers,
 * and stores the changed rows (every row for a new item) through m_form. The single main picture
 * list is moved to whichever page shows it.
 */
#include "editing/entrydlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "data/numbertext.h"
#include "editing/imagelist.h"
#include "editing/imagemanager.h"
#include "lookup/camwidget.h"
#include "lookup/websearchpanel.h"
#include "editing/categorymanager.h"
#include "ui/infodlg.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The form's fixed geometry: 800 x 600, the page list on the left, the pages
// beside it, "Ok" and "Cancel" below.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const QRect kTitleRect(12, 6, 776, 24);
const QRect kPageListRect(8, 34, 108, 530);
const QRect kPagesRect(122, 34, 670, 530);
constexpr int kButtonsY = 572;

// A word-wrapped note at the top of a page, as wide as the page less 8 pixels on each side.
QLabel *noteLabel(const QString &text, QWidget *page)
{
    auto *note = new QLabel(text, page);
    note->setWordWrap(true);
    note->setGeometry(8, 8, kPagesRect.width() - 16, 48);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return note;
}

} // namespace

CEntryDlg::CEntryDlg(CAppSettings *settings, QWidget *parent) : CDialogBody(settings, parent), m_settings(settings)
{
    setFixedSize(kWidth, kHeight);
    auto *titleRow = new QWidget(this);
    titleRow->setGeometry(kTitleRect);
    makeTitleRow(tr(QStringLiteral("Edit Item")), titleRow);

    pageList = new QListWidget(this);
    pageList->setAccessibleName(tr(QStringLiteral("Pages")));
    pageList->setGeometry(kPageListRect);
    pageList->setViewMode(QListView::IconMode);
    pageList->setFlow(QListView::TopToBottom);
    pageList->setMovement(QListView::Static);
    pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    pageList->setIconSize(QSize(90, 48));
    pageList->setSpacing(2);
    pageList->setAutoScroll(false);
    pageList->setWrapping(false);
    pageList->setWordWrap(true);
    pageList->setGridSize(QSize(100, 84));

    pages = new QStackedWidget(this);
    pages->setGeometry(kPagesRect);

    okButton = DialogParts::filledButton(tr(QStringLiteral("Ok")), this, settings);
    cancelButton = DialogParts::outlinedButton(tr(QStringLiteral("Cancel")), this, settings);
    // "Cancel" sits 12 pixels from the right edge and "Ok" 8 pixels to its left; both are 80 by
    // 22.
    cancelButton->setGeometry(kWidth - 12 - 80, kButtonsY, 80, 22);
    okButton->setGeometry(cancelButton->x() - 8 - 80, kButtonsY, 80, 22);
    okButton->setDefault(true);

    connect(okButton, &QPushButton::clicked, this, &CEntryDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CEntryDlg::OnCancel);
    // Choosing a page in the list switches the stack through OnChangeTab.
    connect(pageList, &QListWidget::currentItemChanged, this, &CEntryDlg::OnChangeTab);
}

CEntryDlg::~CEntryDlg() = default;

QWidget *CEntryDlg::addPage(const QString &name, const QIcon &icon)
{
    // Adds the list entry and its page together, so entry p and page p stay paired. buildForm
    // styles the page by its object name.
    auto *entry = new QListWidgetItem(icon, name, pageList);
    entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("entryPage"));
    pages->addWidget(page);
    return page;
}

void CEntryDlg::addFixedPages()
{
    const QString images = m_settings ? m_settings->imagesFolder : QString();
    // The fixed pages come after the group pages, so their indexes follow those of the groups.
    QWidget *web = addPage(tr(QStringLiteral("Web search")), QIcon(images + QStringLiteral("grp5.png")));
    // The search panel keeps clear of the main picture list's place below it.
    webSearch = new CWebSearchPanel(m_settings, web);
    webSearch->setGeometry(8, 8, kPagesRect.width() - 16, 386);
    // The panel asks for the main picture list only when it needs it, so it gets the list that
    // buildForm found later, or null.
    webSearch->images = [this]() { return m_mainImages; };
    searchEdit = webSearch->searchEdit;

    QWidget *page = addPage(tr(QStringLiteral("Manage images")), QIcon(images + QStringLiteral("grp4.png")));
    noteLabel(tr(QStringLiteral("Start the camera and hold the book in front of it: Capture adds what it shows to the "
                                "pictures below.")),
              page);
    camera = new CCamWidget(m_settings, page);
    camera->setGeometry(8, 64, kPagesRect.width() - 16, 250);
    // The camera gets the slot known so far; setCameraSlot passes on a later one.
    camera->setCameraSlot(m_cameraSlot);
    connect(camera, &CCamWidget::imageCaptured, this, &CEntryDlg::OnImageCaptured);
}

void CEntryDlg::buildForm(CCollectionDB *collection)
{
    // Every pointer into the old pages is reset before the pages are deleted, so none is left
    // pointing at a deleted widget.
    cancelled = -1;
    m_db = collection;
    m_item = nullptr;
    m_rows.clear();
    m_mainImages = nullptr;
    searchEdit = nullptr;
    webSearch = nullptr;
    camera = nullptr;
    // Signals are blocked so that clearing the list does not call OnChangeTab for pages that are
    // about to be deleted.
    pageList->blockSignals(true);
    pageList->clear();
    pageList->blockSignals(false);
    while (pages->count() > 0) {
        QWidget *page = pages->widget(0);
        pages->removeWidget(page);
        delete page;
    }
    m_form.build(collection);
    // A layout with no pages leaves the form empty; loadItem then returns without doing anything.
    if (!m_form.pageCount())
        return;

    // Page p is group p of the collection, and row.page is used below as an index into these
    // pages.
    for (const FieldGroup &group : std::as_const(collection->groups))
        addPage(tr(group.name), QIcon(QPixmap::fromImage(group.icon)));
    addFixedPages();
    for (int p = 0; p < pages->count(); ++p)
        pages->widget(p)->setStyleSheet(QStringLiteral("QWidget#entryPage { background: transparent; border: none; }"));

    const QList<EntryRow> &rows = m_form.rows();
    m_rows.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const EntryRow &row = rows.at(r);
        QWidget *page = pages->widget(row.page);
        Row made;
        made.label = new QLabel(tr(collection->fields.at(row.field).caption), page);
        made.label->setGeometry(row.label);
        made.label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // The factory may give no editor for a type. The row then has only its label, and loadItem
        // and OnOk treat its value as empty.
        made.editor = makeFieldEditor(row.type, {m_settings, collection, row.field, page});
        if (made.editor) {
            QWidget *w = made.editor->widget();
            w->setGeometry(row.editor);
            // Screen readers name the editor (and the parts of one made of
            // several) after its label.
            DialogParts::nameAfterLabel(made.label, w);
            // Only the picture list of the form's main image row becomes m_mainImages; any other
            // picture list stays on its own page.
            if (auto *images = qobject_cast<CImageManager *>(w)) {
                if (r == m_form.mainImageRow())
                    m_mainImages = images;
            } else if (auto *categories = qobject_cast<CCategoryManager *>(w); categories && prepareCategoryEditor) {
                // When prepareCategoryEditor is set, the owner gets each category editor to set
                // up.
                prepareCategoryEditor(categories);
            }
        }
        m_rows.push_back(std::move(made));
    }
    // An ISBN whose check digit is wrong is marked as it is typed.
    markWrongIsbn(qobject_cast<QLineEdit *>(editorOf(rowOfField(collection->findField(QStringLiteral("id"))))),
                  tr(QStringLiteral("The check digit of this ISBN is wrong")));
    // Selecting the first row emits the change signal, so OnChangeTab moves the main picture list
    // there if that page shows it.
    pageList->setCurrentRow(0);
    pages->setCurrentIndex(0);
}

void CEntryDlg::loadItem(CCollectionDB *collection, ItemRec *item, bool newItem)
{
    cancelled = -1;
    m_item = item;
    m_db = collection;
    m_newItem = newItem;
    m_written.clear();
    m_shown.clear();
    // Without pages or an item, nothing is loaded and m_shown stays empty; with no item, OnOk
    // rejects.
    if (!m_form.pageCount() || !item)
        return;
    // The web search starts with a phrase that m_form makes from the item.
    if (searchEdit)
        searchEdit->setText(m_form.searchPhrase(*item));
    pageList->setCurrentRow(0);
    // Called directly as well, because setCurrentRow emits no change when row 0 was already
    // current.
    OnChangeTab(pageList->currentItem(), nullptr);
    // What each editor shows may differ from the stored value (a date that is
    // none, a choice that is not offered, a text beyond the editor's limit):
    // "Ok" compares with what the editor showed, so an untouched one writes
    // nothing back.
    m_shown.reserve(qsizetype(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (m_rows[r].editor) {
            m_rows[r].editor->setValue(m_form.load(r, *item));
            m_shown.append(m_rows[r].editor->value());
        } else {
            m_shown.append(EditorValue());
        }
    }
    // The keyboard starts in the first field, so a book can be typed into at once.
    for (int r = 0; r < int(m_rows.size()); ++r) {
        QWidget *editor = editorOf(r);
        // Only editors on the first page are tried, in row order, and one that takes no focus is
        // passed over.
        if (m_form.rows().at(r).page == 0 && editor && editor->focusPolicy() != Qt::NoFocus) {
            editor->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

QWidget *CEntryDlg::editorOf(int row) const
{
    // Null for a row out of range and for a row without an editor.
    return row >= 0 && row < int(m_rows.size()) && m_rows[row].editor ? m_rows[row].editor->widget() : nullptr;
}

QLabel *CEntryDlg::labelOf(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row].label : nullptr;
}

int CEntryDlg::rowOfField(int field) const
{
    const QList<EntryRow> &rows = m_form.rows();
    for (int r = 0; r < rows.size(); ++r)
        if (rows.at(r).field == field)
            return r;
    return -1;
}

int CEntryDlg::mainImagesPage() const
{
    // Gives -1 without a main picture list; otherwise the page the list currently sits on, which
    // changes as OnChangeTab moves it.
    return m_mainImages ? pages->indexOf(m_mainImages->parentWidget()) : -1;
}

void CEntryDlg::OnCancel()
{
    // cancelled is -1 for a rejected form and 0 for a stored one.
    cancelled = -1;
    finish(QDialog::Rejected);
}

void CEntryDlg::OnOk()
{
    if (!m_item || !m_db) {
        finish(QDialog::Rejected);
        return;
    }
    QList<EditorValue> values;
    values.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows) {
        // Values are kept by row index, with an empty value for rows without an editor, so they
        // line up with m_shown and m_form.rows().
        values.append(row.editor ? row.editor->value() : EditorValue());
        // Marks from an earlier refused "Ok" are cleared; refuseUnreadable marks again the rows
        // that are still wrong.
        if (row.editor)
            row.editor->setMarked(false);
    }
    // The decimal sign follows the interface language, so numbers are read the way the user types
    // them.
    m_form.setDecimalSign(NumberText::decimalSign(m_settings ? m_settings->language : QString()));
    QList<int> rows;
    // A new item stores every row. An existing item stores only the rows whose value differs from
    // what the editor showed at load.
    if (m_newItem) {
        for (int r = 0; r < int(m_rows.size()); ++r)
            rows.append(r);
    } else {
        rows = m_form.changedRows(m_shown, values);
    }
    // A single unreadable row refuses the whole "Ok": nothing is stored and the dialog stays open.
    if (const QList<int> unreadable = m_form.unreadableRows(values, rows); !unreadable.isEmpty()) {
        refuseUnreadable(unreadable, values);
        return;
    }
    m_written = m_form.storeRows(m_db, values, rows, *m_item, newCacheKey());
    cancelled = 0;
    finish(QDialog::Accepted);
}

void CEntryDlg::refuseUnreadable(const QList<int> &rows, const QList<EditorValue> &values)
{
    const QChar sign = m_form.decimalSign();
    QStringList lines;
    for (int r : rows) {
        if (m_rows[r].editor)
            m_rows[r].editor->setMarked(true);
        const EntryRow &row = m_form.rows().at(r);
        const QString caption = tr(m_db->fields.at(row.field).caption);
        QString typed = values.at(r).text.trimmed();
        // Long input is cut to 40 characters plus an ellipsis in the message.
        if (typed.size() > 40)
            typed = typed.left(40) + QChar(0x2026);
        // Integer rows get the whole-number message. Other rows get the ambiguity message when
        // NumberText reports the point as ambiguous, and the plain message otherwise. For example,
        // "1.250" with the sign ',' offers "1250" or "1,250".
        if (row.type == FT::Integer)
            lines
                << tr(QStringLiteral(
                          "%1: “%2” is not a whole number. Type only digits, like %3 or %4, from -2147483648 to 2147483647."))
                       .arg(caption, typed, QStringLiteral("412"), QStringLiteral("1 250"));
        else if (NumberText::pointIsAmbiguous(typed, sign))
            lines << tr(QStringLiteral("%1: is “%2” meant as %3 or as %4? Type one of them."))
                         .arg(caption, typed, QString(typed).remove(QLatin1Char('.')),
                              QString(typed).replace(QLatin1Char('.'), sign));
        else
            lines << tr(QStringLiteral(
                            "%1: “%2” is not a number. Type only digits, like %3 or %4, without a unit or currency."))
                         .arg(caption, typed, QStringLiteral("12") + sign + QStringLiteral("50"),
                              QStringLiteral("1 250") + sign + QStringLiteral("00"));
    }
    // The message ends by saying that nothing was stored.
    lines << tr(QStringLiteral("The item was not changed. Correct the marked fields and press Ok again."));
    // The page of the first refused row is shown and its editor focused. In a line edit the text
    // is selected so it can be typed over.
    QWidget *first = editorOf(rows.first());
    pageList->setCurrentRow(m_form.rows().at(rows.first()).page);
    InfoPages::message(m_settings, this, QStringLiteral("Error"), lines.join(QLatin1Char('\n')));
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(first))
            edit->selectAll();
    }
}

void CEntryDlg::OnChangeTab(QListWidgetItem *current, QListWidgetItem *)
{
    // row() gives -1 for a null current item, as happens while the list is cleared.
    const int page = pageList->row(current);
    if (page < 0)
        return;
    // The one main picture list is moved onto any page that shows it and takes the main image
    // row's geometry, so the same list appears under several pages.
    if (m_mainImages && m_form.showsMainImages(page) && m_mainImages->parentWidget() != pages->widget(page)) {
        m_mainImages->setParent(pages->widget(page));
        m_mainImages->setGeometry(m_form.rows().at(m_form.mainImageRow()).editor);
        m_mainImages->show();
    }
    pages->setCurrentIndex(page);
    update();
}

void CEntryDlg::OnImageCaptured(QImage *image)
{
    // The form owns the snapshot from here on.
    std::unique_ptr<QImage> snapshot(image);
    // Without a main picture list there is nowhere to put it: it is dropped.
    if (!m_mainImages || !snapshot || snapshot->isNull())
        return;
    // A full list refuses it with the picture editor's message.
    m_mainImages->addPicture(*snapshot);
}

CEntryDlgWin::CEntryDlgWin(CAppSettings *settings, QWidget *parent) : CDialogFrame(parent)
{
    setWindowTitle(thTr(QStringLiteral("Edit Item")));
    dlg = new CEntryDlg(settings, this);
    setContent(dlg);
    // Enter makes a new line in the multi-line fields: Ctrl+Enter is "Ok".
    setEnterPressesDefault(false);
}

void CEntryDlg::setCameraSlot(const std::shared_ptr<CameraSlot> &slot)
{
    // Kept so that addFixedPages gives it to each camera that a later buildForm makes.
    m_cameraSlot = slot;
    if (camera)
        camera->setCameraSlot(slot);
}
