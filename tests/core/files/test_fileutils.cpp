/*
 * Checks path clean-up, folder lookup, file search, deferred freeing and identifier making against
 * real temporary folders, changed environment variables, a test registry and a fixed clock. The
 * folder getters and the identifier counter keep state for the whole process, so tests that depend
 * on them call ResetFileUtils first and the folder fixtures call it again on the way out. Folder
 * answers are worked out at the first getter call after a reset, so variables and registry text
 * must be in place before that call. Path expansion is also compared with a slow reference lookup
 * written here, and the search tests share one small tree holding hidden entries, links and a link
 * loop.
 */
#include "core/files/fileutils.h"
#include "tests/support/env_guard.h"

#include "platform/os/fileio.h"
#include "platform/os/library.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/object.h"
#include "platform/runtime/stringlist.h"
#include "tests/core/registry/registry_fixture.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace core;
using namespace platform;

using testsupport::EnvGuard;

namespace {

using testsupport::Tracked;

// Creates the file empty, or empties one that exists. The parent folder must be there already. A
// failed ASSERT leaves only this helper, so the calling test records the failure but runs on.
void Touch(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
}

QStringList Items(const TStringList& list)
{
    QStringList items;
    for (int i = 0; i < list.Count(); ++i)
        items << list.Strings(i);
    return items;
}

// Uses lstat, so a link named without a trailing slash reports its own mode and not that of its
// target. The mask drops the file type but keeps the set-id and sticky bits, so comparing with
// 0700 also proves those are clear. A path that cannot be read gives 0.
mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

// --- Paths --------------------------------------------------------------------------

TEST(FileUtilsPaths, AddPathDelimiterAppendsASlashOnce)
{
    // An empty path must stay empty: a slash added to it would turn "no folder" into the root
    // folder.
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {u"abc"_qs, u"abc/"_qs},
        {u"abc/"_qs, u"abc/"_qs},
        {u"/"_qs, u"/"_qs},
        {u"/home/jan"_qs, u"/home/jan/"_qs},
        // No drive letters on this system: a one-letter name is a folder name.
        {u"c"_qs, u"c/"_qs},
        {u"C:"_qs, u"C:/"_qs},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AddPathDelimiter(in), out) << in.toStdString();
}

TEST(FileUtilsPaths, InvalidCharactersAreRemovedOrReplaced)
{
    // Folder parts and the final name follow different rules. Here a<b>|"c loses four characters
    // and becomes abc, while na:me?*.txt also loses its colon and becomes name.txt.
    EXPECT_EQ(RemoveInvalidPathChars(u"/tmp/a<b>|\"c/na:me?*.txt"_qs), u"/tmp/abc/name.txt"_qs);
    // Control characters go from both kinds of part: the tab from the folder, the 0x01 from the
    // name.
    EXPECT_EQ(RemoveInvalidPathChars(u"/tm\tp/x\x01y.pdf"_qs), u"/tmp/xy.pdf"_qs);
    // "\" and ":" are allowed in folder parts but not in names.
    EXPECT_EQ(RemoveInvalidPathChars(u"/a:b\\c/d\\e:f"_qs), u"/a:b\\c/def"_qs);
    // Replacement is one for one: ten forbidden characters, the tab among them, give ten
    // underscores, so the length does not change.
    EXPECT_EQ(ReplaceInvalidFileNameChars(u"a/b:c*d?e\"f<g>h|i\\j\tk"_qs), u"a_b_c_d_e_f_g_h_i_j_k"_qs);
    EXPECT_EQ(ReplaceInvalidFileNameChars(u"Zażółć gęślą.pdf"_qs), u"Zażółć gęślą.pdf"_qs);
}

TEST(FileUtilsPaths, ExpandLongPathNameTakesTheSpellingOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The canonical path has its links resolved, so the parts above the test tree exist exactly as
    // spelled and only the parts below it can change.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(root + u"/Dokumenty/Zeznania"_qs));
    Touch(root + u"/Dokumenty/Zeznania/PIT-37.XML"_qs);
    // Two folders that differ only in case need a case-sensitive file system under the temporary
    // folder. Elsewhere the second mkpath would find the first folder and the exact-spelling
    // checks below would fail.
    ASSERT_TRUE(QDir().mkpath(root + u"/same"_qs));
    ASSERT_TRUE(QDir().mkpath(root + u"/SAME"_qs));

    EXPECT_EQ(ExpandLongPathName(root + u"/dokumenty/ZEZNANIA/pit-37.xml"_qs),
              root + u"/Dokumenty/Zeznania/PIT-37.XML"_qs);
    // The trailing slash is an empty last part and must survive the expansion.
    EXPECT_EQ(ExpandLongPathName(root + u"/DOKUMENTY/"_qs), root + u"/Dokumenty/"_qs);
    // The exact spelling wins when several exist.
    EXPECT_EQ(ExpandLongPathName(root + u"/SAME"_qs), root + u"/SAME"_qs);
    EXPECT_EQ(ExpandLongPathName(root + u"/same"_qs), root + u"/same"_qs);
    // A missing component keeps its spelling instead of disappearing.
    EXPECT_EQ(ExpandLongPathName(root + u"/dokumenty/Brak/plik.txt"_qs), root + u"/Dokumenty/Brak/plik.txt"_qs);
    // Without a leading slash there is no fixed folder to start the lookup from, so the path comes
    // back unchanged.
    EXPECT_EQ(ExpandLongPathName(u"relative/path"_qs), u"relative/path"_qs);
    EXPECT_EQ(ExpandLongPathName(u"/"_qs), u"/"_qs);
}

