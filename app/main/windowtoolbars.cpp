// The document window's view buttons and its pop-up tool bars: the page layout tool
// bar and the navigation tool bar, the shared auto-close timer with its grace period,
// and the focus and selection the navigation tool bar gives back when it closes.
#include "app/main/documentsform.h"
#include "app/main/keypressfilter.h"
#include "app/main/pagesviewer.h"
#include "app/main/windowcommands.h"
#include "platform/os/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// The timer's interval is also its state: ToolBarTimerTimer takes any interval other than this one
// to mean that the grace period has already been given. The grace values below must therefore
// differ from it.
constexpr int kToolBarTick = 100; // ms while the mouse or focus is on the tool bar
constexpr int kToolBarGrace = 1500; // ms after the mouse left the layout tool bar
constexpr int kTreeToolBarGrace = 200; // ms after the focus left the navigation tool bar
constexpr int kSearchDelay = 259; // ms of quiet typing before the tree is filtered
constexpr int kSelectDelay = 50; // ms before the current item is selected

QToolButton* ToolBarButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setText(Text);
    button->setToolTip(Hint);
    button->setAutoRaise(true);
    return button;
}

QPushButton* ToolBarPushButton(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* button = new QPushButton(Text, Parent);
    button->setObjectName(QString::fromLatin1(Name));
    return button;
}

} // namespace

