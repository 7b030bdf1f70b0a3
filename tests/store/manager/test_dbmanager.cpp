/*
 * Drives the text-file database manager over real files in the test folder: which databases its
 * three name and folder pairs share, whether a table lands in a file or in the registry, and which
 * object a getter hands back. A manager comes from the fixture, from a constructor call with nine
 * values where folders or flags matter, or from the exported factory. Getters answer with objects
 * that live as long as somebody holds them, so inner blocks mark where references are dropped.
 * Whatever is checked after such a block, in the files or through a second manager, has to come
 * from storage.
 */
#include "core/files/fileutils.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/stringlist.h"
#include "store/data/datafile.h"
#include "tests/store/manager/manager_fixture.h"

#include <QDir>
#include <QFile>

namespace {

using platform::IntfPtr;
using testsupport::ManagerTest;

// A fixed day for stored documents, so that nothing here depends on the clock; the date itself is
// not checked.
const platform::TDateTime kDay = platform::EncodeDate(2025, 3, 1);

// An unopenable file and an empty one both give an empty array. A contains() check therefore fails
// on a missing file instead of stopping the test, but absence has to be tested with QFile::exists.
QByteArray FileBytes(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sharing is judged by pointer: two pairs are one database exactly when the manager returns the
// same object for both.
TEST_F(ManagerTest, EqualFoldersAndNamesShareOneDatabase)
{
    const QString a = Path(QStringLiteral("a")), b = Path(QStringLiteral("b"));
    struct Case
    {
        QString sysPath, sysName, profPath, profName;
        // The expected pointer equalities, in order: system with data, profile with data, profile
        // with system.
        bool sysShared, profIsData, profIsSys;
    };
    // The data database is D in folder a throughout. Row one repeats that pair, so all three are
    // one object. Row two puts system and profile together on S in b, apart from the data. In row
    // three "d" is not "D", so the system database stands alone while the profile shares the data.
    // In row four S and P lie in one folder but differ in name, which makes three databases.
    const Case cases[] = {
        {a, QStringLiteral("D"), a, QStringLiteral("D"), true, true, true},
        {b, QStringLiteral("S"), b, QStringLiteral("S"), false, false, true},
        {a, QStringLiteral("d"), a, QStringLiteral("D"), false, true, false}, // names compare with case
        {b, QStringLiteral("S"), b, QStringLiteral("P"), false, false, false},
    };
    for (const Case& c : cases) {
        // Each pair is passed as name, then folder, the reverse of the order in the table's rows:
        // data, system, profile, followed by three flags.
        IntfPtr<store::TFormularzeZUV_DBManager> m(core::New<store::TFormularzeZUV_DBManager>(
            QStringLiteral("D"), a, c.sysName, c.sysPath, c.profName, c.profPath, false, false, false));
        EXPECT_EQ(m->SysDataDB() == m->DataDB(), c.sysShared) << c.sysName.toStdString();
        EXPECT_EQ(m->UserProfileDB() == m->DataDB(), c.profIsData) << c.profName.toStdString();
        EXPECT_EQ(m->UserProfileDB() == m->SysDataDB(), c.profIsSys) << c.profName.toStdString();
        // The database name becomes a subfolder of the given folder. The delimiter is added first
        // so that the comparison holds whether or not the returned path ends in one.
        EXPECT_EQ(core::AddPathDelimiter(m->GetDataPath()), a + QStringLiteral("/D/"));
    }
}

TEST_F(ManagerTest, ApplicationTablesGoToTheRegistryOnTheSharedDatabase)
{
    const QString root = Path(QStringLiteral("root"));
    {
        // One pair given three times makes a single database, so the file checks below need to
        // look in one folder only. With two of the flags set, the forms list and the profile leave
        // that folder; with all three false, as in the profile test further down, the profile is a
        // file there.
        IntfPtr<store::TFormularzeZUV_DBManager> m(core::New<store::TFormularzeZUV_DBManager>(
            QStringLiteral("D"), root, QStringLiteral("D"), root, QStringLiteral("D"), root, true, false, true));
        // Changes the form parameters too, so that there is something to store in the one table
        // expected to remain a file.
        m->GetFormsParams()->SetCorrectsFields(QStringLiteral("C1"), QStringLiteral("x"));
        m->GetFormsListData()->SetAsString(QStringLiteral("forms"), QStringLiteral("PIT11=1\r\n"));
        auto profile = m->GetUserProfile(QString());
        profile->SetFontName(QStringLiteral("Courier"));
        // The profile is flushed before the manager, and the end of the block releases both, so
        // the second manager below cannot be answered from their memory.
        profile->Flush();
        m->Flush();
    }
    const QString data = root + QStringLiteral("/D/");
    // Form parameters stay in a file; the forms list and the profile went to the registry.
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("FParams.dta")));
    // Absence is checked as well as presence in the registry: a table written to both places would
    // fail here.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("FormsList.dta")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("UserProfile.dta")));
    // The registry of the test run is itself a file under the test folder, so its content can be
    // searched as bytes.
    const QByteArray hive = FileBytes(Path(QStringLiteral("registry")) + QStringLiteral("/user.reg"));
    // Either one or two backslashes between the key names will do, so the check does not depend on
    // how the file escapes them. The key is spelled FormList.dta, while the file checked for above
    // is FormsList.dta.
    EXPECT_TRUE(hive.contains("FendoZUV32Params\\\\FormList.dta") || hive.contains("FendoZUV32Params\\FormList.dta"))
        << hive.toStdString();
    EXPECT_TRUE(hive.contains("UserProfile.dta")) << hive.toStdString();

