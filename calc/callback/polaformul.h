#pragma once

// The call-back object a form module calculates through: the document's field list
// with its indexes by symbol and by printed number, typed reads and writes, the
// module's errors and results, the choice checks, the objects a module keeps in the
// document and the window's services.
//
// Modules hold this object; it must never keep the document alive nor reach a freed
// one. It sees the document only through the narrow view that the document hands it
// and clears (DocumentDestroyed) when it goes; a call after that answers "no field".

#include "calc/callback/amounttexts.h"
#include "calc/callback/datafiles.h"
#include "calc/callback/polaformulslots.h"
#include "calc/channel/danegus.h"
#include "calc/document/commands.h"
#include "calc/extproc/extprocs.h"
#include "calc/fields/tecla3field.h"
#include "calc/fields/tecla3fields.h"
#include "calc/fonts/dodanaczcionka.h"
#include "calc/taxscale/taxscale.h"
#include "interfaces/appevents.h"
#include "interfaces/formmoduleadapter.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace calc {

class TKwotaField;

// One error the module reported.
struct TRListaBledowPF
{
    uint16_t nrPola = 0;
    TRodzajBledu ranga = rb_brak;
    QString tresc;
};

class TPolaFormul_implement : public TPolaFormulSlots
{
public:
    // Document is the document's view (may be null: then every field is missing);
    // Settings the document's settings object for modules.
    TPolaFormul_implement(TTecla3Fields* Document, interfaces::IRObjectPolaFormul* Settings);
    ~TPolaFormul_implement() override;

    // --- What the engine document calls ----------------------------------------------
    void DocumentDestroyed() noexcept;
    bool HasDocument() const noexcept { return FTecla3Fields != nullptr; }
    void SetAppEvents(interfaces::IAppEvents* Value) { FAppEvents = Value; }
    void SetDocumentID(const QString& Value) { FDocumentID = Value; }
    // The document's module adapter (null unbinds); the procedure pointers and the
    // queues are taken from it.
    void SetTecla3DLL(interfaces::ITecla3DLL* Value);
    interfaces::ITecla3DLL* GetTecla3DLL() const { return FTecla3DLL.Get(); }
    int32_t DodajPole(TTecla3Field* Field);
    void UsunPole(TTecla3Field* Field);
    void WyczyscListyPol();
    int32_t Count() const { return int32_t(FListaPol.size()); }
    // The field at a list position; none outside.
    TTecla3Field* GetPole(int32_t Index) const
    {
        return Index >= 0 && size_t(Index) < FListaPol.size() ? FListaPol[size_t(Index)].Get() : nullptr;
    }
    // Changes whenever a field joins or leaves the list (indexes kept elsewhere check it).
    uint32_t ListVersion() const { return FListVersion; }
    TTecla3Field* FieldByNrPola(uint16_t nrPola, uint16_t podpole, bool ACreatingNonExistField);
    TTecla3Field* FieldBySymbol(const QString& ASymbol, bool ACreatingNonExistField);
    std::vector<TTecla3Field*> FieldsByUserSymbol(const QString& AUserSymbol);
    void PrzekazBledyDoPol();
    int32_t ErrCount() const { return int32_t(FListaBledow.size()); }
    TRListaBledowPF GetTRListaBledow(int32_t Index) const;
    void DodajBlad(TRodzajBledu Kind, const QString& Text);
    // An error of a given field, as the document records one from outside a module call.
    void AddError(uint16_t NrPola, TRodzajBledu Kind, const QString& Text);
    // Empties the module error list and every field's errors.
    void ErrClear();
    void DodajBladSys(uint8_t Level, const QString& Text);
    int32_t SelfReleaseCount() const { return SelfRelease; }

