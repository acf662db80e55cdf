#include "app/desktoprecent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace DesktopRecent {

namespace {

const QString kBookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString kMimeType = QStringLiteral("application/x-tomeharbourage");
const QString kAppName = QStringLiteral("Tomeharbourage");
const QString kExec = QStringLiteral("'tomeharbourage %u'");

// An ISO 8601 time in UTC with milliseconds; every timestamp the program writes uses this form.
QString stamp(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

void writeApplication(QXmlStreamWriter &w, const QDateTime &when, qint64 count)
{
    w.writeStartElement(QStringLiteral("bookmark:application"));
    w.writeAttribute(QStringLiteral("name"), kAppName);
    w.writeAttribute(QStringLiteral("exec"), kExec);
    w.writeAttribute(QStringLiteral("modified"), stamp(when));
    w.writeAttribute(QStringLiteral("count"), QString::number(count));
    w.writeEndElement();
}

// Nests info, metadata, an empty mime-type element and applications. The three end calls close
// applications, metadata and info, in that order.
void writeInfo(QXmlStreamWriter &w, const QDateTime &when, qint64 count)
{
    w.writeStartElement(QStringLiteral("info"));
    w.writeStartElement(QStringLiteral("metadata"));
    w.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    w.writeEmptyElement(QStringLiteral("mime:mime-type"));
    w.writeAttribute(QStringLiteral("type"), kMimeType);
    w.writeStartElement(QStringLiteral("bookmark:applications"));
    writeApplication(w, when, count);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

// A first use: added, modified and visited are the same moment, and the application count is 1.
void writeNewBookmark(QXmlStreamWriter &w, const QString &href, const QDateTime &when)
{
    w.writeStartElement(QStringLiteral("bookmark"));
    w.writeAttribute(QStringLiteral("href"), href);
    w.writeAttribute(QStringLiteral("added"), stamp(when));
    w.writeAttribute(QStringLiteral("modified"), stamp(when));
    w.writeAttribute(QStringLiteral("visited"), stamp(when));
    writeInfo(w, when, 1);
    w.writeEndElement();
}

// Reads the whole list once: true when it is well-formed with an xbel root.
bool readable(const QByteArray &bytes)
{
    // With namespace processing off, qualifiedName is the literal prefix:name. Only the first
    // element is checked, and it must be xbel; an empty or malformed list gives false.
    QXmlStreamReader r(bytes);
    r.setNamespaceProcessing(false);
    bool root = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && !root) {
            if (r.qualifiedName() != QLatin1String("xbel"))
                return false;
            root = true;
        }
    }
    return root && !r.hasError();
}

// Copies the list token by token, names with their prefixes as they are
// written (so every entry comes out as it went in), and puts the program's bookmark in.
QByteArray updated(const QByteArray &bytes, const QString &href, const QDateTime &when)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    QXmlStreamReader r(bytes);
    r.setNamespaceProcessing(false);
    // The root is at depth 1 and the bookmarks are at depth 2, so only direct children of the root
    // can be the file's bookmark.
    int depth = 0;
    bool inOurs = false; // inside the bookmark of the file
    bool found = false;
    bool applicationWritten = false;
    qint64 count = 0;
    while (!r.atEnd()) {
        r.readNext();
        // The writer emits its own XML declaration in place of the one it read.
        if (r.isStartDocument()) {
            w.writeStartDocument();
            continue;
        }
        if (r.isStartElement()) {
            ++depth;
            const QStringView name = r.qualifiedName();
            if (depth == 1) {
                // The root says which prefixes the program's elements use.
                w.writeStartElement(name.toString());
                QXmlStreamAttributes attributes = r.attributes();
                // Declares the bookmark and mime prefixes on the root when they are missing,
                // because the elements written later use them.
                if (!attributes.hasAttribute(QStringLiteral("xmlns:bookmark")))
                    attributes.append(QStringLiteral("xmlns:bookmark"), kBookmarkNs);
                if (!attributes.hasAttribute(QStringLiteral("xmlns:mime")))
                    attributes.append(QStringLiteral("xmlns:mime"), kMimeNs);
                w.writeAttributes(attributes);
                continue;
            }
            // A bookmark matches only when its href equals the file's URL string exactly.
            if (depth == 2 && name == QLatin1String("bookmark")
                && r.attributes().value(QStringLiteral("href")) == href) {
                inOurs = true;
                found = true;
                // Reset for each matching bookmark, so every one of them receives the program's
                // entry.
                applicationWritten = false;
                w.writeStartElement(name.toString());
                // Copies every attribute except modified and visited, which are then written
                // fresh; added keeps its first value.
                for (const QXmlStreamAttribute &a : r.attributes()) {
                    const QStringView n = a.qualifiedName();
                    if (n != QLatin1String("modified") && n != QLatin1String("visited"))
                        w.writeAttribute(a);
                }
                w.writeAttribute(QStringLiteral("modified"), stamp(when));
                w.writeAttribute(QStringLiteral("visited"), stamp(when));
                continue;
            }
            // Only the program's own entry, and only inside the matching bookmark. Entries of
            // other programs are copied unchanged.
            if (inOurs && name == QLatin1String("bookmark:application")
                && r.attributes().value(QStringLiteral("name")) == kAppName) {
                // The program's own entry is written anew, counted once more.
                count = r.attributes().value(QStringLiteral("count")).toLongLong();
                // skipCurrentElement consumes the element through its end tag, so the end-tag
                // branch never sees it. depth is lowered here instead.
                r.skipCurrentElement();
                --depth;
                continue;
            }
            w.writeStartElement(name.toString());
            w.writeAttributes(r.attributes());
            continue;
        }
        if (r.isEndElement()) {
            const QStringView name = r.qualifiedName();
            // The program's entry is placed last inside applications; for example, an old count of
            // 3 is written as 4.
            if (inOurs && name == QLatin1String("bookmark:applications") && !applicationWritten) {
                writeApplication(w, when, count + 1);
                applicationWritten = true;
            }
            // The bookmark closes without an applications element, so a whole info block carrying
            // the entry is added before the close.
            if (inOurs && depth == 2) {
                if (!applicationWritten)
                    writeInfo(w, when, count + 1);
                inOurs = false;
            }
            // The root is closing and no bookmark matched, so the new bookmark becomes the root's
            // last child.
            if (depth == 1 && !found)
                writeNewBookmark(w, href, when);
            // depth drops only after the checks above, so they see the depth of the element that
            // is closing.
            --depth;
            w.writeEndElement();
            continue;
        }
        // Text between the elements is only layout: the writer makes its own.
        if (r.isWhitespace())
            continue;
        // Comments, processing instructions, the DTD and text are copied unchanged.
        w.writeCurrentToken(r);
    }
    // An empty result signals an error; record reports it as Damaged and writes nothing.
    return r.hasError() ? QByteArray() : out;
}

QByteArray emptyList()
{
    // A root with both namespace declarations and no bookmarks; updated then adds the file's
    // bookmark before the root closes.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
                             "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                             "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n></xbel>\n");
}

} // namespace

QString defaultListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/recently-used.xbel");
}

Outcome record(const QString &file, const QString &listPath, const QDateTime &when)
{
    const QString href = QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded());
    QByteArray bytes;
    QFile in(listPath);
    // A missing list is not an error: the program starts a new list from emptyList.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return Outcome::Failed;
        bytes = in.readAll();
        in.close();
        // The list is checked before anything is written, so a list that cannot be read is left
        // exactly as it was.
        if (!readable(bytes))
            return Outcome::Damaged;
    } else {
        bytes = emptyList();
    }
    const QByteArray out = updated(bytes, href, when);
    if (out.isEmpty())
        return Outcome::Damaged;
    // Creates the list's folder when it is missing; if that fails, opening the save file fails and
    // gives Failed.
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place of the list only on commit. A
    // failed open, a short write or a failed commit therefore leaves the old list whole.
    QSaveFile save(listPath);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        return Outcome::Failed;
    return Outcome::Recorded;
}

} // namespace DesktopRecent
