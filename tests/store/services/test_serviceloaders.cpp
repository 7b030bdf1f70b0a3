/*
 * Checks the getters that find or make the HTML viewer, the forms manager and the print manager
 * when first asked, and that show a message box when they fail. The fixture gives each case empty
 * settings, a temporary program folder and a recording UI, and resets the loaders around it,
 * because the getters keep what they have made. A fake forms manager and its factory write down
 * how they are called, so a case can check arguments and order. Cases that run the final shutdown
 * must undo it themselves, since it lasts beyond the test.
 */
#include "store/services/serviceloaders.h"

#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"
#include "store/forms/formcatalogueaccess.h"
#include "store/forms/formsmanager.h"
#include "store/plugins/pluginregistry.h"
#include "store/services/appservices.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/recording_ui.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::IntfPtr;

// FZ_TEST_PLUGIN_DIR has to be defined by the build as a string literal, because it is joined to
// the next one at compile time.
const QString kViewerDir = QStringLiteral(FZ_TEST_PLUGIN_DIR "/viewer");

class FakeFormsManager
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormsModuleManagerSetup>
{
public:
    // Calls are kept in the order they arrive, so a test can check which setter ran first and
    // last.
    QStringList Calls;
    void SetFormBuffer(int32_t Value) override { Calls << QStringLiteral("FormBuffer=%1").arg(Value); }
    // Just the fact of the call is noted here, not the folder, so a comparison needs no knowledge
    // of the path.
    void SetTempDirectory(const QString&) override { Calls << QStringLiteral("TempDirectory"); }
    void SetCreateTempQ3MFile(bool Value) override { Calls << QStringLiteral("CreateTempQ3MFile=%1").arg(Value); }
};

// Stays empty as long as OwnFactory has not run, which is how a case proves that no manager was
// made.
QStringList g_factoryArgs;
// A plain pointer without a reference of its own: use it only while a getter's result or the
// loader still holds the manager.
FakeFormsManager* g_made = nullptr;

void OwnFactory(interfaces::IInterface** Manager, const char16_t* FormsFolder, const char16_t* TempFolder,
                interfaces::IInterface* FeedBack, uint8_t AutoUpdate, uint8_t UnZIP, uint8_t UseInternet,
                const char* InternetSettings, const char16_t* UniqueID) noexcept
{
    // Eight entries in the order of the parameters, which the tests address by index. The texts
    // are copied, so they stay readable after the call has ended.
    g_factoryArgs = QStringList{QString::fromUtf16(FormsFolder),
                                QString::fromUtf16(TempFolder),
                                FeedBack ? QStringLiteral("feedback") : QStringLiteral("none"),
                                QString::number(AutoUpdate),
                                QString::number(UnZIP),
                                QString::number(UseInternet),
                                QString::fromLatin1(InternetSettings),
                                QString::fromUtf16(UniqueID)};
    g_made = core::New<FakeFormsManager>();
    // The out pointer carries this reference, and the caller takes it over. Without it the object
    // would be freed while others still use it.
    g_made->_AddRef();
    *Manager = static_cast<interfaces::IFormsModuleManagerSetup*>(g_made);
}

class ServiceLoadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        store::ResetServiceLoadersForTests();
        store::TSettingsLocation location;
        location.ProgramFile = dir_.filePath(QStringLiteral("fendo"));
        // Built from an empty text, so each case starts from the default settings and no file is
        // read for them.
        settings_ = std::make_unique<store::TParametryAplikacji>(
            false, core::TFastMemIniFile::CreateFromString(QString()), location);
        // The service is given a plain pointer while settings_ keeps the ownership, so TearDown
        // must uninstall it before the member is destroyed.
        platform::InstallService<store::TParametryAplikacji>(settings_.get());
        // The temporary folder holds no modules, so nothing is found beside the program until a
        // case points this at the viewer folder.
        store::SetServicesProgramFolder(dir_.path());
        // Allows loading from the viewer folder under the name "test-viewer"; TearDown passes an
        // empty list under the same name to withdraw it.
        platform::SetAllowedLibraryFolders(QStringLiteral("test-viewer"), {kViewerDir});
        g_factoryArgs.clear();
        g_made = nullptr;
        // A value left in the environment would change the version the test viewer reports, so it
        // is removed both before and after each case.
        qunsetenv("FZ_TESTVIEWER_VERSION");
    }
    void TearDown() override
    {
        // The loaders let go of their objects first, while the settings and the factory are still
        // installed.
        store::ResetServiceLoadersForTests();
        platform::ResetService<store::TParametryAplikacji>();
        platform::ResetService<interfaces::OwnFormsManagerFactoryService>();
        platform::SetAllowedLibraryFolders(QStringLiteral("test-viewer"), {});
        qunsetenv("FZ_TESTVIEWER_VERSION");
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : ui_.Boxes)
            texts << box.Text;
        return texts;
    }

    // Declared first and so destroyed last: the folder is removed after the settings that may name
    // paths in it.
    QTemporaryDir dir_;
    testsupport::RecordingUI ui_;
    std::unique_ptr<store::TParametryAplikacji> settings_;
};

