#pragma once

#include "core/base/interfacedobject.h"
#include "core/base/types.h"
#include "abi/formmodule.h"
#include "interfaces/formmoduleadapter.h"
#include "modules/queries/subfields.h"
#include "modules/records/projectarr.h"
#include "modules/records/typypollist.h"
#include "platform/os/library.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/stringlist.h"

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace modules {

using interfaces::f3m_VKD2;
using interfaces::f3m_VKD2Res;
using interfaces::f3m_VKD4;
using interfaces::f3m_VKD5;
using interfaces::f3m_VKD5Res;
using interfaces::ITecla3DLL;
using interfaces::TMode;
using interfaces::TRProjectArr;

// Raised when a module library refuses to initialise (Windows error 1114).
class TRuntimeError226 : public platform::Exception
{
public:
    using platform::Exception::Exception;
};

// One compiled form module inside the program: loads and unloads the library, binds
// its exports, reads its default parameters, answers its questions, and carries every
// query, calculation call and form-definition request to it. Main thread only.
//
// Life: inactive → Active := true (loaded, exports bound, registered under its form
// symbol, defaults read) → Active := false (unloaded; caches kept) → destroyed. A
// failed activation leaves no library loaded and no registration behind.
class TTecla3DLL : public platform::Implements<core::TTarn2LibInterfacedObject, ITecla3DLL>
{
public:
    TTecla3DLL();
    ~TTecla3DLL() override;

    // --- Life cycle ---------------------------------------------------------------
    void SetActive(bool Value) override;
    bool GetActive() override;
    // A new name drops the sub-field table, the page cache and the finished definitions
    // and reloads an active module.
    void SetLibFileName(const QString& Value) override;
    QString GetLibFileName() override;
    // A new dialect drops the page cache and the finished definitions.
    void SetMode(TMode Value) override;
    TMode GetMode() override;
    void SetOnDestroy(platform::TNotifyEvent Value);
    // Binds the document's call-back object (null unbinds).
    void SetPolaFormul_(interfaces::IPolaFormulEx* Value) override;
    interfaces::IPolaFormulEx* GetPolaFormul_() override;

    // Loads the library and reads its defaults; nothing when one is loaded. Raises
    // "Brak nazwy modułu.", "LoadLibrary(<file>) error: <code>." (TRuntimeError226 with
    // the count of adapter objects for code 1114), "Brak GetPageProc w: <file>.",
    // "Brak ZerujDruk w: <file>.", "Brak DajParamF w: <file>." or the failure of
    // LoadDefParams; after any failure no library is held and nothing is registered.
    void LoadModule();
    void UnloadModule();
    // Reads the colour table, default colours, fonts, date format, separators and
    // orientation table once. Raises "Brak definicji tablicy kolorów." for an empty
    // colour table and the inactive-module exception when not active.
    void LoadDefParams();

    // The temporary copy of the module file: the one made for the loaded library, else
    // the name a copy would get now (process temporary folder, the module's file name,
    // the process id and a digest of the module's full path and content).
    QString GetLibFileNameTemp();
    // Makes sure a current copy exists: a copy another adapter has loaded is shared;
    // an existing copy is kept only when its size, modification time and content
    // hash equal the module file's; otherwise a new copy is written exclusively
    // beside it and moved into place. False when the module file is missing, would
    // be refused by a direct load (outside the allowed folders, not a library), or
    // the copy cannot be made.
    bool CreateTempQ3MDLL();
    // Deletes the copy made for the library unless another adapter still has it
    // loaded; a failure is ignored.
    void DeleteTempQ3MDLL();

    // Ignores an empty text.
    void AddError(const QString& Text);
    platform::TStringList* GetErrors() { return Errors.get(); }
    int32_t NextID();
    // The Windows error code of the last failed load, cleared by reading it.
    uint32_t GetLastError();
    // The file of that name next to the module when it exists there (letter case
    // ignored), else Name unchanged.
    QString FileNextToModule(const QString& Name);
    // Raises "Moduł "<file>" jest nieaktywny.".
    [[noreturn]] void RaiseInactive();

    // --- Selectors used by every query ---------------------------------------------
    // The query procedure: the bound call-back object's (when it holds one), else the
    // module's export. While a library loads, its questions go to its export only.
    interfaces::tDajParamF DajParamFW();
    interfaces::tDajParamF DajParamFA();
    // The fields interface handed to the module: the bound object's IPolaFormul or
    // IPolaFormulA when it is the program's own call-back object, else null. Lent.
    interfaces::IPolaFormul* PolaFormulW();
    interfaces::IPolaFormulA* PolaFormulA();
    // The module's own query procedure (what a call-back object takes by default).
    interfaces::tDajParamF GetProcDajParam() override { return DajParamF_; }
    interfaces::TGetPageProc GetPageProcExport() { return GetPageProc; }
    interfaces::TZerujDruk GetZerujDrukExport() { return ZerujDruk; }
    platform::HMODULE LibHandle() const { return lib; }
    intptr_t ResourceHandle() override { return reinterpret_cast<intptr_t>(lib); }
    const platform::TStringList* ListaSekcjiFormularza() override { return &FListaSekcjiFormularza; }
    const platform::TStringList* ListaSymboliPol() override { return &FListaSymboliPol; }
    // Lines "page=1" of the pages printed turned.
    const platform::TStringList& TabOrientation() const { return FTabOrientation; }

    // --- Queries -------------------------------------------------------------------
    // Pages of the module (two-page spreads with ADualPagesMode); 0 without a query
    // procedure. Raises the inactive-module error when not active.
    int32_t PageCount(bool ADualPagesMode) override;
    // The recorded pages of this module version: the adapter's own list, else the live
    // one of the register (not kept), else a new one that the adapter keeps.
    platform::IntfPtr<IProjectArrList> GetProjectArrList();
    QString GetScripts() override;
    // The packed validity dates as the module answers them.
    uint32_t GetFormulDataWaznosciOd_short();
    uint32_t GetFormulDataWaznosciDo_short();
    bool AutoWchodzenieWPodpola(interfaces::IPolaFormulEx* APolaFormul) override;
    // The pages of a two-page spread; false (and nothing asked) beyond the spread count.
    bool DajPareStrony(int32_t DualPageNum, uint16_t& pageNum1, uint16_t& pageNum2);
    // 900 (tenths of a degree) for a page printed turned, else 0.
    int32_t GetPageOrientation(int32_t PageNum);
    QString GetTabZaleZnosciPol(interfaces::IPolaFormulEx* APolaFormul, bool& CzyPowiazaniaScisle);
    QString GetTabPolZwiazanych(interfaces::IPolaFormulEx* APolaFormul);
    QString GetTabAliasowSymboli(interfaces::IPolaFormulEx* APolaFormul);
    QString GetDigXPackID(interfaces::IPolaFormulEx* APolaFormul) override;
    // Tell the module that an attachment was joined or detached (its own call-back object).
    void InfoDolaczonyZalacznik(interfaces::IPolaFormulEx* PolaFormulChild);
    void InfoOdlaczonyZalacznik(interfaces::IPolaFormulEx* PolaFormulChild);
    int32_t DataFieldCount();
    platform::TObject* GetDataFieldItems(int32_t Index);
    // The information rows shown for the form ("Symbol: ...", "Wersja: ..."), CR LF between.
    QString MakeformulInfo();
    // Converts every page in ascending order (filling the collected field lists, the
    // data-field definitions and the page cache); needs the GUI application.
    void LoadFormulPages(bool SaveRes);
    // Appends the correction sets of the module's correction file (<module>.KOR beside
    // it) as FIELDSCORRECT elements (modules/correction/fieldscorrect.h). The file is
    // looked for once per module file; it is read each time.
    void SaveFieldsCorrect(platform::TStringList& S);

    // --- Form definition ---------------------------------------------------------------
    // Adds the form definition of the module in the adapter's dialect to S, made once
    // per SaveRes (true embeds pictures and other resources, false refers to them in
    // the module) and then kept: a later call gives S the kept text. Converts every
    // page (PageToXML); nothing is kept when that fails. Raises the inactive-module
    // error when no module is loaded.
    void SaveToStrings(platform::TStringList& S, bool SaveRes);
    // The definition with resources referred to, as text.
    QString GetXMLUseRes() override;
    // The converted page texts of the adapter's dialect and module version, shared
    // through PageCacheRegister and held until the dialect or the module file changes.
    platform::IntfPtr<IXMLMem> XMLStron();
    // After page PageNum was converted: the data-field definitions its conversion added
    // (listaDataField from line FirstField on) go to a set shared with the page cache,
    // which owns them from now on while the adapter keeps listing them.
    std::shared_ptr<TCachedPageFields> KeepPageFields(int32_t PageNum, int FirstField);
    // After page PageNum was taken from the page cache: the definitions kept with it join
    // the adapter's lists unless it holds them already, and element IDs continue after
    // the page's.
    void TakePageFields(int32_t PageNum, const std::shared_ptr<TCachedPageFields>& Fields);
    // Forgets every converted page and finished definition: the kept texts, the page
    // cache and the data-field definitions (nothing may hold them any more). For
    // measurements that start afresh.
    void ForgetConvertedPages();

    // --- Calculation entry points ----------------------------------------------------
    // The module's procedures (codes 211 to 213), null when it has none.
    void* GetProcObliczenia() override;
    void* GetProcFormatowanie() override;
    void* GetProcInfo() override;
    // Field 0 rebinds the module to the document and refreshes its globals (commands
    // blocked when the document changes); another field of a document that is not
    // bound is refused (false, nrPolaDoObliczenia 0).
    bool ObliczPole(interfaces::IPolaFormulEx* APolaFormul, uint16_t nrPola, uint16_t nrPolaZmienianego,
                    uint16_t& nrPolaDoObliczenia) override;
    void FormatujPole(interfaces::IPolaFormulEx* APolaFormul, uint16_t nrPola, uint16_t nrPolaZmienianego) override;
    // Information procedure nr 40 of the bound document; does nothing while it runs.
    void OdswierzGlobalne(interfaces::IPolaFormulEx* APolaFormul);
    QString GetFieldCalcQueue(interfaces::IPolaFormulEx* APolaFormul) override;
    QString GetFieldTabsQueue(interfaces::IPolaFormulEx* APolaFormul) override;
    uint8_t TrybObliczen(interfaces::IPolaFormulEx* APolaFormul) override;
    bool ToCalculate(interfaces::IPolaFormulEx* APolaFormul);
    void InitValues(interfaces::IPolaFormulEx* APolaFormul) override;

    // --- Sub-field table and field texts ------------------------------------------------
    // The sub-fields of a field (0 only reads the table, which is kept until refreshed).
    TTecla3SubFieldsArray GetSubfields(interfaces::IPolaFormulEx* APolaFormul, uint16_t FieldNum) override;
    // Reads the table again: whether it changed; PodpolaRefresh answers true.
    bool CzyZmianaPodpol(interfaces::IPolaFormulEx* APolaFormul) override;
    bool PodpolaRefresh(interfaces::IPolaFormulEx* APolaFormul);
    QString DajOpisPola(uint16_t nrPola, uint16_t nrPodpola) override;
    QString DajTekstowyNumerPola(uint16_t nrPola, uint16_t nrPodpola) override;

    int32_t ModuleVersion() override;
    bool CzyPustePolaPrzekreslone() override;
    interfaces::TFunkcjaPola DajFunkcjePola(interfaces::IPolaFormulEx* APolaFormul, uint16_t nrPola) override;
    void DajZnakDziesietnyITysieczny(QChar& ZnakDec, QChar& ZnakTys, bool& JestZnakTys,
                                     bool& ZakanczanieKwotBezDec) override;
    platform::TObject* DataFieldByNrPola(int32_t nrPola) override;
    QString GetDataStream(interfaces::IPolaFormulEx* APolaFormul) override;
    QString GetDataStreamDefault() override;
    core::TPoint GetDefaultPrintMargins(int32_t PageNum, bool TwoPagesOption) override;
    QString GetFormatDaty() override;
    QString GetFormulCaption() override;
    QString GetFormulFamilyCaption() override;
    QString GetFormulFamilySymbol() override;
    platform::TStringList* GetFormulGroups() override;
    QString GetFormulShortCaption() override;
    platform::TStringList* GetFormulSubgroups() override;
    QString GetFormulSymbol() override;
    int32_t GetFormulVersion() override;
    platform::TDateTime GetFormulDataWaznosciOd() override;
    platform::TDateTime GetFormulDataWaznosciDo() override;
    int32_t GetFormulStopienKontroli() override;
    TRProjectArr GetProjectArrItems(int32_t PageIndex, int32_t Index) override;
    QChar GetSeparatorDaty() override;
    QChar GetSeparatorDec() override;
    QChar GetSeparatorTh() override;
    QString GetTabPomocy() override;
    QString GetTabWyboru(interfaces::IPolaFormulEx* APolaFormul, uint16_t ANrPola) override;
    bool GetUseSeparatorTh() override;
    QString GetXML() override;
    bool GetZakanczanieKwotBezDec() override;
    QString GetDigXName(interfaces::IPolaFormulEx* APolaFormul) override;
    int32_t ProjectArrCount(int32_t Index) override;
    QString ProponowanyOpis(interfaces::IPolaFormulEx* APolaFormul) override;
    void SetFormatDaty(const QString& Value) override;
    void SetSeparatorDaty(QChar Value) override;
    void SetSeparatorDec(QChar Value) override;
    void SetSeparatorTh(QChar Value) override;
    void SetUseSeparatorTh(bool Value) override;
    void SetZakanczanieKwotBezDec(bool Value) override;
    void UruchomFunkcjePola(interfaces::IPolaFormulEx* APolaFormul, uint16_t nrPola,
                            intptr_t AParentWindowHandle) override;
    bool KontrolaUjemnychWartosci() override;
    QString GetWMFFilesRequired() override;
    void StartObliczenia(interfaces::IPolaFormulEx* APolaFormul) override;
    void StopObliczenia(interfaces::IPolaFormulEx* APolaFormul) override;
    bool ModeW() override;
    void UpdateBeforeClose(interfaces::IPolaFormulEx* APolaFormul) override;
    void UpdateBeforeSave(interfaces::IPolaFormulEx* APolaFormul) override;

    // --- The adapter's state, shared with the rest of the module layer ---------------
    int32_t Color_KreskiDef = 0; // default colour number of lines, 1-based into ColorArr
    int32_t Color_ObszaryDef = 0; // of areas (equal to Color_KreskiDef)
    int32_t Color_TekstyDef = 0; // of texts
    bool DefParamsLoaded = false;
    QString NazwaFontowDef; // the module's first default font face name
    QString NazwaFontow2Def; // its second one
    std::vector<int32_t> ColorArr; // the module's colour table
    std::array<int32_t, 4> ColorDefArr{}; // the four default colour numbers
    bool DajParamFOnly = false; // load for queries only
    uint16_t hPola = 0; // low word of some query parameters; stays 0

    TFieldTexts FListaOpisowPol; // field descriptions "N" or "N_M" = text, by page
    platform::TStringList FListaSekcjiFormularza; // data-section names of the pages
    platform::TStringList FListaSymboliPol; // field symbols of the pages
    TFieldTexts FListaTekstowychNumerPol; // printed field numbers "N" or "N_M" = text, by page
    platform::TStringList listaDataField; // data-field definitions (owned), creation order
    platform::TStringList listaDataField_sort; // sorted, duplicates accepted: symbol or number → definition
    TTypyPolList TypyPolList; // field types reported by the pages (copies)
    std::unique_ptr<TSubfieldTable> ListaPodpol; // sub-field table, null until read
    // The pages' recorded call-backs and the converted page texts, shared per module
    // version; held here once the page conversion makes them.
    platform::IntfPtr<IProjectArrList> FProjectArrList;
    platform::IntfPtr<platform::IInterface> FXMLStron;
    std::array<QString, 2> FXML; // finished form definitions by SaveRes
    QString FWMFFilesRequired; // picture files the pages need, one per line
    bool trwaOdswierzGlobalne = false;
    bool FTrwaBlokadaRozkazow = false;
    bool TrwaBlokadaRozkazow() override { return FTrwaBlokadaRozkazow; }
    void SetTrwaBlokadaRozkazow(bool Value) override { FTrwaBlokadaRozkazow = Value; }

private:
    // Whether another adapter has the copy loaded.
    bool TempCopyInUseByOthers(const QString& Copy) const;
    QString DefinitionText(bool SaveRes);
    // Writes the definition and keeps it (FXML); nothing is kept when a step fails.
    void MakeDefinition(bool SaveRes);
    // Drops the page cache and what the adapter holds of its pages.
    void DropPageCache();
    // Query procedure of the module's mode, or RaiseInactive when there is none.
    interfaces::tDajParamF QueryProc();
    // The fields interface of the module's mode.
    interfaces::TPolaFormulArg FieldsArg();
    intptr_t Query(uint8_t code, bool withFields, intptr_t param = 0);
    QString QueryText(uint8_t code, bool withFields, intptr_t param = 0);
    QString QueryHandleText(uint8_t code, bool withFields, intptr_t param = 0);
    // The same with the program's folder as the current folder during the call.
    QString QueryHandleTextInProgramFolder(uint8_t code, bool withFields, intptr_t param = 0);
    void Bind(interfaces::IPolaFormulEx* APolaFormul);
    // Steps of the load after the library is held.
    void BindExports();
    void TellModuleFileName();

    static intptr_t ProcPytanieDoProgW(interfaces::TClassProcPytanieDoProg classProc, int32_t id,
                                       const char16_t* pytanie) noexcept;
    static intptr_t ProcPytanieDoProgA(interfaces::TClassProcPytanieDoProg classProc, int32_t id,
                                       const char16_t* pytanie) noexcept;
    static void ClassProcPytanieDoProgW(void* self, int32_t id, const char16_t* pytanie, intptr_t* odp) noexcept;
    static void ClassProcPytanieDoProgA(void* self, int32_t id, const char16_t* pytanie, intptr_t* odp) noexcept;
    intptr_t Answer(const QString& question);

    interfaces::tDajParamF DajParamF_ = nullptr;
    interfaces::TGetPageProc GetPageProc = nullptr;
    interfaces::TZerujDruk ZerujDruk = nullptr;
    interfaces::TSetPolaFormul FSetPolaFormul = nullptr;
    bool FActive = false;
    bool FLoading = false; // inside LoadModule, once the library is held
    QString FFormatDaty;
    int32_t FID = 0;
    QString FLibFileName;
    QString FLibFileNameTemp; // the copy made for the library; empty without one
    std::optional<QString> FFieldsCorrectFile; // empty: the module has none
    TMode FMode = f3m_VKD2;
    std::unique_ptr<platform::TStringList> FSekcje;
    std::unique_ptr<platform::TStringList> FSubsekcje;
    QChar FSeparatorDaty = u'-';
    QChar FSeparatorDec;
    QChar FSeparatorTh;
    bool FUseSeparatorTh = false;
    bool FZakanczanieKwotBezDec = false;
    platform::TStringList FTabOrientation;
    uint32_t FLastError = 0;
    platform::TNotifyEvent FOnDestroy;
    platform::IntfPtr<interfaces::IPolaFormulEx> FPolaformul;
    std::unique_ptr<platform::TStringList> Errors;
    intptr_t FParentWindowHandle = 0;
    bool FModeW = false;
    platform::HMODULE lib = nullptr;
    bool FStartObliczenia = false;
    // The data-field definitions of the pages of the current page cache, by page number,
    // and every shared set whose definitions listaDataField lists (the adapter does not
    // delete those).
    std::map<int32_t, std::shared_ptr<TCachedPageFields>> FPageFields;
    std::vector<std::shared_ptr<TCachedPageFields>> FSharedPageFields;
};

// --- Process-wide registers (main thread only) --------------------------------------

// Every adapter object alive, in creation order (entered by the constructor, left by
// the destructor).
const std::vector<TTecla3DLL*>& ModuleObjectList();
// Loaded adapters by form symbol (upper case): sorted, duplicates accepted, the
// adapter as each line's object. Null until the first successful load.
platform::TStringList* LoadedModuleRegister();
// Shared converted page texts by "<mode number>_<form symbol>_<form version>" and shared
// recorded page lists by "<form symbol>_<form version>": sorted, each line's object the
// live cache or list, which takes its own line out when it is destroyed; the registers
// hold no reference. Null until first asked for with Create.
platform::TStringList* PageCacheRegister(bool Create = false);
platform::TStringList* ProjectArrListRegister(bool Create = false);
// The program's own field functions that modules may name: only these are callable
// besides the module's exports. A null function takes the name out.
void RegisterProgramFieldFunction(const QByteArray& Name, interfaces::TFunkcjaPola Function);
interfaces::TFunkcjaPola FindProgramFieldFunction(const QByteArray& Name);
// The adapter whose loaded library has that handle, or null.
TTecla3DLL* FindAdapterByLibrary(platform::HMODULE Handle);
// Load modules from temporary copies; off at start.
bool TempModuleCopies();
void SetTempModuleCopies(bool Value);
// Frees the registers (adapters, caches and lists still alive stay alive) and switches
// copies off.
void FreeModuleRegisters();

} // namespace modules
