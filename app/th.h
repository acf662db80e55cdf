#pragma once

#include <QMainWindow>

class CCollector;

// The program's main window: frameless and translucent; the collection window
// it hosts draws, moves and sizes it.
class TH : public QMainWindow
{
    Q_OBJECT
public:
    // startUp: run the start-up sequence (animation, fade-in, open dialog).
    explicit TH(QWidget *parent = nullptr, bool startUp = true);
    CCollector *collector() const { return m_collector; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    CCollector *m_collector;
};
