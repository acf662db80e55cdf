#pragma once

#include "editing/imagelist.h"

#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>

class CAppSettings;
class CPictureSource;
class QMimeData;
class QUrl;
class CStorage;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The editor of a list of pictures of the image store: "Image List" fields
// (up to 16 pictures), "Icon" and single-picture fields (one), and a person's
// photos. It keeps its own list while the form is open; the form reads
// imageNumbers(), cacheKeys() and the thumbnails back when the user confirms.
// The pictures themselves stay in the store: deleting an entry only drops the
// reference, and the store drops unused pictures when the collection is saved.
class CImageManager : public QWidget
{
    Q_OBJECT
public:
    CImageManager(int maximum, CStorage *store, CAppSettings *settings, QWidget *parent = nullptr);

    // The editor as the program's forms use it (the item form, the Authors
    // Manager): "Edit Img" and double clicks run the image adjustment dialog
    // over the editor's window.
    static CImageManager *forEditing(int maximum, CStorage *store, CAppSettings *settings, QWidget *parent);

    // Appends a picture of the store (with cache key 0: it came from the item),
    // selects it and makes it current.
    void appendImage(qint32 number);
    // Stores a new picture (a camera snapshot, say) in the image store and
    // appends it; false, after telling the user, when the list is full or the
    // picture could not be stored.
    bool addPicture(const QImage &picture);
    // Reads a picture file as "Add" does once the file is chosen (the checks,
    // the size limit) and adds it; false, after telling the user, when it is
    // refused.
    bool addPictureFile(const QString &path);
    // Fetches a picture from a web address (http or https) with the lookup's
    // limits and adds it when it arrives; the user is told when it does not.
    void addPictureFromAddress(const QUrl &address);
    // Adds what a drop or the clipboard holds: picture files and addresses,
    // else a picture. False when it holds nothing of the kind.
    bool addFromMimeData(const QMimeData *mime);
    // Ctrl+V in the list: the picture (or picture files) on the clipboard.
    void pasteFromClipboard();
    // Whether a drop or the clipboard holds something addFromMimeData takes.
    static bool offersPictures(const QMimeData *data);
    // How long a picture from the web may take (the lookup's time limit;
    // tests make it shorter).
    int fetchTimeoutMs;
    // Fetches from the web still under way.
    int fetchesRunning() const;

    // Empties the list without asking.
    void clear();

    const ImageList &images() const { return m_images; }
    const QList<qint32> &imageNumbers() const { return m_images.imageNumbers; }
    const QList<qint64> &cacheKeys() const { return m_images.cacheKeys; }
    // The thumbnail of entry row (at most 80 x 80); empty outside the list.
    QImage thumbnail(int row) const;
    int maximum() const { return m_maximum; }
    bool isFull() const { return m_images.count() >= m_maximum; }

    // Pictures added from files are scaled to fit within the limit when it is
    // on (off by default; the item form leaves it off).
    void setSizeLimit(bool on, QSize limit = QSize(-1, -1));
    bool sizeLimitOn() const { return m_limitOn; }
    QSize sizeLimit() const { return m_limit; }

    // Enables "Add" while there is room, and the other buttons while the list
    // holds a picture ("Edit Img" only when adjustImage is set).
    void refreshButtons();

    QListWidget *list = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *editButton = nullptr;
    QPushButton *delButton = nullptr;
    QPushButton *firstButton = nullptr;
    QPushButton *clearButton = nullptr;

    // Edits a picture in place (the image adjustment dialog); true when the
    // user confirmed. Unset, "Edit Img" and double clicks do nothing.
    std::function<bool(QImage *)> adjustImage;
    // Asks for a picture file; an empty text when the user cancelled. Replaceable for tests.
    std::function<QString()> chooseFile;
    // Asks a question; true for yes. Replaceable for tests.
    std::function<bool(const QString &)> confirm;
    // Shows an error message. Replaceable for tests.
    std::function<void(const QString &)> showError;

public slots:
    void OnAddImage();
    void OnDeleteImage();
    void OnChangeImage();
    void OnClearAll();
    void OnMoveFirst();
    void OnItemDoubleClicked(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString tr(const QString &text) const;
    // Drops on the list and on the buttons beside it.
    bool handleDrop(QEvent *event);
    // Fills the list entry of picture number (thumbnail and number).
    void showEntry(QListWidgetItem *entry, qint32 number);
    void appendEntry(qint32 number, qint64 key);
    // Adds the picture to the store; its number, or -1 after telling the user.
    qint32 storePicture(const QImage &picture);

    CStorage *m_store;
    CAppSettings *m_settings;
    int m_maximum;
    ImageList m_images;
    bool m_limitOn = false;
    QSize m_limit = QSize(-1, -1);
    CPictureSource *m_source = nullptr; // made for the first address
};
