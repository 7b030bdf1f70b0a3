// The sample form module PDR-1 loaded through the module adapter: its catalogue
// answers, every page recorded through the drawing call-backs, its resources, and its
// calculation driven through the adapter's calculation entry points.

#include "../modulefixture.h"
#include "modules/drawing/pagerecorder.h"
#include "modules/graph/tecla3graph.h"
#include "modules/moduleresources.h"
#include "modules/moduleunit.h"
#include "modules/pageconv/pageconversion.h"
#include "modules/records/projectarr.h"
#include "modules/tecla3dll.h"
#include "tests/support/testkit.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace modules;
using namespace interfaces;
using namespace testsupport;

namespace {

// Name under which the fixture asks for the sample module; the form itself answers with the symbol
// PDR-1.
const QString kModule = QStringLiteral("PDR1.Q3M");
constexpr int kPages = 3;
// Fields are numbered 1 to 90 without gaps: 22 on page 1, 46 on page 2 and 22 on page 3. Loops
// over field numbers and the tab order check rely on that.
constexpr int kSampleFields = 90;

// Gives every test an adapter of its own on the sample module, already active, so pages recorded
// or converted by one test are not there in the next.
class SampleForm : public ModuleFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the adapter is made, and TearDown goes the
        // other way round: the adapter is released while the module environment still stands.
        ModuleFixture::SetUp();
        adapter = NewAdapter(SampleModule(kModule));
        adapter->SetActive(true);
    }
    void TearDown() override
    {
        adapter.Reset();
        ModuleFixture::TearDown();
    }

    // Records a page and returns its entries. Pages count from 1 for recording but from 0 in the
    // list, hence the subtraction. The list owns the result, and recording the same page again
    // replaces its contents, so take out what you need before that.
    TProjectArr* RecordedPage(int page)
    {
        RecordPage(*adapter, page);
        return adapter->GetProjectArrList()->GetProjectArr(page - 1);
    }

    platform::IntfPtr<TTecla3DLL> adapter;
};

// --- Catalogue ---------------------------------------------------------------------

TEST_F(SampleForm, AnswersTheCatalogueAsAWideModule)
{
    // The answers below come from the module's catalogue and need no recorded page.
    EXPECT_TRUE(adapter->ModeW());
    EXPECT_EQ(adapter->GetFormulSymbol(), u"PDR-1"_qs);
    EXPECT_EQ(adapter->GetFormulFamilySymbol(), u"PDR"_qs);
    EXPECT_EQ(adapter->GetFormulCaption(), u"PDR-1 Zeznanie roczne o dochodzie osoby fizycznej (wzór przykładowy)"_qs);
    EXPECT_EQ(adapter->PageCount(false), kPages);
    EXPECT_EQ(adapter->GetFormulVersion(), 1);
    EXPECT_EQ(adapter->ModuleVersion(), 2);
    EXPECT_EQ(adapter->GetFormulStopienKontroli(), 3);
    EXPECT_TRUE(adapter->CzyPustePolaPrzekreslone());
    EXPECT_TRUE(adapter->KontrolaUjemnychWartosci());
    EXPECT_EQ(adapter->ColorArr.size(), 4u);
    EXPECT_EQ(adapter->NazwaFontowDef, u"Arial CE"_qs);
    EXPECT_EQ(adapter->GetFormulDataWaznosciOd_short(), PackDate(2026, 1, 1));
    EXPECT_EQ(adapter->GetFormulDataWaznosciDo_short(), PackDate(2027, 12, 31));
    EXPECT_EQ(adapter->GetFormulGroups()->Text(), u"Podatki dochodowe\r\n"_qs);
    EXPECT_NE(adapter->GetProcObliczenia(), nullptr);
    EXPECT_NE(adapter->GetProcInfo(), nullptr);
    // The module offers calculation and information procedures but none for formatting, and the
    // adapter reports that as null.
    EXPECT_EQ(adapter->GetProcFormatowanie(), nullptr);
    // Its separators, as a Polish form gives them, reach the definition's header.
    EXPECT_EQ(adapter->GetSeparatorDec(), u',');
    EXPECT_EQ(adapter->GetSeparatorTh(), u' ');
    EXPECT_TRUE(adapter->GetUseSeparatorTh());
    // The header is split into lines because contains() on a list compares whole elements: the
    // separator has to stand quoted on a line of its own, not just somewhere in the text.
    const QStringList header = adapter->GetXML().split(u"\r\n"_qs);
    EXPECT_TRUE(header.contains(u"<DC>\",\"</DC>"_qs));
    EXPECT_TRUE(header.contains(u"<TC>\" \"</TC>"_qs));
}

// --- Recorded pages ----------------------------------------------------------------

// Field numbers of a page's data-field and frame records.
std::set<int> FieldNumbers(const TProjectArr& page)
{
    // A set, because a field drawn as several frames repeats its number in each: field 5 has
    // frames 1 and 2 but counts once. The table behind a header is untyped, so the entry's kind
    // decides which record type it is read as; a wrong pairing would misread the memory. Other
    // kinds of entry are passed over.
    std::set<int> numbers;
    for (int i = 0; i < page.Count(); ++i) {
        const TRProjectArr* entry = page.Items(i);
        if (entry->IdType == pat_Pola) {
            const auto* header = static_cast<const TRInfoHdrPola*>(entry->InfoHdr);
            for (int k = 0; k < header->ile; ++k)
                numbers.insert(static_cast<const tRekTekstowWPolach*>(header->tab)[k].nrp);
        } else if (entry->IdType == pat_Ramki) {
            const auto* header = static_cast<const TRInfoHdrRamki*>(entry->InfoHdr);
            for (int k = 0; k < header->ile; ++k)
                numbers.insert(static_cast<const tRekProstokatow*>(header->tab)[k].nrp);
        }
    }
    return numbers;
}

