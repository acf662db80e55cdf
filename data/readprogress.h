#pragma once

#include <QtGlobal>

#include <functional>

// Watches the collection reads this thread makes while it lives: the reader
// tells it how many items it has read out of all of them, and stops when the
// callback answers false. The read then returns CollectionFile::Cancelled
// and leaves the collection as it was. Watches nest; the innermost one is
// told.
class ReadProgress
{
public:
    using Callback = std::function<bool(qint64 done, qint64 total)>;

    explicit ReadProgress(Callback callback);
    ~ReadProgress();
    ReadProgress(const ReadProgress &) = delete;
    ReadProgress &operator=(const ReadProgress &) = delete;

    // True once the callback asked to stop.
    bool stopped() const { return m_stopped; }

    // For the reader: tells the watch of this thread (if any); false when the
    // read is to stop.
    static bool step(qint64 done, qint64 total);
    // For the reader: whether the watch of this thread asked to stop.
    static bool stopRequested();

private:
    Callback m_callback;
    ReadProgress *m_outer = nullptr;
    bool m_stopped = false;
};
