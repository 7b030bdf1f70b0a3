/*
 * Checks how TParamIniFile turns stored text into integers and booleans, and how TMemValues
 * decides that a value differs from the remembered one. The first tests wrap an in-memory ini or a
 * registry ini and compare what the wrapper returns with what the inner store holds. The
 * remembered-value tests touch no store: they fill cells directly, or through the keyed-list
 * helpers, and ask IsChange.
 */
#include "store/settings/paraminifile.h"

#include "core/ini/fastinifile.h"
#include "core/registry/reginifile.h"
#include "core/registry/registry.h"
#include "platform/os/regstore.h"
#include "platform/runtime/stringlist.h"
#include "store/settings/memvalues.h"
#include "tests/core/registry/registry_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Variant;
using store::TMemValues;
using store::TParamIniFile;

const QString P = QStringLiteral("Params");

// Each call builds a fresh store owned by the wrapper, so nothing carries over from one case to
// the next.
std::unique_ptr<TParamIniFile> OverText(const QString& text)
{
    return std::make_unique<TParamIniFile>(core::TFastMemIniFile::CreateFromString(text));
}

TEST(ParamIniFile, ReadsIntegersAndBooleansFromTheirText)
{
    struct Case
    {
        const char16_t* stored;
        int32_t integer; // read with default 7
        // Two defaults are needed to tell a stored false from unreadable text: "0" gives false
        // under both, while "yes" gives back whichever default was passed.
        bool boolFromFalse; // read with default false
        bool boolFromTrue;
    };
    // Hexadecimal text counts as a number, so "0x1F" is 1*16+15 = 31. 99999999999 is above
    // 2147483647, the int32_t limit, so the read falls back to 7 instead of wrapping or clamping.
    const Case cases[] = {
        {u"12", 12, true, true},   {u"-3", -3, true, true},
        {u"0", 0, false, false},   {u"2", 2, true, true},
        {u"0x1F", 31, true, true}, {u"0X10", 16, true, true},
        {u"0x0", 0, false, false}, {u"0x", 7, false, true}, // two characters only: not a number
        {u"yes", 7, false, true},  {u"", 7, false, true},
        {u" 5 ", 7, false, true},  {u"99999999999", 7, false, true}, // does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        // The blanks in " 5 " have to survive the ini parsing, since a store that trimmed them
        // would give 5 and not the expected default.
        auto ini = OverText(QStringLiteral("[Params]\r\nK=") + QString::fromUtf16(c.stored) + QStringLiteral("\r\n"));
        EXPECT_EQ(ini->ReadInteger(P, QStringLiteral("K"), 7), c.integer);
        EXPECT_EQ(ini->ReadBool(P, QStringLiteral("K"), false), c.boolFromFalse);
        EXPECT_EQ(ini->ReadBool(P, QStringLiteral("K"), true), c.boolFromTrue);
    }
}

