// A form module, built with the module kit like any other, that trades wide strings
// with the program in both directions: it frees a string the program handed it and
// hands the program a string of its own to free.
#include "sdk/modulekit/modulekit.h"

FZ_MODULE_EXPORT intptr_t DajParamF(interfaces::TPolaFormulArg, uint8_t code, intptr_t) noexcept
{
    switch (code) {
    case interfaces::dpf::TextMode:
        return 1;
    case interfaces::dpf::FormulSymbol:
        return reinterpret_cast<intptr_t>(u"HOST");
    default:
        return 0;
    }
}

FZ_MODULE_EXPORT interfaces::TPageProc GetPageProc(uint16_t) noexcept
{
    return nullptr;
}

FZ_MODULE_EXPORT void ZerujDruk(interfaces::IInterface*) noexcept
{ }

// Takes the first error text of the fields, frees it, and answers a new string of
// its own: "<length>:<text>".
FZ_MODULE_EXPORT interfaces::TWideStr TradeStrings(interfaces::IPolaFormul* fields) noexcept
{
    if (!fields)
        return nullptr;
    interfaces::TWideStr received = fields->GetBlad0();
    const int32_t length = FzWideStrLength(received);
    std::u16string answer = modulekit::Utf8ToUtf16(std::to_string(length)) + u':';
    if (received)
        answer.append(received, size_t(length));
    FzWideStrFree(received);
    return FzWideStrAlloc(answer.c_str(), int32_t(answer.size()));
}
