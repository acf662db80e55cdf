/*
 * A frameless window covering the whole desktop plays the start-up animation. Its timer stores the
 * elapsed milliseconds and repaints. paintEvent works out every particle, logo and slogan position
 * and opacity from that one number. After 3500 ms the window closes itself, which lets
 * runStartupAnimation return from exec. The particles are drawn from std::rand once, at
 * construction, and only their time-driven motion changes.
 */
#include "app/vorlixdlg.h"

#include "app/appsettings.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace {

double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Smooth step from 0 at a to 1 at b.
double ramp(double t, double a, double b)
{
    // a and b must differ. Worked example: ramp(250, 0, 500) gives x = 0.5 and the result 0.5. Any
    // t before a gives 0, and any t after b gives 1.
    const double x = clamp01((t - a) / (b - a));
    return x * x * (3 - 2 * x);
}

} // namespace

QList<Particle> CVorlixDlg::makeParticles()
{
    QList<Particle> list;
    list.reserve(111);
    for (int i = 0; i < 111; ++i) {
        Particle p;
        // Worked ranges: alpha runs 32 to 152 in steps of 8, each colour channel 0 to 240 in steps
        // of 16, size 10 to 130, both speeds 0.016 to 0.128, radius 0 to 2.97, and angle 0 to 6.27
        // (just under a full turn).
        const int alpha = (std::rand() % 16) * 8 + 32;
        const int blue = (std::rand() % 16) * 16;
        const int green = (std::rand() % 16) * 16;
        const int red = (std::rand() % 16) * 16;
        p.colour = QColor(red, green, blue, alpha);
        p.phase = (std::rand() % 100) * 0.01;
        p.size = (std::rand() % 16) * 8 + 10;
        p.speed1 = ((std::rand() % 8) + 1) * 16 * 0.001;
        p.speed2 = ((std::rand() % 8) + 1) * 16 * 0.001;
        p.radius = (std::rand() % 100) * 0.03;
        p.angle = (std::rand() % 628) * 0.01;
        list.append(p);
    }
    return list;
}

CVorlixDlg::CVorlixDlg(CAppSettings *settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    // Without a primary screen the window falls back to 1024 x 768. virtualGeometry spans all
    // screens together.
    QRect desk(0, 0, 1024, 768);
    if (QScreen *s = QGuiApplication::primaryScreen())
        desk = s->virtualGeometry();
    resize(desk.size());
    if (parentWidget())
        parentWidget()->move(0, 0);
    particles = makeParticles();
    if (settings)
        logo.load(settings->imagesFolder + QStringLiteral("logo.png"));
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CVorlixDlg::OnLoopTmr);
    startTime = QDateTime::currentMSecsSinceEpoch();
    // A tick every 22 ms gives about 45 frames a second.
    timer->start(22);
}

QFont CVorlixDlg::sloganFont()
{
    // Bold on the 100 to 900 weight scale (700), not the 0 to 99 scale of old.
    QFont f(QStringLiteral("Arial"), 33);
    f.setWeight(QFont::Bold);
    return f;
}

void CVorlixDlg::OnLoopTmr()
{
    elapsed = QDateTime::currentMSecsSinceEpoch() - startTime;
    repaint();
    // The window is closed only while it is still visible, so ticks that arrive after the close do
    // nothing more.
    if (elapsed > 3500 && window()->isVisible())
        window()->close();
}

void CVorlixDlg::paintEvent(QPaintEvent *)
{
    const double t = double(elapsed);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    const QPointF centre(width() / 2.0, height() / 2.0);
    const double reach = std::min(width(), height()) * 0.16;
    // Particles fade in up to 500 ms, swirl, and fade out from 2800 ms.
    const double fade = ramp(t, 0, 500) * (1.0 - ramp(t, 2800, 3500));
    for (const Particle &pt : std::as_const(particles)) {
        const double a = pt.angle + pt.speed1 * t * 0.02;
        // Each particle spirals outward over time. Worked example: on 1920 x 1080, reach is 172.8;
        // a particle with radius 1.0 and speed2 0.064 is 120.96 + 22.4 ≈ 143 px out at 1000 ms.
        // The 0.7 factor on y flattens the orbit into an ellipse.
        const double r = reach * (pt.radius * 0.5 + 0.2) + pt.speed2 * t * 0.35;
        const QPointF pos = centre + QPointF(std::cos(a) * r, std::sin(a) * r * 0.7);
        const double pulse = 0.55 + 0.45 * std::sin(pt.phase * 6.283 + t * 0.004);
        p.setOpacity(clamp01(fade * pulse));
        p.setBrush(pt.colour);
        // Particles grow from 60 % to their full size over the first second.
        const double s = pt.size * (0.6 + 0.4 * ramp(t, 0, 1000));
        p.drawEllipse(pos, s / 2, s / 2);
    }
    p.setOpacity(1.0);

    if (t > 500) {
        // The logo appears large in the middle, then settles into its place from 2800 ms on.
        const QSizeF big(target.width() * 4.0, target.height() * 4.0);
        const QRectF start(centre - QPointF(big.width() / 2, big.height() / 2), big);
        const double move = ramp(t, 2800, 3000);
        const QRectF dest(start.x() + (target.x() - start.x()) * move, start.y() + (target.y() - start.y()) * move,
                          start.width() + (target.width() - start.width()) * move,
                          start.height() + (target.height() - start.height()) * move);
        p.setOpacity(ramp(t, 500, 1000));
        if (!logo.isNull())
            p.drawImage(dest, logo);

        // The slogan shows with the large logo and fades as it moves away.
        const double textOpacity = ramp(t, 1000, 1400) * (1.0 - ramp(t, 2800, 3000));
        if (textOpacity > 0) {
            p.setFont(sloganFont());
            p.setOpacity(textOpacity);
            const QString text = m_settings ? m_settings->tr(slogan()) : slogan();
            const QRectF textRect(0, start.bottom() + 16, width(), 60);
            p.setPen(QColor(40, 40, 40, 160));
            // The grey shadow is drawn 2 px down and to the right first, so the white text covers
            // it.
            p.drawText(textRect.translated(2, 2), Qt::AlignHCenter | Qt::AlignTop, text);
            p.setPen(QColor(255, 255, 255));
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }
}

CVorlixDlgWin::CVorlixDlgWin(QWidget *parent, CAppSettings *settings) : CDialogFrame(parent, 0, false)
{
    dlg = new CVorlixDlg(settings, this);
    setContent(dlg);
    setCentred(false);
    move(0, 0);
}

void runStartupAnimation(CAppSettings *settings, const QRect &logoArea, QWidget *parent)
{
    // With no settings there is no animation, and none with a value of 2 or more.
    if (!settings || settings->startupAnimation >= 2)
        return;
    CVorlixDlgWin win(parent, settings);
    win.dlg->target = logoArea;
    // The sound lives in this scope, so it exists only until exec returns.
    QSoundEffect sound;
    if (settings->startupAnimation == 0) {
        sound.setSource(QUrl::fromLocalFile(settings->imagesFolder + QStringLiteral("vxstart.wav")));
        sound.play();
    }
    win.exec();
}
