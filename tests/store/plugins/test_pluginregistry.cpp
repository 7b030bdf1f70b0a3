/*
 * Exercises finding plug-in libraries, building the database manager from a driver, and running
 * import modules, against small test libraries built for the purpose. The fixture points registry,
 * settings and plug-in folders at known places and resets the store's cached state around each
 * test, because the manager and the lists are kept between calls. A typical test configures a
 * driver or writes registry lines first and then asks the store for a list or a manager; the
 * reverse order would meet results that are already cached. Two environment variables steer how
 * many items the test driver offers and how the first one answers.
 */
#include "store/plugins/pluginregistry.h"

#include "core/ini/fastinifile.h"
#include "core/registry/reginifile.h"
#include "core/registry/registry.h"
#include "interfaces/documentstore.h"
#include "platform/os/regstore.h"
#include "platform/runtime/services.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/recording_ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::IntfPtr;
using store::TParametryAplikacji;

// FZ_TEST_PLUGIN_DIR must expand to a string literal, since it is joined to the path text at
// compile time. The old driver lies beside the DLLs folder and not inside it, so a scan of
// kPlugins does not meet it.
const QString kPlugins = QStringLiteral(FZ_TEST_PLUGIN_DIR "/DLLs");
const QString kDriver = kPlugins + QStringLiteral("/TestDriver.dll");
const QString kImport = kPlugins + QStringLiteral("/import/TestImport.dll");
const QString kOldDriver = QStringLiteral(FZ_TEST_PLUGIN_DIR "/old/OldDriver.dll");

// Holds the process-wide state that a plug-in test depends on. GoogleTest builds a fresh object
// for each test, but the registry folders, installed service, caches and environment outlive it,
// so whatever SetUp changes there needs a counterpart in TearDown.
class PluginRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // under a folder that could not be made.
        ASSERT_TRUE(dir_.isValid());
        platform::SetRegistryFolders(dir_.filePath(QStringLiteral("reg")), dir_.filePath(QStringLiteral("reg")));
        // Environment variables belong to the process, so a value left by an earlier case would
        // change the items the driver offers here.
        qunsetenv("FZ_TESTDRIVER_ITEMS");
        qunsetenv("FZ_TESTDRIVER_FALSE_FIRST");
        core::ResetHiveRuleCache();
        store::ResetPluginRegistryForTests();
        store::TSettingsLocation location;
        location.ProgramFile = dir_.filePath(QStringLiteral("fendo"));
        settings_ =
            std::make_unique<TParametryAplikacji>(false, core::TFastMemIniFile::CreateFromString(QString()), location);
        const QString data = dir_.filePath(QStringLiteral("data"));
        settings_->SetKatalogDanych(data);
        settings_->SetKatalogDanychAplikacji(data);
        settings_->SetKatalogUserProfile(data);
        settings_->SetApplicationSymbol(QStringLiteral("FENDO"));
        // The service receives a raw pointer while settings_ keeps ownership. TearDown has to
        // withdraw the service before the fixture's members are destroyed, or the registered
        // pointer would dangle.
        platform::InstallService<TParametryAplikacji>(settings_.get());
        store::SetPluginsFolder(kPlugins);
        // The old driver's folder is allowed under its own key, so that tests loading kOldDriver
        // get as far as its items and version. TearDown passes an empty list under the same key to
        // take the permission back.
        platform::SetAllowedLibraryFolders(QStringLiteral("test-old"), {QStringLiteral(FZ_TEST_PLUGIN_DIR "/old")});
    }
    void TearDown() override
    {
        // Cached plug-in state goes first, while the settings service is still installed; the
        // settings object and the temporary folder are destroyed only after TearDown returns.
        store::ResetPluginRegistryForTests();
        platform::ResetService<TParametryAplikacji>();
        platform::SetAllowedLibraryFolders(QStringLiteral("test-old"), {});
        qunsetenv("FZ_TESTDRIVER_ITEMS");
        qunsetenv("FZ_TESTDRIVER_FALSE_FIRST");
        core::FreeRaportList();
        core::ResetHiveRuleCache();
        platform::SetRegistryFolders(QString(), QString());
    }

    // Registry installation: NoPortable and the sections' lines.
    static void Install(const QString& Section, const QString& Name, const QString& File)
    {
        core::TRegIniFile reg(store::kPluginsRegistryKey);
        reg.WriteString(Section, Name, File);
    }
    // Switches the store to installed mode by writing a value directly under the plug-ins key,
    // whereas Install writes into a section below it. It has to run before the lists are
    // requested.
    static void NoPortable()
    {
        core::TRegistry reg;
        // A failed ASSERT in a helper returns from the helper alone and the calling test goes on,
        // which is why the installed-mode test checks IsPortableMode again itself.
        ASSERT_TRUE(reg.OpenKey(store::kPluginsRegistryKey, true));
        reg.WriteString(QStringLiteral("NoPortable"), QStringLiteral("1"));
    }
    void UseDriver(const QString& File, const QString& Symbol)
    {
        settings_->SetDBManagerModuleName(File);
        settings_->SetDBManagerModuleDataBaseSymbol(Symbol);
    }

    // Members are destroyed in reverse order, so the settings go before the temporary folder that
    // their paths name.
    QTemporaryDir dir_;
    testsupport::RecordingUI ui_;
    std::unique_ptr<TParametryAplikacji> settings_;
};

