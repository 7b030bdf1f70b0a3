/*
 * Tests the registry class on hive files: which hive a read, write, deletion or listing goes to,
 * how typed values are stored, and how refused machine-hive changes are reported. The text of
 * UseHKLM entries in the machine hive, found for a value, its key or a parent key, gives a mode,
 * and that mode selects the hive. The rules are cached across registry objects, so a test that
 * changes them after a lookup must reset the cache. Raw reads through RegStore bypass the rule and
 * show where data really landed. Reports gather in one list, and a timer in the event loop shows
 * them.
 */
#include "core/registry/registry.h"
#include "registry_fixture.h"

#include "platform/os/regstore.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QtEndian>
#include <bit>
#include <gtest/gtest.h>

using namespace core;
using platform::Currency;
using platform::TStringList;
using testsupport::MessageOf;

namespace {

// The leading backslash makes the path absolute; without it OpenKey would resolve the path against
// the current key.
const QString kParams = QStringLiteral("\\Software\\ZUVKO\\FENDOZUV32Params");

QStringList ToList(const TStringList& list)
{
    return list.ToStringArray();
}

class RegistryTest : public testsupport::RegistryFixture
{
protected:
    // The value read through a fresh registry object, or "(no key)" when the key does
    // not open.
    static QString ReadThroughRule(const QString& path, const QString& name)
    {
        // A new object for each read, so that no current key or access mode is carried over from
        // an earlier one.
        TRegistry reg;
        // The value name goes into the open as well, because a rule for that single value may
        // select another hive than the rule of its key.
        if (!reg.OpenKeyReadOnly(path, name))
            return QStringLiteral("(no key)");
        return reg.ReadString(name);
    }

    // RegStore takes paths without the leading backslash. The first character is dropped
    // unchecked, so the path passed in must be absolute.
    static QString StorePathOf(const QString& path) { return path.mid(1); }

    // The raw value in a hive, bypassing the rule.
    static QByteArray RawValue(platform::HKEY root, const QString& path, const QString& name, uint32_t* type = nullptr)
    {
        platform::RegKey key;
        QByteArray data;
        // If the key does not open, the result is an empty array and *type keeps the caller's
        // value, so a missing key looks the same as empty data.
        if (platform::RegStore::Instance().OpenKey(root, path, platform::KEY_READ, key) == 0)
            platform::RegStore::Instance().QueryValue(key, name, type, &data);
        return data;
    }
};

// ---------------------------------------------------------------------------
// The hive rule: machine-hive set-ups and where each read comes from

struct RuleCase
{
    // Appears in the failure output through SCOPED_TRACE, as all rows run in one test.
    const char* title;
    // Sections only, since WriteHive adds the header line.
    const char* machine; // sections of the machine hive
    const char* path;
    const char* name;
    // In the table, rule text "0" goes with mode 1, "1" with 2, "2" with 3 and "12" with 5. Mode 4
    // appears when a sibling "12" leads to a default key whose own rule is "1". Mode 0 stands for
    // no rule and also for a number such as "7".
    int mode; // of the key and the value name
    // An empty string means that the key opened but has no such value; "(no key)" means that the
    // open itself failed.
    const char* expected; // what the read gives: "cu" the user's hive, "lm" the
                          // machine's, "def" a "/default" key's
};

// The user's hive holds "cu" everywhere; the machine hive "lm", its "/default" keys "def".
constexpr char kUserHive[] = R"([HKEY_CURRENT_USER\Software\ZUVKO\FENDOZUV32Params]
"X"="cu"
"Y"="cu"

[HKEY_CURRENT_USER\Software\ZUVKO\FENDOZUV32Params/default]
"X"="cu"
"OnlyDef"="cu"
)";

// The nearest usable rule decides: "abc" is not a number, so the search goes on to the parent's
// "2" and gives "lm", while "7" is a number, ends the search with mode 0 and gives "cu". A rule on
// the value comes before one on its key. With "12", the default key stands in for a missing key,
// not for a missing value: in the row for Z the key exists, so the result is "" although the
// default key holds "def".
const RuleCase kRuleCases[] = {
    {"no rule: the user's value", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"X"="lm"
"OnlyLM"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 0, "cu"},
    {"no rule: no fallback", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"OnlyLM"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "OnlyLM", 0, ""},
    {"0: user only", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="0"
"OnlyLM"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "OnlyLM", 1, ""},
    {"1: the user's value first", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="1"
"X"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 2, "cu"},
    {"1: the machine's value as fallback", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="1"
"OnlyLM"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "OnlyLM", 2, "lm"},
    {"2: the machine's value", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="2"
"X"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 3, "lm"},
    {"2: never the user's value", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="2"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "Y", 3, ""},
    {"2 on the parent", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO]
"UseHKLM"="2"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"X"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 3, "lm"},
    {"1 two levels up", R"([HKEY_LOCAL_MACHINE\Software]
"UseHKLM"="1"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"OnlyLM"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "OnlyLM", 2, "lm"},
    {"value rule: its value", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"X/UseHKLM"="2"
"X"="lm"
"Y"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 3, "lm"},
    {"value rule: not the others", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"X/UseHKLM"="2"
"X"="lm"
"Y"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "Y", 0, "cu"},
    {"value rule before the key's", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="2"
"Y/UseHKLM"="0"
"Y"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "Y", 1, "cu"},
    {"not a number: the parent decides", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO]
"UseHKLM"="2"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="abc"
"X"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 3, "lm"},
    {"another number: user only", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO]
