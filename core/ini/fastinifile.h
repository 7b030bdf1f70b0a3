#pragma once

#include "platform/os/fileio.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/custominifile.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform {
class TStringList;
}

namespace interfaces {
class IStringList;
}

namespace core {

class TFastStringList;
class IIniRecord;
class IIniSubData;
using interfaces::IStringList;

namespace ini_detail {
struct TPoolEntry;

// What identifies a file's content on disk.
using TFileStamp = platform::TFileStamp;

// Names (sections, keys) in the order the file's indexes use.
struct TNameLess
{
    bool operator()(const QString& a, const QString& b) const { return platform::AnsiCompareText(a, b) < 0; }
};
using TNameSet = std::set<QString, TNameLess>;
} // namespace ini_detail

// Errors of the INI engine that the caller is meant to see: a save refused because
// the file stays locked, a key or section name the file format cannot hold.
class EIniFileError : public platform::Exception
{
public:
    using platform::Exception::Exception;
};

// The number and date formats every new INI object (and INI-file database) starts
// with: decimal ".", no thousand separator (QChar(0)), currency decimals 3, date
// separator "-", time separator ":", short date "dd-MM-yyyy", short and long time
// "hh:mm:ss", every other field empty or 0. Main thread only.
platform::TFormatSettings& DefaultIniFormatSettings();
// Puts the record back to the values above (tests).
void ResetDefaultIniFormatSettings();

// A nested INI document living in one value of a TFastMemIniFile (the sub-data
// records). The file asks it to write its text back before every save and at Flush,
// and detaches it when the file goes away. Registered with AddSubData.
class TIniSubDataLink
{
public:
    // Puts the nested text back into the value (through the file's WriteString).
    virtual void WriteBackToParent() = 0;
    // The file is going away: forget it (after a last WriteBackToParent).
    virtual void DetachFromParent() = 0;

protected:
    ~TIniSubDataLink() = default;
};

// The program's INI file: reads a text file once, keeps its sections in sorted
// indexes and shares the parsed copy with every object of the process that opens the
// same file (the pool is keyed by the canonical path). Each object keeps its changes
// private, as full copies of the sections it changed ("pending sections") and the
// names it erased, until it saves, and remembers which keys it wrote, deleted or
// erased; UpdateFile then takes an exclusive lock on the file, reloads the shared
// copy when the file changed on disk (or its load had failed) and merges key by key:
// only the keys this object changed since it read them are put into (or deleted
// from) the sections as the file holds them then. Two processes (or two objects)
// writing different keys of one section thus keep both, and the last save wins only
// for the same key. An erased section loses the keys this object saw in it (and goes
// when nothing else is left); keys another writer added meanwhile stay. A section
// nobody else changed since the pending copy was made takes the copy whole. Text
// parsed in after a Clear (SetText, SetStrings) is the object's whole. A save
// never touches the file in place: the whole new text goes to a temporary file beside
// it, which is flushed to the disk and renamed over it (platform::TFileReplacement),
// so a crash or a full disk leaves either the old text or the new one, whole.
//
// File format (lines end in CR LF; a lone CR or LF also ends a line when reading):
//  - "[" first and "]" last: a section header; the name between is trimmed;
//  - empty lines, lines starting with ";" and lines before the first header are
//    ignored;
//  - a line starting with a blank, inside a section after a line: continuation; the
//    text after the blank is appended to the previous line after a CR LF (a line of
//    one blank is an empty part, so empty and blank lines inside values survive);
//  - other lines holding only blanks or control characters are ignored;
//  - any other line: a key line, key before the first "=", value after it, stored
//    verbatim (nothing trimmed).
// Writing gives per section "[name]", its lines and one empty line; every line break
// inside a value is written as that break followed by one blank, so the next part
// reads back as a continuation. Lone CR or LF inside a value read back as CR LF.
// Names (sections and keys) compare with platform::AnsiCompareText.
//
// Encoding: with an encoding the file is read and written in it (its byte-order mark
// written unless NoWriteBOM); without one, reading detects a byte-order mark (UTF-8,
// UTF-16 LE or BE) and falls back to Windows-1250, and the encoding found becomes the
// object's (also for later objects sharing the file), so a file is written back in
// the encoding it was read in.
//
// Locks are open-file-description locks on a lock file beside the data file,
// "<file>.lock", which a save never replaces (the data file itself is a new file after
// every save): shared while loading, exclusive while saving or while Lock is held. The
// lock file is made by a lock for writing, with the data file's permissions, and
// removed by it on release while still held; whoever gets a lock checks that its lock
// file still stands under that name, else tries again. A load finding none reads
// without a lock (a save is one rename, so what it reads is whole). Another process's save shows as a new stamp of the data file
// (device, inode, size, time). One operation (a load, a save, a Lock, or the database
// locking its tables) waits for its locks up to 5 s in all, in steps of 100 ms.
//
// Saving on destruction: owners call Flush() before destroying the object; the
// destructor saves what is left too, but only logs a failure. Main thread only.
class TFastMemIniFile : public platform::TCustomIniFile
{
public:
    // errNum values of the last file error.
    static constexpr int ErrCreateFile = -3; // "Błąd utworzenia pliku: ..."
    static constexpr int ErrCreateDir = -10; // "Odmowa utworzenia katalogu: ..."
    static constexpr int ErrTimeout = -20; // "Zbyt długi czas oczekiwania na dostęp dopliku: ..."

