/*
 * Extends the base document window into the program's main window, adding the ways documents get
 * into it: new ones from the forms chooser, saved ones from the documents chooser, and the
 * catalogue refresh both rely on. A chooser reports the user's decision to an action handler.
 * Where the next step needs the chooser's modal loop to be gone, the handler stores a command
 * number, closes the chooser and lets TimerNewForms carry on. Both opening paths hold off undo
 * storing during the batch and store one state at the end. The main window pointer, the forms
 * chooser and two run-once flags are shared by the whole process, while the list of forms belongs
 * to the window and is handed to the chooser as a shared pointer.
 */
#include "app/main/fendozuvform.h"

#include "app/dialogs/aboutform.h"
#include "app/dialogs/applicationparamsform.h"
#include "app/dialogs/savequeryform.h"
#include "app/dialogs/updateprogress.h"
#include "app/main/applog.h"
#include "app/main/errorpanel.h"
#include "app/main/placement.h"
#include "app/main/windowcommands.h"

#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"
#include "store/plugins/pluginregistry.h"
#include "store/services/serviceloaders.h"
#include "store/settings/parametryaplikacji.h"

#include "core/ui/messages.h"
#include "interfaces/enginedocument.h"
#include "model/newer/registry.h"
#include "platform/os/uiservices.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>

namespace app {

namespace {

// The QPointer turns null by itself when the window is destroyed, so callers have to test for null
// but never meet a dangling pointer.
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

// Wraps the form manager module in the base interface type the service expects; GetFormsManager
// queries the wanted interface from it.
platform::IntfPtr<platform::IInterface> FormsManagerGetter()
{
    return platform::IntfPtr<platform::IInterface>(store::GetFormManagerModule().Get());
}

// The year import's host: the main window while one exists.
class TMainWindowYearImportHost final : public interfaces::IYearImportHost
{
public:
    // Each call looks up the main window anew, so the installed host object outlives any window.
    // Without a window this gives a null document, FormShortCaption an empty string, and
    // SaveToDataDoc does nothing.
    platform::IntfPtr<interfaces::IImportedDocument> OpenImportDocument(const QString& FormSymbol,
                                                                         const QString& DataArea,
                                                                         const QString& AID) override
    {
        interfaces::IYearImportHost* host = MainWindow();
        return host ? host->OpenImportDocument(FormSymbol, DataArea, AID) : nullptr;
    }
    QString FormShortCaption(const QString& FormSymbol) override
    {
        interfaces::IYearImportHost* host = MainWindow();
        return host ? host->FormShortCaption(FormSymbol) : QString();
    }
    void SaveToDataDoc(interfaces::IImportedDocument* Document, interfaces::IFormularzeZUV_DataDoc* Record,
                       bool SaveAllways) override
    {
        if (interfaces::IYearImportHost* host = MainWindow())
            host->SaveToDataDoc(Document, Record, SaveAllways);
    }

private:
    static interfaces::IYearImportHost* MainWindow() { return MainForm().data(); }
};

TMainWindowYearImportHost& MainWindowYearImportHost()
{
    static TMainWindowYearImportHost host;
    return host;
}

} // namespace

// The forms-module manager through the installed getter.
platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> GetFormsManager()
{
    // The result is null when no getter is installed or the query yields nothing, so callers test
    // it before use. The query runs inside LogNeverThrow, and a failure in it leaves the manager
    // empty.
    const auto getter = platform::Service<FormsManagerGetterService>();
    if (!getter)
        return {};
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager;
    platform::LogNeverThrow(lcApp(), "the forms-module manager",
                            [&] { manager = getter().Query<interfaces::IMainVovuVOZOvi_ver1_0>(); });
    return manager;
}

TWyborFormularzyForm* FormsChooser(bool Create)
{
    // One chooser serves the whole process and is made without a parent; NewForms gives it one
    // when it shows it. Pass false to look at an existing chooser without making one, as the
    // clean-up code must.
    static QPointer<TWyborFormularzyForm> chooser;
    if (!chooser && Create)
        chooser = new TWyborFormularzyForm;
    return chooser.data();
}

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
    // Replaces the factory of the base window class, so code that makes a TDocumentsForm through
    // it gets this window instead.
    DocumentsFormClass() = [] { return static_cast<TDocumentsForm*>(new TFendoZUVForm); };
}

void TFendoZUVForm::ParametryAplikacjiInit()
{
    // The defaults are set on the first call of the process. Further windows come through here
    // from their constructor and return at once.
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
}

void TFendoZUVForm::ResetParametryAplikacjiInitForTests()
{
    // Lets the next window set the defaults again. Values already handed to the settings are not
    // taken back here.
    UninstallServiceGetters();
    ParametryInitialized() = false;
}

