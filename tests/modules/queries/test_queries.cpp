/*
 * Puts queries to a scripted sample module through its TTecla3DLL adapter and checks what comes
 * back, once with a wide-text and once with an ANSI module. A fake document is handed to the
 * adapter, the module calls back into it for amounts, texts and questions, and the recording
 * variant keeps what it was given. Calculation needs a bound document: calculating field zero
 * binds one, and so does running a field function. Where the calls themselves matter, the tests
 * read the module's call log, cleared just before the step under test.
 */
#include "../modulefixture.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/text.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace modules;
using namespace testsupport;

namespace {

struct TQueryModeCase
{
    const char* file;
    bool wide;
};

// Found by googletest through the parameter's namespace; failures then name the sample file
// instead of printing the structure's raw bytes.
void PrintTo(const TQueryModeCase& c, std::ostream* os)
{
    *os << c.file;
}

// A document's call-back object as the engine makes one: it takes the module's
// procedures from the adapter the first time they are needed.
class TStandInPolaFormul : public TFakePolaFormul
{
public:
    // Not owned, and it must be set before the first procedure is asked for, since the getters
    // below use it without a check. The tests declare the adapter ahead of their documents.
    TTecla3DLL* adapter = nullptr;
    void* GetProcObliczenia() noexcept override
    {
        // The pointer is fetched once and then kept. A null answer is not remembered as such, so
        // the adapter would be asked again next time.
        if (!ProcObliczenia)
            ProcObliczenia = adapter->GetProcObliczenia();
        return ProcObliczenia;
    }
    void* GetProcFormatowanie() noexcept override
    {
        if (!ProcFormatowanie)
            ProcFormatowanie = adapter->GetProcFormatowanie();
        return ProcFormatowanie;
    }
    void* GetProcInfo() noexcept override
    {
        if (!ProcInfo)
            ProcInfo = adapter->GetProcInfo();
        return ProcInfo;
    }
};

// A document with amounts in its fields, recording what the module writes into it.
class TRecordingDocument : public TStandInPolaFormul
{
public:
    // Filled by the test. The module's results do not flow back into it, so a calculated field
    // still reads as the amount set here.
    std::map<uint16_t, long double> amounts;
    std::map<uint16_t, QString> texts;
    // Results in the order of arrival. They carry no field number, as the call refers to the field
    // being calculated.
    std::vector<long double> resultAmounts;
    QStringList resultTexts;
    QStringList questions;
    // What MessageBox returns next; the test sets it before the calculation that asks.
    int32_t answer = 0;

    // A field without an amount reads as zero, and reading it adds that zero to the map.
    long double GetKwota(uint16_t nrPola) noexcept override { return amounts[nrPola]; }
    void SetWynikKwota(long double Value) noexcept override { resultAmounts.push_back(Value); }
    void SetWynikTekst(const char16_t* Value) noexcept override { resultTexts.append(QString::fromUtf16(Value)); }
    // The wide and the ANSI call end in the same list, decoded to the same text, so one
    // expectation fits both modules. The SetTekst pair does likewise.
    void SetWynikTekstA(const TShortString* Value) noexcept override { resultTexts.append(Short(Value)); }
    void SetTekst(uint16_t nrPola, const char16_t* Value) noexcept override
    {
        texts[nrPola] = QString::fromUtf16(Value);
    }
    void SetTekstA(uint16_t nrPola, const TShortString* Value) noexcept override { texts[nrPola] = Short(Value); }
    // The extended interface is this same object, so what the module does through it is recorded
    // here too.
    IPolaFormulEx* PolaFormulEx() noexcept override { return this; }
    int32_t MessageBox(const char16_t* Text, const char16_t* Caption, uint32_t uType) noexcept override
    {
        // Recorded as caption|text|type, with the type in hexadecimal: a yes/no box (4) with a
        // question icon (20) ends in 24.
        questions.append(QString::fromUtf16(Caption) + u'|' + QString::fromUtf16(Text) + u'|'
                         + QString::number(uType, 16));
        return answer;
    }

private:
    // A short string carries its length and is read by it, not up to a zero byte; its bytes are
    // Windows-1250.
    static QString Short(const TShortString* s) { return platform::DecodeCp1250(QByteArray(s->Text, s->Length)); }
};

class ModuleQueries : public ModuleFixture, public ::testing::WithParamInterface<TQueryModeCase>
{
protected:
    platform::IntfPtr<TTecla3DLL> Loaded()
    {
        auto adapter = NewAdapter(SampleModule(QString::fromLatin1(GetParam().file)));
        adapter->SetActive(true);
        return adapter;
    }

    platform::IntfPtr<TStandInPolaFormul> Document(TTecla3DLL& adapter)
    {
        platform::IntfPtr<TStandInPolaFormul> doc(core::New<TStandInPolaFormul>());
        doc->adapter = &adapter;
        // Set up front, unlike the procedures that the document fetches from the adapter on first
        // use.
        doc->ProcDajParamF = reinterpret_cast<void*>(adapter.GetProcDajParam());
        return doc;
    }

