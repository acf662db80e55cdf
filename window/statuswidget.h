#pragma once

#include "window/statusmessages.h"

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

public slots:
    void OnPTmr();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StatusMessages m_messages;
    QTimer *m_timer;
};