void InstallServiceGetters()
{
    // Each service installed here has its counterpart in UninstallServiceGetters; a new one must
    // be added to both.
    platform::InstallService<interfaces::DBManagerService>(&store::GetDBManager);
    platform::InstallService<FormsManagerGetterService>(&FormsManagerGetter);
    platform::InstallService<PrintManagerGetterService>(&store::GetPrintManagerModule);
    platform::InstallService<HTMLViewerGetterService>(&store::GetHTMLViewerManager);
    platform::InstallService<interfaces::IYearImportHost>(&MainWindowYearImportHost());
}

void UninstallServiceGetters()
{
    // Passing the same pointers that were installed ties the reset to this unit's own getters, so
    // a replacement that someone else put in is not the one named here.
    platform::ResetServiceIf<interfaces::IYearImportHost>(&MainWindowYearImportHost());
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
    // The first window made becomes the main window, and later ones leave it in place. The
    // destructor does the shared clean-up for that window alone.
    if (!MainForm())
        MainForm() = this;
    // Inside a library the start-up timer stays off, so the start-up work that hangs on it is not
    // begun from here.
    if (!InsideLibrary)
        TimerStart.start();
    Commands().Add(OwnCommandTable());
    // The items the base window keeps hidden are this window's; the debug menu is not.
    for (const char* name : {"mOpenFromFile", "mSaveToFile", "pmRename"})
        Commands().SetHidden(QString::fromLatin1(name), false);
    Commands().SetHidden(QStringLiteral("mDEBUG"), true);
    PlaceOpenByButton();
    TimerNewForms.setSingleShot(true);
    // One millisecond is enough: the point is that the timeout is delivered by the event loop,
    // after the handler that started the timer has returned.
    TimerNewForms.setInterval(1);
    connect(&TimerNewForms, &QTimer::timeout, this, [this] {
        // An exception must not escape from a slot into Qt's event loop, so both timer handlers
        // run inside LogNeverThrow.
        platform::LogNeverThrow(lcApp(), "the forms chooser's command", [this] { TimerNewFormsTimer(); });
    });
    TimerFilesOfAnotherStart.setSingleShot(true);
    connect(&TimerFilesOfAnotherStart, &QTimer::timeout, this, [this] {
        platform::LogNeverThrow(lcApp(), "opening the files of another start",
                                [this] { TimerFilesOfAnotherStartTimer(); });
    });
}

TFendoZUVForm::~TFendoZUVForm()
{
    // The timers are stopped first so that no pending command runs against a half-destroyed
    // window.
    TimerNewForms.stop();
    TimerFilesOfAnotherStart.stop();
    if (MainForm() == this) {
        // The pointer is cleared before the shared dialogs go, so code run by their destruction
        // finds no main window. FormsChooser(false) may return null, which delete accepts.
        MainForm() = nullptr;
        // The chooser lives as long as the main window; a later main window makes its own.
        delete FormsChooser(false);
        DeleteSaveQueryForm();
        DeleteApplicationParamsForm();
    }
}

void TFendoZUVForm::StartUpHook()
{
    // Preparing the chooser may refresh the catalogue, and a failed refresh adds an application
    // error. The error windows are therefore filled after it, in every open window and with the
    // height updated.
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
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    // An empty list is read again: a catalogue read from the folder without an update
    // keeps the update time the list was made at.
    if (manager && (manager->UpdateTime() != FFormListUpdateTime || FFormsList->empty()))
        RebuildFormsList();
    TWyborFormularzyForm* chooser = FormsChooser();
    // The chooser is shared, so the window that is about to use it hands over its own profile and
    // list each time.
    chooser->SetUserProfile(FUserProfile);
    chooser->SetFormsList(FFormsList);
    // The download boxes as the profile has them, wherever the chooser shows next (also
    // inside the documents chooser).
    if (FUserProfile) {
        chooser->SetDownloadMissignForm(FUserProfile->GetDownloadFormMissing());
        chooser->SetDownloadCurrentForm(FUserProfile->GetDownloadCurrentVersionForm());
    }
}

void TFendoZUVForm::RebuildFormsList()
{
    // A new list is built and swapped in rather than changing the old one, which the chooser may
    // still hold. All marks start cleared. Null forms are skipped, so a position in this list can
    // differ from the manager's index. Without a manager the list becomes empty and the stored
    // update time stays as it was.
    auto list = std::make_shared<TFormsList>();
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    if (manager) {
        FFormListUpdateTime = manager->UpdateTime();
        const int32_t count = manager->FormCount();
        for (int32_t i = 0; i < count; ++i)
            if (platform::IntfPtr<interfaces::IFormParam_ver1_0> form = manager->Get_Forms(i))
                list->push_back({form, false});
    }
    FFormsList = list;
    if (TWyborFormularzyForm* chooser = FormsChooser(false)) {
        // The tree is reset before the new list arrives, because its rows were made from the old
        // one. A chooser that does not exist yet is not created for this; PrepareFormsChooser
        // hands it the list later.
        chooser->ResetFormsTree();
        chooser->SetFormsList(FFormsList);
    }
}

