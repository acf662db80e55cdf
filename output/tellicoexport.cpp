// The Tellico export: tellico.xml and the covers under images/, zipped with
// libzip beside the target and renamed over it once complete.
#include "output/bookimport.h"

#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "data/numbertext.h"
#include "data/storage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace BookImport {

namespace {

// The Tellico fields of the default structure's keys: its name, and whether
// it holds several values (then written as name + "s" around them).
struct TellicoOf {
    // The key that findField looks up in the collection.
    const char *key;
    const char *name;
    bool multiple;
};
// A key the collection does not have is skipped by exportTellico, so its element is simply never
// written.
const TellicoOf kTellicoFields[] = {
    {"title", "title", false},     {"authors", "author", true},
    {"publ", "publisher", false},  {"date", "pub_year", false},
    {"id", "isbn", false},         {"code1", "lccn", false},
    {"pages", "pages", false},     {"lang", "language", true},
    {"series", "series", false},   {"vol", "series_num", false},
    {"genre", "genre", true},      {"subj", "keyword", true},
    {"format", "binding", false},  {"condition", "condition", false},
    {"edition", "edition", false}, {"rating", "rating", false},
    {"price", "pur_price", false}, {"plot", "plot", false},
    {"notes", "comments", false},
};

// Renames the two format names that Tellico's bindings spell differently. Any other text, empty
// included, comes back unchanged.
QString bindingOf(const QString &format)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Hardcover"), QStringLiteral("Hardback")},
        {QStringLiteral("EBook"), QStringLiteral("E-Book")},
    };
    return names.value(format, format);
}

// A field's values as texts: a list's entries each, else its one text.
QStringList valuesOf(const CCollectionDB &db, int f, const FieldValue &v)
{
    // The field's type decides how its value becomes text, and each case yields an empty list when
    // there is nothing to write.
    const FieldDef &fd = db.fields.at(f);
    switch (fd.type) {
    case FT::TextList:
        return v.textList();
    case FT::CategorySet: {
        QStringList list;
        // Choice indices outside the choice list are dropped rather than failing.
        for (const qint32 i : v.intList())
            if (i >= 0 && i < fd.choices.size())
                list.append(fd.choices.at(i));
        return list;
    }
    case FT::Rating:
        // Ratings of 0 or below count as empty. Higher ones are capped, so 7 is written as "5".
        return v.toInt() > 0 ? QStringList{QString::number(qMin(v.toInt(), 5))} : QStringList();
    case FT::Number:
        // Zero counts as empty for numbers and integers.
        return v.toDouble() != 0 ? QStringList{NumberText::shortest(v.toDouble())} : QStringList();
    case FT::Integer:
        return v.toInt() != 0 ? QStringList{QString::number(v.toInt())} : QStringList();
    case FT::Date: {
        // The date is packed with the year above bit 16, the month in the next byte and the day in
        // the low byte. Month and day are zero-padded, so month 3 and day 7 give "03" and "07".
        const qint32 w = v.toInt();
        if (w == 0)
            return {};
        return {QStringLiteral("%1-%2-%3")
                    .arg(w >> 16)
                    .arg((w >> 8) & 0xFF, 2, 10, QLatin1Char('0'))
                    .arg(w & 0xFF, 2, 10, QLatin1Char('0'))};
    }
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
        return v.text().isEmpty() ? QStringList() : QStringList{v.text()};
    default:
        // Types not listed, pictures among them, give no values and therefore never become custom
        // fields.
        return {};
    }
}

// A Tellico field name for a key of ours that Tellico has no field for.
QString customName(const QString &key)
{
    QString name = QStringLiteral("th-");
    for (const QChar c : key)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c.toLower() : QLatin1Char('-');
    return name;
}

} // namespace

