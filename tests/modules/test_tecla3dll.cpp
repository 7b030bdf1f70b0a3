/*
 * Drives the adapter TTecla3DLL against sample form modules: loading and unloading, answers in
 * both text modes, field functions, default parameters, load failures and registers. An adapter
 * starts inactive; SetActive(true) loads the library, asks for its text mode and symbol, registers
 * it and reads the defaults, and then queries can be answered. The scripted samples log the calls
 * they get, so several tests clear the log, act, and compare it with the exact sequence expected.
 * The registers, the table of program functions and the switch for temporary copies are shared by
 * the process, so a test that changes them has to put them back.
 */
#include "modules/tecla3dll.h"

#include "modulefixture.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/winerror.h"
#include "tests/support/testkit.h"

#include <QFileInfo>
#include <vector>

using namespace modules;
using namespace testsupport;
using interfaces::IPolaFormul;
using interfaces::IPolaFormulA;
namespace dpf = interfaces::dpf;

namespace {

// The calls of a field function that the program itself exports.
std::vector<uint16_t> g_programFieldFunctionCalls;

} // namespace

// A field function of the program, which a module may name instead of one of its own.
extern "C" __attribute__((visibility("default"))) void ProgramFieldFunction(interfaces::TProcPytanieDoProg,
                                                                            interfaces::TClassProcPytanieDoProg,
                                                                            int32_t, uint16_t nrPola,
                                                                            const char16_t*) noexcept
{
    // The field number is enough to tell which field's function ran.
    g_programFieldFunctionCalls.push_back(nrPola);
}

namespace {

// --- Both text modes ------------------------------------------------------------------

struct TScriptModeCase
{
    const char* file;
    bool wide;
};

// googletest finds this by argument-dependent lookup, so a failure names the module file instead
// of dumping the bytes of the struct.
void PrintTo(const TScriptModeCase& c, std::ostream* os)
{
    *os << c.file;
}

// Runs the same tests on two samples, one wide and one ANSI, against the same expected texts, so a
// fault in one text mode shows as one failing half of a pair.
class ScriptedModule : public ModuleFixture, public ::testing::WithParamInterface<TScriptModeCase>
{
protected:
    QString File() const { return SampleModule(QString::fromLatin1(GetParam().file)); }
    bool Wide() const { return GetParam().wide; }

