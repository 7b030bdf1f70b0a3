// How a document window shows its open documents: the viewers with their tabs and
// captions, the deferred window actions, families to close, the synchronisation with
// the database, and the creation of documents of the catalogue's forms.
#include "app/main/documentsform.h"
#include "app/main/errorpanel.h"

#include "app/dialogs/downloadformsform.h"
#include "app/main/applog.h"
#include "app/main/documentrecords.h"
#include "app/main/documentwatch.h"
#include "app/main/fendozuvform.h"
#include "app/main/newspanel.h"
#include "core/ui/messages.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "interfaces/enginedocument.h"
#include "model/newer/registry.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "store/forms/formcatalogueaccess.h"
#include "store/forms/formparam.h"
#include "store/plugins/pluginregistry.h"
#include "store/settings/parametryaplikacji.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace app {

namespace {

// Keeps three things in step: the open documents, the main viewer that shows them together, and an
// extra viewer with a tab of its own for each. UpdatePagesViewers changes the viewers' lists,
// UpdateTabControl rebuilds the tabs from them, and UpdateVisiblePagesViewer shows the widget of
// the current tab. Closing, importing and caption work share one timer with one slot for the
// pending action. AddNewFormuls creates documents through AddNewFormul_ and then refreshes the
// window with UpdateAll. SynchronizeDokumenty reloads documents changed in the database, or closes
// them and leaves a second timer to open them again.
const QString kUwaga = QStringLiteral("UWAGA!");
// An empty list with static lifetime, so that SelectFormulsToDelete can bind a reference to it
// when a viewer index is out of range.
const TViewerDocuments kNoDocuments;

bool& DownloadAcceptedFlag()
{
    // One flag for the whole process: once the user agrees to a download in any window, later
    // calls of AddNewFormul_ mark unusable modules for download without asking.
    static bool accepted = false;
    return accepted;
}

QString NotFoundText(const QString& Symbol)
{
    // Shared by the three places in AddNewFormul_ that find no form, no engine document or no
    // definition, so the user reads the same text for each.
    return QStringLiteral("Nie odnaleziono definicji formularza o symbolu: %1.").arg(Symbol);
}

void AppendLine(QString& Text, const QString& Line)
{
    // The separator goes in only between lines, so the first line appended to an empty text has no
    // blank line above it.
    if (!Text.isEmpty())
        Text += QStringLiteral("\r\n");
    Text += Line;
}

// The module can be used as it is: not too old and its file on disk.
bool ModuleUsable(interfaces::IFormParam_ver1_0& Entry)
{
    // The version is tested first and the disk is looked at only when it passes. A module that is
    // too new for the program still counts as usable here; AddNewFormul_ refuses it later with
    // nfe_AppVersion.
    return Entry.ModuleVersionActual() != interfaces::mva_modulNieaktualny && QFileInfo::exists(Entry.GetFileName());
}

} // namespace

bool& DownloadAccepted()
{
    // Returns a reference, so callers both read the answer and set it, as AddNewFormul_ does after
    // the user says yes.
    return DownloadAcceptedFlag();
}

// Works in two passes, because a caption can be numbered only when it is known whether it comes
// again later. The captions A, B, A give A(...1), B, A(...2). The result has as many texts as
// there were captions and in the same order, which UpdateTabControl needs when it indexes it by
// viewer.
QStringList NumberedTabTexts(const QStringList& Captions)
{
    QStringList cut;
    // Cutting comes before counting, so two long captions that differ only after the 40th
    // character become equal and get numbers. A caption of 41 characters turns into 43 with the
    // dots; one of 40 stays whole.
    for (const QString& caption : Captions)
        cut << (caption.size() > 40 ? caption.left(40) + QStringLiteral("...") : caption);
    QHash<QString, int> counts;
    for (const QString& caption : cut)
        ++counts[caption];
    QHash<QString, int> numbers;
    QStringList texts;
    for (const QString& caption : cut) {
        // The number starts at 1 for the first of the equal captions, since the prefix increment
        // works on a zero that the hash has just created.
        if (counts.value(caption) > 1)
            texts << caption + QStringLiteral("(...%1)").arg(++numbers[caption]);
        else
            texts << caption;
    }
    return texts;
}

// --- Viewers' look-ups ----------------------------------------------------------------------------------

const TViewerDocuments& TDocumentsForm::PagesViewerDocuments(int Index) const
{
    // The index is checked by at(), so a wrong one throws instead of reading past the viewers. The
    // reference lasts only until FPagesViewers changes.
    return FPagesViewers.at(size_t(Index)).Documents;
}

int TDocumentsForm::ActivePagesViewer() const
{
    // Tab 0 is the common tab, so the search starts above it. The result is -1 for the common tab,
    // for a missing tab bar, for a tab without an entry in FTabItems and for a viewer that has no
    // documents.
    const int tab = FTabBar ? FTabBar->currentIndex() : -1;
    if (tab > 0 && size_t(tab) < FTabItems.size()) {
        const int viewer = FTabItems[size_t(tab)].FPagesViewer;
        if (viewer >= 0 && viewer < PagesViewerCount() && !FPagesViewers[size_t(viewer)].Documents.empty())
            return viewer;
    }
    return -1;
}

const TViewerDocuments& TDocumentsForm::ActiveViewerDocuments() const
{
    const int viewer = ActivePagesViewer();
    // On the common tab the answer is the main viewer's whole list, so closing or counting "the
    // active documents" there means all that the main viewer shows.
    return viewer < 0 ? FPagesViewerDocuments : FPagesViewers[size_t(viewer)].Documents;
}

void TDocumentsForm::SetActivePagesViewer(int Index)
{
    // Goes through FTabItems because tab and viewer numbers differ by one: viewer 2 sits on tab 3.
    // An index of -1 finds the common tab, and an index without a tab leaves the current tab as it
    // was.
    for (size_t tab = 0; tab < FTabItems.size(); ++tab) {
        if (FTabItems[tab].FPagesViewer == Index) {
            FTabBar->setCurrentIndex(int(tab));
            return;
        }
    }
}

void TDocumentsForm::SetActivePagesViewerByMojDokument(IMojDokument* Document)
{
    if (!Document)
        return;
    for (int i = 0; i < PagesViewerCount(); ++i) {
        const TViewerDocuments& documents = FPagesViewers[size_t(i)].Documents;
        // Both the definition and the data object must be the same objects, not merely equal ones.
        // The first document of the viewer is enough, as UpdatePagesViewers gives each extra
        // viewer a single document.
        if (!documents.empty() && documents.front().DefFormul.Get() == Document->GetDefFormul().Get()
            && documents.front().DaneDokumentu.Get() == Document->GetDaneDokumentu().Get()) {
            SetActivePagesViewer(i);
            return;
        }
    }
    // A document without a viewer of its own is shown through the common tab.
    SetActivePagesViewer(-1);
}

// --- Viewers -------------------------------------------------------------------------------

