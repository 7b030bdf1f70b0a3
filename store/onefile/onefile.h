#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/dbmanager.h"
#include "interfaces/inidatabase.h"
#include "store/data/datafile.h"
#include "store/data/datafileindex.h"
#include "store/db/livelists.h"

#include <QList>
#include <QStringList>

namespace store {

using interfaces::IFormularzeZUV_DBManager;
using interfaces::IFormularzeZUV_DBManagerAdv;

class TFormularzeZUVDBFiles;

// The title of a store's data file and of its forms.
extern const QString kOneFileTitle; // "One file"

// What is wrong with a store file, in the user's words ("nie jest plikiem danych...");
// empty when it reads as a store. Documents whose data is damaged (incomplete or
// changed) do not make the file unreadable: they are named in Damaged.
QString OneFileStoreFault(const QString& FileName, IFormularzeZUV_DBManager* Main, QStringList& Damaged);

// The store file a document was last read from (empty when none); process-wide.
QString DocumentFileOf(const QString& DocID);
void SetDocumentFile(const QString& DocID, const QString& FilePath);
void RemoveDocumentFile(const QString& DocID);

// The one data file of a store: its records and its index entries share the store's
// table. Bound to a multi-file store, it follows that store's current file.
class TFormularzeZUVOneFile_DataFile : public TFormularzeZUV_DataFile
{
public:
    // AFileName is the table (the store's name, or the list of names of a read-only
    // set); AKey tells stores apart in the process-wide list (the full path).
    TFormularzeZUVOneFile_DataFile(const QString& AFileName, const QString& AKey, IIniDataBase* AIniDB,
                                   TFormularzeZUVDBFiles* ADBFiles = nullptr);
    ~TFormularzeZUVOneFile_DataFile() override;

    QString TableName() override;
    QString IndexTableName() override { return TableName(); }
    QString GetTitle() override { return kOneFileTitle; }
    void LoadDocs() override;
    DocPtr DataDocByID(const QString& AID) override;

