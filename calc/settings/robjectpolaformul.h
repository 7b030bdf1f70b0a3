#pragma once

// The per-document settings object that a form module reads and writes while the
// engine calculates: number and date format, the state of the running calculation,
// buffers the module exchanges with the program and the income-tax scale block. A
// wide-text module gets it as IRObjectPolaFormul, an 8-bit one as IRObjectPolaFormulA;
// both read the same stored values. Every slot is noexcept and reports a failure to
// the owner's module error list.

#include "core/base/interfacedobject.h"
#include "abi/formmodule.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace calc {

class IRObjectOwner;

// The properties whose getter returns what the setter stored, alike in both text
// modes: X(type, name).
#define FZ_RO_PLAIN_PROPERTIES(X)                                                                                      \
    X(uint8_t, bladSys)                                                                                                \
    X(bool, blad_read)                                                                                                 \
    X(intptr_t, bufGlobal)                                                                                             \
    X(interfaces::pBufNr, bufNr)                                                                                       \
    X(bool, bylBlad)                                                                                                   \
    X(bool, bylZapisWyniku)                                                                                            \
    X(interfaces::TClassProcDlaDLL, classProc)                                                                         \
    X(bool, czyKoniec)                                                                                                 \
    X(bool, czyTest)                                                                                                   \
    X(bool, czyTest0)                                                                                                  \
    X(bool, czyZeraKwotWidoczne)                                                                                       \
    X(bool, czyZeraNumerowWidoczne)                                                                                    \
    X(bool, czyZnakKwoty)                                                                                              \
    X(void*, exportProc)                                                                                               \
    X(intptr_t, hStawkiZUS)                                                                                            \
    X(intptr_t, hWynik)                                                                                                \
    X(uint16_t, ilePol)                                                                                                \
    X(void*, Init_Druk_Formul)                                                                                         \
    X(bool, jestZnaktysiecy)                                                                                           \
    X(uint16_t, maxStron)                                                                                              \
    X(bool, nieDajBleduNiezgodnosci)                                                                                   \
    X(bool, niePokazujBleduPola)                                                                                       \
    X(uint16_t, nrPolaZmienianego)                                                                                     \
    X(uint16_t, nrStronicy)                                                                                            \
    X(uint16_t, nrStronicyEdytowanej)                                                                                  \
    X(uint16_t, numerPola)                                                                                             \
    X(bool, obcinanieGroszy)                                                                                           \
    X(bool, OrgValue)                                                                                                  \
    X(bool, orgValueWrite)                                                                                             \
    X(int32_t, ostIndexBledu)                                                                                          \
    X(int32_t, param)                                                                                                  \
    X(void*, procDajRObject)                                                                                           \
    X(void*, procDisposeDruk)                                                                                          \
    X(interfaces::pTabProcStron, procStronFormul)                                                                      \
    X(void*, procZerujDruk)                                                                                            \
    X(uint8_t, resultOblPodDoch)                                                                                       \
    X(interfaces::tSkladnikiDaty, skladnikiDaty)                                                                       \
    X(bool, sprawdzanieBledow)                                                                                         \
    X(interfaces::tTypPola, typPola)                                                                                   \
    X(uint8_t, wersjaDIG)                                                                                              \
    X(bool, wszystkieKwotyNZ)                                                                                          \
    X(long double, WynikKwota)

