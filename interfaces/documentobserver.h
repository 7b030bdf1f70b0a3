#pragma once

// Watching an engine document: the document tells its observers, after a calculation
// run, a load and a save, what changed since it last told them, so that a view
// repaints those fields, its error list or its modified mark instead of asking the
// document over and over.
//
// The engine document answers IDocumentObservable beside IFormularzeZUV_Doc (through
// QueryInterface, or ObservableDocument below); the document's own interface keeps
// its slot order.

#include "interfaces/enginedocument.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace interfaces {

// What made the document tell its observers.
enum TDocumentEventKind : uint8_t {
    // A calculation run ended (the outermost one: a run the module starts inside a run
    // is told with it). Whatever was typed since the last notice is told here too.
    dek_Calculated,
    // Values came in from outside: the text form, the data exchange, outside data, or
    // every field cleared.
    dek_Loaded,
    // The modified flag was cleared outside a run and a load: the store does that once
    // it has stored the document's values.
    dek_Saved,
};

// What changed since the document last told its observers (or since the first of them
// came, for the first notice).
struct TDocumentChange
{
    TDocumentEventKind Kind = dek_Calculated;
    // The symbols of the fields whose value, texts, errors, note or state (hidden,
    // locked, no edit) changed, once each, in the document's field order.
    QStringList Fields;
    // Fields were added or taken out (sub-fields rebuilt, the first build): what a view
    // keeps per field must be looked at again. Fields still names the new fields and
    // those that changed.
    bool FieldListChanged = false;
    // The document's error list (its own errors and the module's) changed.
    bool ErrorsChanged = false;
    // The modified flag changed; Modified is its value now.
    bool ModifiedChanged = false;
    bool Modified = false;

    bool Empty() const { return Fields.isEmpty() && !FieldListChanged && !ErrorsChanged && !ModifiedChanged; }
};

// A watcher of documents, called on the document's (the main) thread. It is not
// counted: it detaches itself (RemoveObserver) before it goes, and may do so while it
// is being told. What it throws is caught and logged; the others are still told.
class IDocumentObserver
{
public:
    virtual void DocumentChanged(IFormularzeZUV_Doc& Document, const TDocumentChange& Change) = 0;

protected:
    ~IDocumentObserver() = default;
};

// The observers of one document. Several may watch it; adding one already there, or
// removing one that is not, does nothing. One added while the others are being told
// hears the next notice. A notice comes only while an observer is attached, and
// tells every observer the same change.
class IDocumentObservable : public IInterface
{
    FZ_INTERFACE(IDocumentObservable, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{5DCA5035-9AEC-4913-A984-3FA42B3BF0CC}");
    virtual void AddObserver(IDocumentObserver* Observer) = 0;
    virtual void RemoveObserver(IDocumentObserver* Observer) = 0;
};

// The observers of a document; none for a document that cannot be watched.
inline platform::IntfPtr<IDocumentObservable> ObservableDocument(IFormularzeZUV_Doc* Document)
{
    platform::IntfPtr<IDocumentObservable> observable;
    if (Document)
        platform::Supports<IDocumentObservable>(Document, observable);
    return observable;
}

} // namespace interfaces
