/*
 * Lets one calculation object answer IPolaFormulInt although its own interface list does not name
 * it. TPolaFormulSlots holds a TPolaFormulIntTable as a member and hands out that member's address
 * when QueryInterface is asked for IPolaFormulInt; other requests go to the Implements base. Calls
 * that arrive through the companion are passed to the owner's IPolaFormulNewCalc slots, reference
 * counting and QueryInterface included. The companion keeps nothing but the reference to its
 * owner, so a value set through one pointer and read through another concerns the same object.
 */
#pragma once

// The table layout of the calculation call-back object: IPolaFormul, IPolaFormulEx
// and IPolaFormulNewCalc share one table, IPolaFormulA has its own, and IPolaFormulInt
// is a companion table that passes the shared slots on. Every slot stays abstract
// here: the call-back object answers each one itself, so that no slot can be left
// answering nothing by omission.

#include "core/base/interfacedobject.h"
#include "abi/formmodule.h"

namespace calc {

// IPolaFormulInt has a table of its own (its position 157 is not NewCalcCall's): a
// companion of the object that passes every shared slot on to it.
class TPolaFormulIntTable final : public interfaces::IPolaFormulInt
{
public:
    // Runs while the owner is still under construction, because FIntTable is initialised with
    // *this. It may store the reference but must not call through it: the overrides of the derived
    // call-back class are not in place yet, and calling a slot that is still pure virtual is
    // undefined.
    explicit TPolaFormulIntTable(interfaces::IPolaFormulNewCalc& Owner) : FOwner(Owner) { }
    // A copied table would go on referring to the first table's owner. As FIntTable is a member,
    // the deletion also stops TPolaFormulSlots from being copied implicitly; otherwise the
    // companion inside the copy would forward calls and count references on the source object.
    TPolaFormulIntTable(const TPolaFormulIntTable&) = delete;
    TPolaFormulIntTable& operator=(const TPolaFormulIntTable&) = delete;

    // Asks the owner instead of answering here, so a client gets the same answers whichever
    // pointer it holds. A request for IPolaFormulInt made on this table travels to the owner's
    // override and comes back with this same table's address.
    platform::HRESULT QueryInterface(const platform::TGUID& iid, void** obj) noexcept override
    {
        return FOwner.QueryInterface(iid, obj);
    }
    // The table has no count of its own, since it lives exactly as long as the owner it is a
    // member of. A reference taken through the companion is a reference on the owner and may be
    // given back through either pointer.
    int32_t _AddRef() noexcept override { return FOwner._AddRef(); }
    // The owner's result is returned directly and no member is read after the call. Keep it so:
    // should this release end the owner, this table ends with it before the call comes back.
    int32_t _Release() noexcept override { return FOwner._Release(); }
    void ObliczajPolaJakoSender(uint16_t, uint16_t) noexcept override { }
    // This slot and ClearObjects further down both end in the owner's ClearObjects, so a change to
    // that one method shows through both.
    void ClearObjectsInt() noexcept override { FOwner.ClearObjects(); }

    using TWideStr = interfaces::TWideStr;
    using TShortString = interfaces::TShortString;
    using TRodzUbezpZUS = interfaces::TRodzUbezpZUS;
    using TWynikZUS = interfaces::TWynikZUS;
    using TSaveFormulsResult = interfaces::TSaveFormulsResult;
    using tTakNie = interfaces::tTakNie;
    using IPolaFormul = interfaces::IPolaFormul;
    using IPolaFormulEx = interfaces::IPolaFormulEx;
    using IRObjectPolaFormul = interfaces::IRObjectPolaFormul;
    using IFormulField = interfaces::IFormulField;
    using IInterface = interfaces::IInterface;

