// The window behind this entry is not built yet: it answers as if cancelled.
#include "editor/windows/fieldwindows.h"

namespace editor {

bool ShowCalendarWindow(QWidget*, platform::TDateTime&, bool)
{
    return false;
}

} // namespace editor
