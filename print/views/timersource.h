#pragma once

// The print views' timers (the viewer's cursor, drag and layout timers, the in-place
// editor's caret blink, the correction editor's blink and refresh) come from the
// program's one timer source, so tests drive them by hand.

#include "core/ui/timersource.h"

namespace print {

using TPrintTimer = core::TTimer;
using IPrintTimerSource = core::ITimerSource;
using TManualPrintTimerSource = core::TManualTimerSource;

// A new stopped timer from the installed source (QTimer when none is installed).
inline std::unique_ptr<TPrintTimer> NewPrintTimer(int IntervalMs, bool SingleShot, std::function<void()> OnTimer)
{
    return core::NewTimer(IntervalMs, SingleShot, std::move(OnTimer));
}

} // namespace print
