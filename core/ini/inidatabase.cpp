/*
 * Keeps named tables of sections and values, each backed by an ini file or a registry key, and
 * opens a table the first time an operation names it. Reads and writes go through Table or IniFile
 * to that backend. Records are thin views that call back into the database, while nested documents
 * register with it and must be written back into their table before that table is saved.
 * UpdateFiles locks the changed files, writes them and, if that fails, puts the pending sections
 * into copies in a private temporary folder. The next opening of the same file loads its copy, and
 * a later successful save of the file deletes it.
 */
#include "core/ini/inidatabase.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "core/ini/fastinifile.h"
#include "core/ini/inisubdata.h"
#include "core/ui/messages.h"
#include "platform/os/fileio.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <exception>
#include <utility>

namespace core {

using platform::Currency;
using platform::IntfPtr;
using platform::TDateTime;
using platform::TStringList;

// ---------------------------------------------------------------------------
// The map from table names to registry keys

class TUseRegistryDefList
{
public:
    // Sets the key of a table; an empty KeyName removes the table's line.
    void Add(const QString& DBName, const QString& KeyName)
    {
        // The list holds "table=key" lines, so a table name is looked up as the part before "=".
        // Replacing the line in place keeps one line per table.
        const int i = FList.IndexOfName(DBName);
        if (KeyName.isEmpty()) {
            if (i >= 0)
                FList.Delete(i);
        } else if (i >= 0) {
            FList.Put(i, DBName + u'=' + KeyName);
        } else {
            FList.Add(DBName + u'=' + KeyName);
        }
    }
    // A table counts as a registry table only while it has a line here, which is why Add drops the
    // line for an empty key instead of storing "table=".
    bool IsRegistry(const QString& DBName) const { return FList.IndexOfName(DBName) >= 0; }
    QString KeyName(const QString& DBName) const
    {
        const int i = FList.IndexOfName(DBName);
        return i < 0 ? QString() : FList.ValueFromIndex(i);
    }

private:
    TStringList FList;
};

namespace {

const QString kCaption = QStringLiteral("UWAGA!");
// These two names are part of where copies are looked for on opening. If either changes, copies
// already on disk are no longer found.
const QString kRecoveryFolder = QStringLiteral("FendoZUV.TEMP");
const QString kRecoveryExt = QStringLiteral(".TEMP");

// The platform's exceptions carry their text as a QString. Other exceptions offer only bytes,
// which are read here as UTF-8.
QString ErrorText(const std::exception& e)
{
    if (const auto* pe = dynamic_cast<const platform::Exception*>(&e))
        return pe->Message();
    return QString::fromUtf8(e.what());
}

// The absolute path of Folder with every existing part resolved, so that one folder
// gives one text whether or not it exists yet and however it was spelled.
QString StableFolderPath(const QString& Folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    QString existing = absolute;
    QString rest;
    // Walks up until some parent exists, collecting the missing tail in rest. If /data links to
    // /mnt/d and /data/new/sub does not exist, rest grows from "sub" to "new/sub", existing
    // shrinks to "/data", and the result is "/mnt/d/new/sub".
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + rest);
        const qsizetype slash = existing.lastIndexOf(u'/');
        // Nothing is left to cut but the root, so the cleaned absolute path is the best stable
        // text there is. This also ends the loop.
        if (slash <= 0)
            return absolute;
        rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + u'/' + rest;
        existing.truncate(slash);
    }
}

// The subfolder of the recovery folder that serves the tables of one data folder:
// the folder's own name (for people) and a hash of its whole path (for uniqueness).
QString DataFolderKey(const QString& TableFile)
{
    // The key must come out the same when a copy is written and when it is looked for, even if the
    // folder is reached through a link or created in between. That is why the resolved path is
    // hashed and not the given one.
    const QString folder = StableFolderPath(QFileInfo(TableFile).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The readable part is cut to 40 characters to keep the path short. Cutting may make two names
    // equal, but the hash part still separates them.
    QString name = ReplaceInvalidFileNameChars(QFileInfo(folder).fileName()).left(40);
    // A leading dot would make a hidden folder.
    if (name.startsWith(u'.'))
        name[0] = u'_';
    // 16 hexadecimal digits are the first 64 bits of the hash. Changing this length changes every
    // key, so earlier copies would not be found.
    const QString key = QString::fromLatin1(hash.left(16));
    // The root folder has no name of its own, so its key is the hash alone.
    return name.isEmpty() ? key : name + u'-' + key;
}

// The names of the sections in a file-format listing (headers are the items with "["
// first and "]" last; value lines never start with "[").
QStringList SectionNames(const TStringList& Lines)
{
    QStringList names;
    for (int i = 0; i < Lines.Count(); ++i) {
        const QString& line = Lines.Strings(i);
        // The size test keeps a lone "[" from passing as a header. "[A]" has size 3 and gives "A".
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']')
            names.append(line.mid(1, line.size() - 2));
    }
    return names;
}