TEST(ParamIniFile, WritesBooleansAsOneAndZeroAndPassesTextOperationsOn)
{
    auto ini = OverText(QString());
    ini->WriteBool(P, QStringLiteral("A"), true);
    ini->WriteBool(P, QStringLiteral("B"), false);
    ini->WriteInteger(P, QStringLiteral("C"), -12);
    // The cast holds only because OverText put a TFastMemIniFile inside. Reading there shows the
    // raw text, without the wrapper's own conversion.
    auto& inner = static_cast<core::TFastMemIniFile&>(ini->Inner());
    EXPECT_EQ(inner.ReadString(P, QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(inner.ReadString(P, QStringLiteral("B")), QStringLiteral("0"));
    EXPECT_EQ(inner.ReadString(P, QStringLiteral("C")), QStringLiteral("-12"));

    // The key was written as "B", so this lookup shows that key names ignore letter case.
    EXPECT_TRUE(ini->ValueExists(P, QStringLiteral("b")));
    EXPECT_FALSE(ini->ValueExists(P, QStringLiteral("D")));
    platform::TStringList lines;
    ini->ReadSectionValues(P, lines);
    EXPECT_EQ(lines.Text(), QStringLiteral("A=1\r\nB=0\r\nC=-12\r\n"));
    ini->DeleteKey(P, QStringLiteral("A"));
    // The list still holds the three lines of the previous call. Expecting just B and C shows that
    // the read replaces the contents and does not append.
    ini->ReadSection(P, lines);
    EXPECT_EQ(lines.Text(), QStringLiteral("B\r\nC\r\n"));
    ini->EraseSection(P);
    EXPECT_FALSE(ini->SectionExists(P));
    ini->ReadSections(lines);
    EXPECT_EQ(lines.Count(), 0);
}

class ParamIniFileRegistry : public testsupport::RegistryFixture
{ };

// A registry value of another kind than text is a damaged setting: it reads as the
// default, and the integer read goes through the text as in a file.
TEST_F(ParamIniFileRegistry, ValueOfAnotherKindReadsAsDefault)
{
    WriteUser(QStringLiteral("[HKEY_CURRENT_USER\\Software\\T\\Params]\n\"N\"=dword:00000005\n\"S\"=\"0x10\"\n"));
    // Sections are subkeys of the root given here, so section Params is Software\T\Params, the key
    // filled above.
    TParamIniFile ini(std::make_unique<core::TRegistryIniFile>(QStringLiteral("Software\\T")));
    // N holds 5, but as a dword, so the caller's 3 comes back.
    EXPECT_EQ(ini.ReadInteger(P, QStringLiteral("N"), 3), 3);
    EXPECT_EQ(ini.ReadString(P, QStringLiteral("N"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(P, QStringLiteral("S"), 3), 16);
}

TEST(MemValues, EmptyCellCountsAsChangedThenOnlyOtherValues)
{
    TMemValues m;
    // A cell never assigned differs from one holding an empty string: this same question gets the
    // opposite answer once the empty string is stored below.
    EXPECT_TRUE(TMemValues::IsChange(m.FormManager, QString()));
    m.FormManager = QStringLiteral("abc");
    EXPECT_FALSE(TMemValues::IsChange(m.FormManager, QStringLiteral("abc")));
    EXPECT_TRUE(TMemValues::IsChange(m.FormManager, QStringLiteral("ABC"))); // case counts
    m.FormManager = QString();
    EXPECT_FALSE(TMemValues::IsChange(m.FormManager, QString()));

    EXPECT_TRUE(TMemValues::IsChange(m.DataInMemory, false));
    m.DataInMemory = false;
    EXPECT_FALSE(TMemValues::IsChange(m.DataInMemory, false));
    EXPECT_TRUE(TMemValues::IsChange(m.DataInMemory, true));

    // -1 is an ordinary value here and does not stand for an empty cell, so it counts as a change
    // until it is stored.
    EXPECT_TRUE(TMemValues::IsChange(m.DictionaryInRegistryDoZastosowania, -1));
    m.DictionaryInRegistryDoZastosowania = int32_t(-1);
    EXPECT_FALSE(TMemValues::IsChange(m.DictionaryInRegistryDoZastosowania, -1));
    EXPECT_TRUE(TMemValues::IsChange(m.DictionaryInRegistryDoZastosowania, 0));
}

TEST(MemValues, KeyedListsMatchIDsExactlyAndKeepInsertionOrder)
{
    TMemValues m;
    // An unknown ID gives Null, which counts as changed even against an empty string.
    EXPECT_TRUE(platform::VarIsNull(store::VarListGet(m.ParametryBazyDanych, QStringLiteral("_TXT"))));
    EXPECT_TRUE(TMemValues::IsChange(store::VarListGet(m.ParametryBazyDanych, QStringLiteral("_TXT")), QString()));
    store::VarListPut(m.ParametryBazyDanych, QStringLiteral("_TXT"), Variant(QStringLiteral("a")));
    store::VarListPut(m.ParametryBazyDanych, QStringLiteral("x_SQL"), Variant(QStringLiteral("b")));
    // A second put under the same ID replaces the value in place, so the list stays at two items
    // and "_TXT" keeps index 0.
    store::VarListPut(m.ParametryBazyDanych, QStringLiteral("_TXT"), Variant(QStringLiteral("c")));
    ASSERT_EQ(m.ParametryBazyDanych.FList.size(), 2u);
    EXPECT_EQ(m.ParametryBazyDanych.FList[0].ID, QStringLiteral("_TXT"));
    EXPECT_EQ(m.ParametryBazyDanych.FList[0].Value.AsString(), QStringLiteral("c"));
    EXPECT_FALSE(
        TMemValues::IsChange(store::VarListGet(m.ParametryBazyDanych, QStringLiteral("_TXT")), QStringLiteral("c")));
    EXPECT_TRUE(platform::VarIsNull(store::VarListGet(m.ParametryBazyDanych, QStringLiteral("_txt"))));
}

} // namespace
