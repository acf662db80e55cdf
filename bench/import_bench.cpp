// Importing 20 000 books with covers: from a Tellico collection (a .tc zip
// holding tellico.xml and images/, written as Tellico writes it) and from a
// calibre library (metadata.db with calibre's own tables, a folder per book
// with its cover.jpg), through the import the window and "bth import" use
// (BookImport::readSource: the items and the pictures into the collection's
// picture folder, whose thumbnails the window makes when it shows them; then
// applied to the collection as "bth import" applies it), beside the
// yardstick: copying each cover file into a folder.
//
// Each book has a cover of its own, a distinct 300 x 450 JPEG. The sources
// are written once into TH_IMPORT_BENCH (default /tmp/th-import-bench) and
// kept there for later runs; each import goes into a fresh collection.
// Wall and CPU time (the process's, all threads) are reported.
//
//   build/bin/bench_import --benchmark_repetitions=3
#include "benchcover.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "output/bookimport.h"
#include "output/csvreader.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <zip.h>

namespace {

// The number of books in both sources; BM_Import skips with an error unless exactly this many
// items and pictures arrive.
constexpr int kBooks = 20000;
// author(n) depends only on n mod 64 (first and last name) and on n mod 300, so it repeats every
// lcm(64, 300) = 4 800. For example author(4801) equals author(1): 4801 % 8 = 1, (4801 / 8) % 8 =
// 0 and 4801 % 300 = 1. So 4 800 author rows cover every book.
constexpr int kAuthors = 4800;
TestHome *g_home = nullptr;

// The folder is created on every call, so any caller can write into it straight away.
QString benchFolder()
{
    const QString f = qEnvironmentVariable("TH_IMPORT_BENCH", QStringLiteral("/tmp/th-import-bench"));
    QDir().mkpath(f);
    return f;
}

// For example n = 10 gives first[2] "Clara", last[1] "Castillo" and 10 % 300 = 10, which makes
// "Clara Castillo 10".
QString author(int n)
{
    static const char *first[] = {"Anna", "Boris", "Clara", "Diego", "Elena", "Frank", "Greta", "Hugo"};
    static const char *last[] = {"Berg", "Castillo", "Dahl", "Esposito", "Fischer", "Gómez", "Horvat", "Ivanova"};
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(first[n % 8]), QString::fromUtf8(last[(n / 8) % 8]))
        .arg(n % 300);
}

QString title(int n)
{
    return QStringLiteral("The Book of Things, Volume %1").arg(n);
}

QString coverPath(int n)
{
    return benchFolder() + QStringLiteral("/calibre/%1/%2 (%3)/cover.jpg").arg(author(n), title(n)).arg(n);
}