"UseHKLM"="2"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="7"
"X"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 0, "cu"},
    {"sibling key rule for a missing key", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/UseHKLM]
@="2"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 3, "(no key)"},
    {"sibling 12, default key with 2: the default key", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/UseHKLM]
@="12"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/default]
"UseHKLM"="2"
"X"="def"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 5, "def"},
    {"sibling 12, default key with 1: the user's value first",
     R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/UseHKLM]
@="12"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/default]
"UseHKLM"="1"
"X"="def"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 4, "cu"},
    {"sibling 12, default key with 1: then the default key",
     R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/UseHKLM]
@="12"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/default]
"UseHKLM"="1"
"Z"="def"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "Z", 4, "def"},
    {"12 on the parent: the missing key's default key", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO]
"UseHKLM"="12"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/default]
"X"="def"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 5, "def"},
    {"12 on the parent: neither key nor default key", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO]
"UseHKLM"="12"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 5, "(no key)"},
    {"12 on an existing key: its value", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="12"
"X"="lm"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/default]
"X"="def"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 5, "lm"},
    {"12 on an existing key: no default key for a missing value",
     R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"UseHKLM"="12"

[HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params/default]
"Z"="def"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "Z", 5, ""},
    {"value rule of 12", R"([HKEY_LOCAL_MACHINE\Software\ZUVKO\FENDOZUV32Params]
"X/UseHKLM"="12"
"X"="lm"
)",
     "\\Software\\ZUVKO\\FENDOZUV32Params", "X", 5, "lm"},
};

TEST_F(RegistryTest, HiveRuleDecidesWhereReadsComeFrom)
{
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.title);
        // The rows share the same path but set different rules, so without this a row would get
        // the mode cached by the one before.
        ResetHiveRuleCache();
        // The same user hive for each row; X and Y exist there, so "cu" tells that the user's
        // value was taken.
        WriteUser(QString::fromUtf8(kUserHive));
        WriteMachine(QString::fromUtf8(c.machine));
        const QString path = QString::fromUtf8(c.path);
        const QString name = QString::fromUtf8(c.name);
        // Three separate objects are used in each round, so a cached mode has to live outside the
        // objects.
        EXPECT_EQ(TRegistry().GetHiveMode(path, name), c.mode);
        EXPECT_EQ(ReadThroughRule(path, name), QString::fromUtf8(c.expected));
        EXPECT_EQ(TRegistry().GetHiveMode(path, name), c.mode); // now from the cache
    }
}

TEST_F(RegistryTest, WithoutTheRuleOnlyTheUsersHiveCounts)
{
    WriteUser(QString::fromUtf8(kUserHive));
    // With the rule in force, mode 3 would send the read to the machine hive, where this key does
    // not exist and the open would fail.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software]\n\"UseHKLM\"=\"2\"\n"));
    TRegistry reg;
    // Set before the open, because the open already consults the rule.
    reg.SetUseLocalMachine(false);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kParams));
    EXPECT_EQ(reg.ReadString(QStringLiteral("X")), QStringLiteral("cu"));
}

TEST_F(RegistryTest, RuleValueThatIsNotAStringRaises)
{
    // A rule has to be a string. The dword 2 is neither taken as "2" nor skipped like the text
    // "abc"; it raises.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software]\n\"UseHKLM\"=dword:00000002\n"));
    TRegistry reg;
    // The exception comes from the open itself, before a value is read.
    EXPECT_EQ(MessageOf<ERegistryException>([&] { reg.OpenKeyReadOnly(QStringLiteral("\\Software")); }),
              QStringLiteral("Invalid data type for 'UseHKLM'"));
}

// A key named "A_B" and the value "B" of key "A" must not share a cached rule.
TEST_F(RegistryTest, RuleOfKeyWithUnderscoreDoesNotLeakToValueOfShorterKey)
{
    // Path and value name joined by an underscore would give \Soft\A_B for both lookups, although
    // only the key A_B has a rule.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Soft\\A_B]\n\"UseHKLM\"=\"2\"\n\n"
                                "[HKEY_LOCAL_MACHINE\\Soft\\A]\n\"B\"=\"lm\"\n"));
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Soft\\A]\n\"B\"=\"cu\"\n\n"
                             "[HKEY_CURRENT_USER\\Soft\\A_B]\n"));
    // Runs first, so that the rule "2" of A_B is in the cache when value B of key A is looked up.
    EXPECT_EQ(ReadThroughRule(QStringLiteral("\\Soft\\A_B"), QString()), QString());
    // A leaked rule would show here as "lm".
    EXPECT_EQ(ReadThroughRule(QStringLiteral("\\Soft\\A"), QStringLiteral("B")), QStringLiteral("cu"));
}

TEST_F(RegistryTest, CachedValueRuleStaysWithItsValue)
{
    // Only B has a rule. C exists in both hives, and CuOnly marks the user's listing.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Soft\\A]\n\"B/UseHKLM\"=\"2\"\n\"B\"=\"lm\"\n\"C\"=\"lm\"\n"));
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Soft\\A]\n\"B\"=\"cu\"\n\"C\"=\"cu\"\n\"CuOnly\"=\"cu\"\n"));
    for (int round = 0; round < 2; ++round) { // the second round answers from the cache
        EXPECT_EQ(ReadThroughRule(QStringLiteral("\\Soft\\A"), QStringLiteral("B")), QStringLiteral("lm"));
        EXPECT_EQ(ReadThroughRule(QStringLiteral("\\Soft\\A"), QStringLiteral("C")), QStringLiteral("cu"));
        // The key as a whole stays the user's.
        TRegistry reg;
        // Opened without a value name, so the rule of B has no say and the names come from the
        // user's hive, CuOnly among them.
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Soft\\A")));
        TStringList names;
        reg.GetValueNames(names);
        EXPECT_EQ(ToList(names), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("CuOnly")}));
    }
}

