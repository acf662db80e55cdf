#pragma once

// Drives a modal dialog from inside its own event loop: waits until a visible
// top-level window holding a T appears, then hands that T to the action.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// With a context object, the waiting ends when the context is destroyed.
template<typename T>
void whenShown(std::function<void(T *)> action, int triesLeft = 200, const QObject *context = nullptr)
{
    QTimer::singleShot(20, context ? context : qApp, [action, triesLeft, context]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            T *found = qobject_cast<T *>(w);
            if (!found)
                found = w->findChild<T *>();
            if (found && found->isVisible()) {
                action(found);
                return;
            }
        }
        if (triesLeft > 0)
            whenShown<T>(action, triesLeft - 1, context);
    });
}

// Types path into the next file dialog and accepts it, as a user does.
inline void answerFileDialog(const QString &path)
{
    whenShown<QFileDialog>([path](QFileDialog *d) {
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}
