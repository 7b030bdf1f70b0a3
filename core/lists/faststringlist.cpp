#include "core/lists/faststringlist.h"

#include "core/lists/lineform.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace core {

namespace lineform {

namespace {

// Drops the blank that follows every line break.
void DropBlanksAfterBreaks(QString& text)
{
    qsizetype out = 0;
    const qsizetype n = text.size();
    QChar* d = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        d[out++] = c;
        if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            d[out++] = d[++i];
        if ((c == u'\r' || c == u'\n') && i + 1 < n && d[i + 1] == u' ')
            ++i;
    }
    text.truncate(out);
}

bool HoldsBreak(QByteArrayView raw)
{
    return raw.contains('\r') || raw.contains('\n');
}

} // namespace

QString DecodeLine(QByteArrayView raw, bool mayHaveBreaks)
{
    QString text = platform::Utf8ToText(raw);
    if (mayHaveBreaks && HoldsBreak(raw))
        DropBlanksAfterBreaks(text);
    return text;
}

void DecodeLineInto(QByteArrayView raw, bool mayHaveBreaks, QString& text)
{
    if (!text.isDetached())
        text = QString(); // shared: never written into
    // As platform::Utf8ToText: a leading byte-order mark stays a character.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text.resize(decoder.requiredSpace(raw.size()));
    QChar* const begin = text.data();
    text.truncate(decoder.appendToBuffer(begin, raw) - begin);
    if (mayHaveBreaks && HoldsBreak(raw))
        DropBlanksAfterBreaks(text);
}

void AppendEncoded(QByteArray& out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains('\r') && !utf8.contains('\n')) {
        out.append(utf8);
        return;
    }
    out.reserve(out.size() + utf8.size() + 16);
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = utf8[i];
        out.append(c);
        if (c == '\r' && i + 1 < n && utf8[i + 1] == '\n')
            out.append(utf8[++i]);
        if (c == '\r' || c == '\n')
            out.append(' ');
    }
}

QByteArray EncodeLine(QStringView text)
{
    QByteArray out;
    AppendEncoded(out, text);
    return out;
}

} // namespace lineform

using namespace lineform;

struct TFastStringList::TRare
{
    std::vector<platform::TObject*> objects; // empty while no line has an object
    QByteArray own; // lines given as text
    qsizetype ownGarbage = 0; // bytes of own no line uses any more
    std::vector<int> valueList; // line indexes sorted by value, when valid
    // Lines replaced, in the order it happened (and lines added after the first), so
    // that a rebuilt value index orders equal values by when they were entered.
    std::vector<int> reentered;
    QByteArray image; // the written text, when not in FBase
};

TFastStringList::TFastStringList(bool SplitLines) : FSplitLines(SplitLines)
{ }

TFastStringList::TRare& TFastStringList::Rare()
{
    if (!FRare)
        FRare = std::make_unique<TRare>();
    return *FRare;
}

void TFastStringList::Touched()
{
    FFoldOffset = -1; // no longer the text it was parsed from
    FImageOffset = -1;
    FImageInBase = false;
    if (FRare)
        FRare->image.clear();
    FGeneration = NextGeneration();
}

void TFastStringList::TakeParsed(TFastStringList& Parsed, bool Keep)
{
    FList.swap(Parsed.FList);
    FBase = Parsed.FBase;
    FBaseKeeper = Parsed.FBaseKeeper;
    FNameList.swap(Parsed.FNameList);
    FLoadHeads.swap(Parsed.FLoadHeads);
    FRare.swap(Parsed.FRare);
    FValueListValid = Parsed.FValueListValid;
    FImageInBase = Parsed.FImageInBase;
    FNamesUnique = Parsed.FNamesUnique;
    FNamesIndexed = Parsed.FNamesIndexed;
    FScans = 0;
    FHint = -1;
    FImageOffset = Parsed.FImageOffset;
    FImageLength = Parsed.FImageLength;
    FFolded = false;
    if (!Keep)
        FFoldOffset = -1;
}

