#pragma once

#include "lookup/cameracapture.h"

#include <QImage>
#include <QWidget>

#include <memory>

class CAppSettings;
class QComboBox;
class QLabel;
class QToolButton;

// What both camera widgets share: the open camera, the picture, the start
// and stop buttons, the camera choice and the 100 ms frame timer. While the
// widget is shown it holds the camera of the collection window's slot; when
// it is hidden or goes, the camera goes back to the slot, still running.
class CCamWidgetBase : public QWidget
{
    Q_OBJECT
public:
    ~CCamWidgetBase() override;

    // The collection window's camera slot (may be empty).
    void setCameraSlot(const std::shared_ptr<CameraSlot> &slot);
    bool running() const { return bool(m_capture); }
    const QImage &picture() const { return m_picture; }

    QLabel *pictureLabel = nullptr;
    QToolButton *startButton = nullptr;
    QToolButton *stopButton = nullptr;
    QComboBox *cameraCombo = nullptr;

signals:
    void imageCaptured(QImage *image);

public slots:
    void OnStartCam();
    void OnStopCam();
    virtual void OnCaptureCam();

protected:
    CCamWidgetBase(CAppSettings *settings, QSize pictureSize, QWidget *parent);
    QString tr(const QString &text) const;
    QToolButton *toolButton(const QString &icon, const QString &tip);

    // One frame: false when it is not usable (the picture stays).
    virtual bool processFrame(const CameraFrame &frame) = 0;
    virtual QImage stoppedPicture() const = 0;
    void setPicture(const QImage &picture);

    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    CAppSettings *m_settings;
    std::unique_ptr<CameraCapture> m_capture;

private:
    void tick();
    void takeCamera();
    void giveCameraBack();
    // The white picture, with a line saying why when there is a reason.
    void showStopped(const QString &note = QString());

    std::weak_ptr<CameraSlot> m_slot;
    QImage m_picture;
    int m_timerId = -1;
};

// The camera on the item form's "Manage images" page: the whole frame in a
// 320 x 240 picture, and snapshots at the camera's full size.
class CCamWidget : public CCamWidgetBase
{
    Q_OBJECT
public:
    explicit CCamWidget(CAppSettings *settings, QWidget *parent = nullptr);
    ~CCamWidget() override;
    QString tr(const QString &text) const { return CCamWidgetBase::tr(text); }

    QToolButton *captureButton = nullptr;

public slots:
    // Hands a new picture of the last frame to imageCaptured; the receiver
    // owns it. Nothing while no camera runs.
    void OnCaptureCam() override;

protected:
    bool processFrame(const CameraFrame &frame) override;
    QImage stoppedPicture() const override;

private:
    std::unique_ptr<class CamSnapFrames> m_frames;
};