// Makes the widgets that the other methods here use without a null test, so it has to run once
// before them, with FCommands and TopLayout's own layout in place. The two pop-up tool bars are
// children of the window and sit in no layout: they float over its content, hidden until
// OpenPopupToolBar places them.
void TDocumentsForm::BuildToolBars()
{
    // The view buttons of the status row under the tabs.
    ViewToolButtons = new QWidget(TopLayout);
    ViewToolButtons->setObjectName(QStringLiteral("ViewToolButtons"));
    auto* row = new QHBoxLayout(ViewToolButtons);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    const auto statusButton = [this](const char* Name) {
        return FCommands->ButtonAs<QToolButton>(QString::fromLatin1(Name), ViewToolButtons);
    };
    bLoupeDec = statusButton("bLoupeDec");
    bScaleType = statusButton("bScaleType");
    bLoupeInc = statusButton("bLoupeInc");
    bRealignMenu = statusButton("bRealignMenu");
    bGoto = statusButton("bGoto");
    bGotoPage = statusButton("bGotoPage");
    for (QToolButton* made : {bLoupeDec, bScaleType, bLoupeInc, bRealignMenu, bGoto, bGotoPage})
        row->addWidget(made);
    row->addStretch();
    TopLayout->layout()->addWidget(ViewToolButtons);

    // The layout tool bar: the column buttons ("---" is the forms in a row) and the
    // two fit choices.
    RealignToolBar = new QFrame(this);
    RealignToolBar->setObjectName(QStringLiteral("RealignToolBar"));
    RealignToolBar->setFrameShape(QFrame::StyledPanel);
    RealignToolBar->setAutoFillBackground(true);
    auto* realign = new QHBoxLayout(RealignToolBar);
    realign->setContentsMargins(4, 4, 4, 4);
    // The tag is the column count and also the button's index in bPageColumn, where
    // bRealignMenuClick looks up the current count: three columns check bPageColumn[3].
    for (int tag = 0; tag <= 6; ++tag) {
        const QByteArray name = tag == 0 ? QByteArray("SpeedButton1") : "bPageColumn" + QByteArray::number(tag);
        QToolButton* button =
            ToolBarButton(RealignToolBar, name.constData(), tag == 0 ? QStringLiteral("---") : QString::number(tag),
                          tag == 0 ? QStringLiteral("Formularz w rzędzie") : QStringLiteral("Kolumny: %1").arg(tag));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // Connected to clicked, not toggled, because bRealignMenuClick checks a button from code
        // and that must not run mColClick. The flag lets the next tick with the mouse outside
        // close the bar without a grace period.
        connect(button, &QToolButton::clicked, this, [this, tag] {
            SzybkoZamknijRealignToolbar = true;
            mColClick(tag);
        });
        realign->addWidget(button);
        bPageColumn.push_back(button);
    }
    cRealignProportional = new QCheckBox(QStringLiteral(" %"), RealignToolBar);
    cRealignProportional->setObjectName(QStringLiteral("cRealignProportional"));
    cRealignProportional->setToolTip(QStringLiteral("Utrzymaj proporcje stron względem siebie"));
    cRealignVertFit = new QCheckBox(QStringLiteral("↕"), RealignToolBar);
    cRealignVertFit->setObjectName(QStringLiteral("cRealignVertFit"));
    cRealignVertFit->setToolTip(QStringLiteral("Dopasuj do wysokości"));
    for (QCheckBox* box : {cRealignProportional, cRealignVertFit}) {
        realign->addWidget(box);
        // toggled also fires for setChecked from code, so code that only shows the current state
        // has to block these signals, as bRealignMenuClick does.
        connect(box, &QCheckBox::toggled, this, [this] {
            SzybkoZamknijRealignToolbar = true;
            bRealignTypeClick(cRealignProportional->isChecked(), cRealignVertFit->isChecked());
        });
    }
    RealignToolBar->hide();

    // The navigation tool bar: search edit, tree, buttons.
    TreeViewToolBar = new QFrame(this);
    TreeViewToolBar->setObjectName(QStringLiteral("TreeViewToolBar"));
    TreeViewToolBar->setFrameShape(QFrame::StyledPanel);
    TreeViewToolBar->setAutoFillBackground(true);
    auto* tree = new QVBoxLayout(TreeViewToolBar);
    tree->setContentsMargins(4, 4, 4, 4);
    auto* searchRow = new QHBoxLayout;
    eTreeViewSearch = new QLineEdit(TreeViewToolBar);
    eTreeViewSearch->setObjectName(QStringLiteral("eTreeViewSearch"));
    searchRow->addWidget(eTreeViewSearch, 1);
    searchRow->addSpacing(1);
    searchRow->addWidget(new QLabel(QStringLiteral("<- Szukaj"), TreeViewToolBar));
    QPushButton* paste = ToolBarPushButton(TreeViewToolBar, "bPasteSearch", QStringLiteral("Wklej tekst"));
    searchRow->addWidget(paste);
    tree->addLayout(searchRow);
    TreeView = new QTreeWidget(TreeViewToolBar);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    tree->addWidget(TreeView, 1);
    tree->addSpacing(5);
    auto* buttons = new QHBoxLayout;
    QPushButton* collapse = ToolBarPushButton(TreeViewToolBar, "bCollapseTreeviewToolBar", QStringLiteral("Zwiń"));
    QPushButton* expand = ToolBarPushButton(TreeViewToolBar, "bExpandTreeviewToolBar", QStringLiteral("Rozwiń"));
    QPushButton* go = ToolBarPushButton(TreeViewToolBar, "bGotoTreeViewToobar", QStringLiteral("Idź"));
    QPushButton* cancel = ToolBarPushButton(TreeViewToolBar, "bCloseTreeViewToolBar", QStringLiteral("X"));
    for (QPushButton* button : {collapse, expand})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    buttons->addWidget(new QSizeGrip(TreeViewToolBar), 0, Qt::AlignBottom | Qt::AlignRight);
    tree->addLayout(buttons);
    connect(collapse, &QPushButton::clicked, TreeView, &QTreeWidget::collapseAll);
    connect(expand, &QPushButton::clicked, TreeView, &QTreeWidget::expandAll);
    connect(go, &QPushButton::clicked, this, [this] { bGotoTreeViewToobarClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CloseTreeViewToolBar(); });
    connect(paste, &QPushButton::clicked, this, [this] {
        if (const QClipboard* clipboard = QGuiApplication::clipboard())
            eTreeViewSearch->insert(clipboard->text());
    });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { bGotoTreeViewToobarClick(); });
    TreeViewToolBar->hide();

    // Each edit restarts this timer, so the tree is filtered once typing has paused, not once per
    // letter.
    FindTreeViewToolBarTimer.setSingleShot(true);
    FindTreeViewToolBarTimer.setInterval(kSearchDelay);
    connect(&FindTreeViewToolBarTimer, &QTimer::timeout, this, [this] {
        if (TreeViewToolBar->isVisible())
            RefillNavigationTree(false);
    });
    connect(eTreeViewSearch, &QLineEdit::textEdited, this, [this] { FindTreeViewToolBarTimer.start(); });
    FSearchKeyFilter =
        std::make_unique<TKeyPressFilter>([this](QKeyEvent* Event) { return NavigationSearchKey(Event); });
    eTreeViewSearch->installEventFilter(FSearchKeyFilter.get());
    FTimer1.setSingleShot(true);
    FTimer1.setInterval(kSelectDelay);
    connect(&FTimer1, &QTimer::timeout, this, [this] { ActiveViewer().SelectNavigationItem(TreeView); });

    // Not single-shot: it ticks until ClosePopupToolBar stops it. The pop-up tool bars share it.
    FToolBarTimer.setInterval(kToolBarTick);
    connect(&FToolBarTimer, &QTimer::timeout, this, [this] { ToolBarTimerTimer(); });
    // Leaving the tool bar's controls for one outside it closes it.
    FFocusChangedConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        // A null Old or Now means that the focus came from or went outside the application; that
        // case is left to the timer. The flag keeps out the focus changes that
        // CloseTreeViewToolBar itself causes by hiding the bar and giving the focus back.
        if (FClosingTreeViewToolBar || !TreeViewToolBar->isVisible() || !Now || !Old)
            return;
        if (TreeViewToolBar->isAncestorOf(Old) && !TreeViewToolBar->isAncestorOf(Now) && Now->window() == this)
            CloseTreeViewToolBar();
    });
}

