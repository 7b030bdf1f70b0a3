/*
 * Drives phrase completion for an attached edit control. The control's hooks start everything: a
 * text change starts TimerChange, whose step re-reads the word into FOrgText, filters and places
 * the list, and lets Complete write the missing tail if the word grew. Keys pass through
 * EditKeyDown, which moves, accepts or closes the list and clears those it has used up. FOrgText,
 * iline and the list's current row are shared by these steps, so reading the word and filtering
 * must come before completing. FChangeLock keeps the box's own writes from starting the cycle
 * again.
 */
#include "editor/controls/dictionarybox.h"

#include "editor/controls/editcontrol.h"
#include "editor/controls/timersource.h"
#include "platform/runtime/text.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace editor {

namespace {

// Two characters long; the position sums in CaretColumn, CurrentLine and Complete add a literal 2
// per line break and depend on it.
const QString kDictCrLf = QStringLiteral("\r\n");

// The lines of a text joined by CR LF; a final CR LF adds no empty line.
QStringList DictLines(const QString& Text)
{
    // An empty text gives no line at all, not one empty line. "a\r\n" gives one line and
    // "a\r\n\r\n" gives two, the second empty.
    if (Text.isEmpty())
        return {};
    QStringList lines = Text.split(kDictCrLf);
    if (Text.endsWith(kDictCrLf))
        lines.removeLast();
    return lines;
}

// Raises the lock for the box's own writes into the edit control.
class TDictChangeLock
{
public:
    // A counter and not a flag, so nested locks hold until the outermost one ends.
    explicit TDictChangeLock(int& Lock) : FLock(Lock) { ++FLock; }
    ~TDictChangeLock() { --FLock; }
    TDictChangeLock(const TDictChangeLock&) = delete;
    TDictChangeLock& operator=(const TDictChangeLock&) = delete;

private:
    int& FLock;
};

void DictConsumeKey(int& Key, QChar& KeyChar)
{
    Key = 0;
    KeyChar = QChar();
}

} // namespace

// ---------------------------------------------------------------------------

TListDictBox::TListDictBox(TTarn2LibDictionaryBox* DictBox) : dictBox(DictBox)
{
    setObjectName(QStringLiteral("FListBox"));
    // Typing has to stay in the edit control, so the list gets its movement keys only as events
    // sent by EditKeyDown.
    setFocusPolicy(Qt::NoFocus);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows come sorted from the hidden list.
    setSortingEnabled(false);
    // The rows take the list's whole height (a frame would cut the last one at small
    // scales); the outline is painted over them.
    setFrameShape(QFrame::NoFrame);
    hide();
}

