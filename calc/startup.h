#pragma once

// The engine's start and stop, at the root of the engine so that no folder of it
// includes another only to reach them.

namespace calc {

// Start: registers the engine's formula functions ("@SUMATOR"), opens the outside
// procedures and installs the engine-document factory as the process-wide
// interfaces::IEngineDocumentFactory, through which the forms catalogue makes the
// documents of its entries. Stop: removes the factory (unless another one replaced it),
// frees the shared formula parser and closes the outside procedures. Main thread; a
// second start or stop in a row changes nothing more than the first.
void StartUpEngine();
void ShutDownEngine();

} // namespace calc
