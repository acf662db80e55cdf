#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

// Calls back when the application's palette changes (the desktop switched
// between light and dark, or the palette was set). Qt tells only the
// application object of that, not the windows, so this watches the
// application.
class CPaletteWatcher : public QObject
{
public:
    CPaletteWatcher(QObject *parent, std::function<void()> changed) : QObject(parent), m_changed(std::move(changed))
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance() && m_changed)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};
