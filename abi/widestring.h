#pragma once

// Strings and arrays handed over between the program and separately built libraries.
//
// A string that one side gives to the other (an out result) is a TWideStr: a pointer
// to UTF-16 code units followed by a zero, with the number of code units (without
// the zero) in the int32_t just before the first one. The empty string is a null
// pointer. TWideStr values are allocated and freed only by the program's exported
// allocator below, so both sides may free what the other allocated:
//
//     interfaces::TWideStr s = nullptr;
//     if (list->GetText(&s) == S_OK) { use(s, FzWideStrLength(s)); }
//     FzWideStrFree(s);
//
// Strings passed in are plain zero-terminated const char16_t* (null means empty); a
// TWideStr may be passed as one.
//
// Arrays handed over (TWideStr arrays, object arrays) are blocks from FzArrayAlloc:
// a pointer to the elements, the element count in the int32_t just before them.
//
// The program defines these functions and exports them from its executable (linked
// with exported symbols). A library linked without undefined symbols (every form
// module built with the module kit) cannot name them: the program hands it a table
// of them instead (TFzHostFunctions), and inside such a library the functions below
// are the kit's own, which call the program's through that table. Nothing throws out
// of them.

#include <cstdint>

namespace interfaces {

using TWideStr = char16_t*;

} // namespace interfaces

#define FZ_EXPORT_C extern "C" __attribute__((visibility("default")))
#ifdef FZ_MODULEKIT
#define FZ_HOST_C extern "C" __attribute__((visibility("hidden")))
#else
#define FZ_HOST_C FZ_EXPORT_C
#endif

// A new string of length code units copied from text (length < 0: up to text's zero;
// text null: zeros). Null for length 0, and when memory runs out.
FZ_HOST_C interfaces::TWideStr FzWideStrAlloc(const char16_t* text, int32_t length) noexcept;
// Frees a string of FzWideStrAlloc; null is allowed.
FZ_HOST_C void FzWideStrFree(interfaces::TWideStr s) noexcept;

// A new array of count zeroed elements of elementSize bytes, aligned for any element
// type; null for count 0 and when memory runs out.
FZ_HOST_C void* FzArrayAlloc(int32_t count, int32_t elementSize) noexcept;
// Frees an array of FzArrayAlloc (not its elements); null is allowed.
FZ_HOST_C void FzArrayFree(void* array) noexcept;
// Frees every string of a TWideStr array, then the array; null is allowed.
FZ_HOST_C void FzWideStrArrayFree(interfaces::TWideStr* array) noexcept;

namespace interfaces {

// The program's allocator as a library receives it: the optional export
//     extern "C" void FzSetHostFunctions(const interfaces::TFzHostFunctions* host) noexcept;
// is called by the program right after loading the library, before its
// initialisation export, with a table that stays valid while the program runs. size
// is the table's size in bytes, so that entries can be added at the end.
struct TFzHostFunctions
{
    uint32_t size;
    TWideStr (*WideStrAlloc)(const char16_t* text, int32_t length) noexcept;
    void (*WideStrFree)(TWideStr s) noexcept;
    void* (*ArrayAlloc)(int32_t count, int32_t elementSize) noexcept;
    void (*ArrayFree)(void* array) noexcept;
    void (*WideStrArrayFree)(TWideStr* array) noexcept;
};

inline constexpr const char* kExportSetHostFunctions = "FzSetHostFunctions";
using TFzSetHostFunctions = void (*)(const TFzHostFunctions* host) noexcept;

} // namespace interfaces

// The number of code units of a handed-over string (0 for null).
inline int32_t FzWideStrLength(const char16_t* s) noexcept
{
    return s ? reinterpret_cast<const int32_t*>(s)[-1] : 0;
}

// The element count of a handed-over array (0 for null).
inline int32_t FzArrayLength(const void* array) noexcept
{
    return array ? reinterpret_cast<const int32_t*>(array)[-1] : 0;
}

namespace interfaces {

// Owns one handed-over string and frees it at the end of its scope.
class WideStrHolder
{
public:
    WideStrHolder() noexcept = default;
    explicit WideStrHolder(TWideStr s) noexcept : s_(s) { }
    ~WideStrHolder() { FzWideStrFree(s_); }
    WideStrHolder(const WideStrHolder&) = delete;
    WideStrHolder& operator=(const WideStrHolder&) = delete;

    // Frees the held string and gives the slot for an out argument.
    TWideStr* Receive() noexcept
    {
        FzWideStrFree(s_);
        s_ = nullptr;
        return &s_;
    }
    const char16_t* Get() const noexcept { return s_; }
    int32_t Length() const noexcept { return FzWideStrLength(s_); }

private:
    TWideStr s_ = nullptr;
};

} // namespace interfaces
