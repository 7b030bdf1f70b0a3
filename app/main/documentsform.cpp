/*
 * Builds a program window for filling in forms, starts it up, keeps its menus, title and panels
 * current, and closes it. The constructor assembles the widgets and enters the window in a list
 * shared by the windows; FormInitialize then checks the database, loads options and placement and
 * opens the pending files and texts. Start-up can be split over several turns of the event loop: a
 * timer begins it, and its last steps may wait until the first frame is painted. Document changes
 * come in through DocumentNotice, while menu refreshes are gathered by a short timer. Closing ends
 * field editing before it asks about the documents, and the destructor writes the options and
 * placement back. InitializeDocumentsFormUnit has to run before the first window is made, because
 * it replaces the list.
 */
#include "app/main/documentsform.h"

#include "app/dialogs/applicationparamsform.h"
#include "app/dialogs/helpforms.h"
#include "app/main/applog.h"
#include "app/main/documentwatch.h"
#include "app/main/editoroptions.h"
#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/newspanel.h"
#include "app/main/pagesviewer.h"
#include "app/main/placement.h"
#include "app/main/windowcommands.h"
#include "app/news/appupdate.h"
#include "core/ui/linkcommands.h"
#include "core/ui/shellutils.h"
#include "editor/classes/editorroutines.h"
#include "editor/classes/htmlpages.h"
#include "editor/controls/menubar.h"
#include "interfaces/dbmanagerservice.h"
#include "model/newer/documentdata.h"
#include "model/newer/registry.h"
#include "platform/os/library.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "store/plugins/pluginregistry.h"
#include "store/settings/parametryaplikacji.h"
#include "store/update/serveranswers.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// State shared by the windows of the program. Forms is null before it is first needed and again
// after FinalizeDocumentsFormUnit, so code that must not bring it back tests it directly instead
// of calling DocumentsForms().
struct TUnitState
{
    std::unique_ptr<TDocumentsFormsList> Forms;
    TDocumentsFormClass FormClass;
    // A QPointer turns null by itself when the window is deleted, so ActiveDocumentsForm() cannot
    // hand out a dangling pointer.
    QPointer<TDocumentsForm> Active;
    QString NewsFeedCache;
};

// The function-local static is built on the first call, so the state does not depend on the order
// in which other static objects are initialised.
TUnitState& Unit()
{
    static TUnitState state;
    return state;
}

// Runs its work once, on the turn of the loop after the window's first frame was
// painted (the frame is on the screen by then), or after a while when no frame comes
// (a window started minimised). Freed with the window.
class TAfterFirstFrame final : public QObject
{
public:
    // The window becomes the parent and so the owner; a caller creates the object with new and
    // keeps no pointer to it.
    TAfterFirstFrame(QWidget* Window, std::function<void()> Work) : QObject(Window), FWork(std::move(Work))
    {
        Window->installEventFilter(this);
        // Long enough for any first frame, short enough to go unnoticed without one.
        constexpr int kNoFrameMs = 500;
        // The second route to Run. Having this object as its context, the timer does not fire once
        // the object is gone, and whichever route comes first takes the work.
        QTimer::singleShot(kNoFrameMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // An event filter sees the paint before the window handles it, so the work is put off by a
        // zero timer until this frame is done. Several paints may queue several timers; Run
        // answers only the first.
        if (Event->type() == QEvent::Paint && Watched == parent())
            QTimer::singleShot(0, this, [this] { Run(); });
        // The event is passed on, otherwise the window would not paint its frame.
        return false;
    }

private:
    // Both the paint route and the 500 ms route end here. An empty FWork means that the work has
    // already been taken.
    void Run()
    {
        if (!FWork)
            return;
        parent()->removeEventFilter(this);
        // The work is moved to a local before it is called: it may run an event loop of its own,
        // in which the other timer fires or the deferred deletion takes place. FWork is then
        // emptied explicitly, since a moved-from std::function has no guaranteed state.
        const std::function<void()> work = std::move(FWork);
        FWork = nullptr;
        deleteLater();
        work();
    }
    std::function<void()> FWork;
};

const QString kCaution = QStringLiteral("UWAGA!");
// The longest list of document names a window's title shows.
constexpr int kWindowCaptionDocumentsMax = 80;

QString DatabaseProblemText(const QString& What)
{
    return QStringLiteral("Wystąpił problem z otwarciem bazy danych: \n\n%1\n\n"
                          "Zostanie otwarte okno parametrów bazy danych.\nProszę ustawić właściwe parametry")
        .arg(What);
}

// The program's own exceptions carry their text as a QString message, which is taken as it is; the
// text of others is read as UTF-8.
QString ExceptionText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const platform::Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

void BringWindowToFront(QWidget* Window)
{
    Window->show();
    platform::UIServices().BringToFront(platform::RegisterNativeWindow(Window));
}

// The file flows ("Z pliku", "Eksport do pliku", "Otwórz z pliku") run with the
// window's menu bar, the error panel's row and the test-version panel taken out of use,
// as the choosers do, so that nothing of the window starts again between their dialogs;
// the status bar stays live for the wait notices. The previous state comes back on every
// way out.
class TFileFlowInputLock
{
public:
    // Null entries are skipped, so a caller can list a panel that the window may not have.
    explicit TFileFlowInputLock(std::initializer_list<QWidget*> Widgets)
    {
        for (QWidget* widget : Widgets)
            if (widget) {
                // The earlier state is noted before the widget is disabled. With two nested locks
                // the inner one notes false and restores false, so the widget comes back only when
                // the outer one ends.
                FWidgets.push_back({widget, widget->isEnabled()});
                widget->setEnabled(false);
            }
    }
    ~TFileFlowInputLock()
    {
        // The entries are QPointers: a widget deleted while the flow ran reads as null here and is
        // passed over.
        for (const auto& [widget, was] : FWidgets)
            if (widget)
                widget->setEnabled(was);
    }
    // A copy would restore the widgets a second time, possibly while the first lock is still meant
    // to hold them.
    TFileFlowInputLock(const TFileFlowInputLock&) = delete;
    TFileFlowInputLock& operator=(const TFileFlowInputLock&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> FWidgets;
};

} // namespace

// --- The window list --------------------------------------------------------------------

void TDocumentsFormsList::Add(TDocumentsForm* Form)
{
    // The list may be changed on the main thread only. New windows go to the end, which is how
    // GetDocumentsForm finds the newest one.
    platform::CheckMainThread(Q_FUNC_INFO);
    FList.push_back(Form);
}

void TDocumentsFormsList::Remove(TDocumentsForm* Form)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // A window that is not in the list is ignored, so removal may be asked for after the list was
    // replaced.
    const auto at = std::find(FList.begin(), FList.end(), Form);
    if (at != FList.end())
        FList.erase(at);
}

