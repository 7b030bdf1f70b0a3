#include "platform/runtime/stringlist.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/filereplace.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

const QString kDuplicateString = QStringLiteral("String list does not allow duplicates");
const QString kSortedListError = QStringLiteral("Operation not allowed on sorted list");

// Runs f between BeginUpdate and EndUpdate, closing the update also when f throws.
template <typename F>
void Updating(TStringList& list, F f)
{
    list.BeginUpdate();
    try {
        f();
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

} // namespace

TStringList::TStringList() = default;

TStringList::TStringList(bool ownsObjects) : ownsObjects_(ownsObjects)
{ }

TStringList::~TStringList()
{
    // No notifications while the list goes away.
    onChange_ = nullptr;
    onChanging_ = nullptr;
    if (ownsObjects_) {
        for (const TStringItem& item : std::as_const(items_))
            delete item.object;
    }
}

// ---------------------------------------------------------------------------
// Notification and checks

void TStringList::Changing()
{
    if (updateCount_ == 0 && onChanging_)
        onChanging_(this);
}

void TStringList::Changed()
{
    if (updateCount_ == 0 && onChange_)
        onChange_(this);
}

void TStringList::BeginUpdate()
{
    if (updateCount_ == 0)
        Changing();
    ++updateCount_;
}

void TStringList::EndUpdate()
{
    if (updateCount_ == 0)
        return; // unbalanced: a negative count would silence the list for good
    --updateCount_;
    if (updateCount_ == 0)
        Changed();
}

void TStringList::IndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
}

// ---------------------------------------------------------------------------
// Items

const QString& TStringList::Strings(int index) const
{
    CheckIndex(index);
    return items_[index].string;
}

void TStringList::Put(int index, const QString& s)
{
    if (sorted_)
        throw EListError(kSortedListError);
    CheckIndex(index);
    Changing();
    items_[index].string = s;
    Changed();
}

TObject* TStringList::Objects(int index) const
{
    CheckIndex(index);
    return items_[index].object;
}

void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    items_[index].object = object;
    Changed();
}

void TStringList::InsertItem(int index, QString s, TObject* object)
{
    Changing();
    items_.insert(index, TStringItem{std::move(s), object});
    Changed();
}