TEST_F(RegistryTest, RuleIsReadOncePerRun)
{
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Soft]\n\"UseHKLM\"=\"2\"\n\"X\"=\"lm\"\n"));
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Soft]\n\"X\"=\"cu\"\n"));
    EXPECT_EQ(ReadThroughRule(QStringLiteral("\\Soft"), QStringLiteral("X")), QStringLiteral("lm"));
    // The rule changes from "2" to "0" in the file, while X stays in the machine hive, so the next
    // read can still find it there.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Soft]\n\"UseHKLM\"=\"0\"\n\"X\"=\"lm\"\n"));
    // Still "lm", because the mode was cached by the first read and the changed rule is not looked
    // at.
    EXPECT_EQ(ReadThroughRule(QStringLiteral("\\Soft"), QStringLiteral("X")), QStringLiteral("lm"));
    ResetHiveRuleCache();
    // After the reset the new rule "0" is read, and the user's value counts.
    EXPECT_EQ(ReadThroughRule(QStringLiteral("\\Soft"), QStringLiteral("X")), QStringLiteral("cu"));
}

// One layout of both hives and whether \R\K exists in it. An empty text gives a hive file with
// only its header.
struct ExistsCase
{
    const char* title;
    const char* machine;
    const char* user;
    bool expected;
};

TEST_F(RegistryTest, KeyExistsLooksWhereTheModeSays)
{
    // Existence is stricter than reading: under "1" a read takes the user's value first, but a key
    // found only in the user's hive does not count as existing. It does count in the last case,
    // where a sibling "12" leads to a default key with rule "1". Most rules here stand on \R and
    // reach \R\K as its parent's rule.
    const ExistsCase cases[] = {
        {"no rule: user's key", "", "[HKEY_CURRENT_USER\\R\\K]\n", true},
        {"no rule: machine's key only", "[HKEY_LOCAL_MACHINE\\R\\K]\n", "", false},
        {"1: machine only", "[HKEY_LOCAL_MACHINE\\R]\n\"UseHKLM\"=\"1\"\n[HKEY_LOCAL_MACHINE\\R\\K]\n", "", true},
        {"1: not the user's", "[HKEY_LOCAL_MACHINE\\R]\n\"UseHKLM\"=\"1\"\n", "[HKEY_CURRENT_USER\\R\\K]\n", false},
        {"2: machine", "[HKEY_LOCAL_MACHINE\\R]\n\"UseHKLM\"=\"2\"\n[HKEY_LOCAL_MACHINE\\R\\K]\n", "", true},
        {"12: the default key", "[HKEY_LOCAL_MACHINE\\R]\n\"UseHKLM\"=\"12\"\n[HKEY_LOCAL_MACHINE\\R\\K/default]\n", "",
         true},
        {"12: neither", "[HKEY_LOCAL_MACHINE\\R]\n\"UseHKLM\"=\"12\"\n", "[HKEY_CURRENT_USER\\R\\K]\n", false},
        {"sibling 12, default 1: the user's",
         "[HKEY_LOCAL_MACHINE\\R\\K/UseHKLM]\n@=\"12\"\n"
         "[HKEY_LOCAL_MACHINE\\R\\K/default]\n\"UseHKLM\"=\"1\"\n",
         "[HKEY_CURRENT_USER\\R\\K]\n", true},
    };
    for (const ExistsCase& c : cases) {
        SCOPED_TRACE(c.title);
        // All cases ask about \R\K, so a mode left from the case before would answer for this one.
        ResetHiveRuleCache();
        WriteMachine(QString::fromUtf8(c.machine));
        WriteUser(QString::fromUtf8(c.user));
        TRegistry reg;
        EXPECT_EQ(reg.KeyExists(QStringLiteral("\\R\\K")), c.expected);
    }
}

TEST_F(RegistryTest, OpenKeyForMachineKeyCreatesNothingForTheUser)
{
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\ZUVKO]\n\"UseHKLM\"=\"2\"\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\ZUVKO\\FENDOZUV32Params]\n\"X\"=\"lm\"\n"));
    TRegistry reg;
    // Creation is asked for, but the rule on ZUVKO sends the key to the machine hive, so no user
    // key may come into being.
    ASSERT_TRUE(reg.OpenKey(kParams, true));
    // The open succeeds without a user key behind it, so code that uses Key directly must check it
    // first, even after OpenKey gave true.
    EXPECT_FALSE(reg.CurrentKey().Key.has_value());
    EXPECT_EQ(reg.ReadString(QStringLiteral("X")), QStringLiteral("lm"));
    // Not even an empty user hive file was written.
    EXPECT_FALSE(QFile::exists(UserFile()));
}

TEST_F(RegistryTest, ReadOnlyOpenFallsBackToTheMachineKey)
{
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\R]\n\"UseHKLM\"=\"1\"\n"
                                "[HKEY_LOCAL_MACHINE\\R\\K]\n\"X\"=\"lm\"\n"));
    TRegistry reg;
    // Under "1" a plain open wants the user's key and fails without it; the fallback to the
    // machine hive belongs to the read-only open.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\R\\K"), false));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\R\\K")));
    ASSERT_TRUE(reg.CurrentKey().Key.has_value());
    // Here the handle is a real one on the machine hive, while FPath stays the path that was asked
    // for.
    EXPECT_EQ(reg.CurrentKey().Key->root, platform::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.CurrentKey().FPath, QStringLiteral("\\R\\K"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("X")), QStringLiteral("lm"));
}