// Creates the list on demand, so a window can be registered even when InitializeDocumentsFormUnit
// has not run.
TDocumentsFormsList& DocumentsForms()
{
    TUnitState& unit = Unit();
    if (!unit.Forms)
        unit.Forms = std::make_unique<TDocumentsFormsList>();
    return *unit.Forms;
}

TDocumentsFormClass& DocumentsFormClass()
{
    return Unit().FormClass;
}

// Null until a window has been activated, and again once that window is destroyed.
TDocumentsForm* ActiveDocumentsForm()
{
    return Unit().Active.data();
}

QString& NewsFeedCache()
{
    return Unit().NewsFeedCache;
}

void InitializeDocumentsFormUnit()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // A new list replaces the old one together with its entries. A window constructed before this
    // call would no longer be found through the list.
    Unit().Forms = std::make_unique<TDocumentsFormsList>();
    // A notice's "hide" link removes the application notice it names.
    core::RegisterCmdHandler(
        [](const QString& Params, QObject*) {
            // The notice is removed from the settings first, so that the error windows refreshed
            // next are filled without it.
            if (store::TParametryAplikacji* settings = store::ApplicationSettings())
                settings->RemoveAppError(Params);
            UpdateErrorWindowsOfAllForms(true);
            return true;
        },
        QStringLiteral("HideInfo"));
    // The help windows open where the last one stood.
    InstallFormHTML();
}

void FinalizeDocumentsFormUnit()
{
    UninstallFormHTML();
    TUnitState& unit = Unit();
    // Windows destroyed after this point find no list and skip their own removal.
    unit.Forms.reset();
    unit.FormClass = nullptr;
    unit.Active = nullptr;
    unit.NewsFeedCache.clear();
}

// Returns the newest window, or makes one when there is none. The new window is initialised at
// once, without the start timer and without being shown; its constructor has already entered it in
// the list.
TDocumentsForm* GetDocumentsForm()
{
    TDocumentsFormsList& forms = DocumentsForms();
    if (forms.Count() > 0)
        return forms.GetItems(forms.Count() - 1);
    // A failure to load the defaults is logged and the window is still made.
    platform::LogNeverThrow(lcApp(), "the data-stream defaults", [] { model::LoadDataStreamDefaults(); });
    const TDocumentsFormClass& make = DocumentsFormClass();
    TDocumentsForm* form = make ? make() : new TDocumentsForm;
    form->FormInitialize(false, false, true);
    return form;
}

// Joins application symbol, application identifier and user identifier with the percent-encoded
// plus sign. Symbol "A", identifier "1" and user "7" give "A%2B1%2B7"; without an application
// profile the result is "%2B%2B7", so both separators stay and the user part keeps its place.
QString MakeUniqueID(interfaces::IFormularzeZUV_AppProfile* AppProfile,
                     interfaces::IFormularzeZUV_UserProfile* UserProfile)
{
    const QString separator = QStringLiteral("%2B");
    return (AppProfile ? AppProfile->AppSymbol() + separator + AppProfile->UniqueID() : separator) + separator
        + (UserProfile ? UserProfile->UniqueID() : QString());
}

// --- Creation -------------------------------------------------------------------------------

TDocumentsForm::TDocumentsForm(QWidget* Parent, const QString& Name)
    : QMainWindow(Parent), FOpenDocuments(std::make_unique<TOpenDocuments>(static_cast<TOpenDocumentsHost*>(this)))
{
    // The object name is also the key under which LoadWindowParams and SaveWindowParams find the
    // stored placement. Renaming a window loses its stored placement.
    setObjectName(Name);
    // The database manager is looked up each time the function is called, not captured here. It
    // therefore follows the later value of FUseDBFendo, and gives null while no such service is
    // registered.
    FOpenDocuments->SetDBManager([this]() -> platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> {
        const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
        return get ? get(!FUseDBFendo) : nullptr;
    });
    FOpenDocuments->SetFormsManager(&GetFormsManager);
    BuildForm();
    // FormCreate.
    FUseDBFendo = true;
    // isHidden reports only an explicit hide. isVisible would be false for every button here,
    // because the window itself has not been shown yet.
    bNewVisible = !bNew->isHidden();
    bOpenVisible = !bOpen->isHidden();
    bFromFileVisible = !bFromFile->isHidden();
    // The start page's "Forum" is there only when the forum's address is configured.
    if (ProgramForumAddress().isEmpty())
        bForum->hide();
    bforumVisible = !bForum->isHidden();
    FCloseAction = TCloseAction::caFree;
    DocumentsForms().Add(this);
    FTimerStartFormInitializeShow = true;
    // The event object points back to this window. The destructor sets that pointer to null, since
    // others may still hold a reference to the object.
    FAppEvents = core::NewIntf<interfaces::IAppEvents, TAppEvents>(this);
    // A single shot after 1 ms lets the code now running return to the event loop before the
    // action is carried out.
    TimerUpdateTabsCaption.setSingleShot(true);
    TimerUpdateTabsCaption.setInterval(1);
    // Exceptions must not leave a slot called by the Qt event loop, so each timer's work runs
    // inside LogNeverThrow, which gets a short description for the log.
    connect(&TimerUpdateTabsCaption, &QTimer::timeout, this, [this] {
        platform::LogNeverThrow(lcApp(), "a deferred window action", [this] { TimerUpdateTabsCaptionTimer(); });
    });
    TimerOpenSelectForms.setSingleShot(true);
    TimerOpenSelectForms.setInterval(1);
    connect(&TimerOpenSelectForms, &QTimer::timeout, this, [this] {
        platform::LogNeverThrow(lcApp(), "opening related documents", [this] { TimerOpenSelectFormsTimer(); });
    });
    FDocumentsWatch = std::make_unique<TDocumentsWatch>(
        [this](interfaces::IFormularzeZUV_Doc&, const interfaces::TDocumentChange& Change) {
            platform::LogNeverThrow(lcApp(), "following a document's change", [&] { DocumentNotice(Change); });
        });
    connect(FTabBar, &QTabBar::currentChanged, this,
            [this] { platform::LogNeverThrow(lcApp(), "changing the tab", [this] { TabControlChange(); }); });
    TimerStart.setSingleShot(true);
    TimerStart.setInterval(1);
    connect(&TimerStart, &QTimer::timeout, this,
            [this] { platform::LogNeverThrow(lcApp(), "start-up of a window", [this] { TimerStartTimer(); }); });
    UpdateMenuImports();
}

