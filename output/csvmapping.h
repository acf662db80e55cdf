#pragma once
// The column-mapping step of a CSV import: the header and the first lines
// of a file, the field each column fills (first as the import matches it,
// then as the user chose), and the choices remembered per header line.

#include "data/collectiondb.h"
#include "data/texttranslator.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;

namespace Csv {

class ColumnMapping
{
public:
    // Reads the header and up to rows further lines of the file, and
    // matches the columns as the import does. False when the file cannot be
    // read or its first line names no columns.
    bool read(const CCollectionDB &db, const QString &path, int rows = 5,
              const TextTranslator &translate = TextTranslator());
    bool read(const CCollectionDB &db, QIODevice *device, int rows = 5,
              const TextTranslator &translate = TextTranslator());

    int columnCount() const { return int(m_header.size()); }
    const QStringList &header() const { return m_header; }
    // The first lines, each with a cell per column (missing cells empty).
    const QList<QStringList> &rows() const { return m_rows; }
    bool isGoodreads() const { return m_goodreads; }

    // The field a column fills; -1 for none.
    int field(int column) const { return m_fields.value(column, -1); }
    void setField(int column, int field);
    // Whether the user's choices differ from the import's own matching.
    bool changed() const { return m_fields != m_matched; }
    // The map the import takes (ImportOptions::columnMap): every column by
    // its header with the field chosen.
    QList<QPair<QString, int>> columnMap() const;
    // The header texts of the columns that fill no field.
    QStringList unmapped() const;

    // The header line, as the choices are remembered under it.
    QString headerKey() const { return m_header.join(QLatin1Char('\x1f')); }
    // The choices as "Column=key" lines (a column without a field: "Column="),
    // and back: a line whose column or key the file or collection does not
    // have is left alone.
    QString choicesText(const CCollectionDB &db) const;
    void applyChoices(const CCollectionDB &db, const QString &text);

private:
    QStringList m_header;
    QList<QStringList> m_rows;
    QList<int> m_matched;
    QList<int> m_fields;
    bool m_goodreads = false;
};

// The choices remembered per header line, in "csvmaps.json" in the
// application-data folder (the settings file's layout is fixed).
namespace MappingMemory {
QString choices(const QString &appDataFolder, const QString &headerKey);
bool remember(const QString &appDataFolder, const QString &headerKey, const QString &choices);
} // namespace MappingMemory

} // namespace Csv
