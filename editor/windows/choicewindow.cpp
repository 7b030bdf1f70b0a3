/*
 * Runs a modal picker that narrows a list of "name=value" lines by a typed phrase and answers the
 * index of the chosen line. The lines are prepared once into shown, upper-cased and trimmed texts,
 * then each refill turns the matches into list rows or tree items that carry their line index,
 * which is what selecting and answering rely on. Typing and a requested selection both wait on
 * Timer1, whose handler refills first and selects afterwards. Accepting and rejecting both end in
 * done, which can refuse to close. The caption mode and the control have to be set before the
 * items, because SetItems splits, fills and places at once.
 */
#include "editor/windows/choicewindow.h"

#include "core/lists/treenode.h"
#include "editor/controls/listbox.h"
#include "editor/controls/timersource.h"
#include "editor/controls/treeview.h"
#include "editor/windows/fieldwindows.h"
#include "editor/windows/placement.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

namespace {

const QString kTooManyWithPhrase = QStringLiteral("Zbyt dużo wyników. Proszę o wydłużenie / zmianę szukanej frazy.");
const QString kTooManyNoPhrase = QStringLiteral("Proszę o wpisanie szukanej frazy");

// Line index of a list row; -1 for the notice row.
constexpr int kRowIndexRole = Qt::UserRole;

// Brought to the same upper case as TChoiceLines::Upper, so a plain contains is enough to ignore
// case. A box holding just blanks gives an empty phrase, which matches every line.
QString ChoiceSearchPhrase(const QLineEdit* Edit)
{
    return platform::AnsiUpperCase(platform::Trim(Edit->text()));
}

// The name and value parts of a "name=value" line; a line without "=" has neither.
QString ChoiceLineName(const QString& Line)
{
    // The first "=" splits the line, so "a=b=c" has the name "a" and the value "b=c".
    const qsizetype at = Line.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : Line.left(at);
}

QString ChoiceLineValue(const QString& Line)
{
    const qsizetype at = Line.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : Line.mid(at + 1);
}

// Counts leading spaces and no other white space; an empty text has depth 0, and a text of three
// spaces has depth 3.
int ChoiceDepth(const QString& Text)
{
    int depth = 0;
    while (depth < Text.size() && Text.at(depth) == QLatin1Char(' '))
        ++depth;
    return depth;
}

// Depth first, the item itself before its children. The cast holds because ChoiceAddMarked creates
// the tree's items as TTarn2LIBTreeViewItem. Answers null when the line has no item, for example
// because the phrase filtered it out.
TTarn2LIBTreeViewItem* ChoiceFindTag(QTreeWidgetItem* Item, int Tag)
{
    auto* ours = static_cast<TTarn2LIBTreeViewItem*>(Item);
    if (ours->Tag() == Tag)
        return ours;
    for (int i = 0; i < Item->childCount(); ++i)
        if (TTarn2LIBTreeViewItem* found = ChoiceFindTag(Item->child(i), Tag))
            return found;
    return nullptr;
}

// Copies the marked part of the node tree into view items, one recursion per level. Items without
// a Parent are collected in TopLevel and belong to nobody until the caller adds them to the tree.
void ChoiceAddMarked(const core::TTarn2LibTreeNode* Node, QTreeWidgetItem* Parent, QList<QTreeWidgetItem*>& TopLevel)
{
    for (int i = 0; i < Node->ChildNodeCount(); ++i) {
        const core::TTarn2LibTreeNode* child = Node->GetChildNodes(i);
        // An unmarked node is dropped with everything under it. That loses no match, because
        // marking a node marks its ancestors too.
        if (!child->NotEmpty())
            continue;
        auto* item = new TTarn2LIBTreeViewItem(QStringList{child->Text()});
        item->SetTag(child->Tag());
        if (Parent)
            Parent->addChild(item);
        else
            TopLevel.append(item);
        ChoiceAddMarked(child, item, TopLevel);
    }
}

} // namespace

