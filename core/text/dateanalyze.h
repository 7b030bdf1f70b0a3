#pragma once

#include "platform/runtime/datetime.h"
#include "platform/runtime/object.h"

#include <QString>
#include <cstdint>

namespace core {

// Reads a typed date text lazily by a d/m/y format (StrToDateByFormat): ResultValue
// parses DateText once and keeps the value until DateText changes. Never raises; a
// failed parse sets Err.
class TDateAnalyze : public platform::TObject
{
public:
    TDateAnalyze() = default;

    const QString& DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString& Value) { FDateFormat = Value; }
    // Stored only; the parse does not read it.
    const QString& DateSeparator() const { return FDateSeparator; }
    void SetDateSeparator(const QString& Value) { FDateSeparator = Value; }
    const QString& DateText() const { return FDateText; }
    // A different text resets the value and the cache.
    void SetDateText(const QString& Value);
    // 0 fine, 1 the last parse failed.
    int32_t Err() const { return FErr; }
    // An empty text gives 0 and leaves Err as it is; a text that is no date by the
    // format gives 0 with Err 1.
    platform::TDateTime ResultValue();

private:
    QString FDateFormat;
    QString FDateSeparator;
    QString FDateText;
    int32_t FErr = 0;
    platform::TDateTime FResultValue = 0;
    uint32_t FState = 0; // bit 0: FResultValue holds the date of FDateText
};

} // namespace core
