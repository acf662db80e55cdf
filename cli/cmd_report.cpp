// Reports: the browsable HTML collection and the PDF list report.
#include "cli/commands.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "output/previewtemplate.h"
#include "output/reportbuilder.h"

int runReport(Request &r)
{
    // Exactly one of the two outputs must be given: the two emptiness checks agree both when
    // neither option is set and when both are.
    if (r.htmlFolder.isEmpty() == r.pdfPath.isEmpty())
        return usageError(*r.command, QStringLiteral("report needs either --html DIR or --pdf OUT.pdf"));
    // The item pages copy pictures out of the image store, which is only
    // read.
    Collection c(r, Pictures::Used);
    // kGoOn means the collection is open; any other value is already the exit code and is passed
    // straight back.
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    c.db.rebuildVisibleColumns();
    const Report::Table table = Report::storedTable(c.db);
    // Since exactly one output was given, a set PDF path means PDF, and otherwise the HTML
    // collection is written.
    if (!r.pdfPath.isEmpty()) {
        QString written;
        // The messages name the path the writer reports back in written, not r.pdfPath as the user
        // typed it.
        if (!Report::writePdfListReport(c.db, table, r.pdfPath, Report::Progress(), &written)) {
            err() << "bth: " << written << ": cannot be written\n";
            return Failed;
        }
        out() << "wrote the list report of " << table.rows.size() << " items to " << written << "\n";
        return Success;
    }
    const Report::HtmlOutcome o = Report::writeHtmlCollection(c.db, table, Preview::generatedTemplate(c.db.fields),
                                                              r.htmlFolder);
    if (o.status != Report::HtmlOutcome::Written) {
        err() << "bth: " << r.htmlFolder << ": cannot be created\n";
        return Failed;
    }
    out() << "wrote " << r.htmlFolder << "/index.html and " << o.pages << " item pages (" << o.pictures
          << " pictures copied)\n";
    return Success;
}
