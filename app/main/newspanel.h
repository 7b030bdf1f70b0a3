#pragma once

#include "platform/runtime/datetime.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace app {

// What a document window asks of its news panel: the one way the window reaches the
// panel, so that the window's hosting does not change when the panel arrives behind
// it, and tests plug in a fake.
class IWindowNewsPanel
{
public:
    virtual ~IWindowNewsPanel() = default;

    // The panel's widget, owned by the parent it was made for.
    virtual QWidget* Widget() = 0;
    virtual bool Active() = 0;
    virtual void SetActive(bool Value) = 0;
    virtual void SetInternetSettings(const QString& Packed) = 0;
    virtual void SetFeedAddress(const QString& Address) = 0;
    // The feed text fetched last (possibly by another window's panel).
    virtual QString FeedText() = 0;
    virtual void SetFeedText(const QString& Text) = 0;
    // Items published before this moment count as read.
    virtual void SetLastReadDate(platform::TDateTime Date) = 0;
    virtual void UpdateView() = 0;
    // Called when the user switches the panel on or off.
    std::function<void()> OnActiveChange;
};

// Makes the news panel of a window inside Parent.
using TNewsPanelFactory = std::function<std::unique_ptr<IWindowNewsPanel>(QWidget* Parent)>;

// The factory the windows use (platform/runtime/services.h); none installed: the
// windows have no news panel.
struct NewsPanelFactoryService
{
    using ServiceType = TNewsPanelFactory;
};

} // namespace app
