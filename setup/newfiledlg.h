#pragma once

#include "setup/setuppages.h"

#include <QImage>
#include <QString>
#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

// The new-collection wizard. Step 1 asks for the name, the file and the
// picture; step 2 (with "Customize structure" ticked) lets the user rename the
// fields of the default structure. On "Create" the collection it was given
// holds the new structure and filePath the file to save it to.
class CNewFileDlg : public CSetupPages
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CNewFileDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);

    // 0 when the user created the collection, -1 otherwise.
    qint32 result = -1;
    // The collection file to create, with its extension (set on "Create").
    QString filePath;

    QLineEdit *pathEdit = nullptr;
    QPushButton *browseButton = nullptr;
    QComboBox *typeCombo = nullptr;
    QCheckBox *customCheck = nullptr;
    // "Create": the frame's okButton.
    QPushButton *createButton = nullptr;

public slots:
    void OnOk() override;
    void OnStep1();
    void OnStep2();
    void OnBrowse();
    void OnColTypeChanged(int index);
    void OnCustomStateChanged(int state);

private:
    // Clears the collection and builds the default structure with the name and picture chosen.
    void buildCollection();
    QImage chosenPicture() const;
    void showError(const QString &message);

    CAppSettings *m_settings;
    CCollectionDB *m_db;
    QImage m_mask;
    bool m_built = false;
};

class CNewFileDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CNewFileDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);
    CNewFileDlg *dlg;
};
