// The slot tables the engine hands to modules, called from a module built with the
// module kit (tests/testlibs/calcslots.cpp): the settings object in both text modes, a
// field, and the engine document's call-back object in both text modes, also after
// its document is gone. The module answers what did not come back as expected.

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"
#include "calc/settings/robjectpolaformul.h"
#include "core/lists/stringlistintf.h"
#include "abi/widestring.h"
#include "interfaces/appevents.h"
#include "platform/os/library.h"
#include "tests/calc/document/scriptedmodule.h"
#include "tests/calc/fields/fieldfakes.h"
#include "tests/calc/settings/fakerobjectowner.h"

#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

using platform::IntfPtr;
using namespace Qt::StringLiterals;

// Loads the test module in SetUp and hands it the program's string and array functions before a
// test calls it, so that a text allocated on one side can be freed on the other.
class ModuleSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString file = QStringLiteral(FZ_CALC_SLOTS_MODULE);
        platform::SetAllowedLibraryFolders(u"tests"_qs, {QFileInfo(file).absolutePath()});
        module = platform::LoadLibrary(file);
        ASSERT_NE(module, nullptr);
        // Static, because the module is given the address and may keep it after SetUp returns. The
        // first member holds the size of the table.
        static const interfaces::TFzHostFunctions host{sizeof(interfaces::TFzHostFunctions),
                                                       &FzWideStrAlloc,
                                                       &FzWideStrFree,
                                                       &FzArrayAlloc,
                                                       &FzArrayFree,
                                                       &FzWideStrArrayFree};
        auto setHost = reinterpret_cast<interfaces::TFzSetHostFunctions>(
            platform::GetProcAddress(module, interfaces::kExportSetHostFunctions));
        ASSERT_NE(setHost, nullptr);
        setHost(&host);
    }
    void TearDown() override
    {
        // TearDown runs even after a failed ASSERT in SetUp, when the module may not have been
        // loaded.
        if (module)
            platform::FreeLibrary(module);
        platform::ResetAllowedLibraryFolders();
    }

    // Calls an export of the module and returns its text; for the checks, an empty text means that
    // everything matched. Name Arg explicitly, as the tests do: the pointer is then converted to
    // that interface before the call. A deduced class type would pass the address of the whole
    // object where the module expects the interface.
    template <class Arg>
    QString Call(const char* name, Arg* arg)
    {
        using TCheck = interfaces::TWideStr (*)(Arg*) noexcept;
        auto check = reinterpret_cast<TCheck>(platform::GetProcAddress(module, name));
        // A missing export comes back as a text, so the comparison in the test fails and names it,
        // instead of calling through null.
        if (!check)
            return u"no export "_qs + QString::fromLatin1(name);
        // The holder owns the module's string, and the text is copied out before the holder goes.
        interfaces::WideStrHolder answer(check(arg));
        return QString::fromUtf16(answer.Get(), answer.Length());
    }

    platform::HMODULE module = nullptr;
};

// The settings object as the module meets it: an amount field being calculated, a
// document, the tax-scale stream and the field-number list.
struct SettingsForModule
{
    // Declared before `object`, which is given its address, so that the owner is destroyed after
    // it.
    testsupport::TFakeRObjectOwner owner;
    IntfPtr<calc::TRObjectPolaFormul_Implement> object{core::New<calc::TRObjectPolaFormul_Implement>(&owner)};
    IntfPtr<interfaces::IStringList> list = core::NewStringList();

    explicit SettingsForModule(bool wide)
    {
        owner.wide = wide;
        owner.calculatedType = interfaces::vt_Currency;
        owner.streams = {{u"PROGRESSIVEPIT"_qs, u"0.17;85528"_qs}};
        object->Set_tabNumPol(list.Get());
    }
};

TEST_F(ModuleSlots, WideSettingsObject)
{
    SettingsForModule s(true);
    // _AddRef returns the count after adding, so subtracting 1 gives the count before: with two
    // holders it returns 3, and 3 - 1 = 2. The _Release undoes the probe.
    const int32_t listRefs = s.list->_AddRef() - 1;
    s.list->_Release();
    EXPECT_EQ(Call<interfaces::IRObjectPolaFormul>("CheckRObject", s.object.Get()), QString());
    EXPECT_EQ(s.owner.dec, 2);
    // Compared as long double: where that type is wider than double, a step that went through a
    // double on the way would differ from 0.01L.
    EXPECT_EQ(s.owner.round, 0.01L);
    EXPECT_EQ(s.owner.terminates, 1);
    EXPECT_TRUE(s.owner.errors.isEmpty());
    EXPECT_EQ(s.list->_AddRef() - 1, listRefs); // the module released its reference
    s.list->_Release();
    // The checks bite: a second round finds the values of the first, not the defaults.
    EXPECT_TRUE(Call<interfaces::IRObjectPolaFormul>("CheckRObject", s.object.Get())
                    .startsWith(u"znakDziesietny default; znakTysiecy without any"_qs));
}

