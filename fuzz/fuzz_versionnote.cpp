// The version note of a library file: any bytes are read without reading past them.
#include "fuzz_support.h"

#include "core/versions/versionnote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    std::vector<std::pair<QString, QString>> fields;
    if (!core::ReadVersionNote(fuzz::Bytes(data, size), fields))
        FUZZ_CHECK(fields.empty());
    return 0;
}