// --- New documents from the forms chooser ------------------------------------------------

void TFendoZUVForm::ShowAbautForm()
{
    ShowAboutBox();
}

bool TFendoZUVForm::NewForms(const QString& ADataArea, bool LoadDaneStale)
{
    const bool savedDisable = FLoadDaneStaleDisable;
    // The flag is inverted: LoadDaneStale true clears the disabling for this run. The previous
    // value comes back on the normal path and on an exception alike.
    FLoadDaneStaleDisable = !LoadDaneStale;
    // The controls are not enabled again at the end of this method. That happens in CloseForms,
    // which the action handler reaches after a cancel or once the chosen forms are opened.
    EnableOwnControls(false);
    bool result = false;
    try {
        for (;;) {
            PrepareFormsChooser();
            TWyborFormularzyForm* chooser = FormsChooser();
            // The lock is held while the marks are cleared in the list and in the chooser, so the
            // clearing is not handled as a series of clicks by the user.
            chooser->SetChangeCheckLock(true);
            for (TRFormsList& entry : *FFormsList)
                entry.Checked = false;
            chooser->ClearChecks();
            chooser->SetChangeCheckLock(false);
            chooser->setGeometry(geometry());
            chooser->SetDataArea(ADataArea.isEmpty() ? GetCurrentDataArea() : ADataArea);
            chooser->SetDownloadMissignForm(FUserProfile && FUserProfile->GetDownloadFormMissing());
            chooser->SetDownloadCurrentForm(FUserProfile && FUserProfile->GetDownloadCurrentVersionForm());
            chooser->OnUserAction = [this](QObject* Sender, TUserAction Action) {
                WyborFormularzyUserAction(Sender, Action);
            };
            // The chooser may still sit inside the documents chooser, so it is taken back here.
            // The flags are passed along because setParent with a parent alone drops the window
            // type and would make it a plain child widget.
            if (chooser->parentWidget() != this)
                chooser->setParent(this, chooser->windowFlags() | Qt::Dialog);
            result = platform::UIServices().ExecModal(chooser) == QDialog::Accepted;
            // The pointer is fetched again because the chooser can be destroyed while its modal
            // loop runs.
            chooser = FormsChooser(false);
            if (chooser && chooser->UpdateFormListNow()) {
                // The request is cleared before the refresh, otherwise the next pass would find it
                // still set and refresh without end. The loop then prepares the chooser with the
                // new catalogue and shows it again.
                chooser->SetUpdateFormListNow(false);
                const QString text = UpdateFormList(interfaces::ut_now, interfaces::ut_now);
                if (!text.isEmpty())
                    platform::UIServices().MessageBox(text, QStringLiteral("UWAGA!"),
                                                      platform::MB_OK | platform::MB_ICONWARNING);
                continue;
            }
            break;
        }
    } catch (...) {
        FLoadDaneStaleDisable = savedDisable;
        CloseForms();
        throw;
    }
    FLoadDaneStaleDisable = savedDisable;
    return result;
}

void TFendoZUVForm::CloseForms()
{
    // Closing a chooser can report its cancel back here.
    if (FTrwaCloseForms)
        return;
    // The guard falls back to false when the method is left, also by an exception. A nested call
    // returns early and leaves enabling the controls to the outer one.
    const QScopedValueRollback<bool> running(FTrwaCloseForms, true);
    // The forms chooser embedded in the documents chooser goes with that one.
    if (TWyborFormularzyForm* chooser = FormsChooser(false); chooser && chooser->isVisible() && !chooser->IsChildMode())
        chooser->done(QDialog::Accepted);
    if (FWyborDanychForm && FWyborDanychForm->isVisible())
        FWyborDanychForm->done(QDialog::Accepted);
    // This runs even when neither chooser was visible, so CloseForms also serves to bring the
    // controls back after a chooser has already closed.
    EnableOwnControls(true);
}

void TFendoZUVForm::EnableOwnControls(bool Enabled)
{
    // The status bar stays live: the wait notice of a long opening shows there.
    menuBar()->setEnabled(Enabled);
    ErrorPanel().ErrorStatusPanel->setEnabled(Enabled);
    TestInfoPanel->setEnabled(Enabled);
}

