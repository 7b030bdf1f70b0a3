/*
 * Wraps a TStringList in an interface whose methods report failures as result codes instead of
 * exceptions, and exports the allocator for the strings and arrays that cross it. Calls into the
 * list run inside Guard, which turns an exception into a code and leaves its text in a per-thread
 * variable; CheckStringList does the reverse on the calling side. The text must therefore be read
 * on the same thread, before another call fails. Strings and arrays handed out belong to the
 * caller and go back through the matching Fz...Free function; an empty string or array travels as
 * nullptr.
 */
#include "core/lists/stringlistintf.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"
#include "platform/runtime/widetext.h"

#include <QDir>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

// --- The program's allocator for handed-over strings and arrays -------------------------

namespace {

// Arrays keep their count in the last four bytes of a 16-byte header, so that the
// elements stay aligned for any type.
constexpr size_t kArrayHeader = 16;

} // namespace

// Lays out a four-byte length in UTF-16 units, the characters and a closing zero, and returns the
// address of the characters. For "abc" the block takes 4 + 4 * 2 = 12 bytes and the result points
// 4 bytes into it. Length 0, too great a length and a failed allocation all give nullptr, so a
// caller that must tell them apart tests the length first, as ToWideStr does.
FZ_EXPORT_C interfaces::TWideStr FzWideStrAlloc(const char16_t* text, int32_t length) noexcept
{
    if (length < 0) {
        // A negative length asks for counting up to the terminating zero; a null text then counts
        // as 0 and gives nullptr.
        length = 0;
        if (text)
            while (text[length] && length < INT32_MAX / 2 - 8)
                ++length;
    }
    if (length == 0 || length > INT32_MAX / 2 - 8)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(sizeof(int32_t) + (size_t(length) + 1) * sizeof(char16_t)));
    if (!block)
        return nullptr;
    std::memcpy(block, &length, sizeof(int32_t));
    auto* chars = reinterpret_cast<char16_t*>(block + sizeof(int32_t));
    // Without a source text the caller gets a zeroed buffer of the asked length to fill in.
    if (text)
        std::memcpy(chars, text, size_t(length) * sizeof(char16_t));
    else
        std::memset(chars, 0, size_t(length) * sizeof(char16_t));
    chars[length] = 0;
    return chars;
}

// Steps back over the length to the address malloc returned, so only a pointer from FzWideStrAlloc
// may come here, not one moved into the text. nullptr, the empty string, is accepted.
FZ_EXPORT_C void FzWideStrFree(interfaces::TWideStr s) noexcept
{
    if (s)
        std::free(reinterpret_cast<char*>(s) - sizeof(int32_t));
}

FZ_EXPORT_C void* FzArrayAlloc(int32_t count, int32_t elementSize) noexcept
{
    // The division tests the size without computing the product, which could overflow. A count of
    // 0 gives nullptr just as a failed allocation does, so callers handle empty arrays before
    // calling.
    if (count <= 0 || elementSize <= 0 || size_t(count) > (SIZE_MAX - kArrayHeader) / size_t(elementSize))
        return nullptr;
    // For 3 elements of 8 bytes this is 16 + 24 = 40 bytes, with the count in bytes 12 to 15. The
    // zeroing matters: an array of strings that is only partly filled can still go to
    // FzWideStrArrayFree, as its unused entries are nullptr.
    auto* block = static_cast<char*>(std::calloc(1, kArrayHeader + size_t(count) * size_t(elementSize)));
    if (!block)
        return nullptr;
    std::memcpy(block + kArrayHeader - sizeof(int32_t), &count, sizeof(int32_t));
    return block + kArrayHeader;
}

// Frees the block alone. It knows nothing of the element type, so whatever the elements own has to
// be released before.
FZ_EXPORT_C void FzArrayFree(void* array) noexcept
{
    if (array)
        std::free(static_cast<char*>(array) - kArrayHeader);
}