void TDocumentsForm::ApplyViewerDocuments()
{
    // The viewers get their lists here, so a change made to a list of the window reaches the
    // screen only after this call.
    FPagesViewer->SetDocuments(FPagesViewerDocuments);
    for (TExtraViewer& viewer : FPagesViewers)
        viewer.Viewer->SetDocuments(viewer.Documents);
    // The main viewer shows every open document: the window hears of each of them.
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Doc>> shown;
    // An entry without data has no engine document to watch and is left out.
    for (const TViewerDocument& document : FPagesViewerDocuments)
        if (document.DaneDokumentu)
            shown.push_back(document.DaneDokumentu->GetFormularzeZUV_Doc());
    FDocumentsWatch->Watch(shown);
    // What the commands may do follows the documents shown.
    UpdateMenu();
}

// Brings the viewers in line with the open documents in three steps: remove what was marked
// deleted, add what the main viewer lacks, add the missing extra viewers. Documents are told apart
// by the address of their data object. Tabs are not touched directly; the caption action asked for
// at the end rebuilds them.
void TDocumentsForm::UpdatePagesViewers()
{
    bool changed = false;
    // Deleted documents leave the list and every viewer.
    std::set<model::IVKD5DaneDokumentu*> removed;
    // RemoveDeleted takes the marked documents out of the open list and hands them back; without
    // their data pointers the viewers could not tell which entries to drop.
    for (const platform::IntfPtr<IMojDokument>& gone : FOpenDocuments->RemoveDeleted())
        removed.insert(gone->GetDaneDokumentu().Get());
    // Taken after RemoveDeleted, so the steps below cannot put a deleted document back.
    const TMojeDokumenty& open = MojeDokumenty();
    const auto isRemoved = [&removed](const TViewerDocument& Document) {
        return removed.count(Document.DaneDokumentu.Get()) > 0;
    };
    if (!removed.empty()) {
        const auto before = FPagesViewerDocuments.size();
        std::erase_if(FPagesViewerDocuments, isRemoved);
        changed = changed || before != FPagesViewerDocuments.size();
        // Goes from the last viewer to the first, because erasing one moves those behind it down.
        // With viewers 0, 1, 2 and both 1 and 2 empty, a forward walk that erased 1 would step
        // over the old 2.
        for (auto at = FPagesViewers.size(); at-- > 0;) {
            std::erase_if(FPagesViewers[at].Documents, isRemoved);
            if (FPagesViewers[at].Documents.empty()) {
                FPagesViewers.erase(FPagesViewers.begin() + std::ptrdiff_t(at));
                changed = true;
            }
        }
    }
    // Every open document in the main viewer, at its position.
    for (size_t i = 0; i < open.size(); ++i) {
        IMojDokument* document = open[i].Get();
        const auto shown = std::find_if(FPagesViewerDocuments.begin(), FPagesViewerDocuments.end(),
                                        [document](const TViewerDocument& Shown) {
                                            return Shown.DaneDokumentu.Get() == document->GetDaneDokumentu().Get();
                                        });
        if (shown == FPagesViewerDocuments.end()) {
            TViewerDocument added{document->GetDefFormul(), document->GetDaneDokumentu(), 0, QString(), QString()};
            // The position is capped by the list's length, as an iterator past the end would be
            // invalid. With two documents shown and a new one at position 5, it goes to the end.
            FPagesViewerDocuments.insert(
                FPagesViewerDocuments.begin() + std::ptrdiff_t(std::min(i, FPagesViewerDocuments.size())), added);
            changed = true;
        }
    }
    // And each in an extra viewer of its own, hidden until its tab is chosen.
    for (const platform::IntfPtr<IMojDokument>& document : open) {
        // Looks into all documents of all extra viewers, so a document that already has a viewer
        // does not get a second one and a second tab.
        const bool shown = std::any_of(FPagesViewers.begin(), FPagesViewers.end(), [&](const TExtraViewer& Viewer) {
            return std::any_of(Viewer.Documents.begin(), Viewer.Documents.end(), [&](const TViewerDocument& Shown) {
                return Shown.DaneDokumentu.Get() == document->GetDaneDokumentu().Get();
            });
        });
        if (shown)
            continue;
        TExtraViewer viewer;
        viewer.Viewer = MakePagesViewer(FMLayout);
        BindViewerEvents(*viewer.Viewer);
        // The new viewer takes over the editing and read-only state of the main one; otherwise the
        // same document could be editable on one tab and locked on the other.
        viewer.Viewer->SetEditing(FPagesViewer->Editing());
        viewer.Viewer->SetReadOnly(FPagesViewer->ReadOnly());
        viewer.Viewer->SetCreateFieldRectangles(true);
        viewer.Viewer->SetFieldRectanglesVisible(true);
        // Hidden at once, since the tab bar has no tab for it yet. UpdateVisiblePagesViewer shows
        // it when its tab is current.
        viewer.Viewer->Widget()->hide();
        if (FPagesViewerLayout)
            FPagesViewerLayout->addWidget(viewer.Viewer->Widget(), 1);
        viewer.Documents.push_back({document->GetDefFormul(), document->GetDaneDokumentu(), 0, QString(), QString()});
        // The viewer is moved into the list, so the local variable must not be used after this
        // line. New viewers go to the end, and their order decides the order and numbers of the
        // tabs.
        FPagesViewers.push_back(std::move(viewer));
        changed = true;
    }
    // Runs even when nothing was added or removed, so the viewers also pick up changes made to
    // existing entries.
    ApplyViewerDocuments();
    if (changed)
        FPagesViewer->RealignControls();
    UpdateTabsCaptions(nullptr);
}

void TDocumentsForm::UpdateVisiblePagesViewer()
{
    const int current = FTabBar->currentIndex();
    // With no tabs, or on the common tab, the main viewer is the one to show. The loop settles
    // this again from FTabItems when there are entries.
    bool mainVisible = FTabItems.empty() || current <= 0;
    for (size_t tab = 0; tab < FTabItems.size(); ++tab) {
        const int viewer = FTabItems[tab].FPagesViewer;
        const bool visible = int(tab) == current;
        if (viewer < 0)
            mainVisible = visible && !FPagesViewerDocuments.empty();
        else if (viewer < PagesViewerCount())
            FPagesViewers[size_t(viewer)].Viewer->Widget()->setVisible(
                visible && !FPagesViewers[size_t(viewer)].Documents.empty());
    }
    FPagesViewer->Widget()->setVisible(mainVisible && !FPagesViewerDocuments.empty());
    // The common tab alone is not worth a tab bar, so the bar appears from the first document on:
    // two tabs for one document. The news viewer takes the opposite state.
    const bool tabsVisible = FTabBar->count() > 1;
    TabControl->setVisible(tabsVisible);
    bCloseTab->setEnabled(!ActiveViewerDocuments().empty());
    if (FRSSViewer)
        FRSSViewer->Widget()->setVisible(!tabsVisible);
    // Looked up by object name, so renaming that widget would silently leave the start buttons as
    // they are.
    if (QWidget* start = FMLayout->findChild<QWidget*>(QStringLiteral("StartButtons")))
        start->setVisible(MojeDokumenty().empty());
    UpdateTopLayoutHeight();
}

