/*
 * Exercises the view of one registry key as an ini document, where sections are subkeys and
 * entries are values, against real hive files in a private folder. A test seeds a hive as text or
 * lets the view write it, then checks the outcome through the view, through a separate TRegistry
 * on the same key, or in the raw bytes of a hive file. Seeding comes before the view is built,
 * because a hive rule stays cached once looked up. Reports of refused writes wait for a timer, so
 * the event loop runs before the recorded boxes are checked.
 */
#include "core/registry/reginifile.h"
#include "registry_fixture.h"

#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace core;
using platform::TStringList;
using testsupport::MessageOf;

namespace {

// Has no leading backslash, while CurrentKey().FPath does have one, so comparisons and direct
// TRegistry opens prepend it.
const QString kDocument = QStringLiteral("Software\\ZUVKO\\FENDOZUV32Params");

class RegIniFileTest : public testsupport::RegistryFixture
{
protected:
    static QStringList ToList(const TStringList& list) { return list.ToStringArray(); }

    static bool UserKeyExists(const QString& path)
    {
        TRegistry reg;
        // Turns the hive rule off, so that a key found only in the machine hive cannot make the
        // answer true.
        reg.SetUseLocalMachine(false);
        return reg.KeyExists(path);
    }
};

TEST_F(RegIniFileTest, MissingKeyIsCreatedByTheFirstWrite)
{
    TRegIniFile ini(kDocument);
    EXPECT_EQ(ini.FileName(), kDocument);
    // The path is kept although no such key exists yet; later calls resolve sections against it.
    EXPECT_EQ(ini.CurrentKey().FPath, u'\\' + kDocument);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sekcja"), QStringLiteral("Klucz"), QStringLiteral("d")),
              QStringLiteral("d"));
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Count(), 0);
    // Even the topmost level is absent, which shows that neither the constructor nor the two reads
    // created part of the path.
    EXPECT_FALSE(UserKeyExists(QStringLiteral("\\Software")));

    // A single write has to create the whole chain: Software, ZUVKO, FENDOZUV32Params and Sekcja.
    ini.WriteString(QStringLiteral("Sekcja"), QStringLiteral("Klucz"), QStringLiteral("wartość"));
    EXPECT_TRUE(UserKeyExists(u'\\' + kDocument + QStringLiteral("\\Sekcja")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sekcja"), QStringLiteral("Klucz"), QString()), QStringLiteral("wartość"));
    // The value went into the subkey, yet the document key is current again; otherwise the next
    // section would be looked up below Sekcja.
    EXPECT_EQ(ini.CurrentKey().FPath, u'\\' + kDocument);
}

TEST_F(RegIniFileTest, ValueOfTheDocumentKeyItselfLandsThere)
{
    TRegIniFile ini(kDocument);
    ini.WriteString(QStringLiteral("Wprost"), QStringLiteral("tak")); // the registry's own write
    // The document key did not exist when the object was built, so the handle seen here came with
    // the write.
    ASSERT_TRUE(ini.CurrentKey().Key.has_value());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u'\\' + kDocument));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Wprost")), QStringLiteral("tak"));
    // Looks at the hive root as well, where the value would end up if it were written without
    // first opening the document key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Wprost")));
}

TEST_F(RegIniFileTest, ReadStringGivesTheDefaultOnlyForWhatIsMissing)
{
    // Pusta exists with an empty string, which must be told apart from an entry that is missing.
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\S]\n"
                             "\"Pusta\"=\"\"\n\"Pełna\"=\"x\"\n"));
    TRegIniFile ini(kDocument);
    // The row for Pusta expects "" although the default is "d": a stored empty string wins over
    // the default. The last row asks for "s" and "PEŁNA" and still gets "x", so section and entry
    // names match regardless of case, Polish letters included.
    const struct
    {
        const char* section;
        const char* ident;
        const char* def;
        const char* expected;
    } cases[] = {
        {"Brak", "Pełna", "d", "d"}, {"S", "Brak", "d", "d"}, {"S", "Brak", "", ""},
        {"S", "Pełna", "d", "x"},    {"S", "Pusta", "d", ""}, {"s", "PEŁNA", "", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.ident), QString::fromUtf8(c.def)),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.ident;
}