void TFastStringList::Fold()
{
    if (!Foldable())
        return;
    FList = {};
    FNameList = {};
    FLoadHeads = {};
    FRare.reset();
    FValueListValid = true;
    FImageInBase = false;
    FImageOffset = -1;
    FImageLength = 0;
    FNamesUnique = true;
    FNamesIndexed = true;
    FScans = 0;
    FHint = -1;
    FFolded = true;
}

void TFastStringList::SetImageInBase(qsizetype Offset, qsizetype Length)
{
    if (FRare)
        FRare->image.clear();
    FImageInBase = true;
    FImageOffset = Offset;
    FImageLength = Length;
}

void TFastStringList::SetImage(QByteArray Text)
{
    FImageLength = Text.size();
    Rare().image = std::move(Text);
    FImageInBase = false;
    FImageOffset = 0;
}

const char* TFastStringList::OwnData() const
{
    return FRare->own.constData();
}

const char* TFastStringList::ImageData() const
{
    return FImageInBase ? FBase.constData() : FRare->image.constData();
}

uint64_t TFastStringList::NextGeneration()
{
    static uint64_t last = 0; // main thread only, as the INI engine
    return ++last;
}

TFastStringList::~TFastStringList() = default;

void TFastStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

QByteArrayView TFastStringList::NameOf(int Index) const
{
    const QByteArrayView raw = Raw(Index);
    if (!FSplitLines)
        return raw;
    const qsizetype eq = raw.indexOf('=');
    return eq < 0 ? raw : raw.first(eq);
}

QByteArrayView TFastStringList::ValueOf(int Index) const
{
    const QByteArrayView raw = Raw(Index);
    if (!FSplitLines)
        return raw;
    const qsizetype eq = raw.indexOf('=');
    return eq < 0 ? raw : raw.sliced(eq + 1);
}

TFastStringList::TLine TFastStringList::Own(QByteArrayView raw)
{
    TRare& rare = Rare();
    QByteArray& own = rare.own;
    if (rare.ownGarbage > 4096 && rare.ownGarbage > own.size() / 2) {
        // Most of the copied bytes are dead: keep only the lines' own.
        QByteArray live;
        live.reserve(own.size() - rare.ownGarbage + raw.size());
        for (TLine& line : FList) {
            if (line.length & kOwned) {
                const uint32_t length = line.length & kLength;
                const uint32_t offset = uint32_t(live.size());
                live.append(own.constData() + line.offset, length);
                line.offset = offset;
            }
        }
        own = std::move(live);
        rare.ownGarbage = 0;
    }
    if (own.size() + raw.size() > qsizetype(UINT32_MAX) || raw.size() > qsizetype(kLength))
        throw platform::EListError(QStringLiteral("List capacity exceeded"));
    TLine line;
    line.offset = uint32_t(own.size());
    line.length = uint32_t(raw.size()) | kOwned;
    if (raw.contains('\r') || raw.contains('\n'))
        line.length |= kBreaks;
    own.append(raw.data(), raw.size());
    return line;
}

void TFastStringList::Disown(const TLine& line)
{
    if (line.length & kOwned)
        FRare->ownGarbage += line.length & kLength;
}

void TFastStringList::IndexName(int Index)
{
    const QByteArrayView name = NameOf(Index);
    auto at = std::upper_bound(FNameList.begin(), FNameList.end(), name,
                               [this](QByteArrayView n, int i) { return CompareFolded(n, NameOf(i)) < 0; });
    if (at != FNameList.begin() && CompareFolded(name, NameOf(*(at - 1))) == 0)
        FNamesUnique = false;
    FNameList.insert(at, Index);
}

void TFastStringList::UnindexName(int Index)
{
    const QByteArrayView name = NameOf(Index);
    auto range = std::equal_range(FNameList.begin(), FNameList.end(), name, [this](auto a, auto b) {
        if constexpr (std::is_same_v<decltype(a), int>)
            return CompareFolded(NameOf(a), b) < 0;
        else
            return CompareFolded(a, NameOf(b)) < 0;
    });
    auto it = std::find(range.first, range.second, Index);
    if (it == range.second) // not where its name sorts: search everywhere
        it = std::find(FNameList.begin(), FNameList.end(), Index);
    if (it != FNameList.end())
        FNameList.erase(it);
}

