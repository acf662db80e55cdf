#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The program's style sheets: grey templates ("Silver") and nine schemes made
// from them by recolouring every colour to a scheme colour's hue and saturation.
class CColourSchemes
{
public:
    static constexpr int kSlots = 9;

    explicit CColourSchemes(const QString &imagesFolder = QString());

    // Makes a scheme current; an index outside the list changes nothing.
    void select(int index);
    int currentIndex() const { return m_current; }
    QString sheet(int slot) const;
    const QStringList &names() const { return m_names; }

    // A grey of the templates as the current scheme shows it.
    QColor tone(const QColor &grey) const;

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

    QString shOnImage;
    QString shOffImage;
    QString resizeImage;

private:
    QStringList m_names;
    QList<QStringList> m_sheets; // [slot][scheme]
    int m_current = 0;
    QStringList m_currentSheets;
};
