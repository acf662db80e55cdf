/*
 * Builds a collection's two reports from a Table that describes the grid. storedTable gives the
 * Table for the stored column layout, and each cell's text comes from textOf. pdfListHtml gives
 * the list as HTML. writePdfListReport instead draws the PDF itself with ListPrinter, whose
 * measure must run before pages and drawPage, because both read the widths, row heights and header
 * height that measure sets. htmlIndexPage and writeHtmlCollection write an index page plus one
 * page per item through Preview::renderPage, copying each picture into items/images as a page asks
 * for it.
 */
#include "output/reportbuilder.h"
#include "setup/shownvalues.h"
#include "app/translator.h"

#include "data/storage.h"
#include "data/thumbnails.h"
#include "data/valuetext.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace Report {

namespace {

// Line ending placed between the parts of the index page.
const QLatin1String kCrLf("\r\n");
// Padding rules for the list's cells, shared by the PDF list HTML and the index page;
// ListPrinter's own kPadding of 4 CSS pixels mirrors the 4px here.
const QLatin1String kPadding("td\r\n{padding: 4px 4px 4px 4px;}\r\nth\r\n{padding: 4px 4px 4px 4px;}\r\n");

// Empty for an item or field index out of range, or when the item holds no value at the field's
// index; otherwise the grid's shown text of the value.
QString textOf(const CCollectionDB &db, int itemIndex, int field)
{
    if (itemIndex < 0 || itemIndex >= db.items.size() || field < 0 || field >= db.fields.size())
        return QString();
    const ItemRec &item = *db.items.at(itemIndex);
    if (field >= item.values.size())
        return QString();
    const FieldDef &f = db.fields.at(field);
    return shownCellText(f, item.values.at(field));
}

// False for any invalid index, including the -1 of a Column that names no field.
bool fieldIs(const CCollectionDB &db, int field, FieldType type)
{
    return field >= 0 && field < db.fields.size() && db.fields.at(field).type == type;
}

// True only for a valid field whose key is "thumb"; the index page leaves such columns out.
bool isThumbKey(const CCollectionDB &db, int field)
{
    return field >= 0 && field < db.fields.size() && db.fields.at(field).key == QLatin1String("thumb");
}

// The list's columns (those wider than 0) in the order the grid shows them.
QList<int> listColumns(const Table &table)
{
    // Columns of width 0 are dropped; the stable sort keeps model order among columns with the
    // same visual position.
    QList<int> cols;
    for (int c = 0; c < table.columns.size(); ++c)
        if (table.columns.at(c).width > 0)
            cols.append(c);
    std::stable_sort(cols.begin(), cols.end(),
                     [&](int a, int b) { return table.columns.at(a).visual < table.columns.at(b).visual; });
    return cols;
}

} // namespace

// One Column per visible column, in stored order. Example: columnOrders 2, 0, 1 sort to indexes 1,
// 2, 0, giving visual positions 2, 0, 1. Hidden columns (order 0) thus sort first but have width
// 0, which keeps them out of the PDF.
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
    // Stable, so columns with equal columnOrder keep their stored order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return db.visibleColumns.at(a).columnOrder < db.visibleColumns.at(b).columnOrder;
    });
    for (int v = 0; v < order.size(); ++v)
        t.columns[order.at(v)].visual = v;
    // Every item is a row, in collection order; no filter applies here.
    t.rows.reserve(db.items.size());
    for (int i = 0; i < db.items.size(); ++i)
        t.rows.append(i);
    return t;
}

QString cellHtml(const QString &cellText)
{
    // An empty cell gets a non-breaking space so the HTML cell is not empty.
    if (cellText.isEmpty())
        return QStringLiteral("&nbsp;");
    QString s = htmlEscaped(cellText);
    // Replaced after escaping, so the entity's ampersand is not escaped again.
    s.replace(QChar(0x2605), QLatin1String("&#9733;"));
    return s;
}

// PDF list ------------------------------------------------------------------------

