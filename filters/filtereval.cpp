/*
 * Decides which items pass the collection's filters: testCondition checks one condition,
 * evaluateGroup folds a group's conditions left to right, and evaluate ORs together the top-level
 * terms that AND and AND NOT extend. passesFilter applies the filter chosen by activeFilter and
 * then the quick search. The quick search is kept in a static hash keyed by the collection's
 * address, not in the collection, so endQuickSearch must be called before that collection goes.
 * The remaining functions map stored operator and joiner codes to the editor's box rows and line
 * texts.
 */
#include "filters/filtereval.h"
#include "app/translator.h"
#include "setup/shownvalues.h"

#include "data/fieldtypes.h"
#include "filters/searchtexts.h"

#include <QHash>

#include <charconv>

namespace {

// The operator applied to the field text F and the value V.
template<typename Text>
bool applyOperator(qint32 op, Text f, QStringView v, Qt::CaseSensitivity cs)
{
    // Ordering operators compare text, not numbers: "10" is less than "9" because '1' sorts before
    // '9'.
    switch (op) {
    case FilterOp::Equal:
        return f.compare(v, cs) == 0;
    case FilterOp::NotEqual:
        return f.compare(v, cs) != 0;
    case FilterOp::Contains:
        return f.contains(v, cs);
    case FilterOp::NotContains:
        return !f.contains(v, cs);
    case FilterOp::Greater:
        return f.compare(v, cs) > 0;
    case FilterOp::GreaterEqual:
        return f.compare(v, cs) >= 0;
    case FilterOp::Less:
        return f.compare(v, cs) < 0;
    case FilterOp::LessEqual:
        return f.compare(v, cs) <= 0;
    case FilterOp::StartsWith:
        return f.startsWith(v, cs);
    case FilterOp::EndsWith:
        return f.endsWith(v, cs);
    // Any code outside FilterOp accepts every item.
    default:
        return true;
    }
}

} // namespace

bool testCondition(const CCollectionDB &db, const FilterCond &cond, const ItemRec *item)
{
    // An out-of-range field accepts whatever the item is.
    if (cond.field < 0 || cond.field >= db.fields.size())
        return true;
    const Qt::CaseSensitivity cs = cond.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A built-in value is found by the text the views show for it as well
    // as by the stored one; "not" conditions hold for neither.
    if (const QString shown = shownFilterText(db, item, cond.field); !shown.isEmpty()) {
        // For ordering operators this result is never used, so they go on to the stored value
        // alone.
        const bool onShown = applyOperator(cond.op, QStringView(shown), cond.value, cs);
        // For "not" operators, a shown text that matches (for example "Yes" with Equal "yes"
        // failing NotEqual) rejects at once; otherwise the stored value must also pass below.
        if (cond.op == FilterOp::NotEqual || cond.op == FilterOp::NotContains) {
            if (!onShown)
                return false;
        } else if (onShown && cond.op != FilterOp::Greater && cond.op != FilterOp::GreaterEqual
                   && cond.op != FilterOp::Less && cond.op != FilterOp::LessEqual) {
            // A positive match on the shown text accepts without looking at the stored value.
            return true;
        }
    }
    // Plain texts and whole numbers are compared without building a text;
    // the result is that of comparing fieldFilterText.
    if (item && cond.field < item->values.size()) {
        const FieldValue::Storage &value = item->values.at(cond.field).storage();
        switch (db.fields.at(cond.field).type) {
        case FT::String:
        case FT::Text:
        case FT::Category:
        case FT::FixedCategory:
            if (const auto *text = std::get_if<QString>(&value))
                return applyOperator(cond.op, QStringView(*text), cond.value, cs);
            break;
        case FT::Integer:
        case FT::Rating:
            if (const auto *n = std::get_if<qint32>(&value)) {
                // 16 bytes hold any qint32 in decimal, the longest being the 11 characters of
                // -2147483648.
                char buf[16];
                const auto r = std::to_chars(buf, buf + sizeof buf, *n);
                return applyOperator(cond.op, QLatin1StringView(buf, r.ptr - buf), cond.value, cs);
            }
            break;
        default:
            break;
        }
    }
    return applyOperator(cond.op, QStringView(fieldFilterText(db, item, cond.field)), cond.value, cs);
}