void TFastStringList::Reentered(int Index)
{
    std::vector<int>& reentered = Rare().reentered;
    reentered.push_back(Index);
    if (reentered.size() > 2 * FList.size() + 16) {
        // Only the last re-entry of a line counts: drop the earlier ones.
        std::vector<char> seen(FList.size(), 0);
        std::vector<int> kept;
        for (auto it = reentered.rbegin(); it != reentered.rend(); ++it)
            if (!seen[size_t(*it)]) {
                seen[size_t(*it)] = 1;
                kept.push_back(*it);
            }
        reentered.assign(kept.rbegin(), kept.rend());
    }
    ValuesChanged();
}

void TFastStringList::PutObject(platform::TObject* AObject)
{
    if (AObject || (FRare && !FRare->objects.empty())) {
        std::vector<platform::TObject*>& objects = Rare().objects;
        objects.resize(FList.size());
        objects.back() = AObject;
    }
}

int TFastStringList::AddRaw(QByteArrayView raw, platform::TObject* AObject)
{
    EnsureIndexed();
    // A known written text is extended once the line is in; a failure on the way
    // drops it, so that a save rebuilds the section from its lines.
    const bool extend = FImageOffset >= 0 && !AObject;
    if (!extend)
        Touched();
    int index = -1;
    try {
        FList.push_back(Own(raw));
        PutObject(AObject);
        index = Count() - 1;
        IndexName(index);
        if (FRare && !FRare->reentered.empty())
            FRare->reentered.push_back(index);
        ValuesChanged();
        if (extend) {
            ExtendImage(raw);
            FGeneration = NextGeneration();
        }
    } catch (...) {
        Touched();
        throw;
    }
    return index;
}

int TFastStringList::Add(const QString& S)
{
    return AddObject(S, nullptr);
}

int TFastStringList::AddObject(const QString& S, platform::TObject* AObject)
{
    return AddRaw(EncodeLine(S), AObject);
}

void TFastStringList::AddStrings(const TFastStringList& Strings)
{
    if (&Strings == this) {
        const int n = Count();
        for (int i = 0; i < n; ++i)
            AddRaw(QByteArray(Raw(i).toByteArray()), GetObjects(i));
        return;
    }
    FList.reserve(FList.size() + Strings.FList.size());
    for (int i = 0; i < Strings.Count(); ++i)
        AddRaw(Strings.Raw(i), Strings.GetObjects(i));
}

void TFastStringList::Assign(const TFastStringList& Source)
{
    if (&Source == this)
        return;
    // The same lines in the same order: the indexes hold for the copy as they are.
    FList = Source.FList;
    FBase = Source.FBase;
    FBaseKeeper = Source.FBaseKeeper;
    FNameList = Source.FNameList;
    FNamesUnique = Source.FNamesUnique;
    FNamesIndexed = Source.FNamesIndexed;
    FValueListValid = Source.FValueListValid;
    FRare.reset();
    if (Source.FRare) {
        FRare = std::make_unique<TRare>(*Source.FRare);
        FRare->image.clear();
    }
    Touched();
    if (FSplitLines != Source.FSplitLines)
        Reindex();
}

void TFastStringList::AssignSection(TFastStringList& Source, bool TakeText)
{
    if (&Source == this)
        return;
    Assign(Source);
    if (Source.FImageOffset >= 0) {
        // FBase is Source's now, so an image lying in it lies in ours too.
        FImageInBase = Source.FImageInBase;
        FImageOffset = Source.FImageOffset;
        FImageLength = Source.FImageLength;
        if (!FImageInBase && TakeText) {
            Rare().image = std::move(Source.FRare->image);
            Source.FRare->image.clear();
            Source.FImageOffset = -1;
        } else if (!FImageInBase) {
            Rare().image = Source.FRare->image;
        }
    }
    FGeneration = Source.FGeneration;
}

