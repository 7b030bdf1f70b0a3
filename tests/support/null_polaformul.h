#pragma once

// A call-back object that answers every operation of the calculation call-back
// interfaces with nothing (0, false, null, empty), with the program's table layout
// (calc::TPolaFormulSlots): one table answers IPolaFormul, IPolaFormulEx and
// IPolaFormulNewCalc, IPolaFormulA has its own, and IPolaFormulInt is a companion table
// that passes the shared operations on. The module procedure pointers are plain
// storage. Only tests derive from it, to answer or record what they look at; the
// program's own call-back object answers every slot itself.

#include "calc/callback/polaformulslots.h"

namespace testsupport {

class TNullPolaFormul : public calc::TPolaFormulSlots
{
public:
    void* GetProcDajParamF() noexcept override { return ProcDajParamF; }
    void SetProcDajParamF(void* Value) noexcept override { ProcDajParamF = Value; }
    void* GetProcObliczenia() noexcept override { return ProcObliczenia; }
    void SetProcObliczenia(void* Value) noexcept override { ProcObliczenia = Value; }
    void* GetProcFormatowanie() noexcept override { return ProcFormatowanie; }
    void SetProcFormatowanie(void* Value) noexcept override { ProcFormatowanie = Value; }
    void* GetProcInfo() noexcept override { return ProcInfo; }
    void SetProcInfo(void* Value) noexcept override { ProcInfo = Value; }