// Escapes &, < and > (and quotes) so that names are safe as XML element text.
QString xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// The library's covers first (each written once), then the Tellico file of
// the same books holding the same bytes, then metadata.db: calibre's schema
// as the fixture written by calibre has it, its triggers (which call
// functions only calibre has) left out, filled with the books.
bool makeSources()
{
    // The marker file is written last, and only when every step succeeded. An interrupted run
    // leaves no marker, so the next run builds everything again; if the marker exists nothing is
    // checked.
    const QString done = benchFolder() + QStringLiteral("/complete");
    if (QFileInfo::exists(done))
        return true;
    // Clears book folders left by an earlier, unfinished run.
    QDir(benchFolder() + QStringLiteral("/calibre")).removeRecursively();
    for (int n = 1; n <= kBooks; ++n) {
        const QString path = coverPath(n);
        QDir().mkpath(QFileInfo(path).path());
        if (!benchCover(n).save(path, "JPG", 85))
            return false;
    }

    // Tellico: tellico.xml and images/<md5>.jpeg, both deflated.
    const QString tc = benchFolder() + QStringLiteral("/books.tc");
    QFile::remove(tc);
    int error = 0;
    // ZIP_TRUNCATE starts an empty archive even if a file is still there.
    zip_t *z = zip_open(QFile::encodeName(tc).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' 'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection type="2" title="My Books">
  <fields>
   <field title="Title" type="1" category="General" format="1" name="title" flags="8"/>
   <field title="Author" type="1" category="General" format="2" name="author" flags="7"/>
   <field title="Binding" type="3" category="General" format="4" allowed="Hardback;Paperback;Trade Paperback;E-Book;Magazine;Journal" name="binding" flags="2"/>
   <field title="Publisher" type="1" category="Publishing" format="0" name="publisher" flags="6"/>
   <field title="Publication Year" type="6" category="Publishing" format="4" name="pub_year" flags="2"/>
   <field title="ISBN#" type="1" category="Publishing" format="4" description="International Standard Book Number" name="isbn" flags="0"/>
   <field title="Pages" type="6" category="Publishing" format="4" name="pages" flags="0"/>
   <field title="Language" type="1" category="Publishing" format="4" name="language" flags="7"/>
   <field title="Genre" type="1" category="Classification" format="4" name="genre" flags="7"/>
   <field title="Series" type="1" category="Classification" format="4" name="series" flags="6"/>
   <field title="Series Number" type="6" category="Classification" format="4" name="series_num" flags="0"/>
   <field title="Rating" type="14" category="Personal" format="4" name="rating" flags="2">
    <prop name="maximum">5</prop>
    <prop name="minimum">1</prop>
   </field>
   <field title="Front Cover" type="10" category="Front Cover" format="4" name="cover" flags="0"/>
   <field title="Plot Summary" type="2" category="Plot Summary" format="4" name="plot" flags="0"/>
   <field title="ID" type="6" category="Personal" format="4" name="id" flags="32">
    <prop name="template">%{@id}</prop>
   </field>
   <field title="Date Created" type="12" category="Personal" format="3" name="cdate" flags="16"/>
   <field title="Date Modified" type="12" category="Personal" format="3" name="mdate" flags="16"/>
  </fields>
)";
    // The <images> list is collected on its own and appended after every entry, closing the
    // collection.
    QByteArray images = "  <images>\n";
    QList<QByteArray> held; // libzip reads the buffers when the zip is closed
    // Room for every cover plus the XML, which is added last.
    held.reserve(kBooks + 1);
    for (int n = 1; n <= kBooks; ++n) {
        QFile f(coverPath(n));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        held.append(f.readAll());
        const QByteArray &bytes = held.constLast();
        // The cover's MD5 in hex plus ".jpeg" names both the zip member and the entry's <cover>.
        // Two identical covers would give the same name, zip_file_add would then fail, and the
        // build would return false.
        const QByteArray id = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + ".jpeg";
        // The last argument 0 tells libzip not to free the buffer, so the bytes must stay alive in
        // held until zip_close.
        zip_source_t *s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(z, ("images/" + id).constData(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            return false;
        // Compression is chosen per member; here each cover is deflated.
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
        // Each chained arg fills the lowest remaining markers. In the first string these are id,
        // title, author, publisher n % 40, year 1900 + n % 120, ISBN, pages 100 + n % 700, genre n
        // % 25 and series n % 500; in the second, both %5 take n. For n = 10 that gives "Editorial
        // 10", 1910, 110 pages, "Genre 10" and "Series 10", the same values the calibre rows below
        // get.
        const QString entry
            = QStringLiteral("  <entry id=\"%1\">\n   <title>%2</title>\n   <authors>\n    <author>%3</author>\n"
                             "   </authors>\n   <binding>Paperback</binding>\n   <publisher>Editorial %4</publisher>\n"
                             "   <pub_year>%5</pub_year>\n   <isbn>978-0-%6-7</isbn>\n   <pages>%7</pages>\n"
                             "   <languages>\n    <language>English</language>\n   </languages>\n"
                             "   <genres>\n    <genre>Genre %8</genre>\n   </genres>\n"
                             "   <series>Series %9</series>\n")
                  .arg(n)
                  .arg(xmlEscaped(title(n)), xmlEscaped(author(n)))
                  .arg(n % 40)
                  .arg(1900 + n % 120)
                  .arg(100000000 + n)
                  .arg(100 + n % 700)
                  .arg(n % 25)
                  .arg(n % 500)
              + QStringLiteral("   <series_num>%1</series_num>\n   <rating>%2</rating>\n   <cover>%3</cover>\n"
                               "   <plot>A story of %4 pages about the things of volume %5.</plot>\n"
                               "   <id>%5</id>\n   <cdate calendar=\"gregorian\">\n    <year>2026</year>\n"
                               "    <month>12</month>\n    <day>13</day>\n   </cdate>\n"
                               "   <mdate calendar=\"gregorian\">\n    <year>2026</year>\n    <month>12</month>\n"
                               "    <day>13</day>\n   </mdate>\n  </entry>\n")
                    .arg(1 + n % 9)
                    .arg(1 + n % 5)
                    .arg(QString::fromLatin1(id))
                    .arg(100 + n % 700)
                    .arg(n);
        xml += entry.toUtf8();
        // Loads the saved cover again only to read its width and height for the <image> element.
        const QImage c(coverPath(n));
        images += "   <image height=\"" + QByteArray::number(c.height()) + "\" id=\"" + id
                  + "\" format=\"JPEG\" width=\"" + QByteArray::number(c.width()) + "\"/>\n";
    }
    xml += images + "  </images>\n </collection>\n</tellico>\n";
    // The XML joins held so that its buffer also lives until zip_close; the copy shares the same
    // data, so xml.size() fits it.
    held.append(xml);
    zip_source_t *xmlSource = zip_source_buffer(z, held.constLast().constData(), zip_uint64_t(xml.size()), 0);
    const zip_int64_t index = zip_file_add(z, "tellico.xml", xmlSource, ZIP_FL_ENC_UTF_8);
    if (index < 0)
        return false;
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    // zip_close is the point where libzip reads every buffer and writes the archive; nonzero means
    // failure.
    if (zip_close(z) != 0)
        return false;

    // calibre: the fixture's metadata.db emptied and filled.
    const QString db = benchFolder() + QStringLiteral("/calibre/metadata.db");
    QFile::remove(db);
    // The fixture comes from the source tree. The copy is made owner-writable afterwards so that
    // SQLite can change it even when the original was read-only.
    if (!QFile::copy(QStringLiteral(TH_SOURCE_DIR "/tests/data/imports/calibre/metadata.db"), db))
        return false;
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    bool ok = true;
    {
        // A named connection keeps the default one untouched. It is removed only after this block
        // has destroyed sql and q, since Qt expects no object to still use a connection that is
        // removed.
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        sql.setDatabaseName(db);
        ok = sql.open();
        QSqlQuery q(sql);
        // After the first failure, which is logged, every later statement is skipped and ok stays
        // false.
        auto run = [&](const QString &text) {
            if (ok && !q.exec(text)) {
                qWarning("%s: %s", qPrintable(text), qPrintable(q.lastError().text()));
                ok = false;
            }
        };
        QStringList triggers;
        // The names are collected in full before any DROP runs, because running a DROP through q
        // replaces the listing query.
        run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
        while (ok && q.next())
            triggers.append(q.value(0).toString());
        for (const QString &t : std::as_const(triggers))
            run(QStringLiteral("DROP TRIGGER \"%1\"").arg(t));
        // These rows are deleted only after the triggers have gone, so no trigger fires.
        for (const char *table : {"books", "authors", "books_authors_link", "series", "books_series_link", "tags",
                                  "books_tags_link", "publishers", "books_publishers_link", "identifiers", "languages",
                                  "books_languages_link", "ratings", "books_ratings_link", "comments"})
            run(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        // One transaction around all inserts; whether it succeeds shows only through the commit
        // result folded into ok.
        sql.transaction();
        run(QStringLiteral("INSERT INTO languages (id, lang_code) VALUES (1, 'eng')"));
        // Rating id r holds 2 * r, and each book links to id 1 + n % 5, the same number as its
        // Tellico rating: for n = 10 that is id 1, holding 2.
        for (int r = 1; r <= 5; ++r)
            run(QStringLiteral("INSERT INTO ratings (id, rating) VALUES (%1, %2)").arg(r).arg(2 * r));
        // Tag id t + 1 is "Genre t", so a book's link to n % 25 + 1 names the same genre as its
        // Tellico entry; publishers and series follow the same offset.
        for (int t = 0; t < 25; ++t)
            run(QStringLiteral("INSERT INTO tags (id, name) VALUES (%1, 'Genre %2')").arg(t + 1).arg(t));
        for (int p = 0; p < 40; ++p)
            run(QStringLiteral("INSERT INTO publishers (id, name) VALUES (%1, 'Editorial %2')").arg(p + 1).arg(p));
        for (int s = 0; s < 500; ++s)
            run(QStringLiteral("INSERT INTO series (id, name) VALUES (%1, 'Series %2')").arg(s + 1).arg(s));
        // 4 800 authors: author(n) is that of n % 4 800.
        for (int a = 0; a < kAuthors && ok; ++a) {
            // The statement is prepared again in each pass. Its sort key is "Last, First number",
            // so author 10 sorts as "Castillo, Clara 10".
            q.prepare(QStringLiteral("INSERT INTO authors (id, name, sort) VALUES (?, ?, ?)"));
            const QStringList parts = author(a).split(QLatin1Char(' '));
            q.addBindValue(a + 1);
            q.addBindValue(author(a));
            q.addBindValue(parts.at(1) + QStringLiteral(", ") + parts.at(0) + QLatin1Char(' ') + parts.at(2));
            ok = q.exec();
        }
        for (int n = 1; n <= kBooks && ok; ++n) {
            // Prepared anew for each book because run() below calls exec with a new text on the
            // same q, which replaces the prepared statement. The year, series index and path match
            // the Tellico entry and the cover's folder.
            q.prepare(QStringLiteral("INSERT INTO books (id, title, sort, pubdate, series_index, author_sort, path, "
                                     "has_cover) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"));
            q.addBindValue(n);
            q.addBindValue(title(n));
            q.addBindValue(title(n));
            q.addBindValue(QStringLiteral("%1-05-30 00:00:00+00:00").arg(1900 + n % 120));
            q.addBindValue(double(1 + n % 9));
            q.addBindValue(author(n));
            q.addBindValue(QStringLiteral("%1/%2 (%3)").arg(author(n), title(n)).arg(n));
            ok = q.exec();
            // Author row a holds author(a - 1), and author(n % 4800) is author(n). For example n =
            // 4801 gives a = 2, whose row holds author(1), the same as author(4801).
            const int a = n % kAuthors + 1;
            run(QStringLiteral("INSERT INTO books_authors_link (book, author) VALUES (%1, %2)").arg(n).arg(a));
            run(QStringLiteral("INSERT INTO books_series_link (book, series) VALUES (%1, %2)").arg(n).arg(n % 500 + 1));
            run(QStringLiteral("INSERT INTO books_tags_link (book, tag) VALUES (%1, %2)").arg(n).arg(n % 25 + 1));
            run(QStringLiteral("INSERT INTO books_publishers_link (book, publisher) VALUES (%1, %2)")
                    .arg(n)
                    .arg(n % 40 + 1));
            run(QStringLiteral("INSERT INTO identifiers (book, type, val) VALUES (%1, 'isbn', '9780%2')")
                    .arg(n)
                    .arg(100000000 + n));
            // The lang_code column here takes the id of the single language row inserted above.
            run(QStringLiteral("INSERT INTO books_languages_link (book, lang_code, item_order) VALUES (%1, 1, 0)")
                    .arg(n));
            run(QStringLiteral("INSERT INTO books_ratings_link (book, rating) VALUES (%1, %2)").arg(n).arg(1 + n % 5));
            // Both %1 markers take n.
            run(QStringLiteral("INSERT INTO comments (book, text) VALUES (%1, '<p>A story of %2 pages about the "
                               "things of <b>volume %1</b>.</p>')")
                    .arg(n)
                    .arg(100 + n % 700));
        }
        // Committed only if every statement so far succeeded.
        ok = ok && sql.commit();
        sql.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    if (!ok)
        return false;
    // The marker is written only after all sources are complete.
    QFile f(done);
    return f.open(QIODevice::WriteOnly);
}

// Lies inside the run's own home, so every import and copy writes into a folder of this run.
QString targetFolder()
{
    return g_home->path() + QStringLiteral("/target");
}

// The yardstick: each cover file copied into one folder.
void BM_CopyCovers(benchmark::State &state)
{
    // The paths are built before timing starts.
    QStringList sources;
    for (int n = 1; n <= kBooks; ++n)
        sources.append(coverPath(n));
    for (auto _ : state) {
        // Clearing and recreating the target folder is not timed.
        state.PauseTiming();
        QDir(targetFolder()).removeRecursively();
        QDir().mkpath(targetFolder());
        const QString prefix = targetFolder() + QStringLiteral("/cover");
        state.ResumeTiming();
        for (int n = 0; n < sources.size(); ++n) {
            // As cp copies: read, then written (QFile::copy also syncs each
            // file to the disk, which makes it about a hundred times slower).
            QFile from(sources.at(n));
            QFile to(prefix + QString::number(n) + QStringLiteral(".jpg"));
            // A failure marks the benchmark as errored but the loop still goes on; an empty write
            // also counts as failure.
            if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly) || to.write(from.readAll()) <= 0)
                state.SkipWithError("a cover could not be copied");
        }
    }
}

// A source imported into a new collection as "bth import" does: read (the
// pictures stored), then applied.
void BM_Import(benchmark::State &state)
{
    // Argument 0 imports the Tellico file and 1 the calibre library.
    const bool tellico = state.range(0) == 0;
    const QString source = benchFolder() + (tellico ? QStringLiteral("/books.tc") : QStringLiteral("/calibre"));
    CAppSettings settings;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(targetFolder()).removeRecursively();
        QDir().mkpath(targetFolder());
        // A fresh storage and empty collection for each iteration, made while timing is paused, so
        // each import starts with no items or pictures.
        CStorage st;
        st.keepIconCache = false;
        CCollectionDB db(&st, settings.folders());
        makeBooks(&db, QStringList());
        db.location = CollectionLocation::ofFile(targetFolder() + QStringLiteral("/Books.bth"), CPictureFolder::New);
        state.ResumeTiming();
        // Reading (which stores the pictures) and applying are timed together, as "bth import"
        // runs them.
        const BookImport::Result r = BookImport::readSource(db, source);
        Csv::applyTo(db, r.import);
        state.PauseTiming();
        // The status, the item and picture counts and an empty missing list all have to match
        // before the counters are trusted.
        if (r.status != BookImport::Result::Ok || r.import.items.size() != kBooks || r.pictures != kBooks
            || !r.missingPictures.isEmpty())
            state.SkipWithError("the import did not add every book with its cover");
        state.counters["books"] = double(r.import.items.size());
        state.counters["pictures"] = double(r.pictures);
        state.ResumeTiming();
    }
}

} // namespace

// One iteration, timed by the wall clock, with the CPU time of all the process's threads.
BENCHMARK(BM_CopyCovers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Import)
    ->ArgName("calibre")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Offscreen is forced whatever QT_QPA_PLATFORM holds.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    g_home = &home;
    QGuiApplication app(argc, argv);
    writeQuietSettings();
    // Sources are built before the benchmarks start, so they are never timed; if they cannot be
    // built, qFatal ends the run.
    if (!makeSources())
        qFatal("could not write the benchmark's sources into %s", qPrintable(benchFolder()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