int TStringList::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString& s, TObject* object)
{
    int index = Count();
    if (sorted_ && Find(s, index)) {
        switch (duplicates_) {
        case TDuplicates::dupIgnore:
            return index;
        case TDuplicates::dupError:
            throw EListError(kDuplicateString);
        case TDuplicates::dupAccept:
            break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const QString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString& s, TObject* object)
{
    if (sorted_)
        throw EListError(kSortedListError);
    if (index < 0 || index > Count())
        IndexError(index);
    InsertItem(index, s, object);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    TObject* owned = ownsObjects_ ? items_[index].object : nullptr;
    items_.remove(index);
    delete owned;
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty())
        return;
    Changing();
    QList<TStringItem> old;
    old.swap(items_);
    if (ownsObjects_) {
        for (const TStringItem& item : std::as_const(old))
            delete item.object;
    }
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    items_.swapItemsAt(index1, index2);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Both checks come first: a move that cannot complete must not drop the item.
    if (sorted_)
        throw EListError(kSortedListError);
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Updating(*this, [&] { items_.move(curIndex, newIndex); });
}

void TStringList::AddStrings(const TStringList& source)
{
    Updating(*this, [&] {
        QList<TStringItem> items = source.items_; // a copy: source may be this list
        AddItems(std::move(items));
    });
}

void TStringList::AddStrings(const QStringList& source)
{
    Updating(*this, [&] {
        QList<TStringItem> items;
        items.reserve(source.size());
        for (const QString& s : source)
            items.append(TStringItem{s, nullptr});
        AddItems(std::move(items));
    });
}

namespace {

// The list's comparison made once per string, for a sorted load: the units it
// compares (folded unless case-sensitive) in one buffer, and a small key per string
// holding sixteen of them packed into four numbers. Sorting compares keys only: strings
// whose keys tie are keyed again from their next sixteen units and sorted among
// themselves (a multi-key sort), so each string's units are visited a few times in
// all instead of at every comparison, which keeps large loads inside the cache.
class SortKeys
{
public:
    SortKeys(const std::vector<QStringView>& views, bool caseSensitive)
    {
        const qsizetype n = qsizetype(views.size());
        starts_.reserve(size_t(n) + 1);
        qsizetype total = 0;
        for (qsizetype i = 0; i < n; ++i)
            total += views[size_t(i)].size();
        units_.reserve(size_t(total));
        for (qsizetype i = 0; i < n; ++i) {
            starts_.push_back(units_.size());
            const QStringView s = views[size_t(i)];
            // ASCII directly, from the first other character on through the folding.
            qsizetype at = 0;
            if (caseSensitive) {
                at = s.size();
                units_.insert(units_.end(), s.utf16(), s.utf16() + at);
            }
            for (; at < s.size(); ++at) {
                const char16_t c = s[at].unicode();
                if (c >= 0x80)
                    break;
                units_.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
            }
            FoldedUnits folded(s.sliced(at));
            for (int u = folded.Next(); u >= 0; u = folded.Next())
                units_.push_back(char16_t(u));
        }
        starts_.push_back(units_.size());
        keys_.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            keys_[size_t(i)].index = uint32_t(i);
            Fill(keys_[size_t(i)], 0);
        }
        equal_.assign(size_t(n), 0);
    }

    // By string, equal strings in the order of adding.
    void Sort()
    {
        struct Run
        {
            size_t begin, end, depth;
        };
        std::vector<Run> runs;
        if (keys_.size() >= kBucketFrom) {
            // Many strings: first distributed by their first unit, in one pass, so
            // that each part is sorted within the cache.
            std::vector<size_t> starts(size_t(1) << 16 | 1, 0);
            for (const Key& key : keys_)
                ++starts[size_t(key.head[0] >> 48) + 1];
            for (size_t u = 1; u < starts.size(); ++u)
                starts[u] += starts[u - 1];
            std::vector<Key> distributed(keys_.size());
            std::vector<size_t> next(starts.begin(), starts.end() - 1);
            for (const Key& key : keys_)
                distributed[next[size_t(key.head[0] >> 48)]++] = key;
            keys_ = std::move(distributed);
            for (size_t u = 0; u + 1 < starts.size(); ++u)
                if (starts[u + 1] > starts[u])
                    runs.push_back(Run{starts[u], starts[u + 1], 0});
        } else {
            runs.push_back(Run{0, keys_.size(), 0});
        }
        while (!runs.empty()) {
            const Run run = runs.back();
            runs.pop_back();
            Key* const b = keys_.data() + run.begin;
            std::sort(b, keys_.data() + run.end, [](const Key& x, const Key& y) {
                for (int h = 0; h < kHeads; ++h)
                    if (x.head[h] != y.head[h])
                        return x.head[h] < y.head[h];
                if (x.count != y.count)
                    return x.count < y.count; // a string before its longer continuations
                return x.index < y.index;
            });
            for (size_t r = run.begin; r < run.end;) {
                size_t s = r + 1;
                while (s < run.end && SameHead(keys_[r], keys_[s]))
                    ++s;
                if (s - r > 1) {
                    if (keys_[r].count == kUnits) {
                        // All go on: key them by their next units.
                        for (size_t k = r; k < s; ++k)
                            Fill(keys_[k], run.depth + kUnits);
                        runs.push_back(Run{r, s, run.depth + kUnits});
                    } else {
                        for (size_t k = r + 1; k < s; ++k)
                            equal_[k] = 1; // the same string: already in the order of adding
                    }
                }
                r = s;
            }
        }
    }

    qsizetype Count() const { return qsizetype(keys_.size()); }
    // The item at position k of the sorted order (its position in the order of adding).
    qsizetype Index(qsizetype k) const { return qsizetype(keys_[size_t(k)].index); }
    // The strings at positions k - 1 and k of the sorted order compare equal.
    bool EqualToPrevious(qsizetype k) const { return equal_[size_t(k)] != 0; }

private:
    static constexpr int kHeads = 4;
    static constexpr size_t kBucketFrom = 32768; // strings distributed by their first unit
    static constexpr uint32_t kUnits = 4 * kHeads;
    struct Key
    {
        // The units from the key's depth on, four to a number, the first in the high
        // bits; 0 past the end.
        uint64_t head[kHeads];
        uint32_t index; // the item's position in the order of adding
        uint32_t count; // of the units in head (kUnits: the string may go on)
    };

    static bool SameHead(const Key& a, const Key& b)
    {
        return std::equal(a.head, a.head + kHeads, b.head) && a.count == b.count;
    }

    void Fill(Key& key, size_t depth) const
    {
        const size_t start = starts_[key.index] + depth;
        const size_t end = starts_[key.index + 1];
        const size_t count = start < end ? std::min<size_t>(end - start, kUnits) : 0;
        std::fill(key.head, key.head + kHeads, 0);
        for (size_t k = 0; k < count; ++k)
            key.head[k / 4] |= uint64_t(units_[start + k]) << (48 - 16 * (k % 4));
        key.count = uint32_t(count);
    }

    std::vector<char16_t> units_;
    std::vector<size_t> starts_; // of each string's units, and the end
    std::vector<Key> keys_;
    std::vector<char> equal_;
};

} // namespace

