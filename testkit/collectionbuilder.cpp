/*
 * Builds collections in code for tests and benchmarks, each starting from buildDefaultStructure.
 * makeBooks and writeBooks give items with default values and set titles. makeLargeCollection and
 * makeFindingCollection fill each item's fields from a fixed-seed QRandomGenerator, so the same
 * count gives the same values on every run. writeBooks, writeLargeCollection and writeCollection
 * also save the result through CollectionFile::save. Each item is created here, initialised with
 * initItem and then appended with appendItem; most builders copy the structure's defaults into it
 * in between.
 */
#include "testkit/collectionbuilder.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "setup/defaultstructure.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <iterator>

void makeBooks(CCollectionDB *db, const QStringList &titles, const QString &name)
{
    // The structure is built first so that findField can find "title"; the header then names the
    // collection and gives it a null picture.
    buildDefaultStructure(*db);
    setNewCollectionHeader(*db, name, QImage());
    const int title = db->findField(QStringLiteral("title"));
    for (const QString &t : titles) {
        // Each item is initialised for the structure, given the defaults and its title, and only
        // then appended.
        auto *item = new ItemRec;
        db->initItem(item);
        db->copyValues(&db->defaults, item);
        item->values[title].setText(t);
        db->appendItem(item);
    }
    // The visible columns are rebuilt once, after all the items are in.
    db->rebuildVisibleColumns();
}

QStringList bookTitles(int count)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QStringLiteral("Book %1").arg(i + 1);
    return titles;
}

void makeBooks(CCollectionDB *db, int count, const QString &name)
{
    makeBooks(db, bookTitles(count), name);
}

bool writeBooks(const QString &path, const QStringList &titles, qint32 sortState, qint32 category)
{
    // The settings and storage are local and only live through the save. The collection is saved
    // at path with a new picture folder.
    CAppSettings s;
    CStorage storage;
    CCollectionDB db(&storage, s.folders());
    makeBooks(&db, titles);
    // Sort state and current category are set after makeBooks so that they go into the saved file.
    db.sortState = sortState;
    db.currentCategory = category;
    db.location = CollectionLocation::ofFile(path, CPictureFolder::New);
    return CollectionFile::save(db);
}

