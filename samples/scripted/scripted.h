#pragma once

// What the parts of the scripted test module share.

#include "abi/formmodule.h"

#include <string>

namespace scripted {

// Appends a line to the call log.
void Log(const std::string& line);
// The module works in wide mode.
bool Wide();

// Drawing: a line of the script that starts with "@" (see drawing.cpp).
void AddDrawingLine(const std::string& line);
// The drawing procedure of a page, or null when the script draws nothing on it.
interfaces::TPageProc DrawingPageProc(uint16_t page);
// Logs the record object handed to ZerujDruk and keeps it for "SetrObject zeruj".
void RememberZerujDruk(interfaces::IInterface* object);

} // namespace scripted
