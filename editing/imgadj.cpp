/*
 * A dialog body that edits one picture in four QImage buffers: the full picture, the preview, and
 * an adjusted copy of each. A slider change calls applyTool, which runs the current colour tool
 * from each source into its adjusted copy; during a slider drag only the preview is redone, and
 * the release redoes the full picture. Choosing another page first calls keepAdjusted, which makes
 * the adjusted buffers the new sources. The geometry buttons and crop replace both sources at
 * once, and the crop selection lives in m_crop, fed by eventFilter and drawn by paintEvent. run()
 * needs setImage to succeed before exec, then reads editResult and adjustedImage.
 */
#include "editing/imgadj.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/translator.h"
#include "editing/imageops.h"
#include "editing/picturesource.h"
#include "ui/infodlg.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// With this fixed size, viewArea() is QRect(11, 31, 779, 529).
constexpr int kWidth = 800;
constexpr int kHeight = 760;
// Below the view area: the page list, the tool pages and the buttons.
constexpr int kControlsHeight = 200;

// The index of an entry in kPages is also its row in pageList and its page index in the stacked
// widget; changePage uses one row for both. So the pages below must be added in this same order.
struct PageEntry {
    const char *icon;
    int mode;
};

// The page list, in order, with the tool each entry selects (texts below).
const PageEntry kPages[] = {
    {"iad5.png", CImgAdj::ModeCrop},
    {"iad2.png", CImgAdj::ModeRotateFlip},
    {"iad1.png", CImgAdj::ModeBrightnessContrast},
    {"iad3.png", CImgAdj::ModeRgb},
    {"iad4.png", CImgAdj::ModeHsv},
};

} // namespace

