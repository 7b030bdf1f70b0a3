#include "modules/drawing/szukaniewmf.h"

#include "modules/diagnostics.h"
#include "modules/drawing/robject.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"

namespace modules {

using namespace interfaces;

IRObject* TDruk_Formularz_implement_szukanieWMF::GetrObject() noexcept
{
    try {
        if (!FRObject)
            FRObject = core::NewIntf<IRObject, tRObject_implement>();
        FRObject->_AddRef();
        return FRObject.Get();
    } catch (...) {
        platform::LogCurrentException(lcModules(), "creating the record object of a picture search");
        return nullptr;
    }
}

IRObjectA* TDruk_Formularz_implement_szukanieWMF::GetrObjectA() noexcept
{
    IRObject* object = GetrObject();
    if (!object)
        return nullptr;
    tRObject_implement* own = tRObject_implement::FromW(object);
    // GetrObject's reference becomes the one the caller receives.
    return own;
}

void TDruk_Formularz_implement_szukanieWMF::RysujRysunki(const tRekRysunkow* tab, int32_t high, uint8_t, int32_t,
                                                         uint8_t) noexcept
{
    try {
        for (int32_t i = 0; tab && i <= high; ++i)
            FWMFFiles.Add(WideModuleText(static_cast<const char16_t*>(tab[i].nazwa)));
    } catch (...) {
        // Out of memory: the names of this call are lost, the module cannot be told.
        platform::LogCurrentException(lcModules(), "collecting the picture names of a module");
    }
}

void TDruk_Formularz_implement_szukanieWMF::RysujRysunkiA(const tRekRysunkow* tab, int32_t high, uint8_t, int32_t,
                                                          uint8_t) noexcept
{
    try {
        for (int32_t i = 0; tab && i <= high; ++i)
            FWMFFiles.Add(AnsiModuleText(static_cast<const char*>(tab[i].nazwa)));
    } catch (...) {
        // As above.
        platform::LogCurrentException(lcModules(), "collecting the picture names of a module");
    }
}

QString CollectPictureNames(TTecla3DLL& Adapter)
{
    if (!Adapter.GetActive() || !Adapter.GetPageProcExport())
        Adapter.RaiseInactive();
    const bool modeW = Adapter.ModeW();
    auto collector = core::NewIntf<TDruk_Formularz_implement_szukanieWMF>();
    collector->SetModeW(modeW);
    IInterface* druk = modeW ? static_cast<IInterface*>(static_cast<IDruk_Formularz*>(collector.Get()))
                             : static_cast<IInterface*>(static_cast<IDruk_FormularzA*>(collector.Get()));
    const int32_t pages = Adapter.PageCount(false);
    for (int32_t page = 1; page <= pages; ++page)
        if (TPageProc proc = Adapter.GetPageProcExport()(uint16_t(page)))
            proc(druk, 0);
    return collector->WMFFiles().Text();
}

} // namespace modules
