/*
 * Gives each property of the settings interface one public field, with a getter and a setter that
 * work on that field alone. A test and the code under test thus share one state: a field written
 * directly is what the getter answers next, and a value set through the interface can be read from
 * the field. The ways of handing out a value differ: plain values are copied, two texts are lent
 * as pointers, the other texts go through core::ToWideStr, and lists come with an added reference.
 */
#pragma once

// A settings object of a document (IRObjectPolaFormul) that only stores what is set:
// every property is a public member the test sets directly or through the setter.
// It starts as a new document's object does: 10 decimals for amounts and percents, the
// decimal sign ",", no thousands sign (one NUL character). The rules of the program's
// own object (the thousands sign that may not equal the decimal sign, the settings
// that reach the field being calculated) are not here.

#include "core/base/interfacedobject.h"
#include "core/lists/stringlistintf.h"
#include "abi/formmodule.h"

#include <QString>

namespace testsupport {

// The accessors are noexcept, so an exception inside one, such as a failed allocation while a text
// is converted, ends the process instead of reaching the caller. A pure virtual property added to
// the interface leaves this class abstract, and tests unable to create it, until its accessors are
// added here.
class FakeRObjectPolaFormul
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IRObjectPolaFormul>
{
public:
    using IStringList = interfaces::IStringList;
    using TWideStr = interfaces::TWideStr;
    using pBufNr = interfaces::pBufNr;
    using pTabProcStron = interfaces::pTabProcStron;
    using TClassProcDlaDLL = interfaces::TClassProcDlaDLL;
    using tSkladnikiDaty = interfaces::tSkladnikiDaty;
    using tTypPola = interfaces::tTypPola;

    // Lends a pointer into the alias field itself: NUL-terminated UTF-16 that the caller must not
    // free and may use only until alias changes or the object dies. The cast changes just the
    // pointer's type, from Qt's 16-bit unsigned to char16_t.
    const char16_t* Get_alias() noexcept override { return reinterpret_cast<const char16_t*>(alias.utf16()); }
    // Replacing the text ends the life of a pointer that Get_alias handed out before, so a caller
    // has to fetch it again after a set.
    void Set_alias(const char16_t* Value) noexcept override { alias = platform::FromWide(Value); }
    uint8_t Get_bladSys() noexcept override { return bladSys; }
    void Set_bladSys(uint8_t Value) noexcept override { bladSys = Value; }
    bool Get_blad_read() noexcept override { return blad_read; }
    void Set_blad_read(bool Value) noexcept override { blad_read = Value; }
    // The value is a plain integer here: overwriting it, also with 0, releases nothing, so whoever
    // made what it refers to still has to clean it up.
    intptr_t Get_bufGlobal() noexcept override { return bufGlobal; }
    void Set_bufGlobal(intptr_t Value) noexcept override { bufGlobal = Value; }
    pBufNr Get_bufNr() noexcept override { return bufNr; }
    void Set_bufNr(pBufNr Value) noexcept override { bufNr = Value; }
    // Lent from bufTx under the same rule as the alias: the pointer holds until bufTx changes, be
    // it through the setter or by the test directly.
    const char16_t* Get_bufTx() noexcept override { return reinterpret_cast<const char16_t*>(bufTx.utf16()); }
    void Set_bufTx(const char16_t* Value) noexcept override { bufTx = platform::FromWide(Value); }
    // Independent of bladSys, blad_read and ostIndexBledu: Set_bylBlad(false) leaves those three
    // as they were, so a test that reuses the object resets each of them itself.
    bool Get_bylBlad() noexcept override { return bylBlad; }
    void Set_bylBlad(bool Value) noexcept override { bylBlad = Value; }
    bool Get_bylZapisWyniku() noexcept override { return bylZapisWyniku; }
    void Set_bylZapisWyniku(bool Value) noexcept override { bylZapisWyniku = Value; }
    TClassProcDlaDLL Get_classProc() noexcept override { return classProc; }
    void Set_classProc(TClassProcDlaDLL Value) noexcept override { classProc = Value; }
    bool Get_czyKoniec() noexcept override { return czyKoniec; }
    void Set_czyKoniec(bool Value) noexcept override { czyKoniec = Value; }
    bool Get_czyTest() noexcept override { return czyTest; }
    void Set_czyTest(bool Value) noexcept override { czyTest = Value; }
    bool Get_czyTest0() noexcept override { return czyTest0; }
    void Set_czyTest0(bool Value) noexcept override { czyTest0 = Value; }
    bool Get_czyZeraKwotWidoczne() noexcept override { return czyZeraKwotWidoczne; }
    void Set_czyZeraKwotWidoczne(bool Value) noexcept override { czyZeraKwotWidoczne = Value; }
    bool Get_czyZeraNumerowWidoczne() noexcept override { return czyZeraNumerowWidoczne; }
    void Set_czyZeraNumerowWidoczne(bool Value) noexcept override { czyZeraNumerowWidoczne = Value; }
    bool Get_czyZnakKwoty() noexcept override { return czyZnakKwoty; }
    void Set_czyZnakKwoty(bool Value) noexcept override { czyZnakKwoty = Value; }
    uint8_t Get_dokladnoscKwot() noexcept override { return dokladnoscKwot; }
    // Takes the whole range 0 to 255 with no check. A wider number is cut to eight bits before it
    // gets here: 256 arrives as 0 and -1 as 255.
    void Set_dokladnoscKwot(uint8_t Value) noexcept override { dokladnoscKwot = Value; }
    uint8_t Get_dokladnoscProc() noexcept override { return dokladnoscProc; }
    void Set_dokladnoscProc(uint8_t Value) noexcept override { dokladnoscProc = Value; }
    // Kept as an untyped address that this class does not call. Code that does call it must first
    // cast it back to the exact function type it was made from.
    void* Get_exportProc() noexcept override { return exportProc; }
    void Set_exportProc(void* Value) noexcept override { exportProc = Value; }
    // Converted from the field on each call rather than lent as a pointer like the alias, so a
    // change of formatDaty shows at the next call.
    TWideStr Get_formatDaty() noexcept override { return core::ToWideStr(formatDaty); }
    void Set_formatDaty(const char16_t* Value) noexcept override { formatDaty = platform::FromWide(Value); }
    TWideStr Get_formatDatyFormul() noexcept override { return core::ToWideStr(formatDatyFormul); }
    void Set_formatDatyFormul(const char16_t* Value) noexcept override { formatDatyFormul = platform::FromWide(Value); }
    intptr_t Get_hStawkiZUS() noexcept override { return hStawkiZUS; }
    void Set_hStawkiZUS(intptr_t Value) noexcept override { hStawkiZUS = Value; }
    intptr_t Get_hStrukPodDoch() noexcept override { return hStrukPodDoch; }
    void Set_hStrukPodDoch(intptr_t Value) noexcept override { hStrukPodDoch = Value; }
    intptr_t Get_hWynik() noexcept override { return hWynik; }
    void Set_hWynik(intptr_t Value) noexcept override { hWynik = Value; }
    uint16_t Get_ilePol() noexcept override { return ilePol; }
    void Set_ilePol(uint16_t Value) noexcept override { ilePol = Value; }
    void* Get_Init_Druk_Formul() noexcept override { return Init_Druk_Formul; }
    void Set_Init_Druk_Formul(void* Value) noexcept override { Init_Druk_Formul = Value; }
    // Not derived from the text znakTysiecy: a new object answers false, and Set_znakTysiecy does
    // not turn it on. A test that needs both sets both.
    bool Get_jestZnaktysiecy() noexcept override { return jestZnaktysiecy; }
    void Set_jestZnaktysiecy(bool Value) noexcept override { jestZnaktysiecy = Value; }
    uint16_t Get_maxStron() noexcept override { return maxStron; }
    void Set_maxStron(uint16_t Value) noexcept override { maxStron = Value; }
    bool Get_nieDajBleduNiezgodnosci() noexcept override { return nieDajBleduNiezgodnosci; }
    void Set_nieDajBleduNiezgodnosci(bool Value) noexcept override { nieDajBleduNiezgodnosci = Value; }
    bool Get_niePokazujBleduPola() noexcept override { return niePokazujBleduPola; }
    void Set_niePokazujBleduPola(bool Value) noexcept override { niePokazujBleduPola = Value; }
    uint16_t Get_nrPolaZmienianego() noexcept override { return nrPolaZmienianego; }
    void Set_nrPolaZmienianego(uint16_t Value) noexcept override { nrPolaZmienianego = Value; }
    uint16_t Get_nrStronicy() noexcept override { return nrStronicy; }
    void Set_nrStronicy(uint16_t Value) noexcept override { nrStronicy = Value; }
    uint16_t Get_nrStronicyEdytowanej() noexcept override { return nrStronicyEdytowanej; }
    void Set_nrStronicyEdytowanej(uint16_t Value) noexcept override { nrStronicyEdytowanej = Value; }
    uint16_t Get_numerPola() noexcept override { return numerPola; }
    void Set_numerPola(uint16_t Value) noexcept override { numerPola = Value; }
    bool Get_obcinanieGroszy() noexcept override { return obcinanieGroszy; }
    void Set_obcinanieGroszy(bool Value) noexcept override { obcinanieGroszy = Value; }
    // OrgValue and orgValueWrite are separate fields despite the near names; setting one leaves
    // the other as it was.
    bool Get_OrgValue() noexcept override { return OrgValue; }
    void Set_OrgValue(bool Value) noexcept override { OrgValue = Value; }
    bool Get_orgValueWrite() noexcept override { return orgValueWrite; }
    void Set_orgValueWrite(bool Value) noexcept override { orgValueWrite = Value; }
    int32_t Get_ostIndexBledu() noexcept override { return ostIndexBledu; }
    void Set_ostIndexBledu(int32_t Value) noexcept override { ostIndexBledu = Value; }
    int32_t Get_param() noexcept override { return param; }
    void Set_param(int32_t Value) noexcept override { param = Value; }
    void* Get_procDajRObject() noexcept override { return procDajRObject; }
    void Set_procDajRObject(void* Value) noexcept override { procDajRObject = Value; }
    void* Get_procDisposeDruk() noexcept override { return procDisposeDruk; }
    void Set_procDisposeDruk(void* Value) noexcept override { procDisposeDruk = Value; }
    pTabProcStron Get_procStronFormul() noexcept override { return procStronFormul; }
    void Set_procStronFormul(pTabProcStron Value) noexcept override { procStronFormul = Value; }
    void* Get_procZerujDruk() noexcept override { return procZerujDruk; }
    void Set_procZerujDruk(void* Value) noexcept override { procZerujDruk = Value; }
    uint8_t Get_resultOblPodDoch() noexcept override { return resultOblPodDoch; }
    void Set_resultOblPodDoch(uint8_t Value) noexcept override { resultOblPodDoch = Value; }
    // A single UTF-16 unit that starts at 0. It is neither taken from formatDaty nor put into it,
    // so a test that changes one has to bring the other in line.
    char16_t Get_separatorDaty() noexcept override { return separatorDaty; }
    void Set_separatorDaty(char16_t Value) noexcept override { separatorDaty = Value; }
    tSkladnikiDaty Get_skladnikiDaty() noexcept override { return skladnikiDaty; }
    void Set_skladnikiDaty(tSkladnikiDaty Value) noexcept override { skladnikiDaty = Value; }
    bool Get_sprawdzanieBledow() noexcept override { return sprawdzanieBledow; }
    void Set_sprawdzanieBledow(bool Value) noexcept override { sprawdzanieBledow = Value; }
    // The caller gets a reference of its own and has to release it, while tabNumPol keeps the one
    // it holds. With no list set the answer is null and nothing is counted.
    IStringList* Get_tabNumPol() noexcept override
    {
        // The reference must be added before the bare pointer leaves. Without it the caller's
        // release would use up the field's own reference, and the list could be destroyed while
        // the field still points to it.
        if (tabNumPol)
            tabNumPol->_AddRef();
        return tabNumPol.Get();
    }
    void Set_tabNumPol(IStringList* Value) noexcept override { tabNumPol = Value; }
    // Same ownership as Get_tabNumPol: three calls on a set list add three references and need
    // three releases.
    IStringList* Get_tabPodpol() noexcept override
    {
        if (tabPodpol)
            tabPodpol->_AddRef();
        return tabPodpol.Get();
    }
    void Set_tabPodpol(IStringList* Value) noexcept override { tabPodpol = Value; }
    // A list of its own: setting tabPodpol does not fill it, so it answers null until it is set
    // itself.
    IStringList* Get_tabPodpol2() noexcept override
    {
        if (tabPodpol2)
            tabPodpol2->_AddRef();
        return tabPodpol2.Get();
    }
    void Set_tabPodpol2(IStringList* Value) noexcept override { tabPodpol2 = Value; }
    tTypPola Get_typPola() noexcept override { return typPola; }
    void Set_typPola(tTypPola Value) noexcept override { typPola = Value; }
    uint8_t Get_wersjaDIG() noexcept override { return wersjaDIG; }
    void Set_wersjaDIG(uint8_t Value) noexcept override { wersjaDIG = Value; }
    bool Get_wszystkieKwotyNZ() noexcept override { return wszystkieKwotyNZ; }
    void Set_wszystkieKwotyNZ(bool Value) noexcept override { wszystkieKwotyNZ = Value; }
    // long double from setter to getter, so an amount is not narrowed to double on the way. Where
    // long double is the wider type, a test should compare with 0.1L, since the double 0.1 is a
    // different number.
    long double Get_WynikKwota() noexcept override { return WynikKwota; }
    void Set_WynikKwota(long double Value) noexcept override { WynikKwota = Value; }
    bool Get_zakanczanieKwotBezDec() noexcept override { return zakanczanieKwotBezDec; }
    void Set_zakanczanieKwotBezDec(bool Value) noexcept override { zakanczanieKwotBezDec = Value; }
    // Starts at 0 and is not checked, so code that would divide by it needs it set first.
    long double Get_zaokraglenieKwot() noexcept override { return zaokraglenieKwot; }
    void Set_zaokraglenieKwot(long double Value) noexcept override { zaokraglenieKwot = Value; }
    TWideStr Get_znakDziesietny() noexcept override { return core::ToWideStr(znakDziesietny); }
    void Set_znakDziesietny(const char16_t* Value) noexcept override { znakDziesietny = platform::FromWide(Value); }
    TWideStr Get_znakTysiecy() noexcept override { return core::ToWideStr(znakTysiecy); }
    // The setter gets a pointer without a length, so a text of one NUL cannot be told from an
    // empty one. A test that wants the starting value back assigns QString(QChar(0)) to the field.
    void Set_znakTysiecy(const char16_t* Value) noexcept override { znakTysiecy = platform::FromWide(Value); }

    // The empty braces on the plain members below matter: they start numbers at 0, flags at false
    // and pointers at null, where a member without them could hold garbage. QString and IntfPtr
    // start empty by their own constructors.
    QString alias;
    uint8_t bladSys{};
    bool blad_read{};
    intptr_t bufGlobal{};
    pBufNr bufNr{};
    QString bufTx;
    bool bylBlad{};
    bool bylZapisWyniku{};
    TClassProcDlaDLL classProc{};
    bool czyKoniec{};
    bool czyTest{};
    bool czyTest0{};
    bool czyZeraKwotWidoczne{};
    bool czyZeraNumerowWidoczne{};
    bool czyZnakKwoty{};
    // The two precisions start at 10 instead of the 0 of the other numbers, so a test that expects
    // another number of decimals must set it.
    uint8_t dokladnoscKwot = 10;
    uint8_t dokladnoscProc = 10;
    void* exportProc{};
    QString formatDaty;
    QString formatDatyFormul;
    intptr_t hStawkiZUS{};
    intptr_t hStrukPodDoch{};
    intptr_t hWynik{};
    uint16_t ilePol{};
    void* Init_Druk_Formul{};
    bool jestZnaktysiecy{};
    uint16_t maxStron{};
    bool nieDajBleduNiezgodnosci{};
    bool niePokazujBleduPola{};
    uint16_t nrPolaZmienianego{};
    uint16_t nrStronicy{};
    uint16_t nrStronicyEdytowanej{};
    uint16_t numerPola{};
    bool obcinanieGroszy{};
    bool OrgValue{};
    bool orgValueWrite{};
    int32_t ostIndexBledu{};
    int32_t param{};
    void* procDajRObject{};
    void* procDisposeDruk{};
    pTabProcStron procStronFormul{};
    void* procZerujDruk{};
    uint8_t resultOblPodDoch{};
    char16_t separatorDaty{};
    tSkladnikiDaty skladnikiDaty{};
    bool sprawdzanieBledow{};
    // The three lists start empty and their getters then answer null, so a test whose code reads a
    // list must set it first.
    platform::IntfPtr<IStringList> tabNumPol;
    platform::IntfPtr<IStringList> tabPodpol;
    platform::IntfPtr<IStringList> tabPodpol2;
    tTypPola typPola{};
    uint8_t wersjaDIG{};
    bool wszystkieKwotyNZ{};
    long double WynikKwota{};
    bool zakanczanieKwotBezDec{};
    long double zaokraglenieKwot{};
    QString znakDziesietny = QStringLiteral(",");
    // One character long, not empty: isEmpty() is false and size() is 1, so code that looks for a
    // missing sign by an empty text does not find one here.
    QString znakTysiecy = QString(QChar(0));
};

} // namespace testsupport
