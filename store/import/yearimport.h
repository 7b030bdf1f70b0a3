#pragma once

// Import of one taxpayer's year from the folders of the older form programs: the
// INI-style texts DANEFORM.FRI, the forms' data files, ZESTFORM.DTA (sets) and
// eTecla3.dta (e-declaration settings) become documents of the current form modules,
// filled through the engine's per-field text and stored in the document database.

#include "interfaces/dbmanager.h"
#include "interfaces/yearimporthost.h"
#include "platform/runtime/datetime.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace core {
class TFastMemIniFile;
}

namespace store {

// A stored date of fourteen digits, yyyyMMddhhnnss (a part led by "#" is hexadecimal):
// 0 without a valid date, the date alone when the time is missing or invalid.
platform::TDateTime OldZUVDateToDateTime(const QString& Text);

// The entry of a folder named Name without regard to case (the old programs ran where
// names do not differ by case); the folder followed by Name when there is none.
QString FindOldZUVEntry(const QString& Folder, const QString& Name);

// A related document still to import: where it lies and the import that found it.
struct TRDoImportu
{
    QString ID;
    uint16_t Year = 0;
    int32_t PodatnikIndex = 0;
    uint16_t ToYear = 0;
    int32_t ToPodatnikIndex = 0;
    QString ToDataArea;
    bool Deleted = false;
};

// The queue of related documents still to import, in arrival order, each ID once.
class TDoImportu
{
public:
    // Ignored when the ID is already queued.
    void Add(const QString& AID, uint16_t AYear, int32_t APodatnikIndex, int32_t AToPodatnikIndex, uint16_t AToYear,
             const QString& AToDataArea);
    void Add(const TRDoImportu& R);
    // Adds every live record of another queue.
    void Append(const TDoImportu& DoImportu);
    // Marks every listed, queued ID deleted.
    void Remove(const QStringList& IDs);
    // Marks the record at the iteration position deleted.
    void Delete();
    int Count() const { return int(FSortByID.size()); }
    void Clear();
    // Iteration over the live records; false at the end.
    bool First(TRDoImportu& R);
    bool Next(TRDoImportu& R);

private:
    QMap<QString, int> FSortByID; // live ID -> position in FList
    std::vector<TRDoImportu> FList;
    int FPosition = -1;
};

// The sorted set of imported document IDs.
class TImportowane
{
public:
    void Add(const QString& AID) { FIDs.insert(AID); }
    void Append(const TImportowane& AImportowane) { FIDs.unite(AImportowane.FIDs); }
    bool Exists(const QString& AID) const { return FIDs.contains(AID); }
    QStringList AsStrings() const;
    void Clear() { FIDs.clear(); }
    int Count() const { return int(FIDs.size()); }

private:
    QSet<QString> FIDs;
};

// The set relations of one ZESTFORM.DTA: parents and their children (attachments).
class TZestawy
{
public:
    // Reads every section "ZESTAW_<parent ID>" of the file (which it keeps).
    explicit TZestawy(std::shared_ptr<core::TFastMemIniFile> AIni);
    void Add(const QString& AParentID, const QString& AChildID);
    // All children of the parent; false when the ID is no parent.
    bool GetChilds(const QString& AParentID, QStringList& AChildIDs) const;
    // The parent of the first entry for the child; false when the ID is no child.
    bool GetParents(const QString& AChildID, QStringList& AParentIDs) const;
    QString GetAlias(const QString& AParentID, const QString& AChildID) const;
    int GetRok(const QString& AParentID, const QString& AChildID) const;
    int GetPodatnikIndex(const QString& AParentID, const QString& AChildID) const;

private:
    int ReadInt(const QString& AParentID, const QString& AKey) const;
    QMap<QString, QList<int>> FChildsList; // child ID -> its parents' indexes in FParentsList, in order
    QStringList FParentsList;
    QMap<QString, int> FParentsSortList;
    std::shared_ptr<core::TFastMemIniFile> FIni;
};

// Imports the documents of one taxpayer's year. Problems are report lines and entries
// of the error list, never exceptions.
class TImportYearFromOldZUV
{
public:
    using TAddMessageEvent = std::function<void(TImportYearFromOldZUV* Sender, const QString& Text, bool IsErr)>;
    using TImportProgress = std::function<void(TImportYearFromOldZUV* Sender, int MaxOne, int PositionOne, int MaxAll,
                                               int PositionAll, bool& Break)>;

