#pragma once

// The benchmarks' covers: a distinct 300 x 450 picture for book n, with a
// colour of its own, bands and the book's number.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

inline QImage benchCover(int n)
{
    QImage img(300, 450, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 37) % 360, 120 + (n % 100), 140 + (n % 90)));
    QPainter p(&img);
    p.fillRect(20, 40 + (n % 50), 260, 60, QColor::fromHsv((n * 91) % 360, 200, 220));
    p.fillRect(0, 380, 300, 30 + (n % 40), QColor::fromHsv((n * 13) % 360, 80, 60));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(48);
    p.setFont(font);
    p.drawText(QRect(0, 160, 300, 120), Qt::AlignCenter, QString::number(n));
    return img;
}
