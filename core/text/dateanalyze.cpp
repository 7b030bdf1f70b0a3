#include "core/text/dateanalyze.h"

#include "core/text/strtodatebyformat.h"

namespace core {

namespace {

constexpr uint32_t StateComputed = 1;

} // namespace

void TDateAnalyze::SetDateText(const QString& Value)
{
    if (Value == FDateText)
        return;
    FDateText = Value;
    FResultValue = 0;
    FState &= ~StateComputed;
}

platform::TDateTime TDateAnalyze::ResultValue()
{
    if (FDateText.isEmpty())
        return 0;
    if (FState & StateComputed)
        return FResultValue;
    try {
        FResultValue = StrToDateByFormat(FDateText, FDateFormat);
        FState |= StateComputed;
        FErr = 0;
    } catch (...) {
        // Reported through Err: callers read typed text and must not see exceptions.
        FResultValue = 0;
        FErr = 1;
    }
    return FResultValue;
}

} // namespace core
