#pragma once

// The document database as every driver offers it: the manager that hands out the
// table objects (data files, index, dictionary, profiles, streams), and the companion
// of the stores that keep documents in files of their own. Callers never see which
// driver is in use. The table interfaces are declared with their tables.

#include "abi/progress.h"
#include "platform/runtime/guid.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace interfaces {

class IFormularzeZUV_DataFileIndex;
class IFormularzeZUV_DataFile;
class IFormularzeZUV_DataStreamFile;
class IFormularzeZUV_DataDoc;
class IFormularzeZUV_DictionaryFile;
class IFormularzeZUV_FormsListData;
class IFormularzeZUV_FormsParams;
class IFormularzeZUV_UserProfile;
class IFormularzeZUV_AppProfile;

// A document database. Getters answer the live table object when one exists (two
// callers asking for the same table share it while anyone holds it), else a new one.
class IFormularzeZUV_DBManager : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DBManager, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{8875C399-0251-483C-ADDB-5F4571D83150}");

    virtual platform::IntfPtr<IFormularzeZUV_DataFileIndex> GetDataFileIndex(const QString& AUserID,
                                                                             const QString& ADataAreaID) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataFile> GetDataFile(const QString& AID, const QString& AUserID,
                                                                   const QString& ADataAreaID) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataStreamFile> GetDataStreamDefaultFile(const QString& ADataAreaID) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataStreamFile> GetDataStreamFile(const QString& ADataAreaID) = 0;
    // One record per ID, in the IDs' order (ADataDocs gets the same length).
    virtual bool GetDataDocs(const QStringList& ADocIDs,
                             std::vector<platform::IntfPtr<IFormularzeZUV_DataDoc>>& ADataDocs, const QString& AUserID,
                             const QString& ADataAreaID) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DictionaryFile> GetDictionaryFile(const QString& AUserID,
                                                                               const QString& ADataAreaID) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_FormsListData> GetFormsListData() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_FormsParams> GetFormsParams() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_UserProfile> GetUserProfile(const QString& AUserID) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_AppProfile> GetAppProfile(const QString& AAppSymbol) = 0;
    virtual int32_t UserIDCount() = 0;
    virtual QString GetUserID(int32_t Index) = 0;
    virtual int32_t DataAreaIDCount(const QString& AUserID) = 0;
    virtual QString GetDataAreaID(const QString& AUserID, int32_t Index) = 0;
    // Copies every document of Source into this database.
    virtual bool ImportFrom(platform::IntfPtr<IFormularzeZUV_DBManager>& Source, ITarn2LIBProgress* ImportProgress) = 0;
    // The driver's parameter dialog over Params; true when the user accepted it.
    virtual bool OpenParamsWindow(intptr_t Handle, QString& Params, bool DefaultParams) = 0;
    virtual void Flush() = 0;
    // A 16-bit boolean: non-zero when the database opened.
    virtual int16_t IsValid() = 0;
    virtual QString GetDataPath() = 0;
    virtual QString GetAppDataPath() = 0;
    virtual QString GetUserProfilePath() = 0;
    virtual bool GetImportMode() = 0;
    virtual void SetImportMode(bool Value) = 0;
    virtual void BeginBuffered() = 0;
    virtual void EndBuffered() = 0;
};

// The file names of a store that keeps documents in files of their own.
class IFormularzeZUV_DBManagerAdv : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DBManagerAdv, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{AD781A62-48C0-4301-BB83-2041A875DB80}");

    virtual QString GetCurrentFileName() = 0;
    virtual void SetCurrentFileName(const QString& AFileName) = 0;
    virtual QString GetFileNameByDocID(const QString& DocID) = 0;
    virtual void SetFileNameByDocID(const QString& DocID, const QString& FileName) = 0;
};

} // namespace interfaces
