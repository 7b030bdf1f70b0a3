/*
 * Presents one store file, or a store whose current file can be switched, as a database manager.
 * Documents and index entries come from the file's own table, while streams, dictionaries,
 * profiles, form data and paths are asked of another manager, with a null pointer or empty string
 * when there is none. Both managers get their data file from StoreDataFile, which hands out the
 * live object for the same key and database, so callers share one set of records. A data file
 * saves itself on release, so buffers must be let go while the database they belong to is still
 * current. A process-wide map remembers which file a document came from.
 */
#include "store/onefile/onefile.h"
#include "store/data/datadoc.h"

#include "core/base/diagnostics.h"
#include "core/ini/inidatabase.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "store/diagnostics.h"
#include "store/manager/dbimport.h"
#include "store/onefile/readonlydb.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace store {

// Doubles as a marker: FormShortName takes a title equal to this one to mean that no window has
// given a title of its own.
const QString kOneFileTitle = QStringLiteral("One file");

namespace {

// Keyed by document ID alone and shared by all stores in the process. Being a function's static,
// the map is built on first use and does not depend on the order in which globals are initialised.
QMap<QString, QString>& DocumentFiles()
{
    // The map has no lock; keeping it to one thread takes the place of one.
    platform::CheckMainThread("the document-file map");
    static QMap<QString, QString> map;
    return map;
}

// The section whose presence makes IsDataFileValid accept a file as a store.
const QString kDocList = QStringLiteral("DocList");

// Calls a getter without arguments on the main manager through a member pointer, giving a null
// pointer when there is no manager. Getters that take arguments make the same test in place.
template <class T>
platform::IntfPtr<T> Forwarded(const platform::IntfPtr<IFormularzeZUV_DBManager>& Main,
                               platform::IntfPtr<T> (IFormularzeZUV_DBManager::*Get)())
{
    return Main ? ((*Main).*Get)() : platform::IntfPtr<T>();
}

// The one data file of a store: the live one for this key and database, else a new one.
platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> StoreDataFile(const QString& Table, const QString& Key,
                                                                     IIniDataBase* Db, TFormularzeZUVDBFiles* Files)
{
    // Key and database must both match. OneFileStoreFault, for instance, may check a path that is
    // already open: the key is equal but its database is a new one, so it gets a data file of its
    // own and not the live records with their unsaved changes.
    TFormularzeZUVOneFile_DataFile* live = TLiveList<TFormularzeZUVOneFile_DataFile>::Instance().Find(
        [&](TFormularzeZUVOneFile_DataFile& f) { return f.Key() == Key && f.Database() == Db; });
    if (live)
        return platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>(live);
    // Files ties the new data file to a multi-file store. It plays no part when a live data file
    // was found above.
    return platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>(
        core::New<TFormularzeZUVOneFile_DataFile>(Table, Key, Db, Files));
}

} // namespace

