/*
 * Checks how a TParametryAplikacji finds its store, reads and writes settings through it and
 * reports trouble. Construction chooses between a settings file in the program folder, one in the
 * configuration folder and a registry key that already holds settings; it also applies pending
 * values. The tests set up that state first, build the object, and read the result back with a new
 * reader, after a flush where the store is a file. Registry folders, environment variables, the
 * temporary folder and the program-wide settings object belong to the whole process, so a test
 * that changes them has to put them back.
 */
#include "store/settings/parametryaplikacji.h"

#include "core/files/fileutils.h"
#include "core/ini/fastinifile.h"
#include "core/net/internetsettings.h"
#include "core/registry/reginifile.h"
#include "core/registry/registry.h"
#include "core/text/packedstring.h"
#include "platform/os/fileio.h"
#include "platform/os/regstore.h"
#include "platform/os/secretstore.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/crashsafety.h"
#include "tests/support/env_guard.h"
#include "tests/support/logcapture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using store::TParametryAplikacji;
using store::TSettingsLocation;

// Write puts this mark before its text, and a newly made settings file must begin with it too.
const QByteArray kBom("\xEF\xBB\xBF");

// A program folder, a configuration folder and the registry hives, all private to
// the test.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("prog")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("config")));
        // Both hives go to the temporary folder before a settings object is built, since
        // construction may look into the registry to choose its store.
        platform::SetRegistryFolders(dir_.path() + QStringLiteral("/reg"), dir_.path() + QStringLiteral("/reg"));
        core::ResetHiveRuleCache();
        // The program file itself is not created. Its folder and its name are what count, the name
        // giving fendo.ini and the key LastPath_fendo.
        location_.ProgramFile = Prog() + QStringLiteral("fendo");
        location_.ConfigFolder = dir_.path() + QStringLiteral("/config");
    }
    // Undoes what outlives the fixture: the registry folders are process-wide and would go on
    // pointing into a deleted folder.
    void TearDown() override
    {
        core::FreeRaportList();
        core::ResetHiveRuleCache();
        platform::SetRegistryFolders(QString(), QString());
    }

    QString Prog() const { return dir_.path() + QStringLiteral("/prog/"); }
    // The same file name as in PortableFile; the folder it is found in decides between ordinary
    // and portable mode.
    QString ConfigFile() const { return location_.ConfigFolder + QStringLiteral("/FENDOZUV32Params.ini"); }
    QString PortableFile() const { return Prog() + QStringLiteral("FENDOZUV32Params.ini"); }

    // Builds a new object on the current location_, so a test may change location_ first. With
    // createDefault the flush also writes main settings that were not set.
    std::unique_ptr<TParametryAplikacji> Make(bool createDefault = false)
    {
        return std::make_unique<TParametryAplikacji>(createDefault, location_);
    }
    // Returns void because ASSERT_TRUE needs that; a failure leaves just this helper, not the
    // calling test.
    static void Write(const QString& file, const QString& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kBom + text.toUtf8());
    }
    static QByteArray Bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // What a new reader of the file sees; "<missing>" for an absent key.
    static QString Value(const QString& file, const QString& section, const QString& key)
    {
        // Opens the file again on each call, so values still held by a settings object do not show
        // until they are flushed.
        core::TFastMemIniFile ini(file);
        return ini.ReadString(section, key, QStringLiteral("<missing>"));
    }

    QTemporaryDir dir_;
    TSettingsLocation location_;
    testsupport::RecordingUI ui_;
};

TEST_F(Settings, PortableModeUsesTheSettingsFileOfTheProgramFolder)
{
    // The presence of this file in a writable program folder is enough to select portable mode.
    Write(PortableFile(), QStringLiteral("[Modules]\r\nFormManager=fm.so\r\n"));
    auto settings = Make();
    EXPECT_TRUE(settings->Portable());
    EXPECT_EQ(settings->SettingsFileName(), PortableFile());
    EXPECT_EQ(settings->FormManager(), QStringLiteral("fm.so"));
    settings->SetPrintManager(QStringLiteral("pm.so"));
    settings->flush();
    settings.reset();
    EXPECT_EQ(Value(PortableFile(), QStringLiteral("Modules"), QStringLiteral("PrintManager")),
              QStringLiteral("pm.so"));
    EXPECT_FALSE(QFile::exists(ConfigFile()));
}

TEST_F(Settings, TheProgramsOwnIniFileIsRenamedToTheSettingsFile)
{
    // The name is that of ProgramFile with .ini added. After construction the file has the
    // settings file's name, and the value inside must still be readable.
    Write(Prog() + QStringLiteral("fendo.ini"), QStringLiteral("[Modules]\r\nHTMLViewer=v.so\r\n"));
    auto settings = Make();
    EXPECT_EQ(settings->SettingsFileName(), PortableFile());
    EXPECT_FALSE(QFile::exists(Prog() + QStringLiteral("fendo.ini")));
    EXPECT_EQ(settings->HTMLViewer(), QStringLiteral("v.so"));
}

