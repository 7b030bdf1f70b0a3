#pragma once

// The one map between the window handles of the contracts and the program's windows.
//
// A contract names a window by its handle (an intptr_t; 0 is no window): the native
// id of an in-process window, its WId. The program holds its windows as Qt objects.
// The owner of a window registers it here under its handle (RegisterNativeWindow does
// it from the window's own winId()); a window leaves the map when it is destroyed, so a
// stale handle finds nothing instead of a freed window. Main thread only.

#include <QObject>
#include <cstdint>

namespace platform {

// A window as the contracts and the UI services name it; 0 is none.
using TWindowHandle = intptr_t;

// Registers Window under Handle, replacing the handle the window had before. A handle
// that another window held goes to this one (the system reuses the ids of windows it
// has destroyed). False, and nothing changes, for a null window or handle 0.
bool RegisterWindowHandle(QObject* Window, TWindowHandle Handle);
// Removes the window's entry; nothing for a window that has none.
void UnregisterWindowHandle(const QObject* Window);

// The window registered under Handle; null for 0, an unknown handle and a window
// destroyed since.
QObject* WindowFromHandle(TWindowHandle Handle);
// The handle Window is registered under; 0 for null and for a window never registered.
TWindowHandle HandleOfWindow(const QObject* Window);

// Registers a QWidget or a QWindow under its own native id (which makes it a native
// window) and answers the handle, 0 for null.
template <class NativeWindow>
TWindowHandle RegisterNativeWindow(NativeWindow* Window)
{
    if (!Window)
        return 0;
    const TWindowHandle handle = TWindowHandle(Window->winId());
    return RegisterWindowHandle(Window, handle) ? handle : 0;
}

// The number of windows registered (tests).
int RegisteredWindowCount();

} // namespace platform