// Centres the tool bar under the button, keeps it from starting left of the window, and starts the
// shared timer. The button has to be a descendant of the window for mapTo. ClosePopupToolBar is
// the counterpart that ends the timer and the viewer's precise fit.
void TDocumentsForm::OpenPopupToolBar(QWidget* ToolBar, QWidget* Button)
{
    ToolBar->adjustSize();
    const QPoint under = Button->mapTo(this, QPoint(Button->width() / 2, Button->height()));
    QRect place(QPoint(under.x() - ToolBar->width() / 2, under.y()), ToolBar->size());
    // With the button's middle at x 100 and a bar 300 wide, the left edge would be 100 - 150 = -50
    // and moves to 0.
    if (place.left() < 0)
        place.moveLeft(0);
    if (place.width() > width())
        place.setWidth(width());
    // QRect::bottom is the last row inside the rectangle, hence the - 1: in a window 600 high, a
    // bar from row 100 with height 550 ends at 649 and is cut to end at 599, which leaves it 500
    // high.
    if (place.bottom() > height() - 1)
        place.setBottom(height() - 1);
    ToolBar->setGeometry(place);
    ActiveViewer().SetPopupPreciseFit(true);
    ToolBar->show();
    ToolBar->raise();
    // The interval may still be a grace value from the last closing; left so, the first tick
    // outside the bar would close it without any grace.
    FToolBarTimer.setInterval(kToolBarTick);
    FToolBarTimer.start();
}

void TDocumentsForm::ClosePopupToolBar(QWidget* ToolBar)
{
    // A hidden bar must be left alone: stopping the timer and the precise fit for it would take
    // them from another bar that is open.
    if (!ToolBar->isVisible())
        return;
    ToolBar->hide();
    FToolBarTimer.stop();
    ActiveViewer().SetPopupPreciseFit(false);
}

void TDocumentsForm::CloseToolBars()
{
    ClosePopupToolBar(RealignToolBar);
    ClosePrintToolBar();
    // The navigation bar has its own closing, which also returns the focus and stops a pending
    // search.
    if (TreeViewToolBar->isVisible())
        CloseTreeViewToolBar();
}

void TDocumentsForm::bRealignMenuClick()
{
    if (RealignToolBar->isVisible()) {
        ClosePopupToolBar(RealignToolBar);
        return;
    }
    // The bars share the timer and the precise fit, so the others are closed before this one
    // opens.
    CloseToolBars();
    IWindowPagesViewer& viewer = ActiveViewer();
    const TViewerRealignType type = viewer.RealignType();
    {
        // Without the blockers, setChecked would fire toggled, which would apply a fit type from
        // half-set boxes.
        const QSignalBlocker proportional(cRealignProportional);
        const QSignalBlocker vertFit(cRealignVertFit);
        // The two boxes split the fit type: the first stands for HorzOrg, the second for VertFit.
        // vrt_HorzOrgVertFit checks both, vrt_HorzFitVertFit only the second, and a type named in
        // neither line clears both.
        cRealignProportional->setChecked(type == vrt_HorzOrgVertOrg || type == vrt_HorzOrgVertFit);
        cRealignVertFit->setChecked(type == vrt_HorzFitVertFit || type == vrt_HorzOrgVertFit);
    }
    const int columns = viewer.ColumnsCount();
    if (columns >= 0 && columns < int(bPageColumn.size()))
        bPageColumn[size_t(columns)]->setChecked(true);
    SzybkoZamknijRealignToolbar = false;
    OpenPopupToolBar(RealignToolBar, bRealignMenu);
}

