/*
 * Checks services that live for the whole run of the program: the hidden-error list, the contexts
 * list, the approval flags of a document, window centring and the search for the sending program.
 * The hidden-error list binds to the database on first use and keeps that state, so a case must
 * install its database service before asking for the list. The fixture therefore resets the
 * services around each case and supplies a manager through a global that a plain service function
 * can reach.
 */
#include "store/services/appservices.h"
#include "store/services/hiddenerrorlist.h"

#include "core/registry/registry.h"
#include "interfaces/dbmanagerservice.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "tests/store/manager/manager_fixture.h"

#include <QFile>

namespace {

using platform::IntfPtr;

// The manager the installed service answers; a plain function pointer cannot capture.
IntfPtr<interfaces::IFormularzeZUV_DBManager> g_appManager;
int g_serviceCalls = 0;

IntfPtr<interfaces::IFormularzeZUV_DBManager> AppServiceManager(bool)
{
    ++g_serviceCalls;
    return g_appManager;
}

// Plays a program whose database module cannot be found. The exception has to be caught where the
// list is first made, since the test using this function expects an empty list and not a raise.
IntfPtr<interfaces::IFormularzeZUV_DBManager> ServiceThatRaises(bool)
{
    ++g_serviceCalls;
    throw platform::Exception(QStringLiteral("Nie znaleziono interfejsu modułu sterownika bazy danych."));
}

class AppServicesTest : public testsupport::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // A list left over from an earlier case would keep the binding it was made with, so it is
        // dropped before the case installs its own service.
        store::ResetAppServicesForTests();
        g_serviceCalls = 0;
    }
    void TearDown() override
    {
        // The services go first, while the manager is still held, then the installed function, and
        // the manager reference last.
        store::ResetAppServicesForTests();
        platform::ResetService<interfaces::DBManagerService>();
        // The global outlives the test object, so without this line the manager would live on into
        // the next case.
        g_appManager = nullptr;
    }
    // Call this before the first request for the list. The global is filled before the function is
    // installed, so the service never answers an empty pointer in between.
    void UseManager()
    {
        g_appManager = Manager();
        platform::InstallService<interfaces::DBManagerService>(&AppServiceManager);
    }
};

// --- Hidden-error list -------------------------------------------------------------------

TEST_F(AppServicesTest, HiddenListWorksOnTheCurrentUsersProfileIgnoringCase)
{
    UseManager();
    const auto list = store::GetGlobalnaListaUkrytychBledow();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->HasUserProfile());
    EXPECT_EQ(store::GetGlobalnaListaUkrytychBledow().Get(), list.Get()) << "one list for the run";

    list->Add(QStringLiteral("Err_B"));
    list->Add(QStringLiteral("err_a"));
    list->Add(QStringLiteral("ERR_B"));
    // ERR_B differs from Err_B by case alone and is not added again; the first spelling stays, as
    // the text below shows. That text is sorted, not in the order of adding, and each line ends in
    // a CR LF pair, the last one included.
    EXPECT_EQ(list->Count(), 2);
    EXPECT_TRUE(list->IsID(QStringLiteral("ERR_A")));
    EXPECT_EQ(list->GetAsText(), QStringLiteral("err_a\r\nErr_B\r\n"));

    // The list and the profile hold the same IDs.
    const auto ids = g_appManager->GetUserProfile(QString())->HiddenInfoIDs();
    EXPECT_TRUE(ids->IsID(QStringLiteral("err_b")));

    EXPECT_TRUE(list->Remove(QStringLiteral("ERR_b")));
    // The answer tells whether something was removed, so a second removal of the same ID gives
    // false.
    EXPECT_FALSE(list->Remove(QStringLiteral("err_b")));
    // Setting the text replaces the whole content, so err_a is gone afterwards. Bare LF line ends
    // are accepted on the way in, although GetAsText writes CR LF.
    list->SetAsText(QStringLiteral("x\ny\n"));
    EXPECT_EQ(list->Count(), 2);
    EXPECT_FALSE(list->IsID(QStringLiteral("err_a")));
}

