#pragma once

// The module adapter as the rest of the program sees one compiled form module. The
// calculation engine, the catalogue and the store hold this interface, never the
// adapter class of modules/.

#include "core/base/types.h"
#include "interfaces/abi/formmodule.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>
#include <cstdint>

namespace platform {
class TObject;
class TStringList;
}

namespace interfaces {

// The dialect of the form-definition XML written from a module.
enum TMode : uint8_t { f3m_VKD2, f3m_VKD4, f3m_VKD5, f3m_VKD2Res, f3m_VKD5Res };

// One recorded drawing call of a module's page: its kind, its header block (which
// points at the module's records) and the record object's state at the time.
struct TRProjectArr
{
    interfaces::TProjectArrTypeId IdType = interfaces::pat_Kreski;
    void* InfoHdr = nullptr;
    const char16_t* FontName = nullptr;
    int32_t CharSet = 0;
    int32_t nrKoloru = 0;
    int32_t nrKoloruBrush = 0;
    uint16_t StylBrush = 0;
};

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
};

} // namespace interfaces