// Called once, from the constructor. The commands come first because the menus, actions and the
// tab's close button are fetched from them; then come the top area with its tool bars, the start
// buttons and finally the pages viewer.
void TDocumentsForm::BuildForm()
{
    setWindowTitle(QStringLiteral("FENDO ZUV standard"));
    resize(759, 565);
    const QIcon icon(QStringLiteral(":/app/formularze.svg"));
    setWindowIcon(icon);

    // The in-house menu bar: Alt or F10 opens its first menu, Alt with a letter a menu.
    auto* bar = new editor::TTarn2LIBMenuBar(this);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    setMenuBar(bar);
    // Every menu, item, pop-up menu and button comes from the command table.
    FCommands = new TWindowCommands(this, bar);
    FCommands->setObjectName(QStringLiteral("WindowCommands"));
    // The lookups below ask for the table's entries by name, so the table has to be added before
    // them.
    FCommands->Add(CommandTable());
    mFormularz = FCommands->Menu(QStringLiteral("mFormularz"));
    mEdit = FCommands->Menu(QStringLiteral("mEdit"));
    mView = FCommands->Menu(QStringLiteral("mView"));
    mHelp = FCommands->Menu(QStringLiteral("mHelp"));
    mImport = FCommands->Menu(QStringLiteral("mImport"));
    mDEBUG = FCommands->Menu(QStringLiteral("mDEBUG"));
    mEditField = FCommands->Menu(QStringLiteral("mEditField"));
    mPagesList = FCommands->Menu(QStringLiteral("mPagesList"));
    mTabsList = FCommands->Menu(QStringLiteral("mTabsList"));
    pmDokument = FCommands->Menu(QStringLiteral("pmDokument"));
    FTabPopupMenu = FCommands->Menu(QStringLiteral("TabControlPopupMenu"));
    mNoteForForm = FCommands->Action(QStringLiteral("mNoteForForm"));
    mHelpForForm = FCommands->Action(QStringLiteral("mHelpForForm"));
    pmCloseForm = FCommands->Action(QStringLiteral("pmCloseForm"));
    TabControlPopupMenuRemove = FCommands->Action(QStringLiteral("TabControlPopupMenuRemove"));
    pmCloseAllOthers = FCommands->Action(QStringLiteral("pmCloseAllOthers"));
    // Connected before the loop below, which connects this menu a second time. Qt calls slots in
    // the order of connection, so the item states are refreshed before MenuItemOnBeforePopup sees
    // the menu.
    connect(mEdit, &QMenu::aboutToShow, this, [this] { UpdateMenu(mEdit); });
    for (QMenu* menu : {mView, mEdit, mFormularz, mHelp})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { MenuItemOnBeforePopup(menu); });
    InstallWindowKeys();
    // Focus moving into or out of the window's controls (a field editor, the tool bars)
    // changes what the commands may do.
    FMenuFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        // Either pointer can be null, when focus comes from or goes to something outside the
        // program. Focus moves wholly within other windows are ignored.
        if ((Old && Old->window() == this) || (Now && Now->window() == this))
            UpdateMenu();
    });

    // The window's area: the top area (tabs, errors) over the page area, where the
    // pages viewer shows the documents and the start buttons wait while none is open.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("FMLayout"));
    FMLayout = central;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TopLayout = new QWidget(central);
    TopLayout->setObjectName(QStringLiteral("TopLayout"));
    auto* top = new QVBoxLayout(TopLayout);
    top->setContentsMargins(0, 0, 0, 0);
    TabControl = new QWidget(TopLayout);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    auto* tabs = new QVBoxLayout(TabControl);
    tabs->setContentsMargins(4, 2, 4, 0);
    FTabBar = new QTabBar(TabControl);
    FTabBar->setObjectName(QStringLiteral("TabBar"));
    FTabBar->setExpanding(false);
    FTabBar->setElideMode(Qt::ElideNone);
    FTabBar->setDrawBase(true);
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(2);
    // The stretch factor gives the tab bar the spare width, which keeps the close button at the
    // right edge.
    tabRow->addWidget(FTabBar, 1, Qt::AlignBottom);
    bCloseTab = FCommands->ButtonAs<QToolButton>(QStringLiteral("bCloseTab"), TabControl);
    tabRow->addWidget(bCloseTab, 0, Qt::AlignVCenter);
    tabs->addLayout(tabRow);
    top->addWidget(TabControl);
    FTabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the selected tab carries the menu.
    connect(FTabBar, &QTabBar::customContextMenuRequested, this, [this](const QPoint& At) {
        if (FTabBar->tabAt(At) != FTabBar->currentIndex())
            return;
        // Brought up to date before the menu is shown, so that it opens with the state of the
        // selected tab.
        TabcontrolPopupMenuBeforePopup();
        FTabPopupMenu->popup(FTabBar->mapToGlobal(At));
    });
    ErrorScrollBox = new QWidget(TopLayout);
    ErrorScrollBox->setObjectName(QStringLiteral("ErrorScrollBox"));
    FErrorPanel = std::make_unique<TErrorPanel>(this, TopLayout, ErrorScrollBox);
    top->addWidget(FErrorPanel->ErrorStatusPanel);
    top->addWidget(ErrorScrollBox);
    top->addWidget(FErrorPanel->ErrorScrollBoxSplitter);
    layout->addWidget(TopLayout);
    BuildToolBars();
    BuildPrintControls();

    auto* start = new QWidget(central);
    start->setObjectName(QStringLiteral("StartButtons"));
    auto* buttons = new QVBoxLayout(start);
    buttons->setContentsMargins(40, 40, 40, 20);
    buttons->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Formularze urzędowe i podatkowe"), start);
    title->setObjectName(QStringLiteral("StartTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    buttons->addWidget(title);
    // Takes the member pointer by reference and fills it, so the members must be assigned here
    // before the connections below use them.
    const auto addButton = [&](QPushButton*& button, const char* name, const QString& text) {
        button = new QPushButton(text, start);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(220, 36);
        buttons->addWidget(button, 0, Qt::AlignLeft);
    };
    addButton(bNew, "bNew", QStringLiteral("Nowy formularz"));
    addButton(bOpen, "bOpen", QStringLiteral("Otwórz zapisany"));
    addButton(bFromFile, "bFromFile", QStringLiteral("Otwórz z pliku"));
    addButton(bForum, "bForum", QStringLiteral("Forum"));
    connect(bNew, &QPushButton::clicked, this, [this] { NewForms(GetCurrentDataArea(), true); });
    connect(bOpen, &QPushButton::clicked, this, [this] { mOpenClick(); });
    // The empty list passes no file names in advance. RunFileFlow keeps the menu bar and panels
    // disabled until the flow returns.
    connect(bFromFile, &QPushButton::clicked, this, [this] { RunFileFlow([this] { OpenFormsFromFiles({}); }); });
    connect(bForum, &QPushButton::clicked, this, [this] { mForumClick(); });
    buttons->addStretch(1);
    layout->addWidget(start);

    FPagesViewer = MakePagesViewer(central);
    BindViewerEvents(*FPagesViewer);
    // The viewer has a stretch factor and the start buttons have none, so the viewer gets the
    // remaining height when it is shown.
    layout->addWidget(FPagesViewer->Widget(), 1);
    FPagesViewerLayout = layout;
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("ErrorStatusPanel"));
    BuildDocumentMenus();
}

