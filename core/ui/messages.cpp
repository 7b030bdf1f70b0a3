/*
 * Passes message boxes and the hourglass on to the UI services, keeping here just the choice of
 * caption and one nesting count that the wait cursor functions share. The count is a plain int
 * without locking, so calls have to stay on one thread.
 */
#include "core/ui/messages.h"

namespace core {

using namespace platform;

namespace {

int g_waitCursorDepth = 0;

} // namespace

int AppMessageBox(const QString& Text, const QString& Caption, uint32_t Flags)
{
    return UIServices().MessageBox(Text, Caption, Flags);
}

QString MessageBoxCaption(uint32_t Flags)
{
    // The icon is one value of its field, so each test is an equality.
    switch (Flags & MB_ICONMASK) {
    case MB_ICONINFORMATION:
        return QStringLiteral("Informacja");
    case MB_ICONERROR:
        return QStringLiteral("Błąd !");
    case MB_ICONWARNING:
    case MB_ICONQUESTION:
        return QStringLiteral("Uwaga !");
    default:
        return QString();
    }
}

int ShowMessageBox(const QString& Text, uint32_t Flags)
{
    return AppMessageBox(Text, MessageBoxCaption(Flags), Flags);
}

void ShowInfo(const QString& Text)
{
    AppMessageBox(Text, UIServices().ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
}

void BeginWaitCursor()
{
    if (g_waitCursorDepth++ == 0)
        UIServices().ShowWaitCursor();
}

void EndWaitCursor()
{
    if (g_waitCursorDepth == 0)
        return;
    if (--g_waitCursorDepth == 0)
        UIServices().RestoreCursor();
}

int WaitCursorDepth()
{
    return g_waitCursorDepth;
}

void ResetWaitCursor()
{
    // Leaves a cursor already shown as it is; an EndWaitCursor still to come then finds depth 0
    // and does nothing.
    g_waitCursorDepth = 0;
}

} // namespace core
