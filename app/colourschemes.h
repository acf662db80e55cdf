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