// Goes from cheap tests to the full one: opening, size, the first two bytes, then a temporary
// store whose records are unpacked one by one. A returned text condemns the whole file; a damaged
// document just adds a name to Damaged and the loop goes on, so an empty result can come with a
// filled Damaged.
QString OneFileStoreFault(const QString& FileName, IFormularzeZUV_DBManager* Main, QStringList& Damaged)
{
    // Cleared before the early returns, so that names from a previous call cannot be taken for
    // this file's.
    Damaged.clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("nie można go otworzyć (%1)").arg(file.errorString());
    // Tested apart from the document-list check below, which would also reject an empty file but
    // with a less exact reason.
    if (file.size() == 0)
        return QStringLiteral("jest pusty");
    // A store re-saved by a text editor in UTF-16 reads as no store at all: say why.
    const QByteArray head = file.read(2);
    // The two byte-order marks, little-endian and big-endian. A file starting FF FE 5B 00 gives
    // the head FF FE and is reported here; a file of one byte gives a head of length 1 and matches
    // neither.
    if (head == QByteArray("\xFF\xFE", 2) || head == QByteArray("\xFE\xFF", 2))
        return QStringLiteral("jest zapisany w kodowaniu UTF-16 (np. przez edytor tekstu), a plik danych programu "
                              "ma kodowanie, w którym program go zapisał");
    file.close();
    // A platform::Exception from opening or reading becomes part of the answer; exceptions of
    // other types pass on to the caller.
    try {
        // ToSave is false, so the database works in memory mode and checking a file does not
        // rewrite it.
        platform::IntfPtr<TFormularzeZUVOneFile_DBManager> store(
            core::New<TFormularzeZUVOneFile_DBManager>(FileName, false, Main));
        if (!store->IsDataFileValid())
            return QStringLiteral("nie zawiera listy dokumentów: nie jest plikiem danych programu albo jest uszkodzony");
        const auto data = store->GetDataFile(QString(), QString(), QString());
        if (!data)
            return QStringLiteral("nie daje się odczytać");
        // Each record unpacked: a failed integrity check, data that does not unpack and a
        // record refused for what it unpacks to.
        auto* own = dynamic_cast<TFormularzeZUV_DataFile*>(data.Get());
        for (int32_t i = 0; i < data->DataDocCount(); ++i) {
            if (const QString refused = own ? own->RefusedDocName(i) : QString(); !refused.isEmpty()) {
                Damaged << refused;
                // A refused record is already named, so it is not opened as well and listed twice.
                continue;
            }
            const auto doc = data->GetDataDocs(i);
            if (doc && doc->LastError() != interfaces::dderr_none) {
                // A caption of spaces alone trims to nothing, and the document is then named by
                // its ID.
                const QString name = doc->GetUserCaption().trimmed();
                Damaged << (name.isEmpty() ? doc->GetID() : name);
            }
        }
    } catch (const platform::Exception& e) {
        return QStringLiteral("nie daje się odczytać: %1").arg(e.Message());
    }
    return QString();
}

QString DocumentFileOf(const QString& DocID)
{
    return DocumentFiles().value(DocID);
}

// Replaces an earlier path: a document read from one file and then from another is reported under
// the second.
void SetDocumentFile(const QString& DocID, const QString& FilePath)
{
    DocumentFiles().insert(DocID, FilePath);
}

// Removing an ID that is not in the map does nothing, which GetDataDocs relies on for documents it
// did not find.
void RemoveDocumentFile(const QString& DocID)
{
    DocumentFiles().remove(DocID);
}

// --- The store's data file and index --------------------------------------------------------

TFormularzeZUVOneFile_DataFile::TFormularzeZUVOneFile_DataFile(const QString& AFileName, const QString& AKey,
                                                               IIniDataBase* AIniDB, TFormularzeZUVDBFiles* ADBFiles)
    : TFormularzeZUV_DataFile(TNoLoad{}, QString(), QString(), AIniDB),
      FFileName(AFileName),
      FKey(AKey),
      FDBFiles(ADBFiles)
{
    if (FDBFiles)
        FFileNamePath = FDBFiles->GetCurrentFileName();
    // Sets the base's stored title, which FormShortName reads; GetTitle of this class answers the
    // constant whatever is stored.
    SetTitle(kOneFileTitle);
    // The base was built with TNoLoad because a base constructor cannot reach the overrides of
    // TableName and LoadDocs. Loading comes last, once the key, the path and the bound store are
    // set.
    LoadDocs();
}

TFormularzeZUVOneFile_DataFile::~TFormularzeZUVOneFile_DataFile()
{
    // Saved here, while the table is still the store's: the base's own release would
    // name the table of an ordinary data file.
    platform::LogNeverThrow(lcStore(), "saving a store's data file on release", [this] {
        // A failed write is logged under the store's key, as a destructor has no caller to answer
        // to.
        if (!flush())
            core::LogFailure(lcStore(), QStringLiteral("The store %1 was not written: %2").arg(FKey, GetErrors()));
    });
    // Cleared after a failed write too, so that the base's release finds nothing left to save
    // under its own table name.
    SetIsModified(false);
}

