/*
 * Makes the forms manager, the print manager and the HTML viewer on first demand and keeps them
 * for later calls. Each getter gives back a cached object or finds a factory, in a library named
 * by a setting or in the program itself, calls it, and shows a box when no object comes out; a
 * forms manager handed in by the host goes before all this. The getters share one TLoaderState,
 * which holds object, factory and library handle separately, so a call after a failure goes on
 * from what was already found.
 */
#include "store/services/serviceloaders.h"

#include "core/files/applog.h"
#include "core/files/fileutils.h"
#include "core/ui/messages.h"
#include "platform/os/library.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"
#include "store/feedback/feedback.h"
#include "store/plugins/pluginregistry.h"
#include "store/services/appservices.h"
#include "store/settings/parametryaplikacji.h"

#include <QDir>
#include <QFileInfo>

namespace store {

namespace {

using platform::HMODULE;
using platform::IntfPtr;

// The objects are counted pointers but the library handles are plain, so destroying or overwriting
// this struct unloads nothing; FreeLibraryOnce has to run first.
struct TLoaderState
{
    bool ShuttingDown = false;
    QString ProgramFolder;

    IntfPtr<interfaces::IFormsModuleManagerSetup> FormManager;
    interfaces::TFormsManagerFactory FormManagerProc = nullptr;
    HMODULE FormManagerLib = nullptr;
    IntfPtr<TVovuVOZOviagerFeedBack> FormFeedBack;

    IntfPtr<platform::IInterface> PrintManager;
    interfaces::TPrintManagerFactory PrintManagerProc = nullptr;
    HMODULE PrintManagerLib = nullptr;
    IntfPtr<TPrintManagerFeedBack> PrintFeedBack;

    HMODULE HTMLViewerLib = nullptr;
    interfaces::THTMLViewerGetMainInterface HTMLViewerProc = nullptr;
    IntfPtr<platform::IInterface> HtmlViewerManager;
};

TLoaderState& State()
{
    static TLoaderState state;
    return state;
}

// A library named by a setting, absolute against the program folder.
QString SettingPath(const QString& Name)
{
    // With the program folder C:/App, "modules\view.dll" gives "C:/App/modules/view.dll" and
    // "..\lib\view.dll" gives "C:/lib/view.dll". Backslashes are turned first so that the relative
    // check and the cleaning see them as separators.
    QString path = Name;
    path.replace(u'\\', u'/');
    if (QDir::isRelativePath(path))
        path = QDir(ServicesProgramFolder()).filePath(path);
    return QDir::cleanPath(path);
}

// Takes over the one reference an object came with, as the interface I it implements
// (in-process interfaces are found by their class).
template <class I>
IntfPtr<I> Adopt(platform::IInterface* Raw)
{
    if (!Raw)
        return {};
    IntfPtr<I> result(dynamic_cast<I*>(Raw));
    Raw->_Release();
    return result;
}

TParametryAplikacji* Settings()
{
    return ApplicationSettings();
}

void FreeLibraryOnce(HMODULE& Lib)
{
    if (Lib)
        platform::FreeLibrary(Lib);
    Lib = nullptr;
}

} // namespace

QString ServicesProgramFolder()
{
    const QString& folder = State().ProgramFolder;
    return folder.isEmpty() ? platform::ProgramFolder() : folder;
}

void SetServicesProgramFolder(const QString& Folder)
{
    State().ProgramFolder = Folder;
}

// During the shutdown an existing call-back is still given out until it is dropped; after that the
// answer is empty, as nothing new is made.
platform::IntfPtr<interfaces::IMainVovuVOZOvi_Events_ver1_0> GetFormManagerFeedBack()
{
    TLoaderState& state = State();
    if (!state.FormFeedBack && !state.ShuttingDown)
        state.FormFeedBack = core::NewIntf<TVovuVOZOviagerFeedBack>();
    return state.FormFeedBack;
}

platform::IntfPtr<interfaces::IFormsModuleManagerSetup> GetFormManagerModule()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TLoaderState& state = State();
    if (state.ShuttingDown)
        return {};
    // Asked before the cached manager on each call, so the host's one wins even over one made here
    // earlier. It is not copied into the state, so emptying the service counts from the next call.
    if (IntfPtr<interfaces::IFormsModuleManagerSetup> handed = platform::Service<HostFormsManagerService>())
        return handed;
    if (state.FormManager)
        return state.FormManager;
    TParametryAplikacji* settings = Settings();
    if (!settings)
        return {};
    if (!state.FormManagerProc) {
        const QString module = settings->FormManager();
        if (!module.isEmpty()) {
            // A library from an earlier call whose export was not found is used again instead of
            // being loaded a second time.
            if (!state.FormManagerLib)
                state.FormManagerLib = LoadModuleLibrary(SettingPath(module));
            if (!state.FormManagerLib) {
                core::ShowInfo(QStringLiteral("Nie znaleziono modułu menadżera formularzy: %1.").arg(module));
                return {};
            }
            state.FormManagerProc = reinterpret_cast<interfaces::TFormsManagerFactory>(
                platform::GetProcAddress(state.FormManagerLib, "FormsZUVManagerMainIntf"));
        } else {
            state.FormManagerProc = platform::Service<interfaces::OwnFormsManagerFactoryService>();
        }
    }
    if (state.FormManagerProc) {
        // These locals must live until the factory returns, as it gets bare pointers into their
        // buffers.
        const std::u16string forms = settings->KatalogModulowFormularzy().toStdU16String();
        const std::u16string temp = settings->KatalogTEMP().toStdU16String();
        const QByteArray internet = settings->InternetSettings().toLatin1();
        const std::u16string unique = settings->UniqueID().toStdU16String();
        const auto feedback = GetFormManagerFeedBack();
        platform::IInterface* raw = nullptr;
        state.FormManagerProc(&raw, forms.c_str(), temp.c_str(), feedback.Get(), interfaces::ut_none, 0,
                              interfaces::ut_none, internet.constData(), unique.c_str());
        state.FormManager = Adopt<interfaces::IFormsModuleManagerSetup>(raw);
        if (state.FormManager) {
            state.FormManager->SetFormBuffer(0);
            // Passed on only when the folder exists; otherwise the KatalogTEMP value in the
            // factory call is the only temporary folder given.
            const QString tempFolder = core::GetTempFolder();
            if (!tempFolder.isEmpty() && QFileInfo(tempFolder).isDir())
                state.FormManager->SetTempDirectory(tempFolder);
            state.FormManager->SetCreateTempQ3MFile(settings->CreateTempQ3MFiles());
        }
    }
    if (!state.FormManager)
        core::ShowInfo(QStringLiteral("Nie znaleziono interfejsu menadżera formularzy."));
    return state.FormManager;
}

