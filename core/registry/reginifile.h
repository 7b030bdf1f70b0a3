#pragma once

#include "core/registry/registry.h"
#include "platform/runtime/custominifile.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace core {

// A registry key seen as an INI document: its sub-keys are the sections (paths
// relative to the document's key, or from the root when they start with "\") and
// their values the entries. Every operation goes through the hive rule and puts the
// document's key back as the current key afterwards. Values are written as strings.
class TRegIniFile : public TRegistry
{
public:
    // Opens FileName without creating it; a missing key, with its missing parents, is
    // created by the first write.
    explicit TRegIniFile(const QString& FileName);
    TRegIniFile(const QString& FileName, uint32_t AAccess);

    const QString& FileName() const { return FFileName; }

    // Default when the section cannot be opened, or when Default is not empty and the
    // value is missing; otherwise the string. Raises for a value that is not a string.
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default);
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    // The string read as an integer; Default when missing or not a number.
    int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default);
    void WriteInteger(const QString& Section, const QString& Ident, int32_t Value);
    bool ReadBool(const QString& Section, const QString& Ident, bool Default);
    void WriteBool(const QString& Section, const QString& Ident, bool Value); // "1" or "0"
    // The value names of a section (empty when it cannot be opened).
    void ReadSection(const QString& Section, platform::TStringList& Strings);
    // The sub-key names of the document's key.
    void ReadSections(platform::TStringList& Strings);
    // The section's "name=value" lines, values as GetDataAsString gives them.
    void ReadSectionValues(const QString& Section, platform::TStringList& Strings);
    // Deletes the section's key with all its sub-keys.
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

    using TRegistry::DeleteKey;
    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;

private:
    friend class TRegistryIniFile;

    // Runs work with Section as the current key and puts the previous key back.
    // Reads open it read-only with Ident for the hive rule; writes open it with
    // creation after creating the document's pending key. False when it cannot be
    // opened (work is then not run).
    template <typename Work>
    bool InSection(const QString& Section, const QString& Ident, bool ForWrite, Work work);

    QString FFileName;
};

// TRegIniFile behind the runtime's INI interface. Integers may also be 32-bit numbers,
// and floats and dates 8 binary bytes.
class TRegistryIniFile : public platform::TCustomIniFile
{
public:
    explicit TRegistryIniFile(const QString& FileName);
    TRegistryIniFile(const QString& FileName, uint32_t AAccess);
    ~TRegistryIniFile() override;

    TRegIniFile& RegIniFile() { return *FRegIniFile; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    // A string value read as text (Default when not a number), any other as a 32-bit
    // number (0 when of another kind); Default when missing.
    int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default) override;
    // Keeps an existing string value a string; otherwise writes a 32-bit number.
    void WriteInteger(const QString& Section, const QString& Ident, int32_t Value) override;
    // Appends a binary (or unknown-kind) value to Value at its position; the number of
    // bytes, 0 when the section or value is missing or of another kind.
    int ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) override;
    // The 8-byte binary value; Default when missing; raises for another kind.
    platform::TDateTime ReadDate(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    platform::TDateTime ReadDateTime(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    double ReadFloat(const QString& Section, const QString& Name, double Default) override;
    platform::TDateTime ReadTime(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    // Value's bytes from its position to its end as a binary value.
    void WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) override;
    void WriteDate(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    void WriteDateTime(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    void WriteFloat(const QString& Section, const QString& Name, double Value) override;
    void WriteTime(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    void ReadSection(const QString& Section, platform::TStringList& Strings) override;
    void ReadSections(platform::TStringList& Strings) override;
    // The sub-key names of Section (empty when it cannot be opened).
    void ReadSections(const QString& Section, platform::TStringList& Strings) override;
    // With Recurse every key below Section, depth first, as its path relative to
    // Section ("A", "A\X", "B"); without, as ReadSections(Section, Strings).
    void ReadSubSections(const QString& Section, platform::TStringList& Strings, bool Recurse = false) override;
    void ReadSectionValues(const QString& Section, platform::TStringList& Strings) override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    // Registry writes take effect at once.
    void UpdateFile() override { }

    // Accepted for the settings code; the registry reports its errors itself.
    void SetRaportErrorEnabled(bool) { }

private:
    void WriteEightBytes(const QString& Section, const QString& Name, double Value);
    double ReadEightBytes(const QString& Section, const QString& Name, double Default);

    std::unique_ptr<TRegIniFile> FRegIniFile;
};

} // namespace core