namespace {

// The lookup as it was first written: every part checked, a missing one looked for in
// a sorted listing of its folder. The quick paths must give the same in every case.
QString ExpandEveryPart(const QString& Path)
{
    if (!QDir::isAbsolutePath(Path))
        return Path;
    // Splitting at each slash keeps empty parts, and the loop puts them back: "/a//b/" gives "",
    // "a", "", "b", "" and is rebuilt with the same slashes. The loop starts at 1 because the part
    // before the leading slash is empty.
    const QStringList parts = Path.split(u'/');
    QString result;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString folder = result + u'/';
        QString spelled = part;
        // Empty parts, "." and ".." are copied as they stand, since they are not names to find in
        // a listing. A part that exists as spelled also skips the listing, which is why an exact
        // spelling beats another one that sorts earlier.
        if (!part.isEmpty() && part != u"." && part != u".." && FileKind(folder + part, false) == TFileKind::None) {
            // QDir::System is needed for links whose target is missing, which entryList otherwise
            // leaves out; the rows for the broken link depend on it. QDir::Name without IgnoreCase
            // sorts by code units and so fixes which of several spellings comes first.
            const QStringList names = QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& name : names) {
                if (AnsiSameText(name, part)) {
                    spelled = name;
                    break;
                }
            }
        }
        // The next part is looked up under the corrected spelling, so one wrong folder name does
        // not spoil the rest. After a part that is missing altogether, later listings are empty
        // and the remaining parts keep their spelling.
        result = folder + spelled;
    }
    return result;
}

} // namespace

// Compares the real function with the slow reference on the same tree, row by row. The three fixed
// results at the end guard against both going wrong in the same way.
TEST(FileUtilsPaths, ExpandLongPathNameGivesWhatCheckingEveryPartGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(root + u"/Dokumenty/Zeznania"_qs));
    Touch(root + u"/Dokumenty/Zeznania/PIT-37.XML"_qs);
    ASSERT_TRUE(QDir().mkpath(root + u"/Moduły"_qs));
    // Several spellings of one name: the first by name (code units) wins.
    for (const char16_t* name : {u"plik.KOR", u"Plik.kor", u"PLIK.kor", u"pLIK.KOR"})
        Touch(root + u"/Moduły/"_qs + QString::fromUtf16(name));
    Touch(root + u"/Moduły/Zażółć.WMF"_qs);
    Touch(root + u"/Moduły/.Ukryty"_qs);
    Touch(root + u"/plik.txt"_qs);
    // A link to a folder: names behind it are corrected, but the link's own name stays in the
    // result instead of being resolved.
    ASSERT_TRUE(QFile::link(root + u"/Dokumenty"_qs, root + u"/skrot"_qs));
    // The target "brak" is not created, so this link exists while what it points to does not.
    ASSERT_TRUE(QFile::link(root + u"/brak"_qs, root + u"/Zerwany"_qs));
    // ".." after this link leads to Dokumenty, not to the root.
    ASSERT_TRUE(QFile::link(root + u"/Dokumenty/Zeznania"_qs, root + u"/gleboki"_qs));

    // These are appended to the temporary root. They are chosen by where the first misspelled part
    // lies, because a shortcut that tests the whole path or its folder first takes a different way
    // for each group.
    const char16_t* const rows[] = {
        // The whole path exists as spelled.
        u"/Dokumenty/Zeznania/PIT-37.XML",
        u"/Dokumenty/Zeznania/",
        u"/Moduły/plik.KOR",
        u"/Moduły/pLIK.KOR",
        // Only the last part is missing.
        u"/Dokumenty/Zeznania/pit-37.xml",
        u"/Moduły/PLIK.KOR",
        u"/Moduły/plik.kor",
        u"/Moduły/ZAŻÓŁĆ.wmf",
        u"/Moduły/.ukryty",
        u"/Moduły/brak.kor",
        u"/Moduły/plik.KOR.svg",
        u"/zerwany",
        u"/ZERWANY/",
        u"/plik.txt/x",
        u"/plik.txt/.",
        u"/Dokumenty/zeznania/",
        // A folder missing on the way.
        u"/dokumenty/zeznania/pit-37.xml",
        u"/moduły/plik.kor",
        u"/brak/Zeznania/pit-37.xml",
        u"/dokumenty/brak/PIT-37.XML",
        // Doubled slashes, "." and "..", a link on the way.
        u"//Dokumenty//zeznania/pit-37.xml",
        u"/Dokumenty/Zeznania//pit-37.xml",
        u"/Dokumenty/./zeznania/../Zeznania/pit-37.xml",
        u"/Dokumenty/Zeznania/../zeznania",
        u"/Dokumenty/Zeznania/..",
        u"/Dokumenty/Zeznania/.",
        u"/./Moduły/plik.kor",
        u"/skrot/zeznania/pit-37.xml",
        u"/skrot/Zeznania/pit-37.xml",
        u"/skrot/../Moduły/plik.kor",
        u"/SKROT/../moduły/plik.kor",
        u"/gleboki/../zeznania/pit-37.xml",
        u"/gleboki/../Zeznania/pit-37.xml",
        u"/gleboki/../Zeznania/brak",
        u"/gleboki/../moduły",
    };
    for (const char16_t* row : rows) {
        const QString path = root + QString::fromUtf16(row);
        FZ_ROW(path);
        EXPECT_EQ(ExpandLongPathName(path), ExpandEveryPart(path));
    }
    // Paths taken as they are, without the root: no names at all, a relative path, a Qt resource
    // path, which QDir counts as absolute, and an empty string.
    for (const QString& path : {u"/"_qs, u"//"_qs, u"relative/Moduły"_qs, u":/zasob/plik"_qs, QString()}) {
        FZ_ROW(path);
        EXPECT_EQ(ExpandLongPathName(path), ExpandEveryPart(path));
    }
    // No file is spelled plik.kor, so the listing decides. By code units the order is PLIK.kor,
    // Plik.kor, pLIK.KOR, plik.KOR, because capitals come before small letters, and the first is
    // taken.
    EXPECT_EQ(ExpandLongPathName(root + u"/Moduły/plik.kor"_qs), root + u"/Moduły/PLIK.kor"_qs);
    EXPECT_EQ(ExpandLongPathName(root + u"/Moduły/zażółć.wmf"_qs), root + u"/Moduły/Zażółć.WMF"_qs);
    EXPECT_EQ(ExpandLongPathName(root + u"/skrot/zeznania/pit-37.xml"_qs), root + u"/skrot/Zeznania/PIT-37.XML"_qs);
}