// Leaves the list as AddObject of every item in turn would, without moving the tail
// of a sorted list for every item: the new items are sorted once and merged in.
void TStringList::AddItems(QList<TStringItem> items)
{
    if (!sorted_) {
        if (!items.isEmpty()) {
            Changing();
            items_.append(std::move(items));
            Changed();
        }
        return;
    }
    std::vector<QStringView> views;
    views.reserve(size_t(items.size()));
    for (const TStringItem& item : std::as_const(items))
        views.push_back(item.string);
    AddSortedItems(views, [&](qsizetype i) { return std::move(items[i]); });
}

// The new items are seen through views (their strings, in the order of adding) and
// taken once each, in the list's order, through take: only the items kept are ever
// made.
void TStringList::AddSortedItems(const std::vector<QStringView>& views,
                                 const std::function<TStringItem(qsizetype)>& take)
{
    const qsizetype n = qsizetype(views.size());
    if (n == 0)
        return;
    // The positions in the order of adding, sorted by string (equal strings by
    // position).
    SortKeys sortKeys(views, caseSensitive_);
    sortKeys.Sort();
    std::vector<qsizetype> keep;
    keep.reserve(size_t(n));
    qsizetype refused = n; // dupError: the first item added that raises
    const qsizetype count = sortKeys.Count();
    for (qsizetype i = 0; i < count;) {
        qsizetype j = i + 1;
        while (j < count && sortKeys.EqualToPrevious(j))
            ++j;
        const qsizetype first = sortKeys.Index(i);
        int at = 0;
        const bool existing = duplicates_ != TDuplicates::dupAccept && Find(views[size_t(first)], at);
        switch (duplicates_) {
        case TDuplicates::dupAccept:
            // Each new string goes before the equal ones already there.
            for (qsizetype k = j; k-- > i;)
                keep.push_back(sortKeys.Index(k));
            break;
        case TDuplicates::dupIgnore:
            if (!existing)
                keep.push_back(first); // the first one added stays
            break;
        case TDuplicates::dupError:
            refused = std::min(refused, existing ? first : (j - i > 1 ? sortKeys.Index(i + 1) : n));
            keep.push_back(first);
            break;
        }
        i = j;
    }
    QList<TStringItem> added;
    added.reserve(qsizetype(keep.size()));
    // The items lie anywhere in the input: their views and then their texts are
    // asked for some items ahead, so that large loads do not wait for memory at
    // every item.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < keep.size(); ++i) {
        if (i + 2 * kAhead < keep.size())
            __builtin_prefetch(&views[size_t(keep[i + 2 * kAhead])]);
        if (i + kAhead < keep.size())
            __builtin_prefetch(views[size_t(keep[i + kAhead])].data());
        if (keep[i] < refused)
            added.append(take(keep[i]));
    }
    if (!added.isEmpty() && items_.isEmpty()) {
        Changing();
        items_ = std::move(added);
        Changed();
    } else if (!added.isEmpty()) {
        Changing();
        QList<TStringItem> merged;
        merged.reserve(items_.size() + added.size());
        auto less = [this](const TStringItem& a, const TStringItem& b) {
            return CompareStrings(a.string, b.string) < 0;
        };
        // On equal strings std::merge takes the first range's (the new) item first.
        std::merge(std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                   std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()),
                   std::back_inserter(merged), less);
        items_ = std::move(merged);
        Changed();
    }
    if (refused < n)
        throw EListError(kDuplicateString);
}

