#include "core/versions/versionlist.h"

#include "core/base/diagnostics.h"
#include "core/versions/versioninfo.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace core {
namespace {

// Shared by every list, as the design keeps it in the unit.
TSortType sortType = stVersion;

std::unique_ptr<TListVersions>& SharedList()
{
    static std::unique_ptr<TListVersions> list;
    return list;
}

const QString kHeader = QStringLiteral("wersja,plik,opis,data");
const QString kDescriptionPrefix = QStringLiteral("05.06.2013 - wersja 1.1.1.0 - ");

// A DOS packed date and time as "yyyy-mm-dd"; raises EConvertError, as the
// runtime's date encoding does, when it is not a valid date and time.
QString DosDateText(const QString& field)
{
    // A field that is not a number counts as 0; the 32 bits are taken as written
    // whether they are read as signed or unsigned.
    int64_t value = 0;
    if (!platform::TryStrToInt64(field, value) || value < INT32_MIN || value > int64_t(UINT32_MAX))
        value = 0;
    const uint32_t packed = uint32_t(value);
    const uint32_t date = packed >> 16;
    const uint32_t time = packed & 0xFFFF;
    const int year = 1980 + int(date >> 9);
    const int month = int((date >> 5) & 0x0F);
    const int day = int(date & 0x1F);
    platform::EncodeDate(year, month, day);
    platform::EncodeTime(int(time >> 11), int((time >> 5) & 0x3F), int(time & 0x1F) * 2, 0);
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

TRecordVersion ReadEntry(const QString& line)
{
    platform::TStringList fields;
    fields.SetDelimiter(u',');
    fields.SetQuoteChar(u'"');
    fields.SetStrictDelimiter(true);
    fields.SetDelimitedText(line);
    TRecordVersion entry;
    const int count = fields.Count();
    if (count > 0)
        entry.wersja = fields.Strings(0);
    if (count > 1)
        entry.url = fields.Strings(1);
    if (count > 2) {
        entry.opis = fields.Strings(2);
        const qsizetype at = entry.opis.indexOf(kDescriptionPrefix);
        if (at >= 0)
            entry.opis.remove(at, kDescriptionPrefix.size());
    }
    if (count > 3)
        entry.data = DosDateText(fields.Strings(3));
    if (count > 4)
        entry.AppName = fields.Strings(4);
    return entry;
}

std::optional<int64_t> VersionNumber(const QString& text)
{
    int64_t v = 0;
    if (!StrToVersion(text, v))
        return std::nullopt;
    return v;
}

// True only when both texts are versions and the first is the higher.
bool VersionAbove(const std::optional<int64_t>& version, const QString& limit)
{
    const std::optional<int64_t> l = VersionNumber(limit);
    return version && l && *version > *l;
}

} // namespace

void TFiltr::Clear()
{
    FromVersion.clear();
    ToVersion.clear();
    FromDate.clear();
    ToDate.clear();
}

TListVersions::TListVersions()
{
    sortType = stVersion;
}

TListVersions::~TListVersions() = default;

TSortType TListVersions::GetSortType() const
{
    return sortType;
}

void TListVersions::SetSortType(TSortType value)
{
    sortType = value;
}

TRecordVersion TListVersions::GetItems(int index) const
{
    if (index < 0 || index >= Count())
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FVerList[size_t(index)];
}

void TListVersions::Filtruj()
{
    if (FMainText.isEmpty())
        return;
    // 1. Previous entries go.
    FVerList.clear();
    FErrors.clear();

    // 2. One entry per line; a line that cannot be read is left out, not the rest.
    platform::TStringList lines;
    lines.SetText(FMainText);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        if (line.startsWith(kHeader))
            continue;
        try {
            FVerList.push_back(ReadEntry(line));
        } catch (const platform::Exception& e) {
            FErrors.append(QStringLiteral("Pominięto wiersz %1 historii wersji: %2").arg(i + 1).arg(e.Message()));
            LogFailure(lcCore(), FErrors.back());
        }
    }

    // 3. Newest first. Versions that do not parse go last, in text order, so the
    // ordering stays strict and weak.
    struct Keyed
    {
        std::optional<int64_t> version;
        TRecordVersion entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(FVerList.size());
    for (TRecordVersion& entry : FVerList)
        keyed.push_back({VersionNumber(entry.wersja), std::move(entry)});
    if (sortType == stVersion) {
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.version && b.version)
                return *a.version > *b.version;
            return a.version.has_value() && !b.version.has_value();
        });
    } else {
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return platform::CompareStr(a.entry.data, b.entry.data) > 0;
        });
    }

    // 4. The filter: versions above FromVersion up to ToVersion, dates strictly
    // between the two limits.
    const TFiltr& f = FFiltr;
    auto kept = [&f](const Keyed& k) {
        if (!f.FromVersion.isEmpty() && !VersionAbove(k.version, f.FromVersion))
            return false;
        if (!f.ToVersion.isEmpty() && VersionAbove(k.version, f.ToVersion))
            return false;
        if (!f.FromDate.isEmpty() && platform::CompareStr(k.entry.data, f.FromDate) <= 0)
            return false;
        if (!f.ToDate.isEmpty() && platform::CompareStr(k.entry.data, f.ToDate) >= 0)
            return false;
        return true;
    };
    FVerList.clear();
    for (Keyed& k : keyed)
        if (kept(k))
            FVerList.push_back(std::move(k.entry));
}

TListVersions& GetListVersions()
{
    std::unique_ptr<TListVersions>& list = SharedList();
    if (!list)
        list = std::make_unique<TListVersions>();
    return *list;
}

void FreeListVersions()
{
    SharedList().reset();
}

} // namespace core