void TFendoZUVForm::WyborFormularzyUserAction(QObject* Sender, TUserAction Action)
{
    // An OK normally comes through here twice. The first time the chooser is visible: the action
    // and its sender are stored, the chooser is closed and the timer started. TimerNewFormsTimer
    // then calls again with the same action, and with the chooser hidden the forms are opened
    // outside the modal loop.
    if (Action == ua_CancelClick) {
        CloseForms();
        UstawCurrentDataArea();
        return;
    }
    if (Action != ua_OkClick) {
        UstawCurrentDataArea();
        return;
    }
    TWyborFormularzyForm* chooser = FormsChooser();
    // This edition's chooser keeps no data area of its own: the target is this window.
    SetCurrentDataArea(chooser->DataArea());
    if (chooser->isVisible()) {
        // The action runs again once the chooser's modal loop has ended.
        FLastWyborFormularzy_UserAction = Action;
        FSenderUserAction = Sender;
        // 101 makes TimerNewFormsTimer repeat the stored action; 0 makes it show the forms
        // chooser.
        FPolecenieTimerNew = 101;
        chooser->done(QDialog::Accepted);
        TimerNewForms.start();
        return;
    }
    QStringList symbols;
    for (const TRFormsList& entry : *FFormsList)
        if (entry.Checked && entry.FParam)
            symbols << entry.FParam->Symbol();
    bool changed = false;
    ReviewChosenForms(symbols, changed);
    // OpenChosenForms collects the symbols afresh from the marks, so a list changed by the review
    // has to be written back to them. With A and B marked and the review leaving A, B loses its
    // mark here.
    if (changed) {
        symbols.sort();
        for (TRFormsList& entry : *FFormsList)
            entry.Checked = entry.FParam && symbols.contains(entry.FParam->Symbol());
    }
    // The document date also serves as the end of the period, while its start comes from DataOd.
    // These fields are filled before OpenChosenForms, which makes the documents.
    FWybranaDataDokumentu = chooser->DataDok();
    FWybranaDataDokumentuDo = chooser->DataDok();
    FWybranaDataDokumentuOd = chooser->DataOd();
    FLoadDataDok = chooser->DataDokChecked();
    FLoadDaneStale = chooser->LoadDaneStaleChecked();
    FWybranaDataWypelnienia = chooser->DataWypelnienia();
    FLoadDataWypel = chooser->DataWypelChecked();
    OpenChosenForms();
    chooser->hide();
    CloseForms();
    UpdateWindowCaption();
    UstawCurrentDataArea();
}

void TFendoZUVForm::OpenChosenForms()
{
    TWyborFormularzyForm* chooser = FormsChooser();
    // The download choices go to the profile before anything can end the method early, so they are
    // kept even if the user then declines a large opening.
    if (FUserProfile) {
        FUserProfile->SetDownloadFormMissing(chooser->DownloadMissignForm());
        FUserProfile->SetDownloadCurrentVersionForm(chooser->DownloadCurrentForm());
    }
    QStringList symbols;
    for (const TRFormsList& entry : *FFormsList)
        if (entry.Checked && entry.FParam)
            symbols << entry.FParam->Symbol();
    // With nothing marked, the highlighted row counts as the choice. Its index is checked against
    // the list because the chooser can have no selection or a stale one.
    if (symbols.isEmpty()) {
        const int selected = chooser->SelectedFormIndex();
        if (selected >= 0 && size_t(selected) < FFormsList->size() && (*FFormsList)[size_t(selected)].FParam)
            symbols << (*FFormsList)[size_t(selected)].FParam->Symbol();
    }
    if (symbols.isEmpty())
        return;
    // 25 forms open without a question, 26 ask first. Any answer but yes leaves before a document
    // is made.
    if (symbols.size() > 25
        && platform::UIServices().MessageBox(
               QStringLiteral("Do otwarcia wybrano dużo formularzy. Może to skutkować długim czasem otwierania i "
                              "ślamazarną pracą programu.\n\nCzy rzeczywiście chcesz otworzyć na raz %1 "
                              "formularzy?")
                   .arg(symbols.size()),
               QStringLiteral("UWAGA!"), platform::MB_YESNO | platform::MB_ICONQUESTION)
            != platform::IDYES)
        return;
    CloseForms();
    if (symbols.size() > 3)
        ShowFastInfo(QStringLiteral("Proszę czekać"), true, -1);
    // Lets the closed chooser disappear and the wait notice be painted before the long opening
    // blocks the event loop.
    QCoreApplication::processEvents();
    // Undo storing is held off for the batch. It must be on again before the StoreToUndo below,
    // which makes the whole opening one undo step. The exception path turns it on too, or later
    // edits would go unrecorded.
    SetNoStoreUndo(true);
    try {
        AddNewFormuls(symbols, GetCurrentDataArea(), false);
    } catch (...) {
        HideFastInfo();
        SetNoStoreUndo(false);
        throw;
    }
    HideFastInfo();
    ClearDeletedMarks();
    // If the batch left no document open, the error box is released, as it has no document to show
    // errors for.
    if (MojeDokumentyCount() == 0)
        ReleaseErrorBox();
    SetNoStoreUndo(false);
    StoreToUndo(true);
}

