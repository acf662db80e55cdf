#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The licence agreement shown on the very first run, in the language the
// program is about to speak (its captions through the installed translation).
class CEulaDlg : public QDialog
{
    Q_OBJECT
public:
    // languageFile: the translation table of that language; empty for English.
    explicit CEulaDlg(QWidget *parent = nullptr, const QString &languageFile = QString());

    // The English text, the one that binds.
    static QString agreementText();
    // The text in the language of a translation table: its translation (the
    // file beside the table named "<table>-licence.txt", UTF-8) followed by
    // the English text; the English text alone for English, or when there is
    // no translation of it.
    static QString agreementText(const QString &languageFile);
    // Where the translation of the agreement for a translation table lies.
    static QString translationPath(const QString &languageFile);

    qint32 result = -1;
    QPlainTextEdit *text = nullptr;
    QPushButton *acceptButton = nullptr;
    QPushButton *rejectButton = nullptr;

public slots:
    void OnOk();
    void OnCancel();
};
