#include "app/colourschemes.h"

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
        return QStringLiteral(
            "QPushButton { color: #000000; font-size: 12px; background: transparent; border: 1px solid #aaaaaa; border-radius: 8px; padding: 3px 10px; }"
            "QPushButton:hover { color: #ffffff; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #aaaaaa, stop:1 #888888); }"
            "QPushButton:pressed { color: #ffffff; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #888888, stop:1 #666666); }"
            "QPushButton:disabled { color: #aaaaaa; background: #555555; }");
    default:
        return QStringLiteral(
            "QPushButton { color: #ffffff; font-size: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #aaaaaa, stop:1 #999999); border: 1px solid #888888; border-radius: 4px; padding: 3px 12px; }"
            "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #bbbbbb, stop:1 #aaaaaa); }"
            "QPushButton:pressed { background: #bbbbbb; }"
            "QPushButton:disabled { color: #dddddd; background: #cccccc; border-color: #bbbbbb; }");
    }
}
