/*
 * Turns the text of an XML element into a typed value: string, number, date, flag, point or array.
 * A loader hands the text to AddValue, and other code then works with the stored value through the
 * getters, setters and indexed access. The base class refuses whatever it is offered, so a holder
 * takes just what it overrides. Numeric lists go through SplitCommaText and ReadListItem, floats
 * and dates through SkipMarker. Bad text is reported by a false result, a bad index in GetItem or
 * SetItem by an exception.
 */
#include "core/xml/valueholders.h"

#include "core/text/intparse.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

namespace core {

// --- TTarn2LIBInterfacedObjectForStructureXML ---------------------------------------

bool TTarn2LIBInterfacedObjectForStructureXML::AddAttribute(const QString&, const QString&)
{
    // The XML loader turns false into an entry in its error list, so a class without attributes
    // needs no code for that.
    return false;
}

int32_t TTarn2LIBInterfacedObjectForStructureXML::AddElement(ITarn2LIBInterfacedObjectForStructureXML*, const QString&)
{
    // The refused child gets no reference here, so it lives on only as long as the caller or
    // someone else holds it.
    return -1;
}

int32_t TTarn2LIBInterfacedObjectForStructureXML::InsertElement(ITarn2LIBInterfacedObjectForStructureXML*, int32_t)
{
    return -1;
}

bool TTarn2LIBInterfacedObjectForStructureXML::AddValue(const QString&)
{
    // The loader ignores this result: text inside an element whose class takes none is dropped
    // without an error.
    return false;
}

namespace {

// Items of a list value, by the runtime's comma-text rules (commas and blanks
// separate, double quotes group, two commas in a row give an empty item).
QStringList SplitCommaText(const QString& text)
{
    return platform::SplitDelimitedText(text, u',', u'"', false);
}

// One numeric item of a list value: "#" and hexadecimal, or the runtime's 64-bit
// integer syntax; the low 32 bits are kept. A "#" item whose hexadecimal part fails
// is tried as a plain integer, which fails as well.
bool ReadListItem(const QString& item, int32_t& value)
{
    int64_t v = 0;
    if (item.startsWith(u'#') && TryHexToInt64(QStringView(item).mid(1), v)) {
        // Going through the unsigned types cuts off the high half and keeps the bit pattern:
        // "#FFFFFFFF" and "#1FFFFFFFF" both give -1.
        value = int32_t(uint32_t(uint64_t(v)));
        return true;
    }
    // On failure value is left untouched; the integer array relies on this to keep 0 in the
    // failing place.
    if (!platform::TryStrToInt64(item, v))
        return false;
    value = int32_t(uint32_t(uint64_t(v)));
    return true;
}

// The first character of a number or date text may be a marker that is skipped; a
// digit, sign or "." belongs to the value and is kept.
QStringView SkipMarker(const QString& text)
{
    // front() must not be called on an empty text, so this test comes first.
    if (text.isEmpty())
        return text;
    const QChar c = text.front();
    if (platform::IsAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.')
        return text;
    // One character is dropped, no more: "xx2.5" leaves "x2.5". The result is a view into text, so
    // the caller's string must outlive it.
    return QStringView(text).mid(1);
}

// Being noreturn, it lets the accessors index right after their bounds check without an else
// branch.
[[noreturn]] void RaiseRange(const char* arrayName)
{
    throw platform::ERangeError(QStringLiteral("Przekroczenie zakresu w ") + QLatin1String(arrayName));
}

} // namespace

// --- Scalar holders ---------------------------------------------------------------

bool TTarn2LIBString::AddValue(const QString& Value)
{
    FValue = Value;
    return true;
}

bool TTarn2LIBAnsiString::AddValue(const QString& Value)
{
    // The conversion happens once, here; SetValue stores its bytes as given.
    FValue = platform::EncodeCp1250(Value);
    return true;
}

bool TTarn2LIBInteger::AddValue(const QString& Value)
{
    // A "#" text is settled in this branch, good or bad, and is not retried as a plain number as
    // ReadListItem does.
    if (Value.startsWith(u'#')) {
        int64_t v = 0;
        const bool ok = TryHexToInt64(QStringView(Value).mid(1), v);
        // "#FF" gives 255, and "#80000000" gives -2147483648 because bit 31 becomes the sign.
        FValue = int32_t(uint32_t(uint64_t(v)));
        return ok;
    }
    return TryStrToIntOrHex(Value, FValue);
}

bool TTarn2LIBDouble::AddValue(const QString& Value)
{
    // Fixed settings make the file read alike on a machine whose regional decimal separator is a
    // comma.
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = QChar();
    return platform::TryStrToFloat(SkipMarker(Value), FValue, fs);
}

bool TTarn2LIBTDateTime::AddValue(const QString& Value)
{
    // The formats are set here rather than taken from the user's regional settings, so a stored
    // date means the same everywhere. "x2024-05-01 10:30" is read as "2024-05-01 10:30".
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.DateSeparator = u'-';
    fs.ShortTimeFormat = QStringLiteral("hh:mm");
    fs.LongTimeFormat = QStringLiteral("hh:mm");
    fs.TimeSeparator = u':';
    return platform::TryStrToDateTime(SkipMarker(Value).toString(), FValue, fs);
}

bool TTarn2LIBBoolean::AddValue(const QString& Value)
{
    // Upper-casing first lets three exact comparisons do: "true" gives true, while "yes" or " 1"
    // with its blank gives false.
    const QString u = platform::UpperCase(Value);
    FValue = u == u"TRUE" || u == u"T" || u == u"1";
    return true;
}

bool TTarn2LIBPoint::AddValue(const QString& Value)
{
    // Without this reset, reading "7" into a point holding (3,4) would leave Y at 4 instead of
    // giving (7,0).
    FValue.Y = 0;
    const QStringList items = SplitCommaText(Value);
    bool result = true;
    for (int i = 0; i < items.size(); ++i) {
        int32_t v = 0;
        // Coordinates stored before the bad item stay: "5,x" leaves (5,0) and returns false.
        if (!ReadListItem(items[i], v))
            return false;
        if (i == 0)
            FValue.X = v;
        else if (i == 1)
            FValue.Y = v;
        else
            result = false;
    }
    return result;
}

// --- Array holders ----------------------------------------------------------------

bool TTarn2LIBIntegerDynArray::AddValue(const QString& Value)
{
    const QStringList items = SplitCommaText(Value);
    // Replaces the earlier items and fixes the length before parsing, so a failure does not
    // shorten the array: "1,x,3" leaves 1, 0, 0.
    FItems.assign(size_t(items.size()), 0);
    for (int i = 0; i < items.size(); ++i) {
        if (!ReadListItem(items[i], FItems[size_t(i)]))
            return false;
    }
    return true;
}

int32_t TTarn2LIBIntegerDynArray::GetItem(int32_t Index)
{
    // The test must precede the cast to size_t, which would turn -1 into a huge index.
    if (Index < 0 || Index >= Count())
        RaiseRange("IntegerDynArray");
    return FItems[size_t(Index)];
}

void TTarn2LIBIntegerDynArray::SetItem(int32_t Index, int32_t Value)
{
    // An index equal to Count() raises too: SetItem replaces items, and growing is left to Add.
    if (Index < 0 || Index >= Count())
        RaiseRange("IntegerDynArray");
    FItems[size_t(Index)] = Value;
}

int32_t TTarn2LIBIntegerDynArray::Add(int32_t AItem)
{
    FItems.push_back(AItem);
    return Count() - 1;
}

void TTarn2LIBIntegerDynArray::Assign(ITarn2LIBIntegerDynArray* Source)
{
    if (!Source)
        return;
    // The copy is built aside and moved in at the end, so an exception from Source leaves the old
    // items intact, and Source may be this very object.
    std::vector<int32_t> items(size_t(Source->Count()));
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = Source->GetItem(int32_t(i));
    FItems = std::move(items);
}

bool TTarn2LIBStringDynArray::AddValue(const QString& Value)
{
    // Replaces the earlier list; "a,,b" gives three items, the middle one empty.
    FItems = SplitCommaText(Value);
    return true;
}

QString TTarn2LIBStringDynArray::GetItem(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        RaiseRange("StringDynArray");
    return FItems[Index];
}

void TTarn2LIBStringDynArray::SetItem(int32_t Index, const QString& Value)
{
    if (Index < 0 || Index >= Count())
        RaiseRange("StringDynArray");
    FItems[Index] = Value;
}

TTarn2LIBPointDynArray::TTarn2LIBPointDynArray(const TPoints& APoints) : FItems(APoints)
{ }

bool TTarn2LIBPointDynArray::AddValue(const QString& Value)
{
    const QStringList items = SplitCommaText(Value);
    const size_t n = size_t(items.size());
    // Rounds up to whole points: "1,2,3" makes two, (1,2) and (3,0).
    FItems.assign(n / 2 + n % 2, TPoint{});
    for (size_t i = 0; i < n; ++i) {
        int32_t v = 0;
        // The point count is already set when an item fails: "1,2,x,4" leaves (1,2) and (0,0).
        if (!ReadListItem(items[qsizetype(i)], v))
            return false;
        TPoint& p = FItems[i / 2];
        (i % 2 == 0 ? p.X : p.Y) = v;
    }
    return true;
}

TPoint TTarn2LIBPointDynArray::GetItem(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        RaiseRange("PointDynArray");
    return FItems[size_t(Index)];
}

void TTarn2LIBPointDynArray::SetItem(int32_t Index, const TPoint& Value)
{
    if (Index < 0 || Index >= Count())
        RaiseRange("PointDynArray");
    FItems[size_t(Index)] = Value;
}

void TTarn2LIBPointDynArray::Delete(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // Later points move down by one, so a loop that deletes several should run from the end.
    FItems.erase(FItems.begin() + Index);
}

void TTarn2LIBPointDynArray::Assign(ITarn2LIBPointDynArray* Source)
{
    if (!Source)
        return;
    // Copied aside first, as in the integer array, so self-assignment and a raising Source do no
    // harm.
    TPoints items(size_t(Source->Count()));
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = Source->GetItem(int32_t(i));
    FItems = std::move(items);
}

} // namespace core