void TFastStringList::ExtendImage(QByteArrayView raw)
{
    // The text ends with the empty line that closes the section: the new line goes
    // before it.
    const QByteArrayView text(ImageData() + FImageOffset, FImageLength);
    if (!text.endsWith("\r\n\r\n")) {
        Touched();
        return;
    }
    const qsizetype keep = text.size() - 2;
    const qsizetype size = keep + raw.size() + 4;
    QByteArray& image = Rare().image;
    if (FImageInBase || !image.isDetached() || image.capacity() < size) {
        // Room for more lines, so that adds one after another copy the text once.
        QByteArray grown;
        grown.reserve(size + size / 2);
        grown.append(text.first(keep));
        image = std::move(grown);
    } else {
        image.truncate(keep);
    }
    image.append(raw).append("\r\n\r\n", 4);
    FImageInBase = false;
    FImageOffset = 0;
    FImageLength = image.size();
}

void TFastStringList::Clear()
{
    Touched();
    FList.clear();
    FBase.clear();
    FBaseKeeper.reset();
    FLoadHeads = {};
    FNameList.clear();
    FNamesUnique = true;
    FNamesIndexed = true;
    FValueListValid = true;
    FRare.reset();
}

void TFastStringList::Delete(int Index)
{
    CheckIndex(Index);
    EnsureIndexed();
    Touched();
    UnindexName(Index);
    Disown(FList[size_t(Index)]);
    FList.erase(FList.begin() + Index);
    for (int& i : FNameList)
        if (i > Index)
            --i;
    if (FRare) {
        std::vector<platform::TObject*>& objects = FRare->objects;
        if (!objects.empty())
            objects.erase(objects.begin() + Index);
        std::vector<int>& reentered = FRare->reentered;
        reentered.erase(std::remove(reentered.begin(), reentered.end(), Index), reentered.end());
        for (int& i : reentered)
            if (i > Index)
                --i;
    }
    ValuesChanged();
}

QString TFastStringList::GetStrings(int Index) const
{
    CheckIndex(Index);
    return DecodeLine(Raw(Index), HasBreaks(Index));
}

void TFastStringList::SetStrings(int Index, const QString& S)
{
    CheckIndex(Index);
    EnsureIndexed();
    Touched();
    UnindexName(Index);
    Disown(FList[size_t(Index)]);
    FList[size_t(Index)] = Own(EncodeLine(S));
    IndexName(Index);
    Reentered(Index);
}

void TFastStringList::ReplaceValueLine(int Index, QByteArrayView raw)
{
    EnsureIndexed();
    Touched();
    Disown(FList[size_t(Index)]);
    FList[size_t(Index)] = Own(raw);
    Reentered(Index);
}

platform::TObject* TFastStringList::GetObjects(int Index) const
{
    CheckIndex(Index);
    return (!FRare || FRare->objects.empty()) ? nullptr : FRare->objects[size_t(Index)];
}

void TFastStringList::SetObjects(int Index, platform::TObject* AObject)
{
    CheckIndex(Index);
    if (!FRare || FRare->objects.empty()) {
        if (!AObject)
            return;
        Rare().objects.resize(FList.size());
    }
    FRare->objects[size_t(Index)] = AObject;
    FGeneration = NextGeneration(); // lookups of the object remembered elsewhere are stale
}

QString TFastStringList::GetName(int Index) const
{
    CheckIndex(Index);
    return DecodeLine(NameOf(Index), HasBreaks(Index));
}

QString TFastStringList::GetValue(int Index) const
{
    CheckIndex(Index);
    const QByteArrayView raw = Raw(Index);
    const qsizetype eq = FSplitLines ? raw.indexOf('=') : -1;
    if (eq < 0)
        return QString();
    return DecodeLine(raw.sliced(eq + 1), HasBreaks(Index));
}

void TFastStringList::GetValueInto(int Index, QString& Value) const
{
    CheckIndex(Index);
    const QByteArrayView raw = Raw(Index);
    const qsizetype eq = FSplitLines ? raw.indexOf('=') : -1;
    if (eq < 0)
        Value = QString();
    else
        DecodeLineInto(raw.sliced(eq + 1), HasBreaks(Index), Value);
}

void TFastStringList::AsStrings(platform::TStringList& Strings) const
{
    Strings.BeginUpdate();
    Strings.Clear();
    for (int i = 0; i < Count(); ++i)
        Strings.Add(DecodeLine(Raw(i), HasBreaks(i)));
    Strings.EndUpdate();
}