// The bottom and right edges are tried first and the top and left edges last, so a window larger
// than the form keeps its upper left corner inside. With a control ending at 700, a window 477
// high and a form from 0 to 1000, top goes from 703 to 523; in a form 400 high it would become -77
// and is set to 0.
QPoint ChoiceWindowPosition(const QRectF& ControlRect, const QRect& FormRect, const QSize& WindowSize)
{
    int top = qRound(ControlRect.bottom()) + 3;
    // Computed from y and height because QRect::bottom() is one less than the edge.
    const int formBottom = FormRect.y() + FormRect.height();
    const int formRight = FormRect.x() + FormRect.width();
    if (top + WindowSize.height() > formBottom)
        top = formBottom - WindowSize.height();
    if (top < FormRect.y())
        top = FormRect.y();
    int left = qRound(ControlRect.left());
    if (left + WindowSize.width() > formRight)
        left = formRight - WindowSize.width();
    if (left < FormRect.x())
        left = FormRect.x();
    return QPoint(left, top);
}

// The lists run parallel to Items: a line without "=" still takes its place with an empty text, so
// an index means the same line everywhere. With captions, "  Red=1" gives Shown "  Red", Upper "
// RED", Trimmed "Red" and depth 2, and switches Indented on.
TChoiceLines ChoiceLinesOf(const QStringList& Items, bool Caption_Value)
{
    TChoiceLines lines;
    lines.Shown.reserve(Items.size());
    lines.Upper.reserve(Items.size());
    lines.Trimmed.reserve(Items.size());
    lines.Depth.reserve(size_t(Items.size()));
    for (const QString& line : Items) {
        const QString shown = Caption_Value ? ChoiceLineName(line) : ChoiceLineValue(line);
        lines.Shown.append(shown);
        lines.Upper.append(platform::AnsiUpperCase(shown));
        lines.Trimmed.append(platform::Trim(shown));
        lines.Depth.push_back(std::min(ChoiceDepth(shown), TChoiceLines::kMaxDepth));
        if (shown.startsWith(QLatin1Char(' ')))
            lines.Indented = true;
    }
    return lines;
}

int BuildChoiceTree(const TChoiceLines& Lines, const QString& Phrase, int MaxHits, core::TTarn2LibTreeNode& Root)
{
    // Stays on the node added last, so each line is placed relative to the one before. Lines of
    // depth 0, 1 and 3 land on levels 1, 2 and 4, the last one under an empty node on level 3.
    core::TTarn2LibTreeNode* current = &Root;
    int marked = 0;
    // Lets the count reach MaxHits + 1, which is how the caller tells too many matches from
    // exactly MaxHits.
    for (int i = 0; i < Lines.Shown.size() && marked <= MaxHits; ++i) {
        const int depth = Lines.Depth[size_t(i)];
        // The new node's parent is at the line's depth: down through empty nodes, or up.
        while (current->Level() < depth) {
            current = current->NewChildNode();
            // An empty node stands for no line.
            current->SetTag(-1);
        }
        // A line as deep as the previous one climbs one level: after a line of depth 0, current is
        // on level 1 and returns to Root.
        while (current->Level() > depth)
            current = current->ParentNode();
        // This form of NewChildNode answers the position of the new child, with which the node
        // itself is then fetched.
        core::TTarn2LibTreeNode* node =
            current->GetChildNodes(current->NewChildNode(QString(), Lines.Trimmed.at(i), nullptr));
        node->SetTag(i);
        current = node;
        // Phrase has to arrive upper-cased, since it is compared with the upper-cased texts as it
        // stands.
        if (Phrase.isEmpty() || Lines.Upper.at(i).contains(Phrase)) {
            node->SetNotEmpty(true);
            ++marked;
        }
    }
    return marked;
}