// --- Folders ------------------------------------------------------------------------

TEST(FileUtilsFolders, AppDirIsTheProgramFolder)
{
    ResetFileUtils();
    // On Linux /proc/self/exe is a link to the running binary, which gives the program folder
    // without asking the code under test. absolutePath ends without a slash, so one is added.
    const QString expected = QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_qs)).absolutePath() + u'/';
    EXPECT_EQ(GetAppDir(), expected);
    EXPECT_EQ(GetAppDir(), ProgramFolder() + u'/');
}

// Points TMPDIR at a fresh folder for each test, so the per-user folder is made there and not in
// the system's. The guard is a member declared before base_, so it is built before SetUp changes
// the variable and destroyed after base_.
class FileUtilsTemp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base_.isValid());
        qputenv("TMPDIR", QFile::encodeName(base_.path()));
        ResetFileUtils();
    }
    // Drops the remembered folder while base_ still exists, so a later test does not start with a
    // path that is about to be deleted.
    void TearDown() override { ResetFileUtils(); }

    // The per-user name carries the effective user id: for user 1000 it is "formularze-1000/"
    // under the base folder.
    QString Expected() const { return base_.path() + u"/formularze-"_qs + QString::number(::geteuid()) + u'/'; }

    EnvGuard tmpdir_{"TMPDIR"};
    QTemporaryDir base_;
};

TEST_F(FileUtilsTemp, TempFolderIsPrivateToTheUser)
{
    const QString temp = GetTempFolder();
    EXPECT_EQ(temp, Expected());
    EXPECT_EQ(ModeOf(temp), mode_t(0700));
    EXPECT_EQ(GetTempFolder(), temp);

    // Recreated when it disappears.
    ASSERT_TRUE(QDir(temp).removeRecursively());
    // The remembered answer is not returned blindly: the folder has to be on disk, so a later call
    // makes it again under the same name.
    EXPECT_EQ(GetTempFolder(), Expected());
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST_F(FileUtilsTemp, ExistingFolderOfOursIsNarrowedTo0700)
{
    // Drops the trailing slash to get the bare name of the folder.
    const QString name = Expected().chopped(1);
    ASSERT_EQ(::mkdir(QFile::encodeName(name).constData(), 0777), 0);
    // mkdir takes the umask off the mode, so with 022 the folder would start as 0755. The chmod
    // makes it really 0777 before the function has to narrow it.
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0777), 0);
    EXPECT_EQ(GetTempFolder(), Expected());
    EXPECT_EQ(ModeOf(name), mode_t(0700));
}

