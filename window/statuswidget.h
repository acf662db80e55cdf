#pragma once

#include "window/statusmessages.h"

#include <QFont>
#include <QWidget>

class QTimer;

// Shows progress messages in the collection window's corner.
class CStatusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CStatusWidget(QWidget *parent = nullptr);

    void ShowMessage(const QString &text);
    void FinishMessage(const QString &text);
    const StatusMessages &messages() const { return m_messages; }
    // The font the messages are drawn in.
    static QFont textFont();
    // The colour of the window's texts in its colour scheme (black at first).
    void setTextColour(const QColor &colour);
    // How far one message stands above the next: never less than a line of
    // text, so that two messages shown together do not run into each other.
    static int lineStep();

public slots:
    void OnPTmr();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Wide enough for the longest message shown (never narrower than at
    // first), growing to the left: its right edge stays where it is.
    void fitMessages();

    StatusMessages m_messages;
    QTimer *m_timer;
    QColor m_text = Qt::black;
};
