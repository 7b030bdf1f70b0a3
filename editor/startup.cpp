#include "editor/startup.h"

#include "editor/classes/dokument.h"
#include "editor/classes/htmlpages.h"
#include "editor/controls/calendar.h"
#include "editor/classes/svgraster.h"
#include "editor/classes/unitservices.h"
#include "editor/controls/resourceform.h"
#include "platform/runtime/services.h"

namespace editor {

namespace {

bool g_editorStarted = false;
platform::IntfPtr<THTMLViewerEvents> g_viewerEvents;
HTMLViewerNewWindowService::ServiceType g_newWindowHook;

} // namespace

THTMLViewerEvents* EditorHTMLViewerEvents()
{
    return g_viewerEvents.Get();
}

// The order of the unit's own start-up. What the desktop framework of the original
// platform set here (canvas, effects, animation rate) and the system-version flag
// have no counterpart; the logo font is registered by the form model's start-up and
// the form modules' resource hooks by the module layer, so neither is done here.
bool StartUpEditor()
{
    if (g_editorStarted)
        return false;
    g_editorStarted = true;
    InstallCalendarShortDayNames();
    // The list of open viewer windows, then the one receiver of their events.
    HTMLViewerWindows().clear();
    g_viewerEvents = core::New<THTMLViewerEvents>();
    if (!platform::Service<HTMLViewerEventsService>())
        platform::InstallService<HTMLViewerEventsService>(
            platform::IntfPtr<interfaces::IHTMLEvent>(static_cast<interfaces::IHTMLEvent*>(g_viewerEvents.Get())));
    if (!platform::Service<HTMLViewerNewWindowService>()) {
        g_newWindowHook = [](interfaces::IHTMLViewerForm* Viewer) {
            if (THTMLViewerEvents* events = EditorHTMLViewerEvents())
                if (events->OnBeforeOpenWindow)
                    events->OnBeforeOpenWindow(events, Viewer);
        };
        platform::InstallService<HTMLViewerNewWindowService>(g_newWindowHook);
    }
    return true;
}

bool ShutDownEditor()
{
    if (!g_editorStarted)
        return false;
    g_editorStarted = false;
    // No rasteriser outlives the editor: their results would reach nobody.
    WaitForSVGRasterJobs(-1);
    HTMLViewerWindows().clear();
    FreeResourceForm();
    RestoreShortDayNames();
    if (platform::Service<HTMLViewerEventsService>().Get()
        == static_cast<interfaces::IHTMLEvent*>(g_viewerEvents.Get()))
        platform::ResetService<HTMLViewerEventsService>();
    if (g_newWindowHook) {
        platform::ResetService<HTMLViewerNewWindowService>();
        g_newWindowHook = nullptr;
    }
    g_viewerEvents = nullptr;
    return true;
}

} // namespace editor
