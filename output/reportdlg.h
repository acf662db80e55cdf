#pragma once

#include "app/dialogframe.h"

#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QLabel;
class QPushButton;
class QToolButton;

// "Report manager": the choice between the PDF list report and the browsable
// HTML collection. result: 0 closed without a choice, 1 "PDF List Report",
// 2 "HTML Report".
class CReportDlg : public QWidget
{
    Q_OBJECT
public:
    CReportDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Runs the dialog modally and returns its result.
    static int run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    qint32 result = 0;

    QLabel *titleLabel = nullptr;
    QToolButton *hideButton = nullptr;
    QToolButton *exitButton = nullptr;
    QPushButton *pdfButton = nullptr;
    QPushButton *htmlButton = nullptr;

public slots:
    void OnExit();
    void OnHide();
    void OnPDF();
    void OnHTML();

private:
    QString tr(const QString &text) const;
};

class CReportDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CReportDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    CReportDlg *dlg;
};
