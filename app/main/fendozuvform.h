#pragma once

#include "app/dialogs/wybordanychform.h"
#include "app/dialogs/wyborformularzyform.h"
#include "app/main/documentsform.h"
#include "abi/plugins.h"
#include "interfaces/formsmanager.h"
#include "interfaces/yearimporthost.h"

#include <QCoreApplication>
#include <vector>

namespace app {

// How an open mode opens saved documents (om_Delete opens nothing).
struct TOpenModeOptions
{
    bool AsNew = false;
    QStringList ExcludeExtData;
    QStringList ExcludeDataLinkSections;
    QStringList OnlyDataLinkSections;
    bool SaveQueryRequired = false;
    bool ClearIDs = false;
};
TOpenModeOptions OpenModeOptions(TOpenMode Mode, bool FromFile);

// The main window of this edition: the document window with the start-up timer and
// the command line, its own menu items, the forms chooser's preparation at start-up,
// the settings object's defaults, and the host of the store's year import.
class TFendoZUVForm : public TDocumentsForm, public interfaces::IYearImportHost
{
    Q_OBJECT

public:
    // FormCreate: the base's, then TimerStart enabled (unless inside a library), the
    // debug menu hidden and the file items shown.
    explicit TFendoZUVForm(QWidget* Parent = nullptr, bool InsideLibrary = false);
    ~TFendoZUVForm() override;

    // Fills the settings object's defaults; runs its body once per process. The four
    // service getters are the windows' start-up's (InstallServiceGetters).
    static void ParametryAplikacjiInit();
    // Tests: the defaults filled again by the next call; the getters taken away.
    static void ResetParametryAplikacjiInitForTests();

    // The command-line parameters (without the program) the start-up reads.
    QStringList CommandLine = QCoreApplication::arguments().mid(1);

    void StartUpHook() override;
    // The catalogue read again from the forms folder (and from the server only when
    // the user agreed for good: the question belongs to the update dialogs); the
    // manager's error texts, one per line.
    QString UpdateFormList(interfaces::TUpdateType OffLine, interfaces::TUpdateType Internet) override;
    void PrepareFormsChooser() override;
    // "O programie": the about box.
    void ShowAbautForm() override;
    // The forms catalogue's refresh, once per process, with the profile's update
    // switches (off-line: UpdateFormsOffLine; internet: DownloadFormulList,
    // DownloadAppNews or DownloadServiceNews); a failure is logged and counts as done.
    void FormListInitialize();
    // The forms of the catalogue for the forms chooser, rebuilt when the catalogue's
    // update time changed (or while it is empty): its entries, each not chosen. The
    // rebuild also resets the chooser's section tree.
    const TFormsList& FormsList() const { return *FFormsList; }
    void RebuildFormsList();

    // --- New documents from the forms chooser -----------------------------------------
    // Shows the forms chooser modally (again after a catalogue update it asked for);
    // true when it closed with OK.
    bool NewForms(const QString& ADataArea, bool LoadDaneStale) override;
    // The chooser's call-back.
    virtual void WyborFormularzyUserAction(QObject* Sender, TUserAction Action);
    // Opens the chosen forms of the chooser in this window.
    void OpenChosenForms();
    // The documents chooser's call-back: cancel closes the choosers; "open the forms
    // list" shows the forms chooser once the documents chooser's loop has ended; OK
    // opens the chooser's ticked documents in its open mode (ADatas, AMode,
    // AFromFile and ADataArea are what the chooser holds).
    virtual void WyborDanychUserAction(QObject* Sender, TUserAction Action, const TDatasList& ADatas = {},
                                       TOpenMode AMode = om_Open, bool AFromFile = false,
                                       const QString& ADataArea = QString());
    // Opens the ticked saved documents of the documents chooser's list in the open
    // mode's way (the chooser itself is the documents chooser's window).
    void OpenChosenDocuments(const TDatasList& Datas, TOpenMode Mode, bool FromFile);
    // The comma text of the identifiers opened last, with their children's.
    const QString& LoadedIDs() const { return FLoadedIDs; }
    // Hides the choosers and enables the menu and the panels again.
    void CloseForms();
    // "Otwórz" (Ctrl+O): the documents chooser in the open mode set last
    // (SetWyborDanychOpenMode), over the database; the open documents handed in ticked.
    void mOpenClick() override;
    // The documents chooser in the given open mode: the "Otwórz jako nowy" items,
    // the items of bOpenBy's menu and "Usuwanie zapisanych" (om_Delete).
    void mOpenClick(TOpenMode Mode);
    void OpenForms() override;
    void SetWyborDanychOpenMode(TOpenMode Value) { FWyborDanychOpenMode = Value; }
    // The documents chooser for the database; nil before the first opening.
    TWyborDanychForm* DocumentsChooser() const { return FWyborDanychForm; }
    // The command of TimerNewForms: 0 shows the forms chooser, 101 repeats the
    // chooser's user action.
    uint8_t FPolecenieTimerNew = 0;
    QTimer TimerNewForms;