// --- Saved documents from the documents chooser --------------------------------------------

TOpenModeOptions OpenModeOptions(TOpenMode Mode, bool FromFile)
{
    TOpenModeOptions options;
    options.SaveQueryRequired = FromFile;
    // Clearing the identifiers is the starting value, and plain opening is the one mode that
    // changes it. om_Open from the database keeps them, so the document stays tied to its record;
    // om_Open from a file clears them, like the modes that make a new document.
    options.ClearIDs = true;
    const QStringList all{QStringLiteral("*")};
    switch (Mode) {
    case om_Open:
        options.ClearIDs = FromFile;
        break;
    case om_OpenAs:
        options.AsNew = true;
        options.ExcludeExtData = all;
        options.ExcludeDataLinkSections = {QStringLiteral("EDEKLARACJE"), QStringLiteral("DATAWYPEL")};
        break;
    case om_OpenAsOnlyDataLinks:
        options.AsNew = true;
        options.ExcludeExtData = all;
        options.ExcludeDataLinkSections = {QStringLiteral("EDEKLARACJE"), QStringLiteral("DATADEKLAR"),
                                           QStringLiteral("DATAWYPEL")};
        // A non-empty OnlyDataLinkSections has a second effect: OpenChosenDocuments then marks the
        // opened documents for calculation and calculates them at the end.
        options.OnlyDataLinkSections = all;
        break;
    case om_OpenNew:
        options.AsNew = true;
        options.ExcludeExtData = all;
        options.ExcludeDataLinkSections = all;
        options.OnlyDataLinkSections = all;
        break;
    case om_Delete:
        break;
    }
    return options;
}

