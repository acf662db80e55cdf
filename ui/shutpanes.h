#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// A pane that its splitter has shut (no width or no height left) takes no
// keyboard, so Tab does not go into controls nobody can see; it takes it
// again as soon as it is opened. Only for panes nothing else enables or
// disables.
class CShutPanes : public QObject
{
public:
    using QObject::QObject;

    void watch(QWidget *pane)
    {
        pane->installEventFilter(this);
        follow(pane);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            follow(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void follow(QWidget *pane)
    {
        const bool shut = pane->width() <= 0 || pane->height() <= 0;
        if (pane->isEnabled() == shut)
            pane->setEnabled(!shut);
    }
};