// --- Tabs and captions ------------------------------------------------------------------------

QString TDocumentsForm::MakeTabCaption(const TViewerDocument* Dokument, const QString& Value) const
{
    if (!Dokument || !Dokument->DaneDokumentu)
        return QStringLiteral("Dokument");
    // A positive FLP is the viewer's number: 3 gives "3) " and the short caption. With no number
    // the caption passed in comes back unchanged.
    if (Dokument->FLP > 0)
        return QString::number(Dokument->FLP) + QStringLiteral(") ") + Dokument->ShortCaption();
    return Value;
}

// Chooses the caption above the document. One with a parent shows its short caption; otherwise a
// caption given by the user wins, provided it differs from the default by more than outer spaces.
// Although the method is const, it may change the document's data.
QString TDocumentsForm::MakeLabelCaption(const TViewerDocument* Dokument) const
{
    if (!Dokument || !Dokument->DaneDokumentu)
        return QStringLiteral("Dokument");
    const auto doc = Dokument->DaneDokumentu->GetFormularzeZUV_Doc();
    if (doc && doc->ParentDocCount() > 0)
        return Dokument->ShortCaption();
    const QString user = Dokument->DaneDokumentu->GetUserCaption();
    // The default caption comes from the engine document; without one it is empty, so any user
    // caption that is not blank is kept.
    const QString standard = doc ? doc->DefaultCaption(true) : QString();
    if (user != standard && user.trimmed() != standard.trimmed())
        return user;
    // A user caption equal to the default is erased, so the document goes on following the
    // default. Were it kept, it would look like the user's own choice as soon as the default
    // changed.
    Dokument->DaneDokumentu->SetUserCaption(QString());
    return Dokument->ShortCaption();
}

// Rebuilds the tab bar from nothing out of FPagesViewers. FTabItems is filled in step with the
// tabs, so entry n always describes tab n; code that adds or removes a tab has to do the same to
// both. Any pending deferred action is stopped first.
void TDocumentsForm::UpdateTabControl()
{
    TimerUpdateTabsCaption.stop();
    const int oldIndex = FTabBar->currentIndex();
    const bool hadTabs = FTabBar->count() > 0;
    // Removing and adding tabs moves the current index. Without the blocker the bar would signal
    // changes while FTabItems no longer matches it.
    const QSignalBlocker blocker(FTabBar);
    while (FTabBar->count() > 0)
        FTabBar->removeTab(FTabBar->count() - 1);
    FTabItems.clear();
    FTabBar->addTab(QStringLiteral("Razem"));
    // The common tab has no extra viewer; -1 stands for the main one throughout the class.
    FTabItems.push_back({-1});
    QStringList captions;
    for (int i = 0; i < PagesViewerCount(); ++i) {
        TViewerDocuments& documents = FPagesViewers[size_t(i)].Documents;
        if (documents.empty()) {
            // A placeholder keeps captions and viewers at the same positions, on which the tab
            // loop below relies.
            captions << QString();
            continue;
        }
        TViewerDocument& first = documents.front();
        // The number is the viewer's position plus one, so it is also the tab's index. After
        // viewer 0 closes, the document that was "2) " becomes "1) ".
        first.FLP = i + 1;
        first.TabCaption = MakeTabCaption(&first, first.TabCaption);
        captions << first.TabCaption;
    }
    // Numbering runs over all captions together, after the FLP prefix has been put in front of
    // them.
    const QStringList texts = NumberedTabTexts(captions);
    for (int i = 0; i < PagesViewerCount(); ++i) {
        FTabBar->addTab(texts[i]);
        FTabItems.push_back({i});
    }
    if (hadTabs)
        FTabBar->setCurrentIndex(std::min(oldIndex < 0 ? 0 : oldIndex, FTabBar->count() - 1));
    else
        FTabBar->setCurrentIndex(0);
    // The start buttons make sense while no document is open. Each also has a flag of its own, and
    // both conditions must hold.
    const bool noViewer = FPagesViewers.empty();
    bNew->setVisible(noViewer && bNewVisible);
    bOpen->setVisible(noViewer && bOpenVisible);
    bFromFile->setVisible(noViewer && bFromFileVisible);
    bForum->setVisible(noViewer && bforumVisible);
    ApplyViewerDocuments();
    UpdateWindowCaption();
}

// Null asks for the captions of all documents. The request is only noted here; several calls
// before the timer fires end in one update, and the last call decides which document it concerns.
void TDocumentsForm::UpdateTabsCaptions(model::IVKD5DaneDokumentu* ADocument)
{
    FDocumentUpdateCaption = ADocument;
    // Set on each call, so a request for one document cancels an earlier wish to update all.
    FDocumentUpdateCaptionAll = !ADocument;
    StartDeferredAction(da_Caption);
}

// Compares the new label captions with those shown and passes them on when they differ. Null means
// every document. The tabs are rebuilt in either case, since their numbers may have changed though
// no label did.
void TDocumentsForm::UpdateCaptionsOf(model::IVKD5DaneDokumentu* Document)
{
    bool changed = false;
    for (TViewerDocument& shown : FPagesViewerDocuments) {
        if (Document && shown.DaneDokumentu.Get() != Document)
            continue;
        const QString caption = MakeLabelCaption(&shown);
        if (caption != shown.LabelCaption) {
            shown.LabelCaption = caption;
            changed = true;
        }
    }
    // The extra viewers follow only when the main viewer changed.
    if (changed) {
        // These viewers hold entries of their own for the same documents, so the caption has to be
        // written there too.
        for (TExtraViewer& viewer : FPagesViewers)
            for (TViewerDocument& shown : viewer.Documents)
                if (!Document || shown.DaneDokumentu.Get() == Document)
                    shown.LabelCaption = MakeLabelCaption(&shown);
    }
    UpdateTabControl();
}

void TDocumentsForm::TabcontrolPopupMenuBeforePopup()
{
    // Both items are hidden first, so the early return for an empty window leaves nothing to
    // click.
    TabControlPopupMenuRemove->setVisible(false);
    pmCloseAllOthers->setVisible(false);
    const int shown = int(ActiveViewerDocuments().size());
    if (shown == 0)
        return;
    TabControlPopupMenuRemove->setVisible(true);
    // On the common tab the command covers the whole main list, so its text depends on how many
    // documents that is.
    TabControlPopupMenuRemove->setText(shown == 1 ? QStringLiteral("Zamknij") : QStringLiteral("Zamknij wszystko"));
    // "All others" needs a tab of one document and at least one more document open; on the common
    // tab there is no single one to keep.
    pmCloseAllOthers->setVisible(ActivePagesViewer() >= 0 && MojeDokumentyCount() > 1);
}

// Runs when the user goes to another tab. The viewers are switched first, because the error list,
// the status panel, the menu and the window caption depend on which documents are active.
void TDocumentsForm::TabControlChange()
{
    // Editing takes place in the main viewer, which may be about to be hidden, so its editor is
    // closed before the visibility changes.
    if (FPagesViewer->IsEditingField())
        FPagesViewer->StopEditor();
    UpdateVisiblePagesViewer();
    WypelnijOknoBledow(true);
    UpdateErrorStatusPanel();
    UpdateMenu();
    UpdateWindowCaption();
}