TEST_F(ModuleSlots, AnsiSettingsObject)
{
    SettingsForModule s(false);
    EXPECT_EQ(Call<interfaces::IRObjectPolaFormulA>("CheckRObjectA", s.object.Get()), QString());
    EXPECT_EQ(s.owner.dec, 2);
    EXPECT_EQ(QString::fromUtf16(s.object->Get_alias()), u"Żółw"_qs); // stored wide
    EXPECT_TRUE(s.owner.errors.isEmpty());
}

TEST_F(ModuleSlots, Field)
{
    testsupport::TFakeFields document;
    document.choiceTables[12] = u"Tak=1"_qs;
    document.functions[12] = true;
    auto field = testsupport::NewField(&document, 12);
    field->SetNrPolaUzytkownika(u"P12"_qs);
    field->SetOpisPola(u"Opis"_qs);
    field->SetKolPorIndex(3);
    field->SetTabStop(true);
    // The module gets a bare pointer and may add references while it works; a different count
    // afterwards would mean that it kept one or released one too many.
    const int32_t refs = field->RefCount();
    EXPECT_EQ(Call<interfaces::IFormulField>("CheckField", field->AsTecla3Field()), QString());
    EXPECT_EQ(field->RefCount(), refs);
    ASSERT_EQ(document.functionRuns.size(), 1u);
    EXPECT_EQ(document.functionRuns[0].second, 77);
    EXPECT_TRUE(document.moduleErrors.isEmpty());
}

// --- The call-back object of an engine document -------------------------------------------

// The document window as modules reach it: answers 6 to questions, "saved" to saving,
// and records what it is asked to open.
class TWindow : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IAppEvents>
{
public:
    // Counts the calls with Allways set; a call with false leaves the counter as it is.
    void OnRefreshUserinterface(bool Allways) noexcept override { refreshed += Allways ? 1 : 0; }
    void OnCloseUserinterface(const QString&) noexcept override { ++closed; }
    interfaces::TOnSaveFormulsResult OnSaveFormuls(bool, uintptr_t) noexcept override
    {
        return interfaces::TOnSaveFormulsResult::sft_Saved;
    }
    int32_t OnMessageBox(const QString&, const QString&, uint32_t) noexcept override { return 6; }
    void OnOpenWWW(const QString& url, const QString&) noexcept override { opened << url; }
    // The two handles differ, so a slot that returned the wrong one of them would show.
    intptr_t OnGetWindowHandle() noexcept override { return 0x77; }
    intptr_t OnGetAppHandle() noexcept override { return 0x78; }
    QStringList opened;
    int refreshed = 0, closed = 0;
};

class TFailingAmount : public calc::TKwotaField
{
public:
    using TKwotaField::TKwotaField;
    long double GetAsKwota() override { throw std::runtime_error("broken field"); }
};

// The document the module expects (see calcslots.cpp).
struct DocumentForModule
{
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<TWindow> window{core::New<TWindow>()};

