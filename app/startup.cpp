/*
 * Brings the program's subsystems up and down in a fixed order, guarded by a single process-wide
 * state. Between the layers it puts adapters and lookup functions, so that the form model and the
 * print manager reach the store through interface types and service slots. StartUp runs the layers
 * from the core upwards, then fills the store's slots and loads Qt's translations; ShutDown walks
 * the same path backwards. The slots hold plain functions that do their lookup when called, so a
 * database manager or settings object is not asked for while the slots are being filled.
 */
#include "app/startup.h"

#include "calc/startup.h"
#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "core/startup.h"
#include "interfaces/appdatafolder.h"
#include "interfaces/dbmanager.h"
#include "interfaces/documentdatabaseaccess.h"
#include "interfaces/documentstore.h"
#include "interfaces/formcatalogueaccess.h"
#include "interfaces/hiddenerrors.h"
#include "interfaces/managerfeedback.h"
#include "interfaces/registrylookup.h"
#include "lookup/connection/registrylookup.h"
#include "model/newer/registry.h"
#include "model/startup.h"
#include "modules/moduleunit.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/services.h"
#include "store/forms/formcatalogueaccess.h"
#include "store/forms/formparam.h"
#include "store/forms/formsmanager.h"
#include "store/plugins/pluginregistry.h"
#include "store/services/appservices.h"
#include "store/services/hiddenerrorlist.h"
#include "store/services/serviceloaders.h"
#include "store/settings/parametryaplikacji.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace app {

namespace {

using platform::IntfPtr;

// ShutDown is kept apart from NotStarted so that StartUp can refuse a second start in the same
// process; ResetForTests is the way back to NotStarted.
enum class TState { NotStarted, Started, ShutDown };

TState& State()
{
    static TState state = TState::NotStarted;
    return state;
}

// The store's data-stream table as the form model reads it.
class TDataStreamFileAccess final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDataStreamFileAccess>
{
public:
    // File must not be null, since the methods below use it unchecked; StreamFile, the one place
    // that makes this class, sees to that.
    explicit TDataStreamFileAccess(IntfPtr<interfaces::IFormularzeZUV_DataStreamFile> File) : FFile(std::move(File)) { }
    QString GetAsString(const QString& Name) override { return FFile->GetAsString(Name); }
    void SetAsString(const QString& Name, const QString& Value) override { FFile->SetAsString(Name, Value); }

private:
    IntfPtr<interfaces::IFormularzeZUV_DataStreamFile> FFile;
};

// Wraps a store table for the model and passes a missing one on as null, so callers test the
// answer itself. Each call makes a new wrapper: two answers for the same data area are different
// objects and can't be compared by pointer.
IntfPtr<interfaces::IDataStreamFileAccess> StreamFile(IntfPtr<interfaces::IFormularzeZUV_DataStreamFile> File)
{
    if (!File)
        return {};
    return core::NewIntf<interfaces::IDataStreamFileAccess, TDataStreamFileAccess>(std::move(File));
}

// The store's document database manager as the form model reads it.
class TDocumentDatabaseAccess final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDocumentDatabaseAccess>
{
public:
    explicit TDocumentDatabaseAccess(IntfPtr<interfaces::IFormularzeZUV_DBManager> Manager)
        : FManager(std::move(Manager))
    { }
    IntfPtr<interfaces::IDataStreamFileAccess> GetDataStreamFile(const QString& DataArea) override
    {
        return StreamFile(FManager->GetDataStreamFile(DataArea));
    }
    IntfPtr<interfaces::IDataStreamFileAccess> GetDataStreamDefaultFile(const QString& DataArea) override
    {
        return StreamFile(FManager->GetDataStreamDefaultFile(DataArea));
    }

private:
    // Not null: DocumentDatabase tests the manager before it makes this object.
    IntfPtr<interfaces::IFormularzeZUV_DBManager> FManager;
};

// Asks the store for its manager on every call and keeps nothing between calls; null when the
// store has none for AFlag.
IntfPtr<interfaces::IDocumentDatabaseAccess> DocumentDatabase(bool AFlag)
{
    IntfPtr<interfaces::IFormularzeZUV_DBManager> manager = store::GetDBManager(AFlag);
    if (!manager)
        return {};
    return core::NewIntf<interfaces::IDocumentDatabaseAccess, TDocumentDatabaseAccess>(std::move(manager));
}

// The application data folder the installed settings name, ending with "/". Without
// an installed settings object (the tools, the tests) the user's application data
// folder, as the engine takes it without the service: the user's settings file is made
// (and written back) only by a program that installs it.
QString ApplicationDataFolder()
{
    store::TParametryAplikacji* settings = platform::Service<store::TParametryAplikacji>();
    QString folder = settings ? settings->KatalogDanychAplikacji() : core::GetAppDataDir();
    // An empty folder stays empty, since adding the slash would turn it into the root "/".
    // "/home/u/dane" becomes "/home/u/dane/", and a folder already ending in a slash is left as it
    // is.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// The XML text of a form's definition for the print manager: the loaded definition of
// the symbol, else the one built from the forms catalogue's entry; empty without either.
QString FormDefinitionXml(const QString& Symbol)
{
    if (const auto loaded = model::FindFormDefinition(Symbol))
        return loaded->DefinitionByXML();
    // Each step may come back null (manager, entry, data document), and a null is carried down to
    // the one test of doc below.
    const auto manager = store::GetFormManagerModule().Query<interfaces::IMainVovuVOZOvi_ver1_0>();
    const auto entry = manager ? manager->Get_FormBySymbol(Symbol) : nullptr;
    const auto doc = entry ? entry->DataDoc() : nullptr;
    if (!doc)
        return QString();
    platform::IntfPtr<interfaces::IFormEntryAccess> access;
    // An entry of another class leaves access null, and the definition is then built from the data
    // document without it.
    if (auto* own = dynamic_cast<store::TFormParam_ver1_0*>(entry.Get()))
        access = store::FormEntryAccess(own);
    const auto built = model::GetFormDefinition(access.Get(), doc.Get());
    return built ? built->DefinitionByXML() : QString();
}

// Qt's own texts (file and printer dialogs, standard buttons) in Polish, from the
// translations the system installed with Qt. Without them Qt speaks English, with a
// line in the log.
std::unique_ptr<QTranslator>& QtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Needs the application object to exist already; without one it returns quietly and a later call
// may still succeed. A translator already in place is kept, so it isn't installed twice.
void InstallQtTranslations()
{
    if (!QCoreApplication::instance() || QtTranslator())
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt tries the most specific name first, such as qtbase_pl_PL.qm, and then shorter ones such
    // as qtbase_pl.qm.
    if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        qCWarning(platform::lcPlatform).noquote() << "no Polish translations of Qt in" << folder;
        return;
    }
    // Qt doesn't take ownership, so the translator moves to the static holder on the next line;
    // left in the local variable, it would be destroyed on return.
    QCoreApplication::installTranslator(translator.get());
    QtTranslator() = std::move(translator);
}

void RemoveQtTranslations()
{
    // The application object may already be gone here; the translator is then just freed.
    if (QtTranslator() && QCoreApplication::instance())
        QCoreApplication::removeTranslator(QtTranslator().get());
    QtTranslator().reset();
}

void InstallStoreServices()
{
    store::StartUpFormsManager();
    store::InstallRegistryUserKey();
    platform::InstallService<interfaces::FormCatalogueService>(&store::ApplicationFormCatalogue);
    platform::InstallService<interfaces::DocumentDatabaseService>(&DocumentDatabase);
    platform::InstallService<interfaces::HiddenErrorListService>(&store::GlobalnaListaUkrytychBledowService);
    platform::InstallService<interfaces::ApplicationDataFolderService>(&ApplicationDataFolder);
    platform::InstallService<interfaces::FormDefinitionXmlService>(&FormDefinitionXml);
}

void ShutDownStoreServices()
{
    // The slots are emptied before the managers behind them go, so that a lookup can't reach the
    // store while it shuts. The address names the function installed above.
    platform::ResetServiceIf<interfaces::FormDefinitionXmlService>(&FormDefinitionXml);
    platform::ResetServiceIf<interfaces::ApplicationDataFolderService>(&ApplicationDataFolder);
    platform::ResetServiceIf<interfaces::HiddenErrorListService>(&store::GlobalnaListaUkrytychBledowService);
    platform::ResetServiceIf<interfaces::DocumentDatabaseService>(&DocumentDatabase);
    platform::ResetServiceIf<interfaces::FormCatalogueService>(&store::ApplicationFormCatalogue);
    platform::ResetService<interfaces::RegistryUserKeyService>();
    // The loaders let their managers go before the forms manager empties what is left.
    store::ShutdownFormularzeServices();
    store::ShutDownFormsManager();
}

} // namespace

