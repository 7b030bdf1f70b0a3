#pragma once

#include "app/main/mojdokument.h"
#include "app/main/opendocuments.h"
#include "app/main/pagesviewer.h"
#include "app/main/undoforms.h"
#include "interfaces/dataformrw.h"
#include "interfaces/dbmanager.h"
#include "interfaces/formsmanager.h"
#include "interfaces/userprofile.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/interface.h"

#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace interfaces {
struct TDocumentChange;
}
namespace model {
class IVKD5DaneDokumentu;
}

namespace app {

class IWindowNewsPanel;
class IWindowPagesViewer;
class TExchangeIni;
class TImportClipboardForm;
class TDocumentsForm;
class TDocumentsWatch;
class TErrorPanel;
class TWindowCommands;
struct TWindowCommand;

// What closing a window does.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
// The print target of a window's printing.
enum TPrintType { pt_ToPrinter, pt_ToPDF, pt_ToPDFViaEmail, pt_ToFileViaEmail };
// The text of a print type's commands ("Drukuj" for the type without one).
QString PrintTypeText(TPrintType Type);

class TSaveQueryForm;

// A form of the catalogue and, for a saved document, its identifier (empty: new).
struct TRFormSymbolAndDataID
{
    QString FormSymbol;
    QString DataID;
};
using TRFormSymbolAndDataIDs = std::vector<TRFormSymbolAndDataID>;

// The outcome of the last document creation.
enum TNewFormulError { nfe_ok, nfe_ModuleNotExist, nfe_ModuleVersion, nfe_AppVersion };

// How documents are created (one struct: the callers name what they set).
struct TNewFormulOptions
{
    bool Silent = false; // no message box at all
    bool NoDownload = false; // no download, whatever the profile says
    bool AsNew = true; // a new document: no saved data...
    bool UseData = false; // ...unless the saved data is used all the same
    bool StopOnError = false; // a batch ends at its first failure
    QStringList OnlyDataLinkSections;
    QStringList ExcludeDataLinkSections;
    QStringList ExcludeExtData;
};

// A tab of the window's tab bar and the viewer it shows (-1: the main viewer).
struct TMainTabItem
{
    int FPagesViewer = -1;
};

// The user agreed in this process to fetch missing forms from the internet: from then
// on a missing module is marked for download without asking.
bool& DownloadAccepted();

// The tab texts of captions: each cut to 40 characters (and "..."), equal ones
// numbered in order with "(...%d)".
QStringList NumberedTabTexts(const QStringList& Captions);

// All open document windows in creation order (one list, made by the unit's
// initialisation). Main thread only.
class TDocumentsFormsList
{
public:
    void Add(TDocumentsForm* Form);
    void Remove(TDocumentsForm* Form); // the first occurrence
    int Count() const { return int(FList.size()); }
    TDocumentsForm* GetItems(int Index) const { return FList.at(size_t(Index)); }

private:
    std::vector<TDocumentsForm*> FList;
};

// The class of window GetDocumentsForm makes when none exists: a factory of a
// window without owner.
using TDocumentsFormClass = std::function<TDocumentsForm*()>;

// The process-wide state of the document windows' unit.
TDocumentsFormsList& DocumentsForms();
TDocumentsFormClass& DocumentsFormClass();
// The window activated last; cleared when it is destroyed.
TDocumentsForm* ActiveDocumentsForm();
// The news feed text last fetched, handed to the next window's news panel.
QString& NewsFeedCache();

// The unit's initialisation: the window list and the link command "cmd:HideInfo"
// (after the core's start-up, which owns the link commands); its finalisation drops
// the list's state. Explicit, in the program's start-up order.
void InitializeDocumentsFormUnit();
void FinalizeDocumentsFormUnit();

// The last document window, or a new hidden and initialised one of
// DocumentsFormClass() when none is open.
TDocumentsForm* GetDocumentsForm();

// Every window of the list refills its error window (a request, see WypelnijOknoBledow)
// / opens or closes it.
void UpdateErrorWindowsOfAllForms(bool AlwaysUpdateHeight);
void OpenErrorBoxOfAllForms(bool AVisible);

// The document window: a QMainWindow with the menu, the start buttons on the empty
// page area, one pages viewer (IWindowPagesViewer) and the life cycle of the program's
// windows: creation, the deferred first initialisation over the document database
// and the user profile, placement, the options of the page editor, activation,
// closing and destruction. What later parts of the program do (documents, saving,
// printing, choosers, the news panel) are the virtual operations and dynamic hooks
// below, empty here.
class TDocumentsForm : public QMainWindow, protected TOpenDocumentsHost
{
    Q_OBJECT

    // First: made before the window's controls, it outlives them and what they call.
    std::unique_ptr<TOpenDocuments> FOpenDocuments;

public:
    // Makes the window (FormCreate); Name is its component name, under which its
    // placement is stored.
    explicit TDocumentsForm(QWidget* Parent = nullptr, const QString& Name = QStringLiteral("DocumentsForm"));
    ~TDocumentsForm() override;