FZ_EXPORT_C void FzWideStrArrayFree(interfaces::TWideStr* array) noexcept
{
    // The count lives in the array's own header, so the strings go first and the block last.
    const int32_t count = FzArrayLength(array);
    for (int32_t i = 0; i < count; ++i)
        FzWideStrFree(array[i]);
    FzArrayFree(array);
}

namespace core {

using namespace platform;
using interfaces::TWideStr;

namespace {

// Written only by Fail; a successful call does not clear it. It has a meaning only right after a
// call on this thread returned a code that came from Fail.
thread_local QString t_lastError;

HRESULT Fail(HRESULT code, const QString& message) noexcept
{
    try {
        t_lastError = message;
    } catch (...) {
        // Out of memory for the text: the code alone still tells the caller.
        t_lastError.clear();
    }
    return code;
}

// Runs work and turns whatever it raises into the interface's result codes.
template <typename Work>
HRESULT Guard(Work&& work) noexcept
{
    // The first matching handler wins, so the specific classes stand above the general ones:
    // Exception after the list and file errors, std::exception after std::bad_alloc, which derives
    // from it. A new specific class needs its handler above these and a case in CheckStringList,
    // or the caller gets a plain Exception.
    try {
        work();
        return S_OK;
    } catch (const EListError& e) {
        return Fail(STRLIST_E_LIST, e.Message());
    } catch (const EFOpenError& e) {
        return Fail(STRLIST_E_FOPEN, e.Message());
    } catch (const EFCreateError& e) {
        return Fail(STRLIST_E_FCREATE, e.Message());
    } catch (const EStreamError& e) {
        return Fail(STRLIST_E_STREAM, e.Message());
    } catch (const Exception& e) {
        return Fail(STRLIST_E_FAIL, e.Message());
    } catch (const std::bad_alloc&) {
        return Fail(STRLIST_E_OUTOFMEMORY, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        return Fail(STRLIST_E_FAIL, QString::fromUtf8(e.what()));
    } catch (...) {
        // Nothing is known about such an exception; the empty text replaces the message of an
        // earlier failure.
        return Fail(STRLIST_E_FAIL, QString());
    }
}

// A string result: built first, stored only when everything succeeded.
template <typename Make>
HRESULT StringResult(TWideStr* Result, Make&& make) noexcept
{
    // Tested before make runs, so a missing Result costs no work and has no effect on the list.
    if (!Result)
        return E_POINTER;
    return Guard([&] { *Result = ToWideStr(make()); });
}

template <typename T, typename Make>
HRESULT ValueResult(T* Result, Make&& make) noexcept
{
    // As make may change the list (Add, RemoveObject), a null Result has to be refused before it
    // runs; otherwise the change would be made and its index lost. When make raises, Result keeps
    // its old value.
    if (!Result)
        return E_POINTER;
    return Guard([&] { *Result = make(); });
}

// File names are taken as given, but never relative to the current folder.
QString AbsoluteFileName(const char16_t* FileName, bool forWriting)
{
    // A relative name raises the same class as a file that cannot be opened or created, so it
    // reaches the caller as STRLIST_E_FOPEN or STRLIST_E_FCREATE with the reason in the text.
    const QString name = platform::FromWide(FileName);
    if (QDir::isAbsolutePath(name))
        return name;
    const QString reason = QStringLiteral("nazwa nie zawiera pełnej ścieżki.");
    if (forWriting)
        throw EFCreateError(QStringLiteral("Nie można utworzyć pliku \"%1\": %2").arg(name, reason));
    throw EFOpenError(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(name, reason));
}

bool FitsCp1250(const TStringList& list)
{
    // One UTF-16 unit without a Windows-1250 counterpart is enough to end the search; a list
    // without strings fits.
    for (int i = 0; i < list.Count(); ++i)
        for (const QChar c : list.Strings(i))
            if (UnicodeToCp1250(c.unicode()) < 0)
                return false;
    return true;
}

TDuplicates_ ToInterface(TDuplicates value)
{
    // Mapped name by name rather than cast, so the two enumerations need not share their numeric
    // values. SetDuplicates does the opposite mapping.
    switch (value) {
    case TDuplicates::dupIgnore:
        return dupIgnore_;
    case TDuplicates::dupAccept:
        return dupAccept_;
    case TDuplicates::dupError:
        return dupError_;
    }
    return dupIgnore_;
}

TNotifyEvent ToHandler(const TNotifyEvent_& event)
{
    // No Code means no event: the empty handler takes a former one off the list. Otherwise the
    // lambda keeps its own copy of the Code and Data pair, and whatever Data points to must live
    // as long as the handler is set.
    if (!event.Code)
        return {};
    return [event](platform::TObject* sender) { event.Code(event.Data, sender); };
}

} // namespace

TWideStr ToWideStr(const QString& Text)
{
    if (Text.isEmpty())
        return nullptr;
    // Tested before the size is narrowed to int32_t. With empty and oversized texts out of the
    // way, nullptr from FzWideStrAlloc below can only mean that memory ran out.
    if (Text.size() > INT32_MAX / 2 - 8)
        throw std::bad_alloc();
    TWideStr s = FzWideStrAlloc(reinterpret_cast<const char16_t*>(Text.utf16()), int32_t(Text.size()));
    if (!s)
        throw std::bad_alloc();
    return s;
}

QString StringListErrorMessage()
{
    return t_lastError;
}

void CheckStringList(HRESULT Result)
{
    // The counterpart of Guard: an EListError caught there as STRLIST_E_LIST is raised here as
    // EListError again, with the same text. Failure codes without a case of their own become a
    // plain Exception.
    if (Succeeded(Result))
        return;
    const QString message = t_lastError;
    switch (Result) {
    case STRLIST_E_LIST:
        throw EListError(message);
    case STRLIST_E_FOPEN:
        throw EFOpenError(message);
    case STRLIST_E_FCREATE:
        throw EFCreateError(message);
    case STRLIST_E_STREAM:
        throw EStreamError(message);
    case STRLIST_E_OUTOFMEMORY:
        throw std::bad_alloc();
    default:
        throw Exception(message);
    }
}

IntfPtr<IStringList> NewStringList()
{
    return NewIntf<IStringList, TStringList_>();
}

// --- TStringList_ ---------------------------------------------------------------------

TStringList_::TStringList_() : FStringList(std::make_unique<TStringList>())
{ }

TStringList_::~TStringList_() = default;

// This overload and the next are for C++ callers: they run outside Guard, so exceptions pass
// straight through.
void TStringList_::AddStrings(const TStringList_& Source)
{
    FStringList->AddStrings(*Source.FStringList);
}

void TStringList_::AddStrings(const TStringList& Source)
{
    FStringList->AddStrings(Source);
}

HRESULT TStringList_::BeginUpdate() noexcept
{
    return Guard([&] { FStringList->BeginUpdate(); });
}

HRESULT TStringList_::EndUpdate() noexcept
{
    return Guard([&] { FStringList->EndUpdate(); });
}

HRESULT TStringList_::Add(const char16_t* S, int32_t* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->Add(platform::FromWide(S)); });
}