// Three checks together prove the numbering complete: 90 different numbers, the smallest 1 and the
// largest 90 leave no room for a gap. The insert fails when an earlier page already had the
// number. A repeat within one page goes unnoticed here, since FieldNumbers has merged it.
TEST_F(SampleForm, RecordsEveryFieldOnceAcrossItsPages)
{
    std::set<int> all;
    std::map<int, size_t> perPage;
    for (int page = 1; page <= kPages; ++page) {
        const std::set<int> numbers = FieldNumbers(*RecordedPage(page));
        perPage[page] = numbers.size();
        for (int nr : numbers)
            EXPECT_TRUE(all.insert(nr).second) << "field " << nr << " on two pages";
    }
    EXPECT_EQ(all.size(), size_t(kSampleFields));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kSampleFields);
    EXPECT_EQ(perPage[1], 22u);
    EXPECT_EQ(perPage[2], 46u);
    EXPECT_EQ(perPage[3], 22u);
}

TEST_F(SampleForm, DrawsEachPageWithTheKindsOfARealForm)
{
    // The sets are compared whole, so an unexpected kind fails as much as an absent one. Only page
    // 1 has a picture and only page 2 has lines; page 2 has no frames because the four fields made
    // of boxes are on pages 1 and 3.
    const std::map<int, std::set<TProjectArrTypeId>> expected = {
        {1, {pat_TypyPol, pat_Obszary, pat_Rectangle, pat_Rysunki, pat_Teksty, pat_OpisyPol, pat_Pola, pat_Ramki}},
        {2, {pat_TypyPol, pat_Obszary, pat_Kreski, pat_Rectangle, pat_Teksty, pat_OpisyPol, pat_Pola}},
        {3, {pat_TypyPol, pat_Obszary, pat_Rectangle, pat_Teksty, pat_OpisyPol, pat_Pola, pat_Ramki}},
    };
    for (const auto& [page, kinds] : expected) {
        SCOPED_TRACE(page);
        const TProjectArr* arr = RecordedPage(page);
        std::set<TProjectArrTypeId> seen;
        for (int i = 0; i < arr->Count(); ++i) {
            const TRProjectArr* entry = arr->Items(i);
            seen.insert(entry->IdType);
            // These three kinds of text entry must name a font; for the other kinds nothing is
            // asked.
            if (entry->IdType == pat_Teksty || entry->IdType == pat_OpisyPol || entry->IdType == pat_Pola) {
                EXPECT_EQ(QString::fromUtf16(entry->FontName), u"Arial CE"_qs);
            }
        }
        EXPECT_EQ(seen, kinds);
        // The field types come first: the program reads them before any field.
        EXPECT_EQ(arr->Items(0)->IdType, pat_TypyPol);
    }
}

// The data-field record of a field number, and its header.
const tRekTekstowWPolach* FindField(const TProjectArr& page, int nr, const TRInfoHdrPola** header = nullptr)
{
    // Walks the data-field entries and, within each, its records, and returns the first with the
    // number, or null when the page has none. The header is written only on a match, so callers
    // start it at null. Both results point into the page and last only until it is recorded again
    // or cleared.
    for (int i = 0; i < page.Count(); ++i) {
        const TRProjectArr* entry = page.Items(i);
        if (entry->IdType != pat_Pola)
            continue;
        const auto* h = static_cast<const TRInfoHdrPola*>(entry->InfoHdr);
        for (int k = 0; k < h->ile; ++k) {
            const auto* record = static_cast<const tRekTekstowWPolach*>(h->tab) + k;
            if (record->nrp == nr) {
                if (header)
                    *header = h;
                return record;
            }
        }
    }
    return nullptr;
}

TEST_F(SampleForm, CombFieldsCarryTheirCells)
{
    struct TCase
    {
        int page, nr, cells;
    };
    // Each row gives page, field and number of cells. A comb field is one record in an entry of
    // its own, and its width divided by the cells must come to 45: field 1 with 11 cells is 495
    // wide, field 3 with 4 cells 180.
    const TCase cases[] = {{1, 1, 11}, {1, 2, 10}, {1, 3, 4}, {1, 20, 11}, {3, 70, 11}, {3, 78, 10}, {3, 83, 26}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.nr);
        const TRInfoHdrPola* header = nullptr;
        const tRekTekstowWPolach* record = FindField(*RecordedPage(c.page), c.nr, &header);
        ASSERT_NE(record, nullptr);
        // A comb entry has rowno and grKratki at 1; the plain fields of the next test have 0 and
        // -1 in the same places.
        EXPECT_EQ(+header->rowno, 1);
        EXPECT_EQ(+header->grKratki, 1);
        EXPECT_EQ(+header->ile, 1);
        // The module reports a current record layout, so the cell count survives.
        EXPECT_EQ(+record->maxZn, c.cells);
        EXPECT_EQ((record->xp - record->xl) / c.cells, 45);
    }
}

