#pragma once

// The editor controller: whoever hosts the field editors (the page drawer, the pages
// viewer) and passes fields, editors and keys between them. A field rectangle or editor
// finds its controller among its parents (the walkers of editorroutines.h); the drawer
// hands what it cannot answer up to the controller above it.

#include "platform/runtime/interface.h"

class QObject;

namespace interfaces {
class IFormularzeZUV_DataField;
}

namespace editor {

class TFieldRectangle;
class IMainFieldEditor;

class IFMEditorController
{
public:
    virtual ~IFMEditorController() = default;

    // The open field editor; none when no editor is open.
    virtual IMainFieldEditor* GetFieldEditor() const = 0;
    // The outermost controller: this one, followed up its parents while they give one.
    virtual IFMEditorController* GetTopEditorControler() = 0;
    // The implementing object itself (a mouse drag on a field goes to it).
    virtual QObject* GetControllerObject() = 0;
    // The nearest controller above this one; none at the top.
    virtual IFMEditorController* GetParentEditorControler() const = 0;
    virtual bool GetPreciseFitText() const = 0;
    // Moves the editor to the next (previous) input stop; AFound names the stop as far as
    // the search got, for the caller to look for elsewhere.
    virtual bool GoToNextEdit(TFieldRectangle* ACurrent, bool APrevious, bool ALoop,
                              platform::IntfPtr<interfaces::IFormularzeZUV_DataField>& AFound) = 0;
    virtual bool DataFieldExists(interfaces::IFormularzeZUV_DataField* ADataField) const = 0;
    virtual bool IsEditing() const = 0;
    // Reloads the open editor from its field.
    virtual void LoadEditor() = 0;
    // Stores the open editor's value into its field (only a changed value is written).
    virtual void SaveEditor() = 0;
    virtual void SetHideMode(bool Value) = 0;
    virtual void SetPreciseFitText(bool Value) = 0;
    virtual bool StartEditor(TFieldRectangle* AFieldRectangle, bool StartByMouse, bool OpenContextMenu) = 0;
    // Closes the open editor; true when none is left open.
    virtual bool StopEditor(bool Always) = 0;
    virtual bool UpdateSizeWithPodrysownicy(bool Fast) = 0;
};

} // namespace editor
