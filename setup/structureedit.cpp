/*
 * Turns the field list into rows of the field table and writes edited captions back. Both walks
 * skip fields with groupNo 0 in the same order, so the caption of the n-th row goes to the n-th
 * field that has a tab.
 */
#include "setup/structureedit.h"

#include "data/collectiondb.h"
#include "setup/newcollection.h"

QList<FieldTableRow> fieldTableRows(const QList<FieldDef> &fields)
{
    QList<FieldTableRow> rows;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        if (f.groupNo == 0)
            continue;
        rows.append(FieldTableRow{i, f.key, f.caption, CCollectionDB::typeName(f.type)});
    }
    return rows;
}

void applyFieldCaptions(QList<FieldDef> &fields, const QStringList &captions)
{
    int next = 0;
    for (FieldDef &f : fields) {
        if (f.groupNo == 0)
            continue;
        if (next >= captions.size())
            break;
        f.caption = captions.at(next++);
    }
}

bool applyStructureEdit(CCollectionDB &db, const QString &name, const QImage &picture, const QStringList &captions)
{
    // A blank name leaves the name and picture as they are, while the captions are still applied.
    const bool nameOk = !isBlankName(name);
    if (nameOk) {
        if (!picture.isNull())
            db.image = collectionIcon(picture);
        db.name = name;
    }
    applyFieldCaptions(db.fields, captions);
    return nameOk;
}