    platform::IntfPtr<TTecla3DLL> Loaded()
    {
        auto adapter = NewAdapter(File());
        adapter->SetActive(true);
        return adapter;
    }
};

INSTANTIATE_TEST_SUITE_P(TextModes, ScriptedModule,
                         ::testing::Values(TScriptModeCase{"SCRIPTW.Q3M", true}, TScriptModeCase{"SCRIPTA.Q3M", false}),
                         [](const auto& row) { return row.param.wide ? "Wide" : "Ansi"; });

TEST_P(ScriptedModule, LoadsInTheOrderOfItsSteps)
{
    // Log entries read code/parameter and are compared as one list, so an added, dropped or
    // swapped query fails. The text mode has to be known before the font names are sent, because
    // they are passed in that mode.
    auto adapter = Loaded();
    ASSERT_TRUE(adapter->GetActive());
    EXPECT_NE(adapter->LibHandle(), nullptr);
    EXPECT_EQ(adapter->ModeW(), Wide());
    // Initialisation, text mode, the file (UTF-16 in both modes, or the module would
    // log a cut name), the symbol for the register, then the defaults; the font name
    // "Arial CE" reaches the module in its own text mode.
    EXPECT_EQ(
        CallLog(*adapter),
        (QStringList{
            u"init"_qs, u"4/0"_qs,         u"219/"_qs + File(), u"51/0"_qs,  u"96/1"_qs, u"96/2"_qs, u"96/3"_qs,
            u"96/4"_qs, u"42/0"_qs,        u"43/1"_qs,          u"43/2"_qs,  u"43/3"_qs, u"11/0"_qs, u"9/Arial CE"_qs,
            u"47/0"_qs, u"10/Arial CE"_qs, u"104/0"_qs,         u"109/0"_qs, u"67/0"_qs,
        }));
    EXPECT_EQ(adapter->GetLastError(), 0u);
}

TEST_P(ScriptedModule, ReadsTheDefaultParameters)
{
    auto adapter = Loaded();
    EXPECT_TRUE(adapter->DefParamsLoaded);
    EXPECT_EQ(adapter->ColorArr, (std::vector<int32_t>{0, 255, 16777215}));
    // Default colours are numbers counted from 1 into ColorArr, which has three entries here. The
    // first default, 2, serves both Color_KreskiDef and Color_ObszaryDef; the third, 0, lies
    // outside 1 to 3 and turns into 3.
    EXPECT_EQ(adapter->ColorDefArr, (std::array<int32_t, 4>{2, 1, 0, 3}));
    EXPECT_EQ(adapter->Color_KreskiDef, 2);
    EXPECT_EQ(adapter->Color_ObszaryDef, 2);
    EXPECT_EQ(adapter->Color_TekstyDef, 3); // 0 is the last colour
    EXPECT_EQ(adapter->NazwaFontowDef, u"Times CE"_qs);
    EXPECT_EQ(adapter->NazwaFontow2Def, u"Courier CE"_qs);
    EXPECT_EQ(adapter->GetFormatDaty(), u"dd-mm-yyyy"_qs);
    EXPECT_EQ(adapter->GetSeparatorDaty(), QChar(u'.'));
    EXPECT_EQ(adapter->GetSeparatorDec(), QChar(u','));
    EXPECT_EQ(adapter->GetSeparatorTh(), QChar(u'\u00A0'));
    EXPECT_TRUE(adapter->GetUseSeparatorTh());
    EXPECT_FALSE(adapter->GetZakanczanieKwotBezDec());
    EXPECT_EQ(adapter->TabOrientation().Text(), u"2=1\r\n4=1\r\n"_qs);
}

TEST_P(ScriptedModule, DecodesEveryAnswerInItsMode)
{
    auto adapter = Loaded();
    // The module's version, 3, and the form's version, 7, are separate numbers. Lookups of loaded
    // modules by version go by the second.
    EXPECT_EQ(adapter->ModuleVersion(), 3);
    EXPECT_EQ(adapter->GetFormulSymbol(), u"PIT-X"_qs);
    EXPECT_EQ(adapter->GetFormulFamilySymbol(), u"PIT"_qs);
    EXPECT_EQ(adapter->GetFormulShortCaption(), u"PIT-X (1)"_qs);
    EXPECT_EQ(adapter->GetFormulCaption(), u"Zeznanie o wysokości osiągniętego dochodu"_qs);
    EXPECT_EQ(adapter->GetFormulFamilyCaption(), u"Zeznania roczne – rodzina"_qs);
    EXPECT_EQ(adapter->GetFormulVersion(), 7);
    EXPECT_EQ(adapter->GetFormulStopienKontroli(), 2);
    EXPECT_EQ(adapter->GetFormulDataWaznosciDo(), platform::EncodeDate(2024, 12, 31));
    EXPECT_EQ(adapter->GetFormulDataWaznosciOd(), platform::EncodeDate(2024, 1, 1));
    EXPECT_TRUE(adapter->CzyPustePolaPrzekreslone());
    EXPECT_TRUE(adapter->KontrolaUjemnychWartosci());
    EXPECT_EQ(adapter->GetFormulGroups()->ToStringArray(), (QStringList{u"Roczne"_qs, u"Podatki"_qs, u"Dochodowe"_qs}));
    EXPECT_EQ(adapter->GetFormulSubgroups()->ToStringArray(), (QStringList{u"Osoby"_qs, u"Firmy"_qs}));
    EXPECT_EQ(adapter->GetFormulSubgroups()->Count(), 2) << "read twice, not doubled";
    // Memory-handle answers (the program frees them).
    EXPECT_EQ(adapter->GetDataStreamDefault(), u"STRUMIEŃ DOMYŚLNY"_qs);
    EXPECT_EQ(adapter->GetDataStream(nullptr), u"dane strumienia"_qs);
    EXPECT_EQ(adapter->ProponowanyOpis(nullptr), u"Opis: Jan Kowalski"_qs);
    EXPECT_EQ(adapter->GetTabPomocy(), u"pomoc do formularza"_qs);
    EXPECT_EQ(adapter->GetTabWyboru(nullptr, 5), u"Tak\r\nNie"_qs);
    // A field without a table gives an empty text, not an error.
    EXPECT_EQ(adapter->GetTabWyboru(nullptr, 6), QString());
    EXPECT_EQ(adapter->GetDigXName(nullptr), u"PIT-X"_qs) << "an empty name is the form symbol";
    EXPECT_EQ(adapter->GetDefaultPrintMargins(1, false), (core::TPoint{100, 50}));
    EXPECT_EQ(adapter->GetDefaultPrintMargins(1, true), (core::TPoint{120, 40}));
}

TEST_P(ScriptedModule, FieldFunctionGetsTheAnswersOfItsQuestions)
{
    auto adapter = Loaded();
    ClearLog(*adapter);
    // The parameter 196608 is 3 * 65536, so the field number travels in its upper half. With no
    // call-back object the questions DPF and GPF get 0, while GFWH gets the last argument, 4660.
    adapter->UruchomFunkcjePola(nullptr, 3, 4660);
    EXPECT_EQ(CallLog(*adapter),
              (QStringList{u"90/196608"_qs, u"PoleFunkcja/3"_qs, u"Q DPF=0"_qs, u"Q GPF=0"_qs, u"Q GFWH=4660"_qs,
                           u"Q XYZ=0"_qs}));

    // With the program's call-back object bound, the module gets its fields interface of
    // the module's mode; the object hands the module's own query procedure on.
    auto fake = core::NewIntf<TFakePolaFormul>();
    fake->ProcDajParamF = reinterpret_cast<void*>(adapter->GetProcDajParam());
    // The cast to the interface must come before the cast to a number. One object implements both
    // interfaces, and each may start at a different address inside it; converting the object's own
    // pointer could give an address the module never receives.
    const intptr_t fields = Wide() ? reinterpret_cast<intptr_t>(static_cast<IPolaFormul*>(fake.Get()))
                                   : reinterpret_cast<intptr_t>(static_cast<IPolaFormulA*>(fake.Get()));
    ClearLog(*adapter);
    adapter->UruchomFunkcjePola(fake.Get(), 3, 7);
    const QString answer = QString::number(fields);
    EXPECT_EQ(CallLog(*adapter),
              (QStringList{u"90/196608 F"_qs, u"PoleFunkcja/3"_qs, u"Q DPF="_qs + answer, u"Q GPF="_qs + answer,
                           u"Q GFWH=7"_qs, u"Q XYZ=0"_qs}));
    // Running a field function also binds the object to the adapter, and the binding stays after
    // the call.
    EXPECT_EQ(adapter->GetPolaFormul_(), fake.Get());

    // An IPolaFormulEx of other origin is never handed out as the fields.
    auto foreign = core::NewIntf<TForeignPolaFormul>();
    foreign->ProcDajParamF = reinterpret_cast<void*>(adapter->GetProcDajParam());
    ClearLog(*adapter);
    adapter->UruchomFunkcjePola(foreign.Get(), 3, 0);
    // mid(2, 2) picks the answers to DPF and GPF, which follow the query and the function's own
    // entry. Both are 0: a module calls through the pointer it gets, so an object of another kind
    // must not reach it.
    EXPECT_EQ(CallLog(*adapter).mid(2, 2), (QStringList{u"Q DPF=0"_qs, u"Q GPF=0"_qs}));
    // Drops the binding while the object and the adapter both still exist; foreign leaves scope
    // before adapter does.
    adapter->SetPolaFormul_(nullptr);
}

TEST_P(ScriptedModule, FindsFieldFunctionsInTheModuleThenInTheProgram)
{
    auto adapter = Loaded();
    EXPECT_NE(adapter->DajFunkcjePola(nullptr, 3), nullptr);
    EXPECT_EQ(adapter->DajFunkcjePola(nullptr, 4), nullptr) << "a program export that is not entered";
    // Enters the function under the name the module gives for field 4. The null just before shows
    // that being exported by the program is not enough.
    RegisterProgramFieldFunction("ProgramFieldFunction", &ProgramFieldFunction);
    EXPECT_EQ(adapter->DajFunkcjePola(nullptr, 4), &ProgramFieldFunction);
    EXPECT_EQ(adapter->DajFunkcjePola(nullptr, 7), nullptr) << "nothing else of the process is callable";
    EXPECT_EQ(adapter->DajFunkcjePola(nullptr, 5), nullptr) << "named, but exported nowhere";
    EXPECT_EQ(adapter->DajFunkcjePola(nullptr, 6), nullptr) << "no function";

    g_programFieldFunctionCalls.clear();
    adapter->UruchomFunkcjePola(nullptr, 4, 0);
    // Field 6 has no function, so running it does nothing and the list below holds 4 alone.
    adapter->UruchomFunkcjePola(nullptr, 6, 0);
    EXPECT_EQ(g_programFieldFunctionCalls, (std::vector<uint16_t>{4}));
    // Null takes the entry out again. The table is shared by the process, and the run in the other
    // text mode begins by expecting null for field 4.
    RegisterProgramFieldFunction("ProgramFieldFunction", nullptr);
}

TEST_P(ScriptedModule, HandsTheFieldsToTheModuleForACalculationRun)
{
    auto adapter = Loaded();
    auto fake = core::NewIntf<TFakePolaFormul>();
    const intptr_t fields = Wide() ? reinterpret_cast<intptr_t>(static_cast<IPolaFormul*>(fake.Get()))
                                   : reinterpret_cast<intptr_t>(static_cast<IPolaFormulA*>(fake.Get()));
    ClearLog(*adapter);
    // Start hands the module the interface of its own text mode, and a stop hands it 0, so that
    // the module keeps no pointer to the fields after the run.
    adapter->StartObliczenia(fake.Get());
    adapter->StopObliczenia(nullptr);
    adapter->StopObliczenia(nullptr); // the flag stays: every stop withdraws again
    EXPECT_EQ(CallLog(*adapter),
              (QStringList{u"SetPolaFormul/"_qs + QString::number(fields) + u"/0"_qs, u"SetPolaFormul/0/0"_qs,
                           u"SetPolaFormul/0/0"_qs}));
}

TEST_P(ScriptedModule, UnloadsAndLoadsAgain)
{
    auto adapter = Loaded();
    adapter->SetActive(false);
    EXPECT_FALSE(adapter->GetActive());
    EXPECT_EQ(adapter->LibHandle(), nullptr);
    // The register outlives its last entry, so its count can be read here after the only module
    // has gone.
    EXPECT_EQ(LoadedModuleRegister()->Count(), 0);
    // Defaults and the text mode stay with the object.
    EXPECT_EQ(adapter->ModeW(), Wide());
    EXPECT_EQ(adapter->GetFormatDaty(), u"dd-mm-yyyy"_qs);
    // A query needs the library and raises an exception without it, whereas the stored defaults
    // just above still answer.
    EXPECT_EQ(MessageOf([&] { adapter->ModuleVersion(); }), u"Moduł \""_qs + File() + u"\" jest nieaktywny."_qs);

    // The library really went: loading it again starts it afresh.
    adapter->SetActive(true);
    EXPECT_EQ(CallLog(*adapter).value(0), u"init"_qs);
    EXPECT_EQ(adapter->ModuleVersion(), 3);
}

// --- Decoding the defaults, through a query procedure of the test -------------------------

class DefaultParameters : public ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // The answers are read from a .tab file beside the module. A copy of its own keeps the
        // table of these tests away from the shared sample.
        module = CopyOfSample(u"SCRIPTW.Q3M"_qs, u"DEFAULTS.Q3M"_qs);
    }

    // The table of answers of the module, after the answers every load needs (wide
    // mode, a symbol and one colour): "<code>[/<param>] = <answer>" lines.
    void SetAnswers(const QStringList& lines)
    {
        QFile table(module + u".tab"_qs);
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A test may give a code again that is already set here. The later line then counts: a
        // colour count of -1 added after this 0 does make the load fail.
        const QStringList loadable{Line(dpf::TextMode, u"1"_qs), Line(dpf::FormulSymbol, u"T:TEST"_qs),
                                   Line(dpf::ColorCountMinusOne, u"0"_qs)};
        // The file is closed when table leaves scope, so the answers are on disk before a test
        // activates the module.
        table.write((loadable + lines).join(u'\n').toUtf8());
    }

    static QString Line(int code, const QString& answer) { return QString::number(code) + u" = "_qs + answer; }
    // Picked by the number of arguments: with three, the answer holds for one parameter only, and
    // Line(code, 1, 2) gives "code/1 = 2" with the code's number in front.
    static QString Line(int code, intptr_t param, intptr_t answer)
    {
        return QString::number(code) + u'/' + QString::number(param) + u" = "_qs + QString::number(answer);
    }

    // Activates the module with those answers: the load asks the module itself.
    platform::IntfPtr<TTecla3DLL> Activated(const QStringList& lines)
    {
        // The table must be written before activation, because the defaults are read during the
        // load and kept in the adapter.
        SetAnswers(lines);
        auto adapter = NewAdapter(module);
        adapter->SetActive(true);
        return adapter;
    }

    QString module;
};

