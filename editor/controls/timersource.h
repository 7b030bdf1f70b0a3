#pragma once

// The editor's timers come from the program's one timer source (deferrals, debounces,
// hover checks, the ageing of messages), so tests drive them by hand.

#include "core/ui/timersource.h"

namespace editor {

using TEditorTimer = core::TTimer;
using ITimerSource = core::ITimerSource;
using TManualTimerSource = core::TManualTimerSource;

// A new stopped timer from the installed source (QTimer when none is installed).
inline std::unique_ptr<TEditorTimer> NewEditorTimer(bool SingleShot, std::function<void()> OnTimer)
{
    return core::NewTimer(0, SingleShot, std::move(OnTimer));
}

} // namespace editor
