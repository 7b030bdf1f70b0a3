#pragma once

#include <QString>

#include <optional>

namespace platform {

// Secrets the user typed (a proxy password, a service key), kept apart from every
// settings text: in a file of the current user's configuration folder (the folder of
// the user hive) that only the user may read or write (mode 0600, replaced
// atomically). No desktop secret service is asked; this file is the store.
//
// Names are the caller's keys (for example "proxy/host:port/user"); any text.
// Every call is safe from any thread, and processes storing at once lose nothing: a
// store or delete reads, changes and replaces the file under a lock on "secrets.lock".

// False when the store cannot be written (a full disk, the lock kept by another
// program for longer than LockTimeout()); the old value then stays.
bool StoreSecret(const QString& Name, const QString& Secret);
// The stored secret; none when it is not stored or the store cannot be read.
std::optional<QString> ReadSecret(const QString& Name);
// True when it is gone (or was never there).
bool DeleteSecret(const QString& Name);

} // namespace platform