TEST_F(DefaultParameters, DateFormatGetsDashesAndTheLastSeparator)
{
    const struct
    {
        const char16_t* answer;
        const char16_t* format;
        char16_t separator;
    } cases[] = {
        {u"dd.mm.yyyy", u"dd-mm-yyyy", u'.'},
        {u"yyyy-mm-dd", u"yyyy-mm-dd", u'-'},
        {u"yyyymmdd", u"yyyymmdd", u'-'},
        {u"yyyy/mm.dd", u"yyyy-mm-dd", u'.'},
        {u"", u"", u'-'},
    };
    // Separators in the format turn into dashes and the last one found is kept apart: yyyy/mm.dd
    // gives yyyy-mm-dd and a dot. A format with no separator, or an empty one, leaves the dash.
    // The adapter goes at the end of a round, so the next round loads the module with its new
    // table.
    for (const auto& c : cases) {
        auto adapter = Activated({Line(dpf::DateFormat, u"H:"_qs + QString::fromUtf16(c.answer))});
        EXPECT_EQ(adapter->GetFormatDaty(), QString::fromUtf16(c.format)) << QString::fromUtf16(c.answer).toStdString();
        EXPECT_EQ(adapter->GetSeparatorDaty(), QChar(c.separator)) << QString::fromUtf16(c.answer).toStdString();
    }
}