void TListDictBox::paintEvent(QPaintEvent* Event)
{
    QListWidget::paintEvent(Event);
    QPainter painter(viewport());
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    // Drawn after the rows, which would otherwise cover it. The rectangle is one pixel smaller
    // each way because drawRect puts its right and bottom lines just outside the given size.
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

TListDictBox::~TListDictBox() = default;

// The first call also switches RowHeight from the fixed 19 per line to the font's size. The result
// is a copy, so a change to it takes effect only through SetFont.
QFont TListDictBox::Font()
{
    if (!FFont)
        FFont = std::make_unique<QFont>(font());
    return *FFont;
}

void TListDictBox::SetFont(const QFont& Value)
{
    FFont = std::make_unique<QFont>(Value);
}

qreal TListDictBox::RowHeight(const QString& Text) const
{
    const int lines = int(Text.count(QLatin1Char('\n'))) + 1;
    if (!FFont)
        return 19.0 * lines;
    // pixelSize() is -1 for a font set in points; the point size then serves as the same number of
    // units. Two lines at size 10 give 2 x 10 x 1.2 = 24, and 38 without a font.
    const qreal size = FFont->pixelSize() > 0 ? FFont->pixelSize() : FFont->pointSizeF();
    return lines * size * 1.2;
}

void TListDictBox::ApplyScale(QListWidgetItem* Item) const
{
    // Qt widgets take no scale: the font's size is the edit control's, in pixels at
    // its scale, and the row is as high as its lines at that size.
    if (FFont) {
        QFont font = *FFont;
        const qreal size = FFont->pixelSize() > 0 ? FFont->pixelSize() : FFont->pointSizeF();
        // setPixelSize needs a size above zero, so a very small scale still ends at 1.
        font.setPixelSize(qMax(1, qRound(size * FScale)));
        Item->setFont(font);
    }
    // Rounded up so that no row is lower than its text needs: 19 at scale 1.25 is 23.75 and
    // becomes 24.
    Item->setSizeHint(QSize(1, qCeil(RowHeight(Item->text()) * FScale)));
}

void TListDictBox::AddItem(const QString& Text)
{
    auto* item = new QListWidgetItem(Text);
    ApplyScale(item);
    addItem(item);
}

qreal TListDictBox::RowsHeight() const
{
    qreal h = 0;
    // Three one-line rows without a font make 3 x (19 + 1) = 60. From scale 1 upwards the extra 1
    // also covers what ApplyScale adds by rounding each row up.
    for (int i = 0; i < count(); ++i)
        h += RowHeight(item(i)->text()) + 1;
    return h;
}

void TListDictBox::SetScale(qreal Value)
{
    if (Value <= 0 || qFuzzyCompare(Value, FScale))
        return;
    FScale = Value;
    for (int i = 0; i < count(); ++i)
        ApplyScale(item(i));
}

void TListDictBox::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::RightButton) {
        if (QListWidgetItem* item = itemAt(Event->position().toPoint())) {
            // The clicked row has to become current first, as DeleteItem works on the current row
            // whatever index it is given.
            setCurrentItem(item);
            // A menu of its own for this click, gone when it closes.
            auto* menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            QAction* remove = menu->addAction(QStringLiteral("Usuń pozycję słownika"));
            connect(remove, &QAction::triggered, this, [this] {
                if (dictBox)
                    dictBox->DeleteItem(currentRow());
            });
            FMenu = menu;
            menu->popup(Event->globalPosition().toPoint());
            Event->accept();
            return;
        }
    }
    QListWidget::mousePressEvent(Event);
}

void TListDictBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        if (QListWidgetItem* item = itemAt(Event->position().toPoint())) {
            setCurrentItem(item);
            if (dictBox) {
                // Complete takes the row's text only while the list is visible, so hiding has to
                // come second.
                dictBox->Complete(true);
                dictBox->SetVisible(false);
            }
            Event->accept();
            return;
        }
    }
    QListWidget::mouseDoubleClickEvent(Event);
}

// ---------------------------------------------------------------------------

TTarn2LibDictionaryBox::TTarn2LibDictionaryBox(QObject* Owner) : QObject(Owner)
{
    FWordsDelims.set(' ');
    ListBoxTemp.SetDuplicates(platform::TDuplicates::dupAccept);
    ListBoxTemp.SetSorted(true);
    FListBox = new TListDictBox(this);
    TimerChange = NewEditorTimer(true, [this] { TextChangeStep(); });
}

TTarn2LibDictionaryBox::~TTarn2LibDictionaryBox()
{
    // Clears the hooks, which hold this object's pointer, and takes the list out of the control's
    // parent. The delete then does nothing if that parent had already destroyed the list, as the
    // QPointer is null.
    SetEditControl(nullptr);
    delete FListBox.data();
}

TListDictBox* TTarn2LibDictionaryBox::ListBox()
{
    // The list lives in the edit control's parent, which may take it down with itself.
    if (!FListBox) {
        FListBox = new TListDictBox(this);
        if (QWidget* parent = EditParentWidget())
            FListBox->setParent(parent);
    }
    return FListBox;
}

QWidget* TTarn2LibDictionaryBox::EditParentWidget() const
{
    return FEditControlIntf ? qobject_cast<QWidget*>(FEditControlIntf->GetEditParent()) : nullptr;
}

bool TTarn2LibDictionaryBox::IsDelim(QChar C) const
{
    // The range test must come first: bitset::test throws for a position of 256 or more.
    return C.unicode() < 256 && FWordsDelims.test(C.unicode());
}

QString TTarn2LibDictionaryBox::StripDelims(const QString& Text) const
{
    int from = 0;
    int to = int(Text.size());
    while (from < to && IsDelim(Text.at(from)))
        ++from;
    while (to > from && IsDelim(Text.at(to - 1)))
        --to;
    return Text.mid(from, to - from);
}