    // Fills the document with fields the exports find by number: amounts 10 and 11, text 20, a
    // group 30 of three boxes that share its number and differ by index, and a date 50. A number
    // changed here must be changed in the module too.
    DocumentForModule()
    {
        doc->SetDecimalSeparator(u',');
        doc->SetAppEvents(window.Get());
        Amount(10, 12.5L)->SetNrPolaUzytkownika(u"P.10"_qs);
        Amount(11, 7.25L);
        auto text = IntfPtr<calc::TTekstField>(core::New<calc::TTekstField>(doc.Get()));
        text->SetnrPola(20);
        doc->AddField(text.Get());
        text->SetAsTekst(u"Ala"_qs);
        auto group = IntfPtr<calc::TPrzelacznikiField>(core::New<calc::TPrzelacznikiField>(doc.Get()));
        group->SetnrPola(30);
        doc->AddField(group.Get());
        for (int32_t i = 0; i < 3; ++i) {
            auto box = IntfPtr<calc::TPrzelacznikField>(core::New<calc::TPrzelacznikField>(doc.Get()));
            box->SetnrPola(30);
            box->SetIndex(i);
            group->AddBit(box.Get());
        }
        group->SetAsBits(calc::TBitsValue().set(2));
        auto date = IntfPtr<calc::TDataField>(core::New<calc::TDataField>(doc.Get()));
        date->SetnrPola(50);
        doc->AddField(date.Get());
        date->SetAsData(45000);
        // Comes last because the values written above may mark the document as changed, and the
        // module should start with an unmodified one.
        doc->PolaFormul()->SetIsModified(false);
    }
    // The pointer returned is borrowed: `f` lets go at the end, and the field lives on through the
    // document it was added to.
    calc::TKwotaField* Amount(uint16_t nr, long double value)
    {
        auto f = IntfPtr<calc::TKwotaField>(core::New<calc::TKwotaField>(doc.Get()));
        f->SetnrPola(nr);
        f->SetDec(2);
        doc->AddField(f.Get());
        f->SetAsKwota(value);
        return f.Get();
    }
};

