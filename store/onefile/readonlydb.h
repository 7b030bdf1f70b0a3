#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/inidatabase.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace core {
class TINIDataBase;
}
namespace platform {
class TCustomIniFile;
}

namespace store {

// Several INI files read as one database that never writes. The table name of every
// call is the list of full file names, one per line; a key is read from the first
// file that has it, sections and section lists gather every file's in file order.
// The keys of a set of files are indexed once, when the set is first named, so a read
// costs the same whatever the number of files.
class TIniDataBaseForReadOnly : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IIniDataBase>
{
public:
    TIniDataBaseForReadOnly();
    ~TIniDataBaseForReadOnly() override;

    bool Lock(const QString& Name) override;
    bool Unlock(const QString& Name) override;
    bool SectionExists(const QString& Name, const QString& Section) override;
    bool ValueExists(const QString& Name, const QString& Section, const QString& Ident) override;
    QString ReadString(const QString& Name, const QString& Section, const QString& Ident,
                       const QString& Default) override;
    QChar ReadChar(const QString& Name, const QString& Section, const QString& Ident, QChar Default) override;
    void WriteChar(const QString&, const QString&, const QString&, QChar) override { }
    void WriteString(const QString&, const QString&, const QString&, const QString&) override { }
    int32_t ReadInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Default) override;
    void WriteInteger(const QString&, const QString&, const QString&, int32_t) override { }
    bool ReadBool(const QString& Name, const QString& Section, const QString& Ident, bool Default) override;
    void WriteBool(const QString&, const QString&, const QString&, bool) override { }
    int ReadBinaryStream(const QString& Name, const QString& Section, const QString& Ident, QIODevice& Value) override;
    void WriteBinaryStream(const QString&, const QString&, const QString&, QIODevice&) override { }
    platform::TDateTime ReadDate(const QString& Name, const QString& Section, const QString& Ident,
                                 platform::TDateTime Default) override;
    void WriteDate(const QString&, const QString&, const QString&, platform::TDateTime) override { }
    platform::TDateTime ReadDateTime(const QString& Name, const QString& Section, const QString& Ident,
                                     platform::TDateTime Default) override;
    void WriteDateTime(const QString&, const QString&, const QString&, platform::TDateTime) override { }
    double ReadFloat(const QString& Name, const QString& Section, const QString& Ident, double Default) override;
    void WriteFloat(const QString&, const QString&, const QString&, double) override { }
    platform::Currency ReadCurr(const QString& Name, const QString& Section, const QString& Ident,
                                platform::Currency Default) override;
    void WriteCurr(const QString&, const QString&, const QString&, platform::Currency) override { }
    platform::TDateTime ReadTime(const QString& Name, const QString& Section, const QString& Ident,
                                 platform::TDateTime Default) override;
    void WriteTime(const QString&, const QString&, const QString&, platform::TDateTime) override { }
    void ReadSection(const QString& Name, const QString& Section, platform::TStringList& Strings) override;
    void ReadSections(const QString& Name, platform::TStringList& Strings) override;
    void ReadSectionValues(const QString& Name, const QString& Section, platform::TStringList& Strings) override;
    void WriteSectionValues(const QString&, const QString&, const platform::TStringList&) override { }
    void DeleteKey(const QString&, const QString&, const QString&) override { }
    void EraseSection(const QString&, const QString&) override { }
    void RenameSection(const QString&, const QString&, const QString&) override { }
    bool UpdateFiles(bool) override { return true; }
    // Reloads through the inner database; a reload drops the key index.
    bool Refresh(bool Allways) override;
    bool GetMemoryMode() override { return true; }
    void SetMemoryMode(bool) override { }
    void SetDataBaseName(const QString&) override { }
    void SetFormatSettings(const platform::TFormatSettings& Value) override;
    platform::TFormatSettings GetFormatSettings() override;
    bool GetTemporaryMode() override { return false; }
    void SetAllUseRegistry(bool Value) override;
    void SetAllUseRegistryKeyName(const QString& Value) override;
    bool GetAllUseRegistry() override;
    QString GetAllUseRegistryKeyName() override;
    void AddUseRegistry(const QString& DBName, const QString& KeyName) override;
    void SetDir(const QString& Value) override;
    void SetDirTemp(const QString& Value) override;
    void SetTemporaryMode(bool) override { }
    QString GetDir() override { return QString(); }
    QString GetTempDir() override { return QString(); }
    QString GetDataBaseName() override { return QString(); }
    QString GetLastErrors() override { return QString(); }

    // How many times the key index was built (tests).
    int IndexBuilds() const { return FIndexBuilds; }

private:
    struct TSectionIndex
    {
        QList<int> Files; // the files holding the section, in file order
        QHash<QString, int> FirstFile; // key (lower case) -> first file holding it
    };

    void Use(const QString& Name);
    // The file that holds the key, or -1.
    int FileOf(const QString& Name, const QString& Section, const QString& Ident);
    const TSectionIndex* SectionOf(const QString& Name, const QString& Section);

    QString FLastName;
    QStringList FFileNames;
    platform::IntfPtr<core::TINIDataBase> FIniDataBase;
    QList<platform::TCustomIniFile*> FFiles; // the open tables of FFileNames, owned by the inner database
    QHash<QString, TSectionIndex> FIndex; // section (lower case) -> its files and keys
    bool FIndexed = false;
    int FIndexBuilds = 0;
};

} // namespace store