    platform::IntfPtr<TRecordingDocument> RecordingDocument(TTecla3DLL& adapter)
    {
        platform::IntfPtr<TRecordingDocument> doc(core::New<TRecordingDocument>());
        doc->adapter = &adapter;
        doc->ProcDajParamF = reinterpret_cast<void*>(adapter.GetProcDajParam());
        return doc;
    }
};

// Each TEST_P below runs once per sample, with the same expected values for both.
INSTANTIATE_TEST_SUITE_P(TextModes, ModuleQueries,
                         ::testing::Values(TQueryModeCase{"SCRIPTW.Q3M", true}, TQueryModeCase{"SCRIPTA.Q3M", false}));

TEST_P(ModuleQueries, CalculationOfAnotherDocumentBeginsWithFieldZero)
{
    auto adapter = Loaded();
    auto first = Document(*adapter);
    auto second = Document(*adapter);
    uint16_t next = 77;
    adapter->SetPolaFormul_(first.Get());
    ClearLog(*adapter);

    // A refused call sets the next field to 0 and, as the log at the end shows, does not reach the
    // module's calculation.
    EXPECT_FALSE(adapter->ObliczPole(second.Get(), 12, 5, next));
    EXPECT_EQ(next, 0);
    EXPECT_EQ(adapter->GetPolaFormul_(), first.Get()) << "a single field of an unbound document is refused";

    // Set to false so that the check after the call can tell whether the old value came back.
    adapter->FTrwaBlokadaRozkazow = false;
    // An arbitrary value that shows whether the call writes to the variable.
    next = 77;
    EXPECT_TRUE(adapter->ObliczPole(second.Get(), 0, 5, next));
    EXPECT_EQ(adapter->GetPolaFormul_(), second.Get());
    EXPECT_FALSE(adapter->FTrwaBlokadaRozkazow) << "restored after the refresh";
    EXPECT_EQ(next, 77) << "not written on this path";
    EXPECT_TRUE(adapter->ObliczPole(second.Get(), 12, 5, next));
    adapter->FormatujPole(second.Get(), 3, 4);

    QStringList log = CallLog(*adapter);
    log = log.filter(QRegularExpression(QStringLiteral("^(Oblicz|Formatuj|Info)/")));
    // Binding the second document brings one Info call before its field zero is calculated. The
    // refused attempt on field 12 left no entry; the one Oblicz/12 is the later, accepted call.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("Info/40/0 F"), QStringLiteral("Oblicz/0/5 F"),
                           QStringLiteral("Oblicz/12/5 F"), QStringLiteral("Formatuj/3/4 F")}));
}

TEST_P(ModuleQueries, CalculationSetsAFieldFromOthersOfTheBoundDocumentOnly)
{
    auto adapter = Loaded();
    auto first = RecordingDocument(*adapter);
    auto second = RecordingDocument(*adapter);
    // Field 3 is the sum of fields 1 and 2: 10.25 + 2.5 = 12.75. Its own 1234.5 is there for the
    // formatting below, which reads this amount and not the sum.
    first->amounts = {{1, 10.25L}, {2, 2.5L}, {3, 1234.5L}};
    // The -0.05 checks that formatting keeps both the sign and the zero before the comma.
    second->amounts = {{1, 100}, {2, 0.01L}, {3, -0.05L}};
    uint16_t next = 0;

    EXPECT_TRUE(adapter->ObliczPole(first.Get(), 0, 0, next));
    EXPECT_TRUE(adapter->ObliczPole(first.Get(), 3, 1, next));
    EXPECT_EQ(first->resultAmounts, std::vector<long double>{12.75L});
    adapter->FormatujPole(first.Get(), 3, 3);
    EXPECT_EQ(first->texts[3], u"1234,50");

    EXPECT_FALSE(adapter->ObliczPole(second.Get(), 3, 1, next)) << "not bound";
    EXPECT_TRUE(second->resultAmounts.empty());
    EXPECT_TRUE(adapter->ObliczPole(second.Get(), 0, 0, next));
    EXPECT_TRUE(adapter->ObliczPole(second.Get(), 3, 2, next));
    EXPECT_EQ(second->resultAmounts, std::vector<long double>{100.01L});
    adapter->FormatujPole(second.Get(), 3, 3);
    EXPECT_EQ(second->texts[3], u"-0,05");
    EXPECT_EQ(first->resultAmounts.size(), 1u) << "the other document is left alone";

    // True means that the call was accepted, not that a value was set: the count of results stays
    // at one.
    EXPECT_TRUE(adapter->ObliczPole(second.Get(), 9, 2, next)) << "a field the module does not calculate";
    EXPECT_EQ(second->resultAmounts.size(), 1u);
}

