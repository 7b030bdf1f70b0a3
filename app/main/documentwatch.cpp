/*
 * Keeps one object registered as observer of a set of documents and passes their notices to a
 * handler. Watch compares the wanted documents with the current ones by pointer, so one that stays
 * wanted keeps its registration. Clear undoes the registrations and also runs on destruction, so
 * no document is left with a pointer to a dead observer.
 */
#include "app/main/documentwatch.h"

#include <algorithm>
#include <utility>

namespace app {

TDocumentsWatch::TDocumentsWatch(THandler Handler) : FHandler(std::move(Handler)) { }

TDocumentsWatch::~TDocumentsWatch()
{
    Clear();
}

void TDocumentsWatch::Watch(const std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Doc>>& Documents)
{
    const auto listed = [&](interfaces::IFormularzeZUV_Doc* Document) {
        return std::any_of(Documents.begin(), Documents.end(),
                           [Document](const auto& Wanted) { return Wanted.Get() == Document; });
    };
    std::vector<TWatched> kept;
    for (TWatched& watched : FWatched) {
        if (listed(watched.Document))
            kept.push_back(std::move(watched));
        else
            watched.Observable->RemoveObserver(this);
    }
    FWatched = std::move(kept);
    for (const auto& document : Documents) {
        // Null entries and repeats are passed over: {A, A, null} registers A once, as the second A
        // is already found in FWatched.
        if (!document || std::any_of(FWatched.begin(), FWatched.end(), [&](const TWatched& Watched) {
                return Watched.Document == document.Get();
            }))
            continue;
        platform::IntfPtr<interfaces::IDocumentObservable> observable = interfaces::ObservableDocument(document.Get());
        if (!observable)
            continue;
        observable->AddObserver(this);
        FWatched.push_back({document.Get(), std::move(observable)});
    }
}

void TDocumentsWatch::Clear()
{
    // The list is emptied before the first RemoveObserver, so a call back into this object already
    // finds nothing watched.
    std::vector<TWatched> watched = std::move(FWatched);
    FWatched.clear();
    for (TWatched& one : watched)
        one.Observable->RemoveObserver(this);
}

void TDocumentsWatch::DocumentChanged(interfaces::IFormularzeZUV_Doc& Document,
                                      const interfaces::TDocumentChange& Change)
{
    // An empty change is passed on too: the window may wait for the end of a run.
    if (FHandler)
        FHandler(Document, Change);
}

} // namespace app
