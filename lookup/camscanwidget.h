#pragma once

#include "lookup/camwidget.h"

#include <memory>

class CamScanFrames;
class QCheckBox;
class QHBoxLayout;

// The camera in the quick-add dialog: a 320 x 200 preview with brackets round
// the part that is scanned, and every code read there reported by codeReady
// (again at every frame while it stays in view).
class CCamScanWidget : public CCamWidgetBase
{
    Q_OBJECT
public:
    explicit CCamScanWidget(CAppSettings *settings, QWidget *parent = nullptr);
    ~CCamScanWidget() override;
    QString tr(const QString &text) const { return CCamWidgetBase::tr(text); }

    QCheckBox *mirrorCheck = nullptr;
    // The row of controls below the picture; a dialog may add its own.
    QHBoxLayout *controlRow = nullptr;

signals:
    void codeReady(const QString &code);

public slots:
    // Scanning takes no snapshots.
    void OnCaptureCam() override {}

protected:
    bool processFrame(const CameraFrame &frame) override;
    QImage stoppedPicture() const override;

private:
    std::unique_ptr<CamScanFrames> m_frames;
};
