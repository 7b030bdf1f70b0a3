#pragma once

#include "interfaces/vkd5intf.h"
#include "model/newer/documentdata.h"
#include "platform/runtime/interface.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace app {

// One document a viewer shows: the open document's definition and document data, its
// ordinal among the window's tabs (0: none), its tab's text and the caption its pages
// are labelled with.
struct TViewerDocument
{
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> DefFormul;
    platform::IntfPtr<model::IVKD5DaneDokumentu> DaneDokumentu;
    int FLP = 0;
    QString TabCaption; // the tab's text when the document heads an extra viewer
    QString LabelCaption; // the caption its pages are labelled with
    // The definition's short caption, empty without one.
    QString ShortCaption() const { return DefFormul ? DefFormul->GetShortCaption() : QString(); }
};
using TViewerDocuments = std::vector<TViewerDocument>;

// What a viewer raises to its window (the editor's document events).
struct TPagesViewerEvents
{
    // A document was calculated after a change (the document shown).
    std::function<void(model::IVKD5DaneDokumentu* Document)> OnAfterCalculate;
    std::function<void()> OnAfterStartEditor, OnAfterStopEditor, OnChangeEditorValue, OnEditorMenuUpdate,
        OnErrorsUpdate, OnMouseDown;
    // The context menu asked for over the viewer: the document-data ID of the page under
    // the pointer (empty over no page) and the screen position.
    std::function<void(const QString& DokID, QPoint ScreenPosition)> OnDocumentPopup;
};

// What a document window asks of a pages viewer: the one way the window reaches the
// page editor's viewer, so that the window does not change when the editor's viewer
// arrives behind it, and tests plug in a fake.
class IWindowPagesViewer
{
public:
    virtual ~IWindowPagesViewer() = default;

    // The viewer's widget, made inside the parent it was made for; a viewer may delete
    // it when it goes itself.
    virtual QWidget* Widget() = 0;

    // Field rectangles are made over the data fields / shown.
    virtual void SetCreateFieldRectangles(bool Value) = 0;
    virtual void SetFieldRectanglesVisible(bool Value) = 0;
    // Fields may be edited / only read.
    virtual void SetEditing(bool Value) = 0;
    virtual bool Editing() = 0;
    virtual void SetReadOnly(bool Value) = 0;
    virtual bool ReadOnly() = 0;
    // A field editor is open.
    virtual bool IsEditingField() = 0;
    // Stops the open field editor, saving its text; false when the editor refuses.
    virtual bool StopEditor() = 0;
    // The number of documents shown.
    virtual int DocumentCount() = 0;
    // The window's controls changed their scale: place the pages again.
    virtual void RealignControls() = 0;
    // The documents to show, in order, with their captions; the window keeps the list
    // and hands it over whenever it changes. A viewer that shows no documents may
    // ignore it.
    virtual void SetDocuments(const TViewerDocuments& Documents) { (void)Documents; }
    // The field the open field editor edits: its document-data ID and its symbol;
    // false without an editor.
    virtual bool EditedField(QString& DokID, QString& Symbol)
    {
        (void)DokID;
        (void)Symbol;
        return false;
    }
    // The window's handlers of the viewer's events (kept until replaced).
    virtual void SetEvents(const TPagesViewerEvents& Events) { (void)Events; }
    // Recalculates the shown documents' error marks with detailed checks or not.
    virtual void SetDetailedErrors(bool Value) { (void)Value; }
    // The open field editor's own undo history (false / nothing without an editor).
    virtual bool FieldEditorCanUndo() { return false; }
    virtual bool FieldEditorCanRedo() { return false; }
    virtual void FieldEditorUndo() { }
    virtual void FieldEditorRedo() { }
    // The position of the shown document with that document-data ID (with EditingOnly,
    // only while its field editor is open); -1 for none.
    virtual int FindDocument(const QString& DokID, bool EditingOnly)
    {
        (void)DokID;
        (void)EditingOnly;
        return -1;
    }
    // Stops that document's editor without saving, opens the editor on the field and
    // scrolls to it; false when the field cannot be edited.
    virtual bool OpenFieldEditor(int Index, const QString& Symbol)
    {
        (void)Index;
        (void)Symbol;
        return false;
    }
};

// Makes the viewer of a window inside Parent.
using TPagesViewerFactory = std::function<std::unique_ptr<IWindowPagesViewer>(QWidget* Parent)>;

// The factory the windows use (platform/runtime/services.h); none installed: a viewer
// that shows no documents, until the page editor's viewer is installed here.
struct PagesViewerFactoryService
{
    using ServiceType = TPagesViewerFactory;
};

// A viewer from the installed factory, or the empty one.
std::unique_ptr<IWindowPagesViewer> MakePagesViewer(QWidget* Parent);

// The page editor's viewer (TFMPagesViewer) behind the window's interface.
std::unique_ptr<IWindowPagesViewer> NewEditorPagesViewer(QWidget* Parent);
// Installs / removes NewEditorPagesViewer as the windows' factory (the program does
// at start-up).
void InstallEditorPagesViewer();
void UninstallEditorPagesViewer();

} // namespace app
