#pragma once

#include <QList>
#include <QString>

// The progress messages of the status widget, newest first. A message stands
// for one second, then rises and fades out over half a second.
class StatusMessages
{
public:
    struct Message {
        QString text;
        int age = 0; // milliseconds
    };

    static constexpr int kTick = 40;
    static constexpr int kStand = 1000;
    static constexpr int kLife = 1500;
    static constexpr int kLineStep = 11;

    void show(const QString &text);
    // Replaces the newest message when it is younger than a second, else adds.
    void finish(const QString &text);
    // Ages every message by one tick and drops the old ones; true while any remain.
    bool tick();

    // How far message i has risen, in pixels, and its alpha.
    static int rise(const Message &m) { return m.age > kStand ? (m.age - kStand) / 10 : 0; }
    static int alpha(const Message &m) { return qMax(0, 255 - 6 * rise(m)); }

    const QList<Message> &messages() const { return m_messages; }

private:
    QList<Message> m_messages;
};
