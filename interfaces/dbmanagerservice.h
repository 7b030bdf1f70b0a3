#pragma once

// The document database manager of the running program, reached by every subsystem
// that stores documents, profiles or catalogue texts.

#include "interfaces/dbmanager.h"
#include "platform/runtime/interface.h"

namespace interfaces {

// The program's manager (made on first call), or, with AInternal, the built-in text
// database. May raise the loader's exceptions (a missing or too old driver).
using TDBManagerServiceProc = platform::IntfPtr<IFormularzeZUV_DBManager> (*)(bool AInternal);
// The process-wide service (platform/runtime/services.h) that the application installs.
struct DBManagerService
{
    using ServiceType = TDBManagerServiceProc;
};

} // namespace interfaces
