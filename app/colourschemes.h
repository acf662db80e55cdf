#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

// The program's style sheets: grey templates ("Silver"), nine schemes made
// from them by recolouring every colour to a scheme colour's hue and
// saturation, and "System", which maps the greys onto the desktop's palette
// (light or dark). Every text of a sheet reads at 4.5:1 on its ground (3:1
// when disabled): a colour that would not is replaced by black or white,
// and a ground on which neither would is moved away from the text.
class CColourSchemes
{
public:
    static constexpr int kSlots = 9;
    // The position of "System" in the list.
    static constexpr int kSystem = 10;
    // The contrast every text reaches, and a disabled one.
    static constexpr double kTextContrast = 4.5;
    static constexpr double kDisabledContrast = 3.0;

    // palette: the desktop's, which "System" follows (without one, the
    // application's palette when there is an application, else Qt's default).
    explicit CColourSchemes(const QString &imagesFolder = QString(), const QPalette *palette = nullptr);

    // "System" follows this palette from now on (the current scheme is made
    // again when it is "System").
    void setSystemPalette(const QPalette &palette);
    const QPalette &systemPalette() const { return m_palette; }

    // Makes a scheme current; an index outside the list changes nothing.
    void select(int index);
    int currentIndex() const { return m_current; }
    QString sheet(int slot) const;
    const QStringList &names() const { return m_names; }

    // A grey of the templates as the current scheme shows it.
    QColor tone(const QColor &grey) const;
    // The window's ground, a gradient from its top left (end 0) to its bottom
    // right (end 1), and the text on it, which reads on every point of it; a
    // disabled text on it (3:1, less than the text).
    QColor windowGround(int end) const;
    QColor windowText() const;
    QColor windowMutedText() const;

    // The sheet of menus and of the lists that combo boxes pop up, in the
    // current scheme: its ground and highlight follow the scheme, its texts are
    // black or white, whichever reads better on them. Popups take it as their
    // own sheet (or after their window's), so that no rule of the window, such
    // as a transparent ground, reaches them.
    QString popupSheet() const;
    // Text on a dialog's panel and in its white fields, readable in the current scheme.
    QColor panelTextColour() const;
    QColor fieldTextColour() const;
    // Black or white, whichever stands out more on the ground.
    static QColor readableOn(const QColor &ground);
    // A greyed-out text for the ground that still reads (3.5:1).
    static QColor mutedOn(const QColor &ground);
    // The contrast ratio of two colours (1 to 21), from their relative luminance.
    static double contrast(const QColor &a, const QColor &b);

    static QString silverTemplate(int slot, const QString &imagesFolder);
    static QString recolour(const QString &tmpl, const QColor &colour, int factor);
    // The sheet with every text readable on its ground (see the class):
    // a rule's ground is its background, or the window's when it has none or
    // a transparent one; a state rule with a background and no colour keeps
    // the colour of its plain rule. windowTop and windowBottom: the ends of
    // the window's ground.
    static QString readableSheet(const QString &sheet, const QColor &windowTop, const QColor &windowBottom);
    // The ground moved away from the text (towards white or black) until the
    // text reads on it at the ratio.
    static QColor groundFor(const QColor &text, const QColor &ground, double ratio);

    QString shOnImage;
    QString shOffImage;
    QString resizeImage;

private:
    // A grey of the templates in scheme index.
    QColor toneIn(int index, const QColor &grey) const;
    QString sheetIn(int index, int slot) const;
    QColor windowGroundIn(int index, int end) const;
    void makeSheets(int index);

    QString m_images;
    QPalette m_palette;
    QStringList m_names;
    QList<QStringList> m_sheets; // [slot][scheme]
    int m_current = 0;
    QStringList m_currentSheets;
};
