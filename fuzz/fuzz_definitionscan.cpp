// The form-definition texts clients register with the form-filling interface: the scan
// of start tags and the module-handle comment reads any text; tags come in text order,
// inside the text, with upper-case names; a cut definition is the text from its start
// tag to its end tag; registering the text and asking for its definitions never fails.
#include "fuzz_support.h"

#include "core/base/automation.h"
#include "model/older/formuls.h"
#include "platform/runtime/text.h"
#include "print/module/definitionscan.h"
#include "print/module/mainobject.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartModel();
    const QString text = fuzz::Text(data, size);

    const print::TDefinitionScan scan = print::ScanFormDefinitions(text);
    qsizetype previous = -1;
    for (const print::TDefinitionTag& tag : scan.Tags) {
        FUZZ_CHECK(tag.Start > previous && tag.TagEnd > tag.Start && tag.TagEnd <= text.size());
        previous = tag.Start;
        FUZZ_CHECK(platform::AnsiUpperCase(tag.Symbol) == tag.Symbol);
        FUZZ_CHECK(platform::AnsiUpperCase(tag.Version) == tag.Version);
        const QString cut = print::CutFormDefinition(text, tag);
        if (!cut.isEmpty()) {
            FUZZ_CHECK(QStringView(text).mid(tag.Start, cut.size()) == cut);
            FUZZ_CHECK(cut.endsWith(tag.FormDefinition ? QStringView(u"</FORMDEFINITION>") : QStringView(u"</FDEF>"),
                                    Qt::CaseInsensitive));
        }
    }
    if (!scan.HasModuleHandle)
        FUZZ_CHECK(scan.ModuleHandle == 0);

    const auto main = core::NewIntf<print::TMain_ver1_2>();
    const core::TAutoVariantHolder value{platform::Variant(text)};
    const int added = main->RegisterFormsDefinitionsFromData(value.Get());
    FUZZ_CHECK(added == main->DefinitionCount());
    FUZZ_CHECK(main->RegisterFormsDefinitionsFromData(value.Get()) == 0);
    for (int i = 0; i < main->DefinitionCount() && i < 4; ++i) {
        uintptr_t handle = 0;
        std::unique_ptr<model::TVKD2FormulDefinition> definition(
            main->ExtractDefinition(main->DefinitionSymbol(i), main->DefinitionVersion(i), handle));
        FUZZ_CHECK(handle == (scan.HasModuleHandle ? scan.ModuleHandle : 0));
    }
    return 0;
}
