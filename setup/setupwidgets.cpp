/*
 * Builds and reads the widgets the setup pages share: a single-row icon list whose items carry
 * their picture, and a three-column field table in which only the middle column can be edited.
 * fillFieldTable writes one row per entry of fieldTableRows, and tableCaptions reads the middle
 * column back in the same row order. Captions therefore line up with the rows they were filled
 * from.
 */
#include "setup/setupwidgets.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "setup/newcollection.h"
#include "setup/structureedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using DialogParts::tr;

namespace SetupWidgets {

QListWidget *makeIconList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(kCollectionIconSize, kCollectionIconSize));
    // Each cell is 120 x 126, leaving room under the 96-pixel icon for its label.
    list->setGridSize(QSize(kCollectionIconSize + 24, kCollectionIconSize + 30));
    list->setSpacing(4);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 96 + 30 + 12 + 14 = 152 pixels; with wrapping and vertical scrolling off, the list shows one
    // row of icons and scrolls sideways.
    list->setFixedHeight(kCollectionIconSize + 30 + 12 + 14);
    return list;
}

int addIcon(QListWidget *list, const QImage &picture, const QString &label)
{
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), label);
    // The full picture is kept in UserRole so currentIcon can read it back as an image.
    item->setData(Qt::UserRole, picture);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    list->addItem(item);
    // addItem appends at the end, so this is the new item's row.
    return list->count() - 1;
}

QImage currentIcon(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    if (!item)
        return QImage();
    // Scaled again to 96 x 96; a picture already that size comes back unchanged.
    return collectionIcon(item->data(Qt::UserRole).value<QImage>());
}

QTableWidget *makeFieldTable(QWidget *parent, CAppSettings *settings)
{
    auto *table = new QTableWidget(0, 3, parent);
    table->setHorizontalHeaderLabels({tr(settings, QStringLiteral("ID")), tr(settings, QStringLiteral("Name")),
                                      tr(settings, QStringLiteral("Type"))});
    // 120 + 440 + 120 = 680, the column part of the fixed width set below.
    table->setColumnWidth(0, 120);
    table->setColumnWidth(1, 440);
    table->setColumnWidth(2, 120);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionsClickable(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setAlternatingRowColors(true);
    // Besides double-click and the edit key, typing in a cell starts editing it.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the three columns, the frame and the scroll bar.
    table->setFixedWidth(120 + 440 + 120 + 2 + 14);
    return table;
}

void fillFieldTable(QTableWidget *table, const QList<FieldDef> &fields, CAppSettings *settings)
{
    const QList<FieldTableRow> rows = fieldTableRows(fields);
    // clearContents removes the items but keeps the rows; setRowCount then sizes the table to the
    // new list.
    table->clearContents();
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const FieldTableRow &row = rows.at(r);
        auto *id = new QTableWidgetItem(row.key);
        // The ID and type cells can be selected but not edited.
        id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *name = new QTableWidgetItem(row.caption);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        // Only the type name is translated; the key and caption appear as they are.
        auto *type = new QTableWidgetItem(tr(settings, row.typeName));
        type->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(r, 0, id);
        table->setItem(r, 1, name);
        table->setItem(r, 2, type);
    }
}

QStringList tableCaptions(const QTableWidget *table)
{
    QStringList captions;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *item = table->item(r, 1);
        // A missing cell gives an empty caption instead of dropping the row, so the list keeps one
        // entry per row.
        captions.append(item ? item->text() : QString());
    }
    return captions;
}

} // namespace SetupWidgets
