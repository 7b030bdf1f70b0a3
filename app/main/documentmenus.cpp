// The document items of the window's menus: closing the shown documents under a caption
// that names what closes, clearing their data, their notes, the help of their forms;
// the window zoom buttons, the navigation tree's paging and the test-version panel.
#include "app/dialogs/helpforms.h"
#include "app/main/applog.h"
#include "app/main/documentsform.h"
#include "app/main/errorpanel.h"
#include "app/main/keypressfilter.h"
#include "app/main/pagesviewer.h"
#include "app/main/windowcommands.h"
#include "app/news/appupdate.h"
#include "core/ui/messages.h"
#include "core/ui/shellutils.h"
#include "core/versions/versioninfo.h"
#include "editor/classes/htmlpages.h"
#include "interfaces/enginedocument.h"
#include "platform/os/library.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>

namespace app {

namespace {

// Rows of the navigation tree one Page Up / Page Down moves by: the tree's height over
// this row height.
constexpr int kTreePageRowHeight = 20;

// The engine document of a shown document (null without one).
interfaces::IFormularzeZUV_Doc* EngineDocOfShown(const TViewerDocument& Shown)
{
    return Shown.DaneDokumentu ? Shown.DaneDokumentu->GetFormularzeZUV_Doc().Get() : nullptr;
}

} // namespace

TCloseFormCaption CloseFormCaption(const TViewerDocuments& Documents)
{
    int units = 0;
    bool sets = false;
    bool singles = false;
    for (const TViewerDocument& shown : Documents) {
        interfaces::IFormularzeZUV_Doc* doc = EngineDocOfShown(shown);
        const int parents = doc ? doc->ParentDocCount() : 0;
        const int children = doc ? doc->ChildDocCount() : 0;
        if (parents == 0 && children == 0) {
            ++units;
            singles = true;
        } else {
            sets = true;
            if (children > 0)
                ++units;
        }
    }
    TCloseFormCaption caption;
    caption.Enabled = units > 0;
    if (units == 1)
        caption.Text = sets ? QStringLiteral("Zamknij zestaw formularzy") : QStringLiteral("Zamknij formularz");
    else if (units == 0)
        caption.Text = QStringLiteral("Zamknij formularz");
    else if (sets && singles)
        caption.Text = QStringLiteral("Zamknij zestaw/y i formularz/e");
    else if (sets)
        caption.Text = QStringLiteral("Zamknij zestawy formularzy");
    else
        caption.Text = QStringLiteral("Zamknij formularze");
    return caption;
}

void TDocumentsForm::BuildDocumentMenus()
{
    // The lists of the note and help items when several documents are shown.
    FNoteForFormMenu = new QMenu(this);
    FNoteForFormMenu->setObjectName(QStringLiteral("mNoteForFormList"));
    FHelpForFormMenu = new QMenu(this);
    FHelpForFormMenu->setObjectName(QStringLiteral("mHelpForFormList"));

    // The window zoom buttons, hidden with their layout as the window was designed.
    if (auto* row = qobject_cast<QHBoxLayout*>(ViewToolButtons->layout())) {
        SizeLayout = new QWidget(ViewToolButtons);
        SizeLayout->setObjectName(QStringLiteral("SizeLayout"));
        auto* size = new QHBoxLayout(SizeLayout);
        size->setContentsMargins(0, 0, 0, 0);
        size->setSpacing(2);
        size->addWidget(FCommands->Button(QStringLiteral("sbSizeDec"), SizeLayout));
        size->addWidget(FCommands->Button(QStringLiteral("sbSizeInc"), SizeLayout));
        // Before the row's closing stretch.
        row->insertWidget(std::max(0, row->count() - 1), SizeLayout);
        SizeLayout->hide();
    }

    // The navigation tree pages by the rows that fit.
    FTreeKeyFilter = std::make_unique<TKeyPressFilter>([this](QKeyEvent* Event) { return NavigationTreeKey(Event); });
    TreeView->installEventFilter(FTreeKeyFilter.get());
    // The tree's own menu folds and unfolds it as the buttons do.
    TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction* collapseList = new QAction(QStringLiteral("Zwiń listę"), TreeView);
    collapseList->setObjectName(QStringLiteral("mCollapseTreeView"));
    connect(collapseList, &QAction::triggered, TreeView, &QTreeWidget::collapseAll);
    QAction* expandList = new QAction(QStringLiteral("Rozwiń listę"), TreeView);
    expandList->setObjectName(QStringLiteral("mExpandTreeView"));
    connect(expandList, &QAction::triggered, TreeView, &QTreeWidget::expandAll);
    TreeView->addActions({collapseList, expandList});
    // "X" is the tool bar's cancel button: Escape anywhere in it closes it.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), TreeViewToolBar);
    cancel->setObjectName(QStringLiteral("TreeViewToolBarCancel"));
    cancel->setContext(Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QShortcut::activated, this, [this] { CloseTreeViewToolBar(); });

    // The test-version panel over the top of the page area.
    TestInfoPanel = new QFrame(FMLayout);
    TestInfoPanel->setObjectName(QStringLiteral("TestInfoPanel"));
    TestInfoPanel->setFrameShape(QFrame::StyledPanel);
    TestInfoPanel->setAutoFillBackground(true);
    auto* test = new QHBoxLayout(TestInfoPanel);
    test->setContentsMargins(6, 4, 6, 4);
    test->addStretch(1);
    auto* agree = new QPushButton(QStringLiteral("Zgadzam się"), TestInfoPanel);
    agree->setObjectName(QStringLiteral("bTestAgree"));
    auto* disagree = new QPushButton(QStringLiteral("Nie zgadzam się"), TestInfoPanel);
    disagree->setObjectName(QStringLiteral("bTestDisagree"));
    auto* mail = new QToolButton(TestInfoPanel);
    mail->setObjectName(QStringLiteral("SpeedButton2"));
    mail->setText(QStringLiteral("@"));
    mail->setAutoRaise(true);
    for (QWidget* button : {static_cast<QWidget*>(agree), static_cast<QWidget*>(disagree), static_cast<QWidget*>(mail)})
        test->addWidget(button);
    connect(agree, &QPushButton::clicked, TestInfoPanel, &QWidget::hide);
    connect(disagree, &QPushButton::clicked, this, [this] {
        core::ShowInfo(QStringLiteral("Wobec tego zapraszam ponownie, gdy będzie gotowa wersja finalna."));
        close();
    });
    connect(mail, &QToolButton::clicked, this, [] {
        const QString address = MakerWebAddress(store::TParametryAplikacji::TMakerAddress::SupportMail);
        if (address.isEmpty())
            return;
        core::SendMailTo(address,
                         QStringLiteral("Informacje dotyczące programu: ")
                             + QFileInfo(platform::ProgramFileName()).fileName() + u' ' + core::ProgramVersionText(),
                         QString());
    });
    // Without the maker's support address the mail button has nowhere to write to.
    mail->setVisible(!MakerWebAddress(store::TParametryAplikacji::TMakerAddress::SupportMail).isEmpty());
    if (auto* page = qobject_cast<QBoxLayout*>(FMLayout->layout()))
        page->insertWidget(1, TestInfoPanel);
    TestInfoPanel->hide();
}

bool TDocumentsForm::ActiveViewerEditable()
{
    IWindowPagesViewer& viewer = ActiveViewer();
    return viewer.Editing() && !viewer.ReadOnly();
}

bool TDocumentsForm::ActiveViewerHasNote()
{
    for (const TViewerDocument& shown : ActiveViewerDocuments())
        if (shown.DaneDokumentu && !shown.DaneDokumentu->GetNotes().isEmpty())
            return true;
    return false;
}

void TDocumentsForm::FillNoteForFormMenu()
{
    // Several documents: one item per document; one: the item opens its note itself.
    FNoteForFormMenu->clear();
    const TViewerDocuments& documents = ActiveViewerDocuments();
    if (documents.size() <= 1) {
        mNoteForForm->setMenu(static_cast<QMenu*>(nullptr));
        return;
    }
    for (int i = 0; i < int(documents.size()); ++i) {
        QAction* item =
            FNoteForFormMenu->addAction(documents[size_t(i)].ShortCaption(), this, [this, i] { mNoteForFormClick(i); });
        item->setData(i);
    }
    mNoteForForm->setMenu(FNoteForFormMenu);
}

void TDocumentsForm::FillHelpForFormMenu()
{
    const TViewerDocuments& documents = ActiveViewerDocuments();
    const QList<int> withHelp = DocumentsWithHelp(documents);
    FHelpForFormMenu->clear();
    if (documents.size() > 1 && !withHelp.isEmpty()) {
        FillFormHelpMenu(FHelpForFormMenu, documents, [this](int Index) {
            UpdateErrorStatusPanel();
            const TViewerDocuments& shown = ActiveViewerDocuments();
            if (Index >= 0 && Index < int(shown.size()) && shown[size_t(Index)].DefFormul)
                editor::ShowHTMLPage(this, shown[size_t(Index)].DefFormul->GetHelpURL());
        });
        mHelpForForm->setMenu(FHelpForFormMenu);
    } else {
        mHelpForForm->setMenu(static_cast<QMenu*>(nullptr));
    }
}

void TDocumentsForm::mHelpForFormClick()
{
    UpdateErrorStatusPanel();
    const TViewerDocuments& documents = ActiveViewerDocuments();
    if (documents.size() == 1 && DocumentsWithHelp(documents).size() == 1)
        editor::ShowHTMLPage(this, documents.front().DefFormul->GetHelpURL());
}

void TDocumentsForm::mCloseFormClick()
{
    if (ActiveViewerDocuments().empty())
        return;
    // As the tab's "Zamknij": an editor that keeps its text keeps the documents open.
    bool stopped = !FPagesViewer->IsEditingField() || FPagesViewer->StopEditor();
    for (int v = 0; stopped && v < PagesViewerCount(); ++v)
        stopped = !GetPagesViewers(v)->IsEditingField() || GetPagesViewers(v)->StopEditor();
    if (stopped)
        StartDeferredAction(da_Close);
}

void TDocumentsForm::mClearDataAndParamsClick()
{
    if (MojeDokumentyCount() == 0 || !ActiveViewerEditable())
        return;
    // The open editor writes its text first, so that nothing of it comes back later.
    if (ActiveViewer().IsEditingField() && !ActiveViewer().StopEditor())
        return;
    TMojeDokumenty list;
    for (const TViewerDocument& shown : ActiveViewerDocuments()) {
        const platform::IntfPtr<IMojDokument> document = FindMojDok(EngineDocOfShown(shown));
        if (document
            && std::none_of(list.begin(), list.end(), [&](const auto& D) { return D.Get() == document.Get(); }))
            list.push_back(document);
    }
    ClearData(list);
    RefreshDocumentTexts(true);
    WypelnijOknoBledow(true);
}

void TDocumentsForm::pmClearDataAndSettingsClick()
{
    if (FPopupDokID.isEmpty() || !ActiveViewerEditable())
        return;
    if (ActiveViewer().IsEditingField() && !ActiveViewer().StopEditor())
        return;
    for (const TViewerDocument& shown : ActiveViewerDocuments())
        if (shown.DaneDokumentu && shown.DaneDokumentu->GetID() == FPopupDokID) {
            if (const platform::IntfPtr<IMojDokument> document = FindMojDok(EngineDocOfShown(shown)))
                ClearData({document});
            break;
        }
    RefreshDocumentTexts(true);
    WypelnijOknoBledow(false);
}

void TDocumentsForm::mNoteForFormClick(int Tag)
{
    UpdateErrorStatusPanel();
    IWindowPagesViewer& viewer = ActiveViewer();
    if (Tag < 0) {
        if (viewer.DocumentCount() == 1)
            viewer.EditDocumentNote(0);
        return;
    }
    if (Tag < viewer.DocumentCount())
        viewer.EditDocumentNote(Tag);
}

void TDocumentsForm::pmNoteClick()
{
    if (FPopupDokID.isEmpty())
        return;
    IWindowPagesViewer& viewer = ActiveViewer();
    const int index = viewer.FindDocument(FPopupDokID, false);
    if (index >= 0)
        viewer.EditDocumentNote(index);
}

bool TDocumentsForm::NavigationTreeKey(QKeyEvent* Event)
{
    if ((Event->key() != Qt::Key_PageDown && Event->key() != Qt::Key_PageUp) || Event->modifiers() != Qt::NoModifier)
        return false;
    QTreeWidgetItem* item = TreeView->currentItem();
    if (!item)
        return false;
    const bool down = Event->key() == Qt::Key_PageDown;
    const int rows = std::max(1, qRound(double(TreeView->height()) / kTreePageRowHeight));
    // Through the visible rows only, stopping at the first or the last one.
    for (int i = 0; i < rows; ++i) {
        QTreeWidgetItem* next = down ? TreeView->itemBelow(item) : TreeView->itemAbove(item);
        if (!next)
            break;
        item = next;
    }
    TreeView->setCurrentItem(item);
    return true;
}

} // namespace app