TEST_F(ServiceLoadersTest, NoViewerAnywhereAnswersNothingAndSaysSoEachTime)
{
    EXPECT_FALSE(store::GetHTMLViewerManager());
    EXPECT_FALSE(store::GetHTMLViewerManager());
    // Two calls give two boxes, so a failed search is not remembered and the user is told each
    // time.
    EXPECT_EQ(BoxTexts(), QStringList(2, QStringLiteral("Nie znaleziono interfejsu modułu przeglądarki HTML.")));
}

TEST_F(ServiceLoadersTest, ABareViewerNameBesideTheProgramBecomesItsFullPath)
{
    store::SetServicesProgramFolder(kViewerDir);
    settings_->SetHTMLViewer(QStringLiteral("ZUVHTMLViewer.dll"));
    const auto viewer = store::GetHTMLViewerManager();
    ASSERT_TRUE(viewer);
    // The search writes the full path it found back into the settings, replacing the bare name.
    EXPECT_EQ(settings_->HTMLViewer(), kViewerDir + QStringLiteral("/ZUVHTMLViewer.dll"));
    // The second call must answer the same object, not load the viewer again.
    EXPECT_EQ(store::GetHTMLViewerManager().Get(), viewer.Get());
    EXPECT_TRUE(ui_.Boxes.isEmpty());
}

TEST_F(ServiceLoadersTest, TheDefaultViewerBesideTheProgramIsFoundWithoutASetting)
{
    store::SetServicesProgramFolder(kViewerDir);
    EXPECT_TRUE(store::GetHTMLViewerManager());
    // The setting was empty before, and the default name found beside the program is stored there
    // with its full path.
    EXPECT_EQ(settings_->HTMLViewer(), kViewerDir + QStringLiteral("/ZUVHTMLViewer.dll"));
}

TEST_F(ServiceLoadersTest, AnOldViewerIsNotUsed)
{
    // The test viewer reports this number as its version, and 3 lies just below the lowest version
    // accepted, 4.
    qputenv("FZ_TESTVIEWER_VERSION", "3");
    settings_->SetHTMLViewer(kViewerDir + QStringLiteral("/ZUVHTMLViewer.dll"));
    EXPECT_FALSE(store::GetHTMLViewerManager());
    EXPECT_EQ(BoxTexts(),
              QStringList{
                  QStringLiteral("Wersja modułu przeglądarki HTML jest mniejsza od \"4\" i nie zostanie załadowana.")});
    // A missing library is named.
    settings_->SetHTMLViewer(dir_.filePath(QStringLiteral("brak.dll")));
    EXPECT_FALSE(store::GetHTMLViewerManager());
    // The refusal above did not settle the matter for good: a changed setting is tried anew and
    // gives a second box. Reading it with value(1) yields an empty text, not a crash, if that box
    // never came.
    EXPECT_EQ(BoxTexts().value(1),
              QStringLiteral("Nie znaleziono modułu przeglądaki HTML: ") + dir_.filePath(QStringLiteral("brak.dll")));
}

