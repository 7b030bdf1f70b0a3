// Page-range lists: any text gives numbers or the conversion error; numbers written
// as ranges read back to the same numbers.
#include "fuzz_support.h"

#include "core/text/numberutils.h"
#include "platform/runtime/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    std::vector<int32_t> numbers;
    try {
        numbers = core::ParseNumberRanges(fuzz::Text(data, size), 5000);
    } catch (const platform::Exception&) {
        return 0;
    }
    FUZZ_CHECK(numbers.size() <= 5000);
    FUZZ_CHECK(core::ParseNumberRanges(core::NumbersToRanges(numbers), 5000) == numbers);
    return 0;
}