    // --- Life cycle ---------------------------------------------------------------
    // First initialisation (see the .cpp for the steps); nothing once done.
    virtual void FormInitialize(bool AShow, bool TimerOn, bool ALoadWindowParams);
    bool FormInitialized() const { return FFormInitialized; }
    // Creates and initialises a further window of the class Factory makes; null when
    // that raised. NewWindow_ ignores its data area.
    static TDocumentsForm* NewWindow(const TDocumentsFormClass& AClassType, bool Show);
    static TDocumentsForm* NewWindow_(const TDocumentsFormClass& AClassType, bool Show, const QString& DataArea);

    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> UserProfile() const { return FUserProfile; }
    platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile> AppProfile() const { return FAppProfile; }
    TCloseAction CloseAction() const { return FCloseAction; }
    void SetCloseAction(TCloseAction Value) { FCloseAction = Value; }
    // The documents of the active pages viewer.
    int DocumentsCount();
    IWindowPagesViewer& PagesViewer() { return *FPagesViewer; }
    // The open documents; the window shows them and forwards its operations of the
    // same names.
    TOpenDocuments& OpenDocuments() { return *FOpenDocuments; }
    const TMojeDokumenty& MojeDokumenty() const { return FOpenDocuments->MojeDokumenty(); }
    // The zoom of the window's controls (X = Y); a change runs UpdateScale.
    QPointF Scale() const { return FScale; }
    void SetScale(QPointF Value);

    // --- Pending inputs -----------------------------------------------------------
    QString FFileNamesToLoad; // comma text of document files to open once initialised
    QString FFileNamesToLoad_Last; // the last such list opened
    QString FStringsToLoad; // exchange text to open once initialised

    // --- Virtual operations -------------------------------------------------------
    // Fills the settings object's defaults (the main window's); empty here.
    static void ParametryAplikacjiInit() { }

    virtual void mOpenClick() { }
    // The commands' state from their rules, in one pass (the timer of UpdateMenu runs it).
    virtual void MenuStateRefresh();
    // A refresh is asked for and has not run yet.
    bool MenuStateRefreshPending() const;
    // The window's commands: its menus, items, pop-up menus, buttons and keys.
    TWindowCommands& Commands() { return *FCommands; }
    virtual void UpdateWindowCaption();
    virtual void TextHook(const QString&) { }
    virtual void SetCurrentDataArea(const QString&) { }
    virtual QString GetCurrentDataArea() { return FCurrentDataArea; }
    virtual void AfterUpdateMenu() { }
    virtual void UpdatePagesViewers();
    virtual void UpdateTabControl();
    virtual void LoadDaneStale() { }
    virtual void LoadApplicationParams(interfaces::IFormularzeZUV_UserProfile* UP);
    virtual void SaveApplicationParams(interfaces::IFormularzeZUV_UserProfile* UP);
    // The profile's display options of documents (edit font, its colour and styles,
    // upper-case output, zeros shown in currency and number results, amounts without
    // decimals) into the document-data object; nothing without either.
    virtual void LoadDaneDokumentuParamsFromUserProfile(model::IVKD5DaneDokumentu* ADaneDokumentu,
                                                        interfaces::IFormularzeZUV_UserProfile* UP);
    virtual void LoadFormsFromFiles(const QString&) { }
    virtual void LoadFormsFromStrings(const QString&) { }
    virtual void UpdateAll(IMojDokument* SelectedDok = nullptr);
    // Brings open documents in line with records saved meanwhile elsewhere: a newer
    // record with the same attachments is reloaded and test-calculated; with other
    // attachments the document and its attachments close and are queued to reopen.
    virtual void SynchronizeDokumenty();
    virtual void UpdatePerrmisions() { }
    // Shows the settings dialog; true when the user confirmed. ApplyInOpenForms comes in
    // as whether the choice is offered and goes out as the user's choice.
    virtual bool OpenApplicationParams(const QString& AUserID, bool& UpdateFormListNow, uint8_t Tabs,
                                       bool& UpdateFormsParamNow, bool& UpdateFormsOfflineNow,
                                       bool& ApplyInOpenForms);

    // --- Dynamic operations -------------------------------------------------------
    virtual void PrepareFormsChooser() { }
    virtual void RSSViewerActiveChange();
    virtual void RSSControlUpdateSize();
    virtual void RSSControlCreate();
    virtual void SaveWindowParams();
    virtual void LoadWindowParams();
    virtual void OpenHelpForApp();
    virtual void ShowAbautForm() { }
    virtual bool NewForms(const QString& ADataArea, bool LoadDaneStale)
    {
        (void)ADataArea;
        (void)LoadDaneStale;
        return false;
    }
    virtual void SaveFormsToFile() { }
    virtual void OpenFormsFromFiles(const QStringList&) { }
    virtual bool OpenFormsFromFile(const QString&) { return false; }
    virtual void OpenForms() { }
    virtual void UpdateMenuImports();
    // Asks for a refresh of the commands' state within 100 ms (requests in between are one);
    // the window asks on document changes, focus changes and the viewers' editor events.
    virtual void UpdateMenu(QObject* Sender = nullptr);
    virtual void UpdateScale();
    virtual void StartUpHook() { }

    // Hooks of the parts that fill them: the pages viewers shown for the tabs, the
    // error window (refilled, with its height forced or not) and the error status
    // panel, the quick information, an import module's menu item, the forms
    // catalogue's refresh (answers its message for the quick information).
    virtual void UpdateVisiblePagesViewer();
    virtual void WypelnijOknoBledow(bool ForceHeight);
    virtual void UpdateErrorStatusPanel();
    virtual void ShowInfo(const QString& Text);
    // An entry under "Importuj ..." (tag = module position + 1): its module runs from
    // the deferred action timer.
    virtual void MenuImportOnClick(int Tag) { StartDeferredAction(da_Import, Tag - 1); }
    // Rebuilds a menu's items before it opens (the view, edit, form and help menus).
    virtual void MenuItemOnBeforePopup(QMenu* Menu);
    virtual QString UpdateFormList(interfaces::TUpdateType OffLine, interfaces::TUpdateType Internet)
    {
        (void)OffLine;
        (void)Internet;
        return QString();
    }