void TFendoZUVForm::OpenChosenDocuments(const TDatasList& Datas, TOpenMode Mode, bool FromFile)
{
    // Deletion is handled by WyborDanychUserAction, so this mode opens nothing here.
    if (Mode == om_Delete)
        return;
    const TOpenModeOptions mode = OpenModeOptions(Mode, FromFile);
    QStringList chosen;
    platform::IntfPtr<IMojDokument> alreadyOpen;
    for (const TRDatasList& item : Datas) {
        if (!item.Checked)
            continue;
        // Plain opening skips documents that are already open; the other modes make new documents
        // from the data, so an open source is no obstacle. OpenForms hands the open documents over
        // as marked, so with A open and A and B marked, B alone is opened.
        const auto open = Mode == om_Open ? MojDokumentByDaneDokumentuID(item.DocID) : nullptr;
        if (!open)
            chosen << item.DocID;
        else if (!alreadyOpen)
            alreadyOpen = open;
    }
    if (chosen.isEmpty()) {
        // What was chosen is open already: its tab comes to the front, and the user
        // learns why nothing else happened.
        if (alreadyOpen) {
            SetActivePagesViewerByMojDokument(alreadyOpen.Get());
            ShowFastInfo(QStringLiteral("Wybrane formularze są już otwarte."), true, 5000);
        }
        return;
    }
    // The limit is lower than for new forms: 15 documents open at once without a question, 16 ask.
    if (chosen.size() > 15
        && platform::UIServices().MessageBox(
               QStringLiteral("Do otwarcia wybrano dużo formularzy. Może to skutkować długim czasem otwierania i "
                              "ślamazarną pracą programu.\n\nCzy rzeczywiście chcesz otworzyć na raz %1 "
                              "formularzy?")
                   .arg(chosen.size()),
               QStringLiteral("UWAGA!"), platform::MB_YESNO | platform::MB_ICONQUESTION)
            != platform::IDYES)
        return;
    CloseForms();
    if (chosen.size() > 3)
        ShowFastInfo(QStringLiteral("Proszę czekać"), true, -1);
    QCoreApplication::processEvents();
    const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
    const auto manager = get ? get(!FUseDBFendo) : nullptr;
    // Every step here may yield null: no service, no manager or no index. The pairs then carry an
    // empty form symbol beside the identifier.
    const auto index = manager ? manager->GetDataFileIndex(QString(), GetCurrentDataArea()) : nullptr;
    TRFormSymbolAndDataIDs pairs;
    for (const QString& id : chosen)
        pairs.push_back({index ? index->GetFormSymbol(id) : QString(), id});
    TNewFormulOptions options;
    options.StopOnError = true;
    options.AsNew = mode.AsNew;
    options.UseData = true;
    options.OnlyDataLinkSections = mode.OnlyDataLinkSections;
    options.ExcludeDataLinkSections = mode.ExcludeDataLinkSections;
    options.ExcludeExtData = mode.ExcludeExtData;
    SetNoStoreUndo(true);
    TMojeDokumenty opened;
    try {
        opened = AddNewFormuls(pairs, GetCurrentDataArea(), options);
    } catch (...) {
        SetNoStoreUndo(false);
        HideFastInfo();
        throw;
    }
    // Clears the identifier of a document and of its children, recursively. The depth limit ends
    // the descent should the tree be very deep or refer back to itself; a null child is passed
    // over.
    std::function<void(interfaces::IFormularzeZUV_Doc*, int)> clearIDs = [&](interfaces::IFormularzeZUV_Doc* Doc,
                                                                             int Depth) {
        if (!Doc || Depth > 64)
            return;
        Doc->SetID(QString());
        for (int32_t i = 0; i < Doc->ChildDocCount(); ++i)
            clearIDs(Doc->GetChildDoc(i).Get(), Depth + 1);
    };
    QStringList loaded;
    for (const platform::IntfPtr<IMojDokument>& document : opened) {
        const auto doc = EngineDocOf(document.Get());
        // Identifiers are cleared before they are collected below, so FLoadedIDs holds them as
        // they stand after the clearing. The collection takes the document and its direct
        // children, not deeper levels.
        if (mode.ClearIDs)
            clearIDs(doc.Get(), 0);
        if (mode.SaveQueryRequired)
            document->GetDaneDokumentu()->SetSaveQueryRequired(true);
        if (!mode.OnlyDataLinkSections.isEmpty())
            ToCalculate(document.Get(), false, false);
        if (doc) {
            loaded << doc->GetID();
            for (int32_t i = 0; i < doc->ChildDocCount(); ++i)
                if (const auto child = doc->GetChildDoc(i))
                    loaded << child->GetID();
        }
    }
    // Calculation waits until all the documents are open and marked, so it runs once for the batch
    // and not once for each document.
    if (!mode.OnlyDataLinkSections.isEmpty())
        CalculateMojeDokumenty(false, false, true);
    // Everything that changes the documents is done by now, so the single undo state stored next
    // includes the cleared identifiers and the calculated values.
    FLoadedIDs = loaded.join(u',');
    SetNoStoreUndo(false);
    StoreToUndo(true);
    HideFastInfo();
    ClearDeletedMarks();
    UstawCurrentDataArea();
}

void TFendoZUVForm::WyborDanychUserAction(QObject*, TUserAction Action, const TDatasList& ADatas, TOpenMode AMode,
                                          bool AFromFile, const QString& ADataArea)
{
    switch (Action) {
    case ua_CancelClick:
        CloseForms();
        break;
    case ua_OpenListForms:
        FPolecenieTimerNew = 0;
        // An empty area becomes an asterisk here because NewForms would replace an empty one with
        // the window's current area.
        FDataAreaForNewForms = ADataArea.isEmpty() ? QStringLiteral("*") : ADataArea;
        CloseForms();
        // The timer is started after closing, so the forms chooser opens once the documents
        // chooser's modal loop has unwound and not nested inside it.
        TimerNewForms.start();
        break;
    case ua_OkClick:
        if (AMode == om_Delete) {
            // The chooser stays open for further choices.
            DeleteDaneDokumentow(ADatas);
            break;
        }
        OpenChosenDocuments(ADatas, AMode, AFromFile);
        // OpenChosenDocuments closes the choosers itself before loading, but it returns earlier
        // when nothing is left to open or the user declines. This call covers those cases.
        CloseForms();
        break;
    }
    UstawCurrentDataArea();
}

// --- Saved documents from the documents chooser ---------------------------------------------

void TFendoZUVForm::mOpenClick()
{
    mOpenClick(om_Open);
}

void TFendoZUVForm::mOpenClick(TOpenMode Mode)
{
    // The mode is kept in a field because OpenForms may show the chooser several times and sets it
    // on each pass.
    FWyborDanychOpenMode = Mode;
    OpenForms();
}

