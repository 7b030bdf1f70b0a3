#pragma once

#include "abi/widestring.h"

#include <QString>

// UTF-16 text that crosses a library boundary (abi/widestring.h) read as
// QString. The two kinds are read differently, and a caller must know which one it
// has: reading the length prefix of a plain string reads memory that is not its own.

namespace platform {

// A string passed in (a `const char16_t*` argument of a contract): zero-terminated,
// null is empty. Text after a zero inside is not part of it.
inline QString FromWide(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// A handed-over string (a TWideStr of FzWideStrAlloc, or one viewed through a
// WideStrHolder): as many code units as its length prefix says, zeros inside included;
// null is empty. The caller still owns (and frees) it.
inline QString FromWideStr(const char16_t* text)
{
    return text ? QString::fromUtf16(text, FzWideStrLength(text)) : QString();
}

} // namespace platform
