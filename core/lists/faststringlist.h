#pragma once

#include "platform/runtime/object.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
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
// lines exactly as they were given. Searches and comparisons allocate nothing.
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

    struct TLine
    {
        QByteArray text;  // UTF-8, written form
        platform::TObject* object = nullptr;
        int eq = -1;  // byte offset of the first "=", -1 when none (or not split)
    };

    void CheckIndex(int Index) const;
    TLine MakeLine(QByteArray raw, platform::TObject* AObject) const;
    QByteArrayView NameOf(const TLine& line) const;
    QByteArrayView ValueOf(const TLine& line) const;
    void IndexLine(int Index);
    void UnindexLine(int Index);
    int AddLine(TLine line);

    // Bulk loading: lines appended without index entries, then indexed at once.
    void AppendUnindexed(QByteArray raw, platform::TObject* AObject);
    // Appends a continuation (raw text starting with its blank) to the last line.
    void AppendContinuationUnindexed(QByteArrayView raw);
    void Reindex();
    // The lines changed: the section's written text is no longer the cached one.
    void Touched()
    {
        FImageOffset = -1;
        FImage.clear();
    }

    std::vector<TLine> FList;
    std::vector<int> FNameList;   // line indexes sorted by name
    std::vector<int> FValueList;  // line indexes sorted by value
    int FUseCount = 0;
    bool FSplitLines = true;
    // A section's written text ("[name]", its lines, the empty line) as the bytes
    // FImage holds at FImageOffset (FImageOffset -1: not known), and where the file
    // holds it now (-1: not known). Lets a save skip the sections before the first
    // change and write the others from the bytes it read.
    QByteArray FImage;
    qsizetype FImageOffset = -1;
    qsizetype FImageLength = 0;
    qint64 FFileOffset = -1;
};

} // namespace core
