#include "store/feedback/feedback.h"

#include "core/text/textutils.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/services.h"
#include "store/sections/datastream.h"
#include "store/services/appservices.h"
#include "tests/store/manager/manager_fixture.h"

namespace {

using platform::IntfPtr;
using platform::Variant;

IntfPtr<interfaces::IFormularzeZUV_DBManager> g_manager;

IntfPtr<interfaces::IFormularzeZUV_DBManager> ServiceManager(bool)
{
    return g_manager;
}

QString g_definition;
QString DefinitionSource(const QString& Symbol)
{
    return Symbol == u"PIT-37" ? g_definition : QString();
}

class RecordingRegistry
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IPrintDefinitionRegistry>
{
public:
    QStringList Registered;
    void RegisterFormsDefinitionsFromData(const QString& Data) override { Registered << Data; }
};

class FeedbackTest : public testsupport::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        store::ResetAppServicesForTests();
        store::PrintWindowPlacement() = {};
        g_manager = Manager();
        platform::InstallService<interfaces::DBManagerService>(&ServiceManager);
    }
    void TearDown() override
    {
        platform::ResetService<interfaces::DBManagerService>();
        platform::ResetService<interfaces::FormDefinitionXmlService>();
        store::ResetAppServicesForTests();
        store::PrintWindowPlacement() = {};
        g_manager = nullptr;
    }
    static QString Str(const Variant& V) { return platform::VarToStr(V); }
};

TEST_F(FeedbackTest, FormsFeedbackKeepsCatalogueTextsAndStreams)
{
    const auto feedback = core::NewIntf<store::TVovuVOZOviagerFeedBack>();
    Variant data(QStringLiteral("stale"));
    EXPECT_TRUE(feedback->LoadData(Variant(QStringLiteral("/forms")), data));
    EXPECT_EQ(Str(data), QString());
    EXPECT_TRUE(feedback->SaveData(Variant(QStringLiteral("/forms")), Variant(QStringLiteral("katalog"))));
    EXPECT_TRUE(feedback->LoadData(Variant(QStringLiteral("/forms")), data));
    // The table keeps the text as lines.
    EXPECT_EQ(Str(data).trimmed(), QStringLiteral("katalog"));
    EXPECT_EQ(Str(data), g_manager->GetFormsListData()->GetAsString(QStringLiteral("/forms")));

    const auto stream = core::NewIntf<store::TDataStream>(QStringLiteral("STR1"));
    stream->SetValue(QStringLiteral("a=1\r\nb=2"));
    feedback->SaveDataStream(stream.Get(), Variant(QString()));
    EXPECT_EQ(g_manager->GetDataStreamFile(QString())->GetAsString(QStringLiteral("STR1")),
              QStringLiteral("a=1\r\nb=2"));

    // Without a database nothing is read or written.
    g_manager = nullptr;
    data = Variant(QStringLiteral("stale"));
    EXPECT_FALSE(feedback->LoadData(Variant(QStringLiteral("/forms")), data));
    EXPECT_TRUE(platform::VarIsEmpty(data));
    EXPECT_FALSE(feedback->SaveData(Variant(QStringLiteral("/forms")), Variant(QStringLiteral("x"))));
    feedback->SaveDataStream(stream.Get(), Variant(QString()));
}

TEST_F(FeedbackTest, PrintFeedbackStoresEachKindWhereItBelongs)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    const Variant id(QStringLiteral("ID1"));
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        const QString value = QStringLiteral("value %1").arg(kind);
        EXPECT_TRUE(feedback->SaveData(id, kind, Variant(value)));
        Variant data;
        feedback->LoadData(id, kind, data);
        EXPECT_EQ(Str(data), value);
        EXPECT_EQ(feedback->DeleteData(id, kind), platform::S_OK);
    }
    const auto profile = g_manager->GetUserProfile(QString());
    EXPECT_EQ(profile->GetPrinterProfile(QStringLiteral("ID1")), QString());
    EXPECT_EQ(profile->GetFormulPrintSetup(QStringLiteral("ID1")), QString());
    EXPECT_EQ(g_manager->GetFormsParams()->GetCorrectsFields(QStringLiteral("ID1")), QString());

    // Kind 1 lands in the profile, kind 2 in the form parameters.
    feedback->SaveData(id, 1, Variant(QStringLiteral("setup")));
    feedback->SaveData(id, 2, Variant(QStringLiteral("corr")));
    EXPECT_EQ(profile->GetFormulPrintSetup(QStringLiteral("ID1")), QStringLiteral("setup"));
    EXPECT_EQ(g_manager->GetFormsParams()->GetCorrectsFields(QStringLiteral("ID1")), QStringLiteral("corr"));

    // Window parameters and unknown kinds store nothing.
    EXPECT_FALSE(feedback->SaveData(id, 3, Variant(QStringLiteral("x"))));
    EXPECT_FALSE(feedback->SaveData(id, 9, Variant(QStringLiteral("x"))));
    EXPECT_EQ(feedback->DeleteData(id, 9), platform::S_OK);
}

TEST_F(FeedbackTest, WindowPlacementIsAnsweredOnlyAfterTheWindowPrinted)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    Variant data(QStringLiteral("stale"));
    feedback->LoadData(Variant(QString()), 3, data);
    EXPECT_TRUE(platform::VarIsEmpty(data));

    store::PrintWindowPlacement() = {10, -20, 800, 600, 2};
    feedback->LoadData(Variant(QString()), 3, data);
    EXPECT_EQ(data.Type(), platform::varString);
    EXPECT_EQ(Str(data),
              QString::fromLatin1(core::StrToUTF8Hex(QStringLiteral("left=10,top=-20,width=800,height=600,state=2"))));
}

TEST_F(FeedbackTest, CloseNoticesSucceedAndLeaveTheAnswer)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    for (bool canClose : {false, true}) {
        bool answer = canClose;
        EXPECT_EQ(feedback->PrintWindowCloseQuery(nullptr, answer), platform::S_OK);
        EXPECT_EQ(answer, canClose);
    }
    EXPECT_EQ(feedback->PrintWindowClose(nullptr), platform::S_OK);
}

TEST_F(FeedbackTest, DefinitionsAreRegisteredPreparedForPrint)
{
    const auto feedback = core::NewIntf<store::TPrintManagerFeedBack>();
    const auto registry = core::NewIntf<RecordingRegistry>();
    // No definition source, and a symbol the source does not know: success, nothing registered.
    EXPECT_EQ(feedback->RegisterFormDefinition(registry.Get(), Variant(QStringLiteral("PIT-37"))), platform::S_OK);
    platform::InstallService<interfaces::FormDefinitionXmlService>(&DefinitionSource);
    g_definition = QStringLiteral("<F>\r\n<DTF>x</DTF><DP>1</DP></F>");
    EXPECT_EQ(feedback->RegisterFormDefinition(registry.Get(), Variant(QStringLiteral("PIT-40"))), platform::S_OK);
    EXPECT_TRUE(registry->Registered.isEmpty());
    EXPECT_EQ(feedback->RegisterFormDefinition(registry.Get(), Variant(QStringLiteral("PIT-37"))), platform::S_OK);
    EXPECT_EQ(registry->Registered, QStringList{QStringLiteral("<F></GRAPHICS><DP>1</DP></F>")});
}

TEST(PrepareFormDefinitionForPrint, Cases)
{
    struct Case
    {
        const char* In;
        const char* Out;
    };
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
