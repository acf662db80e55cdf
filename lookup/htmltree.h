#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

// One element of a parsed page: its tag, attributes, parent and children, and
// the text it holds. Text is kept as child text runs between the elements.
struct HtmlNode {
    QString tag; // lower case
    QList<QPair<QString, QString>> attributes; // names in lower case, in page order
    HtmlNode *parent = nullptr;
    QList<HtmlNode *> children; // elements only
    // The text runs and child elements in page order: an entry with a null
    // node is the text at that place.
    QList<QPair<HtmlNode *, QString>> content;

    // The attribute's value; empty when the element has none.
    QString attribute(const QString &name) const;
    // The element's text as a reader sees it: text runs joined, a line break
    // for <br> and around block elements; scripts and styles left out.
    QString plainText() const;

private:
    void collectText(QString &out) const;
};

// A page parsed with gumbo into HtmlNode elements. The tree owns its nodes;
// the root is the document element (<html>), which gumbo always makes.
//
// The parse is bounded by what it does: gumbo keeps no error records, works
// in memory of the tree's own (at most kMemoryLimit bytes, given back at once
// with no walk through gumbo's tree) and stops at the time limit. A page
// that goes past a limit, or whose tree is nested deeper than kMaxTreeDepth
// elements, is refused: ok() is false, the tree is empty and error() says why.
class HtmlTree
{
public:
    // Parses the bytes as UTF-8 (invalid sequences become replacement
    // characters). A page nested deeper than kMaxDepth elements is read up to
    // the element that goes deeper (the parser's time grows with the depth at
    // every tag, so such a page would take hours).
    explicit HtmlTree(const QByteArray &html, int timeLimitMs = kTimeLimitMs);

    static constexpr int kMaxDepth = 256;
    // The depth of the tree gumbo makes, with the elements HTML adds or
    // lets close themselves (rows, cells, list items); deeper is refused.
    static constexpr int kMaxTreeDepth = 4 * kMaxDepth;
    static constexpr qint64 kMemoryLimit = 256 * 1024 * 1024;
    static constexpr int kTimeLimitMs = 10000;
    // The part of html the tree is made from: all of it, or the bytes before
    // the start tag that opens element number kMaxDepth + 1 of a nesting.
    // Counts every element that nests: inside SVG and MathML every element
    // not closed by "/>" does; an end tag closes only an element that is open.
    static QByteArray boundedNesting(const QByteArray &html, int maxDepth = kMaxDepth);
    // The bytes of a page as UTF-8: in the character set contentType (an
    // HTTP Content-Type header) declares, else the one a <meta> element near
    // the start declares, else taken as UTF-8.
    static QByteArray utf8Page(const QByteArray &body, const QByteArray &contentType = QByteArray());
    HtmlTree(const HtmlTree &) = delete;
    HtmlTree &operator=(const HtmlTree &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const HtmlNode *root() const { return m_root; }
    int elementCount() const { return int(m_nodes.size()); }

private:
    std::vector<std::unique_ptr<HtmlNode>> m_nodes;
    HtmlNode *m_root = nullptr;
    QString m_error;
};

// Visits the elements below start depth first in page order: each element,
// then its children, then its next sibling. start itself is not visited.
template<typename F>
void walkBelow(const HtmlNode *start, F &&visit)
{
    if (!start)
        return;
    // An explicit stack: a page of deeply nested elements cannot exhaust the
    // call stack.
    std::vector<std::pair<const HtmlNode *, int>> stack{{start, 0}};
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        if (next >= node->children.size()) {
            stack.pop_back();
            continue;
        }
        const HtmlNode *child = node->children.at(next++);
        visit(child);
        stack.emplace_back(child, 0);
    }
}
