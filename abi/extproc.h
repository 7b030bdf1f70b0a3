#pragma once

// A procedure of an outside library that a form module asks the program for by name:
// one zero-terminated UTF-16 text in, one text out allocated with the program's
// FzWideStrAlloc (the caller frees it with FzWideStrFree; null is the empty text).
// The program only finds and caches such procedures; modules call them.

#include "abi/widestring.h"

extern "C" {
typedef interfaces::TWideStr (*TExtProcIn)(const char16_t* params);
}