// Runs Flow with the inputs disabled. The lock is a local object, so its destructor enables them
// again even when Flow throws.
void TDocumentsForm::RunFileFlow(const std::function<void()>& Flow)
{
    const TFileFlowInputLock lock({menuBar(), ErrorPanel().ErrorStatusPanel, TestInfoPanel});
    Flow();
}

TDocumentsForm::~TDocumentsForm()
{
    // These connections come from the application object and would otherwise last until the
    // QObject base is destroyed. By then this class's members are gone, while deleting the child
    // widgets may still move the focus.
    disconnect(FFocusChangedConnection);
    disconnect(FMenuFocusConnection);
    // FormDestroy.
    FDestroying = true;
    if (Unit().Active == this)
        Unit().Active = nullptr;
    // The event object is reference counted and may outlive the window, so its pointer back is
    // cleared.
    if (auto* events = dynamic_cast<TAppEvents*>(FAppEvents.Get()))
        events->FDocumentsForm = nullptr;
    TimerUpdateTabsCaption.stop();
    TimerOpenSelectForms.stop();
    // The watch is emptied before the viewers and documents are released, so that taking them down
    // does not report changes to a half-destroyed window.
    FDocumentsWatch->Clear();
    FPagesViewerDocuments.clear();
    FPagesViewers.clear();
    FOpenDocuments->Clear();
    TimerStart.stop();
    if (FTimerMenu)
        FTimerMenu->stop();
    // Without a user profile, as after a failed database check, there is nowhere to save to. An
    // error while saving is only logged, because an exception must not leave a destructor.
    if (FUserProfile) {
        platform::LogNeverThrow(lcApp(), "saving a window's options and placement", [this] {
            TDocumentsForm::SaveApplicationParams(FUserProfile.Get());
            TDocumentsForm::SaveWindowParams();
        });
    }
    // Reads the pointer directly: DocumentsForms() would create a new list when the unit has
    // already been finalised.
    if (Unit().Forms)
        Unit().Forms->Remove(this);
    // Released only now because the saving above still needs the user profile.
    FUserProfile = nullptr;
    FAppProfile = nullptr;
}

// --- Initialisation ---------------------------------------------------------------------------

TDocumentsForm* TDocumentsForm::NewWindow(const TDocumentsFormClass& AClassType, bool Show)
{
    // Declared outside the try block so that the handler can delete a window whose initialisation
    // failed. If construction itself threw, it is still null and the delete does nothing.
    TDocumentsForm* form = nullptr;
    try {
        form = AClassType ? AClassType() : new TDocumentsForm;
        // The constructor has already entered the window in the list, so a count of 1 means it is
        // the only one. That window is initialised through the start timer, once the event loop
        // runs; a further one is initialised before this call returns.
        const bool only = DocumentsForms().Count() == 1 && DocumentsForms().GetItems(0) == form;
        form->FormInitialize(Show, only, true);
        return form;
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "a new window failed:" << QString::fromUtf8(e.what());
        delete form;
        return nullptr;
    }
}

TDocumentsForm* TDocumentsForm::NewWindow_(const TDocumentsFormClass& AClassType, bool Show, const QString&)
{
    // The third argument has no effect here.
    return NewWindow(AClassType, Show);
}

// Gets the database manager and, when it is valid, takes the user and application profiles from
// it. Otherwise it shows the database parameters, closes the window and returns false, on which
// FormInitialize stops.
bool TDocumentsForm::CheckDatabase(bool AShow)
{
    bool valid = false;
    bool raised = false;
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> manager;
    try {
        // With no service registered the manager stays null. No message is shown in that case, but
        // the parameters window still opens below.
        if (const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>())
            manager = get(!FUseDBFendo);
        valid = manager && manager->IsValid() != 0;
    } catch (const store::VersionException&) {
        // A version exception shows the window without the message box of the general handler; it
        // has to be caught first for that.
        raised = true;
        show();
    } catch (const std::exception& e) {
        raised = true;
        BringWindowToFront(this);
        platform::UIServices().MessageBox(DatabaseProblemText(u'"' + ExceptionText(e) + u'"'), kCaution,
                                          platform::MB_OK | platform::MB_ICONERROR);
    }
    if (valid) {
        // A window that has a parent is not brought to the front here, even when AShow is set.
        if (AShow && !parentWidget())
            BringWindowToFront(this);
        store::TParametryAplikacji* settings = store::ApplicationSettings();
        ColorizeFieldsActive() = settings && settings->ColorizeFields();
        FUserProfile = manager->GetUserProfile(QString());
        FOpenDocuments->SetUserProfile(FUserProfile.Get());
        FAppProfile = manager->GetAppProfile(settings ? settings->ApplicationSymbol() : QString());
        // Comes last because the identifier is made from both profiles.
        if (settings)
            settings->SetUniqueID(MakeUniqueID(FAppProfile.Get(), FUserProfile.Get()));
        return true;
    }
    // The manager exists but reports itself invalid without throwing. The message then names the
    // manager's module, as there is no exception text; a failure that did throw is not reported
    // twice.
    if (manager && !raised) {
        BringWindowToFront(this);
        store::TParametryAplikacji* settings = store::ApplicationSettings();
        platform::UIServices().MessageBox(DatabaseProblemText(settings ? settings->DBManagerModuleName() : QString()),
                                          kCaution, platform::MB_OK | platform::MB_ICONERROR);
    }
    show();
    ShowDatabaseParamsForm();
    // The main window's closing ends the program.
    close();
    return false;
}

