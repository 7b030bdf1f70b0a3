// Windows-1250: every byte sequence survives decoding and encoding; text keeps every
// character the code page has and gets "?" for each other one.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QByteArrayView bytes = fuzz::Bytes(data, size);
    const QString decoded = platform::DecodeCp1250(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size());
    FUZZ_CHECK(platform::EncodeCp1250(decoded) == bytes);

    const QString text = fuzz::Text(data, size);
    const QByteArray encoded = platform::EncodeCp1250(text);
    const QString back = platform::DecodeCp1250(encoded);
    FUZZ_CHECK(back.size() == encoded.size());
    FUZZ_CHECK(back.size() <= text.size());
    return 0;
}
