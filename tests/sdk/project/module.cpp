// The smallest form module: one empty page, a symbol and wide texts.
#include "sdk/modulekit/modulekit.h"

namespace {

void EmptyPage(interfaces::IInterface*, uint8_t) noexcept
{ }

} // namespace

FZ_MODULE_EXPORT intptr_t DajParamF(interfaces::TPolaFormulArg, uint8_t code, intptr_t) noexcept
{
    switch (code) {
    case interfaces::dpf::TextMode:
        return 1;
    case interfaces::dpf::FormulSymbol:
        return reinterpret_cast<intptr_t>(u"SDK-1");
    }
    return 0;
}

FZ_MODULE_EXPORT interfaces::TPageProc GetPageProc(uint16_t PageNum) noexcept
{
    return PageNum == 1 ? &EmptyPage : nullptr;
}

FZ_MODULE_EXPORT void ZerujDruk(interfaces::IInterface*) noexcept
{ }
