// A form module, built with the module kit like any other, that calls every slot of
// the engine's settings object (both text modes) and of a field handed to it, and
// answers what did not come back as expected: an empty text when all did. The test
// that loads it sets up the object and the field as the checks below expect.
#include "sdk/modulekit/modulekit.h"

#include "abi/newcalc.h"

#include <cstring>
#include <string>

using interfaces::IFormulField;
using interfaces::IRObjectPolaFormul;
using interfaces::IRObjectPolaFormulA;
using interfaces::TShortString;
using interfaces::TWideStr;

namespace {

// Collects the labels of failed checks and turns them into the text a check function answers. A
// failed check does not end the function, so one run can name several slots, and an empty text
// means that each check passed.
class Report
{
public:
    // ok is worked out before the call, so a condition that reads through a pointer needs its own
    // guard: an earlier failed null check does not stop the code after it.
    void Check(bool ok, const char* what)
    {
        if (ok)
            return;
        // The separator goes in front of the second and later labels: failures of alias and bufTx
        // give "alias; bufTx".
        if (!text_.empty())
            text_ += "; ";
        text_ += what;
    }
    // Hands out a newly allocated string that the caller has to release. The length is given in
    // UTF-16 units, after the conversion from UTF-8.
    TWideStr Answer() const
    {
        const std::u16string wide = modulekit::Utf8ToUtf16(text_);
        return FzWideStrAlloc(wide.c_str(), int32_t(wide.size()));
    }

private:
    std::string text_;
};

// Takes over a handed-over string.
std::u16string Take(TWideStr s)
{
    // The copy uses the stored length, not a terminator, so a string holding a single zero
    // character keeps its length of 1; the check of the missing thousands sign relies on this.
    // Null gives an empty text, so these checks cannot tell null from empty.
    std::u16string text = s ? std::u16string(s, size_t(FzWideStrLength(s))) : std::u16string();
    // The string is gone after this, so a TWideStr may be passed to Take once.
    FzWideStrFree(s);
    return text;
}

// For slots that lend a pointer, such as alias and bufTx: the text is copied and nothing is freed.
// Take would free memory that was not handed over.
std::u16string Text(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string();
}

// Length decides where the text ends, so no zero byte is needed after it.
std::string Short(const TShortString& s)
{
    return std::string(s.Text, s.Length);
}

// Length is a single byte, so text must stay below 256 bytes: a length of 300 would be stored as
// 44. The braces zero the rest of the structure.
TShortString MakeShort(const char* text)
{
    TShortString s{};
    s.Length = uint8_t(std::strlen(text));
    std::memcpy(s.Text, text, s.Length);
    return s;
}

// Lends its address to the slots that store a pointer or a procedure. The checks compare the
// address; the value is not read.
int marker = 0;

// The slots alike in both text modes: set a value of each, read it back.
template <class I>
void CheckCommonSlots(I& o, Report& r)
{
    // Defaults come first: the round trips below overwrite dokladnoscProc with 4 and
    // zaokraglenieKwot with 0.01, so these reads need a settings object that has not been written
    // to.
    r.Check(o.Get_dokladnoscKwot() == 10, "dokladnoscKwot default");
    r.Check(o.Get_dokladnoscProc() == 10, "dokladnoscProc default");
    r.Check(o.Get_zaokraglenieKwot() == 0, "zaokraglenieKwot default");

// Writes value, reads the slot back and labels a failure with the slot's name through #name. value
// is expanded twice, so it must be an expression without side effects.
#define FZ_ROUND_TRIP(name, value)                                                                                     \
    o.Set_##name(value);                                                                                               \
    r.Check(o.Get_##name() == (value), #name);
    // Some values show damage in passing: 300 in ilePol would come back as 44 from an 8-bit slot,
    // and 0.01L would differ if a step narrowed it to double where long double is wider.
    // jestZnaktysiecy comes last with false, so the true that CheckRObject expects later must come
    // from the separator slots.
    FZ_ROUND_TRIP(bladSys, uint8_t(3))
    FZ_ROUND_TRIP(blad_read, true)
    FZ_ROUND_TRIP(bufGlobal, intptr_t(0x1234))
    FZ_ROUND_TRIP(bufNr, reinterpret_cast<interfaces::pBufNr>(&marker))
    FZ_ROUND_TRIP(bylBlad, true)
    FZ_ROUND_TRIP(bylZapisWyniku, true)
    FZ_ROUND_TRIP(czyKoniec, true)
    FZ_ROUND_TRIP(czyTest, true)
    FZ_ROUND_TRIP(czyTest0, true)
    FZ_ROUND_TRIP(czyZeraKwotWidoczne, true)
    FZ_ROUND_TRIP(czyZeraNumerowWidoczne, true)
    FZ_ROUND_TRIP(czyZnakKwoty, true)
    FZ_ROUND_TRIP(dokladnoscProc, uint8_t(4))
    FZ_ROUND_TRIP(exportProc, static_cast<void*>(&marker))
    FZ_ROUND_TRIP(hStawkiZUS, intptr_t(11))
    FZ_ROUND_TRIP(hWynik, intptr_t(12))
    FZ_ROUND_TRIP(ilePol, uint16_t(300))
    FZ_ROUND_TRIP(Init_Druk_Formul, static_cast<void*>(&marker))
    FZ_ROUND_TRIP(maxStron, uint16_t(7))
    FZ_ROUND_TRIP(nieDajBleduNiezgodnosci, true)
    FZ_ROUND_TRIP(niePokazujBleduPola, true)
    FZ_ROUND_TRIP(nrPolaZmienianego, uint16_t(15))
    FZ_ROUND_TRIP(nrStronicy, uint16_t(2))
    FZ_ROUND_TRIP(nrStronicyEdytowanej, uint16_t(3))
    FZ_ROUND_TRIP(numerPola, uint16_t(12))
    FZ_ROUND_TRIP(obcinanieGroszy, true)
    FZ_ROUND_TRIP(OrgValue, true)
    FZ_ROUND_TRIP(orgValueWrite, true)
    FZ_ROUND_TRIP(ostIndexBledu, -5)
    FZ_ROUND_TRIP(param, 99)
    FZ_ROUND_TRIP(procDajRObject, static_cast<void*>(&marker))
    FZ_ROUND_TRIP(procDisposeDruk, static_cast<void*>(&marker))
    FZ_ROUND_TRIP(procStronFormul, reinterpret_cast<interfaces::pTabProcStron>(&marker))
    FZ_ROUND_TRIP(procZerujDruk, static_cast<void*>(&marker))
    FZ_ROUND_TRIP(resultOblPodDoch, uint8_t(2))
    FZ_ROUND_TRIP(skladnikiDaty, interfaces::tSkladnikiDaty(5))
    FZ_ROUND_TRIP(sprawdzanieBledow, true)
    FZ_ROUND_TRIP(typPola, interfaces::tp_kwota)
    FZ_ROUND_TRIP(wersjaDIG, uint8_t(9))
    FZ_ROUND_TRIP(wszystkieKwotyNZ, true)
    FZ_ROUND_TRIP(WynikKwota, 1234.5L)
    FZ_ROUND_TRIP(zaokraglenieKwot, 0.01L)
    FZ_ROUND_TRIP(jestZnaktysiecy, false)
#undef FZ_ROUND_TRIP

    o.Set_classProc(interfaces::TClassProcDlaDLL{nullptr, &marker});
    // Both halves of the pair are compared, so a slot that lost Data or put it into Code fails.
    r.Check(o.Get_classProc().Data == &marker && o.Get_classProc().Code == nullptr, "classProc");

    // The calculated amount field takes the decimals; the document the amount ending.
    o.Set_dokladnoscKwot(2);
    r.Check(o.Get_dokladnoscKwot() == 2, "dokladnoscKwot");
    o.Set_zakanczanieKwotBezDec(true);
    r.Check(o.Get_zakanczanieKwotBezDec(), "zakanczanieKwotBezDec");

    // The lists the program set: a reference for the caller.
    interfaces::IStringList* list = o.Get_tabNumPol();
    r.Check(list != nullptr, "tabNumPol");
    if (list)
        list->_Release();
    // Null is accepted for these lists and reads back as null. tabPodpol2 is read before its
    // write, so that check is about the state the object came in.
    o.Set_tabPodpol(nullptr);
    r.Check(o.Get_tabPodpol() == nullptr, "tabPodpol");
    r.Check(o.Get_tabPodpol2() == nullptr, "tabPodpol2");
    o.Set_tabPodpol2(nullptr);
}

// The tax-scale block: built once from the program's stream, freed when replaced by a
// block of the module's own.
template <class I, class Char>
void CheckTaxScale(I& o, Report& r, const Char* expected)
{
    // The first read makes the object build the block. h is borrowed: it is read and compared
    // here, but not freed.
    const intptr_t h = o.Get_hStrukPodDoch();
    r.Check(h != 0, "hStrukPodDoch built");
    if (h) {
        const Char* text = reinterpret_cast<const Char*>(h);
        size_t n = 0;
        // Stops at the first difference or at the end of expected, so neither text is read past
        // its terminator. If the block held just "0,17", n would stop at 4, where expected has
        // ";", and the next check would fail.
        while (expected[n] && text[n] == expected[n])
            ++n;
        // Both texts must end at n; testing expected alone would accept a block with extra
        // characters after the right beginning.
        r.Check(expected[n] == 0 && text[n] == 0, "hStrukPodDoch text");
    }
    r.Check(o.Get_hStrukPodDoch() == h, "hStrukPodDoch kept");
    // Not freed here, because after the set the object holds it. The set may free the block behind
    // h, so h must not be used below.
    void* own = FzArrayAlloc(4, int32_t(sizeof(Char)));
    o.Set_hStrukPodDoch(reinterpret_cast<intptr_t>(own));
    r.Check(o.Get_hStrukPodDoch() == reinterpret_cast<intptr_t>(own), "hStrukPodDoch set");
}

} // namespace

// Answers a parameter by its code, as a number or as a pointer carried in an intptr_t. Codes
// without a case give 0, so a new parameter needs its own case before a caller can see it.
FZ_MODULE_EXPORT intptr_t DajParamF(interfaces::TPolaFormulArg, uint8_t code, intptr_t) noexcept
{
    switch (code) {
    case interfaces::dpf::TextMode:
        return 1;
    case interfaces::dpf::FormulSymbol:
        // The literal lives as long as the module is loaded, so the caller may read the pointer
        // that long and must not free it.
        return reinterpret_cast<intptr_t>(u"CALCSLOTS");
    default:
        return 0;
    }
}

FZ_MODULE_EXPORT interfaces::TPageProc GetPageProc(uint16_t) noexcept
{
    return nullptr;
}

FZ_MODULE_EXPORT void ZerujDruk(interfaces::IInterface*) noexcept
{ }

// The order counts: the separator defaults are read before anything is written, and the separators
// are changed last because one acts on the other. A null object is answered with a failure text,
// so it cannot pass for a success.
FZ_MODULE_EXPORT TWideStr CheckRObject(IRObjectPolaFormul* o) noexcept
{
    Report r;
    if (!o)
        return FzWideStrAlloc(u"no object", -1);
    r.Check(Take(o->Get_znakDziesietny()) == u",", "znakDziesietny default");
    // Having no thousands sign is shown as one character of value zero, not as an empty text. The
    // count constructor is needed, since a literal that begins with a zero would be compared as
    // empty.
    r.Check(Take(o->Get_znakTysiecy()) == std::u16string(1, u'\0'), "znakTysiecy without any");
    CheckTaxScale(*o, r, u"0,17;85528");
    CheckCommonSlots(*o, r);

    o->Set_alias(u"Żółw");
    r.Check(Text(o->Get_alias()) == u"Żółw", "alias");
    o->Set_bufTx(u"bufor");
    r.Check(Text(o->Get_bufTx()) == u"bufor", "bufTx");
    o->Set_formatDaty(u"dd.MM.yyyy");
    r.Check(Take(o->Get_formatDaty()) == u"dd.MM.yyyy", "formatDaty");
    o->Set_formatDatyFormul(u"yyyy-MM-dd");
    r.Check(Take(o->Get_formatDatyFormul()) == u"yyyy-MM-dd", "formatDatyFormul");
    o->Set_separatorDaty(u'.');
    r.Check(o->Get_separatorDaty() == u'.', "separatorDaty");
    // With both separators ".", the decimal sign keeps its value and the thousands sign gives way:
    // it reads as "," the first time, and the second read shows that the change lasts.
    o->Set_znakTysiecy(u".");
    o->Set_znakDziesietny(u".");
    r.Check(Take(o->Get_znakTysiecy()) == u",", "znakTysiecy fixed on the first read");
    r.Check(Take(o->Get_znakTysiecy()) == u",", "znakTysiecy fixed");
    // The common checks left this false, so true shows that the thousands sign is now in use.
    r.Check(o->Get_jestZnaktysiecy(), "jestZnaktysiecy");
    r.Check(Take(o->Get_znakDziesietny()) == u".", "znakDziesietny");
    return r.Answer();
}

// Keeps the order of CheckRObject, with byte texts and TShortString in place of wide ones. A check
// that suits both modes belongs in the two templates, which both functions call.
FZ_MODULE_EXPORT TWideStr CheckRObjectA(IRObjectPolaFormulA* o) noexcept
{
    Report r;
    if (!o)
        return FzWideStrAlloc(u"no object", -1);
    r.Check(Short(o->Get_znakDziesietnyA()) == ",", "znakDziesietnyA default");
    CheckTaxScale(*o, r, "0,17;85528");
    CheckCommonSlots(*o, r);

    o->Set_aliasA("\xAF\xF3\xB3w"); // Żółw in Windows-1250
    // Wrapped in std::string so that the bytes are compared; two char pointers would be compared
    // by address.
    r.Check(std::string(o->Get_aliasA()) == "\xAF\xF3\xB3w", "aliasA");
    o->Set_bufTxA("bufor");
    r.Check(std::string(o->Get_bufTxA()) == "bufor", "bufTxA");
    const TShortString format = MakeShort("dd-MM-yyyy");
    o->Set_formatDatyA(&format);
    r.Check(Short(o->Get_formatDatyA()) == "dd-MM-yyyy", "formatDatyA");
    o->Set_formatDatyFormulA(&format);
    r.Check(Short(o->Get_formatDatyFormulA()) == "dd-MM-yyyy", "formatDatyFormulA");
    o->Set_separatorDatyA('-');
    r.Check(o->Get_separatorDatyA() == '-', "separatorDatyA");
    const TShortString comma = MakeShort(",");
    o->Set_znakTysiecyA(&comma);
    o->Set_znakDziesietnyA(&comma);
    // The mirror of the wide case: with both signs "," the thousands sign becomes "." while the
    // decimal sign stays ",".
    r.Check(Short(o->Get_znakTysiecyA()) == ".", "znakTysiecyA fixed on the first read");
    r.Check(Short(o->Get_znakDziesietnyA()) == ",", "znakDziesietnyA");
    return r.Answer();
}

// The field: number 12, printed "P12", caption "Opis", order index 3, tab stop, a
// choice table and a field function in its document.
FZ_MODULE_EXPORT TWideStr CheckField(IFormulField* f) noexcept
{
    // Later checks build on earlier writes, so they cannot be reordered freely: IsAdder, for
    // instance, is asked about the input text set just before it.
    Report r;
    if (!f)
        return FzWideStrAlloc(u"no field", -1);
    // Holds the field during the check; the _Release at the end gives it back. The early return
    // above comes before this, so the count stays balanced there too.
    f->_AddRef();
    r.Check(Take(f->Caption()) == u"Opis", "Caption");
    r.Check(Take(f->Symbol()) == u"12", "Symbol");
    r.Check(Take(f->SymbolAbsolute()) == u"12", "SymbolAbsolute");
    r.Check(Take(f->UserSymbol()) == u"P12", "UserSymbol");
    r.Check(f->OrderIndex() == 3, "OrderIndex");
    r.Check(f->DoTabStop(), "DoTabStop");
    r.Check(!f->DoNoEdit(), "DoNoEdit");
    r.Check(f->Visible(), "Visible");
    r.Check(f->SubFieldCount(false) == 0 && f->SubFieldCount(true) == 0, "SubFieldCount");
    // Without parameters the field's choice table is found; with "a=b" the same question is
    // answered false.
    r.Check(f->ListOfTextsToChooseExists(nullptr), "ListOfTextsToChooseExists");
    r.Check(!f->ListOfTextsToChooseExists(u"a=b"), "ListOfTextsToChooseExists with params");
    r.Check(f->SpecFunctionExists(), "SpecFunctionExists");
    r.Check(f->SpecFunctionExecute(77), "SpecFunctionExecute");

    // The text form carries several parts: V is the value and N the notes, so this one write makes
    // GetValueAsText answer "5" and GetNotes "nota".
    f->SetAsString(u"V=5,N=nota");
    r.Check(Take(f->GetAsString()) == u"V=5,N=nota", "GetAsString");
    r.Check(Take(f->GetValueAsText()) == u"5", "GetValueAsText");
    f->SetValueAsText(u"6"); // the base takes nothing
    r.Check(Take(f->GetValueAsText()) == u"5", "SetValueAsText");
    r.Check(Take(f->GetNotes()) == u"nota", "GetNotes");
    f->SetNotes(u"inna");
    r.Check(Take(f->GetNotes()) == u"inna", "SetNotes");
    // An expression alone does not make an adder: "2+3" gives false, "=SUM(1;2)" gives true.
    f->SetInputText(u"2+3");
    r.Check(Take(f->GetInputText()) == u"2+3", "GetInputText");
    r.Check(!f->IsAdder(), "IsAdder");
    f->SetInputText(u"=SUM(1;2)");
    r.Check(f->IsAdder(), "IsAdder with a sum");
    f->SetOutputText(u"pięć");
    r.Check(Take(f->GetOutputText()) == u"pięć", "GetOutputText");
    // Set and cleared in turn, so a getter stuck at either value fails one of the two checks; the
    // empty and modified flags are tried the same way.
    f->SetCalcLock(true);
    r.Check(f->GetCalcLock(), "GetCalcLock");
    f->SetCalcLock(false);
    r.Check(!f->GetCalcLock(), "SetCalcLock");
    f->SetHelpURL(u"https://pomoc");
    r.Check(Take(f->GetHelpURL()) == u"https://pomoc" && f->HelpExists(), "HelpURL");
    f->SetIsEmpty(true);
    r.Check(f->GetIsEmpty(), "GetIsEmpty");
    f->SetIsEmpty(false);
    r.Check(!f->GetIsEmpty(), "SetIsEmpty");
    r.Check(!f->IsResultingField(), "IsResultingField");
    r.Check(f->ErrorCount() == 0, "ErrorCount");
    f->SetModified(false);
    r.Check(!f->GetModified(), "SetModified false");
    f->SetModified(true);
    r.Check(f->GetModified(), "SetModified true");
    // Stands after the other reads because it empties the text form, which held the value and the
    // notes.
    f->Clear();
    r.Check(Take(f->GetAsString()).empty(), "Clear");
    f->_Release();
    return r.Answer();
}

// --- The call-back object --------------------------------------------------------------
//
// The document the test sets up: amounts 10 (12.50, printed "P.10") and 11 (7.25), a
// text field 20 ("Ala"), a switch group 30 with the switch 2 on, a date field 50
// (45000, 15 March 2023); no field 99. Nothing is being calculated.

namespace {

// A number without a field. Writing to a missing number creates the field, so a check must not
// write an amount or a text to 99, or the ones that expect nothing there would break.
constexpr uint16_t kNone = 99;

// Copies up to the first zero character, so a buffer the slot did not terminate shows its old
// contents.
std::u16string Buf(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string();
}

} // namespace

// The reads come first, because the later writes add fields 12 and 21 and set errors. pf is lent
// by the caller and must not be null; the references taken on the way (ex, settings, the fields)
// are released here.
FZ_MODULE_EXPORT TWideStr CheckPolaFormul(interfaces::IPolaFormul* pf) noexcept
{
    Report r;
    r.Check(pf->Version() == 8, "Version");
    // Obliczanie is expected to be true even though no field is being calculated.
    r.Check(pf->Obliczanie() && !pf->GetCzyTest() && !pf->GetCzyTest0(), "Obliczanie");
    // Reading.
    r.Check(pf->GetKwota(10) == 12.5L && pf->GetKwota(kNone) == 0, "GetKwota");
    r.Check(pf->JestPole(10) && !pf->JestPole(kNone), "JestPole");
    r.Check(!pf->GetPuste(20) && pf->GetPuste(kNone), "GetPuste");
    r.Check(Take(pf->GetTekst(20)) == u"Ala" && Take(pf->GetTekst(kNone)).empty(), "GetTekst");
    // The x fill proves the terminator: "Ala" cut to 2 characters must leave "Al", while a slot
    // that wrote no zero would leave "Alxx".
    char16_t buf[8] = {u'x', u'x', u'x', u'x'};
    r.Check(pf->GetTekstBuf(20, buf, 2) == buf && Buf(buf) == u"Al", "GetTekstBuf");
    r.Check(pf->GetTekstBuf(20, nullptr, 2) == nullptr, "GetTekstBuf without a buffer");
    r.Check(Take(pf->NrPolaTx(10)) == u"P.10" && Take(pf->NrPolaTx(kNone)) == u"99", "NrPolaTx");
    // Lists are passed with their last index, not their count, so 2 covers three entries. Field 10
    // gives 12.50, 11 gives 7.25 and the missing 99 gives 0, together 19.75; two of them are
    // filled.
    const uint16_t sum[] = {10, 11, kNone};
    r.Check(pf->Suma(sum, 2) == 19.75L, "Suma");
    r.Check(pf->IleWypelnionych(sum, 2) == 2, "IleWypelnionych");
    // The second 20 stands at index 2, so "AlaAla" shows that the last index is included; the
    // missing field in between adds nothing.
    const uint16_t texts[] = {20, kNone, 20};
    r.Check(Take(pf->SumaTx(texts, 2)) == u"AlaAla", "SumaTx");
    r.Check(pf->GetData(50) == 45000 && pf->GetData(kNone) == 0, "GetData");
    r.Check(pf->GetData_Rok(50) == 2023 && pf->GetData_mies(50) == 3 && pf->GetData_dzien(50) == 15, "date parts");
    // Part number 4 gives 0 instead of an error; part 1 is the year, as CheckAnsiSharedSlots
    // expects.
    r.Check(pf->GetData_Skladnik(50, 4) == 0 && pf->GetData_Rok(kNone) == 0, "GetData_Skladnik");
    // One-entry lists, so the last index passed is 0. Switch 2 is on in group 30 and 0 is not; a
    // missing group answers false.
    const uint8_t two[] = {2}, zero[] = {0};
    r.Check(pf->Tak(30, two, 0) && !pf->Tak(30, zero, 0) && !pf->Tak(kNone, two, 0), "Tak");
    r.Check(pf->GetKwotaMax(kNone) == 922337203685477.5807L, "GetKwotaMax");
    // Writing: a missing number gets a field of the value's kind.
    pf->SetKwota(12, 3);
    r.Check(pf->GetKwota(12) == 3 && pf->JestPole(12), "SetKwota");
    pf->SetTekst(21, u"nowy");
    r.Check(Take(pf->GetTekst(21)) == u"nowy", "SetTekst");
    r.Check(pf->GetIsModified(), "GetIsModified");
    // Errors, outside a field calculation.
    pf->SetBlad0(u"pierwszy");
    r.Check(Take(pf->GetBlad0()) == u"pierwszy" && pf->GetBylBlad(), "Blad0");
    pf->SetInfo0(u"info");
    r.Check(Take(pf->GetInfo0()) == u"info", "Info0");
    // The error above was reported outside a field calculation, so no field number goes with it.
    r.Check(pf->GetNumerPolaOstBledu() == 0, "GetNumerPolaOstBledu");
    // True means that the check failed and reported: fields 10 and 11 are filled, two against a
    // limit of 1. The message replaces the "pierwszy" in Blad0. With the limit 2 the later call
    // answers false.
    r.Check(pf->SprWybory(sum, 2, 1, u"P.10"), "SprWybory");
    r.Check(Take(pf->GetBlad0()) == u"Wybrano za dużo możliwości: P.10 .", "SprWybory message");
    r.Check(!pf->SprWybory(sum, 2, 2, u"P.10"), "SprWybory within the limit");
    // Amount texts and rounding.
    int32_t code = -1;
    bool whole = false;
    // code starts at -1, so the expected 0 must have been written by the call.
    r.Check(pf->TekstNaKwote(u"12,50", &code, &whole) == 12.5L && code == 0, "TekstNaKwote");
    r.Check(pf->CompExt(1, 2) < 0, "CompExt");
    // The extended operations: the same table, asked for as a module asks.
    interfaces::IPolaFormulEx* ex = pf->PolaFormulEx();
    // The extended interface sits at the same address, but asking for it adds a reference, which
    // the _Release at the end gives back.
    r.Check(ex == pf, "PolaFormulEx");
    // The settings object and the objects kept in the document.
    IRObjectPolaFormul* settings = pf->GetRObject();
    r.Check(settings != nullptr, "GetRObject");
    // The document now holds the object beside the reference in settings. GetObject adds one more
    // for the caller, so kept is released as well; after RemoveObject the name finds nothing,
    // while settings is still valid.
    ex->AddObject(u"ustawienia", settings);
    interfaces::IInterface* kept = ex->GetObject(u"ustawienia");
    r.Check(kept == settings, "GetObject");
    if (kept)
        kept->_Release();
    ex->RemoveObject(u"ustawienia");
    r.Check(ex->GetObject(u"ustawienia") == nullptr, "RemoveObject");
    if (settings)
        settings->_Release();
    // Fields as interfaces.
    r.Check(ex->FieldCount() >= 5, "FieldCount");
    IFormulField* first = ex->GetField(0);
    r.Check(first != nullptr, "GetField");
    if (first)
        first->_Release();
    IFormulField* bySymbol = ex->GetFieldBySymbol(u"20");
    // ends_with, because the text form can put a key in front of the value, as in "V=5". bySymbol
    // is tested first, so that nothing is called on null.
    r.Check(bySymbol && Take(bySymbol->GetAsString()).ends_with(u"Ala"), "GetFieldBySymbol");
    if (bySymbol)
        bySymbol->_Release();
    // Field numbers are 16-bit, so 70000 cannot be one; cut to 16 bits it would become 4464.
    r.Check(ex->GetFieldBySymbol(u"70000") == nullptr, "GetFieldBySymbol out of range");
    // The window: the test's window answers 6 and records what is opened.
    r.Check(ex->MessageBox(u"Pytanie", u"Tytuł", 4) == 6, "MessageBox");
    // Nothing comes back from OpenWWW; what each call led to has to be read from the window's
    // record.
    ex->OpenWWW(u"file:///etc/passwd");
    ex->OpenWWW(u"https://www.podatki.gov.pl/");
    r.Check(ex->SaveFormuls(false, 0) == interfaces::sfr_Saved, "SaveFormuls");
    // Commands for the engine.
    pf->ObliczajPola(10, 11);
    ex->ZmianaKolPoruszania();
    ex->_Release();
    return r.Answer();
}

// Here too the order counts: field 22 is written before the sum that includes it.
FZ_MODULE_EXPORT TWideStr CheckPolaFormulA(interfaces::IPolaFormulA* pf) noexcept
{
    Report r;
    r.Check(pf->GetKwota(10) == 12.5L, "GetKwota");
    r.Check(Short(pf->GetTekstA(20)) == "Ala", "GetTekstA");
    r.Check(Short(pf->NrPolaTxA(10)) == "P.10", "NrPolaTxA");
    // The same x fill as in the wide check: a missing terminator would give "Alxx".
    char buf[8] = {'x', 'x', 'x', 'x'};
    r.Check(pf->GetTekstBufA(20, buf, 2) == buf && std::string(buf) == "Al", "GetTekstBufA");
    // Four bytes in Windows-1250, one for each letter; in UTF-8 the word would take seven, so a
    // slot that mixed up the encodings would fail.
    const std::string turtle = modulekit::Utf16ToCp1250(u"Żółw");
    const TShortString value = MakeShort(turtle.c_str());
    pf->SetTekstA(22, &value);
    r.Check(Short(pf->GetTekstA(22)) == turtle, "SetTekstA");
    const uint16_t texts[] = {20, 22};
    // Last index 1 takes in both entries: "Ala" from field 20 and the word just written to 22.
    r.Check(Short(pf->SumaTxA(texts, 1)) == "Ala" + turtle, "SumaTxA");
    const TShortString error = MakeShort("drugi");
    pf->SetBlad1A(&error);
    r.Check(Short(pf->GetBlad1A()) == "drugi", "Blad1A");
    // Neither 99 nor 98 has a field, so nothing is chosen and the check reports that, where the
    // wide one reported too many.
    const uint16_t none[] = {99, 98};
    const TShortString tx = MakeShort("P.99");
    r.Check(pf->SprWyboryA(none, 1, 1, &tx), "SprWyboryA");
    // The ASCII beginning has the same bytes in Windows-1250, so just the part with Polish letters
    // is converted.
    r.Check(Short(pf->GetBlad0A()) == "Nie wybrano " + modulekit::Utf16ToCp1250(u"żadnej możliwości: P.99 ."),
            "SprWyboryA message");
    return r.Answer();
}

namespace {

// The call-back object between HoldCallBack and UseHeldCallBack, with one counted reference; null
// outside that span. There is room for one, so each hold must be followed by a use before the next
// hold.
interfaces::IPolaFormul* g_held = nullptr;

} // namespace

// Keeps the call-back object as a module keeps it between calls.
FZ_MODULE_EXPORT TWideStr HoldCallBack(interfaces::IPolaFormul* pf) noexcept
{
    // The module takes a reference of its own before keeping the pointer; without it the object
    // could be gone when UseHeldCallBack runs.
    pf->_AddRef();
    g_held = pf;
    Report r;
    r.Check(g_held->JestPole(10), "JestPole while the document lives");
    return r.Answer();
}

// Uses and releases the object kept, after its document is gone: every field is missing.
FZ_MODULE_EXPORT TWideStr UseHeldCallBack(interfaces::IPolaFormul*) noexcept
{
    Report r;
    r.Check(g_held != nullptr, "held");
    // Reached when HoldCallBack was not called first; the answer is then "held".
    if (!g_held)
        return r.Answer();
    r.Check(!g_held->JestPole(10), "JestPole");
    r.Check(g_held->GetKwota(10) == 0, "GetKwota");
    // A write after the end of the document must be dropped: the amount still reads 0, not 5.
    g_held->SetKwota(10, 5);
    r.Check(g_held->GetKwota(10) == 0, "SetKwota");
    interfaces::IPolaFormulEx* ex = g_held->PolaFormulEx();
    // The object still hands out its extended interface, but there are no fields behind it.
    r.Check(ex->FieldCount() == 0, "FieldCount");
    r.Check(ex->GetField(0) == nullptr, "GetField");
    ex->_Release();
    // This may be the last reference, so ex is given back first and the pointer is set to null
    // right after.
    g_held->_Release();
    g_held = nullptr;
    return r.Answer();
}

// Reads a field whose reading fails inside the program: the slot answers 0.
FZ_MODULE_EXPORT TWideStr ReadFailingField(interfaces::IPolaFormul* pf) noexcept
{
    Report r;
    r.Check(pf->GetKwota(13) == 0, "GetKwota");
    // One failing item makes the whole sum 0; what field 10 holds is not answered as a partial
    // sum.
    const uint16_t list[] = {10, 13};
    r.Check(pf->Suma(list, 1) == 0, "Suma");
    interfaces::IPolaFormulEx* ex = pf->PolaFormulEx();
    // An index below the range gives null, so there is no field to release.
    r.Check(ex->GetField(-1) == nullptr, "GetField");
    ex->_Release();
    return r.Answer();
}

// --- Slots of the call-back object a module reaches only through its 8-bit table or
// that once answered nothing -------------------------------------------------------------

namespace {

// Asks for the 8-bit interface through QueryInterface. The pointer comes with a reference of its
// own, which the caller has to release; null means that the interface was refused.
interfaces::IPolaFormulA* AnsiTable(interfaces::IPolaFormul* pf)
{
    void* a = nullptr;
    if (pf->QueryInterface(interfaces::IPolaFormulA::IID, &a) != 0)
        return nullptr;
    return static_cast<interfaces::IPolaFormulA*>(a);
}

} // namespace

// The document of CheckPolaFormul; nothing is being calculated, the document's amounts
// have a "," for the decimal sign.
FZ_MODULE_EXPORT TWideStr CheckAnsiTwins(interfaces::IPolaFormul* pf) noexcept
{
    Report r;
    interfaces::IPolaFormulA* a = AnsiTable(pf);
    r.Check(a != nullptr, "IPolaFormulA");
    if (!a)
        return r.Answer();
    // Amounts in words.
    r.Check(Take(pf->KwotaSlownie(1234.56L, 2, u"", nullptr))
                == u"jeden tysiąc dwieście trzydzieści cztery zł  "
                   u"pięćdziesiąt sześć gr",
            "KwotaSlownie");
    // 3.10 gives "trzy EUR" and "dziesięć ct", joined by two spaces. The names are used as given,
    // where the call above, with an empty and a null name, fell back to zł and gr.
    r.Check(Take(pf->KwotaSlownie(3.10L, 2, u"EUR", u"ct")) == u"trzy EUR  dziesięć ct", "KwotaSlownie EUR");
    // PLN is written out as zł, like an empty name. With 0 as the second argument the smaller unit
    // is left out: 1000 gives "jeden tysiąc zł" and nothing about gr.
    const TShortString pln = MakeShort("PLN"), none = MakeShort("");
    r.Check(Short(a->KwotaSlownieA(1000, 0, &pln, &none)) == modulekit::Utf16ToCp1250(u"jeden tysiąc zł"),
            "KwotaSlownieA");
    r.Check(Short(a->KwotaSlownieA(-5, 0, &none, &none)) == modulekit::Utf16ToCp1250(u"minus pięć zł"),
            "KwotaSlownieA negative");
    // Amount texts: the 8-bit twin gives the wide text in Windows-1250.
    const std::u16string wide = Take(pf->KwotaNaTekst(-1234.5L));
    // Checked in two pieces, which leaves open what stands between the 1 and the 234 as thousands
    // sign; the 8-bit text must then match whatever the wide one gave.
    r.Check(wide.starts_with(u"-1") && wide.find(u"234,5") != std::u16string::npos, "KwotaNaTekst");
    r.Check(Short(a->KwotaNaTekstA(-1234.5L)) == modulekit::Utf16ToCp1250(wide), "KwotaNaTekstA");
    // Reading an amount: every out-parameter written.
    int32_t code = -1;
    // The out-parameters start with values other than the expected ones, so a call that leaves
    // them alone fails: whole is true before false is expected, and the other way round for the
    // dash.
    bool whole = true;
    const TShortString typed = MakeShort("12,50");
    r.Check(a->TekstNaKwoteA(&typed, &code, &whole) == 12.5L && code == 0 && !whole, "TekstNaKwoteA");
    // A dash in place of the decimals marks a whole amount: "12,-" reads as 12 with whole set to
    // true.
    const TShortString dash = MakeShort("12,-");
    code = -1;
    whole = false;
    r.Check(a->TekstNaKwoteA(&dash, &code, &whole) == 12 && code == 0 && whole, "TekstNaKwoteA with a dash");
    const TShortString bad = MakeShort("abc");
    code = -1;
    // The amount answered for an unreadable text is not looked at; code 1 tells of the failure.
    a->TekstNaKwoteA(&bad, &code, &whole);
    r.Check(code == 1, "TekstNaKwoteA unreadable");
    // The settings object in both modes: one object behind both.
    IRObjectPolaFormul* wideSettings = pf->GetRObject();
    // Each getter adds a reference. Both are kept to the end of the settings checks, so the object
    // stays alive while the document is told to drop it.
    IRObjectPolaFormulA* ansiSettings = a->GetRObjectA();
    r.Check(wideSettings != nullptr, "GetRObject");
    r.Check(ansiSettings != nullptr, "GetRObjectA");
    if (ansiSettings) {
        r.Check(Short(ansiSettings->Get_znakDziesietnyA()) == ",", "GetRObjectA's decimal sign");
        IRObjectPolaFormulA* again = a->GetRObjectA();
        r.Check(again == ansiSettings, "GetRObjectA again");
        if (again)
            again->_Release();
    }
    // Writing it: nothing, then the object back through its 8-bit interface.
    a->SetRObjectA(nullptr);
    // Null written through the 8-bit table is seen through the wide one, so the two share one
    // stored object.
    IRObjectPolaFormul* cleared = pf->GetRObject();
    r.Check(cleared == nullptr, "SetRObjectA(nil)");
    if (cleared)
        cleared->_Release();
    a->SetRObjectA(ansiSettings);
    IRObjectPolaFormul* back = pf->GetRObject();
    // Handed back through its 8-bit interface, the object must show up under the wide pointer it
    // had at the start, not as another object.
    r.Check(back == wideSettings, "SetRObjectA");
    if (back)
        back->_Release();
    // The same steps in the other direction: written wide, read 8-bit.
    pf->SetRObject(nullptr);
    IRObjectPolaFormulA* none8 = a->GetRObjectA();
    r.Check(none8 == nullptr, "SetRObject(nil)");
    if (none8)
        none8->_Release();
    pf->SetRObject(wideSettings);
    IRObjectPolaFormulA* back8 = a->GetRObjectA();
    r.Check(back8 == ansiSettings, "SetRObject");
    if (back8)
        back8->_Release();
    // Released last: the pointers are compared up to here, and the address of a freed object could
    // be used again for another.
    if (ansiSettings)
        ansiSettings->_Release();
    if (wideSettings)
        wideSettings->_Release();
    // Pages are not counted for modules.
    pf->SetNrStronicy(5);
    // The 5 just written is dropped, and both page numbers read 0.
    r.Check(pf->GetNrStronicy() == 0 && pf->GetNrStronicyEdytowanej() == 0, "NrStronicy");
    r.Check(a->GetNrStronicy() == 0 && a->GetNrStronicyEdytowanej() == 0, "NrStronicy 8-bit");
    // The new-calculation slot answers 0.
    void* newCalc = nullptr;
    // The interface sits at the same address as pf, but QueryInterface has counted a reference,
    // which the block below gives back.
    r.Check(pf->QueryInterface(interfaces::IPolaFormulNewCalc::IID, &newCalc) == 0 && newCalc == pf,
            "IPolaFormulNewCalc");
    if (newCalc) {
        r.Check(static_cast<interfaces::IPolaFormulNewCalc*>(newCalc)->NewCalcCall(1, 2, 3, 4) == 0, "NewCalcCall");
        static_cast<interfaces::IPolaFormulNewCalc*>(newCalc)->_Release();
    }
    a->_Release();
    return r.Answer();
}

// Writes the formula text of the field being calculated through the 8-bit table.
FZ_MODULE_EXPORT TWideStr WriteFormulaA(interfaces::IPolaFormul* pf) noexcept
{
    // Success is answered with null; a missing 8-bit table gives a text.
    interfaces::IPolaFormulA* a = AnsiTable(pf);
    if (!a)
        return FzWideStrAlloc(u"IPolaFormulA", -1);
    // Without a field being calculated a formula write changes nothing, so this has an effect just
    // during a calculation.
    const TShortString formula = MakeShort("=P10+P11");
    a->SetWynikWzorA(&formula);
    a->_Release();
    return nullptr;
}

// Reports an error of the field being calculated while the run checks the fields.
FZ_MODULE_EXPORT TWideStr ReportFieldError(interfaces::IPolaFormul* pf) noexcept
{
    // Outside the checking run nothing is reported. The answer is null in both cases, so the
    // caller has to look for the error in the document.
    if (pf->GetCzyTest())
        pf->SetBlad0(u"Błąd modułu");
    return nullptr;
}

// Proposes 37 more than the field being calculated (number 40) holds.
FZ_MODULE_EXPORT TWideStr ProposeMore(interfaces::IPolaFormul* pf) noexcept
{
    // A field holding 5 gets the proposal 42; a missing field 40 would read as 0 and give 37. Like
    // the formula write, this needs a field being calculated.
    pf->SetWynikKwota(pf->GetKwota(40) + 37);
    return nullptr;
}

// The amount -37 as display text, wide (the answer) and 8-bit (must be the same).
FZ_MODULE_EXPORT TWideStr AmountText(interfaces::IPolaFormul* pf) noexcept
{
    std::u16string wide = Take(pf->KwotaNaTekst(-37));
    interfaces::IPolaFormulA* a = AnsiTable(pf);
    // The missing table is tested first, so nothing is called on null. On a difference the wide
    // text is still answered with the note added, so a caller sees both the value and the failure.
    if (!a || Short(a->KwotaNaTekstA(-37)) != modulekit::Utf16ToCp1250(wide))
        wide += u"; KwotaNaTekstA differs";
    if (a)
        a->_Release();
    return FzWideStrAlloc(wide.c_str(), int32_t(wide.size()));
}

// The PESEL check of text field 60 (birth date field 61), in both text modes; answers
// the first errors reported, separated by "|".
FZ_MODULE_EXPORT TWideStr CheckPesel(interfaces::IPolaFormul* pf) noexcept
{
    pf->SprPESEL(pf, 60, 61, u"ojca", false);
    // Read before the 8-bit check runs, because both modes report into the same error text. "ojca"
    // and "matki" differ, so a message that names the person shows which call it came from.
    std::u16string answer = Take(pf->GetBlad0());
    interfaces::IPolaFormulA* a = AnsiTable(pf);
    // Without the 8-bit table the answer has no "|", which tells that case from an empty second
    // error.
    if (a) {
        const TShortString kogo = MakeShort("matki");
        a->SprPESELA(a, 60, 61, &kogo, false);
        answer += u"|" + modulekit::Cp1250ToUtf16(Short(a->GetBlad0A()));
        a->_Release();
    }
    return FzWideStrAlloc(answer.c_str(), int32_t(answer.size()));
}

// The slots CheckPolaFormul, CheckPolaFormulA and CheckAnsiTwins leave out, on a fresh
// document of CheckPolaFormul: nothing calculated, no related documents, no module, the
// window answering 0x77 for its handles.
FZ_MODULE_EXPORT TWideStr CheckRemainingSlots(interfaces::IPolaFormul* pf) noexcept
{
    // Needs a fresh document, because starting states are read before they are changed: no errors,
    // state 1, no streams. Several flags are put back after their check, so that later ones do not
    // run under them.
    Report r;
    interfaces::IPolaFormulEx* ex = pf->PolaFormulEx();
    interfaces::IPolaFormulA* a = AnsiTable(pf);
    if (!ex || !a)
        return FzWideStrAlloc(u"no table", -1);
    // Free must not end the object: pf and a are used for the rest of the function.
    pf->Free();
    r.Check(pf->Version() == 8 && a->Version() == 8, "Free leaves the object");
    r.Check(!pf->CzyJestAlias(u"INNY"), "CzyJestAlias");
    const TShortString other = MakeShort("INNY");
    r.Check(!a->CzyJestAliasA(&other) && !a->CzyWlasnyAliasA("INNY"), "CzyJestAliasA, CzyWlasnyAliasA");
    // An empty alias counts as the document's own; "INNY" does not.
    r.Check(!pf->CzyWlasnyAlias(u"INNY") && pf->CzyWlasnyAlias(u""), "CzyWlasnyAlias");
    // A document no run has calculated yet is still being created (its first state).
    r.Check(pf->DajStanFormul() == 1 && a->DajStanFormul() == 1, "DajStanFormul");
    pf->DodajCzcionke(u"brak.ttf");
    const TShortString font = MakeShort("brak.ttf");
    a->DodajCzcionkeA(&font);
    r.Check(!pf->GetBylBlad(), "DodajCzcionke of a missing file");
    // Errors and information.
    r.Check(Take(pf->GetBlad1()).empty() && Take(pf->GetBlad2()).empty() && Take(pf->GetBladSys()).empty(),
            "no errors yet");
    r.Check(pf->GetNrBladSys() == 0 && a->GetNrBladSys() == 0, "NrBladSys");
    // While bladSys is 0 a system error is neither kept nor flagged, in either text mode.
    pf->SetBladSys(u"systemowy");
    r.Check(Take(pf->GetBladSys()).empty() && !pf->GetBylBlad(), "BladSys while bladSys is 0");
    const TShortString sys = MakeShort("systemowy");
    a->SetBladSysA(&sys);
    r.Check(Short(a->GetBladSysA()).empty(), "BladSysA while bladSys is 0");
    pf->SetBlad1(u"b1");
    r.Check(Take(pf->GetBlad1()) == u"b1" && pf->GetBylBlad(), "Blad1");
    pf->SetBlad2(u"b2");
    r.Check(Take(pf->GetBlad2()) == u"b2", "Blad2");
    const TShortString b2 = MakeShort("b2a"), info = MakeShort("i0a"), b0 = MakeShort("b0a");
    a->SetBlad2A(&b2);
    r.Check(Short(a->GetBlad2A()) == "b2a", "Blad2A");
    a->SetInfo0A(&info);
    // Written in 8-bit mode and read in both: there is one text behind the two tables.
    r.Check(Short(a->GetInfo0A()) == "i0a" && Take(pf->GetInfo0()) == u"i0a", "Info0A");
    a->SetBlad0A(&b0);
    r.Check(Short(a->GetBlad0A()) == "b0a", "Blad0A");
    pf->SetNumerPolaOstBledu(10);
    r.Check(pf->GetNumerPolaOstBledu() == 10 && a->GetNumerPolaOstBledu() == 10, "NumerPolaOstBledu");
    pf->SetBylBlad(false);
    r.Check(!pf->GetBylBlad() && !a->GetBylBlad(), "SetBylBlad");
    // Flags.
    r.Check(!pf->GetModuleDestroyed(), "GetModuleDestroyed");
    pf->SetModuleDestroyed(true);
    r.Check(pf->GetModuleDestroyed() && a->GetModuleDestroyed(), "SetModuleDestroyed");
    pf->SetModuleDestroyed(false);
    pf->SetNieDajBleduNiezgodnosci(true);
    r.Check(pf->GetNieDajBleduNiezgodnosci(), "NieDajBleduNiezgodnosci");
    pf->SetNieDajBleduNiezgodnosci(false);
    r.Check(!a->GetNieDajBleduNiezgodnosci(), "NieDajBleduNiezgodnosci cleared");
    pf->SetniePokazujBleduPola(true);
    r.Check(!pf->GetniePokazujBleduPola(), "niePokazujBleduPola without a field being calculated");
    pf->SetOrgValue(false);
    r.Check(!pf->GetOrgValue(), "OrgValue false");
    a->SetOrgValue(true);
    r.Check(pf->GetOrgValue(), "OrgValue true");
    pf->SetUseData0(true);
    r.Check(pf->GetUseData0() && a->GetUseData0(), "UseData0");
    pf->SetUseData0(false);
    pf->SetWszystkieKwotyNZ(true);
    r.Check(pf->GetWszystkieKwotyNZ(), "WszystkieKwotyNZ");
    pf->SetWszystkieKwotyNZ(false);
    r.Check(!pf->GetsprawdzanieBledow() && !pf->GetBylZapisWyniku(), "sprawdzanieBledow, BylZapisWyniku");
    pf->SetIsModified(false);
    r.Check(!pf->GetIsModified(), "SetIsModified false");
    pf->SetIsModified(true);
    r.Check(pf->GetIsModified() && a->GetIsModified(), "SetIsModified true");
    // Results without a field being calculated change nothing.
    pf->SetWynikKwota(99);
    // 99 and the texts written here differ from what the fields hold, so a result that landed in
    // field 10 or 20 would show in the check at the end.
    pf->SetWynikKwotaNZ(99);
    pf->SetWynikProcent(99);
    pf->SetWynikProcentNZ(99);
    pf->SetWynikNumer(99);
    pf->SetWynikData(99);
    interfaces::tTakNie set{};
    // Sets bit 1 of the first byte, which is switch number 1: a number n is kept in byte n / 8 at
    // bit n % 8.
    set.Bits[0] = 2;
    pf->SetWynikTak(&set);
    pf->SetWynikTekst(u"x");
    pf->SetWynikWzor(u"=1");
    const TShortString x = MakeShort("x");
    a->SetWynikTekstA(&x);
    a->SetWynikWzorA(&x);
    r.Check(pf->GetWynikKwota() == 0 && pf->GetKwota(10) == 12.5L && Take(pf->GetTekst(20)) == u"Ala",
            "results without a target");
    // Typed reads and limits.
    r.Check(pf->GetNumer(kNone) == 0 && pf->GetProcent(kNone) == 0, "GetNumer, GetProcent of no field");
    pf->SetKwotaMax(10, 1000);
    pf->SetKwotaMin(10, -5);
    r.Check(pf->GetKwotaMax(10) == 1000 && pf->GetKwotaMin(10) == -5, "KwotaMax, KwotaMin");
    r.Check(pf->Zaokraglij(5) == 5, "Zaokraglij");
    // Amounts 0.0000000001 apart count as equal. Otherwise the answer is more than a sign: 3
    // against 1 gives 2.
    r.Check(pf->CompExt(1, 1.0000000001L) == 0 && pf->CompExt(3, 1) == 2, "CompExt");
    // Related documents: none.
    r.Check(pf->GetKwotaEx(u"BRAK", 10) == 0 && a->GetKwotaExA("BRAK", 10) == 0, "GetKwotaEx");
    // Writes under an alias that is not found must vanish. Falling back to this document would
    // turn field 10 into 5, which the check after them would catch.
    pf->SetKwotaEx(u"BRAK", 10, 5);
    a->SetKwotaExA("BRAK", 10, 5);
    r.Check(pf->GetKwota(10) == 12.5L, "SetKwotaEx without the document");
    r.Check(pf->GetNumerEx(u"BRAK", 10) == 0 && a->GetNumerExA("BRAK", 10) == 0, "GetNumerEx");
    r.Check(pf->GetProcentEx(u"BRAK", 10) == 0 && a->GetProcentExA("BRAK", 10) == 0, "GetProcentEx");
    r.Check(pf->GetDataEx(u"BRAK", 50) == 0 && a->GetDataExA("BRAK", 50) == 0, "GetDataEx");
    r.Check(pf->GetData_SkladnikEx(u"BRAK", 50, 1) == 0 && a->GetData_SkladnikExA("BRAK", 50, 1) == 0,
            "GetData_SkladnikEx");
    r.Check(pf->GetData_RokEx(u"BRAK", 50) == 0 && pf->GetData_miesEx(u"BRAK", 50) == 0
                && pf->GetData_dzienEx(u"BRAK", 50) == 0,
            "date parts by alias");
    r.Check(a->GetData_RokExA("BRAK", 50) == 0 && a->GetData_miesExA("BRAK", 50) == 0
                && a->GetData_dzienExA("BRAK", 50) == 0,
            "date parts by alias, 8-bit");
    r.Check(Take(pf->GetTekstEx(u"BRAK", 20)).empty() && Short(a->GetTekstExA("BRAK", 20)).empty(), "GetTekstEx");
    const uint16_t sum[] = {10, 11};
    const TShortString brak = MakeShort("BRAK");
    r.Check(pf->SumaEx(u"BRAK", sum, 1) == 0 && a->SumaExA(&brak, sum, 1) == 0, "SumaEx");
    r.Check(Take(pf->SumaTxEx(u"BRAK", sum, 1)).empty() && Short(a->SumaTxExA(&brak, sum, 1)).empty(), "SumaTxEx");
    const uint8_t two[] = {2};
    r.Check(!pf->TakEx(u"BRAK", 30, two, 0) && !a->TakExA(&brak, 30, two, 0), "TakEx");
    r.Check(ex->ZalacznikiCount() == 0 && ex->GetZalacznik(0) == nullptr, "attachments");
    r.Check(ex->ParentsCount() == 0 && ex->GetParent(0) == nullptr, "parents");
    r.Check(ex->GetPolaFormulEx(u"BRAK") == nullptr, "GetPolaFormulEx");
    ex->AddObjectEx(u"BRAK", u"o", nullptr);
    r.Check(ex->GetObjectEx(u"BRAK", u"o") == nullptr, "GetObjectEx");
    ex->RemoveObjectEx(u"BRAK", u"o");
    r.Check(Take(ex->Symbol()).empty() && Take(ex->Alias()).empty(), "Symbol, Alias");
    // Choice checks.
    uint16_t tab[3] = {7, 7, 7};
    const uint16_t listed[] = {10, 11, kNone};
    interfaces::tTakNie struck{};
    // The 7s in tab show whether an entry was written. Both 2s are last indexes; with nothing
    // struck out the three numbers are copied in order.
    pf->WypelnijTabPol(listed, 2, tab, 2, &struck, 0);
    r.Check(tab[0] == 10 && tab[1] == 11 && tab[2] == kNone, "WypelnijTabPol");
    // Strikes out 11: byte 1, bit 3. The next call leaves it out, 99 moves up into its place and
    // the last entry is filled with 0.
    struck.Bits[11 / 8] |= uint8_t(1u << (11 % 8));
    pf->WypelnijTabPol(listed, 2, tab, 2, &struck, 0);
    r.Check(tab[0] == 10 && tab[1] == kNone && tab[2] == 0, "WypelnijTabPol with a struck number");
    // One filled (10) as many as allowed: the empty ones (99) are struck out.
    interfaces::tTakNie collected{};
    const uint16_t filledAndEmpty[] = {10, kNone};
    // The first 1 is the last index, the second the limit. Field 10 uses the limit up, so 99 is
    // added to the set (byte 12, bit 3) while 10 (byte 1, bit 2) stays out of it.
    pf->WylaczPolaSkreslen(filledAndEmpty, 1, 1, &collected, 0);
    r.Check((collected.Bits[kNone / 8] & (1u << (kNone % 8))) && !(collected.Bits[10 / 8] & (1u << (10 % 8))),
            "WylaczPolaSkreslen");
    // True again means a reported excess: 10 and 11 are filled, one more than the limit; the
    // missing 99 does not count.
    r.Check(pf->SprMozliwosciSkr(listed, 2, 1, u"x"), "SprMozliwosciSkr");
    r.Check(Take(pf->GetBlad0()) == u"Skreślono za dużo możliwości: x .", "SprMozliwosciSkr message");
    r.Check(a->SprMozliwosciSkrA(listed, 2, 1, &x), "SprMozliwosciSkrA");
    r.Check(!pf->SprWybory(listed, 2, 2, u"x"), "SprWybory within the limit");
    // Data streams and files.
    const TShortString stream = MakeShort("DANE");
    r.Check(pf->SetDataStream(&stream, "abc") == 3, "SetDataStream");
    char buf[8] = {};
    // The 7 leaves room for a final zero in the 8 bytes, and buf starts zeroed, so the text ends
    // in any case.
    r.Check(pf->GetDataStream(&stream, buf, 7) == 3 && std::string(buf) == "abc", "GetDataStream");
    int32_t pl = 0;
    pf->AssignFile(&pl, u"plik");
    r.Check(pl != 0, "AssignFile");
    // A handle is assigned, opened, used and closed in that order: Rewrite opens for writing,
    // Reset below for reading. The two lines go into one file through different tables.
    pf->Rewrite(pl);
    pf->Writeln(pl, u"a b");
    const TShortString line = MakeShort("c");
    a->WritelnA(pl, &line);
    pf->CloseFile(pl);
    r.Check(pf->IoResult() == 0, "written");
    int32_t pl2 = 0;
    // "plik" in capitals: the name must find the same file whatever its case.
    const TShortString name = MakeShort("PLIK");
    a->AssignFileA(&pl2, &name);
    pf->Reset(pl2);
    TWideStr read = nullptr;
    // read starts as null and receives a handed-over string, which Take frees.
    pf->ReadLn(pl2, &read);
    r.Check(Take(read) == u"a b" && !pf->Eof(pl2), "ReadLn");
    uint8_t shortLine[8] = {};
    // The line arrives as a length in byte 0 with the characters after it. The 8 bytes have room
    // for 7 characters, which is the limit passed.
    a->ReadLnA(pl2, shortLine, 7);
    r.Check(shortLine[0] == 1 && shortLine[1] == 'c' && pf->Eof(pl2), "ReadLnA");
    pf->CloseFile(pl2);
    // Asked through both tables in turn and 102 each time, so asking does not reset the code.
    r.Check(pf->IoResult() == 102 && a->IoResult() == 102, "IoResult: a file only read stays assigned");
    // Tax and contributions from the document's streams: none yet, then the table.
    r.Check(pf->OblPodDoch(1000, 2024) == 0 && pf->GetresultOblPodDoch() == 1, "OblPodDoch without a scale");
    // For an amount of 0 the missing scale does not matter: the result code goes back from 1 to 0.
    r.Check(pf->OblPodDoch(0, 2024) == 0 && pf->GetresultOblPodDoch() == 0, "OblPodDoch of nothing");
    using interfaces::procSkl;
    using interfaces::uEmerytalne;
    r.Check(pf->OblSkladkeZUS(1000, 2024, 3, uEmerytalne, procSkl, 0) == 0, "OblSkladkeZUS without a table");
    const TShortString zus = MakeShort("PL_ZUS");
    // The prefix "1/" marks an item of person 1. For March 2024 that item, from January 2024,
    // gives 30: it is newer than the general one of January 2023, and the general one of May does
    // not apply yet. For December the general item of May is the newest, so 20 wins.
    pf->SetDataStream(&zus, "StEmer_2023_01=19.52,StEmer_2024_05=20,1/StEmer_2024_01=30");
    r.Check(pf->OblSkladkeZUS(0, 2024, 3, uEmerytalne, procSkl, 1) == 30, "OblSkladkeZUS, the person's item");
    r.Check(pf->OblSkladkeZUS(0, 2024, 12, uEmerytalne, procSkl, 1) == 20, "OblSkladkeZUS, a newer general item");
    // Outside procedures, the channel.
    r.Check(ex->GetProc(u"brak.so", u"Nic") == nullptr, "GetProc");
    // The call may leave this string or replace it; Take frees whichever is there afterwards.
    TWideStr out = FzWideStrAlloc(u"stary", -1);
    r.Check(ex->KanalKomunikacji(u"INNY", u"", &out) == 0, "KanalKomunikacji");
    Take(out);
    // The module's procedures as it sets them.
    ex->SetProcInfo(&marker);
    ex->SetProcDajParamF(&marker);
    ex->SetProcFormatowanie(&marker);
    ex->SetProcObliczenia(&marker);
    // The procedures are stored and handed back. They must not be called, as &marker is no
    // function.
    r.Check(ex->GetProcInfo() == &marker && ex->GetProcDajParamF() == &marker && ex->GetProcFormatowanie() == &marker
                && ex->GetProcObliczenia() == &marker,
            "procedures");
    // Fields kept out of the saved document.
    r.Check(!ex->GetNoSaveField(u"10"), "GetNoSaveField");
    ex->SetNoSaveField(u"10", true);
    r.Check(ex->GetNoSaveField(u"10"), "SetNoSaveField");
    // Objects.
    IRObjectPolaFormul* kept = pf->GetRObject();
    ex->AddObject(u"ustawienia", kept);
    // Drops the document's reference; kept has one of its own and is released after the check.
    ex->ClearObjects();
    r.Check(ex->GetObject(u"ustawienia") == nullptr, "ClearObjects");
    if (kept)
        kept->_Release();
    // The window.
    ex->RefreshUserinterface(true);
    ex->CloseUserinterface();
    r.Check(ex->WindowHandleUserInterface() == 0x77 && ex->AppHandle() == 0x78, "window handles");
    // Commands and the end of a run.
    ex->ZmianaKolObliczen();
    pf->ZmianaPodpol();
    // Ends the run, so it stands after the checks; then both extra interfaces are given back.
    pf->Koniec();
    a->_Release();
    ex->_Release();
    return r.Answer();
}

// The slots the 8-bit table shares with the wide one, called through the 8-bit table
// (each has a position of its own there), on a fresh document of CheckPolaFormul.
FZ_MODULE_EXPORT TWideStr CheckAnsiSharedSlots(interfaces::IPolaFormul* pf) noexcept
{
    // Writes through a are often read back through pf, so a slot at a wrong position in the 8-bit
    // table shows as a missing or wrong change in the document.
    Report r;
    interfaces::IPolaFormulA* a = AnsiTable(pf);
    if (!a)
        return FzWideStrAlloc(u"no table", -1);
    a->Free();
    r.Check(a->Version() == 8 && a->Obliczanie() && !a->GetCzyTest() && !a->GetCzyTest0(), "Obliczanie");
    r.Check(a->CompExt(3, 1) == 2 && a->Zaokraglij(5) == 5, "CompExt, Zaokraglij");
    // Reading.
    r.Check(a->GetData(50) == 45000 && a->GetData_Skladnik(50, 1) == 2023, "GetData, GetData_Skladnik");
    r.Check(a->GetData_Rok(50) == 2023 && a->GetData_mies(50) == 3 && a->GetData_dzien(50) == 15, "date parts");
    r.Check(a->GetNumer(kNone) == 0 && a->GetProcent(kNone) == 0, "GetNumer, GetProcent");
    r.Check(!a->GetPuste(20) && a->GetPuste(kNone) && a->JestPole(10) && !a->JestPole(kNone), "GetPuste, JestPole");
    const uint16_t sum[] = {10, 11, kNone};
    // Last index 1 leaves 99 out and 2 takes it in; neither changes the result, as a missing field
    // adds 0 and is not filled.
    r.Check(a->Suma(sum, 1) == 19.75L && a->IleWypelnionych(sum, 2) == 2, "Suma, IleWypelnionych");
    const uint8_t two[] = {2};
    r.Check(a->Tak(30, two, 0), "Tak");
    // Writing.
    a->SetKwota(12, 3);
    r.Check(a->GetKwota(12) == 3 && pf->GetKwota(12) == 3, "SetKwota");
    a->SetKwotaMax(11, 500);
    a->SetKwotaMin(11, -1);
    r.Check(a->GetKwotaMax(11) == 500 && a->GetKwotaMin(11) == -1, "KwotaMax, KwotaMin");
    // Flags.
    a->SetBylBlad(true);
    r.Check(pf->GetBylBlad(), "SetBylBlad");
    a->SetBylBlad(false);
    a->SetIsModified(false);
    r.Check(!pf->GetIsModified(), "SetIsModified");
    a->SetIsModified(true);
    a->SetModuleDestroyed(true);
    r.Check(pf->GetModuleDestroyed(), "SetModuleDestroyed");
    a->SetModuleDestroyed(false);
    a->SetNieDajBleduNiezgodnosci(true);
    r.Check(pf->GetNieDajBleduNiezgodnosci(), "SetNieDajBleduNiezgodnosci");
    a->SetNieDajBleduNiezgodnosci(false);
    a->SetniePokazujBleduPola(true);
    r.Check(!a->GetniePokazujBleduPola(), "niePokazujBleduPola without a field being calculated");
    a->SetNrStronicy(3);
    r.Check(pf->GetNrStronicy() == 0, "SetNrStronicy");
    a->SetUseData0(true);
    r.Check(pf->GetUseData0(), "SetUseData0");
    a->SetUseData0(false);
    a->SetWszystkieKwotyNZ(true);
    r.Check(a->GetWszystkieKwotyNZ() && pf->GetWszystkieKwotyNZ(), "WszystkieKwotyNZ");
    a->SetWszystkieKwotyNZ(false);
    r.Check(a->GetOrgValue() == pf->GetOrgValue() && !a->GetsprawdzanieBledow() && !a->GetBylZapisWyniku(),
            "OrgValue, sprawdzanieBledow, BylZapisWyniku");
    const TShortString error = MakeShort("trzeci");
    a->SetBlad1A(&error);
    a->SetNumerPolaOstBledu(11);
    r.Check(pf->GetNumerPolaOstBledu() == 11, "SetNumerPolaOstBledu");
    // Results without a field being calculated change nothing.
    a->SetWynikKwota(1);
    a->SetWynikKwotaNZ(1);
    a->SetWynikProcent(1);
    a->SetWynikProcentNZ(1);
    a->SetWynikNumer(1);
    a->SetWynikData(1);
    interfaces::tTakNie set{};
    // Switch 1 alone. If this reached group 30, switch 2 would be off and the Tak check below
    // would fail.
    set.Bits[0] = 2;
    a->SetWynikTak(&set);
    r.Check(a->GetWynikKwota() == 0 && a->GetKwota(10) == 12.5L && a->Tak(30, two, 0), "results without a target");
    // Streams and files.
    const TShortString stream = MakeShort("DANEA");
    r.Check(a->SetDataStream(&stream, "xyz") == 3, "SetDataStream");
    char buf[8] = {};
    r.Check(a->GetDataStream(&stream, buf, 7) == 3 && std::string(buf) == "xyz", "GetDataStream");
    const TShortString name = MakeShort("PLIKA"), line = MakeShort("linia");
    int32_t pl = 0;
    a->AssignFileA(&pl, &name);
    a->Rewrite(pl);
    a->WritelnA(pl, &line);
    a->CloseFile(pl);
    r.Check(a->IoResult() == 0, "written");
    // The variable is used again after the close: it has to be assigned anew before the file is
    // opened for reading.
    a->AssignFileA(&pl, &name);
    a->Reset(pl);
    r.Check(!a->Eof(pl), "Eof before the line");
    uint8_t read[16] = {};
    a->ReadLnA(pl, read, 15);
    // read + 1 skips the length byte; beside it the 16 bytes have room for the 15 characters
    // allowed.
    r.Check(std::string(reinterpret_cast<const char*>(read + 1), read[0]) == "linia" && a->Eof(pl), "ReadLnA");
    // Tax of nothing.
    r.Check(a->OblPodDoch(0, 2024) == 0 && a->GetresultOblPodDoch() == 0, "OblPodDoch");
    // The extended table and commands.
    interfaces::IPolaFormulEx* ex = a->PolaFormulEx();
    r.Check(ex == pf, "PolaFormulEx");
    if (ex)
        ex->_Release();
    a->ObliczajPola(10, 11);
    a->ZmianaKolPoruszania();
    a->ZmianaPodpol();
    a->Koniec();
    a->_Release();
    return r.Answer();
}

// --- A new-calculation set object, as a module registers one ------------------------------

namespace {

// Counted up in the constructor of TNewCalcSet and down in its destructor, so a set that is still
// referenced keeps it above 0. It belongs to the module, not to one document.
int g_newCalcSetsAlive = 0;
// What the module's objects saw, in order: "set gone" and "message".
std::string g_objectEvents;

// Appends in the order of the calls, so "message, set gone" means that the message arrived before
// the set was destroyed.
void ObjectEvent(const char* event)
{
    if (!g_objectEvents.empty())
        g_objectEvents += ", ";
    g_objectEvents += event;
}

// A reference-counted module object answering IInterface and one more identifier.
template <class I>
class TModuleObject : public I
{
public:
    // The base identifier and the one given to the constructor get the same pointer, with a
    // reference counted for the caller. Others get null and E_NOINTERFACE, and the count stays as
    // it was.
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override
    {
        if (iid == interfaces::IInterface::IID || iid == Answers) {
            _AddRef();
            *obj = static_cast<I*>(this);
            return interfaces::S_OK;
        }
        *obj = nullptr;
        return interfaces::E_NOINTERFACE;
    }
    // A plain counter without locking, so the object must not be shared between threads at the
    // same time.
    int32_t _AddRef() noexcept override { return ++count_; }
    int32_t _Release() noexcept override
    {
        // Kept in n, because count_ no longer exists after delete this. The object must therefore
        // be made with new; the virtual destructor makes the derived one run.
        const int32_t n = --count_;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    explicit TModuleObject(const interfaces::TGUID& iid) : Answers(iid) { }
    // Protected, so that outside code cannot delete the object past its count.
    virtual ~TModuleObject() = default;

private:
    interfaces::TGUID Answers;
    // A new object has no owner yet. Whoever makes it must add a reference before handing it out,
    // or a passing _AddRef and _Release would delete it.
    int32_t count_ = 0;
};

// The module's new-calculation set.
class TNewCalcSet final : public TModuleObject<interfaces::newcalc::INewCalcForm>
{
public:
    TNewCalcSet() : TModuleObject(interfaces::IID_NewCalcForm) { ++g_newCalcSetsAlive; }
    ~TNewCalcSet() override
    {
        --g_newCalcSetsAlive;
        // Logged when the last reference goes, which shows whether the set went before or after a
        // message to the client.
        ObjectEvent("set gone");
    }
    bool InitZestaw(interfaces::IPolaFormulEx*) noexcept override { return false; }
};

// A module object that takes the program's messages.
class TMessageClient final : public TModuleObject<interfaces::IMsgClient>
{
public:
    TMessageClient() : TModuleObject(interfaces::IMsgClient::IID) { }
    void Reserved() noexcept override { }
    void Message(interfaces::IInterface*) noexcept override { ObjectEvent("message"); }
};

// The reference taken here keeps the object alive through AddObject and is then given back, so the
// registry's reference decides how long it lives. If the registry took none, the object is deleted
// by the _Release here.
template <class T>
void Register(interfaces::IPolaFormulEx& ex, const char16_t* id)
{
    auto* object = new T();
    object->_AddRef();
    ex.AddObject(id, object);
    object->_Release();
}

} // namespace

// Registers a new-calculation set object under "ZESTAW", then a message client under
// "KLIENT"; the document keeps the registry's references only.
FZ_MODULE_EXPORT TWideStr RegisterNewCalcSet(interfaces::IPolaFormul* pf) noexcept
{
    Report r;
    // The log lives as long as the module, so entries from an earlier document are removed before
    // new ones come.
    g_objectEvents.clear();
    interfaces::IPolaFormulEx* ex = pf->PolaFormulEx();
    Register<TNewCalcSet>(*ex, u"ZESTAW");
    Register<TMessageClient>(*ex, u"KLIENT");
    // GetObject counts a reference; left unreleased, it would keep the set alive after its
    // document and NewCalcSetsAlive would not return to 0.
    interfaces::IInterface* held = ex->GetObject(u"ZESTAW");
    r.Check(held != nullptr, "GetObject(ZESTAW)");
    if (held)
        held->_Release();
    // Exactly one, so the set of an earlier document must be gone before this is called again.
    r.Check(g_newCalcSetsAlive == 1, "one set alive");
    ex->_Release();
    return r.Answer();
}

// The new-calculation set objects alive in the module.
FZ_MODULE_EXPORT int32_t NewCalcSetsAlive() noexcept
{
    return g_newCalcSetsAlive;
}

// What the module's objects saw since RegisterNewCalcSet.
FZ_MODULE_EXPORT TWideStr ObjectEvents(interfaces::IPolaFormul*) noexcept
{
    // The log is answered but not cleared, so it can be asked for again as more events come in.
    const std::u16string wide = modulekit::Utf8ToUtf16(g_objectEvents);
    return FzWideStrAlloc(wide.c_str(), int32_t(wide.size()));
}