HRESULT TStringList_::AddObject(const char16_t* S, platform::TObject* AObject, int32_t* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->AddObject(platform::FromWide(S), AObject); });
}

HRESULT TStringList_::AddStrings(IStringList* Strings) noexcept
{
    // A null source counts as an empty list, not as an error.
    if (!Strings)
        return S_OK;
    return Guard([&] {
        FStringList->BeginUpdate();
        try {
            int32_t count = 0;
            // The source is read through its interface only, so any implementation will do. The
            // count is taken once, before the first Add: an unsorted list given itself as source,
            // say [a, b], ends as [a, b, a, b] instead of growing without end.
            CheckStringList(Strings->Count(&count));
            for (int32_t i = 0; i < count; ++i) {
                interfaces::WideStrHolder s;
                CheckStringList(Strings->GetStrings(i, s.Receive()));
                FStringList->Add(platform::FromWide(s.Get()));
            }
        } catch (...) {
            // BeginUpdate has to be paired on the failing path too, or the list would stay in its
            // updating state. Strings added before the failure are not taken out again.
            FStringList->EndUpdate();
            throw;
        }
        FStringList->EndUpdate();
    });
}

HRESULT TStringList_::Clear() noexcept
{
    return Guard([&] { FStringList->Clear(); });
}

HRESULT TStringList_::Count(int32_t* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->Count(); });
}

