/*
 * Keeps the process's forms-module managers: each turns the catalogue of one forms folder into
 * form entries, refreshes it from disk and from the server, and downloads form files. Reload and
 * AddModule lead to Update, which reads or reuses the folder's catalogue, rescans it, saves it
 * through the feedback object and rebuilds the entries. Download queues files in a set that
 * reports back to DownloadWork, and the end of a set leads to another Reload. Managers and
 * catalogues sit in lists shared by the whole process and bound to the main thread. Failures of
 * updates and downloads are gathered as error entries for the caller to fetch.
 */
#include "store/forms/formsmanager.h"

#include "core/base/automation.h"
#include "core/files/applog.h"
#include "core/files/fileutils.h"
#include "core/net/httpsclient.h"
#include "core/net/internetsettings.h"
#include "core/ui/messages.h"
#include "abi/updateprogress.h"
#include "interfaces/errorobject.h"
#include "interfaces/formmoduleloader.h"
#include "interfaces/managerfeedback.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "platform/runtime/widetext.h"
#include "store/catalogue/offlinefile.h"
#include "store/catalogue/offlinefiles.h"
#include "store/forms/formparam.h"
#include "store/forms/modulebuffer.h"
#include "store/sections/datastream.h"
#include "store/storelimits.h"
#include "store/update/downloadforms.h"
#include "store/update/serveranswers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace store {

using interfaces::TUpdateType;
using interfaces::ut_none;
using interfaces::ut_now;
using interfaces::ut_planned;
using platform::IntfPtr;

// The mark sits beside the error and not in it, because the error object itself is handed out to
// callers by reference.
struct TMainVovuVOZOvi_ver1_0::TErrorEntry
{
    IntfPtr<interfaces::TFormularzeZUV_Error> Error;
    bool Delete = false; // a single-showing error that has been fetched
};

namespace {

// The process-wide lists. Paths compare as the file system does: exactly.
struct TManagerState
{
    // The forms path as the export received it → its manager (no reference).
    std::vector<std::pair<QString, TMainVovuVOZOvi_ver1_0*>> Managers;
    // The full forms path → its catalogue, owned; outlives the managers.
    std::vector<std::pair<QString, std::unique_ptr<TOffLineFiles>>> Catalogues;
};

TManagerState& State()
{
    // The lists have no lock; this check is what keeps them to one thread, so they should be
    // reached through this function alone.
    platform::CheckMainThread("forms-module managers");
    static TManagerState state;
    return state;
}

// Path must already be in the expanded form of FPath. The answer is owned by the list and stays
// valid until DropCachedCatalogue or the shutdown removes it.
TOffLineFiles* CachedCatalogue(const QString& Path)
{
    for (auto& [path, files] : State().Catalogues)
        if (path == Path)
            return files.get();
    return nullptr;
}

void DropCachedCatalogue(const QString& Path)
{
    auto& list = State().Catalogues;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == Path) {
            // The catalogue is moved out first and destroyed on return, when the list no longer
            // names it. Pointers got earlier from CachedCatalogue are dead after this call.
            std::unique_ptr<TOffLineFiles> gone = std::move(it->second);
            list.erase(it);
            return;
        }
    }
}

// A full path: relative paths against the current folder, "\" as "/", no trailing "/".
QString ExpandFileName(const QString& Path)
{
    // An empty path stays empty; without this test it would become the current folder. For
    // example, with "/data" as the current folder, "forms\sub\.." becomes "/data/forms".
    if (Path.isEmpty())
        return {};
    QString path = Path;
    path.replace(u'\\', u'/');
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString UpdateTypeName(TUpdateType Value)
{
    // There is no default branch: a value outside the three names falls through to its number, so
    // the log still shows it.
    switch (Value) {
    case ut_none:
        return QStringLiteral("ut_none");
    case ut_planned:
        return QStringLiteral("ut_planned");
    case ut_now:
        return QStringLiteral("ut_now");
    }
    return QString::number(int(Value));
}

QString BoolText(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

TUpdateType ToUpdateType(uint8_t Value)
{
    // The byte comes from callers of the exported function, so a number above ut_now is brought
    // down to ut_now before it becomes an enum value.
    return Value <= ut_now ? TUpdateType(Value) : ut_now;
}

interfaces::IFormModuleLoader* Loader()
{
    return platform::Service<interfaces::IFormModuleLoader>();
}

// The folder's last write as UTC; 0 when it is missing.
platform::TDateTime FolderTime(const QString& Path)
{
    // For a folder this is the time its list of files last changed, which is how UpdateBody
    // notices modules added or removed by others.
    const QFileInfo info(Path);
    if (!info.exists())
        return 0;
    return platform::FromQDateTime(info.lastModified().toUTC());
}

QString DateText(platform::TDateTime Value)
{
    // Times are compared as this text, so fractions of a second do not count: 10:00:05.2 and
    // 10:00:05.9 are equal. The invariant settings keep the text the same under any regional
    // settings.
    return platform::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), Value,
                                    platform::TFormatSettings::Invariant());
}

// The name without its last extension.
QString WithoutExtension(const QString& Name)
{
    // With neither a dot nor a slash both positions are -1 and the name comes back whole. A dot in
    // a folder name does not count: "a.b/c" has its dot at 1 and its slash at 3, so it is left as
    // it is.
    const qsizetype dot = Name.lastIndexOf(u'.');
    const qsizetype slash = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    return dot > slash ? Name.left(dot) : Name;
}