void makeLargeCollection(CCollectionDB &db, int count, bool thumbnails)
{
    // The location and identifier name the icon cache: ones given before are
    // kept (the default structure starts from an empty collection).
    const CollectionLocation location = db.location;
    buildDefaultStructure(db);
    db.location = location;
    db.name = QStringLiteral("Large collection");
    if (db.collectionId.isEmpty())
        db.collectionId = QStringLiteral("be4c");
    // With a fixed seed, the same count draws the same sequence on each run.
    QRandomGenerator rng(20240601);
    static const char *const firstNames[] = {"Anna", "Boris", "Clara", "David", "Elena", "Felix", "Greta",
                                             "Hugo", "Irene", "Jonas", "Karin", "Lukas", "Maria", "Nils"};
    static const char *const lastNames[] = {"Adler", "Berg",    "Conrad", "Dahl",   "Eck",  "Falk",  "Gruber",
                                            "Hahn",  "Iversen", "Jansen", "Keller", "Lang", "Moser", "Novak"};
    static const char *const words[] = {"river",  "winter",   "garden", "silent", "house",   "journey", "light",
                                        "shadow", "letters",  "island", "stone",  "evening", "mirror",  "road",
                                        "city",   "northern", "last",   "golden", "empty",   "second"};
    // Each call to word or person draws fresh numbers from rng, so the order of the calls below
    // decides every item's values. Adding or moving a call changes every value drawn after it.
    auto word = [&] { return QString::fromLatin1(words[rng.bounded(int(std::size(words)))]); };
    auto person = [&] {
        return QString::fromLatin1(lastNames[rng.bounded(int(std::size(lastNames)))]) + QStringLiteral(", ")
               + QString::fromLatin1(firstNames[rng.bounded(int(std::size(firstNames)))]);
    };
    // One solid picture is saved under each item's cache key.
    QImage thumb(80, 60, QImage::Format_RGB32);
    thumb.fill(0xff336699);
    CStorage *st = db.storage();

    // Reserving avoids growing the item list step by step for large counts.
    db.items.reserve(count);
    for (int n = 0; n < count; ++n) {
        auto *item = new ItemRec;
        db.initItem(item);
        db.copyValues(&db.defaults, item);
        for (int i = 0; i < db.fields.size(); ++i) {
            const FieldDef &f = db.fields.at(i);
            FieldValue &v = item->values[i];
            switch (f.type) {
            case FT::String:
                if (f.key == QLatin1String("title")) {
                    QString t = word();
                    // The first word is capitalised, giving titles such as "The River stone
                    // house".
                    t[0] = t[0].toUpper();
                    v.setText(QStringLiteral("The %1 %2 %3").arg(t, word(), word()));
                } else if (f.key == QLatin1String("id")) {
                    // "978" is followed by the draw padded with zeros to 10 digits, so a draw of
                    // 42 gives "9780000000042".
                    v.setText(QStringLiteral("978%1").arg(rng.bounded(1000000000), 10, 10, QLatin1Char('0')));
                } else if (rng.bounded(3) == 0) {
                    v.setText(word() + QLatin1Char(' ') + QString::number(rng.bounded(500)));
                }
                break;
            case FT::Text:
                // Each arg call fills the lowest markers left: three words for %1 to %3, the
                // chapter count (5 to 44) for %4, then two words for %5 and %6.
                if (f.key == QLatin1String("plot"))
                    v.setText(QStringLiteral("A %1 story of %2 and %3, told over %4 chapters. Set in the %5 %6.")
                                  .arg(word(), word(), word())
                                  .arg(rng.bounded(40) + 5)
                                  .arg(word(), word()));
                else if (f.key == QLatin1String("notes"))
                    v.setText(QStringLiteral("Bought at the %1 %2 fair for %3; a %4 copy with a %5 cover, "
                                             "kept on the %6 shelf beside the %7 %8 series.")
                                  .arg(word(), word())
                                  .arg(rng.bounded(90) + 5)
                                  .arg(word(), word(), word(), word(), word()));
                break;
            case FT::Category:
            case FT::FixedCategory:
                // A category with choices gets one of them at random; one without choices gets a
                // made-up text such as "golden Press".
                if (!f.choices.isEmpty())
                    v.setText(f.choices.at(rng.bounded(int(f.choices.size()))));
                else
                    v.setText(word() + QStringLiteral(" Press"));
                break;
            case FT::CategorySet:
                // The two draws are independent and may give the same index; a field without
                // choices keeps its default.
                if (!f.choices.isEmpty())
                    v.setIntList(
                        {qint32(rng.bounded(int(f.choices.size()))), qint32(rng.bounded(int(f.choices.size())))});
                break;
            case FT::TextList: {
                // Each item has one author, and about one in four has a second; each name reads
                // "Last, First".
                QStringList l{person()};
                if (rng.bounded(4) == 0)
                    l << person();
                v.setTextList(l);
                break;
            }
            case FT::Number:
                // Values run from 0 to 99.99 in hundredths.
                v.setDouble(rng.bounded(10000) / 100.0);
                break;
            case FT::Integer:
                v.setInt(rng.bounded(1200));
                break;
            case FT::Rating:
                // Ratings run from 1 to 5.
                v.setInt(rng.bounded(5) + 1);
                break;
            case FT::ImageList:
                // About one item in ten refers to a single picture number from 1 to 5000.
                if (rng.bounded(10) == 0)
                    v.setIntList({qint32(rng.bounded(5000) + 1)});
                break;
            case FT::Icon:
                // Icons are written only when thumbnails are asked for and a storage exists;
                // imageNo counts items from 1, and each item gets its own cache key.
                if (thumbnails && st) {
                    IconValue ic;
                    ic.imageNo = n + 1;
                    ic.cacheKey = 1700000000000LL + n;
                    st->saveIcon(thumb, ic.cacheKey);
                    v.setIcon(ic);
                }
                break;
            default:
                break;
            }
        }
        db.appendItem(item);
    }
    // After the items, the seeded generator gives 200 more names, which are passed to
    // personFromText.
    for (int k = 0; k < 200; ++k)
        db.personFromText(person());
}

