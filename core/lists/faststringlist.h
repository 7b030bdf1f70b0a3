#pragma once

#include "platform/runtime/object.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TStringList;
}

namespace core {

class TFastMemIniFile;

// An ordered list of INI lines, each with an attached object, kept with two sorted
// indexes: by name (the text before the first "=", or the whole line) and by value
// (the text after the first "=", or the whole line when it has none). Both indexes
// compare with platform::AnsiCompareText and accept duplicates; a search among equal
// entries finds the entry added last. The INI engine keeps one list per section (its
// key lines) and one per file (the section names, each with its section's list as the
// object; such a list is made with SplitLines false, so that a name holding "=" is
// still found whole).
//
// Lines are held as UTF-8 in the form the file writes them (every line break inside a
// line followed by one blank); the QString accessors convert, so callers see the
// lines exactly as they were given. Lines read from a file stay where the file's
// bytes lie (one buffer shared by all lists of the file); only lines given as text
// are copied. The value index is built on the first search by value. Searches and
// comparisons allocate nothing else.
// Out-of-range indexes raise platform::EListError "List index out of bounds (%d)".
// Objects are never freed by the list.
class TFastStringList : public platform::TObject
{
public:
    explicit TFastStringList(bool SplitLines = true);
    ~TFastStringList() override;

    int Count() const { return int(FList.size()); }
    // Append a line; the result is its index.
    int Add(const QString& S);
    int AddObject(const QString& S, platform::TObject* AObject);
    // Appends every line of Strings with its object.
    void AddStrings(const TFastStringList& Strings);
    // Clear, then AddStrings(Source).
    void Assign(const TFastStringList& Source);
    void Clear();
    // Removes the line and its index entries; the lines after it move down by one.
    void Delete(int Index);

    QString GetStrings(int Index) const;
    // Replaces the line; its index entries count as added last.
    void SetStrings(int Index, const QString& S);
    platform::TObject* GetObjects(int Index) const;
    void SetObjects(int Index, platform::TObject* AObject);
    // The text before the first "=" (the whole line when it has none).
    QString GetName(int Index) const;
    // The text after the first "=" (empty when it has none).
    QString GetValue(int Index) const;
    // The same into Value, reusing its buffer when nothing else shares it.
    void GetValueInto(int Index, QString& Value) const;
    // Fills Strings (cleared first) with the lines in order, without objects.
    void AsStrings(platform::TStringList& Strings) const;

    // Index of the line whose value equals S (the entry added last); -1 when none.
    int IndexOf(QStringView S) const;
    // Index of the line whose name equals Name (the entry added last); -1 when none.
    int IndexOfName(QStringView Name) const;

    // Counts the INI objects sharing this list (pool entries only).
    void Use(bool AUse) { FUseCount += AUse ? 1 : -1; }
    bool Used() const { return FUseCount > 0; }
    int UseCount() const { return FUseCount; }

    // --- The engine's raw access (UTF-8, written form) ------------------------
    QByteArrayView RawLine(int Index) const;
    // True when the value of line Index equals Value exactly (code units).
    bool ValueEquals(int Index, QStringView Value) const;

private:
    friend class TFastMemIniFile;

    // Where a line's bytes lie: in FBase (the file's bytes) or, with kOwned set in
    // length, in the rare part's own bytes; kBreaks marks a line holding a line break.
    struct TLine
    {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    static constexpr uint32_t kOwned = 0x80000000u;
    static constexpr uint32_t kBreaks = 0x40000000u;
    static constexpr uint32_t kLength = 0x3FFFFFFFu;

    void CheckIndex(int Index) const;
    QByteArrayView Raw(const TLine& line) const
    {
        return QByteArrayView(((line.length & kOwned) ? OwnData() : FBase.constData()) + line.offset,
                              line.length & kLength);
    }
    const char* OwnData() const;
    QByteArrayView Raw(int Index) const { return Raw(FList[size_t(Index)]); }
    bool HasBreaks(int Index) const { return FList[size_t(Index)].length & kBreaks; }
    QByteArrayView NameOf(int Index) const;
    QByteArrayView ValueOf(int Index) const;
    TLine Own(QByteArrayView raw);
    void Disown(const TLine& line);
    void IndexName(int Index);
    void UnindexName(int Index);
    void Reentered(int Index);
    // The object of the line just appended.
    void PutObject(platform::TObject* AObject);
    void ValuesChanged() { FValueListValid = false; }
    // The rarely used part, made when first needed.
    struct TRare;
    TRare& Rare();
    int AddRaw(QByteArrayView raw, platform::TObject* AObject);
    // Replaces the bytes of a line whose name stays equal (the engine's rewrite of a
    // value found by its name, which is the name's entry added last already).
    void ReplaceValueLine(int Index, QByteArrayView raw);

    // Assign for a copy of the same section (its pending copy, or the pending copy
    // merged back): the copy keeps the written text and the generation, as it holds
    // the same lines. With TakeText a text of the list's own moves to the copy (which
    // then extends it in place) and Source has none until it is written again. A
    // writer checks the text's header against the name it writes.
    void AssignSection(TFastStringList& Source, bool TakeText);
    // A line appended to a section whose written text is known extends that text
    // instead of dropping it, so a save writes it without rebuilding the section.
    void ExtendImage(QByteArrayView raw);

