#pragma once

class CAppSettings;
class CCollectionDB;
class QWidget;

// The collection window's commands for finding items. Each runs its dialog
// modally and returns true when the views must be refreshed (FillItemViews
// with column rebuild, category list, thumbnails, UpdateControls). The
// window stops its auto-save timer around them. Filter on/off is
// toggleFilter() (filters/filtereval.h) followed by a refresh.
namespace FindCommands {

// The Search page over the searchable fields; accepted with a non-empty text,
// the search filter becomes one "Contains" condition and is made active.
bool runSearch(CAppSettings *settings, CCollectionDB *db, QWidget *parent);

// The filter editor, preset to the active filter's row; afterwards the selected
// row becomes the active filter and the remembered one is forgotten. Always
// true. The window records the change on the undo stack.
bool runFilterEditor(CAppSettings *settings, CCollectionDB *db, QWidget *parent);

// The Category Manager; it edits the collection in place (the window records
// the change on the undo stack). Always true (the window also recreates its entry dialog).
bool runCategoryManager(CAppSettings *settings, CCollectionDB *db, QWidget *parent);

} // namespace FindCommands
