#pragma once

// What the module call-back object offers modules for amounts: the display text of an
// amount, reading an amount typed in the document's format, rounding with the
// document's step, and the comparison of two amounts that ignores noise.

#include "platform/runtime/numbers.h"

#include <QString>
#include <cstdint>

namespace interfaces {
class IRObjectPolaFormul;
}

namespace calc {

using platform::Extended;

// The amount grouped by thousands in the settings' signs (first characters) with
// their dash ending; FieldDecimals are the decimals of the amount or percent field
// being calculated, -1 when none is (the settings' amount decimals then).
QString KwotaNaTekst(interfaces::IRObjectPolaFormul& Settings, Extended AKwota, int FieldDecimals = -1);

// Reads an amount in the document's format: code 0 when read, 1 when not;
// ZKwotBezDec when it ended in the decimal sign and "-".
Extended TekstNaKwote(interfaces::IRObjectPolaFormul* Settings, const QString& tx, int32_t& code, bool& ZKwotBezDec);

// Rounds with the settings' step (zaokraglenieKwot), cutting first when the settings
// cut off the grosze (obcinanieGroszy).
Extended Zaokraglij(interfaces::IRObjectPolaFormul& Settings, Extended ex);

// e1 - e2, or 0 when the difference lies strictly between -1e-9 and 1e-9.
Extended CompExt(Extended e1, Extended e2);

} // namespace calc