// The folders an ordinary user starts with are the user's own: the documents in the
// user's data folder, the application data and the forms there too (no shared folder is
// configured); a documents folder an earlier version made keeps serving.
TEST_F(Settings, DefaultFoldersAreTheUsersOwnAndAnEarlierDocumentsFolderKeepsServing)
{
    testsupport::EnvGuard home("HOME"), dataHome("XDG_DATA_HOME"), dataDirs("XDG_DATA_DIRS");
    const QString user = dir_.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(user));
    // The expected folders all follow from these variables, so they are set before the reset and
    // before the object is made.
    qputenv("HOME", QFile::encodeName(user));
    qputenv("XDG_DATA_HOME", QFile::encodeName(user + QStringLiteral("/.local/share")));
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    core::ResetFileUtils();
    {
        auto settings = Make();
        const QString data = user + QStringLiteral("/.local/share/formularze/");
        EXPECT_EQ(settings->KatalogDanych(), data + QStringLiteral("dane/"));
        EXPECT_EQ(settings->KatalogUserProfile(), data + QStringLiteral("dane/"));
        EXPECT_EQ(settings->KatalogDanychAplikacji(), data);
        EXPECT_EQ(settings->KatalogModulowFormularzy(), data + QStringLiteral("Q3M/"));
    }
    // This one folder moves the documents and the user profile to ZUVKO, while the application
    // data stays where it was.
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/ZUVKO/FendoZUV.DTA")));
    core::ResetFileUtils();
    {
        auto settings = Make();
        EXPECT_EQ(settings->KatalogDanych(), user + QStringLiteral("/ZUVKO/"));
        EXPECT_EQ(settings->KatalogUserProfile(), user + QStringLiteral("/ZUVKO/"));
        EXPECT_EQ(settings->KatalogDanychAplikacji(), user + QStringLiteral("/.local/share/formularze/"));
    }
    core::ResetFileUtils();
}

// Outside portable mode the settings live in the user's configuration folder, which
// follows $XDG_CONFIG_HOME with the registry's user hive.
TEST_F(Settings, RoundTripThroughTheConfigurationFolderOfATemporaryHome)
{
    testsupport::EnvGuard xdg("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/xdg")));
    // Drops the private hives of SetUp, so that the registry takes its usual place below the new
    // $XDG_CONFIG_HOME.
    platform::SetRegistryFolders(QString(), QString());
    // Must come after qputenv, as the default configuration folder is taken from the variable.
    TSettingsLocation location = TSettingsLocation::Default();
    EXPECT_EQ(location.ConfigFolder, dir_.path() + QStringLiteral("/xdg/formularze"));
    // Keeps the program folder private: portable mode is decided there, and the real folder of the
    // test program could hold anything.
    location.ProgramFile = location_.ProgramFile;
    const QString file = location.ConfigFolder + QStringLiteral("/FENDOZUV32Params.ini");
    {
        // The first object lives in its own scope, so the second one can know the values only from
        // the store.
        TParametryAplikacji settings(false, location);
        EXPECT_FALSE(settings.Portable());
        EXPECT_EQ(settings.SettingsFileName(), file);
        settings.SetColorizeFields(false);
        settings.SetRSSNewsActive(true);
        settings.SetFormManager(QStringLiteral("Menedżer.so"));
        settings.SetKatalogDanych(QStringLiteral("/dane/ZUVKO/"));
        settings.SetNazwaBazyDanych(QStringLiteral("FendoZUV.DTA"));
        // Nothing stands before the underscore because the built-in driver has an empty module
        // name; MakeIdParametryBazyDanych builds identifiers of this form.
        settings.SetParametryBazyDanych(QStringLiteral("_TXT"), QStringLiteral("a;b"));
        settings.SetParametryKartoteki(QStringLiteral("k_1"), QStringLiteral("x"));
        settings.flush();
    }
    EXPECT_TRUE(Bytes(file).startsWith(kBom)); // a new file is UTF-8
    TParametryAplikacji settings(false, location);
    EXPECT_FALSE(settings.ColorizeFields());
    EXPECT_TRUE(settings.RSSNewsActive());
    EXPECT_FALSE(settings.DataInMemory());
    EXPECT_EQ(settings.FormManager(), QStringLiteral("Menedżer.so"));
    EXPECT_EQ(settings.KatalogDanych(), QStringLiteral("/dane/ZUVKO/"));
    EXPECT_EQ(settings.NazwaBazyDanych(), QStringLiteral("FendoZUV.DTA"));
    EXPECT_EQ(settings.ParametryBazyDanych(QStringLiteral("_TXT")), QStringLiteral("a;b"));
    // The plural getters return the whole section as key=value lines ended by CRLF.
    EXPECT_EQ(settings.ParametryBazDanych(), QStringLiteral("_TXT=a;b\r\n"));
    EXPECT_EQ(settings.ParametryKartotek(), QStringLiteral("k_1=x\r\n"));
}

TEST_F(Settings, AProgramFolderThatCannotBeWrittenIsNoPortableInstallation)
{
    // The user cannot write into the program folder (root can, hence the fake: the
    // "folder" of the program file is a file).
    Write(dir_.path() + QStringLiteral("/notafolder"), QString());
    location_.ProgramFile = dir_.path() + QStringLiteral("/notafolder/fendo");
    auto settings = Make();
    EXPECT_FALSE(settings->Portable());
    EXPECT_EQ(settings->SettingsFileName(), ConfigFile());
}

