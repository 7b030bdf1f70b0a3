/*
 * Drives the two call-back objects the store hands to the forms-module manager and to the print
 * manager, and the function that prepares a form definition for printing. The call-backs find the
 * database manager through an installed service on each call, so the fixture publishes its own
 * manager there and a test can take it away midway. What a call-back saves is checked through that
 * same manager, not only through the call-back's answer. The service functions read file-level
 * globals, which makes the fixture's set-up and tear-down order matter. The last test repeats some
 * calls through raw table slots, to pin down the order of operations in the interfaces.
 */
#include "store/feedback/feedback.h"

#include "core/base/automation.h"
#include "core/text/textutils.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/services.h"
#include "store/sections/datastream.h"
#include "store/services/appservices.h"
#include "tests/store/manager/manager_fixture.h"

namespace {

using core::TAutoVariantHolder;
using interfaces::TAutoVariant;
using platform::IntfPtr;
using platform::Variant;

// A text as the automation variant the call-backs take.
TAutoVariantHolder V(const QString& Text)
{
    // A holder made inside an argument list lives until the end of the whole call expression, so
    // the variant from Get() serves for that call and must not be kept after it.
    return TAutoVariantHolder(Variant(Text));
}

// The manager the installed service answers with. Null plays the missing database.
IntfPtr<interfaces::IFormularzeZUV_DBManager> g_manager;

// Installed by its address, so it can capture nothing from the fixture. It reads the global anew
// at each call, which is why a test that clears g_manager sees the effect at once.
IntfPtr<interfaces::IFormularzeZUV_DBManager> ServiceManager(bool)
{
    return g_manager;
}

// TearDown does not clear this text, so a test that expects a definition sets it before the call.
QString g_definition;
// An empty answer stands for a symbol the source does not know.
QString DefinitionSource(const QString& Symbol)
{
    return Symbol == u"PIT-37" ? g_definition : QString();
}

// The print manager's main interface as the call-back sees it: it records the
// definitions handed to it.
class RecordingMain : public core::ImplementsDispatch<core::TTarn2LibInterfacedObject, interfaces::IMain_ver1_0>
{
public:
    // Kept in the order of the calls and public, because the tests compare the whole list.
    QStringList Registered;
    interfaces::ISetForms_ver1_0* NewSetForms() noexcept override { return nullptr; }
    // Answers 0 and records nothing, so a call that lands here instead of in
    // RegisterFormsDefinitionsFromData shows up both in the result and in the list.
    int32_t RegisterFormsDefinitionsFromFile(const TAutoVariant&) noexcept override { return 0; }
    int32_t RegisterFormsDefinitionsFromData(const TAutoVariant& Data) noexcept override
    {
        Registered << platform::VarToStr(core::AutoToVariant(Data));
        return 1;
    }
    int32_t FormDefinitionCount() noexcept override { return int32_t(Registered.size()); }
    interfaces::HRESULT Get_FormDefinitionSymbols(int32_t, const char16_t** Value) noexcept override
    {
        *Value = nullptr;
        return platform::S_OK;
    }
    interfaces::HRESULT Get_ApplicationHandle(intptr_t* Value) noexcept override
    {
        *Value = 0;
        return platform::S_OK;
    }
    interfaces::HRESULT Set_ApplicationHandle(intptr_t) noexcept override { return platform::S_OK; }
    interfaces::HRESULT Get_FormsFooter(interfaces::IFormsFooter** Value) noexcept override
    {
        *Value = nullptr;
        return platform::S_OK;
    }
};

// Gives each test a fresh manager, published as the service, with the store's process-wide state
// put back before and after.
class FeedbackTest : public testsupport::ManagerTest
{
protected:
    void SetUp() override
    {
        // Comes first, because Manager() below is taken from the prepared base fixture.
        ManagerTest::SetUp();
        store::ResetAppServicesForTests();
        store::PrintWindowPlacement() = {};
        g_manager = Manager();
        platform::InstallService<interfaces::DBManagerService>(&ServiceManager);
    }
    void TearDown() override
    {
        // Both services are withdrawn even if the test installed only the first. Otherwise a later
        // test that counts on having no definition source would find the one of an earlier test.
        platform::ResetService<interfaces::DBManagerService>();
        platform::ResetService<interfaces::FormDefinitionXmlService>();
        store::ResetAppServicesForTests();
        store::PrintWindowPlacement() = {};
        // The global holds a reference of its own, so without this line the manager would live on
        // after the test.
        g_manager = nullptr;
    }
    // Gives the text only. Where a test must tell an empty variant from an empty text, it looks at
    // vt instead.
    static QString Str(const TAutoVariantHolder& V) { return platform::VarToStr(V.ToVariant()); }
};

TEST_F(FeedbackTest, FormsFeedbackKeepsCatalogueTextsAndStreams)
{
    const auto feedback = core::NewIntf<store::TVovuVOZOviagerFeedBack>();
    // The slot is filled beforehand, so the checks show that the call-back writes its answer and
    // does not merely leave the slot alone.
    TAutoVariantHolder data = V(QStringLiteral("stale"));
    // A key with nothing stored is a success with an empty text. Failure is kept for a missing
    // database, as the end of this test shows.
    EXPECT_EQ(feedback->LoadData(V(QStringLiteral("/forms")).Get(), data.Slot()), interfaces::WordTrue);
    EXPECT_EQ(Str(data), QString());
    EXPECT_EQ(feedback->SaveData(V(QStringLiteral("/forms")).Get(), V(QStringLiteral("katalog")).Get()),
              interfaces::WordTrue);
    EXPECT_EQ(feedback->LoadData(V(QStringLiteral("/forms")).Get(), data.Slot()), interfaces::WordTrue);
    // The table keeps the text as lines.
    EXPECT_EQ(Str(data).trimmed(), QStringLiteral("katalog"));
    // Compared untrimmed with the manager's own reading, so the line break that trimmed() hides
    // above must come through the call-back unchanged.
    EXPECT_EQ(Str(data), g_manager->GetFormsListData()->GetAsString(QStringLiteral("/forms")));

    const auto stream = core::NewIntf<store::TDataStream>(QStringLiteral("STR1"));
    stream->SetValue(QStringLiteral("a=1\r\nb=2"));
    // This operation returns nothing, so its effect is read from the manager. The stream's own
    // name, STR1, is the key its text is found under.
    feedback->SaveDataStream(stream.Get(), V(QString()).Get());
    EXPECT_EQ(g_manager->GetDataStreamFile(QString())->GetAsString(QStringLiteral("STR1")),
              QStringLiteral("a=1\r\nb=2"));

    // Without a database nothing is read or written.
    g_manager = nullptr;
    data = V(QStringLiteral("stale"));
    EXPECT_EQ(feedback->LoadData(V(QStringLiteral("/forms")).Get(), data.Slot()), interfaces::WordFalse);
    // A failed load empties the slot, so the caller cannot take the earlier text for an answer.
    EXPECT_EQ(data.Get().vt, interfaces::avEmpty);
    EXPECT_EQ(feedback->SaveData(V(QStringLiteral("/forms")).Get(), V(QStringLiteral("x")).Get()),
              interfaces::WordFalse);
    // There is no result to check here. The call only has to return without a database.
    feedback->SaveDataStream(stream.Get(), V(QString()).Get());
}

TEST_F(FeedbackTest, PrintFeedbackStoresEachKindWhereItBelongs)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    const TAutoVariantHolder id = V(QStringLiteral("ID1"));
    // Each kind is written, read back and deleted before the next one. The text names its kind
    // (\"value 1\" for kind 1), so an answer left over from another kind would not match.
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        const QString value = QStringLiteral("value %1").arg(kind);
        EXPECT_EQ(feedback->SaveData(id.Get(), kind, V(value).Get()), interfaces::WordTrue);
        TAutoVariantHolder data;
        feedback->LoadData(id.Get(), kind, data.Slot());
        EXPECT_EQ(Str(data), value);
        // S_OK alone does not prove a deletion, since an unknown kind gets it too. The three
        // readings after the loop show that the texts are really gone.
        EXPECT_EQ(feedback->DeleteData(id.Get(), kind), platform::S_OK);
    }
    const auto profile = g_manager->GetUserProfile(QString());
    EXPECT_EQ(profile->GetPrinterProfile(QStringLiteral("ID1")), QString());
    EXPECT_EQ(profile->GetFormulPrintSetup(QStringLiteral("ID1")), QString());
    EXPECT_EQ(g_manager->GetFormsParams()->GetCorrectsFields(QStringLiteral("ID1")), QString());

    // Kind 1 lands in the profile, kind 2 in the form parameters.
    feedback->SaveData(id.Get(), 1, V(QStringLiteral("setup")).Get());
    feedback->SaveData(id.Get(), 2, V(QStringLiteral("corr")).Get());
    EXPECT_EQ(profile->GetFormulPrintSetup(QStringLiteral("ID1")), QStringLiteral("setup"));
    EXPECT_EQ(g_manager->GetFormsParams()->GetCorrectsFields(QStringLiteral("ID1")), QStringLiteral("corr"));

    // Window parameters and unknown kinds store nothing.
    EXPECT_EQ(feedback->SaveData(id.Get(), 3, V(QStringLiteral("x")).Get()), interfaces::WordFalse);
    EXPECT_EQ(feedback->SaveData(id.Get(), 9, V(QStringLiteral("x")).Get()), interfaces::WordFalse);
    EXPECT_EQ(feedback->DeleteData(id.Get(), 9), platform::S_OK);
}

