#pragma once

#include "ui/dialogframe.h"
#include "editing/entryform.h"
#include "editing/fieldeditors.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CAppSettings;
class CCollectionDB;
class CCategoryManager;
class CCamWidget;
struct CameraSlot;
class CImageManager;
class CWebSearchPanel;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The item form: one page per field group of the collection, with each field's
// label and editor where the structure places them, then the pages "Web
// search" and "Manage images". It changes the item only on "Ok".
class CEntryDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CEntryDlg(CAppSettings *settings, QWidget *parent = nullptr);
    ~CEntryDlg() override;

    // Builds the pages and editors for the collection's current structure.
    void buildForm(CCollectionDB *collection);
    // Fills the editors from item; "Ok" writes back into that same item the
    // values the user changed, and every value of a new item (one the
    // collection does not hold yet). A Number or Integer text that cannot be
    // read keeps the form open: the field is marked and a message tells why.
    void loadItem(CCollectionDB *collection, ItemRec *item, bool newItem = false);

    const CEntryForm &form() const { return m_form; }
    void setCategoryValues(CCategoryValues *values) { m_form.setCategoryValues(values); }
    // The editor of the row, and the row of a field (-1 when it has none).
    QWidget *editorOf(int row) const;
    QLabel *labelOf(int row) const;
    int rowOfField(int field) const;
    // The fields "Ok" last wrote into the item.
    const QList<int> &writtenFields() const { return m_written; }
    // The page the main picture list is on now, or -1 without one.
    int mainImagesPage() const;
    CImageManager *mainImages() const { return m_mainImages; }

    // -1 while the form runs and after Cancel or closing; 0 after "Ok".
    qint32 cancelled = -1;

    QListWidget *pageList = nullptr;
    QStackedWidget *pages = nullptr;
    // The web search page and its phrase.
    CWebSearchPanel *webSearch = nullptr;
    QLineEdit *searchEdit = nullptr;
    // The camera on the "Manage images" page; its snapshots join the main
    // picture list.
    CCamWidget *camera = nullptr;

    // The collection window's open camera, taken over while the camera page
    // is shown.
    void setCameraSlot(const std::shared_ptr<CameraSlot> &slot);

    // Set on every Category Set editor (running the Category Manager).
    std::function<void(CCategoryManager *)> prepareCategoryEditor;

public slots:
    void OnOk() override;
    void OnCancel() override;
    void OnImageCaptured(QImage *image);
    void OnChangeTab(QListWidgetItem *current, QListWidgetItem *previous);

private:
    struct Row {
        QLabel *label = nullptr;
        std::unique_ptr<CFieldEditor> editor;
    };
    QWidget *addPage(const QString &name, const QIcon &icon);
    void addFixedPages();
    // Marks the rows' editors, shows the first one and says what is wrong.
    void refuseUnreadable(const QList<int> &rows, const QList<EditorValue> &values);

    CAppSettings *m_settings;
    CCollectionDB *m_db = nullptr;
    ItemRec *m_item = nullptr;
    CEntryForm m_form;
    std::vector<Row> m_rows;
    CImageManager *m_mainImages = nullptr;
    QList<int> m_written;
    // The editors' values as shown after loadItem: what "Ok" compares with.
    QList<EditorValue> m_shown;
    bool m_newItem = false;
    std::shared_ptr<CameraSlot> m_cameraSlot;
};

class CEntryDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CEntryDlgWin(CAppSettings *settings, QWidget *parent = nullptr);
    CEntryDlg *dlg;
};
