#pragma once

// The module adapter as the rest of the program sees one compiled form module. The
// calculation engine, the catalogue and the store hold this interface, never the
// adapter class of modules/.

#include "core/base/types.h"
#include "abi/formmodule.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class TObject;
class TStringList;
} // namespace platform

namespace interfaces {

// The dialect of the form-definition XML written from a module.
enum TMode : uint8_t { f3m_VKD2, f3m_VKD4, f3m_VKD5, f3m_VKD2Res, f3m_VKD5Res };

// One recorded drawing call of a module's page: its kind, its header block and the
// record object's state at the time. The header block, the records it points at and
// every text they point at are copies in the program's memory, owned by the page's
// list (they stay valid after the module is unloaded, until the list is cleared).
// Which fields a kind fills: FontName and CharSet every kind but lines, areas and
// rectangles (FontName null there); nrKoloru every kind; nrKoloruBrush and StylBrush
// areas and rectangles. Fields a kind does not fill are zero.
struct TRProjectArr
{
    interfaces::TProjectArrTypeId IdType = interfaces::pat_Kreski;
    void* InfoHdr = nullptr;
    const char16_t* FontName = nullptr; // zero-terminated copy of the record object's font name
    int32_t CharSet = 0; // the record object's strKodowa, 238 when that is 0
    int32_t nrKoloru = 0;
    int32_t nrKoloruBrush = 0;
    uint16_t StylBrush = 0;
};
static_assert(offsetof(TRProjectArr, InfoHdr) == 8 && offsetof(TRProjectArr, FontName) == 16
              && offsetof(TRProjectArr, CharSet) == 24 && offsetof(TRProjectArr, nrKoloru) == 28
              && offsetof(TRProjectArr, nrKoloruBrush) == 32 && offsetof(TRProjectArr, StylBrush) == 36
              && sizeof(TRProjectArr) == 40);

// Header blocks of the recorded kinds. tab points at the copy of the module's records
// (null for an empty call), ile is their count; the rest are the call's arguments.

// pat_Kreski (tRekKreski) and pat_Rectangle (tRekRectangle).
struct TRInfoHdrKreski
{
    const void* tab;
    int32_t ile;
};
// pat_Obszary (tRekObszarow).
struct TRInfoHdrObszary
{
    const void* tab;
    int32_t ile;
    uint8_t wzor;
};
// pat_Ramki (tRekProstokatow).
struct TRInfoHdrRamki
{
    const void* tab;
    int32_t ile;
    int32_t szer;
    int32_t wys;
    uint8_t nrf;
    uint16_t str;
};
// pat_Teksty and pat_OpisyPol (tRekTekstow, or tRekTekstowA for an ANSI module).
struct TRInfoHdrTeksty
{
    const void* tab;
    int32_t ile;
    uint16_t szer;
    uint16_t wys;
    uint16_t gr;
    uint16_t kat;
};
// pat_Pola (tRekTekstowWPolach or tRekTekstowWPolachA). grKratki -1: not given.
struct TRInfoHdrPola
{
    const void* tab;
    int32_t ile;
    int32_t szer;
    int32_t wys;
    uint8_t wyr;
    uint8_t nrf;
    uint8_t rowno;
    int8_t grKratki;
    uint16_t str;
};
// pat_TypyPol (tRTypowPol).
struct TRInfoHdrTypyPol
{
    const void* tab;
    int32_t ile;
    uint8_t str;
};
// pat_Rysunki (tRekRysunkow). tlo 1 puts the pictures on the background layer.
struct TRInfoHdrRysunki
{
    const void* tab;
    int32_t ile;
    uint8_t tlo;
    int32_t dane;
};

static_assert(sizeof(TRInfoHdrKreski) == 16 && offsetof(TRInfoHdrKreski, ile) == 8);
static_assert(sizeof(TRInfoHdrObszary) == 16 && offsetof(TRInfoHdrObszary, wzor) == 12);
static_assert(sizeof(TRInfoHdrRamki) == 24 && offsetof(TRInfoHdrRamki, szer) == 12
              && offsetof(TRInfoHdrRamki, wys) == 16 && offsetof(TRInfoHdrRamki, nrf) == 20
              && offsetof(TRInfoHdrRamki, str) == 22);
static_assert(sizeof(TRInfoHdrTeksty) == 24 && offsetof(TRInfoHdrTeksty, szer) == 12
              && offsetof(TRInfoHdrTeksty, wys) == 14 && offsetof(TRInfoHdrTeksty, gr) == 16
              && offsetof(TRInfoHdrTeksty, kat) == 18);
static_assert(sizeof(TRInfoHdrPola) == 32 && offsetof(TRInfoHdrPola, szer) == 12 && offsetof(TRInfoHdrPola, wys) == 16
              && offsetof(TRInfoHdrPola, wyr) == 20 && offsetof(TRInfoHdrPola, nrf) == 21
              && offsetof(TRInfoHdrPola, rowno) == 22 && offsetof(TRInfoHdrPola, grKratki) == 23
              && offsetof(TRInfoHdrPola, str) == 24);
static_assert(sizeof(TRInfoHdrTypyPol) == 16 && offsetof(TRInfoHdrTypyPol, str) == 12);
static_assert(sizeof(TRInfoHdrRysunki) == 24 && offsetof(TRInfoHdrRysunki, tlo) == 12
              && offsetof(TRInfoHdrRysunki, dane) == 16);

// One sub-field of a field, as the module's sub-field table gives it.
struct TTecla3SubFieldsRecord
{
    uint16_t nrPola = 0; // the sub-field's number
    QString caption; // "˙" of the table already a line break (CR LF)
    uint8_t params = 0;
    QString userSymbol;
    bool UseSubfieldType = false;
    uint8_t SubfieldType = 0;
    uint8_t TypParam = 0;
    QString BitsCaptions;
};
using TTecla3SubFieldsArray = std::vector<TTecla3SubFieldsRecord>;

// The adapter of one compiled form module as the rest of the program sees it: its
// identity and formats, its texts and tables, the calculation hooks and the form
// definition. Program-internal (the module never sees it), so it may raise the
// design's exceptions. Operations taking APolaFormul first bind that call-back object.
class ITecla3DLL : public IInterface
{
    FZ_INTERFACE(ITecla3DLL, IInterface)
public:
    virtual int32_t ModuleVersion() = 0;
    virtual bool CzyPustePolaPrzekreslone() = 0;
    // The field function of field nrPola: the module's export named by the module,
    // else the program's own export of that name; null when none.
    virtual interfaces::TFunkcjaPola DajFunkcjePola(interfaces::IPolaFormulEx* APolaFormul, uint16_t nrPola) = 0;
    virtual void DajZnakDziesietnyITysieczny(QChar& ZnakDec, QChar& ZnakTys, bool& JestZnakTys,
                                             bool& ZakanczanieKwotBezDec) = 0;
    // The data-field definition of that number collected from the pages, or null.
    virtual platform::TObject* DataFieldByNrPola(int32_t nrPola) = 0;
    virtual bool GetActive() = 0;
    virtual QString GetDataStream(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual QString GetDataStreamDefault() = 0;
    virtual core::TPoint GetDefaultPrintMargins(int32_t PageNum, bool TwoPagesOption) = 0;
    virtual QString GetFormatDaty() = 0;
    virtual QString GetFormulCaption() = 0;
    virtual QString GetFormulFamilyCaption() = 0;
    virtual QString GetFormulFamilySymbol() = 0;
    // Owned by the adapter.
    virtual platform::TStringList* GetFormulGroups() = 0;
    virtual QString GetFormulShortCaption() = 0;
    // Owned by the adapter.
    virtual platform::TStringList* GetFormulSubgroups() = 0;
    virtual QString GetFormulSymbol() = 0;
    virtual int32_t GetFormulVersion() = 0;
    virtual platform::TDateTime GetFormulDataWaznosciOd() = 0;
    virtual platform::TDateTime GetFormulDataWaznosciDo() = 0;
    virtual int32_t GetFormulStopienKontroli() = 0;
    virtual QString GetLibFileName() = 0;
    virtual TMode GetMode() = 0;
    virtual TRProjectArr GetProjectArrItems(int32_t PageIndex, int32_t Index) = 0;
    virtual QChar GetSeparatorDaty() = 0;
    virtual QChar GetSeparatorDec() = 0;
    virtual QChar GetSeparatorTh() = 0;
    virtual QString GetTabPomocy() = 0;
    virtual QString GetTabWyboru(interfaces::IPolaFormulEx* APolaFormul, uint16_t ANrPola) = 0;
    virtual bool GetUseSeparatorTh() = 0;
    virtual QString GetXML() = 0;
    virtual bool GetZakanczanieKwotBezDec() = 0;
    virtual QString GetDigXName(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual int32_t ProjectArrCount(int32_t Index) = 0;
    virtual QString ProponowanyOpis(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual void SetActive(bool Value) = 0;
    virtual void SetFormatDaty(const QString& Value) = 0;
    virtual void SetLibFileName(const QString& Value) = 0;
    virtual void SetMode(TMode Value) = 0;
    virtual void SetSeparatorDaty(QChar Value) = 0;
    virtual void SetSeparatorDec(QChar Value) = 0;
    virtual void SetSeparatorTh(QChar Value) = 0;
    virtual void SetUseSeparatorTh(bool Value) = 0;
    virtual void SetZakanczanieKwotBezDec(bool Value) = 0;
    // Runs the field function of nrPola; the module may ask its questions meanwhile.
    virtual void UruchomFunkcjePola(interfaces::IPolaFormulEx* APolaFormul, uint16_t nrPola,
                                    intptr_t AParentWindowHandle) = 0;
    virtual bool KontrolaUjemnychWartosci() = 0;
    virtual QString GetWMFFilesRequired() = 0;
    virtual void StartObliczenia(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual void StopObliczenia(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual bool ModeW() = 0;
    virtual void UpdateBeforeClose(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual void UpdateBeforeSave(interfaces::IPolaFormulEx* APolaFormul) = 0;

    // What the engine document asks besides.
    // Pages of the module (two-page spreads with ADualPagesMode).
    virtual int32_t PageCount(bool ADualPagesMode) = 0;
    virtual QString GetScripts() = 0;
    virtual QString GetDigXPackID(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual uint8_t TrybObliczen(interfaces::IPolaFormulEx* APolaFormul) = 0;
    virtual void InitValues(interfaces::IPolaFormulEx* APolaFormul) = 0;
    // The definition with resources referred to, as text.
    virtual QString GetXMLUseRes() = 0;
    // The loaded library as the resource loader names it (core::TModuleHandle); 0
    // while nothing is loaded.
    virtual intptr_t ResourceHandle() = 0;
    // The data sections the recorded pages named, in order, each with the number the
    // module stored with it as its object; empty until the pages were recorded.
    virtual const platform::TStringList* ListaSekcjiFormularza() = 0;

    // What the document's call-back object takes from the adapter. An adapter without
    // a loaded module answers nothing.
    // The call-back object the adapter hands to the module (null unbinds).
    virtual void SetPolaFormul_(interfaces::IPolaFormulEx*) { }
    virtual interfaces::IPolaFormulEx* GetPolaFormul_() { return nullptr; }
    // The module's own query procedure and its calculation, formatting and
    // information procedures; null when it has none.
    virtual interfaces::tDajParamF GetProcDajParam() { return nullptr; }
    virtual void* GetProcObliczenia() { return nullptr; }
    virtual void* GetProcFormatowanie() { return nullptr; }
    virtual void* GetProcInfo() { return nullptr; }
    // The module's calculation and movement orders of fields, a number a line.
    virtual QString GetFieldCalcQueue(interfaces::IPolaFormulEx*) { return {}; }
    virtual QString GetFieldTabsQueue(interfaces::IPolaFormulEx*) { return {}; }
    // Commands the module posts are refused while the adapter rebinds it to another
    // document.
    virtual bool TrwaBlokadaRozkazow() { return false; }

    // What the engine document builds its fields and their movement order from. An
    // adapter without a loaded module answers nothing.
    // The sub-fields of a field (0 only reads the table).
    virtual TTecla3SubFieldsArray GetSubfields(interfaces::IPolaFormulEx*, uint16_t) { return {}; }
    // Reads the sub-field table again: whether it changed.
    virtual bool CzyZmianaPodpol(interfaces::IPolaFormulEx*) { return false; }
    // The description and the printed number the pages gave a field (nrPodpola 0) or a
    // switch box.
    virtual QString DajOpisPola(uint16_t, uint16_t) { return {}; }
    virtual QString DajTekstowyNumerPola(uint16_t, uint16_t) { return {}; }
    // Input moves into the sub-fields of a field by itself.
    virtual bool AutoWchodzenieWPodpola(interfaces::IPolaFormulEx*) { return false; }
    // The field symbols the pages named: "symbol=link,link…", each line with the index
    // of its data section as its object; null until the pages were recorded.
    virtual const platform::TStringList* ListaSymboliPol() { return nullptr; }

    // The calculation steps the engine document drives (an adapter without a loaded
    // module calculates nothing). ObliczPole answers false with the number to calculate
    // first in nrPolaDoObliczenia.
    virtual bool ObliczPole(interfaces::IPolaFormulEx*, uint16_t, uint16_t, uint16_t& nrPolaDoObliczenia)
    {
        nrPolaDoObliczenia = 0;
        return true;
    }
    virtual void FormatujPole(interfaces::IPolaFormulEx*, uint16_t, uint16_t) { }
    // While on, the call-back object drops the commands a module posts.
    virtual void SetTrwaBlokadaRozkazow(bool) { }
};

} // namespace interfaces