TEST_F(SampleForm, PlainFieldsAlignByTheirType)
{
    struct TCase
    {
        int page, nr, wyr, maxLin;
    };
    // text left, amount and percent right, date centred; the remarks have four lines.
    const TCase cases[] = {{1, 6, 0, 1}, {2, 55, 1, 1}, {2, 64, 1, 1}, {1, 8, 2, 1}, {3, 88, 0, 4}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.nr);
        const TRInfoHdrPola* header = nullptr;
        const tRekTekstowWPolach* record = FindField(*RecordedPage(c.page), c.nr, &header);
        ASSERT_NE(record, nullptr);
        // wyr holds the alignment: 0 left, 1 right, 2 centred. It sits in the header, so fields
        // that share an entry share their alignment as well.
        EXPECT_EQ(+header->wyr, c.wyr);
        EXPECT_EQ(+header->rowno, 0);
        EXPECT_EQ(+header->grKratki, -1);
        EXPECT_EQ(+header->wys, 40);
        EXPECT_EQ(+record->maxLin, c.maxLin);
        EXPECT_LT(+record->xl, +record->xp);
    }
}

TEST_F(SampleForm, ReportsTheFieldTypes)
{
    // Types are gathered over all pages before anything is compared, because a case may name a
    // field of any page. Emplace refuses a number it already has, so a type reported twice fails,
    // even when the two reports come from different pages.
    std::map<int, tRTypowPol> types;
    for (int page = 1; page <= kPages; ++page) {
        const TProjectArr* arr = RecordedPage(page);
        for (int i = 0; i < arr->Count(); ++i) {
            if (arr->Items(i)->IdType != pat_TypyPol)
                continue;
            const auto* header = static_cast<const TRInfoHdrTypyPol*>(arr->Items(i)->InfoHdr);
            for (int k = 0; k < header->ile; ++k) {
                // The map stores a copy of the record, which makes it independent of the page's
                // memory.
                const tRTypowPol& type = static_cast<const tRTypowPol*>(header->tab)[k];
                EXPECT_TRUE(types.emplace(type.nrPola, type).second) << type.nrPola;
            }
        }
    }
    struct TCase
    {
        int nr;
        tTypPola typ;
        long double zaokr;
        int dokl;
        tSkladnikiDaty skladDaty;
    };
    // A date's parts are a bit set, one bit per part at the position of its enum value. Shifts
    // bind tighter than the bitwise or, so the expression needs no brackets.
    const tSkladnikiDaty fullDate = 1 << rok | 1 << mies | 1 << dzien;
    // For amounts zaokr is the rounding step and dokl the number of decimals: 0.01 goes with 2,
    // and whole amounts such as fields 62 and 66 have step 1 with 0. Texts, the choice field 5 and
    // dates have neither, and only dates fill skladDaty.
    const TCase cases[] = {
        {1, tp_tekst, 0, 0, 0},       {3, tp_tekst, 0, 0, 0},        {5, tp_przel, 0, 0, 0},
        {8, tp_data, 0, 0, fullDate}, {25, tp_kwota, 0.01L, 2, 0},   {55, tp_kwota, 0.01L, 2, 0},
        {62, tp_kwota, 1, 0, 0},      {64, tp_procent, 0.01L, 2, 0}, {66, tp_kwota, 1, 0, 0},
        {71, tp_numer, 1, 0, 0},      {86, tp_data, 0, 0, fullDate}, {90, tp_tekst, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.nr);
        ASSERT_EQ(types.count(c.nr), 1u);
        const tRTypowPol& type = types[c.nr];
        EXPECT_EQ(tTypPola(type.typ), +c.typ);
        EXPECT_EQ(+type.zaokr, +c.zaokr);
        EXPECT_EQ(+type.dokl, c.dokl);
        EXPECT_EQ(+type.skladDaty, +c.skladDaty);
        EXPECT_EQ(+type.obcGr, 0);
    }
    // Every field has its type.
    EXPECT_EQ(types.size(), size_t(kSampleFields));
}

TEST_F(SampleForm, BitFieldsAreFramesOfOneNumber)
{
    struct TCase
    {
        int page, nr;
        std::vector<int> frames;
        int typ;
    };
    // Each row lists page, field, the frame numbers in the order they are recorded, and the
    // frame's typ. Field 81 is the single box and the only one here with typ 1; the others are
    // pairs with typ 0.
    const TCase cases[] = {{1, 5, {1, 2}, 0}, {1, 19, {1, 2}, 0}, {3, 81, {1}, 1}, {3, 82, {1, 2}, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.nr);
        const TProjectArr* page = RecordedPage(c.page);
        std::vector<int> frames;
        for (int i = 0; i < page->Count(); ++i) {
            if (page->Items(i)->IdType != pat_Ramki)
                continue;
            const auto* header = static_cast<const TRInfoHdrRamki*>(page->Items(i)->InfoHdr);
            // The size is checked for each frame entry of the page, not only for those with the
            // field looked for.
            EXPECT_EQ(+header->szer, 40);
            EXPECT_EQ(+header->wys, 40);
            for (int k = 0; k < header->ile; ++k) {
                const tRekProstokatow& frame = static_cast<const tRekProstokatow*>(header->tab)[k];
                if (frame.nrp == c.nr) {
                    frames.push_back(frame.nrRamki);
                    EXPECT_EQ(+frame.typ, +c.typ);
                }
            }
        }
        // Comparing vectors checks order and repeats too: a frame recorded twice would give 1, 1,
        // 2 and fail.
        EXPECT_EQ(frames, c.frames);
        // A frame's text number is field, dot, frame, so frame 2 of field 19 reads "19.2".
        for (int frame : c.frames)
            EXPECT_EQ(adapter->DajTekstowyNumerPola(uint16_t(c.nr), uint16_t(frame)),
                      QString::number(c.nr) + u'.' + QString::number(frame));
    }
}