// Asks the bound store each time, so the name follows a switch of file; the copy in FFileName is
// what FileName() answers. The bound store is reached through a plain pointer and must still exist
// at each call, including the one made while saving on release.
QString TFormularzeZUVOneFile_DataFile::TableName()
{
    if (FDBFiles)
        FFileName = FDBFiles->CurrentFileNameOnly();
    return FFileName;
}

void TFormularzeZUVOneFile_DataFile::LoadDocs()
{
    if (FDBFiles) {
        // SetCurrentFileName makes a new database for each file, so the one kept from the last
        // load may belong to the previous file. It must be replaced before the base starts
        // reading.
        SetIniDB(FDBFiles->CurrentDatabase());
        FFileNamePath = FDBFiles->GetCurrentFileName();
    }
    ForgetID();
    TFormularzeZUV_DataFile::LoadDocs();
}

// Notes the file of each document found through a bound store. An unbound one has an empty
// FFileNamePath and leaves the map alone, and so does a document that is not found.
IFormularzeZUV_DataFile::DocPtr TFormularzeZUVOneFile_DataFile::DataDocByID(const QString& AID)
{
    DocPtr doc = TFormularzeZUV_DataFile::DataDocByID(AID);
    if (doc && !FFileNamePath.isEmpty())
        SetDocumentFile(AID, FFileNamePath);
    return doc;
}

// With the title empty or "One file" the form's symbol is used; with a title such as "Korekta"
// that text is used. The call names the base class because this class's GetTitle would answer the
// constant each time.
QString TFormularzeZUVOneFile_DataFile::FormShortName(TFormularzeZUV_DataDoc& Doc)
{
    const QString assigned = TFormularzeZUV_DataFile::GetTitle();
    return assigned.isEmpty() || assigned == kOneFileTitle ? Doc.GetFormulSymbol() : assigned;
}

// Without a bound store Value is not used and the records are just reloaded. The caller must hold
// a reference of its own to this data file, since switching clears the store's buffer, which may
// hold another one.
void TFormularzeZUVOneFile_DataFile::SetFileName(const QString& Value)
{
    if (FDBFiles) {
        FDBFiles->SetCurrentFileName(Value);
        SetIniDB(FDBFiles->CurrentDatabase());
    }
    LoadDocs();
}

TFormularzeZUVOneFile_DataFileIndex::TFormularzeZUVOneFile_DataFileIndex(const QString& AUserID, IIniDataBase* AIniDB,
                                                                         const QString& ADataAreaID,
                                                                         const QString& ATable)
    : TFormularzeZUV_DataFileIndex(AUserID, AIniDB, ADataAreaID, ATable)
{ }

// --- One-file manager ---------------------------------------------------------------------------

TFormularzeZUVOneFile_DBManager::TFormularzeZUVOneFile_DBManager(const QString& AFileName, bool ToSave,
                                                                 IFormularzeZUV_DBManager* AMainDBManager)
    : FMainDBManager(AMainDBManager)
{
    // Splits the path three ways: "/dane/zbior.FENDZUV" gives the table "zbior.FENDZUV", the key
    // "/dane/zbior.FENDZUV" and the database folder "/dane/". The absolute path serves as key
    // because files in different folders may share a name.
    const QFileInfo info(AFileName);
    FFileName = info.fileName();
    FKey = info.absoluteFilePath();
    platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>(QString()));
    db->SetDir(info.absolutePath() + u'/');
    // The sense is reversed: a store meant for saving must not be in memory mode.
    db->SetMemoryMode(!ToSave);
    FDBIniData = platform::IntfPtr<IIniDataBase>(db.Get());
}

// Takes the table and key as given, without treating them as a path, because for several files
// they are a list of names.
TFormularzeZUVOneFile_DBManager::TFormularzeZUVOneFile_DBManager(IIniDataBase* ADatabase, const QString& ATable,
                                                                 const QString& AKey,
                                                                 IFormularzeZUV_DBManager* AMainDBManager)
    : FFileName(ATable), FKey(AKey), FDBIniData(ADatabase), FMainDBManager(AMainDBManager)
{ }

TFormularzeZUVOneFile_DBManager::~TFormularzeZUVOneFile_DBManager()
{
    // Data files go first: one whose last reference is here saves its changes now and needs the
    // database for that.
    FDataListBuffer.clear();
    FDataFileIndex.Reset();
}