    // --- Open documents ------------------------------------------------------------
    int MojeDokumentyCount() const { return FOpenDocuments->Count(); }
    IMojDokument* GetMojeDokumenty(int Index) const { return FOpenDocuments->GetMojeDokumenty(Index); }
    platform::IntfPtr<IMojDokument> MojDokumentByDaneDokumentuID(const QString& ID) const
    {
        return FOpenDocuments->MojDokumentByDaneDokumentuID(ID);
    }
    platform::IntfPtr<IMojDokument> FindMojDok(const QString& EngineID) const
    {
        return FOpenDocuments->FindMojDok(EngineID);
    }
    platform::IntfPtr<IMojDokument> FindMojDok(interfaces::IFormularzeZUV_Doc* Doc) const
    {
        return FOpenDocuments->FindMojDok(Doc);
    }
    static platform::IntfPtr<IMojDokument> FindMojDok(interfaces::IFormularzeZUV_Doc* Doc, const TMojeDokumenty& List)
    {
        return TOpenDocuments::FindMojDok(Doc, List);
    }
    platform::IntfPtr<model::IVKD5DaneDokumentu> GetDaneDokumentu(interfaces::IFormularzeZUV_Doc* Doc) const
    {
        return FOpenDocuments->GetDaneDokumentu(Doc);
    }
    // The extra viewers, one per open document, and the documents each shows.
    int PagesViewerCount() const { return int(FPagesViewers.size()); }
    IWindowPagesViewer* GetPagesViewers(int Index) const { return FPagesViewers.at(size_t(Index)).Viewer.get(); }
    const TViewerDocuments& PagesViewerDocuments(int Index) const;
    // The active viewer: the first visible extra viewer (its index), else -1 for the
    // main viewer.
    int ActivePagesViewer() const;
    const TViewerDocuments& ActiveViewerDocuments() const;
    void SetActivePagesViewer(int Index);
    void SetActivePagesViewerByMojDokument(IMojDokument* Document);
    QTabBar* TabBar() const { return FTabBar; }
    // The selected tab's pop-up menu: "Zamknij" / "Zamknij wszystko" for the active
    // viewer's documents, "Zamknij wszystkie oprócz tego" for the other tabs.
    void TabcontrolPopupMenuBeforePopup();

    // The pages viewers' events (viewerevents.cpp): every viewer of the window raises
    // them to the same handlers.
    void BindViewerEvents(IWindowPagesViewer& Viewer);
    // The document pop-up menu of the viewers: "Zamknij formularz" closes the document
    // of the page it was opened over (ADokID; empty: over no page).
    void pmDokumentBeforePopup(const QString& ADokID);
    void pmCloseFormClick();

    // The calculation queue.
    void ToCalculate(IMojDokument* AMojdokument, bool ATestOnly, bool AFormatOnly)
    {
        FOpenDocuments->ToCalculate(AMojdokument, ATestOnly, AFormatOnly);
    }
    void CalculateMojeDokumenty(bool TestOnly, bool FormatOnly, bool All)
    {
        FOpenDocuments->CalculateMojeDokumenty(TestOnly, FormatOnly, All);
    }
    const TMojeDokumenty& MojeDokumentyForCalculate() const { return FOpenDocuments->MojeDokumentyForCalculate(); }

    // Captions.
    QString MakeTabCaption(const TViewerDocument* Dokument, const QString& Value) const;
    QString MakeLabelCaption(const TViewerDocument* Dokument) const;
    void UpdateTabsCaptions(model::IVKD5DaneDokumentu* ADocument);
    void UstawCurrentDataArea();
    static QString CalcDataArea(const TMojeDokumenty& AMojeDokumenty)
    {
        return TOpenDocuments::CalcDataArea(AMojeDokumenty);
    }

    // Families to close: every open document of the viewers' documents' families is
    // marked deleted; the taken documents in order.
    TMojeDokumenty SelectFormulsToDelete(const std::vector<int>& Viewers);
    void ClearDeletedMarks() { FOpenDocuments->ClearDeletedMarks(); }

    // Deferred window actions, serialised through the caption timer.
    enum TDeferredAction { da_Caption, da_Close, da_CloseOthers, da_CloseAll, da_CloseForm, da_Import };
    void StartDeferredAction(TDeferredAction Action, int Index = 0);
    QTimer TimerUpdateTabsCaption;

