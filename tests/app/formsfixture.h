/*
 * Supplies document-window tests with forms modules from two sources. The fixture copies the
 * sample module into a temporary forms folder, points the settings at it and reloads the program's
 * real manager, so that one real entry is ready before each test body. A test that needs other
 * states calls UseFakeManager, which puts a fake manager in a static slot and installs a getter
 * service returning it. The fake's downloads run in the calling thread: the request is recorded,
 * the test's function runs, then a finished set is reported to the progress object. Reload
 * afterwards checks which entries' files exist.
 */
#pragma once

// The document windows over a forms folder holding the sample module PDR-1, read into
// the catalogue of the program's own forms-module manager; and a catalogue of fake
// entries for the cases the sample cannot show (missing, outdated modules, downloads).

#include "tests/app/windowfixture.h"
#include "tests/support/testkit.h"

#include "interfaces/enginedocument.h"
#include "interfaces/formdownload.h"
#include "platform/os/library.h"
#include "store/services/serviceloaders.h"
#include "store/update/serveranswers.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace apptest {

// A catalogue entry whose state the test sets.
class TFakeFormParam final : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormParam_ver1_0>
{
public:
    // FFileName feeds three getters: ModuleFileName and GetFileName return it unchanged, while
    // ModuleName drops the folder and the last extension, so a path ending in "PDR1.Q3M" gives
    // "PDR1".
    QString FSymbol, FTitle, FShortTitle, FFileName;
    // FOffLine holds only until the manager's next Reload, which overwrites it with whether
    // FFileName exists on disk.
    bool FOffLine = true, FHidden = false, FForDownload = false;
    int SetForDownloadCalls = 0;
    // Nothing links this state to the two times below, so a test for an outdated module sets each
    // value that the tested code reads.
    interfaces::TModuleVersionActual FVersion = interfaces::mva_aktualny;
    int32_t FModuleTime = 10, FNewModuleTime = 10;

