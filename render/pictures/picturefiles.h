#pragma once

// Picture files named by form definitions. A name opens a file only inside the
// picture folders (drawingsettings.h): absolute paths, "..", and addresses with a
// scheme are refused, and the canonical path (links resolved) must still lie inside
// the folder. The design's "\" separators count as "/", and a name that does not
// match exactly is matched without regard to letter case within its folder.

#include <QString>
#include <QStringList>

namespace render {

// The canonical path of the picture, or false with a reason (Polish, for the report).
bool ResolvePictureFile(const QString& name, const QStringList& folders, QString& path, QString& reason);
// The same against the process-wide picture folders.
bool ResolvePictureFile(const QString& name, QString& path, QString& reason);

} // namespace render
