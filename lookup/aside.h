#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// Runs work on a thread of its own, off the thread of context (the window's
// thread: reading a page from outside must never freeze it). done gets the
// result on context's thread, by the thread's finished signal; not at all
// when context is gone by then.
template<typename R>
void runAside(QObject *context, std::function<R()> work, std::function<void(const R &)> done)
{
    auto result = std::make_shared<R>();
    QThread *thread = QThread::create([result, work = std::move(work)]() { *result = work(); });
    QObject::connect(thread, &QThread::finished, context, [result, done = std::move(done)]() { done(*result); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
