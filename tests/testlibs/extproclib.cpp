// An outside library of procedures for the engine's tests: two procedures of the
// modules' shape; neither allocates, so it needs nothing of the program.
#include "abi/extproc.h"

extern "C" __attribute__((visibility("default"))) interfaces::TWideStr Nic(const char16_t*)
{
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) interfaces::TWideStr Druga(const char16_t*)
{
    return nullptr;
}

static_assert(sizeof(TExtProcIn) == sizeof(void*));
