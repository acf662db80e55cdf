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

namespace SetupWidgets {

QString tr(CAppSettings *settings, const QString &text)
{
    return settings ? settings->tr(text) : text;
}

void stylePanel(QWidget *panel, CAppSettings *settings)
{
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    if (settings)
        panel->setStyleSheet(settings->schemes.sheet(1) + settings->schemes.sheet(0));
}

QPushButton *filledButton(const QString &text, QWidget *parent, CAppSettings *settings)
{
    auto *b = new QPushButton(text, parent);
    if (settings)
        b->setStyleSheet(settings->schemes.sheet(6));
    b->setMinimumWidth(90);
    return b;
}

QPushButton *outlinedButton(const QString &text, QWidget *parent, CAppSettings *settings)
{
    auto *b = new QPushButton(text, parent);
    if (settings)
        b->setStyleSheet(settings->schemes.sheet(4));
    b->setMinimumWidth(90);
    return b;
}

TitleBar makeTitleBar(const QString &title, QWidget *parent, CAppSettings *settings)
{
    TitleBar bar;
    bar.layout = new QHBoxLayout;
    bar.title = new QLabel(title, parent);
    bar.title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold;"));
    bar.hideButton = new QToolButton(parent);
    bar.hideButton->setText(QStringLiteral("_"));
    bar.hideButton->setToolTip(tr(settings, QStringLiteral("Minimize")));
    bar.exitButton = new QToolButton(parent);
    bar.exitButton->setText(QStringLiteral("\u2715"));
    bar.exitButton->setToolTip(tr(settings, QStringLiteral("Close")));
    for (QToolButton *b : {bar.hideButton, bar.exitButton}) {
        b->setAutoRaise(true);
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
    }
    bar.layout->addWidget(bar.title, 1);
    bar.layout->addWidget(bar.hideButton);
    bar.layout->addWidget(bar.exitButton);
    return bar;
}

QListWidget *makeIconList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(kCollectionIconSize, kCollectionIconSize));
    list->setGridSize(QSize(kCollectionIconSize + 24, kCollectionIconSize + 30));
    list->setSpacing(4);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFixedHeight(kCollectionIconSize + 30 + 12 + 14);
    return list;
}

int addIcon(QListWidget *list, const QImage &picture, const QString &label)
{
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), label);
    item->setData(Qt::UserRole, picture);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    list->addItem(item);
    return list->count() - 1;
}

QImage currentIcon(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    if (!item)
        return QImage();
    return collectionIcon(item->data(Qt::UserRole).value<QImage>());
}

QTableWidget *makeFieldTable(QWidget *parent, CAppSettings *settings)
{
    auto *table = new QTableWidget(0, 3, parent);
    table->setHorizontalHeaderLabels({tr(settings, QStringLiteral("ID")), tr(settings, QStringLiteral("Name")),
                                      tr(settings, QStringLiteral("Type"))});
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
    table->clearContents();
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const FieldTableRow &row = rows.at(r);
        auto *id = new QTableWidgetItem(row.key);
        id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *name = new QTableWidgetItem(row.caption);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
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
        captions.append(item ? item->text() : QString());
    }
    return captions;
}

} // namespace SetupWidgets
