#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

class QIODevice;

namespace platform {

// How a sorted list treats a string equal to one it already holds.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A change notification; the argument is the list that changed.
using TNotifyEvent = std::function<void(TObject* sender)>;

// One entry of a string list: the string and its object (not owned by the entry).
struct TStringItem
{
    QString string;
    TObject* object = nullptr;
};

} // namespace platform

// Entries move by memmove, which keeps inserting into long sorted lists cheap.
Q_DECLARE_TYPEINFO(platform::TStringItem, Q_RELOCATABLE_TYPE);

namespace platform {

// The runtime's string list: strings, each with an optional object, optionally kept
// sorted; the one implementation used wherever the design uses a string list.
//
// Errors raise EListError with the runtime's texts: "List index out of bounds (%d)",
// "String list does not allow duplicates", "Operation not allowed on sorted list".
// Comparison: CaseSensitive ? AnsiCompareStr : AnsiCompareText (case-insensitive by
// default).
// Notifications: OnChanging fires before and OnChange after every change, unless an
// update (BeginUpdate) is open; the outermost BeginUpdate fires OnChanging and the
// matching EndUpdate fires OnChange.
class TStringList : public TObject
{
public:
    // Orders items index1 and index2 of the list for CustomSort: < 0, 0, > 0.
    using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

    TStringList();
    explicit TStringList(bool ownsObjects);
    ~TStringList() override; // frees the objects when OwnsObjects

    // --- Items --------------------------------------------------------------
    int Count() const { return int(items_.size()); }
    // The reference is valid until the list next changes.
    const QString& Strings(int index) const;
    void Put(int index, const QString& s); // refused on a sorted list
    TObject* Objects(int index) const;
    // Replaces the object; the old one is not freed, even when OwnsObjects.
    void PutObject(int index, TObject* object);

    // Appends, or on a sorted list inserts at the sorted place (before any equal
    // strings). With dupIgnore an existing equal string is kept and its index returned
    // (the new object is then not stored); with dupError that raises.
    int Add(const QString& s);
    int AddObject(const QString& s, TObject* object);
    // Insert before index (0..Count); refused on a sorted list.
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, TObject* object);
    void Delete(int index); // frees the object when OwnsObjects
    void Clear(); // frees the objects when OwnsObjects
    void Exchange(int index1, int index2);
    // Moves an item with its object; refused on a sorted list (before anything moves).
    void Move(int curIndex, int newIndex);
    // Adds every string of source with its object, as AddObject of each in turn would
    // (on a sorted list in O(n log n), not by moving the tail for each string).
    void AddStrings(const TStringList& source);
    void AddStrings(const QStringList& source);
    // Makes this list a copy of source: its strings and object pointers in source's
    // order, and its settings (Sorted, CaseSensitive, Duplicates, Delimiter, QuoteChar,
    // NameValueSeparator, StrictDelimiter, WriteBOM, Encoding). OwnsObjects and the
    // handlers stay this list's own.
    void Assign(const TStringList& source);
    // Same count and the same strings (compared exactly); objects are not compared.
    bool Equals(const TStringList& other) const;
    QStringList ToStringArray() const;
    // The strings as a new string array in list order (the core library's name for
    // ToStringArray).
    QStringList ToStringDynArray() const { return ToStringArray(); }
    std::vector<TObject*> ToObjectArray() const;

    // --- Searching ----------------------------------------------------------
    // Index of the first string equal to s (the list's comparison); -1 when none.
    // Binary search on a sorted list.
    int IndexOf(QStringView s) const;
    // Binary search, meaningful only on a sorted list: true when s is present, index
    // then the first equal string; otherwise false and index the place s would take.
    bool Find(QStringView s, int& index) const;
    // Index of the first line whose name equals name (the list's comparison); -1.
    int IndexOfName(QStringView name) const;
    int IndexOfObject(const TObject* object) const;

