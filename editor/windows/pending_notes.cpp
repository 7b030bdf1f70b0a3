// The window behind this entry is not built yet: it answers as if cancelled.
#include "editor/windows/fieldwindows.h"

namespace editor {

bool ShowNotesWindow(const QString&, QWidget*, model::IVKD5NotesList*, bool, const QStringList&)
{
    return false;
}

} // namespace editor
