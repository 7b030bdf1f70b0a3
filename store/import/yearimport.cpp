/*
 * Reads the data of one year folder left by the old programs and stores it as documents.
 * ImportData goes from DANEFORM.FRI, the list of forms, to each form's own file with its list of
 * documents, and calls ImportDocument for them; that opens the document through FHost, lets
 * FillDocument and ImportField convert the values, and posts the record. TZestawy tells which
 * documents belong together. Relatives marked with another year or podatnik index are not imported
 * here but collected in FDoImportu, while FImportowane takes the IDs that were posted.
 */
#include "store/import/yearimport.h"

#include "core/ini/fastinifile.h"
#include "core/ini/ininames.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace store {

using interfaces::IFormularzeZUV_DataDoc;
using interfaces::IFormularzeZUV_DataField;
using interfaces::IFormularzeZUV_DataFile;
using interfaces::IFormularzeZUV_Doc;
using interfaces::IImportedDocument;
using platform::IntfPtr;
using platform::TDateTime;

namespace {

// The old programs write a line break inside a stored text as the bytes 255 and 254
// of Windows-1250.
const QString kOldLineBreak = QStringLiteral(u"\u02D9\u0163");
// Values keep one character per line break, which replaces the old pair of characters.
const QChar kLineBreakChar = QChar(interfaces::kLineBreakSubstituteAnsi);
const QChar kSysDecimal = QChar(interfaces::kInternalDecimalSeparator);
const QChar kSysThousand = QChar(interfaces::kInternalThousandSeparator);

// An empty path stays empty, since a lone slash would turn it into the root folder.
QString WithSlash(const QString& path)
{
    return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

QString FolderNoCase(const QString& folder, const QString& name)
{
    return WithSlash(FindOldZUVEntry(folder, name));
}

std::shared_ptr<core::TFastMemIniFile> OpenOld(const QString& fileName)
{
    // Windows-1250 unless the file has a byte-order mark; never written.
    return std::make_shared<core::TFastMemIniFile>(fileName);
}

// Reads count characters as a number. A leading # becomes $, the Pascal mark of a hexadecimal
// number; a text that ends too early gives a shorter or empty part.
bool ReadDatePart(const QString& text, int from, int count, int& value)
{
    QString part = text.mid(from, count);
    if (part.startsWith(u'#'))
        part[0] = u'$';
    return platform::TryStrToInt(part, value);
}

// Each character is replaced at most once, in a single pass, so swapped signs cannot collide: with
// "," as decimal and "." as thousand sign, "1.234,50" keeps its digits and both signs are
// exchanged for the stored ones. A sign of 0 means there is none; where both are the same, the
// decimal one wins.
QString ConvertOldNumber(QString text, QChar decimal, QChar thousand)
{
    for (QChar& ch : text) {
        if (ch == decimal && decimal != QChar(0))
            ch = kSysDecimal;
        else if (ch == thousand && thousand != QChar(0))
            ch = kSysThousand;
    }
    return text;
}

// Adder amounts and formulas: "," or "." as the decimal sign, spaces between thousands.
QString ConvertLooseNumber(QString text)
{
    for (QChar& ch : text) {
        if (ch == u',' || ch == u'.')
            ch = kSysDecimal;
        else if (ch == u' ')
            ch = kSysThousand;
    }
    return text;
}

QString SectionValue(core::TFastMemIniFile& ini, const QString& section, const QString& key)
{
    return ini.ReadString(section, key, QString());
}

// The symbol of a long value's part and its number; a part without a number sorts
// after the numbered ones, by its text.
struct TPart
{
    QString Symbol;
    QString Part;
    QString Value;
    int Number = 0;
    bool Numbered = false;
};

} // namespace

QString FindOldZUVEntry(const QString& Folder, const QString& Name)
{
    // The exact name is tried first; only then is the folder searched without regard to case,
    // which matters on file systems that tell daneform.fri from DANEFORM.FRI. With no match the
    // exact path comes back, so callers still have a name to test or open.
    const QString exact = WithSlash(Folder) + Name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(Name, Qt::CaseInsensitive) == 0)
            return WithSlash(Folder) + entry;
    return exact;
}

// --- Dates --------------------------------------------------------------------------------------