// Whether a file of the set arrived whole. The folder's time, as the catalogue keeps
// it, has whole seconds: a download within the second of the last scan would not
// show as a change, and its modules would be missed.
bool FilesArrived(interfaces::IFormularzeZUV_DownloadForms& Forms)
{
    // One finished file without an error message is enough. Missing files and those not yet ended
    // are passed over.
    for (int32_t i = 0; i < Forms.GetFileCount(); ++i) {
        const auto file = Forms.GetForms(i);
        if (!file || !file->GetDownloadIsEnd())
            continue;
        const auto error = file->GetLastError();
        if (!error || error->GetErrorMessage().isEmpty())
            return true;
    }
    return false;
}

// Whether an online update is due: never made, on another day, or over 12 hours ago.
bool OnlineUpdateDue(platform::TDateTime LastOnlineDate)
{
    if (LastOnlineDate == 0)
        return true;
    const platform::TDateTime now = platform::Now();
    if (!std::isfinite(LastOnlineDate))
        return true;
    // Whole days are compared first, so 23:50 yesterday against 00:10 today is due although only
    // 20 minutes have passed. The absolute value also makes a date in the future due, as after the
    // clock was set back.
    if (std::abs(std::trunc(now) - std::trunc(LastOnlineDate)) >= 1)
        return true;
    // Only full hours count: 12 hours 59 minutes truncates to 12 and waits, 13 hours is due. The
    // tiny addition keeps an exact 13 hours, which floating point may give as 12.999..., from
    // being cut to 12.
    return std::trunc(std::abs(now - LastOnlineDate) * 24 + 1e-9) > 12;
}

} // namespace

// --- Creation -----------------------------------------------------------------------

TMainVovuVOZOvi_ver1_0::TMainVovuVOZOvi_ver1_0(const QString& APath,
                                               interfaces::IMainVovuVOZOvi_Events_ver1_0* AFeedBack,
                                               TUpdateType AutoUpdate, bool /*UnZIP*/, TUpdateType /*UseInternet*/,
                                               const QString& ATempDIR, const QString& /*UniqueID*/)
    : FAutoUpdate(AutoUpdate),
      FFeedBack(AFeedBack),
      FPath(ExpandFileName(APath)),
      FTempDir(ExpandFileName(ATempDIR)),
      FInternetSettings(std::make_unique<core::TTarn2LIBInternetSettings>())
{
    // The manager is listed under the path as it was received, not under FPath, since
    // FindOrCreateManager compares the received text. "forms" and "./forms" thus make two
    // managers, which share one catalogue because their expanded paths agree. Nothing is loaded
    // here: the entries appear with the first update.
    auto& managers = State().Managers;
    for (const auto& [path, manager] : managers)
        if (manager == this)
            return;
    managers.emplace_back(APath, this);
}

TMainVovuVOZOvi_ver1_0::~TMainVovuVOZOvi_ver1_0()
{
    auto& managers = State().Managers;
    for (auto it = managers.begin(); it != managers.end(); ++it) {
        if (it->second == this) {
            managers.erase(it);
            break;
        }
    }
    // The entries of the list go first. Entries still held by someone else live on, so their bare
    // pointer to this manager has to be cleared as well.
    FFormsParam.clear();
    ForgetManagerInEntries(this);
}

TOffLineFiles* TMainVovuVOZOvi_ver1_0::Catalogue() const
{
    // Looked up at each call and not kept in a member, because Reload and the shutdown destroy
    // catalogues. Null before the first update and after the shutdown.
    return CachedCatalogue(FPath);
}

interfaces::IFormularzeZUV_DownloadForms* TMainVovuVOZOvi_ver1_0::DownloadForms() const
{
    return FDownloadForms.Get();
}

// --- Errors -------------------------------------------------------------------------

void TMainVovuVOZOvi_ver1_0::AddError(interfaces::TFormularzeZUV_ErrorRange Range, int16_t TimeInMin, bool Single,
                                      const QString& Text, const QString& Extended)
{
    // The time is given in minutes and stored in seconds: 5 becomes 300.
    IntfPtr<interfaces::TFormularzeZUV_Error> error(core::New<interfaces::TFormularzeZUV_Error>());
    error->SetRange(Range);
    error->SetText(Text);
    error->SetExtended(Extended);
    error->SetTimeInSec(int32_t(TimeInMin) * 60);
    error->SetSingle(Single);
    FErrors.push_back(TErrorEntry{std::move(error), false});
}

void TMainVovuVOZOvi_ver1_0::ClearErrors()
{
    FErrors.clear();
}

platform::IntfPtr<interfaces::IFormularzeZUV_Error> TMainVovuVOZOvi_ver1_0::GetLastErrors(int32_t Index)
{
    if (Index < 0 || Index >= int32_t(FErrors.size()))
        return {};
    TErrorEntry& entry = FErrors[size_t(Index)];
    // A single-showing error is only marked here. Removing it at once would shift the indexes
    // under a caller who is looping over the list.
    if (entry.Error->Single())
        entry.Delete = true;
    return entry.Error;
}

int32_t TMainVovuVOZOvi_ver1_0::LastErrorCount()
{
    // Errors marked by GetLastErrors leave the list here, so asking for the count starts a new
    // round: of three errors with one single-showing one fetched, two remain.
    std::erase_if(FErrors, [](const TErrorEntry& e) { return e.Delete; });
    return int32_t(FErrors.size());
}

// --- Entries ------------------------------------------------------------------------

platform::IntfPtr<interfaces::IFormParam_ver1_0> TMainVovuVOZOvi_ver1_0::Get_FormByModuleName(const QString& ModuleName)
{
    // Entries compare by bare file name, so "AB.x" finds module AB, while a name with a folder in
    // front keeps the folder and matches nothing. Letter case is ignored and the first match wins.
    const QString name = WithoutExtension(ModuleName);
    for (const auto& entry : FFormsParam)
        if (platform::SameText(entry->ModuleName(), name))
            return entry;
    return {};
}