TEST_F(FeedbackTest, PrintFeedbackReadsTextsOfAnyVariantKind)
{
    // A client may hand the identifier and the text as other kinds than strings.
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    // The integer 17 becomes the key \"17\". The expected text for 2.5 is made with VarToStr as
    // well, so the test does not fix how the number is spelled.
    EXPECT_EQ(feedback->SaveData(TAutoVariantHolder(Variant(int32_t(17))).Get(), 0,
                                 TAutoVariantHolder(Variant(2.5)).Get()),
              interfaces::WordTrue);
    EXPECT_EQ(g_manager->GetUserProfile(QString())->GetPrinterProfile(QStringLiteral("17")),
              platform::VarToStr(Variant(2.5)));
    // A variant of a kind the contract lacks is a failure, never an exception.
    TAutoVariant odd;
    // Initialised first, then only the kind is changed, so no stray content goes along with the
    // odd kind.
    AutoVariantInit(&odd);
    odd.vt = 9;
    EXPECT_EQ(feedback->SaveData(odd, 0, V(QStringLiteral("x")).Get()), interfaces::WordFalse);
    // The failure takes the form of each operation's result: WordFalse from SaveData and LoadData,
    // E_FAIL from DeleteData and RegisterFormDefinition.
    EXPECT_EQ(feedback->DeleteData(odd, 0), platform::E_FAIL);
    TAutoVariantHolder data = V(QStringLiteral("stale"));
    EXPECT_EQ(feedback->LoadData(odd, 0, data.Slot()), interfaces::WordFalse);
    EXPECT_EQ(data.Get().vt, interfaces::avEmpty);
    // With no source installed, a good symbol is answered with S_OK and nothing is registered.
    // Installing one keeps that case apart from the bad symbol tested here.
    platform::InstallService<interfaces::FormDefinitionXmlService>(&DefinitionSource);
    EXPECT_EQ(feedback->RegisterFormDefinition(nullptr, odd), platform::E_FAIL);
}