// Closes an open bar in two steps. While the mouse is over the layout bar the interval stays at
// 100 ms; the first tick outside raises it to 1500 ms, and if the next tick still finds the mouse
// outside, the bar closes. A mouse that is back by then resets the interval to 100. A quick-close
// flag skips the grace step.
void TDocumentsForm::ToolBarTimerTimer()
{
    const QPoint mouse = mapFromGlobal(platform::UIServices().CursorPosition());
    if (RealignToolBar->isVisible()) {
        if (RealignToolBar->geometry().contains(mouse))
            FToolBarTimer.setInterval(kToolBarTick);
        else if (SzybkoZamknijRealignToolbar || FToolBarTimer.interval() != kToolBarTick)
            ClosePopupToolBar(RealignToolBar);
        else
            FToolBarTimer.setInterval(kToolBarGrace);
    }
    // BuildToolBars does not make this bar, so it may not exist.
    if (PrintToolBar && PrintToolBar->isVisible()) {
        if (PrintToolBar->geometry().contains(mouse))
            FToolBarTimer.setInterval(kToolBarTick);
        else if (SzybkoZamknijPrintToolBar || FToolBarTimer.interval() != kToolBarTick)
            ClosePrintToolBar();
        else
            FToolBarTimer.setInterval(kToolBarGrace);
    }
    // This bar follows the focus, not the mouse, with the shorter grace. Only direct children of
    // the bar count as inside, so a focusable control nested deeper would let it close while in
    // use. No focus at all, as when another application is active, counts as outside.
    if (TreeViewToolBar->isVisible()) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused->parentWidget() == TreeViewToolBar)
            FToolBarTimer.setInterval(kToolBarTick);
        else if (SzybkoZamknijTreeViewToolbar || FToolBarTimer.interval() != kToolBarTick)
            CloseTreeViewToolBar();
        else
            FToolBarTimer.setInterval(kTreeToolBarGrace);
    }
}

void TDocumentsForm::RefillNavigationTree(bool Rebuild)
{
    ActiveViewer().FillNavigationTree(TreeView, eTreeViewSearch->text(), Rebuild);
    ActiveViewer().SelectNavigationItem(TreeView);
}

void TDocumentsForm::bGotoClick()
{
    // A second click closes the bar. Without documents the bar does not open, and the call does
    // nothing if it is hidden.
    if (TreeViewToolBar->isVisible() || ActiveViewer().DocumentCount() == 0) {
        CloseTreeViewToolBar();
        return;
    }
    eTreeViewSearch->clear();
    ActiveViewer().FillNavigationTree(TreeView, QString(), true);
    ClosePopupToolBar(RealignToolBar);
    // The control to give the focus back to, with its selection, once only.
    if (!FFocusBeforeTreeViewOpen) {
        QWidget* focused = QApplication::focusWidget();
        // Only a control of this window outside the bar is remembered. If none qualifies and none
        // is held from before, closing gives the focus to the viewer.
        if (focused && focused->window() == this && !TreeViewToolBar->isAncestorOf(focused)) {
            FFocusBeforeTreeViewOpen = focused;
            FFocusBeforeTreeViewOpenSelStart = 0;
            FFocusBeforeTreeViewOpenSelLength = 0;
            if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
                // selectionStart is -1 without a selection, so the cursor position is stored
                // instead, with length 0. In "abcdef" with "cd" selected this stores 2 and 2.
                FFocusBeforeTreeViewOpenSelStart =
                    edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
                FFocusBeforeTreeViewOpenSelLength = int(edit->selectedText().size());
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focused)) {
                FFocusBeforeTreeViewOpenSelStart = memo->textCursor().selectionStart();
                FFocusBeforeTreeViewOpenSelLength =
                    memo->textCursor().selectionEnd() - memo->textCursor().selectionStart();
            } else if (auto* rich = qobject_cast<QTextEdit*>(focused)) {
                FFocusBeforeTreeViewOpenSelStart = rich->textCursor().selectionStart();
                FFocusBeforeTreeViewOpenSelLength =
                    rich->textCursor().selectionEnd() - rich->textCursor().selectionStart();
            }
        }
    }
    SzybkoZamknijTreeViewToolbar = false;
    TreeViewToolBar->resize(std::max(TreeViewToolBar->sizeHint().width(), 420), height() / 2);
    OpenPopupToolBar(TreeViewToolBar, bGoto);
    // There is no null test, so the name has to match the one given in BuildToolBars.
    // CloseTreeViewToolBar takes the default state back.
    TreeViewToolBar->findChild<QPushButton*>(QStringLiteral("bGotoTreeViewToobar"))->setDefault(true);
    // Has to come after the old focus is stored. A focused child also keeps the timer from closing
    // the bar.
    eTreeViewSearch->setFocus();
    // The item is selected from the event loop, after this method has returned and the bar has
    // been shown.
    if (!FTimer1.isActive())
        FTimer1.start();
}

