// Tellico collections: a zip (read with libzip, read-only, nothing unpacked
// to disk) holding tellico.xml and the pictures under images/.
#include "output/bookimportbuilder.h"

#include "data/fieldtypes.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <libdeflate.h>
#include <zip.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace BookImport {

namespace {

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip openZip(const QString &path)
{
    int error = 0;
    return Zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
}

// A name that would lead outside a folder it were unpacked into.
bool hostileName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return true;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

// A deflated entry's bytes, by libdeflate (whole-buffer, about twice as
// fast as zlib's streaming inflate, which libzip uses): its compressed bytes
// as libzip reads them, unpacked into exactly the size the zip names (more
// is refused) and checked against the zip's CRC.
bool inflateEntry(zip_t *z, zip_uint64_t index, const zip_stat_t &st, QByteArray *bytes)
{
    zip_file_t *file = zip_fopen_index(z, index, ZIP_FL_COMPRESSED);
    if (!file)
        return false;
    QByteArray packed(qsizetype(st.comp_size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, packed.data(), st.comp_size);
    zip_fclose(file);
    if (got != zip_int64_t(st.comp_size))
        return false;
    thread_local const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> unpacker(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!unpacker)
        return false;
    bytes->resize(qsizetype(st.size));
    std::size_t out = 0;
    if (libdeflate_deflate_decompress(unpacker.get(), packed.constData(), std::size_t(packed.size()), bytes->data(),
                                      std::size_t(bytes->size()), &out)
            != LIBDEFLATE_SUCCESS
        || out != st.size || libdeflate_crc32(0, bytes->constData(), out) != st.crc) {
        bytes->clear();
        return false;
    }
    return true;
}

// An entry's bytes, at most limit of them: false when it is larger (whatever
// its header claims) or damaged.
bool readEntry(zip_t *z, zip_uint64_t index, qint64 limit, QByteArray *bytes, bool *tooLarge)
{
    *tooLarge = false;
    bytes->clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0)
        return false;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit)) {
        *tooLarge = true;
        return false;
    }
    const zip_uint64_t known = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC
                               | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & known) == known && st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE
        && st.comp_size <= st.size + (st.size >> 3) + 1024)
        return inflateEntry(z, index, st, bytes);
    zip_file_t *file = zip_fopen_index(z, index, 0);
    if (!file)
        return false;
    char chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (bytes->size() + got > limit) {
            *tooLarge = true;
            ok = false;
            break;
        }
        bytes->append(chunk, qsizetype(got));
    }
    zip_fclose(file);
    if (!ok)
        bytes->clear();
    return ok;
}

// A field of the collection as tellico.xml defines it.
struct TField {
    QString title;
    int type = 1; // 1 line, 2 paragraph, 3 choice, 4 check, 6 number, 7 URL, 8 table, 10 image, 12 date, 14 rating
};

// One entry: per field name its values (a table's row as "a - b").
using TEntry = QList<QPair<QString, QStringList>>;

// The text of an element, its child elements' texts joined by " - " (the
// columns of a table row).
QString elementText(QXmlStreamReader &x)
{
    QString text;
    QStringList parts;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isCharacters())
            text += x.text();
        else if (x.isStartElement())
            parts.append(elementText(x));
        else if (x.isEndElement())
            break;
    }
    return parts.isEmpty() ? text.trimmed() : parts.join(QStringLiteral(" - "));
}