TEST_F(DefaultParameters, SeparatorsComeFromThePackedAnswer)
{
    const struct
    {
        intptr_t answer;
        char16_t dec;
        char16_t th;
        bool useTh;
        bool withoutDec;
    } cases[] = {
        {0x0101202C, u',', u' ', false, false}, // bytes 44, 32, 1, 1
        {0x02022E2C, u',', u'.', true, true},
        {0x00002C2E, u'.', u',', true, false}, // below 65536
        {intptr_t(int32_t(0x8101202C)), u',', u' ', true, false}, // negative, so below 65536
        {0x0001A02C, u',', u'\u00A0', false, true}, // byte 3 of 0 minus 1 counts as true
    };
    // The answer packs four bytes, lowest first: decimal separator, thousands separator, and two
    // flags stored plus 1. In 0x02022E2C they are 44, 46, 2 and 2, so a comma, a dot and both
    // flags true. Below 65536 the flag bytes are not used: thousands separators are on and the
    // other flag is off. 0x8101202C is negative as a 32-bit number and falls under the same rule,
    // although its flag bytes are filled.
    for (const auto& c : cases) {
        auto adapter = Activated({Line(dpf::Separators, QString::number(c.answer))});
        EXPECT_EQ(adapter->GetSeparatorDec(), QChar(c.dec)) << std::hex << c.answer;
        EXPECT_EQ(adapter->GetSeparatorTh(), QChar(c.th)) << std::hex << c.answer;
        EXPECT_EQ(adapter->GetUseSeparatorTh(), c.useTh) << std::hex << c.answer;
        EXPECT_EQ(adapter->GetZakanczanieKwotBezDec(), c.withoutDec) << std::hex << c.answer;
    }
}

