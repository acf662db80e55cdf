// Feeds arbitrary bytes to the page reader: the parse, and every walk the
// lookup and the web search make over a store page. Whatever the bytes, the
// reader ends (within its limits) and either refuses the page with a reason
// or gives a tree every walk can go through.
#include "fuzzenv.h"

#include "lookup/htmltree.h"
#include "lookup/storepages.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnv::get();
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first line may stand for the answer's Content-Type header.
    const qsizetype eol = raw.indexOf('\n');
    const QByteArray contentType = eol >= 0 && eol < 80 ? raw.left(eol) : QByteArray();
    const QByteArray page = HtmlTree::utf8Page(raw, contentType);
    HtmlTree tree(page);
    if (!tree.ok()) {
        if (tree.error().isEmpty() || tree.root()) {
            std::fprintf(stderr, "a refused page must say why and hold no tree\n");
            std::abort();
        }
        return 0;
    }
    if (!tree.root()) {
        std::fprintf(stderr, "a page read holds no document element\n");
        std::abort();
    }
    // Nothing after the bound is made into elements.
    if (HtmlTree::boundedNesting(HtmlTree::boundedNesting(page)) != HtmlTree::boundedNesting(page))
        std::abort();
    StorePages::ResultLists lists;
    StorePages::readResultPage(tree.root(), lists);
    StoreItemInfo info;
    QStringList covers;
    StorePages::readProductPage(tree.root(), info, &covers);
    StorePages::readImages(tree.root(), 0);
    StorePages::readImages(tree.root(), 1);
    (void)tree.root()->plainText();
    int count = 0;
    walkBelow(tree.root(), [&](const HtmlNode *e) {
        ++count;
        if (!e->parent)
            std::abort();
    });
    if (count + 1 != tree.elementCount()) {
        std::fprintf(stderr, "the walk met %d elements of %d\n", count + 1, tree.elementCount());
        std::abort();
    }
    return 0;
}
