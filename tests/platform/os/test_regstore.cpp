/*
 * Drives the registry store through real hive files in a temporary folder, then the text parser,
 * formatter and data converters on their own. Fixture tests point the one shared store at that
 * folder, change keys and values through it, and then either read user.reg or machine.reg directly
 * or call SetRegistryFolders again, which drops the tree in memory so that the next query comes
 * from disk. Files are also swapped from outside to check that the store notices and merges. The
 * plain tests at the end need no folder, since they work on a regfile::Key tree and on byte
 * arrays.
 */
#include "platform/os/regstore.h"
#include "platform/os/regstore_p.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The version line and the blank line after it, as the store writes them. Tests use it both as the
// start of expected text and to build hives by hand, so it counts as two lines when an error names
// a line number.
constexpr char kHeader[] = "Windows Registry Editor Version 5.00\n\n";

// Both hives live in one folder made for the test. The store is a single shared instance, so the
// redirection has to be undone after each test or the next one would inherit a folder that no
// longer exists.
class RegStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test writes to a registry
        // outside the temporary folder.
        ASSERT_TRUE(dir_.isValid());
        SetRegistryFolders(dir_.path(), dir_.path());
    }
    // One test takes write permission off the folder. It has to come back before dir_ is
    // destroyed, because files cannot be removed from a folder that is not writable.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        // Empty names hand the choice of folders back to the environment and the built-in places,
        // as EnvironmentMovesBothHives shows.
        SetRegistryFolders(QString(), QString());
    }

    QString UserFile() const { return dir_.path() + QStringLiteral("/user.reg"); }
    QString MachineFile() const { return dir_.path() + QStringLiteral("/machine.reg"); }

    // Gives an empty array both for an empty file and for one that cannot be opened, so a test
    // that cares about the difference has to ask QFile::exists.
    static QByteArray ReadFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces a file the way an editor or another process would: a new file renamed over.
    static void ReplaceFile(const QString& name, const QByteArray& bytes)
    {
        // The temporary name is in the same folder, hence on the same file system, where rename
        // swaps the file in one step.
        const QString temp = name + QStringLiteral(".new");
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // The system call replaces an existing target, while QFile::rename would refuse it.
        ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(name).constData()), 0);
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure
    // the test goes on with whatever CreateKey left in key.
    RegKey Create(HKEY root, const QString& path)
    {
        RegKey key;
        EXPECT_EQ(RegStore::Instance().CreateKey(root, path, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
        return key;
    }

    QTemporaryDir dir_;
};

// One value to store and expect back. The name doubles as the value's name in the hive and as the
// label of a failure.
struct TypedCase
{
    const char* name;
    uint32_t type;
    QByteArray data;
};

// Writes every case, makes the store forget its tree and compares type and bytes with what the
// file gives back.
TEST_F(RegStoreTest, TypedValuesSurviveTheFile)
{
    // Some cases hold data that does not fit its type: three bytes of text, where a character
    // takes two, and a dword of two bytes. They must come back byte for byte, neither padded nor
    // cut. The 100-byte binary makes the hex list long enough to need wrapping.
    const TypedCase cases[] = {
        {"text", REG_SZ, RegStringData(u"Zażółć gęślą jaźń \"cytat\" C:\\dir\\")},
        {"empty text", REG_SZ, RegStringData(u"")},
        {"text with line break", REG_SZ, RegStringData(u"a\r\nb")},
        {"text without its zero", REG_SZ, QByteArray("a\0", 2) + QByteArray("b", 1)},
        {"expandable", REG_EXPAND_SZ, RegStringData(u"%HOME%/dokumenty")},
        {"multi", REG_MULTI_SZ, RegMultiStringData({QStringLiteral("jeden"), QStringLiteral("dwa ą")})},
        {"dword", REG_DWORD, RegDWordData(0xDEADBEEF)},
        {"short dword", REG_DWORD, QByteArray("\x01\x02", 2)},
        {"qword", REG_QWORD, RegQWordData(0x0123456789ABCDEFull)},
        {"binary", REG_BINARY, QByteArray::fromHex("00ff10")},
        {"long binary", REG_BINARY, QByteArray(100, '\x5a')},
        {"empty binary", REG_BINARY, QByteArray()},
        {"none", REG_NONE, QByteArray::fromHex("01")},
        {"odd type", 0x2a, QByteArray::fromHex("0102")},
    };
    RegKey key = Create(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"));
    for (const TypedCase& c : cases)
        ASSERT_EQ(RegStore::Instance().SetValue(key, QString::fromUtf8(c.name), c.type, c.data), ERROR_SUCCESS)
            << c.name;

    SetRegistryFolders(dir_.path(), dir_.path()); // forget the tree: read the file again
    for (const TypedCase& c : cases) {
        FZ_ROW(c.name);
        uint32_t type = 0;
        QByteArray data;
        // The key was made before the tree was forgotten and still works, so a RegKey must not
        // depend on nodes of the old tree.
        ASSERT_EQ(RegStore::Instance().QueryValue(key, QString::fromUtf8(c.name), &type, &data), ERROR_SUCCESS)
            << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        // Hex makes a mismatch readable, zero bytes included.
        EXPECT_EQ(data.toHex(), c.data.toHex()) << c.name;
    }
    // An empty error means that the file parsed to its end, not merely as far as the values asked
    // for.
    EXPECT_TRUE(RegStore::Instance().HiveError(HKEY_CURRENT_USER).isEmpty());
}

// Pins the exact text of the file, so any change to spacing, order or escaping shows up here.
TEST_F(RegStoreTest, WritesRegistryEditorText)
{
    RegKey key = Create(HKEY_CURRENT_USER, QStringLiteral("Software\\ZUVKO"));
    RegStore& store = RegStore::Instance();
    store.SetValue(key, QString(), REG_SZ, RegStringData(u"domyślna"));
    store.SetValue(key, QStringLiteral("Ścieżka \"x\""), REG_SZ, RegStringData(u"C:\\Program Files\\"));
    store.SetValue(key, QStringLiteral("Licznik"), REG_DWORD, RegDWordData(255));
    store.SetValue(key, QStringLiteral("Dane"), REG_BINARY, QByteArray::fromHex("01ab"));
    store.SetValue(key, QStringLiteral("Rozwijany"), REG_EXPAND_SZ, RegStringData(u"a"));
    store.SetValue(key, QStringLiteral("Wiele"), REG_MULTI_SZ, RegMultiStringData({QStringLiteral("a")}));
    store.SetValue(key, QStringLiteral("Duży"), REG_QWORD, RegQWordData(1));
    Create(HKEY_CURRENT_USER, QStringLiteral("Software\\ZUVKO\\Pusty"));

    // Values stand in the order they were set, and the parent key Software gets a section although
    // it has no values. Text is UTF-16 with the low byte first, so "a" in the expandable value is
    // 61,00 plus the end 00,00; the multi-string adds one more 00,00 to end the list. The number
    // 255 is written as eight hex digits, 000000ff, but the quadword 1 as eight bytes beginning
    // with 01.
    const QString expected = QString::fromUtf8(kHeader)
        + QStringLiteral("[HKEY_CURRENT_USER\\Software]\n\n"
                         "[HKEY_CURRENT_USER\\Software\\ZUVKO]\n"
                         "@=\"domyślna\"\n"
                         "\"Ścieżka \\\"x\\\"\"=\"C:\\\\Program Files\\\\\"\n"
                         "\"Licznik\"=dword:000000ff\n"
                         "\"Dane\"=hex:01,ab\n"
                         "\"Rozwijany\"=hex(2):61,00,00,00\n"
                         "\"Wiele\"=hex(7):61,00,00,00,00,00\n"
                         "\"Duży\"=hex(b):01,00,00,00,00,00,00,00\n"
                         "\n"
                         "[HKEY_CURRENT_USER\\Software\\ZUVKO\\Pusty]\n"
                         "\n");
    EXPECT_EQ(QString::fromUtf8(ReadFile(UserFile())), expected);
}

TEST_F(RegStoreTest, ReadsHandWrittenText)
{
    // As an administrator would write it: comments, other letter case, wrapped hex
    // lists, Windows line ends.
    ReplaceFile(MachineFile(),
                QByteArray("Windows Registry Editor Version 5.00\r\n"
                           "; ustawienia firmy\r\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\ZUVKO]\r\n"
                           "\"UseHKLM\"=\"2\"\r\n"
                           "\"Długi\"=hex:01,02,\\\r\n"
                           "  03,04\r\n"
                           "@=dword:1\r\n"
                           "\r\n"
                           "[hkey_local_machine\\Software\\ZUVKO\\Sub]\r\n"
                           "\"Esc\"=\"a\\\\b\\\"c\"\r\n"));
    RegStore& store = RegStore::Instance();
    RegKey key;
    // The file spells this key Software\ZUVKO; both parts are found in another letter case.
    ASSERT_EQ(store.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\zuvko", KEY_READ, key), ERROR_SUCCESS);
    uint32_t type = 0;
    QByteArray data;
    ASSERT_EQ(store.QueryValue(key, u"useHKLM", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(RegDataToString(data), QStringLiteral("2"));
    // Folding must cover letters beyond ASCII: Ł in the query has to match ł in the file.
    ASSERT_EQ(store.QueryValue(key, u"DŁUGI", &type, &data), ERROR_SUCCESS);
    // The backslash at the line's end joins the next line and its leading blanks, giving one list
    // of four bytes.
    EXPECT_EQ(data, QByteArray::fromHex("01020304"));
    ASSERT_EQ(store.QueryValue(key, u"", &type, &data), ERROR_SUCCESS);
    // The @ line is the value with the empty name. Its dword has one digit instead of eight and
    // still becomes a full four-byte 1.
    EXPECT_EQ(data, RegDWordData(1));
    ASSERT_EQ(store.OpenKey(HKEY_LOCAL_MACHINE, u"Software\\ZUVKO\\Sub", KEY_READ, key), ERROR_SUCCESS);
    ASSERT_EQ(store.QueryValue(key, u"Esc", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(RegDataToString(data), QStringLiteral("a\\b\"c"));
}

// Two keys opened by different spellings must reach the same node, and a value written under a
// second spelling must overwrite the first rather than stand beside it.
TEST_F(RegStoreTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    RegStore& store = RegStore::Instance();
    RegKey key = Create(HKEY_CURRENT_USER, QStringLiteral("Software\\Żółw"));
    RegKey same = Create(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\ŻÓŁW"));
    // Compared without case, so the test leaves open which spelling the returned key carries.
    EXPECT_EQ(same.path.compare(QStringLiteral("Software\\Żółw"), Qt::CaseInsensitive), 0);
    store.SetValue(key, u"Wartość", REG_DWORD, RegDWordData(1));
    store.SetValue(same, u"WARTOŚĆ", REG_DWORD, RegDWordData(2));
    Create(HKEY_CURRENT_USER, QStringLiteral("Software\\Żółw\\beta"));
    Create(HKEY_CURRENT_USER, QStringLiteral("Software\\Żółw\\Alfa"));

    QStringList names;
    ASSERT_EQ(store.EnumValues(key, names), ERROR_SUCCESS);
    // One name is left after two writes, in the spelling of the first, while the data below is
    // that of the second.
    EXPECT_EQ(names, QStringList{QStringLiteral("Wartość")});
    QByteArray data;
    store.QueryValue(key, u"wartość", nullptr, &data);
    EXPECT_EQ(data, RegDWordData(2));
    ASSERT_EQ(store.EnumKeys(key, names), ERROR_SUCCESS);
    // Alfa was created after beta but is listed first, so sub keys come sorted rather than in
    // order of creation.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alfa"), QStringLiteral("beta")}));
    EXPECT_TRUE(ReadFile(UserFile()).contains("[HKEY_CURRENT_USER\\Software\\Żółw]"));
}

TEST_F(RegStoreTest, ReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    RegStore& store = RegStore::Instance();
    RegKey key = Create(HKEY_CURRENT_USER, QStringLiteral("A"));
    store.SetValue(key, u"v", REG_SZ, RegStringData(u"old"));
    const QByteArray before = ReadFile(UserFile());

    // A reader that opened the old file keeps reading it whole while the new one
    // takes its place.
    const int fd = ::open(QFile::encodeName(UserFile()).constData(), O_RDONLY);
    // The descriptor stays bound to the old file even after its name points to the new one. Had
    // the store written in place, the read below would see the new bytes.
    ASSERT_GE(fd, 0);
    store.SetValue(key, u"v", REG_SZ, RegStringData(QString(5000, u'x')));
    // Ten bytes more than the old file held, so that a file grown in place would show as a longer
    // read.
    QByteArray seen(int(before.size()) + 10, '\0');
    const ssize_t n = ::read(fd, seen.data(), size_t(seen.size()));
    ::close(fd);
    EXPECT_EQ(seen.left(int(n)), before);

    const QByteArray after = ReadFile(UserFile());
    EXPECT_TRUE(after.contains(QByteArray(5000, 'x')));
    EXPECT_TRUE(after.endsWith("\n\n"));
    const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
    // The lock file remains beside the hive between writes; a leftover temporary file would be a
    // third entry.
    EXPECT_EQ(files, (QStringList{QStringLiteral("user.reg"), QStringLiteral("user.reg.lock")}));
}

// The file on disk counts for more than the tree in memory: a query must notice a swapped file,
// and a write must start from the file's present content.
TEST_F(RegStoreTest, RereadsAFileChangedOnDiskAndKeepsItsChanges)
{
    RegStore& store = RegStore::Instance();
    RegKey key = Create(HKEY_CURRENT_USER, QStringLiteral("A"));
    store.SetValue(key, u"mine", REG_DWORD, RegDWordData(1));

    // Another process adds a value.
    QByteArray text = ReadFile(UserFile());
    // Puts a line in front of the existing value, as another program's save would leave it.
    text.replace("\"mine\"", "\"theirs\"=dword:00000002\n\"mine\"");
    ReplaceFile(UserFile(), text);

    QByteArray data;
    // No call to SetRegistryFolders comes before this, so the store itself has to see that the
    // file changed.
    ASSERT_EQ(store.QueryValue(key, u"theirs", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, RegDWordData(2));
    // Our next write merges with it instead of writing an old tree back.
    ReplaceFile(UserFile(), ReadFile(UserFile()).replace("\"theirs\"", "\"later\""));
    ASSERT_EQ(store.SetValue(key, u"mine", REG_DWORD, RegDWordData(3)), ERROR_SUCCESS);
    // From here the answers come from disk, which shows that the merge was really written and not
    // just held in memory.
    SetRegistryFolders(dir_.path(), dir_.path());
    EXPECT_EQ(store.QueryValue(key, u"later", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(store.QueryValue(key, u"mine", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, RegDWordData(3));
}

TEST_F(RegStoreTest, MachineHiveThatCannotBeWrittenIsReadOnly)
{
    ReplaceFile(MachineFile(), QByteArray(kHeader) + "[HKEY_LOCAL_MACHINE\\Software]\n\"v\"=\"1\"\n");
    // Mode 0444 takes write permission from the owner as well.
    ASSERT_EQ(::chmod(QFile::encodeName(MachineFile()).constData(), 0444), 0);
    const QByteArray before = ReadFile(MachineFile());
    RegStore& store = RegStore::Instance();

    RegKey key;
    // Asking for full rights fails already at opening, so a caller that only wants to read has to
    // ask for KEY_READ.
    EXPECT_EQ(store.OpenKey(HKEY_LOCAL_MACHINE, u"Software", KEY_ALL_ACCESS, key), ERROR_ACCESS_DENIED);
    ASSERT_EQ(store.OpenKey(HKEY_LOCAL_MACHINE, u"Software", KEY_READ, key), ERROR_SUCCESS);
    QByteArray data;
    EXPECT_EQ(store.QueryValue(key, u"v", nullptr, &data), ERROR_SUCCESS);
    // This key was opened for reading only. The next attempt changes its rights by hand, so that
    // the refusal there has to come from the hive itself.
    EXPECT_EQ(store.SetValue(key, u"v", REG_SZ, RegStringData(u"2")), ERROR_ACCESS_DENIED);
    key.access = KEY_ALL_ACCESS; // even a key that claims the rights
    EXPECT_EQ(store.SetValue(key, u"v", REG_SZ, RegStringData(u"2")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store.CreateKey(HKEY_LOCAL_MACHINE, u"Software\\New", KEY_ALL_ACCESS, key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(MachineFile()), before);

    // The user's hive beside it stays writable.
    Create(HKEY_CURRENT_USER, QStringLiteral("Software"));
}

// With neither a file nor the right to make one, the hive reads as empty: its root opens, and
// creating a key is refused without leaving a file behind.
TEST_F(RegStoreTest, MissingHiveInAFolderThatCannotBeWrittenIsReadOnly)
{
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0555), 0);
    RegKey key;
    EXPECT_EQ(RegStore::Instance().OpenKey(HKEY_LOCAL_MACHINE, u"", KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(RegStore::Instance().CreateKey(HKEY_LOCAL_MACHINE, u"Software", KEY_ALL_ACCESS, key),
              ERROR_ACCESS_DENIED);
    EXPECT_FALSE(QFile::exists(MachineFile()));
}

TEST_F(RegStoreTest, HiveThatDoesNotParseKeepsItsTextAndRefusesWrites)
{
    const QByteArray text = QByteArray(kHeader) + "[HKEY_CURRENT_USER\\A]\n\"good\"=dword:00000001\n\"bad\"=what\n";
    ReplaceFile(UserFile(), text);
    RegStore& store = RegStore::Instance();
    RegKey key;
    // Opening with full rights succeeds even on a damaged hive, and what was read before the bad
    // line can be queried. Only the write below is refused.
    ASSERT_EQ(store.OpenKey(HKEY_CURRENT_USER, u"A", KEY_ALL_ACCESS, key), ERROR_SUCCESS);
    EXPECT_EQ(store.QueryValue(key, u"good", nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(store.HiveError(HKEY_CURRENT_USER).contains(QStringLiteral("line 5: unknown value form")));
    // Writing would replace the file with the part that was understood and lose the rest, so the
    // store answers ERROR_BADDB and leaves the text alone.
    EXPECT_EQ(store.SetValue(key, u"good", REG_DWORD, RegDWordData(2)), ERROR_BADDB);
    EXPECT_EQ(ReadFile(UserFile()), text);
}

// A line break inside text data is allowed, as the round trip above shows, but in the name of a
// key or value it is refused before anything reaches the file.
TEST_F(RegStoreTest, RefusesNamesTheFileCannotHold)
{
    RegStore& store = RegStore::Instance();
    RegKey key;
    EXPECT_EQ(store.CreateKey(HKEY_CURRENT_USER, u"A\\b\nc", KEY_ALL_ACCESS, key), ERROR_INVALID_PARAMETER);
    key = Create(HKEY_CURRENT_USER, QStringLiteral("A"));
    EXPECT_EQ(store.SetValue(key, u"x\ry", REG_SZ, RegStringData(u"")), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ReadFile(UserFile()).contains('\r'));
}

TEST_F(RegStoreTest, DeletesOnlyKeysWithoutSubKeys)
{
    RegStore& store = RegStore::Instance();
    // An empty path gives the root of the hive, from which the deletions below start.
    RegKey root = Create(HKEY_CURRENT_USER, QString());
    RegKey child = Create(HKEY_CURRENT_USER, QStringLiteral("A\\B"));
    // A still holds B, so it has to stay until B is gone.
    EXPECT_EQ(store.DeleteKey(root, u"A"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(store.DeleteKey(root, u"a\\b"), ERROR_SUCCESS);
    // A key held open across the deletion reports ERROR_KEY_DELETED, which differs from the
    // ERROR_FILE_NOT_FOUND of a name that does not exist.
    EXPECT_EQ(store.QueryValue(child, u"", nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(store.DeleteKey(root, u"A"), ERROR_SUCCESS);
    EXPECT_EQ(store.DeleteKey(root, u"A"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegStoreTest, KeyInfoCountsNamesAndData)
{
    RegStore& store = RegStore::Instance();
    RegKey key = Create(HKEY_CURRENT_USER, QStringLiteral("A"));
    Create(HKEY_CURRENT_USER, QStringLiteral("A\\Długa nazwa"));
    store.SetValue(key, u"abc", REG_BINARY, QByteArray(10, 'x'));
    RegKeyInfo info;
    ASSERT_EQ(store.QueryInfoKey(key, info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 1u);
    // Lengths of names count characters, not bytes: "Długa nazwa" is 5 + 1 + 5 = 11, though its
    // UTF-8 form in the file takes 12. The length of data further down is in bytes.
    EXPECT_EQ(info.maxSubKeyLen, 11u);
    EXPECT_EQ(info.values, 1u);
    EXPECT_EQ(info.maxValueNameLen, 3u);
    EXPECT_EQ(info.maxValueLen, 10u);
    // The time counts steps of 100 ns from 1601, so the bound is 13,000,000,000 seconds, or about
    // 412 years, after that.
    EXPECT_GT(info.lastWriteTime, 130000000000000000ull); // after 2012
}

TEST_F(RegStoreTest, EnvironmentMovesBothHives)
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The restoring lines at the end rely on that difference.
    const QByteArray oldDir = qgetenv(kRegistryDirVariable);
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv(kRegistryDirVariable, QFile::encodeName(dir_.path()));
    // Empty folders make the store consult the environment again, so this call has to follow each
    // change of a variable.
    SetRegistryFolders(QString(), QString());
    EXPECT_EQ(RegStore::Instance().HiveFileName(HKEY_CURRENT_USER), UserFile());
    EXPECT_EQ(RegStore::Instance().HiveFileName(HKEY_LOCAL_MACHINE), MachineFile());

    qunsetenv(kRegistryDirVariable);
    qputenv("XDG_CONFIG_HOME", "/nowhere/config");
    SetRegistryFolders(QString(), QString());
    EXPECT_EQ(RegStore::Instance().HiveFileName(HKEY_CURRENT_USER),
              QStringLiteral("/nowhere/config/formularze/user.reg"));
    EXPECT_EQ(RegStore::Instance().HiveFileName(HKEY_LOCAL_MACHINE), QStringLiteral("/etc/formularze/machine.reg"));
    // This root has no file of its own, which an empty name reports.
    EXPECT_TRUE(RegStore::Instance().HiveFileName(HKEY_CLASSES_ROOT).isEmpty());

    // Relative folders would follow the current folder: each is passed over.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv(kRegistryDirVariable, "reg");
    qputenv("XDG_CONFIG_HOME", "config");
    qputenv("HOME", "home");
    SetRegistryFolders(QStringLiteral("user"), QStringLiteral("machine"));
    const QString user = RegStore::Instance().HiveFileName(HKEY_CURRENT_USER);
    EXPECT_TRUE(QDir::isAbsolutePath(user)) << user.toStdString();
    // With the argument, the registry variable, XDG_CONFIG_HOME and HOME all relative, an absolute
    // home must still be found from somewhere else.
    EXPECT_TRUE(user.endsWith(QStringLiteral("/.config/formularze/user.reg"))) << user.toStdString();
    EXPECT_EQ(RegStore::Instance().HiveFileName(HKEY_LOCAL_MACHINE), QStringLiteral("/etc/formularze/machine.reg"));

    // Restored before TearDown runs, whose SetRegistryFolders call then works with the original
    // environment.
    oldDir.isNull() ? qunsetenv(kRegistryDirVariable) : qputenv(kRegistryDirVariable, oldDir);
    oldXdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldXdg);
    oldHome.isNull() ? qunsetenv("HOME") : qputenv("HOME", oldHome);
}

// Each text breaks one rule, and the message must name that line. Nine digits are too many for a
// dword. The forms with a minus sign, which in Registry Editor files delete a key or value, are
// refused because a hive only states what exists.
TEST(RegFileTest, ParseReportsTheFirstBadLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"[HKEY_CURRENT_USER\\A]\n", "line 1: the header"},
        {"Windows Registry Editor Version 5.00\n\"v\"=\"x\"\n", "line 2: a value outside any key"},
        {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n", "line 2: a key outside"},
        {"Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\A]\n", "line 2: bad key line"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\n", "line 3: unterminated"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=dword:123456789\n", "line 3: bad dword"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=hex:1,zz\n", "line 3: bad hexadecimal"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=-\n", "line 3: unknown"},
    };
    for (const auto& c : cases) {
        regfile::Key root;
        QString error;
        EXPECT_FALSE(regfile::Parse(QString::fromUtf8(c.text), u"HKEY_CURRENT_USER", root, &error)) << c.text;
        // Only the start is compared, so the rest of a message may change freely.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.text << " -> " << error.toStdString();
    }
}

// Uses names and data that clash with the syntax: quotes and backslashes at both ends, a closing
// bracket in a key name, a value without a name and one on the root itself.
TEST(RegFileTest, FormatThenParseGivesTheSameTree)
{
    regfile::Key root;
    regfile::Key& key = root.SubKey(QStringLiteral("Zażółć"));
    key.values.push_back({QStringLiteral("\\\"\\"), REG_SZ, RegStringData(u"\"\\ą\"")});
    // At about three characters a byte this would be a line of some 600, so it has to be wrapped
    // to pass the limit of 80 below.
    key.values.push_back({QString(), REG_BINARY, QByteArray(200, '\x7f')});
    key.SubKey(QStringLiteral("Dziecko]"));
    root.values.push_back({QStringLiteral("korzeń"), REG_DWORD, RegDWordData(7)});

    const QString text = regfile::Format(root, u"HKEY_CURRENT_USER");
    for (const QString& line : text.split(u'\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    regfile::Key back;
    QString error;
    ASSERT_TRUE(regfile::Parse(text, u"HKEY_CURRENT_USER", back, &error)) << error.toStdString();
    // Formatting the parsed tree again compares everything at once: order, types, names and data.
    EXPECT_EQ(regfile::Format(back, u"HKEY_CURRENT_USER"), text);
    ASSERT_NE(back.FindSubKey(u"zażółć"), nullptr);
    EXPECT_EQ(back.FindSubKey(u"zażółć")->values[0].data, RegStringData(u"\"\\ą\""));
    EXPECT_NE(back.FindSubKey(u"zażółć")->FindSubKey(u"dziecko]"), nullptr);
}

TEST(RegDataTest, StringFormsReadBack)
{
    EXPECT_EQ(RegStringData(u"ab"), QByteArray("a\0b\0\0\0", 6));
    // Reading stops at the first zero character, so the "c" after it is dropped.
    EXPECT_EQ(RegDataToString(QByteArray("a\0b\0\0\0c\0", 8)), QStringLiteral("ab"));
    // Of three bytes the first two make "a"; the odd one at the end is ignored.
    EXPECT_EQ(RegDataToString(QByteArray("a\0b", 3)), QStringLiteral("a"));
    EXPECT_EQ(RegDataToMultiString(RegMultiStringData({QStringLiteral("x"), QStringLiteral("yz")})),
              (QStringList{QStringLiteral("x"), QStringLiteral("yz")}));
    // An empty list must not come back as a list with one empty string.
    EXPECT_TRUE(RegDataToMultiString(RegMultiStringData({})).isEmpty());
}

} // namespace
