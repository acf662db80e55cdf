/*
 * Builds the bundled sample collection entirely in code. It refuses when the target file exists or
 * when otherUsers lists anything for its New-style picture folder. Otherwise it lays down the
 * default structure, header values and storage folders, and turns each kClassics entry into an
 * item. Fields are looked up by key once, and a key the structure lacks is skipped, not treated as
 * an error. Every fifth book gets a generated cover stored through the collection's storage plus a
 * thumbnail saved under a fixed key, and the result of CollectionFile::save is returned.
 */
#include "setup/samplecollection.h"

#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/picturefolder.h"
#include "data/storage.h"
#include "setup/defaultstructure.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <iterator>

namespace {

// One sample book as plain UTF-8 C strings; a negative year is a BC date and is written as "N BC".
struct Classic {
    const char *title;
    const char *authors; // "Last, First" entries separated by ";"
    int year;
    const char *publisher;
    const char *format;
    const char *genre;
    const char *language;
    const char *plot;
};

// Thirty-one entries; their position n sets the page count, the rating, the cover colour and which
// books get covers (n = 0, 5, 10, ... 30, seven in all).
const Classic kClassics[] = {
    {"Pride and Prejudice", "Austen, Jane", 1813, "T. Egerton", "Hardcover", "Romantic", "English",
     "Elizabeth Bennet and Mr Darcy overcome their first judgements of each other."},
    {"Emma", "Austen, Jane", 1815, "John Murray", "Hardcover", "Comedy", "English",
     "A young matchmaker learns the limits of her own judgement."},
    {"Frankenstein", "Shelley, Mary", 1818, "Lackington, Hughes", "Hardcover", "Horror", "English",
     "A student gives life to a creature and flees from what he has made."},
    {"Moby-Dick", "Melville, Herman", 1851, "Harper & Brothers", "Hardcover", "Adventure", "English",
     "Captain Ahab hunts the white whale across the oceans."},
    {"Jane Eyre", "Bronte, Charlotte", 1847, "Smith, Elder & Co.", "Hardcover", "Romantic", "English",
     "An orphaned governess finds love and independence."},
    {"Wuthering Heights", "Bronte, Emily", 1847, "Thomas Cautley Newby", "Hardcover", "Romantic", "English",
     "The passion of Heathcliff and Catherine on the Yorkshire moors."},
    {"Great Expectations", "Dickens, Charles", 1861, "Chapman & Hall", "Hardcover", "Fiction", "English",
     "Pip, an orphan, rises in the world on an unknown benefactor's money."},
    {"A Tale of Two Cities", "Dickens, Charles", 1859, "Chapman & Hall", "Paperback", "Epic", "English",
     "London and Paris in the years of the French Revolution."},
    {"Oliver Twist", "Dickens, Charles", 1838, "Richard Bentley", "Paperback", "Crime", "English",
     "An orphan falls among thieves in London."},
    {"War and Peace", "Tolstoy, Leo", 1869, "The Russian Messenger", "Hardcover", "War", "Russian",
     "Five families live through Napoleon's invasion of Russia."},
    {"Anna Karenina", "Tolstoy, Leo", 1878, "The Russian Messenger", "Hardcover", "Romantic", "Russian",
     "A married woman's love affair and its cost."},
    {"Crime and Punishment", "Dostoevsky, Fyodor", 1866, "The Russian Messenger", "Paperback", "Psychological",
     "Russian", "A poor student commits a murder and wrestles with his conscience."},
    {"The Brothers Karamazov", "Dostoevsky, Fyodor", 1880, "The Russian Messenger", "Hardcover", "Psychological",
     "Russian", "Three brothers and the murder of their father."},
    {"Madame Bovary", "Flaubert, Gustave", 1857, "Michel Levy Freres", "Softcover", "Romantic", "French",
     "A doctor's wife seeks escape from provincial life."},
    {"Les Miserables", "Hugo, Victor", 1862, "A. Lacroix, Verboeckhoven & Cie", "Hardcover", "Epic", "French",
     "The former convict Jean Valjean and the inspector Javert."},
    {"The Count of Monte Cristo", "Dumas, Alexandre", 1844, "Penaud Freres", "Hardcover", "Adventure", "French",
     "A wrongly imprisoned sailor escapes and takes his revenge."},
    {"The Three Musketeers", "Dumas, Alexandre", 1844, "Baudry", "Paperback", "Adventure", "French",
     "D'Artagnan joins Athos, Porthos and Aramis."},
    {"Don Quixote", "de Cervantes, Miguel", 1605, "Francisco de Robles", "Hardcover", "Comedy", "Spanish",
     "A country gentleman sets out as a knight errant."},
    {"The Odyssey", "Homer", -700, "Oral tradition", "Paperback", "Epic", "Greek",
     "Odysseus' ten-year voyage home from Troy."},
    {"The Divine Comedy", "Alighieri, Dante", 1320, "Manuscript", "Hardcover", "Epic", "Italian",
     "A journey through Hell, Purgatory and Paradise."},
    {"Faust", "von Goethe, Johann Wolfgang", 1808, "Cotta", "Hardcover", "Religious", "German",
     "A scholar makes a pact with Mephistopheles."},
    {"The Adventures of Tom Sawyer", "Twain, Mark", 1876, "American Publishing Company", "Paperback", "Adventure",
     "English", "A boy's adventures on the Mississippi."},
    {"Adventures of Huckleberry Finn", "Twain, Mark", 1884, "Chatto & Windus", "Paperback", "Adventure", "English",
     "Huck and Jim travel down the Mississippi on a raft."},
    {"Alice's Adventures in Wonderland", "Carroll, Lewis", 1865, "Macmillan", "Hardcover", "Tales", "English",
     "A girl falls down a rabbit hole into a world of nonsense."},
    {"Dracula", "Stoker, Bram", 1897, "Archibald Constable and Company", "Paperback", "Horror", "English",
     "The count travels from Transylvania to England."},
    {"The Picture of Dorian Gray", "Wilde, Oscar", 1890, "Ward, Lock and Company", "Softcover", "Fiction", "English",
     "A portrait ages while its subject stays young."},
    {"Twenty Thousand Leagues Under the Seas", "Verne, Jules", 1870, "Pierre-Jules Hetzel", "Hardcover",
     "Science Fiction", "French", "Captain Nemo's submarine voyage."},
    {"The Time Machine", "Wells, H. G.", 1895, "William Heinemann", "Paperback", "Science Fiction", "English",
     "A traveller visits the far future."},
    {"Treasure Island", "Stevenson, Robert Louis", 1883, "Cassell and Company", "Paperback", "Adventure", "English",
     "Jim Hawkins and Long John Silver search for buried gold."},
    {"The Hound of the Baskervilles", "Doyle, Arthur Conan", 1902, "George Newnes", "Hardcover", "Mystery", "English",
     "Sherlock Holmes investigates a family curse on Dartmoor."},
    {"Middlemarch", "Eliot, George", 1871, "William Blackwood and Sons", "Hardcover", "Fiction", "English",
     "Lives in a provincial English town at the time of reform."},
};

// A simple cover: a coloured board with a frame and a title band.
QImage makeCover(int index)
{
    // Six board colours chosen by index modulo 6: cover 5 takes the last, cover 10 the fifth (10 %
    // 6 = 4).
    static const QRgb colours[] = {0xff7a2e2e, 0xff2e4a7a, 0xff2e7a4a, 0xff6a5a2a, 0xff4a2e6a, 0xff2a6a6a};
    // A 300 x 450 opaque board; RGB32 has no alpha channel.
    QImage img(300, 450, QImage::Format_RGB32);
    img.fill(colours[index % int(std::size(colours))]);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xe0, 0xc0, 0x60), 6));
    // The frame sits 18 pixels in from each edge: 18 + 264 = 282 = 300 - 18 and 18 + 414 = 432 =
    // 450 - 18.
    p.drawRect(18, 18, 264, 414);
    // The title band is left blank; no text is drawn on it.
    p.fillRect(40, 120, 220, 90, QColor(0xf0, 0xe6, 0xc8));
    p.setPen(QPen(QColor(0xe0, 0xc0, 0x60), 3));
    // Five ellipses around (150, 300) with radii growing by 8; the horizontal radius also adds
    // index % 7, so cover 10 has each ellipse 3 pixels wider than cover 0.
    for (int k = 0; k < 5; ++k)
        p.drawEllipse(QPointF(150, 300), 20.0 + 8 * k + index % 7, 20.0 + 8 * k);
    // Painting ends before the image is returned.
    p.end();
    return img;
}