    const QString& Key() const { return FKey; }
    IIniDataBase* Database() const { return IniDB(); }
    QString FileName() const { return FFileName; }
    // Switches the bound multi-file store to another file and reloads from it.
    void SetFileName(const QString& Value);

protected:
    // The store holds documents of many forms: each form's short name is the title the
    // saving window gave before posting its record, else the form's symbol; never the
    // store's own title.
    QString FormShortName(TFormularzeZUV_DataDoc& Doc) override;

private:
    QString FFileName;
    QString FFileNamePath;
    QString FKey;
    TFormularzeZUVDBFiles* FDBFiles; // not held: the store holds its data files
    TLiveListEntry<TFormularzeZUVOneFile_DataFile> FLiveEntry{this};
};

// The index of a store: the store's own table, never repaired.
class TFormularzeZUVOneFile_DataFileIndex : public TFormularzeZUV_DataFileIndex
{
public:
    TFormularzeZUVOneFile_DataFileIndex(const QString& AUserID, IIniDataBase* AIniDB, const QString& ADataAreaID,
                                        const QString& ATable);
    void Repair() override { }
};

// A chosen set of documents of any forms in one file (*.FENDZUV): a database manager
// whose documents live in the file while everything else (dictionaries, profiles,
// streams, paths) is the main manager's.
class TFormularzeZUVOneFile_DBManager
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DBManager>
{
public:
    // A store opened only for reading (ToSave false) never writes to disk.
    TFormularzeZUVOneFile_DBManager(const QString& AFileName, bool ToSave, IFormularzeZUV_DBManager* AMainDBManager);
    ~TFormularzeZUVOneFile_DBManager() override;

    // The file holds a store: it has [DocList].
    bool IsDataFileValid();
    // Starts the store afresh in memory: the next Flush replaces the file as a whole
    // (written beside it and renamed over it), so a failed save leaves the old file.
    void ClearForReplace();
    IIniDataBase* Database() const { return FDBIniData.Get(); }

    platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> GetDataFileIndex(const QString& AUserID,
                                                                                 const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> GetDataFile(const QString& AID, const QString& AUserID,
                                                                       const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
    GetDataStreamDefaultFile(const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile> GetDataStreamFile(const QString& ADataAreaID) override;
    bool GetDataDocs(const QStringList&, std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc>>&,
                     const QString&, const QString&) override
    {
        return false;
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> GetDictionaryFile(const QString& AUserID,
                                                                                   const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData> GetFormsListData() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams> GetFormsParams() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> GetUserProfile(const QString& AUserID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile> GetAppProfile(const QString& AAppSymbol) override;
    int32_t UserIDCount() override { return 0; }
    QString GetUserID(int32_t) override { return QString(); }
    int32_t DataAreaIDCount(const QString&) override { return 0; }
    QString GetDataAreaID(const QString&, int32_t) override { return QString(); }
    bool ImportFrom(platform::IntfPtr<IFormularzeZUV_DBManager>& Source,
                    interfaces::ITarn2LIBProgress* ImportProgress) override;
    bool OpenParamsWindow(intptr_t, QString&, bool) override { return false; }
    void Flush() override;
    int16_t IsValid() override { return 1; }
    QString GetDataPath() override;
    QString GetAppDataPath() override;
    QString GetUserProfilePath() override;
    bool GetImportMode() override { return FImportMode; }
    void SetImportMode(bool Value) override { FImportMode = Value; }
    void BeginBuffered() override { ++FBuffered; }
    void EndBuffered() override;

protected:
    // For the multi-file reader: the database and the table are given.
    TFormularzeZUVOneFile_DBManager(IIniDataBase* ADatabase, const QString& ATable, const QString& AKey,
                                    IFormularzeZUV_DBManager* AMainDBManager);

private:
    QString FFileName;
    QString FKey;
    platform::IntfPtr<IIniDataBase> FDBIniData;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> FDataFileIndex;
    platform::IntfPtr<IFormularzeZUV_DBManager> FMainDBManager;
    int FBuffered = 0;
    QList<platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>> FDataListBuffer;
    bool FImportMode = false;
};

// Several stores read as one: documents of every file in file order, each key from the
// first file that has it. Nothing is ever written to the files.
class TFormularzeZUVOneFile_DBManagerForReadMultipleFiles : public TFormularzeZUVOneFile_DBManager
{
public:
    TFormularzeZUVOneFile_DBManagerForReadMultipleFiles(const QStringList& AFileNames,
                                                        IFormularzeZUV_DBManager* AMainDBManager);
};

// A store whose current file can be switched, for drivers that keep each document in
// a file of its own; remembers which file each document was read from.
class TFormularzeZUVDBFiles : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DBManagerAdv,
                                                          IFormularzeZUV_DBManager>
{
public:
    TFormularzeZUVDBFiles(const QString& DataBaseSymbol, IFormularzeZUV_DBManager* SysDBManager, QString& DBParams);

    IIniDataBase* CurrentDatabase() const { return FDBIniData.Get(); }
    QString CurrentFileNameOnly() const { return FFileName; }

    QString GetCurrentFileName() override { return FFileNamePath; }
    void SetCurrentFileName(const QString& AFileName) override;
    QString GetFileNameByDocID(const QString& DocID) override { return DocumentFileOf(DocID); }
    void SetFileNameByDocID(const QString& DocID, const QString& FileName) override
    {
        SetDocumentFile(DocID, FileName);
    }

    platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> GetDataFileIndex(const QString& AUserID,
                                                                                 const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> GetDataFile(const QString& AID, const QString& AUserID,
                                                                       const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
    GetDataStreamDefaultFile(const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile> GetDataStreamFile(const QString& ADataAreaID) override;
    bool GetDataDocs(const QStringList& ADocIDs,
                     std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc>>& ADataDocs,
                     const QString& AUserID, const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> GetDictionaryFile(const QString& AUserID,
                                                                                   const QString& ADataAreaID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData> GetFormsListData() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams> GetFormsParams() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> GetUserProfile(const QString& AUserID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile> GetAppProfile(const QString& AAppSymbol) override;
    int32_t UserIDCount() override { return 0; }
    QString GetUserID(int32_t) override { return QString(); }
    int32_t DataAreaIDCount(const QString&) override { return 0; }
    QString GetDataAreaID(const QString&, int32_t) override { return QString(); }
    bool ImportFrom(platform::IntfPtr<IFormularzeZUV_DBManager>&, interfaces::ITarn2LIBProgress*) override
    {
        return false;
    }
    bool OpenParamsWindow(intptr_t, QString&, bool) override { return false; }
    void Flush() override;
    int16_t IsValid() override { return 1; }
    QString GetDataPath() override;
    QString GetAppDataPath() override;
    QString GetUserProfilePath() override;
    bool GetImportMode() override { return FImportMode; }
    void SetImportMode(bool Value) override { FImportMode = Value; }
    void BeginBuffered() override { ++FBuffered; }
    void EndBuffered() override;

private:
    platform::IntfPtr<IIniDataBase> FDBIniData;
    QString FDataBaseSymbol;
    QString FDBParams;
    platform::IntfPtr<IFormularzeZUV_DBManager> FSysDBManager;
    int FBuffered = 0;
    QList<platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>> FDataListBuffer;
    QString FFileName;
    QString FFileNamePath;
    bool FImportMode = false;
};

} // namespace store