    int32_t Version() noexcept override { return {}; }
    void AssignFile(int32_t* /*pl*/, const char16_t* /*FileName*/) noexcept override { }
    void CloseFile(int32_t /*pl*/) noexcept override { }
    long double CompExt(long double /*e1*/, long double /*e2*/) noexcept override { return {}; }
    bool CzyJestAlias(const char16_t* /*Alias*/) noexcept override { return {}; }
    bool CzyWlasnyAlias(const char16_t* /*AAlias*/) noexcept override { return {}; }
    int32_t DajStanFormul() noexcept override { return {}; }
    void DodajCzcionke(const char16_t* /*nPl*/) noexcept override { }
    bool Eof(int32_t /*pl*/) noexcept override { return {}; }
    void Free() noexcept override { }
    TWideStr GetBlad0() noexcept override { return {}; }
    TWideStr GetBlad1() noexcept override { return {}; }
    TWideStr GetBlad2() noexcept override { return {}; }
    TWideStr GetBladSys() noexcept override { return {}; }
    bool GetBylBlad() noexcept override { return {}; }
    bool GetBylZapisWyniku() noexcept override { return {}; }
    bool GetCzyTest() noexcept override { return {}; }
    bool GetCzyTest0() noexcept override { return {}; }
    double GetData(uint16_t /*nrPola*/) noexcept override { return {}; }
    double GetDataEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_SkladnikEx(const char16_t* /*alias*/, uint16_t /*nrPola*/, int32_t /*czesc*/) noexcept override
    {
        return {};
    }
    int32_t GetDataStream(const TShortString* /*ASymbol*/, char* /*buf*/, int32_t /*maxLen*/) noexcept override
    {
        return {};
    }
    uint16_t GetData_Skladnik(uint16_t /*nrPola*/, int32_t /*czesc*/) noexcept override { return {}; }
    uint16_t GetData_dzien(uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_dzienEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_mies(uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_miesEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_Rok(uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_RokEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    TWideStr GetInfo0() noexcept override { return {}; }
    bool GetIsModified() noexcept override { return {}; }
    long double GetKwota(uint16_t /*nrPola*/) noexcept override { return {}; }
    long double GetKwotaEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    bool GetModuleDestroyed() noexcept override { return {}; }
    bool GetNieDajBleduNiezgodnosci() noexcept override { return {}; }
    bool GetniePokazujBleduPola() noexcept override { return {}; }
    uint8_t GetNrBladSys() noexcept override { return {}; }
    uint16_t GetNrStronicy() noexcept override { return {}; }
    uint16_t GetNrStronicyEdytowanej() noexcept override { return {}; }
    int32_t GetNumer(uint16_t /*nrPola*/) noexcept override { return {}; }
    int32_t GetNumerEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    int32_t GetNumerPolaOstBledu() noexcept override { return {}; }
    bool GetOrgValue() noexcept override { return {}; }
    long double GetProcent(uint16_t /*nrPola*/) noexcept override { return {}; }
    long double GetProcentEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    bool GetPuste(uint16_t /*nrPola*/) noexcept override { return {}; }
    uint8_t GetresultOblPodDoch() noexcept override { return {}; }
    IRObjectPolaFormul* GetRObject() noexcept override { return {}; }
    bool GetsprawdzanieBledow() noexcept override { return {}; }
    TWideStr GetTekst(uint16_t /*nrPola*/) noexcept override { return {}; }
    char16_t* GetTekstBuf(uint16_t /*nrPola*/, char16_t* /*buf*/, int32_t /*maxLen*/) noexcept override { return {}; }
    TWideStr GetTekstEx(const char16_t* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    bool GetUseData0() noexcept override { return {}; }
    bool GetWszystkieKwotyNZ() noexcept override { return {}; }
    int32_t IoResult() noexcept override { return {}; }
    TWideStr KwotaNaTekst(long double /*AKwota*/) noexcept override { return {}; }
    TWideStr NrPolaTx(uint16_t /*nrPola*/) noexcept override { return {}; }
    bool JestPole(uint16_t /*nrPola*/) noexcept override { return {}; }
    void ObliczajPola(uint16_t /*nrOdPola*/, uint16_t /*nrDoPola*/) noexcept override { }
    long double OblPodDoch(long double /*kwota*/, uint16_t /*rok*/) noexcept override { return {}; }
    long double OblSkladkeZUS(long double /*podstawa*/, uint16_t /*rok*/, uint16_t /*mies*/,
                              TRodzUbezpZUS /*rodzUbezp*/, TWynikZUS /*typWyniku*/,
                              uint16_t /*LpPrac*/) noexcept override
    {
        return {};
    }
    void ReadLn(int32_t /*pl*/, TWideStr* /*tx*/) noexcept override { }
    void Reset(int32_t /*pl*/) noexcept override { }
    void Rewrite(int32_t /*pl*/) noexcept override { }
    void SetBlad0(const char16_t* /*Value*/) noexcept override { }
    void SetBlad1(const char16_t* /*Value*/) noexcept override { }
    void SetBlad2(const char16_t* /*Value*/) noexcept override { }
    void SetBladSys(const char16_t* /*Value*/) noexcept override { }
    void SetBylBlad(bool /*Value*/) noexcept override { }
    int32_t SetDataStream(const TShortString* /*ASymbol*/, const char* /*buf*/) noexcept override { return {}; }
    void SetInfo0(const char16_t* /*Value*/) noexcept override { }
    void SetIsModified(bool /*Value*/) noexcept override { }
    void SetKwota(uint16_t /*nrPola*/, long double /*Value*/) noexcept override { }
    void SetKwotaEx(const char16_t* /*alias*/, uint16_t /*nrPola*/, long double /*Value*/) noexcept override { }
    void SetModuleDestroyed(bool /*Value*/) noexcept override { }
    void SetNieDajBleduNiezgodnosci(bool /*Value*/) noexcept override { }
    void SetniePokazujBleduPola(bool /*Value*/) noexcept override { }
    void SetNrStronicy(uint16_t /*Value*/) noexcept override { }
    void SetNumerPolaOstBledu(int32_t /*Value*/) noexcept override { }
    void SetOrgValue(bool /*Value*/) noexcept override { }
    void SetRObject(IRObjectPolaFormul* /*Value*/) noexcept override { }
    void SetTekst(uint16_t /*nrPola*/, const char16_t* /*Value*/) noexcept override { }
    void SetUseData0(bool /*Value*/) noexcept override { }
    void SetWszystkieKwotyNZ(bool /*Value*/) noexcept override { }
    void SetWynikData(double /*Value*/) noexcept override { }
    void SetWynikKwota(long double /*Value*/) noexcept override { }
    long double GetWynikKwota() noexcept override { return {}; }
    void SetWynikKwotaNZ(long double /*Value*/) noexcept override { }
    void SetWynikNumer(int32_t /*Value*/) noexcept override { }
    void SetWynikProcent(long double /*Value*/) noexcept override { }
    void SetWynikProcentNZ(long double /*Value*/) noexcept override { }
    void SetWynikTak(const tTakNie* /*Value*/) noexcept override { }
    void SetWynikTekst(const char16_t* /*Value*/) noexcept override { }
    void SetWynikWzor(const char16_t* /*Value*/) noexcept override { }
    void SprPESEL(IPolaFormul* /*APolaformul*/, uint16_t /*nrPolaPESEL*/, uint16_t /*nrPolaDataUr*/,
                  const char16_t* /*kogo*/, bool /*testWypelnienia*/) noexcept override
    { }
    long double Suma(const uint16_t* /*pola*/, int32_t /*polaHigh*/) noexcept override { return {}; }
    long double SumaEx(const char16_t* /*alias*/, const uint16_t* /*pola*/, int32_t /*polaHigh*/) noexcept override
    {
        return {};
    }
    TWideStr SumaTx(const uint16_t* /*pola*/, int32_t /*polaHigh*/) noexcept override { return {}; }
    TWideStr SumaTxEx(const char16_t* /*alias*/, const uint16_t* /*pola*/, int32_t /*polaHigh*/) noexcept override
    {
        return {};
    }
    bool Tak(uint16_t /*nrPola*/, const uint8_t* /*wybory*/, int32_t /*wyboryHigh*/) noexcept override { return {}; }
    bool TakEx(const char16_t* /*alias*/, uint16_t /*nrPola*/, const uint8_t* /*wybory*/,
               int32_t /*wyboryHigh*/) noexcept override
    {
        return {};
    }
    long double TekstNaKwote(const char16_t* /*tx*/, int32_t* /*code*/, bool* /*ZKwotBezDec*/) noexcept override
    {
        return {};
    }
    void Writeln(int32_t /*pl*/, const char16_t* /*tx*/) noexcept override { }
    void WypelnijTabPol(const uint16_t* /*pola*/, int32_t /*polaHigh*/, uint16_t* /*tab*/, int32_t /*tabHigh*/,
                        const tTakNie* /*skreslone*/, uint16_t /*przesuniecie*/) noexcept override
    { }
    void WylaczPolaSkreslen(const uint16_t* /*pola*/, int32_t /*polaHigh*/, uint8_t /*ile*/, tTakNie* /*skreslone*/,
                            uint16_t /*przesuniecie*/) noexcept override
    { }
    int32_t IleWypelnionych(const uint16_t* /*pola*/, int32_t /*polaHigh*/) noexcept override { return {}; }
    bool SprMozliwosciSkr(const uint16_t* /*pola*/, int32_t /*polaHigh*/, uint8_t /*ile*/,
                          const char16_t* /*tx*/) noexcept override
    {
        return {};
    }
    bool SprWybory(const uint16_t* /*pola*/, int32_t /*polaHigh*/, uint8_t /*ile*/,
                   const char16_t* /*tx*/) noexcept override
    {
        return {};
    }
    long double Zaokraglij(long double /*ex*/) noexcept override { return {}; }
    void ZmianaKolPoruszania() noexcept override { }
    void ZmianaPodpol() noexcept override { }
    void Koniec() noexcept override { }
    bool Obliczanie() noexcept override { return {}; }
    IPolaFormulEx* PolaFormulEx() noexcept override { return {}; }
    long double GetKwotaMax(uint16_t /*nrPola*/) noexcept override { return {}; }
    long double GetKwotaMin(uint16_t /*nrPola*/) noexcept override { return {}; }
    void SetKwotaMax(uint16_t /*nrPola*/, long double /*Value*/) noexcept override { }
    void SetKwotaMin(uint16_t /*nrPola*/, long double /*Value*/) noexcept override { }
    TWideStr KwotaSlownie(long double /*kwota*/, uint8_t /*dec*/, const char16_t* /*symbolWaluty*/,
                          const char16_t* /*symbolWalutyDec*/) noexcept override
    {
        return {};
    }
    int32_t ZalacznikiCount() noexcept override { return {}; }
    IPolaFormulEx* GetZalacznik(int32_t /*index*/) noexcept override { return {}; }
    IPolaFormul* GetPolaFormulEx(const char16_t* /*Alias*/) noexcept override { return {}; }
    int32_t ParentsCount() noexcept override { return {}; }
    IPolaFormulEx* GetParent(int32_t /*index*/) noexcept override { return {}; }
    TWideStr Symbol() noexcept override { return {}; }
    TWideStr Alias() noexcept override { return {}; }
    int32_t FieldCount() noexcept override { return {}; }
    IFormulField* GetField(int32_t /*index*/) noexcept override { return {}; }
    IFormulField* GetFieldBySymbol(const char16_t* /*symbol*/) noexcept override { return {}; }
    void ZmianaKolObliczen() noexcept override { }
    int16_t KanalKomunikacji(const char16_t* /*id*/, const char16_t* /*Text*/, TWideStr* /*OutText*/) noexcept override
    {
        return {};
    }
    void AddObject(const char16_t* /*id*/, IInterface* /*obj*/) noexcept override { }
    void AddObjectEx(const char16_t* /*alias*/, const char16_t* /*id*/, IInterface* /*obj*/) noexcept override { }
    IInterface* GetObject(const char16_t* /*id*/) noexcept override { return {}; }
    IInterface* GetObjectEx(const char16_t* /*alias*/, const char16_t* /*id*/) noexcept override { return {}; }
    void RemoveObject(const char16_t* /*id*/) noexcept override { }
    void RemoveObjectEx(const char16_t* /*alias*/, const char16_t* /*id*/) noexcept override { }
    void ClearObjects() noexcept override { }
    void* GetProc(const char16_t* /*ModuleName*/, const char16_t* /*ProcName*/) noexcept override { return {}; }
    bool GetNoSaveField(const char16_t* /*Symbol*/) noexcept override { return {}; }
    void SetNoSaveField(const char16_t* /*Symbol*/, bool /*Value*/) noexcept override { }
    void RefreshUserinterface(bool /*Allways*/) noexcept override { }
    void CloseUserinterface() noexcept override { }
    intptr_t WindowHandleUserInterface() noexcept override { return {}; }
    intptr_t AppHandle() noexcept override { return {}; }
    TSaveFormulsResult SaveFormuls(bool /*SaveAs*/, uintptr_t /*ParentWindowHandle*/) noexcept override { return {}; }
    int32_t MessageBox(const char16_t* /*Text*/, const char16_t* /*Caption*/, uint32_t /*uType*/) noexcept override
    {
        return {};
    }
    void OpenWWW(const char16_t* /*url*/) noexcept override { }
    int32_t NewCalcCall(intptr_t, intptr_t, intptr_t, intptr_t) noexcept override { return 0; }
    void OnDestroyEvent(IInterface* /*Sender*/) noexcept override { }
    void AssignFileA(int32_t* /*pl*/, const TShortString* /*FileName*/) noexcept override { }
    bool CzyJestAliasA(const TShortString* /*Alias*/) noexcept override { return {}; }
    bool CzyWlasnyAliasA(const char* /*AAlias*/) noexcept override { return {}; }
    void DodajCzcionkeA(const TShortString* /*nPl*/) noexcept override { }
    TShortString GetBlad0A() noexcept override { return {}; }
    TShortString GetBlad1A() noexcept override { return {}; }
    TShortString GetBlad2A() noexcept override { return {}; }
    TShortString GetBladSysA() noexcept override { return {}; }
    double GetDataExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_SkladnikExA(const char* /*alias*/, uint16_t /*nrPola*/, int32_t /*czesc*/) noexcept override
    {
        return {};
    }
    uint16_t GetData_dzienExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_miesExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    uint16_t GetData_RokExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    TShortString GetInfo0A() noexcept override { return {}; }
    long double GetKwotaExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    int32_t GetNumerExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    long double GetProcentExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    IRObjectPolaFormulA* GetRObjectA() noexcept override { return {}; }
    TShortString GetTekstA(uint16_t /*nrPola*/) noexcept override { return {}; }
    char* GetTekstBufA(uint16_t /*nrPola*/, char* /*buf*/, int32_t /*maxLen*/) noexcept override { return {}; }
    TShortString GetTekstExA(const char* /*alias*/, uint16_t /*nrPola*/) noexcept override { return {}; }
    TShortString KwotaNaTekstA(long double /*AKwota*/) noexcept override { return {}; }
    TShortString NrPolaTxA(uint16_t /*nrPola*/) noexcept override { return {}; }
    void ReadLnA(int32_t /*pl*/, uint8_t* /*tx*/, int32_t /*capacity*/) noexcept override { }
    void SetBlad0A(const TShortString* /*Value*/) noexcept override { }
    void SetBlad1A(const TShortString* /*Value*/) noexcept override { }
    void SetBlad2A(const TShortString* /*Value*/) noexcept override { }
    void SetBladSysA(const TShortString* /*Value*/) noexcept override { }
    void SetInfo0A(const TShortString* /*Value*/) noexcept override { }
    void SetKwotaExA(const char* /*alias*/, uint16_t /*nrPola*/, long double /*Value*/) noexcept override { }
    void SetRObjectA(IRObjectPolaFormulA* /*Value*/) noexcept override { }
    void SetTekstA(uint16_t /*nrPola*/, const TShortString* /*Value*/) noexcept override { }
    void SetWynikTekstA(const TShortString* /*Value*/) noexcept override { }
    void SetWynikWzorA(const TShortString* /*Value*/) noexcept override { }
    void SprPESELA(IPolaFormulA* /*APolaformul*/, uint16_t /*nrPolaPESEL*/, uint16_t /*nrPolaDataUr*/,
                   const TShortString* /*kogo*/, bool /*testWypelnienia*/) noexcept override
    { }
    long double SumaExA(const TShortString* /*alias*/, const uint16_t* /*pola*/, int32_t /*polaHigh*/) noexcept override
    {
        return {};
    }
    TShortString SumaTxA(const uint16_t* /*pola*/, int32_t /*polaHigh*/) noexcept override { return {}; }
    TShortString SumaTxExA(const TShortString* /*alias*/, const uint16_t* /*pola*/,
                           int32_t /*polaHigh*/) noexcept override
    {
        return {};
    }
    bool TakExA(const TShortString* /*alias*/, uint16_t /*nrPola*/, const uint8_t* /*wybory*/,
                int32_t /*wyboryHigh*/) noexcept override
    {
        return {};
    }
    long double TekstNaKwoteA(const TShortString* /*tx*/, int32_t* /*code*/, bool* /*ZKwotBezDec*/) noexcept override
    {
        return {};
    }
    void WritelnA(int32_t /*pl*/, const TShortString* /*tx*/) noexcept override { }
    bool SprMozliwosciSkrA(const uint16_t* /*pola*/, int32_t /*polaHigh*/, uint8_t /*ile*/,
                           const TShortString* /*tx*/) noexcept override
    {
        return {};
    }
    bool SprWyboryA(const uint16_t* /*pola*/, int32_t /*polaHigh*/, uint8_t /*ile*/,
                    const TShortString* /*tx*/) noexcept override
    {
        return {};
    }
    TShortString KwotaSlownieA(long double /*kwota*/, uint8_t /*dec*/, const TShortString* /*symbolWaluty*/,
                               const TShortString* /*symbolWalutyDec*/) noexcept override
    {
        return {};
    }

    void* ProcDajParamF = nullptr;
    void* ProcObliczenia = nullptr;
    void* ProcFormatowanie = nullptr;
    void* ProcInfo = nullptr;
};

} // namespace testsupport