// ---------------------------------------------------------------------------
// Writes and deletions under the machine hive

class MachineWriteTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it points the registry at the temporary folder, where the
        // hive is written next, and empties the rule cache.
        RegistryTest::SetUp();
        WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\ZUVKO]\n\"UseHKLM\"=\"2\"\n\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\ZUVKO\\FENDOZUV32Params]\n"
                                    "\"X\"=\"same\"\n\"N\"=dword:00000005\n"));
    }

    // Builds the exact report expected for a refused write. Error 5 is access denied, and the key
    // path appears without its leading backslash.
    static QString WriteRefused(const QString& name)
    {
        return QStringLiteral("Wystąpił błąd nr.\"5\" zapisu w kluczu \"Software\\ZUVKO\\FENDOZUV32Params\" "
                              "wartości \"%1\". Prawdopodobnie użytkownik nie ma uprawnień do "
                              "zapisywania danych w tej lokalizacji rejestru HKEY_LOCAL_MACHINE.")
            .arg(name);
    }
};

TEST_F(MachineWriteTest, SameDataIsNotWrittenAgain)
{
    // With the hive read-only, any write really attempted would fail and leave a report, so
    // silence proves that none was tried.
    MakeMachineReadOnly();
    const QByteArray before = ReadFile(MachineFile());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParams, true));
    reg.WriteString(QStringLiteral("X"), QStringLiteral("same"));
    // Still 0 after a write under a read-only hive, as equal data is dropped before the store is
    // asked.
    EXPECT_EQ(reg.LastError(), 0);
    reg.WriteInteger(QStringLiteral("N"), 5);
    // A missing value reads as "" or 0, so writing just that would change nothing a reader sees.
    // It is skipped, as are the zero and the false below.
    reg.WriteString(QStringLiteral("Missing"), QString()); // empty and not there
    reg.WriteInteger(QStringLiteral("Zero"), 0); // all zero and not there
    reg.WriteBool(QStringLiteral("Off"), false);
    RunEventLoop();
    EXPECT_TRUE(ui_.Boxes.isEmpty());
    EXPECT_EQ(ReadFile(MachineFile()), before);
    EXPECT_FALSE(QFile::exists(UserFile()));
}

TEST_F(MachineWriteTest, RefusedWritesAreReportedInOneBox)
{
    MakeMachineReadOnly();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParams, true));
    // Differs from the stored "same", so the write is attempted and refused.
    reg.WriteString(QStringLiteral("X"), QStringLiteral("other"));
    EXPECT_EQ(reg.LastError(), platform::ERROR_ACCESS_DENIED);
    // Gives the same text as the report before, which must not appear twice in the box.
    reg.WriteString(QStringLiteral("X"), QStringLiteral("other")); // the same report again
    RunEventLoop();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Text, WriteRefused(QStringLiteral("X")));
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("UWAGA! Ważna Informacja."));
    EXPECT_EQ(ui_.Boxes[0].Flags,
              platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_TASKMODAL | platform::MB_TOPMOST);

    // The list keeps what it has already shown, so the second box repeats the report for X and
    // adds the one for Y, with an empty line between them.
    reg.WriteString(QStringLiteral("Y"), QStringLiteral("v"));
    RunEventLoop();
    ASSERT_EQ(ui_.Boxes.size(), 2);
    EXPECT_EQ(ui_.Boxes[1].Text,
              WriteRefused(QStringLiteral("X")) + QStringLiteral("\n\n") + WriteRefused(QStringLiteral("Y")));
    // A refused machine write does not fall back to the user's hive.
    EXPECT_FALSE(QFile::exists(UserFile()));
}

TEST_F(MachineWriteTest, WritableMachineHiveTakesTheWrite)
{
    // The hive file stays writable here, so the same calls that were refused above go through.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParams, true));
    reg.WriteString(QStringLiteral("X"), QStringLiteral("other"));
    reg.WriteInteger(QStringLiteral("New"), 7);
    EXPECT_EQ(reg.LastError(), 0);
    RunEventLoop();
    EXPECT_TRUE(ui_.Boxes.isEmpty());
    const QString path = StorePathOf(kParams);
    // Read raw from the machine hive, so the rule cannot hide that the value went somewhere else.
    EXPECT_EQ(platform::RegDataToString(RawValue(platform::HKEY_LOCAL_MACHINE, path, QStringLiteral("X"))),
              QStringLiteral("other"));
    // The new value is compared in its stored form, as dword data.
    EXPECT_EQ(RawValue(platform::HKEY_LOCAL_MACHINE, path, QStringLiteral("New")), platform::RegDWordData(7));
    EXPECT_FALSE(QFile::exists(UserFile()));
}