TEST_F(SampleForm, ReportsNumbersSymbolsAndDescriptions)
{
    // The recorded entries are not looked at here; the pages are run for what they leave in the
    // adapter, which the queries below then read.
    for (int page = 1; page <= kPages; ++page)
        RecordPage(*adapter, page);
    // Frame 0 asks for the field as a whole, and the answer then has no part after a dot.
    EXPECT_EQ(adapter->DajTekstowyNumerPola(1, 0), u"1"_qs);
    EXPECT_EQ(adapter->DajTekstowyNumerPola(90, 0), u"90"_qs);
    EXPECT_EQ(adapter->DajOpisPola(1, 0), u"1. Identyfikator podatkowy PESEL"_qs);
    // Field 25 has no words of its own, so its description is just the number with its dot.
    EXPECT_EQ(adapter->DajOpisPola(25, 0), u"25."_qs);
    EXPECT_EQ(adapter->DajOpisPola(63, 0).left(30), u"63. Podatek według skali (przy"_qs);

    // Some fields have a symbol in words, others one built from the number, such as P_55 for field
    // 55.
    EXPECT_EQ(adapter->FListaSymboliPol.Values(u"1"_qs), u"PESEL"_qs);
    EXPECT_EQ(adapter->FListaSymboliPol.Values(u"2"_qs), u"NIP"_qs);
    EXPECT_EQ(adapter->FListaSymboliPol.Values(u"55"_qs), u"P_55"_qs);
    const QStringList sections = {u"Naglowek"_qs, u"Podmiot1"_qs, u"PozycjeSzczegolowe"_qs, u"Zalaczniki"_qs};
    for (const QString& section : sections)
        EXPECT_GE(adapter->FListaSekcjiFormularza.IndexOf(section), 0) << section.toStdString();
}

TEST_F(SampleForm, DrawsItsLogoAndTitleFromResources)
{
    const TProjectArr* page = RecordedPage(1);
    bool logo = false;
    // Collects the resource numbers of texts that carry no string of their own: a null tx means
    // the text is to be looked up by nrRes. Texts with a pointer are drawn as given and are left
    // out.
    std::set<int> resourceTexts;
    for (int i = 0; i < page->Count(); ++i) {
        const TRProjectArr* entry = page->Items(i);
        if (entry->IdType == pat_Rysunki) {
            const auto* header = static_cast<const TRInfoHdrRysunki*>(entry->InfoHdr);
            ASSERT_EQ(+header->ile, 1);
            const auto& picture = *static_cast<const tRekRysunkow*>(header->tab);
            // The picture's name is an untyped pointer to UTF-16 text, hence the cast before it
            // can be read.
            EXPECT_EQ(QString::fromUtf16(static_cast<const char16_t*>(picture.nazwa)), u"logo.svg"_qs);
            EXPECT_EQ(+header->tlo, 0);
            logo = true;
        }
        if (entry->IdType == pat_Teksty) {
            const auto* header = static_cast<const TRInfoHdrTeksty*>(entry->InfoHdr);
            for (int k = 0; k < header->ile; ++k) {
                const tRekTekstow& text = static_cast<const tRekTekstow*>(header->tab)[k];
                if (!text.tx)
                    resourceTexts.insert(text.nrRes);
            }
        }
    }
    EXPECT_TRUE(logo);
    EXPECT_EQ(resourceTexts, (std::set<int>{1, 2}));

    // The picture's SVG form is the module's resource "logo_svg"; the texts are its strings.
    const auto handle = reinterpret_cast<core::TModuleHandle>(adapter->LibHandle());
    // The resource name has an underscore where the picture's name has its dot. The call further
    // down takes the picture's own name and still has to find the same data.
    EXPECT_TRUE(ModuleResourceProvider().ResourceExists(handle, u"logo_svg"_qs));
    QByteArray svg;
    ASSERT_EQ(GetModuleResourceBytes(u"PDR-1"_qs, u"logo.svg"_qs, svg), 1);
    EXPECT_TRUE(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\""));
    QString title;
    // String 1 is one of the two numbers collected above, which ties the drawn text to the
    // module's string table.
    ASSERT_TRUE(LoadModuleString(handle, 1, title));
    EXPECT_EQ(title, u"ZEZNANIE ROCZNE O DOCHODZIE OSOBY FIZYCZNEJ"_qs);
}

TEST_F(SampleForm, RecordingAPageAgainGivesTheSameRecords)
{
    // The count is taken as a number and not kept as a pointer, because the second recording
    // writes into the same page. If recording added to the old entries instead of replacing them,
    // the second count would be twice the first.
    const int first = RecordedPage(2)->Count();
    EXPECT_EQ(RecordedPage(2)->Count(), first);
    EXPECT_EQ(FieldNumbers(*RecordedPage(2)).size(), 46u);
}