HRESULT TStringList_::Delete(int32_t Index) noexcept
{
    return Guard([&] { FStringList->Delete(Index); });
}

HRESULT TStringList_::Exchange(int32_t Index1, int32_t Index2) noexcept
{
    return Guard([&] { FStringList->Exchange(Index1, Index2); });
}

HRESULT TStringList_::Find(const char16_t* S, int32_t* Index, bool* Result) noexcept
{
    if (!Index || !Result)
        return E_POINTER;
    return Guard([&] {
        // Both results go through locals, so that neither Index nor Result is touched when the
        // search raises.
        int index = 0;
        const bool found = FStringList->Find(platform::FromWide(S), index);
        *Index = index;
        *Result = found;
    });
}

HRESULT TStringList_::GetCaseSensitive(bool* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->CaseSensitive(); });
}

HRESULT TStringList_::GetCommaText(TWideStr* Result) noexcept
{
    return StringResult(Result, [&] { return FStringList->CommaText(); });
}

HRESULT TStringList_::GetDelimitedText(TWideStr* Result) noexcept
{
    return StringResult(Result, [&] { return FStringList->DelimitedText(); });
}

HRESULT TStringList_::GetDelimiter(char16_t* Result) noexcept
{
    return ValueResult(Result, [&] { return char16_t(FStringList->Delimiter().unicode()); });
}

HRESULT TStringList_::GetDuplicates(TDuplicates_* Result) noexcept
{
    return ValueResult(Result, [&] { return ToInterface(FStringList->Duplicates()); });
}

HRESULT TStringList_::GetName(int32_t Index, TWideStr* Result) noexcept
{
    return StringResult(Result, [&] { return FStringList->Names(Index); });
}

HRESULT TStringList_::GetNameValueSeparator(char16_t* Result) noexcept
{
    return ValueResult(Result, [&] { return char16_t(FStringList->NameValueSeparator().unicode()); });
}

HRESULT TStringList_::GetObjects(int32_t Index, platform::TObject** Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->Objects(Index); });
}

HRESULT TStringList_::GetQuoteChar(char16_t* Result) noexcept
{
    return ValueResult(Result, [&] { return char16_t(FStringList->QuoteChar().unicode()); });
}

HRESULT TStringList_::GetSorted(bool* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->Sorted(); });
}

// An empty line comes back as nullptr with S_OK, so callers have to judge success by the code and
// not by the pointer.
HRESULT TStringList_::GetStrings(int32_t Index, TWideStr* Result) noexcept
{
    return StringResult(Result, [&] { return FStringList->Strings(Index); });
}

HRESULT TStringList_::GetText(TWideStr* Result) noexcept
{
    return StringResult(Result, [&] { return FStringList->Text(); });
}

HRESULT TStringList_::GetValue(const char16_t* Name, TWideStr* Result) noexcept
{
    return StringResult(Result, [&] { return FStringList->Values(platform::FromWide(Name)); });
}

HRESULT TStringList_::GetValueFromIndex(int32_t Index, TWideStr* Result) noexcept
{
    return StringResult(Result, [&] { return FStringList->ValueFromIndex(Index); });
}

HRESULT TStringList_::IndexOf(const char16_t* S, int32_t* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->IndexOf(platform::FromWide(S)); });
}

HRESULT TStringList_::IndexOfName(const char16_t* Name, int32_t* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->IndexOfName(platform::FromWide(Name)); });
}

HRESULT TStringList_::IndexOfObject(platform::TObject* AObject, int32_t* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->IndexOfObject(AObject); });
}