TEST_F(MachineWriteTest, DefaultKeyValueIsNotCopiedIntoTheKey)
{
    // Replaces the hive from SetUp before any rule was looked up, so no cache reset is needed. The
    // key itself is missing and only its default key exists.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\ZUVKO]\n\"UseHKLM\"=\"12\"\n\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\ZUVKO\\FENDOZUV32Params/default]\n"
                                "\"X\"=\"def\"\n"));
    const QByteArray before = ReadFile(MachineFile());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParams, true));
    EXPECT_EQ(reg.ReadString(QStringLiteral("X")), QStringLiteral("def"));
    // Equals what the default key supplies, so it is not stored; a copy in the key would hide
    // later changes of the default.
    reg.WriteString(QStringLiteral("X"), QStringLiteral("def"));
    EXPECT_EQ(ReadFile(MachineFile()), before);
    // Differs from the default, so now the key is created in the machine hive and holds a value of
    // its own.
    reg.WriteString(QStringLiteral("X"), QStringLiteral("mine"));
    EXPECT_EQ(
        platform::RegDataToString(RawValue(platform::HKEY_LOCAL_MACHINE, StorePathOf(kParams), QStringLiteral("X"))),
        QStringLiteral("mine"));
}

TEST_F(MachineWriteTest, DeletionsGoToTheMachineHive)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParams, true));
    // Deleting a value that is not there counts as done, whereas deleting a missing key, further
    // down, gives false.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Missing")));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("X")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("X")));
    // The key is deleted while it is the object's current key, by its absolute path.
    EXPECT_TRUE(reg.DeleteKey(kParams));
    EXPECT_FALSE(reg.KeyExists(kParams));
    EXPECT_FALSE(reg.DeleteKey(kParams));
    RunEventLoop();
    // The second DeleteKey gave false because the key was gone; that is not a refusal, so nothing
    // is reported.
    EXPECT_TRUE(ui_.Boxes.isEmpty());
}

TEST_F(MachineWriteTest, RefusedDeletionsAreReported)
{
    MakeMachineReadOnly();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kParams, true));
    // Each refused deletion gives false to the caller in addition to its report.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("X")));
    EXPECT_FALSE(reg.DeleteKey(kParams));
    RunEventLoop();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    // Both refusals happen before the event loop runs, so they share one box, in the order of the
    // calls.
    EXPECT_EQ(ui_.Boxes[0].Text,
              QStringLiteral("Wystąpił błąd nr \"5\" usuwania wartości \"X\" w gałęzi "
                             "\"Software\\ZUVKO\\FENDOZUV32Params\" rejestru \"HKEY_LOCAL_MACHINE\". "
                             "Prawdopodobnie użytkownik nie ma uprawnień do modyfikacji danych w tej "
                             "lokalizacji\n\n"
                             "Wystąpił błąd nr \"5\" usuwania klucza \"Software\\ZUVKO\\FENDOZUV32Params\" "
                             "rejestru \"HKEY_LOCAL_MACHINE\". Prawdopodobnie użytkownik nie ma uprawnień do "
                             "modyfikacji danych w tej lokalizacji"));
    // The value is still there, so the refused calls left the hive as it was.
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("X")));
}

// ---------------------------------------------------------------------------
// The report list

TEST_F(RegistryTest, ReportListDropsRepeatsAndLockedReports)
{
    ReportRegistryError(QStringLiteral("Pierwszy"));
    // Differs from the first report only in case, which is enough to count as a repeat.
    ReportRegistryError(QStringLiteral("PIERWSZY"));
    LockRaportList();
    // A report made under the lock is dropped, not kept for later: the count below is 2.
    ReportRegistryError(QStringLiteral("Podczas blokady"));
    UnlockRaportList();
    UnlockRaportList(); // never below zero
    // A balanced pair after the surplus unlock: the lock count must still come out even, or
    // "Drugi" would be lost.
    LockRaportList();
    UnlockRaportList();
    ReportRegistryError(QStringLiteral("Drugi"));
    // The list is there once something was reported. This is an ASSERT because the next line
    // dereferences the pointer.
    ASSERT_NE(RaportList(), nullptr);
    EXPECT_EQ(RaportList()->Count(), 2);
    EXPECT_TRUE(ui_.Boxes.isEmpty()); // only the event loop shows it
    RunEventLoop();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Text, QStringLiteral("Pierwszy\n\nDrugi"));
    // Runs for three times the report delay, long enough for a repeating timer to fire again.
    RunEventLoop();
    EXPECT_EQ(ui_.Boxes.size(), 1); // the timer stopped
}

TEST_F(RegistryTest, ReportWaitingAtShutDownIsShown)
{
    ReportRegistryError(QStringLiteral("Ostatni"));
    // Shows the waiting report at once, without the event loop, so nothing is lost when the
    // program ends before the timer fires.
    FreeRaportList();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Text, QStringLiteral("Ostatni"));
    // The list is gone now, and TearDown calls FreeRaportList once more, so that call has to cope
    // with a missing list.
    EXPECT_EQ(RaportList(), nullptr);
}

// ---------------------------------------------------------------------------
// Typed values