    // Built from the same nine values, since the flags decide where the tables are looked for;
    // with other flags it would not read the registry copies.
    IntfPtr<store::TFormularzeZUV_DBManager> again(core::New<store::TFormularzeZUV_DBManager>(
        QStringLiteral("D"), root, QStringLiteral("D"), root, QStringLiteral("D"), root, true, false, true));
    EXPECT_EQ(again->GetUserProfile(QString())->GetFontName(), QStringLiteral("Courier"));
    EXPECT_EQ(again->GetFormsListData()->GetAsString(QStringLiteral("forms")), QStringLiteral("PIT11=1\r\n"));
}

// A profile file that holds no profile is kept aside, not overwritten by the defaults.
TEST_F(ManagerTest, AnUnreadableProfileIsKeptAsideAndTheDefaultsTakeItsPlace)
{
    const QString root = Path(QStringLiteral("profil"));
    const QString data = root + QStringLiteral("/D/");
    // No manager has run yet, so the database folder has to be made by hand before a file can be
    // planted in it.
    ASSERT_TRUE(QDir().mkpath(data));
    // The length is given because a zero byte stands in the middle: 22 bytes before it, the zero
    // and one more make 24. Without it the array would end at the zero, and the comparison with
    // the kept file would cover less.
    const QByteArray garbage("\x01\x02 to nie jest profil \0\x7F", 24);
    {
        // The block closes the file, so the bytes are on disk before a manager reads them.
        QFile file(data + QStringLiteral("UserProfile.dta"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    {
        IntfPtr<store::TFormularzeZUV_DBManager> m(core::New<store::TFormularzeZUV_DBManager>(
            QStringLiteral("D"), root, QStringLiteral("D"), root, QStringLiteral("D"), root, false, false, false));
        auto profile = m->GetUserProfile(QString());
        EXPECT_EQ(profile->GetFontName(), QStringLiteral("Arial")) << "the defaults";
        // A change makes the profile worth writing, which is the moment the planted file would be
        // lost had it not been moved.
        profile->SetFontName(QStringLiteral("Courier"));
        profile->Flush();
        m->Flush();
    }
    // The part between the name and ".bad" is matched by a wildcard, since the test does not rely
    // on how it is chosen.
    const QStringList kept = QDir(data).entryList({QStringLiteral("UserProfile.dta.*.bad")}, QDir::Files);
    // Must stop the test on failure, as kept[0] is read next. Exactly one also means that reading
    // and then saving did not set the file aside twice.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(FileBytes(data + kept[0]), garbage) << "kept as it was";
    EXPECT_TRUE(FileBytes(data + QStringLiteral("UserProfile.dta")).contains("Courier"));
}

// A form's data file that holds no documents of the program is kept aside before the
// next save could overwrite it.
TEST_F(ManagerTest, AnUnreadableDataFileIsKeptAsideBeforeItCouldBeOverwritten)
{
    auto m = Manager();
    const QString data = core::AddPathDelimiter(m->GetDataPath());
    ASSERT_TRUE(QDir().mkpath(data));
    // Three zero bytes follow the first eight, so the full length of 16 is passed; otherwise the
    // array would end after eight.
    const QByteArray garbage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    {
        // The name joins the database name D and the form symbol PIT that Store uses below, which
        // puts the bytes where this form's documents are looked for. They are planted before the
        // form is first asked for.
        QFile file(data + QStringLiteral("D_PIT.dta"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    Store(*m, QStringLiteral("PIT"), QStringLiteral("N1"), QStringLiteral("a=1"), platform::EncodeDate(2025, 1, 2));
    m->Flush();
    const QStringList kept = QDir(data).entryList({QStringLiteral("D_PIT.dta.*.bad")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(FileBytes(data + kept[0]), garbage) << "kept as it was";
    EXPECT_TRUE(FileBytes(data + QStringLiteral("D_PIT.dta")).contains("[DocList]")) << "the new document stored";
}

// The first reference is held across the second call, so there is a live object to find. A
// different third argument does not lead to a new object, whereas a different form or another
// manager does.
TEST_F(ManagerTest, ADataFileAskedTwiceIsTheSameObjectRefreshed)
{
    auto m = Manager();
    auto first = m->GetDataFile(QStringLiteral("PIT11"), QString(), QString());
    auto second = m->GetDataFile(QStringLiteral("PIT11"), QString(), QStringLiteral("other area"));
    EXPECT_EQ(first.Get(), second.Get());
    // Another manager over the same folder keeps a data file of its own.
    auto other = Manager();
    EXPECT_NE(other->GetDataFile(QStringLiteral("PIT11"), QString(), QString()).Get(), first.Get());
    // Another form's data file is another object.
    EXPECT_NE(m->GetDataFile(QStringLiteral("VAT7"), QString(), QString()).Get(), first.Get());
}

TEST_F(ManagerTest, GetDataDocsFillsWhatItFindsAndAnswersFalseForTheRest)
{
    auto m = Manager();
    Store(*m, QStringLiteral("PIT11"), QStringLiteral("D1"), QStringLiteral("a=1"), kDay);
    Store(*m, QStringLiteral("VAT7"), QStringLiteral("D2"), QStringLiteral("b=2"), kDay);
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataDoc>> docs;
    // The IDs belong to two forms and are asked in the reverse of the order they were stored. The
    // answers follow the request: docs[0] is D2, docs[1] is D1.
    EXPECT_TRUE(m->GetDataDocs({QStringLiteral("D2"), QStringLiteral("D1")}, docs, QString(), QStringLiteral("*")));
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0]->GetData(), QStringLiteral("b=2"));
    EXPECT_EQ(docs[1]->GetData(), QStringLiteral("a=1"));

    // The same vector is passed again with its two old entries; the three slots found afterwards
    // show that it is refilled, not appended to.
    EXPECT_FALSE(m->GetDataDocs({QStringLiteral("D1"), QStringLiteral("nope"), QStringLiteral("D2")}, docs, QString(),
                                QStringLiteral("*")));
    // One slot per requested ID even when the answer is false. The missing one is null in its
    // place, so a caller can tell which ID failed and must test each slot before use.
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_TRUE(docs[0]);
    EXPECT_FALSE(docs[1]);
    EXPECT_TRUE(docs[2]);
}

TEST_F(ManagerTest, DataAreasComeFromTheIndexSortedOnce)
{
    auto m = Manager();
    auto* db = m->DataDB();
    // Writes the index table directly, so areas can be tested without storing documents.
    db->WriteString(QStringLiteral("DIndex.dta"), QStringLiteral("DataAreas"), QStringLiteral("D1"),
                    QStringLiteral("2025"));
    // One document may lie in several areas, separated by commas; the blank inside "Firma A" does
    // not split it.
    db->WriteString(QStringLiteral("DIndex.dta"), QStringLiteral("DataAreas"), QStringLiteral("D2"),
                    QStringLiteral("2024,Firma A,2025"));
    db->WriteString(QStringLiteral("DIndex.dta"), QStringLiteral("DataAreas"), QStringLiteral("D3"), QString());
    // The three entries hold 2025 twice, 2024, Firma A and an empty area: four different values,
    // sorted as empty, 2024, 2025, Firma A. An item is asked for before the count, so the getter
    // has to build the list by itself.
    EXPECT_EQ(m->GetDataAreaID(QString(), 1), QStringLiteral("2024")); // built on first need
    ASSERT_EQ(m->DataAreaIDCount(QString()), 4);
    EXPECT_EQ(m->GetDataAreaID(QString(), 0), QString());
    EXPECT_EQ(m->GetDataAreaID(QString(), 2), QStringLiteral("2025"));
    EXPECT_EQ(m->GetDataAreaID(QString(), 3), QStringLiteral("Firma A"));
    // An index past the end or below zero gives an empty string. Item 0 is validly empty too, so
    // the count is what tells them apart.
    EXPECT_EQ(m->GetDataAreaID(QString(), 4), QString());
    EXPECT_EQ(m->GetDataAreaID(QString(), -1), QString());
}

TEST_F(ManagerTest, BufferedDataFilesLiveUntilTheBufferingEnds)
{
    auto m = Manager();
    // Begun twice on purpose: buffering nests, and only the matching second end may release the
    // files.
    m->BeginBuffered();
    m->BeginBuffered();
    {
        // The block drops the test's own reference, leaving the manager's buffer as the only
        // holder. The record is not posted, so at this point it exists only in that object.
        auto file = m->GetDataFile(QStringLiteral("PIT11"), QString(), QString());
        file->NewDataDoc(QStringLiteral("D1"), QStringLiteral("PIT11"))->SetData(QStringLiteral("x=1"));
    }
    m->EndBuffered();
    EXPECT_EQ(m->BufferedCount(), 1);
    // The kept object still holds the unsaved record.
    EXPECT_TRUE(m->GetDataFile(QStringLiteral("PIT11"), QString(), QString())->DataDocByID(QStringLiteral("D1")));
    m->EndBuffered();
    EXPECT_EQ(m->BufferedCount(), 0);
    // One end too many must leave the depth at 0. If it sank to -1, the next begin would reach 0
    // instead of the 1 expected below, and buffering would not start.
    m->EndBuffered();
    EXPECT_EQ(m->BufferedDepth(), 0);
    m->BeginBuffered();
    EXPECT_EQ(m->BufferedDepth(), 1);
    // Released, the data file wrote its record.
    auto fresh = Manager();
    // A new manager has no objects in memory, so finding D1 here means that it was read from the
    // file.
    EXPECT_TRUE(fresh->GetDataFile(QStringLiteral("PIT11"), QString(), QString())->DataDocByID(QStringLiteral("D1")));
}

TEST_F(ManagerTest, GettersAnswerTheLiveObjectFirst)
{
    auto m = Manager();
    auto other = Manager();
    // Every object is kept in a variable while it is asked for again; without a holder there might
    // be no live object left to return.
    auto profile = m->GetUserProfile(QStringLiteral("u"));
    EXPECT_EQ(m->GetUserProfile(QStringLiteral("u")).Get(), profile.Get());
    EXPECT_NE(m->GetUserProfile(QStringLiteral("v")).Get(), profile.Get());
    EXPECT_NE(other->GetUserProfile(QStringLiteral("u")).Get(), profile.Get()) << "owned by another manager";

    // Both arguments belong to the dictionary's identity: the same user with 2024 gets a different
    // object.
    auto dict = m->GetDictionaryFile(QStringLiteral("u"), QStringLiteral("2025"));
    EXPECT_EQ(m->GetDictionaryFile(QStringLiteral("u"), QStringLiteral("2025")).Get(), dict.Get());
    EXPECT_NE(other->GetDictionaryFile(QStringLiteral("u"), QStringLiteral("2025")).Get(), dict.Get());
    EXPECT_NE(m->GetDictionaryFile(QStringLiteral("u"), QStringLiteral("2024")).Get(), dict.Get());

    auto streams = m->GetDataStreamFile(QStringLiteral("2025"));
    EXPECT_EQ(m->GetDataStreamFile(QStringLiteral("2025")).Get(), streams.Get());
    auto defaults = m->GetDataStreamDefaultFile(QStringLiteral("2025"));
    // The same area yields separate objects for streams and default streams. Casting to void*
    // compares the addresses whatever the two interface types are.
    EXPECT_NE(static_cast<void*>(defaults.Get()), static_cast<void*>(streams.Get()));
    EXPECT_EQ(m->GetDataStreamDefaultFile(QStringLiteral("2025")).Get(), defaults.Get());

    auto forms = m->GetFormsListData();
    EXPECT_EQ(m->GetFormsListData().Get(), forms.Get());
    auto params = m->GetFormsParams();
    EXPECT_EQ(m->GetFormsParams().Get(), params.Get());
    auto app = m->GetAppProfile(QStringLiteral("APP"));
    EXPECT_EQ(m->GetAppProfile(QStringLiteral("APP")).Get(), app.Get());
    EXPECT_NE(m->GetAppProfile(QStringLiteral("OTHER")).Get(), app.Get());
}

TEST_F(ManagerTest, TheDictionaryFollowsTheSetting)
{
    const QString root = Path(QStringLiteral("root"));
    // Set before the manager is constructed, so the choice is in force from its first use of the
    // dictionary.
    store::DBManagerSettings().DictionaryInUserProfile = true;
    // Data and system share D while the profile is P in the same folder, so the subfolder in which
    // Slownik.dta appears tells which database took it.
    IntfPtr<store::TFormularzeZUV_DBManager> m(core::New<store::TFormularzeZUV_DBManager>(
        QStringLiteral("D"), root, QStringLiteral("D"), root, QStringLiteral("P"), root, false, false, false));
    // No flush follows: the file has to exist once the phrase is added and the temporary reference
    // to the dictionary is gone.
    m->GetDictionaryFile(QString(), QString())->AddStrings(QStringLiteral("Miasta"), QStringLiteral("Kraków"));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/P/Slownik.dta")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/D/Slownik.dta")));
}

TEST_F(ManagerTest, TheParameterTextKeepsItsOtherValues)
{
    auto m = Manager();
    // The folder stands between two other entries, so damage on either side would show, as would
    // quotes added around the blank in "x y".
    QString params = QStringLiteral("A=1;KatalogDanych=/stary;B=x y");
    EXPECT_FALSE(m->OpenParamsWindow(0, params, false)) << "no dialog installed";

    QString shown;
    // Stands in for the dialog: it records the folder it was offered, replaces it and accepts. It
    // holds a reference to the local variable, so it must not stay installed after this test.
    platform::InstallService<store::DBParamsDialogService>([&](QString& folder) {
        shown = folder;
        folder = QStringLiteral("/nowy");
        return true;
    });
    EXPECT_TRUE(m->OpenParamsWindow(0, params, false));
    EXPECT_EQ(shown, QStringLiteral("/stary"));
    EXPECT_EQ(params, QStringLiteral("A=1;KatalogDanych=/nowy;B=x y"));

    // This dialog changes the folder but answers false, as on cancel; the new folder must then be
    // dropped and the text left alone.
    platform::InstallService<store::DBParamsDialogService>([](QString& folder) {
        folder = QStringLiteral("/inny");
        return false;
    });
    EXPECT_FALSE(m->OpenParamsWindow(0, params, false));
    EXPECT_EQ(params, QStringLiteral("A=1;KatalogDanych=/nowy;B=x y"));
    // The service outlives the test, and the first check above needs a state in which no dialog is
    // installed.
    platform::ResetService<store::DBParamsDialogService>();
}

TEST_F(ManagerTest, FlushWritesTheDatabasesAndIsValidNeedsNoFolder)
{
    // The test does not create this folder; a manager over it must still report itself valid.
    IntfPtr<store::TFormularzeZUV_DBManager> missing(core::New<store::TFormularzeZUV_DBManager>(
        QStringLiteral("D"), Path(QStringLiteral("nowhere/deep")), QStringLiteral("D"),
        Path(QStringLiteral("nowhere/deep")), QStringLiteral("D"), Path(QStringLiteral("nowhere/deep")), false, false,
        false));
    EXPECT_NE(missing->IsValid(), 0);
    EXPECT_EQ(missing->UserIDCount(), 1);
    // With one user ID counted, index 3 is out of range and gives an empty string.
    EXPECT_EQ(missing->GetUserID(3), QString());

    auto m = Manager();
    m->GetFormsParams()->CorrectFieldsDelete(QStringLiteral("none")); // a change kept in memory
    m->DataDB()->WriteString(QStringLiteral("Extra.dta"), QStringLiteral("S"), QStringLiteral("K"),
                             QStringLiteral("v"));
    m->Flush();
    EXPECT_TRUE(FileBytes(core::AddPathDelimiter(m->GetDataPath()) + QStringLiteral("Extra.dta")).contains("K=v"));
}

TEST(DriverExportsTest, TheListItemIsTheSameForAnyIndex)
{
    EXPECT_EQ(DBDLLManagerListCount(), 1);
    // A valid index, one past the end and a negative one: the index is ignored, although the count
    // is 1.
    for (int32_t index : {0, 5, -1}) {
        // Fresh holders in each round, so no string can be left over from the round before.
        interfaces::WideStrHolder kind, caption, factory, symbol;
        ASSERT_EQ(DBDLLManagerListItem(index, kind.Receive(), caption.Receive(), factory.Receive(), symbol.Receive()),
                  1);
        EXPECT_EQ(QString::fromUtf16(kind.Get()), QStringLiteral("DB_Fendo"));
        EXPECT_EQ(QString::fromUtf16(caption.Get()), QStringLiteral("Wbudowana tekstowa baza danych"));
        // This is the name of the exported function that the next test calls, so the two must
        // change together.
        EXPECT_EQ(QString::fromUtf16(factory.Get()), QStringLiteral("FormularzeZUV_DBIni"));
        EXPECT_EQ(QString::fromUtf16(symbol.Get()), QStringLiteral("TXT"));
    }
}

TEST_F(ManagerTest, TheFactoryMakesAManagerOverItsNineValues)
{
    // Kept in a variable because the call receives bare pointers into it, which have to stay valid
    // until the factory returns.
    const std::u16string root = Path(QStringLiteral("root")).toStdU16String();
    interfaces::IFormularzeZUV_DBManager* raw = nullptr;
    // The text after the result pointer has no effect. Then come the manager's nine values in
    // constructor order: three name and folder pairs and three flags.
    FormularzeZUV_DBIni(&raw, u"ignored", u"D", root.c_str(), u"S", root.c_str(), u"S", root.c_str(), 0, 0, 2);
    ASSERT_TRUE(raw);
    // The smart pointer takes its own reference before the factory's is released; in the reverse
    // order the object could be gone before it is held.
    IntfPtr<interfaces::IFormularzeZUV_DBManager> m(raw);
    raw->_Release(); // the factory's reference
    EXPECT_EQ(core::AddPathDelimiter(m->GetDataPath()), Path(QStringLiteral("root/D/")));
    EXPECT_EQ(core::AddPathDelimiter(m->GetAppDataPath()), Path(QStringLiteral("root/S/")));
    EXPECT_EQ(core::AddPathDelimiter(m->GetUserProfilePath()), Path(QStringLiteral("root/S/")));
    // A 16-bit 2 counts as true: the forms list went to the registry.
    m->GetFormsListData()->SetAsString(QStringLiteral("f"), QStringLiteral("t"));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("root/S/FormsList.dta"))));
}

} // namespace