    // Creating documents of the catalogue's forms.
    virtual platform::IntfPtr<IMojDokument> AddNewFormul_(const TRFormSymbolAndDataID& Symbol, const QString& ADataArea,
                                                          const TNewFormulOptions& Options);
    platform::IntfPtr<IMojDokument> AddNewFormul(const TRFormSymbolAndDataID& Symbol, const QString& ADataArea,
                                                 const TNewFormulOptions& Options);
    TMojeDokumenty AddNewFormuls(const TRFormSymbolAndDataIDs& Forms, const QString& ADataArea,
                                 const TNewFormulOptions& Options);
    TMojeDokumenty AddNewFormuls(const QStringList& Symbols, const QString& ADataArea, bool StopOnError);
    TNewFormulError GetLastNewFormulError();
    QString GetLastErrorText();
    // Brings the open documents in line with a set of document data: the same set
    // reloads in place; otherwise missing ones open (and, with RemoveMissing, those
    // the set lacks are marked deleted). False, with the window as it was, when an
    // item cannot be opened.
    virtual bool LoadForms(IImportFormsDatas* FormsDatas, const QString& DataArea, bool RemoveMissing, bool Calculate,
                           bool FormatOnly, bool All, bool Silent)
    {
        return FOpenDocuments->LoadForms(FormsDatas, DataArea, RemoveMissing, Calculate, FormatOnly, All, Silent);
    }
    virtual bool LoadForms(interfaces::IDataFormReadWrite* DataFormRW, const QString& DataArea, bool RemoveMissing,
                           bool Calculate, bool FormatOnly, bool All, bool Silent)
    {
        return FOpenDocuments->LoadForms(DataFormRW, DataArea, RemoveMissing, Calculate, FormatOnly, All, Silent);
    }
    // Loads a document's text form / exchange record into an open document, all of it
    // (documentrecords.h).
    virtual void LoadFromDataString(IMojDokument* Document, const QString& Data)
    {
        TOpenDocuments::LoadFromDataString(Document, Data);
    }
    virtual void LoadFromDataRW(IMojDokument* Document, interfaces::IDataFormRW* Form)
    {
        TOpenDocuments::LoadFromDataRW(Document, Form);
    }
    // "Formularz, Formularz 2" of symbols: short titles, else titles, else the symbols.
    static QString CaptionsOfSymbols(const QStringList& Symbols);
    // Documents to open later (the deferred opening).
    TRFormSymbolAndDataIDs FDokumentyDoWczytania;
    QTimer TimerOpenSelectForms;

    // What the engine's events ask of the window.
    void RefreshDocumentTexts(bool Allways);
    // The engine's request to show every text again. The pages follow their documents'
    // notices anyway; this makes the next notice of a shown document refresh all the
    // texts of the window's documents (nothing is refreshed inside the engine's call).
    void ForceDocumentTextsRefresh() { FDocumentTextsRefreshForced = true; }
    bool DocumentTextsRefreshForced() const { return FDocumentTextsRefreshForced; }
    void CloseDocumentByID(const QString& DaneDokumentuID);
    void SaveFormulsFor(bool SaveAs, platform::TWindowHandle Owner);
    platform::IntfPtr<interfaces::IAppEvents> AppEvents() const { return FAppEvents; }

    // Hooks of the parts that fill them: downloads of modules (true when they ran),
    // the saved data of documents, undo steps, closing with the query, saving.
    virtual bool DownloadForms(const QString& Symbols, int Mode);
    virtual void LoadDaneDokumentow(const TMojeDokumenty& Documents, const TNewFormulOptions& Options)
    {
        (void)Documents;
        (void)Options;
    }
    // Undo and redo of the open documents (undoforms.cpp): a snapshot of every open
    // document as a new step (an equal one is skipped with IsSameControl); undo and
    // redo use the open field editor's own history first, else bring the window back to
    // the step's snapshot silently.
    void StoreToUndo(bool IsSameControl) { FOpenDocuments->StoreToUndo(IsSameControl); }
    void RestoreFromUndo() { RestoreFromHistory(false); }
    void RestoreFromRedo() { RestoreFromHistory(true); }
    void ClearUndoManager() { FOpenDocuments->ClearUndoManager(); }
    // "Cofnij" / "Przywróć": any failure of the restore is swallowed.
    void mUndoClick();
    void mRedoClick();
    // The menu's state: the history or the open field editor can undo / redo.
    bool CanUndoAny();
    bool CanRedoAny();
    TUndoManagerForForms& UndoManager() { return FOpenDocuments->UndoManager(); }
    // Loads a stored record into an open document (the documents' records part).
    virtual void LoadFromDataDoc(IMojDokument* Document, interfaces::IFormularzeZUV_DataDoc* Record)
    {
        TOpenDocuments::LoadFromDataDoc(Document, Record);
    }
    void SetNoStoreUndo(bool Value) { FOpenDocuments->SetNoStoreUndo(Value); }
    // Closes the marked documents (after the save query when Query); false when the
    // query refused.
    virtual bool DeleteMojeDokumenty(const TMojeDokumenty& Documents, bool Query)
    {
        return FOpenDocuments->DeleteMojeDokumenty(Documents, Query);
    }
    // Removes the stored records of open documents (the main window's; nothing here).
    virtual void DeleteDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoUsuniecia)
    {
        (void)MojeDokumentyDoUsuniecia;
    }
    virtual void SaveFormuls(bool SaveAs) { (void)SaveAs; }
    // Clears the documents' data, applies the profile's display options again and
    // calculates them.
    void ClearData(const TMojeDokumenty& AMojeDokumenty);
    // "Tylko zmień nazwę" (the main window's).
    virtual void RenameForms() { }