// Differs from the forms call-back in its end: the shutdown drops this one last, after the
// application services.
platform::IntfPtr<interfaces::IMainEvents_v1_1> GetPrintManagerFeedBack()
{
    TLoaderState& state = State();
    if (!state.PrintFeedBack && !state.ShuttingDown)
        state.PrintFeedBack = core::NewIntf<TPrintManagerFeedBack>();
    return state.PrintFeedBack;
}

platform::IntfPtr<platform::IInterface> GetPrintManagerModule()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TLoaderState& state = State();
    if (state.ShuttingDown || state.PrintManager)
        return state.PrintManager;
    TParametryAplikacji* settings = Settings();
    if (!settings)
        return {};
    if (!state.PrintManagerProc) {
        const QString module = settings->PrintManager();
        if (!module.isEmpty()) {
            if (!state.PrintManagerLib)
                state.PrintManagerLib = LoadModuleLibrary(SettingPath(module));
            if (!state.PrintManagerLib) {
                core::ShowInfo(QStringLiteral("Nie znaleziono modułu menadżera wydruku: %1").arg(module));
                return {};
            }
            state.PrintManagerProc = reinterpret_cast<interfaces::TPrintManagerFactory>(
                platform::GetProcAddress(state.PrintManagerLib, kPrintManagerExport));
        } else {
            state.PrintManagerProc = platform::Service<interfaces::OwnPrintManagerFactoryService>();
        }
    }
    if (state.PrintManagerProc) {
        const auto feedback = GetPrintManagerFeedBack();
        platform::IInterface* raw = nullptr;
        state.PrintManagerProc(feedback.Get(), &raw);
        // The pointer counts its own reference, and the release gives back the one the factory
        // handed over, so the state holds exactly one.
        state.PrintManager = IntfPtr<platform::IInterface>(raw);
        if (raw)
            raw->_Release();
    }
    if (!state.PrintManager)
        core::ShowInfo(QStringLiteral("Nie znaleziono interfejsu menadżera wydruku."));
    return state.PrintManager;
}

