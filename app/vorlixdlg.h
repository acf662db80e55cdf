#pragma once

#include "ui/dialogframe.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

class CAppSettings;
class QTimer;

struct Particle {
    double radius = 0;
    double angle = 0;
    double speed1 = 0;
    double speed2 = 0;
    double phase = 0;
    int size = 10;
    QColor colour;
};

// The start-up animation: coloured particles swirl over the desktop while the
// logo settles into the collection window's logo area.
class CVorlixDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CVorlixDlg(CAppSettings *settings, QWidget *parent = nullptr);

    // Draws the 111 particles from the standard generator.
    static QList<Particle> makeParticles();
    static QString slogan() { return QStringLiteral("Every book safe in harbour"); }
    // The slogan's font: Arial, 33 points, bold.
    static QFont sloganFont();

    qint64 startTime = 0;
    qint64 elapsed = 0;
    QTimer *timer = nullptr;
    QImage logo;
    QList<Particle> particles;
    QRect target{500, 800, 70, 44};

public slots:
    void OnLoopTmr();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CAppSettings *m_settings;
};

class CVorlixDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CVorlixDlgWin(QWidget *parent, CAppSettings *settings);
    CVorlixDlg *dlg;
};

// Shows the start-up animation as the settings ask (0 with sound, 1 without,
// 2 or more not at all); logoArea is the logo's place on the screen.
void runStartupAnimation(CAppSettings *settings, const QRect &logoArea, QWidget *parent = nullptr);
