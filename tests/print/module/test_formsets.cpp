// Form sets, forms and fields of the form-filling interface over the real form model:
// forms made through the client's call-back, the registry's order, the model's messages,
// field values, dates, colours and styles.
#include "core/ui/messages.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/services.h"
#include "print/engine/formsetcomponents.h"
#include "tests/print/module/printmodule_fixture.h"
#include "tests/support/testkit.h"

namespace {

using interfaces::S_OK;
using pmtest::Definition;

// One field of each kind: Definition writes DATA as a date field and NAZWISKO as a text field. The
// date tests need both, one that holds a date and one whose value is not a date.
const QStringList kSetsFields = {QStringLiteral("NAZWISKO"), QStringLiteral("DATA")};

// A 1.2 main object whose client answers every symbol with a definition of it.
struct SetsClient
{
    // Builds the chain the tests start from: the call-back, the main object that asks it, and one
    // form set. Nothing is registered yet, so the first form of a symbol has to go through the
    // call-back.
    SetsClient()
    {
        feedBack = core::NewIntf<pmtest::TRecordingFeedBack>();
        feedBack->Definitions = [](const QString& symbol) {
            // The definition is given in upper case whatever the case of the request, so a symbol
            // asked for in lower case would not match its definition letter for letter.
            return Definition(symbol.toUpper(), QStringLiteral("1"), kSetsFields);
        };
        main = core::NewIntf<print::TMain_ver1_2>();
        main->SetFeedBack(pmtest::AsCallBack(feedBack.Get()));
        // NewSetForms_ver1_2 hands over a reference. Adopt takes that one instead of adding
        // another, which would keep the set alive for good.
        set = platform::IntfPtr<interfaces::ISetForms_ver1_2>::Adopt(main->NewSetForms_ver1_2());
    }
    // Reaches the class behind the interface for what the interface does not offer, such as the
    // error lines. Not to be called once a test has released the set.
    print::TSetFormsObject& SetObject() { return *static_cast<print::TSetForms_ver1_2*>(set.Get()); }
    // Answers null when the set makes no form, which several tests expect, so callers must check
    // before using the result.
    platform::IntfPtr<interfaces::IForm_ver1_1> NewForm(const QString& symbol)
    {
        const core::TAutoVariantHolder value{platform::Variant(symbol)};
        return platform::IntfPtr<interfaces::IForm_ver1_1>::Adopt(set->NewForm(value.Get()));
    }