void TDocumentsForm::UstawCurrentDataArea()
{
    // The data area follows from the open documents, so this is called again after deferred
    // actions, which may have closed some.
    SetCurrentDataArea(CalcDataArea(MojeDokumenty()));
}

// --- Deferred actions ------------------------------------------------------------------------

void TDocumentsForm::StartDeferredAction(TDeferredAction Action, int Index)
{
    // There is a single slot: a new request replaces the action and index still waiting. A caller
    // that needs both has to chain them, as da_Close does by asking for da_Caption once it is
    // done.
    FTimerUpdateTabsCaption_Sender = Action;
    FTimerUpdateTabsCaption_Index = Index;
    TimerUpdateTabsCaption.start();
}

void TDocumentsForm::TimerUpdateTabsCaptionTimer()
{
    TimerUpdateTabsCaption.stop();
    // The action is copied and the slot reset before any work, because a case may ask for the next
    // action itself and that request must not be overwritten afterwards.
    const TDeferredAction action = FTimerUpdateTabsCaption_Sender;
    FTimerUpdateTabsCaption_Sender = da_Caption;
    const auto closeViewers = [this](const std::vector<int>& Viewers) {
        // The call matters for the marks it leaves on the documents; the list to delete is then
        // read back by GetMojeDokumentyToDelete, and the returned family is not needed.
        const TMojeDokumenty family = SelectFormulsToDelete(Viewers);
        const bool closed = DeleteMojeDokumenty(GetMojeDokumentyToDelete(), true);
        // The marks are cleared whether or not the closing went through. Left in place after a
        // refusal, they would add these documents to the next close.
        ClearDeletedMarks();
        (void)family;
        return closed;
    };
    switch (action) {
    case da_Close: {
        const int active = ActivePagesViewer();
        // On the common tab the index is -1, which SelectFormulsToDelete reads as the main viewer,
        // so all documents shown there are closed.
        std::vector<int> viewers{active};
        if (closeViewers(viewers))
            StoreToUndo(true);
        // The flag makes the following caption action cover all documents, even if a single one
        // was still noted from an earlier request.
        FDocumentUpdateCaptionAll = true;
        StartDeferredAction(da_Caption);
        break;
    }
    case da_CloseOthers:
    case da_CloseAll: {
        const int active = ActivePagesViewer();
        std::vector<int> viewers;
        // The indices are collected before anything is closed, as closing changes the numbers of
        // the viewers.
        for (int i = 0; i < PagesViewerCount(); ++i)
            if (action == da_CloseAll || i != active)
                viewers.push_back(i);
        if (closeViewers(viewers))
            StoreToUndo(true);
        UpdateMenu();
        break;
    }
    case da_CloseForm:
        // The viewer comes from the index given to StartDeferredAction, not from the current tab,
        // so a form can be closed without being activated.
        if (closeViewers({FTimerUpdateTabsCaption_Index})) {
            StoreToUndo(true);
            UpdateMenu();
        }
        break;
    case da_Import:
        // The import module of that position, over this window and the forms.
        if (const auto manager = store::GetImportManager(FTimerUpdateTabsCaption_Index)) {
            const auto forms = GetFormsManager();
            manager->OpenImport(intptr_t(platform::RegisterNativeWindow(this)), 0, u"", forms.Get());
        }
        break;
    case da_Caption:
        UpdateCaptionsOf(FDocumentUpdateCaptionAll ? nullptr : FDocumentUpdateCaption.Get());
        // Lets go of the document after the update, so the window does not hold it longer than the
        // request needs.
        FDocumentUpdateCaption = nullptr;
        FDocumentUpdateCaptionAll = false;
        break;
    }
    UstawCurrentDataArea();
}

// --- Families to close -----------------------------------------------------------------------

TMojeDokumenty TDocumentsForm::SelectFormulsToDelete(const std::vector<int>& Viewers)
{
    std::vector<interfaces::IFormularzeZUV_Doc*> shown;
    for (const int viewer : Viewers) {
        const TViewerDocuments& documents = viewer < 0 ? FPagesViewerDocuments
            : viewer < PagesViewerCount()              ? FPagesViewers[size_t(viewer)].Documents
                                                       : kNoDocuments;
        for (const TViewerDocument& document : documents)
            if (document.DaneDokumentu)
                shown.push_back(document.DaneDokumentu->GetFormularzeZUV_Doc().Get());
    }
    return FOpenDocuments->SelectFormulsToDelete(shown);
}

// --- Synchronisation with the database -------------------------------------------------

