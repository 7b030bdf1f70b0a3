#pragma once

#include "abi/guid.h"

#include <cstddef>
#include <functional>

class QString;

namespace interfaces {
std::size_t qHash(const TGUID& guid, std::size_t seed = 0) noexcept;
} // namespace interfaces

namespace platform {

using interfaces::qHash;
using interfaces::TGUID;

// The text form with braces and upper-case digits, as the system writes GUIDs.
QString GUIDToString(const TGUID& guid);

} // namespace platform

template <>
struct std::hash<interfaces::TGUID>
{
    std::size_t operator()(const interfaces::TGUID& g) const noexcept { return interfaces::qHash(g); }
};
