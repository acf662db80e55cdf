#pragma once

#include <QDialog>

class CAppSettings;
class QTextBrowser;

// The manual, shown inside the program (F1, Help > Manual): it needs no web
// browser. It is the HTML file of the interface language in the data
// folder's "manual" folder, English where there is none. "Open in Browser"
// hands the same file to the desktop's browser.
class CManualWindow : public QDialog
{
    Q_OBJECT
public:
    CManualWindow(const CAppSettings *settings, QWidget *parent);

    // The manual's file for the settings' language.
    static QString manualFile(const CAppSettings &settings);
    // Shows the manual again (from its top) for the settings' language.
    void reload();
    QTextBrowser *browser() const { return m_browser; }

private:
    const CAppSettings *m_settings;
    QTextBrowser *m_browser;
};