TEST_F(ModuleSlots, CallBackObjectWide)
{
    DocumentForModule d;
    EXPECT_EQ(Call<interfaces::IPolaFormul>("CheckPolaFormul", d.doc->PolaFormulEx()), QString());
    // Only the web address went on to the window.
    EXPECT_EQ(d.window->opened, QStringList{u"https://www.podatki.gov.pl/"_qs});
    // Gathers the types of the commands left in the document's queue. Comparing the whole list
    // catches an extra, missing or reordered command.
    std::vector<uint8_t> commands;
    for (const auto& c : d.doc->PolaFormul()->Kolejki().FListaRozkazow)
        commands.push_back(c->GetTypRozkazu());
    EXPECT_EQ(commands, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(d.doc->ErrorCount(), d.doc->PolaFormul()->ErrCount()) << "no failure was recorded besides";
}

TEST_F(ModuleSlots, CallBackObjectAnsi)
{
    DocumentForModule d;
    EXPECT_EQ(
        Call<interfaces::IPolaFormulA>("CheckPolaFormulA", static_cast<interfaces::IPolaFormulA*>(d.doc->PolaFormul())),
        QString());
    // Field 22 is not among the fields of DocumentForModule; its text was left by the module's
    // 8-bit call and is read here through the wide table.
    EXPECT_EQ(interfaces::TakeWideStr(d.doc->PolaFormulEx()->GetTekst(22)), u"Żółw"_qs);
}

TEST_F(ModuleSlots, AModuleReleasesTheCallBackObjectAfterTheDocument)
{
    {
        // The inner block destroys the document while the module still holds the call-back object.
        DocumentForModule d;
        EXPECT_EQ(Call<interfaces::IPolaFormul>("HoldCallBack", d.doc->PolaFormulEx()), QString());
    }
    // The module uses the object it kept from HoldCallBack, hence the null argument. It has to let
    // go of it here, before TearDown unloads the module.
    EXPECT_EQ(Call<interfaces::IPolaFormul>("UseHeldCallBack", nullptr), QString());
}

TEST_F(ModuleSlots, AFailureInsideTheProgramReachesTheModuleAsNothing)
{
    DocumentForModule d;
    auto failing = IntfPtr<TFailingAmount>(core::New<TFailingAmount>(d.doc.Get()));
    failing->SetnrPola(13);
    d.doc->AddField(failing.Get());
    // The export is called as noexcept, so the exception from GetAsKwota has to end in the slot.
    // The module sees an empty result and the document keeps the failure, with the slot's name
    // before the message: "GetKwota: broken field".
    EXPECT_EQ(Call<interfaces::IPolaFormul>("ReadFailingField", d.doc->PolaFormulEx()), QString());
    // Each failure is a system error of the high level for the document.
    ASSERT_EQ(d.doc->ErrorCount(), 3);
    EXPECT_EQ(d.doc->ErrorRange(), interfaces::er_High);
    ASSERT_TRUE(d.doc->GetErrors(0));
    EXPECT_TRUE(d.doc->GetErrors(0)->Text().startsWith(u"GetKwota: broken field"_qs))
        << d.doc->GetErrors(0)->Text().toStdString();
}

// The slots a base once answered with nothing: amounts in words in both modes, the
// 8-bit amount texts, the settings object through the 8-bit table, its writes, the page
// numbers and the new-calculation slot.
TEST_F(ModuleSlots, EverySlotOfTheCallBackObjectAnswersItself)
{
    DocumentForModule d;
    interfaces::IRObjectPolaFormul* settings = d.doc->PolaFormul()->GetRObject();
    EXPECT_EQ(Call<interfaces::IPolaFormul>("CheckAnsiTwins", d.doc->PolaFormulEx()), QString());
    interfaces::IRObjectPolaFormul* after = d.doc->PolaFormul()->GetRObject();
    EXPECT_EQ(after, settings) << "the module gave the settings object back";
    // One release for each GetRObject call, as the caller owns the reference it gets. Both
    // pointers are expected to be the same object, which is then released twice on purpose.
    for (auto* o : {settings, after})
        if (o)
            o->_Release();
    EXPECT_EQ(d.doc->ErrorCount(), 0);
}

TEST_F(ModuleSlots, TheEightBitFormulaResultReachesTheFieldBeingCalculated)
{
    DocumentForModule d;
    calc::TPolaFormul_implement& pf = *d.doc->PolaFormul();
    calc::TTecla3Field* text = pf.FieldByNrPola(20, 0, false);
    ASSERT_NE(text, nullptr);
    // Marks field 20 as the one being calculated, which is where the formula result goes. It is
    // reset after the call so that no later result lands there.
    pf.obliczanePole = text;
    EXPECT_EQ(Call<interfaces::IPolaFormul>("WriteFormulaA", d.doc->PolaFormulEx()), QString());
    pf.obliczanePole = nullptr;
    EXPECT_EQ(text->GetAsWzor(), u"=P10+P11"_qs);
    EXPECT_TRUE(text->GetBylZapisWyniku());
}

TEST_F(ModuleSlots, EveryOtherSlotAnswersThroughBothTables)
{
    DocumentForModule d;
    EXPECT_EQ(Call<interfaces::IPolaFormul>("CheckRemainingSlots", d.doc->PolaFormulEx()), QString());
    EXPECT_EQ(d.window->refreshed, 1);
    EXPECT_EQ(d.window->closed, 1);
    std::vector<uint8_t> commands;
    for (const auto& c : d.doc->PolaFormul()->Kolejki().FListaRozkazow)
        commands.push_back(c->GetTypRozkazu());
    EXPECT_EQ(commands, (std::vector<uint8_t>{calc::document::rz_WezKolObliczen, calc::document::rz_WezPodpola}));
    EXPECT_TRUE(d.doc->PolaFormul()->CzyKoniecObliczen());
    EXPECT_TRUE(d.doc->PolaFormul()->FieldByNrPola(10, 0, false)->GetNoSave());
    EXPECT_EQ(d.doc->PolaFormul()->ModuleFiles().Count(), 1) << "the file only read stays assigned";
}

TEST_F(ModuleSlots, TheSharedSlotsAnswerThroughTheEightBitTable)
{
    DocumentForModule d;
    EXPECT_EQ(Call<interfaces::IPolaFormul>("CheckAnsiSharedSlots", d.doc->PolaFormulEx()), QString());
    std::vector<uint8_t> commands;
    for (const auto& c : d.doc->PolaFormul()->Kolejki().FListaRozkazow)
        commands.push_back(c->GetTypRozkazu());
    EXPECT_EQ(commands,
              (std::vector<uint8_t>{calc::document::rz_ObliczajPola, calc::document::rz_WezKolPoruszania,
                                    calc::document::rz_WezPodpola}));
    EXPECT_TRUE(d.doc->PolaFormul()->CzyKoniecObliczen());
}

// A PESEL whose check digit is right but whose day (31 February) cannot exist.
TEST_F(ModuleSlots, APeselOfADayThatCannotExistIsReportedInvalid)
{
    DocumentForModule d;
    // Field 61 stays empty, and the expected answer names field 60 alone, once for each of the two
    // parents.
    for (const uint16_t nr : {60, 61}) {
        auto text = IntfPtr<calc::TTekstField>(core::New<calc::TTekstField>(d.doc.Get()));
        text->SetnrPola(nr);
        d.doc->AddField(text.Get());
        // The digits start with the date 01-02-31. The weights 1 3 7 9 1 3 7 9 1 3 over the first
        // ten digits give 3 + 18 + 3 + 3 + 27 + 6 + 6 = 66, so the check digit is 10 - 6 = 4, the
        // last one. The number therefore passes the digit test and fails on the date alone.
        if (nr == 60)
            text->SetAsTekst(u"01023103624"_qs);
    }
    EXPECT_EQ(Call<interfaces::IPolaFormul>("CheckPesel", d.doc->PolaFormulEx()),
              u"W poz.60 numer PESEL ojca  jest nieprawidłowy.|W poz.60 numer PESEL matki  jest nieprawidłowy."_qs);
}

// --- The call-back object in the document's runs ------------------------------------------

// A document bound to a scripted module adapter whose calculation calls the kit-built
// module's exports, as a compiled module's calculation procedure would.
class ModuleRuns : public ModuleSlots
{
protected:
    // Fixture members are destroyed after TearDown has unloaded the module, so a test that leaves
    // the module's objects in the document has to drop them itself, as the new-calculation test
    // does.
    IntfPtr<testsupport::TScriptedModule> adapter{core::New<testsupport::TScriptedModule>()};
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};

    void SetUp() override
    {
        ModuleSlots::SetUp();
        adapter->logging = false;
        doc->SetTecla3DLL(adapter.Get());
        doc->SetDecimalSeparator(u',');
        doc->UpdatePolaFormul();
    }
    // Adds a field without setting a value and gives it the user number "P." plus nr, which shows
    // up in messages, as in "poz.P.40". The pointer returned is borrowed from the document.
    template <class Field>
    Field* Add(uint16_t nr, uint8_t dec)
    {
        auto f = IntfPtr<Field>(core::New<Field>(doc.Get()));
        f->SetnrPola(nr);
        f->SetDec(dec);
        f->SetNrPolaUzytkownika(u"P."_qs + QString::number(nr));
        doc->AddField(f.Get());
        return f.Get();
    }
    void Run(bool TestOnly)
    {
        // The typed null picks the overload that takes a TTecla3Field and singles out no field;
        // the adapter's queue says which numbers are calculated.
        doc->Calculate(static_cast<calc::TTecla3Field*>(nullptr), false, TestOnly, false, false);
    }
};

