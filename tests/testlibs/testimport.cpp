// An import-module plug-in of the tests. Through the edition-aware list only, it offers
// an import item (caption "Import " + the edition's symbol, factory "MakeTestImport",
// parameter "P1") and an item of another kind. The import manager answers
// 1000 * the number of its live objects + the lengths of its factory's and the call's
// parameters.
#include "abi/plugins.h"

#include <atomic>
#include <string>

namespace {

std::atomic<int32_t> g_live{0};

void Put(interfaces::TWideStr* slot, const std::u16string& text)
{
    FzWideStrFree(*slot);
    *slot = FzWideStrAlloc(text.c_str(), int32_t(text.size()));
}

int32_t Length(const char16_t* s)
{
    int32_t n = 0;
    while (s && s[n])
        ++n;
    return n;
}

class TestImport final : public interfaces::IImportManager_Intf
{
public:
    explicit TestImport(int32_t FactoryParams) : factoryParams_(FactoryParams) { ++g_live; }
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override
    {
        if (iid == interfaces::IImportManager_Intf::IID || iid == interfaces::IInterface::IID) {
            _AddRef();
            *obj = static_cast<interfaces::IImportManager_Intf*>(this);
            return interfaces::S_OK;
        }
        *obj = nullptr;
        return interfaces::E_NOINTERFACE;
    }
    int32_t _AddRef() noexcept override { return ++count_; }
    int32_t _Release() noexcept override
    {
        const int32_t n = --count_;
        if (n == 0) {
            --g_live;
            delete this;
        }
        return n;
    }
    int32_t OpenImport(intptr_t, intptr_t, const char16_t* Params, interfaces::IInterface*) noexcept override
    {
        return 1000 * g_live + factoryParams_ + Length(Params);
    }

private:
    std::atomic<int32_t> count_{1};
    int32_t factoryParams_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t DLLManagerListCountEx(const char16_t*) noexcept
{
    return 2;
}

extern "C" __attribute__((visibility("default"))) int16_t
DLLManagerListItemEx(const char16_t* AppSymbol, int32_t Index, interfaces::TWideStr* Kind,
                     interfaces::TWideStr* Caption, interfaces::TWideStr* ProcName,
                     interfaces::TWideStr* ProcParams) noexcept
{
    if (Index == 0) {
        Put(Kind, u"import_fendo");
        Put(Caption, u"Import " + std::u16string(AppSymbol ? AppSymbol : u""));
        Put(ProcName, u"MakeTestImport");
        Put(ProcParams, u"P1");
        return 1;
    }
    Put(Kind, u"Kart_Fendo");
    Put(Caption, u"Kartoteka");
    return 1;
}

extern "C" __attribute__((visibility("default"))) void MakeTestImport(interfaces::IImportManager_Intf** Manager,
                                                                      const char16_t* Params) noexcept
{
    *Manager = new TestImport(Length(Params));
}
