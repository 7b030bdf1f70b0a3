#pragma once

// The HTML viewer library ("ZUVHTMLViewer.dll" or the one the settings name): its two
// exports. Conventions of automation.h.

#include "interfaces/abi/iinterface.h"

#include <cstdint>

namespace interfaces {

inline constexpr const char* kHTMLViewerExportGetVersion = "GetVersion";
inline constexpr const char* kHTMLViewerExportGetMainInterface = "GetMainInterface";
// The oldest version of the library the program uses.
inline constexpr int32_t kMinHTMLViewerVersion = 4;

// The library's version.
using THTMLViewerGetVersion = int32_t (*)() noexcept;
// The viewer manager into *Manager, with one reference for the caller (null when the
// library has none).
using THTMLViewerGetMainInterface = void (*)(IInterface** Manager) noexcept;

} // namespace interfaces
