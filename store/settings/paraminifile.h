#pragma once

#include "platform/runtime/custominifile.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace store {

// The settings store behind one face: whichever INI document holds the settings (the
// settings file or the registry key) is wrapped, owned and reached only through the
// text operations; integers and booleans are read from their text here, so both
// stores read them alike.
class TParamIniFile : public platform::TCustomIniFile
{
public:
    explicit TParamIniFile(std::unique_ptr<platform::TCustomIniFile> MainIniFile);
    ~TParamIniFile() override;

    platform::TCustomIniFile& Inner() { return *FIni; }

    // Default as well when the store cannot give the value as text (a registry value
    // of another kind): a damaged value never stops the settings from being read.
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSection(const QString& Section, platform::TStringList& Strings) override;
    void ReadSectionValues(const QString& Section, platform::TStringList& Strings) override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    // Writes a settings file out (a full disk or a read-only folder raise and leave
    // the old file as it was); the registry writes at once.
    void UpdateFile() override;

    // The settings never list their sections: an empty list.
    void ReadSections(platform::TStringList& Strings) override;
    using platform::TCustomIniFile::ReadSections;

    // ReadInteger, ReadBool, WriteInteger, WriteBool and ValueExists are the base's
    // own, built on the text operations: "0x" text is hexadecimal, any integer but 0
    // is true, booleans are written "1" and "0".

private:
    std::unique_ptr<platform::TCustomIniFile> FIni;
};

} // namespace store
