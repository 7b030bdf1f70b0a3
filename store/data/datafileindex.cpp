/*
 * Keeps a document index, a table that copies from the forms' data files what is needed to list
 * documents without opening them. Opening the standard index first brings it in step: a low
 * version number rebuilds it from the data files, otherwise the data files newer than the index
 * are compared with it and repaired. Queries then read its sections, with names, data areas and
 * dates held in memory while the database reports those sections unchanged. Both kinds of repair
 * go through one routine that turns a table's [DocList] into index lines. A most-recent list, the
 * application's ID and a base for parameter records follow.
 */
#include "store/data/datafileindex.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "core/ini/ininames.h"
#include "core/lists/stringlistintf.h"
#include "platform/os/fileio.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"
#include "store/db/unreadablefile.h"
#include "store/diagnostics.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <map>
#include <memory>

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

// The raw pointer put into List is borrowed: the returned interface pointer holds the object, so
// List may be used just as long as that result lives.
platform::IntfPtr<IStringList> Wrap(core::TStringList_*& List)
{
    List = core::New<core::TStringList_>();
    return platform::IntfPtr<IStringList>(List);
}

// The files of Folder whose names end in Suffix (letter case ignored).
QStringList FilesEndingIn(const QString& Folder, const QString& Suffix)
{
    QStringList names;
    // An empty path would make QDir list the current directory, whose files have nothing to do
    // with the database.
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
    // The folder name is appended without a separator, so the directory from GetTempDir has to end
    // in one.
    const QDir root(temp + QStringLiteral("FendoZUV.TEMP"));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        for (const QString& copy : FilesEndingIn(root.filePath(folder), QStringLiteral(".dta") + kRecoveryExt)) {
            // "D_A.dta.TEMP" gives "D_A.dta". Several folders may hold a copy of the same table;
            // it is listed once, whatever the letter case.
            const QString table = copy.left(copy.size() - kRecoveryExt.size());
            if (!tables.contains(table, Qt::CaseInsensitive))
                tables.append(table);
        }
    return tables;
}

// From this many records a table's rebuild shows its progress (every this many).
constexpr int kProgressStep = 1000;

// The index sections a rebuild writes, gathered whole and written once each: written
// key by key, every new key of 100,000 went into the section's sorted name index on
// its own.
class TIndexLines
{
public:
    TIndexLines(IIniDataBase& Db, const QString& Table) : FDb(Db), FTable(Table) { }

    void Put(const QString& Section, const QString& Key, const QString& Value)
    {
        auto& lines = FSections[Section];
        if (!lines) {
            // The first line for a section brings in what the index already stores there. Write
            // hands the section back whole, so without this the entries of the other tables would
            // be lost.
            lines = std::make_unique<platform::TStringList>();
            FDb.ReadSectionValues(FTable, Section, *lines);
        }
        // A later line of the same key replaces the earlier one where it stands.
        lines->Add(Key + u'=' + Value);
    }
    // The gathered lines do not reach the index before this call, and an object destroyed without
    // it drops them. Emptying the map makes a later Put start again from the stored section.
    void Write()
    {
        for (const auto& [section, lines] : FSections)
            FDb.WriteSectionValues(FTable, section, *lines);
        FSections.clear();
    }

private:
    IIniDataBase& FDb;
    QString FTable;
    std::map<QString, std::unique_ptr<platform::TStringList>> FSections;
};

} // namespace

// Without a database the object can still be queried and answers with empty results. [DocsIndex]
// is merged last because Repair erases [DocIndex] and would wipe lines merged before it.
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

// Takes the named index table as it stands: neither the version check nor the comparison with
// newer data files runs here.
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
    // The lines arrive as table=symbol; "D_A.dta=A" is cut down to "A" in its place.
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

namespace {

// The part of an index line before its "=" (the whole line without one).
QStringView IndexLineName(const QString& Line)
{
    // The first "=" splits the line, so "12=A=B" has the name "12" and the value "A=B".
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QStringView(Line) : QStringView(Line).left(eq);
}

// The part after the "=" (empty without one).
QStringView IndexLineValue(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QStringView() : QStringView(Line).mid(eq + 1);
}

// The lines of one index section by their names, as views into Lines.
void IndexLinesByName(const platform::TStringList& Lines, QHash<QStringView, int>& Table)
{
    // The keys point into the text held by Lines, so Table has to be cleared or rebuilt whenever
    // Lines changes. Of two lines with one name the later wins, since QHash::insert replaces.
    // Names are matched in their exact letter case.
    Table.clear();
    Table.reserve(Lines.Count());
    for (int i = 0; i < Lines.Count(); ++i)
        Table.insert(IndexLineName(Lines.Strings(i)), i);
}

} // namespace

