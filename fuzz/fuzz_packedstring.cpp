// Packed strings: any text unpacks or is refused; what unpacks packs and unpacks
// back to the same text, and so does any text packed. Within a file's budget a text
// unpacks to the same as without one, or is refused for a limit, taking from the
// budget exactly what it unpacked to.
#include "fuzz_support.h"

#include "core/text/packedstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);
    for (const bool hex : {false, true}) {
        QString unpacked;
        const bool unpacks = core::TryUnpackString(text, unpacked, hex);
        if (unpacks)
            FUZZ_CHECK(core::UnpackString(core::PackString(unpacked, hex), hex) == unpacked);
        FUZZ_CHECK(core::UnpackString(core::PackString(text, hex), hex) == text);

        core::TUnpackBudget budget(64 * 1024);
        try {
            const QString bounded = core::UnpackString(QStringView(text), hex, budget);
            FUZZ_CHECK(unpacks && bounded == unpacked);
            FUZZ_CHECK(budget.Left() == 64 * 1024 - bounded.size() * 2);
        } catch (const core::EUnpackLimitError&) {
            FUZZ_CHECK(budget.Left() == 64 * 1024);
        } catch (const platform::Exception&) {
            FUZZ_CHECK(!unpacks);
        }
    }
    return 0;
}