TDateTime OldZUVDateToDateTime(const QString& Text)
{
    // The text is year, month, day, hour, minute and second without separators. "20040315143000"
    // gives 15 March 2004, 14:30; "20040315" gives the date alone, because no hour can be read;
    // "20040231" gives 0, as there is no such day.
    int year = 0, month = 0, day = 0;
    if (!ReadDatePart(Text, 0, 4, year) || !ReadDatePart(Text, 4, 2, month) || !ReadDatePart(Text, 6, 2, day))
        return 0;
    TDateTime date = 0;
    if (!platform::TryEncodeDate(year, month, day, date))
        return 0;
    int hour = 0, minute = 0, second = 0;
    TDateTime time = 0;
    // A faulty time costs only the time; the date is kept.
    if (ReadDatePart(Text, 8, 2, hour) && ReadDatePart(Text, 10, 2, minute) && ReadDatePart(Text, 12, 2, second)
        && platform::TryEncodeTime(hour, minute, second, 0, time))
        return date + time;
    return date;
}

// --- Queue and imported set -----------------------------------------------------------------

void TDoImportu::Add(const QString& AID, uint16_t AYear, int32_t APodatnikIndex, int32_t AToPodatnikIndex,
                     uint16_t AToYear, const QString& AToDataArea)
{
    TRDoImportu r;
    r.ID = AID;
    r.Year = AYear;
    r.PodatnikIndex = APodatnikIndex;
    r.ToPodatnikIndex = AToPodatnikIndex;
    r.ToYear = AToYear;
    r.ToDataArea = AToDataArea;
    Add(r);
}

void TDoImportu::Add(const TRDoImportu& R)
{
    // The first entry for an ID wins. An ID taken out by Remove or Delete is no longer in the
    // index and can be queued again, as a new entry at the end.
    if (FSortByID.contains(R.ID))
        return;
    TRDoImportu r = R;
    r.Deleted = false;
    FList.push_back(r);
    // Entries are flagged as deleted and not erased singly, so these indexes stay valid until
    // Clear empties both containers.
    FSortByID.insert(R.ID, int(FList.size()) - 1);
}

void TDoImportu::Append(const TDoImportu& DoImportu)
{
    for (const TRDoImportu& r : DoImportu.FList)
        if (!r.Deleted)
            Add(r);
}

void TDoImportu::Remove(const QStringList& IDs)
{
    for (const QString& id : IDs) {
        const auto it = FSortByID.find(id);
        if (it == FSortByID.end())
            continue;
        FList[size_t(*it)].Deleted = true;
        FSortByID.erase(it);
    }
}

void TDoImportu::Delete()
{
    // Acts on the entry that First or Next gave last; without a current entry, or when it is
    // deleted already, nothing happens.
    if (FPosition < 0 || size_t(FPosition) >= FList.size() || FList[size_t(FPosition)].Deleted)
        return;
    FList[size_t(FPosition)].Deleted = true;
    FSortByID.remove(FList[size_t(FPosition)].ID);
}

void TDoImportu::Clear()
{
    FSortByID.clear();
    FList.clear();
    FPosition = -1;
}

bool TDoImportu::First(TRDoImportu& R)
{
    // One before the first entry, because Next moves on before it looks.
    FPosition = -1;
    return Next(R);
}

bool TDoImportu::Next(TRDoImportu& R)
{
    // Passes over deleted entries, so entries may be removed while the list is walked.
    while (++FPosition < int(FList.size()))
        if (!FList[size_t(FPosition)].Deleted) {
            R = FList[size_t(FPosition)];
            return true;
        }
    FPosition = int(FList.size());
    return false;
}