    // Memory mode on a fresh unique name in the temporary folder (no file is kept).
    TFastMemIniFile();
    // An empty FileName gives memory mode. NoWriteBOM without an encoding selects UTF-8.
    // Loads the file (a missing file reads as empty; a file that stays locked for 5 s
    // starts empty without an error and is loaded again before the first save).
    explicit TFastMemIniFile(const QString& FileName, bool NoWriteBOM = false,
                             std::optional<platform::TTextEncoding> AEncoding = std::nullopt);
    // Memory mode, no file, UTF-8 without byte-order mark; the text's sections become
    // pending sections.
    static std::unique_ptr<TFastMemIniFile> CreateFromString(const QString& AString);
    // Writes sub-data back, detaches it and saves pending changes; failures are logged.
    ~TFastMemIniFile() override;

    // Writes every sub-data object back and saves the pending changes (UpdateFile).
    // Owners call it before destroying a file-backed object; errors propagate.
    void Flush();

    // --- Reading and writing values -------------------------------------------
    // From the pending copy of the section when there is one, else Default when the
    // section was erased, else from the loaded section.
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    QString ReadString(const QString& Section, const QString& Ident);
    // Nothing changes (and nothing is allocated) when the key holds exactly Value.
    // Otherwise the section's pending copy is made when missing and the line replaced
    // or appended. A section erased before is first erased from the loaded sections.
    // Raises EIniFileError for a key that holds a line break or starts with "[", ";"
    // or a blank, and for a section name holding a line break: the file could not
    // read them back.
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;

