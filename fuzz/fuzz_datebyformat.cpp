// Dates by format: the first line of the input is the format, the rest the text.
// Either a date comes back or the runtime's conversion error.
#include "fuzz_support.h"

#include "core/text/strtodatebyformat.h"
#include "platform/runtime/exception.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString input = fuzz::Text(data, size);
    const qsizetype newline = input.indexOf(u'\n');
    const QString format = newline < 0 ? input : input.left(newline);
    const QString text = newline < 0 ? QString() : input.mid(newline + 1);
    try {
        FUZZ_CHECK(std::isfinite(core::StrToDateByFormat(text, format)));
    } catch (const platform::Exception&) { }
    return 0;
}
