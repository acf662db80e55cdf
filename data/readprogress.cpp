/*
 * Keeps a per-thread chain of watches: each constructor makes itself current and remembers the
 * outer one, and the destructor restores it, so watches must end in reverse order.
 */
#include "data/readprogress.h"

namespace {
thread_local ReadProgress *t_current = nullptr;
} // namespace

ReadProgress::ReadProgress(Callback callback) : m_callback(std::move(callback)), m_outer(t_current)
{
    t_current = this;
}

ReadProgress::~ReadProgress()
{
    t_current = m_outer;
}

bool ReadProgress::step(qint64 done, qint64 total)
{
    ReadProgress *w = t_current;
    if (!w)
        return true;
    // Once stopped, the callback is not called again.
    if (!w->m_stopped && w->m_callback && !w->m_callback(done, total))
        w->m_stopped = true;
    return !w->m_stopped;
}

bool ReadProgress::stopRequested()
{
    return t_current && t_current->m_stopped;
}