TEST_F(RegIniFileTest, NumbersAreStringsInTheIniView)
{
    TRegIniFile ini(kDocument);
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("N"), 42);
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), true);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("abc"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), 0), 42);
    // The entry exists, but "abc" is not a number, so the default 9 is given instead of an error.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("T"), 9), 9);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Brak"), 9), 9);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Brak"), QStringLiteral("N"), 9), 9);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Brak"), true));
    // The default below is the opposite of what is stored, so a false result can come only from
    // the stored value.
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), false);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), true));

    // A plain TRegistry shows the stored form: 42 is the text "42" and false is the text "0", not
    // dword values.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u'\\' + kDocument + QStringLiteral("\\S")));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("N")), rdString);
    EXPECT_EQ(reg.ReadString(QStringLiteral("N")), QStringLiteral("42"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("B")), QStringLiteral("0"));
}

TEST_F(RegIniFileTest, IntegerKindFollowsTheExistingValue)
{
    TRegistryIniFile view(kDocument);
    view.WriteString(QStringLiteral("S"), QStringLiteral("Tekst"), QStringLiteral("1"));
    // Tekst already holds a string, so 5 is stored as text; Liczba on the next line does not exist
    // yet and becomes a real integer.
    view.WriteInteger(QStringLiteral("S"), QStringLiteral("Tekst"), 5);
    view.WriteInteger(QStringLiteral("S"), QStringLiteral("Liczba"), 7);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u'\\' + kDocument + QStringLiteral("\\S")));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Tekst")), rdString);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Liczba")), rdInteger);
    EXPECT_EQ(view.ReadInteger(QStringLiteral("S"), QStringLiteral("Tekst"), 0), 5);
    EXPECT_EQ(view.ReadInteger(QStringLiteral("S"), QStringLiteral("Liczba"), 0), 7);
    EXPECT_EQ(view.ReadInteger(QStringLiteral("S"), QStringLiteral("Brak"), -1), -1);
    EXPECT_TRUE(view.ReadBool(QStringLiteral("S"), QStringLiteral("Liczba"), false));
    // The inner TRegIniFile expects numbers as strings, so the dword that the view has just read
    // as 7 raises there. The message names the entry without its section.
    EXPECT_EQ(MessageOf<ERegistryException>(
                  [&] { view.RegIniFile().ReadInteger(QStringLiteral("S"), QStringLiteral("Liczba"), 0); }),
              QStringLiteral("Invalid data type for 'Liczba'"));
    // A new boolean entry becomes a string, unlike the new integer entry above.
    view.WriteBool(QStringLiteral("S"), QStringLiteral("Flaga"), true);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Flaga")), rdString);
}

