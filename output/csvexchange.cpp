/*
 * Copies an import result's items, person lists before and after, choice lists before and after,
 * and next item id into a document insertion, then hands it to the document under the step's name.
 */
#include "output/csvexchange.h"

#include "data/document.h"

namespace Csv {

void importIntoDocument(CDocument *doc, const ImportResult &result, const QString &text)
{
    CDocument::Insertion insertion;
    insertion.items = result.items;
    insertion.personsBefore = result.personsBefore;
    insertion.personsAfter = result.personsAfter;
    insertion.choicesBefore = result.choicesBefore;
    insertion.choicesAfter = result.choicesAfter;
    insertion.nextItemId = result.nextItemId;
    doc->insertItems(insertion, text);
}

} // namespace Csv