// With TimerOn it only remembers AShow and starts the timer, whose handler calls back with TimerOn
// false. The second call does the work: database check, options, placement, viewer set-up,
// start-up hook and pending inputs. Once FFormInitialized is set, further calls do nothing.
void TDocumentsForm::FormInitialize(bool AShow, bool TimerOn, bool ALoadWindowParams)
{
    if (FFormInitialized)
        return;
    if (TimerOn) {
        FTimerStartFormInitializeShow = AShow;
        TimerStart.start();
        return;
    }
    const auto openPendingInputs = [this] {
        // Each list is cleared after loading, so a second pass does not open the same inputs
        // again. The file names remain available in FFileNamesToLoad_Last.
        if (!FFileNamesToLoad.isEmpty()) {
            LoadFormsFromFiles(FFileNamesToLoad);
            FFileNamesToLoad_Last = FFileNamesToLoad;
            FFileNamesToLoad.clear();
        }
        if (!FStringsToLoad.isEmpty()) {
            LoadFormsFromStrings(FStringsToLoad);
            FStringsToLoad.clear();
        }
    };
    // The profile is there but the initialisation is not finished, for instance while the last
    // steps wait for the first frame. A call in that interval opens the pending inputs only and
    // does not repeat the set-up.
    if (FUserProfile) {
        openPendingInputs();
        return;
    }
    if (!CheckDatabase(AShow))
        return;
    LoadApplicationParams(FUserProfile.Get());
    if (ALoadWindowParams)
        LoadWindowParams();

    TabControl->hide();
    if (FRSSViewer)
        FRSSViewer->Widget()->show();
    FPagesViewer->SetCreateFieldRectangles(true);
    FPagesViewer->SetFieldRectanglesVisible(true);
    FPagesViewer->SetEditing(true);
    FPagesViewer->SetReadOnly(false);
    UpdateVisiblePagesViewer();
    WypelnijOknoBledow(false);
    UpdateErrorStatusPanel();
    UpdateMenu();
    // Hidden after the error list was filled, so the window starts with the area folded. The
    // height is worked out next, without it.
    ErrorScrollBox->hide();
    UpdateTopLayoutHeight();
    RSSControlCreate();
    UpdateWindowCaption();

    if (AShow)
        show();
    // Captured by value because the deferred route runs it after this function has returned.
    // FFormInitialized is set last, so an exception in the hook or in loading leaves it false.
    const auto finish = [this, openPendingInputs] {
        StartUpHook();
        openPendingInputs();
        FFormInitialized = true;
    };
    // The start-up timer's window paints its first frame before the hook prepares
    // what the frame does not show (the forms chooser and its catalogue).
    if (FStartUpAfterFirstFrame && AShow && isVisible()) {
        // Clearing the flag tells TimerStartTimer that the last steps were put off and that
        // TimerStartDone will be called from here.
        FStartUpAfterFirstFrame = false;
        new TAfterFirstFrame(this, [this, finish] {
            platform::LogNeverThrow(lcApp(), "start-up of a window", [&] {
                finish();
                TimerStartDone();
            });
        });
        return;
    }
    finish();
}

void TDocumentsForm::TimerStartTimer()
{
    TimerStart.stop();
    FStartUpAfterFirstFrame = true;
    // TimerOn is false this time, otherwise the call would just start the timer again.
    FormInitialize(FTimerStartFormInitializeShow, false, true);
    // Set when the last steps wait for the first frame (they end with TimerStartDone).
    const bool deferred = !FStartUpAfterFirstFrame && !FFormInitialized;
    FStartUpAfterFirstFrame = false;
    FTimerStartFormInitializeShow = true;
    if (!deferred)
        TimerStartDone();
}

// --- Placement and options -------------------------------------------------------------------

void TDocumentsForm::LoadWindowParams()
{
    if (!FUserProfile)
        return;
    // The record is chosen by the window's object name, so windows of the same name share one
    // placement.
    const platform::IntfPtr<interfaces::IFormularzeZUV_WindowParam> param = FUserProfile->GetWindowParam(objectName());
    if (!param)
        return;
    TStoredPlacement stored;
    stored.Position = param->GetPosition();
    stored.Size = param->GetSize();
    stored.State = param->GetState();
    stored.Scale = param->GetControlsScale();
    QList<QRect> screens;
    // The available geometry leaves out task bars and docks, which the placement must not lie
    // under.
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const TPlacement placement = PlacementOf(stored, size(), screens);
    // Size and position are optional results; one that is not given leaves the window's present
    // value.
    if (placement.Size)
        resize(*placement.Size);
    if (placement.Position)
        move(*placement.Position);
    // Stored on another screen or at another scale, the window still opens wholly on
    // this screen.
    FitWindowOnScreen(this);
    // Set after size and position, so that a window opened maximised has a normal geometry to
    // return to.
    setWindowState(interfaces::ToQtWindowState(placement.State));
    SetScale(QPointF(placement.Scale, placement.Scale));
}

void TDocumentsForm::SaveWindowParams()
{
    if (!FUserProfile)
        return;
    const platform::IntfPtr<interfaces::IFormularzeZUV_WindowParam> param = FUserProfile->GetWindowParam(objectName());
    if (!param)
        return;
    const interfaces::TWindowState state = interfaces::FromQtWindowState(windowState());
    // A maximised or minimised window does not have its normal geometry, so only the state and
    // scale are written then. The position and size stored earlier remain and are used when the
    // window is restored.
    if (state == interfaces::wsNormal) {
        param->SetPosition(pos());
        param->SetSize(QPoint(width(), height()));
    }
    param->SetState(state);
    // One number is enough because LoadWindowParams sets both axes to the same value.
    param->SetControlsScale(float(FScale.x()));
}

void TDocumentsForm::LoadApplicationParams(interfaces::IFormularzeZUV_UserProfile* UP)
{
    EditorOptions().LoadFrom(UP);
}

void TDocumentsForm::SaveApplicationParams(interfaces::IFormularzeZUV_UserProfile* UP)
{
    EditorOptions().SaveTo(UP);
}

// Overwrites the document's settings with those of the profile. ApplyParamsToOpenDocuments
// compares the two beforehand, as no difference is left to see afterwards.
void TDocumentsForm::LoadDaneDokumentuParamsFromUserProfile(model::IVKD5DaneDokumentu* ADaneDokumentu,
                                                            interfaces::IFormularzeZUV_UserProfile* UP)
{
    if (!ADaneDokumentu || !UP)
        return;
    ADaneDokumentu->SetFontNameForEdit(UP->GetFontName());
    ADaneDokumentu->SetFontColorForEdit(editor::ColorToAlphaColor(UP->GetFontColor()));
    ADaneDokumentu->SetFontStylesForEdit(UP->GetFontStyles());
    ADaneDokumentu->SetUpperCaseOutputText(UP->GetUpperCaseOutputText());
    ADaneDokumentu->SetAlwaysNullVisibleInCurrencyResult(UP->GetAlwaysNullVisibleInCurrencyResult());
    ADaneDokumentu->SetAlwaysNullVisibleInNumbersResult(UP->GetAlwaysNullVisibleInNumbersResult());
    ADaneDokumentu->SetZakKwotBezDec(UP->GetZakKwotBezDec());
}

// The unnamed flag is not passed on, so it keeps the value the caller gave it.
bool TDocumentsForm::OpenApplicationParams(const QString& AUserID, bool& UpdateFormListNow, uint8_t Tabs, bool&,
                                           bool& UpdateFormsOfflineNow, bool& ApplyInOpenForms)
{
    return app::ShowApplicationParamsForm(AUserID, UpdateFormListNow, UpdateFormsOfflineNow, ApplyInOpenForms, Tabs);
}

