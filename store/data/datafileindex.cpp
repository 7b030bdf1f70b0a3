#include "store/data/datafileindex.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "core/lists/stringlistintf.h"
#include "platform/os/fileio.h"
#include "platform/runtime/stringlist.h"
#include "store/diagnostics.h"

#include <QDir>
#include <QFileInfo>

namespace store {

namespace {

const QString kParams = QStringLiteral("Params");
const QString kSymbols = QStringLiteral("Symbols");
const QString kNames = QStringLiteral("Names");
const QString kDataAreas = QStringLiteral("DataAreas");
const QString kCreationDates = QStringLiteral("CreationDates");
const QString kModificationDates = QStringLiteral("ModificationDates");
const QString kParents = QStringLiteral("Parents");
const QString kShortNames = QStringLiteral("ShortNames");
const QString kDocIndex = QStringLiteral("DocIndex");
const QString kDocsIndex = QStringLiteral("DocsIndex");
const QString kRecoveryExt = QStringLiteral(".TEMP");
const QString kDocList = QStringLiteral("DocList");
const QString kSaveStamp = QStringLiteral("SaveStamp");
const QString kSaveStamps = QStringLiteral("SaveStamps");

platform::IntfPtr<IStringList> Wrap(core::TStringList_*& List)
{
    List = core::New<core::TStringList_>();
    return platform::IntfPtr<IStringList>(List);
}

// The files of Folder whose names end in Suffix (letter case ignored).
QStringList FilesEndingIn(const QString& Folder, const QString& Suffix)
{
    QStringList names;
    if (Folder.isEmpty())
        return names;
    const QDir dir(Folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (info.fileName().endsWith(Suffix, Qt::CaseInsensitive))
            names.append(info.fileName());
    return names;
}

// The tables named by recovery copies of unsaved changes, kept in the user's private
// folder per data folder. Copies of other data folders only name candidates: the
// tables are read through this database, which applies its own copies only.
QStringList RecoveryCopyTables(IIniDataBase& Db)
{
    QStringList tables;
    const QString temp = Db.GetTempDir();
    if (temp.isEmpty())
        return tables;
    const QDir root(temp + QStringLiteral("FendoZUV.TEMP"));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        for (const QString& copy : FilesEndingIn(root.filePath(folder), QStringLiteral(".dta") + kRecoveryExt)) {
            const QString table = copy.left(copy.size() - kRecoveryExt.size());
            if (!tables.contains(table, Qt::CaseInsensitive))
                tables.append(table);
        }
    return tables;
}

} // namespace

TFormularzeZUV_DataFileIndex::TFormularzeZUV_DataFileIndex(const QString& AUserID, IIniDataBase* AIniDB,
                                                           const QString& ADataAreaID)
    : FIniDB(AIniDB), FUserID(AUserID), FDataAreaID(ADataAreaID), DIndexFileName(QStringLiteral("DIndex.dta"))
{
    if (!FIniDB)
        return;
    if (FIniDB->ReadInteger(DIndexFileName, kParams, QStringLiteral("Version"), 0) < 6)
        Repair();
    else
        RepairBehind();
    if (FIniDB->SectionExists(DIndexFileName, kDocsIndex))
        RepairDocIndex();
}

TFormularzeZUV_DataFileIndex::TFormularzeZUV_DataFileIndex(const QString& AUserID, IIniDataBase* AIniDB,
                                                           const QString& ADataAreaID, const QString& AIndexTable)
    : FIniDB(AIniDB), FUserID(AUserID), FDataAreaID(ADataAreaID), DIndexFileName(AIndexTable)
{ }

platform::IntfPtr<IStringList> TFormularzeZUV_DataFileIndex::GetAllFormSymbols()
{
    core::TStringList_* list = nullptr;
    auto result = Wrap(list);
    if (!FIniDB)
        return result;
    FIniDB->Refresh(false);
    platform::TStringList& lines = list->StringList();
    FIniDB->ReadSectionValues(DIndexFileName, kDocIndex, lines);
    for (int i = 0; i < lines.Count(); ++i)
        lines.Put(i, lines.ValueFromIndex(i));
    return result;
}

platform::IntfPtr<IStringList> TFormularzeZUV_DataFileIndex::GetAllFormShortTitles()
{
    core::TStringList_* list = nullptr;
    auto result = Wrap(list);
    if (!FIniDB)
        return result;
    FIniDB->Refresh(false);
    FIniDB->ReadSectionValues(DIndexFileName, kShortNames, list->StringList());
    return result;
}

platform::IntfPtr<IStringList> TFormularzeZUV_DataFileIndex::GetDocsNames(const QStringList& FormSymbols,
                                                                          platform::TDateTime DateFrom,
                                                                          platform::TDateTime DateTo, uint8_t DateKind,
                                                                          int16_t SkipChildren)
{
    core::TStringList_* list = nullptr;
    auto result = Wrap(list);
    DocsNames(FormSymbols, DateFrom, DateTo, DateKind, SkipChildren != 0, list->StringList());
    return result;
}

void TFormularzeZUV_DataFileIndex::KeepInDataArea(platform::TStringList& Lines)
{
    const QSet<QString> ids = DataAreaDocIDs();
    QStringList kept;
    for (int i = 0; i < Lines.Count(); ++i)
        if (ids.contains(Lines.Names(i)))
            kept.append(Lines.Strings(i));
    Lines.Clear();
    Lines.AddStrings(kept);
}

QSet<QString> TFormularzeZUV_DataFileIndex::DataAreaDocIDs()
{
    QSet<QString> ids;
    platform::TStringList lines;
    FIniDB->ReadSectionValues(DIndexFileName, kDataAreas, lines);
    platform::TStringList parts;
    parts.SetStrictDelimiter(true);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString value = lines.ValueFromIndex(i);
        if (!value.contains(FDataAreaID))
            continue;
        if (value == FDataAreaID) {
            ids.insert(lines.Names(i));
            continue;
        }
        parts.SetDelimitedText(value);
        if (parts.ToStringArray().contains(FDataAreaID))
            ids.insert(lines.Names(i));
    }
    return ids;
}

void TFormularzeZUV_DataFileIndex::DocsNames(const QStringList& FormSymbols, platform::TDateTime DateFrom,
                                             platform::TDateTime DateTo, uint8_t DateKind, bool SkipChildren,
                                             platform::TStringList& Result)
{
    Result.Clear();
    if (!FIniDB)
        return;
    FIniDB->Refresh(false);
    const bool allAreas = FDataAreaID == QStringLiteral("*");
    // Candidates are filtered into new lists: deleting from the middle of a long list
    // one line at a time would cost its length for every line.
    platform::TStringList candidates;
    if (!FormSymbols.isEmpty() || DateFrom != 0 || DateTo != 0) {
        if (FormSymbols.isEmpty()) {
            FIniDB->ReadSectionValues(DIndexFileName, kNames, candidates);
        } else {
            platform::TStringList symbols;
            symbols.SetSorted(true);
            symbols.AddStrings(FormSymbols);
            platform::TStringList lines;
            FIniDB->ReadSectionValues(DIndexFileName, kSymbols, lines);
            QStringList kept;
            int found = 0;
            for (int i = 0; i < lines.Count(); ++i)
                if (symbols.Find(lines.ValueFromIndex(i), found)) {
                    const QString id = lines.Names(i);
                    kept.append(id + u'=' + FIniDB->ReadString(DIndexFileName, kNames, id, QString()));
                }
            candidates.AddStrings(kept);
        }
        if (!allAreas)
            KeepInDataArea(candidates);
        if (DateFrom != 0 || DateTo != 0) {
            const QString* section = DateKind == 1 ? &kCreationDates : DateKind == 2 ? &kModificationDates : nullptr;
            QStringList kept;
            for (int i = 0; i < candidates.Count(); ++i) {
                const platform::TDateTime date =
                    section ? FIniDB->ReadDateTime(DIndexFileName, *section, candidates.Names(i), 0) : 0;
                if (date != 0 && (DateFrom == 0 || date >= DateFrom) && (DateTo == 0 || date <= DateTo))
                    kept.append(candidates.Strings(i));
            }
            candidates.Clear();
            candidates.AddStrings(kept);
        }
    } else {
        FIniDB->ReadSectionValues(DIndexFileName, kNames, candidates);
        if (!allAreas)
            KeepInDataArea(candidates);
    }
    QStringList result;
    result.reserve(candidates.Count());
    for (int i = 0; i < candidates.Count(); ++i)
        if (!SkipChildren || !FIniDB->ValueExists(DIndexFileName, kParents, candidates.Names(i)))
            result.append(candidates.Strings(i));
    Result.AddStrings(result);
}

QString TFormularzeZUV_DataFileIndex::GetFormSymbol(const QString& DocID)
{
    if (!FIniDB)
        return QString();
    FIniDB->Refresh(false);
    return FIniDB->ReadString(DIndexFileName, kSymbols, DocID, QString());
}

QString TFormularzeZUV_DataFileIndex::GetFormDataArea(const QString& DocID)
{
    if (!FIniDB)
        return QString();
    FIniDB->Refresh(false);
    return FIniDB->ReadString(DIndexFileName, kDataAreas, DocID, QString());
}

bool TFormularzeZUV_DataFileIndex::ParentsExists(const QString& DocID)
{
    return FIniDB && FIniDB->ReadBool(DIndexFileName, kParents, DocID, false);
}

void TFormularzeZUV_DataFileIndex::Repair()
{
    if (!FIniDB)
        return;
    FIniDB->EraseSection(DIndexFileName, kDocIndex);
    FIniDB->EraseSection(DIndexFileName, kDataAreas);
    for (const QString& table : FilesEndingIn(FIniDB->GetDir(), QStringLiteral(".dta")))
        RepairTable(table);
    // Tables whose changes only reached a recovery copy; opening one applies it.
    for (const QString& table : RecoveryCopyTables(*FIniDB))
        RepairTable(table);
    FIniDB->WriteInteger(DIndexFileName, kParams, QStringLiteral("Version"), 6);
    FIniDB->UpdateFiles(false);
}

void TFormularzeZUV_DataFileIndex::RepairTable(const QString& Table)
{
    IIniDataBase& db = *FIniDB;
    const QString docList = QStringLiteral("DocList");
    if (!db.SectionExists(Table, docList))
        return;
    platform::TStringList lines;
    db.ReadSectionValues(Table, docList, lines);
    QString symbol;
    QString title;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString n = lines.Names(i);
        const QString s = QStringLiteral("Doc_") + n;
        if (i == 0) {
            symbol = lines.ValueFromIndex(i);
            if (symbol.isEmpty())
                symbol = db.ReadString(Table, s, QStringLiteral("Symbol"), QString());
            if (symbol.isEmpty())
                symbol = db.ReadString(Table, QStringLiteral("params"), QStringLiteral("ID"), QString());
            db.WriteString(DIndexFileName, kDocIndex, Table, symbol);
            title = db.ReadString(Table, kParams, QStringLiteral("Title"), QString());
            db.WriteString(DIndexFileName, kShortNames, symbol, title);
        }
        db.WriteString(DIndexFileName, kSymbols, n, symbol);
        db.WriteString(DIndexFileName, kNames, n, db.ReadString(Table, s, QStringLiteral("Name"), title));
        db.WriteString(DIndexFileName, kDataAreas, n, db.ReadString(Table, s, QStringLiteral("DataArea"), QString()));
        if (!db.ReadString(Table, s, QStringLiteral("PID"), QString()).isEmpty())
            db.WriteBool(DIndexFileName, kParents, n, true);
        // One record's unreadable dates must not stop the rebuild of the others.
        platform::LogNeverThrow(lcStore(), "copying a record's dates into the index", [&] {
            db.WriteDateTime(DIndexFileName, kCreationDates, n,
                             db.ReadDateTime(Table, s, QStringLiteral("DateCreate"), 0));
            db.WriteDateTime(DIndexFileName, kModificationDates, n,
                             db.ReadDateTime(Table, s, QStringLiteral("DateModify"), 0));
        });
    }
}

