#pragma once

#include "data/fieldvalue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class CDocument;

// The values the items of a collection hold in its "Category" fields, counted,
// and kept up to date from the document's change signals, so that the item
// form can offer them without reading every item each time it opens.
class CCategoryValues : public QObject
{
    Q_OBJECT
public:
    explicit CCategoryValues(CDocument *document);

    // The field's choices and every non-empty value an item holds in it,
    // sorted, once each. Empty for a field that is not a "Category".
    QStringList entries(int field);

private:
    void rebuild();
    void count(const QList<FieldValue> &values, int step);
    void onAdded(qint32 id);
    void onRemoved(qint32 id);
    void onChanged(qint32 id);

    CDocument *m_doc;
    bool m_stale = true;
    QList<int> m_fields;
    // Per Category field: how many items hold each value.
    QHash<int, QHash<QString, int>> m_counts;
    // The values each item was counted with (shared with the item's list
    // until the item changes).
    QHash<qint32, QList<FieldValue>> m_counted;
};
