// The structure loader: objects built from any XML text by a small schema with
// nesting, value holders and attributes; content errors are collected, never thrown.
#include "fuzz_support.h"

#include "core/xml/simplexml.h"
#include "core/xml/valueholders.h"
#include "core/xml/xmlstructure.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"

#include <vector>

namespace {

// A container that takes the attribute S and keeps every child.
class TContainer : public core::TTarn2LIBInterfacedObjectForStructureXML
{
public:
    bool AddAttribute(const QString& AName, const QString&) override { return AName == u"S"; }
    int32_t AddElement(core::ITarn2LIBInterfacedObjectForStructureXML* AElement, const QString&) override
    {
        children.emplace_back(AElement);
        return int32_t(children.size()) - 1;
    }
    bool AddValue(const QString&) override { return true; }

    std::vector<platform::IntfPtr<core::ITarn2LIBInterfacedObjectForStructureXML>> children;
};

core::TTarn2LibXMLStructure& Schema()
{
    static core::TTarn2LibXMLStructure* schema = [] {
        auto* s = new core::TTarn2LibXMLStructure();
        auto* top = s->RegisterNode(core::CreateStructureXML<TContainer>, {"FORMULDEFINITION", "FDEF"}, 1, 1);
        top->AddXMLAttribute({"S", "SYMBOL"}, {256}, 1, 1);
        top->AddXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBString>, {"DECIMALCHAR", "DC"}, 0, 1);
        top->AddXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBInteger>, {"N"}, 0, 0);
        auto* a = top->AddXMLStructureNode(core::CreateStructureXML<TContainer>, {"A"}, 0, 0);
        a->AddXMLStructureNode(core::CreateStructureXML<TContainer>, {"B"}, 0, 3);
        a->AddXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBDouble>, {"D"}, 0, 0);
        return s;
    }();
    return *schema;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    platform::TStringList lines;
    lines.SetText(fuzz::Text(data, size));
    core::TTarn2LibXMLLoader loader(
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, false));
    try {
        (void)loader.LoadFromXML(lines, &Schema());
    } catch (const platform::Exception&) {
        // The parser's errors and those of the objects' hooks reach the caller.
    }
    for (int i = 0; i < loader.ErrorCount(); ++i)
        FUZZ_CHECK(!loader.GetErrors(i).isEmpty());
    return 0;
}
