/*
 * Checks the typed, nested-section and binary helpers of TCustomIniFile against an in-memory
 * document. MemoryIni supplies the storage overrides, so a typed write ends as plain text in its
 * public map and a typed read starts from that text. The tests use this from both sides: they seed
 * or inspect the map directly and go through the inherited methods for the rest.
 */
#include "platform/runtime/custominifile.h"

#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {

// The smallest document: sections of name=value entries in memory.
class MemoryIni : public TCustomIniFile
{
public:
    MemoryIni() : TCustomIniFile(QStringLiteral("pamięć")) { }

    // Ordered maps return names sorted by key, which the expected lists below rely on. Keys
    // compare exactly, case included.
    std::map<QString, std::map<QString, QString>> sections;

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override
    {
        auto s = sections.find(Section);
        // A missing section and a missing entry both give Default, and the lookup adds nothing to
        // the map.
        if (s == sections.end() || !s->second.count(Ident))
            return Default;
        return s->second.at(Ident);
    }
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override
    {
        sections[Section][Ident] = Value;
    }
    void ReadSection(const QString& Section, TStringList& Strings) override
    {
        // The list is emptied first because callers reuse one list for several reads.
        Strings.Clear();
        for (const auto& [name, value] : sections[Section])
            Strings.Add(name);
    }
    // Overriding this overload hides the inherited one that takes a parent section, so the
    // using-declaration below brings it back for the tests.
    void ReadSections(TStringList& Strings) override
    {
        Strings.Clear();
        for (const auto& [name, entries] : sections)
            Strings.Add(name);
    }
    using TCustomIniFile::ReadSections;
    void ReadSectionValues(const QString&, TStringList&) override { }
    void EraseSection(const QString& Section) override { sections.erase(Section); }
    void DeleteKey(const QString& Section, const QString& Ident) override { sections[Section].erase(Ident); }
    // Writes land in the map at once, so there is nothing to flush.
    void UpdateFile() override { }
};

TEST(CustomIniFileTest, SubSectionsAreNamedByTheirParents)
{
    MemoryIni ini;
    // "AB" shares its first letter with "A" but has no backslash after it, so it must not count as
    // a child.
    for (const char* name : {"A", "A\\X", "A\\X\\Y", "AB", "B"})
        ini.sections[QString::fromUtf8(name)][QStringLiteral("k")] = QStringLiteral("v");
    TStringList list;
    // The lower-case parent still finds "A", and the results keep their full paths.
    ini.ReadSections(QStringLiteral("a"), list);
    EXPECT_EQ(list.ToStringArray(), (QStringList{QStringLiteral("A\\X"), QStringLiteral("A\\X\\Y")}));
    ini.ReadSubSections(QStringLiteral("A"), list);
    EXPECT_EQ(list.ToStringArray(), QStringList{QStringLiteral("X")});
    // With true, deeper levels are added, each path relative to the parent.
    ini.ReadSubSections(QStringLiteral("A"), list, true);
    EXPECT_EQ(list.ToStringArray(), (QStringList{QStringLiteral("X"), QStringLiteral("X\\Y")}));
    ini.ReadSubSections(QString(), list);
    EXPECT_EQ(list.ToStringArray(), (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("B")}));
}

TEST(CustomIniFileTest, TypedEntriesAreText)
{
    // The float and date texts below take their separators and order from the system settings, so
    // these are reset first.
    ResetSystemFormatSettings();
    MemoryIni ini;
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), -5);
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), true);
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 1.5);
    ini.WriteDate(QStringLiteral("S"), QStringLiteral("D"), 45292.0);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Hex"), QStringLiteral("0x10"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Bad"), QStringLiteral("x"));
    EXPECT_EQ(ini.sections[QStringLiteral("S")][QStringLiteral("I")], QStringLiteral("-5"));
    EXPECT_EQ(ini.sections[QStringLiteral("S")][QStringLiteral("B")], QStringLiteral("1"));
    EXPECT_EQ(ini.sections[QStringLiteral("S")][QStringLiteral("F")], QStringLiteral("1,5"));
    EXPECT_EQ(ini.sections[QStringLiteral("S")][QStringLiteral("D")], QStringLiteral("01.01.2024"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Hex"), 0), 16);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Bad"), 7), 7);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), false));
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 0), 1.5);
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("Bad"), 2.5), 2.5);
    EXPECT_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("D"), 0), 45292.0);
    EXPECT_EQ(ini.ReadDate(QStringLiteral("S"), QStringLiteral("Bad"), 3.0), 3.0);
    // The map itself would not match "hex" with "Hex", so the tolerance comes from the inherited
    // lookup.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("hex"))); // names ignore case
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("Brak")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("S")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Brak")));
}

TEST(CustomIniFileTest, BinaryStreamsAreHexadecimalText)
{
    MemoryIni ini;
    QBuffer source;
    // The explicit length is needed because the leading zero byte would otherwise end the data.
    source.setData(QByteArray("\x00\xab\x10", 3));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Writing starts at the current position, so the first byte is left out and two bytes become
    // "AB10".
    source.seek(1);
    ini.WriteBinaryStream(QStringLiteral("S"), QStringLiteral("B"), source);
    EXPECT_EQ(ini.sections[QStringLiteral("S")][QStringLiteral("B")], QStringLiteral("AB10"));

    ini.WriteString(QStringLiteral("S"), QStringLiteral("Cut"), QStringLiteral("01fFz2"));
    QBuffer target;
    ASSERT_TRUE(target.open(QIODevice::ReadWrite));
    EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("B"), target), 2);
    // Decoding stops at the first pair that is not hexadecimal: 01 and fF are stored, z2 ends the
    // read, and the result counts 2 bytes. They follow the earlier two in target, since reading
    // never rewinds it.
    EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("Cut"), target), 2);
    EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("Brak"), target), 0);
    EXPECT_EQ(target.data(), QByteArray("\xab\x10\x01\xff", 4));
}

} // namespace