    TImportYearFromOldZUV();
    ~TImportYearFromOldZUV();
    TImportYearFromOldZUV(const TImportYearFromOldZUV&) = delete;
    TImportYearFromOldZUV& operator=(const TImportYearFromOldZUV&) = delete;

    // Folders end in "/"; the year folder is the taxpayer folder, the taxpayer's data
    // path when set and "ROK<year>" when the year is not 0.
    QString OldZUVDataBasePath() const { return FOldZUVDataPath; }
    void SetOldZUVDataBasePath(const QString& Value) { FOldZUVDataPath = Value; }
    QString OldPodatnikDataPath() const;
    void SetOldPodatnikDataPath(const QString& Value) { FOldPodatnikDataPath = Value; }
    uint16_t OldYear() const { return FOldYear; }
    void SetOldYear(uint16_t Value) { FOldYear = Value; }
    int32_t PodatnikIndex() const { return FPodatnikIndex; }
    void SetPodatnikIndex(int32_t Value) { FPodatnikIndex = Value; }
    QString PodatnikOpis() const { return FPodatnikOpis; }
    void SetPodatnikOpis(const QString& Value) { FPodatnikOpis = Value; }
    QString DataArea() const { return FDataArea; }
    void SetDataArea(const QString& Value) { FDataArea = Value; }
    QString UserID() const { return FUserID; }
    void SetUserID(const QString& Value) { FUserID = Value; }
    void SetOnAddMessage(TAddMessageEvent Value) { FOnAddMessage = std::move(Value); }
    void SetOnImportProgress(TImportProgress Value) { FOnImportProgress = std::move(Value); }
    QString OldFullPodatnikDataPathWithYear() const;

    // The database and the document window the import works with; by default the
    // program's database manager and the installed host.
    void SetDBManager(platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> Value);
    void SetHost(interfaces::IYearImportHost* Value) { FHost = Value; }

    QString Error(int Index) const { return FErrors.value(Index); }
    int ErrorCount() const { return int(FErrors.size()); }
    TDoImportu& DoImportu() { return FDoImportu; }
    TImportowane& Importowane() { return FImportowane; }

    void ImportData(bool Replace);
    // IDs, when not empty, restrict the import to those documents; ASetPath, when not
    // empty, is the taxpayer folder whose year AYear holds the ZESTFORM.DTA of the sets.
    void ImportData(bool Replace, const QString& ASetPath, const QStringList& IDs, uint16_t AYear);

    void AddErr(const QString& Text);
    void AddMessage(const QString& Text);
    void RaportLevelClear() { FRaportLevel = 0; }
    void RaportLevelInc() { ++FRaportLevel; }
    void RaportLevelDec();

private:
    struct TRun;
    void Progress(TRun& Run);
    bool ImportDocument(TRun& Run, const QString& ID, const QString& ModText, bool& LeaveForm);
    void FillDocument(TRun& Run, interfaces::IImportedDocument& Doc, const QString& ID, platform::TDateTime DateCreate,
                      platform::TDateTime DateModify);
    void ImportField(TRun& Run, interfaces::IFormularzeZUV_Doc& Engine, const QString& ID, const QString& Symbol,
                     const QString& OldValue);

    QString FOldZUVDataPath;
    uint16_t FOldYear = 0;
    QString FOldPodatnikDataPath;
    QString FUserID;
    QString FDataArea;
    QStringList FErrors;
    TAddMessageEvent FOnAddMessage;
    TImportProgress FOnImportProgress;
    QString FPodatnikOpis;
    int FRaportLevel = 0;
    int32_t FPodatnikIndex = 0;
    TDoImportu FDoImportu;
    TImportowane FImportowane;
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> FDBManager;
    interfaces::IYearImportHost* FHost = nullptr;
};

} // namespace store
