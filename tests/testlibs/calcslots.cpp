// A form module, built with the module kit like any other, that calls every slot of
// the engine's settings object (both text modes) and of a field handed to it, and
// answers what did not come back as expected: an empty text when all did. The test
// that loads it sets up the object and the field as the checks below expect.
#include "sdk/modulekit/modulekit.h"

#include <cstring>
#include <string>

using interfaces::IFormulField;
using interfaces::IRObjectPolaFormul;
using interfaces::IRObjectPolaFormulA;
using interfaces::TShortString;
using interfaces::TWideStr;

namespace {

class Report
{
public:
    void Check(bool ok, const char* what)
    {
        if (ok)
            return;
        if (!text_.empty())
            text_ += "; ";
        text_ += what;
    }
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
    std::u16string text = s ? std::u16string(s, size_t(FzWideStrLength(s))) : std::u16string();
    FzWideStrFree(s);
    return text;
}

std::u16string Text(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string();
}

std::string Short(const TShortString& s)
{
    return std::string(s.Text, s.Length);
}

TShortString MakeShort(const char* text)
{
    TShortString s{};
    s.Length = uint8_t(std::strlen(text));
    std::memcpy(s.Text, text, s.Length);
    return s;
}

int marker = 0;

// The slots alike in both text modes: set a value of each, read it back.
template <class I>
void CheckCommonSlots(I& o, Report& r)
{
    r.Check(o.Get_dokladnoscKwot() == 10, "dokladnoscKwot default");
    r.Check(o.Get_dokladnoscProc() == 10, "dokladnoscProc default");
    r.Check(o.Get_zaokraglenieKwot() == 0, "zaokraglenieKwot default");

#define FZ_ROUND_TRIP(name, value)                                                                                     \
    o.Set_##name(value);                                                                                               \
    r.Check(o.Get_##name() == (value), #name);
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
    const intptr_t h = o.Get_hStrukPodDoch();
    r.Check(h != 0, "hStrukPodDoch built");
    if (h) {
        const Char* text = reinterpret_cast<const Char*>(h);
        size_t n = 0;
        while (expected[n] && text[n] == expected[n])
            ++n;
        r.Check(expected[n] == 0 && text[n] == 0, "hStrukPodDoch text");
    }
    r.Check(o.Get_hStrukPodDoch() == h, "hStrukPodDoch kept");
    void* own = FzArrayAlloc(4, int32_t(sizeof(Char)));
    o.Set_hStrukPodDoch(reinterpret_cast<intptr_t>(own));
    r.Check(o.Get_hStrukPodDoch() == reinterpret_cast<intptr_t>(own), "hStrukPodDoch set");
}

} // namespace

FZ_MODULE_EXPORT intptr_t DajParamF(interfaces::TPolaFormulArg, uint8_t code, intptr_t) noexcept
{
    switch (code) {
    case interfaces::dpf::TextMode:
        return 1;
    case interfaces::dpf::FormulSymbol:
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

FZ_MODULE_EXPORT TWideStr CheckRObject(IRObjectPolaFormul* o) noexcept
{
    Report r;
    if (!o)
        return FzWideStrAlloc(u"no object", -1);
    r.Check(Take(o->Get_znakDziesietny()) == u",", "znakDziesietny default");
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
    o->Set_znakTysiecy(u".");
    o->Set_znakDziesietny(u".");
    r.Check(Take(o->Get_znakTysiecy()) == u",", "znakTysiecy fixed on the first read");
    r.Check(Take(o->Get_znakTysiecy()) == u",", "znakTysiecy fixed");
    r.Check(o->Get_jestZnaktysiecy(), "jestZnaktysiecy");
    r.Check(Take(o->Get_znakDziesietny()) == u".", "znakDziesietny");
    return r.Answer();
}

FZ_MODULE_EXPORT TWideStr CheckRObjectA(IRObjectPolaFormulA* o) noexcept
{
    Report r;
    if (!o)
        return FzWideStrAlloc(u"no object", -1);
    r.Check(Short(o->Get_znakDziesietnyA()) == ",", "znakDziesietnyA default");
    CheckTaxScale(*o, r, "0,17;85528");
    CheckCommonSlots(*o, r);

    o->Set_aliasA("\xAF\xF3\xB3w"); // Żółw in Windows-1250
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
    r.Check(Short(o->Get_znakTysiecyA()) == ".", "znakTysiecyA fixed on the first read");
    r.Check(Short(o->Get_znakDziesietnyA()) == ",", "znakDziesietnyA");
    return r.Answer();
}

// The field: number 12, printed "P12", caption "Opis", order index 3, tab stop, a
// choice table and a field function in its document.
FZ_MODULE_EXPORT TWideStr CheckField(IFormulField* f) noexcept
{
    Report r;
    if (!f)
        return FzWideStrAlloc(u"no field", -1);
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
    r.Check(f->ListOfTextsToChooseExists(nullptr), "ListOfTextsToChooseExists");
    r.Check(!f->ListOfTextsToChooseExists(u"a=b"), "ListOfTextsToChooseExists with params");
    r.Check(f->SpecFunctionExists(), "SpecFunctionExists");
    r.Check(f->SpecFunctionExecute(77), "SpecFunctionExecute");

    f->SetAsString(u"V=5,N=nota");
    r.Check(Take(f->GetAsString()) == u"V=5,N=nota", "GetAsString");
    r.Check(Take(f->GetValueAsText()) == u"5", "GetValueAsText");
    f->SetValueAsText(u"6"); // the base takes nothing
    r.Check(Take(f->GetValueAsText()) == u"5", "SetValueAsText");
    r.Check(Take(f->GetNotes()) == u"nota", "GetNotes");
    f->SetNotes(u"inna");
    r.Check(Take(f->GetNotes()) == u"inna", "SetNotes");
    f->SetInputText(u"2+3");
    r.Check(Take(f->GetInputText()) == u"2+3", "GetInputText");
    r.Check(!f->IsAdder(), "IsAdder");
    f->SetInputText(u"=SUM(1;2)");
    r.Check(f->IsAdder(), "IsAdder with a sum");
    f->SetOutputText(u"pięć");
    r.Check(Take(f->GetOutputText()) == u"pięć", "GetOutputText");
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

constexpr uint16_t kNone = 99;

std::u16string Buf(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string();
}

} // namespace

FZ_MODULE_EXPORT TWideStr CheckPolaFormul(interfaces::IPolaFormul* pf) noexcept
{
    Report r;
    r.Check(pf->Version() == 8, "Version");
    r.Check(pf->Obliczanie() && !pf->GetCzyTest() && !pf->GetCzyTest0(), "Obliczanie");
    // Reading.
    r.Check(pf->GetKwota(10) == 12.5L && pf->GetKwota(kNone) == 0, "GetKwota");
    r.Check(pf->JestPole(10) && !pf->JestPole(kNone), "JestPole");
    r.Check(!pf->GetPuste(20) && pf->GetPuste(kNone), "GetPuste");
    r.Check(Take(pf->GetTekst(20)) == u"Ala" && Take(pf->GetTekst(kNone)).empty(), "GetTekst");
    char16_t buf[8] = {u'x', u'x', u'x', u'x'};
    r.Check(pf->GetTekstBuf(20, buf, 2) == buf && Buf(buf) == u"Al", "GetTekstBuf");
    r.Check(pf->GetTekstBuf(20, nullptr, 2) == nullptr, "GetTekstBuf without a buffer");
    r.Check(Take(pf->NrPolaTx(10)) == u"P.10" && Take(pf->NrPolaTx(kNone)) == u"99", "NrPolaTx");
    const uint16_t sum[] = {10, 11, kNone};
    r.Check(pf->Suma(sum, 2) == 19.75L, "Suma");
    r.Check(pf->IleWypelnionych(sum, 2) == 2, "IleWypelnionych");
    const uint16_t texts[] = {20, kNone, 20};
    r.Check(Take(pf->SumaTx(texts, 2)) == u"AlaAla", "SumaTx");
    r.Check(pf->GetData(50) == 45000 && pf->GetData(kNone) == 0, "GetData");
    r.Check(pf->GetData_Rok(50) == 2023 && pf->GetData_mies(50) == 3 && pf->GetData_dzien(50) == 15, "date parts");
    r.Check(pf->GetData_Skladnik(50, 4) == 0 && pf->GetData_Rok(kNone) == 0, "GetData_Skladnik");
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
    r.Check(pf->GetNumerPolaOstBledu() == 0, "GetNumerPolaOstBledu");
    r.Check(pf->SprWybory(sum, 2, 1, u"P.10"), "SprWybory");
    r.Check(Take(pf->GetBlad0()) == u"Wybrano za dużo możliwości: P.10 .", "SprWybory message");
    r.Check(!pf->SprWybory(sum, 2, 2, u"P.10"), "SprWybory within the limit");
    // Amount texts and rounding.
    int32_t code = -1;
    bool whole = false;
    r.Check(pf->TekstNaKwote(u"12,50", &code, &whole) == 12.5L && code == 0, "TekstNaKwote");
    r.Check(pf->CompExt(1, 2) < 0, "CompExt");
    // The extended operations: the same table, asked for as a module asks.
    interfaces::IPolaFormulEx* ex = pf->PolaFormulEx();
    r.Check(ex == pf, "PolaFormulEx");
    // The settings object and the objects kept in the document.
    IRObjectPolaFormul* settings = pf->GetRObject();
    r.Check(settings != nullptr, "GetRObject");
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
    r.Check(bySymbol && Take(bySymbol->GetAsString()).ends_with(u"Ala"), "GetFieldBySymbol");
    if (bySymbol)
        bySymbol->_Release();
    r.Check(ex->GetFieldBySymbol(u"70000") == nullptr, "GetFieldBySymbol out of range");
    // The window: the test's window answers 6 and records what is opened.
    r.Check(ex->MessageBox(u"Pytanie", u"Tytuł", 4) == 6, "MessageBox");
    ex->OpenWWW(u"file:///etc/passwd");
    ex->OpenWWW(u"https://www.podatki.gov.pl/");
    r.Check(ex->SaveFormuls(false, 0) == interfaces::sfr_Saved, "SaveFormuls");
    // Commands for the engine.
    pf->ObliczajPola(10, 11);
    ex->ZmianaKolPoruszania();
    ex->_Release();
    return r.Answer();
}

FZ_MODULE_EXPORT TWideStr CheckPolaFormulA(interfaces::IPolaFormulA* pf) noexcept
{
    Report r;
    r.Check(pf->GetKwota(10) == 12.5L, "GetKwota");
    r.Check(Short(pf->GetTekstA(20)) == "Ala", "GetTekstA");
    r.Check(Short(pf->NrPolaTxA(10)) == "P.10", "NrPolaTxA");
    char buf[8] = {'x', 'x', 'x', 'x'};
    r.Check(pf->GetTekstBufA(20, buf, 2) == buf && std::string(buf) == "Al", "GetTekstBufA");
    const std::string turtle = modulekit::Utf16ToCp1250(u"Żółw");
    const TShortString value = MakeShort(turtle.c_str());
    pf->SetTekstA(22, &value);
    r.Check(Short(pf->GetTekstA(22)) == turtle, "SetTekstA");
    const uint16_t texts[] = {20, 22};
    r.Check(Short(pf->SumaTxA(texts, 1)) == "Ala" + turtle, "SumaTxA");
    const TShortString error = MakeShort("drugi");
    pf->SetBlad1A(&error);
    r.Check(Short(pf->GetBlad1A()) == "drugi", "Blad1A");
    const uint16_t none[] = {99, 98};
    const TShortString tx = MakeShort("P.99");
    r.Check(pf->SprWyboryA(none, 1, 1, &tx), "SprWyboryA");
    r.Check(Short(pf->GetBlad0A()) == "Nie wybrano " + modulekit::Utf16ToCp1250(u"żadnej możliwości: P.99 ."),
            "SprWyboryA message");
    return r.Answer();
}

namespace {

interfaces::IPolaFormul* g_held = nullptr;

} // namespace

// Keeps the call-back object as a module keeps it between calls.
FZ_MODULE_EXPORT TWideStr HoldCallBack(interfaces::IPolaFormul* pf) noexcept
{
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
    if (!g_held)
        return r.Answer();
    r.Check(!g_held->JestPole(10), "JestPole");
    r.Check(g_held->GetKwota(10) == 0, "GetKwota");
    g_held->SetKwota(10, 5);
    r.Check(g_held->GetKwota(10) == 0, "SetKwota");
    interfaces::IPolaFormulEx* ex = g_held->PolaFormulEx();
    r.Check(ex->FieldCount() == 0, "FieldCount");
    r.Check(ex->GetField(0) == nullptr, "GetField");
    ex->_Release();
    g_held->_Release();
    g_held = nullptr;
    return r.Answer();
}

// Reads a field whose reading fails inside the program: the slot answers 0.
FZ_MODULE_EXPORT TWideStr ReadFailingField(interfaces::IPolaFormul* pf) noexcept
{
    Report r;
    r.Check(pf->GetKwota(13) == 0, "GetKwota");
    const uint16_t list[] = {10, 13};
    r.Check(pf->Suma(list, 1) == 0, "Suma");
    interfaces::IPolaFormulEx* ex = pf->PolaFormulEx();
    r.Check(ex->GetField(-1) == nullptr, "GetField");
    ex->_Release();
    return r.Answer();
}