// Lets the user move in the tree while typing in the search edit. True means that the key was
// dealt with here, false leaves it to the edit.
bool TDocumentsForm::NavigationSearchKey(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // With no current item the key only picks the first one and is not passed on to the tree.
        if (!TreeView->currentItem() && TreeView->topLevelItemCount() > 0) {
            TreeView->setCurrentItem(TreeView->topLevelItem(0));
            return true;
        }
        // The tree gets a copy of the event and the focus stays in the edit. Home and End
        // therefore act on the tree, not on the search text.
        QKeyEvent copy(Event->type(), Event->key(), Event->modifiers(), Event->text());
        QApplication::sendEvent(TreeView, &copy);
        return true;
    }
    default:
        break;
    }
    // Consumed even without a current item, so typing + or - does not reach the search text.
    if (Event->text() == QStringLiteral("+") || Event->text() == QStringLiteral("-")) {
        if (QTreeWidgetItem* item = TreeView->currentItem())
            item->setExpanded(Event->text() == QStringLiteral("+"));
        return true;
    }
    return false;
}

void TDocumentsForm::bGotoTreeViewToobarClick()
{
    QTreeWidgetItem* item = TreeView->currentItem();
    if (!item)
        return;
    // The focus goes to the item's field, not back to where it was.
    if (ActiveViewer().GoToNavigationItem(item))
        FFocusBeforeTreeViewOpen = nullptr;
    // After a successful jump nothing is remembered, so this hands the focus to the viewer's
    // widget; after a failed one the old control gets it back.
    CloseTreeViewToolBar();
}

void TDocumentsForm::CloseTreeViewToolBar()
{
    if (!TreeViewToolBar->isVisible())
        return;
    // Stays set to the last line, because hiding the bar and setFocus raise focusChanged, whose
    // handler would call this method again. A return added in between would leave the flag on and
    // the handler idle.
    FClosingTreeViewToolBar = true;
    if (auto* go = TreeViewToolBar->findChild<QPushButton*>(QStringLiteral("bGotoTreeViewToobar")))
        go->setDefault(false);
    ClosePopupToolBar(TreeViewToolBar);
    FindTreeViewToolBarTimer.stop();
    if (QWidget* before = FFocusBeforeTreeViewOpen) {
        FFocusBeforeTreeViewOpen = nullptr;
        // Focus first, selection after, so that the stored selection has the last word.
        before->setFocus();
        const int start = FFocusBeforeTreeViewOpenSelStart;
        const int length = FFocusBeforeTreeViewOpenSelLength;
        if (auto* edit = qobject_cast<QLineEdit*>(before)) {
            edit->setSelection(start, length);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(before)) {
            // textCursor() returns a copy, which takes effect only through setTextCursor. Start 5
            // and length 3 put the anchor at 5 and the cursor at 8, so a selection made backwards
            // comes back forwards.
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        } else if (auto* rich = qobject_cast<QTextEdit*>(before)) {
            QTextCursor cursor = rich->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            rich->setTextCursor(cursor);
        }
    } else if (QWidget* viewer = ActiveViewer().Widget()) {
        viewer->setFocus();
    }
    FClosingTreeViewToolBar = false;
}

} // namespace app