    // Members are destroyed from the last to the first: the set goes before the main object, and
    // the main object before the call-back.
    platform::IntfPtr<pmtest::TRecordingFeedBack> feedBack;
    platform::IntfPtr<print::TMain_ver1_2> main;
    platform::IntfPtr<interfaces::ISetForms_ver1_2> set;
};

// Uses EXPECT because an ASSERT cannot leave a function that returns a value. A symbol the form
// does not know still gives a field object; only its data is null.
platform::IntfPtr<interfaces::IField_ver1_1> SetsField(interfaces::IForm_ver1_1& form, const QString& symbol)
{
    const core::TAutoVariantHolder value{platform::Variant(symbol)};
    interfaces::IField_ver1_1* field = nullptr;
    EXPECT_EQ(form.Get_Field(value.Get(), &field), S_OK);
    return platform::IntfPtr<interfaces::IField_ver1_1>::Adopt(field);
}

// The data belongs to the form's document, not to the field object or the caller. It is null for a
// symbol without a field.
model::TVKD2CustomFieldData* SetsFieldData(interfaces::IField_ver1_1& field)
{
    return static_cast<print::TField_ver1_1&>(field).FieldData();
}

TEST(PrintModuleFormSetTest, AFormOfAMissingDefinitionComesThroughTheCallBack)
{
    SetsClient client;
    // Nothing is registered for PIT-11, so the set asks the client. The call-back registers its
    // definition with the main object during the request, and the form is then made from it.
    const auto form = client.NewForm(QStringLiteral("PIT-11"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(client.feedBack->Asked, QStringList{QStringLiteral("PIT-11")});
    EXPECT_EQ(client.main->FormDefinitionCount(), 1);
    model::TVKD2FormulData* document = static_cast<print::TForm_ver1_1*>(form.Get())->Document();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->FormulDefinition(), nullptr);
    EXPECT_EQ(document->FormulDefinition()->Symbol(), QStringLiteral("PIT-11"));
    EXPECT_EQ(document->FormulDefVersion(), QStringLiteral("1"));
    // The symbol as given, the titles of the document.
    core::TAutoVariantHolder symbol;
    EXPECT_EQ(form->Get_FormSymbol(symbol.Slot()), S_OK);
    EXPECT_EQ(pmtest::VariantText(symbol.Get()), QStringLiteral("PIT-11"));
    const core::TAutoVariantHolder title{platform::Variant(QStringLiteral("Informacja o przychodach"))};
    EXPECT_EQ(form->Set_Title(title.Get()), S_OK);
    // The holder with the symbol read above serves as the short title, which is why PIT-11 is
    // expected there below.
    EXPECT_EQ(form->Set_TitleShort(symbol.Get()), S_OK);
    EXPECT_EQ(document->Title(), QStringLiteral("Informacja o przychodach"));
    EXPECT_EQ(document->TitleShort(), QStringLiteral("PIT-11"));
    core::TAutoVariantHolder read;
    EXPECT_EQ(form->Get_Title(read.Slot()), S_OK);
    EXPECT_EQ(pmtest::VariantText(read.Get()), QStringLiteral("Informacja o przychodach"));
    // A second form of the same symbol asks nobody and is a document of its own.
    const auto second = client.NewForm(QStringLiteral("pit-11"));
    // Lower case works here, where a form of PIT-11 is already in the set. With only a registered
    // entry it gives no form, as UnknownSymbolsAndCaseGiveNoForm shows.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(client.feedBack->Asked.size(), 1);
    EXPECT_NE(static_cast<print::TForm_ver1_1*>(second.Get())->ID(),
              static_cast<print::TForm_ver1_1*>(form.Get())->ID());
    // Both forms live in the same set as two documents, so a value written to one must not show in
    // the other.
    EXPECT_EQ(client.SetObject().VCLFormuls()->FormulDataCount(), 2);
    const core::TAutoVariantHolder name{platform::Variant(QStringLiteral("Kowalski"))};
    SetsField(*form, QStringLiteral("NAZWISKO"))->Set_FieldValue(name.Get());
    core::TAutoVariantHolder other;
    SetsField(*second, QStringLiteral("NAZWISKO"))->Get_FieldValue(other.Slot());
    EXPECT_NE(pmtest::VariantText(other.Get()), QStringLiteral("Kowalski"));
    // The form keeps its set, the set its main object.
    interfaces::ISetForms_ver1_1* set = nullptr;
    EXPECT_EQ(form->Get_MainSetForms(&set), S_OK);
    EXPECT_EQ(set, static_cast<interfaces::ISetForms_ver1_1*>(client.set.Get()));
    // The getter returned a counted reference in a raw pointer, so it has to be given back by
    // hand.
    set->_Release();
}

TEST(PrintModuleFormSetTest, UnknownSymbolsAndCaseGiveNoForm)
{
    SetsClient client;
    // The call-back then still answers S_OK but registers nothing. The set takes this as no form,
    // not as an error, so no line is added.
    client.feedBack->Definitions = nullptr; // the client has nothing to give
    EXPECT_EQ(client.NewForm(QStringLiteral("BRAK")), nullptr);
    EXPECT_EQ(client.feedBack->Asked, QStringList{QStringLiteral("BRAK")});
    EXPECT_TRUE(pmtest::ErrorLines(client.SetObject()).isEmpty());

    // Registered in upper case, asked for in lower case: the entry is found, the
    // definition is not, so nothing is made and the document does not stay.
    pmtest::Register(*client.main, Definition(QStringLiteral("VAT-7"), QStringLiteral("1"), kSetsFields));
    EXPECT_EQ(client.NewForm(QStringLiteral("vat-7")), nullptr);
    // The document begun for the failed form must be taken out again, or it would add empty sheets
    // to the set.
    EXPECT_EQ(client.SetObject().VCLFormuls()->FormulDataCount(), 0);
    // The message names the symbol as it was asked for, with the version taken from the entry that
    // was found.
    EXPECT_EQ(pmtest::ErrorLines(client.SetObject()),
              QStringList{QStringLiteral("3=Nie znaleziono definicji formularza vat-7 ver.1")});
    // The failed attempt does no lasting harm: the same set makes the form once the case is right.
    EXPECT_NE(client.NewForm(QStringLiteral("VAT-7")), nullptr);
}

TEST(PrintModuleFormSetTest, TheFirstEntryInRegistryOrderServes)
{
    SetsClient client;
    // "X=10" sorts before "X=9".
    pmtest::Register(*client.main,
                     Definition(QStringLiteral("X"), QStringLiteral("9"), kSetsFields)
                         + Definition(QStringLiteral("X"), QStringLiteral("10"), kSetsFields));
    // The entries compare as text, so 1 against 9 decides and version 10 comes first. Version 9
    // stands first in the registered text, which rules out the order of registration as the
    // reason.
    const auto form = client.NewForm(QStringLiteral("X"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(static_cast<print::TForm_ver1_1*>(form.Get())->Document()->FormulDefVersion(), QStringLiteral("10"));
    // A registered entry is enough, and the client is not asked.
    EXPECT_TRUE(client.feedBack->Asked.isEmpty());
}

TEST(PrintModuleFormSetTest, TheModelsMessagesBecomeErrorThreeOnTheSet)
{
    SetsClient client;
    // An entry whose definition has no end tag: the model finds no definition.
    pmtest::Register(*client.main, QStringLiteral("<FDEF SYMBOL=\"Z\" VERSION=\"2\"><C>\"z\"</C>"));
    // The entry itself was registered with its symbol and version, as the ver.2 in the message
    // shows; only reading the definition out of it fails.
    EXPECT_EQ(client.NewForm(QStringLiteral("Z")), nullptr);
    EXPECT_EQ(pmtest::ErrorLines(client.SetObject()),
              QStringList{QStringLiteral("3=Nie znaleziono definicji formularza Z ver.2")});
    // The line is not added twice.
    EXPECT_EQ(client.NewForm(QStringLiteral("Z")), nullptr);
    // The second attempt fails with the same text, and the list still has one line.
    EXPECT_EQ(pmtest::ErrorLines(client.SetObject()).size(), 1);
    // A failure of the client inside the load ends it: no form, the message kept.
    pmtest::Register(*client.main, Definition(QStringLiteral("Q"), QStringLiteral("1"), kSetsFields));
    // From here on the call-back returns the failure before it looks at its definitions, so
    // nothing new can be registered.
    client.feedBack->Status = interfaces::E_FAIL;
    auto& set = client.SetObject();
    // Called on the object itself and not through the interface, so the exception reaches the test
    // instead of being turned into an error line or a status.
    EXPECT_THROW(set.GetFormulDefinition(QStringLiteral("NOWY"), QStringLiteral("1")), platform::Exception);
    // The definition of a registered entry is answered without the client.
    std::unique_ptr<model::TVKD2FormulDefinition> definition(
        set.GetFormulDefinition(QStringLiteral("Q"), QStringLiteral("1")));
    // The client still fails at this point, so the definition can only come from the registry. The
    // caller owns the object it gets, hence the unique_ptr.
    EXPECT_NE(definition, nullptr);
}

// Operations of the interface report an exception in two ways. Those that return an object have no
// status to give, so they answer null and add a line; those that return a status answer a failure
// code.
TEST(PrintModuleFormSetTest, AnExceptionInAPlainOperationIsALineNotACrash)
{
    SetsClient client;
    interfaces::TAutoVariant bad;
    AutoVariantInit(&bad);
    bad.vt = 99; // no kind of the contract
    EXPECT_EQ(client.set->NewForm(bad), nullptr);
    const QStringList lines = pmtest::ErrorLines(client.SetObject());
    ASSERT_EQ(lines.size(), 1);
    // Only the number is checked, since the rest is the text of the exception.
    EXPECT_TRUE(lines[0].startsWith(u"100=")) << lines[0].toStdString();
    // A status operation answers a failure status instead.
    const auto form = client.NewForm(QStringLiteral("A"));
    // The set is still usable after the failed call.
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->Set_Title(bad), S_OK);
    interfaces::IField_ver1_1* field = nullptr;
    EXPECT_NE(form->Get_Field(bad, &field), S_OK);
    // On failure the output pointer stays null, so the caller has nothing to release.
    EXPECT_EQ(field, nullptr);
}

// A 1.0 object must not offer the later interfaces, because a client finds out the version through
// QueryInterface. No call-back is set here, so the definition has to be registered beforehand.
TEST(PrintModuleFormSetTest, AVersionOneSetMakesVersionOneForms)
{
    auto main = core::NewIntf<print::TMain_ver1_0>();
    // The cast picks the interface through which the Register template makes its call.
    pmtest::Register(*static_cast<interfaces::IMain_ver1_0*>(main.Get()),
                     Definition(QStringLiteral("A"), QStringLiteral("1"), kSetsFields));
    const auto set = platform::IntfPtr<interfaces::ISetForms_ver1_0>::Adopt(main->NewSetForms());
    ASSERT_NE(set, nullptr);
    // A 1.0 set makes 1.0 print windows; the window itself comes only with Show.
    const auto window = platform::IntfPtr<interfaces::IPrintWindow_ver1_0>::Adopt(set->NewPrintWindow());
    ASSERT_NE(window, nullptr);
    void* later = nullptr;
    // The refusal is what matters; the output pointer is not used.
    EXPECT_EQ(window->QueryInterface(interfaces::IPrintWindow_ver1_1::IID, &later), interfaces::E_NOINTERFACE);
    const core::TAutoVariantHolder symbol{platform::Variant(QStringLiteral("A"))};
    const auto form = platform::IntfPtr<interfaces::IForm_ver1_0>::Adopt(set->NewForm(symbol.Get()));
    ASSERT_NE(form, nullptr);
    void* newer = nullptr;
    EXPECT_EQ(form->QueryInterface(interfaces::IForm_ver1_1::IID, &newer), interfaces::E_NOINTERFACE);
    interfaces::IField_ver1_0* field = nullptr;
    // The holder with the form's symbol is used again as a field symbol. The form has no field A,
    // yet the call succeeds and returns an object.
    EXPECT_EQ(form->Get_Field(symbol.Get(), &field), S_OK);
    ASSERT_NE(field, nullptr);
    // The field came back in a raw pointer with a reference of its own.
    field->_Release();
}

// A set makes itself the provider when it is created and withdraws when it goes. There is one
// place only, so the newest set takes it and the earlier one does not get it back.
TEST(PrintModuleFormSetTest, TheSetIsTheDefinitionProviderWhileItLives)
{
    SetsClient client;
    EXPECT_EQ(platform::Service<print::IFormDefinitionProvider>(), &client.SetObject());
    // Kept only to compare addresses.
    print::IFormDefinitionProvider* first = &client.SetObject();
    {
        // The inner block ends the life of this second set while it is still the provider.
        const auto later = platform::IntfPtr<interfaces::ISetForms_ver1_1>::Adopt(client.main->NewSetForms());
        EXPECT_NE(platform::Service<print::IFormDefinitionProvider>(), first);
    }
    // The later set went while it was the provider: none is left.
    EXPECT_EQ(platform::Service<print::IFormDefinitionProvider>(), nullptr);
    // Releasing the first set, which is no longer the provider, leaves the place empty as before.
    client.set = nullptr;
    EXPECT_EQ(platform::Service<print::IFormDefinitionProvider>(), nullptr);
}

TEST(PrintModuleFormSetTest, ObjectsKeepTheirParentsAlive)
{
    SetsClient client;
    auto form = client.NewForm(QStringLiteral("A"));
    auto field = SetsField(*form, QStringLiteral("NAZWISKO"));
    // A borrowed pointer into the document. It is used again at the end of the test and is valid
    // there only if the field has kept the document alive.
    model::TVKD2CustomFieldData* data = SetsFieldData(*field);
    ASSERT_NE(data, nullptr);
    // The test gives up the set, the form and the main object in turn, so the field is the only
    // one of these it still holds. If any link upwards were not counted, the calls below would
    // reach freed objects.
    client.set = nullptr;
    form = nullptr;
    client.main = nullptr;
    // The field holds its form, the form its set, the set its main object.
    ASSERT_EQ(print::ProcessMainObject(12), nullptr); // not made by an export
    interfaces::IForm_ver1_1* owner = nullptr;
    EXPECT_EQ(field->Get_MainForm(&owner), S_OK);
    ASSERT_NE(owner, nullptr);
    EXPECT_NE(static_cast<print::TForm_ver1_1*>(owner)->Document(), nullptr);
    // The getter added a reference, and without this call the whole chain would stay alive after
    // the test.
    owner->_Release();
    const core::TAutoVariantHolder value{platform::Variant(QStringLiteral("Nowak"))};
    EXPECT_EQ(field->Set_FieldValue(value.Get()), S_OK);
    // Read through the pointer taken before the releases, which shows that it is still the same
    // document.
    EXPECT_EQ(platform::VarToStr(data->GetValue(0)), QStringLiteral("Nowak"));
}

// --- Fields -----------------------------------------------------------------------

TEST(PrintModuleFieldTest, DatesReadAndWriteDayMonthYearWithDashes)
{
    SetsClient client;
    const auto form = client.NewForm(QStringLiteral("A"));
    ASSERT_NE(form, nullptr);
    const auto field = SetsField(*form, QStringLiteral("DATA"));
    ASSERT_NE(SetsFieldData(*field), nullptr);

    const core::TAutoVariantHolder good{platform::Variant(QStringLiteral("31-12-2024"))};
    EXPECT_EQ(field->Set_AsDateTime(good.Get()), S_OK);
    platform::TDateTime expected = 0;
    ASSERT_TRUE(platform::TryEncodeDate(2024, 12, 31, expected));
    // Compared as a day number in the model, so the check does not depend on how the getter
    // formats a date.
    EXPECT_DOUBLE_EQ(platform::VarToDateTime(SetsFieldData(*field)->GetValue(0)), expected);
    core::TAutoVariantHolder text;
    EXPECT_EQ(field->Get_AsDateTime(text.Slot()), S_OK);
    EXPECT_EQ(pmtest::VariantText(text.Get()), QStringLiteral("31-12-2024"));

    // Year first does not read: error 1 with the text, the value unchanged.
    const core::TAutoVariantHolder bad{platform::Variant(QStringLiteral("2024-12-31"))};
    // Text that cannot be read still answers S_OK. The caller learns of it only from the error
    // lines of the field, where the refused text follows the number 1.
    EXPECT_EQ(field->Set_AsDateTime(bad.Get()), S_OK);
    EXPECT_EQ(pmtest::ErrorLines(static_cast<print::TField_ver1_1&>(*field)),
              QStringList{QStringLiteral("1=2024-12-31")});
    EXPECT_DOUBLE_EQ(platform::VarToDateTime(SetsFieldData(*field)->GetValue(0)), expected);

    // A day count reads as its date (a date field holds dates only).
    const core::TAutoVariantHolder days{platform::VarFromDateTime(45292)};
    EXPECT_EQ(field->Set_FieldValue(days.Get()), S_OK);
    EXPECT_EQ(field->Get_AsDateTime(text.Slot()), S_OK);
    EXPECT_EQ(pmtest::VariantText(text.Get()), QStringLiteral("01-01-2024"));
    // A value that is no date: error 1 without text, an empty answer and success.
    const auto name = SetsField(*form, QStringLiteral("NAZWISKO"));
    const core::TAutoVariantHolder word{platform::Variant(QStringLiteral("Kowalski"))};
    name->Set_FieldValue(word.Get());
    // The holder still has 01-01-2024 from the call before, so the empty text below shows that the
    // getter really overwrote it.
    EXPECT_EQ(name->Get_AsDateTime(text.Slot()), S_OK);
    EXPECT_EQ(pmtest::VariantText(text.Get()), QString());
    // The list belongs to this field object alone; the line recorded on the date field above does
    // not appear here.
    EXPECT_EQ(pmtest::ErrorLines(static_cast<print::TField_ver1_1&>(*name)), QStringList{QStringLiteral("1=")});
}

TEST(PrintModuleFieldTest, TheFiveSettersOfThePrintCommand)
{
    SetsClient client;
    const auto form = client.NewForm(QStringLiteral("A"));
    ASSERT_NE(form, nullptr);
    const auto field = SetsField(*form, QStringLiteral("nazwisko")); // letter case ignored
    model::TVKD2CustomFieldData* data = SetsFieldData(*field);
    ASSERT_NE(data, nullptr);

    const core::TAutoVariantHolder visible{platform::Variant(QStringLiteral("KOWALSKI Jan"))};
    EXPECT_EQ(field->Set_VisibleText(visible.Get()), S_OK);
    core::TAutoVariantHolder read;
    EXPECT_EQ(field->Get_VisibleText(read.Slot()), S_OK);
    EXPECT_EQ(pmtest::VariantText(read.Get()), QStringLiteral("KOWALSKI Jan"));

    EXPECT_EQ(field->Set_Color(0x0000FF), S_OK);
    // A colour other than 0 is also stored as the original colour, which the next step must leave
    // alone.
    EXPECT_EQ(data->ParamForFieldData().FDataColorOrg, 0x0000FF);
    // Colour 0 changes the current colour only.
    EXPECT_EQ(field->Set_Color(0), S_OK);
    // Starts at -1 so that the 0 expected below must have been written by the getter.
    int32_t color = -1;
    EXPECT_EQ(field->Get_Color(&color), S_OK);
    EXPECT_EQ(color, 0);
    EXPECT_EQ(data->ParamForFieldData().FDataColorOrg, 0x0000FF);

    const core::TAutoVariantHolder font{platform::Variant(QStringLiteral("Arial"))};
    EXPECT_EQ(field->Set_FontName(font.Get()), S_OK);
    EXPECT_EQ(field->Get_FontName(read.Slot()), S_OK);
    EXPECT_EQ(pmtest::VariantText(read.Get()), QStringLiteral("Arial"));

    interfaces::WordBool bold = 0, italic = 0;
    EXPECT_EQ(field->Set_FontBold(interfaces::WordTrue), S_OK);
    EXPECT_EQ(field->Set_FontItalic(1), S_OK); // any value but 0 is true
    // Bold and italic are separate bits of one value, so each setter must change its own bit and
    // keep the other.
    EXPECT_EQ(data->ParamForFieldData().FontStyles, model::fsBold | model::fsItalic);
    // Clearing bold must leave italic set.
    EXPECT_EQ(field->Set_FontBold(interfaces::WordFalse), S_OK);
    field->Get_FontBold(&bold);
    field->Get_FontItalic(&italic);
    EXPECT_EQ(bold, interfaces::WordFalse);
    // The 1 passed in above reads back as WordTrue: what was set is a style, not the number given.
    EXPECT_EQ(italic, interfaces::WordTrue);
    EXPECT_EQ(data->ParamForFieldData().FontStyles, model::fsItalic);

    interfaces::TAutoVariant symbol;
    AutoVariantInit(&symbol);
    field->Symbol(&symbol);
    // The field answers with the symbol as the definition spells it, not in the lower case it was
    // asked for.
    EXPECT_EQ(pmtest::VariantText(symbol), QStringLiteral("NAZWISKO"));
    // This is a plain variant without a holder, so its text has to be freed by hand.
    AutoVariantClear(&symbol);
    // A second field object of the symbol is another view of the same value.
    EXPECT_EQ(SetsFieldData(*SetsField(*form, QStringLiteral("NAZWISKO"))), data);
}

TEST(PrintModuleFieldTest, AFieldWithoutDataAnswersEmptyAndChangesNothing)
{
    SetsClient client;
    const auto form = client.NewForm(QStringLiteral("A"));
    ASSERT_NE(form, nullptr);
    // The form has no such field. The object is made all the same, so a client can run one
    // sequence of calls over forms that lack some fields.
    const auto field = SetsField(*form, QStringLiteral("NIEMA"));
    ASSERT_EQ(SetsFieldData(*field), nullptr);
    core::TAutoVariantHolder read;
    EXPECT_EQ(field->Get_FieldValue(read.Slot()), S_OK);
    // Without data the value is the integer 0, whereas the text getters below answer an empty
    // text.
    EXPECT_EQ(read.Get().vt, interfaces::avInteger);
    EXPECT_EQ(read.Get().vInteger, 0);
    // The three getters share one signature, so pointers to members let one loop check them all.
    for (auto get : {&interfaces::IField_ver1_0::Get_AsDateTime, &interfaces::IField_ver1_0::Get_VisibleText,
                     &interfaces::IField_ver1_0::Get_FontName}) {
        EXPECT_EQ((field.Get()->*get)(read.Slot()), S_OK);
        EXPECT_EQ(pmtest::VariantText(read.Get()), QString());
    }
    const core::TAutoVariantHolder value{platform::Variant(QStringLiteral("x"))};
    EXPECT_EQ(field->Set_FieldValue(value.Get()), S_OK);
    // The text x is no date, but without data it is not even tried: the error list is still empty
    // below.
    EXPECT_EQ(field->Set_AsDateTime(value.Get()), S_OK);
    EXPECT_EQ(field->Set_Color(5), S_OK);
    EXPECT_EQ(field->Set_FontBold(interfaces::WordTrue), S_OK);
    // Both start at -1, so the zeros expected below must come from the getters.
    int32_t color = -1;
    interfaces::WordBool bold = -1;
    field->Get_Color(&color);
    field->Get_FontBold(&bold);
    EXPECT_EQ(color, 0);
    EXPECT_EQ(bold, 0);
    EXPECT_TRUE(pmtest::ErrorLines(static_cast<print::TField_ver1_1&>(*field)).isEmpty());
    // A missing output slot is refused even though this field has no data to deliver.
    EXPECT_EQ(field->Get_FieldValue(nullptr), interfaces::E_POINTER);
}

} // namespace

namespace {

// Each row runs the same steps with a set of another version made by the same main object class,
// so the version passed to MakeSetForms is the only thing that can cause a difference.
TEST(PrintModuleFormSetTest, VersionsDifferInResourceModuleAndWaitCursor)
{
    struct VersionRow
    {
        const char* name;
        int version;
        uintptr_t resources; // the definition's resource module
        bool waits; // the wait cursor is up while the form is made
    };
    const VersionRow rows[] = {{"1.0", 10, 0, false}, {"1.1", 11, 77, false}, {"1.2", 12, 77, true}};
    for (const VersionRow& row : rows) {
        FZ_ROW(row.name);
        auto feedBack = core::NewIntf<pmtest::TRecordingFeedBack>();
        // Written by the call-back, which runs while the form is being made. This is how the test
        // sees the wait cursor at that moment.
        int depth = -1;
        feedBack->Definitions = [&](const QString& symbol) {
            depth = core::WaitCursorDepth();
            return Definition(symbol, QStringLiteral("1"), kSetsFields);
        };
        auto main = core::NewIntf<print::TMain_ver1_2>();
        main->SetFeedBack(pmtest::AsCallBack(feedBack.Get()));
        // The main object's module handle comes from another text than the definition.
        pmtest::Register(
            *main, Definition(QStringLiteral("INNY"), QStringLiteral("1")) + QStringLiteral("<!-- HINSTANCE:77 -->"));
        // The registered text defines only INNY, so making form A below must go through the
        // call-back that records the cursor depth.
        auto* set = main->MakeSetForms(row.version);
        const platform::IntfPtr<core::IBase> keep(set);
        const core::TAutoVariantHolder symbol{platform::Variant(QStringLiteral("A"))};
        print::TFormObject* form = set->NewFormGuarded(symbol.Get());
        ASSERT_NE(form, nullptr);
        // Takes a reference of its own before the maker's is released. In the other order the
        // count could fall to zero and the form would be gone.
        const platform::IntfPtr<core::IBase> keepForm(form);
        form->_Release(); // the reference the maker handed over
        // The 77 stands in the text of INNY, not in the definition of A, so a 77 here was passed
        // on from the main object. A 1.0 set leaves it at 0.
        EXPECT_EQ(form->Document()->FormulDefinition()->ResInstance(), row.resources);
        EXPECT_EQ(depth > 0, row.waits);
        // Whatever the version, the cursor must be back to normal once the form is made.
        EXPECT_EQ(core::WaitCursorDepth(), 0);
    }
}

} // namespace