int TFastStringList::IndexOf(QStringView S) const
{
    if (!FSplitLines)
        return IndexOfName(S); // names are the whole lines: the same entries in the same order
    if (Count() == 0)
        return -1;
    if (!FValueListValid || !FRare) {
        // Equal values keep the order they were entered in: lines by position, then
        // the re-entered ones in the order of re-entry.
        TRare& rare = const_cast<TFastStringList*>(this)->Rare();
        const int n = Count();
        std::vector<int64_t> rank(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            rank[size_t(i)] = i;
        for (size_t k = 0; k < rare.reentered.size(); ++k)
            rank[size_t(rare.reentered[k])] = int64_t(n) + int64_t(k);
        rare.valueList.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            rare.valueList[size_t(i)] = i;
        std::sort(rare.valueList.begin(), rare.valueList.end(), [&](int a, int b) {
            const int c = CompareFolded(ValueOf(a), ValueOf(b));
            return c != 0 ? c < 0 : rank[size_t(a)] < rank[size_t(b)];
        });
        FValueListValid = true;
    }
    const std::vector<int>& valueList = FRare->valueList;
    auto at = std::upper_bound(valueList.begin(), valueList.end(), S,
                               [this](QStringView s, int i) { return CompareFolded(ValueOf(i), s) > 0; });
    if (at == valueList.begin() || CompareFolded(ValueOf(*(at - 1)), S) != 0)
        return -1;
    return *(at - 1);
}

int TFastStringList::IndexOfName(QStringView Name) const
{
    const auto compare = [this](int i, QStringView s) {
        return FSplitLines ? CompareNameFolded(Raw(i), s) : CompareFolded(Raw(i), s);
    };
    if (!FNamesIndexed) {
        // Nothing changed since the load: among equal names the last line is the one
        // entered last.
        if (Count() <= kScannedList && FScans < kScans) {
            ++FScans;
            int found = -1;
            for (int i = 0; i < Count(); ++i) // in the order the lines lie in memory
                if (compare(i, Name) == 0)
                    found = i;
            return found;
        }
        EnsureIndexed();
    }
    // Names are mostly looked up in the order of their lines: the line after the one
    // found last is tried first. Only while no two lines share a name, since among
    // equal names the search finds the one entered last.
    const int next = FHint + 1;
    if (FNamesUnique && next < Count() && compare(next, Name) == 0) {
        FHint = next;
        return next;
    }
    auto at = std::upper_bound(FNameList.begin(), FNameList.end(), Name,
                               [&compare](QStringView s, int i) { return compare(i, s) > 0; });
    if (at == FNameList.begin() || compare(*(at - 1), Name) != 0)
        return -1;
    FHint = *(at - 1);
    return FHint;
}

QByteArrayView TFastStringList::RawLine(int Index) const
{
    CheckIndex(Index);
    return Raw(Index);
}

bool TFastStringList::ValueEquals(int Index, QStringView Value) const
{
    CheckIndex(Index);
    const QByteArrayView raw = Raw(Index);
    const qsizetype eq = FSplitLines ? raw.indexOf('=') : -1;
    if (eq < 0)
        return Value.isEmpty();
    return EqualsExact(raw.sliced(eq + 1), Value);
}

void TFastStringList::AppendBaseUnindexed(qsizetype Offset, qsizetype Length, platform::TObject* AObject)
{
    // A line read from a file holds no line break (it ends at the first).
    if (Offset + Length > qsizetype(UINT32_MAX) || Length > qsizetype(kLength)) {
        AppendUnindexed(QByteArrayView(FBase.constData() + Offset, Length), AObject);
        return;
    }
    Touched();
    FNamesUnique = false; // until indexed
    FList.push_back(TLine{uint32_t(Offset), uint32_t(Length)});
    PutObject(AObject);
}

void TFastStringList::AppendUnindexed(QByteArrayView raw, platform::TObject* AObject)
{
    Touched();
    FNamesUnique = false; // until indexed
    FList.push_back(Own(raw));
    PutObject(AObject);
}

void TFastStringList::AppendContinuationUnindexed(QByteArrayView raw)
{
    Touched();
    FNamesUnique = false; // until indexed
    TLine& last = FList.back();
    if (!(last.length & kOwned)) {
        // Still one stretch of the shared bytes when only a CR LF lies between.
        const qsizetype end = qsizetype(last.offset) + (last.length & kLength);
        const char* base = FBase.constData();
        if (raw.data() == base + end + 2 && base[end] == '\r' && base[end + 1] == '\n'
            && end + 2 + raw.size() - qsizetype(last.offset) <= qsizetype(kLength)) {
            last.length = uint32_t(end + 2 + raw.size() - qsizetype(last.offset)) | kBreaks;
            return;
        }
    }
    QByteArray joined;
    const QByteArrayView before = Raw(last);
    joined.reserve(before.size() + 2 + raw.size());
    joined.append(before).append("\r\n", 2).append(raw);
    Disown(last);
    last = Own(joined);
}

void TFastStringList::AssignLastWins(const std::vector<QByteArray>& Lines)
{
    Clear();
    FList.reserve(Lines.size());
    for (const QByteArray& line : Lines)
        AppendUnindexed(line, nullptr);
    Reindex(); // equal names by position
    const size_t n = FNameList.size();
    std::vector<char> drop(n, 0);
    bool dropped = false;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && CompareFolded(NameOf(FNameList[i]), NameOf(FNameList[j])) == 0)
            ++j;
        if (j - i > 1) {
            const size_t first = size_t(FNameList[i]);
            Disown(FList[first]);
            FList[first] = FList[size_t(FNameList[j - 1])];
            for (size_t k = i + 1; k < j; ++k) {
                drop[size_t(FNameList[k])] = 1;
                if (k + 1 < j)
                    Disown(FList[size_t(FNameList[k])]);
            }
            dropped = true;
        }
        i = j;
    }
    if (!dropped)
        return;
    size_t w = 0;
    for (size_t r = 0; r < FList.size(); ++r)
        if (!drop[r])
            FList[w++] = FList[r];
    FList.resize(w);
    Reindex();
}