    // --- Commands and queues (the document's recalculation consumes them) ----------------
    document::TKolejkiRozkazy& Kolejki() { return FKolejki; }
    // The queues, filled first when empty.
    int32_t KolejkaObliczenCount();
    void KolejkaObliczenClear() { FKolejki.FKolejkaObliczen.clear(); }
    int32_t KolejkaPoruszaniaCount();
    void KolejkaPoruszaniaClear() { FKolejki.FKolejkaPoruszania.clear(); }
    // When empty: the module's calculation queue (then its Koniec does not end a run),
    // else every field's number ascending.
    void WypelnijKolejkeObliczen();
    // When empty: the module's tab queue, else the movable fields by number.
    void WypelnijKolejkePoruszania();
    // One movement entry: "NNNNN" for a field, "NNNNN_MMMMM" for its M-th sub-field
    // (from 1), with the field; the module's queue lines come without fields.
    struct TPozycjaPoruszania
    {
        QString key;
        TTecla3Field* field = nullptr;
    };
    // The module's tab queue as given (unless AllFields or it gives none), else the
    // visible, editable main fields and their sub-fields sorted by key, each key once.
    std::vector<TPozycjaPoruszania> ListaPoruszania(bool AllFields);
    // The module called Koniec and the queue is not the module's own.
    bool CzyKoniecObliczen() const { return FKoniecObliczen && !FKolejki.FIgnorujKoniecObliczen; }
    void SetKoniecObliczen(bool Value) { FKoniecObliczen = Value; }
    // The flag alone, as a run starts (SetIsModified marks every field too).
    void ClearIsModified() { FIsModified = false; }
    void MarkIsModified() { FIsModified = true; }
    // The number being calculated while no field object exists for it.
    uint16_t FObliczanePoleTempNrPola = 0;
    // Set by the engine document around each module call.
    bool FCzyTest = false;
    bool FCzyTest0 = false;
    // The field being calculated, held while it is: a field taken out of the list
    // meanwhile (a temporary one, a rebuilt sub-field) is never reached freed.
    platform::IntfPtr<TTecla3Field> obliczanePole;
    TTecla3Field* FpoleNadawca = nullptr;
    uint16_t nrPolaZmienianego = 0;
    bool CzyTrwaFormatowanieTekstowWyswietlanych = false;
    bool trwaWykonywanieRozkazow = false;

    // --- Module slots ------------------------------------------------------------------
    int32_t Version() noexcept override { return 8; }
    void Free() noexcept override { }
    bool GetCzyTest() noexcept override { return FCzyTest; }
    bool GetCzyTest0() noexcept override { return FCzyTest0; }
    bool Obliczanie() noexcept override { return !FCzyTest && !FCzyTest0; }
    bool GetModuleDestroyed() noexcept override { return FModuleDestroyed; }
    void SetModuleDestroyed(bool Value) noexcept override { FModuleDestroyed = Value; }
    bool GetUseData0() noexcept override { return FUseData0; }
    void SetUseData0(bool Value) noexcept override { FUseData0 = Value; }
    bool GetIsModified() noexcept override { return FIsModified; }
    void Koniec() noexcept override { FKoniecObliczen = true; }
    IPolaFormulEx* PolaFormulEx() noexcept override;
    // Post a command for the document, unless commands are running or the module
    // adapter holds them back.
    void ObliczajPola(uint16_t nrOdPola, uint16_t nrDoPola) noexcept override;
    void ZmianaKolObliczen() noexcept override;
    void ZmianaKolPoruszania() noexcept override;
    void ZmianaPodpol() noexcept override;
    // A procedure not set by the module is taken from the module adapter on first read.
    void* GetProcDajParamF() noexcept override;
    void* GetProcObliczenia() noexcept override;
    void* GetProcFormatowanie() noexcept override;
    void* GetProcInfo() noexcept override;
    void SetProcDajParamF(void* Value) noexcept override { ProcDajParamF = Value; }
    void SetProcObliczenia(void* Value) noexcept override { ProcObliczenia = Value; }
    void SetProcFormatowanie(void* Value) noexcept override { ProcFormatowanie = Value; }
    void SetProcInfo(void* Value) noexcept override { ProcInfo = Value; }
    // The settings object; the 8-bit table gives its IRObjectPolaFormulA. Both carry a
    // reference for the caller.
    IRObjectPolaFormul* GetRObject() noexcept override;
    IRObjectPolaFormulA* GetRObjectA() noexcept override;
    // A module may hand in a settings object of its own; the 8-bit form is asked for
    // the object's IRObjectPolaFormul.
    void SetRObject(IRObjectPolaFormul* Value) noexcept override;
    void SetRObjectA(IRObjectPolaFormulA* Value) noexcept override;
    // Pages are not counted for modules.
    uint16_t GetNrStronicy() noexcept override { return 0; }
    uint16_t GetNrStronicyEdytowanej() noexcept override { return 0; }
    void SetNrStronicy(uint16_t) noexcept override { }
    // The new-calculation slot takes four arguments and does nothing.
    int32_t NewCalcCall(intptr_t, intptr_t, intptr_t, intptr_t) noexcept override { return 0; }

