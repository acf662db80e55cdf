/*
 * Holds the Authors Manager's rules without widgets. They map list rows to persons, convert
 * between stored records and the form (packed date words, gender codes), and edit the collection's
 * person list. A photo file passes checkPhotoFile before addPhoto hands it to the storage, and
 * photoRefusal words a refusal.
 */
#include "window/personlist.h"

#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/fieldvalue.h"
#include "data/storage.h"
#include "editing/picturefile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace PersonList {

QString rowText(const PersonRec &person)
{
    return person.lastName + QStringLiteral(", ") + person.firstName;
}

QStringList rows(const CCollectionDB &db)
{
    QStringList out;
    // One slot more than there are persons, for the blank row 0.
    out.reserve(db.persons.size() + 1);
    out.append(QString());
    for (const PersonRec &p : db.persons)
        out.append(rowText(p));
    return out;
}

int personOfRow(const CCollectionDB &db, int row)
{
    // With three persons, rows 1 to 3 give 0 to 2, while rows 0 and 4 give -1.
    return row >= 1 && row <= db.persons.size() ? row - 1 : -1;
}

QDate shownDate(qint32 word)
{
    // The year is taken from above bit 16, the month from bits 8 to 15 and the day from the low
    // byte. For example, 132645647 is 2024 × 65536 + 3 × 256 + 15, which is 15 March 2024. A month
    // of 13, or a year below 100, gives an invalid date.
    const QDate d(word >> 16, (word >> 8) & 0xFF, word & 0xFF);
    return word != 0 && d.isValid() && d >= earliestDate() ? d : QDate();
}

qint32 storedDate(const QDate &date)
{
    // An invalid date stores 0, which shownDate reads back as unknown.
    return date.isValid() ? makeDateWord(date.year(), date.month(), date.day()) : 0;
}

int genderIndex(qint32 gender)
{
    // A stored 1 gives index 2. Any other value, including -1, gives 0.
    return gender == 0 || gender == 1 ? gender + 1 : 0;
}

qint32 genderOfIndex(int index)
{
    // Index 0 gives -1 and index 2 gives 1, while index 3 gives -1.
    return index >= 0 && index <= 2 ? index - 1 : -1;
}

PersonForm formOf(const PersonRec &person)
{
    PersonForm f;
    f.firstName = person.firstName;
    f.lastName = person.lastName;
    f.pseudonym = person.pseudonym;
    f.links = person.links;
    f.info = person.info;
    f.notes2 = person.notes2;
    f.born = shownDate(person.born);
    f.died = shownDate(person.died);
    f.genderIndex = genderIndex(person.gender);
    f.photos = person.photos;
    return f;
}

PersonForm emptyForm()
{
    return PersonForm();
}

void writeForm(PersonRec &person, const PersonForm &form)
{
    person.firstName = form.firstName;
    person.lastName = form.lastName;
    person.pseudonym = form.pseudonym;
    person.links = form.links;
    person.info = form.info;
    person.notes2 = form.notes2;
    person.gender = genderOfIndex(form.genderIndex);
    // Only a changed date is rewritten. A word holding year 50 shows as unknown; if the form still
    // says unknown, the two compare equal and the word is kept rather than replaced by 0.
    if (form.born != shownDate(person.born))
        person.born = storedDate(form.born);
    if (form.died != shownDate(person.died))
        person.died = storedDate(form.died);
    person.photos = form.photos;
}

int addPerson(CCollectionDB &db, const QString &newName)
{
    PersonRec fresh;
    fresh.firstName = newName;
    fresh.lastName = newName;
    db.persons.append(fresh);
    // The new size equals the new person's row, because row r is person r - 1.
    return int(db.persons.size());
}

bool applyPerson(CCollectionDB &db, int row, const PersonForm &form)
{
    const int p = personOfRow(db, row);
    if (p < 0)
        return false;
    writeForm(db.persons[p], form);
    return true;
}

bool deletePerson(CCollectionDB &db, int row)
{
    const int p = personOfRow(db, row);
    if (p < 0)
        return false;
    // The persons after it move up one row.
    db.persons.removeAt(p);
    return true;
}

PhotoCheck checkPhotoFile(const QString &path)
{
    // The same check as every picture list: from the header, before decoding.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return PhotoCheck::Unreadable;
    switch (PictureFile::check(path).problem) {
    case PictureFile::None:
        return PhotoCheck::Ok;
    case PictureFile::Unreadable:
        return PhotoCheck::Unreadable;
    case PictureFile::Empty:
        return PhotoCheck::Empty;
    case PictureFile::NotPicture:
        return PhotoCheck::NotAPicture;
    case PictureFile::TooLarge:
        return PhotoCheck::TooLarge;
    }
    // Reached only for a problem value that none of the cases name.
    return PhotoCheck::NotAPicture;
}

QString photoRefusal(PhotoCheck check, const QString &path)
{
    QString text;
    switch (check) {
    case PhotoCheck::Ok:
        return QString();
    case PhotoCheck::Unreadable:
        text = thTr(QStringLiteral("Can't open file!"));
        break;
    case PhotoCheck::Empty:
        text = thTr(QStringLiteral("The file is empty."));
        break;
    case PhotoCheck::NotAPicture:
        text = thTr(QStringLiteral("The file is not a picture that can be read."));
        break;
    case PhotoCheck::NotStored:
        text = thTr(QStringLiteral("The picture could not be stored in the collection's picture folder."));
        break;
    case PhotoCheck::TooLarge:
        // Names the file and the size itself.
        return PictureFile::check(path).message(path);
    }
    // The reason, a line break, then the path with the platform's separators.
    return text + QStringLiteral("\r\n") + QDir::toNativeSeparators(path);
}

qint32 addPhoto(CStorage *store, const QString &path, PhotoCheck *check)
{
    auto refuse = [check](PhotoCheck why) {
        if (check)
            *check = why;
        return -1;
    };
    const PhotoCheck first = checkPhotoFile(path);
    if (first != PhotoCheck::Ok)
        return refuse(first);
    // Without a picture folder (a collection never saved) there is nowhere to
    // put the picture.
    const QString folder = store ? store->imageFolder() : QString();
    if (folder.isEmpty())
        return refuse(PhotoCheck::NotStored);
    // The folder is created before storing. A failure of the store itself is shown by a negative
    // number.
    QDir().mkpath(folder);
    const qint32 n = store->addImageFromFile(path);
    if (n < 0) {
        // A damaged picture reads as nothing; anything else is the store's failure.
        return refuse(QImageReader(path).read().isNull() ? PhotoCheck::NotAPicture : PhotoCheck::NotStored);
    }
    if (check)
        *check = PhotoCheck::Ok;
    return n;
}

} // namespace PersonList