platform::IntfPtr<interfaces::IFormParam_ver1_0> TMainVovuVOZOvi_ver1_0::Get_FormBySymbol(const QString& Symbol)
{
    for (const auto& entry : FFormsParam)
        if (platform::SameText(entry->FSymbol, Symbol))
            return entry;
    return {};
}

platform::IntfPtr<interfaces::IFormParam_ver1_0> TMainVovuVOZOvi_ver1_0::Get_Forms(int32_t Index)
{
    if (Index < 0 || Index >= int32_t(FFormsParam.size()))
        return {};
    return FFormsParam[size_t(Index)];
}

platform::IntfPtr<TFormParam_ver1_0> TMainVovuVOZOvi_ver1_0::NewFormParam()
{
    IntfPtr<TFormParam_ver1_0> entry(core::New<TFormParam_ver1_0>());
    // The entry's link back holds no reference, since this manager owns the entry; the destructor
    // clears the link in entries that outlive it.
    entry->SetManager(this);
    entry->SetEvents(FFeedBack.Get());
    FFormsParam.push_back(entry);
    return entry;
}

void TMainVovuVOZOvi_ver1_0::ClearForms()
{
    // The list is emptied by the swap before any entry is destroyed, so code that runs during
    // their destruction sees an empty list and not a half-cleared one.
    std::vector<IntfPtr<TFormParam_ver1_0>> gone;
    gone.swap(FFormsParam);
}

void TMainVovuVOZOvi_ver1_0::SetDataStreamDefaults(TFormParam_ver1_0& Entry, const QString& Defaults)
{
    // The prefix is needed: inside the class the plain name would find this member and not the
    // free function. The lambda's reference to Entry is good only during the call.
    store::SetDataStreamDefaults(Defaults,
                                 [&Entry](const IntfPtr<TDataStream>& stream) { Entry.AddDataStreamDefault(stream); });
}

// --- Settings -----------------------------------------------------------------------

QString TMainVovuVOZOvi_ver1_0::GetInternetSettings()
{
    return FInternetSettings->asString();
}

void TMainVovuVOZOvi_ver1_0::SetInternetSettings(const QString& Value)
{
    // A download set takes its settings as text when it is created, so a change made here does not
    // reach a set that already exists.
    FInternetSettings->SetAsString(Value);
}

void TMainVovuVOZOvi_ver1_0::SetFormBuffer(int32_t NewBuffer)
{
    // The limit belongs to the process, not to this manager: a change made through one manager
    // holds for the others too. Without the prefix the call would come back to this method.
    store::SetFormBuffer(NewBuffer);
}

int32_t TMainVovuVOZOvi_ver1_0::GetFormBuffer()
{
    return store::FormBuffer();
}

void TMainVovuVOZOvi_ver1_0::SetCreateTempQ3MFile(bool Value)
{
    // Without a loader service the setting is dropped, and GetCreateTempQ3MFile answers false.
    if (interfaces::IFormModuleLoader* loader = Loader())
        loader->SetTempModuleCopies(Value);
}

bool TMainVovuVOZOvi_ver1_0::GetCreateTempQ3MFile()
{
    interfaces::IFormModuleLoader* loader = Loader();
    return loader && loader->TempModuleCopies();
}

void TMainVovuVOZOvi_ver1_0::SetTempDirectory(const QString& Value)
{
    core::SetTempFolder(Value);
}

// --- Updates ------------------------------------------------------------------------

void TMainVovuVOZOvi_ver1_0::Reload(TUpdateType OffLineUpdate, bool UnZIP, TUpdateType UseInternet,
                                    interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent, const QString& TempDir,
                                    const QString& UniqueID)
{
    // Feedback and progress objects are called during the update and may let go of the manager;
    // this reference keeps it alive until the call returns.
    IntfPtr<TMainVovuVOZOvi_ver1_0> self(this);
    // 1.
    ClearForms();
    // 2. The path's catalogue is read again, through LoadData.
    DropCachedCatalogue(FPath);
    // 3. Nothing raises out of the interface: what escapes the update is an error.
    try {
        // The empty mask stands for the whole folder, where AddModule passes one file name. The
        // new catalogue starts from what LoadData returns, so what was not saved before is lost.
        Update(OffLineUpdate, QString(), UniqueID, TempDir, ProgressEvent, UseInternet, UnZIP);
    } catch (const std::exception& e) {
        AddError(interfaces::er_Mid, 0, false, QString::fromUtf8(e.what()), QString());
    }
}

void TMainVovuVOZOvi_ver1_0::Reload(TUpdateType OffLineUpdate, TUpdateType UseInternet,
                                    interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent, const QString& TempDir,
                                    const QString& UniqueID)
{
    Reload(OffLineUpdate, true, UseInternet, ProgressEvent, TempDir, UniqueID);
}

bool TMainVovuVOZOvi_ver1_0::AddModule(const QString& FileName, bool UnZIP,
                                       interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent)
{
    // Held for the same reason as in Reload.
    IntfPtr<TMainVovuVOZOvi_ver1_0> self(this);
    // Only a file of the forms folder itself.
    if (FileName.isEmpty() || FileName.contains(u'/') || FileName.contains(u'\\') || FileName == u".."
        || !QFileInfo(QDir(FPath).filePath(FileName)).isFile())
        return false;
    try {
        // The entries and the cached catalogue are kept, unlike in Reload, so entries already
        // handed out remain the manager's own. ut_now forces the scan and ut_none keeps the server
        // out of it.
        Update(ut_now, FileName, QString(), FTempDir, ProgressEvent, ut_none, UnZIP);
    } catch (const std::exception& e) {
        AddError(interfaces::er_Mid, 0, false, QString::fromUtf8(e.what()), QString());
    }
    // True tells only that the file was there and the update was tried; whether it went well is
    // seen in the error list.
    return true;
}