    bool GetNieDajBleduNiezgodnosci() noexcept override;
    void SetNieDajBleduNiezgodnosci(bool Value) noexcept override;
    bool GetniePokazujBleduPola() noexcept override;
    void SetniePokazujBleduPola(bool Value) noexcept override;
    bool GetOrgValue() noexcept override { return FRObject && FRObject->Get_OrgValue(); }
    void SetOrgValue(bool Value) noexcept override;
    bool GetWszystkieKwotyNZ() noexcept override { return FRObject && FRObject->Get_wszystkieKwotyNZ(); }
    void SetWszystkieKwotyNZ(bool Value) noexcept override;
    bool GetBylZapisWyniku() noexcept override { return FRObject && FRObject->Get_bylZapisWyniku(); }
    uint8_t GetNrBladSys() noexcept override { return FRObject ? FRObject->Get_bladSys() : 0; }
    bool GetsprawdzanieBledow() noexcept override { return FsprawdzanieBledow; }
    void SetIsModified(bool Value) noexcept override;
    bool CzyJestAlias(const char16_t* Alias) noexcept override;
    bool GetNoSaveField(const char16_t* Symbol) noexcept override;
    void SetNoSaveField(const char16_t* Symbol, bool Value) noexcept override;
    // In the decimals and signs of the amount or percent field being calculated, else
    // in the document's.
    TWideStr KwotaNaTekst(long double AKwota) noexcept override;
    long double TekstNaKwote(const char16_t* tx, int32_t* code, bool* ZKwotBezDec) noexcept override;
    TWideStr KwotaSlownie(long double kwota, uint8_t dec, const char16_t* symbolWaluty,
                          const char16_t* symbolWalutyDec) noexcept override;
    TShortString KwotaSlownieA(long double kwota, uint8_t dec, const TShortString* symbolWaluty,
                               const TShortString* symbolWalutyDec) noexcept override;
    TShortString KwotaNaTekstA(long double AKwota) noexcept override { return Short(KwotaNaTekst(AKwota)); }
    long double TekstNaKwoteA(const TShortString* tx, int32_t* code, bool* ZKwotBezDec) noexcept override
    {
        return TekstNaKwote(Wide(tx).c(), code, ZKwotBezDec);
    }
    long double Zaokraglij(long double ex) noexcept override;
    long double CompExt(long double e1, long double e2) noexcept override { return calc::CompExt(e1, e2); }
    void SprPESEL(IPolaFormul* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr, const char16_t* kogo,
                  bool testWypelnienia) noexcept override;
    void SprPESELA(IPolaFormulA* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr, const TShortString* kogo,
                   bool testWypelnienia) noexcept override;
    bool FsprawdzanieBledow = false;

