#pragma once

// A window's watch over the engine documents it shows: every notice of one of them
// (a calculation, a load, a save) goes to the window's handler, so that its error
// panel, captions and menus follow the documents without the window asking them.

#include "interfaces/documentobserver.h"
#include "platform/runtime/interface.h"

#include <functional>
#include <vector>

namespace app {

class TDocumentsWatch final : private interfaces::IDocumentObserver
{
public:
    using THandler =
        std::function<void(interfaces::IFormularzeZUV_Doc& Document, const interfaces::TDocumentChange& Change)>;

    explicit TDocumentsWatch(THandler Handler);
    ~TDocumentsWatch();
    TDocumentsWatch(const TDocumentsWatch&) = delete;
    TDocumentsWatch& operator=(const TDocumentsWatch&) = delete;

    // Watches exactly these documents from now on: new ones are added, the others let
    // go. A document that cannot be watched is skipped.
    void Watch(const std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Doc>>& Documents);
    // Watches nothing (the window goes).
    void Clear();
    int Count() const { return int(FWatched.size()); }

private:
    void DocumentChanged(interfaces::IFormularzeZUV_Doc& Document, const interfaces::TDocumentChange& Change) override;

    struct TWatched
    {
        interfaces::IFormularzeZUV_Doc* Document = nullptr;
        // Keeps the document alive while it is watched, so that it can be let go.
        platform::IntfPtr<interfaces::IDocumentObservable> Observable;
    };
    std::vector<TWatched> FWatched;
    THandler FHandler;
};

} // namespace app
