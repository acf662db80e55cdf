/*
 * Builds the collection picker: a picture grid of the collections named in the settings, filled
 * from each file's header through readOpenFileEntries, with buttons that either end the dialog or
 * change the known list and rebuild the grid. COpenFileDlg::run creates the COpenFileDlgWin frame
 * and runs it modally, and only then copies outcome, chosenPath and backupRestored out of the
 * body. Add, Remove and the Backup Manager each call fillList after changing the files, so entries
 * and the grid rows keep the same order and the current row indexes entries directly. Opening an
 * entry that has a stored password asks for it before outcome is set.
 */
#include "window/openfiledlg.h"

#include "app/appsettings.h"
#include "app/backupmanagerdlg.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "ui/dialogparts.h"
#include "ui/infodlg.h"
#include "app/translator.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Edge in pixels of each grid picture; entryIcon also uses it as the bound to which larger
// pictures are scaled down.
constexpr int kIconSize = 96;

const char kListSheet[]
    = "QListWidget { background: transparent; border: none; }"
      "QListWidget::item:selected { background: #888888; border: 1px solid #AAAAAA; border-radius: 3px; color: #FFFFFF; }"
      "QListWidget::item:hover { background: #AAAAAA; border: 1px solid #CCCCCC; border-radius: 3px; }";

// A null picture gives an empty icon. A picture wider or taller than 96 pixels is scaled to fit
// 96×96 keeping its proportions, so 300×150 becomes 96×48. Smaller pictures keep their own size.
QIcon entryIcon(const QImage &picture)
{
    if (picture.isNull())
        return QIcon();
    QImage shown = picture;
    if (shown.width() > kIconSize || shown.height() > kIconSize)
        shown = shown.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(shown));
}

} // namespace

COpenFileDlg::COpenFileDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_collection(collection)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Choose tomeharbourage database")), QMargins(16, 10, 10, 16), 10);

    list = new QListWidget(this);
    list->setAccessibleName(tr(QStringLiteral("Collections")));
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kIconSize, kIconSize));
    list->setMovement(QListView::Static);
    list->setFlow(QListView::LeftToRight);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSpacing(2);
    // One cell per entry, room for the picture and three lines of text.
    list->setGridSize(QSize(kIconSize + 28, kIconSize + 62));
    list->setUniformItemSizes(false);
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    list->setStyleSheet(QString::fromLatin1(kListSheet));
    list->setMinimumSize(560, 300);
    outer->addWidget(list, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    newButton = DialogParts::outlinedButton(tr(QStringLiteral("Create New")), this, settings);
    browseButton = DialogParts::outlinedButton(tr(QStringLiteral("Add DataBase")), this, settings);
    deleteButton = DialogParts::outlinedButton(tr(QStringLiteral("Remove")), this, settings);
    backupButton = DialogParts::outlinedButton(tr(QStringLiteral("Backup Mgr")), this, settings);
    openButton = DialogParts::filledButton(tr(QStringLiteral("Open")), this, settings);
    openButton->setDefault(true);
    buttons->addWidget(newButton);
    buttons->addWidget(browseButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(backupButton);
    buttons->addStretch(1);
    buttons->addWidget(openButton);
    outer->addLayout(buttons);

    connect(newButton, &QPushButton::clicked, this, &COpenFileDlg::OnNew);
    connect(openButton, &QPushButton::clicked, this, &COpenFileDlg::OnOpen);
    connect(browseButton, &QPushButton::clicked, this, &COpenFileDlg::OnBrowse);
    connect(deleteButton, &QPushButton::clicked, this, &COpenFileDlg::OnDelete);
    connect(backupButton, &QPushButton::clicked, this, &COpenFileDlg::OnBckManager);
    connect(list, &QListWidget::itemDoubleClicked, this, &COpenFileDlg::OnThumbItemDoubleClicked);

    // The default chooser starts in the documents folder, filters on "*.bth" and returns an empty
    // string when cancelled, which OnBrowse's length check rejects.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, tr(QStringLiteral("Add DataBase")), CStorage::documentsFolder(),
                                            tr(QStringLiteral("Vider Tomeharbourage Files")) + QStringLiteral("(*")
                                                + QStringLiteral(".bth") + QStringLiteral(")"));
    };

    fillList();
    resize(sizeHint());
}

