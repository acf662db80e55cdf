// Reading the headers of the known collections for the open-collection list.
#include "testenv.h"
#include "collectionfixtures.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "window/openfilelist.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Checks readOpenFileEntry, which reads only the header of a collection file into an
// OpenFileEntry, and the helpers that turn an entry into list text and a shown picture. Each test
// writes a real collection into the temporary dir through good(), then reads it back, or first
// spoils chosen bytes with patchWord or a resize. The offsets used follow the header layout the
// fixtures write: after the version word come a 4-byte name length, the name at two bytes per
// character, the id stored the same way, then the protection flag. Every failing read must return
// a status and leave the entry as it was.
class TestOpenFileList : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;
    // Points the settings at the source tree's data folder, so imagesFolder finds noimage.png
    // without an installed copy.
    CAppSettings settings{nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/")};

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // Writes a valid collection named base and returns its path; qFatal stops the whole run,
    // because every later check would rest on a missing file.
    QString good(const QString &base, const CollectionSpec &spec)
    {
        const QString p = writeCollection(&settings, dir.path(), base, spec);
        if (p.isEmpty())
            qFatal("could not write %s", qPrintable(base));
        return p;
    }

private slots:
    void readsNameCountPicture()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString p = good(QStringLiteral("Shelf"), {QStringLiteral("My shelf"), 3, {}, picture});
        OpenFileEntry e;
        QCOMPARE(readOpenFileEntry(p, &e), HeaderStatus::Ok);
        QCOMPARE(e.path, p);
        QCOMPARE(e.name, QStringLiteral("My shelf"));
        QCOMPARE(e.itemCount, 3);
        QCOMPARE(e.image.size(), QSize(40, 30));
        // Sampling a pixel shows the picture bytes were decoded, not just a 40 by 30 size.
        QCOMPARE(QColor(e.image.pixel(5, 5)), QColor(Qt::darkCyan));
        QVERIFY(e.password.isEmpty());
        // The list text puts the name on one line and the label, a space and the count on the
        // next, split by CR LF.
        QCOMPARE(openFileEntryText(e, QStringLiteral("Items:")), QStringLiteral("My shelf\r\nItems: 3"));
        QCOMPARE(openFileEntryPicture(e, settings.imagesFolder).size(), QSize(40, 30));
    }

    void missingPictureShowsNoImage()
    {
        const QString p = good(QStringLiteral("Bare"), {QStringLiteral("Bare"), 0, {}, {}});
        OpenFileEntry e;
        QCOMPARE(readOpenFileEntry(p, &e), HeaderStatus::Ok);
        QVERIFY(e.image.isNull());
        QCOMPARE(e.itemCount, 0);
        const QImage shown = openFileEntryPicture(e, settings.imagesFolder);
        const QImage noImage(settings.imagesFolder + QStringLiteral("noimage.png"));
        // The fallback image must itself load, or two null images would compare equal and prove
        // nothing.
        QVERIFY(!noImage.isNull());
        QCOMPARE(shown, noImage);
    }

    void keepsTheScrambledPasswordOfAProtectedFile()
    {
        const QString p = good(QStringLiteral("Locked"), {QStringLiteral("Locked"), 1, QStringLiteral("s3cret"), {}});
        OpenFileEntry e;
        QCOMPARE(readOpenFileEntry(p, &e), HeaderStatus::Ok);
        // The header keeps the password only in scrambled form; checkPassword matches a typed one
        // against it and tells upper from lower case.
        QVERIFY(!e.password.isEmpty());
        QVERIFY(e.password != QStringLiteral("s3cret"));
        CCollectionDB probe(nullptr, settings.folders());
        QVERIFY(probe.checkPassword(QStringLiteral("s3cret"), e.password));
        QVERIFY(!probe.checkPassword(QStringLiteral("S3cret"), e.password));
    }

    // A password stored while the flag says "not protected" is not asked for.
    void unprotectedFileHasNoPassword()
    {
        const CollectionSpec spec{QStringLiteral("Flagless"), 1, QStringLiteral("pw"), {}};
        const QString p = good(QStringLiteral("Flagless"), spec);
        OpenFileEntry e;
        QCOMPARE(readOpenFileEntry(p, &e), HeaderStatus::Ok);
        // Flag offset from the header layout: version word, 4-byte name length, 2 bytes per name
        // character, 4-byte id length, 2 bytes per id character; for the 8-character name that is
        // kVersionOffset + 4 + 4 + 16 + 4 + 2 * id size. Clearing that word leaves the stored
        // password in the file.
        const qint64 flagOffset = kVersionOffset + 4 + 4 + 2 * spec.name.size() + 4 + 2 * spec.id.size();
        QVERIFY(patchWord(p, flagOffset, 0));
        OpenFileEntry again;
        QCOMPARE(readOpenFileEntry(p, &again), HeaderStatus::Ok);
        QVERIFY(again.password.isEmpty());
    }

    void refusesBadFiles_data()
    {
        // Each row names how the file is spoilt and the status readOpenFileEntry must give;
        // statuses pass through int because the column is an int.
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << "missing" << int(HeaderStatus::CannotOpen);
        QTest::newRow("folder") << "folder" << int(HeaderStatus::CannotOpen);
        QTest::newRow("foreign text") << "foreign" << int(HeaderStatus::Foreign);
        QTest::newRow("three bytes") << "short" << int(HeaderStatus::Foreign);
        QTest::newRow("empty file") << "empty" << int(HeaderStatus::Foreign);
        QTest::newRow("version 517") << "newer" << int(HeaderStatus::TooNew);
        QTest::newRow("version 512") << "older" << int(HeaderStatus::TooOld);
        QTest::newRow("ends after the version") << "cut34" << int(HeaderStatus::Damaged);
        QTest::newRow("ends inside the name") << "cut40" << int(HeaderStatus::Damaged);
        QTest::newRow("ends inside the picture") << "cutpicture" << int(HeaderStatus::Damaged);
        QTest::newRow("negative item count") << "negative" << int(HeaderStatus::Damaged);
        QTest::newRow("name longer than the file") << "longname" << int(HeaderStatus::Damaged);
    }
    void refusesBadFiles()
    {
        QFETCH(QString, spoil);
        QFETCH(int, status);
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const CollectionSpec spec{QStringLiteral("Spoilt"), 2, {}, picture};
        // Every row uses this same path, so good(spoil, spec) must return exactly it.
        const QString p = path(spoil + QStringLiteral(".bth"));
        if (spoil == QLatin1String("missing")) {
            // nothing there
        } else if (spoil == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(p));
        } else if (spoil == QLatin1String("foreign")) {
            QVERIFY(writeBytes(p, QByteArrayLiteral("PK\x03\x04 these are the bytes of something else entirely")));
        } else if (spoil == QLatin1String("short")) {
            QVERIFY(writeBytes(p, "abc"));
        } else if (spoil == QLatin1String("empty")) {
            QVERIFY(writeBytes(p, QByteArray()));
        } else {
            QCOMPARE(good(spoil, spec), p);
            QFile f(p);
            // Size is taken before any change; longname writes twice this as the name length, so
            // the name alone claims more bytes than the file holds.
            const qint64 size = f.size();
            if (spoil == QLatin1String("newer"))
                QVERIFY(patchWord(p, kVersionOffset, 517));
            else if (spoil == QLatin1String("older"))
                QVERIFY(patchWord(p, kVersionOffset, 512));
            else if (spoil == QLatin1String("cut34"))
                QVERIFY(f.resize(34));
            else if (spoil == QLatin1String("cut40"))
                QVERIFY(f.resize(40));
            else if (spoil == QLatin1String("cutpicture"))
                QVERIFY(f.resize(itemCountOffset(spec, QString()) + 4 + 4 + 30));
            else if (spoil == QLatin1String("negative"))
                QVERIFY(patchWord(p, itemCountOffset(spec, QString()), -5));
            else if (spoil == QLatin1String("longname"))
                QVERIFY(patchWord(p, kVersionOffset + 4, qint32(2 * size)));
        }
        OpenFileEntry e;
        // A marker name shows that a failed read writes nothing into the entry.
        e.name = QStringLiteral("untouched");
        QCOMPARE(int(readOpenFileEntry(p, &e)), status);
        QCOMPARE(e.name, QStringLiteral("untouched"));
    }

    void listKeepsReadableFilesInOrder()
    {
        const QString a = good(QStringLiteral("ListA"), {QStringLiteral("First"), 1, {}, {}});
        const QString b = good(QStringLiteral("ListB"), {QStringLiteral("Second"), 2, {}, {}});
        const QString junk = path(QStringLiteral("junk.bth"));
        QVERIFY(writeBytes(junk, "junk junk junk junk junk junk junk junk junk"));
        // The missing file, the junk and the empty path are dropped; the rest keep the order
        // given, so b comes before a.
        const QList<OpenFileEntry> list = readOpenFileEntries(
            {b, path(QStringLiteral("gone.bth")), junk, a, QString()});
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).name, QStringLiteral("Second"));
        QCOMPARE(list.at(0).path, b);
        QCOMPARE(list.at(1).name, QStringLiteral("First"));
    }
};

QTEST_MAIN(TestOpenFileList)
#include "tst_openfilelist.moc"