// Compares without regard to case and keeps the spelling that came first. Used for section names
// as well as for paths.
void AddUnique(QStringList& List, const QString& Item)
{
    for (const QString& s : List)
        if (platform::AnsiSameText(s, Item))
            return;
    List.append(Item);
}

// True means try again. Cancelling, or any result other than OK, counts as giving up, and
// UpdateFiles then turns to the recovery copies.
bool AskRetry(const QString& Message)
{
    const QString text = QStringLiteral("Wystąpił błąd zapisu: %1\n\nCzy powtórzyć próbę zapisu?").arg(Message);
    return AppMessageBox(text, kCaption, platform::MB_OKCANCEL | platform::MB_ICONERROR | platform::MB_TASKMODAL)
        == platform::IDOK;
}

} // namespace

// ---------------------------------------------------------------------------
// Records and nested documents over database tables

namespace inidb {

// A record over one section of a table: every operation is the database's.
class TIniRecord final : public platform::Implements<TTarn2LibInterfacedObject, IIniRecord>
{
public:
    // Only the names are stored, so making a record neither opens the table nor checks that the
    // section exists. Every call looks the table up again by name.
    TIniRecord(TINIDataBase* IniDataBase, const QString& Name, const QString& Section)
        : FIniDataBase(IniDataBase), FName(Name), FSection(Section)
    { }

    bool Exists() override { return FIniDataBase->SectionExists(FName, FSection); }
    QString ReadString(const QString& Ident, const QString& Default) override
    {
        return FIniDataBase->ReadString(FName, FSection, Ident, Default);
    }
    void WriteString(const QString& Ident, const QString& Value) override
    {
        FIniDataBase->WriteString(FName, FSection, Ident, Value);
    }
    int32_t ReadInteger(const QString& Ident, int32_t Default) override
    {
        return FIniDataBase->ReadInteger(FName, FSection, Ident, Default);
    }
    void WriteInteger(const QString& Ident, int32_t Value) override
    {
        FIniDataBase->WriteInteger(FName, FSection, Ident, Value);
    }
    bool ReadBool(const QString& Ident, bool Default) override
    {
        return FIniDataBase->ReadBool(FName, FSection, Ident, Default);
    }
    void WriteBool(const QString& Ident, bool Value) override
    {
        FIniDataBase->WriteBool(FName, FSection, Ident, Value);
    }
    int ReadBinaryStream(const QString& Ident, QIODevice& Value) override
    {
        return FIniDataBase->ReadBinaryStream(FName, FSection, Ident, Value);
    }
    TDateTime ReadDate(const QString& Ident, TDateTime Default) override
    {
        return FIniDataBase->ReadDate(FName, FSection, Ident, Default);
    }
    TDateTime ReadDateTime(const QString& Ident, TDateTime Default) override
    {
        return FIniDataBase->ReadDateTime(FName, FSection, Ident, Default);
    }
    double ReadFloat(const QString& Ident, double Default) override
    {
        return FIniDataBase->ReadFloat(FName, FSection, Ident, Default);
    }
    Currency ReadCurr(const QString& Ident, Currency Default) override
    {
        return FIniDataBase->ReadCurr(FName, FSection, Ident, Default);
    }
    TDateTime ReadTime(const QString& Ident, TDateTime Default) override
    {
        return FIniDataBase->ReadTime(FName, FSection, Ident, Default);
    }
    void WriteBinaryStream(const QString& Ident, QIODevice& Value) override
    {
        FIniDataBase->WriteBinaryStream(FName, FSection, Ident, Value);
    }
    void WriteDate(const QString& Ident, TDateTime Value) override
    {
        FIniDataBase->WriteDate(FName, FSection, Ident, Value);
    }
    void WriteDateTime(const QString& Ident, TDateTime Value) override
    {
        FIniDataBase->WriteDateTime(FName, FSection, Ident, Value);
    }
    void WriteFloat(const QString& Ident, double Value) override
    {
        FIniDataBase->WriteFloat(FName, FSection, Ident, Value);
    }
    // The interface passes a double here, although ReadCurr returns a Currency. The value is
    // converted before it reaches the database, whose WriteCurr takes a Currency.
    void WriteCurr(const QString& Ident, double Value) override
    {
        FIniDataBase->WriteCurr(FName, FSection, Ident, Currency::FromDouble(Value));
    }
    void WriteTime(const QString& Ident, TDateTime Value) override
    {
        FIniDataBase->WriteTime(FName, FSection, Ident, Value);
    }
    void ReadSection(TStringList& Strings) override { FIniDataBase->ReadSection(FName, FSection, Strings); }
    // Subsections are not supported by records over a table; callers get an exception rather than
    // an empty list.
    void ReadSubSections(TStringList&, bool) override
    {
        throw platform::Exception(QStringLiteral("Nie oprogramowane"));
    }
    void ReadSectionValues(TStringList& Strings) override { FIniDataBase->ReadSectionValues(FName, FSection, Strings); }
    void EraseSection() override { FIniDataBase->EraseSection(FName, FSection); }
    void DeleteKey(const QString& Ident) override { FIniDataBase->DeleteKey(FName, FSection, Ident); }
    bool ValueExists(const QString& Ident) override { return FIniDataBase->ValueExists(FName, FSection, Ident); }
    IntfPtr<IIniSubData> GetSubData(const QString& Ident) override
    {
        return FIniDataBase->GetSubData(FName, FSection, Ident);
    }

private:
    // Not owned, and nothing tells a record that the database has gone, so the database must
    // outlive its records. Nested documents differ: the database detaches them in its destructor.
    TINIDataBase* FIniDataBase;
    QString FName;
    QString FSection;
};

// A nested document over one value of a table, written back with the database's
// WriteString and listed by the database.
class TIniSubData final : public TCustomIniSubData
{
public:
    // Registers at once, before any content is loaded. From then on WriteSubDataBack reaches this
    // document, which is why a failed load has to call Abandon.
    TIniSubData(TINIDataBase* IniDataBase, const QString& Name, const QString& Section, const QString& Ident)
        : FIniDataBase(IniDataBase), FName(Name), FSection(Section), FIdent(Ident)
    {
        FIniDataBase->AddSubData(this);
    }
    // The release has to happen in this destructor: while it runs, virtual calls still reach the
    // PutText and Unregister below and the fields they use. In the base destructor they no longer
    // would.
    ~TIniSubData() override { ReleaseFromParent(); }