TEST_F(RegistryTest, TypedValuesRoundTrip)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Test"), true));
    reg.WriteString(QStringLiteral("S"), QStringLiteral("Zażółć gęślą jaźń"));
    reg.WriteExpandString(QStringLiteral("E"), QStringLiteral("%HOME%"));
    reg.WriteInteger(QStringLiteral("I"), -7);
    reg.WriteBool(QStringLiteral("B"), true);
    // This number has no exact binary form, so equality after the round trip needs all 64 bits
    // kept.
    reg.WriteFloat(QStringLiteral("F"), -0.1);
    // A negative raw value beyond 32 bits shows that neither the sign nor the upper half is lost.
    reg.WriteCurrency(QStringLiteral("C"), Currency::FromRaw(-1234567891234LL));
    reg.WriteDateTime(QStringLiteral("D"), 45000.75);
    reg.WriteDate(QStringLiteral("D2"), 45000.0);
    reg.WriteTime(QStringLiteral("T"), 0.5);
    // The zero byte would end a C string early and 0xff is negative as a signed char; both must
    // come back unchanged.
    const char bytes[] = {1, 0, char(0xff)};
    reg.WriteBinaryData(QStringLiteral("Bin"), bytes, 3);
    EXPECT_EQ(reg.LastError(), 0);

    platform::SetRegistryFolders(dir_.path(), dir_.path()); // read the file again
    // A second object, so that nothing the first one holds can answer the reads.
    TRegistry back;
    ASSERT_TRUE(back.OpenKeyReadOnly(QStringLiteral("\\Software\\Test")));
    EXPECT_EQ(back.ReadString(QStringLiteral("S")), QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_EQ(back.GetDataType(QStringLiteral("E")), rdExpandString);
    // The text comes back as written; reading does not expand the variable.
    EXPECT_EQ(back.ReadString(QStringLiteral("E")), QStringLiteral("%HOME%"));
    EXPECT_EQ(back.ReadInteger(QStringLiteral("I")), -7);
    EXPECT_TRUE(back.ReadBool(QStringLiteral("B")));
    EXPECT_EQ(back.ReadFloat(QStringLiteral("F")), -0.1);
    EXPECT_EQ(back.ReadCurrency(QStringLiteral("C")), Currency::FromRaw(-1234567891234LL));
    EXPECT_EQ(back.ReadDateTime(QStringLiteral("D")), 45000.75);
    EXPECT_EQ(back.ReadDate(QStringLiteral("D2")), 45000.0);
    EXPECT_EQ(back.ReadTime(QStringLiteral("T")), 0.5);
    char read[3] = {};
    EXPECT_EQ(back.ReadBinaryData(QStringLiteral("Bin"), read, 3), 3);
    EXPECT_EQ(QByteArray(read, 3), QByteArray(bytes, 3));

    // Floats, dates and currency are 8 binary bytes: the double, the scaled integer.
    const QString path = QStringLiteral("Software\\Test");
    // Filled in by RawValue and checked right after, because the double must be stored as binary
    // data.
    uint32_t type = 0;
    const QByteArray f = RawValue(platform::HKEY_CURRENT_USER, path, QStringLiteral("F"), &type);
    EXPECT_EQ(type, platform::REG_BINARY);
    EXPECT_EQ(f, platform::RegQWordData(std::bit_cast<uint64_t>(-0.1)));
    // The cast keeps the bit pattern of the negative integer, which is what the eight stored bytes
    // hold.
    EXPECT_EQ(RawValue(platform::HKEY_CURRENT_USER, path, QStringLiteral("C")),
              platform::RegQWordData(uint64_t(-1234567891234LL)));
    EXPECT_EQ(RawValue(platform::HKEY_CURRENT_USER, path, QStringLiteral("S")),
              platform::RegStringData(u"Zażółć gęślą jaźń"));
    EXPECT_EQ(back.GetDataSize(QStringLiteral("D")), 8);
    // A missing value gives -1, which keeps it apart from a value with no data.
    EXPECT_EQ(back.GetDataSize(QStringLiteral("Missing")), -1);
    EXPECT_EQ(back.GetDataType(QStringLiteral("Missing")), rdUnknown);
}

// A read that must raise and the exact text it raises. The registry object is passed in, so the
// cases share one open key.
struct ReadErrorCase
{
    const char* title;
    std::function<void(TRegistry&)> read;
    const char* message;
};

TEST_F(RegistryTest, ReadsOfTheWrongKindRaiseOrGiveZero)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\T"), true));
    reg.WriteString(QStringLiteral("S"), QStringLiteral("12"));
    reg.WriteInteger(QStringLiteral("I"), 12);
    // Four and nine bytes lie on either side of the eight a float takes. The short value gives
    // "Invalid data type", the long one "Failed to get data".
    reg.WriteBinaryData(QStringLiteral("B4"), "abcd", 4);
    reg.WriteBinaryData(QStringLiteral("B9"), "abcdefghi", 9);

    const ReadErrorCase cases[] = {
        {"float of nothing", [](TRegistry& r) { r.ReadFloat(QStringLiteral("M")); }, "Failed to get data for 'M'"},
        {"float of 4 bytes", [](TRegistry& r) { r.ReadFloat(QStringLiteral("B4")); }, "Invalid data type for 'B4'"},
        {"float of 9 bytes", [](TRegistry& r) { r.ReadDate(QStringLiteral("B9")); }, "Failed to get data for 'B9'"},
        {"currency of a string", [](TRegistry& r) { r.ReadCurrency(QStringLiteral("S")); },
         "Invalid data type for 'S'"},
        {"string of a number", [](TRegistry& r) { r.ReadString(QStringLiteral("I")); }, "Invalid data type for 'I'"},
        {"binary into a small buffer",
         [](TRegistry& r) {
             // One byte short of the nine stored, so the read has to raise instead of giving a
             // part of the data.
             char b[8];
             r.ReadBinaryData(QStringLiteral("B9"), b, 8);
         },
         "Invalid data type for 'B9'"},
        {"binary of a string",
         [](TRegistry& r) {
             // Large enough for the stored string, so only its kind can be the reason for the
             // error.
             char b[16];
             r.ReadBinaryData(QStringLiteral("S"), b, 16);
         },
         "Invalid data type for 'S'"},
    };
    for (const ReadErrorCase& c : cases) {
        SCOPED_TRACE(c.title);
        // An exception leaves the object usable, since the following cases and the reads after the
        // loop go through it as well.
        EXPECT_EQ(MessageOf<ERegistryException>([&] { c.read(reg); }), QString::fromUtf8(c.message));
    }
    // Integer and boolean reads do not raise: the string "12" is not converted and gives 0, and so
    // does a missing value.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("S")), 0);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("M")), 0);
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("B4")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("M")), QString());
    char b[4];
    // A missing value gives 0 bytes, while one of the wrong kind raises.
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("M"), b, 4), 0);
}