// What the index's sections say of every record, worked out once and kept while
// the database reports the sections unchanged: the documents chooser asks for the
// whole index on every opening and refilter, and reading and matching three
// sections of tens of thousands of lines is most of that answer's cost.
struct TFormularzeZUV_DataFileIndex::TRecords
{
    struct TDates
    {
        uint64_t generation = 0;
        bool valid = false;
        // 0 stands for a record without a readable date. The entries are tied to line numbers, so
        // a newly read set of names makes them worthless.
        std::vector<platform::TDateTime> ofRow; // per line of names
    };

    uint64_t namesGeneration = 0;
    uint64_t areasGeneration = 0;
    bool valid = false;
    platform::TStringList names; // "ID=name", the Names section in order
    QHash<QStringView, int> rowOf; // ID -> line of names
    platform::TStringList areas;
    QHash<QStringView, int> areaOf; // ID -> line of areas
    // 1 when the record's line in areas admits FDataAreaID. With the data area "*" it stays 0
    // throughout and is not consulted.
    std::vector<uint8_t> inArea; // per line of names
    TDates dates[2]; // creation, modification
};

// Defined after TRecords because deleting FRecords needs the complete type.
TFormularzeZUV_DataFileIndex::~TFormularzeZUV_DataFileIndex() = default;

// Known is cleared here but not set, so a caller starts it at true and may pass one flag through
// several calls to learn whether all their numbers can be relied on. A missing section gives 0 and
// leaves Known alone: its emptiness can be cached too.
uint64_t TFormularzeZUV_DataFileIndex::Generation(const QString& Section, bool& Known)
{
    auto* generations = dynamic_cast<interfaces::IIniSectionGenerations*>(FIniDB.Get());
    const uint64_t generation = generations ? generations->SectionGeneration(DIndexFileName, Section) : 0;
    // 0 stands for a missing section, or for a database that cannot tell.
    if (generation == 0 && FIniDB->SectionExists(DIndexFileName, Section))
        Known = false;
    return generation;
}

// Hands out the cached sections, reading them again when a generation number differs or cannot be
// told. For the data area "*" the areas are not read at all, and their number counts as 0 on both
// sides of the comparison.
TFormularzeZUV_DataFileIndex::TRecords& TFormularzeZUV_DataFileIndex::Records()
{
    if (!FRecords)
        FRecords = std::make_unique<TRecords>();
    TRecords& records = *FRecords;
    bool known = true;
    // The numbers are taken before the sections are read. A change that falls in between is then
    // stored under the older number, and the next call reads again.
    const uint64_t names = Generation(kNames, known);
    const uint64_t areas = FDataAreaID == QStringLiteral("*") ? 0 : Generation(kDataAreas, known);
    if (known && records.valid && records.namesGeneration == names && records.areasGeneration == areas)
        return records;
    // Marked invalid before the reading starts, so an exception on the way does not leave
    // half-filled tables that pass for good ones. The dates go too, because their rows follow the
    // lines of names.
    records.valid = false;
    for (TRecords::TDates& dates : records.dates)
        dates.valid = false;
    FIniDB->ReadSectionValues(DIndexFileName, kNames, records.names);
    IndexLinesByName(records.names, records.rowOf);
    records.inArea.assign(size_t(records.names.Count()), 0);
    records.areas.Clear();
    records.areaOf.clear();
    if (FDataAreaID != QStringLiteral("*")) {
        FIniDB->ReadSectionValues(DIndexFileName, kDataAreas, records.areas);
        IndexLinesByName(records.areas, records.areaOf);
        for (int i = 0; i < records.areas.Count(); ++i) {
            const QString& line = records.areas.Strings(i);
            const auto row = records.rowOf.constFind(IndexLineName(line));
            if (row != records.rowOf.cend())
                records.inArea[size_t(*row)] = InDataArea(IndexLineValue(line));
        }
    }
    records.namesGeneration = names;
    records.areasGeneration = areas;
    // When a section's generation is unknown, the tables serve this call alone and the next one
    // reads them afresh.
    records.valid = known;
    return records;
}

