/*
 * Builds the column-mapping dialog: a table row per column of the file, showing its header, a box
 * of fields and the sample lines. Each box change writes straight into the Csv::ColumnMapping the
 * caller owns, then refreshes the "Could not map" label and the Import button. CCsvMapDlgWin only
 * wraps the body in a frame with a title, and run shows it modally, so the caller reads the
 * mapping after run returns true.
 */
#include "output/csvmapdlg.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "output/csvmapping.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CCsvMapDlg::CCsvMapDlg(CAppSettings *settings, const CCollectionDB *collection, Csv::ColumnMapping *mapping,
                       QWidget *parent)
    : CDialogBody(settings, parent), m_db(collection), m_mapping(mapping)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Import CSV: columns")));
    auto *hint = new QLabel(tr(QStringLiteral("Choose the field each column of the file fills.")), this);
    hint->setWordWrap(true);
    outer->addWidget(hint);

    // Only fields with a text form are offered; m_offered maps a box index minus one back to the
    // collection's field index.
    for (int f = 0; f < m_db->fields.size(); ++f)
        if (hasTextForm(m_db->fields.at(f).type))
            m_offered.append(f);
    const int samples = int(mapping->rows().size());
    table = new QTableWidget(mapping->columnCount(), 2 + samples, this);
    QStringList heads{tr(QStringLiteral("Column")), tr(QStringLiteral("Field"))};
    for (int s = 0; s < samples; ++s)
        heads << tr(QStringLiteral("Line %1")).arg(s + 2);
    table->setHorizontalHeaderLabels(heads);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < mapping->columnCount(); ++c) {
        table->setItem(c, 0, new QTableWidgetItem(mapping->header().at(c)));
        auto *box = new QComboBox(table);
        box->addItem(tr(QStringLiteral("(not used)")));
        for (int f : std::as_const(m_offered))
            box->addItem(tr(m_db->fields.at(f).caption) + QStringLiteral(" (") + m_db->fields.at(f).key
                         + QLatin1Char(')'));
        // A field not among those offered, or -1, gives indexOf -1 and so index 0, "(not used)".
        box->setCurrentIndex(int(m_offered.indexOf(mapping->field(c))) + 1);
        connect(box, &QComboBox::currentIndexChanged, this, [this, c](int index) {
            // Index 0 means "(not used)" and sets -1; value() with a default also yields -1 for
            // any index past the offered list.
            m_mapping->setField(c, index <= 0 ? -1 : m_offered.value(index - 1, -1));
            showUnmapped();
        });
        table->setCellWidget(c, 1, box);
        boxes.append(box);
        for (int s = 0; s < samples; ++s)
            table->setItem(c, 2 + s, new QTableWidgetItem(mapping->rows().at(s).value(c).simplified()));
    }
    table->resizeColumnsToContents();
    outer->addWidget(table, 1);
    unmappedLabel = new QLabel(this);
    unmappedLabel->setWordWrap(true);
    outer->addWidget(unmappedLabel);
    addOkCancel(tr(QStringLiteral("Import")));
    showUnmapped();
    resize(sizeHint().expandedTo(QSize(560, 360)));
}

void CCsvMapDlg::showUnmapped()
{
    const QStringList unmapped = m_mapping->unmapped();
    unmappedLabel->setText(unmapped.isEmpty() ? QString()
                                              : tr(QStringLiteral("Could not map:")) + QLatin1Char(' ')
                                                    + unmapped.join(QStringLiteral(", ")));
    // Import stays enabled while at least one column fills a field. With 4 columns and 4 unmapped
    // it is disabled; with 3 unmapped it is enabled.
    if (okButton)
        okButton->setEnabled(int(unmapped.size()) < m_mapping->columnCount());
}

bool CCsvMapDlg::run(CAppSettings *settings, const CCollectionDB *collection, Csv::ColumnMapping *mapping,
                     QWidget *parent)
{
    // The window lives on the stack, so the mapping must already hold the user's choices when exec
    // returns.
    CCsvMapDlgWin win(settings, collection, mapping, parent);
    win.fitToContent();
    return win.exec() == QDialog::Accepted;
}

CCsvMapDlgWin::CCsvMapDlgWin(CAppSettings *settings, const CCollectionDB *collection, Csv::ColumnMapping *mapping,
                             QWidget *parent)
    : CDialogFrame(parent)
{
    // The title is translated through the settings when they are given and left as written
    // otherwise.
    const QString title = QStringLiteral("Import CSV: columns");
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CCsvMapDlg(settings, collection, mapping, this);
    setContent(dlg);
}