TEST_F(AppServicesTest, WithoutADatabaseAtFirstUseTheListStaysEmptyForTheRun)
{
    using Service = interfaces::TDBManagerServiceProc;
    // Two ways to have no database: no service function at all, and one that raises. Both must end
    // in the same detached list.
    for (const Service service : {Service(nullptr), Service(&ServiceThatRaises)}) {
        SCOPED_TRACE(service ? "service raises" : "no service");
        // Needed inside the loop as well, because otherwise the second round would get the list
        // made in the first.
        store::ResetAppServicesForTests();
        platform::InstallService<interfaces::DBManagerService>(service);
        const auto list = store::GetGlobalnaListaUkrytychBledow();
        // Callers get a real object even without a database and need no null check here; it is
        // after the shutdown that null is answered.
        ASSERT_TRUE(list);
        // A database that appears later does not change the list.
        UseManager();
        // Changes to a detached list are dropped silently: neither Add nor SetAsText raises, and
        // the count stays 0.
        list->Add(QStringLiteral("A"));
        list->SetAsText(QStringLiteral("B"));
        EXPECT_EQ(list->Count(), 0);
        EXPECT_FALSE(list->IsID(QStringLiteral("A")));
        EXPECT_FALSE(list->Remove(QStringLiteral("A")));
        EXPECT_EQ(list->GetAsText(), QString());
        EXPECT_EQ(store::GetGlobalnaListaUkrytychBledow().Get(), list.Get());
    }
}

TEST_F(AppServicesTest, ShutdownDropsTheListAndMakesNoNewOne)
{
    UseManager();
    // The list is made before the shutdown, so the null answer below proves that an existing one
    // was dropped.
    ASSERT_TRUE(store::GetGlobalnaListaUkrytychBledow());
    store::LoadListaKontekstow();
    store::ShutdownAppServices();
    // From here on the getters answer null instead of making their objects anew. The state stays
    // until ResetAppServicesForTests, which TearDown calls.
    EXPECT_TRUE(store::AppServicesShuttingDown());
    EXPECT_FALSE(store::GetGlobalnaListaUkrytychBledow());
    EXPECT_EQ(store::ListaKontekstow(), nullptr);
    EXPECT_FALSE(store::CurrentDBManager());
    EXPECT_FALSE(platform::Service<interfaces::DBManagerService>());
}

// --- Utilities -----------------------------------------------------------------------------

TEST_F(AppServicesTest, ApprovalFlagsComeFromThreeExtraDataTexts)
{
    struct Case
    {
        const char* EDeklaracje;
        const char* Print;
        const char* UserSets;
        uint32_t Flags;
    };
    // States holding 200 counts 1, Approved=1 counts 2 and DocApproved=1 counts 4, so the second
    // row gives 1 + 4 = 5. The number must stand as a whole item: 2000 and 20 do not count, while
    // a quoted 200 does. The last row shows that Approved is found on a later line and that a 200
    // under another name is ignored.
    const Case cases[] = {
        {"", "", "", 0},
        {"States=100,200", "", "DocApproved=1", 5},
        {"States=\"200\"", "Approved=1", "", 3},
        {"States=2000,20", "Approved=2", "DocApproved=0", 0},
        {"Other=200", "X=1\r\nApproved=1", "DocApproved=1", 6},
    };
    UseManager();
    const auto file = g_appManager->GetDataFile(QStringLiteral("PIT-37"), QString(), QString());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case gets its own document, D0 to D4, so extra data from one cannot reach the next.
        // The trace above shows the same number, as n grows only here.
        const auto doc = file->NewDataDoc(QStringLiteral("D%1").arg(n++), QStringLiteral("PIT-37"));
        doc->SetDataEx(QStringLiteral("EDeklaracje"), QString::fromUtf8(c.EDeklaracje));
        doc->SetDataEx(QStringLiteral("Print"), QString::fromUtf8(c.Print));
        doc->SetDataEx(QStringLiteral("UserSets"), QString::fromUtf8(c.UserSets));
        EXPECT_EQ(store::DataDocApprovalFlags(doc.Get()), c.Flags);
    }
    EXPECT_EQ(store::DataDocApprovalFlags(nullptr), 0u);
}