void TMainVovuVOZOvi_ver1_0::Update(TUpdateType OffLineUpdate, const QString& FileMask, const QString& UniqueID,
                                    const QString& TempDir, interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent,
                                    TUpdateType UseInternet, bool UnZIP)
{
    // 1.
    core::TryWriteToLogFile(
        QStringLiteral(
            "TMainVovuVOZOvi_ver1_0.Update(OffLineUpdate:%1; FileMask:%2; UnZIP:%3; UseInternet:%4; TempDIR:%5)")
            .arg(UpdateTypeName(OffLineUpdate), FileMask, BoolText(UnZIP), UpdateTypeName(UseInternet), TempDir));
    // 2.
    interfaces::IFormModuleLoader* loader = Loader();
    // The guard has to stay in scope for the whole of UpdateBody, and its destructor runs on the
    // normal way out and on a throw alike. The loader given to it may be null.
    const TTempModuleCopiesOff copiesOff(loader);
    try {
        UpdateBody(OffLineUpdate, FileMask, UniqueID, TempDir, ProgressEvent, UseInternet, UnZIP);
    } catch (const std::exception& e) {
        // 14.
        core::TryWriteToLogFile(
            QStringLiteral("TMainVovuVOZOvi_ver1_0.Update Except: %1").arg(QString::fromUtf8(e.what())));
        // Raised again because the callers, Reload and AddModule, are the ones that turn it into
        // an error entry.
        throw;
    }
}

void TMainVovuVOZOvi_ver1_0::UpdateBody(TUpdateType OffLineUpdate, const QString& FileMask, const QString& UniqueID,
                                        const QString& TempDir,
                                        interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent,
                                        TUpdateType UseInternet, bool UnZIP)
{
    // 3.
    FUpdateTime = platform::LocalToUTC(platform::Now());
    // Each update starts with an empty error list, which is why StopDownload puts earlier errors
    // aside before it lets a reload run.
    ClearErrors();
    // 4.
    core::TryWriteToLogFile(QStringLiteral("OffLineFilesList.IndexOf(FPath), FPath=%1").arg(FPath));
    TOffLineFiles* files = CachedCatalogue(FPath);
    bool loaded = false;
    QString loadedText;
    if (!files) {
        // The plain pointer in files stays good when the list of catalogues grows: growth moves
        // the owning pointers, not the catalogues they own.
        auto owned = std::make_unique<TOffLineFiles>();
        owned->SetFreeModuleBuffer(&FreeModuleBuffer);
        files = owned.get();
        State().Catalogues.emplace_back(FPath, std::move(owned));
        if (FFeedBack) {
            core::TAutoVariantHolder data;
            // When the feedback object answers false, the catalogue stays empty and the count test
            // below turns a planned scan into a full one.
            if (FFeedBack->LoadData(core::TAutoVariantHolder(platform::Variant(FPath)).Get(), data.Slot())) {
                loadedText = platform::VarToStr(data.ToVariant());
                loaded = true;
                files->SetAsString(loadedText);
            }
        }
    }
    // 5.
    files->SetInternetSettings(FInternetSettings.get());
    // The catalogue outlives a single update, so errors of the last one would otherwise be copied
    // to the manager a second time at the end.
    files->ClearErrors();
    // 6.
    core::TryWriteToLogFile(QStringLiteral("FindFirst: FPath=%1").arg(FPath));
    // Read before the scan and stored after it: a file that arrives while the scan runs gives the
    // folder a later time than the stored one, and the next update scans again.
    const platform::TDateTime folderTime = FolderTime(FPath);
    core::TryWriteToLogFile(QStringLiteral("FindFirst End"));
    core::TryWriteToLogFile(QStringLiteral("FindClose"));
    // 7.
    if (OffLineUpdate != ut_none && files->Count() == 0)
        OffLineUpdate = ut_now;
    // A planned scan becomes a forced one when the folder changed since the stored date. ut_none
    // is left alone here and in the test above.
    if (OffLineUpdate != ut_none && DateText(files->LastDirDate()) != DateText(folderTime))
        OffLineUpdate = ut_now;
    // 8.
    bool useActualDate = false;
    if (UseInternet == ut_planned) {
        core::TryWriteToLogFile(QStringLiteral("UseInternet=ut_planned"));
        // Set for a planned update even when it is raised to ut_now just below; a caller who asked
        // for ut_now directly leaves it false. A planned update that is not due skips the server
        // but still counts as planned when the catalogue is saved.
        useActualDate = true;
        if (OnlineUpdateDue(files->LastOnlineDate()))
            UseInternet = ut_now;
    }
    // 9.
    bool breakAll = false;
    if (UseInternet == ut_now) {
        core::TryWriteToLogFile(QStringLiteral("UseInternet=ut_now"));
        bool internetUpdate = true;
        if (ProgressEvent)
            ProgressEvent->Work(false, false, internetUpdate, 1, 0, breakAll);
        // The order of the tests matters: the server is asked only if the progress object has not
        // broken off. A failed request is a low error shown once, with 5 minutes as its time, and
        // the work goes on with the local files.
        if (!breakAll && internetUpdate && !files->UpdateFromInternet(useActualDate, UniqueID))
            AddError(interfaces::er_Low, 5, true,
                     QStringLiteral("Nie powiodła się aktualizacja listy formularzy z internetu."),
                     QStringLiteral("Program próbował pobrać z sewera internetowego informacje o zmianach w liście "
                                    "dostępnych formularzy.\nPołączenie z serwerem nie powiodło się."));
        if (!breakAll && ProgressEvent) {
            // The closing report has a variable of its own, so whatever the receiver answers to it
            // cannot change breakAll for the next step.
            bool last = true;
            ProgressEvent->Work(false, false, internetUpdate, 1, 1, last);
        }
    }
    // 10.
    if (!(breakAll && OffLineUpdate != ut_now && !UnZIP)) {
        files->Update(FPath, TempDir, FileMask, OffLineUpdate == ut_now, UnZIP, ProgressEvent);
        // Set only after a scan. When the scan was skipped the old date stays, and the next update
        // can still notice the change.
        files->SetLastDirDate(folderTime);
    }
    // 11.
    if ((OffLineUpdate != ut_none || UseInternet != ut_none) && FFeedBack) {
        core::TryWriteToLogFile(QStringLiteral("OffLineFiles.AsString"));
        // Saving is left out only when the catalogue was loaded in this call and its text has not
        // changed. With a cached catalogue loaded is false, so it is saved each time.
        const QString text = files->AsString();
        if (!loaded || text != loadedText)
            FFeedBack->SaveData(core::TAutoVariantHolder(platform::Variant(FPath)).Get(),
                                core::TAutoVariantHolder(platform::Variant(text)).Get());
    }
    // 12.
    try {
        // A failure here is only logged, so that the catalogue's own errors still reach the
        // manager below.
        BuildEntries(*files);
    } catch (const std::exception& e) {
        core::TryWriteToLogFile(QStringLiteral("entries: %1").arg(QString::fromUtf8(e.what())));
    }
    // 13.
    for (int32_t i = 0; i < files->ErrorCount(); ++i)
        AddError(interfaces::er_Low, 0, false, files->GetErrorText(i), QString());
}