CImgAdj::CImgAdj(CAppSettings *settings, QWidget *parent) : CDialogBody(settings, parent), m_settings(settings)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Edit Image")), QMargins(kViewLeft, 4, 10, 10), 0);
    setFixedSize(kWidth, kHeight);
    outer->addStretch(1); // the view area, painted by paintEvent

    auto *controls = new QWidget(this);
    controls->setFixedHeight(kControlsHeight - 10);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(10);

    pageList = new QListWidget(controls);
    pageList->setIconSize(QSize(24, 24));
    pageList->setFixedWidth(210);
    // Without settings the data folder is looked up directly, so icons still load.
    const QString images = (settings ? settings->dataFolder : CAppSettings::locateDataFolder())
                           + QStringLiteral("images/");
    const QString texts[] = {tr(QStringLiteral("Crop image")), tr(QStringLiteral("Rotate and Flip")),
                             tr(QStringLiteral("Brightness and Contrast")), tr(QStringLiteral("RGB")),
                             tr(QStringLiteral("HSV"))};
    // The count 5 must match both kPages and texts.
    for (int i = 0; i < 5; ++i)
        new QListWidgetItem(QIcon(images + QLatin1String(kPages[i].icon)), texts[i], pageList);
    row->addWidget(pageList);

    pages = new QStackedWidget(controls);
    row->addWidget(pages, 1);

    // The caption goes in column 0 and the slider in column 1, so the sliders of a page line up.
    auto sliderRow = [this](QGridLayout *grid, int r, const QString &caption, QSlider *slider) {
        auto *l = new QLabel(caption, this);
        grid->addWidget(l, r, 0);
        grid->addWidget(slider, r, 1);
    };

    // crop
    {
        auto *page = new QWidget(pages);
        auto *v = new QVBoxLayout(page);
        cropButton = DialogParts::outlinedButton(tr(QStringLiteral("Crop")), page, settings);
        v->addWidget(cropButton, 0, Qt::AlignLeft);
        v->addStretch(1);
        pages->addWidget(page);
    }
    // rotate and flip
    {
        auto *page = new QWidget(pages);
        auto *g = new QGridLayout(page);
        flipHButton = DialogParts::outlinedButton(tr(QStringLiteral("FlipH")), page, settings);
        flipVButton = DialogParts::outlinedButton(tr(QStringLiteral("FlipV")), page, settings);
        rotateCWButton = DialogParts::outlinedButton(tr(QStringLiteral("Rotate CW")), page, settings);
        rotateCCWButton = DialogParts::outlinedButton(tr(QStringLiteral("Rotate CCW")), page, settings);
        g->addWidget(flipHButton, 0, 0);
        g->addWidget(flipVButton, 0, 1);
        g->addWidget(rotateCWButton, 1, 0);
        g->addWidget(rotateCCWButton, 1, 1);
        g->setRowStretch(2, 1);
        g->setColumnStretch(2, 1);
        pages->addWidget(page);
    }
    // brightness and contrast
    {
        auto *page = new QWidget(pages);
        auto *g = new QGridLayout(page);
        brightnessSlider = makeSlider();
        contrastSlider = makeSlider();
        sliderRow(g, 0, tr(QStringLiteral("Brightness:")), brightnessSlider);
        sliderRow(g, 1, tr(QStringLiteral("Contrast:")), contrastSlider);
        g->setRowStretch(2, 1);
        pages->addWidget(page);
    }
    // RGB
    {
        auto *page = new QWidget(pages);
        auto *g = new QGridLayout(page);
        redSlider = makeSlider();
        greenSlider = makeSlider();
        blueSlider = makeSlider();
        sliderRow(g, 0, tr(QStringLiteral("Red:")), redSlider);
        sliderRow(g, 1, tr(QStringLiteral("Green:")), greenSlider);
        sliderRow(g, 2, tr(QStringLiteral("Blue:")), blueSlider);
        g->setRowStretch(3, 1);
        pages->addWidget(page);
    }
    // HSV
    {
        auto *page = new QWidget(pages);
        auto *h = new QHBoxLayout(page);
        auto *g = new QGridLayout;
        hueSlider = makeSlider();
        saturationSlider = makeSlider();
        lightnessSlider = makeSlider();
        sliderRow(g, 0, tr(QStringLiteral("Hue:")), hueSlider);
        sliderRow(g, 1, tr(QStringLiteral("Saturation:")), saturationSlider);
        sliderRow(g, 2, tr(QStringLiteral("Lightness:")), lightnessSlider);
        colorizeCheck = new QCheckBox(tr(QStringLiteral("Colorize")), page);
        // Placed under the sliders, in the slider column.
        g->addWidget(colorizeCheck, 3, 1);
        g->setRowStretch(4, 1);
        h->addLayout(g, 1);
        auto *presets = new QVBoxLayout;
        freeButton = DialogParts::outlinedButton(tr(QStringLiteral("Free")), page, settings);
        greyButton = DialogParts::outlinedButton(tr(QStringLiteral("Greyscale")), page, settings);
        sepiaButton = DialogParts::outlinedButton(tr(QStringLiteral("Sepia")), page, settings);
        presets->addWidget(freeButton);
        presets->addWidget(greyButton);
        presets->addWidget(sepiaButton);
        presets->addStretch(1);
        h->addLayout(presets);
        pages->addWidget(page);
    }

    auto *side = new QVBoxLayout;
    sizeLabel = new QLabel(controls);
    sizeLabel->setMinimumWidth(130);
    side->addWidget(sizeLabel);
    side->addStretch(1);
    okButton = DialogParts::filledButton(tr(QStringLiteral("Ok")), controls, settings);
    okButton->setDefault(true);
    cancelButton = DialogParts::outlinedButton(tr(QStringLiteral("Cancel")), controls, settings);
    side->addWidget(okButton);
    side->addWidget(cancelButton);
    row->addLayout(side);
    outer->addWidget(controls);

    // Each slider recomputes the buffers on valueChanged; pressed and released toggle dragging,
    // which limits that recompute to the preview.
    for (QSlider *s : sliders()) {
        connect(s, &QSlider::valueChanged, this, &CImgAdj::OnSliderValChanged);
        connect(s, &QSlider::sliderPressed, this, &CImgAdj::OnSliderPressed);
        connect(s, &QSlider::sliderReleased, this, &CImgAdj::OnSliderReleased);
    }
    connect(pageList, &QListWidget::currentItemChanged, this, &CImgAdj::changePage);
    connect(flipHButton, &QPushButton::clicked, this, &CImgAdj::OnBut51);
    connect(flipVButton, &QPushButton::clicked, this, &CImgAdj::OnBut52);
    connect(rotateCWButton, &QPushButton::clicked, this, &CImgAdj::OnBut54);
    connect(rotateCCWButton, &QPushButton::clicked, this, &CImgAdj::OnBut55);
    connect(cropButton, &QPushButton::clicked, this, &CImgAdj::OnBut61);
    connect(colorizeCheck, &QCheckBox::clicked, this, &CImgAdj::OnRepaint);
    connect(freeButton, &QPushButton::clicked, this, &CImgAdj::OnHSVFree);
    connect(greyButton, &QPushButton::clicked, this, &CImgAdj::OnHSVGrey);
    connect(sepiaButton, &QPushButton::clicked, this, &CImgAdj::OnHSVSepia);
    connect(okButton, &QPushButton::clicked, this, &CImgAdj::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CImgAdj::OnCancel);

    // A picture dragged from a file manager or a browser.
    pictures = new CPictureSource(this);
    showError = [this](const QString &text) { InfoPages::message(m_settings, this, QStringLiteral("Error"), text); };
    setAcceptDrops(true);

    // Selecting row 0 emits currentItemChanged, so changePage opens the crop page. mode already
    // starts as ModeCrop, so keepAdjusted returns before touching the still-empty buffers.
    pageList->setCurrentRow(0);
    setMouseTracking(false);
    updateSizeLabel();
}

