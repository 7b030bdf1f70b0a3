// Packed strings: any text unpacks or is refused; what unpacks packs and unpacks
// back to the same text, and so does any text packed.
#include "fuzz_support.h"

#include "core/text/packedstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);
    for (const bool hex : {false, true}) {
        QString unpacked;
        if (core::TryUnpackString(text, unpacked, hex))
            FUZZ_CHECK(core::UnpackString(core::PackString(unpacked, hex), hex) == unpacked);
        FUZZ_CHECK(core::UnpackString(core::PackString(text, hex), hex) == text);
    }
    return 0;
}
