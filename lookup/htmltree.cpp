#include "lookup/htmltree.h"

#include <gumbo.h>

#include <QByteArray>
#include <QSet>

namespace {

bool isBlock(const QString &tag)
{
    static const QSet<QString> blocks{
        QStringLiteral("address"), QStringLiteral("article"), QStringLiteral("aside"), QStringLiteral("blockquote"),
        QStringLiteral("dd"),      QStringLiteral("div"),     QStringLiteral("dl"),    QStringLiteral("dt"),
        QStringLiteral("fieldset"), QStringLiteral("figure"), QStringLiteral("footer"), QStringLiteral("form"),
        QStringLiteral("h1"),      QStringLiteral("h2"),      QStringLiteral("h3"),    QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),      QStringLiteral("header"), QStringLiteral("hr"),
        QStringLiteral("li"),      QStringLiteral("main"),    QStringLiteral("nav"),   QStringLiteral("ol"),
        QStringLiteral("p"),       QStringLiteral("pre"),     QStringLiteral("section"), QStringLiteral("table"),
        QStringLiteral("tr"),      QStringLiteral("ul"),      QStringLiteral("body"),  QStringLiteral("html")};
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
    static const QSet<QByteArray> names{"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                        "meta", "param", "source", "track", "wbr", "p", "li", "dt", "dd",
                                        "option", "optgroup", "tr", "td", "th", "tbody", "thead", "tfoot",
                                        "colgroup", "rb", "rt", "rp", "html", "head", "body", "!doctype"};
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
    int depth = 0;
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
            if (!keepsDepth(name) && depth > 0)
                --depth;
            i = after;
            continue;
        }
        const bool selfClosing = close > 0 && b[close - 1] == '/';
        if (holdsRawText(name)) {
            qsizetype end = html.indexOf("</", after);
            while (end >= 0
                   && (end + 2 + name.size() > n || qstrnicmp(b + end + 2, name.constData(), size_t(name.size())) != 0))
                end = html.indexOf("</", end + 2);
            i = end < 0 ? n : end;
            continue;
        }
        if (!selfClosing && !keepsDepth(name) && ++depth > maxDepth)
            return html.left(i);
        i = after;
    }
    return html;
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
    if (tag == QLatin1String("script") || tag == QLatin1String("style") || tag == QLatin1String("template"))
        return;
    if (tag == QLatin1String("br")) {
        out += QLatin1Char('\n');
        return;
    }
    const bool block = isBlock(tag);
    if (block && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
    for (const auto &c : content) {
        if (c.first)
            c.first->collectText(out);
        else
            out += c.second;
    }
    if (block && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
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

HtmlTree::HtmlTree(const QByteArray &html)
{
    const QByteArray bounded = boundedNesting(html);
    GumboOutput *output =
        gumbo_parse_with_options(&kGumboDefaultOptions, bounded.constData(), size_t(bounded.size()));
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
    gumbo_destroy_output(&kGumboDefaultOptions, output);
}