void TDocumentsForm::SynchronizeDokumenty()
{
    // Drops what an earlier run left waiting, so a document is not opened again on the strength of
    // an old comparison.
    FDokumentyDoWczytania.clear();
    // Only documents loaded from the database are compared with it.
    if (std::none_of(MojeDokumenty().begin(), MojeDokumenty().end(), [](const platform::IntfPtr<IMojDokument>& Open) {
            return Open->GetDaneDokumentu() && Open->GetDaneDokumentu()->GetIsLoaded();
        }))
        return;
    const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
    const platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> manager = get ? get(!FUseDBFendo) : nullptr;
    if (!manager)
        return;
    TMojeDokumenty toClose;
    // Collects an open document and its open descendants, marking each as deleted. A child that is
    // not open ends the descent, so its own children are not looked at.
    const auto addFamilyToClose = [&](IMojDokument* Document) {
        std::function<void(interfaces::IFormularzeZUV_Doc*, int)> add = [&](interfaces::IFormularzeZUV_Doc* Doc,
                                                                            int Depth) {
            const platform::IntfPtr<IMojDokument> open = FindMojDok(Doc);
            // The depth limit ends the recursion even if the child links form a ring, since
            // documents already taken are still descended into.
            if (!open || Depth > 64)
                return;
            // A document reached twice, for example through two parents, enters the list once and
            // so is closed once.
            if (std::none_of(toClose.begin(), toClose.end(),
                             [&](const auto& Taken) { return Taken.Get() == open.Get(); })) {
                open->SetDeleted(true);
                toClose.push_back(open);
            }
            for (int32_t i = 0; i < Doc->ChildDocCount(); ++i)
                add(Doc->GetChildDoc(i).Get(), Depth + 1);
        };
        add(EngineDocOf(Document).Get(), 0);
    };
    // Parents and children of a reloaded document are checked again too.
    std::function<void(interfaces::IFormularzeZUV_Doc*, std::vector<interfaces::IFormularzeZUV_Doc*>&)> queueRelated =
        [&](interfaces::IFormularzeZUV_Doc* Doc, std::vector<interfaces::IFormularzeZUV_Doc*>& Path) {
            if (!Doc || std::find(Path.begin(), Path.end(), Doc) != Path.end())
                return;
            Path.push_back(Doc);
            for (int32_t i = 0; i < Doc->ParentDocCount(); ++i) {
                const auto parent = Doc->GetParentDoc(i);
                ToCalculate(FindMojDok(parent.Get()).Get(), true, false);
                queueRelated(parent.Get(), Path);
            }
            for (int32_t i = 0; i < Doc->ChildDocCount(); ++i) {
                const auto child = Doc->GetChildDoc(i);
                ToCalculate(FindMojDok(child.Get()).Get(), true, false);
                queueRelated(child.Get(), Path);
            }
            Path.pop_back();
        };
    // The loop runs over a copy of the list, so reloading and queueing cannot disturb the
    // iteration.
    const TMojeDokumenty open = MojeDokumenty();
    for (const platform::IntfPtr<IMojDokument>& document : open) {
        const auto dane = document->GetDaneDokumentu();
        const auto definition = document->GetDefFormul();
        // Documents never loaded from the database have no record to compare with.
        if (!dane || !definition || !dane->GetIsLoaded())
            continue;
        platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc> record;
        // A table the store now refuses has nothing newer to offer: the document stays.
        try {
            // The record is looked up by the form's symbol, the document's data area and its ID;
            // without a data file there is no record.
            const auto file = manager->GetDataFile(definition->GetSymbol(), QString(), dane->GetDataArea());
            record = file ? file->DataDocByID(dane->GetID()) : nullptr;
        } catch (const platform::Exception& e) {
            qCWarning(lcApp).noquote() << e.Message();
            continue;
        }
        // The record must be strictly newer. Equal dates count as unchanged, so saving from this
        // window does not by itself cause a reload.
        if (!record || !(record->GetDateModify() > dane->GetDateModify()))
            continue;
        // Equal child lists mean the family's shape is the same and new values suffice. Otherwise
        // the open children no longer match the record and patching one document would not be
        // enough.
        if (record->GetChildDataDocsID() == dane->GetChildDataDocsID()) {
            LoadFromDataDoc(document.Get(), record.Get());
            ToCalculate(document.Get(), true, false);
            std::vector<interfaces::IFormularzeZUV_Doc*> path;
            // Values pass between related documents, so parents and children go into the
            // calculation queue too, and then theirs.
            queueRelated(EngineDocOf(document.Get()).Get(), path);
            dane->SetModifiedFlag(true);
        } else {
            addFamilyToClose(document.Get());
            // Symbol and ID are noted now, because the document itself will be gone when the timer
            // opens it again.
            FDokumentyDoWczytania.push_back({definition->GetSymbol(), dane->GetID()});
        }
    }
    if (!MojeDokumentyForCalculate().empty()) {
        // Copied before the calculation, so the loop below still knows these documents whatever
        // the calculation leaves in the queue.
        const TMojeDokumenty calculated = MojeDokumentyForCalculate();
        CalculateMojeDokumenty(true, false, false);
        RefreshDocumentTexts(false);
        WypelnijOknoBledow(false);
        UpdateTabsCaptions(nullptr);
        for (const platform::IntfPtr<IMojDokument>& document : calculated)
            if (const auto dane = document->GetDaneDokumentu())
                dane->SetIsModified(false);
    }
    // Closing waits until the loop and the calculation are over, so neither works on documents
    // that are already closed.
    if (!toClose.empty()) {
        DeleteMojeDokumenty(toClose, false);
        ClearDeletedMarks();
        // The reopening is left to the timer and happens only when something was noted for it.
        if (!FDokumentyDoWczytania.empty())
            TimerOpenSelectForms.start();
    }
}

// --- Refreshes -------------------------------------------------------------------------------

void TDocumentsForm::UpdateAll(IMojDokument* SelectedDok)
{
    // While the lock is set the call is dropped, not remembered, so whoever releases it has to
    // refresh the window.
    if (FLockUpdateAll)
        return;
    const core::TWaitCursor wait;
    UpdatePagesViewers();
    UpdateTabControl();
    UpdateTabsCaptions(nullptr);
    if (SelectedDok)
        SetActivePagesViewerByMojDokument(SelectedDok);
    UpdateVisiblePagesViewer();
    WypelnijOknoBledow(false);
    RefreshDocumentTexts(false);
    UpdateMenu();
    FPagesViewer->RealignControls();
}

void TDocumentsForm::RefreshDocumentTexts(bool Allways)
{
    (void)Allways;
    ApplyViewerDocuments();
}

// Closes by making the document's tab current and asking for da_Close, which acts on the active
// viewer. The search stops at the first match, and an unknown ID changes nothing.
void TDocumentsForm::CloseDocumentByID(const QString& DaneDokumentuID)
{
    // If the editor refuses to stop, the closing is given up and the field's contents stay with
    // the user.
    if (FPagesViewer->IsEditingField() && !FPagesViewer->StopEditor())
        return;
    for (int i = 0; i < PagesViewerCount(); ++i) {
        for (const TViewerDocument& shown : FPagesViewers[size_t(i)].Documents) {
            if (shown.DaneDokumentu && shown.DaneDokumentu->GetID() == DaneDokumentuID) {
                SetActivePagesViewer(i);
                StartDeferredAction(da_Close);
                return;
            }
        }
    }
}

// Sets another owner window for the questions asked during one save. The previous owner comes back
// on every way out, exceptions included, so nested calls restore each other's value in turn.
void TDocumentsForm::SaveFormulsFor(bool SaveAs, platform::TWindowHandle Owner)
{
    const platform::TWindowHandle previous = FSaveQueryOwner;
    FSaveQueryOwner = Owner;
    try {
        SaveFormuls(SaveAs);
    } catch (...) {
        FSaveQueryOwner = previous;
        throw;
    }
    FSaveQueryOwner = previous;
}

void TDocumentsForm::ShowFastInfo(const QString& Text, bool Ok, int ATimeLen)
{
    // The status line repeats the message, so that it can be read after the panel fades.
    FFastInfo = Text;
    // A negative time becomes 0, which Qt takes as "until replaced or cleared". The panel gets the
    // time as it was given.
    statusBar()->showMessage(Text, ATimeLen < 0 ? 0 : ATimeLen);
    FErrorPanel->ShowFastInfo(Text, Ok, ATimeLen);
}

void TDocumentsForm::HideFastInfo()
{
    // The status bar is cleared only while it still shows this message, so a later message from
    // elsewhere survives.
    if (statusBar()->currentMessage() == FFastInfo)
        statusBar()->clearMessage();
    FFastInfo.clear();
    FErrorPanel->HideFastInfoPanel(true, false);
}

// --- Creating documents ----------------------------------------------------------------------

bool TDocumentsForm::DownloadForms(const QString& Symbols, int Mode)
{
    (void)Mode;
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    if (!manager)
        return false;
    const QString uniqueID = FUserProfile ? MakeUniqueID(FAppProfile.Get(), FUserProfile.Get()) : QString();
    return DownloadFormsWindow(this, manager.Get(), Symbols, uniqueID);
}

