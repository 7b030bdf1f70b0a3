// The window behind this entry is not built yet: it answers as if cancelled.
#include "editor/windows/fieldwindows.h"

namespace editor {

int ShowChoiceWindow(const QString&, QWidget*, const QStringList&, const QString&)
{
    return -1;
}

} // namespace editor
