/*
 * Turns a loaded collection, plus what the reader reported about it, into sentences that each name
 * one problem. The order is fixed: damaged pictures and trailing bytes as given, then checks on
 * each field, then filter conditions, then one count of pictures the collection refers to that
 * have no file in imageFolder. An empty list means no check found anything.
 */
#include "cli/verifyrules.h"

#include "data/collectionfile.h"
#include "data/fieldtypes.h"
#include "data/storage.h"

#include <QFileInfo>
#include <QSet>

QStringList problems(const CCollectionDB &db, qint64 trailing, const QStringList &damagedPictures,
                     const QString &imageFolder)
{
    QStringList p;
    for (const QString &picture : damagedPictures)
        p << CollectionFile::pictureLeftOutText(picture);
    if (trailing > 0)
        p << QStringLiteral("%1 bytes follow the end of the collection").arg(trailing);
    QSet<QString> keys;
    for (int i = 0; i < db.fields.size(); ++i) {
        const FieldDef &f = db.fields.at(i);
        if (!FT::isValid(f.type))
            p << QStringLiteral("field %1 (%2) has the unknown type %3").arg(i).arg(f.key).arg(f.type);
        // Each repeat after the first is reported, so a key used three times gives two sentences.
        if (keys.contains(f.key))
            p << QStringLiteral("field %1 repeats the key \"%2\"").arg(i).arg(f.key);
        keys.insert(f.key);
        if (f.groupNo < 0 || f.groupNo > db.groups.size())
            p << QStringLiteral("field %1 (%2) names the missing tab %3").arg(i).arg(f.key).arg(f.groupNo);
    }
    for (int k = 0; k < db.filters.size(); ++k)
        for (const FilterCond &c : db.filters.at(k).conds) {
            // Only the condition and its direct children are checked, not any deeper levels.
            QList<FilterCond> all{c};
            all += c.children;
            for (const FilterCond &x : all)
                if (x.field < 0 || x.field >= db.fields.size())
                    p << QStringLiteral("filter \"%1\" names the missing field %2")
                             .arg(db.filters.at(k).name)
                             .arg(x.field);
        }
    // Picture numbers, not the icon's thumbnail (that lives in the icon cache).
    QList<int> pictureFields;
    for (int i = 0; i < db.fields.size(); ++i)
        if (fieldTypeInfo(db.fields.at(i).type).holdsPictures)
            pictureFields.append(i);
    // A set, so a picture number used by several items or persons is counted once.
    QSet<qint32> pictures;
    for (const ItemPtr &item : db.items)
        for (int i : std::as_const(pictureFields)) {
            // Reading values.at(i) needs every item to hold one value for each field index.
            const FieldValue &v = item->values.at(i);
            if (const auto *list = std::get_if<QList<qint32>>(&v.storage()))
                for (qint32 n : *list)
                    pictures.insert(n);
            // A value of zero counts as no picture.
            if (v.toInt() != 0)
                pictures.insert(v.toInt());
        }
    for (const PersonRec &pr : db.persons)
        for (qint32 n : pr.photos)
            pictures.insert(n);
    const CStorage names;
    int missing = 0;
    for (qint32 n : std::as_const(pictures))
        if (!QFileInfo::exists(imageFolder + names.imageFileName(quint32(n), true)))
            ++missing;
    if (missing)
        p << QStringLiteral("%1 of %2 pictures are missing from %3").arg(missing).arg(pictures.size()).arg(imageFolder);
    return p;
}
