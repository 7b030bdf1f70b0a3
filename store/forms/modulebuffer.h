#pragma once

// The process-wide buffer of loaded form modules, so that a module opened again need
// not be loaded again, with its size limit (FormBuffer): 0 no buffer, a positive
// number at most that many modules (the oldest leaves first), a negative number no
// limit. The buffer holds one reference on each module. Main thread only.

#include "interfaces/formmoduleadapter.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace store {

int32_t FormBuffer();
// Sets the limit: 0 frees the buffer, a positive value drops the oldest modules until
// at most that many remain.
void SetFormBuffer(int32_t NewBuffer);

// Whether the buffer exists (made by the first module it keeps).
bool ModuleBufferExists();
int32_t ModuleBufferCount();
// The first buffered module whose form symbol equals Symbol exactly; null when none.
platform::IntfPtr<interfaces::ITecla3DLL> BufferedModule(const QString& Symbol);
// Appends a loaded module unless the limit is 0, then trims to a positive limit.
void BufferModule(const platform::IntfPtr<interfaces::ITecla3DLL>& Module);
// Takes the module out of the buffer; false when it was not there.
bool RemoveBufferedModule(interfaces::ITecla3DLL* Module);
// Releases every buffered module; the buffer stays.
void EmptyModuleBuffer();
// Releases every buffered module and the buffer itself.
void FreeModuleBuffer();

} // namespace store