std::unique_ptr<CCollectionDB> makeFindingCollection(int count)
{
    // The collection is built without storage, so each thumbnail carries its picture inside the
    // icon value.
    auto db = std::make_unique<CCollectionDB>(nullptr);
    buildDefaultStructure(*db);
    db->rebuildVisibleColumns();
    QRandomGenerator rng(20240501);
    // For an empty list, pick gives an empty text instead of drawing from zero choices.
    auto pick = [&](const QStringList &l) { return l.isEmpty() ? QString() : l.at(rng.bounded(int(l.size()))); };
    const QStringList words{"Night", "Sea",    "Garden", "Empire", "Shadow", "River", "Glass", "Winter", "Crown",
                            "Iron",  "Silent", "Last",   "Lost",   "Secret", "House", "Storm", "Golden", "Fire"};
    const QStringList surnames{"Austen", "Tolstoy",  "Herbert", "Woolf", "Dickens", "Bronte", "Joyce", "Orwell",
                               "Stoker", "Melville", "Hugo",    "Dumas", "Verne",   "Kafka",  "Mann",  "Eco"};
    auto f = [&](const char *key) { return db->findField(QString::fromLatin1(key)); };
    // The field indexes are looked up once by key; the default structure must hold every one of
    // these keys.
    const int title = f("title"), thumb = f("thumb"), publ = f("publ"), date = f("date"), id = f("id"),
              stat = f("stat"), rating = f("rating"), format = f("format"), subj = f("subj"), genre = f("genre"),
              authors = f("authors"), pages = f("pages"), lang = f("lang"), price = f("price"),
              quantity = f("quantity");
    for (int i = 0; i < count; ++i) {
        auto *item = new ItemRec;
        db->initItem(item);
        db->copyValues(&db->defaults, item);
        QList<FieldValue> &v = item->values;
        // The item number ends every title, so titles stay distinct even when the words repeat.
        v[title].setText(pick(words) + QLatin1Char(' ') + pick(words) + QLatin1Char(' ') + QString::number(i));
        v[publ].setText(QStringLiteral("Publisher %1").arg(rng.bounded(300)));
        v[date].setText(QString::number(1800 + rng.bounded(225)));
        v[id].setText(QStringLiteral("978%1").arg(rng.bounded(1000000000), 10, 10, QLatin1Char('0')));
        v[stat].setText(pick(db->fields.at(stat).choices));
        v[rating].setInt(rng.bounded(6));
        v[format].setText(pick(db->fields.at(format).choices));
        // Subject and genre each get 0 to 3 choice indexes, and the same index may come up more
        // than once.
        for (int setField : {subj, genre}) {
            QList<qint32> chosen;
            const int n = rng.bounded(4);
            for (int k = 0; k < n; ++k)
                chosen.append(rng.bounded(int(db->fields.at(setField).choices.size())));
            v[setField].setIntList(chosen);
        }
        QStringList names;
        // Each item gets one or two authors, each reading "Surname, Word".
        for (int k = 0, n = 1 + rng.bounded(2); k < n; ++k)
            names << pick(surnames) + QStringLiteral(", ") + pick(words);
        v[authors].setTextList(names);
        v[pages].setInt(50 + rng.bounded(900));
        // Every seventh item (i divisible by 7, item 0 included) is German, and the rest are
        // English.
        v[lang].setText(i % 7 ? QStringLiteral("English") : QStringLiteral("German"));
        v[price].setDouble(rng.bounded(10000) / 100.0);
        v[quantity].setInt(1);
        // Items 0, 20, 40 and so on get a 48 x 64 picture whose hue steps with the item number.
        if (i % 20 == 0) {
            QImage img(48, 64, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i % 360, 120, 200));
            v[thumb].setIcon({i + 1, qint64(i) + 1, img});
        }
        db->appendItem(item);
    }
    return db;
}

bool writeLargeCollection(CAppSettings *settings, const QString &path, const QString &id, int count, bool thumbnails)
{
    CStorage st;
    CCollectionDB db(&st, settings->folders());
    db.collectionId = id;
    db.location = CollectionLocation::ofFile(path, CPictureFolder::New);
    // The cache folder is made before makeLargeCollection saves icons into it.
    QDir().mkpath(st.cacheFolder());
    makeLargeCollection(db, count, thumbnails);
    return CollectionFile::save(db);
}

QString writeCollection(CAppSettings *settings, const QString &folder, const QString &base, const CollectionSpec &spec)
{
    CStorage storage;
    CCollectionDB db(&storage, settings->folders());
    buildDefaultStructure(db);
    db.name = spec.name;
    db.collectionId = spec.id;
    db.image = spec.picture;
    // These items are only initialised; no defaults are copied into them.
    for (int i = 0; i < spec.items; ++i) {
        auto *item = new ItemRec;
        db.initItem(item);
        db.appendItem(item);
    }
    // The same path is built again for the return value, so the two must stay alike.
    db.location = CollectionLocation::ofFile(folder + QLatin1Char('/') + base + QStringLiteral(".bth"),
                                             CPictureFolder::New);
    // A password is set only when one is given; an empty one leaves the collection unprotected.
    if (!spec.password.isEmpty())
        db.setPassword(spec.password);
    // A failed save gives an empty path instead of the file name.
    if (!CollectionFile::save(db))
        return QString();
    return folder + QLatin1Char('/') + base + QStringLiteral(".bth");
}