TEST_F(FeedbackTest, WindowPlacementIsAnsweredOnlyAfterTheWindowPrinted)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    TAutoVariantHolder data = V(QStringLiteral("stale"));
    // Kind 3 asks for the window placement. SetUp has zeroed it, and a zeroed placement gives an
    // empty variant, not a text full of zeros.
    feedback->LoadData(V(QString()).Get(), 3, data.Slot());
    EXPECT_EQ(data.Get().vt, interfaces::avEmpty);

    // The values are left, top, width, height and state, in the order of the expected text. The
    // negative top shows that the sign is kept.
    store::PrintWindowPlacement() = {10, -20, 800, 600, 2};
    feedback->LoadData(V(QString()).Get(), 3, data.Slot());
    EXPECT_EQ(data.Get().vt, interfaces::avString);
    // The answer is the hex form of the UTF-8 text, so it is compared in that form and not as
    // readable text.
    EXPECT_EQ(Str(data),
              QString::fromLatin1(core::StrToUTF8Hex(QStringLiteral("left=10,top=-20,width=800,height=600,state=2"))));
}

TEST_F(FeedbackTest, CloseNoticesSucceedAndLeaveTheAnswer)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    // Both starting values are tried, because a call-back that wrote a fixed answer would still
    // pass with one of them.
    for (interfaces::WordBool canClose : {interfaces::WordFalse, interfaces::WordTrue}) {
        interfaces::WordBool answer = canClose;
        EXPECT_EQ(feedback->PrintWindowCloseQuery(nullptr, &answer), platform::S_OK);
        EXPECT_EQ(answer, canClose);
    }
    EXPECT_EQ(feedback->PrintWindowClose(nullptr), platform::S_OK);
    // The print manager reaches the call-back through the interfaces of the contract.
    IntfPtr<interfaces::IMainEvents_v1_1> events(feedback.Get());
    EXPECT_TRUE(events.Query<interfaces::IFeedBack>());
    // The queried pointer must equal the plain cast. If the query led to another part of the
    // object, the caller would work with a different table.
    EXPECT_EQ(events.Query<interfaces::IFeedBack>().Get(), static_cast<interfaces::IFeedBack*>(events.Get()));
}

