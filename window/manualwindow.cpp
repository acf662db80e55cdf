/*
 * Shows the HTML manual in a non-modal dialog with a text browser. The manual's language follows
 * the settings, with English as the fallback. reload shows the file that manualFile picks, or a
 * plain-text note naming the expected path when that file is absent. The extra button opens the
 * same file in the system browser.
 */
#include "window/manualwindow.h"

#include "app/appsettings.h"
#include "app/translator.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CManualWindow::CManualWindow(const CAppSettings *settings, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_browser(new QTextBrowser(this))
{
    const QString manual = QCoreApplication::translate(CTranslator::kContext, "Manual", "help");
    setWindowTitle(QStringLiteral("Vorlix Vider Tomeharbourage - ") + manual);
    setModal(false);
    m_browser->setOpenExternalLinks(true);
    m_browser->setAccessibleName(manual);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(thTr(QStringLiteral("Close")));
    QPushButton *inBrowser = buttons->addButton(thTr(QStringLiteral("Open in Browser")), QDialogButtonBox::ActionRole);
    inBrowser->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // The fragment of the page shown now is carried over, so the system browser opens at the same
    // section.
    connect(inBrowser, &QPushButton::clicked, this, [this] {
        QUrl url = QUrl::fromLocalFile(manualFile(*m_settings));
        url.setFragment(m_browser->source().fragment());
        QDesktopServices::openUrl(url);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    // A page's width of text, and most of the screen's height.
    const QFontMetrics fm(m_browser->font());
    const QRect screen = parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Width is 90 average characters, capped at nine tenths of the screen: 7-pixel characters give
    // 630 on a 1920-wide screen. Without a parent screen a 1024x768 area is assumed.
    resize(qMin(fm.averageCharWidth() * 90, screen.width() * 9 / 10), screen.height() * 3 / 4);
    reload();
}

QString CManualWindow::manualFile(const CAppSettings &settings)
{
    const QString folder = settings.dataFolder + QStringLiteral("manual/");
    // The language's place in languageNames indexes languageFiles, and the manual takes that
    // file's base name, so "abc.lng" gives "abc.html".
    const int li = settings.languageNames.indexOf(settings.language);
    // An empty or unknown language, an index past languageFiles, or a missing page all fall back
    // to english.html.
    if (!settings.language.isEmpty() && li >= 0 && li < settings.languageFiles.size()) {
        const QString own = folder + QFileInfo(settings.languageFiles.at(li)).completeBaseName()
                            + QStringLiteral(".html");
        if (QFile::exists(own))
            return own;
    }
    return folder + QStringLiteral("english.html");
}

void CManualWindow::reload()
{
    const QString file = manualFile(*m_settings);
    if (QFile::exists(file)) {
        m_browser->setSource(QUrl::fromLocalFile(file));
    } else {
        m_browser->setPlainText(thTr(QStringLiteral("The manual could not be found. It belongs at:"))
                                + QLatin1Char('\n') + QDir::toNativeSeparators(file));
    }
}