TEST_F(ServiceLoadersTest, AHandedInFormsManagerIsUsedWithoutLoadingAnything)
{
    // The factory is installed so that the empty argument list below means something: it could
    // have been called, but was not.
    platform::InstallService<interfaces::OwnFormsManagerFactoryService>(&OwnFactory);
    const auto handed = core::NewIntf<FakeFormsManager>();
    SetMainVovuVOZOvi(static_cast<interfaces::IFormsModuleManagerSetup*>(handed.Get()));
    EXPECT_EQ(store::GetFormManagerModule().Get(), static_cast<interfaces::IFormsModuleManagerSetup*>(handed.Get()));
    EXPECT_TRUE(g_factoryArgs.isEmpty());
    // A manager handed in is used as it is; the setters that the program calls on its own manager
    // are not called here.
    EXPECT_TRUE(handed->Calls.isEmpty());
}

TEST_F(ServiceLoadersTest, AHandedInFormsManagerReplacesOneMadeAndTheShutdownLetsItGo)
{
    platform::InstallService<interfaces::OwnFormsManagerFactoryService>(&OwnFactory);
    // Holding the first manager to the end of the test also keeps its address taken, so the later
    // comparison with the remade one cannot fail through reused memory.
    const IntfPtr<interfaces::IFormsModuleManagerSetup> made = store::GetFormManagerModule();
    ASSERT_EQ(made.Get(), static_cast<interfaces::IFormsModuleManagerSetup*>(g_made));

    const auto handed = core::NewIntf<FakeFormsManager>();
    SetMainVovuVOZOvi(static_cast<interfaces::IFormsModuleManagerSetup*>(handed.Get()));
    // The manager handed in answers through the service as well as through the getter, although
    // the program had already made one of its own.
    EXPECT_EQ(platform::Service<store::HostFormsManagerService>().Get(),
              static_cast<interfaces::IFormsModuleManagerSetup*>(handed.Get()));
    EXPECT_EQ(store::GetFormManagerModule().Get(), static_cast<interfaces::IFormsModuleManagerSetup*>(handed.Get()));

    // Forgotten: the program makes its own again, not the one it had before.
    SetMainVovuVOZOvi(nullptr);
    const IntfPtr<interfaces::IFormsModuleManagerSetup> remade = store::GetFormManagerModule();
    ASSERT_TRUE(remade);
    EXPECT_NE(remade.Get(), made.Get());

    // Handed in once more, so that the shutdown has such a manager to let go of.
    SetMainVovuVOZOvi(static_cast<interfaces::IFormsModuleManagerSetup*>(handed.Get()));
    store::ShutdownFormularzeServices();
    EXPECT_FALSE(platform::Service<store::HostFormsManagerService>());
    EXPECT_FALSE(store::GetFormManagerModule());
    // The shutdown outlasts this test, and TearDown resets the loaders but not these three.
    // Without the calls, later cases in the same process would still find the services shut down.
    store::ResetParametryAplikacji();
    store::ResetPluginRegistryForTests();
    store::ResetAppServicesForTests();
}