TEST_F(Settings, SettingsAnOlderInstallationKeptInTheRegistryStayThere)
{
    // A second handle on the same registry key, used to plant a value and to see what the settings
    // object writes there.
    core::TRegistryIniFile reg(TParametryAplikacji::kRegistryKey);
    reg.WriteString(QStringLiteral("Modules"), QStringLiteral("FormManager"), QStringLiteral("reg.so"));
    {
        auto settings = Make();
        // An empty file name is the sign that the registry is the store.
        EXPECT_EQ(settings->SettingsFileName(), QString());
        EXPECT_EQ(settings->FormManager(), QStringLiteral("reg.so"));
        settings->SetPrintManager(QStringLiteral("p.so")); // the registry writes at once
        EXPECT_EQ(reg.ReadString(QStringLiteral("Modules"), QStringLiteral("PrintManager"), QString()),
                  QStringLiteral("p.so"));
    }
    Write(ConfigFile(), QString()); // once a settings file exists, it is the store
    // The file holds no settings and still wins: reg.so is neither read from the registry nor
    // copied over.
    EXPECT_EQ(Make()->FormManager(), QString());
}

TEST_F(Settings, AFreshStoreGetsTheSwitchesAndTheDriverAtConstruction)
{
    // Nothing is set here, so what the file holds afterwards comes from construction and the flush
    // alone.
    Make()->flush();
    struct Key
    {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    // "<missing>" means the key was not written, an empty text that it was written without a
    // value. DBManagerDLL is empty for the built-in driver, and TXT is the symbol that goes with
    // it.
    const Key keys[] = {
        {u"Params", u"AppDataInRegistry", u"0"},
        {u"Params", u"UserProfileInRegistry", u"0"},
        {u"Params", u"DictionaryInUserProfile", u"0"},
        {u"Params", u"DictionaryInRegistry", u"0"},
        {u"Modules", u"DBManagerDLL", u""},
        {u"Modules", u"DBManagerDBSymbol", u"TXT"},
        {u"Paths", u"Data", u"<missing>"}, // folders are read through their cache
        {u"Modules", u"FormManager", u"<missing>"},
        {u"Params", u"DictionaryInRegistryNew", u"<missing>"},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(QString::fromUtf16(k.key).toStdString());
        EXPECT_EQ(Value(ConfigFile(), QString::fromUtf16(k.section), QString::fromUtf16(k.key)),
                  QString::fromUtf16(k.value));
    }
}

TEST_F(Settings, FlushWithDefaultFileWritesTheMainSettingsExplicitly)
{
    {
        // With true, the flush fills in main settings too: PrintManager is not set here but ends
        // up stored as an empty text, whereas the object of the test before, made with false,
        // leaves FormManager out.
        auto settings = Make(true);
        // Changes the default and not the value; as no value is set, the default is what gets
        // written for HTMLViewer.
        settings->SetHTMLViewerDefault(QStringLiteral("./ZUVHTMLViewer.so"));
        settings->SetFormManager(QStringLiteral("own.so"));
    } // the destructor flushes
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("DBNames"), QStringLiteral("Data")),
              QStringLiteral("FormularzeZUV.DTA"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Modules"), QStringLiteral("HTMLViewer")),
              QStringLiteral("./ZUVHTMLViewer.so"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Modules"), QStringLiteral("FormManager")), QStringLiteral("own.so"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Modules"), QStringLiteral("PrintManager")), QString());
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Modules"), QStringLiteral("KartManagerDLL")), QString());
}