    // --- Clipboard copy and paste (clipboardexchange.cpp) -------------------------
    // Writes one document's sections into Ini (extended with the fields' items; with
    // UseTabCaption the caption of the extra viewer's tab that shows it).
    virtual void GetDataToIni(IMojDokument* MojDok, TExchangeIni& Ini, bool Ext, bool UseTabCaption);
    // "Kopiuj dane do schowka": the active viewer's documents as exchange text.
    void mClipBrdCopyClick();
    // "Wklej dane".
    void mClipBrdPasteClick();
    // The paste: the import dialog (shown when OpenForm, else its OK handler only),
    // the target (an open document or a new one), the mapped lines written into the
    // target's visible, editable fields. FormsIDs: the target's ID and CR LF.
    virtual bool ClipBrdPasteOpen(bool OpenForm, bool& IsAddForm, bool& IsDatachange, bool CopyEDeklaracje,
                                  QString& FormsIDs);
    // The next paste reads Text instead of the clipboard (once).
    void SetTextToImportAsClip(const QString& Text) { FTextToImportAsClip = Text; }
    // Pastes an exchange text (a file's); true when the paste's dialog ended with OK.
    virtual bool ImportFromClip(const QString& TextAsClipFormat, bool OpenForm, bool CopyEDekalracje,
                                QString& FormsIDs);
    bool ISImportClipboardFormOK() const { return FISImportClipboardFormOK; }
    // The exchange text of every open document (extended, with tab captions).
    QString OpenDocumentsExchangeText();