QStringList TImportowane::AsStrings() const
{
    QStringList ids(FIDs.begin(), FIDs.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// --- Sets ---------------------------------------------------------------------------------------

TZestawy::TZestawy(std::shared_ptr<core::TFastMemIniFile> AIni) : FIni(std::move(AIni))
{
    // Without a file there are no sets: the lists stay empty, and the readers below give empty
    // texts and 0.
    if (!FIni)
        return;
    platform::TStringList sections;
    FIni->ReadSections(sections);
    const QString prefix = QStringLiteral("ZESTAW_");
    for (int i = 0; i < sections.Count(); ++i) {
        const QString& section = sections.Strings(i);
        if (!section.toUpper().startsWith(prefix))
            continue;
        const QString parent = section.mid(prefix.size());
        platform::TStringList lines;
        FIni->ReadSection(section, lines);
        for (int j = 0; j < lines.Count(); ++j) {
            const QString& child = lines.Strings(j);
            // Keys with ! hold settings of the set, and the parent may be listed in its own
            // section. A section ZESTAW_A with the keys A, B and !rok_B therefore gives one pair,
            // A with B.
            if (child.isEmpty() || child.startsWith(u'!') || child == parent)
                continue;
            Add(parent, child);
        }
    }
}

void TZestawy::Add(const QString& AParentID, const QString& AChildID)
{
    // A parent gets its number when first seen, its place in FParentsList; a child keeps the
    // numbers of its parents in the order they were added.
    auto it = FParentsSortList.find(AParentID);
    if (it == FParentsSortList.end()) {
        FParentsList.append(AParentID);
        it = FParentsSortList.insert(AParentID, int(FParentsList.size()) - 1);
    }
    FChildsList[AChildID].append(*it);
}

bool TZestawy::GetChilds(const QString& AParentID, QStringList& AChildIDs) const
{
    AChildIDs.clear();
    const auto it = FParentsSortList.find(AParentID);
    if (it == FParentsSortList.end())
        return false;
    // In the order the file lists them.
    platform::TStringList lines;
    // FChildsList is arranged by child and cannot tell the order of one parent's children, so the
    // section is read again and filtered as in the constructor.
    FIni->ReadSection(QStringLiteral("ZESTAW_") + AParentID, lines);
    for (int j = 0; j < lines.Count(); ++j) {
        const QString& child = lines.Strings(j);
        if (!child.isEmpty() && !child.startsWith(u'!') && child != AParentID && FChildsList.value(child).contains(*it)
            && !AChildIDs.contains(child))
            AChildIDs.append(child);
    }
    return true;
}

bool TZestawy::GetParents(const QString& AChildID, QStringList& AParentIDs) const
{
    AParentIDs.clear();
    const auto it = FChildsList.find(AChildID);
    if (it == FChildsList.end())
        return false;
    // Only the first parent is given: a child found in two sets belongs to the one whose section
    // was read first.
    AParentIDs.append(FParentsList.at(it->first()));
    return true;
}

QString TZestawy::GetAlias(const QString& AParentID, const QString& AChildID) const
{
    return FIni ? FIni->ReadString(QStringLiteral("zestaw_") + AParentID, QStringLiteral("!alias_") + AChildID, {})
                : QString();
}

int TZestawy::ReadInt(const QString& AParentID, const QString& AKey) const
{
    return FIni ? FIni->ReadInteger(QStringLiteral("zestaw_") + AParentID, AKey, 0) : 0;
}

int TZestawy::GetRok(const QString& AParentID, const QString& AChildID) const
{
    return ReadInt(AParentID, QStringLiteral("!rok_") + AChildID);
}

int TZestawy::GetPodatnikIndex(const QString& AParentID, const QString& AChildID) const
{
    return ReadInt(AParentID, QStringLiteral("!podat_") + AChildID);
}

// --- The importer -------------------------------------------------------------------------------

// The files and positions of one ImportData.
struct TImportYearFromOldZUV::TRun
{
    bool Replace = false;
    bool Break = false;
    std::shared_ptr<core::TFastMemIniFile> DaneForm;
    std::shared_ptr<core::TFastMemIniFile> FormFile;
    std::shared_ptr<core::TFastMemIniFile> ETecla;
    std::unique_ptr<TZestawy> Zestawy;
    IntfPtr<IFormularzeZUV_DataFile> DataFile;
    QString Symbol;
    int MaxOne = 0, PositionOne = 0, MaxAll = 0, PositionAll = 0;
};

TImportYearFromOldZUV::TImportYearFromOldZUV() = default;
TImportYearFromOldZUV::~TImportYearFromOldZUV() = default;

QString TImportYearFromOldZUV::OldPodatnikDataPath() const
{
    return WithSlash(FOldPodatnikDataPath);
}

// Builds data path, podatnik folder and year folder, matching the last two without regard to case;
// the year 2004 gives ROK2004. An empty folder name or the year 0 leaves its step out.
QString TImportYearFromOldZUV::OldFullPodatnikDataPathWithYear() const
{
    QString path = WithSlash(FOldZUVDataPath);
    if (!FOldPodatnikDataPath.isEmpty())
        path = FolderNoCase(path, FOldPodatnikDataPath);
    if (FOldYear != 0)
        path = FolderNoCase(path, QStringLiteral("ROK") + QString::number(FOldYear));
    return WithSlash(path);
}

void TImportYearFromOldZUV::SetDBManager(IntfPtr<interfaces::IFormularzeZUV_DBManager> Value)
{
    FDBManager = std::move(Value);
}

void TImportYearFromOldZUV::RaportLevelDec()
{
    if (FRaportLevel > 0)
        --FRaportLevel;
}

void TImportYearFromOldZUV::AddMessage(const QString& Text)
{
    if (FOnAddMessage)
        FOnAddMessage(this, QString(2 * FRaportLevel, u' ') + Text, true);
}

void TImportYearFromOldZUV::AddErr(const QString& Text)
{
    // Each text is recorded and reported once, so a fault repeated for many documents of a form
    // gives a single line.
    if (FErrors.contains(Text))
        return;
    FErrors.append(Text);
    AddMessage(Text);
}

void TImportYearFromOldZUV::Progress(TRun& Run)
{
    // A fresh flag per call, merged below, so a handler that does not ask again cannot take back
    // an earlier stop.
    bool brk = false;
    if (FOnImportProgress)
        FOnImportProgress(this, Run.MaxOne, Run.PositionOne, Run.MaxAll, Run.PositionAll, brk);
    // A stop request lets the current document and form finish.
    Run.Break = Run.Break || brk;
}

void TImportYearFromOldZUV::ImportData(bool Replace)
{
    ImportData(Replace, QString(), QStringList(), 0);
}

void TImportYearFromOldZUV::ImportData(bool Replace, const QString& ASetPath, const QStringList& IDs, uint16_t AYear)
{
    // 1.
    FDoImportu.Clear();
    FImportowane.Clear();
    IntfPtr<interfaces::IFormularzeZUV_DBManager> db = FDBManager;
    if (!db) {
        if (auto proc = platform::Service<interfaces::DBManagerService>())
            db = proc(false);
    }
    if (!db)
        return;
    // May stay null; ImportDocument then reports the module as lacking and leaves the form.
    if (!FHost)
        FHost = platform::Service<interfaces::IYearImportHost>();

    // 2.
    const QString yearFolder = OldFullPodatnikDataPathWithYear();
    const QString daneForm = FindOldZUVEntry(yearFolder, QStringLiteral("DANEFORM.FRI"));
    if (!QFileInfo(daneForm).isFile()) {
        AddErr(QStringLiteral("W katalogu \"%1\" podatnika \"%2\" brak pliku DANEFORM.FRI")
                   .arg(QDir::toNativeSeparators(yearFolder), FPodatnikOpis));
        return;
    }

    // 3.
    TRun run;
    run.Replace = Replace;
    run.DaneForm = OpenOld(daneForm);
    QString setFolder = yearFolder;
    if (!ASetPath.isEmpty())
        setFolder = FolderNoCase(WithSlash(ASetPath), QStringLiteral("ROK") + QString::number(AYear));
    run.Zestawy = std::make_unique<TZestawy>(OpenOld(FindOldZUVEntry(setFolder, QStringLiteral("ZESTFORM.DTA"))));
    run.ETecla = OpenOld(FindOldZUVEntry(yearFolder, QStringLiteral("eTecla3.dta")));
    db->BeginBuffered();
    // The destructor closes the buffering on each way out of the method, an exception included; db
    // is declared earlier and so is still alive when it runs.
    struct TEndBuffered
    {
        interfaces::IFormularzeZUV_DBManager* Db;
        ~TEndBuffered() { Db->EndBuffered(); }
    } endBuffered{db.Get()};

    // 4.
    platform::TStringList forms;
    run.DaneForm->ReadSectionValues(QStringLiteral("spis"), forms);
    run.MaxAll = forms.Count();
    for (int formIndex = 0; formIndex < forms.Count(); ++formIndex) {
        run.MaxOne = 0;
        run.PositionOne = 0;
        run.PositionAll = formIndex;
        // Called before the form starts; the test after it is the place where a stop ends the run.
        Progress(run);
        if (run.Break)
            break;
        run.Symbol = forms.Names(formIndex);
        const QString formFileName = forms.ValueFromIndex(formIndex);
        // The symbol names the form's data file and keys of the document index.
        QString fault = core::IniKeyFault(run.Symbol);
        if (fault.isEmpty())
            fault = core::IniTableFault(QStringLiteral("D_") + run.Symbol + QStringLiteral(".dta"));
        if (!fault.isEmpty()) {
            AddErr(QStringLiteral("Nieprawidłowy symbol formularza \"%1\": %2 Nie zaimportowano danych.")
                       .arg(run.Symbol, fault));
            continue;
        }
        run.DataFile = db->GetDataFile(run.Symbol, FUserID, FDataArea);
        run.FormFile = OpenOld(FindOldZUVEntry(yearFolder, formFileName));
        platform::TStringList docs;
        run.FormFile->ReadSectionValues(QStringLiteral("spis"), docs);
        // An empty list filters nothing. Lines are deleted from the end, so that the indexes still
        // to be visited do not shift.
        if (!IDs.isEmpty())
            for (int i = docs.Count() - 1; i >= 0; --i)
                if (!IDs.contains(docs.Names(i)))
                    docs.Delete(i);
        if (docs.Count() == 0 || !run.DataFile)
            continue;
        AddMessage(
            QStringLiteral("Importowanie danych (%1) dla formularza o symbolu: %2").arg(docs.Count()).arg(run.Symbol));
        run.MaxOne = docs.Count();
        for (int docIndex = 0; docIndex < docs.Count(); ++docIndex) {
            // Set by ImportDocument when the form's document cannot be opened; the remaining
            // documents of this form are then not tried.
            bool leaveForm = false;
            const QString id = docs.Names(docIndex);
            // The ID names the record's key and section: one the database cannot
            // store is refused, the other documents are imported.
            QString idFault = core::IniKeyFault(id);
            if (idFault.isEmpty())
                idFault = core::IniSectionFault(QStringLiteral("Doc_") + id);
            if (!idFault.isEmpty()) {
                AddErr(QStringLiteral("Nieprawidłowy identyfikator danych \"%1\" formularza %2: %3 Nie zaimportowano "
                                      "danych.")
                           .arg(id, run.Symbol, idFault));
            } else {
                // A platform exception is confined to one document: it is reported and the loop
                // goes on with the next.
                try {
                    ImportDocument(run, id, docs.ValueFromIndex(docIndex), leaveForm);
                } catch (const platform::Exception& e) {
                    AddErr(QStringLiteral("Błąd zapisu danych %1 formularza %2: %3").arg(id, run.Symbol, e.Message()));
                }
            }
            if (leaveForm)
                break;
            // 5.10.
            run.MaxOne = docs.Count();
            run.PositionOne = docIndex + 1;
            run.PositionAll = formIndex;
            Progress(run);
        }
        run.MaxOne = 0;
        run.PositionOne = 0;
        run.PositionAll = formIndex + 1;
        Progress(run);
    }
}

// Returns true only when the record has been posted; ImportData does not use the result but reads
// LeaveForm. The date checks come before the document is filled, and the filling comes before a
// new record is made.
bool TImportYearFromOldZUV::ImportDocument(TRun& Run, const QString& ID, const QString& ModText, bool& LeaveForm)
{
    IFormularzeZUV_DataFile& df = *Run.DataFile;
    // 5.1.
    IntfPtr<IFormularzeZUV_DataDoc> stored = df.DataDocByID(ID);
    const TDateTime dateCreate =
        OldZUVDateToDateTime(Run.DaneForm->ReadString(QStringLiteral("DatyFormul"), ID, QString()));
    TDateTime dateModify = OldZUVDateToDateTime(ModText);
    // An unreadable date is replaced by the present time for a document that is new or has no
    // stored date. Otherwise it stays 0, and without Replace the check below then keeps the stored
    // document, whose date is later.
    if (dateModify == 0) {
        if (stored && stored->GetDateModify() != 0)
            AddErr(QStringLiteral("Wystąpił błąd w odczytaniu daty modyfikacji danych %1 formularza %2.")
                       .arg(ID, Run.Symbol));
        else
            dateModify = platform::Now();
    }
    // 5.2.
    const QString exists =
        QStringLiteral("Dane formularza o symbolu %1 już istnieją. Nie zaimportowano ponownie danych.").arg(Run.Symbol);
    // Only a strictly later stored date blocks the import; with equal dates the document is
    // imported again.
    if (!Run.Replace && stored && stored->GetDateModify() > dateModify) {
        AddErr(exists);
        return false;
    }
    // 5.3.
    IntfPtr<IImportedDocument> doc;
    if (FHost) {
        try {
            doc = FHost->OpenImportDocument(Run.Symbol, FDataArea, ID);
        } catch (...) {
            doc = nullptr;
        }
    }
    IntfPtr<IFormularzeZUV_Doc> engine = doc ? doc->EngineDocument() : nullptr;
    if (!doc || !engine) {
        AddErr(QStringLiteral("Brak modułu formularza o symbolu %1. Nie zaimportowano danych.").arg(Run.Symbol));
        LeaveForm = true;
        return false;
    }
    // 5.4.
    if (!Run.Replace && doc->GetDateModify() > dateModify) {
        AddErr(exists);
        return false;
    }
    // 5.5.
    core::TFastMemIniFile& ff = *Run.FormFile;
    df.SetTitle(FHost->FormShortCaption(Run.Symbol));
    doc->SetUserCaption(SectionValue(ff, ID, QStringLiteral("opis")));
    doc->SetNotes(SectionValue(ff, ID, QStringLiteral("p0")).replace(kOldLineBreak, kLineBreakChar));
    doc->SetDataArea(FDataArea);
    // 5.6.
    FillDocument(Run, *doc, ID, dateCreate, dateModify);
    // 5.7.
    IntfPtr<IFormularzeZUV_DataDoc> record = df.DataDocByID(ID);
    // Made only after the filling, so that an exception there leaves no new record from this call.
    if (!record)
        record = df.NewDataDoc(ID, Run.Symbol);
    if (!record) {
        AddErr(QStringLiteral("Błąd zapisu danych %1 formularza %2.").arg(ID, Run.Symbol));
        return false;
    }
    // 5.8.
    TZestawy& sets = *Run.Zestawy;
    QStringList parents, children;
    if (sets.GetParents(ID, parents)) {
        const QString& parent = parents.first();
        doc->SetParentDocsID(parents.join(u';'));
        doc->SetAlias(sets.GetAlias(parent, ID));
        const int year = sets.GetRok(parent, ID);
        const int podatnik = sets.GetPodatnikIndex(parent, ID);
        // With FOldYear 2004, a parent marked with the year 2003 goes into the queue; one with the
        // same year and podatnik index does not. The queue takes an ID once, however many children
        // name it.
        if (year != FOldYear || podatnik != FPodatnikIndex)
            FDoImportu.Add(parent, uint16_t(year), podatnik, FPodatnikIndex, FOldYear, FDataArea);
    }
    if (sets.GetChilds(ID, children)) {
        doc->SetChildDocsID(children.join(u';'));
        // Replaces an alias set above when the document is both a child and a parent.
        doc->SetAlias(sets.GetAlias(ID, ID));
        for (const QString& child : children) {
            const int year = sets.GetRok(ID, child);
            const int podatnik = sets.GetPodatnikIndex(ID, child);
            if (year != FOldYear || podatnik != FPodatnikIndex)
                FDoImportu.Add(child, uint16_t(year), podatnik, FPodatnikIndex, FOldYear, FDataArea);
        }
    }
    // 5.9.
    const QString parentIDs = doc->GetParentDocsID();
    // Kept aside, because the links found in the sets must stand in the document and the record
    // whatever SaveToDataDoc makes of them.
    const QString childIDs = doc->GetChildDocsID();
    FHost->SaveToDataDoc(doc.Get(), record.Get(), !doc->GetDataArea().isEmpty());
    doc->SetParentDocsID(parentIDs);
    doc->SetChildDocsID(childIDs);
    record->SetParentDataDocsID(parentIDs);
    record->SetChildDataDocsID(childIDs);
    if (!df.Post(true)) {
        AddErr(QStringLiteral("Błąd zapisu danych %1 formularza %2.").arg(ID, Run.Symbol));
        return false;
    }
    FImportowane.Add(ID);
    engine->SetModifiedFlag(false);
    doc->SetIsModified(false);
    return true;
}

// Works in a fixed order: old data is cleared, plain fields are set, then long values joined from
// their parts, then the additional settings, and only then is the document calculated and dated.
void TImportYearFromOldZUV::FillDocument(TRun& Run, IImportedDocument& Doc, const QString& ID, TDateTime DateCreate,
                                         TDateTime DateModify)
{
    IntfPtr<IFormularzeZUV_Doc> engine = Doc.EngineDocument();
    // 6.1.
    engine->SetSysValues(true);
    Doc.ClearData();
    Doc.DataExClear();
    // 6.2.
    platform::TStringList lines;
    Run.FormFile->ReadSectionValues(ID, lines);
    std::vector<TPart> parts;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i);
        // Only names with p are fields: "p12" goes straight to ImportField, while "p12/2" is part
        // 2 of symbol 12 and waits until the parts have been sorted. Other names, such as opis and
        // zatw, are read where they are needed.
        if (name.startsWith(u'p', Qt::CaseInsensitive)) {
            const QString symbol = name.mid(1);
            const qsizetype slash = symbol.indexOf(u'/');
            if (slash < 0) {
                ImportField(Run, *engine, ID, symbol, lines.ValueFromIndex(i));
            } else {
                TPart part;
                part.Symbol = symbol.left(slash);
                part.Part = symbol.mid(slash + 1);
                part.Value = lines.ValueFromIndex(i);
                part.Numbered = platform::TryStrToInt(part.Part, part.Number);
                parts.push_back(part);
            }
        }
        if ((i + 1) % 20 == 0)
            Progress(Run);
    }
    // 6.3. The parts of a value are joined by their number (/1, /2, /10), not in the
    // order of their texts.
    std::stable_sort(parts.begin(), parts.end(), [](const TPart& a, const TPart& b) {
        // Symbols are grouped without regard to case, so that the loop below finds the parts of
        // one symbol side by side; the stable sort keeps equal parts in file order.
        if (const int c = a.Symbol.compare(b.Symbol, Qt::CaseInsensitive); c != 0)
            return c < 0;
        if (a.Numbered != b.Numbered)
            return a.Numbered;
        if (a.Numbered)
            return a.Number < b.Number;
        return a.Part.compare(b.Part, Qt::CaseInsensitive) < 0;
    });
    for (size_t i = 0; i < parts.size();) {
        QString value;
        size_t j = i;
        // Starts at i itself, so j always ends beyond i and the outer loop moves on. The parts
        // 12/1 "AB" and 12/2 "CD" give a single value "ABCD" for symbol 12.
        for (; j < parts.size() && parts[j].Symbol.compare(parts[i].Symbol, Qt::CaseInsensitive) == 0; ++j) {
            value += parts[j].Value;
            if ((j + 1) % 20 == 0)
                Progress(Run);
        }
        ImportField(Run, *engine, ID, parts[i].Symbol, value);
        i = j;
    }
    // 6.4.
    if (Run.ETecla->SectionExists(ID)) {
        platform::TStringList settings;
        Run.ETecla->ReadSectionValues(ID, settings);
        QStringList text;
        for (int i = 0; i < settings.Count(); ++i)
            text.append(settings.Strings(i));
        Doc.SetDataEx(QStringLiteral("EDeklaracje"), text.join(QStringLiteral("\r\n")));
    }
    // 6.5. The approval is written under the key the document window and the
    // document flags read.
    Doc.SetDataEx(QStringLiteral("UserSets"),
                  SectionValue(*Run.FormFile, ID, QStringLiteral("zatw")) == u"1" ? QStringLiteral("DocApproved=1")
                                                                                  : QStringLiteral("DocApproved=0"));
    // Only the exact text "1" counts as yes; a missing key gives 0.
    Doc.SetDataEx(QStringLiteral("Print"),
                  SectionValue(*Run.FormFile, ID, QStringLiteral("bylWydruk")) == u"1" ? QStringLiteral("Approved=1")
                                                                                       : QStringLiteral("Approved=0"));
    // 6.6.
    engine->Calculate(nullptr, false, false, true, false);
    // 6.7.
    Doc.SetDateCreate(DateCreate != 0 ? DateCreate : DateModify);
    // Both dates are set after the calculation, so that they are the last to be written; a missing
    // creation date takes the value of this one.
    Doc.SetDateModify(DateModify);
    engine->SetSysValues(false);
}

