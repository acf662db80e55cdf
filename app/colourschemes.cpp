/*
 * Builds the program's style sheets for every colour scheme and adjusts them so their text stays
 * readable. Each slot has a grey template from silverTemplate. For every scheme, makeSheets sends
 * each #rrggbb through toneIn, which maps the colour's grey level onto the scheme's hue, or onto
 * the palette's text-to-base range for the System scheme. readableSheet then parses the result
 * into rules and changes text colours, selection colours and, when needed, grounds until each pair
 * meets the required contrast ratio. select copies one scheme's sheets into m_currentSheets, which
 * sheet and the colour helpers read; setSystemPalette rebuilds only the System sheets and
 * reselects them when that scheme is current.
 */
#include "app/colourschemes.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A scheme's base colour and factor. With factor 0, a grey level l becomes HSL lightness l.
// Otherwise l becomes HSV value l*factor/100, which darkens the whole range: factor 60 turns l=255
// into 153.
struct Scheme {
    const char *name;
    int r, g, b;
    int factor;
};

// The position in this table is the scheme index the settings store. toneIn never reads the colour
// of index 0 (it returns the grey unchanged) nor of kSystem (it takes the palette), so only the
// names of those two entries are used.
const Scheme kSchemes[] = {
    {"Silver", -1, -1, -1, 0},       {"Blue", 200, 220, 255, 0}, {"Blue Sky", 99, 188, 249, 0},
    {"Lavender", 204, 185, 240, 0},  {"Rose", 255, 213, 236, 0}, {"Moss", 204, 237, 224, 0},
    {"Beige", 233, 213, 192, 0},     {"Nut", 163, 124, 88, 60},  {"Blackberry", 146, 101, 116, 55},
    {"Graphite", 255, 255, 255, 50}, {"System", -2, -2, -2, 0}, // the desktop's palette
};
// Ties the table length to kSystem being its last index.
static_assert(std::size(kSchemes) == CColourSchemes::kSystem + 1);

// Value of one hex digit in either case; -1 for any other character.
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