// Sets a text value by field key; a key missing from the structure is skipped without notice.
void setByKey(CCollectionDB &db, ItemRec *item, const char *key, const QString &text)
{
    const int i = db.findField(QLatin1String(key));
    if (i >= 0)
        item->values[i].setText(text);
}

// The choice's position in the field's choice list; -1 when the field is missing or when indexOf
// does not find the choice.
int choiceIndex(const CCollectionDB &db, const char *key, const QString &choice)
{
    const int i = db.findField(QLatin1String(key));
    return i < 0 ? -1 : int(db.fields.at(i).choices.indexOf(choice));
}

} // namespace

bool writeSampleCollection(CCollectionDB &db, const QString &path, QString *error)
{
    const QFileInfo fi(path);
    // An existing file is never overwritten.
    if (fi.exists()) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(path);
        return false;
    }
    // Any name listed by otherUsers for the New-style picture folder of path stops the build, and
    // the message reports them as users of that folder.
    const QStringList others = CPictureFolder::otherUsers(path, CPictureFolder::path(path, CPictureFolder::New));
    if (!others.isEmpty()) {
        if (error)
            *error = QStringLiteral("the picture folder of %1 is used by %2")
                         .arg(path, others.join(QStringLiteral(", ")));
        return false;
    }
    // The structure is rebuilt before any item is made, so the field lookups below refer to it.
    buildDefaultStructure(db);
    db.name = QStringLiteral("Classics");
    db.collectionId = QStringLiteral("5a3c1e");
    db.headerValue = 100;
    db.image = QImage(db.folders().images() + QStringLiteral("ctbook01.png"));
    db.location = CollectionLocation::ofFile(path, CPictureFolder::New);
    CStorage *st = db.storage();
    // Without storage no folders are made and no covers are added; the items are still written.
    if (st) {
        QDir().mkpath(st->imageFolder());
        // The cache folder is made only when storage reports one.
        if (const QString cache = st->cacheFolder(); !cache.isEmpty())
            QDir().mkpath(cache);
    }

    // Positions looked up once; -1 for any key the structure lacks, and each use checks for that.
    const int fTitle = db.findField(QStringLiteral("title"));
    const int fAuthors = db.findField(QStringLiteral("authors"));
    const int fGenre = db.findField(QStringLiteral("genre"));
    const int fImages = db.findField(QStringLiteral("images"));
    const int fThumb = db.findField(QStringLiteral("thumb"));
    const int fPages = db.findField(QStringLiteral("pages"));
    const int fRating = db.findField(QStringLiteral("rating"));
    int n = 0;
    for (const Classic &c : kClassics) {
        auto *item = new ItemRec;
        // Each item is initialised and then takes the collection's default values, so fields not
        // set below keep those defaults.
        db.initItem(item);
        db.copyValues(&db.defaults, item);
        if (fTitle >= 0)
            item->values[fTitle].setText(QString::fromUtf8(c.title));
        // Every author is written "Last, First" and known once in the persons
        // list.
        QStringList authors;
        // Split on ';' without trimming: personFromText gets the raw piece while the stored list
        // gets it trimmed; one author gives one piece.
        for (const QString &a : QString::fromUtf8(c.authors).split(QLatin1Char(';'))) {
            db.personFromText(a);
            authors << a.trimmed();
        }
        if (fAuthors >= 0)
            item->values[fAuthors].setTextList(authors);
        // 1813 becomes "1813" and -700 becomes "700 BC"; a year of 0 would also take the BC
        // branch.
        setByKey(db, item, "date", c.year > 0 ? QString::number(c.year) : QStringLiteral("%1 BC").arg(-c.year));
        setByKey(db, item, "publ", QString::fromUtf8(c.publisher));
        setByKey(db, item, "format", QString::fromUtf8(c.format));
        setByKey(db, item, "lang", QString::fromUtf8(c.language));
        setByKey(db, item, "plot", QString::fromUtf8(c.plot));
        // The genre is stored as an index into the field's choices, not as text; a genre not among
        // them keeps the default value.
        const int g = choiceIndex(db, "genre", QString::fromUtf8(c.genre));
        if (fGenre >= 0 && g >= 0)
            item->values[fGenre].setIntList({g});
        if (fPages >= 0)
            item->values[fPages].setInt(180 + (n * 97) % 900);
        if (fRating >= 0)
            item->values[fRating].setInt(3 + n % 3);
        // Every fifth book has a cover picture and a thumbnail made from it.
        if (st && n % 5 == 0) {
            const QImage cover = makeCover(n);
            // Only a positive image number is referenced by the item's fields.
            const qint32 no = st->addImage(cover);
            if (no > 0 && fImages >= 0)
                item->values[fImages].setIntList({no});
            if (no > 0 && fThumb >= 0) {
                IconValue ic;
                ic.imageNo = no;
                ic.cacheKey = 1600000000000LL + n; // fixed, so the file is the same on every run
                // Scaled to fit 80 x 80 with the aspect kept, so the 300 x 450 cover becomes about
                // 53 x 80.
                ic.icon = cover.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                st->saveIcon(ic.icon, ic.cacheKey);
                item->values[fThumb].setIcon(ic);
            }
        }
        db.appendItem(item);
        // Incremented after each append, so n stays equal to the entry's position in kClassics.
        ++n;
    }
    db.rowHeight = 22;
    // On failure the error text comes from save.
    return CollectionFile::save(db, error);
}
