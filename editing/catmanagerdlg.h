#pragma once

#include "ui/dialogframe.h"

#include <QWidget>
#include <functional>

class CAppSettings;
class CCollectionDB;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The "Category Manager": adds and deletes the choices of the collection's
// Category Set fields. Every change is made in the collection at once.
class CCatManagerDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CCatManagerDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);

    // Presets the field box to a field and, with lock, disables it.
    void presetField(int fieldIndex, bool lock);

    QComboBox *fieldBox = nullptr;
    QListWidget *list = nullptr;
    QLineEdit *nameEdit = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *delButton = nullptr;

    // Asks the delete question; true for yes. Replaceable for tests.
    std::function<bool()> confirm;
    // Shows an error message. Replaceable for tests.
    std::function<void(const QString &)> showError;

public slots:
    void OnAddCat();
    void OnDelCat();
    void OnCurrentIndexChanged(int index);

private:
    int currentField() const;

    CAppSettings *m_settings;
    CCollectionDB *m_db;
};

class CCatManagerDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CCatManagerDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);
    CCatManagerDlg *dlg;
};
