#pragma once

#include "ui/dialogframe.h"
#include "window/personlist.h"

#include <QWidget>
#include <functional>

class CAppSettings;
class CCollectionDB;
class CImageManager;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The "Authors Manager": lists the collection's persons and adds, edits and
// deletes them. It works on the collection in place: an added or deleted
// person exists at once, edits in the form reach the person through "Apply".
// Leaving a person whose form was changed (another row, "New Person",
// closing) asks first whether the changes are applied, dropped, or the user
// stays with them. The photos are a picture list editor on the collection's
// image store.
class CPersonsDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CPersonsDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Runs the dialog modally over parent.
    static void run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // What the form shows now, and showing a form.
    PersonForm form() const;
    void showForm(const PersonForm &form);
    // The picture numbers of the photo list, in order.
    QList<qint32> photoNumbers() const;

    // -1 while running, 0 once closed with "Close" or the exit button.
    qint32 result = -1;

    QListWidget *list = nullptr;
    QLineEdit *firstNameEdit = nullptr;
    QLineEdit *lastNameEdit = nullptr;
    QLineEdit *pseudonymEdit = nullptr;
    QPlainTextEdit *linksEdit = nullptr;
    QPlainTextEdit *infoEdit = nullptr;
    QPlainTextEdit *notesEdit = nullptr;
    // A date not known shows "unknown" in its editor, which is then off, and
    // is stored as no date.
    QDateEdit *bornEdit = nullptr;
    QDateEdit *diedEdit = nullptr;
    QCheckBox *bornUnknown = nullptr;
    QCheckBox *diedUnknown = nullptr;
    QComboBox *genderCombo = nullptr;
    // The photos: added from files, adjusted ("Edit Img"), deleted and moved first.
    CImageManager *photos = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *closeButton = nullptr;

    // Asks the delete question; true for yes. Replaceable for tests.
    std::function<bool()> confirm;

    // Whether the form differs from the person it shows (row 0 has nothing
    // to change).
    bool hasChanges() const;
    // Before the shown person is left: asks about changes, if there are
    // any, and applies them on "Apply". False on "Cancel": the form stays.
    bool settleChanges();

public slots:
    // "Close" and the exit button: asks about the form's changes, then closes.
    void OnOk() override;
    void OnExit() override;
    // Escape: the same question, then closes with nothing else changed.
    void OnCancel() override;
    void OnAdd();
    void OnApply();
    void OnDelete();
    void OnChangeTab(QListWidgetItem *current, QListWidgetItem *previous);

private:
    void fillList();
    void showRow(int row);
    void backToShownRow();
    void applyRow(int row);
    void setDateUnknown(QDateEdit *edit, bool unknown);

    CAppSettings *m_settings;
    CCollectionDB *m_db;
    int m_shownRow = -1; // the row whose person the form shows
    PersonForm m_shown; // the form as it was shown or last applied
    bool m_refilling = false;
};

class CPersonsDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CPersonsDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    CPersonsDlg *dlg;
};
