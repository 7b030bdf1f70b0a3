// The simple XML parser: any text either fails with EXMLParseError or gives a
// document whose written text parses again to the same text.
#include "fuzz_support.h"

#include "core/xml/simplexml.h"

namespace {

// Walks every element with the cursors, as the program's readers do.
void Walk(core::ITarn2LIBSimpleXMLNode* node, int depth)
{
    if (!node || depth > 64)
        return;
    (void)node->GetName();
    (void)node->GetFullName();
    (void)node->GetValue();
    while (node->NextAttribute()) {
        auto attribute = node->GetAttribute();
        FUZZ_CHECK(attribute);
        FUZZ_CHECK(node->AttributeValue(attribute->GetName()) == attribute->GetValue()
                   || node->AttributeByName(attribute->GetName()));
    }
    node->ResetChildNode();
    while (node->NextChildNode())
        Walk(node->GetChildNode().Get(), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    if (size == 0)
        return 0;
    const bool rootAutoAppend = data[0] & 1;
    const bool allTreeVisible = data[0] & 2;
    const QString text = fuzz::Text(data + 1, size - 1);
    auto parser = core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(
        QString(), rootAutoAppend, allTreeVisible);
    try {
        parser->SetXML(text);
    } catch (const core::EXMLParseError&) {
        return 0;
    }
    Walk(parser->GetNode().Get(), 0);
    const QString written = parser->GetXML();
    auto again = core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), false, true);
    if (!written.isEmpty()) {
        again->SetXML(written);
        FUZZ_CHECK(again->GetXML() == written);
    }
    return 0;
}
