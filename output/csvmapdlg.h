#pragma once
// "Import CSV: columns": the first lines of the file, a column per row, and
// for each the field it fills, chosen from a box. Thin over
// Csv::ColumnMapping, which it changes as the user chooses.

#include "ui/dialogframe.h"

#include <QList>

class CAppSettings;
class CCollectionDB;
class QComboBox;
class QLabel;
class QTableWidget;
namespace Csv {
class ColumnMapping;
}

class CCsvMapDlg : public CDialogBody
{
    Q_OBJECT
public:
    using CDialogBody::tr;

    CCsvMapDlg(CAppSettings *settings, const CCollectionDB *collection, Csv::ColumnMapping *mapping,
               QWidget *parent = nullptr);

    // Runs the dialog modally; true when the user chose "Import".
    static bool run(CAppSettings *settings, const CCollectionDB *collection, Csv::ColumnMapping *mapping,
                    QWidget *parent = nullptr);

    QTableWidget *table = nullptr;
    // Per column of the file, the box of its field.
    QList<QComboBox *> boxes;
    // Names the columns that fill no field ("Could not map: …").
    QLabel *unmappedLabel = nullptr;

private:
    void showUnmapped();

    const CCollectionDB *m_db;
    Csv::ColumnMapping *m_mapping;
    QList<int> m_offered; // the fields the boxes offer after "(not used)"
};

class CCsvMapDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CCsvMapDlgWin(CAppSettings *settings, const CCollectionDB *collection, Csv::ColumnMapping *mapping,
                  QWidget *parent = nullptr);
    CCsvMapDlg *dlg;
};