bool TDocumentsForm::FormIsOpen(const QString& Symbol)
{
    TDocumentsFormsList& forms = DocumentsForms();
    // Looks through the document windows of the whole program, not just this one, because
    // AddNewFormuls must not update a form that another window has open.
    for (int i = 0; i < forms.Count(); ++i)
        if (forms.GetItems(i)->OpenDocuments().HasForm(Symbol))
            return true;
    return false;
}

// Creates one document but does not add it to FOpenDocuments; AddNewFormul does that. It goes
// through four stages: decide about a download, get a usable entry, check its version, build the
// document with its definition and data. On failure it returns null and leaves the reason in
// FLastError and FLastErrorText.
platform::IntfPtr<IMojDokument> TDocumentsForm::AddNewFormul_(const TRFormSymbolAndDataID& Symbol,
                                                              const QString& ADataArea,
                                                              const TNewFormulOptions& Options)
{
    const QString symbol = Symbol.FormSymbol;
    // The common end of the failing paths outside the download loop. The text is kept for the
    // caller even when a silent call shows no box.
    const auto fail = [&](TNewFormulError Error, const QString& Text) -> platform::IntfPtr<IMojDokument> {
        AppendLine(FLastErrorText, Text);
        FLastError = Error;
        if (!Options.Silent)
            platform::UIServices().MessageBox(FLastErrorText, kUwaga, platform::MB_OK | platform::MB_ICONERROR);
        return nullptr;
    };
    // The text starts empty for each form, while FLastError keeps its value until
    // GetLastNewFormulError reads it.
    FLastErrorText.clear();
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    // Without a manager the caller still learns why nothing opened.
    if (!manager)
        return fail(nfe_ModuleNotExist, NotFoundText(symbol));
    const bool profileMissing = FUserProfile && FUserProfile->GetDownloadFormMissing();
    const bool profileCurrent = FUserProfile && FUserProfile->GetDownloadCurrentVersionForm();
    bool considered = false;
    bool markDownload = false;
    platform::IntfPtr<interfaces::IFormParam_ver1_0> entry = manager->Get_FormBySymbol(symbol);
    if (!Options.NoDownload) {
        if (!entry) {
            // An unknown form has no entry to mark, so the profile's wish to fetch missing forms
            // decides alone.
            markDownload = profileMissing;
        } else if (!ModuleUsable(*entry)) {
            const bool value = DownloadAccepted() || profileMissing;
            // The mark is also set to false here, which takes back one left from an earlier
            // attempt when neither the user nor the profile agrees.
            entry->SetForDownload(value);
            markDownload = value;
            considered = true;
            if (entry->OffLine() && !QFileInfo::exists(entry->GetFileName())) {
                // The entry claims to be on disk but its file is gone, so the catalogue is read
                // again and the entry fetched anew; the old one may be out of date.
                manager->Reload(interfaces::ut_now, interfaces::ut_none, nullptr, QString(), QString());
                entry = manager->Get_FormBySymbol(symbol);
            }
        }
        // For users who want current versions, a newer module is a reason to download even if the
        // present one works. An outdated module counts here only when the profile does not fetch
        // missing forms, as the branch above already marked it otherwise.
        if (entry && entry->OffLine() && profileCurrent
            && (entry->GetModuleTime() < entry->NewModuleTime()
                || (entry->ModuleVersionActual() == interfaces::mva_modulNieaktualny && !profileMissing))) {
            entry->SetForDownload(true);
            markDownload = true;
        }
    }
    // Tries until the entry is available locally or the user gives up. A second round comes only
    // after the user agrees to download.
    for (;;) {
        if (markDownload) {
            if (DownloadForms(symbol, 0)) {
                const int32_t errors = manager->LastErrorCount();
                for (int32_t i = 0; i < errors; ++i)
                    if (const auto error = manager->GetLastErrors(i))
                        AppendLine(FLastErrorText, error->Text());
                // The form list is refreshed only after a download without errors, and its text
                // replaces what was gathered so far.
                if (errors == 0)
                    FLastErrorText = UpdateFormList(interfaces::ut_none, interfaces::ut_none);
            }
            // Asked for again even if the download was refused, so the test below never relies on
            // an entry from before it.
            entry = manager->Get_FormBySymbol(symbol);
        }
        if (entry && entry->OffLine())
            break;
        AppendLine(FLastErrorText, NotFoundText(symbol));
        FLastError = nfe_ModuleNotExist;
        if (Options.Silent)
            return nullptr;
        // The offer needs an entry that can be marked. A symbol unknown to the catalogue gets the
        // plain message, since there is nothing to mark.
        if (entry && (considered || profileMissing)) {
            const int answer = platform::UIServices().MessageBox(
                FLastErrorText + QStringLiteral("\n\nCzy pobrać ten i inne formularze z internetu?"), kUwaga,
                platform::MB_YESNO | platform::MB_ICONERROR);
            if (answer != platform::IDYES)
                return nullptr;
            entry->SetForDownload(true);
            // Remembered for the process, so the next missing form is fetched without this
            // question.
            DownloadAccepted() = true;
            markDownload = true;
            // Clears the "not found" text, or it would stand above the result of the next attempt.
            FLastErrorText.clear();
            continue;
        }
        platform::UIServices().MessageBox(FLastErrorText, kUwaga, platform::MB_OK | platform::MB_ICONERROR);
        return nullptr;
    }
    // Checked after the download, so a module that was just updated passes. Old module and old
    // program get separate codes, because AddNewFormuls reports them in separate sentences.
    switch (entry->ModuleVersionActual()) {
    case interfaces::mva_modulNieaktualny:
        return fail(nfe_ModuleVersion,
                    QStringLiteral("Moduł formularza %1 jest nieaktualny w stosunku do wersji "
                                   "programu. Należy zaktualizować moduł formularza.")
                        .arg(QFileInfo(entry->GetFileName()).completeBaseName()));
    case interfaces::mva_ProgramNieaktualny:
        return fail(nfe_AppVersion,
                    QStringLiteral("Program jest nieaktualny w stosunku do versji formularza. Aby "
                                   "otworzyć formularz należy zaktualizować program."));
    default:
        break;
    }
    // Read before DataDoc, which may change the number of default streams. If it was 0 and is 2
    // afterwards, the defaults are loaded; if it was 2 and stays 2, they are not.
    const int32_t streams = entry->DataStreamDefaultCount();
    const platform::IntfPtr<interfaces::IFormularzeZUV_Doc> doc = entry->DataDoc();
    if (!doc)
        return fail(nfe_ModuleNotExist, NotFoundText(symbol));
    if (entry->DataStreamDefaultCount() > 0 && entry->DataStreamDefaultCount() != streams)
        model::LoadDataStreamDefaults();
    // Set before the definition is built from this engine document, so events and data area are in
    // place by then.
    doc->SetAppEvents(FAppEvents.Get());
    doc->SetDataArea(ADataArea);
    platform::IntfPtr<interfaces::IFormEntryAccess> access;
    // Access to the catalogue entry exists for the store's own entry class; for another
    // implementation it stays null and the definition is asked for without it.
    if (auto* own = dynamic_cast<store::TFormParam_ver1_0*>(entry.Get()))
        access = store::FormEntryAccess(own);
    const platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition =
        model::GetFormDefinition(access.Get(), doc.Get());
    // Without a definition the caller still learns why nothing opened.
    if (!definition)
        return fail(nfe_ModuleNotExist, NotFoundText(symbol));
    const platform::IntfPtr<model::IVKD5DaneDokumentu> dane =
        core::NewIntf<model::IVKD5DaneDokumentu, model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), ADataArea);
    // Set before the data is loaded below. New documents come with an empty ID.
    dane->SetID(Symbol.DataID);
    auto document = core::NewIntf<IMojDokument, TMojDokument>(this);
    document->SetDefFormul(definition.Get());
    document->SetDaneDokumentu(dane.Get());
    if (FUserProfile)
        if (const auto history = FUserProfile->HistoryOpenedForms())
            history->Add(symbol);
    LoadDaneDokumentuParamsFromUserProfile(dane.Get(), FUserProfile.Get());
    // Data is loaded unless the document is new and was not asked to take data. AsNew with UseData
    // therefore loads a record, and AddNewFormuls removes its ID afterwards.
    if (!Options.AsNew || Options.UseData)
        LoadDaneDokumentow({document}, Options);
    return document;
}

