#include "lookup/htmltree.h"

#include <gumbo.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <csetjmp>
#include <cstdlib>

namespace {

bool isBlock(const QString &tag)
{
    static const QSet<QString> blocks{
        QStringLiteral("address"),  QStringLiteral("article"), QStringLiteral("aside"),   QStringLiteral("blockquote"),
        QStringLiteral("dd"),       QStringLiteral("div"),     QStringLiteral("dl"),      QStringLiteral("dt"),
        QStringLiteral("fieldset"), QStringLiteral("figure"),  QStringLiteral("footer"),  QStringLiteral("form"),
        QStringLiteral("h1"),       QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),       QStringLiteral("h6"),      QStringLiteral("header"),  QStringLiteral("hr"),
        QStringLiteral("li"),       QStringLiteral("main"),    QStringLiteral("nav"),     QStringLiteral("ol"),
        QStringLiteral("p"),        QStringLiteral("pre"),     QStringLiteral("section"), QStringLiteral("table"),
        QStringLiteral("tr"),       QStringLiteral("ul"),      QStringLiteral("body"),    QStringLiteral("html")};
    return blocks.contains(tag);
}

QString tagName(const GumboElement &e)
{
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(e.tag));
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, int(piece.length)).toLower();
}

// Elements that never hold others (void), or whose end tag may be left out
// and that close themselves when a sibling starts: neither deepens a page.
bool keepsDepth(const QByteArray &name)
{
    static const QSet<QByteArray> names{
        "area",  "base",  "br",       "col", "embed", "hr", "img",    "input",    "link", "meta",    "param", "source",
        "track", "wbr",   "p",        "li",  "dt",    "dd", "option", "optgroup", "tr",   "td",      "th",    "tbody",
        "thead", "tfoot", "colgroup", "rb",  "rt",    "rp", "html",   "head",     "body", "!doctype"};
    return names.contains(name);
}

// Elements whose content is text up to their end tag.
bool holdsRawText(const QByteArray &name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp"
           || name == "noscript" || name == "iframe" || name == "noembed" || name == "noframes" || name == "plaintext";
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || c == ':' || c == '!';
}

} // namespace

QByteArray HtmlTree::boundedNesting(const QByteArray &html, int maxDepth)
{
    const qsizetype n = html.size();
    const char *b = html.constData();
    // The open elements that deepen the page, innermost last, and the place
    // of the outermost <svg> or <math> among them (-1: none is open).
    std::vector<QByteArray> open;
    qsizetype foreignFrom = -1;
    qsizetype i = 0;
    while (i < n) {
        if (b[i] != '<') {
            ++i;
            continue;
        }
        if (html.mid(i, 4) == "<!--") {
            const qsizetype end = html.indexOf("-->", i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const bool closing = i + 1 < n && b[i + 1] == '/';
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < n && isNameChar(b[j]))
            ++j;
        if (j == nameStart) {
            ++i;
            continue;
        }
        const QByteArray name = html.mid(nameStart, j - nameStart).toLower();
        const qsizetype close = html.indexOf('>', j);
        const qsizetype after = close < 0 ? n : close + 1;
        if (closing) {
            // Only an end tag of an open element closes anything: the parser
            // ignores the others.
            for (qsizetype k = qsizetype(open.size()) - 1; k >= 0; --k) {
                if (open.at(size_t(k)) == name) {
                    open.resize(size_t(k));
                    if (foreignFrom >= k)
                        foreignFrom = -1;
                    break;
                }
            }
            i = after;
            continue;
        }
        const bool selfClosing = close > 0 && b[close - 1] == '/';
        const bool foreign = foreignFrom >= 0 || name == "svg" || name == "math";
        if (!foreign && holdsRawText(name)) {
            qsizetype end = html.indexOf("</", after);
            while (end >= 0
                   && (end + 2 + name.size() > n || qstrnicmp(b + end + 2, name.constData(), size_t(name.size())) != 0))
                end = html.indexOf("</", end + 2);
            i = end < 0 ? n : end;
            continue;
        }
        // In SVG and MathML every element nests unless "/>" closes it; in
        // HTML "/>" closes nothing, and only the elements that never hold
        // others or close themselves at a sibling keep the depth.
        const bool deepens = foreign ? !selfClosing : !keepsDepth(name);
        if (deepens) {
            if (qsizetype(open.size()) >= maxDepth)
                return html.left(i);
            if (foreignFrom < 0 && foreign)
                foreignFrom = qsizetype(open.size());
            open.push_back(name);
        }
        i = after;
    }
    return html;
}

QByteArray HtmlTree::utf8Page(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression headerCharset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_:.+-]+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression metaCharset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.+-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString name = headerCharset.match(QString::fromLatin1(contentType)).captured(1);
    if (name.isEmpty() && !contentType.toLower().contains("json"))
        name = metaCharset.match(QString::fromLatin1(body.left(1024))).captured(1);
    name = name.toLower();
    if (name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return body;
    // Pages that declare Latin-1 are read as Windows-1252, as browsers do.
    if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1") || name == QLatin1String("us-ascii")
        || name == QLatin1String("ascii")) {
        QStringDecoder windows("windows-1252");
        if (windows.isValid())
            return QString(windows.decode(body)).toUtf8();
        return QString::fromLatin1(body).toUtf8();
    }
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        return body;
    return QString(decoder.decode(body)).toUtf8();
}