// Someone else could put a link under the expected name before the program starts. The function
// must then leave the link alone and use another private folder, whose name begins with the
// expected one and a dash.
TEST_F(FileUtilsTemp, PlantedLinkIsNotFollowed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString name = Expected().chopped(1);
    // The link must carry the name without a slash, because it has to stand exactly where the
    // folder would be made.
    ASSERT_TRUE(QFile::link(elsewhere.path(), name));
    const mode_t before = ModeOf(elsewhere.path());

    const QString temp = GetTempFolder();
    EXPECT_NE(temp, Expected());
    EXPECT_TRUE(temp.startsWith(name + u'-')) << temp.toStdString();
    EXPECT_EQ(ModeOf(temp), mode_t(0700));
    EXPECT_EQ(ModeOf(elsewhere.path()), before);
    // The link is still in place, so the other folder was chosen without removing or replacing
    // what was found.
    EXPECT_TRUE(QFileInfo(name).isSymLink());
}

TEST_F(FileUtilsTemp, AssignedFolderHoldsWhileItExists)
{
    QTemporaryDir assigned;
    ASSERT_TRUE(assigned.isValid());
    SetTempFolder(assigned.path());
    EXPECT_EQ(GetTempFolder(), assigned.path() + u'/');

    // The assignment is not cleared here, only its folder is deleted. The getter must notice that
    // and go back to the per-user folder.
    ASSERT_TRUE(assigned.remove());
    EXPECT_EQ(GetTempFolder(), Expected());

    // This path already ends in a slash and must not get a second one.
    SetTempFolder(base_.path() + u'/');
    EXPECT_EQ(GetTempFolder(), base_.path() + u'/');
    // An empty string withdraws the assignment. A relative folder below has the same effect, as it
    // would depend on the current folder.
    SetTempFolder(QString());
    EXPECT_EQ(GetTempFolder(), Expected());
    SetTempFolder(u"relative/tmp"_qs);
    EXPECT_EQ(GetTempFolder(), Expected());
}

// Gives each test an empty home and its own registry content, so that the folder getters see
// nothing of the real user's settings. The XDG variables are cleared to bring the defaults below
// HOME into play, except the configuration folder, which is set to ".config" in the test home.
class FileUtilsShellFolders : public testsupport::RegistryFixture
{
protected:
    void SetUp() override
    {
        // The registry fixture is set up first and, in TearDown, taken down last, so it is in
        // place whenever the folder getters are reset.
        RegistryFixture::SetUp();
        ASSERT_TRUE(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + u"/.config"_qs));
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
        qunsetenv("XDG_STATE_HOME");
        ResetFileUtils();
    }
    void TearDown() override
    {
        ResetFileUtils();
        RegistryFixture::TearDown();
    }

    // Gives the heading line of a registry text, with its line break, for the root named. Callers
    // append value lines such as "Personal"="/data/Moje" directly after it.
    static QString ShellFoldersKey(const char* root)
    {
        return u"[%1\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"_qs.arg(
            QLatin1String(root));
    }

    EnvGuard homeGuard_{"HOME"};
    EnvGuard configGuard_{"XDG_CONFIG_HOME"};
    EnvGuard dataHomeGuard_{"XDG_DATA_HOME"};
    EnvGuard dataDirsGuard_{"XDG_DATA_DIRS"};
    EnvGuard stateHomeGuard_{"XDG_STATE_HOME"};
    QTemporaryDir home_;
};

TEST_F(FileUtilsShellFolders, ReadShellFolderReadsTheRegistryOrGivesTheDefault)
{
    // The key does not exist yet, so the default is returned, with a slash added.
    EXPECT_EQ(ReadShellFolder(u"Personal"_qs, HKEY_CURRENT_USER, u"/fallback"_qs), u"/fallback/"_qs);
    WriteUser(ShellFoldersKey("HKEY_CURRENT_USER") + u"\"Personal\"=\"/data/Moje\"\n"_qs);
    EXPECT_EQ(ReadShellFolder(u"Personal"_qs, HKEY_CURRENT_USER, u"/fallback"_qs), u"/data/Moje/"_qs);
    // Value names are compared without regard to case, and the empty default plays no part once a
    // value is found.
    EXPECT_EQ(ReadShellFolder(u"personal"_qs, HKEY_CURRENT_USER, QString()), u"/data/Moje/"_qs);
    // The key opens but the value is missing: empty, not the default.
    EXPECT_EQ(ReadShellFolder(u"AppData"_qs, HKEY_CURRENT_USER, u"/fallback"_qs), QString());
    // Another hive.
    EXPECT_EQ(ReadShellFolder(u"Personal"_qs, HKEY_LOCAL_MACHINE, u"/m"_qs), u"/m/"_qs);
}

// A number where text is expected must not let an error out of the call. The default is returned,
// unlike for a missing value under an existing key, which gives an empty string.
TEST_F(FileUtilsShellFolders, ReadShellFolderSwallowsAValueOfTheWrongKind)
{
    WriteUser(ShellFoldersKey("HKEY_CURRENT_USER") + u"\"Personal\"=dword:00000001\n"_qs);
    EXPECT_EQ(ReadShellFolder(u"Personal"_qs, HKEY_CURRENT_USER, u"/fallback"_qs), u"/fallback/"_qs);
}

