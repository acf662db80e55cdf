/*
 * Shows the scan preview and reports codes. The base widget grabs a frame at each tick and hands
 * it to processFrame. There CamScanFrames builds the bracketed preview and reads the middle of the
 * frame; the preview is shown and codeReady is emitted for any code found.
 */
#include "lookup/camscanwidget.h"

#include "lookup/camframes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CCamScanWidget::CCamScanWidget(CAppSettings *settings, QWidget *parent)
    : CCamWidgetBase(settings, CamFrames::kScanPicture, parent), m_frames(std::make_unique<CamScanFrames>())
{
    mirrorCheck = new QCheckBox(tr(QStringLiteral("Mirror")), this);
    // Mirroring starts on, and it changes only the preview: codes are always read from the
    // unmirrored frame.
    mirrorCheck->setChecked(true);
    mirrorCheck->setToolTip(tr(QStringLiteral("Show the picture as a mirror does")));

    // The picture, and a row of controls below it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(pictureLabel);
    controlRow = new QHBoxLayout;
    controlRow->setSpacing(4);
    controlRow->addWidget(startButton);
    controlRow->addWidget(stopButton);
    controlRow->addSpacing(6);
    controlRow->addWidget(new QLabel(tr(QStringLiteral("Camera:")), this));
    controlRow->addWidget(cameraCombo);
    controlRow->addSpacing(6);
    controlRow->addWidget(mirrorCheck);
    controlRow->addStretch(1);
    column->addLayout(controlRow);
    // The white stopped picture fills the label until the camera gives a usable frame.
    setPicture(stoppedPicture());
}

CCamScanWidget::~CCamScanWidget() = default;

bool CCamScanWidget::processFrame(const CameraFrame &frame)
{
    // An unusable frame returns false before anything is shown, so the last preview and no code
    // stay in place.
    if (!m_frames->process(frame, mirrorCheck->isChecked()))
        return false;
    setPicture(m_frames->picture());
    // The same code is emitted again at every frame in which it stays readable.
    if (!m_frames->code().isEmpty())
        emit codeReady(m_frames->code());
    return true;
}

QImage CCamScanWidget::stoppedPicture() const
{
    return CamFrames::whitePicture(CamFrames::kScanPicture);
}