TEST_F(RegistryTest, DataAsStringForms)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\T"), true));
    reg.WriteInteger(QStringLiteral("N"), 255);
    // The same bits have two forms: FFFFFFFF with the prefix and the signed -1 without it.
    reg.WriteInteger(QStringLiteral("Neg"), -1);
    reg.WriteBinaryData(QStringLiteral("Bin"), "\x01\xab", 2);
    reg.WriteBinaryData(QStringLiteral("Empty"), "", 0);
    reg.WriteString(QStringLiteral("S"), QStringLiteral("tekst"));
    platform::RegKey key;
    // Goes to the store directly, because these two values cannot be made with the typed writes
    // used above: a dword of only two bytes and a 64-bit number.
    platform::RegStore::Instance().OpenKey(platform::HKEY_CURRENT_USER, u"T", platform::KEY_ALL_ACCESS, key);
    platform::RegStore::Instance().SetValue(key, u"Short", platform::REG_DWORD, QByteArray("\x01\x02", 2));
    platform::RegStore::Instance().SetValue(key, u"Q", platform::REG_QWORD, platform::RegQWordData(1));

    // The prefix flag also selects the base of integers: 255 gives dword:000000FF with it and 255
    // without. The 64-bit 1 is listed as bytes, lowest first, so 01 leads. Empty binary data has
    // no "hex:" in front, and the two-byte dword gives an empty text instead of an error.
    const struct
    {
        const char* name;
        bool prefix;
        const char* expected;
    } cases[] = {
        {"N", true, "dword:000000FF"},
        {"N", false, "255"},
        {"Neg", true, "dword:FFFFFFFF"},
        {"Neg", false, "-1"},
        {"Bin", true, "hex:01,AB"},
        {"Bin", false, "01,AB"},
        {"Q", true, "hex:01,00,00,00,00,00,00,00"},
        {"Empty", true, ""},
        {"S", true, "tekst"},
        {"Short", false, ""},
        {"Missing", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reg.GetDataAsString(QString::fromUtf8(c.name), c.prefix), QString::fromUtf8(c.expected))
            << c.name << " " << c.prefix;

    TStringList lines;
    // Entries come in the order they were written. One without printable data still gets a line,
    // as in "Short=".
    reg.GetValueNamesAndValues(lines, true);
    EXPECT_EQ(ToList(lines),
              (QStringList{"N=dword:000000FF", "Neg=dword:FFFFFFFF", "Bin=hex:01,AB", "Empty=", "S=tekst",
                           "Short=", "Q=hex:01,00,00,00,00,00,00,00"}));
}

// ---------------------------------------------------------------------------
// Listings

TEST_F(RegistryTest, ListingsHideTheRuleEntries)
{
    // Rule entries are recognised regardless of case, so Zwykła/useHKLM is hidden, but the name
    // has to match in full: usehklm2 stays visible. The same goes for the keys Sub/UseHKLM and
    // UseHKLM.
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\K]\n\"UseHKLM\"=\"0\"\n\"Zwykła\"=\"1\"\n"
                             "\"Zwykła/useHKLM\"=\"0\"\n\"usehklm2\"=\"x\"\n\n"
                             "[HKEY_CURRENT_USER\\K\\Sub]\n\n[HKEY_CURRENT_USER\\K\\Sub/UseHKLM]\n\n"
                             "[HKEY_CURRENT_USER\\K\\UseHKLM]\n"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\K")));
    TStringList names;
    reg.GetValueNames(names);
    EXPECT_EQ(ToList(names), (QStringList{QStringLiteral("Zwykła"), QStringLiteral("usehklm2")}));
    reg.GetKeyNames(names);
    EXPECT_EQ(ToList(names), QStringList{QStringLiteral("Sub")});
    // Gives the same list as GetKeyNames, so both have to apply the filter.
    reg.GetSubKeyNames(names);
    EXPECT_EQ(ToList(names), QStringList{QStringLiteral("Sub")});
    reg.GetValueNamesAndValues(names);
    EXPECT_EQ(ToList(names), (QStringList{QStringLiteral("Zwykła=1"), QStringLiteral("usehklm2=x")}));
}

TEST_F(RegistryTest, ListingsOfAMachineKeyComeFromTheMachineHive)
{
    // The machine hive has a value and a subkey of its own and the user's hive has others, so a
    // mixed listing would show at once.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\K]\n\"UseHKLM\"=\"2\"\n\"A/UseHKLM\"=\"2\"\n\"A\"=\"lm\"\n\n"
                                "[HKEY_LOCAL_MACHINE\\K\\LmSub]\n"));
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\K]\n\"Cu\"=\"cu\"\n\n[HKEY_CURRENT_USER\\K\\CuSub]\n"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\K")));
    TStringList names;
    reg.GetValueNames(names);
    // The two rule entries are hidden, and Cu from the user's hive is not merged in.
    EXPECT_EQ(ToList(names), QStringList{QStringLiteral("A")});
    reg.GetKeyNames(names);
    EXPECT_EQ(ToList(names), QStringList{QStringLiteral("LmSub")});
    TRegKeyInfo info;
    ASSERT_TRUE(reg.GetKeyInfo(info));
    EXPECT_EQ(info.NumSubKeys, 1u);
    // The counts are the raw ones: UseHKLM, A/UseHKLM and A make 3, although the listing has a
    // single name. Don't use them as the length of a listing.
    EXPECT_EQ(info.NumValues, 3u);
}

