#pragma once

#include "app/dialogframe.h"
#include "window/personlist.h"

#include <QWidget>
#include <functional>

class CAppSettings;
class CCollectionDB;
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
// Photos go into the collection's image store.
class CPersonsDlg : public QWidget
{
    Q_OBJECT
public:
    CPersonsDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Runs the dialog modally over parent.
    static void run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    QString tr(const QString &text) const;

    // What the form shows now, and showing a form.
    PersonForm form() const;
    void showForm(const PersonForm &form);
    // The picture numbers of the photo list, in order.
    QList<qint32> photoNumbers() const;

    // -1 while running, 0 once closed with "Close" or the exit button.
    qint32 result = -1;

    QLabel *titleLabel = nullptr;
    QToolButton *hideButton = nullptr;
    QToolButton *exitButton = nullptr;
    QListWidget *list = nullptr;
    QLineEdit *firstNameEdit = nullptr;
    QLineEdit *lastNameEdit = nullptr;
    QLineEdit *pseudonymEdit = nullptr;
    QPlainTextEdit *linksEdit = nullptr;
    QPlainTextEdit *infoEdit = nullptr;
    QPlainTextEdit *notesEdit = nullptr;
    QDateEdit *bornEdit = nullptr;
    QDateEdit *diedEdit = nullptr;
    QComboBox *genderCombo = nullptr;
    QListWidget *photoList = nullptr;
    QPushButton *addPhotoButton = nullptr;
    QPushButton *delPhotoButton = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *closeButton = nullptr;

    // Asks the delete question; true for yes. Replaceable for tests.
    std::function<bool()> confirm;
    // Asks for a picture file; empty when cancelled. Replaceable for tests.
    std::function<QString()> choosePhotoFile;

public slots:
    void OnHide();
    void OnOk();
    void OnAdd();
    void OnApply();
    void OnDelete();
    void OnChangeTab(QListWidgetItem *current, QListWidgetItem *previous);
    void OnAddPhoto();
    void OnDeletePhoto();

private:
    void fillList();
    void appendPhoto(qint32 number);
    void updatePhotoButtons();

    CAppSettings *m_settings;
    CCollectionDB *m_db;
};

class CPersonsDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CPersonsDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    CPersonsDlg *dlg;
};
