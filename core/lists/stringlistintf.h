#pragma once

#include "core/base/interfacedobject.h"
#include "abi/stringlist.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/widetext.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace core {

using interfaces::dupAccept_;
using interfaces::dupError_;
using interfaces::dupIgnore_;
using interfaces::IStringList;
using interfaces::STRLIST_E_FAIL;
using interfaces::STRLIST_E_FCREATE;
using interfaces::STRLIST_E_FOPEN;
using interfaces::STRLIST_E_LIST;
using interfaces::STRLIST_E_OUTOFMEMORY;
using interfaces::STRLIST_E_STREAM;
using interfaces::TDuplicates_;
using interfaces::TNotifyEvent_;
using interfaces::TObjectArray_;

// IStringList over one runtime string list, which it owns. The list starts empty,
// unsorted, case-insensitive, ignoring duplicates, with "," as delimiter, '"' as
// quote character, "=" as name-value separator and non-strict delimiting. The
// notifications report the wrapped list as their sender.
class TStringList_ : public platform::Implements<TTarn2LibInterfacedObject, IStringList>
{
public:
    TStringList_();
    ~TStringList_() override;

    platform::TStringList& StringList() { return *FStringList; }

    // Not part of the interface: these copy the strings with their objects.
    void AddStrings(const TStringList_& Source);
    void AddStrings(const platform::TStringList& Source);

    HRESULT BeginUpdate() noexcept override;
    HRESULT EndUpdate() noexcept override;
    HRESULT Add(const char16_t* S, int32_t* Result) noexcept override;
    HRESULT AddObject(const char16_t* S, platform::TObject* AObject, int32_t* Result) noexcept override;
    HRESULT AddStrings(IStringList* Strings) noexcept override;
    HRESULT Clear() noexcept override;
    HRESULT Count(int32_t* Result) noexcept override;
    HRESULT Delete(int32_t Index) noexcept override;
    HRESULT Exchange(int32_t Index1, int32_t Index2) noexcept override;
    HRESULT Find(const char16_t* S, int32_t* Index, bool* Result) noexcept override;
    HRESULT GetCaseSensitive(bool* Result) noexcept override;
    HRESULT GetCommaText(TWideStr* Result) noexcept override;
    HRESULT GetDelimitedText(TWideStr* Result) noexcept override;
    HRESULT GetDelimiter(char16_t* Result) noexcept override;
    HRESULT GetDuplicates(TDuplicates_* Result) noexcept override;
    HRESULT GetName(int32_t Index, TWideStr* Result) noexcept override;
    HRESULT GetNameValueSeparator(char16_t* Result) noexcept override;
    HRESULT GetObjects(int32_t Index, platform::TObject** Result) noexcept override;
    HRESULT GetQuoteChar(char16_t* Result) noexcept override;
    HRESULT GetSorted(bool* Result) noexcept override;
    HRESULT GetStrings(int32_t Index, TWideStr* Result) noexcept override;
    HRESULT GetText(TWideStr* Result) noexcept override;
    HRESULT GetValue(const char16_t* Name, TWideStr* Result) noexcept override;
    HRESULT GetValueFromIndex(int32_t Index, TWideStr* Result) noexcept override;
    HRESULT IndexOf(const char16_t* S, int32_t* Result) noexcept override;
    HRESULT IndexOfName(const char16_t* Name, int32_t* Result) noexcept override;
    HRESULT IndexOfObject(platform::TObject* AObject, int32_t* Result) noexcept override;
    HRESULT Insert(int32_t Index, const char16_t* S) noexcept override;
    HRESULT InsertObject(int32_t Index, const char16_t* S, platform::TObject* AObject) noexcept override;
    HRESULT LoadFromFile(const char16_t* FileName) noexcept override;
    HRESULT Move(int32_t CurIndex, int32_t NewIndex) noexcept override;
    HRESULT RemoveObject(platform::TObject* AObject, int32_t* Result) noexcept override;
    HRESULT SaveToFile(const char16_t* FileName) noexcept override;
    HRESULT SetCaseSensitive(bool Value) noexcept override;
    HRESULT SetCommaText(const char16_t* Value) noexcept override;
    HRESULT SetDelimitedText(const char16_t* Value) noexcept override;
    HRESULT SetDelimiter(char16_t Value) noexcept override;
    HRESULT SetDuplicates(TDuplicates_ Value) noexcept override;
    HRESULT SetNameValueSeparator(char16_t Value) noexcept override;
    HRESULT SetObjects(int32_t Index, platform::TObject* Value) noexcept override;
    HRESULT SetQuoteChar(char16_t Value) noexcept override;
    HRESULT SetSorted(bool Value) noexcept override;
    HRESULT SetStrings(int32_t Index, const char16_t* Value) noexcept override;
    HRESULT SetText(const char16_t* Value) noexcept override;
    HRESULT SetValue(const char16_t* Name, const char16_t* Value) noexcept override;
    HRESULT SetValueFromIndex(int32_t Index, const char16_t* Value) noexcept override;
    HRESULT Sort() noexcept override;
    HRESULT GetStrictDelimiter(bool* Result) noexcept override;
    HRESULT SetStrictDelimiter(bool Value) noexcept override;
    HRESULT GetOnChange(TNotifyEvent_* Result) noexcept override;
    HRESULT GetOnChanging(TNotifyEvent_* Result) noexcept override;
    HRESULT GetOwnsObjects(bool* Result) noexcept override;
    HRESULT SetOnChange(TNotifyEvent_ Value) noexcept override;
    HRESULT SetOnChanging(TNotifyEvent_ Value) noexcept override;
    HRESULT SetOwnsObjects(bool Value) noexcept override;
    HRESULT ToStringArray(TWideStr** Result) noexcept override;
    HRESULT ToObjectArray(TObjectArray_* Result) noexcept override;

private:
    std::unique_ptr<platform::TStringList> FStringList;
    TNotifyEvent_ FOnChange;
    TNotifyEvent_ FOnChanging;
};

// A new empty TStringList_ behind a counted reference.
platform::IntfPtr<IStringList> NewStringList();

// --- For the program's own callers -----------------------------------------------

// The message of the last failed IStringList call on this thread (the runtime's text,
// e.g. "List index out of bounds (5)"); empty after none.
QString StringListErrorMessage();
// Raises what the runtime's list raised for a failed result: EListError,
// EFOpenError, EFCreateError, EStreamError or platform::Exception, with the kept
// message; nothing for a success.
void CheckStringList(platform::HRESULT Result);

// A text as a handed-over string (null for an empty text; raises std::bad_alloc when
// memory runs out). The way back is platform::FromWide (platform/runtime/widetext.h).
interfaces::TWideStr ToWideStr(const QString& Text);

} // namespace core