void TFendoZUVForm::PlaceOpenByButton()
{
    pmOpenBy = Commands().Menu(QStringLiteral("pmOpenBy"));
    // Beside "Otwórz zapisany" on the start page, as tall as it.
    bOpenBy = Commands().ButtonAs<QToolButton>(QStringLiteral("bOpenBy"), bOpen->parentWidget());
    bOpenBy->setArrowType(Qt::DownArrow);
    bOpenBy->setFixedSize(bOpen->minimumHeight(), bOpen->minimumHeight());
    if (auto* column = qobject_cast<QBoxLayout*>(bOpen->parentWidget()->layout())) {
        // The position has to be read before the button is removed, since indexOf finds nothing
        // afterwards. With the button at 2, the new row goes in at 2 and the widgets below keep
        // their order. In a layout that is not a box layout the arrow button stays where it was
        // made.
        const int at = column->indexOf(bOpen);
        column->removeWidget(bOpen);
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(bOpen);
        row->addWidget(bOpenBy);
        row->addStretch(1);
        column->insertLayout(at, row);
    }
}

void TFendoZUVForm::bOpenByClick()
{
    // The menu opens at the button's lower left corner. popup returns at once, without waiting for
    // a choice.
    pmOpenBy->popup(bOpenBy->mapToGlobal(QPoint(0, bOpenBy->height())));
}

void TFendoZUVForm::OpenForms()
{
    // The same lambda enables the controls at the end and on an exception, so no way out leaves
    // the window disabled.
    EnableOwnControls(false);
    const auto enable = [this] { EnableOwnControls(true); };
    try {
        for (;;) {
            // The list is rebuilt on each pass from the documents open now, each entry marked.
            FDatasList.clear();
            for (const platform::IntfPtr<IMojDokument>& document : MojeDokumenty())
                if (const auto dane = document ? document->GetDaneDokumentu() : nullptr)
                    FDatasList.push_back({dane->GetID(), true});
            // The documents chooser is made once and reused. The callbacks are set at that time,
            // whereas the values set below the branch are renewed on each pass.
            if (!FWyborDanychForm) {
                FWyborDanychForm = new TWyborDanychForm(this);
                FWyborDanychForm->setWindowFlags(FWyborDanychForm->windowFlags() | Qt::Dialog);
                const bool useFendo = FUseDBFendo;
                FWyborDanychForm->GetDBManager = [useFendo] {
                    const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
                    return get ? get(!useFendo) : nullptr;
                };
                // The documents chooser can show the forms chooser inside itself. It is prepared
                // first, so that it has the current catalogue and profile.
                FWyborDanychForm->OnGetWyborFormularzyForm = [this]() -> TWyborFormularzyForm* {
                    PrepareFormsChooser();
                    return FormsChooser();
                };
                FWyborDanychForm->SetUserProfile(FUserProfile);
                FWyborDanychForm->OnUserAction = [this](QObject* Sender, TUserAction Action) {
                    // The values are read from the chooser at the moment of the action, before the
                    // handler can close it.
                    TWyborDanychForm* chooser = FWyborDanychForm;
                    if (!chooser)
                        return;
                    WyborDanychUserAction(Sender, Action, chooser->DatasList(), chooser->OpenMode(),
                                          chooser->FromFile(), chooser->DataArea());
                };
            } else {
                FWyborDanychForm->ClearSelection();
            }
            TWyborDanychForm* chooser = FWyborDanychForm;
            chooser->SetDownloadMissignForm(FUserProfile && FUserProfile->GetDownloadFormMissing());
            chooser->SetDownloadCurrentForm(FUserProfile && FUserProfile->GetDownloadCurrentVersionForm());
            chooser->SetDataArea(GetCurrentDataArea());
            chooser->SetDatasList(FDatasList);
            chooser->SetOpenMode(FWyborDanychOpenMode);
            // The open documents are handed in for opening only: a deletion starts
            // from nothing chosen.
            if (FWyborDanychOpenMode == om_Delete)
                chooser->ClearSelection();
            chooser->setGeometry(geometry());
            chooser->SetFromFile(false);
            platform::UIServices().ExecModal(chooser);
            // The member is read again after the modal loop, as the chooser may be gone by then.
            chooser = FWyborDanychForm;
            if (chooser && chooser->UpdateFormListNow()) {
                chooser->SetUpdateFormListNow(false);
                const QString text = UpdateFormList(interfaces::ut_now, interfaces::ut_now);
                if (!text.isEmpty())
                    platform::UIServices().MessageBox(text, QStringLiteral("UWAGA!"),
                                                      platform::MB_OK | platform::MB_ICONWARNING);
                continue;
            }
            break;
        }
    } catch (...) {
        enable();
        throw;
    }
    enable();
}