bool exportTellico(CCollectionDB &db, const QString &path, QString *why)
{
    // Stores the reason when the caller asked for one and returns false, so each error path is a
    // single return.
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // Maps a field index to its row in kTellicoFields. The table's keys that the collection lacks
    // give -1 and are left out.
    QHash<int, const TellicoOf *> mapped;
    for (const TellicoOf &t : kTellicoFields)
        if (const int f = db.findField(QString::fromLatin1(t.key)); f >= 0)
            mapped.insert(f, &t);
    // Both are -1 when the collection has no such field. images supplies covers and stat supplies
    // the loaned flag.
    const int images = db.findField(QStringLiteral("images"));
    const int stat = db.findField(QStringLiteral("stat"));
    // The fields Tellico has none for that hold a value: fields of their own.
    QList<int> custom;
    // A field is custom only if at least one item gives it a non-empty value. The loop stops at
    // the first such item.
    for (int f = 0; f < db.fields.size(); ++f) {
        if (mapped.contains(f) || f == images)
            continue;
        for (const ItemPtr &item : std::as_const(db.items))
            if (!valuesOf(db, f, item->values.value(f)).isEmpty()) {
                custom.append(f);
                break;
            }
    }

    // The whole XML is built in memory and zipped only once it is complete.
    QByteArray xml;
    QList<QPair<QString, QByteArray>> pictures;
    // pictureIds guards against adding the same cover twice, and pictures keeps the JPEG bytes for
    // the zip.
    QSet<QString> pictureIds;
    {
        QXmlStreamWriter w(&xml);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(1);
        w.writeStartDocument();
        w.writeDTD(QStringLiteral("<!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' "
                                  "'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>"));
        w.writeDefaultNamespace(QStringLiteral("http://periapsis.org/tellico/"));
        w.writeStartElement(QStringLiteral("tellico"));
        w.writeAttribute(QStringLiteral("syntaxVersion"), QStringLiteral("11"));
        w.writeStartElement(QStringLiteral("collection"));
        w.writeAttribute(QStringLiteral("title"), db.name.isEmpty() ? QStringLiteral("My Books") : db.name);
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("2"));
        w.writeStartElement(QStringLiteral("fields"));
        w.writeEmptyElement(QStringLiteral("field"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("_default"));
        for (const int f : std::as_const(custom)) {
            const FieldDef &fd = db.fields.at(f);
            const bool many = fd.type == FT::TextList || fd.type == FT::CategorySet;
            w.writeEmptyElement(QStringLiteral("field"));
            w.writeAttribute(QStringLiteral("name"), customName(fd.key));
            w.writeAttribute(QStringLiteral("title"), fd.caption);
            w.writeAttribute(QStringLiteral("category"), QStringLiteral("Tomeharbourage"));
            w.writeAttribute(QStringLiteral("type"), fd.type == FT::Text ? QStringLiteral("2") : QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("flags"), many ? QStringLiteral("1") : QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("format"), QStringLiteral("4"));
        }
        w.writeEndElement(); // fields

        // Writes nothing for an empty list. A single-valued field joins its values, so ["a","b"]
        // becomes "a; b". A multiple field wraps one element per value inside the name with "s"
        // appended.
        auto writeValues = [&w](const QString &name, bool multiple, const QStringList &values) {
            if (values.isEmpty())
                return;
            if (!multiple) {
                w.writeTextElement(name, values.join(QStringLiteral("; ")));
                return;
            }
            w.writeStartElement(name + QLatin1Char('s'));
            for (const QString &v : values)
                w.writeTextElement(name, v);
            w.writeEndElement();
        };
        QList<QPair<QString, QSize>> imageList;
        // Entry ids count from 1 in item order.
        int number = 0;
        for (const ItemPtr &item : std::as_const(db.items)) {
            w.writeStartElement(QStringLiteral("entry"));
            w.writeAttribute(QStringLiteral("id"), QString::number(++number));
            // Walking the field indices writes each entry's elements in the collection's field
            // order, not in the table's order.
            for (int f = 0; f < db.fields.size(); ++f) {
                const TellicoOf *t = mapped.value(f);
                if (!t)
                    continue;
                QStringList values = valuesOf(db, f, item->values.value(f));
                // Only the first format value is kept, translated by bindingOf.
                if (qstrcmp(t->key, "format") == 0 && !values.isEmpty())
                    values = {bindingOf(values.constFirst())};
                writeValues(QString::fromLatin1(t->name), t->multiple, values);
            }
            // The loaned element is written only when stat's text is exactly "On loan".
            if (stat >= 0 && item->values.value(stat).text() == QLatin1String("On loan"))
                w.writeTextElement(QStringLiteral("loaned"), QStringLiteral("true"));
            for (const int f : std::as_const(custom)) {
                const FieldDef &fd = db.fields.at(f);
                writeValues(customName(fd.key), fd.type == FT::TextList || fd.type == FT::CategorySet,
                            valuesOf(db, f, item->values.value(f)));
            }
            // Uses the first picture of the images field. value(0) gives 0 for an empty list, and
            // 0 means no cover.
            const qint32 picture = images >= 0 ? item->values.value(images).intList().value(0) : 0;
            // Without storage no cover is read.
            const QImage image = picture > 0 && db.storage() ? db.storage()->getImage(picture) : QImage();
            if (!image.isNull()) {
                QByteArray jpeg;
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                // Every cover is re-encoded as JPEG at quality 90. Its id is the MD5 of those
                // bytes, so identical covers on several items share one file.
                image.save(&buffer, "JPEG", 90);
                const QString id = QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Md5).toHex())
                                   + QStringLiteral(".jpeg");
                w.writeTextElement(QStringLiteral("cover"), id);
                // Each entry still names its cover, but the bytes and the image list take each
                // distinct id once.
                if (!pictureIds.contains(id)) {
                    pictureIds.insert(id);
                    pictures.append({id, jpeg});
                    imageList.append({id, image.size()});
                }
            }
            w.writeEndElement(); // entry
        }
        // The images list follows all entries and gives each distinct picture's id and pixel size.
        if (!imageList.isEmpty()) {
            w.writeStartElement(QStringLiteral("images"));
            for (const auto &[id, size] : std::as_const(imageList)) {
                w.writeEmptyElement(QStringLiteral("image"));
                w.writeAttribute(QStringLiteral("format"), QStringLiteral("JPEG"));
                w.writeAttribute(QStringLiteral("id"), id);
                w.writeAttribute(QStringLiteral("width"), QString::number(size.width()));
                w.writeAttribute(QStringLiteral("height"), QString::number(size.height()));
            }
            w.writeEndElement();
        }
        w.writeEndElement(); // collection
        w.writeEndElement(); // tellico
        w.writeEndDocument();
    }

    // Written beside the target and renamed over it once complete.
    QTemporaryFile temp(QFileInfo(path).absolutePath() + QStringLiteral("/.tellico-XXXXXX"));
    if (!temp.open())
        return fail(temp.errorString());
    // Closing only releases the handle. The file keeps its name reserved and is removed when temp
    // goes out of scope, unless auto-removal is turned off.
    temp.close();
    const QString tempPath = temp.fileName();
    int error = 0;
    // ZIP_TRUNCATE lets libzip reuse the empty temporary file as a new archive.
    zip_t *z = zip_open(QFile::encodeName(tempPath).constData(), ZIP_TRUNCATE, &error);
    if (!z)
        return fail(QStringLiteral("the zip cannot be made"));
    auto addEntry = [z](const QString &name, const QByteArray &data) {
        // With freep 0 libzip does not take the bytes over. xml and pictures must therefore
        // outlive zip_close, and they do as locals of this function.
        zip_source_t *s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        if (!s)
            return false;
        // A source that zip_file_add refused still belongs to the caller, so it is freed here.
        if (zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(s);
            return false;
        }
        return true;
    };
    bool ok = addEntry(QStringLiteral("tellico.xml"), xml);
    for (const auto &[id, data] : std::as_const(pictures))
        ok = ok && addEntry(QStringLiteral("images/") + id, data);
    if (!ok) {
        // zip_discard drops the archive without writing it.
        zip_discard(z);
        return fail(QStringLiteral("the zip cannot be made"));
    }
    if (zip_close(z) != 0) {
        // The message is read before zip_discard, because z is freed by that call.
        const QString text = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        return fail(text);
    }
    // The rename happens only after zip_close has succeeded, so the target is never left
    // half-written.
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    // Keeps QTemporaryFile from trying to remove the temporary path once it has been renamed to
    // the target.
    temp.setAutoRemove(false);
    return true;
}

} // namespace BookImport
