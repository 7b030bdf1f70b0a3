/*
 * Both functions ask the control through IScreenPlaced first and fall back to the widget's own
 * geometry or window.
 */
#include "editor/windows/placement.h"

#include <QWidget>

namespace editor {

QRect ControlScreenRect(const QWidget* Control)
{
    if (!Control)
        return {};
    if (const auto* placed = dynamic_cast<const IScreenPlaced*>(Control))
        return placed->PlacedScreenRect();
    return QRect(Control->mapToGlobal(QPoint(0, 0)), Control->size());
}

QWidget* ControlWindow(QWidget* Control)
{
    if (!Control)
        return nullptr;
    // A placed control that reports no window falls through to the widget's own one.
    if (const auto* placed = dynamic_cast<const IScreenPlaced*>(Control))
        if (QWidget* window = placed->PlacedWindow())
            return window;
    return Control->window();
}

} // namespace editor