void TStringList::Assign(const TStringList& source)
{
    if (&source == this)
        return;
    Updating(*this, [&] {
        Clear();
        sorted_ = source.sorted_;
        caseSensitive_ = source.caseSensitive_;
        duplicates_ = source.duplicates_;
        delimiter_ = source.delimiter_;
        quoteChar_ = source.quoteChar_;
        nameValueSeparator_ = source.nameValueSeparator_;
        strictDelimiter_ = source.strictDelimiter_;
        encoding_ = source.encoding_;
        writeBOM_ = source.writeBOM_;
        items_ = source.items_;
    });
}

bool TStringList::Equals(const TStringList& other) const
{
    if (Count() != other.Count())
        return false;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (!SameStr(items_[i].string, other.items_[i].string))
            return false;
    }
    return true;
}

QStringList TStringList::ToStringArray() const
{
    QStringList out;
    out.reserve(Count());
    for (const TStringItem& item : items_)
        out.append(item.string);
    return out;
}

std::vector<TObject*> TStringList::ToObjectArray() const
{
    std::vector<TObject*> out;
    out.reserve(size_t(items_.size()));
    for (const TStringItem& item : items_)
        out.push_back(item.object);
    return out;
}

// ---------------------------------------------------------------------------
// Searching

int TStringList::CompareStrings(QStringView a, QStringView b) const
{
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::IndexOf(QStringView s) const
{
    if (sorted_) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (CompareStrings(items_[i].string, s) == 0)
            return int(i);
    }
    return -1;
}

bool TStringList::Find(QStringView s, int& index) const
{
    // Lower bound: the first string not below s.
    bool found = false;
    int l = 0;
    int h = Count() - 1;
    while (l <= h) {
        const int i = int((unsigned(l) + unsigned(h)) >> 1);
        const int c = CompareStrings(items_[i].string, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0)
                found = true;
        }
    }
    index = l;
    return found;
}

int TStringList::IndexOfName(QStringView name) const
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QString& s = items_[i].string;
        const qsizetype p = s.indexOf(nameValueSeparator_);
        if (p >= 0 && CompareStrings(QStringView(s).left(p), name) == 0)
            return int(i);
    }
    return -1;
}

int TStringList::IndexOfObject(const TObject* object) const
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].object == object)
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Sorting