void TFormularzeZUV_DataFileIndex::RepairBehind()
{
    const QString dir = FIniDB->GetDir();
    if (dir.isEmpty())
        return;
    const platform::TFileStamp index = platform::FileStamp(dir + DIndexFileName);
    if (!index.exists)
        return;
    bool repaired = false;
    for (const QString& table : FilesEndingIn(dir, QStringLiteral(".dta"))) {
        if (!table.startsWith(QStringLiteral("D_"), Qt::CaseInsensitive))
            continue;
        // A data file written before the index was, the index has followed; only a
        // later one (or one of the same moment) may be ahead of it.
        const platform::TFileStamp data = platform::FileStamp(dir + table);
        if (!data.exists || data.mtimeNs < index.mtimeNs)
            continue;
        const QString saved = FIniDB->ReadString(table, kParams, kSaveStamp, QString());
        if (!saved.isEmpty() && saved == FIniDB->ReadString(DIndexFileName, kSaveStamps, table, QString()))
            continue;
        RepairForm(table);
        repaired = true;
    }
    if (repaired)
        FIniDB->UpdateFiles(false);
}

void TFormularzeZUV_DataFileIndex::RepairForm(const QString& Table)
{
    IIniDataBase& db = *FIniDB;
    QString symbol = db.ReadString(DIndexFileName, kDocIndex, Table, QString());
    if (symbol.isEmpty()) {
        symbol = Table.mid(2);
        if (symbol.endsWith(QStringLiteral(".dta"), Qt::CaseInsensitive))
            symbol.chop(4);
    }
    // Entries of the form's documents that its data file no longer lists go.
    platform::TStringList listed;
    db.ReadSection(Table, kDocList, listed);
    QSet<QString> ids;
    for (int i = 0; i < listed.Count(); ++i)
        ids.insert(listed.Strings(i));
    platform::TStringList symbols;
    db.ReadSectionValues(DIndexFileName, kSymbols, symbols);
    for (int i = 0; i < symbols.Count(); ++i) {
        const QString id = symbols.Names(i);
        if (ids.contains(id) || !platform::AnsiSameText(symbols.ValueFromIndex(i), symbol))
            continue;
        for (const QString* section :
             {&kSymbols, &kNames, &kDataAreas, &kCreationDates, &kModificationDates, &kParents})
            db.DeleteKey(DIndexFileName, *section, id);
    }
    RepairTable(Table);
    const QString saved = db.ReadString(Table, kParams, kSaveStamp, QString());
    if (!saved.isEmpty())
        db.WriteString(DIndexFileName, kSaveStamps, Table, saved);
}

