#pragma once
// Items exchanged with other programs as comma-separated text: the export
// (csvwriter.h), the import (csvreader.h) with Goodreads library exports
// (goodreads.h), and the import into a document as one undoable step.

#include "output/csvreader.h"
#include "output/csvwriter.h"
#include "output/goodreads.h"

class CDocument;

namespace Csv {

// Pushes the import onto the document's undo stack as one step named text
// (and takes its ids): CDocument::insertItems. The step holds the new items'
// pictures while it can be redone.
void importIntoDocument(CDocument *doc, const ImportResult &result, const QString &text);

} // namespace Csv