TEST_F(SampleForm, PicturesRequiredNameTheLogo)
{
    EXPECT_EQ(adapter->GetWMFFilesRequired().trimmed(), u"logo.svg"_qs);
}

// --- Calculation ---------------------------------------------------------------------

// A document of the form as the engine holds one: amounts, numbers, switch choices
// and texts by field number; a result goes to the field being calculated.
class TTaxDocument : public TFakePolaFormul
{
public:
    // Not owned. The document asks this adapter for its procedures, so it has to be set before any
    // calculation and the adapter must outlive the calls.
    TTecla3DLL* adapter = nullptr;
    std::map<uint16_t, long double> amounts;
    std::map<uint16_t, int32_t> numbers;
    std::map<uint16_t, std::set<uint8_t>> choices;
    std::map<uint16_t, std::u16string> texts;
    // The result setters receive a value but no field number, so this decides where a result or an
    // error lands. It has to be set before each call that calculates a field.
    uint16_t current = 0;

    // Fetched from the adapter on first use and then kept in the inherited member; the information
    // procedure below works the same way.
    void* GetProcObliczenia() noexcept override
    {
        if (!ProcObliczenia)
            ProcObliczenia = adapter->GetProcObliczenia();
        return ProcObliczenia;
    }
    void* GetProcInfo() noexcept override
    {
        if (!ProcInfo)
            ProcInfo = adapter->GetProcInfo();
        return ProcInfo;
    }
    // A field without an amount counts as 0, so sums need no special case for empty fields.
    long double GetKwota(uint16_t nr) noexcept override
    {
        const auto it = amounts.find(nr);
        return it == amounts.end() ? 0 : it->second;
    }
    int32_t GetNumer(uint16_t nr) noexcept override
    {
        const auto it = numbers.find(nr);
        return it == numbers.end() ? 0 : it->second;
    }
    // Empty means absent from all four maps, not zero: a calculated result of 0 is stored in
    // amounts and makes the field filled from then on. An empty string entered in texts counts as
    // filled too.
    bool GetPuste(uint16_t nr) noexcept override
    {
        return !amounts.count(nr) && !numbers.count(nr) && !choices.count(nr) && !texts.count(nr);
    }
    // Null for a field without text, otherwise a newly allocated string on each call, of which the
    // document keeps no pointer.
    TWideStr GetTekst(uint16_t nr) noexcept override
    {
        const auto it = texts.find(nr);
        return it == texts.end() ? nullptr : FzWideStrAlloc(it->second.c_str(), int32_t(it->second.size()));
    }
    // The second argument is the last valid index, not a count, so the loop includes it: three
    // fields come with 2, and an empty list with -1 gives 0.
    long double Suma(const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        long double sum = 0;
        for (int32_t i = 0; i <= polaHigh; ++i)
            sum += GetKwota(pola[i]);
        return sum;
    }
    // True as soon as one of the listed choices is set in the field. A 0 in the list is skipped
    // and never matches, and wyboryHigh is again the last index.
    bool Tak(uint16_t nr, const uint8_t* wybory, int32_t wyboryHigh) noexcept override
    {
        const auto it = choices.find(nr);
        if (it == choices.end())
            return false;
        for (int32_t i = 0; i <= wyboryHigh; ++i)
            if (wybory[i] != 0 && it->second.count(wybory[i]))
                return true;
        return false;
    }
    void SetWynikKwota(long double value) noexcept override { amounts[current] = value; }
    // Percentages share the map of amounts, so a test reads field 64 back through GetKwota like
    // any other result.
    void SetWynikProcent(long double value) noexcept override { amounts[current] = value; }
    bool testing = false;
    std::vector<std::pair<uint16_t, std::u16string>> errors;
    bool GetCzyTest() noexcept override { return testing; }
    // Errors pile up in call order, each with the field current at that moment; nothing here
    // empties the list.
    void SetBlad1(const char16_t* value) noexcept override { errors.emplace_back(current, value); }
};

class SampleFormCalculation : public SampleForm
{
protected:
    // Makes an empty document tied to the fixture's adapter. Results are written back among the
    // inputs, so every case needs a document of its own.
    platform::IntfPtr<TTaxDocument> Document()
    {
        platform::IntfPtr<TTaxDocument> document(core::New<TTaxDocument>());
        document->adapter = adapter.Get();
        return document;
    }

    // A calculation run as the engine makes one: field 0, then the module's queue.
    void Calculate(TTaxDocument& document)
    {
        // Filled in by the adapter and not used here, as the order comes from the queue. A failed
        // ASSERT leaves only this function: the calling test goes on and compares whatever has
        // been stored by then.
        uint16_t next = 0;
        ASSERT_TRUE(adapter->ObliczPole(&document, 0, 0, next));
        const QStringList queue = adapter->GetFieldCalcQueue(&document).split(u"\r\n"_qs, Qt::SkipEmptyParts);
        ASSERT_FALSE(queue.isEmpty());
        for (const QString& line : queue) {
            FZ_ROW(line);
            // Has to precede the call, otherwise the result would overwrite the field calculated
            // before.
            document.current = uint16_t(line.toUInt());
            ASSERT_TRUE(adapter->ObliczPole(&document, document.current, 0, next));
        }
    }
};

