#pragma once

// Drives a modal dialog from inside its own event loop: waits until a visible
// top-level window holding a T appears, then hands that T to the action.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

template <typename T>
void whenShown(std::function<void(T *)> action, int triesLeft = 200)
{
    QTimer::singleShot(20, [action, triesLeft]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            T *found = qobject_cast<T *>(w);
            if (!found)
                found = w->findChild<T *>();
            if (found) {
                action(found);
                return;
            }
        }
        if (triesLeft > 0)
            whenShown<T>(action, triesLeft - 1);
    });
}
