#include "window/collector.h"

#include "app/appsettings.h"
#include "app/vorlixdlg.h"
#include "data/collectiondb.h"
#include "data/storage.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

CCollector::CCollector(QWidget *parent)
    : QWidget(parent)
{
    m_settings = new CAppSettings(this);
    m_settings->load();

    StorageConfig config;
    m_storage = new CStorage(this, config);
    m_db = new CCollectionDB(m_storage, m_settings);
    setMouseTracking(true);

    setMinimumSize(800, 400);

    appIcon = new QLabel(this);
    appIcon->setPixmap(QPixmap(m_settings->imagesFolder + QStringLiteral("appicon.png"))
                           .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    appIcon->setGeometry(12, 8, 24, 24);
    titleLabel = new QLabel(QStringLiteral("Vider Tomeharbourage"), this);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: #333333;"));
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto makeButton = [this](const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setToolTip(tr(tip));
        b->setFixedSize(26, 22);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(m_settings->schemes.sheet(4));
        return b;
    };
    exitButton = makeButton(QStringLiteral("\u2715"), QStringLiteral("Exit"));
    maxButton = makeButton(QStringLiteral("\u25a1"), QStringLiteral("Maximize"));
    minButton = makeButton(QStringLiteral("_"), QStringLiteral("Minimize"));
    connect(exitButton, &QPushButton::clicked, this, &CCollector::OnExit);
    connect(maxButton, &QPushButton::clicked, this, &CCollector::OnMaximize);
    connect(minButton, &QPushButton::clicked, this, &CCollector::OnHide);

    QWidget *frame = parentWidget() ? parentWidget() : this;
    frame->setWindowTitle(QStringLiteral("Vider Tomeharbourage"));
    frame->setMinimumSize(800, 400);
    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1280, 800);
    if (!m_settings->saveGeometry) {
        const QSize size(avail.width() < 1200 ? 1024 : 1200, 650);
        frame->resize(size);
        frame->move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        frame->resize(qMax(800, int(m_settings->windowWidth)), qMax(400, int(m_settings->windowHeight)));
        frame->move(m_settings->windowX, m_settings->windowY);
    }

    startUp();
}

CCollector::~CCollector()
{
    const QWidget *frame = window();
    m_settings->windowWidth = width();
    m_settings->windowHeight = height();
    m_settings->windowX = frame->x();
    m_settings->windowY = frame->y();
    m_settings->save();
    delete m_db;
}

void CCollector::startUp()
{
    if (m_settings->firstRun) {
        QDir().mkpath(CStorage::documentsFolder());
        m_settings->registerDocumentCollections();
        m_settings->save();
    }
    placeButtons();
    runStartupAnimation(m_settings, logoArea(), nullptr);

    QWidget *frame = window();
    frame->setWindowOpacity(0.0);
    m_fadeCounter = 0;
    m_fadeTimer = new QTimer(this);
    connect(m_fadeTimer, &QTimer::timeout, this, &CCollector::OnLUTimer);
    m_fadeTimer->start(15);
}

void CCollector::OnLUTimer()
{
    ++m_fadeCounter;
    if (m_fadeCounter < 5) {
        window()->setWindowOpacity(m_fadeCounter * 0.2);
        return;
    }
    window()->setWindowOpacity(1.0);
    m_fadeTimer->stop();
    m_fadeTimer->deleteLater();
    m_fadeTimer = nullptr;
}

QString CCollector::tr(const QString &text) const
{
    return m_settings->tr(text);
}

QRect CCollector::logoArea() const
{
    // The logo sits at the bottom centre of the window.
    const QWidget *frame = window();
    const QSize size(140, 44);
    const QPoint local((frame->width() - size.width()) / 2, frame->height() - size.height() - 8);
    return QRect(frame->pos() + local, size);
}

void CCollector::placeButtons()
{
    int x = width() - 12 - exitButton->width();
    for (QPushButton *b : {exitButton, maxButton, minButton}) {
        b->move(x, 8);
        x -= b->width() + 4;
    }
    titleLabel->adjustSize();
    titleLabel->move((width() - titleLabel->width()) / 2, 11);
}

void CCollector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void CCollector::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 10, 10);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0xdd, 0xdd, 0xdd));
    g.setColorAt(1, QColor(0xbb, 0xbb, 0xbb));
    p.fillPath(path, g);
    p.setPen(QColor(0x77, 0x77, 0x77));
    p.drawPath(path);

    // Resize grip: three short diagonals in the bottom-right corner.
    const QImage grip(m_settings->schemes.resizeImage);
    const QRect gr(width() - kGripSize - 2, height() - kGripSize - 2, kGripSize, kGripSize);
    if (!grip.isNull()) {
        p.drawImage(gr, grip);
    } else {
        p.setPen(QPen(QColor(0x66, 0x66, 0x66), 1.2));
        for (int i = 4; i <= 12; i += 4)
            p.drawLine(gr.right() - i, gr.bottom(), gr.right(), gr.bottom() - i);
    }
}

bool CCollector::inGrip(const QPoint &pos) const
{
    return pos.x() >= width() - kGripSize && pos.y() >= height() - kGripSize;
}

void CCollector::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->globalPosition().toPoint();
    if (inGrip(event->position().toPoint()))
        m_resizing = true;
    else
        m_moving = true;
    grabMouse();
}

void CCollector::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint now = event->globalPosition().toPoint();
    QWidget *frame = window();
    if (m_moving) {
        frame->move(frame->pos() + (now - m_pressPos));
        m_pressPos = now;
    } else if (m_resizing) {
        const QPoint d = now - m_pressPos;
        const QSize want(frame->width() + d.x(), frame->height() + d.y());
        const QSize min = frame->minimumSize().expandedTo(minimumSize());
        const QSize got(qMax(want.width(), min.width()), qMax(want.height(), min.height()));
        frame->resize(got);
        if (got.width() == want.width())
            m_pressPos.setX(now.x());
        if (got.height() == want.height())
            m_pressPos.setY(now.y());
    } else {
        setCursor(inGrip(event->position().toPoint()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    }
}

void CCollector::mouseReleaseEvent(QMouseEvent *)
{
    m_moving = false;
    m_resizing = false;
    releaseMouse();
    setCursor(Qt::ArrowCursor);
}

void CCollector::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        window()->showNormal();
        update();
    }
}

void CCollector::OnExit()
{
    QApplication::exit(0);
}

void CCollector::OnHide()
{
    window()->showMinimized();
}

void CCollector::OnMaximize()
{
    QWidget *frame = window();
    const QRect a = frame->screen() ? frame->screen()->availableGeometry() : QRect(0, 0, 1024, 700);
    if (frame->geometry() == a) {
        const QSize s(1024, 700);
        frame->setGeometry(QRect(a.center() - QPoint(s.width() / 2, s.height() / 2), s));
    } else if (a.width() >= 1024 && a.height() >= 700) {
        frame->setGeometry(a);
    } else {
        frame->setGeometry(QRect(a.topLeft(), QSize(1024, 700)));
    }
}
