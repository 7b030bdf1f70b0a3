#pragma once

#include "app/main/documentsform.h"
#include "interfaces/formsmanager.h"

#include <QCoreApplication>
#include <vector>

namespace app {

// The main window of this edition: the document window with the start-up timer and
// the command line, its own menu items, the forms chooser's preparation at start-up,
// and the service getters it fills into the settings object.
class TFendoZUVForm : public TDocumentsForm
{
    Q_OBJECT

public:
    // FormCreate: the base's, then TimerStart enabled (unless inside a library), the
    // debug menu hidden and the file items shown.
    explicit TFendoZUVForm(QWidget* Parent = nullptr, bool InsideLibrary = false);
    ~TFendoZUVForm() override;

    // Fills the settings object's defaults and installs the four service getters;
    // runs its body once per process.
    static void ParametryAplikacjiInit();
    static void ResetParametryAplikacjiInitForTests();

    // The command-line parameters (without the program) the start-up reads.
    QStringList CommandLine = QCoreApplication::arguments().mid(1);

    void UpdateMenu(QObject* Sender = nullptr) override;
    void StartUpHook() override;
    void PrepareFormsChooser() override;
    // The forms catalogue's refresh, once per process, with the profile's update
    // switches (off-line: UpdateFormsOffLine; internet: DownloadFormulList,
    // DownloadAppNews or DownloadServiceNews); a failure is logged and counts as done.
    void FormListInitialize();
    // The forms of the catalogue for the forms chooser, rebuilt when the catalogue's
    // update time changed: its entries, each not chosen.
    struct TFormsListItem
    {
        platform::IntfPtr<interfaces::IFormParam_ver1_0> Form;
        bool Checked = false;
    };
    const std::vector<TFormsListItem>& FormsList() const { return FFormsList; }
    void RebuildFormsList();

    // ReviewChosenForms and DataAsTextHook, the main window's own hooks.
    virtual bool ReviewChosenForms(bool& Changed)
    {
        Changed = false;
        return true;
    }
    virtual int DataAsTextHook(QString& Text, QString& Name)
    {
        Text.clear();
        Name.clear();
        return 0;
    }
    // The import window of the accounting-office program is open (closing waits).
    virtual bool ImportWindowExists() { return false; }

protected:
    void TimerStartTimer() override;
    bool FormCloseQuery() override;

    // Fields of the forms chooser's options.
    std::vector<TFormsListItem> FFormsList;
    platform::TDateTime FFormListUpdateTime = 0;
    QString FLoadedIDs;
    bool FTrwaCloseForms = false;
    QString FDataAreaForNewForms;
    bool FLoadDaneStale = false;
    bool FLoadDataDok = false;
    bool FLoadDataWypel = false;
    bool FLoadDaneStaleDisable = false;
    bool FIsInternalSavedok = false;
    QAction* mImportVelmaForm = nullptr;
};

// The main window while it exists.
TFendoZUVForm* FendoZUVForm();
// The forms catalogue's refresh has run in this process.
bool& FormListInitialized();

// The unit's initialisation: DocumentsFormClass() makes main windows.
void InitializeFendoZUVFormUnit();

// The service getters the main window installs besides the database manager
// (interfaces::DBManagerService): the forms-module manager, the print manager and the
// HTML viewer, each answering the store's loader.
struct FormsManagerGetterService
{
    using ServiceType = platform::IntfPtr<platform::IInterface> (*)();
};
struct PrintManagerGetterService
{
    using ServiceType = platform::IntfPtr<platform::IInterface> (*)();
};
struct HTMLViewerGetterService
{
    using ServiceType = platform::IntfPtr<platform::IInterface> (*)();
};
// Takes the four getters away again (the program's shutdown, tests).
void UninstallServiceGetters();

} // namespace app
