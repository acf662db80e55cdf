#pragma once

#include "data/collectiondb.h"
#include "output/previewtemplate.h"

#include <QList>
#include <QString>

#include <functional>

class QTextDocument;

// The two reports of a collection, built from the grid as it is shown: a PDF
// list (the grid as a table) and a browsable HTML collection (an index page
// and one page per item made with the preview's template). Every value is
// HTML-escaped as it goes into a page. No widget here: the window and the
// command-line tool describe the grid with a ReportTable.
namespace Report {

// One grid column.
struct Column {
    QString header;
    int field = -1; // index into db.fields
    int width = 80; // 0: narrowed away (left out of the PDF)
    bool hidden = false;
    int visual = 0; // position on screen
};

// The grid to report: its columns in model order and its rows as item
// indexes, in the order shown (rows the filter hides included).
struct Table {
    QList<Column> columns;
    QList<int> rows;
};

// The grid as the collection stores it: its visible columns with their
// stored widths and order (columnOrder; 0 hides a column), every item in
// collection order.
Table storedTable(const CCollectionDB &db);

// Progress of long work: done out of total; false asks to stop.
using Progress = std::function<bool(int done, int total)>;

// The cell text of a report: the grid's cell text, escaped, with each black
// star as "&#9733;" and an empty text as "&nbsp;".
QString cellHtml(const QString &cellText);

// The PDF list report's HTML (a table of the columns wider than 0, in their
// shown order). With a document, each thumbnail is registered with it as an
// image resource "mydata://i" + item index + ".jpg"; without one thumbnails
// are left out.
QString pdfListHtml(const CCollectionDB &db, const Table &table, QTextDocument *document);

// Prints the list report into a PDF file (a name without a suffix gains
// ".pdf"). False when the file cannot be written or the work was cancelled;
// *written receives the path.
bool writePdfListReport(const CCollectionDB &db, const Table &table, const QString &path,
                        const Progress &progress = Progress(), QString *written = nullptr);

// The index page of the HTML collection: the columns that are not hidden in
// their visual order without "thumb", the cells of model column 0 linked to
// the item pages.
QString htmlIndexPage(const CCollectionDB &db, const Table &table);

// What writing the HTML collection did.
struct HtmlOutcome {
    enum Status { Written, CannotCreate, Cancelled } status = Written;
    int pages = 0; // item pages written
    int pictures = 0; // pictures copied
};

// Writes folder/index.html, folder/items/item<N>.html for every row and the
// single pictures and icons into folder/items/images (an existing copy is
// kept). A cancel leaves what was written.
HtmlOutcome writeHtmlCollection(const CCollectionDB &db, const Table &table, const QString &tmpl, const QString &folder,
                                const Progress &progress = Progress());

// Writes text into path as UTF-8; false when it cannot be opened.
bool writeTextFile(const QString &path, const QString &text);

} // namespace Report