    // --- Saving -------------------------------------------------------------------
    // The documents of the active viewer (with All, of every viewer), one entry per
    // document identifier.
    TMojeDokumenty GetMojeDokumentyToSave(bool All);
    // Which of the documents to save (the list becomes the user's choice); true in the
    // base window.
    virtual bool SaveQueryForm(TMojeDokumenty& MojeDokumentyDoZapisu, TSaveQueryFormMode Mode)
    {
        (void)MojeDokumentyDoZapisu;
        (void)Mode;
        return true;
    }
    // Saves the documents; true when every one was posted (nothing to do here).
    virtual bool SaveDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoZapisu, bool UseDocDates, bool ToFile)
    {
        (void)MojeDokumentyDoZapisu;
        (void)UseDocDates;
        (void)ToFile;
        return true;
    }
    // The save query window, over the engine's save request's owner when one asked.
    virtual TSaveQueryForm* SaveQueryHook();
    void SetOnSaveBefore(TLoadSaveEvent Value) { FOpenDocuments->SetOnSaveBefore(std::move(Value)); }
    // Stops the field editor of every viewer; false (with the quick information) when
    // one refuses.
    bool StopEditors();
    // The quick information: stays until hidden when ATimeLen is -1.
    virtual void ShowFastInfo(const QString& Text, bool Ok, int ATimeLen);
    virtual void HideFastInfo();

    // --- The error panel and the quick-information panel (errorpanel.cpp) ----------
    TErrorPanel& ErrorPanel() { return *FErrorPanel; }
    // Opens or closes the error window (the count button pressed or released).
    void OpenErrorBox(bool AVisible);
    // Fades the quick information out (Allways), or after its OK button (Isbtn).
    void HideFastInfoPanel(bool Allways, bool Isbtn);
    // With no document left: the error window closes and "Wykrywaj wszystkie" goes off.
    void ReleaseErrorBox();

    // The news panel, when one is made (NewsPanelFactoryService).
    IWindowNewsPanel* NewsPanel() const { return FRSSViewer.get(); }
    // The address of the maker's news feed.
    static QString NewsFeedAddress();
    // The forum's page with "art" set to the application symbol; empty while no forum
    // address is configured.
    static QString ProgramForumAddress();
    void mForumClick();

    // --- Menus, keys and zoom (windowmenus.cpp) ----------------------------------
    // The window's keys before the focused control's (Ctrl+digit pages, zoom, tabs);
    // true when the key was taken.
    bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    // The active pages viewer (the first visible extra viewer, else the main one).
    IWindowPagesViewer& ActiveViewer();

    // --- Dictionaries (windowdictionaries.cpp) -----------------------------------
    // The window's dictionaries table: fetched on first use (no user, no data area) and
    // kept; none when the database gives none.
    interfaces::IFormularzeZUV_DictionaryFile* DictFile();
    // "Edycja słowników" for the field being edited in the active viewer (nothing
    // without one or without its open document); the field editor then reads its
    // dictionaries again.
    void PagesViewerDictionaryEdit();
    // Page zoom: in (x 1.2 up to 5.0), out (/ 1.2 down to 0.01), fit (1.0).
    enum TLoupe { lp_Dec, lp_Fit, lp_Inc };
    void bLoupeClick(TLoupe Button);
    // The zoom of the window's controls, 1.0 to 1.5 in steps of 0.1.
    void sbSizeIncClick();
    void sbSizeDecClick();
    // Page columns (0: forms in a row, 1 to 6) and the two fit choices.
    void mColClick(int Tag);
    void bRealignTypeClick(bool Proportional, bool VertFit);
    // Scrolls the active viewer to the page at that index / selects a tab.
    void PagesListItemOnClick(int Tag);
    void TabsListItemOnClick(int Tag);
    // The page list pop-up of the status bar ("GotoPagePopupMenu": the same items as
    // "Strony") under ScreenPosition.
    void bGotoPageClick(QPoint ScreenPosition);
    // Fills a menu with one item per page of the active viewer (Ctrl+1 ... Ctrl+0 on
    // the first ten).
    void FillPagesMenu(QMenu* Menu);

    // --- Pop-up tool bars (windowtoolbars.cpp) -----------------------------------
    // The layout tool bar opens under its button, or closes when open.
    void bRealignMenuClick();
    // The navigation tool bar ("Szukaj / Idź do ...", Ctrl+F, Ctrl+0): a fresh tree of
    // the active viewer; closes when open or without documents.
    void bGotoClick();
    // "Idź": goes to the selected item's field, page or form and closes the tool bar.
    void bGotoTreeViewToobarClick();
    void CloseTreeViewToolBar();
    void CloseToolBars();
    // The shared auto-close timer's tick (the mouse from the UI services).
    void ToolBarTimerTimer();
    QTimer& ToolBarTimer() { return FToolBarTimer; }

    // --- Document items of the form, edit and help menus, the window zoom buttons
    // and the test-version panel (documentmenus.cpp) -------------------------------
    // "Zamknij ..." (Alt+F3): the active viewer's documents with their families, after
    // the field editors stopped.
    void mCloseFormClick();
    // "Usuń dane i ustawienia": every document of the active viewer / the document under
    // the document pop-up menu (an open field editor must stop first).
    void mClearDataAndParamsClick();
    void pmClearDataAndSettingsClick();
    // "Notatka do formularza": the note of the only document (Tag -1) or of the shown
    // document at that index; the pop-up's: of the document under the menu.
    void mNoteForFormClick(int Tag);
    void pmNoteClick();
    // The active viewer lets its fields be edited (editing on, not read-only) / some
    // document it shows has a note.
    bool ActiveViewerEditable();
    bool ActiveViewerHasNote();

    // The settings-dialog flow of the menu item "Właściwości programu".
    void OpenAppParams(uint8_t Tabs);
    // The new options of the profile reach the open documents of the window's viewers;
    // true when a document changed.
    bool ApplyParamsToOpenDocuments();

    // --- Printing (printing.cpp) -------------------------------------------------
    // Prints the active viewer's documents through the print manager's print window
    // (to the printer, to PDF or by e-mail, as the print type says): one form set, or
    // with SeparateForms and no SelID one print window per document, grouped by form.
    // SelID names the document the print window preselects. ErrorDetection first asks
    // whether to print with errors present. True when the (last) print window was not
    // cancelled; false when nothing was printed. A failing call of the print manager
    // raises.
    bool Print(const QString& SelID, bool ErrorDetection, bool Silent, bool SeparateForms);
    void SetPrintType(TPrintType Value);
    TPrintType PrintType() const { return FPrintType; }
    // The print commands; a failure shows as an error box. bPrintClick prints with the
    // current type; PrintTypeClick sets the type first (the menu items and the print
    // tool bar); pmPrintTypeClick prints the document under the document pop-up.
    void bPrintClick();
    void PrintTypeClick(TPrintType Type);
    void pmPrintTypeClick(TPrintType Type);
    // The print tool bar opens under its arrow button, or closes when open.
    void bPrintMenuClick();
    void ClosePrintToolBar();
    // "Otwórz e-Sendę": the sending program, or the offer to install it.
    void pmOpenEPPClick();
    // The sending commands: without behaviour in this window; a subclass may give
    // them one.
    virtual void bSendClick() { }
    virtual void bSendMenuClick() { }
    virtual void m_DodajDoKolejkiDoWysylaniaClick() { }
    virtual void m_WyslijZKolejkiDoWysylaniaClick() { }
    virtual void m_UsunKolejkeDowysylaniaClick() { }
    virtual void pmSendEDeklaracje_SendWithWizardClick() { }
    virtual void pmSendEDeklaracje_OnlySignClick() { }
    virtual void pmSendEDeklaracje_WizardAllOpenClick() { }
    virtual void mLoginClick() { }
    virtual void SendToEDeklaracje(bool OpenWizard, bool ErrorDetection, bool UsePack)
    {
        (void)OpenWizard;
        (void)ErrorDetection;
        (void)UsePack;
    }

    // The main window's start-up timer (1 ms, one shot): the first initialisation
    // and the command line.
    QTimer TimerStart;

