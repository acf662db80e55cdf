/*
 * Builds the picture list editor: a QListWidget of thumbnails beside a column of buttons, with
 * drops and Ctrl+V feeding the same paths as the Add button. Every way in (file dialog, dropped or
 * pasted files, web addresses, raw pictures) ends in appendEntry, which adds to m_images and to
 * the list widget together, so widget row i shows m_images entry i. Files within the size limit
 * are copied into the store by addImageFromFile; anything else is decoded, scaled if needed and
 * passed through storePicture. Dialogs go through the replaceable chooseFile, confirm and
 * showError callbacks, and refreshButtons runs after each change to the list.
 */
#include "editing/imagemanager.h"

#include "app/translator.h"
#include "data/storage.h"
#include "editing/imgadj.h"
#include "editing/picturefile.h"
#include "editing/picturesource.h"
#include "lookup/lookupfetcher.h"
#include "ui/infodlg.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The thumbnail rides on each list entry under this custom role, so thumbnail() hands it back
// without reading the store again.
constexpr int kThumbnailRole = Qt::UserRole + 1;
}

CImageManager::CImageManager(int maximum, CStorage *store, CAppSettings *settings, QWidget *parent)
    : QWidget(parent), fetchTimeoutMs(CLookupFetcher::kTimeoutMs), m_store(store), m_settings(settings),
      m_maximum(maximum)
{
    // Zero margins let the editor sit flush inside the form's layout; the list gets stretch factor
    // 1 so extra width goes to it, not to the buttons.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    list = new QListWidget(this);
    // Static movement means entries cannot be dragged to reorder, so widget rows and m_images only
    // change together through the slots below.
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(PictureFile::kThumbnailSize, PictureFile::kThumbnailSize));
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    row->addWidget(list, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    addButton = new QPushButton(tr(QStringLiteral("Add")), this);
    editButton = new QPushButton(tr(QStringLiteral("Edit Img")), this);
    delButton = new QPushButton(tr(QStringLiteral("Del")), this);
    firstButton = new QPushButton(QStringLiteral("<<"), this);
    clearButton = new QPushButton(tr(QStringLiteral("Clear")), this);
    for (QPushButton *b : {addButton, editButton, delButton, firstButton, clearButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    row->addLayout(buttons);

    // The default callbacks use the real dialogs; tests swap them out. A cancelled dialog gives an
    // empty path, which OnAddImage drops.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, tr(QStringLiteral("Open Image")), QString(),
                                            tr(QStringLiteral("Image Files"))
                                                + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)"));
    };
    // The question dialog's answer 0 counts as yes; any other result is no.
    confirm = [this](const QString &question) {
        return InfoPages::question(m_settings, this, QStringLiteral("Question"), question) == 0;
    };
    showError = [this](const QString &text) { InfoPages::message(m_settings, this, QStringLiteral("Error"), text); };

    connect(addButton, &QPushButton::clicked, this, &CImageManager::OnAddImage);
    connect(editButton, &QPushButton::clicked, this, &CImageManager::OnChangeImage);
    connect(delButton, &QPushButton::clicked, this, &CImageManager::OnDeleteImage);
    connect(firstButton, &QPushButton::clicked, this, &CImageManager::OnMoveFirst);
    connect(clearButton, &QPushButton::clicked, this, &CImageManager::OnClearAll);
    connect(list, &QListWidget::itemDoubleClicked, this, &CImageManager::OnItemDoubleClicked);

    // Pictures dragged from a file manager or a browser, on the list or beside it.
    list->setAcceptDrops(true);
    // Drag events arrive at the viewport rather than at the QListWidget itself, so the viewport
    // gets the filter; the editor filters itself too, for drops beside the list.
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    installEventFilter(this);
    // Ctrl+V while the list (or a button beside it) has the focus; the text
    // fields of the form keep their own.
    auto *paste = new QAction(this);
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QAction::triggered, this, &CImageManager::pasteFromClipboard);
    addAction(paste);
    // Runs before any picture exists, so only Add is enabled, and only when maximum is above 0.
    refreshButtons();
}

CImageManager *CImageManager::forEditing(int maximum, CStorage *store, CAppSettings *settings, QWidget *parent)
{
    auto *editor = new CImageManager(maximum, store, settings, parent);
    // forEditing is static, so the lambda captures the new editor; the adjustment dialog is
    // parented to its top-level window.
    editor->adjustImage = [editor](QImage *picture) {
        return CImgAdj::run(editor->m_settings, picture, editor->window());
    };
    // Called again because "Edit Img" is enabled only once adjustImage is set.
    editor->refreshButtons();
    return editor;
}

QString CImageManager::tr(const QString &text) const
{
    return thTr(text);
}

void CImageManager::setSizeLimit(bool on, QSize limit)
{
    m_limitOn = on;
    m_limit = limit;
}

QImage CImageManager::thumbnail(int row) const
{
    const QListWidgetItem *entry = list->item(row);
    return entry ? entry->data(kThumbnailRole).value<QImage>() : QImage();
}

