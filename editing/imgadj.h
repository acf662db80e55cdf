#pragma once

#include "ui/dialogframe.h"
#include "editing/cropselection.h"

#include <QImage>
#include <QWidget>

#include <functional>

class CAppSettings;
class CPictureSource;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

// "Edit Image": the small image editor of the image list. Crop, rotate and
// flip, brightness and contrast, RGB gains and HSV changes (with greyscale
// and sepia presets) on its own buffers, with a live preview while a slider
// is dragged. The pixel work is done by ImageOps (editing/imageops.h).
//
// Buffers: the full picture and its adjusted copy, and the preview (the full
// picture scaled to fit within 800 by 800 when larger) and its adjusted copy.
// A colour tool works from the source buffer into the adjusted one while its
// page is open; choosing another tool keeps its result as the new source.
// Geometry changes (flip, rotate, crop) change the source buffers at once.
class CImgAdj : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    // The tools (mode).
    enum Mode { ModeRgb = 0, ModeHsv = 1, ModeBrightnessContrast = 2, ModeCrop = 3, ModeRotateFlip = 4 };

    // The picture is shown in the view area: its top-left corner at (11, 31),
    // the widget's width - 21 by height - 231 pixels. Presses above y = 28
    // drag the frame.
    static constexpr int kViewLeft = 11;
    static constexpr int kViewTop = 31;
    static constexpr int kDragBand = 28;

    explicit CImgAdj(CAppSettings *settings, QWidget *parent = nullptr);

    // Runs the dialog modally on *image. Returns true when the user confirmed
    // with "Ok"; *image then holds the adjusted full-size picture (Format_ARGB32).
    // On "Cancel", the frame's close button or a failure, returns false and
    // leaves *image as it was. A null image returns false at once.
    static bool run(CAppSettings *settings, QImage *image, QWidget *parent = nullptr);

    // Takes the picture into the buffers. When a buffer cannot be had, shows
    // the "Not enough memory!" message, sets editResult to -1 and closes the
    // frame; returns false then.
    bool setImage(const QImage &image);
    // A picture file or a picture on the web (http or https) dropped on the
    // editor is read as the item form's picture list reads one (see
    // CPictureSource) and replaces the picture being edited, its tools reset;
    // when it is no picture, too large or cannot be fetched, the user is told
    // and the picture stays.
    std::function<void(const QString &)> showError;
    // The reader of dropped pictures (tests shorten its time limit).
    CPictureSource *pictures = nullptr;
    // Takes a picture in place of the one being edited, the tools reset.
    bool replaceImage(const QImage &image);
    // The adjusted full-size picture.
    QImage adjustedImage() const { return m_fullAdj; }
    QImage fullImage() const { return m_full; }
    QImage previewImage() const { return m_prev; }
    QImage adjustedPreview() const { return m_prevAdj; }
    // The picture's rectangle in the view area.
    QRect viewArea() const;
    const CCropSelection &cropSelection() const { return m_crop; }

    // -1 cancelled (initial and error value), 0 confirmed.
    qint32 editResult = -1;
    int mode = ModeCrop;
    bool dragging = false;

    QListWidget *pageList = nullptr;
    QStackedWidget *pages = nullptr;
    QLabel *sizeLabel = nullptr;
    QPushButton *cropButton = nullptr;
    QPushButton *flipHButton = nullptr;
    QPushButton *flipVButton = nullptr;
    QPushButton *rotateCWButton = nullptr;
    QPushButton *rotateCCWButton = nullptr;
    QSlider *brightnessSlider = nullptr;
    QSlider *contrastSlider = nullptr;
    QSlider *redSlider = nullptr;
    QSlider *greenSlider = nullptr;
    QSlider *blueSlider = nullptr;
    QSlider *hueSlider = nullptr;
    QSlider *saturationSlider = nullptr;
    QSlider *lightnessSlider = nullptr;
    QCheckBox *colorizeCheck = nullptr;
    QPushButton *freeButton = nullptr;
    QPushButton *greyButton = nullptr;
    QPushButton *sepiaButton = nullptr;

public slots:
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);
    void OnSliderValChanged(int value);
    void OnSliderPressed();
    void OnSliderReleased();
    void OnBut51();
    void OnBut52();
    void OnBut53();
    void OnBut54();
    void OnBut55();
    void OnBut61();
    void OnCancel() override;
    void OnOk() override;
    void OnHSVFree();
    void OnHSVGrey();
    void OnHSVSepia();
    void OnRepaint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSlider *makeSlider();
    QList<QSlider *> sliders() const;
    // Every slider back to 0, the hue, saturation and lightness tools free.
    void resetSliders();
    // Applies the current colour tool from the source to the adjusted buffer
    // of the preview, and of the full picture when full is true.
    void applyTool(bool full);
    // Replaces both source buffers by a geometry change of them.
    void applyGeometry(QImage (*op)(const QImage &));
    void resetAdjusted();
    // Makes the colour tool's result the source of the next tool.
    void keepAdjusted();
    void updateView();
    void updateSizeLabel();
    void failMemory();

    CAppSettings *m_settings;
    QImage m_full, m_fullAdj, m_prev, m_prevAdj;
    CCropSelection m_crop;
};

class CImgAdjWin : public CDialogFrame
{
    Q_OBJECT
public:
    explicit CImgAdjWin(CAppSettings *settings, QWidget *parent = nullptr);
    CImgAdj *dlg;
};