void TDocumentsForm::ShowDatabaseParamsForm()
{
    app::ShowDatabaseParamsForm(true);
}

void TDocumentsForm::OpenAppParams(uint8_t Tabs)
{
    // The options in use go into the profile before the dialog opens and are read back from it
    // once the dialog is accepted.
    SaveApplicationParams(FUserProfile.Get());
    // Starts as true when the active viewer has documents; the dialog receives it by reference and
    // may change it.
    bool apply = DocumentsCount() >= 1;
    bool updateFormListNow = false;
    bool updateFormsParamNow = false;
    bool updateFormsOfflineNow = false;
    if (!OpenApplicationParams(FUserProfile ? FUserProfile->GetUserID() : QString(), updateFormListNow, Tabs,
                               updateFormsParamNow, updateFormsOfflineNow, apply))
        return;
    LoadApplicationParams(FUserProfile.Get());
    // What is being typed in a field is stored first: the documents are calculated and
    // shown anew below, which takes the fields' stored texts back into the editors.
    TDocumentsFormsList& forms = DocumentsForms();
    for (int i = 0; i < forms.Count(); ++i) {
        TDocumentsForm* form = forms.GetItems(i);
        form->FPagesViewer->SaveFieldEditor();
        for (TExtraViewer& viewer : form->FPagesViewers)
            viewer.Viewer->SaveFieldEditor();
    }
    bool changed = false;
    // Only the documents of this window take the new parameters. The other windows just have their
    // texts and editors refreshed below.
    if (apply) {
        if (!FPagesViewer->Editing() || FPagesViewer->ReadOnly())
            platform::UIServices().MessageBox(
                QStringLiteral("Dovavivazu w oknie są tylko do odczytu. Nie można zaktualizować parametrów."),
                kCaution, platform::MB_OK | platform::MB_ICONINFORMATION);
        else
            changed = ApplyParamsToOpenDocuments();
    }
    // Every window shows its documents' texts again, in the editors' formats too.
    for (int i = 0; i < forms.Count(); ++i) {
        TDocumentsForm* form = forms.GetItems(i);
        form->FPagesViewer->RefreshTexts();
        form->FPagesViewer->UpdateFieldEditorFormats();
        form->FPagesViewer->RealignControls();
        for (TExtraViewer& viewer : form->FPagesViewers) {
            viewer.Viewer->RefreshTexts();
            viewer.Viewer->UpdateFieldEditorFormats();
            viewer.Viewer->RealignControls();
        }
    }
    // A new undo state is stored only when the parameters left a modified document.
    if (changed)
        StoreToUndo(false);
    UpdateMenu();
    QString message;
    if (updateFormListNow)
        message = UpdateFormList(interfaces::ut_none, interfaces::ut_now);
    if (updateFormsOfflineNow) {
        ShowInfo(QStringLiteral("Aktualizacja listy formularzy"));
        const QString offLine = UpdateFormList(interfaces::ut_now, interfaces::ut_none);
        if (!offLine.isEmpty())
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + offLine;
    }
    if (!message.isEmpty())
        ShowInfo(message);
}

// Copies the profile's settings into the documents of this window's viewers and requests
// recalculation where a setting that affects results differs. Returns whether any of the documents
// it went through is marked modified.
bool TDocumentsForm::ApplyParamsToOpenDocuments()
{
    interfaces::IFormularzeZUV_UserProfile* profile = FUserProfile.Get();
    if (!profile)
        return false;
    bool readOnly = false;
    bool changed = false;
    auto walk = [&](IWindowPagesViewer& Viewer, const TViewerDocuments& Documents) {
        if (!Viewer.Editing() || Viewer.ReadOnly()) {
            // A read-only viewer counts only when it shows documents; an empty one is no reason
            // for the message.
            readOnly = readOnly || !Documents.empty();
            return;
        }
        for (const TViewerDocument& shown : Documents) {
            model::IVKD5DaneDokumentu* dane = shown.DaneDokumentu.Get();
            if (!dane)
                continue;
            const auto doc = dane->GetFormularzeZUV_Doc();
            const auto entry = FindMojDok(doc.Get());
            // Compared while the document still has its old settings, so documents with equal
            // settings are not recalculated.
            if (dane->GetAlwaysNullVisibleInCurrencyResult() != profile->GetAlwaysNullVisibleInCurrencyResult()
                || dane->GetAlwaysNullVisibleInNumbersResult() != profile->GetAlwaysNullVisibleInNumbersResult())
                ToCalculate(entry.Get(), false, false);
            if (dane->GetZakKwotBezDec() != profile->GetZakKwotBezDec() && doc) {
                // Amounts are shown anew in the new form: their shown texts go first.
                for (int32_t i = 0; i < doc->DataFieldCount(); ++i) {
                    // Both the field and its value may be null, hence the test before each use.
                    // Only currency fields lose their shown text.
                    const auto field = doc->GetDataFields(i);
                    const auto value = field ? field->GetFieldValue() : nullptr;
                    if (value && value->ValueType() == interfaces::vt_Currency)
                        field->SetOutputText(QString());
                }
                ToCalculate(entry.Get(), false, true);
            }
            LoadDaneDokumentuParamsFromUserProfile(dane, profile);
            // Asks the document itself, so one that was modified before this call counts as
            // changed too.
            changed = changed || dane->GetIsModified();
        }
    };
    walk(*FPagesViewer, FPagesViewerDocuments);
    for (TExtraViewer& viewer : FPagesViewers)
        walk(*viewer.Viewer, viewer.Documents);
    if (readOnly)
        platform::UIServices().MessageBox(
            QStringLiteral("Wszystkie lub niektóre formularze są tylko do odczytu. Nie można zaktualizować parametrów."),
            kCaution, platform::MB_OK | platform::MB_ICONINFORMATION);
    // Runs once, after all viewers have been walked, instead of once for each document.
    CalculateMojeDokumenty(false, false, false);
    return changed;
}

void TDocumentsForm::ShowInfo(const QString& Text)
{
    // The text disappears from the status bar after five seconds.
    statusBar()->showMessage(Text, 5000);
}

int TDocumentsForm::DocumentsCount()
{
    // Counts the documents of the active viewer, not those of the whole window.
    return int(ActiveViewerDocuments().size());
}

// --- Scale, menu, top area -----------------------------------------------------------------------

void TDocumentsForm::SetScale(QPointF Value)
{
    if (Value == FScale)
        return;
    FScale = Value;
    UpdateScale();
}

