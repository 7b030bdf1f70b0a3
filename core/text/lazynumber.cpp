/*
 * Converts a stored text to a number on demand and caches only a successful result, so a failing
 * text is parsed again at each request.
 */
#include "core/text/lazynumber.h"

#include "platform/runtime/formatsettings.h"
#include "platform/runtime/text.h"

namespace core {

namespace {

constexpr uint32_t StateComputed = 1;

} // namespace

void TFormula::SetFormula(const QString& Value)
{
    if (Value == FFormula)
        return;
    FFormula = Value;
    FResultValue = 0;
    // FErr is not reset here, so an earlier failure stays visible until a conversion succeeds.
    FState &= ~StateComputed;
}

platform::Extended TFormula::ResultValue()
{
    if (FFormula.isEmpty())
        return 0;
    // The flag decides, not the value, since 0 is also a valid result.
    if (FState & StateComputed)
        return FResultValue;
    try {
        static const platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
        platform::Extended value = 0;
        if (platform::TryStrToFloat(platform::Trim(FFormula), value, fs)) {
            FResultValue = value;
            FState |= StateComputed;
            FErr = 0;
            return FResultValue;
        }
    } catch (...) {
        // Reported through Err like any text that does not convert.
    }
    FResultValue = 0;
    FErr = 1;
    return 0;
}

} // namespace core
