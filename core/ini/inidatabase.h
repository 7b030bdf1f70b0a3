#pragma once

#include "core/base/interfacedobject.h"
#include "core/ini/inidatabaseintf.h"
#include "core/registry/reginifile.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace platform {
class TCustomIniFile;
class TStringList;
} // namespace platform

namespace core {

class IIniRecord;
class IIniSubData;
class TFastMemIniFile;
class TIniSubDataLink;
class TUseRegistryDefList;
namespace inidb {
class TIniSubData;
}

// A registry table: a key of the current user's hive (with the hive rule) whose
// sub-keys are the sections and values the keys. Keeps a copy of the database's
// format settings, which the registry operations do not use.
class TDBRegistryIniFile : public TRegistryIniFile
{
public:
    using TRegistryIniFile::TRegistryIniFile;

    const platform::TFormatSettings& FormatSettings() const { return FFormatSettings; }
    void SetFormatSettings(const platform::TFormatSettings& Value) { FFormatSettings = Value; }

    // Writes every line as a value of the section's key: "name=value" as name and
    // value, a line without "=" as a value of that name with an empty text. Other
    // values of the key stay.
    void WriteSectionValues(const QString& Section, const platform::TStringList& Strings);
    // Copies the lines to NewName (unless it is empty), then erases OldName.
    void RenameSection(const QString& OldName, const QString& NewName);

private:
    platform::TFormatSettings FFormatSettings;
};

// The INI-file database. A table opens on first use and stays open. A file table
// lives in Dir + name, UTF-8 with a byte-order mark; a table mapped to the registry
// (AddUseRegistry, AllUseRegistry) is a TDBRegistryIniFile.
//
// UpdateFiles locks every changed file table (waiting up to the lock time-out for
// all of them together), then writes them all, then unlocks.
// When that fails the user is asked (unless silent) whether to retry; otherwise the
// pending changes go to recovery copies and stay in memory as the tables' content.
// Recovery copies live in a private folder of the user: TempDir + "FendoZUV.TEMP/"
// and one subfolder per data folder (named after it), each made with mode 0700 and
// used only when it is a real folder owned by the user; a copy is named after its
// table file plus ".TEMP" and applied as pending changes when a new database object
// opens the table. A copy is deleted once the table file holding its data was
// written by this object.
//
// Owners call Flush() before releasing the last reference: the destructor saves
// what is left too, but only logs a failure. Main thread only.
class TINIDataBase : public platform::Implements<TTarn2LibInterfacedObject, IIniDataBase>, public IIniSectionGenerations
{
public:
    // Dir is kept as given (callers usually set it afterwards with SetDir).
    explicit TINIDataBase(const QString& ADir = QString());
    ~TINIDataBase() override;

    // Writes back the nested documents, then saves every changed file table under its
    // lock (no question, no recovery copy). Every table is tried; the first error is
    // raised afterwards.
    void Flush();

    // The open table object, opening it when needed (recovery copy applied).
    platform::TCustomIniFile* IniFile(const QString& IniFileName);
    // A record over one section of a table; the database must outlive it.
    platform::IntfPtr<IIniRecord> GetRecord(const QString& Name, const QString& Section);
    // A nested document over one value of a table, written back into it by
    // UpdateFiles, Flush, the database's destruction (which then detaches it) and the
    // release of its last reference.
    platform::IntfPtr<IIniSubData> GetSubData(const QString& Name, const QString& Section, const QString& Ident);
    // Where the recovery copy of file table Name is written and looked up.
    QString RecoveryCopyFileName(const QString& Name);
    const QString& DirTemp() const { return FDirTemp; }