QString HtmlNode::attribute(const QString &name) const
{
    for (const auto &a : attributes)
        if (a.first == name)
            return a.second;
    return QString();
}

void HtmlNode::collectText(QString &out) const
{
    // An explicit stack: each entry is an element and the next of its
    // content entries; a finished block element ends with a line break.
    auto blockBreak = [&out]() {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out += QLatin1Char('\n');
    };
    std::vector<std::pair<const HtmlNode *, qsizetype>> stack;
    auto enter = [&](const HtmlNode *e) {
        if (e->tag == QLatin1String("script") || e->tag == QLatin1String("style")
            || e->tag == QLatin1String("template"))
            return;
        if (e->tag == QLatin1String("br")) {
            out += QLatin1Char('\n');
            return;
        }
        if (isBlock(e->tag))
            blockBreak();
        stack.emplace_back(e, 0);
    };
    enter(this);
    while (!stack.empty()) {
        auto &[e, next] = stack.back();
        if (next >= e->content.size()) {
            if (isBlock(e->tag))
                blockBreak();
            stack.pop_back();
            continue;
        }
        const auto &c = e->content.at(next++);
        if (c.first)
            enter(c.first);
        else
            out += c.second;
    }
}

QString HtmlNode::plainText() const
{
    QString out;
    for (const auto &c : content) {
        if (c.first)
            c.first->collectText(out);
        else
            out += c.second;
    }
    return out.trimmed();
}

namespace {

// The memory of one parse: small blocks are cut from large chunks and given
// back all at once; large ones (growing buffers) are held one by one and
// given back when gumbo lets go of them. Past the memory or the time limit
// the allocator leaves the parse for good (longjmp back to parseBounded):
// gumbo keeps nothing outside this memory, so dropping it ends the parse.
class ParseMemory
{
public:
    ParseMemory(qint64 limit, int timeLimitMs) : m_limit(limit), m_deadline(timeLimitMs) {}
    ~ParseMemory()
    {
        for (char *c : m_chunks)
            std::free(c);
        while (m_large) {
            Large *next = m_large->next;
            std::free(m_large);
            m_large = next;
        }
    }
    ParseMemory(const ParseMemory &) = delete;
    ParseMemory &operator=(const ParseMemory &) = delete;

    enum Stop { Running, OutOfMemory, OutOfTime };
    Stop stop = Running;
    std::jmp_buf escape;

    static void *allocate(void *self, size_t size) { return static_cast<ParseMemory *>(self)->take(size); }
    static void release(void *self, void *p) { static_cast<ParseMemory *>(self)->giveBack(p); }

private:
    // Every block starts with a header: null for a small one, else its entry
    // in the list of large ones.
    struct Large {
        Large *prev;
        Large *next;
        size_t size;
        size_t pad;
    };
    static constexpr size_t kHeader = sizeof(Large);
    static constexpr size_t kChunk = 1024 * 1024;
    static constexpr size_t kSmall = 4096;

    void leave(Stop why)
    {
        stop = why;
        std::longjmp(escape, 1);
    }

    void *take(size_t size)
    {
        if ((++m_calls & 1023) == 0 && m_deadline.hasExpired())
            leave(OutOfTime);
        const size_t need = ((size + 15) & ~size_t(15)) + 16;
        if (need + kHeader > kSmall) {
            if (m_used + qint64(need + kHeader) > m_limit)
                leave(OutOfMemory);
            auto *l = static_cast<Large *>(std::malloc(need + kHeader));
            if (!l)
                leave(OutOfMemory);
            m_used += qint64(need + kHeader);
            l->prev = nullptr;
            l->next = m_large;
            l->size = need + kHeader;
            if (m_large)
                m_large->prev = l;
            m_large = l;
            return reinterpret_cast<char *>(l) + kHeader;
        }
        if (m_chunks.empty() || m_free + need > kChunk) {
            if (m_used + qint64(kChunk) > m_limit)
                leave(OutOfMemory);
            char *c = static_cast<char *>(std::malloc(kChunk));
            if (!c)
                leave(OutOfMemory);
            m_used += qint64(kChunk);
            m_chunks.push_back(c);
            m_free = 0;
        }
        char *p = m_chunks.back() + m_free;
        m_free += need;
        *reinterpret_cast<Large **>(p) = nullptr;
        return p + 16;
    }