    // Leaves the database after a failed load, so that nothing is written back.
    void Abandon()
    {
        FIniDataBase->RemoveSubData(this);
        DetachFromParent();
    }

protected:
    // The text goes into the table like any other string value, so it takes part in the table's
    // next save only if it is written back before that save begins.
    void PutText(const QString& Text) override { FIniDataBase->WriteString(FName, FSection, FIdent, Text); }
    void Unregister() override { FIniDataBase->RemoveSubData(this); }

private:
    // Not owned. The database's destructor detaches documents that are still registered, since
    // callers may hold them longer than the database lives.
    TINIDataBase* FIniDataBase;
    QString FName;
    QString FSection;
    QString FIdent;
};

} // namespace inidb

// ---------------------------------------------------------------------------
// TDBRegistryIniFile

void TDBRegistryIniFile::WriteSectionValues(const QString& Section, const TStringList& Strings)
{
    // Merges into the section: keys already there but absent from Strings stay. The split is at
    // the first "=", so "a=b=c" stores "b=c" under "a".
    for (int i = 0; i < Strings.Count(); ++i) {
        const QString& line = Strings.Strings(i);
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=", or with "=" as its first character, has no usable name before the
        // sign. The whole line becomes the key, with an empty value.
        if (eq > 0)
            WriteString(Section, line.left(eq), line.mid(eq + 1));
        else
            WriteString(Section, line, QString());
    }
}

// Renames by copying the values and then erasing the old section, so an exception while copying
// leaves the old section in place. An empty NewName skips the copy and simply deletes the section.
// If NewName already exists, the values are merged into it.
void TDBRegistryIniFile::RenameSection(const QString& OldName, const QString& NewName)
{
    TStringList lines;
    ReadSectionValues(OldName, lines);
    if (!NewName.isEmpty())
        WriteSectionValues(NewName, lines);
    EraseSection(OldName);
}

// ---------------------------------------------------------------------------
// Creation and destruction

TINIDataBase::TINIDataBase(const QString& ADir) : FFormatSettings(DefaultIniFormatSettings()), FDir(ADir)
{ }

// Saves what is pending as a last resort, nested documents first because their text lands in the
// tables saved below. Failures are logged, since an exception must not leave a destructor, and one
// failure does not stop the rest. No lock is taken here and no recovery copy is made, so callers
// who need those must call UpdateFiles beforehand.
TINIDataBase::~TINIDataBase()
{
    // Works on a copy because a document that unregisters removes itself from FSubDataList, which
    // would invalidate an iteration over the list itself.
    const std::vector<TIniSubDataLink*> subData = FSubDataList;
    for (TIniSubDataLink* link : subData) {
        try {
            link->WriteBackToParent();
        } catch (const std::exception& e) {
            LogFailure(
                lcCore(),
                QStringLiteral("Błąd zapisu danych zagnieżdżonych bazy \"%1\": %2").arg(FDataBaseName, ErrorText(e)));
        } catch (...) {
            LogFailure(lcCore(), QStringLiteral("Błąd zapisu danych zagnieżdżonych bazy \"%1\"").arg(FDataBaseName));
        }
        // Done even when the write-back failed: the document may live on in a caller's hands and
        // must not reach back into a destroyed database.
        link->DetachFromParent();
    }
    FSubDataList.clear();
    for (const auto& table : FTabeleBazy) {
        // Registry tables have no File and need no saving step here.
        if (!table->File)
            continue;
        try {
            SaveTable(*table);
        } catch (const std::exception& e) {
            LogFailure(lcCore(),
                       QStringLiteral("Błąd zapisu pliku \"%1\": %2").arg(table->File->FileName(), ErrorText(e)));
        } catch (...) {
            LogFailure(lcCore(), QStringLiteral("Błąd zapisu pliku \"%1\"").arg(table->File->CurrentFileName()));
        }
    }
    FTabeleBazy.clear();
}