protected:
    // The documents closing takes, and the question whether they may go (later
    // parts: the save query); true lets the window close.
    TMojeDokumenty GetMojeDokumentyToDelete() const { return FOpenDocuments->GetMojeDokumentyToDelete(); }
    virtual bool RemoveDokumentyQuery(const TMojeDokumenty& ToDelete);
    // The owner of the engine's save request while it runs (0: the window).
    platform::TWindowHandle FSaveQueryOwner = 0;
    // The settings dialog on its database page only (the settings dialog's part).
    virtual void ShowDatabaseParamsForm();
    // Runs TimerStart's work: the initialisation, whose start-up hook and pending
    // inputs wait for the window's first frame when it shows the window; then
    // TimerStartDone.
    void TimerStartTimer();
    // After TimerStart's initialisation has ended (the window may have refused it);
    // the main window opens the command line's file.
    virtual void TimerStartDone() { }
    // The file flows run with the menu bar, the error panel's row and the test panel off.
    void RunFileFlow(const std::function<void()>& Flow);
    // Closing may be refused (FormCloseQuery).
    virtual bool FormCloseQuery();

    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

    // The window as its form designs it.
    QMenu* mFormularz = nullptr;
    QMenu* mEdit = nullptr;
    QMenu* mView = nullptr;
    QMenu* mHelp = nullptr;
    QMenu* mImport = nullptr;
    QMenu* mDEBUG = nullptr;
    QWidget* FMLayout = nullptr;
    QWidget* TopLayout = nullptr;
    QWidget* ErrorScrollBox = nullptr;
    QWidget* TabControl = nullptr;
    // Closes the active tab's documents, as the tab menu's "Zamknij".
    QToolButton* bCloseTab = nullptr;
    QPushButton* bNew = nullptr;
    QPushButton* bOpen = nullptr;
    QPushButton* bFromFile = nullptr;
    QPushButton* bForum = nullptr;

    // --- Fields -------------------------------------------------------------------
    bool FStayPrinted = false;
    TPrintType FPrintType = pt_ToPrinter;
    QString FLastErrorText;
    TNewFormulError FLastError = nfe_ok;
    // The detailed error checks of the active viewer ("Wykrywaj wszystkie").
    bool FCheckingDetailed = false;
    QString FCurrentDataArea;
    TCloseAction FCloseAction = TCloseAction::caFree;
    QString FTextToImportAsClip;
    bool FUseDBFendo = true;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> FUserProfile;
    platform::IntfPtr<interfaces::IFormularzeZUV_AppProfile> FAppProfile;
    bool FLockUpdateAll = false;
    QString FOrgCaption;
    bool FFormInitialized = false;
    bool FTimerStartFormInitializeShow = true;
    // TimerStartTimer's initialisation is running: a shown window ends it after its
    // first frame.
    bool FStartUpAfterFirstFrame = false;
    bool bNewVisible = true;
    bool bOpenVisible = true;
    bool bFromFileVisible = true;
    bool bforumVisible = true;
    bool FTrwaSendToEDeklaracje = false;
    bool FNieSynchronizujDanychDokumentow = false;
    bool FISImportClipboardFormOK = false;
    bool FOpenParam = false;
    QPointF FScale{1.0, 1.0};
    std::unique_ptr<QTimer> FTimerMenu;
    platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> FDictFile;
    platform::IntfPtr<interfaces::IAppEvents> FAppEvents;
    std::unique_ptr<IWindowPagesViewer> FPagesViewer;
    TViewerDocuments FPagesViewerDocuments;
    struct TExtraViewer
    {
        std::unique_ptr<IWindowPagesViewer> Viewer;
        TViewerDocuments Documents;
    };
    std::vector<TExtraViewer> FPagesViewers;
    QTabBar* FTabBar = nullptr;
    QMenu* FTabPopupMenu = nullptr;
    QMenu* pmDokument = nullptr;
    QAction* pmCloseForm = nullptr;
    QString FPopupDokID;
    QAction* TabControlPopupMenuRemove = nullptr;
    QAction* pmCloseAllOthers = nullptr;
    QVBoxLayout* FPagesViewerLayout = nullptr;
    std::vector<TMainTabItem> FTabItems;
    platform::IntfPtr<model::IVKD5DaneDokumentu> FDocumentUpdateCaption;
    bool FDocumentUpdateCaptionAll = false;
    TDeferredAction FTimerUpdateTabsCaption_Sender = da_Caption;
    int FTimerUpdateTabsCaption_Index = 0;
    QString FFastInfo;
    std::unique_ptr<IWindowNewsPanel> FRSSViewer;
    std::unique_ptr<TErrorPanel> FErrorPanel;

    // The caption timer's tick and the deferred opening's.
    void TimerUpdateTabsCaptionTimer();
    void TimerOpenSelectFormsTimer();
    // A notice of a shown engine document: the error panel, the captions and the menu
    // follow it (the pages follow it themselves).
    void DocumentNotice(const interfaces::TDocumentChange& Change);
    bool FDocumentTextsRefreshForced = false;
    std::unique_ptr<TDocumentsWatch> FDocumentsWatch;
    // Removes the given entries from the open documents.
    void RemoveMojeDokumenty(const TMojeDokumenty& Documents) { FOpenDocuments->RemoveMojeDokumenty(Documents); }
    void ApplyViewerDocuments();
    // The open documents' hooks.
    platform::IntfPtr<IMojDokument> OpenDocumentsNewDocument(const QString& FormSymbol, const QString& DataArea,
                                                             bool Silent) override;
    void OpenDocumentsChanged(IMojDokument* Selected) override { UpdateAll(Selected); }
    void OpenDocumentsTextsChanged() override { RefreshDocumentTexts(false); }
    void OpenDocumentsUndoChanged() override;
    void OpenDocumentsBeforeCalculate() override { LoadDaneStale(); }
    bool OpenDocumentsDetailedErrors() override { return FCheckingDetailed; }
    bool OpenDocumentsCloseQuery(const TMojeDokumenty& ToDelete) override { return RemoveDokumentyQuery(ToDelete); }
    void OpenDocumentsNothingToClose() override { ReleaseErrorBox(); }
    void OpenDocumentsSaved() override;
    void OpenDocumentsErrorsChanged() override { WypelnijOknoBledow(false); }
    void OpenDocumentsInfo(const QString& Text) override { ShowFastInfo(Text, false, -1); }
    QString OpenDocumentsCurrentDataArea() override { return GetCurrentDataArea(); }
    // Whether a form's module is in use by an open document of any window.
    static bool FormIsOpen(const QString& Symbol);

