/*
 * Turns what a lookup found into new collection items and finds items already holding an ISBN.
 * Every field is reached by its key through db.findField and valueOf, so a collection without a
 * field, or an item with fewer values than the field's index, just skips that value. fresh gives
 * build and manual their starting point: an item set up for the collection and carrying a copy of
 * its defaults. languageName maps an ISO 639 code to a name matching the "lang" field's choices,
 * and findIsbn compares normalized ISBNs, also in their ISBN-13 form.
 */
#include "lookup/lookupitem.h"

#include "app/translator.h"
#include "data/fieldtypes.h"
#include "data/storage.h"
#include "lookup/isbn.h"

#include <QLocale>
#include <QRegularExpression>

namespace LookupItem {

namespace {

// Returns null when the collection has no field with this key or when the item's values list is
// too short for its index; every caller checks for null before writing.
FieldValue *valueOf(CCollectionDB &db, ItemRec &item, const char *key)
{
    const int f = db.findField(QString::fromLatin1(key));
    return f >= 0 && f < item.values.size() ? &item.values[f] : nullptr;
}

// Empty text counts as absent, so the default value copied in by fresh stays instead of being
// cleared.
void putText(CCollectionDB &db, ItemRec &item, const char *key, const QString &text)
{
    if (text.isEmpty())
        return;
    if (FieldValue *v = valueOf(db, item, key))
        v->setText(text);
}

// A negative number counts as absent (the readers use -1 for that), so the default value stays.
void putInt(CCollectionDB &db, ItemRec &item, const char *key, int n)
{
    if (n < 0)
        return;
    if (FieldValue *v = valueOf(db, item, key))
        v->setInt(n);
}

ItemPtr fresh(CCollectionDB &db)
{
    auto item = std::make_shared<ItemRec>();
    db.initItem(item.get());
    db.copyValues(&db.defaults, item.get());
    return item;
}

} // namespace

QString languageName(const CCollectionDB &db, const QString &language)
{
    const QString t = language.trimmed();
    // "en", "eng", "ger", "de-DE", "pt_BR": an ISO 639 code, maybe with a region.
    static const QRegularExpression code(QStringLiteral("^([A-Za-z]{2,3})(?:[-_][A-Za-z0-9]{2,8})*$"));
    // "pt_BR" matches and captures "pt"; "English" is longer than three letters before any
    // separator, so it does not match and is returned as it is.
    const QRegularExpressionMatch m = code.match(t);
    if (!m.hasMatch())
        return t;
    const QLocale::Language l = QLocale::codeToLanguage(m.captured(1).toLower());
    // A code that QLocale does not know gives AnyLanguage, and C is not a language name, so in
    // both cases the text is kept unchanged.
    if (l == QLocale::AnyLanguage || l == QLocale::C)
        return t;
    const QString english = QLocale::languageToString(l);
    // The field's own name for the language: the translated one (a German
    // session's structure lists "Deutsch") where the choices hold it.
    const int f = db.findField(QStringLiteral("lang"));
    const QStringList choices = f >= 0 ? db.fields.at(f).choices : QStringList();
    // The translated name is tried before the English one, each compared case-insensitively, and
    // the spelling of the matching choice is returned; with no "lang" field or no matching choice,
    // the English name is used.
    for (const QString &name : {thTr(english), english})
        for (const QString &choice : choices)
            if (choice.compare(name, Qt::CaseInsensitive) == 0)
                return choice;
    return english;
}

ItemPtr build(CCollectionDB &db, const StoreItemInfo &info)
{
    ItemPtr item = fresh(db);
    ItemRec &r = *item;
    putText(db, r, "title", info.title);
    // The cover is stored only when the "images" field holds an int list and the collection has
    // storage; a negative result from addImage leaves the default list as it was.
    if (!info.cover.isNull())
        if (FieldValue *v = valueOf(db, r, "images"); v && v->holdsIntList())
            if (CStorage *store = db.storage()) {
                const qint32 n = store->addImage(info.cover);
                if (n >= 0)
                    v->setIntList({n});
            }
    putText(db, r, "publ", info.publisher);
    if (info.year > 0)
        putText(db, r, "date", QString::number(info.year));
    putText(db, r, "id", info.isbn);
    // Ratings are tenths of a star: 44 gives (44 + 5) / 10 = 4 and 45 gives 5; a negative rating
    // leaves the default.
    if (info.rating >= 0)
        putInt(db, r, "rating", starsOf(info.rating));
    putText(db, r, "format", info.format);
    if (!info.authors.isEmpty())
        if (FieldValue *v = valueOf(db, r, "authors"))
            v->setTextList(info.authors);
    putText(db, r, "edition", info.edition);
    putInt(db, r, "pages", info.pages);
    putText(db, r, "lang", languageName(db, info.language));
    putText(db, r, "plot", info.description);
    if (info.price > 0)
        if (FieldValue *v = valueOf(db, r, "price"))
            v->setDouble(info.price);
    putText(db, r, "links", info.links);
    return item;
}

ItemPtr manual(CCollectionDB &db, const QString &title, const QString &isbnText)
{
    ItemPtr item = fresh(db);
    putText(db, *item, "title", title);
    putText(db, *item, "id", isbnText);
    return item;
}

int findIsbn(const CCollectionDB &db, const QString &isbn)
{
    // wanted may be empty when the text cannot become an ISBN-13; then only the normalized texts
    // are compared.
    const QString wanted = Isbn::toIsbn13(isbn);
    const QString plain = Isbn::normalized(isbn);
    if (plain.isEmpty())
        return -1;
    const int f = db.findField(QStringLiteral("id"));
    if (f < 0)
        return -1;
    // The first match wins, so with duplicates the lowest index is returned; an item whose values
    // list lacks the field gives empty text through value() and is skipped.
    for (int i = 0; i < db.items.size(); ++i) {
        const QString have = db.items.at(i)->values.value(f).text();
        if (have.isEmpty())
            continue;
        const QString h = Isbn::normalized(have);
        if (h == plain || (!wanted.isEmpty() && Isbn::toIsbn13(h) == wanted))
            return i;
    }
    return -1;
}

} // namespace LookupItem
