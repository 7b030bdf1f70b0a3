#pragma once

#include "abi/iinterface.h"
#include "abi/widestring.h"

#include <cstdint>

namespace platform {
class TObject; // the runtime's object; only pointers cross the boundary
}

namespace interfaces {

// The interface form of a string list, handed between the program's parts and to
// separately built modules. A binary contract: no Qt or STL types; strings in are
// zero-terminated UTF-16 (null is the empty text), strings out are TWideStr
// allocated by the program's allocator (interfaces/widestring.h), which the caller
// frees; object references are plain pointers, not owned unless OwnsObjects is set.
//
// Nothing throws out of a method: each returns S_OK, or an error code below when the
// runtime's list raised, and leaves out arguments untouched on failure. The message
// of the last failure on the calling thread is kept for the program's own callers
// (StringListErrorMessage, CheckStringList).
//
// Files (LoadFromFile, SaveToFile; names are paths with "/"):
//  - reading: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE; bytes without
//    one are Windows-1250. Lines end at CR LF, LF or CR; a final line break adds no
//    empty line. The encoding read is remembered;
//  - writing: every line followed by CR LF, in the encoding last read, with that
//    encoding's byte-order mark; a list never read writes Windows-1250 without a mark.
//    When Windows-1250 cannot hold every character of the list, the file is written
//    as UTF-8 with its byte-order mark instead, so that nothing turns into "?".

// The duplicates setting of a sorted list, sized as the design sizes it.
enum TDuplicates_ : uint8_t { dupIgnore_ = 0, dupAccept_ = 1, dupError_ = 2 };

// A change notification as the design's method reference: Code is called with Data
// and the list that changed. A null Code means no handler.
struct TNotifyEvent_
{
    void (*Code)(void* Data, platform::TObject* Sender) noexcept = nullptr;
    void* Data = nullptr;
};

using TObjectArray_ = platform::TObject**; // an array from FzArrayAlloc

// Error codes of IStringList's methods besides S_OK, E_POINTER (a null out argument)
// and E_INVALIDARG (a TDuplicates_ value out of range).
inline constexpr HRESULT STRLIST_E_LIST =
    HRESULT(0x80040200u); // list index out of bounds, duplicate refused, operation not allowed on a sorted list
inline constexpr HRESULT STRLIST_E_FOPEN = HRESULT(0x80040201u); // a file that cannot be opened
inline constexpr HRESULT STRLIST_E_FCREATE = HRESULT(0x80040202u); // a file that cannot be created
inline constexpr HRESULT STRLIST_E_STREAM = HRESULT(0x80040203u); // other read or write errors
inline constexpr HRESULT STRLIST_E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT STRLIST_E_FAIL = E_FAIL; // anything else

class IStringList : public IInterface
{
    FZ_INTERFACE(IStringList, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{10D53F5C-85A6-4467-BC40-9C3583812870}");

    using HRESULT = interfaces::HRESULT;
    using TWideStr = interfaces::TWideStr;

    virtual HRESULT BeginUpdate() noexcept = 0;
    virtual HRESULT EndUpdate() noexcept = 0;
    virtual HRESULT Add(const char16_t* S, int32_t* Result) noexcept = 0;
    virtual HRESULT AddObject(const char16_t* S, platform::TObject* AObject, int32_t* Result) noexcept = 0;
    // Adds the source's strings (not its objects) inside one update; null does nothing.
    virtual HRESULT AddStrings(IStringList* Strings) noexcept = 0;
    virtual HRESULT Clear() noexcept = 0;
    virtual HRESULT Count(int32_t* Result) noexcept = 0;
    virtual HRESULT Delete(int32_t Index) noexcept = 0;
    virtual HRESULT Exchange(int32_t Index1, int32_t Index2) noexcept = 0;
    // Binary search of a sorted list: the first equal string, or where S would go.
    virtual HRESULT Find(const char16_t* S, int32_t* Index, bool* Result) noexcept = 0;
    virtual HRESULT GetCaseSensitive(bool* Result) noexcept = 0;
    virtual HRESULT GetCommaText(TWideStr* Result) noexcept = 0;
    virtual HRESULT GetDelimitedText(TWideStr* Result) noexcept = 0;
    virtual HRESULT GetDelimiter(char16_t* Result) noexcept = 0;
    virtual HRESULT GetDuplicates(TDuplicates_* Result) noexcept = 0;
    virtual HRESULT GetName(int32_t Index, TWideStr* Result) noexcept = 0;
    virtual HRESULT GetNameValueSeparator(char16_t* Result) noexcept = 0;
    virtual HRESULT GetObjects(int32_t Index, platform::TObject** Result) noexcept = 0;
    virtual HRESULT GetQuoteChar(char16_t* Result) noexcept = 0;
    virtual HRESULT GetSorted(bool* Result) noexcept = 0;
    virtual HRESULT GetStrings(int32_t Index, TWideStr* Result) noexcept = 0;
    virtual HRESULT GetText(TWideStr* Result) noexcept = 0;
    virtual HRESULT GetValue(const char16_t* Name, TWideStr* Result) noexcept = 0;
    virtual HRESULT GetValueFromIndex(int32_t Index, TWideStr* Result) noexcept = 0;
    virtual HRESULT IndexOf(const char16_t* S, int32_t* Result) noexcept = 0;
    virtual HRESULT IndexOfName(const char16_t* Name, int32_t* Result) noexcept = 0;
    virtual HRESULT IndexOfObject(platform::TObject* AObject, int32_t* Result) noexcept = 0;
    virtual HRESULT Insert(int32_t Index, const char16_t* S) noexcept = 0;
    virtual HRESULT InsertObject(int32_t Index, const char16_t* S, platform::TObject* AObject) noexcept = 0;
    virtual HRESULT LoadFromFile(const char16_t* FileName) noexcept = 0;
    virtual HRESULT Move(int32_t CurIndex, int32_t NewIndex) noexcept = 0;
    // Removes the first string holding AObject; its former index, -1 when none.
    virtual HRESULT RemoveObject(platform::TObject* AObject, int32_t* Result) noexcept = 0;
    virtual HRESULT SaveToFile(const char16_t* FileName) noexcept = 0;
    virtual HRESULT SetCaseSensitive(bool Value) noexcept = 0;
    virtual HRESULT SetCommaText(const char16_t* Value) noexcept = 0;
    virtual HRESULT SetDelimitedText(const char16_t* Value) noexcept = 0;
    virtual HRESULT SetDelimiter(char16_t Value) noexcept = 0;
    virtual HRESULT SetDuplicates(TDuplicates_ Value) noexcept = 0;
    virtual HRESULT SetNameValueSeparator(char16_t Value) noexcept = 0;
    virtual HRESULT SetObjects(int32_t Index, platform::TObject* Value) noexcept = 0;
    virtual HRESULT SetQuoteChar(char16_t Value) noexcept = 0;
    virtual HRESULT SetSorted(bool Value) noexcept = 0;
    virtual HRESULT SetStrings(int32_t Index, const char16_t* Value) noexcept = 0;
    virtual HRESULT SetText(const char16_t* Value) noexcept = 0;
    virtual HRESULT SetValue(const char16_t* Name, const char16_t* Value) noexcept = 0;
    virtual HRESULT SetValueFromIndex(int32_t Index, const char16_t* Value) noexcept = 0;
    virtual HRESULT Sort() noexcept = 0;
    virtual HRESULT GetStrictDelimiter(bool* Result) noexcept = 0;
    virtual HRESULT SetStrictDelimiter(bool Value) noexcept = 0;
    virtual HRESULT GetOnChange(TNotifyEvent_* Result) noexcept = 0;
    virtual HRESULT GetOnChanging(TNotifyEvent_* Result) noexcept = 0;
    virtual HRESULT GetOwnsObjects(bool* Result) noexcept = 0;
    virtual HRESULT SetOnChange(TNotifyEvent_ Value) noexcept = 0;
    virtual HRESULT SetOnChanging(TNotifyEvent_ Value) noexcept = 0;
    virtual HRESULT SetOwnsObjects(bool Value) noexcept = 0;
    // A new array (FzArrayAlloc) of new strings; free it with FzWideStrArrayFree. An
    // empty list gives null.
    virtual HRESULT ToStringArray(TWideStr** Result) noexcept = 0;
    // A new array (FzArrayAlloc) of the objects; free it with FzArrayFree. An empty
    // list gives null.
    virtual HRESULT ToObjectArray(TObjectArray_* Result) noexcept = 0;
};

} // namespace interfaces