void TDocumentsForm::UpdateScale()
{
    // Starts from the application's font and not from the one now set, so scales do not multiply:
    // 10 points at 1.5 give 15, and a later change to 2 gives 20, not 30. A font sized in pixels
    // reports no point size and stays as it is.
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * FScale.y());
    TopLayout->setFont(font);
    // The pop-up tool bars lie over the pages, outside the top area: they follow it.
    for (QWidget* bar : {static_cast<QWidget*>(RealignToolBar), static_cast<QWidget*>(PrintToolBar),
                         static_cast<QWidget*>(TreeViewToolBar)})
        if (bar)
            bar->setFont(font);
    UpdateTopLayoutHeight();
    ActiveViewer().RealignControls();
}

void TDocumentsForm::UpdateTopLayoutHeight()
{
    // A hidden area takes no room, so its height is worked out only while it is unfolded, from the
    // height of the whole central area.
    if (!ErrorScrollBox->isHidden())
        ErrorScrollBox->setFixedHeight(FErrorPanel->ErrorAreaHeight(FMLayout->height()));
    TopLayout->adjustSize();
}

// Asks for a refresh of the command states, which normally follows after the timer.
// AfterUpdateMenu runs at once on each call. Nothing happens while the window is being destroyed.
void TDocumentsForm::UpdateMenu(QObject* Sender)
{
    if (FDestroying)
        return;
    // An opened menu shows its items' state at once.
    if (Sender == mEdit)
        MenuStateRefresh();
    // Requests within 100 ms collapse into one refresh of the menu's state.
    if (!FTimerMenu) {
        FTimerMenu = std::make_unique<QTimer>();
        FTimerMenu->setSingleShot(true);
        FTimerMenu->setInterval(100);
        connect(FTimerMenu.get(), &QTimer::timeout, this,
                [this] { platform::LogNeverThrow(lcApp(), "refreshing the menu", [this] { MenuStateRefresh(); }); });
    }
    // Starting a running timer begins its interval again: requests at 0, 60 and 120 ms lead to one
    // refresh at about 220 ms.
    FTimerMenu->start();
    AfterUpdateMenu();
}

void TDocumentsForm::DocumentNotice(const interfaces::TDocumentChange& Change)
{
    if (FDestroying)
        return;
    // Asks for one full refresh of the texts. The flag is cleared first, so a notice caused by the
    // refresh does not start another.
    if (FDocumentTextsRefreshForced) {
        FDocumentTextsRefreshForced = false;
        FPagesViewer->RefreshTexts();
        for (TExtraViewer& viewer : FPagesViewers)
            viewer.Viewer->RefreshTexts();
    }
    // A field's own errors and notes are listed in the error window too.
    if (Change.ErrorsChanged || Change.FieldListChanged || !Change.Fields.isEmpty())
        WypelnijOknoBledow(false);
    if (Change.ModifiedChanged) {
        // The caption timer carries one action at a time: a pending close is not replaced.
        if (!TimerUpdateTabsCaption.isActive() || FTimerUpdateTabsCaption_Sender == da_Caption)
            UpdateTabsCaptions(nullptr);
        UpdateMenu();
    }
}

bool TDocumentsForm::MenuStateRefreshPending() const
{
    return FTimerMenu && FTimerMenu->isActive();
}

void TDocumentsForm::MenuStateRefresh()
{
    if (FDestroying)
        return;
    // A refresh made directly also answers the pending request, so the timer is stopped.
    if (FTimerMenu)
        FTimerMenu->stop();
    FCommands->Refresh();
}

// Adds one item for each import module behind the separator, which is shown only when there are
// modules. May be called again without adding the items twice.
void TDocumentsForm::UpdateMenuImports()
{
    const store::TDLLsList& modules = store::GetImportModulesList();
    if (modules.isEmpty())
        return;
    FCommands->SetHidden(QStringLiteral("MenuImports_"), false);
    QAction* separator = FCommands->Action(QStringLiteral("MenuImports_"));
    const QList<QAction*> actions = mImport->actions();
    const qsizetype at = actions.indexOf(separator);
    // Module items carry tags from 1 up, and an action without data reads as 0. A positive tag
    // right after the separator therefore means that the items are already there.
    if (at + 1 < actions.size() && actions[at + 1]->data().toInt() > 0)
        return;
    for (qsizetype i = 0; i < modules.size(); ++i) {
        QAction* item = new QAction(modules[i].Caption, mImport);
        const int tag = int(i + 1);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { MenuImportOnClick(tag); });
        mImport->addAction(item);
    }
}

void TDocumentsForm::UpdateWindowCaption()
{
    // The documents of the selected tab name the window, the program's title follows
    // once (the desktop adds nothing to a title that ends with the program's name).
    const store::TParametryAplikacji* settings = store::ApplicationSettings();
    QString program = settings ? settings->ApplicationTitle() : QString();
    if (program.isEmpty())
        program = QGuiApplication::applicationDisplayName();
    QStringList names;
    for (const TViewerDocument& shown : ActiveViewerDocuments()) {
        // The label given to the document comes before its short caption. Simplifying turns line
        // breaks and runs of spaces into single spaces, as a title is one line.
        const QString name = (shown.LabelCaption.isEmpty() ? shown.ShortCaption() : shown.LabelCaption).simplified();
        if (!name.isEmpty())
            names << name;
    }
    QString documents = names.join(QStringLiteral(", "));
    // The limit applies to the joined names before the dots: 95 characters become 80 and three
    // dots.
    if (documents.size() > kWindowCaptionDocumentsMax)
        documents = documents.left(kWindowCaptionDocumentsMax) + QStringLiteral("...");
    setWindowTitle(documents.isEmpty() ? program : documents + QStringLiteral(" \u2014 ") + program);
}

void TDocumentsForm::OpenHelpForApp()
{
    const QFileInfo program(platform::ProgramFileName());
    // Only the last extension is dropped: "forms.v2.exe" leads to "forms.v2.chm" and then
    // "forms.v2.hlp" in the program's folder. The first one that exists is opened.
    const QString base = program.absolutePath() + u'/' + program.completeBaseName();
    for (const QString& extension : {QStringLiteral(".chm"), QStringLiteral(".hlp")}) {
        if (QFileInfo(base + extension).isFile()) {
            core::ShellOpenDocument(base + extension);
            return;
        }
    }
    platform::UIServices().MessageBox(QStringLiteral("Nie znaleziono pliku pomocy."), kCaution,
                                      platform::MB_OK | platform::MB_ICONERROR);
}

// --- News panel -------------------------------------------------------------------------------

QString TDocumentsForm::NewsFeedAddress()
{
    return MakerWebAddress(store::TParametryAplikacji::TMakerAddress::NewsFeed);
}

QString TDocumentsForm::ProgramForumAddress()
{
    const QString forum = MakerWebAddress(store::TParametryAplikacji::TMakerAddress::Forum);
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    // Empty without a configured forum or without settings. The constructor hides the button for
    // an empty address, and mForumClick then does nothing.
    return forum.isEmpty() || !settings ? QString() : ForumAddress(forum, settings->ApplicationSymbol());
}