// One child of an entry: "title" with its text; "authors" holding "author"
// elements (the values come under the inner name); a date's "year",
// "month" and "day" as "yyyy-mm-dd".
void readValue(QXmlStreamReader &x, TEntry &entry)
{
    const QString outer = x.name().toString();
    QString text;
    QStringList names, values;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isCharacters()) {
            text += x.text();
        } else if (x.isStartElement()) {
            names.append(x.name().toString());
            values.append(elementText(x));
        } else if (x.isEndElement()) {
            break;
        }
    }
    QString name = outer;
    if (values.isEmpty()) {
        values.append(text.trimmed());
    } else if (names.size() == 3 && names.at(0) == QLatin1String("year") && names.at(1) == QLatin1String("month")
               && names.at(2) == QLatin1String("day")) {
        values = {QStringLiteral("%1-%2-%3")
                      .arg(values.at(0), values.at(1).rightJustified(2, QLatin1Char('0')),
                           values.at(2).rightJustified(2, QLatin1Char('0')))};
    } else if (names.count(names.constFirst()) == names.size() && outer == names.constFirst() + QLatin1Char('s')) {
        name = names.constFirst();
    } else {
        values = {values.join(QStringLiteral(" - "))};
    }
    values.removeAll(QString());
    if (!values.isEmpty())
        entry.append({name, values});
}

struct Parsed {
    QHash<QString, TField> fields;
    QList<TEntry> entries;
    QHash<QString, QByteArray> embedded; // pictures written into the XML (base64)
    QString title;
    bool books = true;
    QString error;
};

// Reads tellico.xml into p. Each entry goes to onEntry as soon as it is read
// when the fields came before it (as Tellico writes them), so that its item
// is made and its pictures stored while the rest is read; else it is kept in
// p.entries. onEntry also hears how far the reading is (in characters) and
// stops it by answering false.
void parse(const QByteArray &xml, const Limits &limits, Parsed &p,
           const std::function<bool(const TEntry &, qint64 offset)> &onEntry)
{
    QXmlStreamReader x(xml);
    int entries = 0;
    qint64 embeddedBytes = 0;
    while (!x.atEnd() && p.error.isEmpty()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const QStringView name = x.name();
        if (name == QLatin1String("collection")) {
            p.title = x.attributes().value(QLatin1String("title")).toString();
            const QStringView type = x.attributes().value(QLatin1String("type"));
            // 2 books, 5 bibliography (books, articles, …).
            p.books = type.isEmpty() || type == QLatin1String("2") || type == QLatin1String("5");
        } else if (name == QLatin1String("field")) {
            TField f;
            f.title = x.attributes().value(QLatin1String("title")).toString();
            f.type = x.attributes().value(QLatin1String("type")).toInt();
            p.fields.insert(x.attributes().value(QLatin1String("name")).toString(), f);
        } else if (name == QLatin1String("entry")) {
            if (entries >= limits.maxItems) {
                p.error = QStringLiteral("more than %1 entries").arg(limits.maxItems);
                break;
            }
            TEntry entry;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement())
                    readValue(x, entry);
                else if (x.isEndElement())
                    break;
            }
            ++entries;
            if (p.fields.isEmpty() || !p.books)
                p.entries.append(entry);
            else if (!onEntry(entry, x.characterOffset()))
                return; // stopped
        } else if (name == QLatin1String("image")) {
            const QString id = x.attributes().value(QLatin1String("id")).toString();
            const QByteArray data = QByteArray::fromBase64(x.readElementText().toLatin1());
            embeddedBytes += data.size();
            if (!data.isEmpty() && embeddedBytes <= limits.maxXmlBytes)
                p.embedded.insert(id, data);
        }
    }
    if (p.error.isEmpty() && x.hasError())
        p.error
            = QStringLiteral("tellico.xml is not readable XML (line %1: %2)").arg(x.lineNumber()).arg(x.errorString());
}

// A price as Tellico keeps it ("$12.50", "12,50 €") as a number.
bool priceNumber(const QString &text, double *value)
{
    static const QRegularExpression number(QStringLiteral("(\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    *value = QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

// Tellico's bindings as the "Format" choices name them.
QString formatOf(const QString &binding)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("Hardback"), QStringLiteral("Hardcover")},
        {QStringLiteral("E-Book"), QStringLiteral("EBook")},
        {QStringLiteral("Trade Paperback"), QStringLiteral("Paperback")},
    };
    return names.value(binding, binding);
}

} // namespace

bool zipHoldsTellico(const QString &path)
{
    const Zip z = openZip(path);
    return z && zip_name_locate(z.get(), "tellico.xml", 0) >= 0;
}