platform::IntfPtr<IMojDokument> TDocumentsForm::OpenDocumentsNewDocument(const QString& FormSymbol,
                                                                         const QString& DataArea, bool Silent)
{
    TNewFormulOptions options;
    options.Silent = Silent;
    // Uses the variant that does not register the document, so adding it to the open documents is
    // left to the caller.
    return AddNewFormul_({FormSymbol, QString()}, DataArea, options);
}

void TDocumentsForm::OpenDocumentsSaved()
{
    // After a save the captions of all documents are checked again, by the timer rather than at
    // once.
    FDocumentUpdateCaptionAll = true;
    StartDeferredAction(da_Caption);
}

platform::IntfPtr<IMojDokument> TDocumentsForm::AddNewFormul(const TRFormSymbolAndDataID& Symbol,
                                                             const QString& ADataArea, const TNewFormulOptions& Options)
{
    platform::IntfPtr<IMojDokument> document = AddNewFormul_(Symbol, ADataArea, Options);
    // Only a created document enters the open list. The window is not refreshed here, so a batch
    // can add several and call UpdateAll once.
    if (document)
        FOpenDocuments->Add(document);
    return document;
}

TNewFormulError TDocumentsForm::GetLastNewFormulError()
{
    // Reading resets the code to nfe_ok, so it can be asked for once per failure.
    const TNewFormulError error = FLastError;
    FLastError = nfe_ok;
    return error;
}

QString TDocumentsForm::GetLastErrorText()
{
    QString text;
    // The swap hands the text over and leaves the member empty, as with the error code above.
    text.swap(FLastErrorText);
    return text;
}

QString TDocumentsForm::CaptionsOfSymbols(const QStringList& Symbols)
{
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    QStringList captions;
    for (const QString& symbol : Symbols) {
        // A form without an entry, or any form when there is no manager, is named by its symbol.
        // The result keeps the order of the symbols and has one name for each.
        const auto entry = manager ? manager->Get_FormBySymbol(symbol) : nullptr;
        if (!entry)
            captions << symbol;
        else if (!entry->ShortTitle().isEmpty())
            captions << entry->ShortTitle();
        else
            captions << entry->Title();
    }
    return captions.join(QStringLiteral(", "));
}

TMojeDokumenty TDocumentsForm::AddNewFormuls(const QStringList& Symbols, const QString& ADataArea, bool StopOnError)
{
    TRFormSymbolAndDataIDs forms;
    // An empty ID asks for a new document rather than a stored one.
    for (const QString& symbol : Symbols)
        forms.push_back({symbol, QString()});
    TNewFormulOptions options;
    options.StopOnError = StopOnError;
    return AddNewFormuls(forms, ADataArea, options);
}

