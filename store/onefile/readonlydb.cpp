/*
 * Answers ini reads over a line-feed separated list of files as if they were one table, the first
 * file that has a key supplying its value. Use turns the list into an index of sections and keys,
 * and most reads go through FileOf to learn which file to ask. The index covers one list at a time
 * and lasts until another list is named or Refresh reports a reload. The files are opened through
 * an inner database, which also receives the settings.
 */
#include "store/onefile/readonlydb.h"

#include "core/ini/inidatabase.h"
#include "platform/runtime/custominifile.h"
#include "platform/runtime/stringlist.h"

namespace store {

TIniDataBaseForReadOnly::TIniDataBaseForReadOnly() : FIniDataBase(core::New<core::TINIDataBase>(QString()))
{
    // Set before any file is opened, so that the tables loaded for reading are not written back.
    FIniDataBase->SetMemoryMode(true);
}

TIniDataBaseForReadOnly::~TIniDataBaseForReadOnly() = default;

// Has to run before FFileNames, FFiles or FIndex is touched, as they describe the last list asked
// for. A new name is split into files first; the index is then rebuilt if it is out of date.
void TIniDataBaseForReadOnly::Use(const QString& Name)
{
    // The callers pass the same text object again and again: a set of many files has a
    // long name, not worth comparing character by character for every key.
    const bool same = Name.constData() == FLastName.constData() && Name.size() == FLastName.size();
    if (!same && Name != FLastName) {
        // The copy shares the caller's text buffer and keeps it alive, so its address cannot be
        // taken by another text and fool the pointer comparison above.
        FLastName = Name;
        FFileNames = Name.split(QStringLiteral("\n"), Qt::SkipEmptyParts);
        // Lists with Windows line ends work as well: "a.ini\r\nb.ini" splits into "a.ini\r" and
        // "b.ini", and the trailing \r is cut off here.
        for (QString& file : FFileNames)
            if (file.endsWith(u'\r'))
                file.chop(1);
        FIndexed = false;
    }
    if (FIndexed)
        return;
    FIndex.clear();
    FFiles.clear();
    // Opened in list order, so that position f means the same file in FFiles, in FFileNames and in
    // the index.
    for (const QString& file : FFileNames)
        FFiles.append(FIniDataBase->IniFile(file));
    for (int f = 0; f < FFileNames.size(); ++f) {
        platform::TStringList sections;
        FFiles[f]->ReadSections(sections);
        for (int s = 0; s < sections.Count(); ++s) {
            // Names are lower-cased here and in the lookups alike, which makes the search ignore
            // case. The entry is created even for a section without keys, so SectionExists finds
            // it too.
            TSectionIndex& entry = FIndex[sections.Strings(s).toLower()];
            // Files are visited in order, so looking at the last entry is enough to list a file
            // once when its section names differ just in case.
            if (entry.Files.isEmpty() || entry.Files.back() != f)
                entry.Files.append(f);
            platform::TStringList keys;
            FFiles[f]->ReadSection(sections.Strings(s), keys);
            for (int k = 0; k < keys.Count(); ++k) {
                const QString key = keys.Strings(k).toLower();
                if (!entry.FirstFile.contains(key)) // an earlier file's entry stays
                    entry.FirstFile.insert(key, f);
            }
        }
    }
    // Set at the very end: if reading a file throws, the index still counts as not built and the
    // next call starts afresh.
    FIndexed = true;
    ++FIndexBuilds;
}

// The pointer leads into FIndex and is good until the index is rebuilt, so it must not be kept
// across a call with another list. Null means that no file has the section.
const TIniDataBaseForReadOnly::TSectionIndex* TIniDataBaseForReadOnly::SectionOf(const QString& Name,
                                                                                 const QString& Section)
{
    Use(Name);
    const auto it = FIndex.constFind(Section.toLower());
    return it == FIndex.constEnd() ? nullptr : &*it;
}

// Gives the position of the first file with the key: one found in files 0 and 2 gives 0. Both a
// missing section and a missing key give -1.
int TIniDataBaseForReadOnly::FileOf(const QString& Name, const QString& Section, const QString& Ident)
{
    const TSectionIndex* section = SectionOf(Name, Section);
    if (!section)
        return -1;
    return section->FirstFile.value(Ident.toLower(), -1);
}

bool TIniDataBaseForReadOnly::Lock(const QString& Name)
{
    Use(Name);
    bool result = true;
    // The call stands before && so that each file is tried even after a failure. One refusal makes
    // the result false, but files already locked stay locked.
    for (const QString& file : FFileNames)
        result = FIniDataBase->Lock(file) && result;
    return result;
}

bool TIniDataBaseForReadOnly::Unlock(const QString& Name)
{
    Use(Name);
    bool result = true;
    // Same order of operands as in Lock: a failure on one file must not leave the following ones
    // locked.
    for (const QString& file : FFileNames)
        result = FIniDataBase->Unlock(file) && result;
    return result;
}

bool TIniDataBaseForReadOnly::SectionExists(const QString& Name, const QString& Section)
{
    return SectionOf(Name, Section) != nullptr;
}

bool TIniDataBaseForReadOnly::ValueExists(const QString& Name, const QString& Section, const QString& Ident)
{
    return FileOf(Name, Section, Ident) >= 0;
}

// From the open table of the first file holding the key, found without a search.
#define FZ_READ_FROM_FIRST(Method)                                                                                     \
    const int f = FileOf(Name, Section, Ident);                                                                        \
    return f < 0 ? Default : FFiles[f]->Method(Section, Ident, Default)

QString TIniDataBaseForReadOnly::ReadString(const QString& Name, const QString& Section, const QString& Ident,
                                            const QString& Default)
{
    FZ_READ_FROM_FIRST(ReadString);
}

// Asks the inner database by file name and not the open table, but picks the file by the same
// first-holder rule.
QChar TIniDataBaseForReadOnly::ReadChar(const QString& Name, const QString& Section, const QString& Ident,
                                        QChar Default)
{
    const int f = FileOf(Name, Section, Ident);
    return f < 0 ? Default : FIniDataBase->ReadChar(FFileNames[f], Section, Ident, Default);
}

int32_t TIniDataBaseForReadOnly::ReadInteger(const QString& Name, const QString& Section, const QString& Ident,
                                             int32_t Default)
{
    FZ_READ_FROM_FIRST(ReadInteger);
}

bool TIniDataBaseForReadOnly::ReadBool(const QString& Name, const QString& Section, const QString& Ident, bool Default)
{
    FZ_READ_FROM_FIRST(ReadBool);
}

platform::TDateTime TIniDataBaseForReadOnly::ReadDate(const QString& Name, const QString& Section, const QString& Ident,
                                                      platform::TDateTime Default)
{
    FZ_READ_FROM_FIRST(ReadDate);
}

platform::TDateTime TIniDataBaseForReadOnly::ReadDateTime(const QString& Name, const QString& Section,
                                                          const QString& Ident, platform::TDateTime Default)
{
    FZ_READ_FROM_FIRST(ReadDateTime);
}

double TIniDataBaseForReadOnly::ReadFloat(const QString& Name, const QString& Section, const QString& Ident,
                                          double Default)
{
    FZ_READ_FROM_FIRST(ReadFloat);
}

platform::Currency TIniDataBaseForReadOnly::ReadCurr(const QString& Name, const QString& Section, const QString& Ident,
                                                     platform::Currency Default)
{
    const int f = FileOf(Name, Section, Ident);
    return f < 0 ? Default : FIniDataBase->ReadCurr(FFileNames[f], Section, Ident, Default);
}

platform::TDateTime TIniDataBaseForReadOnly::ReadTime(const QString& Name, const QString& Section, const QString& Ident,
                                                      platform::TDateTime Default)
{
    FZ_READ_FROM_FIRST(ReadTime);
}

#undef FZ_READ_FROM_FIRST

// Does not use the index: the files are tried in order until one delivers bytes. An empty value in
// an early file therefore does not hide a later one, unlike in the other reads. The answer is 0
// when none has data.
int TIniDataBaseForReadOnly::ReadBinaryStream(const QString& Name, const QString& Section, const QString& Ident,
                                              QIODevice& Value)
{
    Use(Name);
    for (const QString& file : FFileNames) {
        const int read = FIniDataBase->ReadBinaryStream(file, Section, Ident, Value);
        if (read > 0)
            return read;
    }
    return 0;
}

// Joins the key names of the files that have the section, in list order. Strings is left as it was
// when no file has it.
void TIniDataBaseForReadOnly::ReadSection(const QString& Name, const QString& Section, platform::TStringList& Strings)
{
    const TSectionIndex* section = SectionOf(Name, Section);
    if (!section)
        return;
    for (int f : section->Files) {
        // A list of its own for each file, so that filling it cannot disturb the lines already
        // gathered.
        platform::TStringList lines;
        FFiles[f]->ReadSection(Section, lines);
        Strings.AddStrings(lines);
    }
}

// Equal keys are not merged here: each file contributes its own line, the earlier file's first,
// while ReadString answers from that first file alone.
void TIniDataBaseForReadOnly::ReadSectionValues(const QString& Name, const QString& Section,
                                                platform::TStringList& Strings)
{
    const TSectionIndex* section = SectionOf(Name, Section);
    if (!section)
        return;
    for (int f : section->Files) {
        platform::TStringList lines;
        FFiles[f]->ReadSectionValues(Section, lines);
        Strings.AddStrings(lines);
    }
}

void TIniDataBaseForReadOnly::ReadSections(const QString& Name, platform::TStringList& Strings)
{
    Use(Name);
    for (const QString& file : FFileNames) {
        platform::TStringList sections;
        FIniDataBase->ReadSections(file, sections);
        Strings.AddStrings(sections);
    }
}

bool TIniDataBaseForReadOnly::Refresh(bool Allways)
{
    const bool reloaded = FIniDataBase->Refresh(Allways);
    // The open tables and the index may no longer match the files after a reload. The split names
    // stay valid, so the next Use just reopens and reindexes them.
    if (reloaded)
        FIndexed = false;
    return reloaded;
}

void TIniDataBaseForReadOnly::SetFormatSettings(const platform::TFormatSettings& Value)
{
    FIniDataBase->SetFormatSettings(Value);
}

platform::TFormatSettings TIniDataBaseForReadOnly::GetFormatSettings()
{
    return FIniDataBase->GetFormatSettings();
}

void TIniDataBaseForReadOnly::SetAllUseRegistry(bool Value)
{
    FIniDataBase->SetAllUseRegistry(Value);
}

void TIniDataBaseForReadOnly::SetAllUseRegistryKeyName(const QString& Value)
{
    FIniDataBase->SetAllUseRegistryKeyName(Value);
}

bool TIniDataBaseForReadOnly::GetAllUseRegistry()
{
    return FIniDataBase->GetAllUseRegistry();
}

QString TIniDataBaseForReadOnly::GetAllUseRegistryKeyName()
{
    return FIniDataBase->GetAllUseRegistryKeyName();
}

void TIniDataBaseForReadOnly::AddUseRegistry(const QString& DBName, const QString& KeyName)
{
    FIniDataBase->AddUseRegistry(DBName, KeyName);
}

// Belongs before the first read: changing the folder does not drop the index, and the tables
// opened for the current list stay in use.
void TIniDataBaseForReadOnly::SetDir(const QString& Value)
{
    FIniDataBase->SetDir(Value);
}

void TIniDataBaseForReadOnly::SetDirTemp(const QString& Value)
{
    FIniDataBase->SetDirTemp(Value);
}

} // namespace store