// The pending values are applied in a fixed order: the driver before its database
// symbol, whose legacy reading depends on the driver being the built-in one.
TEST_F(Settings, PendingValuesAreAppliedInOrderAndCleared)
{
    // A key ending in New holds a value that the next construction takes over. The empty
    // DBManagerDLLNew replaces sql.so by the built-in driver. Legacy index 0 reads as TXT with
    // that driver but as an empty text with an outside one, so handling the driver after the
    // symbol could give another symbol.
    Write(ConfigFile(),
          QStringLiteral("[Params]\r\nDictionaryInRegistry=1\r\nDictionaryInRegistryNew=0\r\n"
                         "UserProfileInRegistryNew=1\r\n"
                         "[Modules]\r\nDBManagerDLL=sql.so\r\nDBManagerDLLNew=\r\n"
                         "DBManagerItemIndex=0\r\nDBManagerItemIndexNew=3\r\n"
                         "[Paths]\r\nData=/stare/\r\nDataNew=/nowe/\r\nAppDataNew=/app/\r\n"
                         "[DBParams]\r\n_TXT=old\r\nx_SQL=keep\r\n"
                         "[DBParamsNew]\r\n_TXT=new\r\n"));
    {
        auto settings = Make();
        EXPECT_FALSE(settings->DictionaryInRegistry());
        EXPECT_TRUE(settings->KatalogUserProfileInRegistry());
        EXPECT_EQ(settings->DBManagerModuleName(), QString());
        EXPECT_EQ(settings->DBManagerModuleDataBaseSymbol(), QStringLiteral("TXT"));
        EXPECT_EQ(settings->KatalogDanych(), QStringLiteral("/nowe/"));
        EXPECT_EQ(settings->KatalogDanychAplikacji(), QStringLiteral("/app/"));
        EXPECT_EQ(settings->ParametryBazyDanych(QStringLiteral("_TXT")), QStringLiteral("new"));
        // The pending section is merged key by key: _TXT is replaced, and x_SQL, which it does not
        // name, stays.
        EXPECT_EQ(settings->ParametryBazyDanych(QStringLiteral("x_SQL")), QStringLiteral("keep"));
        // With no pending value left, these getters answer with the value in force.
        EXPECT_EQ(settings->KatalogDanychDoZastosowania(), QStringLiteral("/nowe/"));
        EXPECT_EQ(settings->DBManagerModuleNameDoZastosowania(), QString());
        settings->flush();
    }
    struct Key
    {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    // Applied keys hold their new values and the pending keys are gone; one left behind would be
    // applied again at the next start and undo later changes.
    const Key keys[] = {
        {u"Params", u"DictionaryInRegistry", u"0"},
        {u"Params", u"DictionaryInRegistryNew", u"<missing>"},
        {u"Params", u"UserProfileInRegistry", u"1"},
        {u"Params", u"UserProfileInRegistryNew", u"<missing>"},
        {u"Modules", u"DBManagerDLL", u""},
        {u"Modules", u"DBManagerDLLNew", u"<missing>"},
        {u"Modules", u"DBManagerDBSymbol", u"TXT"},
        {u"Modules", u"DBManagerItemIndexNew", u"<missing>"},
        {u"Paths", u"Data", u"/nowe/"},
        {u"Paths", u"DataNew", u"<missing>"},
        {u"Paths", u"AppData", u"/app/"},
        {u"Paths", u"AppDataNew", u"<missing>"},
        {u"DBParams", u"_TXT", u"new"},
        {u"DBParamsNew", u"_TXT", u"<missing>"},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(QString::fromUtf16(k.key).toStdString());
        EXPECT_EQ(Value(ConfigFile(), QString::fromUtf16(k.section), QString::fromUtf16(k.key)),
                  QString::fromUtf16(k.value));
    }
}

TEST_F(Settings, PendingSettersWriteOrDeleteTheirKeys)
{
    auto settings = Make();
    // These setters leave the value in force alone and write the New keys, which wait for the next
    // construction.
    settings->SetDictionaryInUserProfileDoZastosowania(1);
    settings->SetKatalogUserProfileDoZastosowania(QStringLiteral("/profil/"));
    // An empty name is a real choice here, the built-in driver, so the key is stored empty; the
    // single slash further down is what deletes it.
    settings->SetDBManagerModuleNameDoZastosowania(QString());
    settings->SetParametryBazDanychDoZastosowania(QStringLiteral("_TXT=p\r\nx_SQL=q\r\n"));
    EXPECT_EQ(settings->DictionaryInUserProfileDoZastosowania(), 1);
    EXPECT_EQ(settings->KatalogUserProfileDoZastosowania(), QStringLiteral("/profil/"));
    EXPECT_EQ(settings->ParametryBazDanychDoZastosowania(), QStringLiteral("_TXT=p\r\nx_SQL=q\r\n"));
    EXPECT_EQ(settings->ParametryBazyDanychDoZastosowania(QStringLiteral("x_SQL")), QStringLiteral("q"));
    // An empty text removes the line of this identifier and leaves the others.
    settings->SetParametryBazyDanychDoZastosowania(QStringLiteral("x_SQL"), QString());
    EXPECT_EQ(settings->ParametryBazDanychDoZastosowania(), QStringLiteral("_TXT=p\r\n"));
    settings->flush();
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Params"), QStringLiteral("DictionaryInUserProfileNew")),
              QStringLiteral("1"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Modules"), QStringLiteral("DBManagerDLLNew")), QString());

    // A negative number means that no choice is pending and deletes the key, as the empty folder
    // does on the next line.
    settings->SetDictionaryInUserProfileDoZastosowania(-5);
    settings->SetKatalogUserProfileDoZastosowania(QString());
    settings->SetDBManagerModuleNameDoZastosowania(QStringLiteral("/"));
    settings->SetParametryBazDanychDoZastosowania(QString());
    EXPECT_EQ(settings->ParametryBazDanychDoZastosowania(), QString()); // nor [DBParams]
    settings->flush();
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Params"), QStringLiteral("DictionaryInUserProfileNew")),
              QStringLiteral("<missing>"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Paths"), QStringLiteral("UserProfileNew")),
              QStringLiteral("<missing>"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Modules"), QStringLiteral("DBManagerDLLNew")),
              QStringLiteral("<missing>"));
}

TEST_F(Settings, FoldersResolveAgainstTheProgramFolder)
{
    Write(ConfigFile(),
          QStringLiteral("[Paths]\r\nData=.\\Dane\r\nFormsModules=Q3M\\\r\nTemp=\r\n"
                         "LastPath_fendo=..\\ostatni\r\nLastPath_Inny=/inny/\r\n"));
    auto settings = Make();
    EXPECT_EQ(settings->KatalogDanych(), Prog() + QStringLiteral("Dane"));
    EXPECT_EQ(settings->KatalogModulowFormularzy(), Prog() + QStringLiteral("Q3M/"));
    EXPECT_EQ(settings->KatalogTEMP(), core::GetTempFolder());
    // An empty name means the running program, so LastPath_fendo is read. Unlike the folders
    // above, this path is not resolved.
    EXPECT_EQ(settings->KatalogAplikacji(QString()), QStringLiteral("..\\ostatni")) << "the stored text";
    EXPECT_EQ(settings->KatalogAplikacji(QStringLiteral("Inny")), QStringLiteral("/inny/"));
    EXPECT_EQ(settings->KatalogAplikacji(QStringLiteral("Brak")), QString());

    QStringList handed;
    settings->OnKatalogTEMP = [&](const QString& folder) { handed << folder; };
    // The comparison is made on the resolved path, so the relative text .\Dane survives in the
    // file, as the check after the flush shows.
    settings->SetKatalogDanych(Prog() + QStringLiteral("Dane")); // the same folder: nothing written
    settings->SetKatalogModulowFormularzy(QStringLiteral("/moduly/"));
    // The value is stored all the same; what depends on the folder's existence is the call of
    // OnKatalogTEMP.
    settings->SetKatalogTEMP(QStringLiteral("/tmp/inny/")); // no such folder: not handed on
    settings->SetKatalogTEMP(dir_.path());
    EXPECT_EQ(handed, QStringList{dir_.path()});
    settings->SetKatalogTEMP(QStringLiteral("/tmp/inny/"));
    settings->flush();
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Paths"), QStringLiteral("Data")), QStringLiteral(".\\Dane"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Paths"), QStringLiteral("FormsModules")), QStringLiteral("/moduly/"));
    // Looked up as temp although the file was written with Temp: the case of a key name does not
    // matter.
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Paths"), QStringLiteral("temp")), QStringLiteral("/tmp/inny/"));
}