// Every "#rrggbb" of the text through map (given the grey level of the colour).
QString mapGreys(const QString &tmpl, const std::function<QColor(int)> &map)
{
    QString out;
    out.reserve(tmpl.size());
    int i = 0;
    const int n = int(tmpl.size());
    while (i < n) {
        const QChar c = tmpl.at(i);
        // A '#' needs six characters after it. A '#' near the end of the text, or one not followed
        // by six hex digits (such as the url in slot 0), is copied unchanged.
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
                // The grey level is the plain average of the channels: #dddddd gives 221, a pure
                // red #ff0000 gives 85. The replacement is always written back in #rrggbb form.
                out += map((rr + gg + bb) / 3).name();
                i += 7;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Blends each channel linearly: t=0 gives a, t=1 gives b. The result is opaque.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// One rule of a sheet: its selector and its declarations in order.
struct Rule {
    QString selector;
    QList<QPair<QString, QString>> decls;

    // Returns the first declaration with that name, or empty if there is none. set replaces the
    // first match in place or appends a new one, so the order of the other declarations is kept.
    QString value(const QString &name) const
    {
        for (const auto &d : decls)
            if (d.first == name)
                return d.second;
        return QString();
    }
    void set(const QString &name, const QString &value)
    {
        for (auto &d : decls)
            if (d.first == name) {
                d.second = value;
                return;
            }
        decls.append({name, value});
    }
};

// Splits on braces only. The text between the previous '}' and the next '{' is the selector, and
// the block is cut at ';' and then at the first ':' of each part. Nesting and comments are not
// understood, and text after the last complete block is dropped. A part with no colon, or with a
// colon at position 0, is skipped.
QList<Rule> parseSheet(const QString &sheet)
{
    QList<Rule> rules;
    qsizetype at = 0;
    while (true) {
        const qsizetype open = sheet.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        const qsizetype close = sheet.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        Rule r;
        r.selector = sheet.mid(at, open - at).trimmed();
        // Because each part is cut at its first colon, values that contain colons, such as
        // qlineargradient(x1:0, ...), stay whole.
        for (const QString &decl : sheet.mid(open + 1, close - open - 1).split(QLatin1Char(';'))) {
            const qsizetype colon = decl.indexOf(QLatin1Char(':'));
            if (colon > 0)
                r.decls.append({decl.left(colon).trimmed(), decl.mid(colon + 1).trimmed()});
        }
        rules.append(r);
        at = close + 1;
    }
    return rules;
}

// Writes everything on one line. Spacing differs from the input, but the order of rules and
// declarations is kept.
QString writeSheet(const QList<Rule> &rules)
{
    QString out;
    for (const Rule &r : rules) {
        out += r.selector + QStringLiteral(" { ");
        for (const auto &d : r.decls)
            out += d.first + QStringLiteral(": ") + d.second + QStringLiteral("; ");
        out += QStringLiteral("}");
    }
    return out;
}

// The colours a value names: "#rrggbb" and the names white and black.
QList<QColor> coloursIn(const QString &value)
{
    QList<QColor> out;
    // Only six-digit hex values and the words white and black count. A gradient gives one colour
    // per stop, in order: "stop:0 #dddddd, stop:1 #aaaaaa" gives two, and "transparent" gives
    // none.
    static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{6}\\b|\\bwhite\\b|\\bblack\\b"));
    for (auto m = colour.globalMatch(value); m.hasNext();)
        out.append(QColor(m.next().captured(0)));
    return out;
}

// The selector without its states ("QMenu::item:selected" -> "QMenu::item").
QString plainSelector(const QString &selector)
{
    // Each pass removes one trailing single-colon state, and the loop repeats until nothing
    // changes, so "QPushButton:hover:pressed" becomes "QPushButton". The lookarounds leave "::"
    // sub-controls such as "::item" in place.
    static const QRegularExpression state(QStringLiteral("(?<!:):(?!:)[A-Za-z-]+$"));
    QString plain = selector.trimmed();
    while (true) {
        const QString shorter = QString(plain).remove(state);
        if (shorter == plain)
            return plain;
        plain = shorter;
    }
}

} // namespace

CColourSchemes::CColourSchemes(const QString &imagesFolder, const QPalette *palette) : m_images(imagesFolder)
{
    shOnImage = imagesFolder + QStringLiteral("shon.png");
    shOffImage = imagesFolder + QStringLiteral("shoff.png");
    resizeImage = imagesFolder + QStringLiteral("rszbut.png");
    // Without a given palette, the application's palette is taken only when a QGuiApplication
    // exists; otherwise m_palette keeps its default value.
    if (palette)
        m_palette = *palette;
    else if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_palette = QGuiApplication::palette();
    for (const Scheme &s : kSchemes)
        m_names.append(QString::fromLatin1(s.name));
    // m_sheets is indexed [slot][scheme]. It gets kSlots empty lists here, and makeSheets then
    // fills the sheets of every scheme up front, so select only has to copy strings.
    for (int slot = 0; slot < kSlots; ++slot)
        m_sheets.append(QStringList());
    for (int index = 0; index < m_names.size(); ++index)
        makeSheets(index);
    // Starts on Silver (index 0).
    m_current = -1;
    select(0);
}

void CColourSchemes::makeSheets(int index)
{
    // The two ends of the window ground, made from #dddddd and #bbbbbb and adjusted for the panel
    // text. Rules that have no ground of their own are checked against these.
    const QColor top = windowGroundIn(index, 0);
    const QColor bottom = windowGroundIn(index, 1);
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString mapped = mapGreys(silverTemplate(slot, m_images),
                                        [this, index](int l) { return toneIn(index, QColor(l, l, l)); });
        QStringList &perScheme = m_sheets[slot];
        // Grows the slot's list until it reaches index, so makeSheets can run for any scheme in
        // any order.
        while (perScheme.size() <= index)
            perScheme.append(QString());
        perScheme[index] = readableSheet(mapped, top, bottom);
    }
}

void CColourSchemes::setSystemPalette(const QPalette &palette)
{
    m_palette = palette;
    // Only the System sheets depend on the palette, so only they are rebuilt. They are reselected
    // only when that scheme is current, which refreshes m_currentSheets.
    makeSheets(kSystem);
    if (m_current == kSystem)
        select(kSystem);
}

void CColourSchemes::select(int index)
{
    // An index out of range is ignored and the previous scheme stays selected.
    if (index < 0 || index >= m_names.size())
        return;
    m_current = index;
    m_currentSheets.clear();
    for (int slot = 0; slot < kSlots; ++slot)
        m_currentSheets.append(m_sheets.at(slot).at(index));
}