TEST_F(DefaultParameters, DefaultColoursOutsideTheTableBecomeTheLastColour)
{
    const struct
    {
        intptr_t countMinusOne;
        intptr_t lines;
        intptr_t texts;
        int32_t expectedLines;
        int32_t expectedTexts;
    } cases[] = {
        {2, 2, 1, 2, 1},
        {2, 0, 3, 3, 3},
        {2, 9, -1, 3, 3},
        {0, 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        auto adapter = Activated({Line(dpf::ColorCountMinusOne, QString::number(c.countMinusOne)),
                                  Line(dpf::DefaultColors, 1, c.lines), Line(dpf::DefaultColors, 3, c.texts)});
        // The module answers the count minus one, so 2 means three colours. Valid numbers run from
        // 1 to that size: with three colours 0, 9 and -1 all become 3, and with a single colour
        // the answer 2 becomes 1.
        EXPECT_EQ(adapter->ColorArr.size(), size_t(c.countMinusOne + 1));
        EXPECT_EQ(adapter->Color_KreskiDef, c.expectedLines);
        EXPECT_EQ(adapter->Color_ObszaryDef, c.expectedLines);
        EXPECT_EQ(adapter->Color_TekstyDef, c.expectedTexts);
    }
}

TEST_F(DefaultParameters, FontNamesAreTakenOnlyWhenTheModuleHasThem)
{
    auto adapter = Activated({Line(dpf::DefaultFontName1, u"T:Verdana CE"_qs)});
    EXPECT_EQ(adapter->NazwaFontowDef, u"Verdana CE"_qs);
    // The module gave no second name, so the field stays empty instead of taking over the first
    // name or the one offered to the module.
    EXPECT_EQ(adapter->NazwaFontow2Def, QString());
}

TEST_F(DefaultParameters, AnEmptyColourTableFailsTheLoadAndLeavesNothingLoaded)
{
    // A count minus one of -1 means no colours at all, and then even the last colour, the fallback
    // for a bad number, does not exist.
    SetAnswers({Line(dpf::ColorCountMinusOne, u"-1"_qs)});
    auto adapter = NewAdapter(module);
    EXPECT_EQ(MessageOf([&] { adapter->SetActive(true); }), u"Brak definicji tablicy kolorów."_qs);
    // Nothing half-loaded: no library, no registration, the defaults still unread.
    EXPECT_FALSE(adapter->GetActive());
    EXPECT_EQ(adapter->LibHandle(), nullptr);
    EXPECT_EQ(LoadedModuleRegister()->Count(), 0);
    EXPECT_FALSE(adapter->DefParamsLoaded);

    // The next activation loads the module again and reads its defaults.
    SetAnswers({Line(dpf::ColorCountMinusOne, u"1"_qs)});
    adapter->SetActive(true);
    EXPECT_TRUE(adapter->GetActive());
    EXPECT_NE(adapter->LibHandle(), nullptr);
    EXPECT_EQ(adapter->ColorArr.size(), 2u);
    EXPECT_EQ(LoadedModuleRegister()->Count(), 1);
}

// A module loaded again under a bound call-back object: the object's procedures of
// the library loaded before (unloaded by now) are never called; it takes the new
// library's.
TEST_F(DefaultParameters, ReloadingUnderABoundCallBackObjectAsksTheNewLibrary)
{
    SetAnswers({Line(dpf::ModuleVersion, u"7"_qs)});
    // The second copy has no table beside it and answers from what is embedded in it, version 3,
    // while the first answers 7. The version therefore tells which library was really asked.
    const QString second = CopyOfSample(u"SCRIPTW.Q3M"_qs, u"SECOND.Q3M"_qs);
    auto adapter = NewAdapter(module);
    adapter->SetActive(true);
    auto fake = core::NewIntf<TFakePolaFormul>();
    fake->ProcDajParamF = reinterpret_cast<void*>(adapter->GetProcDajParam());
    fake->ProcObliczenia = reinterpret_cast<void*>(adapter->GetProcDajParam());
    adapter->SetPolaFormul_(fake.Get());
    EXPECT_EQ(adapter->ModuleVersion(), 7);

    for (const bool useCopies : {false, true}) {
        SCOPED_TRACE(useCopies ? "temporary copies" : "own files");
        SetTempModuleCopies(useCopies);
        // Alternates between the two files, so the name changes in both rounds and forces a
        // reload. The second round returns to the first file, whose table says 7, but what gets
        // loaded is a temporary copy with no table beside it, hence 3 again.
        adapter->SetLibFileName(adapter->GetLibFileName() == module ? second : module);
        ASSERT_TRUE(adapter->GetActive());
        EXPECT_EQ(fake->ProcDajParamF, nullptr);
        EXPECT_EQ(fake->ProcObliczenia, nullptr);
        EXPECT_EQ(CallLog(*adapter).value(0), u"init"_qs);
        EXPECT_EQ(adapter->ModuleVersion(), 3); // the embedded answers: no table next to the file loaded
    }
    // The switch is shared by the process, so it is put back for the tests that follow.
    SetTempModuleCopies(false);
    adapter->SetPolaFormul_(nullptr);
}

// --- Strings traded with a module ---------------------------------------------------------

// The fields' first error text, allocated by the program for each call.
class TErrorTextPolaFormul : public TFakePolaFormul
{
public:
    // The string belongs to the module once returned, so a new one is made for each call; handing
    // out a stored one would have it freed more than once.
    interfaces::TWideStr GetBlad0() noexcept override { return FzWideStrAlloc(u"Błąd pola", -1); }
};

TEST_F(ModuleFixture, AModuleFreesTheStringsItReceivesWithTheProgramsAllocator)
{
    auto adapter = NewAdapter(SampleModule(u"HOSTSTR.Q3M"_qs));
    adapter->SetActive(true);
    using TTradeStrings = interfaces::TWideStr (*)(IPolaFormul*) noexcept;
    // The cast is not checked by the compiler, so the type has to match the export exactly. The
    // pointer is valid only while the adapter keeps the library loaded.
    auto trade = reinterpret_cast<TTradeStrings>(platform::GetProcAddress(adapter->LibHandle(), "TradeStrings"));
    ASSERT_NE(trade, nullptr);
    auto fields = core::NewIntf<TErrorTextPolaFormul>();
    // Repeated because a block freed by the wrong allocator may do its damage only on a later
    // allocation. The 9 in the answer is the length of the error text.
    for (int i = 0; i < 3; ++i) {
        interfaces::WideStrHolder answer(trade(fields.Get()));
        EXPECT_EQ(QString::fromUtf16(answer.Get(), answer.Length()), u"9:Błąd pola"_qs);
    }
}

// --- Load failures ------------------------------------------------------------------------

class ModuleLoadErrors : public ModuleFixture
{
protected:
    // Activates and checks that nothing stays loaded or registered.
    QString FailedActivation(TTecla3DLL& adapter)
    {
        const QString message = MessageOf([&] { adapter.SetActive(true); });
        EXPECT_FALSE(adapter.GetActive());
        EXPECT_EQ(adapter.LibHandle(), nullptr);
        // The register is made on first use, so after a load that failed early there may be none
        // at all, which counts as empty too.
        EXPECT_TRUE(!LoadedModuleRegister() || LoadedModuleRegister()->Count() == 0);
        return message;
    }
};

TEST_F(ModuleLoadErrors, EmptyNameIsRefused)
{
    auto adapter = NewAdapter(QString());
    EXPECT_EQ(FailedActivation(*adapter), u"Brak nazwy modułu."_qs);
}

TEST_F(ModuleLoadErrors, MissingFileReportsItsCodeOnce)
{
    const QString file = scratch.filePath(u"BRAK.Q3M"_qs);
    auto adapter = NewAdapter(file);
    EXPECT_EQ(FailedActivation(*adapter), u"LoadLibrary("_qs + file + u") error: 126."_qs);
    // Reading the code also resets it, so the second read gives 0. A caller that needs the value
    // twice has to store it.
    EXPECT_EQ(adapter->GetLastError(), platform::ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(adapter->GetLastError(), 0u);
}

TEST_F(ModuleLoadErrors, RelativeNameIsNeverSearched)
{
    // Even from the module's own folder, a bare name is not looked for.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(kFormModuleDir);
    auto adapter = NewAdapter(u"SCRIPTW.Q3M"_qs);
    EXPECT_EQ(FailedActivation(*adapter), u"LoadLibrary(SCRIPTW.Q3M) error: 126."_qs);
    EXPECT_EQ(QDir::currentPath(), QDir(kFormModuleDir).absolutePath()) << "the current folder comes back";
    // The current folder belongs to the whole process; left changed, it would affect the relative
    // paths of later tests.
    QDir::setCurrent(previous);
}

TEST_F(ModuleLoadErrors, FileThatIsNoLibraryIsABadFormat)
{
    const QString file = scratch.filePath(u"ZLY.Q3M"_qs);
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("MZ to nie jest biblioteka");
    // Closed first, so that the loader finds the text on disk and refuses it for its content, with
    // 193, and not as a missing file.
    bad.close();
    auto adapter = NewAdapter(file);
    EXPECT_EQ(FailedActivation(*adapter), u"LoadLibrary("_qs + file + u") error: 193."_qs);
    EXPECT_EQ(adapter->GetLastError(), platform::ERROR_BAD_EXE_FORMAT);
}

TEST_F(ModuleLoadErrors, MissingExportsAreNamed)
{
    const struct
    {
        const char16_t* file;
        const char16_t* missing;
        bool loadsForQueries;
    } cases[] = {
        {u"NOPAGES.Q3M", u"GetPageProc", true},
        {u"NOZERUJ.Q3M", u"ZerujDruk", true},
        {u"NODPF.Q3M", u"DajParamF", false},
    };
    for (const auto& c : cases) {
        const QString file = SampleModule(QString::fromUtf16(c.file));
        auto adapter = NewAdapter(file);
        EXPECT_EQ(FailedActivation(*adapter), u"Brak "_qs + QString::fromUtf16(c.missing) + u" w: "_qs + file + u'.');

        // Loaded for queries only, a module needs no drawing exports.
        auto queries = NewAdapter(file);
        // Has to be set before activation, as the exports are checked during the load. DajParamF
        // is needed even then, because queries go through it, so NODPF.Q3M fails both ways while
        // the other two load.
        queries->DajParamFOnly = true;
        if (c.loadsForQueries) {
            queries->SetActive(true);
            EXPECT_EQ(queries->ModuleVersion(), 3);
        } else {
            EXPECT_EQ(FailedActivation(*queries), u"Brak DajParamF w: "_qs + file + u'.');
        }
    }
}

TEST_F(ModuleLoadErrors, RefusedInitialisationIsError1114)
{
    // This adapter is never activated. It is there to be counted: the number of modules in the
    // message, 2, is that of existing adapters, not of loaded libraries.
    auto other = NewAdapter(QString());
    const QString file = SampleModule(u"REFUSE.Q3M"_qs);
    auto adapter = NewAdapter(file);
    const QString message = MessageOf<TRuntimeError226>([&] { adapter->SetActive(true); });
    EXPECT_EQ(message, u"LoadLibrary("_qs + file + u") error: 1114 Ilość otwartych modułów: 2"_qs);
    EXPECT_FALSE(adapter->GetActive());
    EXPECT_EQ(adapter->GetLastError(), platform::ERROR_DLL_INIT_FAILED);
}

// --- Registers --------------------------------------------------------------------------------

TEST_F(ModuleFixture, AdaptersEnterAndLeaveTheRegisters)
{
    auto first = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    auto second = NewAdapter(SampleModule(u"SCRIPTA.Q3M"_qs));
    // Adapters enter this list when made, in that order and without being loaded. The register of
    // loaded modules is separate and does not exist yet.
    EXPECT_EQ(ModuleObjectList(), (std::vector<TTecla3DLL*>{first.Get(), second.Get()}));
    EXPECT_EQ(LoadedModuleRegister(), nullptr) << "made on first use";

    first->SetActive(true);
    second->SetActive(true);
    platform::TStringList* reg = LoadedModuleRegister();
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg->Count(), 2);
    EXPECT_EQ(reg->Strings(0), u"PIT-X"_qs);
    EXPECT_EQ(reg->Strings(1), u"PIT-X"_qs);
    // Of equal symbols the one registered last comes first, and the lookup finds it.
    EXPECT_EQ(reg->Objects(0), static_cast<platform::TObject*>(second.Get()));
    core::TModuleHandle handle = 0;
    ASSERT_TRUE(FindLoadedModule(u"PIT-X"_qs, handle));
    EXPECT_EQ(handle, reinterpret_cast<core::TModuleHandle>(second->LibHandle()));

    // Unloading one removes its own entry only.
    second->SetActive(false);
    ASSERT_EQ(reg->Count(), 1);
    EXPECT_EQ(reg->Objects(0), static_cast<platform::TObject*>(first.Get()));
    first->SetActive(false);
    EXPECT_EQ(reg->Count(), 0);

    // Only destroying an adapter takes it off the list of objects; the unloading above left it
    // there.
    second.Reset();
    EXPECT_EQ(ModuleObjectList(), (std::vector<TTecla3DLL*>{first.Get()}));
}

TEST_F(ModuleFixture, PageRegistersAreMadeOnFirstUseAndFreedAtTheEnd)
{
    // Without the argument true the call only looks and gives null as long as nothing has been
    // made. With it the register is created once, and later calls of either form return the same
    // object.
    EXPECT_EQ(PageCacheRegister(), nullptr);
    EXPECT_EQ(ProjectArrListRegister(), nullptr);
    platform::TStringList* pages = PageCacheRegister(true);
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->Sorted());
    EXPECT_EQ(PageCacheRegister(true), pages);
    EXPECT_EQ(PageCacheRegister(), pages);
    platform::TStringList* lists = ProjectArrListRegister(true);
    ASSERT_NE(lists, nullptr);
    EXPECT_NE(lists, pages);
    EXPECT_TRUE(lists->Sorted());

    FreeModuleRegisters();
    EXPECT_EQ(PageCacheRegister(), nullptr);
    EXPECT_EQ(ProjectArrListRegister(), nullptr);
}

