/*
 * Implements the edit-control contract on top of Qt's plain-text editor. Texts and offsets are
 * converted on every crossing, because Qt stores a line break as one character and the contract
 * counts two. Key and mouse events go to the contract's hooks first and then to Qt, while focus
 * changes reach Qt first, then switch the caret and call the hook. The caret is a bar painted over
 * the text, shown or hidden by a flag that a timer flips between focus-in and focus-out.
 */
#include "editor/controls/htmlmemo.h"

#include "editor/controls/memotext.h"
#include "editor/controls/timersource.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace editor {

namespace {

QChar KeyCharOf(const QKeyEvent* Event)
{
    const QString text = Event->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

// A null character must give an empty text; a string made from it would hold one U+0000 character.
QString KeyTextOf(QChar KeyChar)
{
    return KeyChar.isNull() ? QString() : QString(KeyChar);
}

} // namespace

THTMLMemo::THTMLMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    // The caret is ours (ShowCaretProc); Qt's own stays invisible.
    setCursorWidth(0);
    connect(this, &QPlainTextEdit::textChanged, this, &THTMLMemo::TextChanged);
    // The caret is painted by paintEvent, so the whole viewport is repainted when it moves, to
    // erase the bar at its old place.
    connect(this, &QPlainTextEdit::cursorPositionChanged, viewport(), qOverload<>(&QWidget::update));
}

THTMLMemo::~THTMLMemo() = default;

// The raw text keeps one separator character per line break, so its indexes match QTextCursor
// positions, which the offset conversions rely on.
QString THTMLMemo::RawText() const
{
    return document()->toRawText();
}

float THTMLMemo::GetEditHeight()
{
    return float(height());
}

float THTMLMemo::GetEditWidth()
{
    return float(width());
}

QObject* THTMLMemo::GetEditParent()
{
    return parent();
}

QPointF THTMLMemo::GetEditPosition()
{
    return QPointF(pos());
}

int THTMLMemo::GetEditSelStart()
{
    return MemoToDesignOffset(RawText(), textCursor().selectionStart());
}

int THTMLMemo::GetEditSelLength()
{
    const QString raw = RawText();
    const QTextCursor cursor = textCursor();
    // Both ends are converted and then subtracted, so breaks inside the selection count twice: in
    // "ab", break, "cd", selecting from "b" to "c" is 3 characters for Qt and 4 here.
    return MemoToDesignOffset(raw, cursor.selectionEnd()) - MemoToDesignOffset(raw, cursor.selectionStart());
}

QString THTMLMemo::GetEditSelText()
{
    const QTextCursor cursor = textCursor();
    return MemoTextToDesign(RawText().mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
}

QString THTMLMemo::GetEditText()
{
    return MemoTextToDesign(RawText());
}

void THTMLMemo::SetEditHeight(float Value)
{
    resize(width(), qRound(Value));
}

void THTMLMemo::SetEditWidth(float Value)
{
    resize(qRound(Value), height());
}

void THTMLMemo::SetEditParent(QObject* Value)
{
    // Qt hides a widget when its parent changes, so one that was not hidden must be shown again.
    const bool wasHidden = isHidden();
    setParent(qobject_cast<QWidget*>(Value));
    if (!wasHidden)
        show();
}

void THTMLMemo::SetEditPosition(QPointF Value)
{
    move(Value.toPoint());
}

void THTMLMemo::SetEditSelStart(int Value)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(DesignToMemoOffset(RawText(), Value));
    setTextCursor(cursor);
}

