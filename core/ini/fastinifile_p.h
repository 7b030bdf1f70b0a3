#pragma once

#include <functional>

class QString;

namespace core::ini_detail {

// Runs between opening a lock file and locking it, where another holder's release and
// new lock may fall (tests make that interleaving happen here); none by default.
using TLockFileOpened = std::function<void(const QString& LockName)>;
void SetLockFileOpenedHook(TLockFileOpened Hook);

} // namespace core::ini_detail