namespace {

// A group: strictly left to right, no precedence.
bool evaluateGroup(const CCollectionDB &db, const FilterCond &group, const ItemRec *item)
{
    const QList<FilterCond> &children = group.children;
    // A group must hold at least one condition; the first child's joiner is never read.
    bool r = testCondition(db, children.at(0), item);
    for (int i = 1; i < children.size(); ++i) {
        const FilterCond &c = children.at(i);
        const bool res = testCondition(db, c, item);
        // Example: children A, B (OR), C (AND) give (A || B) && C. An unknown joiner leaves r
        // unchanged, so that child has no effect.
        switch (c.joiner) {
        case FilterJoin::Or:
            r = r || res;
            break;
        case FilterJoin::OrNot:
            r = r || !res;
            break;
        case FilterJoin::And:
            r = r && res;
            break;
        case FilterJoin::AndNot:
            r = r && !res;
            break;
        default:
            break;
        }
    }
    return r;
}

bool entryResult(const CCollectionDB &db, const FilterCond &entry, const ItemRec *item)
{
    return entry.isGroup() ? evaluateGroup(db, entry, item) : testCondition(db, entry, item);
}

} // namespace

bool evaluate(const CCollectionDB &db, const FilterDef &filter, const ItemRec *item)
{
    const QList<FilterCond> &conds = filter.conds;
    if (conds.isEmpty() || !item)
        return true;
    // Terms are ORed; AND and AND NOT extend the last term.
    bool anyTerm = false;
    // The first entry's joiner only matters for Invert. Example: A, B (AND), C (OR), D (AND) give
    // (A && B) || (C && D).
    bool term = entryResult(db, conds.at(0), item);
    for (int i = 1; i < conds.size(); ++i) {
        const FilterCond &e = conds.at(i);
        switch (e.joiner) {
        case FilterJoin::Or:
            anyTerm = anyTerm || term;
            term = entryResult(db, e, item);
            break;
        case FilterJoin::OrNot:
            anyTerm = anyTerm || term;
            term = !entryResult(db, e, item);
            break;
        case FilterJoin::And:
            term = term && entryResult(db, e, item);
            break;
        case FilterJoin::AndNot:
            term = term && !entryResult(db, e, item);
            break;
        // An unknown joiner skips the entry entirely.
        default:
            break;
        }
    }
    const bool result = anyTerm || term;
    // Example: A (Invert), B (AND) gives !(A && B).
    return conds.at(0).joiner == FilterJoin::Invert ? !result : result;
}

const FilterDef *activeFilterDef(const CCollectionDB &db)
{
    const qint32 a = db.activeFilter;
    if (a == 1)
        return &db.searchFilter;
    // A row past the saved filters applies no filter, so every item passes.
    if (a >= 2 && a - 2 < db.filters.size())
        return &db.filters.at(a - 2);
    return nullptr;
}

namespace {

// A quick search that applies: its conditions, and for a search over all
// fields the typed text in the folded form the items' search texts are
// searched with (empty when they cannot be used for it).
struct QuickSearchState {
    FilterDef filter;
    QList<int> fields;
    QByteArray folded;
};

// The quick searches that apply, by collection.
QHash<const CCollectionDB *, QuickSearchState> &quickSearches()
{
    // Keyed by address, so an entry is never removed when its collection is destroyed; only
    // endQuickSearch removes it.
    static QHash<const CCollectionDB *, QuickSearchState> searches;
    return searches;
}

bool passesQuickSearch(const CCollectionDB &db, const ItemRec *item)
{
    const QHash<const CCollectionDB *, QuickSearchState> &all = quickSearches();
    // The empty check saves a hash lookup per item when no quick search runs anywhere.
    if (all.isEmpty())
        return true;
    const auto it = all.constFind(&db);
    if (it == all.cend())
        return true;
    // The fast path needs a folded text (a search over all fields, typed without surrogates) and a
    // collection whose search texts are kept; when textOf returns null the conditions are
    // evaluated instead.
    if (!it->folded.isEmpty()) {
        // The same result as the conditions give, found in one text.
        if (const QByteArray *text = SearchTexts::textOf(db, item, it->fields))
            return QByteArrayView(*text).contains(it->folded);
    }
    return evaluate(db, it->filter, item);
}

} // namespace

bool passesFilter(const CCollectionDB &db, const ItemRec *item)
{
    if (!item)
        return true;
    const FilterDef *f = activeFilterDef(db);
    // The active filter rejects first; the quick search can only narrow what it lets through.
    if (f && !evaluate(db, *f, item))
        return false;
    return passesQuickSearch(db, item);
}

bool isFilterableType(FieldType type)
{
    return hasTextForm(type);
}

QList<int> filterableFields(const CCollectionDB &db)
{
    QList<int> out;
    for (int i = 0; i < db.fields.size(); ++i)
        if (isFilterableType(db.fields.at(i).type))
            out.append(i);
    return out;
}