HRESULT TStringList_::Insert(int32_t Index, const char16_t* S) noexcept
{
    return Guard([&] { FStringList->Insert(Index, platform::FromWide(S)); });
}

HRESULT TStringList_::InsertObject(int32_t Index, const char16_t* S, platform::TObject* AObject) noexcept
{
    return Guard([&] { FStringList->InsertObject(Index, platform::FromWide(S), AObject); });
}

HRESULT TStringList_::LoadFromFile(const char16_t* FileName) noexcept
{
    // The name is checked before the list's own LoadFromFile is entered, so a relative one leaves
    // the content as it was.
    return Guard([&] { FStringList->LoadFromFile(AbsoluteFileName(FileName, false)); });
}

HRESULT TStringList_::Move(int32_t CurIndex, int32_t NewIndex) noexcept
{
    return Guard([&] { FStringList->Move(CurIndex, NewIndex); });
}

HRESULT TStringList_::RemoveObject(platform::TObject* AObject, int32_t* Result) noexcept
{
    return ValueResult(Result, [&] {
        // Only the first entry with this object is deleted. The caller gets the index it had
        // before, or -1 with S_OK when there is none.
        const int index = FStringList->IndexOfObject(AObject);
        if (index >= 0)
            FStringList->Delete(index);
        return index;
    });
}

HRESULT TStringList_::SaveToFile(const char16_t* FileName) noexcept
{
    return Guard([&] {
        const QString name = AbsoluteFileName(FileName, true);
        // Windows-1250 would turn the characters it lacks into "?": such a list is
        // written as UTF-8 with its mark, which reading recognises.
        if (FStringList->Encoding() == TTextEncoding::Ansi && !FitsCp1250(*FStringList))
            FStringList->SaveToFile(name, TTextEncoding::UTF8);
        else
            FStringList->SaveToFile(name);
    });
}

HRESULT TStringList_::SetCaseSensitive(bool Value) noexcept
{
    return Guard([&] { FStringList->SetCaseSensitive(Value); });
}

HRESULT TStringList_::SetCommaText(const char16_t* Value) noexcept
{
    return Guard([&] { FStringList->SetCommaText(platform::FromWide(Value)); });
}

HRESULT TStringList_::SetDelimitedText(const char16_t* Value) noexcept
{
    return Guard([&] { FStringList->SetDelimitedText(platform::FromWide(Value)); });
}

HRESULT TStringList_::SetDelimiter(char16_t Value) noexcept
{
    return Guard([&] { FStringList->SetDelimiter(QChar(Value)); });
}

HRESULT TStringList_::SetDuplicates(TDuplicates_ Value) noexcept
{
    // The value comes from outside and may be no member of the enumeration. Such a value ends in
    // E_INVALIDARG with the list unchanged, and without a new error text, as Fail is not involved.
    switch (Value) {
    case dupIgnore_:
        return Guard([&] { FStringList->SetDuplicates(TDuplicates::dupIgnore); });
    case dupAccept_:
        return Guard([&] { FStringList->SetDuplicates(TDuplicates::dupAccept); });
    case dupError_:
        return Guard([&] { FStringList->SetDuplicates(TDuplicates::dupError); });
    }
    return E_INVALIDARG;
}

HRESULT TStringList_::SetNameValueSeparator(char16_t Value) noexcept
{
    return Guard([&] { FStringList->SetNameValueSeparator(QChar(Value)); });
}

HRESULT TStringList_::SetObjects(int32_t Index, platform::TObject* Value) noexcept
{
    return Guard([&] { FStringList->PutObject(Index, Value); });
}

HRESULT TStringList_::SetQuoteChar(char16_t Value) noexcept
{
    return Guard([&] { FStringList->SetQuoteChar(QChar(Value)); });
}

HRESULT TStringList_::SetSorted(bool Value) noexcept
{
    return Guard([&] { FStringList->SetSorted(Value); });
}

HRESULT TStringList_::SetStrings(int32_t Index, const char16_t* Value) noexcept
{
    return Guard([&] { FStringList->Put(Index, platform::FromWide(Value)); });
}

