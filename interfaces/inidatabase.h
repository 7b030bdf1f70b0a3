#pragma once

// The INI-file database as the subsystems name it (the document store, settings). The
// interface is declared in the core layer beside its implementation, which may not
// reach upward into interfaces/.

#include "core/ini/inidatabaseintf.h"

namespace interfaces {

using core::IIniDataBase;
using core::IIniSectionGenerations;

} // namespace interfaces