TEST_F(FeedbackTest, DefinitionsAreRegisteredPreparedForPrint)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    const auto main = core::NewIntf<RecordingMain>();
    // No definition source, and a symbol the source does not know: success, nothing registered.
    EXPECT_EQ(feedback->RegisterFormDefinition(main.Get(), V(QStringLiteral("PIT-37")).Get()), platform::S_OK);
    platform::InstallService<interfaces::FormDefinitionXmlService>(&DefinitionSource);
    // Traced: the first line break goes, the DTF element goes with its x, and a closing GRAPHICS
    // tag is put before the page part although no section was opened.
    g_definition = QStringLiteral("<F>\r\n<DTF>x</DTF><DP>1</DP></F>");
    EXPECT_EQ(feedback->RegisterFormDefinition(main.Get(), V(QStringLiteral("PIT-40")).Get()), platform::S_OK);
    // Covers both calls above, since the list has been collecting from the start.
    EXPECT_TRUE(main->Registered.isEmpty());
    EXPECT_EQ(feedback->RegisterFormDefinition(main.Get(), V(QStringLiteral("PIT-37")).Get()), platform::S_OK);
    EXPECT_EQ(main->Registered, QStringList{QStringLiteral("<F></GRAPHICS><DP>1</DP></F>")});
}

