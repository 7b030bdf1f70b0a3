#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/inidatabase.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/interface.h"

#include <QString>

namespace core {
class TINIDataBase;
}

namespace store {

// The text database's way to one of its INI databases: answers IIniDataBase over a
// core TINIDataBase that is made only by the first operation needing it, so that
// folder, name and modes can be set before any table is touched. Typed values are
// converted here, on top of the database's text operations, with the facade's format
// settings (the process-wide INI defaults at construction). Main thread only.
//
// Differences from the core database: WriteChar writes the bare character; ReadChar
// of an empty value gives the default; Refresh reloads nothing and answers false.
class TIniDataBase : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IIniDataBase>,
                     public interfaces::IIniSectionGenerations
{
public:
    TIniDataBase();
    ~TIniDataBase() override;

    // Whether the core database has been made yet.
    bool HasIniDatabase() const { return FIniDatabase != nullptr; }
    // Saves every changed table of the core database (when made) under its lock,
    // raising the first failure; owners call it before the last release.
    void Flush();

    bool Lock(const QString& Name) override;
    bool Unlock(const QString& Name) override;
    bool SectionExists(const QString& Name, const QString& Section) override;
    bool ValueExists(const QString& Name, const QString& Section, const QString& Ident) override;
    QString ReadString(const QString& Name, const QString& Section, const QString& Ident,
                       const QString& Default) override;
    // Default for a missing key or an empty value, the middle character of a
    // three-character value (a quoted character), else the first.
    QChar ReadChar(const QString& Name, const QString& Section, const QString& Ident, QChar Default) override;
    // The character itself; character 0 as the empty text.
    void WriteChar(const QString& Name, const QString& Section, const QString& Ident, QChar Value) override;
    void WriteString(const QString& Name, const QString& Section, const QString& Ident, const QString& Value) override;
    int32_t ReadInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Default) override;
    void WriteInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Value) override;
    // ReadInteger with 0 or 1 as default; any integer but 0 is true.
    bool ReadBool(const QString& Name, const QString& Section, const QString& Ident, bool Default) override;
    // "1" or "0".
    void WriteBool(const QString& Name, const QString& Section, const QString& Ident, bool Value) override;
    // Decodes the hexadecimal text at Value's position (the size grows by half the
    // text's length) and puts the position back; the size minus that position, 0 for
    // an empty text (Value untouched).
    int ReadBinaryStream(const QString& Name, const QString& Section, const QString& Ident, QIODevice& Value) override;
    // The bytes from Value's position to its end as upper-case hexadecimal text.
    void WriteBinaryStream(const QString& Name, const QString& Section, const QString& Ident,
                           QIODevice& Value) override;
    // Typed reads: Default for an empty text or one that does not convert.
    platform::TDateTime ReadDate(const QString& Name, const QString& Section, const QString& Ident,
                                 platform::TDateTime Default) override;
    // The short date format.
    void WriteDate(const QString& Name, const QString& Section, const QString& Ident,
                   platform::TDateTime Value) override;
    platform::TDateTime ReadDateTime(const QString& Name, const QString& Section, const QString& Ident,
                                     platform::TDateTime Default) override;
    // Short date, then the long time unless the time is 0.
    void WriteDateTime(const QString& Name, const QString& Section, const QString& Ident,
                       platform::TDateTime Value) override;
    double ReadFloat(const QString& Name, const QString& Section, const QString& Ident, double Default) override;
    // 15 significant digits with the settings' decimal separator.
    void WriteFloat(const QString& Name, const QString& Section, const QString& Ident, double Value) override;
    // ReadFloat rounded to four decimals (halves to even); Default out of range.
    platform::Currency ReadCurr(const QString& Name, const QString& Section, const QString& Ident,
                                platform::Currency Default) override;
    // WriteFloat of the value: exact up to 15 significant digits.
    void WriteCurr(const QString& Name, const QString& Section, const QString& Ident,
                   platform::Currency Value) override;
    platform::TDateTime ReadTime(const QString& Name, const QString& Section, const QString& Ident,
                                 platform::TDateTime Default) override;
    // The long time format.
    void WriteTime(const QString& Name, const QString& Section, const QString& Ident,
                   platform::TDateTime Value) override;
    void ReadSection(const QString& Name, const QString& Section, platform::TStringList& Strings) override;
    void ReadSections(const QString& Name, platform::TStringList& Strings) override;
    void ReadSectionValues(const QString& Name, const QString& Section, platform::TStringList& Strings) override;
    void WriteSectionValues(const QString& Name, const QString& Section, const platform::TStringList& Strings) override;
    void DeleteKey(const QString& Name, const QString& Section, const QString& Ident) override;
    void EraseSection(const QString& Name, const QString& Section) override;
    void RenameSection(const QString& Name, const QString& OldSection, const QString& NewSection) override;
    bool UpdateFiles(bool silent) override;
    // Reloads nothing and never reaches the core database: false, so readers keep
    // the records they hold.
    bool Refresh(bool Allways) override;
    // False before the core database exists.
    bool GetMemoryMode() override;
    // True makes the core database; false only reaches one that exists.
    void SetMemoryMode(bool Value) override;
    void SetDataBaseName(const QString& Value) override;
    void SetFormatSettings(const platform::TFormatSettings& Value) override;
    platform::TFormatSettings GetFormatSettings() override;
    bool GetTemporaryMode() override;
    void SetAllUseRegistry(bool Value) override;
    void SetAllUseRegistryKeyName(const QString& Value) override;
    bool GetAllUseRegistry() override;
    QString GetAllUseRegistryKeyName() override;
    void AddUseRegistry(const QString& DBName, const QString& KeyName) override;
    void SetDir(const QString& Value) override;
    void SetDirTemp(const QString& Value) override;
    void SetTemporaryMode(bool Value) override;
    QString GetDir() override;
    QString GetTempDir() override;
    QString GetDataBaseName() override;
    // Empty before the core database exists.
    QString GetLastErrors() override;
    // IIniSectionGenerations: the core database's number.
    uint64_t SectionGeneration(const QString& Name, const QString& Section) override;

private:
    core::TINIDataBase& EnsureIniDatabase();

    core::TINIDataBase* FIniDatabase = nullptr; // one reference held while set
    platform::TFormatSettings FFormatSettings;
    bool FTemporaryMode = false;
    QString FDir;
    QString FDirTemp;
    QString FDataBaseName;
};

} // namespace store