// ---------------------------------------------------------------------------
// The plain registry on the user's hive

TEST_F(RegistryTest, PathsAreRelativeUnlessTheyStartWithBackslash)
{
    TRegistry reg;
    // No key is open yet, so the relative path starts at the root.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), true));
    // Now resolved against \Software, the key opened just before.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Firma\\Program"), true));
    EXPECT_EQ(reg.CurrentKey().FPath, QStringLiteral("\\Software\\Firma\\Program"));
    // The leading backslash starts again from the root, and the trailing one is dropped from the
    // stored path.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Inny\\"), true));
    EXPECT_EQ(reg.CurrentKey().FPath, QStringLiteral("\\Inny"));
    // Key names match regardless of case.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\software\\FIRMA")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Firma"))); // relative to \Inny
}

TEST_F(RegistryTest, FailedOpenKeepsTheCurrentKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A"), true));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Missing"), false));
    // A failed open is told by its result and LastError, without an exception.
    EXPECT_EQ(reg.LastError(), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(reg.LastErrorMsg().isEmpty());
    // The object still works on \A, so a caller that ignores the false result goes on reading and
    // writing there.
    EXPECT_EQ(reg.CurrentKey().FPath, QStringLiteral("\\A"));
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\Missing")));
    EXPECT_EQ(reg.CurrentKey().FPath, QStringLiteral("\\A"));
}

TEST_F(RegistryTest, ReadOnlyOpenLastsUntilCloseKey)
{
    TRegistry reg;
    // The 64-bit view flag is added so that the test can see whether it outlives the switch to
    // read access.
    reg.SetAccess(platform::KEY_ALL_ACCESS | platform::KEY_WOW64_64KEY);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A"), true));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\A")));
    // Only the rights are narrowed; the view flag stays.
    EXPECT_EQ(reg.Access(), platform::KEY_READ | platform::KEY_WOW64_64KEY);
    reg.WriteString(QStringLiteral("v"), QStringLiteral("x"));
    // The file is writable, so the refusal comes from the access of the open key.
    EXPECT_EQ(reg.LastError(), platform::ERROR_ACCESS_DENIED);
    reg.CloseKey();
    // CloseKey brings back the access that was set before the read-only open.
    EXPECT_EQ(reg.Access(), platform::KEY_ALL_ACCESS | platform::KEY_WOW64_64KEY);
    EXPECT_FALSE(reg.CurrentKey().Opened);
    reg.WriteString(QStringLiteral("v"), QStringLiteral("x")); // no key is current
    // Writing without a current key sets an error code instead of raising.
    EXPECT_EQ(reg.LastError(), platform::ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeTree)
{
    TRegistry reg;
    // Creates the levels A, A\B and A\B\C in one call.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A\\B\\C"), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A\\D"), true));
    // Makes the tree's top the current key, so the deletion happens while it is open.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A"), false));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\A")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\A")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\A")));
    // The closing bracket is left out of the text on purpose, so the subkeys of \A are covered
    // too.
    EXPECT_FALSE(ReadFile(UserFile()).contains("[HKEY_CURRENT_USER\\A"));
}

TEST_F(RegistryTest, RefusedUserWriteOnlySetsLastError)
{
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\A]\n"));
    // Done after the hive was seeded, because a later WriteUser would put a new, writable file in
    // place.
    ASSERT_EQ(::chmod(QFile::encodeName(UserFile()).constData(), 0444), 0);
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\A"), false)); // all access is refused
    reg.SetAccess(platform::KEY_READ | platform::KEY_SET_VALUE);
    // Asking for fewer rights does not help as long as the right to set values is among them.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\A"), false));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\A")));
    // The read-only open works, and the write through it is refused without an exception.
    EXPECT_NO_THROW(reg.WriteString(QStringLiteral("v"), QStringLiteral("x")));
    EXPECT_EQ(reg.LastError(), platform::ERROR_ACCESS_DENIED);
    RunEventLoop();
    // Unlike refused writes to the machine hive, those to the user's hive leave no report, so the
    // caller has to look at LastError.
    EXPECT_TRUE(ui_.Boxes.isEmpty());
}

TEST_F(RegistryTest, NewRootReopensThePath)
{
    // Neither hive has a rule, so the root key alone decides which X is read.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\A]\n\"X\"=\"lm\"\n"));
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\A]\n\"X\"=\"cu\"\n"));
    TRegistry reg;
    EXPECT_EQ(reg.RootKeyName(), QStringLiteral("HKEY_CURRENT_USER"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\A")));
    // The open path is looked up again under the new root, so \A stays current but now means the
    // machine's key.
    reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.RootKeyName(), QStringLiteral("HKEY_LOCAL_MACHINE"));
    EXPECT_TRUE(reg.CurrentKey().Opened);
    EXPECT_EQ(reg.ReadString(QStringLiteral("X")), QStringLiteral("lm"));
    // Not one of the known roots: it has no name and \A cannot be opened below it, so no key is
    // left open.
    reg.SetRootKey(0x12345);
    EXPECT_TRUE(reg.RootKeyName().isEmpty());
    EXPECT_FALSE(reg.CurrentKey().Opened);
}

} // namespace