void TMainVovuVOZOvi_ver1_0::BuildEntries(TOffLineFiles& Files)
{
    // a. Entries by symbol and file, exactly (the path is part of the key).
    QHash<QString, TFormParam_ver1_0*> existing;
    // The plain pointers hold because FFormsParam only grows during this method. After Reload the
    // list is empty and each item gets a new entry; after AddModule known items keep theirs, and
    // with it the object that callers hold.
    for (const auto& entry : FFormsParam)
        existing.insert(entry->FSymbol + entry->FFileName, entry.Get());
    const QString folder = FPath + u'/';
    // b.
    for (int32_t i = 0; i < Files.Count(); ++i) {
        const TROffLineFile* item = Files.GetItems(i);
        // The try covers one item, so a bad item costs an error message and the others still get
        // their entries. What was set before the failure stays in the entry.
        try {
            const QString fileName = folder + item->FFileName;
            TFormParam_ver1_0* entry = existing.value(item->FSymbol + fileName);
            if (!entry) {
                // The returned reference ends with this statement, but FFormsParam holds another,
                // so the plain pointer stays good.
                entry = NewFormParam().Get();
                entry->FSymbol = item->FSymbol;
                entry->FFileName = fileName;
                entry->FFileSize = item->FFileSize;
                entry->FFileTime = item->FFileTime;
            }
            // Versions 1 to 8 are current. A module with 0 is too old for the program, and with 9
            // the program is too old for the module.
            entry->FModuleVersionActual = item->FModuleVersion < 1 ? interfaces::mva_modulNieaktualny
                : item->FModuleVersion > 8                         ? interfaces::mva_ProgramNieaktualny
                                                                   : interfaces::mva_aktualny;
            entry->FActualFileTime = item->FActualFileTime;
            // Taken from the disk at this moment, not from the catalogue: a form that is only
            // listed, or whose file has been deleted, is false. GetAttachedFiles reads a module
            // only when this is true.
            entry->FOffLine = QFileInfo(fileName).isFile();
            entry->FFormType = item->FFormType;
            entry->FTechnology = item->FTechnology;
            entry->FTitle = item->FTitle;
            entry->FShortTitle = item->FShortTitle;
            entry->FDateStart = item->FDateStart;
            entry->FDateEnd = item->FDateEnd;
            entry->FTestVersion = item->TestVersion();
            entry->FCurrent = !item->FIsNotCurrent;
            entry->FLastCurrent = item->FIsLastCurrent;
            // The tree is shared, not copied: when an entry rebuilds its sections from a loaded
            // module, the catalogue item changes with it.
            entry->FSections = item->FSections;
            // A leading minus in the group symbol marks a hidden module and is not part of the
            // symbol: "-AB" gives a hidden entry in group "AB".
            entry->FHiddenModule = item->FGroupSymbol.startsWith(u'-');
            entry->FGroupSymbol = entry->FHiddenModule ? item->FGroupSymbol.mid(1) : item->FGroupSymbol;
            entry->FGroupName = item->FGroupName;
            entry->FIntVersion = item->FIntVersion;
            if (!item->FDataStreamDefault.isEmpty())
                SetDataStreamDefaults(*entry, item->FDataStreamDefault);
        } catch (const std::exception&) {
            // c.
            AddError(interfaces::er_Low, 5, true,
                     QStringLiteral("Wystąpił błąd podczas odczytywania formularza o symbolu %1.").arg(item->FSymbol),
                     QString());
        }
    }
}

// --- Downloads ----------------------------------------------------------------------

void TMainVovuVOZOvi_ver1_0::Download(interfaces::IFormularzeZUV_DownloadProgress* ProgressObj, bool Modal,
                                      const QString& UniqueID)
{
    // Gathers the forms marked for download, one symbol a line, which is the form the other
    // overload takes apart again. The marks are not cleared here.
    QStringList symbols;
    for (const auto& entry : FFormsParam)
        if (entry->GetForDownload())
            symbols << entry->FSymbol;
    Download(symbols.join(QStringLiteral("\r\n")), ProgressObj, Modal, UniqueID);
}