void TFendoZUVForm::TimerNewFormsTimer()
{
    // Runs the command left by an action handler. Values other than 0 and 101 do nothing.
    TimerNewForms.stop();
    if (FPolecenieTimerNew == 0) {
        NewForms(FDataAreaForNewForms, true);
        FDataAreaForNewForms.clear();
    } else if (FPolecenieTimerNew == 101) {
        WyborFormularzyUserAction(FSenderUserAction.data(), FLastWyborFormularzy_UserAction);
    }
}

QString TFendoZUVForm::UpdateFormList(interfaces::TUpdateType OffLine, interfaces::TUpdateType Internet)
{
    QStringList errors;
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    if (manager) {
        const auto collect = [&] {
            for (int32_t i = 0; i < manager->LastErrorCount(); ++i)
                if (const auto error = manager->GetLastErrors(i))
                    errors << error->Text();
        };
        // The errors the manager already holds are read before the reload and those found after it
        // are added, so the returned text can include trouble from an earlier loading.
        collect();
        // Both settings are needed: the profile must want the list and must have waived the
        // question.
        const bool agreed =
            FUserProfile && FUserProfile->GetDownloadFormulListNotAsk() && FUserProfile->GetDownloadFormulList();
        store::TParametryAplikacji* settings = store::ApplicationSettings();
        // The progress object asks what to fetch, checks the program's version and shows
        // the progress texts.
        const platform::IntfPtr<interfaces::IFormularzeZUV_UpdateProgress> progress =
            core::NewIntf<interfaces::IFormularzeZUV_UpdateProgress, TUpdateProgress>(this);
        // A refresh the user asked for goes online (the progress object asks its question
        // when the profile says so); the planned one at start-up only when the profile
        // agreed without asking, so that no question stops every start.
        const interfaces::TUpdateType internet =
            Internet == interfaces::ut_now || agreed ? Internet : interfaces::ut_none;
        manager->Reload(OffLine, OffLine != interfaces::ut_none, internet, progress.Get(), QString(),
                        settings ? settings->UniqueID() : QString());
        collect();
        if (!errors.isEmpty()) {
            if (settings)
                settings->AddAppError(
                    QStringLiteral("InternetError"), interfaces::er_info,
                    QStringLiteral("Wystąpił błąd połączenia z serwerem danych."),
                    QStringLiteral(
                        "Należy sprawdzić ustawienia połaczenia internetowego i zapory internetowej (\"firewall\")."),
                    QStringLiteral("cmd:HideInfo&InternetError"));
            // The stored application error becomes visible when the error windows are filled, so
            // this is done for all open windows and not just this one.
            RegisterUpgradeHandlers();
            TDocumentsFormsList& forms = DocumentsForms();
            for (int i = 0; i < forms.Count(); ++i)
                forms.GetItems(i)->WypelnijOknoBledow(true);
        }
    }
    // The defaults are loaded after the reload, and also when there is no manager. A failure here
    // does not spoil the result of the refresh.
    platform::LogNeverThrow(lcApp(), "the data-stream defaults", [] { model::LoadDataStreamDefaults(); });
    // An empty text means that no errors were collected, which includes the case without a
    // manager. Callers show a message for a non-empty one.
    return errors.join(QStringLiteral("\r\n"));
}

void TFendoZUVForm::FormListInitialize()
{
    if (FormListInitialized())
        return;
    bool offLine = false;
    bool internet = false;
    if (FUserProfile) {
        offLine = FUserProfile->GetUpdateFormsOffLine();
        // This is a request for a planned refresh: UpdateFormList still decides whether it may go
        // online.
        internet = FUserProfile->GetDownloadFormulList() || FUserProfile->GetDownloadAppNews()
            || FUserProfile->GetDownloadServiceNews();
    }
    platform::LogNeverThrow(lcApp(), "refreshing the forms list", [&] {
        (void)UpdateFormList(offLine ? interfaces::ut_planned : interfaces::ut_none,
                             internet ? interfaces::ut_planned : interfaces::ut_none);
    });
    // The flag is set even if the refresh failed, since LogNeverThrow returns either way. The
    // automatic refresh is thus tried once per process, and not each time a chooser is prepared;
    // the user can still ask for another.
    FormListInitialized() = true;
}

void TFendoZUVForm::TimerStartDone()
{
    // Until the window is initialised, the file named on the command line is not opened.
    if (!FormInitialized())
        return;
    const QString file = FileFromCommandLine(CommandLine, FFileNamesToLoad_Last);
    if (!file.isEmpty())
        OpenFormsFromFiles({file});
}

bool TFendoZUVForm::FormCloseQuery()
{
    // An existing import window refuses the closing before the base window gets to run its own
    // checks.
    if (ImportWindowExists())
        return false;
    return TDocumentsForm::FormCloseQuery();
}

} // namespace app
