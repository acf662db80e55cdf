// The rules of the Authors Manager without widgets: the dates and the gender
// as the form shows and stores them, the list's rows, adding, applying and
// deleting persons, photos into the image store, and a session of the
// manager as one step on the document's undo stack.
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "data/storage.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"
#include "window/personlist.h"
#include "picturefiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace PersonList;

namespace {

PersonRec person(const QString &first, const QString &last)
{
    PersonRec p;
    p.firstName = first;
    p.lastName = last;
    return p;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestPersonList : public QObject
{
    Q_OBJECT

private slots:
    // A stored date word as the date editors show it.
    void shownDates_data()
    {
        QTest::addColumn<qint32>("word");
        QTest::addColumn<QDate>("shown");
        // No date and words that are no date show as unknown (invalid).
        QTest::newRow("no date") << 0 << QDate();
        QTest::newRow("a birthday") << makeDateWord(1965, 7, 31) << QDate(1965, 7, 31);
        // A date stored by earlier versions for "no date" stays a date.
        QTest::newRow("1 January 2000") << kDefaultDateWord << QDate(2000, 1, 1);
        QTest::newRow("early") << makeDateWord(1564, 4, 26) << QDate(1564, 4, 26);
        QTest::newRow("earliest") << makeDateWord(100, 1, 1) << QDate(100, 1, 1);
        QTest::newRow("before the earliest") << makeDateWord(99, 12, 31) << QDate();
        QTest::newRow("month 13") << makeDateWord(1900, 13, 1) << QDate();
        QTest::newRow("30 February") << makeDateWord(1900, 2, 30) << QDate();
        QTest::newRow("day 0") << makeDateWord(1900, 5, 0) << QDate();
    }
    void shownDates()
    {
        QFETCH(qint32, word);
        QFETCH(QDate, shown);
        QCOMPARE(shownDate(word), shown);
    }

    // The date word stored for what a date editor holds: 0 for unknown.
    void storedDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint32>("word");
        QTest::newRow("1 January 2000") << QDate(2000, 1, 1) << qint32(0x07D00101);
        QTest::newRow("a birthday") << QDate(1821, 11, 11) << qint32((1821 << 16) + (11 << 8) + 11);
        QTest::newRow("last day of a year") << QDate(1999, 12, 31) << qint32(1999 * 65536 + 12 * 256 + 31);
        QTest::newRow("unknown") << QDate() << qint32(0);
    }
    void storedDates()
    {
        QFETCH(QDate, date);
        QFETCH(qint32, word);
        QCOMPARE(storedDate(date), word);
        if (date.isValid())
            QCOMPARE(shownDate(word), date);
    }

    // The gender combo: an empty entry, "Female", "Male"; index = gender + 1.
    void genders_data()
    {
        QTest::addColumn<qint32>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<qint32>("storedBack");
        QTest::newRow("none") << -1 << 0 << -1;
        QTest::newRow("female") << 0 << 1 << 0;
        QTest::newRow("male") << 1 << 2 << 1;
        QTest::newRow("foreign value 2") << 2 << 0 << -1;
        QTest::newRow("foreign value -7") << -7 << 0 << -1;
    }
    void genders()
    {
        QFETCH(qint32, stored);
        QFETCH(int, index);
        QFETCH(qint32, storedBack);
        QCOMPARE(genderIndex(stored), index);
        QCOMPARE(genderOfIndex(index), storedBack);
    }
    void genderOfIndexOutsideTheCombo()
    {
        QCOMPARE(genderOfIndex(-1), -1);
        QCOMPARE(genderOfIndex(3), -1);
    }

    // Row 0 is no person; row r is person r - 1, in the collection's order.
    void rowsFollowTheCollection()
    {
        CCollectionDB db(nullptr);
        QCOMPARE(rows(db), QStringList{QString()});
        QCOMPARE(personOfRow(db, 0), -1);
        QCOMPARE(personOfRow(db, 1), -1);

        db.persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"))
                   << person(QStringLiteral("Bram"), QStringLiteral("Stoker"))
                   << person(QStringLiteral("Homer"), QString());
        QCOMPARE(rows(db), (QStringList{QString(), "Shelley, Mary", "Stoker, Bram", ", Homer"}));
        QCOMPARE(personOfRow(db, 0), -1);
        QCOMPARE(personOfRow(db, 1), 0);
        QCOMPARE(personOfRow(db, 3), 2);
        QCOMPARE(personOfRow(db, 4), -1);
        QCOMPARE(personOfRow(db, -1), -1);
    }

    // Add appends a fresh person named twice by the given text, after the
    // persons there are (not sorted in).
    void addAppendsAFreshPerson()
    {
        CCollectionDB db(nullptr);
        db.persons << person(QStringLiteral("Bram"), QStringLiteral("Stoker"));
        QCOMPARE(addPerson(db, QStringLiteral("New")), 2);
        QCOMPARE(addPerson(db, QStringLiteral("New")), 3);
        QCOMPARE(rows(db), (QStringList{QString(), "Stoker, Bram", "New, New", "New, New"}));
        PersonRec expected = person(QStringLiteral("New"), QStringLiteral("New"));
        QCOMPARE(db.persons.at(2), expected);
        QCOMPARE(db.persons.at(2).born, 0);
        QCOMPARE(db.persons.at(2).gender, -1);
        QVERIFY(db.persons.at(2).photos.isEmpty());
    }

    // Apply writes the whole form into the person of the row; row 0 and
    // rows beyond the list change nothing.
    void applyWritesTheForm()
    {
        CCollectionDB db(nullptr);
        db.persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"))
                   << person(QStringLiteral("Bram"), QStringLiteral("Stoker"));
        db.persons[1].extra1 = QStringLiteral("kept");
        const QList<PersonRec> before = db.persons;

        PersonForm f;
        f.firstName = QStringLiteral("Abraham");
        f.lastName = QStringLiteral("Stoker");
        f.pseudonym = QStringLiteral("Bram");
        f.links = QStringLiteral("a\nb");
        f.info = QStringLiteral("Dracula");
        f.notes2 = QStringLiteral("Irish");
        f.born = QDate(1847, 11, 8);
        f.died = QDate(1912, 4, 20);
        f.genderIndex = 2;
        f.photos = {4, 9};
        QVERIFY(!applyPerson(db, 0, f));
        QVERIFY(!applyPerson(db, 3, f));
        QCOMPARE(db.persons, before);

        QVERIFY(applyPerson(db, 2, f));
        QCOMPARE(db.persons.at(0), before.at(0));
        const PersonRec &p = db.persons.at(1);
        QCOMPARE(p.firstName, f.firstName);
        QCOMPARE(p.lastName, f.lastName);
        QCOMPARE(p.pseudonym, f.pseudonym);
        QCOMPARE(p.links, f.links);
        QCOMPARE(p.info, f.info);
        QCOMPARE(p.notes2, f.notes2);
        QCOMPARE(p.born, makeDateWord(1847, 11, 8));
        QCOMPARE(p.died, makeDateWord(1912, 4, 20));
        QCOMPARE(p.gender, 1);
        QCOMPARE(p.photos, (QList<qint32>{4, 9}));
        QCOMPARE(p.extra1, QStringLiteral("kept"));
        QCOMPARE(formOf(p), f);
    }

    // A person without dates shows them unknown, and applying the form
    // untouched keeps them so (0, no date); a stored word that is no date
    // stays as it is until a date is set.
    void applyingAnUntouchedFormKeepsUnknownDates()
    {
        CCollectionDB db(nullptr);
        db.persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"))
                   << person(QStringLiteral("Bram"), QStringLiteral("Stoker"));
        db.persons[1].born = makeDateWord(1847, 13, 8);
        db.persons[1].died = makeDateWord(1912, 4, 20);
        const PersonForm f = formOf(db.persons.at(0));
        QCOMPARE(f.born, QDate());
        QCOMPARE(f.died, QDate());
        QCOMPARE(f.genderIndex, 0);
        QVERIFY(applyPerson(db, 1, f));
        QCOMPARE(db.persons.at(0).born, 0);
        QCOMPARE(db.persons.at(0).died, 0);
        QCOMPARE(db.persons.at(0).gender, -1);
        QCOMPARE(formOf(db.persons.at(0)), f);
        QCOMPARE(emptyForm().born, QDate());
        QCOMPARE(emptyForm().died, QDate());
        QCOMPARE(emptyForm().genderIndex, 0);

        PersonForm g = formOf(db.persons.at(1));
        QCOMPARE(g.born, QDate());
        QVERIFY(applyPerson(db, 2, g));
        QCOMPARE(db.persons.at(1).born, makeDateWord(1847, 13, 8));
        g.born = QDate(1847, 11, 8);
        g.died = QDate();
        QVERIFY(applyPerson(db, 2, g));
        QCOMPARE(db.persons.at(1).born, makeDateWord(1847, 11, 8));
        QCOMPARE(db.persons.at(1).died, 0);
    }

    void deleteRemovesThePersonOfTheRow()
    {
        CCollectionDB db(nullptr);
        db.persons << person(QStringLiteral("A"), QStringLiteral("One"))
                   << person(QStringLiteral("B"), QStringLiteral("Two"))
                   << person(QStringLiteral("C"), QStringLiteral("Three"));
        QVERIFY(!deletePerson(db, 0));
        QVERIFY(!deletePerson(db, 4));
        QCOMPARE(db.persons.size(), 3);
        QVERIFY(deletePerson(db, 2));
        QCOMPARE(rows(db), (QStringList{QString(), "One, A", "Three, C"}));
    }

    // A photo goes into the collection's picture folder; a file that is no
    // picture, or empty, or missing is refused and nothing is written.
    void photosGoIntoTheImageStore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("check");
        QTest::newRow("a picture") << pngBytes() << int(PhotoCheck::Ok);
        QTest::newRow("empty file") << QByteArray() << int(PhotoCheck::Empty);
        QTest::newRow("text file") << QByteArray("Dracula, chapter one\n") << int(PhotoCheck::NotAPicture);
        QTest::newRow("damaged picture") << pngBytes().left(60) << int(PhotoCheck::NotAPicture);
        QTest::newRow("missing file") << QByteArray("-") << int(PhotoCheck::Unreadable);
        QTest::newRow("20000 x 20000 picture") << PictureFiles::pngHeader(20000, 20000) << int(PhotoCheck::TooLarge);
    }
    void photosGoIntoTheImageStore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, check);
        TestHome home;
        QTemporaryDir dir;
        CStorage store;
        CCollectionDB db(&store);
        db.location = CollectionLocation::ofFile(dir.filePath(QStringLiteral("Authors.bth")), CPictureFolder::New);
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        if (bytes != "-")
            QVERIFY(writeFile(file, bytes));

        PhotoCheck got = PhotoCheck::NotStored;
        const qint32 n = addPhoto(&store, file, &got);
        QCOMPARE(int(got), check);
        const QStringList stored = QDir(store.imageFolder()).entryList(QDir::Files);
        if (check == int(PhotoCheck::Ok)) {
            QVERIFY(n >= 1);
            QCOMPARE(stored, QStringList{store.imageFileName(quint32(n), true)});
            QCOMPARE(store.getImage(n).size(), QSize(40, 30));
            QVERIFY(photoRefusal(got, file).isEmpty());
        } else {
            QCOMPARE(n, -1);
            QVERIFY(stored.isEmpty());
            // The message says what is wrong and names the file.
            const QString message = photoRefusal(got, file);
            QVERIFY(message.contains(QDir::toNativeSeparators(file)));
            QVERIFY(message.size() > file.size() + 10);
        }
    }

    // A collection that was never saved has no picture folder: nothing is
    // written anywhere.
    void noPictureFolderStoresNothing()
    {
        QTemporaryDir dir;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        CStorage store;
        CCollectionDB db(&store);
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(writeFile(file, pngBytes()));
        PhotoCheck got = PhotoCheck::Ok;
        QCOMPARE(addPhoto(&store, file, &got), -1);
        QCOMPARE(int(got), int(PhotoCheck::NotStored));
        QCOMPARE(addPhoto(nullptr, file, &got), -1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("photo.png")});
        QDir::setCurrent(cwd);
    }

    // A session of the manager is one undoable step: undo puts the persons
    // back and the collection is unmodified again; a session that ends
    // where it started records nothing.
    void aSessionIsOneUndoStep()
    {
        TestHome home;
        QTemporaryDir dir;
        CAppSettings settings;
        CStorage storage;
        CDocument doc(&storage, settings.folders());
        const QString path = dir.filePath(QStringLiteral("Shelf.bth"));
        QVERIFY(writeBooks(path, bookTitles(2)));
        QCOMPARE(doc.open(path), int(CollectionFile::Ok));
        CCollectionDB *db = doc.collection();
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"));
        const QList<PersonRec> start = db->persons;

        QVERIFY(
            !CCollectionStateCommand::record(&doc, QStringLiteral("Authors Manager"), CollectionState::Persons, [db] {
                addPerson(*db, QStringLiteral("New"));
                deletePerson(*db, 2);
            }));
        QCOMPARE(doc.undoStack()->count(), 0);
        QVERIFY(!doc.isModified());

        QVERIFY(
            CCollectionStateCommand::record(&doc, QStringLiteral("Authors Manager"), CollectionState::Persons, [db] {
                addPerson(*db, QStringLiteral("New"));
                PersonForm f = formOf(db->persons.at(0));
                f.pseudonym = QStringLiteral("M. W. S.");
                f.photos = {3};
                applyPerson(*db, 1, f);
            }));
        const QList<PersonRec> after = db->persons;
        QCOMPARE(after.size(), 2);
        QCOMPARE(doc.undoStack()->count(), 1);
        QVERIFY(doc.isModified());

        doc.undoStack()->undo();
        QCOMPARE(db->persons, start);
        QVERIFY(!doc.isModified());
        doc.undoStack()->redo();
        QCOMPARE(db->persons, after);
        QVERIFY(doc.isModified());
    }
};

QTEST_MAIN(TestPersonList)
#include "tst_personlist.moc"