qint32 COpenFileDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent, QString *path,
                         bool *backupRestored, const std::function<void()> &beforeBackupManager)
{
    // The frame owns the body, so the results are read from win.dlg after exec returns and before
    // win goes out of scope. Each out-pointer is written only when it is non-null. chosenPath
    // stays empty unless Open was chosen.
    COpenFileDlgWin win(settings, collection, parent);
    win.dlg->beforeBackupManager = beforeBackupManager;
    win.exec();
    if (path)
        *path = win.dlg->chosenPath;
    if (backupRestored)
        *backupRestored = win.dlg->backupRestored;
    return win.dlg->outcome;
}

void COpenFileDlg::fillList()
{
    // Without settings there are no known paths and the grid is empty. Files whose header cannot
    // be read are dropped, so a row maps into entries, not into knownCollections.
    entries = readOpenFileEntries(m_settings ? m_settings->knownCollections : QStringList());
    const QString itemsCaption = tr(QStringLiteral("Items:"));
    const QString images = m_settings ? m_settings->imagesFolder : QString();
    list->clear();
    for (const OpenFileEntry &e : std::as_const(entries)) {
        auto *item = new QListWidgetItem(entryIcon(openFileEntryPicture(e, images)),
                                         openFileEntryText(e, itemsCaption));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        item->setToolTip(e.path);
        // Each item is its grid cell less 4 pixels each way: 120×154 inside a 124×158 cell.
        item->setSizeHint(list->gridSize() - QSize(4, 4));
        list->addItem(item);
    }
    // Selecting the first entry lets Open and Remove work without a click. With no entries
    // currentRow stays -1, and both of them return early.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void COpenFileDlg::OnNew()
{
    outcome = CreateNew;
    finish(QDialog::Accepted);
}

void COpenFileDlg::OnOpen()
{
    const int row = list->currentRow();
    if (row < 0 || row >= entries.size())
        return;
    const OpenFileEntry entry = entries.at(row);
    // Only an entry with a non-empty stored password is asked about. Any request result other than
    // 0 leaves the dialog open with no message.
    if (!entry.password.isEmpty()) {
        const InfoTextAnswer answer = InfoPages::passwordRequest(m_settings, this);
        if (answer.result != 0)
            return;
        // The check belongs to the collection layer; it needs no loaded collection.
        CCollectionDB probe(nullptr);
        // The open collection does the check when one was given. Otherwise a temporary
        // CCollectionDB built with nullptr compares the typed text with the entry's stored
        // password.
        const CCollectionDB &checker = m_collection ? *m_collection : probe;
        if (!checker.checkPassword(answer.text, entry.password)) {
            InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Wrong password!")));
            return;
        }
    }
    outcome = Open;
    chosenPath = entry.path;
    finish(QDialog::Accepted);
}

void COpenFileDlg::OnBrowse()
{
    const QString path = chooseFile ? chooseFile() : QString();
    // A path of four characters or fewer counts as no choice, which covers the empty string of a
    // cancelled chooser. After it is added, the rebuilt grid shows the file only if its header
    // reads.
    if (path.size() <= 4 || !m_settings)
        return;
    m_settings->addKnownCollection(path, true);
    fillList();
}

void COpenFileDlg::OnDelete()
{
    const int row = list->currentRow();
    if (row < 0 || row >= entries.size() || !m_settings)
        return;
    // Only the entry goes; the file stays on disk.
    m_settings->knownCollections.removeAll(entries.at(row).path);
    // The settings are saved at once, so the removal lasts even when the dialog then closes
    // without opening anything.
    m_settings->save();
    fillList();
}

void COpenFileDlg::OnBckManager()
{
    if (beforeBackupManager)
        beforeBackupManager();
    {
        // The manager's frame lives only in this block. backupRestored is only ever set here,
        // never cleared, so one restore is still reported after later runs that restore nothing.
        CBackupManagerDlgWin win(this, m_settings, m_collection);
        win.exec();
        if (win.dlg->restored)
            backupRestored = true;
    }
    // A restore may have replaced or added a file.
    fillList();
}

void COpenFileDlg::OnThumbItemDoubleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // OnOpen reads the current row, so the double-clicked item is made current first. A protected
    // entry still asks for its password.
    list->setCurrentItem(item);
    OnOpen();
}

COpenFileDlgWin::COpenFileDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Choose tomeharbourage database");
    // Without settings the title is shown untranslated.
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new COpenFileDlg(settings, collection, this);
    setContent(dlg);
}
