// The formula parser: any formula gives results or an error code with its position
// and message, never an escaping exception.
#include "fuzz_support.h"

#include "core/formula/formulaparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    core::TTarn2LIBFormulaParse parser;
    parser.SetFormula(fuzz::Text(data, size));
    (void)parser.Results();
    FUZZ_CHECK(parser.ErrorText().isEmpty() == (parser.ErrorCode() == core::fpe_none));
    return 0;
}
