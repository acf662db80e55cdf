/*
 * Turns a collection in memory into one JSON object for the dump command: a header, field
 * definitions, groups, default values, items, persons, filters and view settings, each under its
 * own key. The defaults and every item become arrays of values in field order, each value
 * converted by valueJson according to its field's type. Filter conditions nest through recursion,
 * and pictures appear only as their width-by-height text.
 */
#include "cli/dumpjson.h"

#include "data/valuetext.h"

#include <QJsonArray>

namespace {

QJsonArray recordJson(const CCollectionDB &db, const ItemRec &item)
{
    QJsonArray a;
    // The loop stops at whichever is shorter. An item with fewer values than fields gives a
    // shorter array, and values beyond the last field are dropped, because there is no type to
    // convert them by.
    for (int i = 0; i < db.fields.size() && i < item.values.size(); ++i)
        a.append(valueJson(db.fields.at(i).type, item.values.at(i)));
    return a;
}

// Each condition carries its own children, so the JSON nesting follows the condition tree to any
// depth.
QJsonObject condJson(const FilterCond &c)
{
    QJsonObject o{{QStringLiteral("joiner"), c.joiner},
                  {QStringLiteral("op"), c.op},
                  {QStringLiteral("field"), c.field},
                  {QStringLiteral("value"), c.value},
                  {QStringLiteral("caseSensitive"), c.caseSensitive}};
    QJsonArray ch;
    for (const FilterCond &x : c.children)
        ch.append(condJson(x));
    // "children" is always present, as an empty array on a leaf condition, so readers need not
    // test for the key.
    o.insert(QStringLiteral("children"), ch);
    return o;
}

QString sizeText(const QImage &img)
{
    // An image of 640 by 480 gives "640x480"; a null image gives an empty string, which tells a
    // missing picture apart from a present one.
    return img.isNull() ? QString() : QStringLiteral("%1x%2").arg(img.width()).arg(img.height());
}

} // namespace

// The file's version comes from the caller and is written into the header as given, not taken from
// db.
QJsonObject dumpJson(const CCollectionDB &db, qint32 version)
{
    QJsonObject header{{QStringLiteral("name"), db.name},
                       {QStringLiteral("collectionId"), db.collectionId},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("passwordFlag"), db.passwordFlag},
                       {QStringLiteral("password"), db.password},
                       {QStringLiteral("headerValue"), db.headerValue},
                       {QStringLiteral("image"), sizeText(db.image)}};
    QJsonArray fields;
    for (const FieldDef &f : db.fields) {
        // Positions and sizes are packed into four-number arrays in the same order for both:
        // label, editor, then the third and fourth.
        fields.append(
            QJsonObject{{QStringLiteral("type"), f.type},
                        {QStringLiteral("typeName"), CCollectionDB::typeName(f.type)},
                        {QStringLiteral("caption"), f.caption},
                        {QStringLiteral("note"), f.note},
                        {QStringLiteral("key"), f.key},
                        {QStringLiteral("choices"), QJsonArray::fromStringList(f.choices)},
                        {QStringLiteral("columnOrder"), f.columnOrder},
                        {QStringLiteral("kind"), f.kind},
                        {QStringLiteral("groupNo"), f.groupNo},
                        {QStringLiteral("positions"), jsonIntArray({f.labelPos, f.editorPos, f.pos3, f.pos4})},
                        {QStringLiteral("sizes"), jsonIntArray({f.labelSize, f.editorSize, f.size3, f.size4})},
                        {QStringLiteral("columnWidth"), f.columnWidth},
                        {QStringLiteral("columnMode"), f.columnMode},
                        {QStringLiteral("previewOrder"), f.previewOrder},
                        {QStringLiteral("previewSection"), f.previewSection},
                        {QStringLiteral("previewStyle"), f.previewStyle}});
    }
    QJsonArray groups;
    for (const FieldGroup &g : db.groups)
        groups.append(QJsonObject{{QStringLiteral("name"), g.name}, {QStringLiteral("icon"), sizeText(g.icon)}});
    QJsonArray items;
    // Items keep the collection's order and have no key of their own, so an item's place in the
    // array is all that identifies it here.
    for (const ItemPtr &item : db.items)
        items.append(recordJson(db, *item));
    QJsonArray persons;
    for (const PersonRec &p : db.persons)
        persons.append(QJsonObject{{QStringLiteral("firstName"), p.firstName},
                                   {QStringLiteral("lastName"), p.lastName},
                                   {QStringLiteral("pseudonym"), p.pseudonym},
                                   {QStringLiteral("links"), p.links},
                                   {QStringLiteral("info"), p.info},
                                   {QStringLiteral("notes2"), p.notes2},
                                   {QStringLiteral("born"), p.born},
                                   {QStringLiteral("died"), p.died},
                                   {QStringLiteral("gender"), p.gender},
                                   {QStringLiteral("extra1"), p.extra1},
                                   {QStringLiteral("photos"), jsonIntArray(p.photos)},
                                   {QStringLiteral("extra2"), p.extra2}});
    QJsonArray filters;
    for (const FilterDef &fd : db.filters) {
        QJsonArray conds;
        for (const FilterCond &c : fd.conds)
            conds.append(condJson(c));
        filters.append(QJsonObject{{QStringLiteral("name"), fd.name}, {QStringLiteral("conditions"), conds}});
    }
    QJsonObject view{{QStringLiteral("rowHeight"), db.rowHeight},
                     {QStringLiteral("viewText"), db.viewText},
                     {QStringLiteral("currencyFormat"), db.currencyFormat},
                     {QStringLiteral("currencyPosition"), db.currencyPosition},
                     {QStringLiteral("currencySymbol"), db.currencySymbol},
                     {QStringLiteral("sortState"), db.sortState},
                     {QStringLiteral("currentCategory"), db.currentCategory}};
    // The defaults go through the same recordJson as the items, so they have the same shape as an
    // item.
    return QJsonObject{{QStringLiteral("header"), header},   {QStringLiteral("fields"), fields},
                       {QStringLiteral("groups"), groups},   {QStringLiteral("defaults"), recordJson(db, db.defaults)},
                       {QStringLiteral("items"), items},     {QStringLiteral("persons"), persons},
                       {QStringLiteral("filters"), filters}, {QStringLiteral("view"), view}};
}