class TRObjectPolaFormul_Implement
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IRObjectPolaFormul,
                                  interfaces::IRObjectPolaFormulA>
{
public:
    // Owner may be null (no calculation, no document, no streams, wide texts).
    explicit TRObjectPolaFormul_Implement(IRObjectOwner* Owner = nullptr);
    ~TRObjectPolaFormul_Implement() override;

    // The call-back object; it detaches itself (null) before it goes.
    void SetOwner(IRObjectOwner* Owner) noexcept { FOwner = Owner; }
    // A calculation is running (not part of the interfaces).
    bool TrwajaObliczenia() const noexcept { return FTrwajaObliczenia; }
    void SetTrwajaObliczenia(bool Value) noexcept { FTrwajaObliczenia = Value; }

    // The signs as the engine reads them (the getters' rules, no string handed over).
    QString ZnakDziesietny() const;
    QString ZnakTysiecy();

#define FZ_RO_DECLARE(T, N)                                                                                            \
    T Get_##N() noexcept override                                                                                      \
    {                                                                                                                  \
        return F##N;                                                                                                   \
    }                                                                                                                  \
    void Set_##N(T Value) noexcept override                                                                            \
    {                                                                                                                  \
        F##N = Value;                                                                                                  \
    }
    FZ_RO_PLAIN_PROPERTIES(FZ_RO_DECLARE)
#undef FZ_RO_DECLARE

    // Texts, wide.
    const char16_t* Get_alias() noexcept override;
    void Set_alias(const char16_t* Value) noexcept override;
    const char16_t* Get_bufTx() noexcept override;
    void Set_bufTx(const char16_t* Value) noexcept override;
    interfaces::TWideStr Get_formatDaty() noexcept override;
    void Set_formatDaty(const char16_t* Value) noexcept override;
    interfaces::TWideStr Get_formatDatyFormul() noexcept override;
    void Set_formatDatyFormul(const char16_t* Value) noexcept override;
    char16_t Get_separatorDaty() noexcept override;
    void Set_separatorDaty(char16_t Value) noexcept override;
    interfaces::TWideStr Get_znakDziesietny() noexcept override;
    void Set_znakDziesietny(const char16_t* Value) noexcept override;
    interfaces::TWideStr Get_znakTysiecy() noexcept override;
    void Set_znakTysiecy(const char16_t* Value) noexcept override;

    // Texts, 8-bit (Windows-1250). The pointers of aliasA and bufTxA stay valid until
    // the next read of the same property.
    const char* Get_aliasA() noexcept override;
    void Set_aliasA(const char* Value) noexcept override;
    const char* Get_bufTxA() noexcept override;
    void Set_bufTxA(const char* Value) noexcept override;
    interfaces::TShortString Get_formatDatyA() noexcept override;
    void Set_formatDatyA(const interfaces::TShortString* Value) noexcept override;
    interfaces::TShortString Get_formatDatyFormulA() noexcept override;
    void Set_formatDatyFormulA(const interfaces::TShortString* Value) noexcept override;
    char Get_separatorDatyA() noexcept override;
    void Set_separatorDatyA(char Value) noexcept override;
    interfaces::TShortString Get_znakDziesietnyA() noexcept override;
    void Set_znakDziesietnyA(const interfaces::TShortString* Value) noexcept override;
    interfaces::TShortString Get_znakTysiecyA() noexcept override;
    void Set_znakTysiecyA(const interfaces::TShortString* Value) noexcept override;

    // Precision and rounding also set the field being calculated.
    uint8_t Get_dokladnoscKwot() noexcept override
    {
        return FdokladnoscKwot;
    }
    void Set_dokladnoscKwot(uint8_t Value) noexcept override;
    uint8_t Get_dokladnoscProc() noexcept override
    {
        return FdokladnoscProc;
    }
    void Set_dokladnoscProc(uint8_t Value) noexcept override;
    long double Get_zaokraglenieKwot() noexcept override
    {
        return FzaokraglenieKwot;
    }
    void Set_zaokraglenieKwot(long double Value) noexcept override;
    // Also written to the document.
    bool Get_zakanczanieKwotBezDec() noexcept override
    {
        return FzakanczanieKwotBezDec;
    }
    void Set_zakanczanieKwotBezDec(bool Value) noexcept override;

    // The income-tax scale: a zeroed block of the program's exported array allocator
    // (FzArrayAlloc; 2-byte elements for a wide-text module, 1-byte for an 8-bit one)
    // holding the scale text and a terminating zero, built on the first read from the
    // "PROGRESSIVEPIT" stream. The object owns the block: setting another handle or
    // destroying the object frees it with FzArrayFree, so a handle a module sets must
    // come from FzArrayAlloc too.
    intptr_t Get_hStrukPodDoch() noexcept override;
    void Set_hStrukPodDoch(intptr_t Value) noexcept override;

    // The string lists: a getter answers a new reference for the caller.
    interfaces::IStringList* Get_tabNumPol() noexcept override;
    void Set_tabNumPol(interfaces::IStringList* Value) noexcept override;
    interfaces::IStringList* Get_tabPodpol() noexcept override;
    void Set_tabPodpol(interfaces::IStringList* Value) noexcept override;
    interfaces::IStringList* Get_tabPodpol2() noexcept override;
    void Set_tabPodpol2(interfaces::IStringList* Value) noexcept override;

private:
    template <class R, class F>
    R Guarded(const char* slot, R fallback, F&& body) noexcept;
    void SetCalculatedField(bool setRound, uint8_t dec, long double round);

    IRObjectOwner* FOwner = nullptr;
    bool FTrwajaObliczenia = false;

#define FZ_RO_FIELD(T, N) T F##N{};
    FZ_RO_PLAIN_PROPERTIES(FZ_RO_FIELD)
#undef FZ_RO_FIELD

    QString Falias, FbufTx, FformatDaty, FformatDatyFormul, FznakDziesietny, FznakTysiecy;
    QByteArray FaliasA, FbufTxA; // the 8-bit copies handed out last
    char16_t FseparatorDaty = 0;
    uint8_t FdokladnoscKwot = 10;
    uint8_t FdokladnoscProc = 10;
    long double FzaokraglenieKwot = 0;
    bool FzakanczanieKwotBezDec = false;
    intptr_t FhStrukPodDoch = 0;
    platform::IntfPtr<interfaces::IStringList> FtabNumPol, FtabPodpol, FtabPodpol2;
};

} // namespace calc