    // From here on the slots forward by name, not by position, so the differing positions of the
    // two tables do no harm. The order of the overrides in this class does not matter either: the
    // layout follows the declarations in IPolaFormulInt. A slot added to that interface needs an
    // override here, or this class stays abstract and FIntTable no longer compiles.
    int32_t Version() noexcept override { return FOwner.Version(); }
    // Here pl is passed by pointer, while CloseFile, Eof, ReadLn, Reset, Rewrite and Writeln take
    // it by value. This is therefore the file call through which the owner can set the number that
    // the others are given.
    void AssignFile(int32_t* pl, const char16_t* FileName) noexcept override { FOwner.AssignFile(pl, FileName); }
    void CloseFile(int32_t pl) noexcept override { FOwner.CloseFile(pl); }
    long double CompExt(long double e1, long double e2) noexcept override { return FOwner.CompExt(e1, e2); }
    bool CzyJestAlias(const char16_t* Alias) noexcept override { return FOwner.CzyJestAlias(Alias); }
    bool CzyWlasnyAlias(const char16_t* AAlias) noexcept override { return FOwner.CzyWlasnyAlias(AAlias); }
    int32_t DajStanFormul() noexcept override { return FOwner.DajStanFormul(); }
    void DodajCzcionke(const char16_t* nPl) noexcept override { FOwner.DodajCzcionke(nPl); }
    bool Eof(int32_t pl) noexcept override { return FOwner.Eof(pl); }
    void Free() noexcept override { FOwner.Free(); }
    TWideStr GetBlad0() noexcept override { return FOwner.GetBlad0(); }
    TWideStr GetBlad1() noexcept override { return FOwner.GetBlad1(); }
    TWideStr GetBlad2() noexcept override { return FOwner.GetBlad2(); }
    TWideStr GetBladSys() noexcept override { return FOwner.GetBladSys(); }
    bool GetBylBlad() noexcept override { return FOwner.GetBylBlad(); }
    bool GetBylZapisWyniku() noexcept override { return FOwner.GetBylZapisWyniku(); }
    bool GetCzyTest() noexcept override { return FOwner.GetCzyTest(); }
    bool GetCzyTest0() noexcept override { return FOwner.GetCzyTest0(); }
    double GetData(uint16_t nrPola) noexcept override { return FOwner.GetData(nrPola); }
    // The Ex slots put the alias before the field number and go to the owner's slot of the same
    // name. The alias is handed on as received, so a null or unknown one is for the owner to deal
    // with.
    double GetDataEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetDataEx(alias, nrPola);
    }
    uint16_t GetData_SkladnikEx(const char16_t* alias, uint16_t nrPola, int32_t czesc) noexcept override
    {
        return FOwner.GetData_SkladnikEx(alias, nrPola, czesc);
    }
    // The buffer and its limit go on together and unchanged; nothing is written to buf or cut to
    // maxLen at this level. The returned number is the owner's own.
    int32_t GetDataStream(const TShortString* ASymbol, char* buf, int32_t maxLen) noexcept override
    {
        return FOwner.GetDataStream(ASymbol, buf, maxLen);
    }
    uint16_t GetData_Skladnik(uint16_t nrPola, int32_t czesc) noexcept override
    {
        return FOwner.GetData_Skladnik(nrPola, czesc);
    }
    uint16_t GetData_dzien(uint16_t nrPola) noexcept override { return FOwner.GetData_dzien(nrPola); }
    uint16_t GetData_dzienEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetData_dzienEx(alias, nrPola);
    }
    uint16_t GetData_mies(uint16_t nrPola) noexcept override { return FOwner.GetData_mies(nrPola); }
    uint16_t GetData_miesEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetData_miesEx(alias, nrPola);
    }
    uint16_t GetData_Rok(uint16_t nrPola) noexcept override { return FOwner.GetData_Rok(nrPola); }
    uint16_t GetData_RokEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetData_RokEx(alias, nrPola);
    }
    TWideStr GetInfo0() noexcept override { return FOwner.GetInfo0(); }
    bool GetIsModified() noexcept override { return FOwner.GetIsModified(); }
    long double GetKwota(uint16_t nrPola) noexcept override { return FOwner.GetKwota(nrPola); }
    long double GetKwotaEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetKwotaEx(alias, nrPola);
    }
    bool GetModuleDestroyed() noexcept override { return FOwner.GetModuleDestroyed(); }
    bool GetNieDajBleduNiezgodnosci() noexcept override { return FOwner.GetNieDajBleduNiezgodnosci(); }
    bool GetniePokazujBleduPola() noexcept override { return FOwner.GetniePokazujBleduPola(); }
    uint8_t GetNrBladSys() noexcept override { return FOwner.GetNrBladSys(); }
    uint16_t GetNrStronicy() noexcept override { return FOwner.GetNrStronicy(); }
    uint16_t GetNrStronicyEdytowanej() noexcept override { return FOwner.GetNrStronicyEdytowanej(); }
    int32_t GetNumer(uint16_t nrPola) noexcept override { return FOwner.GetNumer(nrPola); }
    int32_t GetNumerEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetNumerEx(alias, nrPola);
    }
    int32_t GetNumerPolaOstBledu() noexcept override { return FOwner.GetNumerPolaOstBledu(); }
    bool GetOrgValue() noexcept override { return FOwner.GetOrgValue(); }
    long double GetProcent(uint16_t nrPola) noexcept override { return FOwner.GetProcent(nrPola); }
    long double GetProcentEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetProcentEx(alias, nrPola);
    }
    bool GetPuste(uint16_t nrPola) noexcept override { return FOwner.GetPuste(nrPola); }
    uint8_t GetresultOblPodDoch() noexcept override { return FOwner.GetresultOblPodDoch(); }
    // No _AddRef is made here on the returned pointer. Whatever reference rule the owner's
    // GetRObject follows holds unchanged for callers of this table, and the same goes for the
    // other slots that return interface pointers.
    IRObjectPolaFormul* GetRObject() noexcept override { return FOwner.GetRObject(); }
    bool GetsprawdzanieBledow() noexcept override { return FOwner.GetsprawdzanieBledow(); }
    TWideStr GetTekst(uint16_t nrPola) noexcept override { return FOwner.GetTekst(nrPola); }
    // Returns the pointer that the owner gives back, not buf by assumption, so a caller should use
    // the result and not rely on the two being equal.
    char16_t* GetTekstBuf(uint16_t nrPola, char16_t* buf, int32_t maxLen) noexcept override
    {
        return FOwner.GetTekstBuf(nrPola, buf, maxLen);
    }
    TWideStr GetTekstEx(const char16_t* alias, uint16_t nrPola) noexcept override
    {
        return FOwner.GetTekstEx(alias, nrPola);
    }
    bool GetUseData0() noexcept override { return FOwner.GetUseData0(); }
    bool GetWszystkieKwotyNZ() noexcept override { return FOwner.GetWszystkieKwotyNZ(); }
    int32_t IoResult() noexcept override { return FOwner.IoResult(); }
    TWideStr KwotaNaTekst(long double AKwota) noexcept override { return FOwner.KwotaNaTekst(AKwota); }
    TWideStr NrPolaTx(uint16_t nrPola) noexcept override { return FOwner.NrPolaTx(nrPola); }
    bool JestPole(uint16_t nrPola) noexcept override { return FOwner.JestPole(nrPola); }
    // The bounds are neither compared nor reordered: a call with 10 and 20 reaches the owner as 10
    // and 20, and one with 20 and 10 as 20 and 10. Both are uint16_t, so swapping them here would
    // compile without complaint.
    void ObliczajPola(uint16_t nrOdPola, uint16_t nrDoPola) noexcept override
    {
        FOwner.ObliczajPola(nrOdPola, nrDoPola);
    }
    long double OblPodDoch(long double kwota, uint16_t rok) noexcept override { return FOwner.OblPodDoch(kwota, rok); }
    // The parameters rok, mies and LpPrac are all uint16_t, so only their position tells them
    // apart. Keep the order equal to the owner's when editing, because the compiler will not
    // notice an exchange.
    long double OblSkladkeZUS(long double podstawa, uint16_t rok, uint16_t mies, TRodzUbezpZUS rodzUbezp,
                              TWynikZUS typWyniku, uint16_t LpPrac) noexcept override
    {
        return FOwner.OblSkladkeZUS(podstawa, rok, mies, rodzUbezp, typWyniku, LpPrac);
    }
    void ReadLn(int32_t pl, TWideStr* tx) noexcept override { FOwner.ReadLn(pl, tx); }
    void Reset(int32_t pl) noexcept override { FOwner.Reset(pl); }
    void Rewrite(int32_t pl) noexcept override { FOwner.Rewrite(pl); }
    void SetBlad0(const char16_t* Value) noexcept override { FOwner.SetBlad0(Value); }
    void SetBlad1(const char16_t* Value) noexcept override { FOwner.SetBlad1(Value); }
    void SetBlad2(const char16_t* Value) noexcept override { FOwner.SetBlad2(Value); }
    void SetBladSys(const char16_t* Value) noexcept override { FOwner.SetBladSys(Value); }
    void SetBylBlad(bool Value) noexcept override { FOwner.SetBylBlad(Value); }
    // Unlike GetDataStream, this slot has no length parameter; the owner receives just the symbol
    // and the pointer.
    int32_t SetDataStream(const TShortString* ASymbol, const char* buf) noexcept override
    {
        return FOwner.SetDataStream(ASymbol, buf);
    }
    void SetInfo0(const char16_t* Value) noexcept override { FOwner.SetInfo0(Value); }
    void SetIsModified(bool Value) noexcept override { FOwner.SetIsModified(Value); }
    // The value stays long double from the caller to the owner, so no precision is lost on the
    // way. A later GetKwota for the same field number, through this table or the owner's, asks the
    // same object.
    void SetKwota(uint16_t nrPola, long double Value) noexcept override { FOwner.SetKwota(nrPola, Value); }
    void SetKwotaEx(const char16_t* alias, uint16_t nrPola, long double Value) noexcept override
    {
        FOwner.SetKwotaEx(alias, nrPola, Value);
    }
    void SetModuleDestroyed(bool Value) noexcept override { FOwner.SetModuleDestroyed(Value); }
    void SetNieDajBleduNiezgodnosci(bool Value) noexcept override { FOwner.SetNieDajBleduNiezgodnosci(Value); }
    void SetniePokazujBleduPola(bool Value) noexcept override { FOwner.SetniePokazujBleduPola(Value); }
    void SetNrStronicy(uint16_t Value) noexcept override { FOwner.SetNrStronicy(Value); }
    void SetNumerPolaOstBledu(int32_t Value) noexcept override { FOwner.SetNumerPolaOstBledu(Value); }
    void SetOrgValue(bool Value) noexcept override { FOwner.SetOrgValue(Value); }
    void SetRObject(IRObjectPolaFormul* Value) noexcept override { FOwner.SetRObject(Value); }
    void SetTekst(uint16_t nrPola, const char16_t* Value) noexcept override { FOwner.SetTekst(nrPola, Value); }
    void SetUseData0(bool Value) noexcept override { FOwner.SetUseData0(Value); }
    void SetWszystkieKwotyNZ(bool Value) noexcept override { FOwner.SetWszystkieKwotyNZ(Value); }
    void SetWynikData(double Value) noexcept override { FOwner.SetWynikData(Value); }
    void SetWynikKwota(long double Value) noexcept override { FOwner.SetWynikKwota(Value); }
    // Among the SetWynik slots of this table, SetWynikKwota is the only one with a matching
    // getter.
    long double GetWynikKwota() noexcept override { return FOwner.GetWynikKwota(); }
    void SetWynikKwotaNZ(long double Value) noexcept override { FOwner.SetWynikKwotaNZ(Value); }
    void SetWynikNumer(int32_t Value) noexcept override { FOwner.SetWynikNumer(Value); }
    void SetWynikProcent(long double Value) noexcept override { FOwner.SetWynikProcent(Value); }
    void SetWynikProcentNZ(long double Value) noexcept override { FOwner.SetWynikProcentNZ(Value); }
    void SetWynikTak(const tTakNie* Value) noexcept override { FOwner.SetWynikTak(Value); }
    void SetWynikTekst(const char16_t* Value) noexcept override { FOwner.SetWynikTekst(Value); }
    void SetWynikWzor(const char16_t* Value) noexcept override { FOwner.SetWynikWzor(Value); }
    // APolaformul is passed on as given and is not replaced by FOwner, so the object named in the
    // argument may differ from the one that runs the check. The two field numbers share one type
    // and must keep their order.
    void SprPESEL(IPolaFormul* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr, const char16_t* kogo,
                  bool testWypelnienia) noexcept override
    {
        FOwner.SprPESEL(APolaformul, nrPolaPESEL, nrPolaDataUr, kogo, testWypelnienia);
    }
    // The array travels as a pointer plus polaHigh. Neither is adjusted and no element is read
    // here, so both sides must use the same meaning of polaHigh; adding or subtracting one at this
    // level would shift the end of the list.
    long double Suma(const uint16_t* pola, int32_t polaHigh) noexcept override { return FOwner.Suma(pola, polaHigh); }
    long double SumaEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        return FOwner.SumaEx(alias, pola, polaHigh);
    }
    TWideStr SumaTx(const uint16_t* pola, int32_t polaHigh) noexcept override { return FOwner.SumaTx(pola, polaHigh); }
    TWideStr SumaTxEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        return FOwner.SumaTxEx(alias, pola, polaHigh);
    }
    bool Tak(uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept override
    {
        return FOwner.Tak(nrPola, wybory, wyboryHigh);
    }
    bool TakEx(const char16_t* alias, uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept override
    {
        return FOwner.TakEx(alias, nrPola, wybory, wyboryHigh);
    }
    // Besides the returned amount, the owner gets two pointers for further results, code and
    // ZKwotBezDec. They are not checked for null or given a starting value here.
    long double TekstNaKwote(const char16_t* tx, int32_t* code, bool* ZKwotBezDec) noexcept override
    {
        return FOwner.TekstNaKwote(tx, code, ZKwotBezDec);
    }
    void Writeln(int32_t pl, const char16_t* tx) noexcept override { FOwner.Writeln(pl, tx); }
    // Two arrays are passed, each followed by its own bound: pola with polaHigh, then tab with
    // tabHigh. Here skreslone is const and serves as input, while in WylaczPolaSkreslen it is
    // writable and can carry results back.
    void WypelnijTabPol(const uint16_t* pola, int32_t polaHigh, uint16_t* tab, int32_t tabHigh,
                        const tTakNie* skreslone, uint16_t przesuniecie) noexcept override
    {
        FOwner.WypelnijTabPol(pola, polaHigh, tab, tabHigh, skreslone, przesuniecie);
    }
    void WylaczPolaSkreslen(const uint16_t* pola, int32_t polaHigh, uint8_t ile, tTakNie* skreslone,
                            uint16_t przesuniecie) noexcept override
    {
        FOwner.WylaczPolaSkreslen(pola, polaHigh, ile, skreslone, przesuniecie);
    }
    int32_t IleWypelnionych(const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        return FOwner.IleWypelnionych(pola, polaHigh);
    }
    // SprMozliwosciSkr and SprWybory have identical parameter lists, so forwarding one to the
    // other by mistake would still compile. The name after FOwner is all that separates them.
    bool SprMozliwosciSkr(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx) noexcept override
    {
        return FOwner.SprMozliwosciSkr(pola, polaHigh, ile, tx);
    }
    bool SprWybory(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx) noexcept override
    {
        return FOwner.SprWybory(pola, polaHigh, ile, tx);
    }
    long double Zaokraglij(long double ex) noexcept override { return FOwner.Zaokraglij(ex); }
    void ZmianaKolPoruszania() noexcept override { FOwner.ZmianaKolPoruszania(); }
    void ZmianaPodpol() noexcept override { FOwner.ZmianaPodpol(); }
    void Koniec() noexcept override { FOwner.Koniec(); }
    bool Obliczanie() noexcept override { return FOwner.Obliczanie(); }
    // The pointer comes from the owner, so calls made through it no longer pass this table.
    IPolaFormulEx* PolaFormulEx() noexcept override { return FOwner.PolaFormulEx(); }
    long double GetKwotaMax(uint16_t nrPola) noexcept override { return FOwner.GetKwotaMax(nrPola); }
    long double GetKwotaMin(uint16_t nrPola) noexcept override { return FOwner.GetKwotaMin(nrPola); }
    // The Max and Min setters have the same signature, as do their getters; a crossed pair would
    // compile and exchange the two limits.
    void SetKwotaMax(uint16_t nrPola, long double Value) noexcept override { FOwner.SetKwotaMax(nrPola, Value); }
    void SetKwotaMin(uint16_t nrPola, long double Value) noexcept override { FOwner.SetKwotaMin(nrPola, Value); }
    TWideStr KwotaSlownie(long double kwota, uint8_t dec, const char16_t* symbolWaluty,
                          const char16_t* symbolWalutyDec) noexcept override
    {
        return FOwner.KwotaSlownie(kwota, dec, symbolWaluty, symbolWalutyDec);
    }
    int32_t ZalacznikiCount() noexcept override { return FOwner.ZalacznikiCount(); }
    // The index is not compared with ZalacznikiCount here; an index outside the range reaches the
    // owner unchanged. GetParent and GetField work the same way with their own counts.
    IPolaFormulEx* GetZalacznik(int32_t index) noexcept override { return FOwner.GetZalacznik(index); }
    IPolaFormul* GetPolaFormulEx(const char16_t* Alias) noexcept override { return FOwner.GetPolaFormulEx(Alias); }
    int32_t ParentsCount() noexcept override { return FOwner.ParentsCount(); }
    IPolaFormulEx* GetParent(int32_t index) noexcept override { return FOwner.GetParent(index); }
    TWideStr Symbol() noexcept override { return FOwner.Symbol(); }
    TWideStr Alias() noexcept override { return FOwner.Alias(); }
    int32_t FieldCount() noexcept override { return FOwner.FieldCount(); }
    IFormulField* GetField(int32_t index) noexcept override { return FOwner.GetField(index); }
    IFormulField* GetFieldBySymbol(const char16_t* symbol) noexcept override { return FOwner.GetFieldBySymbol(symbol); }
    void ZmianaKolObliczen() noexcept override { FOwner.ZmianaKolObliczen(); }
    // Two results come back: the int16_t return value and the text that the owner may place in
    // OutText. The pointer is forwarded even when null.
    int16_t KanalKomunikacji(const char16_t* id, const char16_t* Text, TWideStr* OutText) noexcept override
    {
        return FOwner.KanalKomunikacji(id, Text, OutText);
    }
    // No reference is taken on obj here, so how long the object is held depends on the owner's
    // AddObject alone. In the Ex forms the alias comes before id; both are plain text pointers,
    // and exchanging them would go unnoticed by the compiler.
    void AddObject(const char16_t* id, IInterface* obj) noexcept override { FOwner.AddObject(id, obj); }
    void AddObjectEx(const char16_t* alias, const char16_t* id, IInterface* obj) noexcept override
    {
        FOwner.AddObjectEx(alias, id, obj);
    }
    IInterface* GetObject(const char16_t* id) noexcept override { return FOwner.GetObject(id); }
    IInterface* GetObjectEx(const char16_t* alias, const char16_t* id) noexcept override
    {
        return FOwner.GetObjectEx(alias, id);
    }
    void RemoveObject(const char16_t* id) noexcept override { FOwner.RemoveObject(id); }
    void RemoveObjectEx(const char16_t* alias, const char16_t* id) noexcept override
    {
        FOwner.RemoveObjectEx(alias, id);
    }
    void ClearObjects() noexcept override { FOwner.ClearObjects(); }
    // The address comes back untyped. The caller has to convert it to the exact signature and
    // calling convention of the procedure, since nothing checks that at compile time.
    void* GetProc(const char16_t* ModuleName, const char16_t* ProcName) noexcept override
    {
        return FOwner.GetProc(ModuleName, ProcName);
    }
    // The four SetProc slots and their getters all use void*, so the compiler cannot tell one kind
    // of procedure from another. Each setter must stay paired with the getter of the same name.
    void SetProcDajParamF(void* Value) noexcept override { FOwner.SetProcDajParamF(Value); }
    void SetProcFormatowanie(void* Value) noexcept override { FOwner.SetProcFormatowanie(Value); }
    void SetProcInfo(void* Value) noexcept override { FOwner.SetProcInfo(Value); }
    void SetProcObliczenia(void* Value) noexcept override { FOwner.SetProcObliczenia(Value); }
    void* GetProcDajParamF() noexcept override { return FOwner.GetProcDajParamF(); }
    void* GetProcFormatowanie() noexcept override { return FOwner.GetProcFormatowanie(); }
    void* GetProcInfo() noexcept override { return FOwner.GetProcInfo(); }
    void* GetProcObliczenia() noexcept override { return FOwner.GetProcObliczenia(); }
    bool GetNoSaveField(const char16_t* Symbol) noexcept override { return FOwner.GetNoSaveField(Symbol); }
    void SetNoSaveField(const char16_t* Symbol, bool Value) noexcept override { FOwner.SetNoSaveField(Symbol, Value); }
    void RefreshUserinterface(bool Allways) noexcept override { FOwner.RefreshUserinterface(Allways); }
    void CloseUserinterface() noexcept override { FOwner.CloseUserinterface(); }
    // Window handles leave here as intptr_t, while SaveFormuls takes its parent handle as
    // uintptr_t. Converting between the two keeps the bits: a handle value of -1 becomes the
    // unsigned value with every bit set.
    intptr_t WindowHandleUserInterface() noexcept override { return FOwner.WindowHandleUserInterface(); }
    intptr_t AppHandle() noexcept override { return FOwner.AppHandle(); }
    TSaveFormulsResult SaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept override
    {
        return FOwner.SaveFormuls(SaveAs, ParentWindowHandle);
    }
    // On Windows, windows.h defines MessageBox and GetObject as macros. If it is included between
    // the interface header and this one, the names here are rewritten while those in the interface
    // are not, and the overrides fail to compile.
    int32_t MessageBox(const char16_t* Text, const char16_t* Caption, uint32_t uType) noexcept override
    {
        return FOwner.MessageBox(Text, Caption, uType);
    }
    void OpenWWW(const char16_t* url) noexcept override { FOwner.OpenWWW(url); }

private:
    // A plain reference, with no _AddRef behind it. A counted one would make the owner hold itself
    // through its own member, and its count could never fall to zero. One IPolaFormulNewCalc
    // reference is enough to reach all the forwarded slots.
    interfaces::IPolaFormulNewCalc& FOwner;
};

// Base for the call-back object. IPolaFormulInt is absent from the interface list because its
// slots are answered by the member table, and the QueryInterface override below closes that gap.
// The Implemented alias must repeat this list exactly, as it names the base class that the
// fallback calls. A derived class that overrides QueryInterface has to call this one, or the
// private companion can no longer be reached.
class TPolaFormulSlots : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IPolaFormulNewCalc,
                                                     interfaces::IPolaFormulA, interfaces::ITarn2LibInterfaceEvents>
{
    using Implemented = platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IPolaFormulNewCalc,
                                             interfaces::IPolaFormulA, interfaces::ITarn2LibInterfaceEvents>;

public:
    using TWideStr = interfaces::TWideStr;
    using TShortString = interfaces::TShortString;
    using TRodzUbezpZUS = interfaces::TRodzUbezpZUS;
    using TWynikZUS = interfaces::TWynikZUS;
    using TSaveFormulsResult = interfaces::TSaveFormulsResult;
    using tTakNie = interfaces::tTakNie;
    using IPolaFormul = interfaces::IPolaFormul;
    using IPolaFormulA = interfaces::IPolaFormulA;
    using IPolaFormulEx = interfaces::IPolaFormulEx;
    using IRObjectPolaFormul = interfaces::IRObjectPolaFormul;
    using IRObjectPolaFormulA = interfaces::IRObjectPolaFormulA;
    using IFormulField = interfaces::IFormulField;
    using IInterface = interfaces::IInterface;

    // The interface of IPolaFormulInt is the companion table's.
    platform::HRESULT QueryInterface(const platform::TGUID& iid, void** obj) noexcept override
    {
        // A null obj skips this branch, so it is never written through here and the base decides
        // what to answer. The cast to IPolaFormulInt comes before the conversion to void*, because
        // the client will use the raw address as that interface and no later adjustment is
        // possible.
        if (obj && iid == interfaces::IPolaFormulInt::IID) {
            *obj = static_cast<interfaces::IPolaFormulInt*>(&FIntTable);
            // Takes the caller's reference, which the companion turns into one on the owner. Two
            // successful requests for IPolaFormulInt give the same address twice and call the
            // owner's _AddRef twice, so two _Release calls are due.
            FIntTable._AddRef();
            return 0;
        }
        // Names the base explicitly; an unqualified call would enter this override again without
        // end.
        return Implemented::QueryInterface(iid, obj);
    }

private:
    // Held by value, so the companion needs no allocation and its address stays the same for the
    // owner's whole life. The bases are constructed before members, so the IPolaFormulNewCalc part
    // that *this is bound to already exists at this point.
    TPolaFormulIntTable FIntTable{*this};
};

} // namespace calc
