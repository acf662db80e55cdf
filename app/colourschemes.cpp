#include "app/colourschemes.h"

#include <algorithm>
#include <cmath>

namespace {

struct Scheme {
    const char *name;
    int r, g, b;
    int factor;
};

const Scheme kSchemes[] = {
    {"Silver", -1, -1, -1, 0},
    {"Blue", 200, 220, 255, 0},
    {"Blue Sky", 99, 188, 249, 0},
    {"Lavender", 204, 185, 240, 0},
    {"Rose", 255, 213, 236, 0},
    {"Moss", 204, 237, 224, 0},
    {"Beige", 233, 213, 192, 0},
    {"Nut", 163, 124, 88, 60},
    {"Blackberry", 146, 101, 116, 55},
    {"Graphite", 255, 255, 255, 50},
};

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

CColourSchemes::CColourSchemes(const QString &imagesFolder)
{
    shOnImage = imagesFolder + QStringLiteral("shon.png");
    shOffImage = imagesFolder + QStringLiteral("shoff.png");
    resizeImage = imagesFolder + QStringLiteral("rszbut.png");
    for (const Scheme &s : kSchemes)
        m_names.append(QString::fromLatin1(s.name));
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString silver = silverTemplate(slot, imagesFolder);
        QStringList perScheme;
        for (const Scheme &s : kSchemes)
            perScheme.append(s.r < 0 ? silver : recolour(silver, QColor(s.r, s.g, s.b), s.factor));
        m_sheets.append(perScheme);
    }
    m_current = -1;
    select(0);
}

void CColourSchemes::select(int index)
{
    if (index < 0 || index >= m_names.size())
        return;
    m_current = index;
    m_currentSheets.clear();
    for (int slot = 0; slot < kSlots; ++slot)
        m_currentSheets.append(m_sheets.at(slot).at(index));
}

QColor CColourSchemes::tone(const QColor &grey) const
{
    if (m_current <= 0)
        return grey;
    const Scheme &s = kSchemes[m_current];
    return QColor(recolour(grey.name(), QColor(s.r, s.g, s.b), s.factor));
}

double CColourSchemes::contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CColourSchemes::readableOn(const QColor &ground)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    return contrast(black, ground) >= contrast(white, ground) ? black : white;
}

QColor CColourSchemes::mutedOn(const QColor &ground)
{
    // The readable text moved towards the ground while it still stands out at 3.5:1.
    const QColor text = readableOn(ground);
    QColor muted = text;
    for (int step = 1; step <= 10; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(text.redF() + (ground.redF() - text.redF()) * t,
                                              text.greenF() + (ground.greenF() - text.greenF()) * t,
                                              text.blueF() + (ground.blueF() - text.blueF()) * t);
        if (contrast(mixed, ground) < 3.5)
            break;
        muted = mixed;
    }
    return muted;
}

QColor CColourSchemes::panelTextColour() const
{
    return readableOn(tone(QColor(0xcc, 0xcc, 0xcc)));
}

QColor CColourSchemes::fieldTextColour() const
{
    return readableOn(tone(QColor(0xff, 0xff, 0xff)));
}

QString CColourSchemes::popupSheet() const
{
    // The dark schemes darken every grey; a popup's ground is lifted towards
    // white until black text on it reads at 7:1.
    QColor ground = tone(QColor(0xf4, 0xf4, 0xf4));
    for (int step = 0; step < 20 && contrast(QColor(0, 0, 0), ground) < 7.0; ++step)
        ground = QColor::fromRgbF(ground.redF() + (1.0 - ground.redF()) * 0.1, ground.greenF() + (1.0 - ground.greenF()) * 0.1,
                                  ground.blueF() + (1.0 - ground.blueF()) * 0.1);
    const QColor border = tone(QColor(0x88, 0x88, 0x88));
    const QColor highlight = tone(QColor(0x66, 0x66, 0x66));
    const QColor text = readableOn(ground);
    const QColor highlightText = readableOn(highlight);
    const QColor disabled = mutedOn(ground);
    return QStringLiteral(
               "QMenu { background: %1; border: 1px solid %2; color: %3; padding: 4px; font-size: 12px; }"
               "QMenu::item { background: transparent; color: %3; padding: 4px 22px 4px 22px; }"
               "QMenu::item:selected { background: %4; color: %5; }"
               "QMenu::item:disabled { background: transparent; color: %6; }"
               "QMenu::separator { height: 1px; background: %2; margin: 3px 6px; }"
               "QComboBox QAbstractItemView { background: %1; border: 1px solid %2; color: %3; outline: 0px;"
               " selection-background-color: %4; selection-color: %5; }"
               "QComboBox QAbstractItemView::item { background: transparent; color: %3; min-height: 20px; }"
               "QComboBox QAbstractItemView::item:selected { background: %4; color: %5; }"
               "QComboBox::item { background: %1; color: %3; }"
               "QComboBox::item:selected { background: %4; color: %5; }")
        .arg(ground.name(), border.name(), text.name(), highlight.name(), highlightText.name(), disabled.name());
}

QString CColourSchemes::sheet(int slot) const
{
    return slot >= 0 && slot < m_currentSheets.size() ? m_currentSheets.at(slot) : QString();
}