bool applySearch(CCollectionDB &db, int field, const QString &text)
{
    if (text.isEmpty() || field < 0 || field >= db.fields.size())
        return false;
    FilterCond c;
    c.joiner = FilterJoin::Or;
    c.op = FilterOp::Contains;
    c.field = field;
    c.value = text;
    c.caseSensitive = false;
    // Any earlier search conditions are replaced by this single case-insensitive Contains.
    db.searchFilter.conds = {c};
    db.activeFilter = 1;
    return true;
}

const FilterDef &quickSearch(const CCollectionDB &db)
{
    // A static empty filter, so the returned reference stays valid after the search ends.
    static const FilterDef none;
    const QHash<const CCollectionDB *, QuickSearchState> &all = quickSearches();
    if (all.isEmpty())
        return none;
    const auto it = all.constFind(&db);
    return it == all.cend() ? none : it->filter;
}

void endQuickSearch(const CCollectionDB &db)
{
    quickSearches().remove(&db);
}

bool applyQuickSearch(const CCollectionDB &db, int field, const QString &text)
{
    FilterDef search;
    const QString wanted = text.trimmed();
    const QList<int> searchable = filterableFields(db);
    // field -1 searches every filterable field; a field that cannot be filtered gives no fields,
    // so no conditions, which ends the search.
    const QList<int> fields = field < 0 ? searchable : searchable.contains(field) ? QList<int>{field} : QList<int>{};
    if (!wanted.isEmpty()) {
        for (int f : fields) {
            FilterCond c;
            c.joiner = FilterJoin::Or;
            c.op = FilterOp::Contains;
            c.field = f;
            c.value = wanted;
            c.caseSensitive = false;
            search.conds.append(c);
        }
    }
    // An unchanged search returns false so callers can skip refreshing their views.
    if (search == quickSearch(db))
        return false;
    if (search.conds.isEmpty()) {
        endQuickSearch(db);
        return true;
    }
    QuickSearchState state;
    state.filter = search;
    state.fields = fields;
    // Over all fields the items' search texts are searched (where the
    // collection keeps them); over one field its text is compared at once.
    if (field < 0)
        SearchTexts::foldTyped(wanted, state.folded);
    quickSearches().insert(&db, state);
    return true;
}

void toggleFilter(CCollectionDB &db)
{
    if (db.activeFilter != 0) {
        // Only a non-zero filter is remembered, so a later toggle always has something to restore.
        db.lastFilter = db.activeFilter;
        db.activeFilter = 0;
    } else if (db.lastFilter != 0) {
        db.activeFilter = db.lastFilter;
    }
}

void applyFilterEditorRow(CCollectionDB &db, int row)
{
    // A negative row, meaning no selection, activates no filter.
    db.activeFilter = row < 0 ? 0 : row;
    db.lastFilter = 0;
}

QStringList filterOperatorNames()
{
    return {QStringLiteral("Equal"),       QStringLiteral("Not Equal"),
            QStringLiteral("Contains"),    QStringLiteral("Not Contains"),
            QStringLiteral(">"),           QStringLiteral(">="),
            QStringLiteral("<"),           QStringLiteral("<="),
            QStringLiteral("Starts with"), QStringLiteral("Ends with")};
}

QStringList filterJoinerNames()
{
    return {QStringLiteral("OR"), QStringLiteral("OR NOT"), QStringLiteral("AND"), QStringLiteral("AND NOT")};
}

bool isTranslatedOperatorName(int position)
{
    // Positions 4 to 7 are the symbols >, >=, < and <=.
    return position < 4 || position > 7;
}

int operatorRow(qint32 op)
{
    // Codes 1 to 10 map to rows 0 to 9; any other code shows as row 0, "Equal".
    return op >= 1 && op <= 10 ? op - 1 : 0;
}

int joinerRow(qint32 joiner)
{
    // Or, Invert and unknown codes all show as row 0, "OR"; e.g. AndNot (4) shows as row 3.
    return joiner >= 2 && joiner <= 4 ? joiner - 1 : 0;
}

QString filterEntryText(const CCollectionDB &db, const FilterCond &cond, bool first, const QStringList &joinerTexts,
                        const QStringList &operatorTexts)
{
    QString s;
    if (!first)
        s += joinerTexts.value(joinerRow(cond.joiner)) + QLatin1Char(' ');
    // A valid field's caption is passed through thTr before it is shown.
    const QString caption = cond.field >= 0 && cond.field < db.fields.size() ? thTr(db.fields.at(cond.field).caption)
                                                                             : QStringLiteral("?");
    s += QLatin1Char('"') + caption + QStringLiteral("\" ");
    s += operatorTexts.value(operatorRow(cond.op)) + QLatin1Char(' ');
    s += QLatin1Char('"') + cond.value + QLatin1Char('"');
    return s;
}
