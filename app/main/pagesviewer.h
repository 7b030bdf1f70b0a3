#pragma once

#include "interfaces/vkd5intf.h"
#include "model/newer/documentdata.h"
#include "platform/runtime/interface.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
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

// A page of a viewer: the index of its document among the shown ones and its number
// within its form (from 1).
struct TViewerPage
{
    int Document = 0;
    int Number = 1;
};

// How a viewer fits its pages: the horizontal part fits the width or keeps the pages'
// proportions to each other ("Org"), the vertical part keeps the height or fits it.
enum TViewerRealignType { vrt_HorzFitVertOrg, vrt_HorzOrgVertOrg, vrt_HorzFitVertFit, vrt_HorzOrgVertFit };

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
    // The page drawers' dictionary events: the phrases of a field's dictionaries, the
    // symbols of its dictionaries (one per line), phrases saved and deleted; and the
    // field editor's request to edit the dictionaries of its field.
    std::function<void(const QString& FormSymbol, bool& Exists, bool& WordsSeparate, QString& DictionaryStrings,
                       const QString& DataLinkSymbols, const QString& FieldSymbol)>
        OnGetDictionaryStrings;
    std::function<void(const QString& FormSymbol, const QString& FieldSymbol, const QString& DataLinkSymbolsDef,
                       QString& DataLinkSymbols)>
        OnGetDataLinkSymbols;
    std::function<void(const QString&DataLinkSymbol, const QString&Strings)> OnSaveNewDictionaryStrings,
        OnDeleteDictionaryStrings;
    std::function<void()> OnDictionaryEdit;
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
    // Shows every field's text of the shown documents again (changes reach the pages
    // by themselves; this is for the engine's request to refresh everything).
    virtual void RefreshTexts() { }
    // An open field editor stores what is typed in it, the editor staying open.
    virtual void SaveFieldEditor() { }
    // An open field editor takes its field's editing format anew (the user's editing
    // settings changed), keeping the text in it.
    virtual void UpdateFieldEditorFormats() { }
    // The documents to show, in order, with their captions; the window keeps the list
    // and hands it over whenever it changes. A viewer that shows no documents may
    // ignore it.
    virtual void SetDocuments(const TViewerDocuments& Documents) { (void)Documents; }
    // The field the open field editor edits: its document-data ID and its symbol;
    // false without an editor.
    // The open field editor reads its field's dictionaries again and lays out its
    // controls (after the dictionaries were edited).
    virtual void ReloadEditorDictionary() { }
    // The open field editor's help (its field's help page); false when no field is
    // edited or the field has no help.
    virtual bool EditorHelp() { return false; }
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
    virtual bool DetailedErrors() { return false; }

    // --- Pages, zoom and layout (a viewer that shows no pages answers as empty) ---
    // The pages in order over the documents: for each, the index of its document among
    // the shown ones and its number within its form (from 1).
    virtual std::vector<TViewerPage> Pages() { return {}; }
    // Scrolls the page at that index (of Pages()) to the view's top.
    virtual void ScrollToPage(int Index) { (void)Index; }
    // The page at the view's middle (its index in Pages()), -1 without pages.
    virtual int PageInView() { return -1; }
    // The page scale (1.0: design size); setting it lays the pages out again.
    virtual double PageScale() { return 1.0; }
    virtual void SetPageScale(double Value) { (void)Value; }
    // Pages per row (0: each form's pages in one row) and how pages fit the view;
    // setting either lays the pages out again.
    virtual int ColumnsCount() { return 1; }
    virtual void SetColumnsCount(int Value) { (void)Value; }
    virtual TViewerRealignType RealignType() { return vrt_HorzFitVertOrg; }
    virtual void SetRealignType(TViewerRealignType Value) { (void)Value; }
    // Precise text fitting while a pop-up tool bar covers the pages; false gives the
    // viewer back its own setting.
    virtual void SetPopupPreciseFit(bool On) { (void)On; }
    // The navigation tree of the shown documents in View, keeping what matches Search;
    // Rebuild makes the tree anew from the documents first.
    virtual void FillNavigationTree(QTreeWidget* View, const QString& Search, bool Rebuild)
    {
        (void)View;
        (void)Search;
        (void)Rebuild;
    }
    // The open field editor's menu brought up to date; null without an editor.
    virtual QMenu* FieldEditorMenu() { return nullptr; }
    // Selects the item of the edited field, else of the page in view.
    virtual void SelectNavigationItem(QTreeWidget* View) { (void)View; }
    // Goes to an item's field (the editor opens on it), page or form; false when the
    // item is none of them.
    virtual bool GoToNavigationItem(QTreeWidgetItem* Item)
    {
        (void)Item;
        return false;
    }
    // Opens the note of the shown document at that index on its first page (nothing
    // without pages).
    virtual void EditDocumentNote(int Index) { (void)Index; }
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