QString CColourSchemes::recolour(const QString &tmpl, const QColor &colour, int factor)
{
    const int h = colour.hslHue();
    const int s = colour.hsvSaturation();
    QString out;
    out.reserve(tmpl.size());
    int i = 0;
    const int n = int(tmpl.size());
    while (i < n) {
        const QChar c = tmpl.at(i);
        if (c == QLatin1Char('#') && i + 6 < n) {
            int digits[6];
            bool ok = true;
            for (int k = 0; ok && k < 6; ++k) {
                digits[k] = hexDigit(tmpl.at(i + 1 + k));
                ok = digits[k] >= 0;
            }
            if (ok) {
                const int rr = digits[0] * 16 + digits[1];
                const int gg = digits[2] * 16 + digits[3];
                const int bb = digits[4] * 16 + digits[5];
                const int l = (rr + gg + bb) / 3;
                const QColor nc = factor == 0 ? QColor::fromHsl(h, s, l) : QColor::fromHsv(h, s, l * factor / 100);
                out += QStringLiteral("#%1%2%3")
                           .arg(nc.red(), 2, 16, QLatin1Char('0'))
                           .arg(nc.green(), 2, 16, QLatin1Char('0'))
                           .arg(nc.blue(), 2, 16, QLatin1Char('0'));
                i += 7;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString CColourSchemes::silverTemplate(int slot, const QString &img)
{
    switch (slot) {
    case 0:
        return QStringLiteral(
                   "QScrollBar:horizontal { border: 1px solid #999999; background: #eeeeee; height: 12px; margin: 0px 12px 0px 12px; }"
                   "QScrollBar::handle:horizontal { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dddddd, stop:1 #aaaaaa); min-width: 20px; border-radius: 3px; }"
                   "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { border: 1px solid #999999; background: #cccccc; width: 12px; subcontrol-origin: margin; }"
                   "QScrollBar::add-line:horizontal { subcontrol-position: right; } QScrollBar::sub-line:horizontal { subcontrol-position: left; }"
                   "QScrollBar:vertical { border: 1px solid #999999; background: #eeeeee; width: 12px; margin: 12px 0px 12px 0px; }"
                   "QScrollBar::handle:vertical { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #dddddd, stop:1 #aaaaaa); min-height: 20px; border-radius: 3px; }"
                   "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: 1px solid #999999; background: #cccccc; height: 12px; subcontrol-origin: margin; }"
                   "QScrollBar::add-line:vertical { subcontrol-position: bottom; } QScrollBar::sub-line:vertical { subcontrol-position: top; }"
                   "QLineEdit { background: #ffffff; border: 1px solid #777777; border-radius: 3px; padding: 2px 4px; color: #000000; selection-background-color: #888888; }"
                   "QComboBox { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4e4e4); border: 1px solid #777777; border-radius: 3px; padding: 2px 4px; color: #000000; }"
                   "QComboBox::drop-down { border: none; width: 18px; }"
                   "QComboBox::down-arrow { image: url(%1darrow.png); }"
                   "QComboBox::down-arrow:hover { image: url(%1darrowh.png); }"
                   "QComboBox QAbstractItemView { background: #ffffff; border: 1px solid #777777; selection-background-color: #999999; color: #000000; }"
                   "QTableWidget { background: #ffffff; alternate-background-color: #f2f2f2; border: 1px solid #777777; gridline-color: #dddddd; color: #000000; selection-background-color: #999999; }"
                   "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f4f4, stop:1 #d4d4d4); border: 1px solid #aaaaaa; padding: 2px; color: #000000; }"
                   "QDateEdit { background: #ffffff; border: 1px solid #777777; border-radius: 3px; padding: 2px; color: #000000; }"
                   "QListWidget { background: #ffffff; border: 1px solid #777777; color: #000000; selection-background-color: #999999; }"
                   "QWidget[objectName=\"framed\"] { background: #ffffff; border: 1px solid #777777; border-radius: 4px; }"
                   "QWidget[objectName=\"framed\"] QPushButton, QWidget[objectName=\"framed\"] QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dddddd); border: 1px solid #999999; border-radius: 3px; padding: 2px 6px; color: #000000; }")
            .arg(img);
    case 1:
        return QStringLiteral(
            "QWidget[objectName=\"panel\"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #dddddd, stop:1 #bbbbbb); border: 1px solid #777777; border-radius: 10px; }"
            "QLabel { background: transparent; border: none; font-size: 10px; color: #000000; }");
    case 2:
    case 5:
        return QStringLiteral("QWidget { background: transparent; border: none; font-size: 12px; }");
    case 3:
        return QStringLiteral(
            "QWidget { color: #ffffff; background: transparent; font-size: 12px; }"
            "QTreeWidget, QListWidget, QWebEngineView, QGraphicsView { background: #ffffff; color: #000000; border: 1px solid #777777; }");
    case 4:
        // Labels that sit on a filled ground are written "white": a fixed
        // colour, not recoloured, so that they stay white on the darker grounds
        // of the dark schemes.
        return QStringLiteral(
            "QPushButton { color: #000000; font-size: 12px; background: transparent; border: 1px solid #aaaaaa; border-radius: 8px; padding: 3px 10px; }"
            "QPushButton:hover { color: white; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #777777, stop:1 #5f5f5f); }"
            "QPushButton:pressed { color: white; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5f5f5f, stop:1 #4a4a4a); }"
            "QPushButton:disabled { color: #aaaaaa; background: #555555; }");
    default:
        return QStringLiteral(
            "QPushButton { color: white; font-size: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #6a6a6a, stop:1 #595959); border: 1px solid #4c4c4c; border-radius: 4px; padding: 3px 12px; }"
            "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #7a7a7a, stop:1 #6a6a6a); }"
            "QPushButton:pressed { background: #777777; }"
            "QPushButton:disabled { color: #555555; background: #c8c8c8; border-color: #aaaaaa; }");
    }
}
