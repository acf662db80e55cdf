#pragma once

#include <QString>

// The quick-add dialog's watch over its two inputs, ticked every 200 ms: a
// search starts once both texts have stood still for four ticks and differ
// from the texts last searched.
class TypingWatch
{
public:
    static constexpr int kTickMs = 200;

    // One tick with the title/author text and the ISBN text as typed; true
    // when a search for words() and isbn() should start now.
    bool tick(const QString &titleText, const QString &isbnText);
    // Forgets the texts last searched, so that the same input searches again.
    void forgetSearched()
    {
        m_searchedA.clear();
        m_searchedB.clear();
    }

    QString words() const { return m_searchedA; }
    QString isbn() const { return m_searchedB; }
    int stableTicks() const { return m_stable; }

private:
    QString m_seenA, m_seenB;
    QString m_searchedA, m_searchedB;
    int m_stable = 0;
};