// The range -100..100 is the one the ImageOps colour functions take. At 0 the RGB gain maps each
// channel to itself, and so does the brightness and contrast table: 127 + ((i - 127) * 200) / 200
// = i.
QSlider *CImgAdj::makeSlider()
{
    auto *s = new QSlider(Qt::Horizontal, this);
    s->setRange(-100, 100);
    s->setValue(0);
    s->setPageStep(10);
    s->setTickPosition(QSlider::TicksAbove);
    s->setTickInterval(10);
    s->setMinimumWidth(220);
    return s;
}

QList<QSlider *> CImgAdj::sliders() const
{
    return {redSlider,      greenSlider, blueSlider,       brightnessSlider,
            contrastSlider, hueSlider,   saturationSlider, lightnessSlider};
}

QRect CImgAdj::viewArea() const
{
    // For the fixed 800 by 760 dialog this is 779 by 529 pixels starting at (11, 31).
    return QRect(kViewLeft, kViewTop, width() - 21, height() - 231);
}

// All four buffers are built in locals first, so on failure the members keep the previous picture.
// The sliders are not touched here; replaceImage resets them.
bool CImgAdj::setImage(const QImage &image)
{
    QImage full = ImageOps::toBuffer(image);
    QImage fullAdj = full.copy();
    QImage prev = ImageOps::previewOf(full);
    QImage prevAdj = prev.copy();
    // A null from toBuffer or from any copy counts as a failed allocation. failMemory closes the
    // dialog, and run then returns false without exec.
    if (full.isNull() || fullAdj.isNull() || prev.isNull() || prevAdj.isNull()) {
        failMemory();
        return false;
    }
    m_full = full;
    m_fullAdj = fullAdj;
    m_prev = prev;
    m_prevAdj = prevAdj;
    m_crop.clear();
    updateView();
    return true;
}

bool CImgAdj::replaceImage(const QImage &image)
{
    // The sliders are reset first and with their signals blocked, so no tool runs on the old
    // buffers.
    resetSliders();
    return setImage(image);
}

void CImgAdj::resetSliders()
{
    for (QSlider *s : sliders()) {
        // Without the blocker each setValue would call OnSliderValChanged and recompute the
        // buffers once per slider.
        const QSignalBlocker block(s);
        s->setValue(0);
    }
    // These are the controls that the greyscale and sepia presets disable.
    for (QWidget *w : std::initializer_list<QWidget *>{hueSlider, saturationSlider, lightnessSlider, colorizeCheck})
        w->setEnabled(true);
    colorizeCheck->setChecked(false);
}