    void giveBack(void *p)
    {
        if (!p)
            return;
        char *c = static_cast<char *>(p);
        // A small block's header is 16 bytes before it and holds null.
        if (*reinterpret_cast<Large **>(c - 16) == nullptr)
            return;
        auto *l = reinterpret_cast<Large *>(c - kHeader);
        if (l->prev)
            l->prev->next = l->next;
        else
            m_large = l->next;
        if (l->next)
            l->next->prev = l->prev;
        m_used -= qint64(l->size);
        std::free(l);
    }

    qint64 m_limit;
    qint64 m_used = 0;
    QDeadlineTimer m_deadline;
    unsigned m_calls = 0;
    std::vector<char *> m_chunks;
    size_t m_free = 0;
    Large *m_large = nullptr;
};

// gumbo's parse in memory, or null when a limit stopped it. Nothing with a
// destructor lives in this frame or in the frames the longjmp leaves.
GumboOutput *parseBounded(ParseMemory *memory, const char *bytes, size_t size)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseMemory::allocate;
    options.deallocator = &ParseMemory::release;
    options.userdata = memory;
    options.max_errors = 0; // no error records (each would copy the open elements)
    options.stop_on_first_error = false;
    if (setjmp(memory->escape) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, bytes, size);
}

// How deep gumbo's element tree goes below node, without recursion.
int treeDepth(const GumboNode *node)
{
    int deepest = 0;
    std::vector<std::pair<const GumboNode *, int>> stack{{node, 1}};
    while (!stack.empty()) {
        const auto [g, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (g->type != GUMBO_NODE_ELEMENT && g->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboVector &kids = g->v.element.children;
        for (unsigned i = 0; i < kids.length; ++i)
            stack.emplace_back(static_cast<const GumboNode *>(kids.data[i]), depth + 1);
    }
    return deepest;
}

} // namespace

HtmlTree::HtmlTree(const QByteArray &html, int timeLimitMs)
{
    const QByteArray bounded = boundedNesting(html);
    // The tree's memory goes when this ends: gumbo's own way of freeing its
    // tree walks it by recursion, which a deep tree would overflow.
    ParseMemory memory(kMemoryLimit, timeLimitMs);
    GumboOutput *output = parseBounded(&memory, bounded.constData(), size_t(bounded.size()));
    if (!output) {
        m_error = memory.stop == ParseMemory::OutOfTime
                      ? QStringLiteral("the page takes longer than %1 seconds to read").arg((timeLimitMs + 999) / 1000)
                      : QStringLiteral("the page needs more than %1 MB to read").arg(kMemoryLimit / (1024 * 1024));
        return;
    }
    // Every element HTML nests counts, however the page wrote it.
    if (output->root && treeDepth(output->root) > kMaxTreeDepth) {
        m_error = QStringLiteral("the page is nested deeper than %1 elements").arg(kMaxTreeDepth);
        return;
    }
    // Copies gumbo's element tree; an explicit stack for deep pages.
    std::vector<std::pair<const GumboNode *, HtmlNode *>> stack;
    if (output->root && output->root->type == GUMBO_NODE_ELEMENT)
        stack.emplace_back(output->root, nullptr);
    while (!stack.empty()) {
        const auto [g, parent] = stack.back();
        stack.pop_back();
        auto node = std::make_unique<HtmlNode>();
        HtmlNode *n = node.get();
        m_nodes.push_back(std::move(node));
        const GumboElement &e = g->v.element;
        n->tag = tagName(e);
        n->parent = parent;
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
            n->attributes.append({QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value)});
        }
        if (parent) {
            parent->children.append(n);
            parent->content.append({n, QString()});
        } else {
            m_root = n;
        }
        // The children go on the stack in reverse, so that elements and text
        // runs come off it in page order (pre-order): each text run is
        // appended to its owner as soon as it reaches the top.
        QList<const GumboNode *> kids;
        for (unsigned i = 0; i < e.children.length; ++i)
            kids.append(static_cast<const GumboNode *>(e.children.data[i]));
        for (int i = int(kids.size()) - 1; i >= 0; --i) {
            const GumboNode *k = kids.at(i);
            if (k->type == GUMBO_NODE_ELEMENT || k->type == GUMBO_NODE_TEMPLATE)
                stack.emplace_back(k, n);
            else if (k->type == GUMBO_NODE_TEXT || k->type == GUMBO_NODE_WHITESPACE || k->type == GUMBO_NODE_CDATA)
                stack.emplace_back(k, n);
        }
        while (!stack.empty() && stack.back().first->type != GUMBO_NODE_ELEMENT
               && stack.back().first->type != GUMBO_NODE_TEMPLATE) {
            const auto [t, owner] = stack.back();
            stack.pop_back();
            owner->content.append({nullptr, QString::fromUtf8(t->v.text.text)});
        }
    }
}