TEST_F(ModuleFixture, InitialisesALibraryOnceWhileItStaysLoaded)
{
    auto first = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    auto second = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    first->SetActive(true);
    second->SetActive(true);
    // Both adapters share one library and so one log, which is why a second initialisation would
    // show in the log read through the first adapter.
    ASSERT_EQ(first->LibHandle(), second->LibHandle()) << "one library for both";
    EXPECT_EQ(CallLog(*first).count(u"init"_qs), 1) << "the second load initialised it again";

    // Once every holder has let it go, the next load starts it afresh.
    first->SetActive(false);
    // The library goes only when its last holder lets go, so both adapters must be inactive before
    // the load below can start it afresh.
    second->SetActive(false);
    first->SetActive(true);
    EXPECT_EQ(CallLog(*first).value(0), u"init"_qs);
}

TEST_F(ModuleFixture, FindsLoadedModulesBySymbolAndVersion)
{
    core::TModuleHandle handle = 0;
    EXPECT_FALSE(FindLoadedModule(u"PIT-X"_qs, handle)) << "no register yet";

    auto adapter = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    adapter->SetActive(true);
    EXPECT_TRUE(FindLoadedModule(u"pit-x"_qs, handle));
    EXPECT_EQ(handle, reinterpret_cast<core::TModuleHandle>(adapter->LibHandle()));
    // Without a version the symbol alone decides, in upper or lower case. With one, the module's
    // form version has to match as well.
    EXPECT_TRUE(FindLoadedModule(u"PIT-X"_qs, handle, 7));
    EXPECT_FALSE(FindLoadedModule(u"PIT-X"_qs, handle, 8)) << "another version is not this module";
    EXPECT_FALSE(FindLoadedModule(u"PIT-Y"_qs, handle));

    adapter->SetActive(false);
    EXPECT_FALSE(FindLoadedModule(u"PIT-X"_qs, handle));
}