TEST_F(Settings, OnlyAPrivateFolderBecomesTheProcessTemporaryFolder)
{
    const QString shared = dir_.path() + QStringLiteral("/shared/");
    ASSERT_TRUE(QDir().mkpath(shared));
    // Qt gives owner, user, group and others one hex digit each, and 7 is read, write and execute,
    // so anyone may write into this folder.
    ASSERT_TRUE(QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)));
    Write(ConfigFile(), QStringLiteral("[Paths]\r\nTemp=") + shared + QStringLiteral("\r\n"));
    const QString before = core::GetTempFolder();
    auto settings = Make();
    // The setting still names the shared folder; what is refused is its use as the temporary
    // folder of the process.
    EXPECT_EQ(settings->KatalogTEMP(), shared);
    EXPECT_EQ(core::GetTempFolder(), before);

    const QString own = dir_.path() + QStringLiteral("/own/");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    Write(ConfigFile(), QStringLiteral("[Paths]\r\nTemp=") + own + QStringLiteral("\r\n"));
    // The assignment destroys the old object after the new one is built, so the new one reads the
    // file just written before the old destructor runs.
    settings = Make();
    EXPECT_EQ(core::GetTempFolder(), own);
    // Clears the process-wide folder, which would otherwise name one that is deleted with this
    // test.
    core::SetTempFolder(QString());
}

TEST_F(Settings, DatabaseSymbolOfTheLegacyIndex)
{
    struct Case
    {
        const char* what;
        const char16_t* modules; // the [Modules] lines
        const char16_t* symbol;
    };
    // The old index counts when no symbol is stored. Index 0 with the built-in driver means TXT;
    // index 1 with that driver, or index 0 with an outside one, gives an empty text.
    const Case cases[] = {
        {"stored", u"DBManagerDBSymbol=SQL\r\n", u"SQL"},
        {"nothing stored", u"", u"TXT"},
        {"legacy 0, built-in driver", u"DBManagerItemIndex=0\r\n", u"TXT"},
        {"legacy 1, built-in driver", u"DBManagerItemIndex=1\r\n", u""},
        {"legacy 0, outside driver", u"DBManagerItemIndex=0\r\nDBManagerDLL=x.so\r\n", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(ConfigFile(), QStringLiteral("[Modules]\r\n") + QString::fromUtf16(c.modules));
        // Destroyed at the end of each pass, before the next Write replaces the file.
        auto settings = Make();
        EXPECT_EQ(settings->DBManagerModuleDataBaseSymbol(), QString::fromUtf16(c.symbol));
    }
    // The constructor applies the symbol of the built-in driver with legacy index 0
    // and writes it.
    Write(ConfigFile(), QStringLiteral("[Modules]\r\nDBManagerItemIndex=0\r\n"));
    Make()->flush();
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Modules"), QStringLiteral("DBManagerDBSymbol")),
              QStringLiteral("TXT"));
}

TEST_F(Settings, CardIndexParametersFallBackFromNL01ToTheZeroSibling)
{
    Write(ConfigFile(), QStringLiteral("[KartParams]\r\nkart.so_0=zero\r\nkart.so_X=x\r\n"));
    auto settings = Make();
    // kart.so_NL01 is not stored, so the part after the underscore is replaced by 0 and kart.so_0
    // answers. NL02 has no such rule and gives an empty text.
    EXPECT_EQ(settings->ParametryKartoteki(QStringLiteral("kart.so_NL01")), QStringLiteral("zero"));
    EXPECT_EQ(settings->ParametryKartoteki(QStringLiteral("kart.so_X")), QStringLiteral("x"));
    EXPECT_EQ(settings->ParametryKartoteki(QStringLiteral("kart.so_NL02")), QString());
    EXPECT_EQ(settings->ParametryKartoteki(QStringLiteral("_NL01")), QString()); // "_" first: no fall-back
    settings->flush();
    // Reading has a side effect: the value found, even an empty one, is stored under the name
    // asked for. _NL01, with nothing before the underscore, leaves no key.
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("KartParams"), QStringLiteral("kart.so_NL01")),
              QStringLiteral("zero"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("KartParams"), QStringLiteral("kart.so_NL02")), QString());
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("KartParams"), QStringLiteral("_NL01")), QStringLiteral("<missing>"));
}