void TMainVovuVOZOvi_ver1_0::Download(const QString& FormsSymbols,
                                      interfaces::IFormularzeZUV_DownloadProgress* ProgressObj, bool Modal,
                                      const QString& UniqueID)
{
    // Progress calls and the end of the set may drop the last outside reference while this call is
    // still running.
    IntfPtr<TMainVovuVOZOvi_ver1_0> self(this);
    // 1.
    FProgressObj = ProgressObj;
    ClearErrors();
    // Several symbols may share one file; an address already queued in this call is not added a
    // second time.
    QSet<QString> queued;
    std::unique_ptr<core::TMainElHTTPSClient> client;
    const QString host = FormServiceHost();
    platform::TStringList lines;
    lines.SetText(FormsSymbols);
    try {
        // 2.
        for (int i = 0; i < lines.Count(); ++i) {
            const QString symbol = lines.Strings(i);
            // a.
            if (!FDownloadForms) {
                // The set and the client are made at the first symbol and used for the rest, so an
                // empty list of symbols makes neither.
                FDownloadForms = core::New<TFormularzeZUV_DownloadForms>();
                FDownloadForms->SetInternetSettings(FInternetSettings->asString());
                FDownloadForms->CAFile = FormServiceCAFile();
                // From here the manager holds the set and the set holds the manager. The circle is
                // broken only by ReleaseDownload, so each way of giving up must pass through it.
                FDownloadForms->FOnProgress = this;
            }
            if (!client) {
                client = FInternetSettings->CreateHTTPClient(true);
                client->CAFile = FormServiceCAFile();
            }
            // b.
            IntfPtr<TFormParam_ver1_0> entry(dynamic_cast<TFormParam_ver1_0*>(Get_FormBySymbol(symbol).Get()));
            if (!entry) {
                // A symbol the catalogue does not know gets an entry of its own that is not put
                // into FFormsParam; it serves this download only. The listed entry comes from the
                // catalogue in a later BuildEntries.
                entry = core::New<TFormParam_ver1_0>();
                entry->FSymbol = symbol;
                entry->SetManager(this);
            }
            // c. Only a 200 answer counts; a failed request answers nothing.
            QString answer;
            QString failure; // an answer refused for its size, said beside the error
            try {
                QByteArray body;
                // The size limit bounds what a single answer may take in memory. An answer with
                // another status, or one that fails, leaves the text empty and is judged below
                // like a missing answer.
                if (GetServerAnswer(*client, FormInfoQueryUrl(host, entry->FSymbol, UniqueID),
                                    StoreLimits().FormInfoAnswerBytes, body)
                    == 200)
                    answer = platform::DecodeCp1250(body);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
                core::TryWriteToLogFile(QStringLiteral("ask=3: %1").arg(failure));
            }
            const TFormInfoAnswer info = ReadFormInfoAnswer(answer);
            // The messages name the short title when the entry has one; an entry made just above
            // has only its symbol.
            const bool titled = !entry->FShortTitle.isEmpty();
            switch (info.Kind) {
            case TFormInfoAnswer::NoAnswer:
                // d.
                AddError(interfaces::er_Low, 0, false, QStringLiteral("Nie można uzyskać połączenia z serwerem."),
                         failure);
                // Without a connection the remaining symbols would fare no better, so the whole
                // call ends, and files queued so far are dropped without being fetched.
                StopDownload();
                return;
            case TFormInfoAnswer::TooFewLines:
                AddError(
                    interfaces::er_Low, 0, false,
                    titled
                        ? QStringLiteral("Nie można uzyskać informacji o formularzu (%1) %2.")
                              .arg(entry->FSymbol, entry->FShortTitle)
                        : QStringLiteral("Nie można uzyskać informacji o formularzu o symbolu %1.").arg(entry->FSymbol),
                    QString());
                // This continue belongs to the loop, not to the switch: only this form is given up
                // and the next symbol is asked for.
                continue;
            case TFormInfoAnswer::NoAddress:
                AddError(
                    interfaces::er_Low, 0, false,
                    titled
                        ? QStringLiteral("Wystąpił błąd w informacji o formularzu (%1) %2.")
                              .arg(entry->FSymbol, entry->FShortTitle)
                        : QStringLiteral("Wystąpił błąd w informacji o formularzu o symbolu %1.").arg(entry->FSymbol),
                    QString());
                continue;
            case TFormInfoAnswer::Ok:
                break;
            }
            // f.
            if (FProgressObj) {
                bool breakForm = false;
                bool breakAll = false;
                // Asked before a form is queued, so there is no set and no index to give: null and
                // -1. Only breakAll is looked at afterwards.
                FProgressObj->DownloadWork(nullptr, -1, breakForm, breakAll);
                // Nothing is fetched: the set queued so far goes, and with it its hold on
                // this manager.
                if (breakAll) {
                    // StopDownload would reload the catalogue, which is needless here as no file
                    // has been written.
                    ReleaseDownload();
                    return;
                }
            }
            // g.
            const QString url = RewriteDownloadAddress(info.URL);
            // Modules are native code: only from the configured host, only under a bare
            // module or archive name.
            const QString name = ServerFileName(url);
            // The check comes after the rewriting, so it judges the very address that will be
            // fetched. The name counts as well because it becomes the file's name in the forms
            // folder.
            if (!IsAddressOnHost(url, host) || !IsAcceptedServerFileName(name)) {
                core::TryWriteToLogFile(QStringLiteral("refused: %1").arg(url));
                AddError(interfaces::er_Low, 0, false,
                         QStringLiteral("Odrzucono adres pliku formularza o symbolu %1: %2.").arg(entry->FSymbol, url),
                         QString());
                continue;
            }
            // h.
            if (queued.contains(url))
                continue;
            queued.insert(url);
            // Add takes a 32-bit size, so a larger one is capped and not wrapped to a negative
            // number: 3000000000 becomes 2147483647.
            FDownloadForms->Add(IntfPtr<interfaces::IDownloadFormEntry>(entry.Get()), url,
                                int32_t(std::min<int64_t>(info.Size, INT32_MAX)), QDir(FPath).filePath(name));
        }
        // 3.
        if (!FDownloadForms)
            return;
        // Reached when no address was accepted. StopDownload reports the end to the progress
        // object and keeps the refusals in the error list.
        if (FDownloadForms->GetFileCount() == 0) {
            StopDownload();
            return;
        }
        // The set may end (and be released) while a modal transfer runs in this call.
        IntfPtr<TFormularzeZUV_DownloadForms> set = FDownloadForms;
        // A modal set counts as finished while its one worker runs in this call: its
        // end is only known when the call returns.
        FModalRunning = Modal;
        // A transfer in the background returns here once it is started, and its end arrives later
        // through DownloadWork. A modal one has run to its end by the time this returns.
        const bool started = set->Download(Modal);
        FModalRunning = false;
        if (!started) {
            StopDownload();
            return;
        }
        // A modal transfer sends no end signal: its end is handled here.
        if (Modal && FDownloadForms == set) {
            // breakAll starts as true to lead DownloadWork into its closing branch. The comparison
            // above skips this when a callback during the transfer has already released the set.
            bool breakForm = false;
            bool breakAll = true;
            DownloadWork(set.Get(), -1, breakForm, breakAll);
        }
    } catch (const std::exception& e) {
        AddError(interfaces::er_Mid, 0, false, QString::fromUtf8(e.what()), QString());
        StopDownload();
    }
}