void TTarn2LibDictionaryBox::SetEditControl(QObject* Value)
{
    if (Value == FEditControl)
        return;
    SetVisible(false);
    if (FEditControlIntf) {
        HookEditControl(false);
        // Otherwise the later destruction of the old control would drop the references to the new
        // one.
        disconnect(FDestroyedConnection);
    }
    // Without this the list would stay a child of the old control's parent and be destroyed with
    // it.
    if (FListBox)
        FListBox->setParent(nullptr);
    FEditControl = Value;
    // A cast across to the interface; an object that lacks it gives null, and the box is then left
    // detached with its timer gone.
    FEditControlIntf = dynamic_cast<IFMXEditControl*>(Value);
    if (!FEditControlIntf)
        FEditControl = nullptr;
    Timer1.reset();
    if (!FEditControlIntf)
        return;
    SetVisible(false);
    if (QWidget* parent = EditParentWidget())
        ListBox()->setParent(parent);
    FOrgText = CurrentWord();
    Timer1 = NewEditorTimer(true, [this] { FOrgText = CurrentWord(); });
    Timer1->Start(1);
    FDestroyedConnection = connect(Value, &QObject::destroyed, this, [this] { EditControlDestroyed(); });
    HookEditControl(true);
}

void TTarn2LibDictionaryBox::EditControlDestroyed()
{
    // Its hooks went with it; only the references are left to drop.
    FEditControl = nullptr;
    // A plain pointer, unlike the QPointer FEditControl, so it has to be cleared by hand; methods
    // such as Complete and CurrentLine test it before they use the control.
    FEditControlIntf = nullptr;
    Timer1.reset();
}

void TTarn2LibDictionaryBox::HookEditControl(bool Hook)
{
    if (!Hook) {
        FEditControlIntf->SetOnEditKeyDown(nullptr);
        FEditControlIntf->SetOnEditChangeTracking(nullptr);
        FEditControlIntf->SetOnEditMouseDown(nullptr);
        return;
    }
    FEditControlIntf->SetOnEditKeyDown([this](QObject* Sender, int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift) {
        EditKeyDown(Sender, Key, KeyChar, Shift);
    });
    FEditControlIntf->SetOnEditChangeTracking([this](QObject*) { EditChangeTracking(); });
    FEditControlIntf->SetOnEditMouseDown(
        [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, float, float) { EditMouseDown(Button); });
}

void TTarn2LibDictionaryBox::SetEnable(bool Value)
{
    // Set before the step runs: CurrentWord is then empty, FilterItems finds nothing for an empty
    // FOrgText, and ShowList hides the list.
    FEnable = Value;
    if (!Value)
        TextChangeStep();
}

void TTarn2LibDictionaryBox::SetStrings(const platform::TStringList* Value)
{
    FStrings.Clear();
    if (Value)
        FStrings.AddStrings(*Value);
}

void TTarn2LibDictionaryBox::SetStrings(const QStringList& Value)
{
    FStrings.Clear();
    FStrings.AddStrings(Value);
}

bool TTarn2LibDictionaryBox::Visible() const
{
    // isHidden() tells whether the list itself was hidden, so the answer does not depend on its
    // parents being on the screen.
    return FListBox && !FListBox->isHidden();
}

void TTarn2LibDictionaryBox::SetVisible(bool Value)
{
    // A list without parent would show as a window of its own.
    if (FListBox)
        FListBox->setVisible(Value && FListBox->parentWidget());
}

bool TTarn2LibDictionaryBox::Focused() const
{
    return FListBox && FListBox->hasFocus();
}

int TTarn2LibDictionaryBox::CaretColumn() const
{
    if (!FEditControlIntf)
        return 0;
    int rest = FEditControlIntf->GetEditSelStart();
    // Each line passed takes its length and its break off the rest. In "ab\r\ncde" position 6
    // leaves 6 - (2 + 2) = 2, which fits in "cde". After a final line break no line is left and
    // the rest is 0, the start of the empty last line.
    for (const QString& line : DictLines(FEditControlIntf->GetEditText())) {
        if (line.size() >= rest)
            return rest;
        rest -= int(line.size()) + 2;
    }
    return qMax(0, rest);
}