TEST_F(RegIniFileTest, SectionsAreSubKeys)
{
    // Section A mixes a string, a rule entry and a dword, and has subkeys two levels deep; B has
    // neither values nor subkeys.
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\A]\n\"k1\"=\"v1\"\n"
                             "\"UseHKLM\"=\"0\"\n\"k2\"=dword:00000003\n\n"
                             "[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\A\\X]\n\n"
                             "[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\A\\X\\Y]\n\n"
                             "[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\B]\n"));
    TRegistryIniFile view(kDocument);
    TStringList list;
    // Shows that a listing replaces what the list held instead of adding to it.
    list.Add(QStringLiteral("stale"));
    view.ReadSections(list);
    EXPECT_EQ(ToList(list), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    view.ReadSection(QStringLiteral("A"), list);
    EXPECT_EQ(ToList(list), (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
    // The dword 00000003 is listed in decimal, as k2=3, and the rule entry is left out here too.
    view.ReadSectionValues(QStringLiteral("A"), list);
    EXPECT_EQ(ToList(list), (QStringList{QStringLiteral("k1=v1"), QStringLiteral("k2=3")}));
    // Only direct subkeys are listed: X, but not the Y below it.
    view.ReadSections(QStringLiteral("A"), list);
    EXPECT_EQ(ToList(list), QStringList{QStringLiteral("X")});
    // The list still holds X from the call before, so a count of 0 proves that a missing section
    // empties it.
    view.ReadSections(QStringLiteral("Brak"), list);
    EXPECT_EQ(list.Count(), 0);
    view.ReadSubSections(QString(), list, false);
    EXPECT_EQ(ToList(list), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The recursive form gives each parent directly before its own subkeys, so A\X\Y comes ahead
    // of B. An empty section name stands for the document key.
    view.ReadSubSections(QString(), list, true);
    EXPECT_EQ(
        ToList(list),
        (QStringList{QStringLiteral("A"), QStringLiteral("A\\X"), QStringLiteral("A\\X\\Y"), QStringLiteral("B")}));
    // Paths are relative to the section asked for: X\Y, not A\X\Y.
    view.ReadSubSections(QStringLiteral("A"), list, true);
    EXPECT_EQ(ToList(list), (QStringList{QStringLiteral("X"), QStringLiteral("X\\Y")}));

    EXPECT_TRUE(view.SectionExists(QStringLiteral("A")));
    EXPECT_FALSE(view.SectionExists(QStringLiteral("B"))); // a key without values
    EXPECT_TRUE(view.ValueExists(QStringLiteral("A"), QStringLiteral("K1")));
    // The entry is in the hive file, but the view treats rule entries as not there, just as its
    // listings do.
    EXPECT_FALSE(view.ValueExists(QStringLiteral("A"), QStringLiteral("UseHKLM")));

    view.DeleteKey(QStringLiteral("A"), QStringLiteral("k1"));
    EXPECT_FALSE(view.ValueExists(QStringLiteral("A"), QStringLiteral("k1")));
    // Takes the subkeys X and X\Y along with A, so the recursive listing is left with B alone.
    view.EraseSection(QStringLiteral("A"));
    view.ReadSubSections(QString(), list, true);
    EXPECT_EQ(ToList(list), QStringList{QStringLiteral("B")});
    // Checked only for returning without an exception; the changes above were visible before this
    // call.
    view.UpdateFile();
}

TEST_F(RegIniFileTest, FloatsAndDatesAreEightBytes)
{
    TRegistryIniFile view(kDocument);
    // These numbers have exact binary forms, so the reads below can be compared with plain
    // equality.
    view.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 2.5);
    view.WriteDate(QStringLiteral("S"), QStringLiteral("D"), 45292.0);
    view.WriteDateTime(QStringLiteral("S"), QStringLiteral("DT"), 45292.25);
    view.WriteTime(QStringLiteral("S"), QStringLiteral("T"), 0.75);
    view.WriteString(QStringLiteral("S"), QStringLiteral("Tekst"), QStringLiteral("2,5"));
    EXPECT_EQ(view.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 0), 2.5);
    EXPECT_EQ(view.ReadDate(QStringLiteral("S"), QStringLiteral("D"), 0), 45292.0);
    EXPECT_EQ(view.ReadDateTime(QStringLiteral("S"), QStringLiteral("DT"), 0), 45292.25);
    EXPECT_EQ(view.ReadTime(QStringLiteral("S"), QStringLiteral("T"), 0), 0.75);
    EXPECT_EQ(view.ReadFloat(QStringLiteral("S"), QStringLiteral("Brak"), 1.5), 1.5);
    EXPECT_EQ(view.ReadDate(QStringLiteral("Brak"), QStringLiteral("D"), 3.0), 3.0);
    // The default covers missing entries only; an entry of the wrong kind raises, even when its
    // text looks like a number.
    EXPECT_THROW(view.ReadFloat(QStringLiteral("S"), QStringLiteral("Tekst"), 0), ERegistryException);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u'\\' + kDocument + QStringLiteral("\\S")));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("D")), rdBinary);
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("D")), 8);
}

TEST_F(RegIniFileTest, BinaryStreamsAreBinaryValues)
{
    TRegistryIniFile view(kDocument);
    QBuffer source;
    source.setData(QByteArray("xx\x01\x02\x03", 5));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The stream is written from its current position, so the two leading x bytes are skipped and
    // three bytes are stored.
    source.seek(2);
    view.WriteBinaryStream(QStringLiteral("S"), QStringLiteral("Bin"), source);
    view.WriteString(QStringLiteral("S"), QStringLiteral("Tekst"), QStringLiteral("abc"));

    QBuffer target;
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    // Leaves the position at 4, so the bytes read next go after the text: 4 + 3 = 7 bytes in the
    // target.
    target.write("head");
    EXPECT_EQ(view.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("Bin"), target), 3);
    EXPECT_EQ(target.data(), QByteArray("head\x01\x02\x03", 7));
    EXPECT_EQ(view.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("Brak"), target), 0);
    EXPECT_EQ(view.ReadBinaryStream(QStringLiteral("Brak"), QStringLiteral("Bin"), target), 0);
    // A string entry gives 0 here and adds nothing, whereas ReadFloat raises on one.
    EXPECT_EQ(view.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("Tekst"), target), 0);
    EXPECT_EQ(target.data().size(), 7);
}

