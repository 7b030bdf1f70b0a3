/*
 * Hands the bytes to the platform's replace and turns a non-zero error number into the text in
 * AError, untouched on success.
 */
#include "print/output/wholefile.h"

#include "platform/os/fileio.h"

namespace print {

bool SaveWholeFile(const QString& AFileName, const QByteArray& ABytes, QString& AError)
{
    const int error = platform::ReplaceFile(AFileName, ABytes, platform::ModeForReplacing(AFileName));
    if (error == 0)
        return true;
    AError = QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, platform::ErrnoText(error));
    return false;
}

} // namespace print