QString TTarn2LibDictionaryBox::CurrentLine()
{
    iline = 0;
    if (!FEditControlIntf)
        return {};
    QString text = FEditControlIntf->GetEditText();
    const int selStart = FEditControlIntf->GetEditSelStart();
    // With a selection (a previewed tail) only the text before it counts.
    if (FEditControlIntf->GetEditSelLength() > 0)
        text.truncate(selStart);
    const QStringList lines = DictLines(text);
    int offset = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int length = int(lines.at(i).size());
        // The caret belongs to a line from after its first character to its end: in "ab\r\ncde"
        // the second line starts at offset 4 and takes positions 5 to 7. At position 4 no line
        // matches, so the result is empty and iline stays 0. Position 0 gives the first line.
        if (selStart == 0 || (offset < selStart && selStart <= offset + length)) {
            iline = i;
            return lines.at(i);
        }
        offset += length + 2;
    }
    return {};
}

QString TTarn2LibDictionaryBox::CurrentWord()
{
    if (!FEnable || !FEditControlIntf)
        return {};
    const QString line = CurrentLine();
    if (!FWordsSeparate)
        return line;
    // A caret inside a word moves to the word's end first. With a space as delimiter, "ala ma
    // kota" and column 5, i goes to 6 and the word is "ma". At column 4, just after a space, i
    // stays and the result is that space.
    int i = qMin(CaretColumn(), int(line.size()));
    if (i > 0 && !IsDelim(line.at(i - 1)))
        while (i < line.size() && !IsDelim(line.at(i)))
            ++i;
    // The last token of the line's first i characters: a run of non-delimiters or of
    // delimiters.
    if (i == 0)
        return {};
    const bool delims = IsDelim(line.at(i - 1));
    int from = i;
    while (from > 0 && IsDelim(line.at(from - 1)) == delims)
        --from;
    return line.mid(from, i - from);
}