// The start is the lower end of the present selection, so SetEditSelStart has to be called first.
// In "ab", break, "cd", start 1 and length 4 give contract offset 5, which is Qt position 4, and
// select "b", the break and "c". A negative length counts as 0.
void THTMLMemo::SetEditSelLength(int Value)
{
    const QString raw = RawText();
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = DesignToMemoOffset(raw, MemoToDesignOffset(raw, start) + qMax(0, Value));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void THTMLMemo::SetEditSelText(const QString& Value)
{
    // One edit block: the deletion of the selection and the insertion undo together.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    cursor.insertText(DesignTextToMemo(Value));
    cursor.endEditBlock();
    // textCursor() returns a copy; setting it back puts the caret after the inserted text.
    setTextCursor(cursor);
}

void THTMLMemo::SetEditText(const QString& Value)
{
    // An equal text is left alone, which spares the caret, the undo steps and the change hooks.
    if (Value == GetEditText())
        return;
    // Replaced through a cursor rather than setPlainText, which would drop the undo steps.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(DesignTextToMemo(Value));
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QRectF THTMLMemo::EditAbsoluteRect()
{
    return QRectF(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
}

QTransform THTMLMemo::EditAbsoluteMatrix()
{
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    // Only a shift to the window's origin, so both scales are 1.
    return QTransform::fromTranslate(origin.x(), origin.y());
}

// Goes the same way as a real key press, so the key-down hook sees the key first and may change or
// swallow it. A hook that calls this method enters itself again.
void THTMLMemo::EditKeyDown(int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)
{
    QKeyEvent event(QEvent::KeyPress, Key, Shift, KeyTextOf(KeyChar));
    HandleKeyDown(&event);
}

bool THTMLMemo::GetParentedVisible()
{
    return isVisible();
}

bool THTMLMemo::CaretBlinking() const
{
    return FCaretTimer && FCaretTimer->IsActive();
}

void THTMLMemo::focusInEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusInEvent(Event);
    DoEnter();
}

void THTMLMemo::focusOutEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusOutEvent(Event);
    DoExit();
}

void THTMLMemo::DoEnter()
{
    // A memo without area gets no caret, but the enter hook runs all the same.
    if (width() != 0 && height() != 0)
        ShowCaretProc();
    else if (FCaretVisible)
        HideCaret();
    if (TEditNotifyEvent handler = FOnEditEnter)
        handler(this);
}

void THTMLMemo::DoExit()
{
    HideCaret();
    if (TEditNotifyEvent handler = FOnEditExit)
        handler(this);
}

void THTMLMemo::ShowCaretProc()
{
    // The caret shows at once instead of after the first tick, and a timer that already runs keeps
    // its rhythm.
    FCaretVisible = true;
    if (!FCaretTimer) {
        FCaretTimer = NewEditorTimer(false, [this] { OnCaretTimerTimer(); });
        FCaretTimer->Start(500);
    }
    viewport()->update();
}

void THTMLMemo::OnCaretTimerTimer()
{
    FCaretVisible = !FCaretVisible;
    // The area is widened to cover the two-pixel bar, which starts at the cursor rectangle's left
    // edge.
    viewport()->update(cursorRect().adjusted(-1, -1, 3, 1));
}

void THTMLMemo::HideCaret()
{
    // Destroying the timer stops the blinking and lets the next ShowCaretProc start a new one.
    FCaretTimer.reset();
    FCaretVisible = false;
    viewport()->update();
}

// Runs for changes made by code as well as by typing. The flag is set after the hooks, so they
// still see its former value, and a caller that loads a text must clear it after SetEditText.
void THTMLMemo::TextChanged()
{
    if (TEditNotifyEvent handler = FOnEditChange)
        handler(this);
    if (TEditNotifyEvent handler = FOnEditChangeTracking)
        handler(this);
    FModified = true;
}

void THTMLMemo::HandleKeyDown(QKeyEvent* Event)
{
    int key = Event->key();
    QChar keyChar = KeyCharOf(Event);
    // A copy: the hook may replace or clear itself while it runs.
    if (TEditKeyEvent hook = FOnEditKeyDown)
        hook(this, key, keyChar, Event->modifiers());
    // Both cleared means the hook swallowed the key; accepting the event keeps Qt from offering it
    // to the parent.
    if (key == 0 && keyChar.isNull()) {
        Event->accept();
        return;
    }
    // An untouched key goes on as the original event, which keeps what the rebuilt one lacks, such
    // as auto-repeat and any text beyond the first character.
    if (key == Event->key() && keyChar == KeyCharOf(Event)) {
        QPlainTextEdit::keyPressEvent(Event);
    } else {
        QKeyEvent changed(QEvent::KeyPress, key, Event->modifiers(), KeyTextOf(keyChar));
        QPlainTextEdit::keyPressEvent(&changed);
        Event->setAccepted(changed.isAccepted());
    }
    // Qt keeps the caret in view itself (ensureCursorVisible after each key).
}

void THTMLMemo::keyPressEvent(QKeyEvent* Event)
{
    HandleKeyDown(Event);
}

void THTMLMemo::keyReleaseEvent(QKeyEvent* Event)
{
    int key = Event->key();
    QChar keyChar = KeyCharOf(Event);
    if (TEditKeyEvent hook = FOnEditKeyUp)
        hook(this, key, keyChar, Event->modifiers());
    QPlainTextEdit::keyReleaseEvent(Event);
}

void THTMLMemo::mousePressEvent(QMouseEvent* Event)
{
    // Mouse positions arrive relative to the viewport; adding its position gives coordinates in
    // the memo itself. The hook runs before Qt moves the caret, so it still sees the old
    // selection.
    const QPointF at = Event->position() + QPointF(viewport()->pos());
    if (TEditMouseEvent hook = FOnEditMouseDown)
        hook(this, Event->button(), Event->modifiers(), float(at.x()), float(at.y()));
    QPlainTextEdit::mousePressEvent(Event);
}

void THTMLMemo::mouseMoveEvent(QMouseEvent* Event)
{
    const QPointF at = Event->position() + QPointF(viewport()->pos());
    if (TEditMouseMoveEvent hook = FOnEditMouseMove)
        hook(this, Event->modifiers(), float(at.x()), float(at.y()));
    QPlainTextEdit::mouseMoveEvent(Event);
}

void THTMLMemo::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPointF at = Event->position() + QPointF(viewport()->pos());
    if (TEditMouseEvent hook = FOnEditMouseUp)
        hook(this, Event->button(), Event->modifiers(), float(at.x()), float(at.y()));
    QPlainTextEdit::mouseReleaseEvent(Event);
}

void THTMLMemo::paintEvent(QPaintEvent* Event)
{
    QPlainTextEdit::paintEvent(Event);
    if (!FCaretVisible)
        return;
    // The scroll area paints on its viewport, not on the memo, and cursorRect uses the same
    // coordinates. Painting after the base class puts the bar over the text.
    QPainter painter(viewport());
    const QRect caret = cursorRect();
    painter.fillRect(QRect(caret.left(), caret.top(), 2, caret.height()), palette().text());
}

bool THTMLMemo::canInsertFromMimeData(const QMimeData* Source) const
{
    return Source && Source->hasText();
}

void THTMLMemo::insertFromMimeData(const QMimeData* Source)
{
    if (!Source || !Source->hasText())
        return;
    QTextCursor cursor = textCursor();
    // insertText replaces any selection, and the line breaks are converted as for texts that come
    // through the contract.
    cursor.insertText(DesignTextToMemo(Source->text()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace editor