TEST_F(ModuleRuns, AModuleErrorLeavesItsFieldOnceTheModuleStopsReportingIt)
{
    calc::TKwotaField* field = Add<calc::TKwotaField>(10, 2);
    adapter->queue = {10};
    bool report = true;
    // `report` is captured by reference, so clearing it below changes what the second run sees.
    // The function stays in the adapter after the locals are gone, so no run may come after the
    // test body.
    adapter->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        if (report && nr == 10) {
            EXPECT_EQ(Call<interfaces::IPolaFormul>("ReportFieldError", f), QString());
        }
        return true;
    };
    Run(false);
    ASSERT_EQ(field->ErrCount(), 1);
    EXPECT_EQ(field->GetErrs(0).ranga, calc::rb_blad0);
    EXPECT_EQ(field->GetErrs(0).tx, u"Błąd modułu"_qs);
    report = false;
    // Nothing takes the error away by hand; the second run clears it, both from the field and from
    // the call-back object's count.
    Run(false);
    EXPECT_EQ(field->ErrCount(), 0);
    EXPECT_EQ(doc->PolaFormul()->ErrCount(), 0);
}

// The amount text of a module follows the amount or percent field being calculated: a
// whole-złoty field shows no grosze in its mismatch message.
TEST_F(ModuleRuns, AmountTextsTakeTheDecimalsOfTheFieldBeingCalculated)
{
    calc::TKwotaField* whole = Add<calc::TKwotaField>(40, 0);
    Add<calc::TProcentField>(41, 1);
    Add<calc::TKwotaField>(42, 2);
    whole->SetAsKwota(100);
    adapter->queue = {40, 41, 42};
    std::map<uint16_t, QString> texts;
    adapter->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        // The same export is called for the three fields, so the difference comes from the field
        // being calculated: 0, 1 and 2 decimals give "-37", "-37,0" and "-37,00".
        texts[nr] = Call<interfaces::IPolaFormul>("AmountText", f);
        if (nr == 40) {
            EXPECT_EQ(Call<interfaces::IPolaFormul>("ProposeMore", f), QString());
        }
        return true;
    };
    Run(true);
    interfaces::IRObjectPolaFormul* settings = doc->PolaFormul()->GetRObject();
    ASSERT_NE(settings, nullptr);
    // Whether a whole amount ends in a dash is a setting, so the expected text is taken from it:
    // "-37,-" when it is on, "-37" when it is off.
    const bool dash = settings->Get_zakanczanieKwotBezDec();
    settings->_Release();
    const QString wholeText = dash ? u"-37,-"_qs : u"-37"_qs;
    EXPECT_EQ(texts[40], wholeText);
    EXPECT_EQ(texts[41], u"-37,0"_qs);
    EXPECT_EQ(texts[42], u"-37,00"_qs);
    ASSERT_EQ(whole->ErrCount(), 1);
    EXPECT_EQ(whole->GetErrs(0).tx, u"Wartość w poz.P.40 jest niezgodna z obliczoną o "_qs + wholeText + u"."_qs);
}