QString pdfListHtml(const CCollectionDB &db, const Table &table, QTextDocument *document)
{
    // The columns in the order the grid shows them.
    const QList<int> cols = listColumns(table);
    QString h;
    // Rough size: 24 characters per cell plus the fixed head.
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
            // Icon fields become pictures; every other field becomes escaped text.
            if (fieldIs(db, field, FT::Icon)) {
                // A row outside the items gives no item and so an empty cell.
                const ItemRec *item = row >= 0 && row < db.items.size() ? db.items.at(row).get() : nullptr;
                const IconValue *icon = item && field < item->values.size() ? item->values.at(field).iconPtr()
                                                                            : nullptr;
                // The store is only asked for a thumbnail when there is a document to hold the
                // picture; without a document the cell stays empty.
                CStorage *store = document && icon ? db.storage() : nullptr;
                QImage image = !icon ? QImage() : store ? store->thumbnails()->thumbnailNow(*icon) : icon->icon;
                if (document && !image.isNull()) {
                    // Only pictures over 80 pixels on a side shrink, keeping their aspect: 160x120
                    // becomes 80x60.
                    if (image.width() > 80 || image.height() > 80)
                        image = image.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    // The resource is named by the item index; the img tag refers to it by this
                    // address.
                    const QString url = QStringLiteral("mydata://i%1.jpg").arg(row);
                    document->addResource(QTextDocument::ImageResource, QUrl(url), image);
                    // Shown at half its pixel size: an 80x60 thumbnail is laid out as 40x30.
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

namespace {

// A cell's text as the list's HTML shows it: runs of blanks and line breaks
// are one space, none at the ends.
QString shownText(const QString &text)
{
    // Example: "  a \n\t b  " becomes "a b". Leading blanks are dropped because blank only turns
    // true once out has text; trailing ones are dropped because the space is written only before
    // the next visible character.
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f') {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

// The PDF list report drawn page by page: the table of pdfListHtml with its
// header row on every page, each row kept whole on one page. Sizes are those
// of the HTML (CSS pixels, scaled to the device): the document's margin,
// the table's outset border, the spacing between cells, each cell's inset
// border and its padding; texts at 8 points, the header's bold and centred.
class ListPrinter
{
public:
    // m_px converts CSS pixels (96 per inch) into device units: at the 600 dpi of
    // writePdfListReport, one CSS pixel is 6.25 units. Fonts are rebuilt for the device so their
    // metrics match its resolution, and the wrap mode lets a word longer than its column break
    // anywhere.
    ListPrinter(const CCollectionDB &db, const Table &table, QPaintDevice *device, const QSizeF &page)
        : m_db(db), m_table(table), m_device(device), m_page(page), m_cols(listColumns(table)),
          m_px(device->logicalDpiY() / 96.0)
    {
        QFont base = QGuiApplication::font();
        base.setPointSizeF(8);
        m_font = QFont(base, device);
        QFont bold = base;
        bold.setBold(true);
        m_bold = QFont(bold, device);
        m_lineHeight = lineHeightOf(m_font);
        m_boldLineHeight = lineHeightOf(m_bold);
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // Reads every cell and decides the columns' widths and the rows' heights.
    // False when progress asked to stop.
    bool measure(const Progress &progress, int total)
    {
        // Two passes: the first reads every cell and collects each column's widest word and widest
        // one-line text, the second computes row heights at the widths placeColumns picks.
        const int n = int(m_cols.size());
        const QFontMetricsF fm(m_font, m_device);
        const QFontMetricsF bm(m_bold, m_device);
        QList<qreal> minWidth(n, 0), maxWidth(n, 0);
        m_header.resize(n);
        for (int k = 0; k < n; ++k) {
            m_header[k] = shownText(m_table.columns.at(m_cols.at(k)).header);
            widen(bm, m_header.at(k), &minWidth[k], &maxWidth[k]);
        }
        const qsizetype rows = m_table.rows.size();
        m_cells.resize(rows * n);
        m_natural.resize(rows * n);
        // Reading the cells is the first half of the measuring, breaking the
        // long ones into lines the second.
        for (qsizetype r = 0; r < rows; ++r) {
            // Checked every 256 rows. The first pass reports r/2 and the second (rows+r)/2, so
            // together they cover the first rows steps of the caller's total, leaving the second
            // half for drawing.
            if ((r % 256) == 0 && progress && !progress(int(r / 2), total))
                return false;
            const int row = m_table.rows.at(r);
            for (int k = 0; k < n; ++k) {
                Cell &cell = m_cells[r * n + k];
                const int field = m_table.columns.at(m_cols.at(k)).field;
                if (fieldIs(m_db, field, FT::Icon)) {
                    cell.image = thumbnailOf(row, field);
                    // Pictures take half their pixel size in CSS pixels, as in pdfListHtml: a
                    // picture 80 pixels wide takes 40 CSS pixels, 250 units at 600 dpi. A picture
                    // sets both limits, since it cannot shrink.
                    const qreal w = cell.image.width() / 2 * m_px;
                    minWidth[k] = qMax(minWidth[k], w);
                    maxWidth[k] = qMax(maxWidth[k], w);
                    continue;
                }
                cell.text = shownText(textOf(m_db, row, field));
                // The one-line width is kept so that later steps wrap only the cells that do not
                // fit their column.
                m_natural[r * n + k] = widen(fm, cell.text, &minWidth[k], &maxWidth[k]);
            }
        }
        // Widths come before heights because a row's height depends on how its cells wrap at those
        // widths.
        placeColumns(minWidth, maxWidth);
        m_rowHeight.resize(rows);
        for (qsizetype r = 0; r < rows; ++r) {
            if ((r % 256) == 0 && progress && !progress(int((rows + r) / 2), total))
                return false;
            // A row is at least one line tall, even when all its cells are empty.
            qreal h = m_lineHeight;
            for (int k = 0; k < n; ++k) {
                const Cell &cell = m_cells.at(r * n + k);
                if (!cell.image.isNull())
                    h = qMax(h, cell.image.height() / 2 * m_px);
                else if (m_natural.at(r * n + k) > m_width.at(k))
                    h = qMax(h, wrapped(cell.text, m_font, m_width.at(k)).height);
            }
            // Padding and cell border on both sides add 2 × (4 + 1) = 10 CSS pixels, 62.5 units at
            // 600 dpi.
            m_rowHeight[r] = h + 2 * (kPadding + kCellBorder) * m_px;
        }
        // The header is measured like a row, with the bold font and its header texts.
        m_headerHeight = m_boldLineHeight;
        for (int k = 0; k < n; ++k)
            if (bm.horizontalAdvance(m_header.at(k)) > m_width.at(k))
                m_headerHeight = qMax(m_headerHeight, wrapped(m_header.at(k), m_bold, m_width.at(k)).height);
        m_headerHeight += 2 * (kPadding + kCellBorder) * m_px;
        return true;
    }

    // The rows of each page (indexes into the table's rows).
    QList<QPair<int, int>> pages() const
    {
        // Fills each page greedily: a row that would cross the bottom starts a new page. The r >
        // first test gives every page at least one row, so a row taller than a page still gets
        // one. With no rows the result is the single range {0, 0}, a page with only the header.
        QList<QPair<int, int>> out;
        const qreal top = firstRowTop();
        // The bottom keeps room for the table's border, the spacing and the document margin below
        // the last row.
        const qreal bottom = m_page.height() - (kDocMargin + kTableBorder + kSpacing) * m_px;
        int first = 0;
        qreal y = top;
        for (int r = 0; r < m_rowHeight.size(); ++r) {
            if (r > first && y + m_rowHeight.at(r) > bottom) {
                out.append({first, r});
                first = r;
                y = top;
            }
            // Each row is followed by one cell spacing, as in the HTML table.
            y += m_rowHeight.at(r) + kSpacing * m_px;
        }
        out.append({first, int(m_rowHeight.size())});
        return out;
    }

    // Draws one page's part of the table.
    void drawPage(QPainter &p, int first, int last)
    {
        const int n = int(m_cols.size());
        const qreal margin = kDocMargin * m_px;
        const qreal spacing = kSpacing * m_px;
        const qreal inner = (kPadding + kCellBorder) * m_px;
        // Each page repeats the header at the same place; firstRowTop adds the header's height to
        // this same start.
        qreal y = margin + (kTableBorder + kSpacing) * m_px;
        // The header row.
        p.setFont(m_bold);
        for (int k = 0; k < n; ++k) {
            const QRectF box(m_left.at(k), y, m_width.at(k) + 2 * inner, m_headerHeight);
            drawCellBorder(p, box);
            // A header that fits on one line is centred as one line; a longer one is wrapped with
            // each line centred.
            const qreal w = QFontMetricsF(m_bold, m_device).horizontalAdvance(m_header.at(k));
            if (w <= m_width.at(k))
                drawLine(p, m_header.at(k), m_bold,
                         QPointF(box.left() + inner + (m_width.at(k) - w) / 2, box.top() + inner));
            else
                wrapped(m_header.at(k), m_bold, m_width.at(k))
                    .draw(p, QPointF(box.left() + inner, box.top() + inner), true);
        }
        y += m_headerHeight + spacing;
        p.setFont(m_font);
        for (int r = first; r < last; ++r) {
            const qreal h = m_rowHeight.at(r);
            for (int k = 0; k < n; ++k) {
                const QRectF box(m_left.at(k), y, m_width.at(k) + 2 * inner, h);
                drawCellBorder(p, box);
                const Cell &cell = m_cells.at(qsizetype(r) * n + k);
                const QPointF at(box.left() + inner, box.top() + inner);
                // Images are drawn at half their pixel size in CSS pixels, the size measure
                // reserved.
                if (!cell.image.isNull())
                    p.drawImage(QRectF(at, QSizeF(cell.image.width() / 2 * m_px, cell.image.height() / 2 * m_px)),
                                cell.image);
                else if (m_natural.at(qsizetype(r) * n + k) <= m_width.at(k))
                    drawLine(p, cell.text, m_font, at);
                else
                    wrapped(cell.text, m_font, m_width.at(k)).draw(p, at, false);
            }
            y += h + spacing;
        }
        // The table's own border around its part on this page.
        const QRectF frame(margin, margin, m_tableWidth, y + kTableBorder * m_px - margin);
        drawBorder(p, frame, kTableBorder * m_px, QColor(Qt::lightGray), QColor(Qt::darkGray));
    }

private:
    // Sizes in CSS pixels, matching the HTML table. Inside this class, kPadding is this number,
    // not the style text of the same name.
    static constexpr qreal kDocMargin = 4;
    static constexpr qreal kTableBorder = 1;
    static constexpr qreal kSpacing = 2;
    static constexpr qreal kCellBorder = 1;
    static constexpr qreal kPadding = 4;

    struct Cell {
        QString text;
        QImage image;
    };

    // A text broken into lines at a width.
    struct Wrapped {
        // Held by a shared pointer so that a Wrapped can be returned and copied, which a
        // QTextLayout itself cannot.
        std::shared_ptr<QTextLayout> layout;
        qreal height = 0;
        void draw(QPainter &p, const QPointF &at, bool centred) const
        {
            if (centred) {
                // Each line centred in the width the layout was made for.
                for (int i = 0; i < layout->lineCount(); ++i) {
                    QTextLine line = layout->lineAt(i);
                    // Each line moves right by half its unused width: in a 100-wide line holding
                    // 60 of text, the text starts at 20.
                    line.setPosition(QPointF((line.width() - line.naturalTextWidth()) / 2, line.position().y()));
                }
            }
            layout->draw(&p, at);
        }
    };

    Wrapped wrapped(const QString &text, const QFont &font, qreal width) const
    {
        // Lines are stacked at the running height. The result is at least one line of its font
        // tall, so an empty text still takes a line.
        Wrapped w;
        w.layout = std::make_shared<QTextLayout>(text, font, m_device);
        w.layout->setTextOption(m_option);
        w.layout->setCacheEnabled(true);
        w.layout->beginLayout();
        for (;;) {
            QTextLine line = w.layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, w.height));
            w.height += line.height();
        }
        w.layout->endLayout();
        w.height = qMax(w.height, font.bold() ? m_boldLineHeight : m_lineHeight);
        return w;
    }

    qreal lineHeightOf(const QFont &font) const
    {
        // The height of one line of "X" at a width wide enough never to wrap.
        QTextLayout layout(QStringLiteral("X"), font, m_device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        return line.height();
    }

    void drawLine(QPainter &p, const QString &text, const QFont &font, const QPointF &topLeft) const
    {
        if (text.isEmpty())
            return;
        // drawText places the baseline, so the ascent is added to the top.
        p.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font, m_device).ascent()), text);
    }

    // The natural width of text; widens the column's widths to hold it
    // (its widest word, and the whole text on one line).
    static qreal widen(const QFontMetricsF &fm, const QString &text, qreal *minWidth, qreal *maxWidth)
    {
        // An empty text has width 0 and widens nothing.
        if (text.isEmpty())
            return 0;
        const qreal whole = fm.horizontalAdvance(text);
        *maxWidth = qMax(*maxWidth, whole);
        if (whole > *minWidth) {
            // Only a text wider than the widest word so far can hold a wider word.
            qsizetype from = 0;
            while (from < text.size()) {
                // Words are split on single spaces; shownText has already made every run of blanks
                // one space. Empty pieces are skipped.
                qsizetype to = text.indexOf(QLatin1Char(' '), from);
                if (to < 0)
                    to = text.size();
                if (to > from)
                    *minWidth = qMax(*minWidth, fm.horizontalAdvance(text.mid(from, to - from)));
                from = to + 1;
            }
        }
        return whole;
    }

    // The columns share the page's width as the HTML table's do: each gets
    // its widest word, then the room left is handed out in equal shares,
    // round after round, to the columns that want more, up to each one's
    // widest text.
    void placeColumns(const QList<qreal> &minWidth, const QList<qreal> &maxWidth)
    {
        const int n = int(m_cols.size());
        // The fixed part holds the margin and table border on both sides, n + 1 spacings and each
        // column's padding and borders. For n = 3 that is 10 + 8 + 30 = 48 CSS pixels.
        const qreal inner = 2 * (kPadding + kCellBorder) * m_px;
        const qreal fixed = 2 * (kDocMargin + kTableBorder) * m_px + (n + 1) * kSpacing * m_px + n * inner;
        // When the widest words alone do not fit, left is zero or below; the loop then hands out
        // nothing and each column keeps its widest word's width.
        qreal left = m_page.width() - fixed;
        m_width = minWidth;
        for (int k = 0; k < n; ++k)
            left -= minWidth.at(k);
        for (qreal before = left; left > 0; before = left) {
            for (int k = 0; k < n; ++k) {
                // Each column takes an equal share of what is left among itself and the columns
                // after it, capped by what it still wants. Example: left 90, three columns still
                // wanting 10, 100 and 100 get 10, 40 and 40.
                const qreal w = qMin(maxWidth.at(k) - m_width.at(k), left / (n - k));
                m_width[k] += w;
                left -= w;
            }
            // Stops when a round hands out almost nothing, that is, when every column reached its
            // widest text.
            if (before - left < 1e-6)
                break;
        }
        m_left.resize(n);
        qreal x = (kDocMargin + kTableBorder + kSpacing) * m_px;
        for (int k = 0; k < n; ++k) {
            m_left[k] = x;
            x += m_width.at(k) + inner + kSpacing * m_px;
        }
        // The frame starts at the margin, so the table's width runs from there to the right border
        // after the last spacing.
        m_tableWidth = x + kTableBorder * m_px - kDocMargin * m_px;
    }

    qreal firstRowTop() const
    {
        return (kDocMargin + kTableBorder + kSpacing) * m_px + m_headerHeight + kSpacing * m_px;
    }

    // The store's thumbnail, or else the icon's own image, capped at 80 pixels like pdfListHtml's.
    // A null result leaves the cell empty, since its text is never set.
    QImage thumbnailOf(int row, int field) const
    {
        const ItemRec *item = row >= 0 && row < m_db.items.size() ? m_db.items.at(row).get() : nullptr;
        const IconValue *icon = item && field < item->values.size() ? item->values.at(field).iconPtr() : nullptr;
        if (!icon)
            return QImage();
        CStorage *store = m_db.storage();
        QImage image = store ? store->thumbnails()->thumbnailNow(*icon) : icon->icon;
        if (image.width() > 80 || image.height() > 80)
            image = image.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    void drawCellBorder(QPainter &p, const QRectF &box) const
    {
        // Dark above and left, light below and right: the inset look of the HTML cells.
        drawBorder(p, box, kCellBorder * m_px, QColor(Qt::darkGray), QColor(Qt::lightGray));
    }

    // A border of width w inside box: topLeft colours its top and left edge,
    // bottomRight the others.
    static void drawBorder(QPainter &p, const QRectF &box, qreal w, const QColor &topLeft, const QColor &bottomRight)
    {
        // Top and left strips run the full length; the bottom and right strips start w in, so the
        // top-right and bottom-left corners keep the first colour.
        p.fillRect(QRectF(box.left(), box.top(), box.width(), w), topLeft);
        p.fillRect(QRectF(box.left(), box.top(), w, box.height()), topLeft);
        p.fillRect(QRectF(box.left() + w, box.bottom() - w, box.width() - w, w), bottomRight);
        p.fillRect(QRectF(box.right() - w, box.top() + w, w, box.height() - w), bottomRight);
    }

    // Held by reference and pointer: the collection, the table and the device must outlive the
    // printer.
    const CCollectionDB &m_db;
    const Table &m_table;
    QPaintDevice *m_device;
    QSizeF m_page;
    QList<int> m_cols;
    qreal m_px;
    QFont m_font, m_bold;
    qreal m_lineHeight = 0, m_boldLineHeight = 0;
    QTextOption m_option;
    QStringList m_header;
    QList<Cell> m_cells; // row by row, the shown columns of each
    QList<qreal> m_natural; // each cell text's width on one line
    QList<qreal> m_width; // each column's text width
    QList<qreal> m_left; // each column's left edge
    qreal m_tableWidth = 0;
    QList<qreal> m_rowHeight; // each row's height, borders and padding included
    qreal m_headerHeight = 0;
};

} // namespace

bool writePdfListReport(const CCollectionDB &db, const Table &table, const QString &path, const Progress &progress,
                        QString *written)
{
    // A path without a suffix gains ".pdf": "list" gives "list.pdf", while "list.txt" stays as it
    // is.
    QString target = path;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".pdf");
    if (written)
        *written = target;

    // Every row is read once and drawn once: the progress counts both.
    const int rows = int(table.rows.size());
    // Reading and drawing each count rows steps; the last step is the final report after drawing.
    const int total = 2 * rows + 1;
    if (progress && !progress(0, total))
        return false;

    // Written under another name and put in place when complete.
    QSaveFile file(target);
    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting,
    // or destruction without commit, discards it.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool cancelled = false;
    {
        QPdfWriter writer(&file);
        // At 600 dots per inch one CSS pixel is 6.25 device units.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Tomeharbourage"));
        writer.setTitle(db.name);
        const QSizeF page(writer.width(), writer.height());
        // Writer, printer and painter live in this block, so they are finished before the file is
        // committed or cancelled.
        ListPrinter list(db, table, &writer, page);
        if (!list.measure(progress, total)) {
            file.cancelWriting();
            return false;
        }
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        const QList<QPair<int, int>> pages = list.pages();
        for (int p = 0; p < pages.size(); ++p) {
            // One report per page, counted from the first row of the page after the reading half.
            if (progress && !progress(rows + pages.at(p).first, total)) {
                cancelled = true;
                break;
            }
            // The writer starts with a page, so only the later pages need newPage.
            if (p > 0)
                writer.newPage();
            list.drawPage(painter, pages.at(p).first, pages.at(p).second);
        }
        painter.end();
    }
    if (cancelled) {
        file.cancelWriting();
        return false;
    }
    // The final report's answer is not checked; the file is committed either way.
    if (progress)
        progress(total, total);
    return file.commit();
}

// HTML collection -------------------------------------------------------------------

QString htmlIndexPage(const CCollectionDB &db, const Table &table)
{
    // Hidden and "thumb" columns are left out; unlike the PDF, a column's width does not matter
    // here.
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
         + QLatin1String("</head><head><style type=\"text/css\">") + kCrLf + kPadding + QLatin1String("</style>")
         + kCrLf + QLatin1String("</head>") + kCrLf + QLatin1String("<body>") + kCrLf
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

HtmlOutcome writeHtmlCollection(const CCollectionDB &db, const Table &table, const QString &tmpl, const QString &folder,
                                const Progress &progress)
{
    HtmlOutcome outcome;
    const QString items = folder + QStringLiteral("/items");
    const QString images = items + QStringLiteral("/images");
    // mkpath makes the folder, items and images at once, and the index is written first; if either
    // fails, no item page is written.
    if (!QDir().mkpath(images) || !writeTextFile(folder + QStringLiteral("/index.html"), htmlIndexPage(db, table))) {
        outcome.status = HtmlOutcome::CannotCreate;
        return outcome;
    }
    CStorage *storage = db.storage();
    const Preview::ImagePath imagePath = Preview::storeImagePath(db);
    Preview::ReportPage report;
    // Called by renderPage for each picture while the loop runs, and writes into images and
    // outcome through its reference captures. A copy keeps its source's file name; an existing
    // copy is neither overwritten nor counted. The address is relative to the items folder, where
    // the pages are: "my pic.jpg" becomes "images/my%20pic.jpg".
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
        // Asked every 64 rows; a cancel returns at once and leaves the files already written.
        if (progress && (i % 64) == 0 && !progress(i, total)) {
            outcome.status = HtmlOutcome::Cancelled;
            return outcome;
        }
        const int row = table.rows.at(i);
        // A row outside the items gets no page, so pages can end up below total.
        if (row < 0 || row >= db.items.size())
            continue;
        const QString page = Preview::renderPage(tmpl, db, db.items.at(row).get(), imagePath, report);
        // A page that cannot be written is only left uncounted; the status stays Written.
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
    // Truncate, so a shorter text fully replaces an older file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure, like an error that turns up only when the file is closed.
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

} // namespace Report
