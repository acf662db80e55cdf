/*
 * Holds the messages newest first. tick ages each message by kTick and drops any older than kLife.
 */
#include "window/statusmessages.h"

void StatusMessages::show(const QString &text)
{
    m_messages.prepend({text, 0});
}

void StatusMessages::finish(const QString &text)
{
    // At age 960 the newest message is replaced and starts again at 0; at 1000 a new line is
    // added.
    if (!m_messages.isEmpty() && m_messages.first().age < kStand) {
        m_messages.first().text = text;
        m_messages.first().age = 0;
        return;
    }
    show(text);
}

bool StatusMessages::tick()
{
    for (Message &m : m_messages)
        m.age += kTick;
    m_messages.removeIf([](const Message &m) { return m.age > kLife; });
    return !m_messages.isEmpty();
}