void CImageManager::refreshButtons()
{
    const bool any = !m_images.isEmpty();
    addButton->setEnabled(!isFull());
    editButton->setEnabled(any && bool(adjustImage));
    delButton->setEnabled(any);
    firstButton->setEnabled(any);
    clearButton->setEnabled(any);
}

void CImageManager::showEntry(QListWidgetItem *entry, qint32 number)
{
    // Without a store, thumbnailOf is given a null image; the picture number is still shown as the
    // entry's text.
    const QImage thumb = thumbnailOf(m_store ? m_store->getImage(number) : QImage());
    entry->setData(kThumbnailRole, thumb);
    entry->setIcon(QIcon(QPixmap::fromImage(thumb)));
    entry->setText(QString::number(number));
}

void CImageManager::appendEntry(qint32 number, qint64 key)
{
    // m_images and the widget gain their entry together, keeping rows in step; the new entry
    // becomes current so "Edit Img", "Del" and "<<" act on it.
    m_images.append(number, key);
    auto *entry = new QListWidgetItem(list);
    showEntry(entry, number);
    list->setCurrentItem(entry);
    refreshButtons();
    update();
}

void CImageManager::appendImage(qint32 number)
{
    appendEntry(number, 0);
}

void CImageManager::clear()
{
    list->clear();
    m_images.clear();
    refreshButtons();
    update();
}

qint32 CImageManager::storePicture(const QImage &picture)
{
    // Without a picture folder (a collection without a file) the store would
    // write beside the program; nothing is stored then.
    const QString folder = m_store ? m_store->imageFolder() : QString();
    // The folder is made when its first picture arrives.
    const qint32 number = !folder.isEmpty() && QDir().mkpath(folder) ? m_store->addImage(picture) : -1;
    // A negative number, from a missing folder, a failed mkpath or a failed addImage, is reported
    // here once, so callers only check the sign.
    if (number < 0)
        showError(tr(QStringLiteral("The picture could not be stored in the collection's picture folder.")));
    return number;
}

void CImageManager::OnAddImage()
{
    if (isFull()) {
        showError(tr(QStringLiteral("You have added max number of images!")));
        return;
    }
    const QString path = chooseFile();
    // A path of four characters or fewer is treated as no choice; the empty path of a cancelled
    // dialog falls here.
    if (path.size() <= 4)
        return;
    addPictureFile(path);
}

bool CImageManager::addPictureFile(const QString &path)
{
    if (isFull()) {
        showError(tr(QStringLiteral("You have added max number of images!")));
        return false;
    }
    // A picture within the size limit is stored as the store stores picture
    // files (a JPEG that fits kept as it is, as an import keeps its covers).
    const PictureFile checked = PictureFile::check(path);
    // An unreadable size counts as within the limit so the direct copy is tried; e.g. with the
    // limit 800 x 600 on, a 1024 x 768 file fails here and is decoded and scaled below.
    const bool withinLimit = !m_limitOn || !checked.size.isValid()
                             || (checked.size.width() <= m_limit.width() && checked.size.height() <= m_limit.height());
    const QString folder = m_store ? m_store->imageFolder() : QString();
    // The file goes to the store unchanged; if the store refuses it, control falls through to
    // decoding instead of failing.
    if (checked.ok() && withinLimit && !folder.isEmpty() && QDir().mkpath(folder)) {
        const qint32 number = m_store->addImageFromFile(path);
        if (number >= 0) {
            appendEntry(number, newCacheKey());
            return true;
        }
    }
    // Otherwise decoded here: scaled to the limit, or refused with the reason.
    const PictureFile file = PictureFile::load(path, m_limitOn ? m_limit : QSize());
    if (!file.ok()) {
        showError(file.message(path));
        return false;
    }
    // addPicture checks isFull again and stores the decoded picture through storePicture.
    return addPicture(file.image);
}

void CImageManager::addPictureFromAddress(const QUrl &address)
{
    if (isFull()) {
        showError(tr(QStringLiteral("You have added max number of images!")));
        return;
    }
    // One CPictureSource is created lazily and reused for every address, and fetchesRunning asks
    // that one source.
    if (!m_source)
        m_source = new CPictureSource(this);
    // Copied on each call, so a timeout changed after the first fetch still applies to later ones.
    m_source->fetchTimeoutMs = fetchTimeoutMs;
    // The callback runs when the fetch ends; by then the list may be full, and addPicture then
    // refuses with its own message.
    m_source->load(address, m_limitOn ? m_limit : QSize(), [this](const QImage &picture, const QString &problem) {
        if (!problem.isEmpty())
            showError(problem);
        else
            addPicture(picture);
    });
}

int CImageManager::fetchesRunning() const
{
    return m_source ? m_source->running() : 0;
}

bool CImageManager::offersPictures(const QMimeData *data)
{
    if (!data)
        return false;
    // Anything that is neither a picture address nor image data is refused, which makes handleDrop
    // ignore the drag.
    return !CPictureSource::pictureAddresses(data).isEmpty() || data->hasImage();
}