void TMainVovuVOZOvi_ver1_0::StopDownload()
{
    // 4. The reload at the end may clear the list: the errors so far stay first.
    std::vector<TErrorEntry> saved = FErrors;
    bool breakForm = false;
    bool breakAll = true;
    // With no set this passes null: the progress object is still told, but there is no reload.
    DownloadWork(FDownloadForms.Get(), -1, breakForm, breakAll);
    // The saved errors must still stand at the front, compared as objects and not by text. With A
    // and B saved, a list of A, B, C is left alone; a list of only C was cleared on the way and
    // becomes A, B, C.
    const bool cleared = FErrors.size() < saved.size()
        || !std::equal(saved.begin(), saved.end(), FErrors.begin(),
                       [](const TErrorEntry& a, const TErrorEntry& b) { return a.Error == b.Error; });
    if (cleared) {
        saved.insert(saved.end(), FErrors.begin(), FErrors.end());
        FErrors = std::move(saved);
    }
    // DownloadWork has normally done this already and a second time changes nothing. It is needed
    // when the progress object set breakAll back to false, as the closing branch was then skipped.
    ReleaseDownload();
}

void TMainVovuVOZOvi_ver1_0::ReleaseDownload()
{
    // The set holds the manager as its receiver: that reference goes first.
    if (FDownloadForms)
        FDownloadForms->FOnProgress.Reset();
    // Callers that go on using the set after this must hold their own reference, as Download and
    // DownloadWork do.
    FDownloadForms.Reset();
    FProgressObj.Reset();
}

void TMainVovuVOZOvi_ver1_0::DownloadWork(interfaces::IFormularzeZUV_DownloadForms* DownloadForms, int32_t FormsIndex,
                                          bool& BreakForm, bool& BreakAll)
{
    // Releasing the set below may drop the last references to both.
    IntfPtr<TMainVovuVOZOvi_ver1_0> self(this);
    IntfPtr<interfaces::IFormularzeZUV_DownloadForms> forms(DownloadForms);
    // 1.
    if (FProgressObj) {
        // The receiver may end the download from inside its call, which clears FProgressObj; the
        // local reference keeps the object alive until it returns.
        IntfPtr<interfaces::IFormularzeZUV_DownloadProgress> progress = FProgressObj;
        progress->DownloadWork(DownloadForms, FormsIndex, BreakForm, BreakAll);
    }
    // Read after the callback and not before, since the callback may have released the set.
    interfaces::IFormularzeZUV_DownloadForms* own = FDownloadForms.Get();
    // 2.
    if (BreakAll || (!FModalRunning && own && DownloadForms == own && own->GetFinished())) {
        // a.
        if (DownloadForms) {
            // A set that failed as a whole brings no reload. Otherwise an arrived file forces a
            // full scan, and without one a planned scan is enough, which still becomes a full one
            // if the folder's date changed. The reload empties the error list, so the report on
            // single files has to be added after it.
            const auto error = DownloadForms->GetLastError();
            if (!error || error->GetErrorMessage().isEmpty())
                Reload(FilesArrived(*DownloadForms) ? ut_now : ut_planned, ut_none, nullptr, FTempDir, QString());
        }
        // b.
        const QString report = own ? DownloadErrorReport(*own) : QString();
        // c.
        if (!report.isEmpty())
            AddError(interfaces::er_Mid, 0, false,
                     QStringLiteral("Podczas pobierania plików z serwera wystąpiły błędy.\r\n"), report);
        // d.
        ReleaseDownload();
        return;
    }
    // 3.
    if (BreakForm && DownloadForms) {
        // Only this file was broken off and the set goes on. The index may fit no file, as with
        // -1, so the answer is tested before its error is read.
        const auto file = DownloadForms->GetForms(FormsIndex);
        const auto error = file ? file->GetLastError() : nullptr;
        if (error && !error->GetErrorMessage().isEmpty())
            AddError(interfaces::er_Mid, 0, false, error->GetErrorMessage(), QString());
    }
}

// --- The process-wide part ------------------------------------------------------------

void StartUpFormsManager()
{
    // The rest of the program gets its managers through this service, so this has to run before
    // the first one is asked for.
    platform::InstallService<interfaces::OwnFormsManagerFactoryService>(&FormsZUVManagerMainIntfEx);
}

