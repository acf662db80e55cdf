#pragma once

#include "ui/dialogframe.h"

#include <QStringList>
#include <QWidget>

class CAppSettings;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The small multi-purpose dialog through which the program shows messages,
// asks questions and reads short inputs. The free functions below each build
// one page, run it and return what the user entered.
class CInfoDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    explicit CInfoDlg(CAppSettings *settings, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // Makes the message label as tall as its text needs at its width.
    void fitMessage();
    // Adds a labelled widget to the page's form.
    void addRow(const QString &label, QWidget *field);
    QLineEdit *addLineEdit(const QString &label, const QString &text = QString(), bool password = false);
    void setImage(const QString &path);

    qint32 result = -1;
    QLabel *messageLabel = nullptr;
    QLabel *imageLabel = nullptr;
    // Shown only by pages that tell "No" from "Cancel"; "Ok" and "Cancel"
    // are the frame's okButton and cancelButton.
    QPushButton *noButton = nullptr;

public slots:
    void OnOk() override;
    // Sets the result to 1 and closes.
    void OnNo();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CAppSettings *m_settings;
    QFormLayout *m_form = nullptr;
};

class CInfoDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    explicit CInfoDlgWin(CAppSettings *settings, QWidget *parent = nullptr);
    CInfoDlg *dlg;
};

// Answers of the pages that read inputs; result is 0 when the user confirmed.
struct InfoTextAnswer {
    qint32 result = -1;
    QString text;
};
struct InfoTextsAnswer {
    qint32 result = -1;
    QStringList texts;
};
struct InfoSearchAnswer {
    qint32 result = -1;
    QString text;
    int index = -1;
};

namespace InfoPages {
// Returns 0 for yes.
qint32 question(CAppSettings *settings, QWidget *parent, const QString &title, const QString &message);
// Answers of questionWithCancel.
constexpr qint32 kYes = 0;
constexpr qint32 kNo = 1;
constexpr qint32 kCancelled = -1;
// A question with "Yes", "No" and "Cancel"; the frame's close button and
// Escape cancel as well. Returns kYes, kNo or kCancelled.
qint32 questionWithCancel(CAppSettings *settings, QWidget *parent, const QString &title, const QString &message);
// The same question with its own captions (translated) for the first two
// buttons, "Apply" and "Discard" say; the third stays "Cancel".
qint32 questionWithCancel(CAppSettings *settings, QWidget *parent, const QString &title, const QString &message,
                          const QString &yesText, const QString &noText);
void message(CAppSettings *settings, QWidget *parent, const QString &title, const QString &message);
// Runs the About page; the first button opens the maker's web site. Returns the result.
qint32 about(CAppSettings *settings, QWidget *parent);
InfoTextAnswer passwordRequest(CAppSettings *settings, QWidget *parent);
// texts: old password, new password, repetition.
InfoTextsAnswer changePassword(CAppSettings *settings, QWidget *parent);
InfoTextAnswer newFilterName(CAppSettings *settings, QWidget *parent, const QString &name);
InfoSearchAnswer search(CAppSettings *settings, QWidget *parent, const QStringList &captions, int index);
// texts: Title, Prefix, Start Number, End Number, Suffix.
InfoTextsAnswer generateSeries(CAppSettings *settings, QWidget *parent);
} // namespace InfoPages