platform::IntfPtr<platform::IInterface> GetHTMLViewerManager()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TLoaderState& state = State();
    if (state.ShuttingDown || state.HtmlViewerManager)
        return state.HtmlViewerManager;
    TParametryAplikacji* settings = Settings();
    if (!settings)
        return {};
    if (!state.HTMLViewerProc) {
        const QDir program(ServicesProgramFolder());
        const QString s = settings->HTMLViewer();
        if (!s.isEmpty()) {
            const QString slashed = QString(s).replace(u'\\', u'/');
            const QFileInfo info(slashed);
            const QString beside = program.filePath(info.fileName());
            // A bare name such as "View.dll" becomes its full path in the program folder when the
            // file is there. Otherwise the setting stays, and SettingPath resolves the name
            // against the same folder later.
            if (!slashed.contains(u'/')) {
                if (QFileInfo(beside).isFile())
                    settings->SetHTMLViewer(beside);
            } else if (info.path() == u"." && QFileInfo(beside).isFile()
                       && beside.compare(QDir::current().absoluteFilePath(slashed), Qt::CaseInsensitive) != 0) {
                settings->SetHTMLViewer(beside);
            }
        } else if (QFileInfo(program.filePath(QStringLiteral("ZUVHTMLViewer.dll"))).isFile()) {
            settings->SetHTMLViewer(program.filePath(QStringLiteral("ZUVHTMLViewer.dll")));
        }
        QString viewer = settings->HTMLViewer();
        // The default library's name without the library beside the program: the
        // program's own viewer, when it offers one.
        const QString slashedViewer = QString(viewer).replace(u'\\', u'/');
        if (const auto own = platform::Service<interfaces::OwnHTMLViewerService>(); own
            && (viewer.isEmpty()
                || ((slashedViewer == u"ZUVHTMLViewer.dll" || slashedViewer == u"./ZUVHTMLViewer.dll")
                    && !QFileInfo(program.filePath(QStringLiteral("ZUVHTMLViewer.dll"))).isFile()))) {
            // Clearing the name skips the library branch below, which would overwrite the entry
            // point just taken.
            state.HTMLViewerProc = own;
            viewer.clear();
        }
        if (!viewer.isEmpty()) {
            // A handle may be left from a call that found no main-interface export; it is given
            // back before the next line overwrites it.
            FreeLibraryOnce(state.HTMLViewerLib);
            // Made absolute against the program folder: the current folder is never searched.
            state.HTMLViewerLib = LoadModuleLibrary(SettingPath(viewer));
            if (!state.HTMLViewerLib) {
                core::ShowInfo(QStringLiteral("Nie znaleziono modułu przeglądaki HTML: %1").arg(viewer));
                return {};
            }
            // Checked before the main interface is looked up; a library without the version export
            // counts as too old and is unloaded.
            const auto version = reinterpret_cast<interfaces::THTMLViewerGetVersion>(
                platform::GetProcAddress(state.HTMLViewerLib, interfaces::kHTMLViewerExportGetVersion));
            if (!version || version() < kMinHTMLViewerVersion) {
                core::ShowInfo(
                    QStringLiteral("Wersja modułu przeglądarki HTML jest mniejsza od \"%1\" i nie zostanie załadowana.")
                        .arg(kMinHTMLViewerVersion));
                FreeLibraryOnce(state.HTMLViewerLib);
                return {};
            }
            state.HTMLViewerProc = reinterpret_cast<interfaces::THTMLViewerGetMainInterface>(
                platform::GetProcAddress(state.HTMLViewerLib, interfaces::kHTMLViewerExportGetMainInterface));
        }
    }
    if (state.HTMLViewerProc) {
        platform::IInterface* raw = nullptr;
        state.HTMLViewerProc(&raw);
        state.HtmlViewerManager = IntfPtr<platform::IInterface>(raw);
        if (raw)
            raw->_Release();
    }
    if (!state.HtmlViewerManager)
        core::ShowInfo(QStringLiteral("Nie znaleziono interfejsu modułu przeglądarki HTML."));
    return state.HtmlViewerManager;
}

void ShutdownFormularzeServices()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TLoaderState& state = State();
    if (state.ShuttingDown)
        return;
    // Raised before anything is dropped: code run by the releases below may call the getters,
    // which then cannot make a new manager.
    state.ShuttingDown = true;
    // The object goes before its library, since its release may run code from there. References
    // held elsewhere must be gone by then too.
    state.HtmlViewerManager = nullptr;
    FreeLibraryOnce(state.HTMLViewerLib);
    state.HTMLViewerProc = nullptr;
    state.FormManager = nullptr;
    // The state and the host service can hold different managers, so both are emptied before the
    // forms library is unloaded.
    platform::ResetService<HostFormsManagerService>();
    FreeLibraryOnce(state.FormManagerLib);
    state.FormManagerProc = nullptr;
    // Outlives the manager, which got a bare pointer to it in the factory call.
    state.FormFeedBack = nullptr;
    state.PrintManager = nullptr;
    FreeLibraryOnce(state.PrintManagerLib);
    state.PrintManagerProc = nullptr;
    ShutDownParametryAplikacji();
    ShutdownPluginRegistry();
    ShutdownAppServices();
    state.PrintFeedBack = nullptr;
}

// The fresh state at the end also lowers the shutdown flag and forgets a set program folder.
// Libraries are freed first because that assignment would only overwrite their handles.
void ResetServiceLoadersForTests()
{
    TLoaderState& state = State();
    state.HtmlViewerManager = nullptr;
    FreeLibraryOnce(state.HTMLViewerLib);
    state.FormManager = nullptr;
    platform::ResetService<HostFormsManagerService>();
    FreeLibraryOnce(state.FormManagerLib);
    state.PrintManager = nullptr;
    FreeLibraryOnce(state.PrintManagerLib);
    state = TLoaderState();
}

} // namespace store

void SetMainVovuVOZOvi(interfaces::IInterface* Manager) noexcept
{
    try {
        // Adopt releases one reference while the host keeps its own, so one is added here to
        // balance it. A null Manager installs an empty pointer.
        if (Manager)
            Manager->_AddRef();
        platform::InstallService<store::HostFormsManagerService>(
            store::Adopt<interfaces::IFormsModuleManagerSetup>(static_cast<platform::IInterface*>(Manager)));
        store::State().FormManager = nullptr; // one made before is replaced
    } catch (...) {
        core::WriteToLogFile(QStringLiteral("SetMainVovuVOZOvi failed"));
    }
}
