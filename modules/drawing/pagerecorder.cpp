#include "modules/drawing/pagerecorder.h"

#include "modules/drawing/drukformularz.h"
#include "modules/records/projectarr.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/text.h"

#include <QByteArray>
#include <string>

namespace modules {

namespace {

using namespace interfaces;

// At most 256 characters of a font name, in the module's text mode, handed over as a
// text pointer.
struct TFontNameArg
{
    TFontNameArg(const QString& name, bool modeW)
    {
        const QString cut = name.left(256);
        if (modeW)
            wide.assign(reinterpret_cast<const char16_t*>(cut.utf16()), size_t(cut.size()));
        else
            ansi = platform::EncodeCp1250(cut).toStdString();
        value = modeW ? reinterpret_cast<intptr_t>(wide.c_str()) : reinterpret_cast<intptr_t>(ansi.c_str());
    }
    std::u16string wide;
    std::string ansi;
    intptr_t value = 0;
};

void AppendLines(platform::TStringList& target, const platform::TStringList& source)
{
    for (int i = 0; i < source.Count(); ++i)
        target.AddObject(source.Strings(i), source.Objects(i));
}

} // namespace

void RecordPage(TTecla3DLL& Adapter, int32_t PageNum)
{
    if (!Adapter.GetActive() || !Adapter.GetPageProcExport())
        Adapter.RaiseInactive();
    if (PageNum == 0)
        return;
    const bool modeW = Adapter.ModeW();
    const tDajParamF dajParamF = modeW ? Adapter.DajParamFW() : Adapter.DajParamFA();
    if (!dajParamF)
        Adapter.RaiseInactive();

    if (PageNum == 1)
        Adapter.TypyPolList.Clear();
    const platform::IntfPtr<IProjectArrList> pages = Adapter.GetProjectArrList();
    TProjectArr* page = pages->GetProjectArr(PageNum - 1);
    page->Clear();

    auto druk = core::NewIntf<TDruk_Formularz_implement>();
    druk->SetTecla3DLL(&Adapter);
    druk->SetModeW(modeW);
    druk->SetProjectArr(page);
    IInterface* drukArg = modeW ? static_cast<IInterface*>(static_cast<IDruk_Formularz*>(druk.Get()))
                                : static_cast<IInterface*>(static_cast<IDruk_FormularzA*>(druk.Get()));

    {
        const TFontNameArg font1(Adapter.NazwaFontowDef, modeW);
        const TFontNameArg font2(Adapter.NazwaFontow2Def, modeW);
        dajParamF(nullptr, dpf::SetFontName1, font1.value);
        dajParamF(nullptr, dpf::SetFontName2, font2.value);
    }
    {
        IRObject* object = druk->GetrObject();
        const platform::IntfPtr<IRObject> held = platform::AdoptIntf(object);
        IInterface* objectArg = object;
        if (!modeW)
            objectArg = druk->GetrObjectA();
        Adapter.GetZerujDrukExport()(objectArg);
        if (!modeW && objectArg)
            objectArg->_Release();
    }
    {
        const TFontNameArg arial(QStringLiteral("Arial CE"), modeW);
        dajParamF(nullptr, dpf::SetFontName1, arial.value);
        dajParamF(nullptr, dpf::SetFontName2, arial.value);
    }

    for (const uint8_t pass : {3, 0, 4, 2, 1}) {
        // A module that gives no procedure for the page loses that pass, not the page.
        if (const TPageProc proc = Adapter.GetPageProcExport()(uint16_t(PageNum)))
            proc(drukArg, pass);
        else
            Adapter.AddError(QStringLiteral("Brak procedury strony %1 (przebieg %2).").arg(PageNum).arg(pass));
        if (pass == 4)
            Adapter.FListaTekstowychNumerPol.SetPage(PageNum, druk->ListaNumerowPol());
        else if (pass == 2)
            AppendLines(Adapter.FListaSymboliPol, druk->ListaSymboli());
        else if (pass == 1)
            Adapter.FListaOpisowPol.SetPage(PageNum, druk->TekstyDoPol());
    }
}

} // namespace modules
