/*
 * Builds the Add dialog: title and ISBN fields, a source choice, the camera with a photo button,
 * and a list of hits. A timer polls the typing watch with both texts, and when it reports that the
 * input stood still, search() hands the words and ISBN to the lookup session. The session's
 * answers fill the list and its covers; m_searching decides whether they count, and row i of the
 * list always stands for m_hits[i]. Auto-Add fetches the chosen hit and closes with lookupResult
 * 1, Manual builds an item from the typed text with 0, and cancel closes rejected. CAddDlgWin puts
 * the dialog in a frame of fixed size.
 */
#include "lookup/adddlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/translator.h"
#include "lookup/barcodereader.h"
#include "lookup/camscanwidget.h"
#include "lookup/isbn.h"
#include "lookup/lookupitem.h"
#include "lookup/lookupprefs.h"
#include "lookup/lookupsession.h"
#include "lookup/storepages.h"
#include "ui/infodlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each hit row's size hint and the cover size: kIconSize serves as the list's icon size, the blank
// cover's size and the bound thumbnails are scaled into.
constexpr QSize kRowSize(480, 68);
constexpr QSize kIconSize(44, 64);

// The empty cover shown until a thumbnail arrives.
QIcon blankCover()
{
    // With a one-pixel pen, drawRect(0, 0, 43, 63) covers pixels 0 to 43 and 0 to 63, so the
    // outline lies on the pixmap's own edge pixels.
    QPixmap p(kIconSize);
    p.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter painter(&p);
    painter.setPen(QColor(0xB0, 0xB0, 0xB0));
    painter.drawRect(0, 0, kIconSize.width() - 1, kIconSize.height() - 1);
    return QIcon(p);
}

} // namespace

