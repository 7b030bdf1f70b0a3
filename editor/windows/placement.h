#pragma once

// Where a field's window opens: the control's rectangle on the screen and the window
// that holds it. A control that its page draws rather than shows as a widget (a field's
// rectangle) tells both itself.

#include <QRect>

class QWidget;

namespace editor {

class IScreenPlaced
{
public:
    virtual ~IScreenPlaced() = default;
    // The control's rectangle in screen coordinates (empty when it is not shown).
    virtual QRect PlacedScreenRect() const = 0;
    // The top-level window the control is shown in; none when it is not shown.
    virtual QWidget* PlacedWindow() const = 0;
};

// The control's rectangle in screen coordinates.
QRect ControlScreenRect(const QWidget* Control);
// The top-level window that holds the control (the control's own window when it says
// nothing else); none without a control.
QWidget* ControlWindow(QWidget* Control);

} // namespace editor