TEST(PrepareFormDefinitionForPrint, Cases)
{
    // Both texts are read as UTF-8. An output equal to its input states that nothing may change.
    struct Case
    {
        const char* In;
        const char* Out;
    };
    // In the first case the empty DTC element does not count as an opening tag, so it stays and
    // the later one with the 3 goes. With three quotes between tags, one replacement leaves two
    // and the other leaves one, whichever runs first.
    const Case cases[] = {
        // The first element of each name goes, with its content.
        {"<A><DTF>1</DTF><DTF>2</DTF><DTC/><DTC>3</DTC></A>", "<A><DTF>2</DTF><DTC/></A>"},
        {"<DATASECTIONS><S/></DATASECTIONS><B/>", "<B/>"},
        // A closing tag before the opening one deletes nothing.
        {"</DTF><DTF>", "</DTF><DTF>"},
        // Every graphics section is closed before each page part.
        {"<GRAPHICS>g</GRAPHICS><DP>1</DP><GRAPHICS>h</GRAPHICS><DP>2</DP>",
         "<GRAPHICS>g</GRAPHICS><DP>1</DP><GRAPHICS>h</GRAPHICS><DP>2</DP>"},
        {"<GRAPHICS>g<DP>1</DP><DP>2</DP>", "<GRAPHICS>g</GRAPHICS><DP>1</DP></GRAPHICS><DP>2</DP>"},
        // Doubled quotes beside tags.
        {"<V>\"\"a\"\"</V>", "<V>\"a\"</V>"},
        {"<V>\"\"\"</V>", "<V>\"</V>"}, // both replacements apply, one after the other
        // Only the first line break goes.
        {"<A>\r\n<B>\r\n</A>", "<A><B>\r\n</A>"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::PrepareFormDefinitionForPrint(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
}

} // namespace

namespace {

// The operation in slot Index of an interface, called as a library built elsewhere
// calls it: through the table, with the object as the first argument.
template <class Fn, class I>
Fn Slot(I* Intf, int Index)
{
    // The object's first word points to its table, and Index counts from 0 with the three counting
    // operations in 0 to 2. Nothing checks Fn, so it must spell the operation's exact signature
    // with the object in front. Intf must be the interface pointer itself, because another base of
    // the same object may have another table.
    return (*reinterpret_cast<Fn**>(Intf))[Index];
}

TEST_F(FeedbackTest, CallBacksAnswerInTheirSlots)
{
    using interfaces::WordBool;
    // The forms-module manager's events: LoadData, SaveData, SaveDataStream after the
    // three counting operations.
    const auto forms = core::NewIntf<interfaces::IMainVovuVOZOvi_Events_ver1_0, store::TVovuVOZOviagerFeedBack>();
    using SaveFn = WordBool (*)(void*, const TAutoVariant&, const TAutoVariant&);
    using LoadFn = WordBool (*)(void*, const TAutoVariant&, TAutoVariant*);
    // Saved before the load below, which must find this text. A success value alone would not tell
    // the two slots apart.
    EXPECT_EQ(Slot<SaveFn>(forms.Get(), 4)(forms.Get(), V(QStringLiteral("/f")).Get(), V(QStringLiteral("k")).Get()),
              interfaces::WordTrue);
    TAutoVariantHolder data;
    EXPECT_EQ(Slot<LoadFn>(forms.Get(), 3)(forms.Get(), V(QStringLiteral("/f")).Get(), data.Slot()),
              interfaces::WordTrue);
    EXPECT_EQ(Str(data).trimmed(), QStringLiteral("k"));

    // The print call-back: no dispatch operations (it derives from the counting
    // interface only), so DeleteData is slot 5 and the close notices 7 and 8.
    const auto print = core::NewIntf<interfaces::IMainEvents_v1_1, store::TPrintManagerFeedBack>();
    using PrintSaveFn = WordBool (*)(void*, const TAutoVariant&, int32_t, const TAutoVariant&);
    using DeleteFn = interfaces::HRESULT (*)(void*, const TAutoVariant&, int32_t);
    using CloseQueryFn = interfaces::HRESULT (*)(void*, void*, WordBool*);
    EXPECT_EQ(Slot<PrintSaveFn>(print.Get(), 4)(print.Get(), V(QStringLiteral("P")).Get(), 0,
                                                V(QStringLiteral("profil")).Get()),
              interfaces::WordTrue);
    const auto profile = g_manager->GetUserProfile(QString());
    EXPECT_EQ(profile->GetPrinterProfile(QStringLiteral("P")), QStringLiteral("profil"));
    EXPECT_EQ(Slot<DeleteFn>(print.Get(), 5)(print.Get(), V(QStringLiteral("P")).Get(), 0), platform::S_OK);
    // The profile was filled through slot 4 and is empty now, which shows that slot 5 really
    // deletes.
    EXPECT_EQ(profile->GetPrinterProfile(QStringLiteral("P")), QString());
    WordBool canClose = interfaces::WordFalse;
    EXPECT_EQ(Slot<CloseQueryFn>(print.Get(), 7)(print.Get(), nullptr, &canClose), platform::S_OK);
    EXPECT_EQ(canClose, interfaces::WordFalse);

    // The print manager's main interface: four dispatch operations, then NewSetForms,
    // RegisterFormsDefinitionsFromFile and RegisterFormsDefinitionsFromData in slot 9.
    const auto main = core::NewIntf<interfaces::IMain_ver1_0, RecordingMain>();
    using RegisterFn = int32_t (*)(void*, const TAutoVariant&);
    // Three counting and four dispatch operations fill slots 0 to 6, so NewSetForms is 7 and
    // registration from a file is 8. That neighbour answers 0, so the 1 shows that slot 9 is the
    // right one.
    EXPECT_EQ(Slot<RegisterFn>(main.Get(), 9)(main.Get(), V(QStringLiteral("<FDEF/>")).Get()), 1);
    EXPECT_EQ(static_cast<RecordingMain*>(main.Get())->Registered, QStringList{QStringLiteral("<FDEF/>")});
}

} // namespace
