#pragma once

#include "platform/runtime/diagnostics.h"

#include <mutex>
#include <type_traits>
#include <utility>

// One way to install a process-wide service. A service is named by a type: an
// interface class names a slot holding a pointer to an object the installer keeps
// alive (InstallService<IUIServices>(&ui)); a key struct with a ServiceType names a
// slot holding that value (a factory function, a callback, a reference-counted
// interface pointer):
//     struct ScreenCanvasMakerService { using ServiceType = TScreenCanvasMaker; };
// An empty slot (null, an empty function) means the service is absent; what a caller
// does then is the caller's rule. Installing, reading and resetting happen on the
// main thread (CheckMainThread); a service that worker threads use as well is read
// there through ServiceFromAnyThread. The start-up functions and app/ install the
// program's services, the test fixtures their fakes.

namespace platform {

namespace services_detail {

template <class T, class = void>
struct Slot
{
    using Type = T*;
};

template <class T>
struct Slot<T, std::void_t<typename T::ServiceType>>
{
    using Type = typename T::ServiceType;
};

template <class T>
inline typename Slot<T>::Type g_value{};

// Guards the slots against readers on other threads; the main thread is the only writer.
std::mutex& SlotMutex();

} // namespace services_detail

// What the slot of T holds.
template <class T>
using ServiceType = typename services_detail::Slot<T>::Type;

// Puts the service in place and returns the one it replaces (empty when none was).
template <class T>
ServiceType<T> InstallService(ServiceType<T> service)
{
    CheckMainThread(Q_FUNC_INFO);
    const std::lock_guard lock(services_detail::SlotMutex());
    return std::exchange(services_detail::g_value<T>, std::move(service));
}

// The installed service; empty when none is.
template <class T>
ServiceType<T> Service()
{
    CheckMainThread(Q_FUNC_INFO);
    return services_detail::g_value<T>;
}

// The installed service, read from any thread.
template <class T>
ServiceType<T> ServiceFromAnyThread()
{
    const std::lock_guard lock(services_detail::SlotMutex());
    return services_detail::g_value<T>;
}

// Empties the slot (shutdown, tests).
template <class T>
void ResetService()
{
    InstallService<T>(ServiceType<T>{});
}

// Empties a pointer slot only when it still holds `service`, so that a shutdown does not
// remove what a test installed in its place.
template <class T>
void ResetServiceIf(const ServiceType<T>& service)
{
    CheckMainThread(Q_FUNC_INFO);
    const std::lock_guard lock(services_detail::SlotMutex());
    if (services_detail::g_value<T> == service)
        services_detail::g_value<T> = ServiceType<T>{};
}

// Installs a service for one scope and puts the previous one back when it ends.
template <class T>
class ScopedService
{
public:
    explicit ScopedService(ServiceType<T> service) : previous_(InstallService<T>(std::move(service))) { }
    ~ScopedService() { InstallService<T>(std::move(previous_)); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    ServiceType<T> previous_;
};

} // namespace platform
