#pragma once

#include "interfaces/vkd5intf.h"
#include "model/newer/documentdata.h"
#include "platform/runtime/interface.h"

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

// What a document window asks of a pages viewer: the one way the window reaches the
// page editor's viewer, so that the window does not change when the editor's viewer
// arrives behind it, and tests plug in a fake.
class IWindowPagesViewer
{
public:
    virtual ~IWindowPagesViewer() = default;

    // The viewer's widget, owned by the parent it was made for.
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

} // namespace app
