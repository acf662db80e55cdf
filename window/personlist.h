#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class CCollectionDB;
class CStorage;
struct PersonRec;

// What the form of the Authors Manager shows of one person: the texts, the
// dates as the date editors show them, the gender as the combo's index and
// the photos' picture numbers.
struct PersonForm {
    QString firstName;
    QString lastName;
    QString pseudonym;
    QString links;
    QString info;
    QString notes2;
    QDate born;
    QDate died;
    int genderIndex = 0; // 0 none, 1 female, 2 male
    QList<qint32> photos;

    bool operator==(const PersonForm &) const = default;
};

// The rules of the Authors Manager, without widgets: the list's rows, the
// form of a person, and adding, applying and deleting a person on the
// collection's list of persons. Row 0 of the list stands for no person; row
// r >= 1 is person r - 1, in the collection's order.
namespace PersonList {

// The text of a person's row: last name, ", ", first name.
QString rowText(const PersonRec &person);
// Every row of the list: an empty row 0, then one row per person.
QStringList rows(const CCollectionDB &db);
// The index of the person of a row; -1 for row 0 and rows out of range.
int personOfRow(const CCollectionDB &db, int row);

// The earliest date the date editors take.
inline QDate earliestDate()
{
    return QDate(100, 1, 1);
}
// A stored date word as the date editors show it: the date it holds, or, for
// 0 (the file's "no date") and any word that is no date the editors take,
// an invalid date: the date is unknown.
QDate shownDate(qint32 word);
// The date word stored for a date editor's date (year × 65536 + month × 256
// + day); an invalid (unknown) date stores 0.
qint32 storedDate(const QDate &date);
// The gender combo's index for a stored gender (-1 none, 0 female, 1 male):
// gender + 1 for 0 and 1, else 0.
int genderIndex(qint32 gender);
// The gender stored for a combo index: index - 1; -1 for an index outside the combo.
qint32 genderOfIndex(int index);

// The form showing a person, and the cleared form (row 0).
PersonForm formOf(const PersonRec &person);
PersonForm emptyForm();
// Writes the form into the person: the six texts, the gender, both dates
// and the photos. A date the form shows as it came from the person keeps its
// stored word (a word that is no date stays as it is).
void writeForm(PersonRec &person, const PersonForm &form);

// Appends a fresh person named newName (first and last name) and returns its
// row.
int addPerson(CCollectionDB &db, const QString &newName);
// Writes the form into the person of row; false (nothing changed) for row 0
// and rows out of range.
bool applyPerson(CCollectionDB &db, int row, const PersonForm &form);
// Removes the person of row; false for row 0 and rows out of range.
bool deletePerson(CCollectionDB &db, int row);

// Whether a file may become a person's photo.
enum class PhotoCheck { Ok, Unreadable, Empty, NotAPicture, NotStored, TooLarge };
PhotoCheck checkPhotoFile(const QString &path);
// The message for a refused file (translated), naming the file.
QString photoRefusal(PhotoCheck check, const QString &path);
// Stores the file's picture in the collection's image store and returns its
// number; -1 (with check set to the reason) when the file is refused or the
// picture could not be stored. Nothing is written for a refused file.
qint32 addPhoto(CStorage *store, const QString &path, PhotoCheck *check = nullptr);

} // namespace PersonList