TFMOknoWyboru::TFMOknoWyboru(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FMOknoWyboru"));
    QFont big = font();
    big.setPixelSize(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pTop = new QWidget(this);
    pTop->setFixedHeight(33);
    auto* top = new QHBoxLayout(pTop);
    top->setContentsMargins(4, 4, 4, 4);
    eSzukaj = new QLineEdit(pTop);
    eSzukaj->setObjectName(QStringLiteral("eSzukaj"));
    eSzukaj->setFont(big);
    // The focus stays in the search box; the filter hands its movement keys to the list or the
    // tree.
    eSzukaj->installEventFilter(this);
    lSzukaj = new QLabel(QStringLiteral("< szukaj"), pTop);
    lSzukaj->setFont(big);
    top->addWidget(eSzukaj, 1);
    top->addWidget(lSzukaj);
    layout->addWidget(pTop);

    auto* client = new QWidget(this);
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    ListBox = new TTarn2LibFMXListBox(client);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->SetFont(big);
    TreeView = new TTarn2LIBFMXTreeView(client);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setFont(big);
    TreeView->setFocusPolicy(Qt::NoFocus);
    // DoubleClicked opens and closes headings itself; the built-in reaction would toggle them a
    // second time.
    TreeView->setExpandsOnDoubleClick(false);
    TreeView->hide();
    lInfo = new QLabel(client);
    QFont notice = font();
    notice.setPixelSize(20);
    lInfo->setFont(notice);
    lInfo->setAlignment(Qt::AlignCenter);
    lInfo->setWordWrap(true);
    lInfo->hide();
    // The list, the tree and the notice share one grid cell, so the fill methods decide by show
    // and hide which of them is seen.
    grid->addWidget(ListBox, 0, 0);
    grid->addWidget(TreeView, 0, 0);
    grid->addWidget(lInfo, 0, 0);
    layout->addWidget(client, 1);

    pBottom = new QWidget(this);
    pBottom->setFixedHeight(30);
    Button1 = new QPushButton(QStringLiteral("Wybierz"), pBottom);
    Button1->setGeometry(8, 4, 80, 22);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Anuluj"), pBottom);
    Button2->setGeometry(96, 4, 80, 22);
    // Without auto-default a focused button does not take over the default role, so Enter still
    // means Button1.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(pBottom);

    // right() is the last pixel inside the button, hence the + 1: 175 + 1 + 50 gives a width of
    // 226, and 33 + 30 + 50 a height of 113. SetBounds repeats both sums.
    setMinimumSize(Button2->geometry().right() + 1 + 50, pTop->height() + pBottom->height() + 50);
    resize(397, 477);

    Timer1 = NewEditorTimer(true, [this] { Timer1Timer(); });
    Timer2 = NewEditorTimer(true, [this] { done(QDialog::Accepted); });
    connect(eSzukaj, &QLineEdit::textChanged, this, [this] { Timer1->Start(IntervalOrg); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { DoubleClicked(ListBox->currentRow() >= 0, nullptr); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Item, int) {
        // CanChoose and SelectIndex read the current item when Timer2 fires, so the clicked one
        // has to be current by then.
        TreeView->setCurrentItem(Item);
        DoubleClicked(ItemChoosable(Item), Item);
    });
    TreeView->OnDialogKey = [this](QObject*, int& Key, QChar& KeyChar, Qt::KeyboardModifiers) {
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
            return;
        QTreeWidgetItem* item = TreeView->currentItem();
        // Enter on a heading toggles it and is used up by clearing the key; on a choosable item
        // the key is left as it came.
        if (item && !ItemChoosable(item)) {
            item->setExpanded(!item->isExpanded());
            Key = 0;
            KeyChar = QChar();
        }
    };
    setFocusProxy(eSzukaj);
}

TFMOknoWyboru::~TFMOknoWyboru() = default;

// FCaption_Value is read here to split the lines, so changing it later does not alter the texts
// already prepared. The mode found from the indentation replaces one set through SetUseTreeView.
void TFMOknoWyboru::SetItems(const QStringList& Value)
{
    FItems = Value;
    FLines = ChoiceLinesOf(FItems, FCaption_Value);
    FUseTreeView = FLines.Indented;
    IntervalOrg = Timer1->Interval() > 0 ? Timer1->Interval() : IntervalOrg;
    Refill();
    UpdatePosition();
}

void TFMOknoWyboru::Refill()
{
    const QString phrase = ChoiceSearchPhrase(eSzukaj);
    if (FUseTreeView)
        FillTree(phrase);
    else
        FillList(phrase);
}

// Serves the flat list; FillTree puts the same texts into a list row instead. The label is raised
// because it lies in the same cell as the list.
void TFMOknoWyboru::ShowNotice(bool Shown)
{
    if (Shown) {
        lInfo->setText(eSzukaj->text().isEmpty() ? kTooManyNoPhrase : kTooManyWithPhrase);
        lInfo->show();
        lInfo->raise();
    } else {
        lInfo->hide();
    }
}

void TFMOknoWyboru::FillList(const QString& Phrase)
{
    ListBox->setUpdatesEnabled(false);
    ListBox->Clear();
    // The rows are gathered first: more than the cap are never built.
    std::vector<int> hits;
    // Stops at kMaxHits + 1: 1000 matches are shown, while the 1001st leaves the list empty under
    // the notice.
    for (int i = 0; i < FItems.size() && int(hits.size()) <= kMaxHits; ++i)
        if (Phrase.isEmpty() || FLines.Upper.at(i).contains(Phrase))
            hits.push_back(i);
    const bool tooMany = int(hits.size()) > kMaxHits;
    if (!tooMany)
        for (int index : hits) {
            auto* row = new QListWidgetItem(FLines.Shown.at(index));
            row->setData(kRowIndexRole, index);
            ListBox->addItem(row);
        }
    ListBox->setUpdatesEnabled(true);
    ShowNotice(tooMany);
    TreeView->hide();
    TreeView->clear();
    ListBox->show();
}

// The node tree is a scaffold for this call. The view items take over the texts and tags, so root
// may go at the end. The flat list is cleared either way and returns just to show the notice row.
void TFMOknoWyboru::FillTree(const QString& Phrase)
{
    core::TTarn2LibTreeNode root;
    const int marked = BuildChoiceTree(FLines, Phrase, kMaxHits, root);
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    ListBox->setUpdatesEnabled(false);
    ListBox->Clear();
    if (marked > kMaxHits) {
        auto* row = new QListWidgetItem(eSzukaj->text().isEmpty() ? kTooManyNoPhrase : kTooManyWithPhrase);
        row->setData(kRowIndexRole, -1);
        ListBox->addItem(row);
        ListBox->setUpdatesEnabled(true);
        TreeView->setUpdatesEnabled(true);
        TreeView->hide();
        ListBox->show();
    } else {
        QList<QTreeWidgetItem*> topLevel;
        ChoiceAddMarked(&root, nullptr, topLevel);
        TreeView->addTopLevelItems(topLevel);
        ListBox->setUpdatesEnabled(true);
        TreeView->setUpdatesEnabled(true);
        TreeView->UpdateContentBounds();
        ListBox->hide();
        TreeView->show();
    }
    lInfo->hide();
}

void TFMOknoWyboru::UpdatePosition()
{
    // Places the window once. Without a control the flag stays unset, so a later SetItems can
    // still place it.
    if (FIsUpdatePosition || !FControl)
        return;
    setUpdatesEnabled(false);
    // The sample text has a capital and descenders; a sample 15 high gives rows of 21.
    ListBox->SetItemHeight(float(1.4 * QFontMetricsF(font()).boundingRect(QStringLiteral("Wgy")).height()));
    const QRectF control(ControlScreenRect(FControl));
    const QRect form = ControlWindow(FControl)->frameGeometry();
    move(ChoiceWindowPosition(control, form, frameGeometry().size()));
    setUpdatesEnabled(true);
    FIsUpdatePosition = true;
}

void TFMOknoWyboru::Timer1Timer()
{
    // The refill comes before the selection because SelectText looks among the rows or items that
    // it builds.
    Timer1->Stop();
    Refill();
    // A copy: SelectText clears the waiting text it is given.
    const QString waiting = FTextToSel;
    if (!waiting.isEmpty())
        SelectText(waiting);
}

// Works in two steps. A new text is stored and Timer1 started; when the timer calls back with the
// same text, the comparison fails and the search below runs.
void TFMOknoWyboru::SelectText(const QString& AText)
{
    if (AText != FTextToSel) {
        FTextToSel = AText;
        Timer1->Start(IntervalOrg);
        return;
    }
    FTextToSel.clear();
    // Shown texts are tried first, then values, then whole lines, and the first hit wins. With
    // captions shown and the lines "Red=1" and "1=Blue", the text "1" finds the second line by its
    // caption before the value of the first is looked at.
    const QString wanted = platform::AnsiUpperCase(platform::Trim(AText));
    int index = -1;
    for (int i = 0; i < FLines.Trimmed.size() && index < 0; ++i)
        if (platform::AnsiUpperCase(FLines.Trimmed.at(i)) == wanted)
            index = i;
    // A field holds the value, not the caption: with captions shown the values are
    // tried next, or the field's current value would never be found.
    for (int i = 0; i < FItems.size() && index < 0 && FCaption_Value; ++i)
        if (platform::AnsiUpperCase(platform::Trim(ChoiceLineValue(FItems.at(i)))) == wanted)
            index = i;
    for (int i = 0; i < FItems.size() && index < 0; ++i)
        if (platform::AnsiCompareText(FItems.at(i), wanted) == 0)
            index = i;
    // Without a match the current selection is left as it is.
    if (index < 0)
        return;
    if (FUseTreeView) {
        for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
            if (TTarn2LIBTreeViewItem* item = ChoiceFindTag(TreeView->topLevelItem(i), index)) {
                TreeView->setCurrentItem(item);
                TreeView->scrollToItem(item);
                return;
            }
        return;
    }
    for (int row = 0; row < ListBox->count(); ++row)
        if (ListBox->item(row)->data(kRowIndexRole).toInt() == index) {
            ListBox->SetItemIndex(row);
            ListBox->scrollToItem(ListBox->item(row));
            return;
        }
}

// Answers -1 for an empty node's item and for the notice row as well, since both carry that
// number.
int TFMOknoWyboru::SelectIndex() const
{
    if (FUseTreeView) {
        const auto* item = static_cast<const TTarn2LIBTreeViewItem*>(TreeView->currentItem());
        return item ? item->Tag() : -1;
    }
    const QListWidgetItem* row = ListBox->currentItem();
    return row ? row->data(kRowIndexRole).toInt() : -1;
}

// A leaf can be chosen. An item with children needs a value when captions are shown, or a name
// when values are shown: with captions, "Colours=" above children is a heading, while "Colours=5"
// can be chosen.
bool TFMOknoWyboru::ItemChoosable(const QTreeWidgetItem* Item) const
{
    if (!Item)
        return false;
    if (Item->childCount() == 0)
        return true;
    const int tag = static_cast<const TTarn2LIBTreeViewItem*>(Item)->Tag();
    // Items of empty nodes have the tag -1 and must be turned away before FItems is indexed.
    if (tag < 0 || tag >= FItems.size())
        return false;
    const QString& line = FItems.at(tag);
    if (!FCaption_Value && ChoiceLineName(line).isEmpty())
        return false;
    return !FCaption_Value || !ChoiceLineValue(line).isEmpty();
}

bool TFMOknoWyboru::CanChoose() const
{
    // After too many matches the tree is hidden and the list shows the notice row, so there is
    // nothing to choose.
    if (FUseTreeView)
        return !TreeView->isHidden() && ItemChoosable(TreeView->currentItem());
    return ListBox->currentRow() >= 0;
}

// Accepting waits on Timer2 and passes through done, which asks CanChoose again. The list hands
// over no Item, so nothing is toggled there.
void TFMOknoWyboru::DoubleClicked(bool Choosable, QTreeWidgetItem* Item)
{
    if (Choosable)
        Timer2->Start(200);
    else if (Item)
        Item->setExpanded(!Item->isExpanded());
}

void TFMOknoWyboru::done(int Result)
{
    // "Wybierz" with nothing to choose keeps the window open.
    if (Result == QDialog::Accepted && !CanChoose())
        return;
    // Stopped so that a pending refill or delayed accept cannot fire after the window has closed.
    Timer1->Stop();
    Timer2->Stop();
    QDialog::done(Result);
}

void TFMOknoWyboru::SetBounds(int X, int Y, int Width, int Height)
{
    // A request for 100 by 100 gives 226 by 113.
    setGeometry(X, Y, std::max(Width, Button2->geometry().right() + 1 + 50),
                std::max(Height, pTop->height() + pBottom->height() + 50));
}

void TFMOknoWyboru::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    eSzukaj->setFocus();
}

// Target handles the press before this returns, so the event may live on the stack, and Target
// does not need the focus.
void TFMOknoWyboru::PassKey(QWidget* Target, int Key, Qt::KeyboardModifiers Shift)
{
    QKeyEvent press(QEvent::KeyPress, Key, Shift);
    QApplication::sendEvent(Target, &press);
}

// Answers true when the key is used up and must not reach the search box. Enter on a choosable
// item answers false, so it goes on to the dialog's default handling.
bool TFMOknoWyboru::SearchKey(int Key, Qt::KeyboardModifiers Shift)
{
    // The keypad signs go to the tree, while plus and minus from the main keys can still be typed
    // into the phrase.
    const bool keypadSign = (Key == Qt::Key_Plus || Key == Qt::Key_Minus) && (Shift & Qt::KeypadModifier);
    const bool move = Key == Qt::Key_PageUp || Key == Qt::Key_PageDown || Key == Qt::Key_End || Key == Qt::Key_Home
        || Key == Qt::Key_Up || Key == Qt::Key_Down;
    if (FUseTreeView && !TreeView->isHidden()) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            QTreeWidgetItem* item = TreeView->currentItem();
            if (item && !ItemChoosable(item)) {
                item->setExpanded(!item->isExpanded());
                return true;
            }
            return false;
        }
        if (!move && !keypadSign)
            return false;
        if (TreeView->currentItem() || TreeView->topLevelItemCount() == 0) {
            PassKey(TreeView, Key, Shift);
        } else {
            // With no current item the first one becomes current, and Home, End and the page keys
            // stop there; Up and Down are also sent on to the tree.
            TreeView->setCurrentItem(TreeView->topLevelItem(0));
            if (Key == Qt::Key_Up || Key == Qt::Key_Down)
                PassKey(TreeView, Key, Shift);
        }
        return true;
    }
    if (!move)
        return false;
    // Gives the list a starting row: the last for PageUp, the first for PageDown, Home and End. Up
    // and Down are left to the list.
    if (ListBox->count() > 0 && ListBox->currentRow() < 0) {
        if (Key == Qt::Key_PageUp)
            ListBox->SetItemIndex(ListBox->count() - 1);
        else if (Key != Qt::Key_Up && Key != Qt::Key_Down)
            ListBox->SetItemIndex(0);
    }
    PassKey(ListBox, Key, Shift);
    return true;
}

bool TFMOknoWyboru::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == eSzukaj && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (SearchKey(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

int ShowChoiceWindow(const QString& Caption, QWidget* Control, const QStringList& Items, const QString& TextToSelect)
{
    auto window = std::make_unique<TFMOknoWyboru>();
    // The field's lists are "caption=value": the captions are shown.
    window->SetCaption_Value(true);
    window->setWindowTitle(Caption);
    // Has to precede SetItems, which places the window by the control.
    window->SetControl(Control);
    window->SetItems(Items);
    // An empty text would equal the empty waiting text, skip the delay and match the first line
    // with an empty caption. Any other text is selected once the timer runs inside the modal loop.
    if (!TextToSelect.isEmpty())
        window->SelectText(TextToSelect);
    const int result = platform::UIServices().ExecModal(window.get());
    return result == QDialog::Accepted ? window->SelectIndex() : -1;
}

} // namespace editor