void ShutDownFormsManager()
{
    // The factory goes first, so that no manager is made through it while the others are being
    // taken down. It is removed only if it is still this one.
    platform::ResetServiceIf<interfaces::OwnFormsManagerFactoryService>(&FormsZUVManagerMainIntfEx);
    // The limit goes with the modules: it was set through the managers that go here,
    // and a later start begins without a buffer, as the process did.
    SetFormBuffer(0);
    TManagerState& state = State();
    // The managers still listed let their entries go, from the last.
    std::vector<TMainVovuVOZOvi_ver1_0*> managers;
    // A copy, because letting a manager go below may destroy it, and its destructor takes it out
    // of the list that would be walked.
    for (const auto& [path, manager] : state.Managers)
        managers.push_back(manager);
    for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
        // The reference keeps the manager alive through ClearForms; letting go of it may then be
        // its end.
        IntfPtr<TMainVovuVOZOvi_ver1_0> keep(*it);
        keep->ClearForms();
        keep.Reset();
    }
    // Whoever still holds a manager holds it on: it is never freed under them. They
    // are told, and the manager finds no catalogue from now on.
    if (!state.Managers.empty())
        core::AppMessageBox(QStringLiteral("Klient biblioteki VOVUVOZOvi.dll nie odłączył wszystkich interfejsów "
                                           "przed jej wyładowaniem."),
                            QStringLiteral("UWAGA błąd aplikacji"), platform::MB_ICONERROR);
    // Comes last, after the managers have dropped their entries. The list owns the catalogues, so
    // this destroys them.
    state.Catalogues.clear();
}

int32_t FormsManagerCount()
{
    return int32_t(State().Managers.size());
}

} // namespace store

namespace {

using store::TMainVovuVOZOvi_ver1_0;

QString PathText(const char16_t* Path)
{
    // An empty path means the current folder at the moment of the call, and its full name is what
    // the manager is listed under.
    const QString path = platform::FromWide(Path);
    return path.isEmpty() ? QDir::currentPath() : path;
}

platform::IntfPtr<TMainVovuVOZOvi_ver1_0> FindOrCreateManager(const QString& Path, const QString& TempDir,
                                                              interfaces::IInterface* Events,
                                                              interfaces::TUpdateType AutoUpdate, bool UnZIP,
                                                              interfaces::TUpdateType UseInternet,
                                                              const QString& UniqueID)
{
    // The text must match exactly, letter case included. A manager found this way keeps the
    // feedback object, temporary folder and update mode it was made with; the arguments given now
    // are dropped.
    for (const auto& [path, manager] : store::State().Managers)
        if (path == Path)
            return platform::IntfPtr<TMainVovuVOZOvi_ver1_0>(manager);
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_Events_ver1_0> events;
    // An object without the events interface leaves events null. The manager then works without
    // loading or saving its catalogue.
    platform::Supports(Events, events);
    return platform::IntfPtr<TMainVovuVOZOvi_ver1_0>(
        core::New<TMainVovuVOZOvi_ver1_0>(Path, events.Get(), AutoUpdate, UnZIP, UseInternet, TempDir, UniqueID));
}

void HandOut(const platform::IntfPtr<TMainVovuVOZOvi_ver1_0>& Manager, interfaces::IInterface** Out)
{
    // Converted to the interface before it is stored, since the class has several bases and the
    // address of the object need not be that of the interface.
    interfaces::IMainVovuVOZOvi_ver1_0* intf = Manager.Get();
    // This reference belongs to the caller, who has to release it. It is taken while Manager still
    // holds its own, so a new manager cannot vanish in between.
    intf->_AddRef();
    *Out = intf;
}

} // namespace

// The short form of the export: planned updates, unpacking on, no internet and no temporary
// folder. No exception may cross this boundary, so a failure is logged and the caller finds null
// in Manager.
void FormsZUVManagerMainIntf(interfaces::IInterface** Manager, const char16_t* Path,
                             interfaces::IInterface* Events) noexcept
{
    if (!Manager)
        return;
    *Manager = nullptr;
    try {
        HandOut(FindOrCreateManager(PathText(Path), QString(), Events, interfaces::ut_planned, true,
                                    interfaces::ut_none, QString()),
                Manager);
    } catch (const std::exception& e) {
        core::TryWriteToLogFile(QStringLiteral("FormsZUVManagerMainIntf: %1").arg(QString::fromUtf8(e.what())));
    }
}

void FormsZUVManagerMainIntfEx(interfaces::IInterface** Manager, const char16_t* Path, const char16_t* TempDir,
                               interfaces::IInterface* Events, uint8_t AutoUpdate, uint8_t UnZIP, uint8_t UseInternet,
                               const char* InternetSettings, const char16_t* UniqueID) noexcept
{
    if (!Manager)
        return;
    *Manager = nullptr;
    try {
        const auto manager =
            FindOrCreateManager(PathText(Path), platform::FromWide(TempDir), Events, store::ToUpdateType(AutoUpdate),
                                UnZIP != 0, store::ToUpdateType(UseInternet), platform::FromWide(UniqueID));
        // Applied to a manager that already existed as well, so the last caller's settings hold
        // for all who share it, and a null text replaces them with an empty one.
        manager->SetInternetSettings(InternetSettings ? QString::fromLatin1(InternetSettings) : QString());
        // Comes last: if the settings raise, the caller still finds null, and a manager made in
        // this call is freed with the local reference.
        HandOut(manager, Manager);
    } catch (const std::exception& e) {
        core::TryWriteToLogFile(QStringLiteral("FormsZUVManagerMainIntfEx: %1").arg(QString::fromUtf8(e.what())));
    }
}