// Looks for the section and reads no record, so a store with damaged documents still passes.
bool TFormularzeZUVOneFile_DBManager::IsDataFileValid()
{
    return FDBIniData->SectionExists(FFileName, kDocList);
}

// No caller should keep a data file across this call: StoreDataFile would find it live and hand it
// out again with its old records.
void TFormularzeZUVOneFile_DBManager::ClearForReplace()
{
    platform::TStringList sections;
    // The names are collected before anything is erased, so the list being walked does not change
    // underway.
    FDBIniData->ReadSections(FFileName, sections);
    for (int i = 0; i < sections.Count(); ++i)
        FDBIniData->EraseSection(FFileName, sections.Strings(i));
    // A data file already made still holds the old records.
    FDataListBuffer.clear();
    // The next GetDataFileIndex then builds a new index over the emptied table.
    FDataFileIndex.Reset();
}

// Made on the first request and kept until ClearForReplace or destruction, so later calls get the
// same index, with the user and data area of the first.
platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex>
TFormularzeZUVOneFile_DBManager::GetDataFileIndex(const QString& AUserID, const QString& ADataAreaID)
{
    if (!FDataFileIndex)
        FDataFileIndex =
            core::New<TFormularzeZUVOneFile_DataFileIndex>(AUserID, FDBIniData.Get(), ADataAreaID, FFileName);
    return FDataFileIndex;
}

// The IDs are ignored, as a store has a single data file for all forms, users and areas.
platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>
TFormularzeZUVOneFile_DBManager::GetDataFile(const QString&, const QString&, const QString&)
{
    auto file = StoreDataFile(FFileName, FKey, FDBIniData.Get(), nullptr);
    // Between BeginBuffered and EndBuffered the manager holds a reference too, so the records stay
    // loaded when the caller lets go. Outside such a span they last as long as the callers'
    // references.
    if (FBuffered > 0 && !FDataListBuffer.contains(file))
        FDataListBuffer.append(file);
    return file;
}