    // Typed values in FormatSettings(); a read gives Default when the key is missing,
    // empty or does not convert.
    platform::TDateTime ReadDate(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    platform::TDateTime ReadDateTime(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    double ReadFloat(const QString& Section, const QString& Name, double Default) override;
    platform::TDateTime ReadTime(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    // Short date format.
    void WriteDate(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    // Short date, then " " and the long time unless the time is midnight.
    void WriteDateTime(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    // General format, 15 significant digits.
    void WriteFloat(const QString& Section, const QString& Name, double Value) override;
    // Long time format.
    void WriteTime(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    // The value read as a float, converted to currency (halves to even on the fourth
    // decimal); Default when missing or not a number.
    platform::Currency ReadCurr(const QString& Section, const QString& Name, platform::Currency Default);
    // The exact decimal text ("1234.5678"), which ReadCurr reads back unchanged.
    void WriteCurr(const QString& Section, const QString& Name, platform::Currency Value);

    // --- Sections -------------------------------------------------------------
    // These fill Strings after clearing it. The lines come from the pending copy when
    // there is one, nothing when the section was erased, else the loaded section.
    void ReadSection(const QString& Section, platform::TStringList& Strings) override;
    // Loaded sections not erased, in file order, then pending sections not loaded, in
    // the order they were made.
    void ReadSections(platform::TStringList& Strings) override;
    using platform::TCustomIniFile::ReadSections;
    void ReadSectionValues(const QString& Section, platform::TStringList& Strings) override;
    // The same lines in a new string list.
    platform::IntfPtr<IStringList> ReadSection(const QString& Section);
    platform::IntfPtr<IStringList> ReadSectionValues(const QString& Section);
    // The section (its pending copy, else the loaded one unless erased) has a key /
    // has this key: answered from the section's name index.
    bool SectionExists(const QString& Section) override;
    bool ValueExists(const QString& Section, const QString& Ident) override;
    // A number standing for the lines the section reads now (its pending copy, else the
    // loaded one unless erased): it changes with every change of those lines, through
    // this object, by another object's save merged into the shared copy or by a reload
    // from the disk, and is never given to other lines. A save that merges this
    // object's own pending copy keeps it, as the lines stay the same. 0 for a missing
    // section.
    uint64_t SectionGeneration(const QString& Section) const;
    // Only when the section has a key: drops its pending copy and records the erasure.
    void EraseSection(const QString& Section) override;
    // Only when the key exists: removes its line from the section's pending copy.
    void DeleteKey(const QString& Section, const QString& Ident) override;
    // The section becomes exactly these lines (a later line replacing an earlier one of
    // the same name). Names are checked as in WriteString.
    void WriteSectionValues(const QString& Section, const platform::TStringList& Strings);
    // Copies the lines to NewName (unless it is empty), then erases OldName; nothing
    // happens when both name the same section.
    void RenameSection(const QString& OldName, const QString& NewName);

    // A record over one section, and a nested document over one value (defined with
    // the record classes, core/inisubdata.cpp).
    platform::IntfPtr<IIniRecord> GetRecord(const QString& Section);
    platform::IntfPtr<IIniSubData> GetSubdata(const QString& Section, const QString& Ident);
    void AddSubData(TIniSubDataLink* SubData);
    void RemoveSubData(TIniSubDataLink* SubData);

    // --- Saving ---------------------------------------------------------------
    // Writes sub-data back; when modified and not in memory mode: exclusive lock,
    // UpdateSections, the file replaced by its new text in the object's encoding,
    // pending changes cleared, lock released. Raises EIniFileError "Nie można zapisać
    // pliku "%s" ponieważ jest zablokowany!" when the file's folder cannot be created,
    // the open error (platform::EFOpenError / EFCreateError, ErrNum() -20) when the
    // file stays locked for 5 s, and platform::EWriteError "Nie można zapisać pliku
    // "%s": %s" (the system's reason) when the new text cannot be written (a full
    // disk); the file then keeps its old text.
    // Pending changes survive a failed save.
    void UpdateFile() override;
    // Merges the pending changes into the shared loaded sections (reloading them
    // first when the file changed on disk or was never loaded); they stay pending.
    void UpdateSections();
    // When a wait for a lock gives up: one deadline for an operation taking several.
    using TDeadline = std::chrono::steady_clock::time_point;
    // Now plus the lock time-out (platform::LockTimeout).
    static TDeadline LockDeadline();
    // The counted exclusive lock; false (ErrNum() -10) when the folder of a new file
    // cannot be created; the open error propagates once the deadline (by default 5 s
    // from now) has passed. A lock on a missing file creates it empty; the last Unlock
    // deletes a file left empty. An Unlock without a held lock does nothing.
    bool Lock();
    bool Lock(TDeadline Deadline);
    void Unlock();
    bool Locked() const { return FLockCount > 0; }

    // A pending section or erasure exists. SetModified(true) makes every section
    // pending, so that the next save rewrites the whole file; false does nothing.
    bool GetModified() const;
    void SetModified(bool Value);
    // Drops all pending sections and erasures.
    void ModifiedClear();
    // Empties the loaded sections (shared with other objects of the same file).
    void Clear();
    // Same as ModifiedClear.
    void ClearNew();
    // True when the file's date or size differ from those this object last saw; then
    // the changes are merged again (UpdateSections).
    bool Refresh();
    // Later loads, locks and writes use ANewFileName; the object stays in the pool entry
    // of its first name.
    void Rename(const QString& ANewFileName);

    // The loaded sections (GetStrings) or the pending ones (GetStringsNew) as output
    // lines: header, lines (a line with breaks stays one item, each break followed by a
    // blank), empty line. Strings is cleared first.
    void GetStrings(platform::TStringList& List) const;
    void GetStringsNew(platform::TStringList& List) const;
    // Empties the loaded sections, then parses the lines (items holding line breaks are
    // split) into new pending sections.
    void SetStrings(const platform::TStringList& List);
    // Applies lines in the file format as pending changes (WriteString of every value,
    // rebuilt exactly as the reader rebuilds it); with AClear the loaded sections are
    // emptied first.
    void SetStringsNew(const platform::TStringList& List, bool AClear);

    // --- Recovery copies ------------------------------------------------------
    // Writes the pending sections to AFileName in the object's encoding (a new file,
    // created exclusively without following links and then renamed over AFileName),
    // creating its folder; records this object's own file stamp. False with ErrNum()
    // -10 or -3 when that fails; true in memory mode (nothing written).
    bool UpdateFileNew(const QString& AFileName);
    // When AFileName exists, applies it as pending changes (SetStringsNew, no clear).
    void LoadValuesNew(const QString& AFileName);

    // --- Properties -------------------------------------------------------------
    // Every section as "[name]" CR LF and its lines as their values give them.
    QString Text() const;
    // Parses the text as SetStrings does.
    void SetText(const QString& AText);
    const platform::TFormatSettings& FormatSettings() const { return FFormatSettings; }
    void SetFormatSettings(const platform::TFormatSettings& Value) { FFormatSettings = Value; }
    // Never write the file.
    bool MemoryMode() const { return FMemoryMode; }
    void SetMemoryMode(bool Value) { FMemoryMode = Value; }
    std::optional<platform::TTextEncoding> Encoding() const { return FInternalEncoding; }
    void SetEncoding(std::optional<platform::TTextEncoding> Value) { FInternalEncoding = Value; }
    bool NoWriteBOM() const { return FNoWriteBOM; }
    // The file actually used (the renamed one after Rename).
    QString CurrentFileName() const;
    // How many loaded sections have their lines in memory now: a large file's
    // sections are parsed when first used and dropped again after many others were.
    int ParsedSectionCount() const;
    // Code and text of the last file error (0 and empty while there was none).
    int ErrNum() const { return FErrNum; }
    const QString& ErrTx() const { return FErrTx; }

private:
    using TFileStamp = ini_detail::TFileStamp;
    // The lock held on the lock file: its descriptor (-1 while none is held, also
    // while reading a file that has no lock file), counted by FUseCountFileStream.
    struct TLockFile
    {
        int fd = -1;
        bool exclusive = false;
    };

    void Init(const QString& FileName, bool NoWriteBOM, std::optional<platform::TTextEncoding> AEncoding);
    TFileStamp ReadFileStamp() const;
    static bool SameContent(const TFileStamp& a, const TFileStamp& b);
    bool SharedCopyStale() const;
    void LoadFromFile();
    QString TargetFileName() const;
    QString LockFileName() const;
    bool OpenForRead(TDeadline Deadline);
    bool OpenForWrite(TDeadline Deadline);
    bool ReleaseFile();
    void CloseStream();
    void WriteToStream();
    QByteArray OutputUtf8(const TFastStringList& Sections) const;
    void GetOutputLines(const TFastStringList& Sections, platform::TStringList& List) const;
    // Text lies in Buffer, which the parsed sections share (with Keeper, which keeps a
    // mapped file's bytes alive); with Image, Buffer is the file's bytes and sections
    // written as the writer writes them keep them as image.
    // The sections come out indexed; Target itself is not.
    // KeepTrailingParts: blank-only lines that end a value are parts of it (a recovery
    // copy, which only the engine writes, keeps values exactly).
    // Fold: only the section headers are read; each section keeps where its text lies
    // and is parsed when first used (Unfold). False when a section's name is not valid
    // UTF-8: the text must then be converted and parsed whole.
    static bool ParseUtf8(const QByteArray& Buffer, const std::shared_ptr<const void>& Keeper, QByteArrayView Text,
                          TFastStringList& Target, bool Image, bool KeepTrailingParts = false, bool Fold = false);
    // Parses the lines of a section listed by its header only; a no-op for others.
    void Unfold(TFastStringList* Section) const;
    // Folds again the sections parsed on demand, once more of them are held than a
    // document's few, and gives back the memory of the file's pages read for them.
    // Called where no section is in use (at the start of a public read).
    void FoldIdle();
    static QByteArray SectionText(QByteArrayView Name, const TFastStringList* Lines);
    // The section's known written text starts with the header of Name.
    static bool HeadedBy(const TFastStringList& Section, QByteArrayView Name);
    void ParseIntoPending(const QByteArray& Utf8);
    static void FreeSections(TFastStringList& Sections);
    TFastStringList* LoadedSection(QStringView Section) const;
    TFastStringList* PendingSection(QStringView Section) const;
    const TFastStringList* VisibleSection(QStringView Section) const;
    // The same, remembering the loaded section found for this name.
    const TFastStringList* VisibleSection(const QString& Section) const;
    bool IsErased(QStringView Section) const;
    void RemoveLoadedSection(QStringView Section);
    void RemovePendingSection(QStringView Section);
    TFastStringList& MakePending(const QString& Section);
    void ApplyErasureFirst(const QString& Section);
    void PutLine(TFastStringList& Target, QStringView Ident, QByteArray Line);
    void WriteStringUnchecked(const QString& Section, const QString& Ident, const QString& Value);
    void WriteSectionValuesUnchecked(const QString& Section, const platform::TStringList& Strings);
    void WriteSubDataBack();
    // What this object changed in one section since it read it.
    struct TSectionChanges
    {
        ini_detail::TNameSet keys; // written or deleted (erased: every key it saw)
        bool whole = false; // the section is all the object's (parsed in after a Clear)
        uint64_t baseGeneration = 0; // the loaded section's number when the object took its copy
    };
    TSectionChanges& ChangesOf(const QString& Section);
    void RecordWrittenLines(const QString& Section, const TFastStringList* Before, const TFastStringList& After);
    // Puts Key as Source holds it into Target (deleting it when Source has none).
    static void ApplyKey(TFastStringList& Target, const TFastStringList* Source, const QString& Key);
    void RecordUnsaved(const QString& Section, const ini_detail::TNameSet& Keys);

    TFileStamp FFileStamp;
    TLockFile FFileStream;
    int FUseCountFileStream = 0;
    int FLockCount = 0;
    QString FNewFileName;
    QString FPoolKey; // canonical path of the pool entry; empty without file name
    ini_detail::TPoolEntry* FEntry = nullptr;
    TFastStringList* FSections = nullptr;
    std::unique_ptr<TFastStringList> FSectionsNew;
    platform::TFormatSettings FFormatSettings;
    std::unique_ptr<platform::TStringList> FSectionsToDelete;
    std::map<QString, TSectionChanges, ini_detail::TNameLess> FChanges;
    bool FMemoryMode = false;
    std::optional<platform::TTextEncoding> FInternalEncoding;
    bool FNoWriteBOM = false;
    bool FIsLoadValues = false;
    std::vector<TIniSubDataLink*> FSubDataList;
    int FErrNum = 0;
    QString FErrTx;
    // The last long value read, decoded: a value read again (a packed document read
    // twice) is not decoded again while its section stays unchanged.
    struct TReadCache
    {
        const TFastStringList* list = nullptr;
        uint64_t generation = 0;
        int index = -1;
        QString value;
    };
    TReadCache FReadCache;
    // The loaded section last looked up by exactly this name while nothing was pending
    // or erased: reads go section by section, so the next one is mostly the same.
    struct TSectionCache
    {
        QString name;
        uint64_t generation = 0; // of the loaded sections' list
        TFastStringList* section = nullptr;
    };
    TSectionCache FSectionCache;
};

} // namespace core