TEST_F(ServiceLoadersTest, TheOwnFormsManagerGetsTheSettingsAndIsSetUp)
{
    platform::InstallService<interfaces::OwnFormsManagerFactoryService>(&OwnFactory);
    settings_->SetKatalogModulowFormularzy(dir_.filePath(QStringLiteral("forms")));
    settings_->SetUniqueID(QStringLiteral("U-1"));
    settings_->SetCreateTempQ3MFiles(true);
    const auto manager = store::GetFormManagerModule();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager.Get(), static_cast<interfaces::IFormsModuleManagerSetup*>(g_made));
    ASSERT_EQ(g_factoryArgs.size(), 8);
    // Entries 2 to 5 are the feedback object, which must be given, and the switches AutoUpdate,
    // UnZIP and UseInternet, which are all off.
    EXPECT_EQ(g_factoryArgs.mid(2, 4),
              (QStringList{QStringLiteral("feedback"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(g_factoryArgs.at(7), QStringLiteral("U-1"));
    // The first and the last setter are checked and those between are left open, so a setter added
    // in the middle does not break the test.
    EXPECT_EQ(g_made->Calls.first(), QStringLiteral("FormBuffer=0"));
    // The bool is formatted as a number, so true is noted as 1.
    EXPECT_EQ(g_made->Calls.last(), QStringLiteral("CreateTempQ3MFile=1"));
}

TEST_F(ServiceLoadersTest, AMissingFormsManagerLibraryIsNamed)
{
    // A library named in the settings is the one tried: its absence is reported with the full
    // path.
    settings_->SetFormManager(dir_.filePath(QStringLiteral("fm.dll")));
    EXPECT_FALSE(store::GetFormManagerModule());
    EXPECT_EQ(BoxTexts(),
              QStringList{QStringLiteral("Nie znaleziono modułu menadżera formularzy: %1.")
                              .arg(dir_.filePath(QStringLiteral("fm.dll")))});
    // With the name cleared, the getter turns to the installed factory. This case has none, so the
    // second box speaks of the interface and not of a library.
    settings_->SetFormManager(QString());
    EXPECT_FALSE(store::GetFormManagerModule()) << "no own factory installed";
    EXPECT_EQ(BoxTexts().value(1), QStringLiteral("Nie znaleziono interfejsu menadżera formularzy."));
}

TEST_F(ServiceLoadersTest, ThePrintManagerWithoutAFactoryAnswersNothing)
{
    EXPECT_FALSE(store::GetPrintManagerModule());
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Nie znaleziono interfejsu menadżera wydruku.")});
    // The feedback object does not depend on the manager and is there even when no manager can be
    // made.
    EXPECT_TRUE(store::GetPrintManagerFeedBack());
}

} // namespace

namespace {

TEST_F(ServiceLoadersTest, AfterTheShutdownNothingIsMadeAgain)
{
    platform::InstallService<interfaces::OwnFormsManagerFactoryService>(&OwnFactory);
    // One manager is made before the shutdown, so the null answer afterwards shows that it was let
    // go and not replaced.
    ASSERT_TRUE(store::GetFormManagerModule());
    store::ShutdownFormularzeServices();
    store::ShutdownFormularzeServices(); // a second call does nothing
    EXPECT_FALSE(store::GetFormManagerModule());
    EXPECT_FALSE(store::GetFormManagerFeedBack());
    EXPECT_FALSE(store::GetPrintManagerModule());
    EXPECT_FALSE(store::GetHTMLViewerManager());
    EXPECT_FALSE(store::GetDBManager(false));
    EXPECT_TRUE(store::AppServicesShuttingDown());
    // The same getters show a box when they find nothing in normal running; after the shutdown
    // they answer null silently, so the user sees no messages while the program closes.
    EXPECT_TRUE(ui_.Boxes.isEmpty());
    // The shutdown is undone by hand for the cases that follow, as TearDown does not reset these
    // parts.
    store::ResetParametryAplikacji();
    store::ResetPluginRegistryForTests();
    store::ResetAppServicesForTests();
}

} // namespace

namespace {

TEST_F(ServiceLoadersTest, TheProgramsOwnManagerIsTheFormsCatalogueOfTheModel)
{
    // No fake factory is installed in this case, so the start-up must come before the first getter
    // call for the program's own manager to be made. It is paired with ShutDownFormsManager at the
    // end.
    store::StartUpFormsManager();
    const QString forms = dir_.filePath(QStringLiteral("forms"));
    ASSERT_TRUE(QDir().mkpath(forms));
    settings_->SetKatalogModulowFormularzy(forms);
    {
        // The inner block ends the life of catalogue and manager before the shutdown below, since
        // a reference still held would keep the manager alive and the final count above 0.
        const auto catalogue = store::ApplicationFormCatalogue();
        ASSERT_TRUE(catalogue);
        EXPECT_EQ(catalogue->Get_FormsCount(), 0) << "nothing is read before a reload";
        const auto manager = store::GetFormManagerModule();
        // The getter answers an interface, and the cast proves that the program's own class stands
        // behind it. The plain pointer is good only as long as manager holds the object.
        auto* own = dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(manager.Get());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->Path(), forms);
        EXPECT_EQ(own->GetFormBuffer(), 0);
    }
    // The loader holds a reference too and has to drop it before the forms manager is shut down
    // and the count is taken.
    store::ResetServiceLoadersForTests();
    store::ShutDownFormsManager();
    EXPECT_EQ(store::FormsManagerCount(), 0);
    EXPECT_TRUE(ui_.Boxes.isEmpty());
}

} // namespace
