// The newer model's definition loader: any text loads into the object tree or
// collects its errors (each with a message).
#include "fuzz_support.h"

#include "core/xml/simplexml.h"
#include "core/xml/xmlstructure.h"
#include "model/newer/formdefinition.h"
#include "model/newer/xmlloader.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartModel();
    platform::TStringList lines;
    lines.SetText(fuzz::Text(data, size));
    model::TVKD5XMLLoader loader(
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true));
    try {
        loader.LoadFromXML(lines, core::GlobalXMLStructure());
    } catch (const platform::Exception&) {
        // The parser's errors reach the caller.
    }
    for (int32_t i = 0; i < loader.ErrorCount(); ++i)
        FUZZ_CHECK(!loader.GetErrors(i).isEmpty());
    if (auto* def = model::ObjectAs<model::TVKD5DefinicjaFormularza>(loader.DefinicjaFormularza()))
        (void)def->AllElementsCount();
    return 0;
}