// Turns an amount into whole hundredths so that results compare exactly, without the noise of
// floating point: 1384.80 becomes 138480. Halves round away from zero.
int64_t Grosze(long double amount)
{
    return int64_t(std::llroundl(amount * 100));
}

TEST_F(SampleFormCalculation, QueueListsTheCalculatedFieldsInDependencyOrder)
{
    auto document = Document();
    const QStringList queue = adapter->GetFieldCalcQueue(document.Get()).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    // The calculated fields, then the identifiers the module checks when testing.
    EXPECT_EQ(queue.size(), 12 + 5 + 9 + 5);
    // Position 26 is the border: 12 + 5 + 9 = 26 calculated fields stand before it and the five
    // checked identifiers after it. A new calculated field moves this border and the figures below
    // with it.
    EXPECT_EQ(queue.first(), u"25"_qs);
    EXPECT_EQ(queue.mid(26), (QStringList{u"1"_qs, u"2"_qs, u"70"_qs, u"73"_qs, u"76"_qs}));
    // Each pair is a value and a field that needs it: the tax in 63 is taken from the base in 62,
    // and 66 has the relief in 65 already taken off. A swap would calculate with an old or empty
    // value.
    EXPECT_LT(queue.indexOf(u"57"_qs), queue.indexOf(u"67"_qs));
    EXPECT_LT(queue.indexOf(u"62"_qs), queue.indexOf(u"63"_qs));
    EXPECT_LT(queue.indexOf(u"65"_qs), queue.indexOf(u"66"_qs));
    EXPECT_LT(queue.indexOf(u"66"_qs), queue.indexOf(u"79"_qs));
    // The tab order holds every field that is not calculated, the checked identifiers too.
    const QStringList tabs = adapter->GetFieldTabsQueue(document.Get()).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    // 90 fields less the 26 calculated ones leave 64 in the tab order. The identifiers appear in
    // both lists, which is why the loop expects a match only from index 26 on.
    EXPECT_EQ(tabs.size() + 26, kSampleFields);
    for (int i = 0; i < queue.size(); ++i)
        EXPECT_EQ(tabs.contains(queue[i]), i >= 26) << queue[i].toStdString();
}

// One run of the calculation: the inputs by field number in the four maps of the document, then
// the results to compare. The cases fill it by position, so the order of the members matters.
struct TCalcCase
{
    const char* name;
    std::map<uint16_t, long double> amounts;
    std::map<uint16_t, int32_t> numbers;
    std::map<uint16_t, std::set<uint8_t>> choices;
    std::map<uint16_t, std::u16string> texts;
    std::map<uint16_t, long double> expected;
};

// First case: 100000 less costs of 3000 gives 97000 in field 62. The tax of 8040 is 8.29 per cent
// of that, and with 9000 already paid, 960 comes back in field 68 while 67 stays 0.
TEST_F(SampleFormCalculation, CalculatesIncomeDeductionsAndTax)
{
    // The figures fit 12% less 3600 up to 120000 and 32% on the rest: 200000 gives 10800 + 25600 =
    // 36400. Joint taxation takes 100000 twice, 2 × 8400 = 16800. Capped deductions add up as 5000
    // + 760 + 2700 = 8460. A loss of 500 in one source leaves the 4000 of the other whole. In the
    // last but one case 1.5% of 8040 is 120.60.
    const TCalcCase cases[] = {
        {"first bracket with an overpayment",
         {{23, 100000}, {24, 3000}, {27, 9000}},
         {},
         {},
         {},
         {{25, 97000},
          {26, 0},
          {53, 100000},
          {54, 3000},
          {55, 97000},
          {56, 0},
          {57, 9000},
          {61, 0},
          {62, 97000},
          {63, 8040},
          {64, 8.29L},
          {65, 0},
          {66, 8040},
          {67, 0},
          {68, 960},
          {79, 0}}},
        {"second bracket", {{23, 200000}}, {}, {}, {}, {{62, 200000}, {63, 36400}, {66, 36400}, {67, 36400}, {68, 0}}},
        {"joint taxation halves the base", {{23, 200000}}, {}, {{19, {2}}}, {}, {{63, 16800}, {66, 16800}}},
        {"individual choice keeps the scale", {{23, 200000}}, {}, {{19, {1}}}, {}, {{63, 36400}}},
        {"costs above revenue make a loss",
         {{28, 1000}, {29, 1500}, {33, 5000}, {34, 1000}},
         {},
         {},
         {},
         {{30, 0}, {31, 500}, {35, 4000}, {36, 0}, {55, 4000}, {56, 500}, {62, 4000}, {63, 0}, {66, 0}}},
        {"deductions are capped",
         {{23, 50000}, {58, 5000}, {59, 1000}, {60, 10000}},
         {},
         {},
         {},
         // internet 760; donations 6% of 45 000 = 2 700
         {{61, 8460}, {62, 41540}, {63, 1384.80L}, {66, 1385}}},
        {"deductions never exceed the income", {{23, 1000}, {58, 5000}}, {}, {}, {}, {{61, 1000}, {62, 0}, {64, 0}}},
        {"the base rounds to full zloty half up", {{23, 50000.49L}}, {}, {}, {}, {{62, 50000}, {63, 2400}}},
        {"the base rounds up from fifty groszy",
         {{23, 50000.50L}},
         {},
         {},
         {},
         {{62, 50001}, {63, 2400.12L}, {66, 2400}}},
        {"child relief up to the tax",
         {{23, 60000}},
         {{71, 12}, {74, 12}, {77, 15}},
         {},
         {},
         // 3 600 tax; 12 + 12 + 12 months (a count above 12 counts as 12) × 92,67 = 3 336,12
         {{63, 3600}, {65, 3336.12L}, {66, 264}}},
        {"child relief is capped by the tax",
         {{23, 40000}},
         {{71, 12}, {74, 12}},
         {},
         {},
         {{63, 1200}, {65, 1200}, {66, 0}}},
        {"one and a half per cent to a named organisation",
         {{23, 100000}, {24, 3000}},
         {},
         {},
         {{78, u"0000012345"}},
         {{66, 8040}, {79, 120.60L}}},
        {"the threshold itself is the first bracket", {{23, 120000}}, {}, {}, {}, {{63, 10800}}},
    };
    for (const TCalcCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = Document();
        // The inputs are copied, so the results written into the document leave the table of cases
        // as it was.
        document->amounts = c.amounts;
        document->numbers = c.numbers;
        document->choices = c.choices;
        document->texts = c.texts;
        Calculate(*document);
        // Only the fields a case names are compared; others may hold results that nobody looks at.
        for (const auto& [nr, value] : c.expected)
            EXPECT_EQ(Grosze(document->GetKwota(nr)), Grosze(value)) << "field " << nr;
    }
}