    // ReviewChosenForms and DataAsTextHook, the main window's own hooks.
    virtual bool ReviewChosenForms(QStringList& Symbols, bool& Changed)
    {
        (void)Symbols;
        Changed = false;
        return true;
    }
    // A document's data as a text form from elsewhere than the database (true when it
    // supplies it; Failed with ErrorText when it failed instead). Supplies nothing here.
    virtual bool DataAsTextHook(const QString& ID, QString& Text, bool& Failed, QString& ErrorText)
    {
        (void)ID;
        Text.clear();
        Failed = false;
        ErrorText.clear();
        return false;
    }
    // The store's year import (interfaces::IYearImportHost; the installed host hands
    // the calls to the main window while there is one): documents made silently and
    // without downloads, never added to the window.
    platform::IntfPtr<interfaces::IImportedDocument>
    OpenImportDocument(const QString& FormSymbol, const QString& DataArea, const QString& AID) override;
    QString FormShortCaption(const QString& FormSymbol) override;
    void SaveToDataDoc(interfaces::IImportedDocument* Document, interfaces::IFormularzeZUV_DataDoc* Record,
                       bool SaveAllways) override;

    // --- Saving into the document database -------------------------------------------
    // "Zapisz" (Ctrl+S) and "Zapisz kopię" (Ctrl+K): the active viewer's documents.
    void SaveFormuls(bool SaveAs) override;
    // "Tylko zmień nazwę": the save query in the rename mode, then a save.
    void RenameForms() override;
    // The save query (or, with a store of document files, the file questions).
    bool SaveQueryForm(TMojeDokumenty& MojeDokumentyDoZapisu, TSaveQueryFormMode Mode) override;
    // Saves the families of the documents; true when every record was posted. Post
    // failures are shown as quick information and leave the documents modified.
    bool SaveDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoZapisu, bool UseDocDates, bool ToFile) override;
    bool SaveMojeDokumenty(const TMojeDokumenty& Documents, QString& ErrorText, bool ToFile, bool UseDocDates,
                           bool DataAreaDiffers)
    {
        return OpenDocuments().SaveMojeDokumenty(Documents, ErrorText, ToFile, UseDocDates, DataAreaDiffers);
    }
    // One document and, through its engine document, its open attachments.
    bool SaveMojDokument(IMojDokument* Document, QString& ErrorText, bool ToFile, bool UseDocDates)
    {
        return OpenDocuments().SaveMojDokument(Document, ErrorText, ToFile, UseDocDates);
    }
    bool SaveMojDokumentToDataFile(IMojDokument* Document,
                                   platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>& DataFile, QString& ErrorText,
                                   bool ToFile, bool UseDocDates)
    {
        return OpenDocuments().SaveMojDokumentToDataFile(Document, DataFile, ErrorText, ToFile, UseDocDates);
    }

    // Reads the stored records of the documents (skipping those being loaded already);
    // documents without a record keep their data; undecodable records are reported.
    void LoadDaneDokumentow(const TMojeDokumenty& Documents, const TNewFormulOptions& Options) override;
    // "Usuwanie zapisanych": removes the checked stored documents of the documents
    // chooser's list (last first); records kept in a data area stay.
    void DeleteDaneDokumentow(const TDatasList& DatasList);
    // Removes the stored records of the open documents (last first) and, when every
    // one was removed, closes them.
    void DeleteDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoUsuniecia) override;
    // Nothing while stored records are being read into documents.
    void UpdateAll(IMojDokument* SelectedDok = nullptr) override;
    // The identifiers being loaded.
    const QStringList& WczytaneID() { return OpenDocuments().WczytaneID(); }

    // The import window of the accounting-office program is open (closing waits).
    virtual bool ImportWindowExists() { return !FImportWindow.isNull(); }

    // --- Document files and imports (documentfiles.cpp) ---------------------------
    // "Eksport do pliku": the chosen documents into a one-file store (new, replaced
    // or appended to); a replaced file changes only once the new one is whole.
    void SaveFormsToFile() override;
    // "Z pliku": the file dialog, then OpenFormsFromFiles; false when cancelled. An
    // empty list given to the one-argument form asks for the files.
    bool OpenFormsFromFile(QString& IDs);
    bool OpenFormsFromFile(const QString&) override;
    void OpenFormsFromFiles(const QStringList& FileNameList) override;
    // Text files are converted and pasted first; the stores (any letter case of
    // ".FENDZUV") then go to the documents chooser together.
    void OpenFormsFromFiles(const QStringList& FileNameList, QString& IDs);
    // Stores named in a comma text, read as one through the documents chooser.
    void LoadFormsFromFiles(const QString& AFileNames) override;
    void LoadFormsFromFiles(const QString& AFileNames, QString& IDsLoaded);
    // The documents chooser over the stores (the process-wide manager then reads
    // them); the identifiers it opened.
    virtual QString RunFilesChooser();
    // Files a later start of the program handed over: opened as "Z pliku" opens them,
    // once the window is initialised and no modal window is up.
    void OpenFilesOfAnotherStart(const QStringList& Files);
    // The import window of the older programs' data: one window, brought to the top
    // when open.
    bool ShowImportFromNLZUV();
    QWidget* ImportWindow() const { return FImportWindow; }
    const TDatasList& DatasList() const { return FDatasList; }

