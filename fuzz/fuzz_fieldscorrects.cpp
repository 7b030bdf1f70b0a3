// The print dialog's stored block of user correction sets, which comes back from the
// client's store: any bytes read as sets (or refused whole), and what is written from
// the sets read reads back to the same block.
#include "fuzz_support.h"

#include "model/older/fieldrectangle.h"
#include "platform/runtime/exception.h"
#include "print/dialog/fieldscorrects.h"

#include <memory>
#include <vector>

namespace {

// Reads a block into new sets (at most 1000); false when refused.
bool FcfRead(const QByteArray& block, std::vector<std::unique_ptr<model::TVKD2FieldsCorrect>>& sets)
{
    return print::ReadFieldsCorrectBlock(block, [&](const QString&) -> model::TVKD2CustomFieldsCorrect* {
        if (sets.size() >= 1000)
            return nullptr;
        sets.push_back(std::make_unique<model::TVKD2FieldsCorrect>());
        return sets.back().get();
    });
}

std::vector<model::TVKD2CustomFieldsCorrect*>
FcfPointers(const std::vector<std::unique_ptr<model::TVKD2FieldsCorrect>>& sets)
{
    std::vector<model::TVKD2CustomFieldsCorrect*> pointers;
    for (const auto& set : sets)
        pointers.push_back(set.get());
    return pointers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartModel();
    // Half the inputs as the hex the store holds, half as the text inside it.
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray block = size % 2 == 0 ? raw : raw.toHex().toUpper();
    std::vector<std::unique_ptr<model::TVKD2FieldsCorrect>> sets;
    try {
        if (!FcfRead(block, sets))
            return 0;
    } catch (const platform::Exception&) {
        return 0;
    }
    const QByteArray written = print::WriteFieldsCorrectBlock(FcfPointers(sets));
    std::vector<std::unique_ptr<model::TVKD2FieldsCorrect>> again;
    FUZZ_CHECK(FcfRead(written, again));
    FUZZ_CHECK(print::WriteFieldsCorrectBlock(FcfPointers(again)) == written);
    return 0;
}
