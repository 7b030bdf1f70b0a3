#include "editor/startup.h"

#include "editor/classes/htmlpages.h"
#include "editor/controls/calendar.h"
#include "editor/controls/resourceform.h"
#include "platform/runtime/services.h"

namespace editor {

namespace {
bool g_editorStarted = false;
}

bool StartUpEditor()
{
    if (g_editorStarted)
        return false;
    g_editorStarted = true;
    InstallCalendarShortDayNames();
    return true;
}

bool ShutDownEditor()
{
    if (!g_editorStarted)
        return false;
    g_editorStarted = false;
    HTMLViewerWindows().clear();
    FreeResourceForm();
    RestoreShortDayNames();
    return true;
}

} // namespace editor