    // Makes the list exactly these lines (raw), a later line whose name equals an
    // earlier one's replacing that one's text in its place; indexed once.
    void AssignLastWins(const std::vector<QByteArray>& Lines);

    // Bulk loading: lines appended without index entries, then indexed at once.
    // Lines of Base lie in the buffer the list shares (SetBase); others are copied.
    // Keeper keeps Base's bytes alive when they are a view of a mapped file.
    void SetBase(const QByteArray& Base, std::shared_ptr<const void> Keeper)
    {
        FBase = Base;
        FBaseKeeper = std::move(Keeper);
    }
    void AppendBaseUnindexed(qsizetype Offset, qsizetype Length, platform::TObject* AObject);
    void AppendUnindexed(QByteArrayView raw, platform::TObject* AObject);
    // Appends a continuation (raw text starting with its blank) to the last line.
    void AppendContinuationUnindexed(QByteArrayView raw);
    // A name's first sixteen bytes folded and packed into two numbers (the first byte
    // highest, 0 past the end), which order the names as CompareFolded does when both
    // are plain: the name index compares them before the names.
    struct THead
    {
        uint64_t bytes[2] = {0, 0};
        bool plain = true; // the bytes taken are all plain ASCII
    };
    static THead HeadOf(QByteArrayView Name);
    // AppendBaseUnindexed, taking the line's head while its bytes are at hand (the
    // section names of a large file, spread over it, are indexed much later).
    void AppendBaseHeaded(qsizetype Offset, qsizetype Length, platform::TObject* AObject);
    void Reindex();
    // The bulk load is done: the name index is built when a name is first looked up
    // or a line changes, since most sections of a large file are never searched by
    // name or only for a key or two (a small one is scanned for its first few
    // look-ups instead).
    void DeferIndex();
    // Builds the deferred name index; a change to the lines builds it first, so that
    // lines entered again still count as entered last among equal names.
    void EnsureIndexed() const
    {
        if (!FNamesIndexed)
            const_cast<TFastStringList*>(this)->Reindex();
    }
    static constexpr int kSmallList = 48; // sorted by insertion when reindexed
    static constexpr int kScannedList = 24; // searched line by line while not indexed
    static constexpr int kScans = 4; // look-ups by scanning before the index is built
    // The lines changed: the section's written text is no longer the cached one, and
    // values decoded before belong to an older generation.
    void Touched();
    static uint64_t NextGeneration();
    // A section of a large file listed by its header only: its text (header, lines and
    // what follows up to the next header) lies at Offset of FBase, and its lines are
    // parsed when the section is first used (TFastMemIniFile::Unfold).
    void SetFolded(qsizetype Offset, qsizetype Length)
    {
        FFoldOffset = Offset;
        FFoldLength = Length;
        FFolded = true;
    }
    // Takes the lines of Parsed, the section just parsed from this list's folded text;
    // the generation stays, as the lines are the same. Keep: they may be folded again.
    void TakeParsed(TFastStringList& Parsed, bool Keep);
    // Drops the lines parsed from the folded text (nothing changed them since): they
    // are parsed again when next used.
    void Fold();
    // Lines parsed from the folded text and unchanged since.
    bool Foldable() const { return FFoldOffset >= 0 && !FFolded; }
    // The section's written text is the bytes of FBase at Offset.
    void SetImageInBase(qsizetype Offset, qsizetype Length);
    // The section's written text is Text.
    void SetImage(QByteArray Text);
    const char* ImageData() const;

    // A file holds many sections of few lines: what every list needs stays here, and
    // what only changed lists, lists with objects or searches by value need is in
    // FRare, made when first needed.
    std::vector<TLine> FList;
    QByteArray FBase; // shared with the other lists of the file
    std::shared_ptr<const void> FBaseKeeper; // the mapping FBase views, if it is one
    std::vector<int> FNameList; // line indexes sorted by name, when FNamesIndexed
    std::vector<THead> FLoadHeads; // of every line, when taken at the load; until indexed
    uint64_t FGeneration = NextGeneration(); // unique across lists and their changes
    int FUseCount = 0;
    bool FSplitLines = true;
    mutable bool FValueListValid = true;
    bool FImageInBase = false;
    bool FNamesUnique = true; // false: two lines may share a name
    bool FNamesIndexed = true; // false: FNameList is empty until the first need
    mutable uint8_t FScans = 0; // look-ups answered by scanning while not indexed
    mutable int FHint = -1; // the line IndexOfName found last
    // A section's written text ("[name]", its lines, the empty line) as the bytes at
    // FImageOffset of FBase (FImageInBase) or of its own image (FImageOffset -1: not
    // known). Lets a save write unchanged sections from the bytes it read.
    qsizetype FImageOffset = -1;
    qsizetype FImageLength = 0;
    // The section's text in FBase while its lines are as parsed from it (-1: the
    // lines are the list's own); FFolded: they are not parsed yet.
    qsizetype FFoldOffset = -1;
    qsizetype FFoldLength = 0;
    bool FFolded = false;
    std::unique_ptr<TRare> FRare;
};

} // namespace core