TEST_F(ModuleFixture, ActiveAdapterReloadsForANewFile)
{
    auto adapter = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    adapter->SetActive(true);
    EXPECT_TRUE(adapter->ModeW());
    // Changing the name of an active adapter unloads the old library and loads the new one at
    // once. The text mode is asked again, so it changes from wide to ANSI here.
    adapter->SetLibFileName(SampleModule(u"SCRIPTA.Q3M"_qs));
    EXPECT_TRUE(adapter->GetActive());
    EXPECT_FALSE(adapter->ModeW());
    EXPECT_EQ(platform::GetModuleFileName(adapter->LibHandle()), SampleModule(u"SCRIPTA.Q3M"_qs));
}

TEST_F(ModuleFixture, CalculationRunWithoutSetPolaFormulDoesNothing)
{
    auto adapter = NewAdapter(SampleModule(u"NOSETPF.Q3M"_qs));
    adapter->SetActive(true);
    auto fake = core::NewIntf<TFakePolaFormul>();
    // Drops the entries of the load, so an empty log proves that start and stop sent nothing.
    // SetPolaFormul is an optional export: the module loads without it.
    ClearLog(*adapter);
    adapter->StartObliczenia(fake.Get());
    adapter->StopObliczenia(nullptr);
    EXPECT_EQ(CallLog(*adapter), QStringList());
}