// Settings and collection may be null: the session then gets default ProgramFolders, and later
// steps that need either one check for it first.
CAddDlg::CAddDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_db(collection),
      m_session(new CLookupSession(settings ? settings->folders() : ProgramFolders(), this))
{
    m_session->setTranslator([](const QString &text) { return thTr(text); });
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Add")), QMargins(16, 10, 10, 16), 10);

    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    // The inputs with their labels beside them, the camera below.
    auto *inputs = new QGridLayout;
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->setHorizontalSpacing(8);
    inputs->setVerticalSpacing(6);
    // Each row++ moves the next input down one grid row; labels stay in column 0 and inputs in
    // column 1, and the check-digit warning gets its own row under the ISBN field.
    int row = 0;
    auto label = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("font-size: 12px;"));
        return l;
    };
    inputs->addWidget(label(tr(QStringLiteral("Title")) + QStringLiteral(", ") + tr(QStringLiteral("Author"))), row, 0);
    titleEdit = new QLineEdit(this);
    titleEdit->setMaxLength(500);
    inputs->addWidget(titleEdit, row++, 1);
    inputs->addWidget(label(tr(QStringLiteral("ISBN / Barcode"))), row, 0);
    isbnEdit = new QLineEdit(this);
    isbnEdit->setMaxLength(100);
    inputs->addWidget(isbnEdit, row++, 1);
    isbnMark = new QLabel(tr(QStringLiteral("The check digit of this ISBN is wrong")), this);
    isbnMark->setStyleSheet(QStringLiteral("color: #C62828; font-size: 11px;"));
    isbnMark->setVisible(false);
    inputs->addWidget(isbnMark, row++, 1);
    inputs->addWidget(label(tr(QStringLiteral("Get info from:"))), row, 0);
    sourceCombo = new QComboBox(this);
    // Each entry shows the source's name and keeps its id as item data, which findData below and
    // onSourceChosen read back.
    for (const QString &id : LookupSource::ids())
        sourceCombo->addItem(LookupSource::nameOf(id), id);
    inputs->addWidget(sourceCombo, row++, 1);
    inputs->setColumnStretch(1, 1);
    auto *leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(10);
    leftColumn->addLayout(inputs);

    camScan = new CCamScanWidget(settings, this);
    leftColumn->addWidget(camScan, 0, Qt::AlignHCenter);
    // Without a webcam, the barcode comes from a photo.
    pictureButton = DialogParts::outlinedButton(tr(QStringLiteral("From picture...")), this, settings);
    pictureButton->setToolTip(tr(QStringLiteral("Read the barcode from a photo of the book")));
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(10, 0, 0, 0);
    pictureRow->addWidget(pictureButton);
    pictureRow->addStretch(1);
    leftColumn->addLayout(pictureRow);
    leftColumn->addStretch(1);
    auto *buttons = new QHBoxLayout;
    addButton = DialogParts::filledButton(tr(QStringLiteral("Auto-Add")), this, settings);
    // Enter adds the chosen book, as a click on "Auto-Add" does.
    addButton->setDefault(true);
    manualButton = DialogParts::outlinedButton(tr(QStringLiteral("Manual")), this, settings);
    // The icon path comes from the settings' images folder, so without settings the buttons have
    // no icon.
    if (settings) {
        const QIcon add(settings->imagesFolder + QStringLiteral("badd.png"));
        addButton->setIcon(add);
        manualButton->setIcon(add);
    }
    buttons->addWidget(addButton);
    buttons->addWidget(manualButton);
    leftColumn->addLayout(buttons);
    auto *left = new QWidget(this);
    left->setLayout(leftColumn);
    // The left column keeps 340 pixels; the list, added with stretch 1, takes the rest of the
    // width.
    left->setFixedWidth(340);
    body->addWidget(left);

    resultList = new QListWidget(this);
    resultList->setAccessibleName(tr(QStringLiteral("Results")));
    resultList->setIconSize(kIconSize);
    resultList->setUniformItemSizes(true);
    // A message (a failed search, say) is read whole.
    resultList->setWordWrap(true);
    body->addWidget(resultList, 1);
    outer->addLayout(body, 1);

    connect(addButton, &QPushButton::clicked, this, &CAddDlg::OnAdd);
    connect(manualButton, &QPushButton::clicked, this, &CAddDlg::OnManual);
    connect(resultList, &QListWidget::itemDoubleClicked, this, &CAddDlg::OnItemDoubleClicked);
    connect(camScan, &CCamScanWidget::codeReady, this, &CAddDlg::OnCodeReady);
    connect(pictureButton, &QPushButton::clicked, this, &CAddDlg::readPicture);
    connect(isbnEdit, &QLineEdit::textChanged, this, &CAddDlg::updateIsbnMark);
    connect(m_session, &CLookupSession::searchDone, this, &CAddDlg::onSearchDone);
    connect(m_session, &CLookupSession::searchFailed, this, &CAddDlg::onSearchFailed);
    connect(m_session, &CLookupSession::thumbnailReady, this, &CAddDlg::onThumbnail);
    connect(m_session, &CLookupSession::itemReady, this, &CAddDlg::onItemReady);
    connect(m_session, &CLookupSession::itemFailed, this, &CAddDlg::onItemFailed);

    // The source chosen last; Open Library the first time.
    const QString id = settings ? LookupPrefs::source(settings->appDataFolder) : QStringLiteral("openlibrary");
    // findData gives -1 for an id no longer offered, and max(0, ...) falls back to the first
    // source. The index is set before the signal is connected, so this start does not run
    // onSourceChosen and write the choice back; the session's source is therefore set by hand.
    sourceCombo->setCurrentIndex(std::max(0, sourceCombo->findData(id)));
    m_session->setSource(sourceCombo->currentData().toString());
    connect(sourceCombo, &QComboBox::currentIndexChanged, this, &CAddDlg::onSourceChosen);

    // Default handlers show the program's own message and question pages; for askDuplicate only
    // the answer 0 counts as yes.
    showError = [this](const QString &text) {
        InfoPages::message(m_settings, window(), tr(QStringLiteral("Error")), text);
    };
    choosePicture = [this] {
        return QFileDialog::getOpenFileName(this, tr(QStringLiteral("Open Image")), QString(),
                                            tr(QStringLiteral("Image Files"))
                                                + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp)"));
    };
    askDuplicate = [this](const QString &text) {
        return InfoPages::question(m_settings, window(), tr(QStringLiteral("Question")), text) == 0;
    };
    // Polling starts last, because timerEvent reads titleEdit and isbnEdit.
    startWatch();
}

CAddDlg::~CAddDlg() = default;

void CAddDlg::startWatch()
{
    // -1 means no timer; a second call while one runs starts no other.
    if (m_timerId < 0)
        m_timerId = startTimer(TypingWatch::kTickMs);
}

void CAddDlg::stopWatch()
{
    // Reset to -1 also when no timer ran, so startWatch can always start a fresh one.
    if (m_timerId >= 0)
        killTimer(m_timerId);
    m_timerId = -1;
}

void CAddDlg::timerEvent(QTimerEvent *event)
{
    // Timers other than the watch's go to the base class.
    if (event->timerId() != m_timerId)
        return QWidget::timerEvent(event);
    if (m_watch.tick(titleEdit->text(), isbnEdit->text())) {
        search(m_watch.words(), m_watch.isbn());
    }
}