TEST_F(Settings, IdentifiersOfDatabaseAndCardIndexParameters)
{
    // The identifier is the module's file name without its folder, then an underscore and the
    // symbol. Folders are cut off at slashes and at backslashes alike, so .\Kart.dll becomes
    // Kart.dll.
    EXPECT_EQ(TParametryAplikacji::MakeIdParametryBazyDanych(QString(), QStringLiteral("TXT")), QStringLiteral("_TXT"));
    EXPECT_EQ(TParametryAplikacji::MakeIdParametryBazyDanych(QStringLiteral("/opt/x/sql.so"), QStringLiteral("S")),
              QStringLiteral("sql.so_S"));
    EXPECT_EQ(TParametryAplikacji::MakeIdParametryKartoteki(QStringLiteral(".\\Kart.dll"), QStringLiteral("NL01")),
              QStringLiteral("Kart.dll_NL01"));
}

TEST_F(Settings, InternetSettingsCarryNoPassword)
{
    core::TTarn2LIBInternetSettings internet;
    internet.SetUserName(QStringLiteral("jan"));
    internet.SetProxy(core::THTTPAddress::Create(true));
    // An older text holding the password itself, as it may lie in the maker's key.
    const QString packed =
        QString::fromLatin1(core::PackString(QStringLiteral("Proxy=\r\nUserName=jan\r\nPassword=tajne\r\n"), false));
    // The old text lies in the registry while no settings file exists yet, so the first read has
    // to find it there.
    core::TRegistryIniFile maker(TParametryAplikacji::kMakerKey);
    maker.WriteString(QStringLiteral("Internet"), QStringLiteral("Settings"), packed);

    auto settings = Make();
    // This read does the conversion: a mark takes the place of the password, and the new text
    // replaces the old one in the maker's key and, after the flush, stands in the settings file.
    const QString text = settings->InternetSettings();
    QString unpacked;
    ASSERT_TRUE(core::TryUnpackString(text, unpacked, false));
    EXPECT_FALSE(unpacked.contains(QStringLiteral("tajne")));
    EXPECT_TRUE(unpacked.contains(QStringLiteral("Password={secret}")));
    EXPECT_EQ(maker.ReadString(QStringLiteral("Internet"), QStringLiteral("Settings"), QString()), text);
    settings->flush();
    EXPECT_FALSE(Bytes(ConfigFile()).contains("tajne"));
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Internet"), QStringLiteral("Settings")), text);

    // The text holds just the mark {secret}, yet reading it through this class yields the real
    // password, so the conversion kept it elsewhere and did not lose it.
    core::TTarn2LIBInternetSettings read;
    read.SetAsString(text);
    EXPECT_EQ(read.Password(), QStringLiteral("tajne"));

    // packed still carries the password in its text; setting it must lead to the same text as the
    // read did.
    settings->SetInternetSettings(packed);
    EXPECT_EQ(Value(ConfigFile(), QStringLiteral("Internet"), QStringLiteral("Settings")), text);
}

// The registry user key is a service key: the secret store keeps it, the settings
// file and the log never see it, and the engine gets it through the service the
// program installs.
TEST_F(Settings, TheRegistryUserKeyIsASecretSettingWithADefault)
{
    const QString key = QStringLiteral("0f1e2d3c4b5a69788796");
    // Started before the first object, so that messages from construction and from storing the key
    // are searched as well.
    testsupport::LogCapture log;
    {
        auto settings = Make(true);
        EXPECT_EQ(settings->RegistryUserKeyDefault(), interfaces::kRegistryUserKeyDefault);
        EXPECT_EQ(settings->RegistryUserKey(), interfaces::kRegistryUserKeyDefault);
        EXPECT_TRUE(settings->SetRegistryUserKey(key));
        EXPECT_EQ(settings->RegistryUserKey(), key);
        settings->flush();
    }
    EXPECT_FALSE(Bytes(ConfigFile()).contains(key.toLatin1()));
    EXPECT_EQ(platform::ReadSecret(TParametryAplikacji::kRegistryUserKeySecret).value_or(QString()), key);
    auto settings = Make();
    EXPECT_EQ(settings->RegistryUserKey(), key) << "kept for the next run";

    // The default, or nothing, stores nothing; a changed default applies at once.
    for (const QString& value : {interfaces::kRegistryUserKeyDefault, QString()}) {
        // Stores the key anew in each pass, so that the next call has something to remove.
        ASSERT_TRUE(settings->SetRegistryUserKey(key));
        EXPECT_TRUE(settings->SetRegistryUserKey(value));
        EXPECT_FALSE(platform::ReadSecret(TParametryAplikacji::kRegistryUserKeySecret).has_value());
        EXPECT_EQ(settings->RegistryUserKey(), interfaces::kRegistryUserKeyDefault);
    }
    // No key is stored at this point, so the getter follows the new default.
    settings->SetRegistryUserKeyDefault(QStringLiteral("inny"));
    EXPECT_EQ(settings->RegistryUserKey(), QStringLiteral("inny"));

    for (const char* category : {"fz.store", "fz.core", "fz.platform"})
        for (const QString& text : log.Texts(category))
            EXPECT_FALSE(text.contains(key)) << text.toStdString();
}

TEST_F(Settings, TheEngineAsksTheProgramsSettingsForTheRegistryUserKey)
{
    const QString key = QStringLiteral("a1b2c3d4e5f60718293a");
    // Empties the service slot first, so the function found below must come from
    // InstallRegistryUserKey.
    platform::ScopedService<interfaces::RegistryUserKeyService> none(nullptr);
    store::InstallRegistryUserKey();
    const interfaces::TRegistryUserKey service = platform::Service<interfaces::RegistryUserKeyService>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service(), interfaces::kRegistryUserKeyDefault);
    ASSERT_TRUE(store::GetParametryAplikacji()->SetRegistryUserKey(key));
    // The installed function asks the settings at each call instead of keeping the key from the
    // time of its installation.
    EXPECT_EQ(service(), key);
    // The function stays installed after the settings object is gone, so it must cope with having
    // none and answer with the default.
    store::ShutDownParametryAplikacji();
    EXPECT_EQ(service(), interfaces::kRegistryUserKeyDefault) << "no settings object any more";
    // Lifts the shutdown, which would otherwise make GetParametryAplikacji return null in later
    // tests.
    store::ResetParametryAplikacji();
}

