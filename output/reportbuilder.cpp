#include "output/reportbuilder.h"
#include "app/translator.h"

#include "data/storage.h"
#include "data/thumbnails.h"
#include "data/valuetext.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

namespace Report {

namespace {

const QLatin1String kCrLf("\r\n");
const QLatin1String kPadding("td\r\n{padding: 4px 4px 4px 4px;}\r\nth\r\n{padding: 4px 4px 4px 4px;}\r\n");

QString textOf(const CCollectionDB &db, int itemIndex, int field)
{
    if (itemIndex < 0 || itemIndex >= db.items.size() || field < 0 || field >= db.fields.size())
        return QString();
    const ItemRec &item = *db.items.at(itemIndex);
    if (field >= item.values.size())
        return QString();
    const FieldDef &f = db.fields.at(field);
    return cellText(f.type, f.choices, item.values.at(field));
}

bool fieldIs(const CCollectionDB &db, int field, FieldType type)
{
    return field >= 0 && field < db.fields.size() && db.fields.at(field).type == type;
}

bool isThumbKey(const CCollectionDB &db, int field)
{
    return field >= 0 && field < db.fields.size() && db.fields.at(field).key == QLatin1String("thumb");
}

} // namespace

Table storedTable(const CCollectionDB &db)
{
    Table t;
    QList<int> order;
    for (int i = 0; i < db.visibleColumns.size(); ++i) {
        const VisibleColumn &c = db.visibleColumns.at(i);
        Column col;
        col.header = thTr(c.caption);
        col.field = c.fieldIndex;
        // The grid hides the columns of order 0; a hidden section has no width.
        col.hidden = c.columnOrder == 0;
        col.width = col.hidden ? 0 : c.columnWidth;
        t.columns.append(col);
        order.append(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return db.visibleColumns.at(a).columnOrder < db.visibleColumns.at(b).columnOrder;
    });
    for (int v = 0; v < order.size(); ++v)
        t.columns[order.at(v)].visual = v;
    t.rows.reserve(db.items.size());
    for (int i = 0; i < db.items.size(); ++i)
        t.rows.append(i);
    return t;
}

QString cellHtml(const QString &cellText)
{
    if (cellText.isEmpty())
        return QStringLiteral("&nbsp;");
    QString s = htmlEscaped(cellText);
    s.replace(QChar(0x2605), QLatin1String("&#9733;"));
    return s;
}

// PDF list ------------------------------------------------------------------------

QString pdfListHtml(const CCollectionDB &db, const Table &table, QTextDocument *document)
{
    // The columns in the order the grid shows them.
    QList<int> cols;
    for (int c = 0; c < table.columns.size(); ++c)
        if (table.columns.at(c).width > 0)
            cols.append(c);
    std::stable_sort(cols.begin(), cols.end(),
                     [&](int a, int b) { return table.columns.at(a).visual < table.columns.at(b).visual; });
    QString h;
    h.reserve(256 + qsizetype(table.rows.size()) * cols.size() * 24);
    h += QLatin1String("<head><style type=\"text/css\">") + kPadding
         + QLatin1String("</style> </head> <body> <table rules=\"all\" border=\"1\"> <thead><tr>");
    for (int c : std::as_const(cols))
        h += QLatin1String("<th>") + cellHtml(table.columns.at(c).header) + QLatin1String("</th>");
    h += QLatin1String("</tr></thead><tbody>");
    for (int row : table.rows) {
        h += QLatin1String("<tr>");
        for (int c : std::as_const(cols)) {
            const int field = table.columns.at(c).field;
            h += QLatin1String("<td>");
            if (fieldIs(db, field, FT::Icon)) {
                const ItemRec *item = row >= 0 && row < db.items.size() ? db.items.at(row).get() : nullptr;
                const IconValue *icon =
                    item && field < item->values.size() ? item->values.at(field).iconPtr() : nullptr;
                CStorage *store = document && icon ? db.storage() : nullptr;
                QImage image = !icon ? QImage() : store ? store->thumbnails()->thumbnailNow(*icon) : icon->icon;
                if (document && !image.isNull()) {
                    if (image.width() > 80 || image.height() > 80)
                        image = image.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    const QString url = QStringLiteral("mydata://i%1.jpg").arg(row);
                    document->addResource(QTextDocument::ImageResource, QUrl(url), image);
                    h += QStringLiteral("<img width=\"%1\" height=\"%2\" src=\"%3\" />")
                             .arg(image.width() / 2)
                             .arg(image.height() / 2)
                             .arg(url);
                }
            } else {
                h += cellHtml(textOf(db, row, field));
            }
            h += QLatin1String("</td>");
        }
        h += QLatin1String("</tr>");
    }
    h += QLatin1String("</tbody></table>");
    return h;
}

bool writePdfListReport(const CCollectionDB &db, const Table &table, const QString &path, const Progress &progress,
                        QString *written)
{
    QString target = path;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".pdf");
    if (written)
        *written = target;

