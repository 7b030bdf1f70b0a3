#pragma once

// The text of a switch group's value.

#include "interfaces/enginedocument.h"

#include <QString>

namespace calc {

// One character per bit from bit 0 up to the highest set bit, "1" set and "0" clear
// (bits 0 and 2 give "101"); the empty set gives "00".
QString BitsToText(const interfaces::TBits& Bits);

} // namespace calc