TEST_F(FileUtilsShellFolders, PersonalDirPrefersRegistryThenDocumentsThenHome)
{
    const QString home = home_.path();
    // This call also fixes the answer, so each later stage of the test needs a reset before it can
    // see a new source.
    EXPECT_EQ(GetPersonalDir(), home + u'/'); // no documents folder yet

    ResetFileUtils();
    ASSERT_TRUE(QDir().mkpath(home + u"/.config"_qs));
    ASSERT_TRUE(QDir().mkpath(home + u"/Dokumenty"_qs));
    QFile dirs(home + u"/.config/user-dirs.dirs"_qs);
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // $HOME is written literally; the reader of the file has to replace it with the test's home.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n");
    // Closing flushes the buffered line to disk; before that the getter could read an empty file.
    dirs.close();
    EXPECT_EQ(GetPersonalDir(), home + u"/Dokumenty/"_qs);

    ResetFileUtils();
    // The documents folder from the step above is still there, so this shows that the registry
    // goes first. The test does not create /srv/moje: the value is accepted without a folder
    // behind it.
    WriteUser(ShellFoldersKey("HKEY_CURRENT_USER") + u"\"Personal\"=\"/srv/moje\"\n"_qs);
    EXPECT_EQ(GetPersonalDir(), u"/srv/moje/"_qs);
    // Cached: later changes are not seen.
    WriteUser(QString());
    EXPECT_EQ(GetPersonalDir(), u"/srv/moje/"_qs);
}