void CAddDlg::search(const QString &words, const QString &isbnDigits)
{
    // An ISBN-10 goes to the book services as its ISBN-13; the bookstore
    // takes the digits as typed.
    QString isbn = isbnDigits;
    // Only a 10-digit input for which toIsbn13 gives a non-empty result is replaced by that
    // ISBN-13; 13 digits, or 10 that toIsbn13 rejects, go unchanged, and the "amazon" source
    // always gets the digits unchanged.
    if (m_session->sourceId() != QLatin1String("amazon") && isbn.size() == 10 && !Isbn::toIsbn13(isbn).isEmpty())
        isbn = Isbn::toIsbn13(isbn);
    // Clearing the hits first makes onThumbnail drop covers for the old list until new hits
    // arrive.
    m_hits.clear();
    // When the session starts no search, any running one is cancelled and the list emptied, with
    // no message line.
    if (!m_session->search(words, isbn)) {
        m_session->cancelSearch();
        resultList->clear();
        return;
    }
    // Set only once the session took the search; until then onSearchDone, onSearchFailed and
    // onThumbnail ignore answers.
    m_searching = true;
    showLine(tr(QStringLiteral("Searching online ...")));
}

void CAddDlg::showLine(const QString &text)
{
    resultList->clear();
    auto *item = new QListWidgetItem(text, resultList);
    item->setFlags(Qt::ItemIsEnabled);
    item->setToolTip(text);
}

void CAddDlg::onSearchDone(const QList<LookupHit> &hits)
{
    if (!m_searching)
        return;
    m_hits = hits;
    if (hits.isEmpty()) {
        showLine(tr(QStringLiteral("No book found")));
        return;
    }
    // Repaints stay off while the rows are added; the one blank icon serves every row until
    // onThumbnail replaces it.
    resultList->setUpdatesEnabled(false);
    resultList->clear();
    const QIcon blank = blankCover();
    for (const LookupHit &hit : hits) {
        QString text = hit.title;
        // A hit whose ISBN findIsbn finds in the collection is marked in its text and tooltip.
        if (m_db && !hit.info.isbn.isEmpty() && LookupItem::findIsbn(*m_db, hit.info.isbn) >= 0)
            text += QStringLiteral(" ") + tr(QStringLiteral("(in collection)"));
        auto *item = new QListWidgetItem(blank, text, resultList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(kRowSize);
        item->setToolTip(text);
    }
    resultList->setUpdatesEnabled(true);
}

void CAddDlg::onSearchFailed(const QString &why, bool answered)
{
    if (!m_searching)
        return;
    m_hits.clear();
    // Without a source object the message names the source by its id.
    const QString name = m_session->source() ? m_session->source()->displayName() : m_session->sourceId();
    // The same input is not asked again by itself: a change of the input or
    // of the source searches anew.
    showLine(answered ? tr(QStringLiteral("%1 sent an answer that cannot be read: %2")).arg(name, why)
                      : tr(QStringLiteral("No connection to %1: %2")).arg(name, why));
}

void CAddDlg::onThumbnail(int row, const QImage &image)
{
    // The row must index both the hits and the list: after a message line the list holds one row,
    // so covers for an older result are dropped.
    if (!m_searching || row < 0 || row >= m_hits.size() || row >= resultList->count())
        return;
    // KeepAspectRatio fits the cover inside 44 by 64 without cropping.
    const QImage scaled = image.scaled(kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    resultList->item(row)->setIcon(QIcon(QPixmap::fromImage(scaled)));
}

void CAddDlg::setInputsEnabled(bool on)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{titleEdit, isbnEdit, addButton, manualButton, resultList, sourceCombo})
        w->setEnabled(on);
}

void CAddDlg::OnAdd()
{
    // Inputs go off and the watch stops before anything else, so the selection and the hits stay
    // as they are while the item downloads.
    setInputsEnabled(false);
    stopWatch();
    const int r = resultList->currentRow();
    // With no row chosen, a row past the hits or no search started, Auto-Add acts as Manual.
    if (r < 0 || r >= m_hits.size() || !m_searching) {
        OnManual();
        return;
    }
    // The hit is copied before the search is cancelled.
    const LookupHit hit = m_hits.at(r);
    m_session->cancelSearch();
    if (m_db && !hit.info.isbn.isEmpty() && LookupItem::findIsbn(*m_db, hit.info.isbn) >= 0
        && !askDuplicate(tr(QStringLiteral("This book is already in the collection.")) + QStringLiteral("\r\n")
                         + tr(QStringLiteral("Do You want to add it once more?")))) {
        // Back to the list as it was.
        setInputsEnabled(true);
        startWatch();
        return;
    }
    showLine(tr(QStringLiteral("Downloading item info ...")));
    m_session->fetchItem(hit);
}