void TDocumentsForm::mForumClick()
{
    const QString address = ProgramForumAddress();
    if (!address.isEmpty())
        core::ShellOpen(address);
}

// Makes the news panel once; without a registered factory the window goes on without one, so other
// methods test FRSSViewer for null.
void TDocumentsForm::RSSControlCreate()
{
    if (FRSSViewer)
        return;
    const TNewsPanelFactory factory = platform::Service<NewsPanelFactoryService>();
    if (!factory)
        return;
    FRSSViewer = factory(FMLayout);
    if (!FRSSViewer)
        return;
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    FRSSViewer->SetInternetSettings(settings ? settings->InternetSettings() : QString());
    FRSSViewer->SetActive(settings && settings->RSSNewsActive());
    FRSSViewer->SetFeedAddress(NewsFeedAddress());
    // The feed text is shared between windows. A later window starts with what an earlier one had,
    // and the text is stored back after the view is updated.
    FRSSViewer->SetFeedText(NewsFeedCache());
    // Attached after SetActive, so that restoring the stored state does not count as a change and
    // write the settings again.
    FRSSViewer->OnActiveChange = [this] { RSSViewerActiveChange(); };
    // The last reading is taken to be three days ago.
    FRSSViewer->SetLastReadDate(platform::Today() - 3);
    RSSControlUpdateSize();
    FRSSViewer->UpdateView();
    NewsFeedCache() = FRSSViewer->FeedText();
}

void TDocumentsForm::RSSControlUpdateSize()
{
    if (!FRSSViewer)
        return;
    QWidget* panel = FRSSViewer->Widget();
    if (FRSSViewer->Active()) {
        // Fixed margins of 150 on the left and 50 on the other sides: a central area of 759 by 500
        // gives a panel of 559 by 400.
        panel->setGeometry(150, 50, FMLayout->width() - 150 - 50, FMLayout->height() - 50 - 50);
    } else {
        // Folded, it sits under "Forum"; with "Forum" hidden under the last start button
        // shown, never over one.
        QWidget* above = bForum;
        // Searched from the bottom button upwards, so the first one not hidden is the lowest. If
        // all are hidden, the place of "Forum" is used.
        for (QWidget* button : {bForum, bFromFile, bOpen, bNew})
            if (!button->isHidden()) {
                above = button;
                break;
            }
        // The button's own position is relative to the start page, while the panel is placed in
        // FMLayout, so it has to be mapped.
        const QRect anchor(above->mapTo(FMLayout, QPoint(0, 0)), above->size());
        // QRect's bottom is the last row inside the rectangle, hence the 1 before the gap of 5. A
        // button at 200 with height 36 ends at 235 and the panel starts at 241.
        panel->setGeometry(anchor.left(), anchor.bottom() + 1 + 5, anchor.width(), 20);
    }
    // The panel is not in the layout and overlaps other widgets, so it is raised above them.
    panel->raise();
}

void TDocumentsForm::RSSViewerActiveChange()
{
    if (store::TParametryAplikacji* settings = store::ApplicationSettings())
        settings->SetRSSNewsActive(FRSSViewer && FRSSViewer->Active());
    RSSControlUpdateSize();
}

// --- Activation and closing ---------------------------------------------------------------------

void TDocumentsForm::FormActivate()
{
    // While another window is modal, the activation is passed to it and this window is not
    // recorded as the active one.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal != this) {
            modal->activateWindow();
            return;
        }
    }
    Unit().Active = this;
    // Suppresses only the synchronisation; the window has already been recorded as active.
    if (FNieSynchronizujDanychDokumentow)
        return;
    SynchronizeDokumenty();
    TDocumentsFormsList& forms = DocumentsForms();
    for (int i = 0; i < forms.Count(); ++i)
        if (forms.GetItems(i) != this)
            forms.GetItems(i)->SynchronizeDokumenty();
}

void TDocumentsForm::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    // The same event reports the loss of activation, which the second test leaves out.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TDocumentsForm::resizeEvent(QResizeEvent* Event)
{
    QMainWindow::resizeEvent(Event);
    // The news panel is placed by hand, so no layout moves it when the window's size changes.
    RSSControlUpdateSize();
}

// Says whether the window may close: field editing has to end in every viewer, then the query
// about the documents decides. A refusal leaves the documents without deletion marks.
bool TDocumentsForm::FormCloseQuery()
{
    // The active tab's editor first, then every other viewer still editing: a field being
    // typed in any tab must reach its document before the save query looks at it.
    IWindowPagesViewer* active = &ActiveViewer();
    bool stopped = !active->IsEditingField() || active->StopEditor();
    // Index -1 stands for the window's first viewer and 0 upwards for the extra ones. The loop
    // ends at the first editor that refuses to stop.
    for (int i = -1; stopped && i < PagesViewerCount(); ++i) {
        IWindowPagesViewer* viewer = i < 0 ? FPagesViewer.get() : GetPagesViewers(i);
        if (viewer != active)
            stopped = !viewer->IsEditingField() || viewer->StopEditor();
    }
    if (!stopped) {
        ShowInfo(QStringLiteral("Wystąpił problem z zamknięciem edycji pola."));
        return false;
    }
    // The marks select the documents for the query: GetMojeDokumentyToDelete is read right after
    // they are set.
    for (const platform::IntfPtr<IMojDokument>& document : MojeDokumenty())
        document->SetDeleted(true);
    bool canClose = false;
    try {
        canClose = RemoveDokumentyQuery(GetMojeDokumentyToDelete());
    } catch (...) {
        // The marks must go on this way out too, or documents of a window that stays open would
        // remain marked as deleted.
        ClearDeletedMarks();
        throw;
    }
    ClearDeletedMarks();
    return canClose;
}

void TDocumentsForm::closeEvent(QCloseEvent* Event)
{
    // Stays false when the query throws, since the exception is only logged; the window then
    // remains open.
    bool canClose = false;
    platform::LogNeverThrow(lcApp(), "close query of a window", [&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        Event->ignore();
        return;
    }
    // FormClose.
    switch (FCloseAction) {
    case TCloseAction::caNone:
        Event->ignore();
        return;
    // The close event is accepted without deletion, so the window disappears but the object lives
    // on.
    case TCloseAction::caHide:
        break;
    case TCloseAction::caMinimize:
        // The event is refused because the window is to remain, only minimised.
        Event->ignore();
        showMinimized();
        return;
    case TCloseAction::caFree:
        // Set only now that closing is certain. Qt deletes the window after the accepted event,
        // and the destructor then saves its options and placement.
        setAttribute(Qt::WA_DeleteOnClose);
        break;
    }
    QMainWindow::closeEvent(Event);
}

} // namespace app
