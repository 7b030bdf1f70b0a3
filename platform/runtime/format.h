#pragma once

#include "platform/runtime/variant.h"

#include <QString>
#include <initializer_list>

namespace platform {

// The runtime's Format for the directives the program uses: "%s" (any value as its
// text), "%d" (an integer value; letter case of the directive is ignored) and "%%".
// Any other directive, a missing argument or a non-integer for "%d" raises
// EConvertError "Format '<format>' invalid or incompatible with argument".
QString Format(const QString& format, std::initializer_list<Variant> args);

} // namespace platform
