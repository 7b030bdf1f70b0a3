#pragma once

// The INI-file database as its users (the document store, settings) see it; the
// implementation is TINIDataBase (core/ini/inidatabase.h). It lives beside its
// implementation because the core layer reaches no service interface above it;
// interfaces/inidatabase.h names it for the subsystems as interfaces::IIniDataBase.

#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QIODevice;

namespace platform {
class TStringList;
}

namespace core {

// A small database of named tables, each an INI document named by its table name (a
// file name such as "DIndex.dta"). Every operation takes the table name first; the
// INI operations behave as those of the table's class. Handed out as a direct
// reference (no identifier, never queried).
class IIniDataBase : public platform::IInterface
{
    FZ_INTERFACE(IIniDataBase, platform::IInterface)
public:
    // The table's exclusive file lock (5 s of retries; the open error propagates).
    // False when the lock cannot be taken because the table's folder cannot be
    // created; a registry table does nothing and gives true.
    virtual bool Lock(const QString& Name) = 0;
    virtual bool Unlock(const QString& Name) = 0;
    virtual bool SectionExists(const QString& Name, const QString& Section) = 0;
    virtual bool ValueExists(const QString& Name, const QString& Section, const QString& Ident) = 0;
    virtual QString ReadString(const QString& Name, const QString& Section, const QString& Ident,
                               const QString& Default) = 0;
    // Character 0 for an empty value, the middle character of a three-character value
    // (a quoted character), else the first; Default when the key is missing.
    virtual QChar ReadChar(const QString& Name, const QString& Section, const QString& Ident, QChar Default) = 0;
    // Value between double quotes; character 0 writes an empty value.
    virtual void WriteChar(const QString& Name, const QString& Section, const QString& Ident, QChar Value) = 0;
    virtual void WriteString(const QString& Name, const QString& Section, const QString& Ident,
                             const QString& Value) = 0;
    virtual int32_t ReadInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Default) = 0;
    virtual void WriteInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Value) = 0;
    virtual bool ReadBool(const QString& Name, const QString& Section, const QString& Ident, bool Default) = 0;
    virtual void WriteBool(const QString& Name, const QString& Section, const QString& Ident, bool Value) = 0;
    // The number of bytes read into Value at its position.
    virtual int ReadBinaryStream(const QString& Name, const QString& Section, const QString& Ident,
                                 QIODevice& Value) = 0;
    virtual void WriteBinaryStream(const QString& Name, const QString& Section, const QString& Ident,
                                   QIODevice& Value) = 0;
    virtual platform::TDateTime ReadDate(const QString& Name, const QString& Section, const QString& Ident,
                                         platform::TDateTime Default) = 0;
    virtual void WriteDate(const QString& Name, const QString& Section, const QString& Ident,
                           platform::TDateTime Value) = 0;
    virtual platform::TDateTime ReadDateTime(const QString& Name, const QString& Section, const QString& Ident,
                                             platform::TDateTime Default) = 0;
    virtual void WriteDateTime(const QString& Name, const QString& Section, const QString& Ident,
                               platform::TDateTime Value) = 0;
    virtual double ReadFloat(const QString& Name, const QString& Section, const QString& Ident, double Default) = 0;
    virtual void WriteFloat(const QString& Name, const QString& Section, const QString& Ident, double Value) = 0;
    // The value read as a float and rounded to four decimals (halves to even);
    // Default when it is missing or not a number.
    virtual platform::Currency ReadCurr(const QString& Name, const QString& Section, const QString& Ident,
                                        platform::Currency Default) = 0;
    // Stored so that ReadCurr gives Value back exactly: a file table holds the decimal
    // text ("1234.5678"), a registry table the 8-byte float.
    virtual void WriteCurr(const QString& Name, const QString& Section, const QString& Ident,
                           platform::Currency Value) = 0;
    virtual platform::TDateTime ReadTime(const QString& Name, const QString& Section, const QString& Ident,
                                         platform::TDateTime Default) = 0;
    virtual void WriteTime(const QString& Name, const QString& Section, const QString& Ident,
                           platform::TDateTime Value) = 0;
    // Key names.
    virtual void ReadSection(const QString& Name, const QString& Section, platform::TStringList& Strings) = 0;
    virtual void ReadSections(const QString& Name, platform::TStringList& Strings) = 0;
    // Key lines ("name=value").
    virtual void ReadSectionValues(const QString& Name, const QString& Section, platform::TStringList& Strings) = 0;
    // A file table's section becomes exactly these lines; a registry table gets them as
    // values and keeps its other values.
    virtual void WriteSectionValues(const QString& Name, const QString& Section,
                                    const platform::TStringList& Strings) = 0;
    virtual void DeleteKey(const QString& Name, const QString& Section, const QString& Ident) = 0;
    virtual void EraseSection(const QString& Name, const QString& Section) = 0;
    // Copies the lines to NewSection (unless it is empty), then erases OldSection.
    virtual void RenameSection(const QString& Name, const QString& OldSection, const QString& NewSection) = 0;
    // Saves every changed file table; true when the data reached the table files.
    virtual bool UpdateFiles(bool silent) = 0;
    // Reloads file tables changed on disk; without Allways at most once a second.
    // True when a table had changed.
    virtual bool Refresh(bool Allways) = 0;
    virtual bool GetMemoryMode() = 0;
    // For tables opened afterwards: they are never written.
    virtual void SetMemoryMode(bool Value) = 0;
    virtual void SetDataBaseName(const QString& Value) = 0;
    // Stored and copied into every open table.
    virtual void SetFormatSettings(const platform::TFormatSettings& Value) = 0;
    virtual platform::TFormatSettings GetFormatSettings() = 0;
    // True once a recovery copy was applied or written.
    virtual bool GetTemporaryMode() = 0;
    // For tables opened afterwards: every table is the registry key AllUseRegistryKeyName.
    virtual void SetAllUseRegistry(bool Value) = 0;
    virtual void SetAllUseRegistryKeyName(const QString& Value) = 0;
    virtual bool GetAllUseRegistry() = 0;
    virtual QString GetAllUseRegistryKeyName() = 0;
    // For a table opened afterwards: keep it under the current user's registry key
    // KeyName instead of a file (an empty KeyName removes the mapping).
    virtual void AddUseRegistry(const QString& DBName, const QString& KeyName) = 0;
    // The folder of the table files ("/" appended unless empty); open tables keep
    // their files.
    virtual void SetDir(const QString& Value) = 0;
    // The folder under which recovery copies are kept ("/" appended unless empty).
    virtual void SetDirTemp(const QString& Value) = 0;
    virtual void SetTemporaryMode(bool Value) = 0;
    virtual QString GetDir() = 0;
    // DirTemp, or the user's private temporary folder when it is empty.
    virtual QString GetTempDir() = 0;
    virtual QString GetDataBaseName() = 0;
    // The last error report, emptied by reading it.
    virtual QString GetLastErrors() = 0;
};

// What a database can tell about one of its sections without reading it: a number
// that changes whenever the lines the database reads for the section change (a change
// made through any object over the database, another object's save merged in, a
// reload from the disk), and that never stands for other lines once given. So a caller
// that worked something out of the lines may keep it while the number stays the same.
// 0 when the database cannot tell (a registry table, a missing section): then the
// lines themselves must be compared. Reached with dynamic_cast from the IIniDataBase
// of a database that keeps such numbers.
class IIniSectionGenerations
{
public:
    virtual uint64_t SectionGeneration(const QString& Name, const QString& Section) = 0;

protected:
    ~IIniSectionGenerations() = default;
};

} // namespace core