TEST_F(Settings, DamagedValuesFallBackToTheirDefaults)
{
    // Written without the helper, because Write would put a byte order mark first and convert the
    // text to UTF-8.
    QFile f(ConfigFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts with a NUL byte, so its length comes from the array, not from the text.
    static const char damaged[] =
        "\x00\xff\xfe garbage\r\n[Params]\r\nColorizeFields=tak\r\nDataInMemory=99999999999999\r\n"
        "RSSNewsActive=0x\r\n[Nieznana]\r\nx=y\r\n[Modules\r\nFormManager=\r\n";
    f.write(damaged, sizeof damaged - 1);
    f.close();
    auto settings = Make();
    // The text tak is no number, 99999999999999 does not fit into 32 bits and 0x has no digits, so
    // each setting takes its own default: true for ColorizeFields, false for the other two.
    EXPECT_TRUE(settings->ColorizeFields());
    EXPECT_FALSE(settings->DataInMemory());
    EXPECT_FALSE(settings->RSSNewsActive());
    EXPECT_EQ(settings->PrintManager(), QString());
    EXPECT_EQ(settings->NazwaBazyDanych(), QStringLiteral("FormularzeZUV.DTA"));
}

// A settings file that does not read as settings is kept beside it before the
// defaults take its place, and the log says where.
TEST_F(Settings, AnUnreadableSettingsFileIsKeptBesideBeforeDefaultsAreWritten)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool kept;
    };
    // The length 17 is given because of the zero bytes: 2, then 7 for garbage, 1, and 7 for
    // [Paths]. A section name after such bytes does not make the file readable as settings. An
    // empty file has nothing to preserve, so no copy is made.
    const Case cases[] = {
        {"binary", QByteArray("\x00\x01garbage\x00[Paths]", 17), true},
        {"text without sections", QByteArray("to nie są ustawienia\r\nani=tu\r\n"), true},
        {"settings", QByteArray("[Modules]\r\nFormManager=fm.so\r\n"), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what earlier cases left, kept copies included, or the count of kept files below
        // would be wrong.
        for (const QString& name : QDir(location_.ConfigFolder).entryList(QDir::Files))
            QFile::remove(location_.ConfigFolder + u'/' + name);
        {
            // The enclosing block closes the file, and so writes it out, before the settings
            // object opens it.
            QFile f(ConfigFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        testsupport::LogCapture log;
        QString notice;
        {
            // With true, the flush writes the defaults even though nothing was set, which puts a
            // new file in the place of the unreadable one.
            auto settings = Make(true);
            settings->flush();
            // The window shows the application's errors: the user learns of it there.
            for (int32_t i = 0; i < settings->ErrorCount(); ++i)
                notice += settings->Errors(i)->Text();
        }
        const QStringList kept =
            QDir(location_.ConfigFolder).entryList({QStringLiteral("FENDOZUV32Params.ini.*.bad")}, QDir::Files);
        // Readable and empty files must pass quietly, with neither a copy nor an error for the
        // user.
        if (!c.kept) {
            EXPECT_TRUE(kept.isEmpty());
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
            continue;
        }
        // The test for an empty list stands before kept[0] because EXPECT_TRUE goes on after a
        // failure; the ASSERT_EQ below guards the later uses.
        EXPECT_TRUE(notice.contains(ConfigFile()) && !kept.isEmpty() && notice.contains(kept[0]))
            << "names the file and where it was kept: " << notice.toStdString();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(Bytes(location_.ConfigFolder + u'/' + kept[0]), c.bytes) << "kept as it was";
        EXPECT_TRUE(Bytes(ConfigFile()).contains("[Modules]")) << "the defaults in its place";
        const QString logged = log.Texts("fz.store").join(u'\n');
        EXPECT_TRUE(logged.contains(kept[0])) << logged.toStdString();
    }
}

TEST_F(Settings, ASettingsFileThatCannotBeWrittenIsReportedOnce)
{
    // A configuration "folder" below a file: it can never be made.
    Write(dir_.path() + QStringLiteral("/file"), QString());
    location_.ConfigFolder = dir_.path() + QStringLiteral("/file/config");
    testsupport::LogCapture log;
    {
        // An explicit flush hands the failure to its caller as an exception; the destructor that
        // follows must not report it a second time.
        auto settings = Make(true);
        EXPECT_EQ(testsupport::MessageOf([&] { settings->flush(); }),
                  QStringLiteral("Nie można zapisać pliku \"") + ConfigFile()
                      + QStringLiteral("\" ponieważ jest zablokowany!"));
    }
    EXPECT_EQ(log.Text(), QString()); // raised, and not logged again as it went

    location_.ConfigFolder = dir_.path() + QStringLiteral("/file/other");
    {
        // No flush is called, so the destructor makes the attempt. It cannot let an exception out,
        // which leaves the log line as the report.
        auto settings = Make(true);
    }
    EXPECT_EQ(log.Texts("fz.store").size(), 1) << log.Text().toStdString(); // only the destructor saw it
    EXPECT_EQ(log.Lines().size(), 1) << log.Text().toStdString();
}

TEST_F(Settings, AFullDiskKeepsTheOldSettingsFile)
{
    Write(ConfigFile(), QStringLiteral("[Modules]\r\nFormManager=stary\r\n"));
    const QByteArray old = Bytes(ConfigFile());
    // The limit is eight bytes above the old size, far below the 4096 characters to be saved, so
    // the write must fail. It runs in a child process, which keeps the limit away from the other
    // tests.
    const testsupport::TChildResult result = testsupport::RunWithFileSizeLimit(old.size() + 8, [&] {
        TParametryAplikacji settings(false, location_);
        settings.SetFormManager(QString(4096, u'x'));
        // Turns either outcome into text, because an exception cannot cross from the child to this
        // process.
        try {
            settings.flush();
            return std::string("saved");
        } catch (const platform::Exception& e) {
            return e.Message().toStdString();
        }
    });
    EXPECT_TRUE(result.exited);
    // EFBIG is what a write beyond the file size limit gives on POSIX systems. The message has to
    // carry that reason and not speak of a locked file.
    EXPECT_EQ(result.report,
              (QStringLiteral("Nie można zapisać pliku \"") + ConfigFile() + "\": " + platform::ErrnoText(EFBIG))
                  .toStdString());
    // Unchanged byte for byte, which rules out saving by truncating the old file first.
    EXPECT_EQ(Bytes(ConfigFile()), old);
}

TEST_F(Settings, ApplicationErrorsAndInMemoryValues)
{
    auto settings = Make();
    settings->SetApplicationTitle(QStringLiteral("Tytuł"));
    settings->SetUniqueID(QStringLiteral("ID-1"));
    EXPECT_EQ(settings->ApplicationTitle(), QStringLiteral("Tytuł"));
    EXPECT_EQ(settings->UniqueID(), QStringLiteral("ID-1"));
    // The identifier comes back with the prefix errGlobal!, while RemoveAppError accepts it
    // without.
    EXPECT_EQ(settings->AddAppError(QStringLiteral("U"), interfaces::er_Low, QStringLiteral("t"), QString(), QString()),
              QStringLiteral("errGlobal!U"));
    EXPECT_EQ(settings->ErrorCount(), 1);
    settings->RemoveAppError(QStringLiteral("U"));
    EXPECT_EQ(settings->ErrorCount(), 0);
    int flags = 0;
    settings->OnCreateTempQ3MFiles = [&](bool) { ++flags; };
    settings->SetCreateTempQ3MFiles(true);
    settings->SetCreateTempQ3MFiles(true);
    EXPECT_EQ(flags, 2); // handed on each time
    EXPECT_TRUE(settings->CreateTempQ3MFiles());
    // Setting another name does not change what the getter answers.
    settings->SetEDeklaracjeManager(QStringLiteral("inny.so"));
    EXPECT_EQ(settings->EDeklaracjeManager(), QStringLiteral("eFormZUVLib.dll"));
}

TEST_F(Settings, TheProgramsObjectIsNeverMadeAgainAfterShutDown)
{
    // GetParametryAplikacji takes no location, so the variable and the released registry folders
    // steer the default one into the temporary folder.
    testsupport::EnvGuard xdg("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/xdg")));
    platform::SetRegistryFolders(QString(), QString());
    store::TParametryAplikacji* first = store::GetParametryAplikacji();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store::GetParametryAplikacji(), first);
    // From here the getter returns null instead of making another object, until the reset lifts
    // that.
    store::ShutDownParametryAplikacji();
    EXPECT_EQ(store::GetParametryAplikacji(), nullptr);
    store::ResetParametryAplikacji();
    EXPECT_NE(store::GetParametryAplikacji(), nullptr);
    // Leaves no object behind that still refers to the temporary folder.
    store::ResetParametryAplikacji();
}

} // namespace