TEST_F(RegIniFileTest, ViewFollowsTheHiveRule)
{
    // The rule stands on ZUVKO, two levels above the section, and still decides for Okno.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\ZUVKO]\n\"UseHKLM\"=\"2\"\n\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\ZUVKO\\FENDOZUV32Params\\Okno]\n"
                                "\"Szer\"=\"640\"\n"));
    // Has to follow the seeding, because WriteHive puts a new file in place and the read-only mode
    // would go with the old one.
    MakeMachineReadOnly();
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\Okno]\n\"Szer\"=\"800\"\n"));
    const QByteArray userBefore = ReadFile(UserFile());

    TRegistryIniFile view(kDocument);
    EXPECT_EQ(view.ReadInteger(QStringLiteral("Okno"), QStringLiteral("Szer"), 0), 640);
    TStringList values;
    view.ReadSectionValues(QStringLiteral("Okno"), values);
    EXPECT_EQ(ToList(values), QStringList{QStringLiteral("Szer=640")});

    view.WriteInteger(QStringLiteral("Okno"), QStringLiteral("Szer"), 640); // same: nothing
    // Gives a waiting report time to appear; without it the empty box list would prove nothing.
    RunEventLoop();
    EXPECT_TRUE(ui_.Boxes.isEmpty());
    // 1024 differs from the machine's 640, so a write is tried and refused, and one report comes
    // up.
    view.WriteInteger(QStringLiteral("Okno"), QStringLiteral("Szer"), 1024);
    RunEventLoop();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_TRUE(ui_.Boxes[0].Text.contains(QStringLiteral("wartości \"Szer\"")));
    // The refused value was not diverted to the user's hive, whose 800 stays as it was.
    EXPECT_EQ(ReadFile(UserFile()), userBefore);
}

TEST_F(RegIniFileTest, ValueRuleAppliesToItsEntryOnly)
{
    // The entry X/UseHKLM is a rule for X alone. Y has no rule, so its value comes from the user's
    // hive although the machine hive has one.
    WriteMachine(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\ZUVKO\\FENDOZUV32Params\\S]\n"
                                "\"X/UseHKLM\"=\"2\"\n\"X\"=\"lm\"\n\"Y\"=\"lm\"\n"));
    WriteUser(
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\S]\n\"X\"=\"cu\"\n\"Y\"=\"cu\"\n"));
    TRegistryIniFile view(kDocument);
    EXPECT_EQ(view.ReadString(QStringLiteral("S"), QStringLiteral("X"), QString()), QStringLiteral("lm"));
    EXPECT_EQ(view.ReadString(QStringLiteral("S"), QStringLiteral("Y"), QString()), QStringLiteral("cu"));
}

TEST_F(RegIniFileTest, OperationsPutTheDocumentKeyBack)
{
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Software\\ZUVKO\\FENDOZUV32Params\\S]\n\"X\"=\"1\"\n"));
    TRegIniFile ini(kDocument);
    // A copy taken before the operations, which open other keys for a while.
    const TMainKey before = ini.CurrentKey();
    const uint32_t access = ini.Access();
    ini.ReadString(QStringLiteral("S"), QStringLiteral("X"), QString());
    TStringList list;
    ini.ReadSectionValues(QStringLiteral("S"), list);
    ini.WriteString(QStringLiteral("S\\Nowa"), QStringLiteral("Y"), QStringLiteral("2"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("X"));
    EXPECT_EQ(ini.CurrentKey().FPath, before.FPath);
    // The reads must not leave the document key read-only, or later writes through the same object
    // would be refused.
    EXPECT_FALSE(ini.CurrentKey().ReadOnly);
    EXPECT_EQ(ini.Access(), access);
    // A section name that starts with a backslash is an absolute path and is not looked up below
    // the document key.
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("\\Software\\ZUVKO\\FENDOZUV32Params\\S\\Nowa"), QStringLiteral("Y"), QString()),
        QStringLiteral("2"));
}

} // namespace