void TImportYearFromOldZUV::ImportField(TRun& Run, IFormularzeZUV_Doc& Engine, const QString& ID, const QString& Symbol,
                                        const QString& OldValue)
{
    IntfPtr<IFormularzeZUV_DataField> field = Engine.DataFieldBySymbol(Symbol, false, 0);
    // A symbol the present form does not know is dropped without a message.
    if (!field)
        return;
    const QString value = QString(OldValue).replace(kOldLineBreak, kLineBreakChar);
    auto fieldValue = field->GetFieldValue();
    const interfaces::TFormularzeZUV_ValueType type = fieldValue ? fieldValue->ValueType() : interfaces::vt_Text;
    core::TFastMemIniFile& ff = *Run.FormFile;
    platform::TStringList items;
    switch (type) {
    case interfaces::vt_Text:
    case interfaces::vt_Bits:
        items.Add(QStringLiteral("V=") + value);
        break;
    case interfaces::vt_Int:
    case interfaces::vt_Float:
    case interfaces::vt_Currency: {
        // An amount ending in ",-" sets this on the engine, for the document and not for the field
        // alone.
        if (type == interfaces::vt_Currency && value.endsWith(QStringLiteral(",-")))
            Engine.SetZakKwotBezDec(true);
        // V gets the number with the stored signs, while O keeps the text as the old file has it.
        const QString converted = ConvertOldNumber(value, Engine.GetDecimalSeparator(), Engine.GetThousandSeparator());
        items.Add(QStringLiteral("V=") + converted);
        items.Add(QStringLiteral("O=") + value);
        const QString adder = ff.ReadString(QStringLiteral("kwoty_") + ID, Symbol, QString());
        const QString formulaKey = QStringLiteral("p") + Symbol;
        const QString wzory = QStringLiteral("wzory_") + ID;
        if (!adder.isEmpty()) {
            // Lines alternate between a description and its amount. With the four lines Paper /
            // 100 / Ink / 20 the loop takes k = 1 and 3 and makes "100=Paper" and "20=Ink", which
            // go into SUM behind the total; a last line without a partner is left out.
            const QStringList adderLines = adder.split(kOldLineBreak);
            QStringList adderItems;
            for (qsizetype k = 1; k < adderLines.size(); k += 2)
                adderItems.append(u'"' + ConvertLooseNumber(adderLines.at(k)) + u'=' + adderLines.at(k - 1) + u'"');
            items.Add(QStringLiteral("I=") + converted + QStringLiteral("=SUM(") + adderItems.join(u',') + u')');
        } else if (ff.ValueExists(wzory, formulaKey)) {
            items.Add(QStringLiteral("I=") + ConvertLooseNumber(ff.ReadString(wzory, formulaKey, QString())));
        } else {
            items.Add(QStringLiteral("IT"));
        }
        break;
    }
    case interfaces::vt_Date:
        field->SetValueAsText(value);
        if (!value.isEmpty() && field->GetValueAsText().isEmpty()) {
            items.Add(QStringLiteral("I=") + value);
            items.Add(QStringLiteral("O=") + value);
        } else {
            items.SetCommaText(field->GetAsString());
        }
        break;
    case interfaces::vt_Bool:
        break;
    }
    const QString notes = ff.ReadString(ID + QStringLiteral("_nota"), QStringLiteral("p") + Symbol, QString());
    // Notes take a real line break here, unlike values, where it is a single character.
    if (!notes.isEmpty())
        items.Add(QStringLiteral("N=") + QString(notes).replace(kOldLineBreak, QStringLiteral("\r\n")));
    field->SetAsString(items.CommaText());
}

} // namespace store