namespace {

TEST_F(Settings, TheServicesReadTheInstalledSettingsElseTheProgramsAndNeverAFreedOne)
{
    testsupport::EnvGuard xdg("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/xdg")));
    platform::SetRegistryFolders(QString(), QString());
    // A separate object owned by the test, so shutting down the program's object cannot destroy
    // it.
    const auto own = Make();
    {
        const platform::ScopedService<TParametryAplikacji> installed(own.get());
        EXPECT_EQ(store::ApplicationSettings(), own.get());
        // The slot holds another object, so shutting down the program's own must leave it alone.
        store::ShutDownParametryAplikacji();
        EXPECT_EQ(platform::Service<TParametryAplikacji>(), own.get()) << "an installed object is not the program's";
        store::ResetParametryAplikacji();
    }
    // The scope above has ended and its installation with it, so ApplicationSettings falls back to
    // the program's object.
    store::TParametryAplikacji* program = store::GetParametryAplikacji();
    EXPECT_EQ(store::ApplicationSettings(), program) << "none installed: the program's own";

    // The program's object installed and then shut down leaves an empty slot behind.
    platform::InstallService<TParametryAplikacji>(program);
    // The slot holds the very object that goes away here, so the shutdown has to empty it, or the
    // service would hand out a dangling pointer.
    store::ShutDownParametryAplikacji();
    EXPECT_EQ(platform::Service<TParametryAplikacji>(), nullptr);
    EXPECT_EQ(store::ApplicationSettings(), nullptr) << "after the shutdown nothing is made again";
    store::ResetParametryAplikacji();
}

} // namespace