TEST_P(ModuleQueries, CalculationAsksTheUserAndTakesTheAnswer)
{
    auto adapter = Loaded();
    auto doc = RecordingDocument(*adapter);
    uint16_t next = 0;
    ASSERT_TRUE(adapter->ObliczPole(doc.Get(), 0, 0, next));
    // 6 and 7 are the Windows message box results for Yes and No.
    doc->answer = 6; // yes
    adapter->ObliczPole(doc.Get(), 4, 4, next);
    doc->answer = 7; // no
    adapter->ObliczPole(doc.Get(), 4, 4, next);
    EXPECT_EQ(doc->questions, QStringList(2, u"Pytanie|Czy rozliczasz się wspólnie z małżonkiem?|24"_qs));
    EXPECT_EQ(doc->resultTexts, (QStringList{u"Tak"_qs, u"Nie"_qs}));
}

TEST_P(ModuleQueries, FieldFunctionWritesThroughTheFieldsItAskedFor)
{
    auto adapter = Loaded();
    auto doc = RecordingDocument(*adapter);
    // No calculation of field zero comes first, so the binding checked below is the work of this
    // call.
    adapter->UruchomFunkcjePola(doc.Get(), 3, 4242);
    EXPECT_EQ(doc->texts[3], u"Wypełnione przez funkcję pola");
    EXPECT_EQ(adapter->GetPolaFormul_(), doc.Get()) << "bound by the call";
    EXPECT_TRUE(CallLog(*adapter).contains(u"Q GFWH=4242"_qs));
}

TEST_P(ModuleQueries, ReadsTheSubfieldTableOnceUntilRefreshed)
{
    auto adapter = Loaded();
    auto doc = Document(*adapter);
    const TTecla3SubFieldsArray fields = adapter->GetSubfields(doc.Get(), 7);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].caption, QStringLiteral("Adres\r\nzamieszkania"));
    EXPECT_EQ(fields[0].params, 3);
    EXPECT_EQ(fields[1].caption, QStringLiteral("Inny"));
    // Cleared after the first reading, so the counts below cover just the later calls.
    ClearLog(*adapter);
    adapter->GetSubfields(doc.Get(), 7);
    EXPECT_TRUE(CallLog(*adapter).filter(QStringLiteral("81/")).isEmpty()) << "kept";
    // Unlike GetSubfields, this asks the module again, which adds the single 81/ entry, and
    // reports false because the table is the same.
    EXPECT_FALSE(adapter->CzyZmianaPodpol(doc.Get()));
    EXPECT_EQ(CallLog(*adapter).filter(QStringLiteral("81/")).size(), 1);
    EXPECT_TRUE(adapter->PodpolaRefresh(doc.Get()));
    EXPECT_TRUE(adapter->GetSubfields(doc.Get(), 99).empty());
}

TEST_P(ModuleQueries, AnswersTheCatalogueAndPageQueries)
{
    auto adapter = Loaded();
    uint16_t page1 = 0;
    uint16_t page2 = 0;
    EXPECT_TRUE(adapter->DajPareStrony(1, page1, page2));
    EXPECT_EQ(page1, 1);
    EXPECT_EQ(page2, 2);
    // Page 2 does not begin a pair, so the call must fail without touching this value.
    page1 = page2 = 9;
    ClearLog(*adapter);
    EXPECT_FALSE(adapter->DajPareStrony(2, page1, page2));
    EXPECT_EQ(page1, 9);
    EXPECT_TRUE(CallLog(*adapter).filter(QStringLiteral("8/")).isEmpty()) << "asks the module nothing";
    EXPECT_EQ(adapter->GetPageOrientation(2), 900);
    EXPECT_EQ(adapter->GetPageOrientation(1), 0);
    EXPECT_EQ(adapter->GetScripts(), QStringLiteral("skrypt"));
    // The date is packed as year, month and day: 0x07E8 is 2024, 0x0C is 12 and 0x1F is 31, the
    // same day as in the "Aktualny do" row below.
    EXPECT_EQ(adapter->GetFormulDataWaznosciDo_short(), 0x07E80C1Fu);

    const QStringList rows = adapter->MakeformulInfo().split(QStringLiteral("\r\n"));
    // The groups are separated by line breaks within their own value, so splitting the text
    // spreads them over three rows, while the subgroups stay on one row with commas.
    EXPECT_EQ(rows,
              (QStringList{
                  QStringLiteral("Symbol: PIT-X"),
                  QStringLiteral("Nazwa: Zeznanie o wysokości osiągniętego dochodu"),
                  QStringLiteral("Skrót: PIT-X (1)"),
                  QStringLiteral("Rodzina: PIT, (Zeznania roczne – rodzina)"),
                  QStringLiteral("Grupy: Roczne\r\nPodatki\r\nDochodowe").split(QStringLiteral("\r\n"))[0],
                  QStringLiteral("Podatki"),
                  QStringLiteral("Dochodowe"),
                  QStringLiteral("Podgrupy: Firmy,Osoby"),
                  QStringLiteral("Wersja testowa: Nie"),
                  QStringLiteral("Wersja: 7"),
                  QStringLiteral("Aktualny od: 01.01.2024"),
                  QStringLiteral("Aktualny do: 31.12.2024"),
                  QStringLiteral("Stopień kontroli: podstawowy"),
              }));
}

} // namespace
