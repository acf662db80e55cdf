/*
 * Builds the modal licence dialog: an intro label, a read-only text area, and right-aligned Accept
 * and Reject buttons whose slots close the dialog. The text comes from agreementText. It prefers a
 * translation file found next to the language's translation table and always ends with the
 * built-in English text.
 */
#include "app/euladlg.h"
#include "app/translator.h"

#include <QFile>
#include <QFileInfo>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CEulaDlg::CEulaDlg(QWidget *parent, const QString &languageFile) : QDialog(parent)
{
    setWindowTitle(thTr(QStringLiteral("Vorlix Vider Tomeharbourage - License Agreement")));
    setModal(true);
    resize(560, 440);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(thTr(QStringLiteral("Please read the following license agreement carefully.")), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setPlainText(agreementText(languageFile));
    // Stretch 1 gives the text area all the height the dialog gains when it is resized.
    layout->addWidget(text, 1);

    auto *buttons = new QHBoxLayout;
    acceptButton = new QPushButton(thTr(QStringLiteral("Accept")), this);
    rejectButton = new QPushButton(thTr(QStringLiteral("Reject")), this);
    // The default button answers the Enter key, so Enter accepts the agreement.
    acceptButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(rejectButton);
    layout->addLayout(buttons);

    connect(acceptButton, &QPushButton::clicked, this, &CEulaDlg::OnOk);
    connect(rejectButton, &QPushButton::clicked, this, &CEulaDlg::OnCancel);
}

void CEulaDlg::OnOk()
{
    // Only acceptance sets result to 0; a rejected or closed dialog leaves it at -1.
    result = 0;
    accept();
}

void CEulaDlg::OnCancel()
{
    reject();
}

QString CEulaDlg::translationPath(const QString &languageFile)
{
    const QFileInfo table(languageFile);
    // completeBaseName drops only the last suffix: "/x/lang/de.tbl" gives
    // "/x/lang/de-licence.txt", and "/x/lang/pt.br.tbl" gives "/x/lang/pt.br-licence.txt".
    return table.absolutePath() + QLatin1Char('/') + table.completeBaseName() + QStringLiteral("-licence.txt");
}

QString CEulaDlg::agreementText(const QString &languageFile)
{
    // Each failure below falls back to the English text alone, so the dialog always has something
    // to show.
    if (languageFile.isEmpty())
        return agreementText();
    QFile f(translationPath(languageFile));
    // A translation is a few pages of text; anything far larger is not one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 256 * 1024)
        return agreementText();
    // Trimming also turns a file holding only blanks and line breaks into an empty string, which
    // counts as no translation.
    const QString translated = QString::fromUtf8(f.readAll()).trimmed();
    if (translated.isEmpty())
        return agreementText();
    // Three line breaks leave two blank lines between the translation and the English text after
    // it.
    return translated + QStringLiteral("\n\n\n") + agreementText();
}

QString CEulaDlg::agreementText()
{
    return QStringLiteral("VORLIX VIDER TOMEHARBOURAGE - END USER LICENSE AGREEMENT\n"
                          "\n"
                          "1. Use. You may install and use this program on any number of computers for "
                          "cataloguing your own book collections.\n"
                          "\n"
                          "2. Your data. Your collections, pictures and backups stay on your computer and "
                          "belong to you. The program reads and writes them only where you tell it to. "
                          "Keep backups of collections you care about; the program can make daily backups "
                          "for you (Settings, Backup's count).\n"
                          "\n"
                          "3. Online services. When you use the online lookup, the picture search or the "
                          "update check, the program sends your search text or its version to the service "
                          "concerned. Nothing else about you or your collections is sent anywhere.\n"
                          "\n"
                          "4. No warranty. The program is provided \"as is\", without warranty of any kind, "
                          "express or implied, including but not limited to the warranties of "
                          "merchantability, fitness for a particular purpose and non-infringement.\n"
                          "\n"
                          "5. Limitation of liability. In no event shall the authors be liable for any "
                          "claim, damages or other liability arising from, out of or in connection with the "
                          "program or its use.\n"
                          "\n"
                          "By pressing \"Accept\" you agree to these terms. Press \"Reject\" to leave the "
                          "program without changing anything on your computer.\n");
}
