#pragma once

// The yardstick for reading a collection file: the same file parsed with a
// plain QDataStream over the file, every value read into a local QString,
// number or list and dropped, pictures and icons read by the stream's own
// operators. Nothing is checked and nothing is kept. Returns the number of
// items, or -1 when the stream failed.
#include <QDataStream>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

inline qint64 plainParse(const QString &path, QStringList *kept = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_4_7);
    qint32 n = 0, x = 0, v = 0;
    qint64 key = 0;
    double d = 0;
    QString s;
    char magic[26];
    in >> n;
    in.readRawData(magic, 26);
    in >> v >> s >> s >> x >> s >> x >> n;
    QImage image;
    in >> image;
    qint32 fieldCount = 0;
    in >> fieldCount;
    QList<qint32> types;
    for (qint32 i = 0; i < fieldCount && in.status() == QDataStream::Ok; ++i) {
        qint32 type = 0, choices = 0;
        in >> type >> s >> s >> s >> choices;
        types.append(type);
        for (qint32 k = 0; k < choices; ++k)
            in >> s;
        for (int k = 0; k < 13 + (v >= 514 ? 2 : 0) + (v >= 516 ? 1 : 0); ++k)
            in >> x;
    }
    qint32 groups = 0;
    in >> groups;
    for (qint32 i = 0; i < groups && in.status() == QDataStream::Ok; ++i) {
        QIcon icon;
        in >> s >> icon;
    }
    qint32 items = 0;
    in >> items >> x;
    for (qint32 i = 0; i <= items && in.status() == QDataStream::Ok; ++i) { // the defaults first
        for (qint32 type : std::as_const(types)) {
            switch (type) {
            case 0:
                in >> d;
                break; // number
            case 1:
            case 2:
            case 10:
            case 12:
                in >> x;
                break; // integer, date, rating, 12
            case 5:
                in >> x;
                if (x)
                    in >> x;
                break; // single picture
            case 3:
            case 4:
            case 7:
            case 8: {
                QString t;
                in >> t;
                if (kept)
                    kept->append(t);
            } break; // texts
            case 6:
            case 9:
                in >> n;
                for (qint32 k = 0; k < n; ++k)
                    in >> x;
                break; // number lists
            case 11:
                in >> x >> key;
                break; // icon
            case 13: // text list
                in >> n;
                for (qint32 k = 0; k < n; ++k) {
                    QString t;
                    in >> t;
                    if (kept)
                        kept->append(t);
                }
                break;
            default:
                break;
            }
        }
    }
    qint32 persons = 0;
    in >> persons;
    for (qint32 i = 0; i < persons && in.status() == QDataStream::Ok; ++i) {
        in >> s >> s >> s >> s >> s >> s >> x >> x >> x >> s >> s >> n;
        for (qint32 k = 0; k < n; ++k)
            in >> x;
    }
    qint32 filters = 0;
    in >> filters;
    for (qint32 i = 0; i < filters && in.status() == QDataStream::Ok; ++i) {
        qint32 conds = 0;
        in >> s >> conds;
        for (qint32 c = 0; c < conds; ++c) {
            qint32 children = 0;
            in >> x >> x >> x >> x >> s >> children;
            for (qint32 k = 0; k < children; ++k)
                in >> x >> x >> x >> x >> s >> n;
        }
    }
    in >> x >> s;
    if (v >= 515)
        in >> x >> x >> s;
    if (v >= 516)
        in >> x >> x;
    return in.status() == QDataStream::Ok ? items : -1;
}
