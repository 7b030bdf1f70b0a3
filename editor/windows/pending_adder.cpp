// The window behind this entry is not built yet: it answers as if cancelled.
#include "editor/windows/fieldwindows.h"

namespace editor {

bool ShowAdderForm(const QString&, QWidget*, interfaces::IFormularzeZUV_DataField*, QChar, QChar, bool)
{
    return false;
}

} // namespace editor