// The document's errors are error objects: the module's with its range and text, an
// outside one with its ID, extended text and address; only the module's rank.
TEST_F(ModuleRuns, TheDocumentsErrorsAreErrorObjects)
{
    Add<calc::TKwotaField>(10, 2);
    adapter->queue = {10};
    // An error of field 0, the whole form, stays the document's.
    adapter->calculate = [&](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* f, uint16_t&) {
        // Number 0 is not in the queue, yet the adapter is called with it too. Field 10 reports
        // nothing, so the module adds one error.
        if (nr == 0) {
            EXPECT_EQ(Call<interfaces::IPolaFormul>("ReportFieldError", f), QString());
        }
        return true;
    };
    interfaces::IFormularzeZUV_Doc& document = *doc;
    // The text has two lines, and Text() below gives the first one, "Brak załącznika".
    document.AddError(u"zal"_qs, interfaces::er_High, u"Brak załącznika\r\nDołącz PIT/O."_qs, u"Szczegóły"_qs,
                      u"https://pomoc.example/zal"_qs);
    document.Calculate(nullptr, true, false, false, false);
    // The module's error comes at index 0 and the outside one at index 1, although the outside one
    // was added before the run.
    ASSERT_EQ(document.ErrorCount(), 2);
    const IntfPtr<interfaces::IFormularzeZUV_Error> own = document.GetErrors(0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Range(), interfaces::er_Low);
    EXPECT_EQ(own->Text(), u"Błąd modułu"_qs);
    EXPECT_EQ(own->ID(), QString());
    const IntfPtr<interfaces::IFormularzeZUV_Error> outside = document.GetErrors(1);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->Range(), interfaces::er_High);
    EXPECT_EQ(outside->Text(), u"Brak załącznika"_qs);
    EXPECT_EQ(outside->Extended(), u"Szczegóły"_qs);
    EXPECT_EQ(outside->ID(), u"zal"_qs);
    EXPECT_EQ(outside->URL(), u"https://pomoc.example/zal"_qs);
    EXPECT_FALSE(document.GetErrors(2));
    EXPECT_FALSE(document.GetErrors(-1));
    const interfaces::TFormularzeZUV_ErrorRange range = document.ErrorRange();
    EXPECT_EQ(range, interfaces::er_Low) << "the outside error does not rank";

    // The same ID with no text takes the outside error away.
    document.AddError(u"zal"_qs, interfaces::er_High, QString(), QString(), QString());
    EXPECT_EQ(document.ErrorCount(), 1);
}

// A module's new-calculation set becomes the document's new-calculation form; when the
// call-back object goes, the set leaves the registry before the module's other objects
// are told.
TEST_F(ModuleRuns, ANewCalculationSetIsTheDocumentsAndGoesFirst)
{
    // Fetched by hand, since this export returns a number and Call expects a text.
    auto alive = reinterpret_cast<int32_t (*)() noexcept>(platform::GetProcAddress(module, "NewCalcSetsAlive"));
    ASSERT_NE(alive, nullptr);
    EXPECT_EQ(Call<interfaces::IPolaFormul>("RegisterNewCalcSet", doc->PolaFormulEx()), QString());
    ASSERT_NE(doc->NewCalcForm(), nullptr);
    EXPECT_EQ(doc->PolaFormul()->NewCalcZestawSymbol(), u"ZESTAW"_qs);
    Run(false);
    EXPECT_EQ(alive(), 1);

    // A second holder, so that the call-back object outlives the document and the two steps of the
    // release can be checked apart.
    IntfPtr<calc::TPolaFormul_implement> callBack(doc->PolaFormul());
    doc = nullptr;
    EXPECT_EQ(alive(), 1) << "the call-back object's registry still holds it";
    callBack = nullptr;
    EXPECT_EQ(alive(), 0);
    // The module's own record of events proves the order: the set goes before the message arrives.
    EXPECT_EQ(Call<interfaces::IPolaFormul>("ObjectEvents", nullptr), u"set gone, message"_qs);
}

} // namespace