// Flattens each record to one line, so a whole list can be compared in order and a failure prints
// readable text. The first arg call fills %1 to %6 with the strings and the second puts Index into
// the remaining %7. An empty field shows as two adjacent bars, and the folder is cut off the
// library name because it varies by machine.
QStringList Describe(const store::TDLLsList& List)
{
    QStringList out;
    for (const store::TRDLLsList& r : List)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r.KeyName, QFileInfo(r.DLLName).fileName(), r.Caption, r.ProcName, r.ProcParams, r.Version)
                   .arg(r.Index);
    return out;
}

// --- Loading ---------------------------------------------------------------------------------

TEST_F(PluginRegistryTest, LoadModuleLibraryIsSilentForAMissingFileAndReportsOtherFailures)
{
    // A missing file and a missing folder are treated alike: a null handle and no message box.
    EXPECT_EQ(store::LoadModuleLibrary(dir_.filePath(QStringLiteral("none.dll"))), nullptr);
    EXPECT_EQ(store::LoadModuleLibrary(dir_.filePath(QStringLiteral("no/folder/x.dll"))), nullptr);
    EXPECT_TRUE(ui_.Boxes.isEmpty());

    // A file that is no library, outside the allowed folders as well.
    const QString junk = dir_.filePath(QStringLiteral("junk.dll"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    EXPECT_EQ(store::LoadModuleLibrary(junk), nullptr);
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("UWAGA!"));
    // Only the start of the message is compared, up to the opening quote of the system's error
    // text, because that text differs between platforms.
    EXPECT_TRUE(ui_.Boxes[0].Text.startsWith(QStringLiteral("Wystąpił błąd nr 5 w otwarciu biblioteki: \"") + junk
                                             + QStringLiteral("\" o treści: \"")))
        << ui_.Boxes[0].Text.toStdString();

    const platform::HMODULE lib = store::LoadModuleLibrary(kDriver);
    ASSERT_NE(lib, nullptr);
    // Balances the successful load above, so the library does not stay loaded on this test's
    // account.
    platform::FreeLibrary(lib);
}

// --- Finding plug-ins --------------------------------------------------------------------------

TEST_F(PluginRegistryTest, PortableModeScansOnlyThePluginFolderTree)
{
    Install(store::kKindDriver, QStringLiteral("Reg"), kOldDriver); // not read in portable mode
    ASSERT_TRUE(store::IsPortableMode());
    // Files are numbered as found: the folder's own first, then its subfolders'.
    store::TDLLsList drivers;
    // The built-in text database heads the list under the key "int" with no library name.
    // TestDriver.dll then yields two records that share the key File0 and differ in symbol and
    // Index, so a key names a library and not a single item.
    store::GetDBManagerModulesList(drivers);
    EXPECT_EQ(Describe(drivers),
              QStringList({QStringLiteral("int||Wbudowana tekstowa baza danych|FormularzeZUV_DBIni|TXT||0"),
                           QStringLiteral("File0|TestDriver.dll|Baza testowa A|MakeTestDriver|SYM_A|1.3.3.0|0"),
                           QStringLiteral("File0|TestDriver.dll|Baza testowa B|MakeTestDriver|SYM_B|1.3.3.0|1")}));
    // The import module is read through the edition-aware list; the other kind dropped.
    EXPECT_EQ(Describe(store::GetImportModulesList()),
              QStringList({QStringLiteral("File1|TestImport.dll|Import FENDO|MakeTestImport|P1||0")}));
}

TEST_F(PluginRegistryTest, InstalledModeReadsTheRegistrySectionsAndSkipsMissingFiles)
{
    NoPortable();
    Install(store::kKindDriver, QStringLiteral("Stary"), kOldDriver);
    Install(store::kKindDriver, QStringLiteral("Brak"), dir_.filePath(QStringLiteral("brak.dll")));
    Install(store::kKindImport, QStringLiteral("Imp"), kImport);
    Install(store::kKindImport, QStringLiteral("Brak"), dir_.filePath(QStringLiteral("brak.dll")));
    ASSERT_FALSE(store::IsPortableMode());
    store::TDLLsList drivers;
    store::GetDBManagerModulesList(drivers);
    EXPECT_EQ(Describe(drivers),
              QStringList({QStringLiteral("int||Wbudowana tekstowa baza danych|FormularzeZUV_DBIni|TXT||0"),
                           QStringLiteral("Stary|OldDriver.dll|Baza testowa A|MakeTestDriver|SYM_A|1.3.2.9|0"),
                           QStringLiteral("Stary|OldDriver.dll|Baza testowa B|MakeTestDriver|SYM_B|1.3.2.9|1")}));
    EXPECT_EQ(Describe(store::GetImportModulesList()),
              QStringList({QStringLiteral("Imp|TestImport.dll|Import FENDO|MakeTestImport|P1||0")}));
    EXPECT_TRUE(ui_.Boxes.isEmpty()) << "a missing file is skipped without a message";
}

// --- The database manager -----------------------------------------------------------------------

TEST_F(PluginRegistryTest, WithoutADriverTheBuiltInTextDatabaseIsTheManager)
{
    // Comparing raw pointers proves that later calls return the same object and not an equal new
    // one. An empty file name makes GetDBManagerForModule answer that same current manager.
    const auto manager = store::GetDBManager(false);
    ASSERT_TRUE(manager);
    EXPECT_EQ(store::GetDBManager(false).Get(), manager.Get());
    EXPECT_EQ(store::GetDBManagerForModule(QString(), QString()).Get(), manager.Get());
    EXPECT_FALSE(store::GetDBManagerAdv());
}

TEST_F(PluginRegistryTest, InternalFirstKeepsTheBuiltInManagerEvenWithADriverConfigured)
{
    UseDriver(kOldDriver, QStringLiteral("SYM_A")); // would raise if it were loaded
    const auto manager = store::GetDBManager(true);
    ASSERT_TRUE(manager);
    // The argument false would normally lead to the configured driver, but the manager made by the
    // previous call is kept, so the first call decides.
    EXPECT_EQ(store::GetDBManager(false).Get(), manager.Get());
}

TEST_F(PluginRegistryTest, TheDriverItemIsChosenByItsSymbolAndGetsTheStoredParameters)
{
    struct Case
    {
        const char* Items;
        bool FalseFirst;
        const char* Symbol;
        const char* Called; // the symbol the factory got; empty: the built-in database
    };
    // Items sets how many entries the driver offers. With "2" and "sym_b" the second entry
    // matches, and the stored text goes from "p" to "p;SYM_B". With "2" and "SYM_X" nothing
    // matches, the driver's factory is not used and the text stays "p".
    const Case cases[] = {
        {"2", false, "sym_b", "SYM_B"}, // letter case ignored
        {"2", false, "SYM_X", ""}, // no item fits: the built-in text database
        {"1", false, "SYM_X", "SYM_A"}, // a single item is used whatever the symbol
        {"1", true, "SYM_A", ""}, // ... unless it answers false
        {"3", true, "SYM_A", ""}, // an item answering false is never chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Items) + " " + c.Symbol);
        // Without this reset the manager from the previous row would be returned and the new
        // driver settings ignored. The plug-in folder is set again after it, in the same order as
        // in SetUp.
        store::ResetPluginRegistryForTests();
        store::SetPluginsFolder(kPlugins);
        qputenv("FZ_TESTDRIVER_ITEMS", c.Items);
        if (c.FalseFirst)
            qputenv("FZ_TESTDRIVER_FALSE_FIRST", "1");
        else
            qunsetenv("FZ_TESTDRIVER_FALSE_FIRST");
        UseDriver(kDriver, QString::fromUtf8(c.Symbol));
        // The parameters are filed under the symbol as configured, "sym_b" in the first row, and
        // not under the driver's own spelling "SYM_B".
        const QString id = TParametryAplikacji::MakeIdParametryBazyDanych(kDriver, QString::fromUtf8(c.Symbol));
        settings_->SetParametryBazyDanych(id, QStringLiteral("p"));

        const auto manager = store::GetDBManager(false);
        ASSERT_TRUE(manager) << "the test driver hands back the built-in manager";
        const QString expected = *c.Called ? QStringLiteral("p;") + QString::fromUtf8(c.Called) : QStringLiteral("p");
        EXPECT_EQ(settings_->ParametryBazyDanych(id), expected);
        EXPECT_FALSE(store::GetDBManagerAdv()) << "the extended factory answered nothing";
    }
}

TEST_F(PluginRegistryTest, MissingOrOldDriversRaiseTheProgramsTexts)
{
    UseDriver(dir_.filePath(QStringLiteral("brak.dll")), QStringLiteral("SYM_A"));
    // FAIL returns from the test when nothing is thrown. The VersionException handler stands first
    // so that a version failure is reported as such and not compared with the missing-file text.
    try {
        store::GetDBManager(false);
        FAIL() << "no exception";
    } catch (const store::VersionException&) {
        FAIL() << "a missing driver is no version failure";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Nie znaleziono modułu sterownika bazy danych: %1.")
                      .arg(dir_.filePath(QStringLiteral("brak.dll"))));
    }

    store::ResetPluginRegistryForTests();
    UseDriver(kOldDriver, QStringLiteral("SYM_A"));
    try {
        store::GetDBManager(false);
        FAIL() << "no exception";
    } catch (const store::VersionException& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Program wymaga modułu bazy danych %1 w wersji nie mniejszej od 1.3.3.0.").arg(kOldDriver));
    }
}

