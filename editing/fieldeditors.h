#pragma once

#include "data/fieldvalue.h"
#include "editing/entryform.h"

#include <memory>

class CAppSettings;
class CCollectionDB;
class QWidget;

// The editor of one field of the item form. Each field type has its widget;
// the form fills it from an EditorValue and reads one back.
class CFieldEditor
{
public:
    virtual ~CFieldEditor() = default;
    virtual QWidget *widget() const = 0;
    virtual void setValue(const EditorValue &value) = 0;
    virtual EditorValue value() const = 0;
    // Marks the editor as holding a value that cannot be stored (a red frame
    // and background), or takes the mark away. Editors whose values are always
    // readable ignore it.
    virtual void setMarked(bool marked) { (void)marked; }
    virtual bool isMarked() const { return false; }
};

// Where an editor lives: the program's settings, the collection it edits (its
// image store takes new pictures) and the field.
struct FieldEditorContext {
    CAppSettings *settings = nullptr;
    CCollectionDB *collection = nullptr;
    int field = -1;
    QWidget *parent = nullptr;
};

// The one place that turns a field type into its editor; null for a type that
// has none.
std::unique_ptr<CFieldEditor> makeFieldEditor(FieldType type, const FieldEditorContext &context);
