#pragma once

namespace model {

// Returns the newer model's process-wide state to its start: the installed service
// access functions and editing settings, and the version-history list. The live
// definition and document lists empty themselves as their objects go.
void ShutDownNewerModel();

} // namespace model
