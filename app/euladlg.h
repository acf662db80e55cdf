#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The licence agreement shown on the very first run.
class CEulaDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CEulaDlg(QWidget *parent = nullptr);

    static QString agreementText();

    qint32 result = -1;
    QPlainTextEdit *text = nullptr;
    QPushButton *acceptButton = nullptr;
    QPushButton *rejectButton = nullptr;

public slots:
    void OnOk();
    void OnCancel();
};
