// The items one by one: list, show, set, remove, and add without a lookup.
// An item is named by its ID: its place in the collection from 1, as list
// and show print it under "item" (the numbers after a removed item move down
// by one). "item", not "id": the book structure has a field of that key.
#include "cli/commands.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "data/fieldtypes.h"
#include "data/valuetext.h"
#include "editing/typedvalue.h"
#include "filters/filtereval.h"
#include "output/csvwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// The keys near a mistyped one (a slip or two, or a key that begins with
// it or that it begins), else all keys.
QStringList closeKeys(const CCollectionDB &db, const QString &given)
{
    // Both sides are lower-cased, so the closeness test ignores case, just as fieldOfKey's exact
    // match does.
    const QString g = given.toLower();
    QStringList near, all;
    for (const FieldDef &f : db.fields) {
        const QString k = f.key.toLower();
        all << f.key;
        // A key counts as near when it is within the allowed edit distance or shares a prefix with
        // the given key. The allowed distance is 1 for a given key of up to 4 characters and 2 for
        // a longer one. For example, "auth" is 3 edits from "authors" but still near, because
        // "authors" begins with it. A one-letter key is near only by distance, because the prefix
        // test needs at least 2 characters.
        if (editDistance(g, k) <= (g.size() <= 4 ? 1 : 2) || (g.size() >= 2 && (k.startsWith(g) || g.startsWith(k))))
            near << f.key;
    }
    // With nothing near, every key is offered, so the message always names some keys when the
    // collection has fields.
    return near.isEmpty() ? all : near;
}

// The items named by the ID arguments ("3", "3,7"), each once in the order
// given; Usage or Failed with the message said, else kGoOn.
int itemsOfIds(const CCollectionDB &db, const QStringList &args, QList<ItemPtr> *items)
{
    for (const QString &arg : args)
        for (const QString &piece : arg.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            // A piece that is not a whole decimal number, such as "3a", is a usage fault and not a
            // missing item.
            const int id = piece.trimmed().toInt(&ok);
            if (!ok) {
                err() << "bth: '" << piece << "' is not an item ID (the numbers list prints)\n";
                return Usage;
            }
            const int at = db.findItem(id);
            // An ID of zero or below is refused whatever findItem returns for it; the message
            // gives the first and last items' IDs as the valid range.
            if (id <= 0 || at < 0) {
                err() << "bth: no item has the ID " << id << " (the collection has "
                      << (db.items.isEmpty()
                              ? QStringLiteral("no items")
                              : QStringLiteral("IDs %1 to %2").arg(db.items.first()->id).arg(db.items.last()->id))
                      << "); nothing was changed\n";
                return Failed;
            }
            // The shared pointers are compared, so an item named twice ("7,3,7") is kept once, at
            // its first place, giving items 7 and 3.
            if (!items->contains(db.items.at(at)))
                items->append(db.items.at(at));
        }
    if (items->isEmpty()) {
        err() << "bth: no item ID was given\n";
        return Usage;
    }
    return kGoOn;
}

// A value as scripts read it: numbers as numbers, a date as "yyyy-MM-dd"
// (null for none), choices and names as texts, pictures as their numbers.
QJsonValue scriptJson(const FieldDef &f, const FieldValue &v)
{
    switch (f.type) {
    case FT::Date: {
        // A date is packed into one integer: the year from bit 16 up, the month in bits 8 to 15
        // and the day in bits 0 to 7. Zero means no date.
        const qint32 w = v.toInt();
        if (w == 0)
            return QJsonValue::Null;
        // The year is padded to four digits. For example, (987 << 16) | (3 << 8) | 9 gives
        // "0987-03-09". A month of 0 gives the year alone, and a day is written only after a
        // month.
        const int y = w >> 16, m = (w >> 8) & 0xFF, d = w & 0xFF;
        QString s = QString::number(y).rightJustified(4, QLatin1Char('0'));
        if (m > 0)
            s += QStringLiteral("-%1").arg(m, 2, 10, QLatin1Char('0'));
        if (m > 0 && d > 0)
            s += QStringLiteral("-%1").arg(d, 2, 10, QLatin1Char('0'));
        return s;
    }
    case FT::CategorySet: {
        QJsonArray a;
        // The set holds indexes into the field's choices; an index outside them is left out of the
        // array.
        for (qint32 i : v.intList())
            if (i >= 0 && i < f.choices.size())
                a.append(f.choices.at(i));
        return a;
    }
    case FT::Icon:
        // Only the picture's number is given, not the image.
        return v.icon().imageNo;
    default:
        return valueJson(f.type, v);
    }
}

