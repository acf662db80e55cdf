/*
 * Maps stored category values to the text views show and back, for the fields whose keys the
 * default structure gives word choices. builtIns builds each key's choices once, both as a list
 * (in choice order, for the reverse search in storedValue) and as a set (for the membership test
 * in isBuiltIn). translatedValue caches thTr answers per thread until translationGeneration
 * changes. shownValue and storedValue sit under the cell, template and filter helpers, which fall
 * back to cellText and templateValueText for fields without shown values.
 */
#include "setup/shownvalues.h"

#include "app/translator.h"
#include "data/valuetext.h"
#include "setup/defaultstructure.h"

#include <QHash>
#include <QSet>

namespace {

// Both tables hold the same choices per key: the list keeps their order and the set answers
// membership.
struct BuiltIns {
    QHash<QString, QStringList> lists;
    QHash<QString, QSet<QString>> sets;
};

const BuiltIns &builtIns()
{
    // The lambda runs on the first call only; a function-local static is initialised once even
    // when threads race, and afterwards it is only read.
    static const BuiltIns b = [] {
        BuiltIns out;
        // The keys whose choices are words; the years of "date" and the paper
        // sizes read the same in every language.
        for (const char *key : {"stat", "format", "subj", "genre", "series", "rar", "condition", "lang", "country"}) {
            const QString k = QString::fromLatin1(key);
            const QStringList choices = defaultChoices(k);
            out.lists.insert(k, choices);
            out.sets.insert(k, QSet<QString>(choices.cbegin(), choices.cend()));
        }
        return out;
    }();
    return b;
}

// The translation of a built-in value, asked once per text while the same
// translation table answers (the grid and the search ask for every row).
QString translatedValue(const QString &stored)
{
    // The cache is per thread, so it needs no lock; the first call adopts the current generation,
    // and the cache is empty at that point either way.
    thread_local int generation = -1;
    thread_local QHash<QString, QString> cache;
    const int now = translationGeneration();
    // A new translation table makes every cached answer stale, so the cache is emptied before any
    // lookup.
    if (generation != now) {
        cache.clear();
        generation = now;
    }
    const auto it = cache.constFind(stored);
    if (it != cache.cend())
        return it.value();
    const QString shown = thTr(stored);
    cache.insert(stored, shown);
    return shown;
}

bool isBuiltIn(const FieldDef &field, const QString &text)
{
    const BuiltIns &b = builtIns();
    const auto it = b.sets.constFind(field.key);
    return it != b.sets.cend() && it->contains(text);
}

// Each chosen choice, shown, followed by "; ".
QString shownChoices(const FieldDef &field, const FieldValue &value)
{
    QString out;
    // Only a list of choice indexes is read, and any other storage gives an empty text. Indexes
    // outside the field's choices are skipped, so choices {"new", "used"} with indexes {1, 5} give
    // the shown "used" followed by "; ".
    if (const auto *list = std::get_if<QList<qint32>>(&value.storage()))
        for (qint32 i : *list)
            if (i >= 0 && i < field.choices.size())
                out += shownValue(field, field.choices.at(i)) + QStringLiteral("; ");
    return out;
}

} // namespace

const QStringList &builtInValues(const QString &key)
{
    static const QStringList none;
    const BuiltIns &b = builtIns();
    const auto it = b.lists.constFind(key);
    // Unknown keys get the static empty list, so the returned reference stays valid in both cases.
    return it == b.lists.cend() ? none : it.value();
}

bool hasShownValues(const FieldDef &field)
{
    return (field.type == FT::Category || field.type == FT::FixedCategory || field.type == FT::CategorySet)
           && builtIns().sets.contains(field.key);
}

QString shownValue(const FieldDef &field, const QString &stored)
{
    // Empty text, fields without shown values and a user's own values all pass through unchanged.
    if (stored.isEmpty() || !hasShownValues(field) || !isBuiltIn(field, stored))
        return stored;
    return translatedValue(stored);
}

QString storedValue(const FieldDef &field, const QString &shown)
{
    // A text that is itself a built-in value stays as it is, even if it also reads as the
    // translation of another value. Otherwise the first built-in value, in choice order, whose
    // translation equals the text wins.
    if (shown.isEmpty() || !hasShownValues(field) || isBuiltIn(field, shown))
        return shown;
    for (const QString &value : builtInValues(field.key))
        if (translatedValue(value) == shown)
            return value;
    return shown;
}

QString shownCellText(const FieldDef &field, const FieldValue &value)
{
    if (!hasShownValues(field))
        return cellText(field.type, field.choices, value);
    if (field.type == FT::CategorySet)
        return shownChoices(field, value).simplified();
    return shownValue(field, value.text());
}

QString shownTemplateValueText(const CCollectionDB &db, int field, const FieldValue &value)
{
    // An index outside the fields falls back to templateValueText with that same index.
    if (field < 0 || field >= db.fields.size() || !hasShownValues(db.fields.at(field)))
        return templateValueText(db, field, value);
    const FieldDef &f = db.fields.at(field);
    if (f.type == FT::CategorySet)
        return shownChoices(f, value);
    return shownValue(f, value.text());
}

QString shownFilterText(const CCollectionDB &db, const ItemRec *item, int field)
{
    if (!item || field < 0 || field >= db.fields.size() || field >= item->values.size()
        || !hasShownValues(db.fields.at(field)))
        return QString();
    const FieldDef &f = db.fields.at(field);
    const FieldValue &value = item->values.at(field);
    if (f.type == FT::CategorySet) {
        // As fieldFilterText reads the set, each choice shown.
        QString shown;
        bool differs = false;
        if (const auto *list = std::get_if<QList<qint32>>(&value.storage()))
            for (qint32 i : *list)
                if (i >= 0 && i < f.choices.size()) {
                    const QString &stored = f.choices.at(i);
                    const QString text = shownValue(f, stored);
                    differs = differs || text != stored;
                    shown += text + QStringLiteral("; ");
                }
        // Empty when every choice reads as stored, which matches the other types' rule of giving
        // text only when it differs.
        return differs ? shown : QString();
    }
    // Only text storage can hold a built-in value here; any other storage gives an empty text.
    const QString *stored = std::get_if<QString>(&value.storage());
    if (!stored)
        return QString();
    const QString shown = shownValue(f, *stored);
    return shown == *stored ? QString() : shown;
}