TEST_F(PluginRegistryTest, ManagerForAnotherModuleUsesItsOwnParametersAndVersionCheck)
{
    const auto current = store::GetDBManager(false);
    ASSERT_TRUE(current);
    // With no file name the symbol "X" has no influence; the current manager comes back.
    EXPECT_EQ(store::GetDBManagerForModule(QString(), QStringLiteral("X")).Get(), current.Get());

    const QString id = TParametryAplikacji::MakeIdParametryBazyDanych(kDriver, QStringLiteral("SYM_B"));
    settings_->SetParametryBazyDanych(id, QStringLiteral("q"));
    EXPECT_TRUE(store::GetDBManagerForModule(kDriver, QStringLiteral("SYM_B")));
    // The text is extended under the id built from this module and symbol, so asking for another
    // module's manager needs no change to the configured driver.
    EXPECT_EQ(settings_->ParametryBazyDanych(id), QStringLiteral("q;SYM_B"));

    EXPECT_THROW(store::GetDBManagerForModule(kOldDriver, QStringLiteral("SYM_A")), store::VersionException);
    EXPECT_THROW(store::GetDBManagerForModule(dir_.filePath(QStringLiteral("brak.dll")), QStringLiteral("SYM_A")),
                 platform::Exception);
}

// --- Import modules ------------------------------------------------------------------------------

TEST_F(PluginRegistryTest, AnImportManagerLoadsItsLibraryOnFirstUse)
{
    ASSERT_EQ(store::GetImportModulesList().size(), 1);
    // The argument is a zero-based position in the import list. With one module only 0 is valid,
    // and positions on either side give an empty pointer instead of raising.
    EXPECT_FALSE(store::GetImportManager(1));
    EXPECT_FALSE(store::GetImportManager(-1));
    const auto manager = store::GetImportManager(0);
    ASSERT_TRUE(manager);
    // One live object of the module; "P1" to the factory, "abc" to the call.
    EXPECT_EQ(manager->OpenImport(0, 0, u"abc", nullptr), 1000 + 2 + 3);

    // A copy of the record is altered, so the registry's own list keeps the real factory name. A
    // factory that cannot be found still gives a usable manager object, whose OpenImport answers
    // 0.
    store::TRDLLsList missing = store::GetImportModulesList().at(0);
    missing.ProcName = QStringLiteral("NoSuchFactory");
    EXPECT_EQ(store::MakeImportManager(missing)->OpenImport(0, 0, u"abc", nullptr), 0);
}

} // namespace