// Gives one date per line of Records.names, so Records() has to run first. Kind 1 means creation,
// any other value modification. The returned reference points into the cache and its contents hold
// until this kind is read again.
const std::vector<platform::TDateTime>& TFormularzeZUV_DataFileIndex::RecordDates(TRecords& Records, uint8_t Kind)
{
    const QString& section = Kind == 1 ? kCreationDates : kModificationDates;
    TRecords::TDates& dates = Records.dates[Kind == 1 ? 0 : 1];
    bool known = true;
    const uint64_t generation = Generation(section, known);
    if (known && Records.valid && dates.valid && dates.generation == generation)
        return dates.ofRow;
    platform::TStringList lines;
    FIniDB->ReadSectionValues(DIndexFileName, section, lines);
    dates.ofRow.assign(size_t(Records.names.Count()), 0);
    std::vector<uint8_t> found(dates.ofRow.size(), 0);
    // RepairTable writes the dates with the database's format settings; parsing with the same ones
    // turns the text back into the same date.
    const platform::TFormatSettings formats = FIniDB->GetFormatSettings();
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        const auto row = Records.rowOf.constFind(IndexLineName(line));
        if (row == Records.rowOf.cend())
            continue;
        // Marked before the text is parsed: a line with an empty or unreadable date counts as
        // found, keeps 0 and costs no second look-up below.
        found[size_t(*row)] = 1;
        const QStringView text = IndexLineValue(line);
        platform::TDateTime date = 0;
        if (!text.isEmpty() && platform::TryStrToDateTime(text.toString(), date, formats))
            dates.ofRow[size_t(*row)] = date;
    }
    // The database finds a name in any letter case; a record written under another
    // case than its line of names is looked up as the database would.
    for (size_t row = 0; row < found.size(); ++row)
        if (!found[row])
            dates.ofRow[row] = FIniDB->ReadDateTime(DIndexFileName, section,
                                                    IndexLineName(Records.names.Strings(int(row))).toString(), 0);
    dates.generation = generation;
    dates.valid = true;
    return dates.ofRow;
}

bool TFormularzeZUV_DataFileIndex::InDataArea(QStringView Areas) const
{
    if (Areas == FDataAreaID)
        return true;
    // A quick test that spares most lines the splitting, but not proof of a match. For the area
    // "A1" the text "A10,B" passes it and then fails, as its parts are "A10" and "B"; "B,A1"
    // passes both.
    if (!Areas.contains(FDataAreaID))
        return false;
    // A record of several data areas keeps them as delimited text.
    return platform::SplitDelimitedText(Areas, u',', u'"', true).contains(FDataAreaID);
}