// Opens a batch: one download for all forms that need it, then the documents one by one, then a
// single report of those that failed, and last the calculation and refresh. The result is empty if
// the download is refused, if StopOnError meets a failure or if the user declines to open the
// rest.
TMojeDokumenty TDocumentsForm::AddNewFormuls(const TRFormSymbolAndDataIDs& Forms, const QString& ADataArea,
                                             const TNewFormulOptions& Options)
{
    TMojeDokumenty opened;
    if (Forms.empty())
        return opened;
    bool listUpdateNeeded = false;
    platform::IntfPtr<IMojDokument> firstNew;
    QString messages;
    QStringList notFound;
    QStringList tooOld;
    QStringList programTooOld;
    core::BeginWaitCursor();
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    // The manager's own value is kept, because the batch sets another and both ways out must put
    // it back.
    const int32_t formBuffer = manager ? manager->GetFormBuffer() : 0;
    // Ends the batch on its normal ways out. The buffer and the cursor are restored before the
    // message box, so the user does not answer under a wait cursor. The form list is updated last,
    // if something called for it.
    const auto finish = [&] {
        if (manager)
            manager->SetFormBuffer(formBuffer);
        core::EndWaitCursor();
        if (!messages.isEmpty())
            platform::UIServices().MessageBox(messages, kUwaga, platform::MB_OK | platform::MB_ICONWARNING);
        if (listUpdateNeeded) {
            const QString text = UpdateFormList(interfaces::ut_now, interfaces::ut_none);
            if (!text.isEmpty())
                ShowFastInfo(text, false, -1);
        }
        return opened;
    };
    // Takes back the documents opened so far and empties the result, so the caller gets either the
    // whole agreed set or nothing.
    const auto removeNew = [&] {
        RemoveMojeDokumenty(opened);
        opened.clear();
        UpdateAll(firstNew.Get());
    };
    try {
        if (manager)
            manager->SetFormBuffer(100);
        bool anyForDownload = false;
        const bool profileMissing = FUserProfile && FUserProfile->GetDownloadFormMissing();
        const bool profileCurrent = FUserProfile && FUserProfile->GetDownloadCurrentVersionForm();
        // Marks missing or outdated modules if the profile allows it. A usable module that the
        // list does not show as local just needs the list updated, without a download.
        if (manager && profileMissing) {
            for (const TRFormSymbolAndDataID& form : Forms) {
                const auto entry = manager->Get_FormBySymbol(form.FormSymbol);
                if (!entry)
                    continue;
                if (ModuleUsable(*entry)) {
                    if (!entry->OffLine())
                        listUpdateNeeded = true;
                } else {
                    entry->SetForDownload(true);
                    anyForDownload = true;
                    if (entry->OffLine())
                        listUpdateNeeded = true;
                }
            }
        }
        if (manager && profileCurrent) {
            for (const TRFormSymbolAndDataID& form : Forms) {
                const auto entry = manager->Get_FormBySymbol(form.FormSymbol);
                if (!entry || !entry->OffLine())
                    continue;
                if (!(entry->GetModuleTime() < entry->NewModuleTime()
                      || (entry->ModuleVersionActual() == interfaces::mva_modulNieaktualny && !profileMissing)))
                    continue;
                // A form open in any window keeps its module. The mark is taken off, also one made
                // by the loop above, and the user is told why.
                if (FormIsOpen(form.FormSymbol)) {
                    entry->SetForDownload(false);
                    AppendLine(messages,
                               QStringLiteral("Formularz \"%1\" nie może zostać zaktualizowany ponieważ "
                                              "jest otwarty.")
                                   .arg(entry->Title()));
                } else {
                    entry->SetForDownload(true);
                    anyForDownload = true;
                    listUpdateNeeded = true;
                }
            }
        }
        // The flag is set only where a manager was found, so the manager can be used here without
        // a test. The entries are already marked, hence the empty list of symbols.
        if (anyForDownload) {
            if (!DownloadForms(QString(), 0))
                return finish();
            const int32_t errors = manager->LastErrorCount();
            for (int32_t i = 0; i < errors; ++i)
                if (const auto error = manager->GetLastErrors(i))
                    AppendLine(messages, error->Text());
            // The download replaces the update that was due. The list is refreshed right here if
            // nothing was reported, and a failing form below can ask for an update again.
            listUpdateNeeded = false;
            if (messages.isEmpty())
                messages = UpdateFormList(interfaces::ut_none, interfaces::ut_none);
        }
        TNewFormulOptions single = Options;
        // Silent and without downloads, because both have been dealt with for the whole batch;
        // otherwise each form could bring up its own box.
        single.Silent = true;
        single.NoDownload = true;
        for (const TRFormSymbolAndDataID& form : Forms) {
            const platform::IntfPtr<IMojDokument> document = AddNewFormul(form, ADataArea, single);
            if (document) {
                opened.push_back(document);
                // The document is queued for the common calculation below. The second argument is
                // true when it was opened with data, by the same condition under which
                // AddNewFormul_ loads it.
                ToCalculate(document.Get(), !Options.AsNew || Options.UseData, false);
                if (!firstNew)
                    firstNew = document;
                continue;
            }
            listUpdateNeeded = true;
            // The single forms are silent, so the reason is shown here, followed by the note that
            // the others will not open either.
            if (Options.StopOnError) {
                platform::UIServices().MessageBox(
                    FLastErrorText + QStringLiteral("\nTakże pozostałe formularze nie zostaną otwarte."), kUwaga,
                    platform::MB_OK | platform::MB_ICONERROR);
                removeNew();
                return finish();
            }
            // Reading the code also resets it, so the next form's failure is judged by its own
            // code.
            switch (GetLastNewFormulError()) {
            case nfe_ModuleVersion:
                tooOld << form.FormSymbol;
                break;
            case nfe_AppVersion:
                programTooOld << form.FormSymbol;
                break;
            default:
                notFound << form.FormSymbol;
                break;
            }
        }
        if (!notFound.isEmpty() || !tooOld.isEmpty() || !programTooOld.isEmpty()) {
            // Decides the wording and the next step: with nothing opened the report is just shown
            // at the end, otherwise the user is asked whether to go on with the rest.
            const bool some = !opened.empty();
            QStringList report;
            if (!notFound.isEmpty())
                report << (notFound.size() == 1 ? QStringLiteral("Nie odnaleziono formularza: %1.")
                                                : QStringLiteral("Nie odnaleziono formularzy: %1."))
                              .arg(CaptionsOfSymbols(notFound));
            if (!tooOld.isEmpty()) {
                const QString tail = some ? QString() : QStringLiteral(" i/lub program");
                report << (tooOld.size() == 1 ? QStringLiteral("Moduł formularza %1 jest nieaktualny w stosunku do "
                                                               "wersji programu. Należy zaktualizować moduł "
                                                               "formularza%2.")
                                              : QStringLiteral("Moduły formularzy %1 są nieaktualne w stosunku do "
                                                               "wersji programu. Należy zaktualizować moduły "
                                                               "formularzy%2."))
                              .arg(CaptionsOfSymbols(tooOld), tail);
            }
            if (!programTooOld.isEmpty())
                report << (programTooOld.size() == 1
                               ? (some ? QStringLiteral("Moduł formularza %1 wymagana nowszej wersji programu.")
                                       : QStringLiteral("Moduł formularza %1 wymaga nowszej wersji programu."))
                               : QStringLiteral("Moduły formularzy %1 wymagają nowszej wersji programu."))
                              .arg(CaptionsOfSymbols(programTooOld));
            const QString text = report.join(QStringLiteral("\r\n"));
            if (!some) {
                AppendLine(messages, text);
            } else {
                const QString question = opened.size() == 1
                    ? QStringLiteral("Czy otworzyć pozostały dostępny formularz?")
                    : QStringLiteral("Czy otworzyć pozostałe dostępne formularze?");
                if (platform::UIServices().MessageBox(text + QStringLiteral("\n\n") + question, kUwaga,
                                                      platform::MB_YESNO | platform::MB_ICONQUESTION)
                    != platform::IDYES) {
                    removeNew();
                    return finish();
                }
            }
        }
        // Runs once for the whole batch, after the user has agreed, so documents that refer to
        // each other are calculated together.
        CalculateMojeDokumenty(false, false, false);
        for (const platform::IntfPtr<IMojDokument>& document : opened) {
            if (const auto dane = document->GetDaneDokumentu()) {
                // Comes after the calculation, whose changes would otherwise make a freshly opened
                // document look edited.
                dane->SetIsModified(false);
                if (Options.AsNew)
                    dane->SetID(QString());
            }
            if (Options.AsNew)
                document->SetUserCaption(QString());
        }
        UpdateAll(firstNew.Get());
    } catch (...) {
        // Does the part of finish that must not be skipped, without messages or a list update, and
        // passes the exception on.
        if (manager)
            manager->SetFormBuffer(formBuffer);
        core::EndWaitCursor();
        throw;
    }
    return finish();
}

// Reopens the documents that SynchronizeDokumenty closed because their children had changed. It
// stops the timer at once, so it runs once for each start.
void TDocumentsForm::TimerOpenSelectFormsTimer()
{
    TimerOpenSelectForms.stop();
    if (FDokumentyDoWczytania.empty())
        return;
    // Works on a copy, since the member may change while the forms are opened and message boxes
    // are shown.
    const TRFormSymbolAndDataIDs pending = FDokumentyDoWczytania;
    TNewFormulOptions options;
    // With StopOnError the documents come back together or not at all. Not being new and using
    // data, they keep their IDs and are filled from the records.
    options.StopOnError = true;
    options.AsNew = false;
    options.UseData = true;
    const TMojeDokumenty opened = AddNewFormuls(pending, GetCurrentDataArea(), options);
    for (const platform::IntfPtr<IMojDokument>& document : opened)
        if (const auto dane = document->GetDaneDokumentu())
            dane->SetIsModified(false);
    UpdateTabsCaptions(nullptr);
    RefreshDocumentTexts(false);
    FDokumentyDoWczytania.clear();
}

} // namespace app