    // IIniDataBase
    bool Lock(const QString& Name) override;
    bool Unlock(const QString& Name) override;
    bool SectionExists(const QString& Name, const QString& Section) override;
    bool ValueExists(const QString& Name, const QString& Section, const QString& Ident) override;
    QString ReadString(const QString& Name, const QString& Section, const QString& Ident,
                       const QString& Default) override;
    QChar ReadChar(const QString& Name, const QString& Section, const QString& Ident, QChar Default) override;
    void WriteChar(const QString& Name, const QString& Section, const QString& Ident, QChar Value) override;
    void WriteString(const QString& Name, const QString& Section, const QString& Ident, const QString& Value) override;
    int32_t ReadInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Default) override;
    void WriteInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Value) override;
    bool ReadBool(const QString& Name, const QString& Section, const QString& Ident, bool Default) override;
    void WriteBool(const QString& Name, const QString& Section, const QString& Ident, bool Value) override;
    int ReadBinaryStream(const QString& Name, const QString& Section, const QString& Ident, QIODevice& Value) override;
    void WriteBinaryStream(const QString& Name, const QString& Section, const QString& Ident,
                           QIODevice& Value) override;
    platform::TDateTime ReadDate(const QString& Name, const QString& Section, const QString& Ident,
                                 platform::TDateTime Default) override;
    void WriteDate(const QString& Name, const QString& Section, const QString& Ident,
                   platform::TDateTime Value) override;
    platform::TDateTime ReadDateTime(const QString& Name, const QString& Section, const QString& Ident,
                                     platform::TDateTime Default) override;
    void WriteDateTime(const QString& Name, const QString& Section, const QString& Ident,
                       platform::TDateTime Value) override;
    double ReadFloat(const QString& Name, const QString& Section, const QString& Ident, double Default) override;
    void WriteFloat(const QString& Name, const QString& Section, const QString& Ident, double Value) override;
    platform::Currency ReadCurr(const QString& Name, const QString& Section, const QString& Ident,
                                platform::Currency Default) override;
    void WriteCurr(const QString& Name, const QString& Section, const QString& Ident,
                   platform::Currency Value) override;
    platform::TDateTime ReadTime(const QString& Name, const QString& Section, const QString& Ident,
                                 platform::TDateTime Default) override;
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
    bool Refresh(bool Allways) override;
    bool GetMemoryMode() override { return FMemoryMode; }
    void SetMemoryMode(bool Value) override { FMemoryMode = Value; }
    void SetDataBaseName(const QString& Value) override { FDataBaseName = Value; }
    void SetFormatSettings(const platform::TFormatSettings& Value) override;
    platform::TFormatSettings GetFormatSettings() override { return FFormatSettings; }
    bool GetTemporaryMode() override { return FTemporaryMode; }
    void SetAllUseRegistry(bool Value) override { FAllUseRegistry = Value; }
    void SetAllUseRegistryKeyName(const QString& Value) override { FAllUseRegistryKeyName = Value; }
    bool GetAllUseRegistry() override { return FAllUseRegistry; }
    QString GetAllUseRegistryKeyName() override { return FAllUseRegistryKeyName; }
    void AddUseRegistry(const QString& DBName, const QString& KeyName) override;
    void SetDir(const QString& Value) override;
    void SetDirTemp(const QString& Value) override;
    void SetTemporaryMode(bool Value) override { FTemporaryMode = Value; }
    QString GetDir() override { return FDir; }
    QString GetTempDir() override;
    QString GetDataBaseName() override { return FDataBaseName; }
    QString GetLastErrors() override;

    // IIniSectionGenerations: the file table's number for the section (opening the
    // table when needed); 0 for a registry table.
    uint64_t SectionGeneration(const QString& Name, const QString& Section) override;

private:
    friend class inidb::TIniSubData;

    // One open table and what this object knows of its recovery copies.
    struct TTable
    {
        QString Name;
        std::unique_ptr<platform::TCustomIniFile> Ini;
        TFastMemIniFile* File = nullptr; // a file table
        TDBRegistryIniFile* Registry = nullptr; // a registry table
        QStringList CopiedSections; // sent to a copy, not yet in the table file
        QStringList KnownCopies; // copies applied or written by this object
    };

    TTable& Table(const QString& Name);
    void ApplyRecoveryCopy(TTable& Table);
    std::vector<TTable*> ChangedFileTables() const;
    void SaveTable(TTable& Table);
    void DeleteKnownCopies(TTable& Table);
    void WriteRecoveryCopies();
    bool WriteRecoveryCopy(TTable& Table, QString& Folder);
    QString RecoveryFolder(const QString& TableFile);
    void WriteSubDataBack();
    void AddSubData(TIniSubDataLink* SubData);
    void RemoveSubData(TIniSubDataLink* SubData);

    std::vector<std::unique_ptr<TTable>> FTabeleBazy;
    QString FDataBaseName;
    platform::TFormatSettings FFormatSettings;
    QString FDir;
    QString FDirTemp;
    bool FTemporaryMode = false;
    bool FMemoryMode = false;
    platform::TDateTime FRefreshTime = 0;
    bool FAllUseRegistry = false;
    std::unique_ptr<TUseRegistryDefList> FUseRegistryDef;
    QString FAllUseRegistryKeyName;
    QString FLastErrors;
    std::vector<TIniSubDataLink*> FSubDataList;
};

} // namespace core