QColor CColourSchemes::tone(const QColor &grey) const
{
    return toneIn(m_current, grey);
}

QColor CColourSchemes::toneIn(int index, const QColor &grey) const
{
    // Index 0 (Silver) and any out-of-range index, including -1, return the grey unchanged.
    if (index <= 0 || index >= int(std::size(kSchemes)))
        return grey;
    const int l = (grey.red() + grey.green() + grey.blue()) / 3;
    if (index == kSystem) {
        // Black is the palette's text and white its fields' ground: a dark
        // palette turns the greys round.
        const QColor text = m_palette.color(QPalette::Active, QPalette::Text);
        const QColor base = m_palette.color(QPalette::Active, QPalette::Base);
        // l=0 gives the palette's text colour and l=255 its base colour; values in between are
        // blended. On a dark palette, light text and a dark base turn the whole grey scale round.
        return mix(text, base, l / 255.0);
    }
    const Scheme &s = kSchemes[index];
    const QColor colour(s.r, s.g, s.b);
    // Hue comes from the base colour's HSL and saturation from its HSV. With factor 0, white stays
    // white and black stays black; a factor scheme caps the brightest grey at factor percent of
    // full value.
    return s.factor == 0 ? QColor::fromHsl(colour.hslHue(), colour.hsvSaturation(), l)
                         : QColor::fromHsv(colour.hslHue(), colour.hsvSaturation(), l * s.factor / 100);
}

QColor CColourSchemes::windowGroundIn(int index, int end) const
{
    // The panel text is whichever of black or white reads better on the scheme's #cccccc. Each end
    // of the ground is then pushed away from that text until it meets kTextContrast.
    const QColor text = readableOn(toneIn(index, QColor(0xcc, 0xcc, 0xcc)));
    return groundFor(text, toneIn(index, end == 0 ? QColor(0xdd, 0xdd, 0xdd) : QColor(0xbb, 0xbb, 0xbb)),
                     kTextContrast);
}

QColor CColourSchemes::windowGround(int end) const
{
    return windowGroundIn(m_current, end);
}

QColor CColourSchemes::windowText() const
{
    return readableOn(tone(QColor(0xcc, 0xcc, 0xcc)));
}

QColor CColourSchemes::windowMutedText() const
{
    // Muted against the end of the ground it stands out from least.
    const QColor a = windowGround(0), b = windowGround(1);
    const QColor text = windowText();
    // The muted colour is measured against the end where the window text stands out less, so it
    // reads on both ends.
    return mutedOn(contrast(text, a) < contrast(text, b) ? a : b);
}

QColor CColourSchemes::groundFor(const QColor &text, const QColor &ground, double ratio)
{
    // Away from the text: towards white from a dark text, towards black from a light one.
    const QColor away = contrast(text, QColor(0, 0, 0)) > contrast(text, QColor(255, 255, 255)) ? QColor(0, 0, 0)
                                                                                                : QColor(255, 255, 255);
    QColor g = ground;
    // Each step moves 8% towards black or white, with at most 40 steps, so an unreachable ratio
    // ends close to the far colour instead of looping: 0.92^40 leaves about 3.6% of the starting
    // colour.
    for (int step = 0; step < 40 && contrast(text, g) < ratio; ++step)
        g = mix(g, away, 0.08);
    return g;
}

