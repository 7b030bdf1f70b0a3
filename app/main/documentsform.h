#pragma once

#include "interfaces/dbmanager.h"
#include "interfaces/formsmanager.h"
#include "interfaces/userprofile.h"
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
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace model {
class IVKD5DaneDokumentu;
}

namespace app {

class IWindowNewsPanel;
class IWindowPagesViewer;
class TDocumentsForm;

// What closing a window does.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
// The print target of a window's printing.
enum TPrintType { pt_ToPrinter, pt_ToPDF, pt_ToPDFViaEmail, pt_ToFileViaEmail };

// One open document of a window, as far as the window's life cycle needs it: the
// mark that it is to be closed.
class TMojDokument
{
public:
    bool Deleted = false;
};
using TMojeDokumenty = std::vector<TMojDokument*>;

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

// The document window: a QMainWindow with the menu, the start buttons on the empty
// page area, one pages viewer (IWindowPagesViewer) and the life cycle of the program's
// windows: creation, the deferred first initialisation over the document database
// and the user profile, placement, the options of the page editor, activation,
// closing and destruction. What later parts of the program do (documents, saving,
// printing, choosers, the news panel) are the virtual operations and dynamic hooks
// below, empty here.
class TDocumentsForm : public QMainWindow
{
    Q_OBJECT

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
    const TMojeDokumenty& MojeDokumenty() const { return FMojeDokumenty; }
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
    virtual void MenuStateRefresh() { }
    virtual void UpdateWindowCaption();
    virtual void TextHook(const QString&) { }
    virtual void SetCurrentDataArea(const QString&) { }
    virtual QString GetCurrentDataArea() { return FCurrentDataArea; }
    virtual void AfterUpdateMenu() { }
    virtual void UpdatePagesViewers() { }
    virtual void UpdateTabControl() { }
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
    virtual void UpdateAll() { }
    virtual void SynchronizeDokumenty() { }
    virtual void UpdatePerrmisions() { }
    // Shows the settings dialog; true when the user confirmed.
    virtual bool OpenApplicationParams(const QString& AUserID, bool& UpdateFormListNow, uint8_t Tabs,
                                       bool& UpdateFormsParamNow, bool& UpdateFormsOfflineNow);

    // --- Dynamic operations -------------------------------------------------------
    virtual void PrepareFormsChooser() { }
    virtual void RSSViewerActiveChange();
    virtual void RSSControlUpdateSize();
    virtual void RSSControlCreate();
    virtual void SaveWindowParams();
    virtual void LoadWindowParams();
    virtual void OpenHelpForApp();
    virtual void ShowAbautForm() { }
    virtual bool NewForms() { return false; }
    virtual void SaveFormsToFile() { }
    virtual void OpenFormsFromFiles(const QStringList&) { }
    virtual bool OpenFormsFromFile(const QString&) { return false; }
    virtual void OpenForms() { }
    virtual void UpdateMenuImports();
    virtual void UpdateMenu(QObject* Sender = nullptr);
    virtual void UpdateScale();
    virtual void StartUpHook() { }

    // Hooks of the parts that fill them: the pages viewers shown for the tabs, the
    // error window (refilled, with its height forced or not) and the error status
    // panel, the quick information, an import module's menu item, the forms
    // catalogue's refresh (answers its message for the quick information).
    virtual void UpdateVisiblePagesViewer() { }
    virtual void WypelnijOknoBledow(bool ForceHeight) { (void)ForceHeight; }
    virtual void UpdateErrorStatusPanel() { }
    virtual void ShowInfo(const QString& Text);
    virtual void MenuImportOnClick(int Tag) { (void)Tag; }
    // Rebuilds a menu's items before it opens (the view, edit, form and help menus).
    virtual void MenuItemOnBeforePopup(QMenu* Menu) { (void)Menu; }
    virtual QString UpdateFormList(interfaces::TUpdateType OffLine, interfaces::TUpdateType Internet)
    {
        (void)OffLine;
        (void)Internet;
        return QString();
    }

    // The news panel, when one is made (NewsPanelFactoryService).
    IWindowNewsPanel* NewsPanel() const { return FRSSViewer.get(); }
    // The address of the maker's news feed.
    static QString NewsFeedAddress();

    // The settings-dialog flow of the menu item "Właściwości programu".
    void OpenAppParams(uint8_t Tabs);

    // The main window's start-up timer (1 ms, one shot): the first initialisation
    // and the command line.
    QTimer TimerStart;

protected:
    // The documents closing takes, and the question whether they may go (later
    // parts: the save query); true lets the window close.
    virtual TMojeDokumenty GetMojeDokumentyToDelete();
    virtual bool RemoveDokumentyQuery(const TMojeDokumenty& ToDelete);
    // The settings dialog on its database page only (the settings dialog's part).
    virtual void ShowDatabaseParamsForm() { }
    // Runs TimerStart's work; the main window adds the command line.
    virtual void TimerStartTimer();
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
    QAction* mNewForms = nullptr;
    QAction* mNewWindow = nullptr;
    QAction* mOpen = nullptr;
    QAction* mOpenFromFile = nullptr;
    QAction* mSaveToFile = nullptr;
    QAction* mAppPArams = nullptr;
    QAction* mClipBrdCopy = nullptr;
    QAction* mClipBrdPaste = nullptr;
    QAction* pmRename = nullptr;
    QAction* pmCloseAll = nullptr;
    QAction* pmCloseAll0 = nullptr;
    QAction* MenuImports_ = nullptr;
    QAction* MenuItem23 = nullptr;
    QWidget* FMLayout = nullptr;
    QWidget* TopLayout = nullptr;
    QWidget* ErrorScrollBox = nullptr;
    QWidget* TabControl = nullptr;
    QPushButton* bNew = nullptr;
    QPushButton* bOpen = nullptr;
    QPushButton* bFromFile = nullptr;
    QPushButton* bForum = nullptr;

    // --- Fields -------------------------------------------------------------------
    bool FStayPrinted = false;
    TPrintType FPrintType = pt_ToPrinter;
    QString FLastErrorText;
    bool FNoStoreUndo = false;
    bool FCalculateLock = false;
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
    TMojeDokumenty FMojeDokumenty;
    bool FMojeDokumentyCreated = false;
    std::unique_ptr<IWindowPagesViewer> FPagesViewer;
    std::unique_ptr<IWindowNewsPanel> FRSSViewer;

private:
    void BuildForm();
    void FormActivate();
    void UpdateTopLayoutHeight();
    // The database check of the first initialisation; false when the window closes.
    bool CheckDatabase(bool AShow);
    bool FDestroying = false;
    bool FMenuPopupsHooked = false;
};

// The installation identifier: the application symbol, "%2B", the application
// profile's identifier, "%2B" and the user profile's.
QString MakeUniqueID(interfaces::IFormularzeZUV_AppProfile* AppProfile,
                     interfaces::IFormularzeZUV_UserProfile* UserProfile);

} // namespace app
