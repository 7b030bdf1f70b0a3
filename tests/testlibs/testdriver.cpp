// A database driver plug-in of the tests. It offers FZ_TESTDRIVER_ITEMS items (default
// 2) of kind "DB_Fendo" with the symbols "SYM_A", "SYM_B", ...; item 0 answers false
// when FZ_TESTDRIVER_FALSE_FIRST is set. Its factory hands back the built-in manager it
// is given and appends ";" and the symbol to the parameter text, so tests see every
// argument; the extended factory hands back nothing. Its version comes from the build
// (FZ_TESTDRIVER_VERSION).
#include "abi/plugins.h"
#include "abi/versionexport.h"

#include <cstdlib>
#include <string>

static constexpr interfaces::TVersionField kVersion[] = {
    {u"\\FileVersion", FZ_TESTDRIVER_VERSION},
    {u"FileDescription", u"Sterownik testowy"},
};
FZ_VERSION_EXPORT(kVersion)

namespace {

void Put(interfaces::TWideStr* slot, const std::u16string& text)
{
    if (!slot)
        return;
    FzWideStrFree(*slot);
    *slot = FzWideStrAlloc(text.c_str(), int32_t(text.size()));
}

int32_t ItemCount()
{
    const char* items = std::getenv("FZ_TESTDRIVER_ITEMS");
    return items ? std::atoi(items) : 2;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t DLLManagerListCount() noexcept
{
    return ItemCount();
}

extern "C" __attribute__((visibility("default"))) int16_t DLLManagerListItem(int32_t Index, interfaces::TWideStr* Kind,
                                                                             interfaces::TWideStr* Caption,
                                                                             interfaces::TWideStr* ProcName,
                                                                             interfaces::TWideStr* ProcParams) noexcept
{
    if (Index < 0 || Index >= ItemCount())
        return 0;
    const std::u16string letter(1, char16_t(u'A' + Index));
    Put(Kind, u"DB_Fendo");
    Put(Caption, u"Baza testowa " + letter);
    Put(ProcName, u"MakeTestDriver");
    Put(ProcParams, u"SYM_" + letter);
    return (Index == 0 && std::getenv("FZ_TESTDRIVER_FALSE_FIRST")) ? 0 : -1;
}

extern "C" __attribute__((visibility("default"))) void
MakeTestDriver(void** Manager, const char16_t* DBSymbol, interfaces::TWideStr* Params, void* Internal) noexcept
{
    std::u16string text(*Params ? *Params : u"");
    text += u";";
    text += DBSymbol ? DBSymbol : u"";
    Put(Params, text);
    auto* manager = static_cast<interfaces::IInterface*>(Internal);
    if (manager)
        manager->_AddRef();
    *Manager = manager;
}

extern "C" __attribute__((visibility("default"))) void MakeTestDriverAdv(void** ManagerAdv, void*) noexcept
{
    *ManagerAdv = nullptr;
}
