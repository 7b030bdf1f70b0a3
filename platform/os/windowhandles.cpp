/*
 * Keeps a one-to-one map between handles and window objects in a single registry, with one table
 * for each direction. Registering fills both tables and hooks the object's destruction;
 * replacement, explicit removal and destruction all go through the same removal step, which keeps
 * the tables in agreement. The tables have no lock, so the public functions check for the main
 * thread first.
 */
#include "platform/os/windowhandles.h"

#include "platform/runtime/diagnostics.h"

#include <QHash>

namespace platform {

namespace {

struct TEntry
{
    QObject* Window = nullptr;
    // Kept so that removal can cut it. Otherwise a window that had lost its handle would, when
    // destroyed, remove the entry of the handle's next holder.
    QMetaObject::Connection Destroyed;
};

struct TRegistry
{
    QHash<TWindowHandle, TEntry> ByHandle;
    QHash<const QObject*, TWindowHandle> ByWindow;

    void Remove(TWindowHandle Handle)
    {
        const auto it = ByHandle.find(Handle);
        if (it == ByHandle.end())
            return;
        QObject::disconnect(it->Destroyed);
        ByWindow.remove(it->Window);
        // Erased last, since the two lines above still read the entry.
        ByHandle.erase(it);
    }
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

} // namespace

bool RegisterWindowHandle(QObject* Window, TWindowHandle Handle)
{
    CheckMainThread(Q_FUNC_INFO);
    if (!Window || Handle == 0)
        return false;
    TRegistry& r = Registry();
    if (const auto own = r.ByWindow.find(Window); own != r.ByWindow.end()) {
        // Returning here also avoids a second destroyed() connection for the same window.
        if (*own == Handle)
            return true;
        r.Remove(*own);
    }
    // Clears the former holder from both tables; otherwise HandleOfWindow() would still give it a
    // handle that now leads to another window.
    r.Remove(Handle);
    TEntry entry;
    entry.Window = Window;
    // Window is only a QObject by the time destroyed() is emitted: the entry is found by
    // its handle, never by calling the object.
    entry.Destroyed = QObject::connect(Window, &QObject::destroyed, [Handle] { Registry().Remove(Handle); });
    r.ByHandle.insert(Handle, entry);
    r.ByWindow.insert(Window, Handle);
    return true;
}

void UnregisterWindowHandle(const QObject* Window)
{
    CheckMainThread(Q_FUNC_INFO);
    TRegistry& r = Registry();
    if (const auto it = r.ByWindow.constFind(Window); it != r.ByWindow.constEnd())
        r.Remove(*it);
}

QObject* WindowFromHandle(TWindowHandle Handle)
{
    CheckMainThread(Q_FUNC_INFO);
    if (Handle == 0)
        return nullptr;
    const TRegistry& r = Registry();
    const auto it = r.ByHandle.constFind(Handle);
    return it == r.ByHandle.constEnd() ? nullptr : it->Window;
}

TWindowHandle HandleOfWindow(const QObject* Window)
{
    CheckMainThread(Q_FUNC_INFO);
    if (!Window)
        return 0;
    return Registry().ByWindow.value(Window, 0);
}

int RegisteredWindowCount()
{
    CheckMainThread(Q_FUNC_INFO);
    return int(Registry().ByHandle.size());
}

} // namespace platform
