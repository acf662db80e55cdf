#include "app/th.h"

#include "window/collector.h"

#include <QHideEvent>

TH::TH(QWidget *parent, bool startUp) : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Vorlix Vider Tomeharbourage"));
    m_collector = new CCollector(this, startUp);
    setCentralWidget(m_collector);
}

void TH::hideEvent(QHideEvent *event)
{
    // Minimising from the task bar hides a frameless window: minimise it properly.
    if (event->spontaneous() && !isMinimized())
        showMinimized();
    QMainWindow::hideEvent(event);
}
