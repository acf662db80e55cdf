/*
 * Counts the ticks on which the title text and the ISBN digits stay the same, and reports a search
 * once both settle on texts not yet searched.
 */
#include "lookup/typingwatch.h"

#include "lookup/storepages.h"

bool TypingWatch::tick(const QString &titleText, const QString &isbnText)
{
    const QString a = titleText;
    const QString b = StorePages::isbnDigitsOf(isbnText);
    if (a == m_seenA && b == m_seenB) {
        if (m_stable < 1000)
            ++m_stable;
    } else {
        m_stable = 0;
        m_seenA = a;
        m_seenB = b;
    }
    // The change tick sets the count to 0, so the fourth unchanged tick after it (count 4) is the
    // first that can start a search.
    if (m_stable > 3 && (a != m_searchedA || b != m_searchedB)) {
        m_searchedA = a;
        m_searchedB = b;
        return true;
    }
    return false;
}
