/*
 * Opens up to three folder-based databases and builds the table objects over them, choosing the
 * database by the table's role. Apart from the index, which the manager caches itself, the table
 * getters look for a matching object that is still alive and build one only when there is none. A
 * document is reached in two steps: the index turns its ID into a form symbol, and the symbol
 * names the data file to search. New data files also go into a buffer that EndBuffered and the
 * destructor empty. The C functions at the end describe the driver and create the manager.
 */
#include "store/manager/dbmanager.h"

#include "core/files/fileutils.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/widetext.h"
#include "store/data/datafile.h"
#include "store/data/datafileindex.h"
#include "store/data/dictionaryfile.h"
#include "store/data/streamtables.h"
#include "store/db/unreadablefile.h"
#include "store/diagnostics.h"
#include "store/manager/dbimport.h"
#include "store/manager/dbsettings.h"
#include "store/profile/userprofile.h"
#include "store/settings/inidatabasefacade.h"
#include "store/settings/parametryaplikacji.h"

#include <QFileInfo>

#include <algorithm>

namespace store {

// The extern declarations in the header give these constants external linkage; a plain
// namespace-level const would be visible in this file only.
const QString kDictionaryFileName = QStringLiteral("Slownik.dta");
const QString kDataIndexFileName = QStringLiteral("DIndex.dta");

namespace {

const QString kParamsKey = QStringLiteral("Software\\ZUVKO\\FendoZUV32Params\\");
const QString kZuvkoKey = QStringLiteral("Software\\ZUVKO\\");

// The folder is Path with Name appended, so databases on one path stay apart by name.
platform::IntfPtr<IIniDataBase> NewDatabase(const QString& Path, const QString& Name)
{
    platform::IntfPtr<TIniDataBase> db(core::New<TIniDataBase>());
    db->SetDir(core::AddPathDelimiter(Path) + Name);
    db->SetDataBaseName(Name);
    // The setting is read once, at creation, through an accessor that checks for the main thread,
    // so managers have to be built there.
    db->SetMemoryMode(DBManagerSettings().DataInMemory);
    return platform::IntfPtr<IIniDataBase>(db.Get());
}

QString DatabaseDir(const platform::IntfPtr<IIniDataBase>& Db)
{
    return Db ? Db->GetDir() : QString();
}

} // namespace

TFormularzeZUV_DBManager::TFormularzeZUV_DBManager(const QString& DataBaseName, const QString& DataPath,
                                                   const QString& SysDataBaseName, const QString& SysDataPath,
                                                   const QString& UserProfileBaseName, const QString& UserProfilePath,
                                                   bool UserProfileInRegistry, bool DictInRegistry,
                                                   bool AppDataInRegistry)
{
    FDBIniData = NewDatabase(DataPath, DataBaseName);
    // Roles share an object only when path and name match character for character. Sharing also
    // means that a registry redirection added below for one role holds for the other.
    if (SysDataPath == DataPath && SysDataBaseName == DataBaseName)
        FDBIniSysData = FDBIniData;
    else
        FDBIniSysData = NewDatabase(SysDataPath, SysDataBaseName);
    // The data database is tried first, then the application one. If all three roles are equal,
    // both already point to the same object.
    if (UserProfilePath == DataPath && UserProfileBaseName == DataBaseName)
        FDBIniUserProfile = FDBIniData;
    else if (UserProfilePath == SysDataPath && UserProfileBaseName == SysDataBaseName)
        FDBIniUserProfile = FDBIniSysData;
    else
        FDBIniUserProfile = NewDatabase(UserProfilePath, UserProfileBaseName);

    if (UserProfileInRegistry) {
        FDBIniUserProfile->AddUseRegistry(kUserProfileFileName, kParamsKey + kUserProfileFileName);
        FDBIniUserProfile->AddUseRegistry(kPrintProfilesFileName, kParamsKey + kPrintProfilesFileName);
        // GetDictionaryFile may take the dictionary from the profile or the data database. With
        // both flags set, each is redirected to the same key, so the choice does not change where
        // the dictionary lives.
        if (DictInRegistry)
            FDBIniUserProfile->AddUseRegistry(kDictionaryFileName, kZuvkoKey + kDictionaryFileName);
    }
    if (DictInRegistry)
        FDBIniData->AddUseRegistry(kDictionaryFileName, kZuvkoKey + kDictionaryFileName);
    if (AppDataInRegistry) {
        // The forms list's key is spelled without the s.
        FDBIniSysData->AddUseRegistry(QStringLiteral("FormsList.dta"), kParamsKey + QStringLiteral("FormList.dta"));
        FDBIniSysData->AddUseRegistry(QStringLiteral("DataStreamDef.dta"),
                                      kParamsKey + QStringLiteral("DataStreamDef.dta"));
        FDBIniSysData->AddUseRegistry(QStringLiteral("AppProfile.dta"), kParamsKey + QStringLiteral("AppProfile.dta"));
    }
}

TFormularzeZUV_DBManager::~TFormularzeZUV_DBManager()
{
    // The buffered data files write themselves as they go, through the databases.
    FDataListBuffer.clear();
    // The index was built over FDBIniData, so it is released here, while the database members
    // still exist; they are destroyed only after this body.
    FDataFileIndex.Reset();
}

// Keeps a single index, the one for the last user and data area asked for. Asking for area A, A
// and then B builds, reuses and replaces it; going back to A builds it again. A caller still
// holding the replaced index keeps that object alive through its own reference.
platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex>
TFormularzeZUV_DBManager::GetDataFileIndex(const QString& AUserID, const QString& ADataAreaID)
{
    if (FDataFileIndex && (FIndexUserID != AUserID || FIndexDataAreaID != ADataAreaID))
        FDataFileIndex.Reset();
    if (!FDataFileIndex) {
        FDataFileIndex = core::New<TFormularzeZUV_DataFileIndex>(AUserID, FDBIniData.Get(), ADataAreaID);
        FIndexUserID = AUserID;
        FIndexDataAreaID = ADataAreaID;
    }
    return FDataFileIndex;
}

namespace {

// A form's data file that holds no documents in the program's form would show as an
// empty list and be overwritten by the next save: it is moved aside first, and the
// user told in the window which file it was and where it is now.
void KeepUnreadableDataFile(const QString& FileName)
{
    if (!IniTextFileUnreadable(FileName))
        return;
    // An empty result means the file could not be put aside, and the notice then says so instead
    // of giving the new name.
    const QString kept = KeepUnreadableIniFile(FileName);
    const QString notice =
        kept.isEmpty()
            ? QStringLiteral("Plik danych \"%1\" jest nieczytelny (nie zawiera dokumentów zapisanych przez "
                             "program) i nie dało się go zachować.")
                  .arg(FileName)
            : QStringLiteral("Plik danych \"%1\" był nieczytelny (nie zawierał dokumentów zapisanych przez "
                             "program): zachowano go jako \"%2\", lista dokumentów tego formularza jest pusta.")
                  .arg(FileName, kept);
    qCWarning(lcStore).noquote() << notice;
    // Without application settings the notice goes to the log only. The error's key carries the
    // file name, so form X gives "UnreadableData_D_X.dta" and different forms get different keys.
    if (TParametryAplikacji* settings = ApplicationSettings())
        settings->AddAppError(QStringLiteral("UnreadableData_") + QFileInfo(FileName).fileName(), interfaces::er_High,
                              notice, QString(), QString());
}

} // namespace

// A data file is identified by its manager and form ID alone. The user matters only when a new
// object is built, and the data area is not used.
platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>
TFormularzeZUV_DBManager::GetDataFile(const QString& AID, const QString& AUserID, const QString&)
{
    TFormularzeZUV_DataFile* live = TLiveList<TFormularzeZUV_DataFile>::Instance().Find(
        [&](TFormularzeZUV_DataFile& f) { return f.Owner() == this && f.GetID() == AID; });
    if (live) {
        // Only a reused object needs this call; a new one is returned as built.
        live->Refresh();
        return platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>(live);
    }
    // Runs only when no live object has the file, and before one is built, so that the new object
    // starts after the unreadable file has been moved away.
    KeepUnreadableDataFile(core::AddPathDelimiter(FDBIniData->GetDir()) + QStringLiteral("D_") + AID
                           + QStringLiteral(".dta"));
    platform::IntfPtr<TFormularzeZUV_DataFile> file(core::New<TFormularzeZUV_DataFile>(AID, AUserID, FDBIniData.Get()));
    // The search above compares owners. Without this line the next call would miss the object and
    // build a second one for the same file.
    file->SetOwner(this);
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> result(file.Get());
    // The reference is kept whether or not BeginBuffered was called, so the file outlives the
    // caller's use of it until the buffer is emptied.
    FDataListBuffer.append(result);
    return result;
}

// Defaults come from the application database, while GetDataStreamFile reads the same area's table
// from the data database. GetDictionaryFile hands both to the dictionary.
platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
TFormularzeZUV_DBManager::GetDataStreamDefaultFile(const QString& ADataAreaID)
{
    if (auto* live = TLiveList<TFormularzeZUV_DataStreamDefaultFile>::Instance().Find(
            [&](TFormularzeZUV_DataStreamDefaultFile& f) { return f.GetDataAreaID() == ADataAreaID; }))
        return platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>(live);
    return platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>(
        core::New<TFormularzeZUV_DataStreamDefaultFile>(FDBIniSysData.Get(), ADataAreaID));
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>
TFormularzeZUV_DBManager::GetDataStreamFile(const QString& ADataAreaID)
{
    if (auto* live = TLiveList<TFormularzeZUV_DataStreamFile>::Instance().Find(
            [&](TFormularzeZUV_DataStreamFile& f) { return f.GetDataAreaID() == ADataAreaID; }))
        return platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>(live);
    return platform::IntfPtr<interfaces::IFormularzeZUV_DataStreamFile>(
        core::New<TFormularzeZUV_DataStreamFile>(FDBIniData.Get(), ADataAreaID));
}

// The results line up with ADocIDs by position, and a document that cannot be found leaves null in
// its slot. With three IDs of which the second is unknown, the slots are document, null, document
// and the result is false. The loop does not stop at a miss, and an empty list gives true.
bool TFormularzeZUV_DBManager::GetDataDocs(
    const QStringList& ADocIDs, std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc>>& ADataDocs,
    const QString& AUserID, const QString& ADataAreaID)
{
    bool result = true;
    ADataDocs.assign(size_t(ADocIDs.size()), nullptr);
    if (ADocIDs.isEmpty())
        return result;
    const auto index = GetDataFileIndex(AUserID, ADataAreaID);
    for (int i = 0; i < ADocIDs.size(); ++i) {
        const QString& id = ADocIDs[i];
        const QString symbol = index->GetFormSymbol(id);
        // An empty symbol means the index gives no form for the document. Going on would ask for a
        // data file with an empty ID.
        if (!symbol.isEmpty()) {
            // Documents of one form share a data file: the first builds it, the buffer keeps it
            // alive, and the later ones find it live.
            const auto file = GetDataFile(symbol, AUserID, index->GetFormDataArea(id));
            if (file)
                ADataDocs[size_t(i)] = file->DataDocByID(id);
        }
        if (!ADataDocs[size_t(i)])
            result = false;
    }
    return result;
}

platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile>
TFormularzeZUV_DBManager::GetDictionaryFile(const QString& AUserID, const QString& ADataAreaID)
{
    if (auto* live = TLiveList<TFormularzeZUV_DictionaryFile>::Instance().Find([&](TFormularzeZUV_DictionaryFile& f) {
            return f.Owner() == this && f.GetUserID() == AUserID && f.GetDataAreaID() == ADataAreaID;
        }))
        return platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile>(live);
    // The setting counts only when a dictionary is built; a live one stays with the database it
    // was given.
    IIniDataBase* db = DBManagerSettings().DictionaryInUserProfile ? FDBIniUserProfile.Get() : FDBIniData.Get();
    // The two local references keep the stream tables alive while the constructor receives them as
    // raw pointers.
    const auto defaults = GetDataStreamDefaultFile(ADataAreaID);
    const auto streams = GetDataStreamFile(ADataAreaID);
    platform::IntfPtr<TFormularzeZUV_DictionaryFile> dict(
        core::New<TFormularzeZUV_DictionaryFile>(defaults.Get(), streams.Get(), AUserID, ADataAreaID, db));
    // As with data files, the owner must be set or the search above would not find this dictionary
    // again.
    dict->SetOwner(this);
    return platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile>(dict.Get());
}

platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData> TFormularzeZUV_DBManager::GetFormsListData()
{
    // There is no key to match, so the first live object serves each call. The manager keeps no
    // reference of its own: once the callers let go, the next call builds a new object.
    auto& live = TLiveList<TFormularzeZUV_FormsListData>::Instance();
    if (live.Count() > 0)
        return platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData>(live.Items(0));
    return platform::IntfPtr<interfaces::IFormularzeZUV_FormsListData>(
        core::New<TFormularzeZUV_FormsListData>(FDBIniSysData.Get()));
}

platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams> TFormularzeZUV_DBManager::GetFormsParams()
{
    auto& live = TLiveList<TFormularzeZUV_FormsParams>::Instance();
    if (live.Count() > 0)
        return platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams>(live.Items(0));
    return platform::IntfPtr<interfaces::IFormularzeZUV_FormsParams>(
        core::New<TFormularzeZUV_FormsParams>(FDBIniSysData.Get()));
}

platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>
TFormularzeZUV_DBManager::GetUserProfile(const QString& AUserID)
{
    if (auto* live = TLiveList<TFormularzeZUV_UserProfile>::Instance().Find(
            [&](TFormularzeZUV_UserProfile& p) { return p.GetUserID() == AUserID && p.Owner() == this; }))
        return platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>(live);
    // The manager goes in through the constructor here, and the search above compares it with the
    // profile's owner.
    return platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>(
        core::New<TFormularzeZUV_UserProfile>(this, AUserID, FDBIniUserProfile.Get()));
}

platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile>
TFormularzeZUV_DBManager::GetAppProfile(const QString& AAppSymbol)
{
    if (auto* live = TLiveList<TFormularzeZUV_AppProfile>::Instance().Find(
            [&](TFormularzeZUV_AppProfile& p) { return p.AppSymbol() == AAppSymbol; }))
        return platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile>(live);
    return platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile>(
        core::New<TFormularzeZUV_AppProfile>(AAppSymbol, FDBIniSysData.Get()));
}

// Reads the areas afresh at each call and replaces the cached list that GetDataAreaID indexes, so
// positions from an earlier call may no longer fit. The values "B" and "A,B" give the list A, B
// and the count 2.
int32_t TFormularzeZUV_DBManager::DataAreaIDCount(const QString&)
{
    FDataAreasBuilt = true;
    FDataAreas.clear();
    platform::TStringList lines;
    FDBIniData->ReadSectionValues(kDataIndexFileName, QStringLiteral("DataAreas"), lines);
    auto add = [this](const QString& area) {
        // The binary search finds both the place that keeps the list sorted and a duplicate, which
        // would stand exactly there.
        const auto at = std::lower_bound(FDataAreas.begin(), FDataAreas.end(), area);
        if (at == FDataAreas.end() || *at != area)
            FDataAreas.insert(at, area);
    };
    for (int i = 0; i < lines.Count(); ++i) {
        const QString value = lines.ValueFromIndex(i);
        // A value without a comma is added as it stands, with any quotes; only a value with commas
        // goes through the splitter.
        if (!value.contains(u',')) {
            add(value);
            continue;
        }
        for (const QString& part : platform::SplitDelimitedText(value, u',', u'"', true))
            add(part);
    }
    return int32_t(FDataAreas.size());
}

QString TFormularzeZUV_DBManager::GetDataAreaID(const QString& AUserID, int32_t Index)
{
    // A flag is needed because an empty list is also a valid result of reading; testing for
    // emptiness would read the table again each time.
    if (!FDataAreasBuilt)
        DataAreaIDCount(AUserID);
    if (Index < 0 || Index >= FDataAreas.size())
        return QString();
    return FDataAreas[Index];
}

bool TFormularzeZUV_DBManager::ImportFrom(platform::IntfPtr<IFormularzeZUV_DBManager>& Source,
                                          interfaces::ITarn2LIBProgress* ImportProgress)
{
    // Holds a reference to this manager, the target of the copy, so that it cannot be destroyed
    // while the import runs.
    platform::IntfPtr<IFormularzeZUV_DBManager> self(this);
    return ImportDataBase(Source.Get(), self.Get(), ImportProgress);
}

// Params is written only after the dialog is accepted. With no dialog service, or on cancel, the
// result is false and the text stays as it was.
bool TFormularzeZUV_DBManager::OpenParamsWindow(intptr_t, QString& Params, bool)
{
    const TDBParamsDialog dialog = platform::Service<DBParamsDialogService>();
    if (!dialog)
        return false;
    platform::TStringList list;
    list.SetDelimiter(u';');
    // Only ";" separates entries, so a folder with spaces stays whole: "KatalogDanych=C:\Moje
    // dane;X=1" gives "C:\Moje dane".
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(Params);
    QString folder = list.Values(u"KatalogDanych");
    if (!dialog(folder))
        return false;
    // Replaces this one value; the other entries go back into Params with it.
    list.SetValue(QStringLiteral("KatalogDanych"), folder);
    Params = list.DelimitedText();
    return true;
}

void TFormularzeZUV_DBManager::Flush()
{
    // A database shared by two roles is written once per role.
    if (!FDBIniData->UpdateFiles(false))
        return;
    // By now the data database has been written. A failure here leaves that in place but skips the
    // user profile, and the caller gets no result to tell it so.
    if (!FDBIniSysData->UpdateFiles(false))
        return;
    FDBIniUserProfile->UpdateFiles(false);
}

// Gives the database's own directory, which NewDatabase made from path and name, not the bare path
// passed to the constructor.
QString TFormularzeZUV_DBManager::GetDataPath()
{
    return DatabaseDir(FDBIniData);
}

QString TFormularzeZUV_DBManager::GetAppDataPath()
{
    return DatabaseDir(FDBIniSysData);
}

QString TFormularzeZUV_DBManager::GetUserProfilePath()
{
    return DatabaseDir(FDBIniUserProfile);
}

// Calls nest with BeginBuffered: after two begins, the first end leaves 1 and keeps the files, and
// the second reaches 0 and releases them. An end without a begin also empties the buffer, and the
// reset to 0 keeps the next begin from starting below zero. A file that a caller still holds
// survives the clearing.
void TFormularzeZUV_DBManager::EndBuffered()
{
    --FBuffered;
    if (FBuffered <= 0) {
        FDataListBuffer.clear();
        FBuffered = 0;
    }
}

} // namespace store

// --- The driver's exports -----------------------------------------------------------------

namespace {

using platform::FromWide;

// Frees the slot's old string before storing the new one, so the caller must pass an initialised
// slot. A null slot is skipped.
void PutWide(interfaces::TWideStr* Slot, const QString& Text)
{
    if (!Slot)
        return;
    FzWideStrFree(*Slot);
    *Slot = FzWideStrAlloc(reinterpret_cast<const char16_t*>(Text.utf16()), int32_t(Text.size()));
}

} // namespace

void FormularzeZUV_DBIni(interfaces::IFormularzeZUV_DBManager** Manager, const char16_t*, const char16_t* DataBaseName,
                         const char16_t* DataPath, const char16_t* SysDataBaseName, const char16_t* SysDataPath,
                         const char16_t* UserProfileBaseName, const char16_t* UserProfilePath,
                         int16_t UserProfileInRegistry, int16_t DictInRegistry, int16_t AppDataInRegistry) noexcept
{
    if (!Manager)
        return;
    *Manager = nullptr;
    // An exception leaving a noexcept function would end the process, so the work runs inside this
    // guard. If building fails, *Manager keeps the null set above, which is the caller's sign of
    // failure.
    platform::LogNeverThrow(store::lcStore(), "creating the text database", [&] {
        platform::IntfPtr<store::TFormularzeZUV_DBManager> manager(core::New<store::TFormularzeZUV_DBManager>(
            FromWide(DataBaseName), FromWide(DataPath), FromWide(SysDataBaseName), FromWide(SysDataPath),
            FromWide(UserProfileBaseName), FromWide(UserProfilePath), UserProfileInRegistry != 0, DictInRegistry != 0,
            AppDataInRegistry != 0));
        interfaces::IFormularzeZUV_DBManager* result = manager.Get();
        // This is the caller's reference. The local pointer drops its own at the end of the block,
        // and without this call the manager would be destroyed before the caller got it.
        result->_AddRef();
        *Manager = result;
    });
}

// DBDLLManagerListItem describes this one driver whatever index it is given.
int32_t DBDLLManagerListCount() noexcept
{
    return 1;
}

int16_t DBDLLManagerListItem(int32_t, interfaces::TWideStr* Kind, interfaces::TWideStr* Caption,
                             interfaces::TWideStr* FactoryName, interfaces::TWideStr* DataBaseSymbol) noexcept
{
    // Empties each slot first, so no text from an earlier call remains, then fills them one by
    // one.
    for (interfaces::TWideStr* slot : {Kind, Caption, FactoryName, DataBaseSymbol})
        PutWide(slot, QString());
    PutWide(Kind, QStringLiteral("DB_Fendo"));
    PutWide(Caption, QStringLiteral("Wbudowana tekstowa baza danych"));
    // Must stay equal to the name of the exported function above, since this text is what tells
    // the caller which factory to use.
    PutWide(FactoryName, QStringLiteral("FormularzeZUV_DBIni"));
    PutWide(DataBaseSymbol, QStringLiteral("TXT"));
    return 1;
}