TEST_F(FileUtilsShellFolders, AppDataComesFromXdgAndTheSharedFolderIsOneUsersCanWrite)
{
    EXPECT_EQ(GetAppDataDir(), home_.path() + u"/.local/share/"_qs);
    EXPECT_EQ(GetCommonDocumentsDir(), GetAppDataDir()) << "never a system folder";

    // The reset may come before the variables change, because nothing is read until the next
    // getter call.
    ResetFileUtils();
    qputenv("XDG_DATA_HOME", "/var/dane");
    qputenv("XDG_DATA_DIRS", "relative/share:/opt/wspolne:/usr/share");
    EXPECT_EQ(GetAppDataDir(), u"/var/dane/"_qs);
    EXPECT_EQ(GetCommonDocumentsDir(), u"/var/dane/"_qs) << "the system's data folders are not taken";

    // An administrator's shared folder that users can write serves everyone.
    ResetFileUtils();
    // A relative value counts as unset, so the default under HOME is used again.
    qputenv("XDG_DATA_HOME", "not/absolute");
    const QString shared = home_.path() + u"/publiczne"_qs;
    ASSERT_TRUE(QDir().mkpath(shared));
    WriteMachine(ShellFoldersKey("HKEY_LOCAL_MACHINE") + u"\"Common Documents\"=\"%1\"\n"_qs.arg(shared));
    EXPECT_EQ(GetAppDataDir(), home_.path() + u"/.local/share/"_qs);
    EXPECT_EQ(GetCommonDocumentsDir(), shared + u'/');

    // One that is missing, or that this user cannot write: the user's own folder.
    ResetFileUtils();
    WriteMachine(ShellFoldersKey("HKEY_LOCAL_MACHINE") + u"\"Common Documents\"=\"/srv/brak-takiego\"\n"_qs);
    EXPECT_EQ(GetCommonDocumentsDir(), GetAppDataDir());
    ResetFileUtils();
    // Takes away the write permission but leaves the folder readable, so that being writable is
    // the one condition that fails.
    ASSERT_TRUE(QFile::setPermissions(shared, QFile::ReadOwner | QFile::ExeOwner));
    WriteMachine(ShellFoldersKey("HKEY_LOCAL_MACHINE") + u"\"Common Documents\"=\"%1\"\n"_qs.arg(shared));
    // (An administrator's account writes everywhere: there the folder serves.)
    EXPECT_EQ(GetCommonDocumentsDir(), QFileInfo(shared).isWritable() ? shared + u'/' : GetAppDataDir());
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The log folder is the state folder plus "formularze/", and the state folder is XDG_STATE_HOME or
// else .local/state under HOME.
TEST_F(FileUtilsShellFolders, TheLogFolderLiesInTheUsersStateFolder)
{
    EXPECT_EQ(GetStateDir(), home_.path() + u"/.local/state/"_qs);
    EXPECT_EQ(GetLogDir(), home_.path() + u"/.local/state/formularze/"_qs);
    ResetFileUtils();
    qputenv("XDG_STATE_HOME", "/var/stan");
    EXPECT_EQ(GetLogDir(), u"/var/stan/formularze/"_qs);
    ResetFileUtils();
    qputenv("XDG_STATE_HOME", "relative");
    // HOME has to be relative as well, otherwise .local/state below it would still serve. With
    // both unusable the state folder falls back to the data folder.
    qputenv("HOME", "relative-home");
    EXPECT_EQ(GetStateDir(), GetAppDataDir());
}

// Makes every source named here relative at once, registry and environment alike, which leaves the
// program's own folder as the last resort for all three getters.
TEST_F(FileUtilsShellFolders, RelativeFoldersArePassedOver)
{
    // Each of these would be taken in the current folder.
    WriteUser(ShellFoldersKey("HKEY_CURRENT_USER") + u"\"Personal\"=\"Moje\"\n\"AppData\"=\"Dane\"\n"_qs);
    WriteMachine(ShellFoldersKey("HKEY_LOCAL_MACHINE") + u"\"Common Documents\"=\"Wspólne\"\n"_qs);
    qputenv("HOME", "relative-home");
    qputenv("XDG_DATA_HOME", "relative-data");
    qputenv("XDG_DATA_DIRS", "share");
    EXPECT_EQ(GetPersonalDir(), GetAppDir());
    EXPECT_EQ(GetAppDataDir(), GetAppDir());
    EXPECT_EQ(GetCommonDocumentsDir(), GetAppDir());
}

// The name is put in capitals before the lookup, so "home" reads HOME. An unset variable gives the
// default with a slash, and an empty default stays empty.
TEST_F(FileUtilsShellFolders, ExpandEnvFolderReadsTheUpperCasedVariable)
{
    EXPECT_EQ(ExpandEnvFolder(u"home"_qs, u"/d"_qs), home_.path() + u'/');
    EXPECT_EQ(ExpandEnvFolder(u"FZ_SURELY_UNSET_VARIABLE"_qs, u"/d"_qs), u"/d/"_qs);
    EXPECT_EQ(ExpandEnvFolder(u"FZ_SURELY_UNSET_VARIABLE"_qs, QString()), QString());
}

// --- File search ----------------------------------------------------------------------

TEST(FileUtilsMasks, MasksMatchWithoutRegardToCase)
{
    struct Case
    {
        QString name;
        QString mask;
        bool matches;
    };
    // Some rules are less obvious: "*.*" also takes names without a dot, "*." takes only such
    // names, blanks in a mask count, and an empty mask takes nothing. For data.dta against d*a.d?a
    // the star stands for "at" and the question mark for "t".
    const Case cases[] = {
        {u"a.txt"_qs, u"*.TXT"_qs, true},
        {u"A.TXT"_qs, u"*.txt"_qs, true},
        {u"Zażółć.txt"_qs, u"ZAŻÓŁĆ.*"_qs, true},
        {u"abc"_qs, u"*.*"_qs, true},
        {u"abc.def.ghi"_qs, u"*.*"_qs, true},
        {u"abc"_qs, u"abc.*"_qs, true},
        {u"abc"_qs, u"*."_qs, true},
        {u"abc.d"_qs, u"*."_qs, false},
        {u"a"_qs, u"?"_qs, true},
        {u"ab"_qs, u"?"_qs, false},
        {u"data.dta"_qs, u"d*a.d?a"_qs, true},
        {u"a.txt"_qs, u" *.txt"_qs, false},
        {u" a.txt"_qs, u" *.txt"_qs, true},
        {u"a.txt"_qs, QString(), false},
        {u"a.txtx"_qs, u"*.txt"_qs, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches)
            << c.name.toStdString() << " ~ '" << c.mask.toStdString() << "'";
}

// Builds one tree for the search tests, in which names that fit a mask but must not be listed sit
// beside those that must: hidden files, a folder called folder.txt and files in a hidden folder.
class FindFilesTest : public ::testing::Test
{
protected:
    // root: a.txt B.TXT c.doc " x.doc" .hidden.txt link.txt->a.txt folder.txt/
    //       sub/{d.txt, .e.txt, deeper/f.TXT} .hid/g.txt loop->root
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + u'/';
        for (const char* file : {"a.txt", "B.TXT", "c.doc", " x.doc", ".hidden.txt", "sub/d.txt", "sub/.e.txt",
                                 "sub/deeper/f.TXT", ".hid/g.txt", "other/h.txt"}) {
            const QString path = root_ + QString::fromUtf8(file);
            // Touch makes no folders, so the parents of names like sub/deeper/f.TXT are made
            // first.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            Touch(path);
        }
        ASSERT_TRUE(QDir().mkpath(root_ + u"folder.txt"_qs));
        ASSERT_TRUE(QFile::link(root_ + u"a.txt"_qs, root_ + u"link.txt"_qs));
        // Leads from sub back to the top, so a recursive search that follows links blindly would
        // list a.txt again as sub/loop/a.txt and go on from there.
        ASSERT_TRUE(QFile::link(dir_.path(), root_ + u"sub/loop"_qs));
    }

    // Runs a search into a new list and returns its items. If the callback stops the search, the
    // exception passes through and the list is lost, so the test for that calls FindFilesInDirs
    // itself.
    QStringList Find(const QString& masks, const QString& dirs, bool recursive, const TFindFilesCallback& callback = {})
    {
        TStringList list;
        FindFilesInDirs(masks, dirs, &list, recursive, callback);
        return Items(list);
    }

    QTemporaryDir dir_;
    QString root_;
};

TEST_F(FindFilesTest, ListsMatchingRegularFilesInNameOrder)
{
    // The order ignores case: by code units B.TXT would come before a.txt. A link to a regular
    // file counts as a file, while the hidden file and the folder that fits the mask are left out.
    EXPECT_EQ(Find(u"*.txt"_qs, root_, false),
              (QStringList{root_ + u"a.txt"_qs, root_ + u"B.TXT"_qs, root_ + u"link.txt"_qs}));
    // The folder is given its slash.
    EXPECT_EQ(Find(u"*.doc"_qs, dir_.path(), false), (QStringList{root_ + u" x.doc"_qs, root_ + u"c.doc"_qs}));
}

TEST_F(FindFilesTest, RecursiveSearchSkipsHiddenFoldersAndSurvivesLinkLoops)
{
    // The files of a folder come before those of its subfolders, and the subfolders follow in name
    // order: other before sub, and sub/d.txt before sub/deeper/f.TXT.
    EXPECT_EQ(Find(u"*.txt"_qs, root_, true),
              (QStringList{root_ + u"a.txt"_qs, root_ + u"B.TXT"_qs, root_ + u"link.txt"_qs, root_ + u"other/h.txt"_qs,
                           root_ + u"sub/d.txt"_qs, root_ + u"sub/deeper/f.TXT"_qs}));
}

TEST_F(FindFilesTest, MasksAndFoldersAreSplitStrictlyAndSearchedInOrder)
{
    // The second mask is " *.doc", with its blank.
    EXPECT_EQ(Find(u"*.txt, *.doc"_qs, root_, false),
              (QStringList{root_ + u"a.txt"_qs, root_ + u"B.TXT"_qs, root_ + u"link.txt"_qs, root_ + u" x.doc"_qs}));
    // Folders are searched in the order given, and the empty item after the last comma adds
    // nothing. The search does not descend here, so sub/deeper/f.TXT is missing.
    EXPECT_EQ(Find(u"*.doc,*.txt"_qs, root_ + u"other,"_qs + root_ + u"sub,"_qs, false),
              (QStringList{root_ + u"other/h.txt"_qs, root_ + u"sub/d.txt"_qs}));
    // Each mask goes through the whole tree before the next.
    EXPECT_EQ(Find(u"*.doc,d.*"_qs, root_, true),
              (QStringList{root_ + u" x.doc"_qs, root_ + u"c.doc"_qs, root_ + u"sub/d.txt"_qs}));
}

TEST_F(FindFilesTest, NothingHappensWithoutListOrMasks)
{
    int calls = 0;
    auto count = [&](const QString&) {
        ++calls;
        return false;
    };
    // Without a list the tree is not walked at all; the count that stays 0 shows that the callback
    // is not asked either.
    FindFilesInDirs(u"*.*"_qs, root_, nullptr, true, count);
    EXPECT_TRUE(Find(QString(), root_, true, count).isEmpty());
    EXPECT_EQ(calls, 0);
    // An empty or relative folder item is not searched in the current folder.
    const QString previous = QDir::currentPath();
    // The tree becomes the current folder so that a wrong search there would find a.txt. The
    // setting belongs to the whole process, so it is put back at the end.
    ASSERT_TRUE(QDir::setCurrent(root_));
    EXPECT_TRUE(Find(u"*.txt"_qs, QString(), false).isEmpty());
    EXPECT_TRUE(Find(u"*.txt"_qs, u","_qs, false).isEmpty());
    EXPECT_TRUE(Find(u"*.txt"_qs, u".,sub"_qs, true).isEmpty());
    QDir::setCurrent(previous);
}

TEST_F(FindFilesTest, CallbackSeesSkippedEntriesAndStopsTheSearch)
{
    QStringList seen;
    // Returning false lets the search go on. The callback is shown more than is collected, so a
    // path it receives need not end up in the list.
    const QStringList found = Find(u"*.txt"_qs, root_, true, [&](const QString& path) {
        seen << path;
        return false;
    });
    EXPECT_TRUE(seen.contains(root_ + u".hidden.txt"_qs));
    EXPECT_TRUE(seen.contains(root_ + u"folder.txt"_qs));
    EXPECT_TRUE(seen.contains(root_ + u".hid"_qs)); // a folder while listing subfolders
    EXPECT_TRUE(seen.contains(root_)); // a file while listing subfolders
    EXPECT_FALSE(found.contains(root_ + u"folder.txt"_qs));

    TStringList list;
    // Returning true ends the search with EAbort. The file is added before the callback is asked,
    // so B.TXT itself is in the list, and what was collected until then stays with the caller.
    EXPECT_THROW(FindFilesInDirs(u"*.txt"_qs, root_, &list, true,
                                 [&](const QString& path) { return path.endsWith(u"B.TXT"_qs); }),
                 EAbort);
    EXPECT_EQ(Items(list), (QStringList{root_ + u"a.txt"_qs, root_ + u"B.TXT"_qs}));
}

// --- Lifetime -------------------------------------------------------------------------

TEST(FileUtilsFinalization, ObjectsAreFreedLastAddedFirst)
{
    // Declared before the objects because they hold a reference to it and write their number into
    // it when they are destroyed.
    std::vector<int> freed;
    FreeOnFinalization(new Tracked(freed, 1));
    FreeOnFinalization(new Tracked(freed, 2));
    FreeOnFinalization(new Tracked(freed, 3));
    EXPECT_TRUE(freed.empty());
    FreeFinalizationList();
    EXPECT_EQ(freed, (std::vector<int>{3, 2, 1}));
    FreeFinalizationList(); // nothing left
    // Still three entries: the first call emptied the list, so the second did not free anything
    // twice.
    EXPECT_EQ(freed.size(), 3u);
}

// --- Identifiers ----------------------------------------------------------------------

TEST(FileUtilsIds, ReadableIdHasHandleDateTimeAndCounter)
{
    ResetFileUtils();
    ScopedClock clock(45678.1234567890);
    const QString first = NewUniqueID(true);
    const QString second = NewUniqueID(true);
    // The fields are a handle, the day number with ten decimals of the day's fraction, and a
    // counter. The groups capture the handle and the counter; the moment is fixed by the clock.
    static const QRegularExpression form(u"^(\\d+)-45678\\.1234567890-(\\d+)$"_qs);
    const auto m1 = form.match(first);
    const auto m2 = form.match(second);
    ASSERT_TRUE(m1.hasMatch()) << first.toStdString();
    ASSERT_TRUE(m2.hasMatch()) << second.toStdString();
    // Counting starts again at 1 after ResetFileUtils, while the handle is the same for both
    // identifiers.
    EXPECT_EQ(m1.captured(2), u"1"_qs);
    EXPECT_EQ(m2.captured(2), u"2"_qs);
    EXPECT_EQ(m1.captured(1), m2.captured(1));
    EXPECT_NE(first, second);
}

TEST(FileUtilsIds, CompactIdHasFixedWidthFields)
{
    ResetFileUtils();
    ScopedClock clock(45678.0000000018);
    const QString readable = NewUniqueID(true);
    // The readable form has the handle in decimal, so it is turned into 16 hex digits to compare
    // with the compact form.
    const QString handle = IntToHex(readable.section(u'-', 0, 0).toULongLong(), 16);
    const QString compact = NewUniqueID(false);
    // Day 45678 is 0xB26E in 8 digits, the fraction 0.0000000018 is 18 units of the tenth decimal,
    // 0x12, in 9 digits, and the counter is 2 because the readable identifier took 1. Nine digits
    // are enough for the largest fraction, 9999999999 or 0x2540BE3FF.
    EXPECT_EQ(compact, handle + u"0000B26E"_qs + u"000000012"_qs + u"00000002"_qs);
}

TEST(FileUtilsIds, DifferentFieldsNeverJoinIntoTheSameId)
{
    // Unpadded, fraction 0x1 with counter 0x23 and fraction 0x12 with counter 0x3 both
    // end in "123".
    ResetFileUtils();
    QString a, b;
    {
        ScopedClock clock(45678.0000000018); // fraction 18 = 0x12
        NewUniqueID(false);
        NewUniqueID(false);
        b = NewUniqueID(false); // counter 3
    }
    {
        ScopedClock clock(45678.0000000001); // fraction 1
        // Both forms draw on one counter, so readable identifiers are used up until one shows 34
        // and the next compact one gets 35. The loop depends on the counter being below 34 when it
        // starts, and it stands at 3 here.
        while (NewUniqueID(true).section(u'-', 2) != u"34"_qs) { }
        a = NewUniqueID(false); // counter 35 = 0x23
    }
    // Padding keeps the fields apart: 000000001 and 00000023 here, against 000000012 and 00000003
    // in the other.
    EXPECT_TRUE(a.endsWith(u"00000000100000023"_qs)) << a.toStdString();
    EXPECT_TRUE(b.endsWith(u"00000001200000003"_qs)) << b.toStdString();
    EXPECT_NE(a, b);
}

TEST(FileUtilsIds, IdsWithinOneMomentAreUnique)
{
    ResetFileUtils();
    ScopedClock clock(45678.5);
    std::set<QString> readable;
    std::set<QString> compact;
    // The clock stands still, so the counter alone must tell the identifiers apart. The two forms
    // take turns, which uses the numbers 1 to 10000.
    for (int i = 0; i < 5000; ++i) {
        readable.insert(NewUniqueID(true));
        compact.insert(NewUniqueID(false));
    }
    EXPECT_EQ(readable.size(), 5000u);
    EXPECT_EQ(compact.size(), 5000u);
    // 16 digits of handle, 8 of day, 9 of fraction and 8 of counter make 41, whatever the counter
    // has reached.
    for (const QString& id : compact)
        EXPECT_EQ(id.size(), 41) << id.toStdString();
}
