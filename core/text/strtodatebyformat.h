#pragma once

#include "platform/runtime/datetime.h"

#include <QString>

namespace core {

// Reads a date by a d/m/y format: the text's digit runs are taken in order by the
// format's runs of d, m and y (either case); missing parts are 1900, 1 and 1. A
// two-digit year under a four-letter year run is placed near the clock's current
// year. Raises EConvertError for a date that does not exist.
platform::TDateTime StrToDateByFormat(const QString& Text, const QString& Format);

} // namespace core