// Fills Result with ID=name lines. Without form symbols the order is that of [Names], with them
// that of [Symbols]. Result is emptied first, even when there is no database.
void TFormularzeZUV_DataFileIndex::DocsNames(const QStringList& FormSymbols, platform::TDateTime DateFrom,
                                             platform::TDateTime DateTo, uint8_t DateKind, bool SkipChildren,
                                             platform::TStringList& Result)
{
    Result.Clear();
    if (!FIniDB)
        return;
    FIniDB->Refresh(false);
    const bool allAreas = FDataAreaID == QStringLiteral("*");
    const bool dated = DateFrom != 0 || DateTo != 0;
    TRecords& records = Records();
    // A date bound together with a DateKind other than 1 or 2 leaves this null. Each record's date
    // then counts as 0, and the list comes out empty.
    const std::vector<platform::TDateTime>* dates =
        dated && (DateKind == 1 || DateKind == 2) ? &RecordDates(records, DateKind) : nullptr;
    // Row is the record's line in names, or -1 when no line there has this exact spelling of the
    // ID. The cached tables answer for a row; without one the area is looked up by ID and the date
    // is asked of the database.
    const auto kept = [&](QStringView ID, int Row) {
        if (!allAreas) {
            bool in = false;
            if (Row >= 0) {
                in = records.inArea[size_t(Row)];
            } else {
                const auto area = records.areaOf.constFind(ID);
                in = area != records.areaOf.cend() && InDataArea(IndexLineValue(records.areas.Strings(*area)));
            }
            if (!in)
                return false;
        }
        if (dated) {
            platform::TDateTime date = 0;
            if (dates && Row >= 0) {
                date = (*dates)[size_t(Row)];
            } else if (dates) {
                date = FIniDB->ReadDateTime(DIndexFileName, DateKind == 1 ? kCreationDates : kModificationDates,
                                            ID.toString(), 0);
            }
            // Both bounds are inclusive and 0 means no bound, but a record without a date fails as
            // soon as either is set. Times of day count: an upper bound of 45000.0 drops a record
            // dated 45000.5.
            if (date == 0 || (DateFrom != 0 && date < DateFrom) || (DateTo != 0 && date > DateTo))
                return false;
        }
        // Comes last because it asks the database once per record that is still in. The mere
        // presence of the key makes a record a child, whatever its value.
        return !SkipChildren || !FIniDB->ValueExists(DIndexFileName, kParents, ID.toString());
    };
    QStringList result;
    if (FormSymbols.isEmpty()) {
        result.reserve(records.names.Count());
        for (int i = 0; i < records.names.Count(); ++i) {
            const QString& line = records.names.Strings(i);
            if (kept(IndexLineName(line), i))
                result.append(line);
        }
    } else {
        platform::TStringList symbols;
        // Find searches by halving, so the list has to be sorted before the symbols are looked up
        // in it.
        symbols.SetSorted(true);
        symbols.AddStrings(FormSymbols);
        platform::TStringList lines;
        FIniDB->ReadSectionValues(DIndexFileName, kSymbols, lines);
        int found = 0;
        for (int i = 0; i < lines.Count(); ++i) {
            const QString& line = lines.Strings(i);
            if (!symbols.Find(IndexLineValue(line), found))
                continue;
            const QStringView id = IndexLineName(line);
            const auto row = records.rowOf.constFind(id);
            const int at = row == records.rowOf.cend() ? -1 : *row;
            if (!kept(id, at))
                continue;
            // A record without its own line of names gets the name the database reads
            // for it (in any letter case of the ID).
            result.append(at >= 0 ? records.names.Strings(at)
                                  : id.toString() + u'='
                                  + FIniDB->ReadString(DIndexFileName, kNames, id.toString(), QString()));
        }
    }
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

// Goes by the stored value, unlike the child filter of DocsNames, which goes by the key's
// presence. It reads without a Refresh beforehand.
bool TFormularzeZUV_DataFileIndex::ParentsExists(const QString& DocID)
{
    return FIniDB && FIniDB->ReadBool(DIndexFileName, kParents, DocID, false);
}

// Rebuilds the index from the data files in the folder and from recovery copies. What must outlive
// the erasing of [DocIndex] and [DataAreas] is collected first; the other sections are not erased,
// and rebuilt records replace their lines there key by key.
void TFormularzeZUV_DataFileIndex::Repair()
{
    if (!FIniDB)
        return;
    // A damaged data file lists no documents: the entries of its documents stay as they
    // are, and the file is set aside and named when its form's documents are opened.
    const QString dir = FIniDB->GetDir();
    QStringList damaged;
    QSet<QString> damagedSymbols;
    for (const QString& table : FilesEndingIn(dir, QStringLiteral(".dta")))
        if (!dir.isEmpty() && IniTextFileUnreadable(dir + table)) {
            damaged << table;
            // The symbol has to be read while [DocIndex] still stands. An empty one is left out,
            // otherwise the area lines of records without a symbol would be taken for those of a
            // damaged file.
            const QString symbol = FIniDB->ReadString(DIndexFileName, kDocIndex, table, QString());
            if (!symbol.isEmpty())
                damagedSymbols.insert(symbol.toUpper());
        }
    platform::TStringList keptTables, keptAreas;
    if (!damaged.isEmpty()) {
        for (const QString& table : damaged)
            if (const QString symbol = FIniDB->ReadString(DIndexFileName, kDocIndex, table, QString());
                !symbol.isEmpty())
                keptTables.Add(table + u'=' + symbol);
        platform::TStringList areas;
        FIniDB->ReadSectionValues(DIndexFileName, kDataAreas, areas);
        for (int i = 0; i < areas.Count(); ++i) {
            // The area line does not say which form it belongs to, so the record's symbol is
            // looked up and compared in upper case with the symbols of the damaged files.
            const QString symbol = FIniDB->ReadString(DIndexFileName, kSymbols, areas.Names(i), QString());
            if (damagedSymbols.contains(symbol.toUpper()))
                keptAreas.Add(areas.Strings(i));
        }
    }
    FIniDB->EraseSection(DIndexFileName, kDocIndex);
    FIniDB->EraseSection(DIndexFileName, kDataAreas);
    for (int i = 0; i < keptTables.Count(); ++i)
        FIniDB->WriteString(DIndexFileName, kDocIndex, keptTables.Names(i), keptTables.ValueFromIndex(i));
    for (int i = 0; i < keptAreas.Count(); ++i)
        FIniDB->WriteString(DIndexFileName, kDataAreas, keptAreas.Names(i), keptAreas.ValueFromIndex(i));
    // One table the database refuses to index must not stop the rebuild of the others.
    const auto repair = [this](const QString& table) {
        platform::LogNeverThrow(lcStore(), "rebuilding a table's index entries", [&] { RepairTable(table); });
    };
    QStringList tables;
    for (const QString& table : FilesEndingIn(dir, QStringLiteral(".dta")))
        if (!damaged.contains(table))
            tables += table;
    // Tables whose changes only reached a recovery copy; opening one applies it.
    tables += RecoveryCopyTables(*FIniDB);
    // A table count above 0 tells RepairTable that a full rebuild is running and that it may show
    // progress. The reset after the loop ends that.
    FProgress = {int(tables.size()), 0, false};
    for (const QString& table : tables) {
        repair(table);
        ++FProgress.Table;
    }
    if (FProgress.Shown) {
        // The outer bar at its end closes the window.
        bool stop = false;
        platform::UIServices().Progress(0, FProgress.Tables, FProgress.Tables, 0, 1, 1, QString(), stop);
    }
    FProgress = {};
    // Written after the tables: when the stored version was below 6 and the rebuild is cut off
    // before this point, the next opening starts it again.
    FIniDB->WriteInteger(DIndexFileName, kParams, QStringLiteral("Version"), 6);
    FIniDB->UpdateFiles(false);
}

// Adds or replaces the index entries of one table's records and removes none; RepairForm clears
// out stale ones beforehand. The first list line settles symbol and title for the whole table.
void TFormularzeZUV_DataFileIndex::RepairTable(const QString& Table)
{
    IIniDataBase& db = *FIniDB;
    const QString docList = QStringLiteral("DocList");
    // Passes over tables that hold no documents, among them the index itself, which Repair also
    // finds by its ".dta" ending.
    if (!db.SectionExists(Table, docList))
        return;
    // A name the index could not read back (a table file or a record ID or symbol of a
    // damaged file) is left out and logged; the rest of the index is rebuilt.
    const auto refused = [&](const QString& Fault) {
        if (Fault.isEmpty())
            return false;
        core::LogFailure(lcStore(), QStringLiteral("Indeks dokumentów: pominięto wpis pliku %1: %2").arg(Table, Fault));
        return true;
    };
    if (refused(core::IniKeyFault(Table)))
        return;
    platform::TStringList lines;
    db.ReadSectionValues(Table, docList, lines);
    QString symbol;
    QString title;
    TIndexLines index(db, DIndexFileName);
    const platform::TFormatSettings formats = db.GetFormatSettings();
    const bool showProgress = FProgress.Tables > 0 && lines.Count() >= kProgressStep;
    for (int i = 0; i < lines.Count(); ++i) {
        if (showProgress && i % kProgressStep == 0) {
            bool stop = false; // a rebuild cut short would leave the index wrong
            platform::UIServices().Progress(0, FProgress.Tables, FProgress.Table, 0, lines.Count(), i, QString(), stop);
            FProgress.Shown = true;
        }
        // For the list line "17=ABC" the record's ID is "17", its section "Doc_17" and its form
        // symbol "ABC".
        const QString n = lines.Names(i);
        const QString s = QStringLiteral("Doc_") + n;
        if (i == 0) {
            symbol = lines.ValueFromIndex(i);
            // The symbol is taken from the list line, then from the first record's section, then
            // from the table's own ID. The result is filed for every record of the table, whatever
            // symbol the later lines carry.
            if (symbol.isEmpty())
                symbol = db.ReadString(Table, s, QStringLiteral("Symbol"), QString());
            if (symbol.isEmpty())
                symbol = db.ReadString(Table, QStringLiteral("params"), QStringLiteral("ID"), QString());
            db.WriteString(DIndexFileName, kDocIndex, Table, symbol);
            title = db.ReadString(Table, kParams, QStringLiteral("Title"), QString());
            if (!refused(core::IniKeyFault(symbol)))
                db.WriteString(DIndexFileName, kShortNames, symbol, title);
        }
        // Checked after the table's own entries are written, so a refused ID on the first line
        // costs that record its lines but not the table its place in [DocIndex].
        if (refused(core::IniKeyFault(n)))
            continue;
        index.Put(kSymbols, n, symbol);
        // A record without a name of its own is listed under the table's title.
        index.Put(kNames, n, db.ReadString(Table, s, QStringLiteral("Name"), title));
        index.Put(kDataAreas, n, db.ReadString(Table, s, QStringLiteral("DataArea"), QString()));
        if (!db.ReadString(Table, s, QStringLiteral("PID"), QString()).isEmpty())
            index.Put(kParents, n, QStringLiteral("1"));
        // One record's unreadable dates must not stop the rebuild of the others.
        platform::LogNeverThrow(lcStore(), "copying a record's dates into the index", [&] {
            // Both dates are read before either is put, so a failure in one leaves both out, and
            // lines the index already had for them stay.
            const platform::TDateTime created = db.ReadDateTime(Table, s, QStringLiteral("DateCreate"), 0);
            const platform::TDateTime modified = db.ReadDateTime(Table, s, QStringLiteral("DateModify"), 0);
            index.Put(kCreationDates, n, platform::DateTimeToStr(created, formats));
            index.Put(kModificationDates, n, platform::DateTimeToStr(modified, formats));
        });
    }
    // An exception before this line loses the gathered lines of this table, while its [DocIndex]
    // and [ShortNames] entries are already written.
    index.Write();
}

// Brings the index in step with data files saved without it. File times narrow the choice, and the
// save stamps then decide.
void TFormularzeZUV_DataFileIndex::RepairBehind()
{
    const QString dir = FIniDB->GetDir();
    if (dir.isEmpty())
        return;
    // Taken once before the loop, so all data files are measured against the index as it was at
    // opening and not against a time changed by repairs made here.
    const platform::TFileStamp index = platform::FileStamp(dir + DIndexFileName);
    if (!index.exists)
        return;
    bool repaired = false;
    for (const QString& table : FilesEndingIn(dir, QStringLiteral(".dta"))) {
        // The prefix also keeps "DIndex.dta" out, whose third character is not an underscore.
        if (!table.startsWith(QStringLiteral("D_"), Qt::CaseInsensitive))
            continue;
        // A data file written before the index was, the index has followed; only a
        // later one (or one of the same moment) may be ahead of it.
        const platform::TFileStamp data = platform::FileStamp(dir + table);
        if (!data.exists || data.mtimeNs < index.mtimeNs)
            continue;
        // A damaged file lists no documents: the index keeps its entries, and the file
        // is set aside and named when its form's documents are opened.
        if (IniTextFileUnreadable(dir + table))
            continue;
        // Equal stamps mean that the save which wrote the data file also reached the index. A file
        // without a stamp proves nothing and is repaired.
        const QString saved = FIniDB->ReadString(table, kParams, kSaveStamp, QString());
        if (!saved.isEmpty() && saved == FIniDB->ReadString(DIndexFileName, kSaveStamps, table, QString()))
            continue;
        RepairForm(table);
        repaired = true;
    }
    if (repaired)
        FIniDB->UpdateFiles(false);
}

// Makes the index entries of one form match its data file: stale entries go first, the listed
// records are written anew, and the stamp is copied at the end.
void TFormularzeZUV_DataFileIndex::RepairForm(const QString& Table)
{
    IIniDataBase& db = *FIniDB;
    QString symbol = db.ReadString(DIndexFileName, kDocIndex, Table, QString());
    if (symbol.isEmpty()) {
        // Without an index entry the symbol comes from the file name: "D_ABC.dta" loses its first
        // two characters, then the four of ".dta", and leaves "ABC".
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
    // A copy of the section, so deleting keys in the loop does not shift the lines being walked.
    platform::TStringList symbols;
    db.ReadSectionValues(DIndexFileName, kSymbols, symbols);
    for (int i = 0; i < symbols.Count(); ++i) {
        const QString id = symbols.Names(i);
        // IDs compare in exact letter case. An entry spelled differently from its list line is
        // deleted here, and RepairTable puts it back in the spelling of the list, which is why
        // that call comes afterwards.
        if (ids.contains(id) || !platform::AnsiSameText(symbols.ValueFromIndex(i), symbol))
            continue;
        for (const QString* section :
             {&kSymbols, &kNames, &kDataAreas, &kCreationDates, &kModificationDates, &kParents})
            db.DeleteKey(DIndexFileName, *section, id);
    }
    RepairTable(Table);
    // Copied after the entries are written. If the repair breaks off earlier, the stamps still
    // differ and the next opening can see that the index is behind.
    const QString saved = db.ReadString(Table, kParams, kSaveStamp, QString());
    if (!saved.isEmpty())
        db.WriteString(DIndexFileName, kSaveStamps, Table, saved);
}

// Moves the lines of [DocsIndex] into [DocIndex], replacing an entry the same table already has
// there. Erasing the section afterwards makes this a one-time step.
void TFormularzeZUV_DataFileIndex::RepairDocIndex()
{
    if (!FIniDB)
        return;
    platform::TStringList lines;
    FIniDB->ReadSectionValues(DIndexFileName, kDocsIndex, lines);
    for (int i = 0; i < lines.Count(); ++i)
        if (core::IniKeyFault(lines.Names(i)).isEmpty())
            FIniDB->WriteString(DIndexFileName, kDocIndex, lines.Names(i), lines.ValueFromIndex(i));
    FIniDB->EraseSection(DIndexFileName, kDocsIndex);
}

// --- History list -------------------------------------------------------------------

TFormularzeZUV_HistoryList::TFormularzeZUV_HistoryList()
    : FList(std::make_unique<platform::TStringList>()), FSortList(std::make_unique<platform::TStringList>())
{
    // FList keeps the order of use, oldest first, and FSortList holds the same texts sorted for
    // quick look-ups. Both accept duplicates, so a text that occurs twice in a loaded history is
    // counted alike in both.
    FList->SetDuplicates(platform::TDuplicates::dupAccept);
    FSortList->SetDuplicates(platform::TDuplicates::dupAccept);
    FSortList->SetSorted(true);
}

TFormularzeZUV_HistoryList::~TFormularzeZUV_HistoryList() = default;

QString TFormularzeZUV_HistoryList::GetAsString()
{
    return FList->CommaText();
}

// Replaces the whole history and rebuilds the sorted copy from it. FMaxCount is not applied here;
// a longer history stays as loaded.
void TFormularzeZUV_HistoryList::SetAsString(const QString& Value)
{
    FList->SetCommaText(Value);
    FSortList->Clear();
    FSortList->AddStrings(*FList);
}

// Puts S at the end as the most recent entry. With A, B, C in the list, adding A gives B, C, A;
// the sorted copy needs no change then, as its contents are the same.
void TFormularzeZUV_HistoryList::Add(const QString& S)
{
    const int index = FList->IndexOf(S);
    if (index >= 0) {
        FList->Move(index, FList->Count() - 1);
    } else {
        FList->Add(S);
        FSortList->Add(S);
    }
    // Drops the oldest entry, one per call: at a limit of 3, adding D to A, B, C leaves B, C, D. A
    // limit of 0 or less means no limit. The sorted copy goes first, while the text can still be
    // read from FList.
    if (FMaxCount > 0 && FList->Count() > FMaxCount) {
        int found = 0;
        if (FSortList->Find(FList->Strings(0), found))
            FSortList->Delete(found);
        FList->Delete(0);
    }
}

// Takes one occurrence out of each list. A text loaded twice is therefore still reported by Exists
// after one call.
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

// The ID is made on first need and written out at once, so later runs read the same one. Without a
// database the result is empty and nothing is made, which lets a later call try again.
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

// Unsaved changes are logged here and not written, so the owner has to call flush() before letting
// go of the object.
TFormularzeZUV_CustomParams::~TFormularzeZUV_CustomParams()
{
    if (FModified)
        core::LogFailure(lcStore(), QStringLiteral("Parameters %1 released without being saved").arg(FID));
    // The receiver gets the object when any derived part is already destroyed, so the pointer
    // serves to identify it and not to use its derived methods. An exception must not leave a
    // destructor, hence the guard.
    if (FOnDestroy)
        platform::LogNeverThrow(lcStore(), "the release notice of parameters", [this] { FOnDestroy(this); });
}

void TFormularzeZUV_CustomParams::flush()
{
    if (!FModified)
        return;
    // The flag is cleared after Save returns. If Save throws, the parameters stay marked as
    // changed and a later flush() tries again.
    Save();
    FModified = false;
}

} // namespace store