private:
    friend class TErrorPanel;
    void RestoreFromHistory(bool Redo);
    void BuildForm();
    void UpdateCaptionsOf(model::IVKD5DaneDokumentu* Document);
    void TabControlChange();
    void FormActivate();
    void UpdateTopLayoutHeight();
    // The database check of the first initialisation; false when the window closes.
    bool CheckDatabase(bool AShow);
    bool FDestroying = false;
    // The command table (windowcommandtable.cpp) and what is made of it.
    std::vector<TWindowCommand> CommandTable();
    TWindowCommands* FCommands = nullptr;
    QMetaObject::Connection FMenuFocusConnection;
    // "Pomoc": the field's own help, the forms' help list or the manual.
    void mHelpAppClick();
    // The window keys of the commands, taken before the focused control (windowmenus.cpp).
    void InstallWindowKeys();
    bool FilterWindowKey(QObject* Watched, QEvent* Event);
    QMenu* mPagesList = nullptr;
    QMenu* mTabsList = nullptr;
    QMenu* mEditField = nullptr;
    QMenu* FGotoPagePopupMenu = nullptr;
    QMenu* GotoPagePopupMenu();
    std::unique_ptr<QObject> FKeyFilter;
    void BuildToolBars();
    void OpenPopupToolBar(QWidget* ToolBar, QWidget* Button);
    void ClosePopupToolBar(QWidget* ToolBar);
    void RefillNavigationTree(bool Rebuild);
    bool NavigationSearchKey(QKeyEvent* Event);
    QWidget* ViewToolButtons = nullptr;
    QToolButton* bLoupeDec = nullptr;
    QToolButton* bScaleType = nullptr;
    QToolButton* bLoupeInc = nullptr;
    QToolButton* bRealignMenu = nullptr;
    QToolButton* bGoto = nullptr;
    QToolButton* bGotoPage = nullptr;
    // The print controls (printing.cpp): the tool button with its arrow, the print
    // tool bar.
    void BuildPrintControls();
    // The shortcut Ctrl+P and bPrint's text follow the print type.
    void UpdatePrintTypeMarks();
    // The error gate of printing: false when the user went back to the errors.
    bool PrintErrorsAccepted();
    QToolButton* bPrint = nullptr;
    QToolButton* bPrintMenu = nullptr;
    QFrame* PrintToolBar = nullptr;
    QAction* mPrint = nullptr;
    QAction* mPDF = nullptr;
    QAction* mPDFVIAreEmail = nullptr;
    bool SzybkoZamknijPrintToolBar = false;
    QFrame* RealignToolBar = nullptr;
    QFrame* TreeViewToolBar = nullptr;
    std::vector<QToolButton*> bPageColumn; // by tag: 0 ("---") to 6
    QCheckBox* cRealignProportional = nullptr;
    QCheckBox* cRealignVertFit = nullptr;
    QLineEdit* eTreeViewSearch = nullptr;
    QTreeWidget* TreeView = nullptr;
    QTimer FToolBarTimer;
    // The application-wide focus watch of the navigation tool bar: dropped first when
    // the window goes, since its children lose the focus while they are deleted.
    QMetaObject::Connection FFocusChangedConnection;
    QTimer FindTreeViewToolBarTimer;
    QTimer FTimer1;
    bool SzybkoZamknijRealignToolbar = false;
    bool SzybkoZamknijTreeViewToolbar = false;
    bool FClosingTreeViewToolBar = false;
    QPointer<QWidget> FFocusBeforeTreeViewOpen;
    int FFocusBeforeTreeViewOpenSelStart = 0;
    int FFocusBeforeTreeViewOpenSelLength = 0;
    std::unique_ptr<QObject> FSearchKeyFilter;
    std::unique_ptr<QObject> FTreeKeyFilter;
    // The tree's Page Up / Page Down: by the rows that fit (documentmenus.cpp).
    bool NavigationTreeKey(QKeyEvent* Event);
    // documentmenus.cpp
    void BuildDocumentMenus();
    void FillNoteForFormMenu();
    void FillHelpForFormMenu();
    QAction* mNoteForForm = nullptr;
    QMenu* FNoteForFormMenu = nullptr;
    QAction* mHelpForForm = nullptr;
    QMenu* FHelpForFormMenu = nullptr;
    // The help page of the active viewer's only document, when its form has help.
    void mHelpForFormClick();
    QWidget* SizeLayout = nullptr;

protected:
    // Shown by no command of this program; its buttons work all the same.
    QFrame* TestInfoPanel = nullptr;
};

// The text of "Zamknij ..." for the documents a viewer shows, counted as closing
// units: a document without parent and children is a single form; one with children
// heads a set (a child alone is no unit, its set closes through its head). Enabled when
// there is a unit.
struct TCloseFormCaption
{
    QString Text;
    bool Enabled = false;
};
TCloseFormCaption CloseFormCaption(const TViewerDocuments& Documents);

// The clipboard holds document data: its text, trimmed, begins with "[ID=". Answered
// from a cache that the clipboard's change notice clears.
bool IsClipboardDocumentData();

// The installation identifier: the application symbol, "%2B", the application
// profile's identifier, "%2B" and the user profile's.
QString MakeUniqueID(interfaces::IFormularzeZUV_AppProfile* AppProfile,
                     interfaces::IFormularzeZUV_UserProfile* UserProfile);

} // namespace app
