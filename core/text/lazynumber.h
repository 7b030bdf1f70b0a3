#pragma once

#include "platform/runtime/numbers.h"
#include "platform/runtime/object.h"

#include <QString>
#include <cstdint>

namespace core {

// Reads a typed number text lazily: ResultValue converts Formula once and keeps the
// value until Formula changes. Never raises; a failed conversion sets Err.
class TFormula : public platform::TObject
{
public:
    TFormula() = default;

    // 0 fine, 1 the last conversion failed.
    int32_t Err() const { return FErr; }
    const QString& Formula() const { return FFormula; }
    // A different text resets the value and the cache.
    void SetFormula(const QString& Value);
    // The trimmed text read as a number (decimal point ".", optional sign and
    // exponent). An empty text gives 0 and leaves Err as it is; a text that does not
    // convert completely gives 0 with Err 1.
    platform::Extended ResultValue();

private:
    int32_t FErr = 0;
    QString FFormula;
    platform::Extended FResultValue = 0;
    uint32_t FState = 0; // bit 0: FResultValue holds the value of FFormula
};

} // namespace core