    QTextDocument doc;
    doc.setDefaultStyleSheet(QLatin1String("* { font-size: 8pt; }\r\n") + kPadding);
    doc.setHtml(pdfListHtml(db, table, &doc));

    // Written under another name and put in place when complete.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool cancelled = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Tomeharbourage"));
        writer.setTitle(db.name);
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        doc.documentLayout()->setPaintDevice(&writer);
        const QSizeF page(writer.width(), writer.height());
        doc.setPageSize(page);
        const int pages = doc.pageCount();
        for (int p = 0; p < pages; ++p) {
            if (progress && !progress(p, pages)) {
                cancelled = true;
                break;
            }
            if (p > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -p * page.height());
            doc.drawContents(&painter, QRectF(QPointF(0, p * page.height()), page));
            painter.restore();
        }
        painter.end();
    }
    if (cancelled) {
        file.cancelWriting();
        return false;
    }
    if (progress)
        progress(1, 1);
    return file.commit();
}

// HTML collection -------------------------------------------------------------------

QString htmlIndexPage(const CCollectionDB &db, const Table &table)
{
    QList<int> cols;
    for (int c = 0; c < table.columns.size(); ++c)
        if (!table.columns.at(c).hidden && !isThumbKey(db, table.columns.at(c).field))
            cols.append(c);
    std::stable_sort(cols.begin(), cols.end(),
                     [&](int a, int b) { return table.columns.at(a).visual < table.columns.at(b).visual; });
    // Model column 0 carries the links, unless it is the thumbnail column or hidden.
    const int linkColumn = cols.contains(0) ? 0 : -1;

    QString h;
    h.reserve(512 + qsizetype(table.rows.size()) * cols.size() * 24);
    h += QLatin1String("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")
         + kCrLf + QLatin1String("<html xmlns=\"http://www.w3.org/1999/xhtml\">") + kCrLf
         + QLatin1String("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />") + kCrLf
         + QLatin1String("<title>") + htmlEscaped(db.name) + QLatin1String("</title>") + kCrLf
         + QLatin1String("</head><head><style type=\"text/css\">") + kCrLf + kPadding
         + QLatin1String("</style>") + kCrLf + QLatin1String("</head>") + kCrLf + QLatin1String("<body>") + kCrLf
         + QLatin1String("<table rules=\"all\" border=\"1\" align=\"center\"><thead>");
    h += kCrLf + QLatin1String("<tr>");
    for (int c : std::as_const(cols))
        h += QLatin1String("<th>") + cellHtml(table.columns.at(c).header) + QLatin1String("</th>");
    h += QLatin1String("</tr></thead>") + kCrLf + QLatin1String("<tbody>");
    for (int row : table.rows) {
        h += QLatin1String("<tr>");
        for (int c : std::as_const(cols)) {
            const QString text = cellHtml(textOf(db, row, table.columns.at(c).field));
            h += QLatin1String("<td>");
            if (c == linkColumn)
                h += QStringLiteral("<a href=\"items/item%1.html\">").arg(row) + text + QLatin1String("</a>");
            else
                h += text;
            h += QLatin1String("</td>");
        }
        h += QLatin1String("</tr>");
    }
    h += kCrLf + QLatin1String("</tbody></table>") + kCrLf + QLatin1String("</body>") + kCrLf
         + QLatin1String("</html>");
    return h;
}

HtmlOutcome writeHtmlCollection(const CCollectionDB &db, const Table &table, const QString &tmpl,
                                const QString &folder, const Progress &progress)
{
    HtmlOutcome outcome;
    const QString items = folder + QStringLiteral("/items");
    const QString images = items + QStringLiteral("/images");
    if (!QDir().mkpath(images) || !writeTextFile(folder + QStringLiteral("/index.html"), htmlIndexPage(db, table))) {
        outcome.status = HtmlOutcome::CannotCreate;
        return outcome;
    }
    CStorage *storage = db.storage();
    const Preview::ImagePath imagePath = Preview::storeImagePath(db);
    Preview::ReportPage report;
    report.picture = [&](qint32 n) -> QString {
        if (!storage)
            return QString();
        const QString source = storage->imageFileName(quint32(n));
        if (source.isEmpty() || !QFileInfo::exists(source))
            return QString();
        const QString name = QFileInfo(source).fileName();
        const QString copy = images + QLatin1Char('/') + name;
        if (!QFileInfo::exists(copy) && QFile::copy(source, copy))
            ++outcome.pictures;
        return QStringLiteral("images/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    };
    const int total = int(table.rows.size());
    for (int i = 0; i < total; ++i) {
        if (progress && (i % 64) == 0 && !progress(i, total)) {
            outcome.status = HtmlOutcome::Cancelled;
            return outcome;
        }
        const int row = table.rows.at(i);
        if (row < 0 || row >= db.items.size())
            continue;
        const QString page = Preview::renderPage(tmpl, db, db.items.at(row).get(), imagePath, report);
        if (writeTextFile(items + QStringLiteral("/item%1.html").arg(row), page))
            ++outcome.pages;
    }
    if (progress)
        progress(total, total);
    return outcome;
}

bool writeTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

} // namespace Report
