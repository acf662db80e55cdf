#pragma once

#include "ui/dialogframe.h"
#include "data/collectiondb.h"
#include "lookup/lookupsource.h"
#include "lookup/typingwatch.h"

#include <QWidget>

#include <functional>
#include <memory>

class CAppSettings;
class CCamScanWidget;
struct CameraSlot;
class CLookupSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// "Add": find a book by title or author words, by ISBN or by its barcode
// while the user types, list what the chosen source has with the covers,
// and hand a filled new item ("Auto-Add") or one holding only the typed
// title and ISBN ("Manual") to the collection window.
class CAddDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CAddDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    ~CAddDlg() override;

    CLookupSession *session() const { return m_session; }

    // -1 nothing to add, 0 a manual item, 1 an item from the lookup.
    qint32 lookupResult = -1;
    // The item for the caller (not in the collection), once built.
    ItemPtr newItem;

    QLineEdit *titleEdit = nullptr;
    QLineEdit *isbnEdit = nullptr;
    QLabel *isbnMark = nullptr; // shown for an ISBN with a wrong check digit
    QComboBox *sourceCombo = nullptr;
    QListWidget *resultList = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *manualButton = nullptr;
    // The camera reading barcodes, and reading one from a photo instead.
    CCamScanWidget *camScan = nullptr;
    QPushButton *pictureButton = nullptr;

    // Messages and questions; replaceable for tests. askDuplicate answers
    // whether a book already in the collection is added once more.
    std::function<void(const QString &)> showError;
    std::function<bool(const QString &)> askDuplicate;
    // The photo to read a barcode from; empty when the user cancelled.
    std::function<QString()> choosePicture;

    // The collection window's open camera, taken over while the dialog runs.
    void setCameraSlot(const std::shared_ptr<CameraSlot> &slot);

    // Starts the search the typing watch starts once the input stood still.
    void search(const QString &words, const QString &isbnDigits);

public slots:
    // Escape, the exit button: stops the search and closes without an item.
    void OnCancel() override;
    void OnAdd();
    void OnManual();
    void OnCodeReady(const QString &code);
    void OnItemDoubleClicked(QListWidgetItem *item);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void startWatch();
    void stopWatch();
    void setInputsEnabled(bool on);
    void showLine(const QString &text);
    void onSearchDone(const QList<LookupHit> &hits);
    void onSearchFailed(const QString &why, bool answered);
    void onThumbnail(int row, const QImage &image);
    void onItemReady(const StoreItemInfo &info);
    void onItemFailed();
    void onSourceChosen(int index);
    void updateIsbnMark();
    void readPicture();
    void close(int result);

    CAppSettings *m_settings;
    CCollectionDB *m_db;
    CLookupSession *m_session;
    TypingWatch m_watch;
    int m_timerId = -1;
    bool m_searching = false; // a search was started: results and Auto-Add act only then
    QList<LookupHit> m_hits; // row i of the list is hit i
};

class CAddDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CAddDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    CAddDlg *dlg;
};
