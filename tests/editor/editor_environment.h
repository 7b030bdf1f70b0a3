#pragma once

// A hand-driven timer source in the editor's slot for one test, so that deferrals,
// debounces and ageing run without sleeping.

#include "editor/controls/timersource.h"
#include "platform/runtime/services.h"

namespace testsupport {

// The hand-driven timers for one test.
class ManualTimers
{
public:
    ManualTimers() { platform::InstallService<editor::ITimerSource>(&source); }
    ~ManualTimers() { platform::ResetServiceIf<editor::ITimerSource>(&source); }
    editor::TManualTimerSource source;
    void Advance(int Ms) { source.Advance(Ms); }
};

} // namespace testsupport