// Saves the tables one by one without locking them together. A failing table does not keep the
// others from being saved; the first exception is kept and thrown again at the end. An exception
// from the nested documents, however, leaves before any table is saved.
void TINIDataBase::Flush()
{
    WriteSubDataBack();
    std::exception_ptr first;
    for (const auto& table : FTabeleBazy) {
        if (!table->File)
            continue;
        try {
            SaveTable(*table);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void TINIDataBase::SaveTable(TTable& Table)
{
    // Asked before Flush, because afterwards the flag may no longer tell whether there was
    // anything to write. The copies may go only when the file itself took the data, so an
    // unmodified table or one in memory mode keeps them. An exception from Flush also skips the
    // deletion.
    const bool writes = Table.File->GetModified() && !Table.File->MemoryMode();
    Table.File->Flush();
    if (writes)
        DeleteKnownCopies(Table);
}

// ---------------------------------------------------------------------------
// Tables

namespace {

// The file of a table in Dir. Tables are named without regard to case, as on the
// system the data comes from, but this file system tells D_PIT-37.dta from
// D_PiT-37.dta: a table whose file exists under another case is that file, so that
// documents stored under one spelling of a symbol are found under every other.
QString TableFilePath(const QString& Dir, const QString& Name)
{
    // The exact spelling wins, and the folder is listed only when it is missing. With D_PIT-37.dta
    // on disk, a request for D_PiT-37.dta returns the path of the existing file.
    const QString exact = Dir + Name;
    if (Name.isEmpty() || QFileInfo::exists(exact))
        return exact;
    // An empty Dir means the current folder. The listing needs "." for that, but the returned path
    // stays without a prefix, like the exact one.
    const QString folder = Dir.isEmpty() ? QStringLiteral(".") : Dir;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (platform::AnsiSameText(entry, Name))
            return Dir + entry;
    // No spelling exists yet, so the name is used as asked.
    return exact;
}

} // namespace

// Finds an open table or opens it, so even a read or an existence test may open one. The vector
// holds pointers to the tables, so a returned reference stays valid when later openings make the
// vector grow.
TINIDataBase::TTable& TINIDataBase::Table(const QString& Name)
{
    for (const auto& table : FTabeleBazy)
        if (platform::AnsiSameText(table->Name, Name))
            return *table;

    auto table = std::make_unique<TTable>();
    table->Name = Name;
    // Decided once, at opening. The setting for all tables goes before the list, and later changes
    // to either do not move a table that is already open.
    if (FAllUseRegistry || (FUseRegistryDef && FUseRegistryDef->IsRegistry(Name))) {
        auto registry = std::make_unique<TDBRegistryIniFile>(FAllUseRegistry ? FAllUseRegistryKeyName
                                                                             : FUseRegistryDef->KeyName(Name));
        registry->SetFormatSettings(FFormatSettings);
        // Ini owns the object, while Registry and File are typed views of it. Exactly one of the
        // two is set on an open table, and the rest of the class tells the kinds apart by testing
        // File.
        table->Registry = registry.get();
        table->Ini = std::move(registry);
        FTabeleBazy.push_back(std::move(table));
        return *FTabeleBazy.back();
    }
    auto file = std::make_unique<TFastMemIniFile>(TableFilePath(FDir, Name), false, platform::TTextEncoding::UTF8);
    file->SetMemoryMode(FMemoryMode);
    file->SetFormatSettings(FFormatSettings);
    table->File = file.get();
    table->Ini = std::move(file);
    FTabeleBazy.push_back(std::move(table));
    TTable& opened = *FTabeleBazy.back();
    // Done before the caller sees the table, so its very first read already includes data rescued
    // by an earlier failed save.
    ApplyRecoveryCopy(opened);
    return opened;
}

platform::TCustomIniFile* TINIDataBase::IniFile(const QString& IniFileName)
{
    return Table(IniFileName).Ini.get();
}

// Registry tables keep no generation, so 0 comes back for them whatever has changed; callers
// cannot detect changes from it there.
uint64_t TINIDataBase::SectionGeneration(const QString& Name, const QString& Section)
{
    const TTable& table = Table(Name);
    return table.File ? table.File->SectionGeneration(Section) : 0;
}

// With a temporary folder "/tmp/" and a data folder named "base", this gives
// "/tmp/FendoZUV.TEMP/base-" followed by 16 hash digits and "/". Tables of the same name in
// different data folders thus get separate copies. It only builds the path and creates nothing.
QString TINIDataBase::RecoveryFolder(const QString& TableFile)
{
    return GetTempDir() + kRecoveryFolder + u'/' + DataFolderKey(TableFile) + u'/';
}

// Tells where the copy would be, without opening the table or checking that a copy exists. The
// path must be built the same way as in ApplyRecoveryCopy and WriteRecoveryCopy.
QString TINIDataBase::RecoveryCopyFileName(const QString& Name)
{
    QString file = platform::NativePath(TableFilePath(FDir, Name));
    for (const auto& table : FTabeleBazy)
        if (table->File && platform::AnsiSameText(table->Name, Name))
            file = platform::NativePath(table->File->FileName()); // an open table keeps its file
    return RecoveryFolder(file) + QFileInfo(file).fileName() + kRecoveryExt;
}

void TINIDataBase::ApplyRecoveryCopy(TTable& Table)
{
    const QString file = platform::NativePath(Table.File->FileName());
    const QString folder = RecoveryFolder(file);
    const QString copy = folder + QFileInfo(file).fileName() + kRecoveryExt;
    // Only a copy that this user's private folders hold; anything else may have been
    // put there by someone else.
    if (!platform::IsPrivateFolder(GetTempDir() + kRecoveryFolder) || !platform::IsPrivateFolder(folder)
        || !platform::IsOwnRegularFile(copy))
        return;
    // The copy's values are laid over what the file holds. Remembering the copy lets the next
    // successful save delete it; otherwise it would be applied again at each opening.
    Table.File->LoadValuesNew(copy);
    AddUnique(Table.KnownCopies, copy);
    FTemporaryMode = true;
}

// Call only after the table's own file has been written: until then these copies may be the only
// place on disk with the data. The list of copied sections goes too, because the file now holds
// them.
void TINIDataBase::DeleteKnownCopies(TTable& Table)
{
    for (const QString& copy : Table.KnownCopies)
        platform::RemoveFile(copy);
    Table.KnownCopies.clear();
    Table.CopiedSections.clear();
}

// The tables a save has to write: those with a file, outside memory mode and modified. The
// pointers are borrowed from FTabeleBazy and are not owned.
std::vector<TINIDataBase::TTable*> TINIDataBase::ChangedFileTables() const
{
    std::vector<TTable*> changed;
    for (const auto& table : FTabeleBazy)
        if (table->File && !table->File->MemoryMode() && table->File->GetModified())
            changed.push_back(table.get());
    return changed;
}

// ---------------------------------------------------------------------------
// Nested documents

IntfPtr<IIniRecord> TINIDataBase::GetRecord(const QString& Name, const QString& Section)
{
    return NewIntf<IIniRecord, inidb::TIniRecord>(this, Name, Section);
}

IntfPtr<IIniSubData> TINIDataBase::GetSubData(const QString& Name, const QString& Section, const QString& Ident)
{
    auto* subData = New<inidb::TIniSubData>(this, Name, Section, Ident);
    // The result takes hold of the document before anything can throw, so it is released on each
    // way out.
    IntfPtr<IIniSubData> result(subData);
    try {
        // A missing value gives an empty document rather than an error. An existing one is split
        // into lines and loaded as a nested ini text.
        if (ValueExists(Name, Section, Ident)) {
            TStringList lines;
            lines.SetText(ReadString(Name, Section, Ident, QString()));
            subData->LoadFromParent(lines);
        }
    } catch (...) {
        // A half-loaded document must never be written over the value.
        subData->Abandon();
        throw;
    }
    return result;
}

// Keeps a plain pointer without owning it; the document has to remove itself before it dies.
void TINIDataBase::AddSubData(TIniSubDataLink* SubData)
{
    FSubDataList.push_back(SubData);
}

void TINIDataBase::RemoveSubData(TIniSubDataLink* SubData)
{
    // Does nothing when the document is no longer listed, so a second removal does no harm.
    std::erase(FSubDataList, SubData);
}

void TINIDataBase::WriteSubDataBack()
{
    // Iterates over a copy, since the registered list may change while documents write back. The
    // first exception stops the loop and goes to the caller.
    const std::vector<TIniSubDataLink*> subData = FSubDataList;
    for (TIniSubDataLink* link : subData)
        link->WriteBackToParent();
}

// ---------------------------------------------------------------------------
// Saving

bool TINIDataBase::UpdateFiles(bool silent)
{
    // Comes before the memory mode test, so the tables in memory are up to date even when nothing
    // goes to disk. It is also outside the retry loop: an exception here reaches the caller
    // directly.
    WriteSubDataBack();
    if (FMemoryMode)
        return true;
    // Each round is a whole new attempt, with a fresh list of changed tables and a fresh deadline.
    // It ends with true after a save, or with false once the copies have been tried.
    for (;;) {
        // Every lock this attempt took is released once, whatever happens.
        struct TLocks
        {
            std::vector<TFastMemIniFile*> files;
            ~TLocks()
            {
                for (TFastMemIniFile* file : files)
                    file->Unlock();
            }
        };
        // Kept outside the inner block so that the message outlives the locks. They are released
        // before the user is asked, and other programs are not held up while the question is on
        // screen.
        QString error;
        {
            TLocks locks;
            try {
                const std::vector<TTable*> changed = ChangedFileTables();
                // One wait for all the tables: the time-out bounds the whole save.
                const TFastMemIniFile::TDeadline deadline = TFastMemIniFile::LockDeadline();
                // Locks the whole set before the first write. If the third of three files cannot
                // be locked, none has been written and the two locks already taken are released.
                for (TTable* table : changed) {
                    // The file's own words name what failed and where (a folder that
                    // cannot be made, a lock held too long).
                    if (!table->File->Lock(deadline))
                        throw platform::Exception(
                            table->File->ErrTx().isEmpty()
                                ? QStringLiteral("nie można zablokować pliku \"%1\"").arg(table->File->CurrentFileName())
                                : table->File->ErrTx());
                    // Recorded only after success, so the cleanup does not unlock a file this
                    // attempt failed to lock.
                    locks.files.push_back(table->File);
                }
                for (TTable* table : changed) {
                    table->File->UpdateFile();
                    // Deleted table by table, right after each write. When a later table fails,
                    // its copies are still there.
                    DeleteKnownCopies(*table);
                }
                // An exception of another type is not caught here: it passes to the caller, and
                // the locks are still released on the way.
                return true;
            } catch (const platform::Exception& e) {
                error = e.Message();
            }
        }
        // Silent mode skips only the question and goes straight to the copies.
        if (!silent && AskRetry(error))
            continue;
        WriteRecoveryCopies();
        // False even when the copies succeeded, because the real files were not all written.
        // GetLastErrors then tells where the data went.
        return false;
    }
}

void TINIDataBase::WriteRecoveryCopies()
{
    FTemporaryMode = true;
    QStringList files;
    QStringList folders;
    for (TTable* table : ChangedFileTables()) {
        QString folder;
        try {
            // False means that the folder or the copy could not be made. The table is then left
            // out of the message and stays modified.
            if (!WriteRecoveryCopy(*table, folder))
                continue;
        } catch (const platform::Exception& e) {
            // One table's failure does not keep the others from their copies.
            LogFailure(lcCore(),
                       QStringLiteral("Błąd zapisu kopii pliku \"%1\": %2").arg(table->File->FileName(), e.Message()));
            continue;
        }
        files.append(QFileInfo(platform::NativePath(table->File->FileName())).fileName());
        AddUnique(folders, folder);
    }
    // Without a single copy there is nothing to announce, and FLastErrors keeps its earlier text.
    if (files.isEmpty())
        return;
    const QString folderText = folders.join(QStringLiteral(", "));
    AppMessageBox(
        QStringLiteral("Pliki: %1 zostały zapisane do katalogu tymczasowego: %2").arg(files.join(u','), folderText),
        kCaption, platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_TASKMODAL);
    FLastErrors = QStringLiteral("Dane zostały zapisane do katalogu tymczasowego: %1").arg(folderText);
}

// Puts the pending sections of one table into its copy and then marks them as saved. Any return of
// false comes before that marking, so the changes still count as unsaved. Folder is set once the
// path is known, even if a later step fails.
bool TINIDataBase::WriteRecoveryCopy(TTable& Table, QString& Folder)
{
    const QString file = platform::NativePath(Table.File->FileName());
    const QString tempDir = GetTempDir();
    if (!QDir(tempDir).exists() && !QDir().mkpath(tempDir))
        return false;
    Folder = RecoveryFolder(file);
    // The outer folder comes first because the other lies inside it. Both must be private, as
    // ApplyRecoveryCopy ignores a copy in a folder that is not.
    if (!platform::MakePrivateFolder(tempDir + kRecoveryFolder) || !platform::MakePrivateFolder(Folder))
        return false;
    const QString copy = Folder + QFileInfo(file).fileName() + kRecoveryExt;

    // The copy replaces an earlier one, so the sections sent to that one (now only in
    // memory) go into it again.
    TStringList pending;
    // Example: the first copy took sections A and B, and since then B and C have changed. Pending
    // holds B and C, so A is written again from memory below, and the new copy holds A, B and C.
    // Without this, replacing the copy would lose A.
    Table.File->GetStringsNew(pending);
    QStringList sections = SectionNames(pending);
    TStringList lines;
    for (const QString& section : std::as_const(Table.CopiedSections)) {
        bool isPending = false;
        for (const QString& s : std::as_const(sections))
            isPending = isPending || platform::AnsiSameText(s, section);
        if (isPending)
            continue;
        // Reading the values and writing the same ones back changes no data; it makes the section
        // pending so that UpdateFileNew includes it.
        Table.File->ReadSectionValues(section, lines);
        // The section has no values left in memory, so there is nothing to put back.
        if (lines.Count() == 0)
            continue;
        Table.File->WriteSectionValues(section, lines);
        sections.append(section);
    }

    if (!Table.File->UpdateFileNew(copy))
        return false;
    // From here the table counts as unmodified, and ChangedFileTables skips it until the next
    // change. The lists below remember that these sections are in the copy and not yet in the
    // file.
    Table.File->UpdateSections();
    Table.File->ModifiedClear();
    for (const QString& section : std::as_const(sections))
        AddUnique(Table.CopiedSections, section);
    AddUnique(Table.KnownCopies, copy);
    return true;
}

bool TINIDataBase::Refresh(bool Allways)
{
    const TDateTime now = platform::Now();
    // Limits how often the files are checked. Times are in days, so the difference is multiplied
    // by 86,400,000 to get milliseconds: half a second gives 500 and is skipped, 1000 is still
    // skipped, and 1001 goes on.
    if (!Allways) {
        // A clock put back counts as time passed.
        const double elapsedMs = std::round((now - FRefreshTime) * 86400000.0);
        if (elapsedMs >= 0 && elapsedMs <= 1000)
            return false;
    }
    // Set on forced calls too, so an ordinary call within the next second does nothing.
    FRefreshTime = now;
    bool changed = false;
    // Does not stop at the first changed table: each one with a file has to be refreshed, and the
    // result tells whether at least one of them changed.
    for (const auto& table : FTabeleBazy)
        if (table->File && table->File->Refresh())
            changed = true;
    return changed;
}

// ---------------------------------------------------------------------------
// Settings

void TINIDataBase::SetFormatSettings(const platform::TFormatSettings& Value)
{
    // Kept for tables opened later; the loop passes it to those already open, so both kinds format
    // values alike.
    FFormatSettings = Value;
    for (const auto& table : FTabeleBazy) {
        if (table->File)
            table->File->SetFormatSettings(Value);
        else
            table->Registry->SetFormatSettings(Value);
    }
}

// The list is created on first use, and Table treats its absence as no registry tables. Call this
// before the table is first used, since an open table keeps its backend.
void TINIDataBase::AddUseRegistry(const QString& DBName, const QString& KeyName)
{
    if (!FUseRegistryDef)
        FUseRegistryDef = std::make_unique<TUseRegistryDefList>();
    FUseRegistryDef->Add(DBName, KeyName);
}

void TINIDataBase::SetDir(const QString& Value)
{
    // The delimiter is needed because file names are simply appended to FDir. Tables already open
    // keep the file they were opened with.
    FDir = AddPathDelimiter(Value);
}

void TINIDataBase::SetDirTemp(const QString& Value)
{
    FDirTemp = AddPathDelimiter(Value);
}

QString TINIDataBase::GetTempDir()
{
    // An unset temporary folder falls back to the general one. It is asked anew each time, so a
    // later SetDirTemp changes where copies are looked for and written.
    return FDirTemp.isEmpty() ? GetTempFolder() : FDirTemp;
}

QString TINIDataBase::GetLastErrors()
{
    // Reading clears the text, so a message is handed out once and a second call returns an empty
    // string.
    return std::exchange(FLastErrors, QString());
}

// ---------------------------------------------------------------------------
// Table operations

bool TINIDataBase::Lock(const QString& Name)
{
    TTable& table = Table(Name);
    // Registry tables have no lock and report success. For a file, false means the lock was not
    // obtained.
    return table.File ? table.File->Lock() : true;
}

bool TINIDataBase::Unlock(const QString& Name)
{
    TTable& table = Table(Name);
    if (table.File)
        table.File->Unlock();
    return true;
}

bool TINIDataBase::SectionExists(const QString& Name, const QString& Section)
{
    return IniFile(Name)->SectionExists(Section);
}

bool TINIDataBase::ValueExists(const QString& Name, const QString& Section, const QString& Ident)
{
    return IniFile(Name)->ValueExists(Section, Ident);
}

QString TINIDataBase::ReadString(const QString& Name, const QString& Section, const QString& Ident,
                                 const QString& Default)
{
    return IniFile(Name)->ReadString(Section, Ident, Default);
}

QChar TINIDataBase::ReadChar(const QString& Name, const QString& Section, const QString& Ident, QChar Default)
{
    // WriteChar stores A as three characters, the letter between quotes, so the middle one is
    // taken. A text of any other length, such as the one-character default, gives its first
    // character.
    const QString text = ReadString(Name, Section, Ident, QString(Default));
    if (text.isEmpty())
        return QChar(0);
    return text.size() == 3 ? text[1] : text[0];
}

void TINIDataBase::WriteChar(const QString& Name, const QString& Section, const QString& Ident, QChar Value)
{
    // The null character is stored as an empty string, which ReadChar turns back into a null
    // character.
    WriteString(Name, Section, Ident, Value.isNull() ? QString() : u'"' + QString(Value) + u'"');
}

void TINIDataBase::WriteString(const QString& Name, const QString& Section, const QString& Ident, const QString& Value)
{
    IniFile(Name)->WriteString(Section, Ident, Value);
}

int32_t TINIDataBase::ReadInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Default)
{
    return IniFile(Name)->ReadInteger(Section, Ident, Default);
}

void TINIDataBase::WriteInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Value)
{
    IniFile(Name)->WriteInteger(Section, Ident, Value);
}

bool TINIDataBase::ReadBool(const QString& Name, const QString& Section, const QString& Ident, bool Default)
{
    return IniFile(Name)->ReadBool(Section, Ident, Default);
}

void TINIDataBase::WriteBool(const QString& Name, const QString& Section, const QString& Ident, bool Value)
{
    IniFile(Name)->WriteBool(Section, Ident, Value);
}

int TINIDataBase::ReadBinaryStream(const QString& Name, const QString& Section, const QString& Ident, QIODevice& Value)
{
    return IniFile(Name)->ReadBinaryStream(Section, Ident, Value);
}

void TINIDataBase::WriteBinaryStream(const QString& Name, const QString& Section, const QString& Ident,
                                     QIODevice& Value)
{
    IniFile(Name)->WriteBinaryStream(Section, Ident, Value);
}

TDateTime TINIDataBase::ReadDate(const QString& Name, const QString& Section, const QString& Ident, TDateTime Default)
{
    return IniFile(Name)->ReadDate(Section, Ident, Default);
}

void TINIDataBase::WriteDate(const QString& Name, const QString& Section, const QString& Ident, TDateTime Value)
{
    IniFile(Name)->WriteDate(Section, Ident, Value);
}

TDateTime TINIDataBase::ReadDateTime(const QString& Name, const QString& Section, const QString& Ident,
                                     TDateTime Default)
{
    return IniFile(Name)->ReadDateTime(Section, Ident, Default);
}

void TINIDataBase::WriteDateTime(const QString& Name, const QString& Section, const QString& Ident, TDateTime Value)
{
    IniFile(Name)->WriteDateTime(Section, Ident, Value);
}

double TINIDataBase::ReadFloat(const QString& Name, const QString& Section, const QString& Ident, double Default)
{
    return IniFile(Name)->ReadFloat(Section, Ident, Default);
}

void TINIDataBase::WriteFloat(const QString& Name, const QString& Section, const QString& Ident, double Value)
{
    IniFile(Name)->WriteFloat(Section, Ident, Value);
}

Currency TINIDataBase::ReadCurr(const QString& Name, const QString& Section, const QString& Ident, Currency Default)
{
    TTable& table = Table(Name);
    // The file engine reads currency itself. The registry has only floating-point values, so there
    // the number passes through a double and is checked against the currency range.
    if (table.File)
        return table.File->ReadCurr(Section, Ident, Default);
    Currency result; // outside the currency range: the default, as the file engine does
    return Currency::TryFromExtended(table.Ini->ReadFloat(Section, Ident, Default.ToDouble()), result) ? result
                                                                                                       : Default;
}

void TINIDataBase::WriteCurr(const QString& Name, const QString& Section, const QString& Ident, Currency Value)
{
    TTable& table = Table(Name);
    // The counterpart of ReadCurr: registry tables store the amount as a floating-point number.
    if (table.File)
        table.File->WriteCurr(Section, Ident, Value);
    else
        table.Ini->WriteFloat(Section, Ident, Value.ToDouble());
}

TDateTime TINIDataBase::ReadTime(const QString& Name, const QString& Section, const QString& Ident, TDateTime Default)
{
    return IniFile(Name)->ReadTime(Section, Ident, Default);
}

void TINIDataBase::WriteTime(const QString& Name, const QString& Section, const QString& Ident, TDateTime Value)
{
    IniFile(Name)->WriteTime(Section, Ident, Value);
}

void TINIDataBase::ReadSection(const QString& Name, const QString& Section, TStringList& Strings)
{
    IniFile(Name)->ReadSection(Section, Strings);
}

void TINIDataBase::ReadSections(const QString& Name, TStringList& Strings)
{
    IniFile(Name)->ReadSections(Strings);
}

void TINIDataBase::ReadSectionValues(const QString& Name, const QString& Section, TStringList& Strings)
{
    IniFile(Name)->ReadSectionValues(Section, Strings);
}

void TINIDataBase::WriteSectionValues(const QString& Name, const QString& Section, const TStringList& Strings)
{
    TTable& table = Table(Name);
    // Goes through the typed pointers, so each backend uses its own way of writing a section; the
    // registry one merges line by line.
    if (table.File)
        table.File->WriteSectionValues(Section, Strings);
    else
        table.Registry->WriteSectionValues(Section, Strings);
}

void TINIDataBase::DeleteKey(const QString& Name, const QString& Section, const QString& Ident)
{
    IniFile(Name)->DeleteKey(Section, Ident);
}

void TINIDataBase::EraseSection(const QString& Name, const QString& Section)
{
    IniFile(Name)->EraseSection(Section);
}

void TINIDataBase::RenameSection(const QString& Name, const QString& OldSection, const QString& NewSection)
{
    TTable& table = Table(Name);
    // Each backend renames in its own way; for the registry it is a copy followed by an erase.
    if (table.File)
        table.File->RenameSection(OldSection, NewSection);
    else
        table.Registry->RenameSection(OldSection, NewSection);
}

} // namespace core