void readTellico(Builder &b, const QString &path, const Limits &limits)
{
    Result &r = b.r;
    auto refuse = [&r](const QString &why) {
        r.status = Result::Refused;
        r.error = why;
    };
    // A zip that cannot be read, or holds no tellico.xml, is no Tellico
    // collection.
    const Zip z = openZip(path);
    if (!z || zip_name_locate(z.get(), "tellico.xml", 0) < 0) {
        r.status = Result::NotRecognised;
        return;
    }
    // Every name is checked first: a file that names places outside itself
    // was not written by Tellico.
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    QHash<QString, zip_uint64_t> pictures;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(z.get(), zip_uint64_t(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (hostileName(name)) {
            refuse(QStringLiteral("the zip holds a path that leads outside it (%1)").arg(name.left(200)));
            return;
        }
        if (name.startsWith(QLatin1String("images/")))
            pictures.insert(name.mid(7), zip_uint64_t(i));
    }
    const zip_int64_t xmlIndex = zip_name_locate(z.get(), "tellico.xml", 0);
    QByteArray xml;
    bool tooLarge = false;
    if (xmlIndex < 0 || !readEntry(z.get(), zip_uint64_t(xmlIndex), limits.maxXmlBytes, &xml, &tooLarge)) {
        refuse(tooLarge ? QStringLiteral("tellico.xml unpacks to more than %1 MB").arg(limits.maxXmlBytes >> 20)
                        : QStringLiteral("tellico.xml cannot be unpacked (the zip is damaged)"));
        return;
    }
    qint64 total = xml.size();
    Parsed p;
    auto caption = [&p](const QString &name) {
        const QString t = p.fields.value(name).title;
        return t.isEmpty() ? name : t;
    };
    // The pictures are read from the zip on the builder's picture thread
    // (the only one to use the zip from here on), which is waited for before
    // the zip is closed. One written into the XML is known only when all of
    // it is read (the pictures come last): its reading waits for that.
    std::promise<void> read;
    const std::shared_future<void> allRead = read.get_future().share();
    const auto waitForPictures = qScopeGuard([&] {
        if (allRead.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            read.set_value();
        b.finishPictures();
    });
    auto addPicture = [&](const ItemPtr &item, const QString &id) {
        const auto it = pictures.constFind(id);
        if (it == pictures.constEnd()) {
            b.addPicture(item, id, [&p, allRead, id] {
                allRead.wait();
                return p.embedded.value(id);
            });
            return;
        }
        b.addPicture(item, id, [&total, &limits, zip = z.get(), index = it.value()] {
            QByteArray data;
            bool large = false;
            if (total > limits.maxTotalBytes || !readEntry(zip, index, limits.maxPictureBytes, &data, &large))
                return QByteArray();
            total += data.size();
            return data;
        });
    };

    const CCollectionDB &db = b.db;
    int number = 0;
    auto build = [&](const TEntry &entry) {
        ++number;
        ItemPtr item = b.newItem();
        QString title, subtitle, pubYear, crYear, comments;
        QStringList imageIds;
        bool any = false;
        for (const auto &[name, values] : entry) {
            const QString one = values.join(QStringLiteral("; "));
            any = true;
            if (name == QLatin1String("title")) {
                title = one;
            } else if (name == QLatin1String("subtitle")) {
                subtitle = one;
            } else if (name == QLatin1String("author")) {
                b.setAuthors(*item, values);
            } else if (name == QLatin1String("publisher")) {
                b.setText(*item, "publ", one);
            } else if (name == QLatin1String("edition")) {
                b.setText(*item, "edition", one);
            } else if (name == QLatin1String("pub_year")) {
                pubYear = values.constFirst();
            } else if (name == QLatin1String("cr_year")) {
                crYear = one;
            } else if (name == QLatin1String("isbn")) {
                b.setText(*item, "id", one);
            } else if (name == QLatin1String("lccn")) {
                b.setText(*item, "code1", one);
            } else if (name == QLatin1String("pages")) {
                b.setText(*item, "pages", values.constFirst());
            } else if (name == QLatin1String("language")) {
                b.setLanguage(*item, values.constFirst());
                if (values.size() > 1)
                    b.addNote(caption(name), values.mid(1).join(QStringLiteral("; ")));
            } else if (name == QLatin1String("series")) {
                b.setText(*item, "series", one);
            } else if (name == QLatin1String("series_num")) {
                b.setText(*item, "vol", one);
            } else if (name == QLatin1String("genre")) {
                b.setChoices(*item, "genre", values);
            } else if (name == QLatin1String("keyword")) {
                b.setChoices(*item, "subj", values);
            } else if (name == QLatin1String("binding")) {
                b.setText(*item, "format", formatOf(one));
            } else if (name == QLatin1String("condition")) {
                b.setText(*item, "condition", one);
            } else if (name == QLatin1String("loaned")) {
                if (one == QLatin1String("true"))
                    b.setText(*item, "stat", QStringLiteral("On loan"));
            } else if (name == QLatin1String("rating")) {
                b.setText(*item, "rating", values.constFirst());
            } else if (name == QLatin1String("pur_price")) {
                double price = 0;
                if (priceNumber(one, &price) && b.field("price") >= 0)
                    item->values[b.field("price")].setDouble(price);
                else
                    b.addNote(caption(name), one);
            } else if (name == QLatin1String("comments")) {
                comments = one;
            } else if (name == QLatin1String("plot")) {
                b.setText(*item, "plot", one);
            } else if (name == QLatin1String("id") || name == QLatin1String("cdate")
                       || name == QLatin1String("mdate")) {
                // Tellico's own bookkeeping.
            } else if (p.fields.value(name).type == 10 || name == QLatin1String("cover")) {
                if (name == QLatin1String("cover"))
                    imageIds.prepend(one);
                else
                    imageIds.append(one);
            } else if (p.fields.value(name).type == 4) {
                if (one == QLatin1String("true"))
                    b.addNote(caption(name), QStringLiteral("yes"));
            } else if (name.startsWith(QLatin1String("th-")) && b.field(name.mid(3).toLatin1().constData()) >= 0) {
                // A field of ours that Tellico has none for (written by the export).
                const QByteArray key = name.mid(3).toLatin1();
                const int f = b.field(key.constData());
                if (db.fields.at(f).type == FT::TextList)
                    item->values[f].setTextList(values);
                else if (db.fields.at(f).type == FT::CategorySet)
                    b.setChoices(*item, key.constData(), values);
                else
                    b.setText(*item, key.constData(), one);
            } else {
                b.addNote(caption(name), one);
            }
        }
        if (!any) {
            b.discardNotes();
            r.skipped.append(QStringLiteral("entry %1: no values").arg(number));
            return;
        }
        b.setText(*item, "title", title);
        if (!subtitle.isEmpty())
            b.addNote(caption(QStringLiteral("subtitle")), subtitle);
        b.setText(*item, "date", pubYear.isEmpty() ? crYear : pubYear);
        if (!pubYear.isEmpty() && !crYear.isEmpty() && crYear != pubYear)
            b.addNote(caption(QStringLiteral("cr_year")), crYear);
        b.addNotesText(comments);
        if (b.storesPictures())
            for (const QString &id : std::as_const(imageIds))
                addPicture(item, id);
        b.add(item);
    };

    parse(xml, limits, p, [&](const TEntry &entry, qint64 offset) {
        build(entry);
        return b.going(offset, xml.size());
    });
    read.set_value();
    if (r.status == Result::Cancelled)
        return;
    xml = QByteArray();
    if (!p.error.isEmpty()) {
        refuse(p.error);
        return;
    }
    if (!p.books) {
        refuse(QStringLiteral("this Tellico collection holds no books"));
        return;
    }
    r.collectionTitle = p.title;
    for (qsizetype i = 0; i < p.entries.size() && b.going(i, p.entries.size()); ++i)
        build(p.entries.at(i));
}

} // namespace BookImport
