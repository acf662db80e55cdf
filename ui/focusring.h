#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Shows which control has the keyboard: a ring around it, drawn over its
// surroundings, while the user works with the keyboard (it goes at a mouse
// click, as the web's :focus-visible). The windows' style sheets give their
// buttons, lists and views no focus mark of their own, so one ring serves
// them all. Text fields show their cursor instead and get none.
class CFocusRing : public QObject
{
public:
    // Starts the ring for the whole application (once; later calls do nothing).
    static void install();
    // The widget the ring is drawn around now, or null.
    static QWidget *ringedWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CFocusRing(QObject *parent);
    void follow(QWidget *focus);
    void place();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring;
    bool m_keyboard = false;
};
