#pragma once

// The forms catalogue of one forms folder: the compiled form modules whose files lie
// there or that the server offers, with their attributes. It turns itself into a text
// and back (the manager keeps the text through its host), and brings itself up to
// date from the folder: it unpacks module archives (*.Q3P) into the folder and reads
// the attributes of new or changed module files (*.Q3M) by loading them for their
// queries only. Main thread only.

#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/stringlist.h"
#include "store/update/serveranswers.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace core {
class TTarn2LIBInternetSettings;
}
namespace interfaces {
class IFormModuleLoader;
class IFormularzeZUV_UpdateProgress;
} // namespace interfaces
namespace platform {
struct TFolderFile;
}

namespace store {

class TROffLineFile;

// Turns the module loader's temporary copies off for the length of an update, which
// works on the module files themselves, and puts the loader's setting back on every exit.
class TTempModuleCopiesOff
{
public:
    explicit TTempModuleCopiesOff(interfaces::IFormModuleLoader* Loader);
    ~TTempModuleCopiesOff();
    TTempModuleCopiesOff(const TTempModuleCopiesOff&) = delete;
    TTempModuleCopiesOff& operator=(const TTempModuleCopiesOff&) = delete;

private:
    interfaces::IFormModuleLoader* loader;
    bool copies;
};

class TOffLineFiles
{
public:
    TOffLineFiles();
    ~TOffLineFiles();
    TOffLineFiles(const TOffLineFiles&) = delete;
    TOffLineFiles& operator=(const TOffLineFiles&) = delete;

    void Clear(); // frees every item
    int32_t Count() const;
    TROffLineFile* GetItems(int32_t Index) const; // in list order
    TROffLineFile* DataOfFileName(const QString& Name); // null when none
    TROffLineFile* DataOfSymbol(const QString& Symbol); // a present item; null when none
    void RemoveByData(TROffLineFile* AData); // out of the three lists, then freed
    void RebuildSortLists();
    // The lines of the server's catalogue answer: each finds its item by file name or
    // appends a new one, and sets what its items carry. Presence and module version
    // stay as they are, so an item only the server knows is not present.
    void ApplyServerCatalogue(const QList<TServerCatalogueLine>& Lines);
    // Asks the form service (FormServiceHost, https, with the catalogue's internet
    // settings) for its catalogue and applies the answer; then ActualDate is today and
    // LastOnlineDate now. False, with the dates kept, when the query fails, the server
    // answers other than 200 or the body does not read. UseActualDate is only logged:
    // the query always asks for the whole catalogue.
    bool UpdateFromInternet(bool UseActualDate, const QString& UniqueID);

    int32_t ErrorCount() const { return int32_t(FErrors.size()); }
    QString GetErrorText(int32_t Index) const; // empty beyond the end
    void ClearErrors() { FErrors.clear(); }
    void AddErrorText(const QString& Text); // unless the same text is there

    // The catalogue text: an "ActualDate=" line when any date is set, then one line
    // per item, "file name=" and the comma text of its attributes; CR LF after each.
    QString AsString() const;
    // Reads a catalogue text, appending its items (nothing when it equals AsString()).
    // Unknown keys are ignored; numbers and dates that do not read are 0.
    void SetAsString(const QString& Value);

    int32_t ActualDate() const { return FActualDate; }
    void SetActualDate(int32_t Value) { FActualDate = Value; }
    platform::TDateTime LastDirDate() const { return FLastDirDate; }
    void SetLastDirDate(platform::TDateTime Value) { FLastDirDate = Value; }
    platform::TDateTime LastOnlineDate() const { return FLastOnlineDate; }
    void SetLastOnlineDate(platform::TDateTime Value) { FLastOnlineDate = Value; }
    core::TTarn2LIBInternetSettings* InternetSettings() const { return FInternetSettings.get(); }
    // Keeps a copy made through the settings' packed text; null drops the copy.
    void SetInternetSettings(const core::TTarn2LIBInternetSettings* Value);

    // Brings the catalogue up to date from the forms folder Dir (absolute; made when
    // missing): unpacks the archives there (UnZIP or FullUpdate) through TempDir and
    // scans what they brought; with FullUpdate scans every file matching FileMask
    // ("*.Q3M" when empty), drops items of vanished files that another present item
    // replaces, and marks the current versions. Items of absent files that no present
    // item replaces stay: the server offers them.
    void Update(const QString& Dir, const QString& TempDir, const QString& FileMask, bool FullUpdate, bool UnZIP,
                interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent);

    // Run at the start of every update to free the manager's module buffer, so that no
    // buffered module keeps a file open.
    void SetFreeModuleBuffer(std::function<void()> Value) { FFreeModuleBuffer = std::move(Value); }
    // Run by the destructor to take this catalogue out of the manager's cache.
    void SetOnDestroy(std::function<void(TOffLineFiles*)> Value) { FOnDestroy = std::move(Value); }

private:
    // Keeps the symbol index true when an item becomes present.
    void EnterPresent(TROffLineFile* AData);
    TROffLineFile* ScanModuleFile(const QString& Dir, const platform::TFolderFile& File);
    void MarkCurrentVersions();
    void ReadItem(const QString& FileName, const QString& Value);
    void Report(bool OffLineUpdate, bool UnZIP, int32_t MaxValue, int32_t Progress);

    int32_t FActualDate = 0;
    platform::TDateTime FLastDirDate = 0;
    platform::TDateTime FLastOnlineDate = 0;
    platform::TStringList List; // file name → item, catalogue order; owns the items
    platform::TStringList SortList; // file name → item, sorted, letter case ignored
    platform::TStringList SortListBySymbol; // symbol → present item, each symbol once
    bool FSortListValid = true; // SortList follows List (its count is checked too)
    bool FSymbolListValid = true; // SortListBySymbol follows the items and their presence
    QStringList FErrors;
    std::unique_ptr<core::TTarn2LIBInternetSettings> FInternetSettings;
    int32_t FFilesExtractedCount = 0;
    interfaces::IFormularzeZUV_UpdateProgress* FProgressEvent = nullptr; // during an update
    bool FBreakAll = false;
    int32_t FMaxFiles = 0;
    std::function<void()> FFreeModuleBuffer;
    std::function<void(TOffLineFiles*)> FOnDestroy;

    friend class TOffLineFilesTestAccess;
};

} // namespace store