    double GetData(uint16_t nrPola) noexcept override;
    uint16_t GetData_Skladnik(uint16_t nrPola, int32_t czesc) noexcept override;
    uint16_t GetData_dzien(uint16_t nrPola) noexcept override { return GetData_Skladnik(nrPola, 3); }
    uint16_t GetData_mies(uint16_t nrPola) noexcept override { return GetData_Skladnik(nrPola, 2); }
    uint16_t GetData_Rok(uint16_t nrPola) noexcept override { return GetData_Skladnik(nrPola, 1); }
    long double GetKwota(uint16_t nrPola) noexcept override;
    long double GetProcent(uint16_t nrPola) noexcept override;
    int32_t GetNumer(uint16_t nrPola) noexcept override;
    bool GetPuste(uint16_t nrPola) noexcept override;
    bool JestPole(uint16_t nrPola) noexcept override;
    TWideStr GetTekst(uint16_t nrPola) noexcept override;
    char16_t* GetTekstBuf(uint16_t nrPola, char16_t* buf, int32_t maxLen) noexcept override;
    TWideStr NrPolaTx(uint16_t nrPola) noexcept override;
    long double GetKwotaMax(uint16_t nrPola) noexcept override;
    long double GetKwotaMin(uint16_t nrPola) noexcept override;
    void SetKwotaMax(uint16_t nrPola, long double Value) noexcept override;
    void SetKwotaMin(uint16_t nrPola, long double Value) noexcept override;
    void SetKwota(uint16_t nrPola, long double Value) noexcept override;
    void SetTekst(uint16_t nrPola, const char16_t* Value) noexcept override;
    long double Suma(const uint16_t* pola, int32_t polaHigh) noexcept override;
    TWideStr SumaTx(const uint16_t* pola, int32_t polaHigh) noexcept override;
    int32_t IleWypelnionych(const uint16_t* pola, int32_t polaHigh) noexcept override;
    bool Tak(uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept override;

    TWideStr GetBlad0() noexcept override { return LastOfKind(rb_blad0); }
    TWideStr GetBlad1() noexcept override { return LastOfKind(rb_blad1); }
    TWideStr GetBlad2() noexcept override { return LastOfKind(rb_blad2); }
    TWideStr GetInfo0() noexcept override { return LastOfKind(rb_informacja); }
    TWideStr GetBladSys() noexcept override;
    void SetBlad0(const char16_t* Value) noexcept override { WriteError(rb_blad0, Value); }
    void SetBlad1(const char16_t* Value) noexcept override { WriteError(rb_blad1, Value); }
    void SetBlad2(const char16_t* Value) noexcept override { WriteError(rb_blad2, Value); }
    void SetInfo0(const char16_t* Value) noexcept override { WriteError(rb_informacja, Value); }
    void SetBladSys(const char16_t* Value) noexcept override;
    bool GetBylBlad() noexcept override { return FBylBlad; }
    void SetBylBlad(bool Value) noexcept override { FBylBlad = Value; }
    int32_t GetNumerPolaOstBledu() noexcept override;
    void SetNumerPolaOstBledu(int32_t Value) noexcept override;

    void SetWynikKwota(long double Value) noexcept override;
    long double GetWynikKwota() noexcept override;
    void SetWynikNumer(int32_t Value) noexcept override;
    void SetWynikTekst(const char16_t* Value) noexcept override;
    void SetWynikKwotaNZ(long double Value) noexcept override;
    void SetWynikProcent(long double Value) noexcept override;
    void SetWynikProcentNZ(long double Value) noexcept override;
    void SetWynikData(double Value) noexcept override;
    void SetWynikTak(const tTakNie* Value) noexcept override;
    void SetWynikWzor(const char16_t* Value) noexcept override;

    void WypelnijTabPol(const uint16_t* pola, int32_t polaHigh, uint16_t* tab, int32_t tabHigh,
                        const tTakNie* skreslone, uint16_t przesuniecie) noexcept override;
    void WylaczPolaSkreslen(const uint16_t* pola, int32_t polaHigh, uint8_t ile, tTakNie* skreslone,
                            uint16_t przesuniecie) noexcept override;
    bool SprMozliwosciSkr(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx) noexcept override;
    bool SprWybory(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx) noexcept override;

    // The 8-bit twins convert through the ANSI code page and call the wide slots.
    TShortString GetBlad0A() noexcept override { return Short(GetBlad0()); }
    TShortString GetBlad1A() noexcept override { return Short(GetBlad1()); }
    TShortString GetBlad2A() noexcept override { return Short(GetBlad2()); }
    TShortString GetBladSysA() noexcept override { return Short(GetBladSys()); }
    TShortString GetInfo0A() noexcept override { return Short(GetInfo0()); }
    TShortString GetTekstA(uint16_t nrPola) noexcept override { return Short(GetTekst(nrPola)); }
    char* GetTekstBufA(uint16_t nrPola, char* buf, int32_t maxLen) noexcept override;
    TShortString NrPolaTxA(uint16_t nrPola) noexcept override { return Short(NrPolaTx(nrPola)); }
    TShortString SumaTxA(const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        return Short(SumaTx(pola, polaHigh));
    }
    void SetBlad0A(const TShortString* Value) noexcept override { SetBlad0(Wide(Value).c()); }
    void SetBlad1A(const TShortString* Value) noexcept override { SetBlad1(Wide(Value).c()); }
    void SetBlad2A(const TShortString* Value) noexcept override { SetBlad2(Wide(Value).c()); }
    void SetBladSysA(const TShortString* Value) noexcept override { SetBladSys(Wide(Value).c()); }
    void SetInfo0A(const TShortString* Value) noexcept override { SetInfo0(Wide(Value).c()); }
    void SetTekstA(uint16_t nrPola, const TShortString* Value) noexcept override { SetTekst(nrPola, Wide(Value).c()); }
    void SetWynikTekstA(const TShortString* Value) noexcept override { SetWynikTekst(Wide(Value).c()); }
    void SetWynikWzorA(const TShortString* Value) noexcept override { SetWynikWzor(Wide(Value).c()); }
    bool SprMozliwosciSkrA(const uint16_t* pola, int32_t polaHigh, uint8_t ile,
                           const TShortString* tx) noexcept override
    {
        return SprMozliwosciSkr(pola, polaHigh, ile, Wide(tx).c());
    }
    bool SprWyboryA(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const TShortString* tx) noexcept override
    {
        return SprWybory(pola, polaHigh, ile, Wide(tx).c());
    }

    // --- The document, related documents, fonts ------------------------------------------
    int32_t DajStanFormul() noexcept override;
    TWideStr Symbol() noexcept override;
    TWideStr Alias() noexcept override;
    bool CzyWlasnyAlias(const char16_t* AAlias) noexcept override;
    bool CzyJestAliasA(const TShortString* Alias) noexcept override { return CzyJestAlias(Wide(Alias).c()); }
    bool CzyWlasnyAliasA(const char* AAlias) noexcept override { return CzyWlasnyAlias(WideZ(AAlias).c()); }
    int32_t ZalacznikiCount() noexcept override;
    IPolaFormulEx* GetZalacznik(int32_t index) noexcept override;
    int32_t ParentsCount() noexcept override;
    IPolaFormulEx* GetParent(int32_t index) noexcept override;
    IPolaFormul* GetPolaFormulEx(const char16_t* Alias) noexcept override;
    // By alias: the same operation on the related document's call-back object; without
    // one 0, empty or nothing.
    long double GetKwotaEx(const char16_t* alias, uint16_t nrPola) noexcept override;
    void SetKwotaEx(const char16_t* alias, uint16_t nrPola, long double Value) noexcept override;
    int32_t GetNumerEx(const char16_t* alias, uint16_t nrPola) noexcept override;
    long double GetProcentEx(const char16_t* alias, uint16_t nrPola) noexcept override;
    double GetDataEx(const char16_t* alias, uint16_t nrPola) noexcept override;
    uint16_t GetData_SkladnikEx(const char16_t* alias, uint16_t nrPola, int32_t czesc) noexcept override;
    uint16_t GetData_RokEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return GetData_SkladnikEx(alias, nrPola, 1);
    }
    uint16_t GetData_miesEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return GetData_SkladnikEx(alias, nrPola, 2);
    }
    uint16_t GetData_dzienEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return GetData_SkladnikEx(alias, nrPola, 3);
    }
    TWideStr GetTekstEx(const char16_t* alias, uint16_t nrPola) noexcept override;
    long double SumaEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept override;
    TWideStr SumaTxEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept override;
    bool TakEx(const char16_t* alias, uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept override;
    void AddObjectEx(const char16_t* alias, const char16_t* id, IInterface* obj) noexcept override;
    IInterface* GetObjectEx(const char16_t* alias, const char16_t* id) noexcept override;
    void RemoveObjectEx(const char16_t* alias, const char16_t* id) noexcept override;
    long double GetKwotaExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return GetKwotaEx(WideZ(alias).c(), nrPola);
    }
    void SetKwotaExA(const char* alias, uint16_t nrPola, long double Value) noexcept override
    {
        SetKwotaEx(WideZ(alias).c(), nrPola, Value);
    }
    int32_t GetNumerExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return GetNumerEx(WideZ(alias).c(), nrPola);
    }
    long double GetProcentExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return GetProcentEx(WideZ(alias).c(), nrPola);
    }
    double GetDataExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return GetDataEx(WideZ(alias).c(), nrPola);
    }
    uint16_t GetData_SkladnikExA(const char* alias, uint16_t nrPola, int32_t czesc) noexcept override
    {
        return GetData_SkladnikEx(WideZ(alias).c(), nrPola, czesc);
    }
    uint16_t GetData_RokExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return GetData_SkladnikEx(WideZ(alias).c(), nrPola, 1);
    }
    uint16_t GetData_miesExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return GetData_SkladnikEx(WideZ(alias).c(), nrPola, 2);
    }
    uint16_t GetData_dzienExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return GetData_SkladnikEx(WideZ(alias).c(), nrPola, 3);
    }
    TShortString GetTekstExA(const char* alias, uint16_t nrPola) noexcept override
    {
        return Short(GetTekstEx(WideZ(alias).c(), nrPola));
    }
    long double SumaExA(const TShortString* alias, const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        return SumaEx(Wide(alias).c(), pola, polaHigh);
    }
    TShortString SumaTxExA(const TShortString* alias, const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        return Short(SumaTxEx(Wide(alias).c(), pola, polaHigh));
    }
    bool TakExA(const TShortString* alias, uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept override
    {
        return TakEx(Wide(alias).c(), nrPola, wybory, wyboryHigh);
    }
    // A font file of the module's folder, added to the process once and kept while this
    // object lives; a missing file is ignored.
    void DodajCzcionke(const char16_t* nPl) noexcept override;
    void DodajCzcionkeA(const TShortString* nPl) noexcept override { DodajCzcionke(Wide(nPl).c()); }
    int32_t DodaneCzcionkiCount() const { return int32_t(FDodaneCZcionki.size()); }

    // --- Tax, contributions, outside procedures, the registry channel -------------------
    // The tax on kwota for the year from the document's scale streams; the settings
    // object's resultOblPodDoch tells the module whether it was computed.
    long double OblPodDoch(long double kwota, uint16_t rok) noexcept override;
    uint8_t GetresultOblPodDoch() noexcept override { return FRObject ? FRObject->Get_resultOblPodDoch() : 1; }
    long double OblSkladkeZUS(long double podstawa, uint16_t rok, uint16_t mies, TRodzUbezpZUS rodzUbezp,
                              TWynikZUS typWyniku, uint16_t LpPrac) noexcept override;
    // A procedure of an outside library beside the module or the program; null when none.
    void* GetProc(const char16_t* ModuleName, const char16_t* ProcName) noexcept override;
    // The channel "DANEGUS" to the business registry (WordBool: -1 true); *OutText gets a
    // new string, one already there freed first.
    int16_t KanalKomunikacji(const char16_t* id, const char16_t* Text, TWideStr* OutText) noexcept override;
    // The outside libraries this object obtained procedures from.
    QStringList LoadedModules() const { return FExtProcs ? FExtProcs->LoadedModules() : QStringList(); }

    // --- Typed writes and limits the engine uses (not module slots) ----------------------
    void SetNumer(uint16_t nrPola, int32_t Value) noexcept;
    void SetData(uint16_t nrPola, double Value) noexcept;
    long double GetProcentMax(uint16_t nrPola) noexcept;
    long double GetProcentMin(uint16_t nrPola) noexcept;
    void SetProcentMax(uint16_t nrPola, long double Value) noexcept;
    void SetProcentMin(uint16_t nrPola, long double Value) noexcept;
    int32_t GetNumerMax(uint16_t nrPola) noexcept;
    int32_t GetNumerMin(uint16_t nrPola) noexcept;
    void SetNumerMax(uint16_t nrPola, int32_t Value) noexcept;
    void SetNumerMin(uint16_t nrPola, int32_t Value) noexcept;

    int32_t FieldCount() noexcept override { return Count(); }
    IFormulField* GetField(int32_t index) noexcept override;
    IFormulField* GetFieldBySymbol(const char16_t* symbol) noexcept override;

    void AddObject(const char16_t* id, IInterface* obj) noexcept override;
    IInterface* GetObject(const char16_t* id) noexcept override;
    void RemoveObject(const char16_t* id) noexcept override;
    void ClearObjects() noexcept override;
    void OnDestroyEvent(IInterface* Sender) noexcept override;
    // The identifier of the new-calculation set object the module registered; empty
    // when none.
    QString NewCalcZestawSymbol() const { return FNewCalcZestawSymbol; }

    void RefreshUserinterface(bool Allways) noexcept override;
    void CloseUserinterface() noexcept override;
    intptr_t WindowHandleUserInterface() noexcept override;
    intptr_t AppHandle() noexcept override;
    TSaveFormulsResult SaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept override;
    int32_t MessageBox(const char16_t* Text, const char16_t* Caption, uint32_t uType) noexcept override;
    void OpenWWW(const char16_t* url) noexcept override;

    // The process-wide message-client list (identity, client).
    static int32_t MsgClientCount();

    // --- Data streams and module files (datafiles.cpp) ---------------------------------
    int32_t GetDataStream(const TShortString* ASymbol, char* buf, int32_t maxLen) noexcept override;
    int32_t SetDataStream(const TShortString* ASymbol, const char* buf) noexcept override;
    void AssignFile(int32_t* pl, const char16_t* FileName) noexcept override;
    void AssignFileA(int32_t* pl, const TShortString* FileName) noexcept override;
    void Reset(int32_t pl) noexcept override;
    void Rewrite(int32_t pl) noexcept override;
    void ReadLn(int32_t pl, TWideStr* tx) noexcept override;
    void ReadLnA(int32_t pl, uint8_t* tx, int32_t capacity) noexcept override;
    void Writeln(int32_t pl, const char16_t* tx) noexcept override;
    void WritelnA(int32_t pl, const TShortString* tx) noexcept override;
    bool Eof(int32_t pl) noexcept override;
    void CloseFile(int32_t pl) noexcept override;
    int32_t IoResult() noexcept override;
    const TModuleFiles& ModuleFiles() const { return FFiles; }

    // The module's procedures as it set them; null: the module adapter's, taken on the
    // first read.
    void* ProcDajParamF = nullptr;
    void* ProcObliczenia = nullptr;
    void* ProcFormatowanie = nullptr;
    void* ProcInfo = nullptr;

private:
    TModuleFiles FFiles;
    // The amount as display text (KwotaNaTekst).
    QString AmountText(long double AKwota);
    struct TRObjects
    {
        QString ID;
        void* objid = nullptr;
        platform::IntfPtr<IInterface> obj;
    };

    // A wide text held for one call (empty when it cannot be converted).
    struct TWideArg
    {
        QString text;
        const char16_t* c() const { return reinterpret_cast<const char16_t*>(text.utf16()); }
    };
    static TWideArg Wide(const TShortString* Value) noexcept;
    // The same of a zero-terminated 8-bit text.
    static TWideArg WideZ(const char* Value) noexcept;
    // The related document's call-back object; none without one.
    IPolaFormulEx* Related(const char16_t* alias);
    // The field a typed write goes to: created by Make outside checking mode when
    // missing; null when nothing is to be written (checking mode, no document).
    template <class FieldClass>
    TTecla3Field* WriteTarget(uint16_t nrPola);
    // The locked error, else Write and the modified marks.
    template <class F>
    void WriteValue(TTecla3Field& Field, F&& Write);
    // A switch group's or a text's difference from a proposed text in checking mode.
    bool TextDiffers(TTecla3Field& F, const QString& T, const QString& P);
    // Takes a wide result and gives it as a ShortString cut to 255 characters.
    static TShortString Short(TWideStr Value) noexcept;

    template <class R, class F>
    R Guarded(const char* slot, R fallback, F&& body) noexcept;
    [[gnu::cold, gnu::noinline]] void SlotFailed(const char* slot) noexcept;
    TTecla3Field* Field(uint16_t nrPola)
    {
        if (const int32_t e = NumberEntry(nrPola); e >= 0)
            return FListaPol[size_t(e >> 1)].Get();
        return nrPola == 0 ? FieldZero() : nullptr;
    }
    [[gnu::cold]] TTecla3Field* FieldZero();
    // The plain amount field of that number; none for a field of any other class.
    TKwotaField* ExactAmount(uint16_t nrPola);
    void RebuildIndexes();
    void IndexEntry(int32_t Index);
    TWideStr LastOfKind(TRodzajBledu Kind) noexcept;
    void WriteError(TRodzajBledu Kind, const char16_t* Value) noexcept;
    QString GetTekstQ(uint16_t nrPola);
    TTecla3Field* ResultTarget();
    void LockedError(TTecla3Field& F, const QString& Format);
    // A modified field marks this object and the document modified.
    void MarkModified(TTecla3Field& F);
    void ModifiedByModule();
    // Both are modified already, so that marking them would change nothing.
    bool AllModified() const;
    void RemoveMismatch(TTecla3Field& F);
    // The checking-mode step of a result: equal removes the mismatch errors, else the
    // locked or the mismatch message (already formatted) is added.
    void CompareResult(TTecla3Field& F, bool Equal, const QString& Locked, const QString& Mismatch);
    void ResultWritten(TTecla3Field& F);
    void AmountZeroDisplay(TTecla3Field& F);

    void TakeBack(int32_t n);
    bool Check(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx, const char* none,
               const char* all, const char* many);

    TTecla3Fields* FTecla3Fields = nullptr;
    platform::IntfPtr<interfaces::ITecla3DLL> FTecla3DLL;
    uint32_t FListVersion = 0;
    document::TKolejkiRozkazy FKolejki;
    // The document's streams and the module error list as the tax tables read them.
    class TTaxStreams final : public ITaxStreams
    {
    public:
        explicit TTaxStreams(TPolaFormul_implement& Owner) : FOwner(Owner) { }
        QString DataStreamText(const QString& symbol, int maxLen) override;
        uint64_t DataStreamsVersion() override;
        void AddModuleError(const QString& text) override;

    private:
        TPolaFormul_implement& FOwner;
    };
    // The user key setting and the message box for the registry channel.
    class TDaneGusHost final : public IDaneGusHost
    {
    public:
        explicit TDaneGusHost(TPolaFormul_implement& Owner) : FOwner(Owner) { }
        QString RegistryUserKey() override;
        int32_t MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) override;

    private:
        TPolaFormul_implement& FOwner;
    };
    TTaxStreams FTaxStreams{*this};
    std::unique_ptr<TTaxAndContributions> FTax;
    std::unique_ptr<TExtProcUser> FExtProcs;
    TTaxAndContributions& Tax();
    std::vector<platform::IntfPtr<TRDodanaCzcionka>> FDodaneCZcionki;
    void Post(document::TRozkaz* Command);
    platform::IntfPtr<interfaces::IRObjectPolaFormul> FRObject;
    platform::IntfPtr<interfaces::IAppEvents> FAppEvents;
    QString FDocumentID;
    std::vector<platform::IntfPtr<TTecla3Field>> FListaPol;
    // Symbol (upper-cased) to list positions, the latest added first.
    std::multimap<QString, int32_t> FListaPol_sorted;
    std::multimap<QString, int32_t> FListaPolUserSymbol_sorted;
    // By plain field number up to the highest one: the field's list position times
    // two, plus one when its class is exactly the amount field's (the amount slots
    // then call its own functions, without dispatch); -1 for none. Kept in step with
    // FListaPol.
    std::vector<int32_t> FByNumber;
    int32_t NumberEntry(uint16_t nrPola) const { return nrPola < FByNumber.size() ? FByNumber[nrPola] : -1; }
    std::vector<TRListaBledowPF> FListaBledow;
    std::vector<TRObjects>* FObjects = nullptr;
    int32_t SelfRelease = 0;
    bool FDestroying = false;
    // The identifier under which the module registered its new-calculation set object.
    QString FNewCalcZestawSymbol;
    // Takes the new-calculation set object out of the registry first when this object
    // goes; the references the registry gave back are not taken again then.
    void UsunZestawNewCalc() noexcept;
    // Deletes the last entry of that identifier (and its message-client entry), taking
    // back what was given back for it when TakeBackReferences; false when none.
    bool RemoveObjectEntry(const QString& ID, bool TakeBackReferences);
    bool FBylBlad = false, FModuleDestroyed = false, FUseData0 = false, FIsModified = false;
    bool FKoniecObliczen = false;
};

} // namespace calc
