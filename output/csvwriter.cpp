#include "output/csvwriter.h"

#include "data/fieldtypes.h"
#include "data/valuetext.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace Csv {

QList<int> exportFields(const CCollectionDB &db, Columns columns)
{
    QList<int> list;
    if (columns == Columns::Grid) {
        for (const VisibleColumn &c : db.visibleColumns)
            if (c.fieldIndex >= 0 && c.fieldIndex < db.fields.size())
                list.append(c.fieldIndex);
    } else {
        for (int i = 0; i < db.fields.size(); ++i)
            if (hasTextForm(db.fields.at(i).type))
                list.append(i);
    }
    return list;
}

namespace {

// Appends the quoted cell and its "," as UTF-8: a double quote is doubled
// as it goes, a lone surrogate is written as the replacement character.
void appendQuoted(QByteArray &out, QStringView text, QStringEncoder &utf8)
{
    // At most three bytes per UTF-16 unit, two for a doubled quote.
    const qsizetype at = out.size();
    out.resize(at + utf8.requiredSpace(text.size()) + 3);
    char *o = out.data() + at;
    *o++ = '"';
    qsizetype from = 0;
    for (qsizetype quote = text.indexOf(u'"'); quote >= 0; quote = text.indexOf(u'"', from)) {
        o = utf8.appendToBuffer(o, text.sliced(from, quote + 1 - from));
        *o++ = '"';
        from = quote + 1;
    }
    o = utf8.appendToBuffer(o, text.sliced(from));
    *o++ = '"';
    *o++ = ',';
    out.resize(o - out.constData());
}

} // namespace

QByteArray exportBytes(const CCollectionDB &db, Columns columns)
{
    return exportBytes(db, exportFields(db, columns), db.items);
}

QByteArray exportBytes(const CCollectionDB &db, const QList<int> &fields, const QList<ItemPtr> &items, bool ids)
{
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray out;
    out.reserve(qsizetype(items.size() + 2) * (fields.size() * 10 + 2));
    if (ids)
        appendQuoted(out, u"item", utf8);
    for (int f : fields)
        appendQuoted(out, db.fields.at(f).key, utf8);
    out += "\r\n";
    if (ids)
        appendQuoted(out, u"Item", utf8);
    for (int f : fields)
        appendQuoted(out, db.fields.at(f).caption, utf8);
    out += "\r\n";
    qsizetype done = 0;
    for (const ItemPtr &item : items) {
        // The first lines tell how large the whole text will be.
        if (++done == 256 && items.size() > 512)
            out.reserve(out.size() / 256 * (items.size() + 16) * 11 / 10);
        if (ids)
            appendQuoted(out, QString::number(item->id), utf8);
        for (int f : fields) {
            const FieldDef &fd = db.fields.at(f);
            appendQuoted(
                out, f < item->values.size() ? csvCellText(fd.type, fd.choices, item->values.at(f)) : QString(), utf8);
        }
        out += "\r\n";
    }
    return out;
}

namespace {

// Writes bytes to an open file piece by piece; false with the reason when a
// piece could not be written or the file did not take them all (a full disk
// or a file-size limit can cut a file without a failed write).
bool writeWhole(QFileDevice &file, const QByteArray &bytes, bool checkSize, QString *why)
{
    constexpr qsizetype kPiece = 64 * 1024;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += kPiece) {
        const qsizetype n = qMin(kPiece, bytes.size() - at);
        ok = file.write(bytes.constData() + at, n) == n;
    }
    ok = ok && file.flush() && file.error() == QFileDevice::NoError;
    const bool whole = !checkSize || file.size() == bytes.size();
    if (ok && whole)
        return true;
    const QString reason = file.errorString();
    *why = !whole || reason.isEmpty() || file.error() == QFileDevice::NoError
               ? QStringLiteral("not all of it could be written: the disk is full or a file size limit was "
                                "reached")
               : reason;
    return false;
}

} // namespace

bool exportFile(const CCollectionDB &db, const QString &path, Columns columns, QString *error)
{
    QString why;
    const QByteArray bytes = exportBytes(db, columns);
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        // A device or a pipe is written to as it is, never replaced.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && writeWhole(file, bytes, false, &why))
            return true;
        if (error)
            *error = why.isEmpty() ? file.errorString() : why;
        return false;
    }
    // Written under another name and put in place when complete, so that a
    // failed export leaves an earlier file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writeWhole(file, bytes, true, &why)) {
        file.cancelWriting();
        if (error)
            *error = why;
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Csv