bool StartUp()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // Refuses both a running program and one already shut down.
    if (State() != TState::NotStarted)
        return false;
    core::StartUpCore();
    model::StartUpModel();
    modules::StartUpModules();
    lookup::InstallRegistryLookup();
    calc::StartUpEngine();
    InstallStoreServices();
    InstallQtTranslations();
    // Set last, so IsStartedUp answers false while the layers are still starting.
    State() = TState::Started;
    return true;
}

bool ShutDown()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (State() != TState::Started)
        return false;
    // Set before the teardown: from here IsStartedUp answers false, and a nested ShutDown returns
    // at once instead of running the steps twice.
    State() = TState::ShutDown;
    RemoveQtTranslations();
    ShutDownStoreServices();
    calc::ShutDownEngine();
    lookup::UninstallRegistryLookup();
    modules::ShutDownModules();
    model::ShutDownModel();
    core::ShutDownCore();
    return true;
}

bool IsStartedUp()
{
    return State() == TState::Started;
}

void ResetForTests()
{
    // Does nothing unless started, so the answer is ignored and the resets below run from any
    // state.
    ShutDown();
    store::ResetServiceLoadersForTests();
    store::ResetParametryAplikacji();
    store::ResetPluginRegistryForTests();
    store::ResetAppServicesForTests();
    platform::ResetSystemFormatSettings();
    // Must follow ShutDown, which leaves the state at ShutDown, where StartUp would refuse.
    State() = TState::NotStarted;
}

} // namespace app