void TFormularzeZUV_DataFileIndex::RepairDocIndex()
{
    if (!FIniDB)
        return;
    platform::TStringList lines;
    FIniDB->ReadSectionValues(DIndexFileName, kDocsIndex, lines);
    for (int i = 0; i < lines.Count(); ++i)
        FIniDB->WriteString(DIndexFileName, kDocIndex, lines.Names(i), lines.ValueFromIndex(i));
    FIniDB->EraseSection(DIndexFileName, kDocsIndex);
}

// --- History list -------------------------------------------------------------------

TFormularzeZUV_HistoryList::TFormularzeZUV_HistoryList()
    : FList(std::make_unique<platform::TStringList>()), FSortList(std::make_unique<platform::TStringList>())
{
    FList->SetDuplicates(platform::TDuplicates::dupAccept);
    FSortList->SetDuplicates(platform::TDuplicates::dupAccept);
    FSortList->SetSorted(true);
}

TFormularzeZUV_HistoryList::~TFormularzeZUV_HistoryList() = default;

QString TFormularzeZUV_HistoryList::GetAsString()
{
    return FList->CommaText();
}

void TFormularzeZUV_HistoryList::SetAsString(const QString& Value)
{
    FList->SetCommaText(Value);
    FSortList->Clear();
    FSortList->AddStrings(*FList);
}