void CImgAdj::dragEnterEvent(QDragEnterEvent *event)
{
    // Refusing here, and again in dragMoveEvent, shows the no-drop cursor for data that holds no
    // picture address.
    if (CPictureSource::pictureAddresses(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void CImgAdj::dragMoveEvent(QDragMoveEvent *event)
{
    if (CPictureSource::pictureAddresses(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void CImgAdj::dropEvent(QDropEvent *event)
{
    const QList<QUrl> addresses = CPictureSource::pictureAddresses(event->mimeData());
    if (addresses.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The editor holds one picture: the first one dropped.
    pictures->load(addresses.first(), QSize(), [this](const QImage &picture, const QString &problem) {
        if (!problem.isEmpty())
            showError(problem);
        else
            replaceImage(picture);
    });
}

void CImgAdj::failMemory()
{
    QMessageBox::critical(this, QStringLiteral("Pictorvane"),
                          tr(QStringLiteral("Error(")) + QStringLiteral("24")
                              + QStringLiteral("): Not enough memory!"));
    // run treats any value other than 0 as a cancel.
    editResult = -1;
    finish(QDialog::Rejected);
}

void CImgAdj::resetAdjusted()
{
    // Drops any colour change not yet kept; the adjusted buffers are again exact copies of the
    // sources, with the same sizes.
    m_fullAdj = m_full.copy();
    m_prevAdj = m_prev.copy();
}

void CImgAdj::keepAdjusted()
{
    // Only the colour tools leave anything in the adjusted buffers; after crop or rotate they
    // already equal the sources.
    if (mode != ModeRgb && mode != ModeHsv && mode != ModeBrightnessContrast)
        return;
    // A drag still held has changed only the preview so far.
    applyTool(true);
    // QImage equality compares pixels, so unchanged slider values keep the current sources.
    if (m_fullAdj == m_full)
        return;
    // The new preview is scaled from the adjusted full picture instead of taking m_prevAdj. If
    // that fails the old sources stay, and changePage's resetAdjusted then drops the change.
    QImage prev = ImageOps::previewOf(m_fullAdj);
    if (prev.isNull())
        return;
    m_full = m_fullAdj;
    m_prev = prev;
}

void CImgAdj::updateView()
{
    // m_crop maps between picture pixels and the view (shownRect, toView), so it must learn every
    // new picture size.
    m_crop.setView(m_full.size(), viewArea());
    updateSizeLabel();
    update();
}

void CImgAdj::updateSizeLabel()
{
    // Example: in crop mode with a 300 by 200 selection the label reads "Size: 300x200"; otherwise
    // it shows the adjusted full picture's size.
    const QSize s = mode == ModeCrop && m_crop.hasSelection() ? m_crop.rect().size() : m_fullAdj.size();
    sizeLabel->setText(tr(QStringLiteral("Size:")) + QStringLiteral(" %1x%2").arg(s.width()).arg(s.height()));
}

void CImgAdj::changePage(QListWidgetItem *current, QListWidgetItem *)
{
    // A null current item, as while the list is cleared, gives row -1 and leaves everything as it
    // was.
    const int row = current ? pageList->row(current) : -1;
    if (row < 0)
        return;
    // What the tool left behind becomes the picture the next tool works on.
    keepAdjusted();
    mode = kPages[row].mode;
    pages->setCurrentIndex(row);
    if (mode == ModeCrop)
        m_crop.clear();
    // After the keep the adjusted buffers restart as copies of the new sources.
    resetAdjusted();
    // A preset was kept with the tool's result: the next HSV change is free.
    resetSliders();
    updateView();
}

// For the crop and rotate pages the switch does nothing, so the adjusted buffers stay as they are.
// dst is written in place; it has the size of src because resetAdjusted made it as a copy.
void CImgAdj::applyTool(bool full)
{
    auto apply = [this](const QImage &src, QImage &dst) {
        switch (mode) {
        case ModeRgb:
            ImageOps::adjustRgb(src, dst, redSlider->value(), greenSlider->value(), blueSlider->value());
            break;
        case ModeHsv:
            ImageOps::adjustHsv(src, dst, hueSlider->value(), saturationSlider->value(), lightnessSlider->value(),
                                colorizeCheck->isChecked());
            break;
        case ModeBrightnessContrast:
            ImageOps::adjustBrightnessContrast(src, dst, brightnessSlider->value(), contrastSlider->value());
            break;
        default:
            break;
        }
    };
    apply(m_prev, m_prevAdj);
    if (full)
        apply(m_full, m_fullAdj);
}

void CImgAdj::OnSliderValChanged(int)
{
    if (mode == ModeRgb || mode == ModeHsv || mode == ModeBrightnessContrast)
        applyTool(!dragging);
    update();
}

void CImgAdj::OnSliderPressed()
{
    dragging = true;
}

void CImgAdj::OnSliderReleased()
{
    dragging = false;
    // The full picture follows the value the drag ended on.
    if (mode == ModeRgb || mode == ModeHsv || mode == ModeBrightnessContrast)
        applyTool(true);
    update();
}

// Both results are checked before either is stored, so a failed operation leaves the picture
// unchanged. The preview is turned directly rather than rebuilt: it fits a square, so a flip or
// quarter turn still fits it.
void CImgAdj::applyGeometry(QImage (*op)(const QImage &))
{
    QImage full = op(m_full);
    QImage prev = op(m_prev);
    if (full.isNull() || prev.isNull())
        return;
    m_full = full;
    m_prev = prev;
    // The adjusted buffers have the old dimensions (a quarter turn swaps width and height), and
    // the selection's coordinates belong to the old geometry.
    resetAdjusted();
    m_crop.clear();
    updateView();
}

void CImgAdj::OnBut51()
{
    applyGeometry(ImageOps::flippedH);
}

void CImgAdj::OnBut52()
{
    applyGeometry(ImageOps::flippedV);
}

void CImgAdj::OnBut53()
{
    applyGeometry(ImageOps::halfTurn);
}

void CImgAdj::OnBut54()
{
    applyGeometry(ImageOps::rotatedCW);
}

void CImgAdj::OnBut55()
{
    applyGeometry(ImageOps::rotatedCCW);
}

void CImgAdj::OnBut61()
{
    // m_crop.rect() is in full-picture pixels (paintEvent maps it with toView), the coordinates
    // cropped expects. cropped gives a null image for a rectangle not larger than kMinCropSide on
    // each side or not inside the picture, and then nothing changes.
    if (!m_crop.hasSelection())
        return;
    const QImage part = ImageOps::cropped(m_full, m_crop.rect());
    if (part.isNull())
        return;
    m_full = part;
    // The size changed, so the preview is rebuilt from the cropped picture.
    m_prev = ImageOps::previewOf(m_full);
    resetAdjusted();
    m_crop.clear();
    updateView();
}

void CImgAdj::OnCancel()
{
    editResult = -1;
    finish(QDialog::Rejected);
}

void CImgAdj::OnOk()
{
    // This is the only place editResult becomes 0, the value run accepts.
    editResult = 0;
    finish(QDialog::Accepted);
}

void CImgAdj::OnHSVFree()
{
    // Values are left as the preset set them; only the controls are freed again.
    hueSlider->setEnabled(true);
    saturationSlider->setEnabled(true);
    lightnessSlider->setEnabled(true);
    colorizeCheck->setEnabled(true);
    if (mode == ModeHsv)
        applyTool(!dragging);
    update();
}

void CImgAdj::OnHSVGrey()
{
    // Colorize is unchecked before the saturation is set, so the recompute triggered by
    // valueChanged already sees it off. If saturation is already -100, no signal fires and nothing
    // is recomputed.
    hueSlider->setEnabled(false);
    saturationSlider->setEnabled(false);
    lightnessSlider->setEnabled(true);
    colorizeCheck->setChecked(false);
    colorizeCheck->setEnabled(false);
    saturationSlider->setValue(-100);
}

void CImgAdj::OnHSVSepia()
{
    hueSlider->setEnabled(false);
    saturationSlider->setEnabled(true);
    lightnessSlider->setEnabled(true);
    // Colorize is set before the values, so each of the two setValue calls, when it changes the
    // value, recomputes with colorize on.
    colorizeCheck->setChecked(true);
    colorizeCheck->setEnabled(false);
    hueSlider->setValue(5);
    saturationSlider->setValue(-10);
}

void CImgAdj::OnRepaint()
{
    update();
}

// CImgAdjWin installs this filter on the dialog itself. Returning true consumes the mouse event so
// the frame does not start a move.
bool CImgAdj::eventFilter(QObject *watched, QEvent *event)
{
    // In crop mode the picture area takes the mouse; above it, and in the
    // other tools, a press drags the frame as in every dialog.
    if (watched == this && mode == ModeCrop) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            // Other buttons and presses in the top kDragBand pixels fall through to the frame.
            if (e->button() != Qt::LeftButton || e->position().y() < kDragBand)
                break;
            m_crop.press(e->position());
            updateSizeLabel();
            update();
            return true;
        }
        case QEvent::MouseMove:
            if (m_crop.dragging()) {
                m_crop.move(static_cast<QMouseEvent *>(event)->position());
                updateSizeLabel();
                update();
                return true;
            }
            break;
        // The last move is applied before release, so the selection ends exactly at the release
        // point.
        case QEvent::MouseButtonRelease:
            if (m_crop.dragging()) {
                m_crop.move(static_cast<QMouseEvent *>(event)->position());
                m_crop.release();
                updateSizeLabel();
                update();
                return true;
            }
            break;
        default:
            break;
        }
    }
    // The base returns false, so the event goes on to the other filters and the widget.
    return QWidget::eventFilter(watched, event);
}

void CImgAdj::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // Painting the PE_Widget primitive lets a style sheet background show on this QWidget
    // subclass.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    if (m_prevAdj.isNull())
        return;
    const QRectF shown = m_crop.shownRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the adjusted preview is ever painted, scaled into the rectangle m_crop computed. The
    // full buffers are for the result.
    p.drawImage(shown, m_prevAdj);
    if (mode != ModeCrop || !m_crop.hasSelection())
        return;
    // The selection: the rest of the picture dimmed, a dashed outline and
    // square handles at the corners and the middles of the edges.
    const QRectF sel = m_crop.toView(m_crop.rect());
    QPainterPath outside;
    outside.addRect(shown);
    QPainterPath inside;
    inside.addRect(sel);
    // Subtracting the selection from the picture's path dims only the part that the crop would
    // discard.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 110));
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    p.drawRect(sel);
    // The black dashes are drawn over a white solid line, so the outline shows on both dark and
    // light pictures.
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(sel);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const double xs[] = {sel.left(), sel.center().x(), sel.right()};
    const double ys[] = {sel.top(), sel.center().y(), sel.bottom()};
    // Eight 6 by 6 handles: the 3 by 3 grid of edge positions without its centre.
    for (double x : xs)
        for (double y : ys)
            if (x != sel.center().x() || y != sel.center().y())
                p.drawRect(QRectF(x - 3, y - 3, 6, 6));
}

bool CImgAdj::run(CAppSettings *settings, QImage *image, QWidget *parent)
{
    if (!image || image->isNull())
        return false;
    CImgAdjWin win(settings, parent);
    // When setImage fails, failMemory has already finished the dialog, so exec is skipped.
    if (!win.dlg->setImage(*image))
        return false;
    win.exec();
    if (win.dlg->editResult != 0)
        return false;
    *image = win.dlg->adjustedImage();
    return true;
}

CImgAdjWin::CImgAdjWin(CAppSettings *settings, QWidget *parent) : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Edit Image");
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CImgAdj(settings, this);
    setContent(dlg);
    // Installed after the frame's own filter, so it sees the mouse first.
    dlg->installEventFilter(dlg);
}
