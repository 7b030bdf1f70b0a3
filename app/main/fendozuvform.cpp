#include "app/main/fendozuvform.h"
#include "app/main/applog.h"
#include "app/main/placement.h"

#include "interfaces/dbmanagerservice.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"
#include "store/plugins/pluginregistry.h"
#include "store/services/serviceloaders.h"
#include "store/settings/parametryaplikacji.h"

#include <QMenu>

namespace app {

namespace {

QPointer<TFendoZUVForm>& MainForm()
{
    static QPointer<TFendoZUVForm> form;
    return form;
}

bool& ParametryInitialized()
{
    static bool done = false;
    return done;
}

platform::IntfPtr<platform::IInterface> FormsManagerGetter()
{
    return platform::IntfPtr<platform::IInterface>(store::GetFormManagerModule().Get());
}

// The forms-module manager through the getter the main window installed.
platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> FormsManager()
{
    const auto getter = platform::Service<FormsManagerGetterService>();
    if (!getter)
        return {};
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager;
    platform::LogNeverThrow(lcApp(), "the forms-module manager",
                            [&] { manager = getter().Query<interfaces::IMainVovuVOZOvi_ver1_0>(); });
    return manager;
}

} // namespace

TFendoZUVForm* FendoZUVForm()
{
    return MainForm().data();
}

bool& FormListInitialized()
{
    static bool initialized = false;
    return initialized;
}

void InitializeFendoZUVFormUnit()
{
    DocumentsFormClass() = [] { return static_cast<TDocumentsForm*>(new TFendoZUVForm); };
}

void TFendoZUVForm::ParametryAplikacjiInit()
{
    if (ParametryInitialized())
        return;
    ParametryInitialized() = true;
    if (store::TParametryAplikacji* settings = store::ApplicationSettings()) {
        const QString database = QStringLiteral("FendoZUV.DTA");
        settings->SetNazwaBazyDanychDefault(database);
        settings->SetNazwaBazyUserProfileDefault(database);
        settings->SetNazwaBazyDanychAplikacjiDefault(database);
        settings->SetDictionaryInUserProfileDefault(false);
        settings->SetDBManagerModuleNameDefault(QString());
        settings->SetKartManagerModuleNameDefault(QString());
        settings->SetHTMLViewerDefault(QStringLiteral(".\\ZUVHTMLViewer.dll"));
        settings->SetPeltonManagerDefault(QStringLiteral(".\\Pelton.dll"));
    }
    platform::InstallService<interfaces::DBManagerService>(&store::GetDBManager);
    platform::InstallService<FormsManagerGetterService>(&FormsManagerGetter);
    platform::InstallService<PrintManagerGetterService>(&store::GetPrintManagerModule);
    platform::InstallService<HTMLViewerGetterService>(&store::GetHTMLViewerManager);
}

void TFendoZUVForm::ResetParametryAplikacjiInitForTests()
{
    UninstallServiceGetters();
    ParametryInitialized() = false;
}

void UninstallServiceGetters()
{
    platform::ResetServiceIf<interfaces::DBManagerService>(&store::GetDBManager);
    platform::ResetServiceIf<FormsManagerGetterService>(&FormsManagerGetter);
    platform::ResetServiceIf<PrintManagerGetterService>(&store::GetPrintManagerModule);
    platform::ResetServiceIf<HTMLViewerGetterService>(&store::GetHTMLViewerManager);
}

TFendoZUVForm::TFendoZUVForm(QWidget* Parent, bool InsideLibrary)
    : TDocumentsForm(Parent, QStringLiteral("FendoZUVForm"))
{
    ParametryAplikacjiInit();
    setProperty("fzMainWindow", true);
    if (!MainForm())
        MainForm() = this;
    if (!InsideLibrary)
        TimerStart.start();
    mDEBUG->menuAction()->setVisible(false);
    mOpenFromFile->setVisible(true);
    mSaveToFile->setVisible(true);
    mImportVelmaForm = mImport->addAction(QStringLiteral("Import XML (e-VelmaForm)"));
    mImportVelmaForm->setObjectName(QStringLiteral("mImportVelmaForm"));
}

TFendoZUVForm::~TFendoZUVForm()
{
    if (MainForm() == this)
        MainForm() = nullptr;
}

void TFendoZUVForm::UpdateMenu(QObject* Sender)
{
    TDocumentsForm::UpdateMenu(Sender);
    pmRename->setVisible(true);
    mImportVelmaForm->setVisible(false);
}

void TFendoZUVForm::StartUpHook()
{
    PrepareFormsChooser();
    TDocumentsFormsList& forms = DocumentsForms();
    for (int i = 0; i < forms.Count(); ++i)
        forms.GetItems(i)->WypelnijOknoBledow(true);
}

void TFendoZUVForm::PrepareFormsChooser()
{
    // The chooser itself is the forms chooser's; its catalogue is refreshed once
    // first, and its list of forms follows the catalogue.
    FormListInitialize();
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = FormsManager();
    if (manager && manager->UpdateTime() != FFormListUpdateTime)
        RebuildFormsList();
}

void TFendoZUVForm::RebuildFormsList()
{
    FFormsList.clear();
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = FormsManager();
    if (!manager)
        return;
    FFormListUpdateTime = manager->UpdateTime();
    const int32_t count = manager->FormCount();
    for (int32_t i = 0; i < count; ++i)
        if (platform::IntfPtr<interfaces::IFormParam_ver1_0> form = manager->Get_Forms(i))
            FFormsList.push_back({form, false});
}

void TFendoZUVForm::FormListInitialize()
{
    if (FormListInitialized())
        return;
    bool offLine = false;
    bool internet = false;
    if (FUserProfile) {
        offLine = FUserProfile->GetUpdateFormsOffLine();
        internet = FUserProfile->GetDownloadFormulList() || FUserProfile->GetDownloadAppNews()
            || FUserProfile->GetDownloadServiceNews();
    }
    platform::LogNeverThrow(lcApp(), "refreshing the forms list", [&] {
        (void)UpdateFormList(offLine ? interfaces::ut_planned : interfaces::ut_none,
                             internet ? interfaces::ut_planned : interfaces::ut_none);
    });
    FormListInitialized() = true;
}

void TFendoZUVForm::TimerStartTimer()
{
    TDocumentsForm::TimerStartTimer();
    if (!FormInitialized())
        return;
    const QString file = FileFromCommandLine(CommandLine, FFileNamesToLoad_Last);
    if (!file.isEmpty())
        OpenFormsFromFiles({file});
}

bool TFendoZUVForm::FormCloseQuery()
{
    if (ImportWindowExists())
        return false;
    return TDocumentsForm::FormCloseQuery();
}

} // namespace app