QString CColourSchemes::readableSheet(const QString &sheet, const QColor &windowTop, const QColor &windowBottom)
{
    QList<Rule> rules = parseSheet(sheet);
    for (int i = 0; i < rules.size(); ++i) {
        Rule &r = rules[i];
        // Any selector that mentions :disabled, even inside a selector list, uses the lower
        // kDisabledContrast.
        const bool disabled = r.selector.contains(QLatin1String(":disabled"));
        const double needed = disabled ? kDisabledContrast : kTextContrast;
        QString groundName = QStringLiteral("background");
        // The ground comes from background, or from background-color when background is missing.
        // groundName remembers which one, so a moved ground is written back under the same name.
        QString ground = r.value(groundName);
        if (ground.isEmpty()) {
            groundName = QStringLiteral("background-color");
            ground = r.value(groundName);
        }
        const QList<QColor> stops = coloursIn(ground);
        QString text = r.value(QStringLiteral("color"));
        // For example, a "QPushButton:hover" rule with a gradient but no color of its own is
        // checked with the color of an earlier "QPushButton" rule. Only rules before it are
        // searched.
        if (text.isEmpty() && !stops.isEmpty()) {
            // A state with a ground of its own keeps the colour of its plain rule.
            const QString plain = plainSelector(r.selector);
            for (int k = i - 1; k >= 0 && text.isEmpty(); --k)
                if (rules.at(k).selector == plain)
                    text = rules.at(k).value(QStringLiteral("color"));
        }
        // A selection keeps its text readable on its ground.
        const QList<QColor> selection = coloursIn(r.value(QStringLiteral("selection-background-color")));
        // The selection is handled before the text check below, so it is adjusted even in rules
        // that have no usable color.
        if (!selection.isEmpty()) {
            const QColor selText = readableOn(selection.first());
            const QColor selGround = groundFor(selText, selection.first(), kTextContrast);
            r.set(QStringLiteral("selection-background-color"), selGround.name());
            r.set(QStringLiteral("selection-color"), selText.name());
        }
        const QList<QColor> texts = coloursIn(text);
        // A rule whose color names no colour, or more than one, keeps its text as it is.
        if (texts.size() != 1)
            continue;
        // A gradient is checked against every stop; the text must reach the ratio on the worst of
        // them.
        const QList<QColor> grounds = stops.isEmpty() ? QList<QColor>{windowTop, windowBottom} : stops;
        auto worst = [&grounds](const QColor &c) {
            double least = 21;
            for (const QColor &g : grounds)
                least = std::min(least, contrast(c, g));
            return least;
        };
        QColor chosen = texts.first();
        if (worst(chosen) >= needed)
            continue;
        // Each stop is mixed in at half weight. Two stops a and b give their midpoint; three stops
        // give a/4 + b/4 + c/2.
        QColor middle = grounds.first();
        for (const QColor &g : grounds)
            middle = mix(middle, g, 0.5);
        chosen = readableOn(middle);
        // The text moves towards the ground in 5% steps, up to 50%, and keeps the last step that
        // still meets the ratio on every stop.
        if (disabled) {
            // Muted towards the ground, as far as it still reads at the ratio on every stop.
            QColor muted = chosen;
            for (int step = 1; step <= 10; ++step) {
                const QColor m = mix(chosen, middle, step / 20.0);
                if (worst(m) < needed)
                    break;
                muted = m;
            }
            chosen = muted;
        }
        r.set(QStringLiteral("color"), chosen.name());
        // When neither black nor white reaches the ratio on some stop, every stop colour in the
        // value is replaced by a ground pushed away from the text. Names are matched
        // case-insensitively, because the written names are lower case and template values may not
        // be. A rule that checks against the window ground keeps its ground.
        if (worst(chosen) < needed && !stops.isEmpty()) {
            // Neither black nor white reads on every stop: the ground moves.
            QString moved = ground;
            for (const QColor &g : stops)
                moved.replace(g.name(), groundFor(chosen, g, needed).name(), Qt::CaseInsensitive);
            r.set(groundName, moved);
        }
    }
    return writeSheet(rules);
}

// Each channel is linearised, weighted into a luminance, and compared as
// (lighter+0.05)/(darker+0.05). Black on white gives 21 and equal colours give 1, so results lie
// in 1..21; this is why worst starts at 21.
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
    // A tie goes to black.
    return contrast(black, ground) >= contrast(white, ground) ? black : white;
}

QColor CColourSchemes::mutedOn(const QColor &ground)
{
    // The readable text moved towards the ground while it still stands out at 3.5:1.
    const QColor text = readableOn(ground);
    // Moves from the readable text towards the ground in 5% steps, up to 50%, and keeps the last
    // step that still reaches 3.5:1.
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
    // The same colour as windowText: the text that reads best on the scheme's #cccccc.
    return readableOn(tone(QColor(0xcc, 0xcc, 0xcc)));
}

QColor CColourSchemes::fieldTextColour() const
{
    // Text for input fields, whose grounds are toned from white.
    return readableOn(tone(QColor(0xff, 0xff, 0xff)));
}