void TFastStringList::DeferIndex()
{
    FList.shrink_to_fit(); // loaded lists rarely grow again; short lines feel the slack
    FNameList.clear();
    FNameList.shrink_to_fit();
    FNamesIndexed = false;
    FNamesUnique = false; // not known until indexed
    FScans = 0;
    FValueListValid = false;
    if (FRare) {
        FRare->valueList.clear();
        FRare->reentered.clear();
    }
}

namespace {

bool IsPlainName(QByteArrayView Name)
{
    for (const char c : Name)
        if (!IsPlainAscii(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Sorts plain names as CompareFolded orders them, equal names by their line: by the
// sixteen folded bytes from Depth on (the entries' heads hold them), then each run of
// equal heads by the next sixteen. Names of one database share long beginnings ("Doc_{"
// and one GUID, a record number after it), which a comparison of whole names walks
// again at every step of a sort.
template <class TEntry, class THeadOf>
void SortPlainNamesFrom(TEntry* First, TEntry* Last, qsizetype Depth, const THeadOf& HeadAt)
{
    std::sort(First, Last, [](const TEntry& a, const TEntry& b) {
        if (a.head.bytes[0] != b.head.bytes[0])
            return a.head.bytes[0] < b.head.bytes[0];
        if (a.head.bytes[1] != b.head.bytes[1])
            return a.head.bytes[1] < b.head.bytes[1];
        return a.index < b.index;
    });
    const qsizetype next = Depth + 16;
    for (TEntry* run = First; run != Last;) {
        TEntry* end = run + 1;
        while (end != Last && end->head.bytes[0] == run->head.bytes[0] && end->head.bytes[1] == run->head.bytes[1])
            ++end;
        if (end - run > 1) {
            // Names that end here come first, the shorter before the longer (a NUL byte
            // reads as the end); the others are told apart by their next bytes.
            TEntry* longer = std::stable_partition(run, end, [next](const TEntry& e) { return e.name.size() <= next; });
            std::stable_sort(run, longer, [](const TEntry& a, const TEntry& b) { return a.name.size() < b.name.size(); });
            if (end - longer > 1) {
                for (TEntry* e = longer; e != end; ++e)
                    e->head = HeadAt(e->name.sliced(next));
                SortPlainNamesFrom(longer, end, next, HeadAt);
            }
        }
        run = end;
    }
}

} // namespace

void TFastStringList::Reindex()
{
    FList.shrink_to_fit(); // loaded lists rarely grow again; short lines feel the slack
    FNamesIndexed = true;
    const int n = Count();
    FNameList.resize(size_t(n));
    // Each name found once, with its first sixteen bytes folded and packed into two
    // numbers when they are plain ASCII: most comparisons end there, also for names
    // sharing a prefix ("Doc_{" and a GUID). Equal names keep their order. A
    // section's few keys are sorted by insertion, which needs no buffer.
    struct TEntry
    {
        THead head;
        QByteArrayView name;
        int index;
    };
    const auto SortPlainNames = [](TEntry* First, TEntry* Last, qsizetype Depth) {
        SortPlainNamesFrom(First, Last, Depth, [](QByteArrayView Name) { return HeadOf(Name); });
    };
    // < 0, 0, > 0 as CompareFolded of the names.
    const auto compare = [](const TEntry& a, const TEntry& b) {
        if (a.head.plain && b.head.plain) {
            if (a.head.bytes[0] != b.head.bytes[0])
                return a.head.bytes[0] < b.head.bytes[0] ? -1 : 1;
            if (a.head.bytes[1] != b.head.bytes[1])
                return a.head.bytes[1] < b.head.bytes[1] ? -1 : 1;
        }
        return CompareFolded(a.name, b.name);
    };
    auto sortEntries = [this, &compare, &SortPlainNames](TEntry* entries, int count) {
        const bool known = FLoadHeads.size() == size_t(count);
        for (int i = 0; i < count; ++i) {
            const QByteArrayView name = NameOf(i);
            entries[i] = TEntry{known ? FLoadHeads[size_t(i)] : HeadOf(name), name, i};
        }
        bool plain = count > kSmallList;
        for (int i = 0; plain && i < count; ++i)
            plain = entries[i].head.plain && IsPlainName(entries[i].name);
        if (plain) {
            SortPlainNames(entries, entries + count, 0);
        } else if (count <= kSmallList) {
            for (int i = 1; i < count; ++i) {
                const TEntry e = entries[i];
                // After the equal names before it.
                const TEntry* at =
                    std::upper_bound(entries, entries + i, e,
                                     [&compare](const TEntry& x, const TEntry& y) { return compare(x, y) < 0; });
                std::move_backward(entries + (at - entries), entries + i, entries + i + 1);
                entries[at - entries] = e;
            }
        } else {
            std::stable_sort(entries, entries + count,
                             [&compare](const TEntry& a, const TEntry& b) { return compare(a, b) < 0; });
        }
        FNamesUnique = true;
        for (int i = 0; i < count; ++i) {
            FNameList[size_t(i)] = entries[i].index;
            // (The plain sort leaves heads of deeper bytes: the names are compared.)
            if (i > 0 && (plain ? CompareFolded(entries[i - 1].name, entries[i].name) : compare(entries[i - 1], entries[i])) == 0)
                FNamesUnique = false;
        }
    };
    if (n <= kSmallList) {
        TEntry entries[kSmallList];
        sortEntries(entries, n);
    } else {
        std::vector<TEntry> entries(static_cast<size_t>(n));
        sortEntries(entries.data(), n);
    }
    FValueListValid = false;
    if (FRare) {
        FRare->valueList.clear();
        FRare->reentered.clear();
    }
    FLoadHeads = {};
}

TFastStringList::THead TFastStringList::HeadOf(QByteArrayView Name)
{
    THead head;
    const qsizetype k = std::min<qsizetype>(Name.size(), 16);
    for (qsizetype b = 0; b < k; ++b) {
        const unsigned char c = static_cast<unsigned char>(Name[b]);
        head.plain = head.plain && IsPlainAscii(c);
        head.bytes[b / 8] |= uint64_t(FoldAscii(c)) << (56 - 8 * (b % 8));
    }
    return head;
}

void TFastStringList::AppendBaseHeaded(qsizetype Offset, qsizetype Length, platform::TObject* AObject)
{
    if (FLoadHeads.size() == FList.size())
        FLoadHeads.push_back(HeadOf(QByteArrayView(FBase.constData() + Offset, Length)));
    AppendBaseUnindexed(Offset, Length, AObject);
}

} // namespace core
