#pragma once

#include "ui/dialogframe.h"

#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QLabel;
class QPushButton;
class QToolButton;

// "Report manager": the choice between the PDF list report and the browsable
// HTML collection. result: 0 closed without a choice, 1 "PDF List Report",
// 2 "HTML Report".
class CReportDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CReportDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Runs the dialog modally and returns its result.
    static int run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    qint32 result = 0;

    QPushButton *pdfButton = nullptr;
    QPushButton *htmlButton = nullptr;

public slots:
    void OnCancel() override;
    void OnHide() override;
    void OnPDF();
    void OnHTML();
};

class CReportDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CReportDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    CReportDlg *dlg;
};