void TTarn2LibDictionaryBox::FilterItems(const QString& Prefix)
{
    const QString prefix = platform::AnsiUpperCase(Prefix);
    ListBoxTemp.Clear();
    // The emptiness of FOrgText decides here, not that of Prefix: with nothing typed the list
    // stays empty instead of offering every phrase.
    if (!FOrgText.isEmpty()) {
        for (int i = 0; i < FStrings.Count(); ++i) {
            const QString phrase = platform::AnsiUpperCase(FStrings.Strings(i));
            if (phrase.size() >= prefix.size() && phrase.startsWith(prefix))
                ListBoxTemp.Add(FStrings.Strings(i));
        }
    }
    const QStringList rows = ListBoxTemp.ToStringArray();
    TListDictBox* list = ListBox();
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // Unchanged rows are left alone, so the row the user has moved to stays selected.
    if (rows == shown)
        return;
    list->clear();
    for (const QString& row : rows)
        list->AddItem(row);
    // Complete does nothing without a current row, so the first match is chosen at once.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void TTarn2LibDictionaryBox::ShowList()
{
    if (!FEditControlIntf || !EditParentWidget())
        return;
    FilterItems(FOrgText);
    TListDictBox* list = ListBox();
    if (list->count() == 0) {
        FIsOpen = false;
        list->hide();
        return;
    }
    UpdatePosition();
    list->raise();
    // Set after UpdatePosition, which shows the list only when FIsOpen is already true. A list
    // opening from the closed state is thus placed and raised before it appears.
    FIsOpen = true;
    SetVisible(FEditControlIntf->GetParentedVisible());
}

void TTarn2LibDictionaryBox::UpdatePosition()
{
    QWidget* parent = EditParentWidget();
    if (!parent)
        return;
    TListDictBox* list = ListBox();
    // Every way out below has to switch the updates on again.
    list->setUpdatesEnabled(false);
    const int width = qRound(FEditControlIntf->GetEditWidth());
    const QTransform matrix = FEditControlIntf->EditAbsoluteMatrix();
    const qreal sy = matrix.m22();
    qreal h = list->RowsHeight();
    if (list->count() == 0) {
        list->hide();
        list->setUpdatesEnabled(true);
        return;
    }
    const QRectF rect = FEditControlIntf->EditAbsoluteRect();
    QWidget* form = parent->window();
    const QPointF top = form->mapToGlobal(rect.topLeft());
    const QPointF bottom = form->mapToGlobal(rect.bottomRight());
    const qreal parentTop = parent->mapToGlobal(QPointF(0, 0)).y();
    const qreal parentBottom = parent->mapToGlobal(QPointF(0, parent->height())).y();
    qreal hs = h * sy;
    QPointF place(top.x(), bottom.y());
    // Below is preferred, then above at full height, then the larger side cut to fit. With the
    // parent at 0 to 300 and the control at 200 to 220, a height of 100 goes above at 100. A
    // height of 250 fits neither side; 200 above beats 80 below, so it starts at 0 and is 198
    // high, 2 short of the control.
    if (bottom.y() + hs > parentBottom) {
        if (top.y() - hs >= parentTop) {
            place.setY(top.y() - hs);
        } else if (parentBottom - bottom.y() > top.y() - parentTop) {
            hs = parentBottom - bottom.y();
        } else {
            place.setY(parentTop);
            hs = top.y() - 2 - parentTop;
        }
    }
    if (sy != 0)
        h = hs / sy;
    // The list drawn at the edit control's scale: its rows scaled, its height h at it.
    if (sy > 0)
        list->SetScale(sy);
    const QPointF local = parent->mapFromGlobal(place);
    // The cut height can fall below zero when the control stands at the parent's top edge or
    // beyond, hence the lower bound.
    list->setGeometry(QRect(local.toPoint(), QSize(width, qMax(0, qRound(h * (sy > 0 ? sy : 1))))));
    list->setUpdatesEnabled(true);
    SetVisible(FEditControlIntf->GetParentedVisible() && FIsOpen);
}

void TTarn2LibDictionaryBox::TextChangeStep()
{
    TimerChange->Stop();
    const QString word = CurrentWord();
    // Compared before FOrgText is overwritten. Going from "ab" to "abc" completes, going back to
    // "ab" does not, so deleted text is not filled in again. Delimiters at the ends do not count
    // as growth.
    const bool typed = StripDelims(word).size() > StripDelims(FOrgText).size();
    FOrgText = word;
    ShowList();
    if (typed)
        Complete(false);
}

void TTarn2LibDictionaryBox::Complete(bool Accept)
{
    if (!FEditControlIntf || !FListBox || FListBox->currentRow() < 0)
        return;
    TDictChangeLock lock(FChangeLock);
    const QString item = Visible() ? FListBox->currentItem()->text() : QString();
    if (item.isEmpty())
        return;
    IFMXEditControl* edit = FEditControlIntf;
    QString text = edit->GetEditText();
    const int selStart = edit->GetEditSelStart();
    const int selLength = edit->GetEditSelLength();
    // Only what follows the typed prefix is added, so the typed letters keep their case: "war"
    // with the row "Warszawa" gives the tail "szawa" and the text "warszawa".
    const QString tail = item.mid(FOrgText.size());
    int p = 0;
    if (FWordsSeparate) {
        // A tail previewed earlier is still selected here and has to go before the new one comes
        // in.
        text.remove(selStart, selLength);
        text.insert(selStart, tail);
        p = selStart - int(FOrgText.size());
    } else {
        const QStringList lines = DictLines(text);
        for (int i = 0; i < iline && i < lines.size(); ++i)
            p += int(lines.at(i).size()) + 2;
        if (selLength > 0) {
            // The current line up to the selection's end; the lines around it stay.
            text = text.left(p) + FOrgText + tail + text.mid(selStart + selLength);
        } else {
            QStringList changed = lines;
            if (iline < changed.size())
                changed[iline] = FOrgText + tail;
            else
                changed.append(FOrgText + tail);
            // DictLines drops a final line break, so it is put back here.
            text = changed.join(kDictCrLf) + (text.endsWith(kDictCrLf) ? kDictCrLf : QString());
        }
    }
    // The text goes in before the caret and selection, whose positions refer to the new text.
    edit->SetEditText(text);
    edit->SetEditModified(true);
    if (Accept) {
        edit->SetEditSelStart(p + int(item.size()));
        FOrgText = item;
    } else {
        // For "war" completed to "warszawa" the caret stands after 3 characters and the next 5 are
        // selected.
        edit->SetEditSelStart(p + int(FOrgText.size()));
        edit->SetEditSelLength(int(item.size()) - int(FOrgText.size()));
    }
}

void TTarn2LibDictionaryBox::EditKeyDown(QObject*, int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)
{
    if (!FEditControlIntf)
        return;
    const bool shown = Visible();
    // The typed word equals the selected row: it is taken as typed and the list closes.
    auto acceptWhenEqual = [this]() -> bool {
        const QString word = CurrentWord();
        if (!FListBox || !FListBox->currentItem() || !platform::AnsiSameText(word, FListBox->currentItem()->text()))
            return false;
        // What is typed is the prefix now, even before the change step has seen it.
        FOrgText = word;
        // With FOrgText still at "wars" and "warszawa" fully typed, word mode would insert "zawa"
        // a second time; with the whole word as prefix the tail is empty.
        Complete(true);
        return true;
    };
    switch (Key) {
    case Qt::Key_Backspace:
        // The key arrives before the text changes, so this keeps the longer word and the next
        // change step sees no growth. At the start of a later line the word is empty, and the
        // whole text stands in for it to the same end.
        FOrgText = CurrentWord();
        if (FOrgText.isEmpty() && FEditControlIntf->GetEditSelStart() >= 1) {
            FOrgText = FEditControlIntf->GetEditText();
            if (FOrgText.endsWith(kDictCrLf))
                FOrgText.chop(2);
        }
        return;
    case Qt::Key_Escape:
        if (shown) {
            {
                // Removing the previewed tail is a text change too; without the lock it would
                // start the timer and bring the list back.
                TDictChangeLock lock(FChangeLock);
                FEditControlIntf->SetEditSelText(QString());
            }
            SetVisible(false);
            DictConsumeKey(Key, KeyChar);
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (shown) {
            QKeyEvent move(QEvent::KeyPress, Key, Qt::NoModifier);
            // Sent directly, as the list has no focus, and before the key is cleared. Complete
            // then replaces the previewed tail with that of the new row.
            QCoreApplication::sendEvent(FListBox, &move);
            DictConsumeKey(Key, KeyChar);
            Complete(false);
        } else {
            IFMXEditControl* edit = FEditControlIntf;
            // The control handles the key itself in the next call; with the hook still set, that
            // call could come straight back here.
            edit->SetOnEditKeyDown(nullptr);
            edit->EditKeyDown(Key, KeyChar, Shift);
            // Handling the key may have detached or changed the control, and then the hook must
            // not be set again from here.
            if (FEditControlIntf == edit)
                HookEditControl(true);
            FOrgText = CurrentWord();
            DictConsumeKey(Key, KeyChar);
        }
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (shown)
            SetVisible(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shown) {
            // CurrentWord leaves out a selected tail, so a completion that is only previewed does
            // not count as equal: the list closes and the key stays with the control. Accepting
            // comes before hiding because Complete needs the visible list.
            if (acceptWhenEqual())
                DictConsumeKey(Key, KeyChar);
            SetVisible(false);
        }
        return;
    default:
        // The key is not cleared, so the delimiter is still typed after the accepted word.
        if (FWordsSeparate && !KeyChar.isNull() && IsDelim(KeyChar) && acceptWhenEqual())
            SetVisible(false);
        return;
    }
}

void TTarn2LibDictionaryBox::EditChangeTracking()
{
    if (!FEnable || FChangeLock > 0)
        return;
    TimerChange->Start(100);
}

void TTarn2LibDictionaryBox::EditMouseDown(Qt::MouseButton Button)
{
    if (Button == Qt::LeftButton || Button == Qt::RightButton)
        SetVisible(false);
}

void TTarn2LibDictionaryBox::DeleteItem(int)
{
    TListDictBox* list = ListBox();
    if (QListWidgetItem* row = list->currentItem()) {
        const QString phrase = row->text();
        // Exactly this phrase: another one differing only in case stays.
        for (int i = 0; i < FStrings.Count(); ++i) {
            if (FStrings.Strings(i) == phrase) {
                FStrings.Delete(i);
                // The handler is called through a copy, so it may set another OnDelete while it
                // runs. Of several identical phrases only the first is deleted, as the loop ends
                // here.
                if (TTarn2LibDictionaryBoxSaveEvent handler = FOnDelete)
                    handler(this, phrase);
                break;
            }
        }
    }
    FilterItems(FOrgText);
    if (list->count() == 0) {
        FIsOpen = false;
        list->hide();
    } else if (Visible()) {
        // Fewer rows need a lower list, and one standing above the control has to move down to it.
        UpdatePosition();
    }
}

void TTarn2LibDictionaryBox::Save()
{
    // The word is read afresh, since FOrgText may lag behind until the change step runs; when the
    // box is disabled the handler gets an empty text.
    if (FEditControlIntf && FOnSave)
        FOnSave(this, CurrentWord());
}

} // namespace editor
