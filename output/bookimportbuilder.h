#pragma once
// The shared part of the Tellico and calibre readers (bookimport.h): new
// items filled through the default structure's keys, the notes lines of
// values without a field, pictures into the image store.

#include "output/bookimport.h"

#include "data/collectiondb.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace BookImport {

class Builder
{
public:
    Builder(CCollectionDB &collection, Result &result, const Csv::Progress &progress = Csv::Progress());
    ~Builder();

    int field(const char *key) const;
    // A new item with the collection's default values.
    ItemPtr newItem();
    // A text into the field of key, read as its type wants (nothing for an
    // empty text or a missing field).
    void setText(ItemRec &item, const char *key, const QString &text);
    // Category Set values; values no choice names become choices.
    void setChoices(ItemRec &item, const char *key, const QStringList &values);
    void setAuthors(ItemRec &item, const QStringList &authors);
    void setLanguage(ItemRec &item, const QString &language);
    // A rating in stars (0 to 5) into the rating field, which holds whole
    // stars: a rating it cannot hold exactly (a half star) is also kept in the
    // notes and named in the report.
    void setStars(ItemRec &item, double stars);
    // A "Caption: value" line for the notes of the item added next.
    void addNote(const QString &caption, const QString &value);
    // A text for the notes of the item added next, before the lines.
    void addNotesText(const QString &text);
    void discardNotes();
    // A picture file for the item: stored in the image store as the store
    // stores a picture file (CStorage::addImageData, checked by its header),
    // on threads of their own while the reading goes on. load gives its bytes
    // there (empty when the source does not have them after all); name names
    // it in the report when it cannot be had or stored. The pictures join the
    // item's "images" in the order given, the first also as its thumbnail,
    // when finishPictures() has waited for them.
    void addPicture(const ItemPtr &item, const QString &name, std::function<QByteArray()> load);
    // Waits for the pictures asked for and puts their numbers into their
    // items (a reader calls it before what its loads use goes away; finish()
    // calls it too).
    void finishPictures();
    bool storesPictures() const { return store != nullptr; }
    // The item, with its notes, to the result.
    void add(const ItemPtr &item);
    // Puts the collection back as it was (its persons, choices and next id
    // go into the result).
    void finish();
    // How far the reading of the source is (done of total, in the reader's
    // own units); false once the user asked to stop (the result is then
    // Cancelled). Cheap enough to call for every book.
    bool going(qint64 done, qint64 total);

    CCollectionDB &db;
    Result &r;
    Csv::PersonNames names;

private:
    class PictureThread;
    CStorage *store = nullptr;
    std::unique_ptr<PictureThread> m_pictures;
    mutable std::map<std::string, int, std::less<>> m_fieldOf;
    Csv::Progress m_progress;
    int m_shown = -1; // the last figure told (of 1000)
    QStringList m_notesText;
    QStringList m_noteLines;
};

// tellicofile.cpp
bool zipHoldsTellico(const QString &path);
void readTellico(Builder &b, const QString &path, const Limits &limits);
// calibrelibrary.cpp
void readCalibre(Builder &b, const QString &path, const Limits &limits);
// librarything.cpp: whether the first bytes of a file are a LibraryThing
// export's (tab-separated or JSON), and its reader.
bool isLibraryThing(const QByteArray &start);
void readLibraryThing(Builder &b, const QString &path, const Limits &limits);

} // namespace BookImport