TEST_F(AppServicesTest, ContextsListHoldsOnlyTheNoContextLine)
{
    platform::TStringList& list = store::LoadListaKontekstow();
    // The added line must vanish on the next load, which empties and refills the same object.
    // References taken earlier stay valid but see the new content.
    list.Add(QStringLiteral("K1=Kontekst"));
    platform::TStringList& again = store::LoadListaKontekstow();
    EXPECT_EQ(&again, &list);
    ASSERT_EQ(again.Count(), 1);
    // The entry has an empty name, and its value keeps the leading spaces.
    EXPECT_EQ(again.Names(0), QString());
    EXPECT_EQ(again.ValueFromIndex(0), QStringLiteral("     - bez kontekstu -"));
}

TEST(CenteredOverTest, HalvesTruncateTowardZero)
{
    // Half of the difference in size is added to the corner: x is 100 + (400 - 200) / 2 = 200, and
    // y is 50 + (300 - 101) / 2 = 149, since 99.5 is cut to 99.
    EXPECT_EQ(store::CenteredOver(QRect(100, 50, 400, 300), QSize(200, 101)), QPoint(200, 149));
    // A window wider than the active one starts left of its left edge.
    EXPECT_EQ(store::CenteredOver(QRect(100, 50, 400, 300), QSize(501, 300)), QPoint(50, 50));
    // (10 - 13) / 2 is -1.5 and becomes -1; rounding down would give -2.
    EXPECT_EQ(store::CenteredOver(QRect(0, 0, 10, 10), QSize(13, 13)), QPoint(-1, -1));
}

// --- The sending program -------------------------------------------------------------------

TEST_F(AppServicesTest, SendingProgramFoundThroughTheUsersHiveThenTheMachines)
{
    const QString userDir = Path(QStringLiteral("user"));
    const QString machineDir = Path(QStringLiteral("machine"));
    ASSERT_TRUE(QDir().mkpath(userDir) && QDir().mkpath(machineDir));
    // Neither hive names a folder yet, and the answer is an empty string, not an error.
    EXPECT_EQ(store::FindSendingProgram(), QString());

    auto writePath = [](platform::HKEY Root, const QString& Folder) {
        core::TRegistry reg;
        reg.SetRootKey(Root);
        // The second argument lets the key be created if it is absent. A failed assertion returns
        // from the lambda alone, so the test itself would go on.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\ZUVKO\\eSendoPost"), true));
        reg.WriteString(QStringLiteral("Path"), Folder);
    };
    auto touch = [](const QString& File) {
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    writePath(platform::HKEY_CURRENT_USER, userDir);
    writePath(platform::HKEY_LOCAL_MACHINE, machineDir);
    EXPECT_EQ(store::FindSendingProgram(), QString()) << "a named folder without the program";

    // The machine's folder gets the program first, to show that a user's folder without it does
    // not end the search. Once both folders hold it, the user's one wins.
    touch(machineDir + QStringLiteral("/eSendoPost.exe"));
    EXPECT_EQ(store::FindSendingProgram(), machineDir + QStringLiteral("/eSendoPost.exe"));
    touch(userDir + QStringLiteral("/eSendoPost.exe"));
    EXPECT_EQ(store::FindSendingProgram(), userDir + QStringLiteral("/eSendoPost.exe"));
}

TEST_F(AppServicesTest, MissingSendingProgramAsksAndOpensTheDownloadPageOnYes)
{
    // The answers are used up in order: the first run is told No, the second Yes.
    ui_.BoxAnswers = {platform::IDNO, platform::IDYES};
    store::RunSendingProgram();
    store::RunSendingProgram();
    ASSERT_EQ(ui_.Boxes.size(), 2);
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("Brak e-Sendy Kwiry!"));
    EXPECT_EQ(ui_.Boxes[0].Text,
              QStringLiteral("Nie zainstalowano programu e-Sendo Kwira.\n\nCzy zainstalować e-Sendę Kwirę?"));
    // The second button is the default, so pressing Enter by habit means No and opens nothing.
    EXPECT_EQ(ui_.Boxes[0].Flags, platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONQUESTION);
    const auto opened = ui_.CallsNamed(QStringLiteral("OpenUrl"));
    ASSERT_EQ(opened.size(), 1) << "only the Yes opens the page";
    EXPECT_EQ(opened[0].Args.value(0), store::SendingProgramDownloadUrl());
}

} // namespace