QJsonObject itemJson(const CCollectionDB &db, const ItemRec &item, const QList<int> &fields)
{
    // The ID comes first under "item". A field past the end of the item's values reads as JSON
    // null.
    QJsonObject o{{QStringLiteral("item"), item.id}};
    for (int f : fields)
        o.insert(db.fields.at(f).key,
                 f < item.values.size() ? scriptJson(db.fields.at(f), item.values.at(f)) : QJsonValue());
    return o;
}

// The grid's text of a value, on one line.
QString lineText(const CCollectionDB &db, const ItemRec &item, int f)
{
    const FieldDef &fd = db.fields.at(f);
    // simplified() folds newlines and runs of spaces, so a multi-line value stays on one table
    // line or sort key.
    return f < item.values.size() ? cellText(fd.type, fd.choices, item.values.at(f)).simplified() : QString();
}

// A table of the items: "item" (the ID) and the keys over columns as wide as their
// widest cell (at most 40 characters; longer texts end in "…").
void printTable(const CCollectionDB &db, const QList<ItemPtr> &items, const QList<int> &fields)
{
    constexpr int kWidest = 40;
    QList<QStringList> rows;
    QStringList head{QStringLiteral("item")};
    for (int f : fields)
        head << db.fields.at(f).key;
    rows << head;
    for (const ItemPtr &item : items) {
        QStringList row{QString::number(item->id)};
        for (int f : fields) {
            QString t = lineText(db, *item, f);
            if (t.size() > kWidest)
                t = t.left(kWidest - 1) + QChar(0x2026);
            row << t;
        }
        rows << row;
    }
    // One width per column, taken from the header and every row, which all have the ID plus one
    // cell per field.
    QList<qsizetype> width(head.size(), 0);
    for (const QStringList &row : std::as_const(rows))
        for (int c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row.at(c).size());
    for (const QStringList &row : std::as_const(rows)) {
        QString line;
        for (int c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? row.at(c).leftJustified(width[c] + 2) : row.at(c);
        out() << line << "\n";
    }
}

// The fields --fields names (usage fault when one names none), else the
// grid's columns.
int chosenFields(CCollectionDB &db, const Request &r, QList<int> *fields)
{
    if (r.fieldKeys.isEmpty()) {
        // The grid's columns are rebuilt before they are read; this is why db is not const here.
        db.rebuildVisibleColumns();
        *fields = Csv::exportFields(db, Csv::Columns::Grid);
        return kGoOn;
    }
    for (const QString &key : r.fieldKeys) {
        // "all" adds every exportable field at that place. It is matched only in lower case, while
        // field keys match in any case.
        if (key == QLatin1String("all")) {
            *fields += Csv::exportFields(db, Csv::Columns::AllFields);
            continue;
        }
        QString why;
        const int f = fieldOfKey(db, key, &why);
        if (f < 0) {
            err() << "bth: " << why << "\n";
            return Usage;
        }
        fields->append(f);
    }
    return kGoOn;
}

// The items --search and --filter let through, in the collection's order.
int chosenItems(CCollectionDB &db, const Request &r, QList<ItemPtr> *items)
{
    const FilterDef *filter = nullptr;
    if (r.filterGiven) {
        // The loop does not stop at a match, so when two filters share the name, the later one is
        // used.
        for (const FilterDef &f : std::as_const(db.filters))
            if (f.name == r.filterName)
                filter = &f;
        if (!filter) {
            QStringList names;
            for (const FilterDef &f : std::as_const(db.filters))
                names << QLatin1Char('"') + f.name + QLatin1Char('"');
            err() << "bth: the collection has no filter named \"" << r.filterName << "\"; "
                  << (names.isEmpty() ? QStringLiteral("it has no saved filters")
                                      : QStringLiteral("its filters are ") + names.join(QStringLiteral(", ")))
                  << "\n";
            return Usage;
        }
    }
    if (r.searchGiven) {
        // The program's Search: a "Contains" condition, ignoring case, on
        // one field, by default the first one it offers.
        int field = filterableFields(db).value(0, -1);
        if (!r.searchField.isEmpty()) {
            QString why;
            field = fieldOfKey(db, r.searchField, &why);
            if (field < 0) {
                err() << "bth: " << why << "\n";
                return Usage;
            }
            if (!isFilterableType(db.fields.at(field).type)) {
                err() << "bth: the search cannot look in the field '" << r.searchField << "' (it holds pictures)\n";
                return Usage;
            }
        }
        // An empty search text calls no applySearch, leaving db.searchFilter as it was.
        if (!r.search.isEmpty() && !applySearch(db, field, r.search)) {
            err() << "bth: the collection has no field the search can look in\n";
            return Failed;
        }
    } else if (!r.searchField.isEmpty()) {
        err() << "bth: --search-field goes with --search\n";
        return Usage;
    }
    for (const ItemPtr &item : std::as_const(db.items))
        if ((!filter || evaluate(db, *filter, item.get())) && evaluate(db, db.searchFilter, item.get()))
            items->append(item);
    return kGoOn;
}

// The values of KEY=VALUE arguments, read as the item form reads them.
// Usage with the message said when a key names no field or a value would
// not be stored.
int typedValues(CCollectionDB &db, const QStringList &assignments, QList<QPair<int, FieldValue>> *values)
{
    for (const QString &a : assignments) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // An argument with no "=" or one starting with "=" (an empty key) is refused.
        if (eq <= 0) {
            err() << "bth: '" << a << "' is not KEY=VALUE\n";
            return Usage;
        }
        QString why;
        // Only the key is trimmed. The value is everything after the first "=", so "note=a=b"
        // stores "a=b", and spaces around the value reach TypedValue::read as given.
        const int f = fieldOfKey(db, a.left(eq).trimmed(), &why);
        if (f < 0) {
            err() << "bth: " << why << "; nothing was changed\n";
            return Usage;
        }
        // Each value starts from the type's fresh value and is read as the item form reads it. The
        // first bad one stops the loop; callers store nothing until every value has been read.
        FieldValue v = FieldValue::fresh(db.fields.at(f).type);
        if (!TypedValue::read(db, f, a.mid(eq + 1), v, &why)) {
            err() << "bth: " << db.fields.at(f).key << " (" << db.fields.at(f).caption << "): " << why
                  << "; nothing was changed\n";
            return Usage;
        }
        values->append({f, v});
    }
    return kGoOn;
}

