#pragma once

// The memo of the notes window: a plain-text editor that offers the edit-control
// contract (so a dictionary box can watch it) and draws its own blinking caret, two
// pixels wide in the font colour, while it has the focus. Offsets and texts cross the
// contract with lines joined by CR LF; Qt's own undo keeps the steps.

#include "editor/controls/editcontrol.h"
#include "editor/controls/timersource.h"

#include <QPlainTextEdit>
#include <memory>

namespace editor {

class THTMLMemo : public QPlainTextEdit, public TFMXEditControlHooks
{
    Q_OBJECT
public:
    explicit THTMLMemo(QWidget* Parent = nullptr);
    ~THTMLMemo() override;

    float GetEditHeight() override;
    bool GetEditModified() override { return FModified; }
    QObject* GetEditParent() override;
    QPointF GetEditPosition() override;
    int GetEditSelLength() override;
    int GetEditSelStart() override;
    QString GetEditSelText() override;
    QString GetEditText() override;
    float GetEditWidth() override;

    void SetEditHeight(float Value) override;
    void SetEditModified(bool Value) override { FModified = Value; }
    // Only a widget can hold the memo; anything else leaves it without parent.
    void SetEditParent(QObject* Value) override;
    void SetEditPosition(QPointF Value) override;
    // Selects Value characters from the selection's start.
    void SetEditSelLength(int Value) override;
    // Puts the caret there and drops the selection.
    void SetEditSelStart(int Value) override;
    void SetEditSelText(const QString& Value) override;
    // Replaces the whole text as one undo step (the caret goes to its end).
    void SetEditText(const QString& Value) override;
    void SetEditWidth(float Value) override;

    QRectF EditAbsoluteRect() override;
    QTransform EditAbsoluteMatrix() override;
    void EditKeyDown(int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift) override;
    bool GetParentedVisible() override;

    // The caret is drawn now (it blinks every 500 ms while the memo has the focus).
    bool CaretVisible() const { return FCaretVisible; }
    bool CaretBlinking() const;

protected:
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    // Paste and drop take the plain text alone.
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    void DoEnter();
    void DoExit();
    void ShowCaretProc();
    void OnCaretTimerTimer();
    void HideCaret();
    void TextChanged();
    QString RawText() const;
    // The key handling of the contract's hook, then Qt's.
    void HandleKeyDown(QKeyEvent* Event);

    std::unique_ptr<TEditorTimer> FCaretTimer;
    bool FModified = false;
    bool FCaretVisible = false;
};

} // namespace editor
