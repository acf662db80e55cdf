/*
 * Runs a camera inside a widget. While the widget is shown, a 100 ms timer calls tick, which grabs
 * and retrieves a frame and hands it to the subclass's processFrame. The open camera passes
 * between widgets through a CameraSlot held only weakly: a widget takes it on show and gives it
 * back on hide or destruction. CCamWidget adds a capture button that emits the last frame as a new
 * image.
 */
#include "lookup/camwidget.h"

#include "app/appsettings.h"
#include "app/translator.h"
#include "lookup/camframes.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Milliseconds between ticks, so at most ten frames a second; a grab may take longer, since it
// waits for the device's next frame.
constexpr int kFrameInterval = 100;

} // namespace

CCamWidgetBase::CCamWidgetBase(CAppSettings *settings, QSize pictureSize, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    pictureLabel = new QLabel(this);
    // The picture in a thin frame, so that a stopped (white) camera shows
    // where its picture goes.
    pictureLabel->setObjectName(QStringLiteral("cameraPicture"));
    // Two pixels more than the picture leave room for the 1-pixel border on each side.
    pictureLabel->setFixedSize(pictureSize + QSize(2, 2));
    pictureLabel->setAlignment(Qt::AlignCenter);
    pictureLabel->setStyleSheet(
        QStringLiteral("QLabel#cameraPicture { border: 1px solid #9A9A9A; background: white; padding: 0; }"));
    startButton = toolButton(QStringLiteral("camon.png"), tr(QStringLiteral("Start the camera")));
    stopButton = toolButton(QStringLiteral("camoff.png"), tr(QStringLiteral("Stop the camera")));
    cameraCombo = new QComboBox(this);
    // Each item holds an int device index from 0 to 9, the range openCamera accepts.
    for (int i = 0; i <= 9; ++i)
        cameraCombo->addItem(QString::number(i), i);
    // A video or image sequence standing in for a camera comes first.
    const QString source = CameraCapture::testSource();
    if (!source.isEmpty()) {
        // This item holds the path as a string; OnStartCam tells a source from a camera index by
        // that type.
        cameraCombo->insertItem(0, QFileInfo(source).fileName(), source);
        cameraCombo->setItemData(0, source, Qt::ToolTipRole);
    }
    cameraCombo->setCurrentIndex(0);
    // Narrow beside the picture; a long source name is cut short.
    cameraCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cameraCombo->setMinimumContentsLength(3);
    cameraCombo->setToolTip(tr(QStringLiteral("The camera to start")));
    connect(startButton, &QToolButton::clicked, this, &CCamWidgetBase::OnStartCam);
    connect(stopButton, &QToolButton::clicked, this, &CCamWidgetBase::OnStopCam);
}

CCamWidgetBase::~CCamWidgetBase()
{
    // The timer is stopped before the camera goes back, so no tick runs after the camera is gone.
    if (m_timerId >= 0)
        killTimer(m_timerId);
    giveCameraBack();
}

QString CCamWidgetBase::tr(const QString &text) const
{
    return thTr(text);
}