QString firstText(const CCollectionDB &db, const ItemRec &item)
{
    // The first field's text serves as an item's name in remove's question and in the reports of
    // remove and add; it is empty when there are no fields.
    return db.fields.isEmpty() ? QString() : fieldFilterText(db, &item, 0).simplified();
}

// Asks on the terminal; true for "y" or "yes".
bool confirmed(const QString &question)
{
    // The question goes to the error stream and is flushed so it shows before stdin is read.
    err() << question << " [y/N] " << Qt::flush;
    char line[256];
    // End of input, or a read error, counts as no.
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    // Case and surrounding spaces do not matter, so " YES" agrees; any other answer, including an
    // empty line, refuses.
    const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

} // namespace

int fieldOfKey(const CCollectionDB &db, const QString &key, QString *why)
{
    // The first field whose key equals the given one, ignoring case, wins.
    for (int i = 0; i < db.fields.size(); ++i)
        if (db.fields.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    // "did you mean" is used when closeKeys found a near subset, or when there is a single field.
    // "the keys are" is used when it fell back to every key. For fields title, authors and year,
    // "auth" gives "did you mean: authors".
    const QStringList close = closeKeys(db, key);
    *why = QStringLiteral("no field has the key '%1'; %2: %3")
               .arg(key,
                    close.size() < db.fields.size() || db.fields.size() == 1 ? QStringLiteral("did you mean")
                                                                             : QStringLiteral("the keys are"),
                    close.join(QStringLiteral(", ")));
    return -1;
}

int runList(Request &r)
{
    if (r.files.size() != 1)
        return usageError(*r.command, QStringLiteral("list needs exactly one FILE"));
    if (r.json && r.csv)
        return usageError(*r.command, QStringLiteral("--json and --csv cannot be given together"));
    Collection c(r, Pictures::Untouched);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    CCollectionDB &db = c.db;
    QList<int> fields;
    if (const int e = chosenFields(db, r, &fields); e != kGoOn)
        return e;
    QList<ItemPtr> items;
    if (const int e = chosenItems(db, r, &items); e != kGoOn)
        return e;
    if (!r.sortKey.isEmpty()) {
        QString why;
        const int f = fieldOfKey(db, r.sortKey, &why);
        if (f < 0) {
            err() << "bth: " << why << "\n";
            return Usage;
        }
        // As the grid sorts a column: stable, by the texts it shows, compared
        // as they are.
        QList<QPair<QString, ItemPtr>> keyed;
        for (const ItemPtr &item : std::as_const(items))
            keyed.append({lineText(db, *item, f), item});
        // QString's < compares UTF-16 code units, so case matters: "Zeta" sorts before "alpha".
        // Equal texts keep the filtered order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        items.clear();
        for (const auto &k : std::as_const(keyed))
            items.append(k.second);
    }
    if (r.json) {
        QJsonArray a;
        for (const ItemPtr &item : std::as_const(items))
            a.append(itemJson(db, *item, fields));
        out() << QJsonDocument(a).toJson(QJsonDocument::Indented);
    } else if (r.csv) {
        out() << QString::fromUtf8(Csv::exportBytes(db, fields, items, true));
    } else {
        printTable(db, items, fields);
    }
    return Success;
}

int runShow(Request &r)
{
    Collection c(r, Pictures::Untouched);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    const CCollectionDB &db = c.db;
    QList<ItemPtr> items;
    // show reads only the second argument. "3,7" resolves to two items and is refused below,
    // because show prints one.
    if (const int e = itemsOfIds(db, {r.second}, &items); e != kGoOn)
        return e;
    if (items.size() != 1)
        return usageError(*r.command, QStringLiteral("show takes one ID"));
    const ItemRec &item = *items.first();
    QList<int> fields;
    for (int f = 0; f < db.fields.size(); ++f)
        fields << f;
    if (r.json) {
        out() << QJsonDocument(itemJson(db, item, fields)).toJson(QJsonDocument::Indented);
        return Success;
    }
    out() << "item: " << item.id << "\n";
    for (int f : std::as_const(fields)) {
        const FieldDef &fd = db.fields.at(f);
        QString value;
        // Fields with a text form print as the grid shows them. Pictures go through scriptJson,
        // and their numbers are printed with zeros dropped. value() gives a default value when the
        // item has fewer values than fields.
        if (hasTextForm(fd.type)) {
            value = cellText(fd.type, fd.choices, item.values.value(f));
        } else {
            // Pictures as their numbers in the picture folder.
            const QJsonValue j = scriptJson(fd, item.values.value(f));
            QStringList numbers;
            for (const QJsonValue &n : j.isArray() ? j.toArray() : QJsonArray{j})
                if (n.toInt() != 0)
                    numbers << QString::number(n.toInt());
            value = numbers.join(QStringLiteral(", "));
        }
        // The lines of a multi-line value after the first are indented four spaces under their
        // key.
        value.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        out() << fd.key << " (" << fd.caption << "): " << value << "\n";
    }
    return Success;
}

int runSet(Request &r)
{
    // The second argument is the whole ID list ("3,7"); every argument after it is read as
    // KEY=VALUE.
    if (r.files.size() < 3)
        return usageError(*r.command, QStringLiteral("set needs FILE, the item IDs and at least one KEY=VALUE"));
    int changed = 0;
    return rewrite(
        r,
        [&](CCollectionDB &db) {
            QList<ItemPtr> items;
            // IDs and values are both read before any item changes, so a bad ID or value returns
            // with the collection untouched and not marked modified.
            if (const int e = itemsOfIds(db, {r.files.at(1)}, &items); e != kGoOn)
                return e;
            QList<QPair<int, FieldValue>> values;
            if (const int e = typedValues(db, r.files.mid(2), &values); e != kGoOn)
                return e;
            // Values are stored in the order given, so a key given twice keeps its last value. An
            // index past an item's values is skipped.
            for (const ItemPtr &item : std::as_const(items))
                for (const auto &[f, v] : std::as_const(values))
                    if (f < item->values.size())
                        item->values[f] = v;
            changed = int(items.size());
            db.modified = true;
            out() << "set " << values.size() << (values.size() == 1 ? " field" : " fields") << " of " << changed
                  << (changed == 1 ? " item\n" : " items\n");
            return kGoOn;
        },
        QStringLiteral("saved "));
}

int runRemove(Request &r)
{
    if (r.files.size() < 2)
        return usageError(*r.command, QStringLiteral("remove needs FILE and at least one item ID"));
    // Without --yes, removing needs a terminal on stdin to ask on; scripts must pass --yes.
    const bool terminal = ::isatty(STDIN_FILENO);
    if (!r.yes && !terminal)
        return usageError(*r.command, QStringLiteral("remove asks before it removes, and there is no terminal to "
                                                     "ask on; give --yes to remove without asking"));
    // What the user agreed to: the first field of each item, to be found
    // the same when the file is read again under its lock.
    QStringList agreed;
    // The collection is read once to show the items and ask, and read again inside rewrite. The
    // first texts agreed to are kept for comparison.
    if (!r.yes) {
        Collection c(r, Pictures::Untouched);
        if (const int e = openCollection(r, c); e != kGoOn)
            return e;
        QList<ItemPtr> items;
        if (const int e = itemsOfIds(c.db, r.files.mid(1), &items); e != kGoOn)
            return e;
        QStringList names;
        for (const ItemPtr &item : std::as_const(items)) {
            agreed << firstText(c.db, *item);
            names << QStringLiteral("%1 \"%2\"").arg(item->id).arg(agreed.last());
        }
        err() << "bth: these items will be removed from " << r.path << ":\n";
        for (const QString &n : std::as_const(names))
            err() << "  " << n << "\n";
        if (!confirmed(QStringLiteral("Remove %1 %2?")
                           .arg(items.size())
                           .arg(items.size() == 1 ? QStringLiteral("item") : QStringLiteral("items")))) {
            err() << "bth: nothing was removed\n";
            return Failed;
        }
    }
    return rewrite(
        r,
        [&](CCollectionDB &db) {
            QList<ItemPtr> items;
            if (const int e = itemsOfIds(db, r.files.mid(1), &items); e != kGoOn)
                return e;
            // The IDs are resolved again and compared by position with what was agreed. Suppose an
            // item before them was removed meanwhile: the same ID then names the next item, its
            // first text differs, and nothing is removed. With --yes, agreed is empty and the
            // check does nothing.
            for (int i = 0; i < agreed.size() && i < items.size(); ++i)
                if (firstText(db, *items.at(i)) != agreed.at(i)) {
                    err() << "bth: " << r.path << ": the collection was changed while you were asked; nothing was "
                          << "removed\n";
                    return int(Failed);
                }
            for (const ItemPtr &item : std::as_const(items)) {
                out() << "removed " << item->id << " \"" << firstText(db, *item) << "\"\n";
                // The items are held as pointers, and each one's current index is looked up anew.
                // Removing one item therefore does not make later removals hit the wrong item.
                db.removeItem(int(db.items.indexOf(item)));
            }
            db.modified = true;
            return kGoOn;
        },
        QStringLiteral("saved "));
}

int runAddItem(Request &r)
{
    return rewrite(
        r,
        [&](CCollectionDB &db) {
            // A new item starts from the collection's defaults, as the
            // program's Add does.
            auto item = std::make_shared<ItemRec>();
            QList<QPair<int, FieldValue>> values;
            // Values come from the assignment options and from every argument after FILE. A bad
            // one returns before the new item is set up or appended.
            if (const int e = typedValues(db, r.assignments + r.files.mid(1), &values); e != kGoOn)
                return e;
            // The item is sized for the collection's fields, then filled with the defaults, and
            // the given values override them.
            db.initItem(item.get());
            db.copyValues(&db.defaults, item.get());
            for (const auto &[f, v] : std::as_const(values))
                if (f < item->values.size())
                    item->values[f] = v;
            db.appendItem(item);
            db.modified = true;
            // The ID is read after appendItem has placed the item in the collection.
            out() << "added " << item->id << " \"" << firstText(db, *item) << "\"\n";
            return kGoOn;
        },
        QStringLiteral("saved "));
}
