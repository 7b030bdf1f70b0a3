#pragma once

// The contract through which an auto-completion list (the dictionary box) talks to
// any text-editing control without knowing its class: the field's text editor
// implements it itself, the HTML memo of the notes window through its memo.
//
// Offsets are character offsets over the whole text with lines joined by CR LF (a line
// break counts as two), whatever the control keeps inside.

#include <QChar>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <functional>
#include <utility>

namespace editor {

using TEditNotifyEvent = std::function<void(QObject* Sender)>;
// Key (a Qt::Key code) and KeyChar (the typed character, null for none) go in and
// out: a handler clears both to swallow the key.
using TEditKeyEvent = std::function<void(QObject* Sender, int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)>;
using TEditMouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)>;
using TEditMouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, float X, float Y)>;

class IFMXEditControl
{
public:
    virtual ~IFMXEditControl() = default;

    virtual float GetEditHeight() = 0;
    virtual bool GetEditModified() = 0;
    virtual QObject* GetEditParent() = 0;
    virtual QPointF GetEditPosition() = 0;
    virtual int GetEditSelLength() = 0;
    virtual int GetEditSelStart() = 0;
    virtual QString GetEditSelText() = 0;
    virtual QString GetEditText() = 0;
    virtual float GetEditWidth() = 0;
    virtual TEditNotifyEvent GetOnEditChange() = 0;
    virtual TEditNotifyEvent GetOnEditChangeTracking() = 0;
    virtual TEditNotifyEvent GetOnEditEnter() = 0;
    virtual TEditNotifyEvent GetOnEditExit() = 0;
    virtual TEditKeyEvent GetOnEditKeyDown() = 0;
    virtual TEditKeyEvent GetOnEditKeyUp() = 0;
    virtual TEditMouseEvent GetOnEditMouseDown() = 0;
    virtual TEditMouseMoveEvent GetOnEditMouseMove() = 0;
    virtual TEditMouseEvent GetOnEditMouseUp() = 0;

    virtual void SetEditHeight(float Value) = 0;
    virtual void SetEditModified(bool Value) = 0;
    virtual void SetEditParent(QObject* Value) = 0;
    virtual void SetEditPosition(QPointF Value) = 0;
    virtual void SetEditSelLength(int Value) = 0;
    virtual void SetEditSelStart(int Value) = 0;
    // With no selection inserts at the caret; with one replaces it as one undo step.
    virtual void SetEditSelText(const QString& Value) = 0;
    virtual void SetEditText(const QString& Value) = 0;
    virtual void SetEditWidth(float Value) = 0;
    virtual void SetOnEditChange(TEditNotifyEvent Value) = 0;
    virtual void SetOnEditChangeTracking(TEditNotifyEvent Value) = 0;
    virtual void SetOnEditEnter(TEditNotifyEvent Value) = 0;
    virtual void SetOnEditExit(TEditNotifyEvent Value) = 0;
    virtual void SetOnEditKeyDown(TEditKeyEvent Value) = 0;
    virtual void SetOnEditKeyUp(TEditKeyEvent Value) = 0;
    virtual void SetOnEditMouseDown(TEditMouseEvent Value) = 0;
    virtual void SetOnEditMouseMove(TEditMouseMoveEvent Value) = 0;
    virtual void SetOnEditMouseUp(TEditMouseEvent Value) = 0;

    // The control's rectangle in the coordinates of its top-level window.
    virtual QRectF EditAbsoluteRect() = 0;
    // The control's transformation to its top-level window (m11/m22: the scales).
    virtual QTransform EditAbsoluteMatrix() = 0;
    // Runs the control's own key handling as if the key had been pressed.
    virtual void EditKeyDown(int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift) = 0;
    // The control and all its parents are visible.
    virtual bool GetParentedVisible() = 0;
};

// The hooks of an edit control, kept as they are set: what every implementation of the
// contract holds alike.
class TFMXEditControlHooks : public IFMXEditControl
{
public:
    TEditNotifyEvent GetOnEditChange() override { return FOnEditChange; }
    TEditNotifyEvent GetOnEditChangeTracking() override { return FOnEditChangeTracking; }
    TEditNotifyEvent GetOnEditEnter() override { return FOnEditEnter; }
    TEditNotifyEvent GetOnEditExit() override { return FOnEditExit; }
    TEditKeyEvent GetOnEditKeyDown() override { return FOnEditKeyDown; }
    TEditKeyEvent GetOnEditKeyUp() override { return FOnEditKeyUp; }
    TEditMouseEvent GetOnEditMouseDown() override { return FOnEditMouseDown; }
    TEditMouseMoveEvent GetOnEditMouseMove() override { return FOnEditMouseMove; }
    TEditMouseEvent GetOnEditMouseUp() override { return FOnEditMouseUp; }
    void SetOnEditChange(TEditNotifyEvent Value) override { FOnEditChange = std::move(Value); }
    void SetOnEditChangeTracking(TEditNotifyEvent Value) override { FOnEditChangeTracking = std::move(Value); }
    void SetOnEditEnter(TEditNotifyEvent Value) override { FOnEditEnter = std::move(Value); }
    void SetOnEditExit(TEditNotifyEvent Value) override { FOnEditExit = std::move(Value); }
    void SetOnEditKeyDown(TEditKeyEvent Value) override { FOnEditKeyDown = std::move(Value); }
    void SetOnEditKeyUp(TEditKeyEvent Value) override { FOnEditKeyUp = std::move(Value); }
    void SetOnEditMouseDown(TEditMouseEvent Value) override { FOnEditMouseDown = std::move(Value); }
    void SetOnEditMouseMove(TEditMouseMoveEvent Value) override { FOnEditMouseMove = std::move(Value); }
    void SetOnEditMouseUp(TEditMouseEvent Value) override { FOnEditMouseUp = std::move(Value); }

protected:
    TEditNotifyEvent FOnEditChange, FOnEditChangeTracking, FOnEditEnter, FOnEditExit;
    TEditKeyEvent FOnEditKeyDown, FOnEditKeyUp;
    TEditMouseEvent FOnEditMouseDown, FOnEditMouseUp;
    TEditMouseMoveEvent FOnEditMouseMove;
};

} // namespace editor