    int32_t ChildFormParamCount() override { return 0; }
    int32_t DataStreamDefaultCount() override { return 0; }
    QString GetAttachedFiles(bool) override { return {}; }
    platform::IntfPtr<interfaces::IFormParam_ver1_0> GetChildFormParam(int32_t) override { return {}; }
    int32_t CountMax() override { return 0; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> DataDoc() override { return {}; }
    bool GetForDownload() override { return FForDownload; }
    QString ModuleFileName() override { return FFileName; }
    QString ModuleName() override { return QFileInfo(FFileName).completeBaseName(); }
    int32_t GetModuleSize() override { return 0; }
    int32_t GetModuleTime() override { return FModuleTime; }
    int32_t NewModuleTime() override { return FNewModuleTime; }
    bool Current() override { return true; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> Get_DataStream(int32_t) override { return {}; }
    platform::TDateTime DateEnd() override { return 0; }
    platform::TDateTime DateStart() override { return 0; }
    int32_t FormType() override { return 0; }
    QString GroupName() override { return {}; }
    QString GroupSymbol() override { return {}; }
    int32_t IntVersion() override { return 1; }
    bool LastCurrent() override { return true; }
    bool OffLine() override { return FOffLine; }
    bool HiddenModule() override { return FHidden; }
    int32_t SectionCount() override { return 0; }
    platform::IntfPtr<interfaces::IFormSection_ver1_0> Get_Sections(int32_t) override { return {}; }
    QString ShortTitle() override { return FShortTitle; }
    QString Symbol() override { return FSymbol; }
    int32_t Technology() override { return 0; }
    bool TestVersion() override { return false; }
    QString Title() override { return FTitle; }
    QString MakeAlias(int32_t) override { return {}; }
    void SetForDownload(bool Value) override
    {
        // Counts calls, not changes: setting the same value again still adds one, while a test
        // writing FForDownload directly adds none.
        ++SetForDownloadCalls;
        FForDownload = Value;
    }
    interfaces::TModuleVersionActual ModuleVersionActual() override { return FVersion; }
    QString GetFileName() override { return FFileName; }
};

// A download set that has finished at once, as the fake manager reports it.
class TFinishedDownloadSet final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadForms>
{
public:
    int32_t Add(const platform::IntfPtr<interfaces::IDownloadFormEntry>&, const QString&, int32_t,
                const QString&) override
    {
        // Nothing is stored, which agrees with the file count of 0 and the empty GetForms below.
        return -1;
    }
    bool Download(bool) override { return true; }
    bool GetFinished() override { return true; }
    int32_t GetFileCount() override { return 0; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DownloadForm> GetForms(int32_t) override { return {}; }
    platform::IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() override { return {}; }
    int32_t GetMaxThreadCount() override { return 1; }
    void SetMaxThreadCount(int32_t) override { }
    int64_t GetProgressAll() override { return 0; }
    int64_t GetSizeAll() override { return 0; }
};

// Runs a download window as the user would see it: until the manager's report closes it.
inline int RunDownloadWindow(QDialog* Dialog)
{
    // exec() runs its own event loop and returns the dialog's result code; if nothing closes the
    // dialog, the test waits here.
    return Dialog->exec();
}

// A forms-module manager over fake entries; a download runs the test's function and
// reports a finished set to the download window.
class TFakeFormsManager final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainVovuVOZOvi_ver1_0>
{
public:
    // The order of adding is the index used by Get_Forms and decides which of two equal symbols
    // Get_FormBySymbol finds.
    std::vector<platform::IntfPtr<TFakeFormParam>> Entries;
    // One item per call, so a string naming several symbols stays a single item.
    QStringList Downloads; // the symbols of each download ("*": the marked entries)
    int Reloads = 0;
    // The starting value is not entered in BufferHistory, which lists only what SetFormBuffer was
    // given.
    int32_t Buffer = 7;
    std::vector<int32_t> BufferHistory;
    // May be empty. It runs after the request is recorded and before the end is reported, which is
    // the moment to put a module file in place or change an entry.
    std::function<void()> OnDownload;

    // The returned reference survives later calls, because growing the vector moves the pointers
    // and not the entries. FFileName starts empty, so a Reload marks the entry as not there unless
    // the test names an existing file.
    TFakeFormParam& Add(const QString& Symbol, const QString& Title)
    {
        auto entry = core::NewIntf<TFakeFormParam>();
        entry->FSymbol = Symbol;
        entry->FTitle = Title;
        Entries.push_back(entry);
        return *entry;
    }
    void Download(interfaces::IFormularzeZUV_DownloadProgress* Progress, bool, const QString&) override
    {
        // The entries' download marks are neither read nor cleared here; a test that cares about
        // them looks at FForDownload itself.
        Downloads << QStringLiteral("*");
        if (OnDownload)
            OnDownload();
        // The report arrives before Download returns, so the caller has to be ready for
        // DownloadWork when it starts the download.
        ReportEnd(Progress);
    }
    void Download(const QString& FormsSymbols, interfaces::IFormularzeZUV_DownloadProgress* Progress, bool,
                  const QString&) override
    {
        Downloads << FormsSymbols;
        if (OnDownload)
            OnDownload();
        ReportEnd(Progress);
    }
    static void ReportEnd(interfaces::IFormularzeZUV_DownloadProgress* Progress)
    {
        // A download started without a progress object is still recorded and run, just not
        // reported.
        if (!Progress)
            return;
        // This local pointer keeps the set alive for the length of the call below.
        const auto set = core::NewIntf<interfaces::IFormularzeZUV_DownloadForms, TFinishedDownloadSet>();
        bool breakForm = false;
        bool breakAll = false;
        Progress->DownloadWork(set.Get(), -1, breakForm, breakAll);
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetLastErrors(int32_t) override { return {}; }
    platform::IntfPtr<interfaces::IFormParam_ver1_0> Get_FormByModuleName(const QString&) override { return {}; }
    platform::IntfPtr<interfaces::IFormParam_ver1_0> Get_FormBySymbol(const QString& Symbol) override
    {
        // The match is exact and case-sensitive, and an unknown symbol gives an empty pointer.
        // Lookup by module name finds nothing even for entries with a file name.
        for (const auto& entry : Entries)
            if (entry->FSymbol == Symbol)
                return platform::IntfPtr<interfaces::IFormParam_ver1_0>(entry.Get());
        return {};
    }
    int32_t FormCount() override { return int32_t(Entries.size()); }
    platform::IntfPtr<interfaces::IFormParam_ver1_0> Get_Forms(int32_t Index) override
    {
        // at() throws for an index out of range; a negative one turns into a huge size_t and
        // throws too.
        return platform::IntfPtr<interfaces::IFormParam_ver1_0>(Entries.at(size_t(Index)).Get());
    }
    QString GetInternetSettings() override { return {}; }
    void SetInternetSettings(const QString&) override { }
    int32_t LastErrorCount() override { return 0; }
    // A reload finds out, as the catalogue does, which module files are there.
    void Reload(interfaces::TUpdateType, bool, interfaces::TUpdateType, interfaces::IFormularzeZUV_UpdateProgress*,
                const QString&, const QString&) override
    {
        // The arguments are ignored and the progress object is not called.
        ++Reloads;
        // Only FOffLine follows the disk. Versions, times and the list itself stay as the test set
        // them.
        for (const auto& entry : Entries)
            entry->FOffLine = QFileInfo::exists(entry->FFileName);
    }
    void Reload(interfaces::TUpdateType OffLine, interfaces::TUpdateType Internet,
                interfaces::IFormularzeZUV_UpdateProgress* Progress, const QString& TempDir,
                const QString& UniqueID) override
    {
        // Forwarding keeps the count right: one call through either overload adds one to Reloads.
        Reload(OffLine, false, Internet, Progress, TempDir, UniqueID);
    }
    platform::TDateTime UpdateTime() override { return 1; }
    void SetFormBuffer(int32_t NewBuffer) override
    {
        Buffer = NewBuffer;
        // The history shows a change that was undone: setting 0 and then 7 again leaves Buffer at
        // 7 but the history at 0, 7.
        BufferHistory.push_back(NewBuffer);
    }
    int32_t GetFormBuffer() override { return Buffer; }
    void SetCreateTempQ3MFile(bool) override { }
    bool GetCreateTempQ3MFile() override { return false; }
    void SetTempDirectory(const QString&) override { }
};

// The fake manager the windows reach through the getter service.
struct FakeManagerSlot
{
    // One slot for the whole test program, so TearDown has to empty it or the next test would
    // inherit these entries.
    static inline platform::IntfPtr<TFakeFormsManager> Manager;
    static platform::IntfPtr<platform::IInterface> Get()
    {
        // The cast settles which interface's IInterface is handed out; an empty slot gives an
        // empty pointer.
        return platform::IntfPtr<platform::IInterface>(static_cast<interfaces::IMainVovuVOZOvi_ver1_0*>(Manager.Get()));
    }
};

class FormsWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since root and settings are used right below.
        WindowTest::SetUp();
        forms = root.filePath(QStringLiteral("formularze"));
        ASSERT_TRUE(QDir().mkpath(forms));
        // Tests work on a copy, so the sample itself stays unchanged. QFile::copy does not
        // overwrite and fails if the target is already there.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"),
                                QDir(forms).filePath(QStringLiteral("PDR1.Q3M"))));
        settings->SetKatalogModulowFormularzy(forms);
        // The folder setting, the allowed folders and the service host are all in place before
        // Reload reads the catalogue.
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {forms});
        store::SetFormServiceHost(QStringLiteral("127.0.0.1:1"));
        const auto manager = store::GetFormManagerModule().Query<interfaces::IMainVovuVOZOvi_ver1_0>();
        ASSERT_TRUE(manager);
        // The Internet part is ut_none, so the catalogue is built from the local folder.
        manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, QString(), QString());
        // Exactly one entry proves that the sample was read and makes index 0 below valid. A
        // failed assertion here skips the test body, but TearDown still runs.
        ASSERT_EQ(manager->FormCount(), 1);
        pdr = manager->Get_Forms(0);
        symbol = pdr->Symbol();
    }
    void TearDown() override
    {
        // The entry is released before the base teardown, while the fake manager stays in its slot
        // until after it, so anything closing in between can still reach the manager.
        pdr = nullptr;
        WindowTest::TearDown();
        FakeManagerSlot::Manager = nullptr;
        store::SetFormServiceHost(QString());
        platform::ResetAllowedLibraryFolders();
    }
    // The windows reach a fake manager from here on.
    TFakeFormsManager& UseFakeManager()
    {
        // A second call in one test replaces the manager, and the reference from the first call
        // must then no longer be used.
        FakeManagerSlot::Manager = core::NewIntf<TFakeFormsManager>();
        platform::InstallService<app::FormsManagerGetterService>(&FakeManagerSlot::Get);
        return *FakeManagerSlot::Manager;
    }

    QString forms;
    // Read from the module, so tests need not spell the form's symbol themselves.
    QString symbol;
    platform::IntfPtr<interfaces::IFormParam_ver1_0> pdr;
};

} // namespace apptest
