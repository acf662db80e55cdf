/*
 * Builds HTML preview templates from the fields' preview settings and fills a template in with one
 * item's values. generatedTemplate lays out each section's fields in order as placeholders,
 * %%%VAR<key>,0%%% for a caption and %%%VAR<key>,1…%%% for a value, with image placeholders
 * carrying extra comma-separated parts. render splits a template on %%% and replaces each
 * placeholder that begins with a field's key by that item's escaped caption or value text. Given a
 * ReportPage, it gives pictures, ratings and text lists their report form. The remaining functions
 * read template lists and files and insert colours or a base address into a page's head.
 */
#include "output/previewtemplate.h"
#include "setup/shownvalues.h"
#include "app/translator.h"

#include "data/fieldtypes.h"
#include "data/storage.h"
#include "data/valuetext.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace Preview {

namespace {

// Templates are split on this marker, so the text between a pair of markers is a placeholder. A
// stray marker in literal text shifts every later pairing.
const QString kMarker = QStringLiteral("%%%");
const QString kCrLf = QStringLiteral("\r\n");

// The .thumbnail rules keep the large picture in each thumbnail's span hidden until the mouse is
// over it; picturesText writes that markup.
const char kHead[]
    = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
      "<style type=\"text/css\">\r\n"
      "body { font-family: Arial, Helvetica, sans-serif; font-size: 14px; color: #222222; }\r\n"
      "h2 { font-size: 24px; line-height: 20px; color: #111122; margin-left: 16px; }\r\n"
      ".ratingstyle { color: #337711; }\r\n"
      ".thumbnail { position: relative; z-index: 0; }\r\n"
      ".thumbnail:hover { background-color: transparent; z-index: 50; }\r\n"
      ".thumbnail span { position: fixed; top: 1%; left: 200px; background-color: #F0F0F0; padding: 5px; "
      "border: 1px dashed gray; visibility: hidden; color: black; text-decoration: none; }\r\n"
      ".thumbnail span img { border-width: 0; padding: 2px; }\r\n"
      ".thumbnail:hover span { visibility: visible; }\r\n"
      "</style></head><body>";

// "<b>", "<i>", "<u>" for the set flags, in this order, and their closing tags in reverse.
QString openTags(int flags)
{
    QString s;
    if (flags & Bold)
        s += QLatin1String("<b>");
    if (flags & Italic)
        s += QLatin1String("<i>");
    if (flags & Underline)
        s += QLatin1String("<u>");
    return s;
}

// Closes in the reverse order of openTags, so the tags nest. Bold with Underline gives "<b><u>" …
// "</u></b>".
QString closeTags(int flags)
{
    QString s;
    if (flags & Underline)
        s += QLatin1String("</u>");
    if (flags & Italic)
        s += QLatin1String("</i>");
    if (flags & Bold)
        s += QLatin1String("</b>");
    return s;
}

// A key as the template names it: "%" and "," (which end a placeholder and
// its parts) are written as %25 and %2C, so that a key read from a file
// cannot end a placeholder and put its own markup into the page.
QString templateKey(const QString &key)
{
    // Keys with neither character are used as they are. "%" is replaced first; doing "," first
    // would turn its "%2C" into "%252C". For example, "a,b" becomes "a%2Cb".
    if (!key.contains(QLatin1Char('%')) && !key.contains(QLatin1Char(',')))
        return key;
    QString s = key;
    s.replace(QLatin1Char('%'), QLatin1String("%25"));
    s.replace(QLatin1Char(','), QLatin1String("%2C"));
    return s;
}

// A visible caption and value for key "title" outside the header give "%%%VARtitle,0%%%:
// %%%VARtitle,1%%%<br />\r\n". In the header the same text is wrapped in the h2 and ends with
// "</h2>".
QString fieldEntry(const FieldDef &f, bool header)
{
    const int captionFlags = f.previewStyle & 0xFF;
    const int valueFlags = (f.previewStyle >> 8) & 0xFF;
    const QString title = QStringLiteral("<h2 class=\"title\">");
    QString s;
    bool written = false;
    if (!(captionFlags & Hidden)) {
        if (header)
            s += title;
        s += openTags(captionFlags) + kMarker + QLatin1String("VAR") + templateKey(f.key) + QLatin1String(",0")
             + kMarker + (f.type == FT::Rating ? QLatin1String(":  ") : QLatin1String(": ")) + closeTags(captionFlags);
        written = true;
    }
    if (!(valueFlags & Hidden)) {
        if (header && !written)
            s += title;
        s += openTags(valueFlags);
        // These parts split into seven: key, 1, 1, max width 200, max height 200, an empty prefix
        // and a "<br /><br />" suffix. picturesText reads them by those positions.
        if (f.type == FT::ImageList || f.type == FT::SingleImage)
            s += kMarker + QLatin1String("VAR") + templateKey(f.key) + QLatin1String(",1,1,200,200,,<br /><br />")
                 + kMarker + kCrLf;
        else if (f.type == FT::Rating)
            s += QLatin1String("<span class=\"ratingstyle\">") + kMarker + QLatin1String("VAR") + templateKey(f.key)
                 + QLatin1String(",1") + kMarker + QLatin1String("</span>");
        else
            s += kMarker + QLatin1String("VAR") + templateKey(f.key) + QLatin1String(",1") + kMarker;
        s += closeTags(valueFlags);
        written = true;
    }
    // When caption and value are both hidden, the field adds nothing, not even a line break.
    if (written)
        s += header ? QLatin1String("</h2>") + kCrLf : QLatin1String("<br />") + kCrLf;
    return s;
}

QString fileUrl(const QString &path)
{
    // The encoded file URL is then escaped so that it can sit inside a src attribute.
    return htmlEscaped(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

QString imgElement(const QString &maxWidth, const QString &maxHeight, const QString &url)
{
    return QLatin1String("<img style=\"max-width: ") + maxWidth + QLatin1String("px; max-height: ") + maxHeight
           + QLatin1String("px;\" src=\"") + url + QLatin1String("\" />");
}

// The pictures' elements; address gives the address a page uses for picture
// n (escaped for an attribute), empty when it has none.
QString picturesText(const QList<qint32> &numbers, const QStringList &p, bool thumbnails,
                     const std::function<QString(qint32)> &address)
{
    // Exactly seven parts are required. A prefix or suffix containing a comma adds parts and
    // leaves the pictures out.
    if (p.size() != 7 || !address)
        return QString();
    const QString &w = p.at(3), &h = p.at(4);
    QString out;
    for (qint32 n : numbers) {
        // Numbers of zero or less, and numbers with no address, are skipped.
        if (n <= 0)
            continue;
        const QString url = address(n);
        if (url.isEmpty())
            continue;
        if (thumbnails) {
            // The prefix is written both before the div and inside it. The span holds a larger
            // copy, limited to 550×350, which the head's CSS shows on hover.
            out += p.at(5) + QLatin1String("<div class=\"thumbnail\">") + p.at(5)
                   + QLatin1String("<span><img style=\"max-width: 550px; max-height: 350px;\" src=\"") + url
                   + QLatin1String("\" /></span>") + imgElement(w, h, url) + QLatin1String("</div>") + p.at(6);
        } else {
            out += p.at(5) + imgElement(w, h, url) + p.at(6);
        }
    }
    return out;
}

QString imagesText(const QList<qint32> &numbers, const QStringList &p, bool thumbnails, const ImagePath &imagePath)
{
    if (!imagePath)
        return QString();
    return picturesText(numbers, p, thumbnails, [&](qint32 n) {
        const QString path = imagePath(n);
        return path.isEmpty() ? QString() : fileUrl(path);
    });
}

// The text a placeholder stands for; holds false in *handled when the part
// stays as it is.
QString placeholderText(const QString &part, const CCollectionDB &db, const ItemRec &item, int field,
                        const ImagePath &imagePath, const ReportPage *report, bool *handled)
{
    // Empty parts are kept so that positions stay fixed, such as the empty prefix at index 5 of a
    // generated image placeholder.
    const QStringList p = part.split(QLatin1Char(','), Qt::KeepEmptyParts);
    *handled = false;
    if (p.size() < 2)
        return QString();
    // The second part must be exactly "0" or "1". Anything else leaves the part unhandled, and
    // render writes it escaped.
    const bool caption = p.at(1) == QLatin1String("0");
    const bool value = p.at(1) == QLatin1String("1");
    if (!caption && !value)
        return QString();
    *handled = true;
    const FieldDef &f = db.fields.at(field);
    const FieldValue v = item.values.value(field);
    // Report pages change only value placeholders of pictures, ratings and text lists. Captions
    // and other types fall through to the normal handling below.
    if (report && !caption) {
        switch (f.type) {
        case FT::SingleImage:
        case FT::Icon: {
            // An icon's picture number comes from its imageNo, a single image's from the value
            // itself.
            const qint32 n = f.type == FT::Icon ? v.icon().imageNo : v.toInt();
            const QString address = n > 0 && report->picture ? report->picture(n) : QString();
            if (p.size() != 7 || address.isEmpty())
                return QString();
            return p.at(5) + QLatin1String("<img style=\"max-width: ") + p.at(3) + QLatin1String("px; max-height: ")
                   + p.at(4) + QLatin1String("px;\" src=\"") + htmlEscaped(address) + QLatin1String("\">") + p.at(6);
        }
        case FT::ImageList:
            // The pictures beside the pages, so the folder can go anywhere.
            if (!report->picture)
                return QString();
            return picturesText(v.intList(), p, true, [&](qint32 n) { return htmlEscaped(report->picture(n)); });
        case FT::Rating:
            // The rating becomes that many star entities, clamped between 0 and kMaxRatingStars,
            // so a negative value shows none.
            return QStringLiteral("&#9733;").repeated(qBound(0, int(v.toInt()), kMaxRatingStars));
        case FT::TextList:
            // List entries are joined with "; ", and runs of whitespace collapse to single spaces.
            return htmlEscaped(v.textList().join(QStringLiteral("; ")).simplified());
        default:
            break;
        }
    }
    switch (f.type) {
    case FT::ImageList:
        // Only image lists show a caption. Single images and icons give an empty one.
        if (caption)
            return htmlEscaped(thTr(f.caption));
        return imagesText(v.intList(), p, true, imagePath);
    case FT::SingleImage:
        return caption ? QString() : imagesText({v.toInt()}, p, false, imagePath);
    case FT::Icon:
        return caption ? QString() : imagesText({v.icon().imageNo}, p, false, imagePath);
    default:
        // Every other type shows the translated caption or the shown value text, always
        // HTML-escaped.
        return htmlEscaped(caption ? thTr(f.caption) : shownTemplateValueText(db, field, v));
    }
}

} // namespace

QString templateArea(const QList<FieldDef> &fields, int section, bool header)
{
    QString s;
    // Orders are scanned from 0 to kLastOrder, and each one goes through all fields in structure
    // order. A field whose order lies outside that range never appears, and equal orders keep
    // structure order.
    for (int order = 0; order <= kLastOrder; ++order) {
        for (const FieldDef &f : fields) {
            if (f.previewOrder != order || f.previewSection != section || f.type == FT::Icon)
                continue;
            s += fieldEntry(f, header);
        }
    }
    return s;
}

QString generatedTemplate(const QList<FieldDef> &fields)
{
    QString s = QString::fromLatin1(kHead);
    // The header row has two cells: Header fields on the left and HeaderRight fields on the right.
    s += QLatin1String("<table width=\"100%\"><tr><td>") + templateArea(fields, Header, true)
         + QLatin1String("</td><td align=\"right\">") + templateArea(fields, HeaderRight, true)
         + QLatin1String("</td></tr></table>") + kCrLf;
    // The body has three top-aligned columns (Left, Center at 33%, Right) above a Bottom row
    // spanning all three.
    s += QLatin1String("<hr><table width=\"100%\" cellspacing=\"7\"><tr valign=\"top\"><td>") + kCrLf
         + templateArea(fields, Left, false) + QLatin1String("</td><td width=\"33%\">") + kCrLf
         + templateArea(fields, Center, false) + QLatin1String("</td><td align=\"right\">") + kCrLf
         + templateArea(fields, Right, false) + QLatin1String("</td></tr><tr><td colspan=\"3\">") + kCrLf
         + templateArea(fields, Bottom, false) + QLatin1String("</td></tr></table></body></html>") + kCrLf;
    return s;
}

ImagePath storeImagePath(const CCollectionDB &db)
{
    CStorage *storage = db.storage();
    if (!storage || storage->imageFolder().isEmpty())
        return ImagePath();
    // The storage pointer is captured as it is, so the returned function is only usable while that
    // storage exists. Without storage or an image folder, the empty function makes imagesText give
    // no pictures.
    return [storage](qint32 n) { return storage->imageFileName(quint32(n)); };
}

namespace {

QString render(const QString &tmpl, const CCollectionDB &db, const ItemRec *item, const ImagePath &imagePath,
               const ReportPage *report)
{
    if (!item)
        return QString();
    QStringList keys;
    // Keys are built once per page, in field order. A placeholder goes to the first field whose
    // VAR key is a prefix of it.
    keys.reserve(db.fields.size());
    for (const FieldDef &f : db.fields)
        keys.append(QLatin1String("VAR") + templateKey(f.key));
    const QStringList parts = tmpl.split(kMarker, Qt::KeepEmptyParts);
    QString out;
    out.reserve(tmpl.size() + 1024);
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // "a%%%VARx,1%%%b" splits into ["a", "VARx,1", "b"]. Even parts are literal text and odd
        // parts are placeholders.
        if (i % 2 == 0) {
            out += part;
            continue;
        }
        int field = -1;
        for (int k = 0; k < keys.size(); ++k) {
            if (part.startsWith(keys.at(k))) {
                field = k;
                break;
            }
        }
        // A placeholder that names no field is written back raw, without its surrounding markers.
        if (field < 0) {
            out += part;
            continue;
        }
        bool handled = false;
        const QString text = placeholderText(part, db, *item, field, imagePath, report, &handled);
        // A field's placeholder that says nothing shows as text, never as markup.
        out += handled ? text : htmlEscaped(part);
    }
    return out;
}

} // namespace

QString renderPage(const QString &tmpl, const CCollectionDB &db, const ItemRec *item, const ImagePath &imagePath)
{
    return render(tmpl, db, item, imagePath, nullptr);
}

// The report form gives picture addresses through report.picture instead of local file URLs.
QString renderPage(const QString &tmpl, const CCollectionDB &db, const ItemRec *item, const ImagePath &imagePath,
                   const ReportPage &report)
{
    return render(tmpl, db, item, imagePath, &report);
}

QString welcomePage(const QString &welcomeText)
{
    // The welcome text is escaped, so it always shows as plain text.
    return QLatin1String("<html><body><h3>") + htmlEscaped(welcomeText) + QLatin1String("</h3></body></html>");
}

QList<TemplateEntry> readTemplateList(const QString &folder, const QString &listFileName)
{
    // Each line is "menu text,subfolder,file". Lines with any other number of commas are skipped.
    // The parts are joined without separators, so folder and subfolder must end with their own. A
    // list file that cannot be opened gives an empty list.
    QList<TemplateEntry> list;
    QFile file(folder + listFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return list;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() != 3)
            continue;
        TemplateEntry e;
        e.menuText = parts.at(0);
        e.filePath = folder + parts.at(1) + parts.at(2);
        // The base is the template's own subfolder, so relative links and pictures in it resolve
        // there.
        e.baseUrl = QUrl::fromLocalFile(folder + parts.at(1));
        list.append(e);
    }
    return list;
}