    // --- Sorting ------------------------------------------------------------
    // Both do nothing on a list that is Sorted (it is in order already). The runtime's
    // quicksort: the order of equal strings follows that algorithm, not their old order.
    void Sort();
    void CustomSort(const TStringListSortCompare& compare);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value); // true sorts the list first
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value); // re-sorts a sorted list
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    // The list's comparison of two strings (see the class comment).
    int CompareStrings(QStringView a, QStringView b) const;

    // --- Name=value lines ---------------------------------------------------
    // The line is split at its first NameValueSeparator; a line without one has an
    // empty name and an empty value.
    QChar NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(QChar value) { nameValueSeparator_ = value; }
    QString Names(int index) const;
    QString Values(QStringView name) const; // empty when no line has that name
    // Replaces the value of the first line with that name, appending "name=value"
    // when none has it; an empty value deletes that line instead.
    void SetValue(const QString& name, const QString& value);
    QString ValueFromIndex(int index) const;
    // Like SetValue for line index (a negative index appends); an empty value deletes
    // the line.
    void SetValueFromIndex(int index, const QString& value);

    // --- Whole-list text ----------------------------------------------------
    // Every string followed by CR LF (also the last).
    QString Text() const;
    // Replaces the items by the lines of text, split at CR LF, LF or CR; a final line
    // break adds no empty item. The lines end up as Add of each in turn would leave
    // them (a sorted list sorts them, in O(n log n)).
    void SetText(QStringView text);

    // Delimited text with ',' and '"', never strict, whatever the list's settings.
    QString CommaText() const;
    void SetCommaText(QStringView text);

    // Writing: items joined by Delimiter. An item is written between QuoteChars (inner
    // QuoteChars doubled) when it holds the Delimiter or the QuoteChar, or - when not
    // StrictDelimiter - a character up to U+0020. A list of exactly one empty item
    // writes as two QuoteChars, so it reads back as one item; other empty items write
    // as nothing between delimiters.
    // Reading (the list is cleared first; items go through Add):
    //  - not strict: characters up to U+0020 around items are skipped and also
    //    separate items ("a b" is two items); strict: only the Delimiter separates and
    //    blanks belong to the items;
    //  - an item starting with QuoteChar is read as AnsiExtractQuotedStr does (doubled
    //    quotes inside; no closing quote takes the rest); text right after the closing
    //    quote starts the next item;
    //  - two delimiters in a row give an empty item, and so does a delimiter at the
    //    very start or at the very end of the text (not strict: a delimiter followed
    //    only by blanks adds none);
    //  - an empty text gives no items.
    // A null QuoteChar (QChar()) switches quoting off in both directions.
    QString DelimitedText() const;
    void SetDelimitedText(QStringView text);
    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar value) { delimiter_ = value; }
    QChar QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(QChar value) { quoteChar_ = value; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool value) { strictDelimiter_ = value; }

    // --- Files, streams and bytes -------------------------------------------
    // Reading replaces the items with the lines of the bytes (as SetText). Without an
    // encoding argument a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE and
    // bytes without one are Windows-1250; with an argument that encoding is used and
    // its own byte-order mark, when present, skipped. The encoding used becomes
    // Encoding(), so that writing without an argument writes the text back in the
    // encoding it was read in.
    // Writing: Text() in the given encoding, by default Encoding() (Ansi, i.e.
    // Windows-1250 without a mark, for a list never read), preceded by the encoding's
    // byte-order mark for the Unicode encodings when WriteBOM (the default).
    // A file is saved by an atomic replace, so a failure leaves it whole. File errors raise EFOpenError /
    // EFCreateError / EWriteError, whose Polish message names the file and the system's reason
    // ("Nie można otworzyć pliku "%s": %s").
    void LoadFromFile(const QString& fileName);
    void LoadFromFile(const QString& fileName, TTextEncoding encoding);
    void SaveToFile(const QString& fileName) const;
    void SaveToFile(const QString& fileName, TTextEncoding encoding) const;
    // Streams are read from their current position to the end and written at their
    // current position.
    void LoadFromStream(QIODevice& stream);
    void LoadFromStream(QIODevice& stream, TTextEncoding encoding);
    void SaveToStream(QIODevice& stream) const;
    void SaveToStream(QIODevice& stream, TTextEncoding encoding) const;
    void LoadFromBytes(QByteArrayView bytes);
    void LoadFromBytes(QByteArrayView bytes, TTextEncoding encoding);
    QByteArray SaveToBytes() const;
    QByteArray SaveToBytes(TTextEncoding encoding) const;
    TTextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TTextEncoding value) { encoding_ = value; }
    bool WriteBOM() const { return writeBOM_; }
    void SetWriteBOM(bool value) { writeBOM_ = value; }

    // --- Ownership and notification -----------------------------------------
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool value) { ownsObjects_ = value; }
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent handler) { onChange_ = std::move(handler); }
    const TNotifyEvent& OnChanging() const { return onChanging_; }
    void SetOnChanging(TNotifyEvent handler) { onChanging_ = std::move(handler); }

private:
    void Changing();
    void Changed();
    [[noreturn]] static void IndexError(int index);
    void CheckIndex(int index) const;
    void InsertItem(int index, QString s, TObject* object);
    void AddItems(QList<TStringItem> items);
    void AddSortedItems(const std::vector<QStringView>& views, const std::function<TStringItem(qsizetype)>& take);
    template <typename Compare>
    void QuickSort(int l, int r, Compare& compare);
    QString DelimitedTextWith(QChar delimiter, QChar quote, bool strict) const;
    void SetDelimitedTextWith(QStringView text, QChar delimiter, QChar quote, bool strict);
    void LoadDecoded(QByteArrayView bytes, TTextEncoding encoding);

    QList<TStringItem> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
    bool ownsObjects_ = false;
    QChar delimiter_ = u',';
    QChar quoteChar_ = u'"';
    QChar nameValueSeparator_ = u'=';
    bool strictDelimiter_ = false;
    TTextEncoding encoding_ = TTextEncoding::Ansi;
    bool writeBOM_ = true;
    int updateCount_ = 0;
    TNotifyEvent onChange_;
    TNotifyEvent onChanging_;
};

// The items of a delimited text as SetDelimitedText reads them: items split at the
// delimiter, and - when not strict - at characters up to U+0020 (blanks around
// delimiters skipped); an item starting with the quote character runs to its closing
// quote (doubled quotes inside stand for one); a delimiter at the very end adds an
// empty item.
QStringList SplitDelimitedText(QStringView text, QChar delimiter, QChar quote, bool strict);

} // namespace platform
