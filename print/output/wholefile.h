#pragma once
// Files the page output writes (images, PDF documents, a document's XML) are written
// whole through the platform's one atomic replace.
#include <QByteArray>
#include <QString>

namespace print {

// Writes the bytes as the whole file (platform::ReplaceFile: a temporary file beside it,
// written in full, flushed and renamed over the name), so that a failure (a full disk)
// never leaves a partial file under the name, nor a temporary one beside it. The mode of
// a file it replaces is kept. False with the reason in AError.
bool SaveWholeFile(const QString& AFileName, const QByteArray& ABytes, QString& AError);

} // namespace print