TEST_F(ModuleFixture, DestroyingAnUnloadedAdapterCallsNothingOfTheOldModule)
{
    auto adapter = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    adapter->SetActive(true);
    auto fake = core::NewIntf<TFakePolaFormul>();
    // Marks the adapter as having handed its fields over, and that mark stays. The destructor
    // therefore has to look at whether a library is still loaded before it withdraws them.
    adapter->StartObliczenia(fake.Get());
    adapter->SetActive(false);
    adapter.Reset(); // would call SetPolaFormul of the freed library
    EXPECT_TRUE(modules::ModuleObjectList().empty());
}

TEST_F(ModuleFixture, NotifiesItsOwnerWhenDestroyed)
{
    auto adapter = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    platform::TObject* sender = nullptr;
    adapter->SetOnDestroy([&](platform::TObject* s) { sender = s; });
    // Kept because Reset empties the smart pointer. After that the address is only compared, as
    // the object behind it is gone.
    TTecla3DLL* raw = adapter.Get();
    adapter.Reset();
    EXPECT_EQ(sender, static_cast<platform::TObject*>(raw));
}

// --- Small services -----------------------------------------------------------------------------

TEST_F(ModuleFixture, FindsFilesNextToTheModule)
{
    // MOD.Q3M does not exist and need not, since only its folder is used. The Windows path in
    // front of the picture's name is dropped, the name is matched without regard to case, and the
    // result has the spelling on disk. A file not found comes back as it was given.
    auto adapter = NewAdapter(scratch.filePath(u"MOD.Q3M"_qs));
    QFile picture(scratch.filePath(u"Obraz.WMF"_qs));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    EXPECT_EQ(adapter->FileNextToModule(u"C:\\Formy\\OBRAZ.wmf"_qs), scratch.filePath(u"Obraz.WMF"_qs));
    EXPECT_EQ(adapter->FileNextToModule(u"brak.wmf"_qs), u"brak.wmf"_qs);
}

TEST_F(ModuleFixture, CollectsErrorsAndIdentifiers)
{
    auto adapter = NewAdapter(QString());
    // An empty text is ignored, and the list is made only with the first real error, so a null
    // list means no errors.
    adapter->AddError(QString());
    EXPECT_EQ(adapter->GetErrors(), nullptr);
    adapter->AddError(u"Błąd strony 1"_qs);
    ASSERT_NE(adapter->GetErrors(), nullptr);
    EXPECT_EQ(adapter->GetErrors()->ToStringArray(), QStringList{u"Błąd strony 1"_qs});
    EXPECT_EQ(adapter->NextID(), 1);
    EXPECT_EQ(adapter->NextID(), 2);
}

TEST_F(ModuleFixture, InactiveAdapterRefusesToReadDefaults)
{
    const QString file = SampleModule(u"SCRIPTW.Q3M"_qs);
    auto adapter = NewAdapter(file);
    // Defaults come from the module's answers, so asking for them without a loaded library raises
    // the same exception as a query does.
    EXPECT_EQ(MessageOf([&] { adapter->LoadDefParams(); }), u"Moduł \""_qs + file + u"\" jest nieaktywny."_qs);
}

} // namespace