void TFormularzeZUV_HistoryList::Add(const QString& S)
{
    const int index = FList->IndexOf(S);
    if (index >= 0) {
        FList->Move(index, FList->Count() - 1);
    } else {
        FList->Add(S);
        FSortList->Add(S);
    }
    if (FMaxCount > 0 && FList->Count() > FMaxCount) {
        int found = 0;
        if (FSortList->Find(FList->Strings(0), found))
            FSortList->Delete(found);
        FList->Delete(0);
    }
}

void TFormularzeZUV_HistoryList::Remove(const QString& S)
{
    const int index = FList->IndexOf(S);
    if (index >= 0)
        FList->Delete(index);
    int found = 0;
    if (FSortList->Find(S, found))
        FSortList->Delete(found);
}

bool TFormularzeZUV_HistoryList::Exists(const QString& S)
{
    int found = 0;
    return FSortList->Find(S, found);
}

// --- Application profile ----------------------------------------------------------

TFormularzeZUV_AppProfile::TFormularzeZUV_AppProfile(const QString& AAppSymbol, IIniDataBase* AIniDB)
    : FIniDB(AIniDB), FAppSymbol(AAppSymbol)
{ }

QString TFormularzeZUV_AppProfile::UniqueID()
{
    if (!FUniqueID.isEmpty() || !FIniDB)
        return FUniqueID;
    const QString table = QStringLiteral("AppProfile.dta");
    const QString key = QStringLiteral("UniqueID");
    FUniqueID = FIniDB->ReadString(table, kParams, key, QString());
    if (FUniqueID.isEmpty()) {
        FUniqueID = core::NewUniqueID(true);
        FIniDB->WriteString(table, kParams, key, FUniqueID);
        FIniDB->UpdateFiles(false);
    }
    return FUniqueID;
}

// --- Parameter records ------------------------------------------------------------

TFormularzeZUV_CustomParams::TFormularzeZUV_CustomParams(const QString& AID, IIniDataBase* AIniDB,
                                                         TOnDestroy AOnDestroy)
    : FID(AID), FIniDB(AIniDB), FOnDestroy(std::move(AOnDestroy))
{ }

TFormularzeZUV_CustomParams::~TFormularzeZUV_CustomParams()
{
    if (FModified)
        core::LogFailure(lcStore(), QStringLiteral("Parameters %1 released without being saved").arg(FID));
    if (FOnDestroy)
        platform::LogNeverThrow(lcStore(), "the release notice of parameters", [this] { FOnDestroy(this); });
}

void TFormularzeZUV_CustomParams::flush()
{
    if (!FModified)
        return;
    Save();
    FModified = false;
}

} // namespace store
