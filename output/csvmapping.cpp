/*
 * Reads a CSV file's header and first lines with the same reader, decoding and matching the import
 * uses, so the dialog shows what the import will see. The header is matched to fields by the
 * Goodreads mapping or by fieldOfHeader. That result is kept apart from the user's choices so
 * changed() can compare the two. The choices go out to the import as a column map, and round-trip
 * through "Column=key" text that MappingMemory stores in a JSON object keyed by the header line.
 */
#include "output/csvmapping.h"

#include "output/csvreader.h"
#include "output/goodreads.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>

namespace Csv {

bool ColumnMapping::read(const CCollectionDB &db, const QString &path, int rows, const TextTranslator &translate)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && read(db, &file, rows, translate);
}

bool ColumnMapping::read(const CCollectionDB &db, QIODevice *device, int rows, const TextTranslator &translate)
{
    *this = ColumnMapping();
    // UTF-16 is read as the same text in UTF-8, as the import reads it.
    QBuffer utf8Copy;
    // UTF-16 is recognised by a byte-order mark in either order, or by exactly one zero among the
    // first two bytes (an ASCII first character in UTF-16).
    const QByteArray start = device->peek(2);
    if (start.size() == 2 && (start == "\xFF\xFE" || start == "\xFE\xFF" || (start.at(0) == 0) != (start.at(1) == 0))) {
        // A leading zero byte or FE FF means big-endian, so "\0A" decodes as big-endian and "A\0"
        // as little-endian.
        QStringDecoder decoder(start.startsWith('\0') || start == "\xFE\xFF" ? QStringDecoder::Utf16BE
                                                                             : QStringDecoder::Utf16LE,
                               QStringDecoder::Flag::Stateless);
        QString text = decoder(device->readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        utf8Copy.setData(text.toUtf8());
        utf8Copy.open(QIODevice::ReadOnly);
        device = &utf8Copy;
    } else if (device->peek(64 * 1024).contains('\0')) {
        // A picture, an archive: not text (the import says so).
        return false;
    }
    // From here on the device may be the in-memory UTF-8 copy; the buffer has to outlive the
    // reader, which it does because both are locals of this call.
    RecordReader reader(device);
    QByteArray bytes;
    bool tooLong = false;
    // No first record, an over-long one or a NUL byte all mean the file cannot be mapped.
    if (!reader.next(&bytes, &tooLong) || tooLong || bytes.contains('\0'))
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString header = decodeRecord(bytes);
    // The separator is picked from the header alone, and the reader is then restricted to it so
    // quotes are recognised only after that separator.
    const QChar separator = headerSeparator(header);
    reader.setSeparator(char(separator.unicode()));
    m_header = splitRecord(header, separator);
    // The header is cleared on failure so columnCount() reads 0 afterwards.
    if (m_header.size() > kMaxCells || header.trimmed().isEmpty()) {
        m_header.clear();
        return false;
    }
    // A trailing separator leaves an empty last cell, which is dropped; a single empty cell is
    // kept, though the blank-header check above already rejects that case.
    if (m_header.size() > 1 && m_header.constLast().trimmed().isEmpty())
        m_header.removeLast();
    for (QString &cell : m_header)
        cell = cell.trimmed();
    m_goodreads = isGoodreadsHeader(m_header);
    if (m_goodreads) {
        m_matched = GoodreadsMapping(db, m_header).fields();
    } else {
        for (const QString &name : std::as_const(m_header))
            m_matched.append(name.isEmpty() ? -1 : fieldOfHeader(db, name, translate));
    }
    // Both lists start equal, so changed() is false until setField changes a column.
    m_fields = m_matched;
    // Over-long and empty lines are skipped without counting toward rows. Each sample is padded or
    // cut to the header's width: with 3 columns, "a,b" gives "a","b","" and "a,b,c,d" gives
    // "a","b","c".
    while (m_rows.size() < rows && reader.next(&bytes, &tooLong)) {
        if (tooLong || bytes.isEmpty())
            continue;
        QStringList cells = splitRecord(decodeRecord(bytes), separator);
        while (cells.size() < m_header.size())
            cells.append(QString());
        m_rows.append(cells.mid(0, m_header.size()));
    }
    return true;
}

void ColumnMapping::setField(int column, int field)
{
    // An out-of-range column is ignored, and any negative field is stored as -1.
    if (column >= 0 && column < m_fields.size())
        m_fields[column] = field < 0 ? -1 : field;
}

QList<QPair<QString, int>> ColumnMapping::columnMap() const
{
    QList<QPair<QString, int>> map;
    for (int c = 0; c < m_header.size(); ++c)
        map.append({m_header.at(c), m_fields.at(c)});
    return map;
}

QStringList ColumnMapping::unmapped() const
{
    QStringList list;
    for (int c = 0; c < m_header.size(); ++c)
        if (m_fields.at(c) < 0)
            list.append(m_header.at(c));
    return list;
}

QString ColumnMapping::choicesText(const CCollectionDB &db) const
{
    QStringList lines;
    for (int c = 0; c < m_header.size(); ++c) {
        const int f = m_fields.at(c);
        lines.append(m_header.at(c) + QLatin1Char('=')
                     + (f >= 0 && f < db.fields.size() ? db.fields.at(f).key : QString()));
    }
    return lines.join(QLatin1Char('\n'));
}

void ColumnMapping::applyChoices(const CCollectionDB &db, const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The last '=' splits the line, so a column header containing '=' keeps it: "a=b=title"
        // gives column "a=b" and key "title".
        const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // With duplicate header texts, only the first such column takes the choice.
        const int column = int(m_header.indexOf(line.left(eq)));
        const QString key = line.mid(eq + 1);
        const int field = key.isEmpty() ? -1 : db.findField(key);
        // An empty key clears the column; an unknown key or column leaves the current choice.
        if (column >= 0 && (key.isEmpty() || field >= 0))
            m_fields[column] = field;
    }
}

namespace MappingMemory {

namespace {
QString fileOf(const QString &folder)
{
    return folder + QStringLiteral("/csvmaps.json");
}
QJsonObject all(const QString &folder)
{
    QFile f(fileOf(folder));
    // A missing or unreadable file, or one over 4 MiB, reads as no choices; text that is not a
    // JSON object also yields an empty object.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4 * 1024 * 1024)
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}
} // namespace

QString choices(const QString &appDataFolder, const QString &headerKey)
{
    return all(appDataFolder).value(headerKey).toString();
}

bool remember(const QString &appDataFolder, const QString &headerKey, const QString &choices)
{
    // The whole object is read, changed and written back, so choices for other headers are kept.
    QJsonObject o = all(appDataFolder);
    o.insert(headerKey, choices);
    QDir().mkpath(appDataFolder);
    QSaveFile f(fileOf(appDataFolder));
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the previous file in place.
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(o).toJson()) >= 0 && f.commit();
}

} // namespace MappingMemory

} // namespace Csv
