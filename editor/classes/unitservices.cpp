#include "editor/classes/unitservices.h"

#include "editor/classes/htmlpages.h"

namespace editor {

void THTMLViewerEvents::OnCloseWindow(intptr_t Handle) noexcept
{
    try {
        if (OnBeforeCloseWindow)
            OnBeforeCloseWindow(this, Handle);
    } catch (...) {
        // The viewer library calls through its own frames: nothing may pass back.
    }
    auto& windows = HTMLViewerWindows();
    for (auto it = windows.begin(); it != windows.end(); ++it)
        if (*it && (*it)->GetHandle() == Handle) {
            // Released after leaving the list: the window's last reference may go here.
            platform::IntfPtr<interfaces::IHTMLViewerForm> closing = std::move(*it);
            windows.erase(it);
            return;
        }
}

} // namespace editor