// A PESEL weights its first ten digits 1, 3, 7, 9 in turn, and the last digit fills the sum up to
// a multiple of ten: the first row sums to 106, so it must end in 4. A NIP takes the sum of nine
// weighted digits modulo 11: the first NIP row gives 162, which leaves 8, its last digit. A number
// too short or written with hyphens is an error, an empty text is not.
TEST_F(SampleFormCalculation, TestingChecksTheCheckDigitsOfPeselAndNip)
{
    const struct
    {
        uint16_t nr;
        const char16_t* text;
        const char16_t* error; // none when null
    } cases[] = {
        {1, u"85031512344", nullptr},
        {1, u"85031512345", u"Niepoprawny numer PESEL"},
        {1, u"8503151234", u"Niepoprawny numer PESEL"},
        {1, u"", nullptr},
        {2, u"5261040828", nullptr},
        {2, u"5261040827", u"Niepoprawny numer NIP"},
        {2, u"526-104-08-28", u"Niepoprawny numer NIP"},
        // Its weighted sum leaves 10: never a valid check digit.
        {2, u"1234567890", u"Niepoprawny numer NIP"},
        {73, u"15281012347", nullptr},
        {73, u"15281012345", u"Niepoprawny numer PESEL"},
    };
    for (const auto& c : cases) {
        FZ_ROW(QString::fromUtf16(c.text));
        auto document = Document();
        document->texts = {{c.nr, c.text}};
        uint16_t next = 0;
        // Set once for the whole row: an error must be recorded under the field being checked.
        document->current = c.nr;
        // Calculating leaves identifiers alone; testing checks them.
        ASSERT_TRUE(adapter->ObliczPole(document.Get(), 0, 0, next));
        ASSERT_TRUE(adapter->ObliczPole(document.Get(), c.nr, 0, next));
        EXPECT_TRUE(document->errors.empty());
        // The same document and the same call as just before; only this flag differs, so an error
        // that appears now comes from testing mode.
        document->testing = true;
        ASSERT_TRUE(adapter->ObliczPole(document.Get(), c.nr, 0, next));
        if (c.error)
            EXPECT_EQ(document->errors, (decltype(document->errors){{c.nr, c.error}}));
        else
            EXPECT_TRUE(document->errors.empty());
    }
}

TEST_F(SampleFormCalculation, ProposesTheTaxpayerAsDescription)
{
    auto document = Document();
    // Fields 6 and 7 are joined by a space, and field 3 follows after a comma. With none of them
    // filled, the next check expects an empty string and no stray comma.
    document->texts = {{6, u"Kowalska"}, {7, u"Anna"}, {3, u"2026"}};
    EXPECT_EQ(adapter->ProponowanyOpis(document.Get()), u"Kowalska Anna, 2026"_qs);
    // The temporary document lives until the end of the whole statement, so the pointer stays
    // valid during the call.
    EXPECT_EQ(adapter->ProponowanyOpis(Document().Get()), QString());
}

TEST_F(SampleFormCalculation, RefreshingGlobalsAndStartingARunAreHarmless)
{
    auto document = Document();
    // Start comes before the calculation and stop after it, as a run in the program would have
    // them; the result must be the same as without them. The 100000 below is 1000 in hundredths.
    adapter->StartObliczenia(document.Get());
    document->amounts = {{23, 1000}};
    Calculate(*document);
    adapter->StopObliczenia(document.Get());
    EXPECT_EQ(Grosze(document->GetKwota(25)), 100000);
}

// --- Page conversion -------------------------------------------------------------------