bool readTemplateFile(const QString &path, QString *text)
{
    // Returns false only when the file cannot be opened. Text mode turns CRLF line ends into \n.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    *text = in.readAll();
    return true;
}

namespace {

// Puts text at the start of the page's head (or of the page).
QString intoHead(const QString &html, const QString &text)
{
    // The pattern needs whitespace or ">" right after "head", so it matches "<head>" and "<head
    // lang=…>" but not "<header>". The text goes right after the first <head> tag, else after
    // <html>, else in front of the whole page.
    static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression htmlTag(QStringLiteral("<html(\\s[^>]*)?>"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression *re : {&head, &htmlTag}) {
        const QRegularExpressionMatch m = re->match(html);
        if (m.hasMatch()) {
            QString out = html;
            out.insert(m.capturedEnd(), text);
            return out;
        }
    }
    return text + html;
}

} // namespace

QString withPageColours(const QString &html, const PageColours &c)
{
    // QColor::name() gives "#rrggbb" values for the custom properties. The page background is set
    // to the ground colour as well.
    const QString style = QStringLiteral(
                              "<style type=\"text/css\">:root { --th-ground: %1; --th-text: %2; --th-accent: %3; "
                              "--th-soft: %4; --th-line: %5; } html, body { background: %1; }</style>")
                              .arg(c.ground.name(), c.text.name(), c.accent.name(), c.soft.name(), c.line.name());
    return intoHead(html, style);
}

QString withBase(const QString &html, const QUrl &base)
{
    static const QRegularExpression own(QStringLiteral("<base[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    // An empty base, or a page that already has its own base element, leaves the page unchanged.
    if (base.isEmpty() || own.match(html).hasMatch())
        return html;
    return intoHead(html,
                    QStringLiteral("<base href=\"%1\">").arg(QString::fromUtf8(base.toEncoded()).toHtmlEscaped()));
}

} // namespace Preview