void CAddDlg::onItemReady(const StoreItemInfo &info)
{
    // Set before close; onItemFailed reads lookupResult >= 0 as the dialog having already ended
    // the lookup.
    lookupResult = 1;
    if (m_db)
        newItem = LookupItem::build(*m_db, info);
    close(QDialog::Accepted);
}

void CAddDlg::onItemFailed()
{
    // Reported once, also when the page failed before the time limit.
    if (lookupResult >= 0)
        return;
    showError(tr(QStringLiteral("Unable to connect and get data!")));
    resultList->clear();
    m_hits.clear();
    // Forgetting the searched input lets the watch search the same input again on a later tick.
    m_watch.forgetSearched();
    setInputsEnabled(true);
    startWatch();
}

void CAddDlg::OnItemDoubleClicked(QListWidgetItem *)
{
    const int r = resultList->currentRow();
    // A double-click adds only while Auto-Add is enabled, not during a download.
    if (r >= 0 && r < m_hits.size() && addButton->isEnabled())
        OnAdd();
}

void CAddDlg::OnManual()
{
    stopWatch();
    // Both the search and the item fetch are cancelled before the manual item is built from the
    // typed title and ISBN.
    m_session->cancelSearch();
    m_session->cancelItem();
    if (m_db)
        newItem = LookupItem::manual(*m_db, titleEdit->text(), isbnEdit->text());
    lookupResult = 0;
    close(QDialog::Accepted);
}

void CAddDlg::OnCodeReady(const QString &code)
{
    // An EAN-13 outside the ISBN ranges (978, 979) is some other product's:
    // it is not searched, and the list says why.
    if (Isbn::isOtherProductEan(code)) {
        const QString text = tr(QStringLiteral("This barcode is not a book's ISBN: %1")).arg(code);
        // The camera reports a code at every frame it stays in view.
        if (resultList->count() == 1 && resultList->item(0)->text() == text)
            return;
        m_session->cancelSearch();
        m_searching = false;
        m_hits.clear();
        showLine(text);
        return;
    }
    // A book code goes into the ISBN field with the title cleared; the typing watch then searches
    // it on a later tick.
    isbnEdit->setText(code);
    titleEdit->clear();
}

void CAddDlg::readPicture()
{
    const QString path = choosePicture ? choosePicture() : QString();
    if (path.isEmpty())
        return;
    QString why;
    const QStringList codes = BarcodeReader().readPictureFile(path, &why);
    // The reader's own reason comes first, translated; otherwise no code means a message, and of
    // several codes preferredCode picks the one used.
    if (!why.isEmpty())
        showError(tr(why));
    else if (codes.isEmpty())
        showError(tr(QStringLiteral("No barcode was found in this picture.")));
    else
        OnCodeReady(BarcodeReader::preferredCode(codes));
}

void CAddDlg::OnCancel()
{
    stopWatch();
    m_session->cancelSearch();
    m_session->cancelItem();
    close(QDialog::Rejected);
}

void CAddDlg::onSourceChosen(int index)
{
    // The id comes from the entry's data, not its shown name, and is stored as the next start's
    // source.
    const QString id = sourceCombo->itemData(index).toString();
    m_session->setSource(id);
    if (m_settings)
        LookupPrefs::setSource(m_settings->appDataFolder, id);
    // The same input is searched again at the new source.
    m_searching = false;
    m_hits.clear();
    resultList->clear();
    m_watch.forgetSearched();
}

void CAddDlg::updateIsbnMark()
{
    isbnMark->setVisible(Isbn::hasWrongCheckDigit(isbnEdit->text()));
}

void CAddDlg::close(int result)
{
    stopWatch();
    // finish runs only when the dialog sits inside another window; as its own top-level widget
    // only the watch stops.
    if (window() != this)
        finish(result);
}

CAddDlgWin::CAddDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent) : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Add");
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CAddDlg(settings, collection, this);
    // The frame is 930 by 440 pixels: the content and the frame's margin.
    dlg->setFixedSize(930 - 8, 440 - 8);
    setContent(dlg);
}

void CAddDlg::setCameraSlot(const std::shared_ptr<CameraSlot> &slot)
{
    // The camera widget receives the slot unchanged.
    camScan->setCameraSlot(slot);
}
