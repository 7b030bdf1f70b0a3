#pragma once

namespace core {

// The process-wide state of the core, set up and torn down explicitly, in a fixed
// order, by main and by test fixtures; nothing of it depends on static constructors.
//
// StartUpCore, in this order:
//  0. the heap keeps the memory the program frees for reuse (platform::KeepFreedMemory);
//  1. the floating-point rounding mode of the calling thread becomes round-to-nearest
//     (threads started later inherit it);
//  2. the system format settings' two-digit-year window becomes 95: a two-digit year
//     falls into the 100 years that begin 95 years before the current year;
//  3. the INI default format record is filled (decimal ".", dates "dd-MM-yyyy");
//  4. the shared simple-XML parser factory is installed unless one is set.
void StartUpCore();

// ShutDownCore, in this order:
//  1. the objects handed to FreeOnFinalization are freed, last added first;
//  2. the registry's pending report box is shown and its list freed;
//  3. the shared XML parser, the global XML schema, the formula functions, the version-history list and the
//     link-command handlers are freed, the log switched off and the log-in dialog
//     factory emptied;
//  4. the cached folders, the temporary-folder setting, the identifier counter and
//     the wait-cursor depth are forgotten.
void ShutDownCore();

// Tests: ShutDownCore, the system format settings back to their defaults, then
// StartUpCore.
void ResetCoreForTests();

} // namespace core