protected:
    // The supply of a document's data as text is DataAsTextHook.
    bool OpenDocumentsDataAsText(const QString& ID, QString& Text, bool& Failed, QString& ErrorText) override;
    // The menu bar, the error panel's row and the test-version panel, off while a
    // chooser is up.
    void EnableOwnControls(bool Enabled);
    // Pops bOpenBy's menu up under the button's lower left corner.
    void bOpenByClick();

private:
    // This window's own commands (the open modes, the deletion, the open-by button).
    std::vector<TWindowCommand> OwnCommandTable();
    void PlaceOpenByButton();

protected:
    QPointer<QWidget> FImportWindow;
    // The open documents handed to the documents chooser for stores, ticked.
    TDatasList FDatasList;
    TOpenMode FWyborDanychOpenMode = om_Open;
    QPointer<TWyborDanychForm> FWyborDanychForm;
    void TimerStartDone() override;
    bool FormCloseQuery() override;

    void TimerNewFormsTimer();
    void TimerFilesOfAnotherStartTimer();
    QTimer TimerFilesOfAnotherStart;
    QStringList FFilesOfAnotherStart;

    // Fields of the forms chooser's options.
    TFormsListPtr FFormsList = std::make_shared<TFormsList>();
    TUserAction FLastWyborFormularzy_UserAction = ua_CancelClick;
    QPointer<QObject> FSenderUserAction;
    platform::TDateTime FWybranaDataDokumentu = 0;
    platform::TDateTime FWybranaDataDokumentuOd = 0;
    platform::TDateTime FWybranaDataDokumentuDo = 0;
    platform::TDateTime FWybranaDataWypelnienia = 0;
    platform::TDateTime FFormListUpdateTime = 0;
    QString FLoadedIDs;
    bool FTrwaCloseForms = false;
    QString FDataAreaForNewForms;
    bool FLoadDaneStale = false;
    bool FLoadDataDok = false;
    bool FLoadDataWypel = false;
    bool FLoadDaneStaleDisable = false;
    // The start page's open-by button with its menu.
    QToolButton* bOpenBy = nullptr;
    QMenu* pmOpenBy = nullptr;
};

// The main window while it exists.
TFendoZUVForm* FendoZUVForm();
// The forms chooser of the process, made on first use (none before).
TWyborFormularzyForm* FormsChooser(bool Create = true);

// The import manager of the active main window for modules; none when the active
// window is of another class or there is none.
void ImportNLZUVProc(platform::IntfPtr<interfaces::IImportManager_Intf>& Intf, const QString& Text);
// The forms-module manager through the installed getter; none without.
platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> GetFormsManager();
// The forms catalogue's refresh has run in this process.
bool& FormListInitialized();

// The unit's initialisation: DocumentsFormClass() makes main windows.
void InitializeFendoZUVFormUnit();

// The service getters of the settings object besides the database manager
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
// The main window unit's services for the others, put in place by the windows' start-up
// (app/main/windowsstartup.h): the four service getters (the store's database manager,
// forms-module manager, print manager and HTML viewer loaders) and the host of the
// store's year import, which hands every call to the main window while one exists
// (none there: no document, an empty caption, nothing saved). Uninstall takes away
// what is still these (a test's replacement stays).
void InstallServiceGetters();
void UninstallServiceGetters();

} // namespace app
