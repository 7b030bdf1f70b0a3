#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/documentstore.h"
#include "interfaces/inidatabase.h"
#include "store/db/livelists.h"

#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TStringList;
}

namespace store {

using interfaces::IFormularzeZUV_AppProfile;
using interfaces::IFormularzeZUV_DataFileIndex;
using interfaces::IFormularzeZUV_HistoryList;
using interfaces::IIniDataBase;
using interfaces::IStringList;

// The document index "DIndex.dta": per record its form symbol, caption, data areas,
// dates and whether it has parents; per form its title and data file. The data files
// write it as they save; an index older than version 6 is rebuilt from the data
// files (and their recovery copies) when the object is created. A newer one checks
// the data files written since it was (the index file's time): one whose save stamp
// ([Params] SaveStamp) is not the index's ([SaveStamps], keyed by the table) had a
// save cut before the index followed, and that form's entries are rebuilt from it.
// A data area "*" means all data areas.
class TFormularzeZUV_DataFileIndex
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DataFileIndex>
{
public:
    TFormularzeZUV_DataFileIndex(const QString& AUserID, IIniDataBase* AIniDB, const QString& ADataAreaID);
    ~TFormularzeZUV_DataFileIndex() override;

    platform::IntfPtr<IStringList> GetAllFormSymbols() override;
    platform::IntfPtr<IStringList> GetAllFormShortTitles() override;
    platform::IntfPtr<IStringList> GetDocsNames(const QStringList& FormSymbols, platform::TDateTime DateFrom,
                                                platform::TDateTime DateTo, uint8_t DateKind,
                                                int16_t SkipChildren) override;
    QString GetFormSymbol(const QString& DocID) override;
    QString GetFormDataArea(const QString& DocID) override;

    // GetDocsNames into a runtime list (the interface wraps it).
    void DocsNames(const QStringList& FormSymbols, platform::TDateTime DateFrom, platform::TDateTime DateTo,
                   uint8_t DateKind, bool SkipChildren, platform::TStringList& Result);
    bool ParentsExists(const QString& DocID);
    // Rebuilds the per-record sections from every data file of the database's folder
    // and from the recovery copies of unsaved ones; marks the index version 6. A table
    // of many records shows the rebuild's progress (platform::UIServices().Progress),
    // and the window closes at the end.
    virtual void Repair();
    // Moves the older [DocsIndex] into [DocIndex].
    void RepairDocIndex();

protected:
    // An index kept in another table, used as it stands (never repaired).
    TFormularzeZUV_DataFileIndex(const QString& AUserID, IIniDataBase* AIniDB, const QString& ADataAreaID,
                                 const QString& AIndexTable);

private:
    struct TRecords;
    // The records as the sections now stand (worked out again when the database
    // reports a section changed, or cannot tell).
    TRecords& Records();
    // The creation (Kind 1) or modification dates of the records' lines of names.
    const std::vector<platform::TDateTime>& RecordDates(TRecords& Records, uint8_t Kind);
    // The section's change number; Known turns false when the database cannot tell.
    uint64_t Generation(const QString& Section, bool& Known);
    // Whether a record's data areas (one, or several as delimited text) hold the
    // index's data area.
    bool InDataArea(QStringView Areas) const;
    void RepairTable(const QString& Table);
    // Rebuilds the forms whose data files are ahead of the index.
    void RepairBehind();
    // One form's entries from its data file, stale ones dropped.
    void RepairForm(const QString& Table);

    platform::IntfPtr<IIniDataBase> FIniDB;
    QString FUserID;
    QString FDataAreaID;
    QString DIndexFileName;
    std::unique_ptr<TRecords> FRecords;
    // The full rebuild's progress (the UI services' progress window): tables done of
    // all; a large table reports its records as it goes.
    struct TProgress
    {
        int Tables = 0; // none while no full rebuild runs
        int Table = 0;
        bool Shown = false;
    };
    TProgress FProgress;
};

// Most-recently-used entries, oldest first, with a lookup set; at most MaxCount
// entries (0: no limit), the oldest dropped by Add.
class TFormularzeZUV_HistoryList
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_HistoryList>
{
public:
    TFormularzeZUV_HistoryList();
    ~TFormularzeZUV_HistoryList() override;

    // Takes effect at the next Add.
    void SetMaxCount(int32_t Value) override { FMaxCount = Value; }
    int32_t GetMaxCount() override { return FMaxCount; }
    // Comma text, oldest first.
    QString GetAsString() override;
    void SetAsString(const QString& Value) override;
    void Add(const QString& S) override;
    void Remove(const QString& S) override;
    bool Exists(const QString& S) override;

private:
    std::unique_ptr<platform::TStringList> FList;
    std::unique_ptr<platform::TStringList> FSortList;
    int32_t FMaxCount = 0;
};

// The application's profile: its symbol and the installation's unique ID, kept in
// [Params] UniqueID of "AppProfile.dta" and shared by every profile of the database.
class TFormularzeZUV_AppProfile
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_AppProfile>
{
public:
    TFormularzeZUV_AppProfile(const QString& AAppSymbol, IIniDataBase* AIniDB);

    QString AppSymbol() override { return FAppSymbol; }
    QString UniqueID() override;

private:
    platform::IntfPtr<IIniDataBase> FIniDB;
    QString FAppSymbol;
    QString FUniqueID;
    TLiveListEntry<TFormularzeZUV_AppProfile> FLiveEntry{this};
};

// Base of parameter records kept in an INI database. Create loads the record;
// flush() saves it when modified; the destruction only tells OnDestroy (and logs a
// record that was left unsaved).
class TFormularzeZUV_CustomParams : public core::TTarn2LibInterfacedObject
{
public:
    using TOnDestroy = std::function<void(TFormularzeZUV_CustomParams*)>;

    // A new record of class T, loaded.
    template <class T, class... Args>
    static T* Create(const QString& AID, IIniDataBase* AIniDB, TOnDestroy AOnDestroy, Args&&... args)
    {
        T* params = core::New<T>(AID, AIniDB, std::move(AOnDestroy), std::forward<Args>(args)...);
        params->Load();
        return params;
    }
    ~TFormularzeZUV_CustomParams() override;

    virtual void Load() = 0;
    virtual void Save() = 0;
    // Saves when modified; raises what Save raises.
    void flush();

    const QString& ID() const { return FID; }
    void SetID(const QString& Value) { FID = Value; }
    IIniDataBase* IniDB() const { return FIniDB.Get(); }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    void SetOnDestroy(TOnDestroy Value) { FOnDestroy = std::move(Value); }

protected:
    TFormularzeZUV_CustomParams(const QString& AID, IIniDataBase* AIniDB, TOnDestroy AOnDestroy);

private:
    QString FID;
    platform::IntfPtr<IIniDataBase> FIniDB;
    bool FModified = false;
    TOnDestroy FOnDestroy;
};

} // namespace store