// This and the getters below answer from the main manager, since the store file holds documents
// alone. Callers must be ready for a null pointer when the store was made without one.
platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
TFormularzeZUVOneFile_DBManager::GetDataStreamDefaultFile(const QString& ADataAreaID)
{
    return FMainDBManager ? FMainDBManager->GetDataStreamDefaultFile(ADataAreaID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
TFormularzeZUVOneFile_DBManager::GetDataStreamFile(const QString& ADataAreaID)
{
    return FMainDBManager ? FMainDBManager->GetDataStreamFile(ADataAreaID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile>
TFormularzeZUVOneFile_DBManager::GetDictionaryFile(const QString& AUserID, const QString& ADataAreaID)
{
    return FMainDBManager ? FMainDBManager->GetDictionaryFile(AUserID, ADataAreaID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData> TFormularzeZUVOneFile_DBManager::GetFormsListData()
{
    return Forwarded(FMainDBManager, &IFormularzeZUV_DBManager::GetFormsListData);
}

platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams> TFormularzeZUVOneFile_DBManager::GetFormsParams()
{
    return Forwarded(FMainDBManager, &IFormularzeZUV_DBManager::GetFormsParams);
}

platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>
TFormularzeZUVOneFile_DBManager::GetUserProfile(const QString& AUserID)
{
    return FMainDBManager ? FMainDBManager->GetUserProfile(AUserID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile>
TFormularzeZUVOneFile_DBManager::GetAppProfile(const QString& AAppSymbol)
{
    return FMainDBManager ? FMainDBManager->GetAppProfile(AAppSymbol) : nullptr;
}

bool TFormularzeZUVOneFile_DBManager::ImportFrom(platform::IntfPtr<IFormularzeZUV_DBManager>& Source,
                                                 interfaces::ITarn2LIBProgress* ImportProgress)
{
    // Holds a reference to this manager during the import, so that a pointer made and dropped
    // along the way cannot be the last one and destroy it.
    platform::IntfPtr<IFormularzeZUV_DBManager> self(this);
    return ImportDataBase(Source.Get(), self.Get(), ImportProgress);
}

// Sends out what the database holds now. Data files are not asked for their unsaved records here,
// so they have to be flushed or released first.
void TFormularzeZUVOneFile_DBManager::Flush()
{
    FDBIniData->UpdateFiles(false);
}

QString TFormularzeZUVOneFile_DBManager::GetDataPath()
{
    return FMainDBManager ? FMainDBManager->GetDataPath() : QString();
}

QString TFormularzeZUVOneFile_DBManager::GetAppDataPath()
{
    return FMainDBManager ? FMainDBManager->GetAppDataPath() : QString();
}

QString TFormularzeZUVOneFile_DBManager::GetUserProfilePath()
{
    return FMainDBManager ? FMainDBManager->GetUserProfilePath() : QString();
}

// Calls nest: after two BeginBuffered the first EndBuffered goes from 2 to 1 and keeps the data
// files, the second reaches 0 and releases them.
void TFormularzeZUVOneFile_DBManager::EndBuffered()
{
    --FBuffered;
    if (FBuffered <= 0) {
        FDataListBuffer.clear();
        // An EndBuffered too many would leave -1, and the next BeginBuffered would then reach just
        // 0 and buffer nothing.
        FBuffered = 0;
    }
}

// The names joined by line feeds are both table and key; TIniDataBaseForReadOnly splits the table
// name back into files. Their order matters, as the first file holding a key supplies its value.
TFormularzeZUVOneFile_DBManagerForReadMultipleFiles::TFormularzeZUVOneFile_DBManagerForReadMultipleFiles(
    const QStringList& AFileNames, IFormularzeZUV_DBManager* AMainDBManager)
    : TFormularzeZUVOneFile_DBManager(core::New<TIniDataBaseForReadOnly>(), AFileNames.join(u'\n'),
                                      AFileNames.join(u'\n'), AMainDBManager)
{ }

// --- Multi-file store ---------------------------------------------------------------------------

TFormularzeZUVDBFiles::TFormularzeZUVDBFiles(const QString& DataBaseSymbol, IFormularzeZUV_DBManager* SysDBManager,
                                             QString& DBParams)
    : FDataBaseSymbol(DataBaseSymbol), FDBParams(DBParams), FSysDBManager(SysDBManager)
{ }

// Makes the given file current with a database of its own. Data files bound to this store take
// their table and database from the members set here.
void TFormularzeZUVDBFiles::SetCurrentFileName(const QString& AFileName)
{
    // Compares the text as given, so two spellings of one path count as two files. An equal path
    // keeps the open database and the buffered records.
    if (AFileName == FFileNamePath)
        return;
    // Written data files of the previous file are saved as they are released.
    FDataListBuffer.clear();
    // The members change after the buffer is cleared, because a data file being saved asks this
    // store for its table name and must still get the old one.
    const QFileInfo info(AFileName);
    platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>(QString()));
    db->SetDir(info.absolutePath() + u'/');
    db->SetMemoryMode(false);
    FDBIniData = platform::IntfPtr<IIniDataBase>(db.Get());
    FFileName = info.fileName();
    // Kept as given, not made absolute; it is the key for StoreDataFile and the path recorded for
    // documents.
    FFileNamePath = AFileName;
}

// Builds a new index at each call, since one kept from before could describe the previous file's
// table. Until a file has been chosen the answer is null.
platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex>
TFormularzeZUVDBFiles::GetDataFileIndex(const QString& AUserID, const QString& ADataAreaID)
{
    if (!FDBIniData)
        return nullptr;
    return platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex>(
        core::New<TFormularzeZUVOneFile_DataFileIndex>(AUserID, FDBIniData.Get(), ADataAreaID, FFileName));
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>
TFormularzeZUVDBFiles::GetDataFile(const QString&, const QString&, const QString&)
{
    if (!FDBIniData)
        return nullptr;
    // Passing this store binds the data file to it, so a later LoadDocs reads whichever file is
    // then current.
    auto file = StoreDataFile(FFileName, FFileNamePath, FDBIniData.Get(), this);
    if (FBuffered > 0 && !FDataListBuffer.contains(file))
        FDataListBuffer.append(file);
    return file;
}

// Keeps going past a missing document, so the caller gets whatever can be read. For IDs A and B
// with just A in the file, ADataDocs becomes A's document and null, and the answer is false. An
// empty list answers true.
bool TFormularzeZUVDBFiles::GetDataDocs(const QStringList& ADocIDs,
                                        std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc>>& ADataDocs,
                                        const QString& AUserID, const QString& ADataAreaID)
{
    bool result = true;
    // One null slot for each ID, so that positions match ADocIDs even where nothing is found.
    ADataDocs.assign(size_t(ADocIDs.size()), nullptr);
    const auto index = GetDataFileIndex(AUserID, ADataAreaID);
    for (int i = 0; i < ADocIDs.size(); ++i) {
        const QString& id = ADocIDs[i];
        if (index) {
            // Outside a buffered span this reference may be the last, and the file is then loaded
            // again for the next ID; BeginBuffered around the call avoids that.
            const auto file = GetDataFile(index->GetFormSymbol(id), AUserID, index->GetFormDataArea(id));
            if (file)
                ADataDocs[size_t(i)] = file->DataDocByID(id);
        }
        if (ADataDocs[size_t(i)]) {
            SetDocumentFile(id, FFileNamePath);
        } else {
            // Drops a path left from an earlier read, so DocumentFileOf does not name a file for a
            // document that was not found now.
            RemoveDocumentFile(id);
            result = false;
        }
    }
    return result;
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
TFormularzeZUVDBFiles::GetDataStreamDefaultFile(const QString& ADataAreaID)
{
    return FSysDBManager ? FSysDBManager->GetDataStreamDefaultFile(ADataAreaID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
TFormularzeZUVDBFiles::GetDataStreamFile(const QString& ADataAreaID)
{
    return FSysDBManager ? FSysDBManager->GetDataStreamFile(ADataAreaID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile>
TFormularzeZUVDBFiles::GetDictionaryFile(const QString& AUserID, const QString& ADataAreaID)
{
    return FSysDBManager ? FSysDBManager->GetDictionaryFile(AUserID, ADataAreaID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData> TFormularzeZUVDBFiles::GetFormsListData()
{
    return Forwarded(FSysDBManager, &IFormularzeZUV_DBManager::GetFormsListData);
}

platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams> TFormularzeZUVDBFiles::GetFormsParams()
{
    return Forwarded(FSysDBManager, &IFormularzeZUV_DBManager::GetFormsParams);
}

platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> TFormularzeZUVDBFiles::GetUserProfile(const QString& AUserID)
{
    return FSysDBManager ? FSysDBManager->GetUserProfile(AUserID) : nullptr;
}

platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile> TFormularzeZUVDBFiles::GetAppProfile(const QString& AAppSymbol)
{
    return FSysDBManager ? FSysDBManager->GetAppProfile(AAppSymbol) : nullptr;
}

void TFormularzeZUVDBFiles::Flush()
{
    // There is no database until the first SetCurrentFileName, and nothing to write.
    if (FDBIniData)
        FDBIniData->UpdateFiles(false);
}

QString TFormularzeZUVDBFiles::GetDataPath()
{
    return FSysDBManager ? FSysDBManager->GetDataPath() : QString();
}

QString TFormularzeZUVDBFiles::GetAppDataPath()
{
    return FSysDBManager ? FSysDBManager->GetAppDataPath() : QString();
}

QString TFormularzeZUVDBFiles::GetUserProfilePath()
{
    return FSysDBManager ? FSysDBManager->GetUserProfilePath() : QString();
}

// Counts as the one-file manager does. Releasing may save into the current file, so a span should
// end before the file is switched.
void TFormularzeZUVDBFiles::EndBuffered()
{
    --FBuffered;
    if (FBuffered <= 0) {
        FDataListBuffer.clear();
        FBuffered = 0;
    }
}

} // namespace store