TEST_F(SampleForm, ConvertsEveryPageWithoutMessages)
{
    QStringList texts;
    for (int page = 1; page <= kPages; ++page)
        texts.append(PageToXML(*adapter, page, false));
    // Messages are read once all pages are converted. The list may be null, which means there is
    // nothing to report; otherwise each entry becomes a failure with its text, so all of them show
    // up in one run.
    if (const platform::TStringList* errors = adapter->GetErrors())
        for (int i = 0; i < errors->Count(); ++i)
            ADD_FAILURE() << errors->Strings(i).toStdString();
    // All four layers have to be on each page, not just somewhere in the form.
    for (const QString& text : texts)
        for (const QString& layer : {u"\"Tło\""_qs, u"\"Rysunek\""_qs, u"\"Opisy pól\""_qs, u"\"Dane\""_qs})
            EXPECT_TRUE(text.contains(layer)) << layer.toStdString();
    // Every field that is not a row of boxes becomes a data-field definition.
    const std::set<int> bits = {5, 19, 81, 82};
    // The lookup works on what the conversions above have left in the adapter. The four skipped
    // fields are rows of boxes, which become sets of bits instead.
    for (int nr = 1; nr <= kSampleFields; ++nr) {
        if (!bits.count(nr)) {
            EXPECT_NE(adapter->DataFieldByNrPola(nr), nullptr) << nr;
        }
    }
}

TEST_F(SampleForm, MultiLineTextFieldsCarryTheirLineCount)
{
    // The notes field (88) has four lines; a text field has no MaxLines of its own.
    QString text;
    // All pages are converted before the lookup, since field 88 is on the last page and exists in
    // the adapter only after that page has been through.
    for (int page = 1; page <= kPages; ++page)
        text += PageToXML(*adapter, page, false);
    auto* notes = dynamic_cast<TTecla3DataField*>(adapter->DataFieldByNrPola(88));
    ASSERT_NE(notes, nullptr);
    ASSERT_FALSE(notes->IDElements.empty());
    // The label is the last element added for a field, after its cross-out marks, so the back of
    // the list is its identifier.
    const int label = notes->IDElements.back();
    // Excluding line ends keeps the match within the one line of this label; otherwise it could
    // run on to the closing tag of another.
    const QRegularExpression line(QStringLiteral("<ML ID=\"%1\">[^\r\n]*</ML>").arg(label));
    // Without a match this is empty. The first check then fails, while the second on its own would
    // pass.
    const QString written = line.match(text).captured();
    EXPECT_TRUE(written.contains(u"<LC>4</LC>"_qs)) << written.toStdString();
    EXPECT_FALSE(written.contains(u"<MXL>"_qs)) << written.toStdString();
}

TEST_F(SampleForm, PagesCarryBitFieldsAndCrossOutMarks)
{
    QString text;
    for (int page = 1; page <= kPages; ++page)
        text += PageToXML(*adapter, page, false);
    // Split into lines because the counts below are counts of lines: each Draw or rectangle stands
    // on one of its own.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    // Every frame is a bit of its field's bit-set field, with its tick and clearing
    // Draws and the rectangle the user clicks.
    std::map<QString, QStringList> sets;
    // Counts the ordinary fields that have drawn elements, to be set against the number of
    // cross-out marks at the end.
    int labelled = 0;
    for (int i = 0; i < adapter->DataFieldCount(); ++i) {
        auto* field = dynamic_cast<TTecla3DataField*>(adapter->GetDataFieldItems(i));
        ASSERT_NE(field, nullptr);
        if (auto* bits = dynamic_cast<TTecla3BitsDataField*>(field)) {
            // The bits come in the order of their frames. Their symbols use an underscore and the
            // displayed form a dot, as in 19_1 and 19.1, and the three elements are the tick, the
            // clearing Draw and the rectangle to click.
            for (const TTecla3DataField* bit : bits->FDataFields) {
                sets[bits->Symbol].push_back(bit->Symbol);
                EXPECT_EQ(bit->DisplaySymbol, QString(bit->Symbol).replace(u'_', u'.'));
                EXPECT_EQ(bit->IDElements.size(), 3u);
            }
        } else if (field->FieldType != ft_boolean && !field->IDElements.empty()) {
            // Four marks over a field of one line, three over a taller one, then the label.
            ++labelled;
            EXPECT_EQ(field->IDElements.size(), field->MaxLines >= 2 ? 4u : 5u) << field->Symbol.toStdString();
        }
    }
    // Keys sort as text, so "19" comes before "5". The lists have 2 + 2 + 1 + 2 = 7 bits, the
    // figure expected of the three counts below.
    EXPECT_EQ(sets,
              (std::map<QString, QStringList>{{u"19"_qs, {u"19_1"_qs, u"19_2"_qs}},
                                              {u"5"_qs, {u"5_1"_qs, u"5_2"_qs}},
                                              {u"81"_qs, {u"81_1"_qs}},
                                              {u"82"_qs, {u"82_1"_qs, u"82_2"_qs}}}));
    EXPECT_EQ(lines.filter(u"<VF>\"1\"</VF></DRAW>"_qs).size(), 7);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^<DRAW ID=\"\\d+\"><E>0</E>.*</RC></DRAW>$"))).size(), 7);
    EXPECT_EQ(lines.filter(u"<FRC"_qs).size(), 7);
    // Guards the comparison in the next line, which two zeros would satisfy as well.
    EXPECT_GT(labelled, 70);
    // One mark with this format for each labelled field, whatever number of marks the field has in
    // all.
    EXPECT_EQ(lines.filter(u"<VF>\"!!X,!!x\"</VF></DRAW>"_qs).size(), labelled);
}

} // namespace