QString CColourSchemes::popupSheet() const
{
    // The dark schemes darken every grey; a popup's ground is lifted towards
    // white until black text on it reads at 7:1.
    QColor ground = tone(QColor(0xf4, 0xf4, 0xf4));
    // Each step covers 10% of the remaining distance to white. After 20 steps about 12% (0.9^20)
    // is left, so a very dark tone can end below 7:1.
    for (int step = 0; step < 20 && contrast(QColor(0, 0, 0), ground) < 7.0; ++step)
        ground = QColor::fromRgbF(ground.redF() + (1.0 - ground.redF()) * 0.1,
                                  ground.greenF() + (1.0 - ground.greenF()) * 0.1,
                                  ground.blueF() + (1.0 - ground.blueF()) * 0.1);
    const QColor border = tone(QColor(0x88, 0x88, 0x88));
    const QColor highlight = tone(QColor(0x66, 0x66, 0x66));
    const QColor text = readableOn(ground);
    const QColor highlightText = readableOn(highlight);
    const QColor disabled = mutedOn(ground);
    // Built anew from the current scheme on each call; this sheet is not among the slot sheets and
    // does not pass through readableSheet. The single arg call fills %1..%6 in order.
    return QStringLiteral("QMenu { background: %1; border: 1px solid %2; color: %3; padding: 4px; font-size: 12px; }"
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
    // Empty for a slot out of range.
    return slot >= 0 && slot < m_currentSheets.size() ? m_currentSheets.at(slot) : QString();
}

// Same mapping as toneIn uses for a table scheme, but for any colour and factor; it reads no
// member state.
QString CColourSchemes::recolour(const QString &tmpl, const QColor &colour, int factor)
{
    const int h = colour.hslHue();
    const int sat = colour.hsvSaturation();
    return mapGreys(tmpl, [=](int l) {
        return factor == 0 ? QColor::fromHsl(h, sat, l) : QColor::fromHsv(h, sat, l * factor / 100);
    });
}

QString CColourSchemes::silverTemplate(int slot, const QString &img)
{
    // Slots 2 and 5 share one sheet, and any slot other than 0 to 5 gets the default button sheet.
    // In slot 0, %1 is the images folder, which needs a trailing separator because file names are
    // appended to it directly.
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
        // The panel's gradient ends #dddddd and #bbbbbb match the window ground that
        // windowGroundIn works out.
        return QStringLiteral(
            "QWidget[objectName=\"panel\"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #dddddd, stop:1 #bbbbbb); border: 1px solid #777777; border-radius: 10px; }"
            "QLabel { background: transparent; border: none; font-size: 10px; color: #000000; }");
    case 2:
    case 5:
        return QStringLiteral("QWidget { background: transparent; border: none; font-size: 12px; }");
    case 3:
        // #ffffff is toned like any grey. With a transparent ground, the text is then checked
        // against both ends of the window ground; on Silver, white against #dddddd is about 1.4:1,
        // so it is replaced with black unless the required ratio is that low.
        return QStringLiteral(
            "QWidget { color: #ffffff; background: transparent; font-size: 12px; }"
            "QTreeWidget, QListWidget, QWebEngineView, QGraphicsView { background: #ffffff; color: #000000; border: 1px solid #777777; }");
    // The hover and pressed labels are still checked against their own gradient stops by
    // readableSheet.
    case 4:
        // Labels that sit on a filled ground are written "white": a fixed
        // colour, not recoloured, so that they stay white on the darker grounds
        // of the dark schemes.
        return QStringLiteral(
            "QPushButton { color: #000000; font-size: 12px; background: transparent; border: 1px solid #aaaaaa; border-radius: 8px; padding: 3px 10px; }"
            "QPushButton:hover { color: white; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #777777, stop:1 #5f5f5f); }"
            "QPushButton:pressed { color: white; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5f5f5f, stop:1 #4a4a4a); }"
            "QPushButton:disabled { color: #999999; background: transparent; border-color: #c4c4c4; }");
    default:
        // The hover and pressed rules have no color, so readableSheet checks them with the plain
        // rule's white text against their own grounds.
        return QStringLiteral(
            "QPushButton { color: white; font-size: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #6a6a6a, stop:1 #595959); border: 1px solid #4c4c4c; border-radius: 4px; padding: 3px 12px; }"
            "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #7a7a7a, stop:1 #6a6a6a); }"
            "QPushButton:pressed { background: #777777; }"
            "QPushButton:disabled { color: #555555; background: #c8c8c8; border-color: #aaaaaa; }");
    }
}