HRESULT TStringList_::SetText(const char16_t* Value) noexcept
{
    return Guard([&] { FStringList->SetText(platform::FromWide(Value)); });
}

HRESULT TStringList_::SetValue(const char16_t* Name, const char16_t* Value) noexcept
{
    return Guard([&] { FStringList->SetValue(platform::FromWide(Name), platform::FromWide(Value)); });
}

HRESULT TStringList_::SetValueFromIndex(int32_t Index, const char16_t* Value) noexcept
{
    return Guard([&] { FStringList->SetValueFromIndex(Index, platform::FromWide(Value)); });
}

HRESULT TStringList_::Sort() noexcept
{
    return Guard([&] { FStringList->Sort(); });
}

HRESULT TStringList_::GetStrictDelimiter(bool* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->StrictDelimiter(); });
}

HRESULT TStringList_::SetStrictDelimiter(bool Value) noexcept
{
    return Guard([&] { FStringList->SetStrictDelimiter(Value); });
}

HRESULT TStringList_::GetOnChange(TNotifyEvent_* Result) noexcept
{
    return ValueResult(Result, [&] { return FOnChange; });
}

HRESULT TStringList_::GetOnChanging(TNotifyEvent_* Result) noexcept
{
    return ValueResult(Result, [&] { return FOnChanging; });
}

HRESULT TStringList_::GetOwnsObjects(bool* Result) noexcept
{
    return ValueResult(Result, [&] { return FStringList->OwnsObjects(); });
}

HRESULT TStringList_::SetOnChange(TNotifyEvent_ Value) noexcept
{
    return Guard([&] {
        // The handler is set first: should that raise, FOnChange still describes the event in
        // force. The pair is kept beside it because Code and Data cannot be read back from the
        // wrapped handler, and GetOnChange has to return them.
        FStringList->SetOnChange(ToHandler(Value));
        FOnChange = Value;
    });
}

HRESULT TStringList_::SetOnChanging(TNotifyEvent_ Value) noexcept
{
    return Guard([&] {
        FStringList->SetOnChanging(ToHandler(Value));
        FOnChanging = Value;
    });
}

HRESULT TStringList_::SetOwnsObjects(bool Value) noexcept
{
    return Guard([&] { FStringList->SetOwnsObjects(Value); });
}

HRESULT TStringList_::ToStringArray(TWideStr** Result) noexcept
{
    if (!Result)
        return E_POINTER;
    return Guard([&] {
        const int count = FStringList->Count();
        // Handled apart because FzArrayAlloc gives nullptr for a count of 0, which would be taken
        // for lack of memory below.
        if (count == 0) {
            *Result = nullptr;
            return;
        }
        auto* array = static_cast<TWideStr*>(FzArrayAlloc(count, sizeof(TWideStr)));
        if (!array)
            throw std::bad_alloc();
        try {
            for (int i = 0; i < count; ++i)
                array[i] = ToWideStr(FStringList->Strings(i));
        } catch (...) {
            // If the third of five strings fails, entries 0 and 1 are freed and the zeroed entries
            // 2 to 4 are skipped. Result is stored only after the loop, so the caller never sees a
            // partly filled array.
            FzWideStrArrayFree(array);
            throw;
        }
        *Result = array;
    });
}

HRESULT TStringList_::ToObjectArray(TObjectArray_* Result) noexcept
{
    if (!Result)
        return E_POINTER;
    return Guard([&] {
        const int count = FStringList->Count();
        if (count == 0) {
            *Result = nullptr;
            return;
        }
        // The array holds the list's object pointers, not copies of the objects. The caller
        // releases it with FzArrayFree, which leaves the objects alone; FzWideStrArrayFree would
        // treat them as strings.
        auto* array = static_cast<TObjectArray_>(FzArrayAlloc(count, sizeof(platform::TObject*)));
        if (!array)
            throw std::bad_alloc();
        for (int i = 0; i < count; ++i)
            array[i] = FStringList->Objects(i);
        *Result = array;
    });
}

} // namespace core
