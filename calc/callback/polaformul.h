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
#include "calc/callback/polaformulslots.h"
#include "calc/fields/tecla3field.h"
#include "calc/fields/tecla3fields.h"
#include "interfaces/appevents.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace calc {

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
    int32_t DodajPole(TTecla3Field* Field);
    void UsunPole(TTecla3Field* Field);
    void WyczyscListyPol();
    int32_t Count() const { return int32_t(FListaPol.size()); }
    TTecla3Field* FieldByNrPola(uint16_t nrPola, uint16_t podpole, bool ACreatingNonExistField);
    TTecla3Field* FieldBySymbol(const QString& ASymbol, bool ACreatingNonExistField);
    std::vector<TTecla3Field*> FieldsByUserSymbol(const QString& AUserSymbol);
    void PrzekazBledyDoPol();
    int32_t ErrCount() const { return int32_t(FListaBledow.size()); }
    TRListaBledowPF GetTRListaBledow(int32_t Index) const;
    void DodajBlad(TRodzajBledu Kind, const QString& Text);
    void DodajBladSys(uint8_t Level, const QString& Text);
    int32_t SelfReleaseCount() const { return SelfRelease; }
    // Set by the engine document around each module call.
    bool FCzyTest = false;
    bool FCzyTest0 = false;
    TTecla3Field* obliczanePole = nullptr;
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
    IRObjectPolaFormul* GetRObject() noexcept override;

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
    TWideStr KwotaNaTekst(long double AKwota) noexcept override;
    long double TekstNaKwote(const char16_t* tx, int32_t* code, bool* ZKwotBezDec) noexcept override;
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
    bool SprMozliwosciSkrA(const uint16_t* pola, int32_t polaHigh, uint8_t ile,
                           const TShortString* tx) noexcept override
    {
        return SprMozliwosciSkr(pola, polaHigh, ile, Wide(tx).c());
    }
    bool SprWyboryA(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const TShortString* tx) noexcept override
    {
        return SprWybory(pola, polaHigh, ile, Wide(tx).c());
    }

    int32_t FieldCount() noexcept override { return Count(); }
    IFormulField* GetField(int32_t index) noexcept override;
    IFormulField* GetFieldBySymbol(const char16_t* symbol) noexcept override;

    void AddObject(const char16_t* id, IInterface* obj) noexcept override;
    IInterface* GetObject(const char16_t* id) noexcept override;
    void RemoveObject(const char16_t* id) noexcept override;
    void ClearObjects() noexcept override;
    void OnDestroyEvent(IInterface* Sender) noexcept override;

    void RefreshUserinterface(bool Allways) noexcept override;
    void CloseUserinterface() noexcept override;
    intptr_t WindowHandleUserInterface() noexcept override;
    intptr_t AppHandle() noexcept override;
    TSaveFormulsResult SaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept override;
    int32_t MessageBox(const char16_t* Text, const char16_t* Caption, uint32_t uType) noexcept override;
    void OpenWWW(const char16_t* url) noexcept override;

    // The process-wide message-client list (identity, client).
    static int32_t MsgClientCount();

private:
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
    // Takes a wide result and gives it as a ShortString cut to 255 characters.
    static TShortString Short(TWideStr Value) noexcept;

    template <class R, class F>
    R Guarded(const char* slot, R fallback, F&& body) noexcept;
    [[gnu::cold, gnu::noinline]] void SlotFailed(const char* slot) noexcept;
    TTecla3Field* Field(uint16_t nrPola);
    void RebuildIndexes();
    void IndexEntry(int32_t Index);
    TWideStr LastOfKind(TRodzajBledu Kind) noexcept;
    void WriteError(TRodzajBledu Kind, const char16_t* Value) noexcept;
    QString GetTekstQ(uint16_t nrPola);
    TTecla3Field* ResultTarget();
    void LockedError(TTecla3Field& F, const QString& Format);
    void MarkModified(TTecla3Field& F);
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
    platform::IntfPtr<interfaces::IRObjectPolaFormul> FRObject;
    platform::IntfPtr<interfaces::IAppEvents> FAppEvents;
    QString FDocumentID;
    std::vector<platform::IntfPtr<TTecla3Field>> FListaPol;
    // Symbol (upper-cased) to list positions, the latest added first; and the same
    // for plain field numbers in an array, since that is what calculations look up.
    std::multimap<QString, int32_t> FListaPol_sorted;
    std::multimap<QString, int32_t> FListaPolUserSymbol_sorted;
    std::vector<int32_t> FByNumber;
    std::vector<TRListaBledowPF> FListaBledow;
    std::vector<TRObjects>* FObjects = nullptr;
    int32_t SelfRelease = 0;
    bool FDestroying = false;
    bool FBylBlad = false, FModuleDestroyed = false, FUseData0 = false, FIsModified = false;
    bool FKoniecObliczen = false;
};

} // namespace calc
