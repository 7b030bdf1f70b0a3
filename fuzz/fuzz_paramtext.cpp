// The older model's parameter text: any text splits into items, each item converts by
// every value type, a text item written as a value splits back to itself, and a key
// read unsplit gets back what was written.
#include "fuzz_support.h"

#include "model/older/paramtext.h"
#include "platform/runtime/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartModel();
    const QString text = fuzz::Text(data, size);
    const QStringList items = model::SplitParamText(text);
    for (const QString& item : items.mid(0, 64)) {
        for (uint16_t type : {model::kParamInteger, model::kParamSingle, model::kParamDouble, model::kParamCurrency,
                              model::kParamDate, model::kParamBoolean, model::kParamText, uint16_t(99)}) {
            platform::Variant value;
            QString error;
            model::ParamTextToVariant(item, type, u"KLUCZ"_qs, value, error);
        }
        if (!item.isEmpty())
            FUZZ_CHECK(model::SplitParamText(model::ParamValueToText(platform::Variant(item))) == QStringList{item});
    }
    FUZZ_CHECK(model::ReadUnsplitParamText(model::UnsplitParamText(text)) == text);
    return 0;
}
