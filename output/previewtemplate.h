#pragma once

#include "data/collectiondb.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// The item preview's pages as text: the template generated from the
// collection's preview layout, the list of template files, and the rendering
// of "%%%VAR" placeholders for one item. No widget and no web engine here.
//
// Every caption and value is HTML-escaped as it goes into the page, and a
// picture goes in as an escaped file: address; the template's own text stays
// as written.
namespace Preview {

// Page sections of a field (FieldDef::previewSection).
enum Section { Center = 0, Right = 1, Bottom = 2, Left = 3, Header = 4, HeaderRight = 5 };
constexpr int kSections = 6;

// Style flags, one byte each for the caption (low byte of previewStyle) and
// the value (next byte).
enum StyleFlag { Hidden = 0x01, Underline = 0x20, Italic = 0x40, Bold = 0x80 };

// Fields with orders 0 to this are placed; a fresh field has this order.
constexpr int kLastOrder = 100;

// The text one section contributes to the generated template; in header mode
// each field is a title.
QString templateArea(const QList<FieldDef> &fields, int section, bool header);

// The whole generated template: head and styles, the title row (Header,
// Header R), three columns under a rule (Left, Center, Right) and a
// full-width Bottom row.
QString generatedTemplate(const QList<FieldDef> &fields);

// Where picture number n of the collection is; empty when it has none.
using ImagePath = std::function<QString(qint32 imageNo)>;
// The collection's image store's file names (empty without a store).
ImagePath storeImagePath(const CCollectionDB &db);

// The template filled in for the item: placeholders "%%%VAR" + key + ",0%%%"
// give the field's caption, ",1%%%" its value; pictures take four more
// parameters (",1,1,maxWidth,maxHeight,before,after%%%"). A part that names
// no field, or has fewer than two pieces, stays as it is (without its
// markers). Null item: an empty page.
QString renderPage(const QString &tmpl, const CCollectionDB &db, const ItemRec *item, const ImagePath &imagePath);

// How the pages of the browsable HTML report differ from the preview's: every
// picture (a list's, a single one, an icon) is placed by `picture` (which
// copies it beside the pages and returns the address the page uses, empty for
// none), so the report's folder holds all it shows; a rating is
// a row of "&#9733;" entities, a Text List's entries are joined with "; " and
// simplified.
struct ReportPage {
    std::function<QString(qint32 imageNo)> picture;
};
QString renderPage(const QString &tmpl, const CCollectionDB &db, const ItemRec *item, const ImagePath &imagePath,
                   const ReportPage &report);

// The page shown while there is no item: the welcome text as a title.
QString welcomePage(const QString &welcomeText);

// One entry of "templates.cfg": its menu text, its file and the address of its
// folder, against which the page's relative links resolve.
struct TemplateEntry {
    QString menuText;
    QString filePath;
    QUrl baseUrl;
};

// The entries of the list file in folder (which ends in "/"): lines of
// "Menu text,sub-folder/,file"; lines without exactly three parts are
// skipped. A missing file gives none.
QList<TemplateEntry> readTemplateList(const QString &folder, const QString &listFileName);

// The whole text of a template file; false when it cannot be read.
bool readTemplateFile(const QString &path, QString *text);

// The colours of the page in the current colour scheme. Templates read them
// as the CSS variables --th-ground, --th-text, --th-accent, --th-soft and
// --th-line, with fallbacks of their own.
struct PageColours {
    QColor ground = QColor(0xff, 0xff, 0xff);
    QColor text = QColor(0x22, 0x22, 0x22);
    QColor accent = QColor(0x33, 0x55, 0x77);
    QColor soft = QColor(0xee, 0xf2, 0xf6);
    QColor line = QColor(0xcc, 0xcc, 0xcc);
};
// The page with a style block of the colours put first into its head (after
// the opening head or html tag, else at the start), so that the template's own
// rules still win.
QString withPageColours(const QString &html, const PageColours &colours);
// The page with a <base> naming base, unless it names its own.
QString withBase(const QString &html, const QUrl &base);

} // namespace Preview
