/*
 * A modal dialog that edits how each field of a collection is placed in the generated layout: one
 * table row per field, with its position, caption style and value style. Rows are created in field
 * order, and the vertical header is then rearranged into the stored order. The Up and Down
 * buttons, or dragging the header, change that order. OnOk reads the rows back in their visual
 * order through visualRows and writes them into the collection's fields with LayoutRows::apply.
 * run opens the dialog in a CLayoutManagerDlgWin frame and returns its result.
 */
#include "output/layoutmanagerdlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/translator.h"
#include "data/collectiondb.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Columns comes last and serves as the column count.
enum Column { FieldColumn, PositionColumn, CaptionColumn, ValueColumn, Columns };
}

CLayoutManagerDlg::CLayoutManagerDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_collection(collection)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Layout Manager")), QMargins(16, 10, 10, 16), 10);

    // The table itself is not editable; the three choice columns use combo boxes placed in the
    // cells.
    table = new QTableWidget(0, Columns, this);
    table->setHorizontalHeaderLabels({tr(QStringLiteral("Field")), tr(QStringLiteral("Position")),
                                      tr(QStringLiteral("Name")), tr(QStringLiteral("Value"))});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setSectionsMovable(true);
    table->verticalHeader()->setDefaultSectionSize(28);
    table->horizontalHeader()->setStretchLastSection(true);

    QStringList positions, styles;
    for (const QString &p : LayoutRows::positionNames())
        positions.append(tr(p));
    for (const QString &s : LayoutRows::styleNames())
        styles.append(tr(s));

    // Without a collection the table is simply empty.
    const QList<FieldDef> fields = collection ? collection->fields : QList<FieldDef>();
    const QList<LayoutRows::Row> sorted = LayoutRows::rowsOf(fields);
    // Rows in structure order; then the header puts them in the stored order.
    QList<LayoutRows::Row> byField = sorted;
    std::sort(byField.begin(), byField.end(),
              [](const LayoutRows::Row &a, const LayoutRows::Row &b) { return a.field < b.field; });
    table->setRowCount(int(byField.size()));
    auto makeBox = [this](const QStringList &entries, int index) {
        auto *b = new QComboBox(table);
        b->addItems(entries);
        b->setCurrentIndex(index);
        connect(b, &QComboBox::currentIndexChanged, this, &CLayoutManagerDlg::OnCurrentIndexChanged);
        return b;
    };
    for (int r = 0; r < byField.size(); ++r) {
        const LayoutRows::Row &row = byField.at(r);
        auto *item = new QTableWidgetItem(thTr(fields.at(row.field).caption));
        item->setData(Qt::UserRole, row.field);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(r, FieldColumn, item);
        table->setCellWidget(r, PositionColumn, makeBox(positions, row.position));
        table->setCellWidget(r, CaptionColumn, makeBox(styles, row.captionStyle));
        table->setCellWidget(r, ValueColumn, makeBox(styles, row.valueStyle));
    }
    QHeaderView *header = table->verticalHeader();
    // Moves each field's section to its stored place in turn. For stored order fields [2,0,1],
    // visual 0 takes field 2's section (logical 2), after which fields 0 and 1 already sit at
    // visuals 1 and 2.
    for (int visual = 0; visual < sorted.size(); ++visual) {
        const int logical = int(
            std::find_if(byField.cbegin(), byField.cend(),
                         [&](const LayoutRows::Row &r) { return r.field == sorted.at(visual).field; })
            - byField.cbegin());
        header->moveSection(header->visualIndex(logical), visual);
    }
    table->resizeColumnToContents(FieldColumn);
    table->setColumnWidth(FieldColumn, qMax(table->columnWidth(FieldColumn) + 16, 140));
    for (int c = PositionColumn; c < Columns; ++c)
        table->setColumnWidth(c, 130);
    // The minimum width fits the field column, three 130-pixel choice columns and 60 pixels for
    // the header and frame.
    table->setMinimumSize(table->columnWidth(FieldColumn) + 3 * 130 + 60, 420);
    outer->addWidget(table, 1);

    auto *buttons = new QHBoxLayout;
    upButton = DialogParts::outlinedButton(tr(QStringLiteral("Up")), this, settings);
    downButton = DialogParts::outlinedButton(tr(QStringLiteral("Down")), this, settings);
    okButton = DialogParts::filledButton(tr(QStringLiteral("Ok")), this, settings);
    okButton->setDefault(true);
    cancelButton = DialogParts::outlinedButton(tr(QStringLiteral("Cancel")), this, settings);
    buttons->addWidget(upButton);
    buttons->addWidget(downButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnExit);
    connect(upButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnUp);
    connect(downButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnDown);
    resize(sizeHint());
}

int CLayoutManagerDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
{
    CLayoutManagerDlgWin win(settings, collection, parent);
    win.exec();
    // result is set to 1 by OnOk only when a collection was given; the caller learns from it
    // whether the fields changed.
    return win.dlg->result;
}

QComboBox *CLayoutManagerDlg::box(int row, int column) const
{
    return qobject_cast<QComboBox *>(table->cellWidget(row, column));
}

QList<LayoutRows::Row> CLayoutManagerDlg::visualRows() const
{
    QList<LayoutRows::Row> rows;
    const QHeaderView *header = table->verticalHeader();
    for (int visual = 0; visual < table->rowCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        LayoutRows::Row r;
        // The field index comes from the item's UserRole data, not from the row number, so
        // reordering cannot mix fields up.
        r.field = table->item(logical, FieldColumn)->data(Qt::UserRole).toInt();
        r.position = box(logical, PositionColumn)->currentIndex();
        r.captionStyle = box(logical, CaptionColumn)->currentIndex();
        r.valueStyle = box(logical, ValueColumn)->currentIndex();
        rows.append(r);
    }
    return rows;
}

void CLayoutManagerDlg::OnOk()
{
    // Without a collection nothing is applied and result stays as it was, yet the dialog still
    // closes as accepted.
    if (m_collection) {
        LayoutRows::apply(m_collection->fields, visualRows());
        result = 1;
    }
    finish(QDialog::Accepted);
}

void CLayoutManagerDlg::OnCurrentIndexChanged(int)
{
}

void CLayoutManagerDlg::moveCurrent(int step)
{
    // currentRow is a logical index; the move works in visual positions, so it is converted
    // through the header.
    const int logical = table->currentRow();
    if (logical < 0)
        return;
    QHeaderView *header = table->verticalHeader();
    const int visual = header->visualIndex(logical);
    const int target = visual + step;
    // A move past the first or last visual position does nothing, so Up on the top row is ignored.
    if (target < 0 || target >= table->rowCount())
        return;
    header->moveSection(visual, target);
    // Selects the same logical row again, so the selection stays with the moved field.
    table->selectRow(logical);
}

void CLayoutManagerDlg::OnUp()
{
    moveCurrent(-1);
}

void CLayoutManagerDlg::OnDown()
{
    moveCurrent(1);
}

CLayoutManagerDlgWin::CLayoutManagerDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Layout Manager");
    // The title is translated only when settings are given; otherwise the plain English text is
    // shown.
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CLayoutManagerDlg(settings, collection, this);
    setContent(dlg);
}