// The runtime's quicksort (middle element as pivot, the pivot's index followed
// through exchanges), so that equal strings end up in the runtime's order. The
// bounds checks only matter for a compare function that contradicts itself.
template <typename Compare>
void TStringList::QuickSort(int l, int r, Compare& compare)
{
    const int last = Count() - 1;
    int i = 0;
    do {
        i = l;
        int j = r;
        int p = int((unsigned(l) + unsigned(r)) >> 1);
        do {
            while (i <= last && compare(i, p) < 0)
                ++i;
            while (j >= 0 && compare(j, p) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    items_.swapItemsAt(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            QuickSort(l, j, compare);
        l = i;
    } while (i < r);
}

void TStringList::Sort()
{
    if (sorted_ || Count() < 2)
        return;
    Changing();
    auto compare = [this](int a, int b) { return CompareStrings(items_[a].string, items_[b].string); };
    QuickSort(0, Count() - 1, compare);
    Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (sorted_ || Count() < 2 || !compare)
        return;
    Changing();
    auto byIndex = [this, &compare](int a, int b) { return compare(*this, a, b); };
    QuickSort(0, Count() - 1, byIndex);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (sorted_ == value)
        return;
    if (value)
        Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (caseSensitive_ == value)
        return;
    caseSensitive_ = value;
    if (sorted_) {
        sorted_ = false;
        SetSorted(true);
    }
}

// ---------------------------------------------------------------------------
// Name=value lines

QString TStringList::Names(int index) const
{
    const QString& s = Strings(index);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p >= 0 ? s.left(p) : QString();
}

QString TStringList::Values(QStringView name) const
{
    const int i = IndexOfName(name);
    if (i < 0)
        return QString();
    const QString& s = items_[i].string;
    return s.mid(s.indexOf(nameValueSeparator_) + 1);
}

void TStringList::SetValue(const QString& name, const QString& value)
{
    int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // Refused before anything is added, so a sorted list gains no stray empty line.
    if (sorted_)
        throw EListError(kSortedListError);
    if (i < 0)
        i = Add(QString());
    Put(i, name + nameValueSeparator_ + value);
}

QString TStringList::ValueFromIndex(int index) const
{
    if (index < 0)
        return QString();
    const QString& s = Strings(index);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p >= 0 ? s.mid(p + 1) : QString();
}

void TStringList::SetValueFromIndex(int index, const QString& value)
{
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    if (sorted_)
        throw EListError(kSortedListError);
    if (index >= 0)
        CheckIndex(index);
    else
        index = Add(QString());
    Put(index, Names(index) + nameValueSeparator_ + value);
}

// ---------------------------------------------------------------------------
// Whole-list text

QString TStringList::Text() const
{
    qsizetype size = 0;
    for (const TStringItem& item : items_)
        size += item.string.size() + 2;
    QString out;
    out.reserve(size);
    for (const TStringItem& item : items_) {
        out += item.string;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStringList::SetText(QStringView text)
{
    Updating(*this, [&] {
        Clear();
        std::vector<QStringView> lines;
        lines.reserve(size_t(text.count(u'\n')) + 1);
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype start = i;
            while (i < n && text[i] != u'\r' && text[i] != u'\n')
                ++i;
            lines.push_back(text.sliced(start, i - start));
            if (i < n && text[i] == u'\r')
                ++i;
            if (i < n && text[i] == u'\n')
                ++i;
        }
        if (sorted_) {
            AddSortedItems(lines, [&](qsizetype k) { return TStringItem{lines[size_t(k)].toString(), nullptr}; });
        } else {
            Changing();
            items_.reserve(qsizetype(lines.size()));
            for (QStringView line : lines)
                items_.append(TStringItem{line.toString(), nullptr});
            Changed();
        }
    });
}

QString TStringList::DelimitedTextWith(QChar delimiter, QChar quote, bool strict) const
{
    const bool quoting = !quote.isNull();
    if (items_.size() == 1 && items_[0].string.isEmpty())
        return quoting ? QString(2, quote) : QString();
    QString out;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QString& s = items_[i].string;
        bool needsQuotes = false;
        if (quoting) {
            for (QChar c : s) {
                if (c == quote || c == delimiter || (!strict && IsBlankOrControl(c))) {
                    needsQuotes = true;
                    break;
                }
            }
        }
        if (i > 0)
            out += delimiter;
        if (needsQuotes)
            out += AnsiQuotedStr(s, quote);
        else
            out += s;
    }
    return out;
}

QStringList SplitDelimitedText(QStringView text, QChar delimiter, QChar quote, bool strict)
{
    QStringList parts;
    const qsizetype n = text.size();
    auto blankAt = [&](qsizetype i) { return !strict && i < n && IsBlankOrControl(text[i]); };
    qsizetype p = 0;
    while (blankAt(p))
        ++p;
    while (p < n) {
        if (!quote.isNull() && text[p] == quote) {
            QStringView rest = text.mid(p);
            parts.append(AnsiExtractQuotedStr(rest, quote));
            p = n - rest.size();
        } else {
            const qsizetype start = p;
            while (p < n && (strict || !IsBlankOrControl(text[p])) && text[p] != delimiter)
                ++p;
            parts.append(text.mid(start, p - start).toString());
        }
        while (blankAt(p))
            ++p;
        if (p < n && text[p] == delimiter) {
            if (p + 1 == n)
                parts.append(QString());
            do {
                ++p;
            } while (blankAt(p));
        }
    }
    return parts;
}

void TStringList::SetDelimitedTextWith(QStringView text, QChar delimiter, QChar quote, bool strict)
{
    Updating(*this, [&] {
        Clear();
        QList<TStringItem> parts;
        for (QString& part : SplitDelimitedText(text, delimiter, quote, strict))
            parts.append(TStringItem{std::move(part), nullptr});
        AddItems(std::move(parts));
    });
}

QString TStringList::CommaText() const
{
    return DelimitedTextWith(u',', u'"', false);
}

void TStringList::SetCommaText(QStringView text)
{
    SetDelimitedTextWith(text, u',', u'"', false);
}

QString TStringList::DelimitedText() const
{
    return DelimitedTextWith(delimiter_, quoteChar_, strictDelimiter_);
}

void TStringList::SetDelimitedText(QStringView text)
{
    SetDelimitedTextWith(text, delimiter_, quoteChar_, strictDelimiter_);
}

// ---------------------------------------------------------------------------
// Files, streams and bytes

void TStringList::LoadDecoded(QByteArrayView bytes, TTextEncoding encoding)
{
    Updating(*this, [&] {
        encoding_ = encoding;
        SetText(DecodeText(bytes, encoding));
    });
}

void TStringList::LoadFromBytes(QByteArrayView bytes)
{
    int bom = 0;
    const TTextEncoding encoding = DetectTextEncoding(bytes, &bom, TTextEncoding::Ansi);
    LoadDecoded(bytes.sliced(bom), encoding);
}

void TStringList::LoadFromBytes(QByteArrayView bytes, TTextEncoding encoding)
{
    const QByteArray bom = TextEncodingPreamble(encoding);
    LoadDecoded(bytes.startsWith(bom) ? bytes.sliced(bom.size()) : bytes, encoding);
}

QByteArray TStringList::SaveToBytes() const
{
    return SaveToBytes(encoding_);
}

QByteArray TStringList::SaveToBytes(TTextEncoding encoding) const
{
    QByteArray out;
    if (writeBOM_)
        out = TextEncodingPreamble(encoding);
    out += EncodeText(Text(), encoding);
    return out;
}

namespace {

// What a failed stream names: its file where it has one.
QString StreamTarget(const QIODevice& stream, const char16_t* withoutFile)
{
    if (const auto* file = qobject_cast<const QFileDevice*>(&stream); file && !file->fileName().isEmpty())
        return QStringLiteral("pliku \"%1\"").arg(file->fileName());
    return QString::fromUtf16(withoutFile);
}

QByteArray ReadAll(QIODevice& stream)
{
    if (!stream.isReadable())
        throw EStreamError(QStringLiteral("Nie można odczytać %1: nie jest otwarty do odczytu.")
                               .arg(StreamTarget(stream, u"danych ze strumienia")));
    return stream.readAll();
}

void WriteAll(QIODevice& stream, const QByteArray& bytes)
{
    if (!stream.isWritable())
        throw EWriteError(QStringLiteral("Nie można zapisać %1: nie jest otwarty do zapisu.")
                              .arg(StreamTarget(stream, u"danych do strumienia")));
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Nie można zapisać %1: %2")
                              .arg(StreamTarget(stream, u"danych do strumienia"), stream.errorString()));
}

QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EStreamError(QStringLiteral("Nie można odczytać pliku \"%1\": %2").arg(fileName, file.errorString()));
    return bytes;
}

// Written whole beside the old file and renamed over it, so that a crash or a full
// disk leaves either the old list or the new one, never a cut one.
void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    const TFileReplacer replace = ServiceFromAnyThread<FileReplacerService>();
    if (!replace)
        throw EFCreateError(
            QStringLiteral("Nie można utworzyć pliku \"%1\": program nie ma zainstalowanego zapisu plików.")
                .arg(fileName));
    const TReplaceResult result = replace(fileName, bytes);
    switch (result.failure) {
    case TReplaceFailure::None:
        return;
    case TReplaceFailure::Create:
        throw EFCreateError(QStringLiteral("Nie można utworzyć pliku \"%1\": %2").arg(fileName, result.reason));
    case TReplaceFailure::Write:
        break;
    }
    throw EWriteError(QStringLiteral("Nie można zapisać pliku \"%1\": %2").arg(fileName, result.reason));
}

} // namespace

void TStringList::LoadFromStream(QIODevice& stream)
{
    LoadFromBytes(ReadAll(stream));
}

void TStringList::LoadFromStream(QIODevice& stream, TTextEncoding encoding)
{
    LoadFromBytes(ReadAll(stream), encoding);
}

void TStringList::SaveToStream(QIODevice& stream) const
{
    WriteAll(stream, SaveToBytes());
}

void TStringList::SaveToStream(QIODevice& stream, TTextEncoding encoding) const
{
    WriteAll(stream, SaveToBytes(encoding));
}

void TStringList::LoadFromFile(const QString& fileName)
{
    LoadFromBytes(ReadFile(fileName));
}

void TStringList::LoadFromFile(const QString& fileName, TTextEncoding encoding)
{
    LoadFromBytes(ReadFile(fileName), encoding);
}

void TStringList::SaveToFile(const QString& fileName) const
{
    WriteFile(fileName, SaveToBytes());
}

void TStringList::SaveToFile(const QString& fileName, TTextEncoding encoding) const
{
    WriteFile(fileName, SaveToBytes(encoding));
}

} // namespace platform