bool CImageManager::addFromMimeData(const QMimeData *mime)
{
    if (!offersPictures(mime))
        return false;
    bool any = false;
    // URLs are handled in order: local files are added at once, web addresses start a fetch, and
    // other schemes are skipped without a message.
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile()) {
            any = true;
            if (!addPictureFile(url.toLocalFile()))
                break; // the user has been told; the list may be full
        } else if (CPictureSource::isWebAddress(url)) {
            any = true;
            addPictureFromAddress(url);
        }
    }
    // Once any URL was usable the image data is not looked at, so content carrying both files and
    // a picture adds only the files.
    if (any)
        return true;
    // The picture itself (copied from an image program or a browser).
    QImage picture = qvariant_cast<QImage>(mime->imageData());
    // True even here: the content did offer a picture and the user has been told, so
    // pasteFromClipboard shows no second message.
    if (picture.isNull()) {
        showError(tr(QStringLiteral("There is no picture to add.")));
        return true;
    }
    // Multiplied in 64 bits so large dimensions cannot overflow int before the comparison with
    // kMaxPixels.
    if (qint64(picture.width()) * picture.height() > PictureFile::kMaxPixels) {
        showError(tr(QStringLiteral("The picture is too large (%1 x %2 pixels)."))
                      .arg(picture.width())
                      .arg(picture.height()));
        return true;
    }
    // Only shrinks, keeping proportions inside the limit; e.g. 1600 x 900 into 800 x 600 gives 800
    // x 450.
    if (m_limitOn && m_limit.isValid() && (picture.width() > m_limit.width() || picture.height() > m_limit.height()))
        picture = picture.scaled(m_limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    addPicture(picture);
    return true;
}

void CImageManager::pasteFromClipboard()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!addFromMimeData(mime))
        showError(tr(QStringLiteral("The clipboard holds no picture.")));
}

bool CImageManager::eventFilter(QObject *watched, QEvent *event)
{
    // Only drag and drop events of the viewport and of the editor itself are taken here;
    // everything else goes on to the base filter.
    if (watched == list->viewport() || watched == this) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return handleDrop(event);
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CImageManager::handleDrop(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event); // DragEnter and DragMove are drop events too
    // Ignoring the drag refuses it, so no drop is offered while the list is full or the content
    // holds no picture; the event is still consumed.
    if (!offersPictures(drop->mimeData()) || isFull()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    // Enter and move events only accept; pictures are added once, on the drop itself.
    if (event->type() == QEvent::Drop)
        addFromMimeData(drop->mimeData());
    return true;
}

bool CImageManager::addPicture(const QImage &picture)
{
    if (isFull()) {
        showError(tr(QStringLiteral("You have added max number of images!")));
        return false;
    }
    // storePicture has already shown the error when it gives -1.
    const qint32 number = storePicture(picture);
    if (number < 0)
        return false;
    appendEntry(number, newCacheKey());
    return true;
}

void CImageManager::OnDeleteImage()
{
    const int row = list->currentRow();
    if (!m_images.isValidRow(row))
        return;
    if (!confirm(tr(QStringLiteral("Do You want to Delete selected Image?")) + QStringLiteral("\r\n")
                 + tr(QStringLiteral("Are You sure?"))))
        return;
    // Only the reference goes; the picture stays in the store. takeItem hands back ownership of
    // the entry, hence the delete.
    m_images.removeAt(row);
    delete list->takeItem(row);
    refreshButtons();
    update();
}

void CImageManager::OnClearAll()
{
    if (m_images.isEmpty())
        return;
    if (!confirm(tr(QStringLiteral("Do You want to Delete All Images?")) + QStringLiteral("\r\n")
                 + tr(QStringLiteral("Are You sure?"))))
        return;
    clear();
}

void CImageManager::OnMoveFirst()
{
    const int row = list->currentRow();
    // moveFirst rejects row 0 and an invalid row (-1 when nothing is current), so the widget is
    // only touched when m_images has moved.
    if (!m_images.moveFirst(row))
        return;
    // Taken and reinserted so the same entry, with its thumbnail and number, moves to the top.
    list->insertItem(0, list->takeItem(row));
    list->setCurrentRow(0);
    refreshButtons();
    update();
}

void CImageManager::OnChangeImage()
{
    const int row = list->currentRow();
    if (!adjustImage || !m_store || !m_images.isValidRow(row))
        return;
    // Reloaded from the store, so the adjustment starts from the stored picture, not from the
    // thumbnail.
    QImage picture = m_store->getImage(m_images.imageNumbers.at(row));
    if (picture.isNull() || !adjustImage(&picture))
        return;
    // The edited picture gets a new number; the row now points to it with a fresh cache key, while
    // the old picture stays in the store.
    const qint32 number = storePicture(picture);
    if (number < 0)
        return;
    m_images.replace(row, number, newCacheKey());
    showEntry(list->item(row), number);
    refreshButtons();
    update();
}

void CImageManager::OnItemDoubleClicked(QListWidgetItem *item)
{
    // The clicked entry is made current first, since OnChangeImage works on the current row.
    if (item)
        list->setCurrentItem(item);
    OnChangeImage();
}