QToolButton *CCamWidgetBase::toolButton(const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(this);
    if (m_settings)
        button->setIcon(QIcon(m_settings->imagesFolder + icon));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// Only a weak reference is kept: when the window's slot is gone, the camera is released instead of
// handed back. A widget already shown takes the slot's camera at once.
void CCamWidgetBase::setCameraSlot(const std::shared_ptr<CameraSlot> &slot)
{
    m_slot = slot;
    if (isVisible())
        takeCamera();
}

void CCamWidgetBase::takeCamera()
{
    const std::shared_ptr<CameraSlot> slot = m_slot.lock();
    // A camera this widget already holds is kept, and then the slot's own camera stays in the
    // slot.
    if (!m_capture && slot && slot->capture)
        m_capture = std::move(slot->capture);
}

void CCamWidgetBase::giveCameraBack()
{
    if (!m_capture)
        return;
    // Without a window to keep it, the camera is released here.
    if (const std::shared_ptr<CameraSlot> slot = m_slot.lock())
        slot->capture = std::move(m_capture);
    // After a move this does nothing; when the slot is gone, it closes the camera.
    m_capture.reset();
}

void CCamWidgetBase::OnStartCam()
{
    // A camera already open is released first: the device may be the one
    // chosen now.
    m_capture.reset();
    // Opening can fail, leaving m_capture null, and then tick does nothing until Start is pressed
    // again.
    const QVariant chosen = cameraCombo->currentData();
    if (chosen.typeId() == QMetaType::QString)
        m_capture = CameraCapture::openSource(chosen.toString());
    else
        m_capture = CameraCapture::openCamera(chosen.toInt());
    if (!m_capture)
        showStopped(tr(QStringLiteral("This camera cannot be opened.")));
}

void CCamWidgetBase::OnStopCam()
{
    // Stopping closes the camera outright instead of returning it to the slot.
    m_capture.reset();
    showStopped();
}

// The base takes no snapshots; CCamWidget overrides this.
void CCamWidgetBase::OnCaptureCam()
{
}

void CCamWidgetBase::setPicture(const QImage &picture)
{
    m_picture = picture;
    pictureLabel->setPixmap(QPixmap::fromImage(m_picture));
}

void CCamWidgetBase::showStopped(const QString &note)
{
    m_picture = stoppedPicture();
    // The note is drawn on the shown pixmap only, so m_picture stays the plain stopped picture.
    QPixmap shown = QPixmap::fromImage(m_picture);
    if (!note.isEmpty()) {
        QPainter painter(&shown);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        // Inset by 12 pixels on each side, so a long note wraps within the picture.
        painter.drawText(shown.rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, note);
    }
    pictureLabel->setPixmap(shown);
}

void CCamWidgetBase::tick()
{
    if (!m_capture)
        return;
    // A failed grab is taken as a lost camera: the widget closes it and keeps no camera until
    // Start is pressed again.
    if (!m_capture->grab()) {
        // The camera was unplugged or is busy: it is given up and released.
        m_capture.reset();
        showStopped(tr(QStringLiteral("The camera stopped sending pictures.")));
        return;
    }
    // A frame that is not 8-bit, 3-channel leaves the last picture.
    processFrame(m_capture->retrieve());
}

void CCamWidgetBase::timerEvent(QTimerEvent *event)
{
    // Only the widget's own frame timer ticks; any other timer goes to QWidget.
    if (event->timerId() == m_timerId)
        tick();
    else
        QWidget::timerEvent(event);
}

void CCamWidgetBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The camera another widget left in the slot is taken first, so a running camera carries on
    // across dialogs.
    takeCamera();
    if (!m_capture)
        showStopped();
    // The check keeps a second show from starting a second timer.
    if (m_timerId < 0)
        m_timerId = startTimer(kFrameInterval);
}

void CCamWidgetBase::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden widget grabs no frames; the camera keeps running for the
    // next camera widget shown.
    if (m_timerId >= 0) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    giveCameraBack();
}

CCamWidget::CCamWidget(CAppSettings *settings, QWidget *parent)
    : CCamWidgetBase(settings, CamFrames::kSnapPicture, parent), m_frames(std::make_unique<CamSnapFrames>())
{
    captureButton = new QToolButton(this);
    captureButton->setText(tr(QStringLiteral("Capture")));
    if (settings)
        captureButton->setIcon(QIcon(settings->imagesFolder + QStringLiteral("camcapt.png")));
    captureButton->setIconSize(QSize(24, 24));
    captureButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    captureButton->setToolTip(tr(QStringLiteral("Add a picture of what the camera shows to the pictures")));
    connect(captureButton, &QToolButton::clicked, this, &CCamWidget::OnCaptureCam);

    // The picture, and the controls in a column beside it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(pictureLabel, 0, Qt::AlignTop);
    auto *controls = new QVBoxLayout;
    controls->setSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addStretch(1);
    controls->addLayout(buttons);
    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(tr(QStringLiteral("Camera:")), this));
    choice->addWidget(cameraCombo, 1);
    controls->addLayout(choice);
    controls->addWidget(captureButton, 0, Qt::AlignLeft);
    controls->addStretch(1);
    row->addLayout(controls);
    setPicture(stoppedPicture());
}

CCamWidget::~CCamWidget() = default;

bool CCamWidget::processFrame(const CameraFrame &frame)
{
    // An unusable frame leaves the last picture in place.
    if (!m_frames->process(frame))
        return false;
    setPicture(m_frames->picture());
    return true;
}

QImage CCamWidget::stoppedPicture() const
{
    return CamFrames::whitePicture(CamFrames::kSnapPicture);
}

void CCamWidget::OnCaptureCam()
{
    if (!m_capture)
        return;
    // The frame retrieved at the last tick, at the device's full size rather than the 320 x 240
    // preview; snapshot gives a null image when the frame is not 8-bit, 3-channel.
    const QImage shot = CamFrames::snapshot(m_capture->lastFrame());
    if (shot.isNull())
        return;
    // The copy is allocated on the heap and not deleted here.
    emit imageCaptured(new QImage(shot));
}
