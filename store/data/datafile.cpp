#include "store/data/datafile.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "core/ini/ininames.h"
#include "core/text/crc32.h"
#include "core/text/packedstring.h"
#include "core/text/textutils.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "store/data/datadoc.h"
#include "store/db/dbroutines.h"
#include "store/diagnostics.h"
#include "store/storelimits.h"

#include <algorithm>
#include <utility>

namespace store {

namespace {

const QString kDocList = QStringLiteral("DocList");
// Up to this many records, opening reads every record's ID and symbol from its section
// (which costs little then); a larger file takes them from its list until a record is
// used.
constexpr int kCheckedAtOpening = 1000;
const QString kParams = QStringLiteral("Params");
const QString kSaveStamp = QStringLiteral("SaveStamp");
const QString kSaveStamps = QStringLiteral("SaveStamps");
const QChar kQuote = u'"';

QString NotWrittenMessage(const QString& Table)
{
    return QStringLiteral("Nie udało się zapisać pliku danych \"%1\".").arg(Table);
}

QString DocSection(const QString& ID)
{
    return QStringLiteral("Doc_") + ID;
}

QString LinesText(IIniDataBase& Db, const QString& Table, const QString& Section)
{
    platform::TStringList lines;
    Db.ReadSectionValues(Table, Section, lines);
    return lines.Count() > 0 ? lines.Text() : QString();
}

QString UnpackBase64(const QString& Value, core::TUnpackBudget& Budget)
{
    return core::UnpackString(QStringView(Value), false, Budget);
}

QString PackBase64(const QString& Value)
{
    return QString::fromLatin1(core::PackStringWithinRatio(Value, false));
}

QStringList StrictCommaItems(const QString& Text)
{
    platform::TStringList list;
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(Text);
    return list.ToStringArray();
}

} // namespace

QString DataDocSK(const QString& DateCreateText, const QString& DateModifyText, const QString& Data)
{
    // TextCRC32 of the three texts joined, converted piece by piece into one small
    // buffer: the code page maps character by character, so the bytes are the same,
    // without a copy of the data. A piece never ends between the two halves of a
    // surrogate pair, which stand for one "?".
    constexpr qsizetype kPiece = 4096;
    char bytes[kPiece];
    core::TCRC32 crc;
    for (const QString* part : {&DateCreateText, &DateModifyText, &Data}) {
        QStringView rest(*part);
        while (!rest.isEmpty()) {
            qsizetype size = std::min(rest.size(), kPiece);
            if (size < rest.size() && rest[size - 1].isHighSurrogate())
                --size;
            crc.AddBytes(bytes, platform::EncodeCp1250To(rest.first(size), bytes));
            rest = rest.sliced(size);
        }
    }
    return ReverseText(QString::number(crc.CRC(), 16).toUpper());
}

TFormularzeZUV_DataFile::TFormularzeZUV_DataFile(const QString& AID, const QString& AUserID, IIniDataBase* AIniDB)
    : FID(AID), FUserID(AUserID), DIndexFileName(QStringLiteral("DIndex.dta")), FIniDB(AIniDB)
{
    LoadDocs();
}

TFormularzeZUV_DataFile::TFormularzeZUV_DataFile(TNoLoad, const QString& AID, const QString& AUserID,
                                                 IIniDataBase* AIniDB)
    : FID(AID), FUserID(AUserID), DIndexFileName(QStringLiteral("DIndex.dta")), FIniDB(AIniDB)
{ }

TFormularzeZUV_DataFile::~TFormularzeZUV_DataFile()
{
    platform::LogNeverThrow(lcStore(), "saving a data file on release", [this] {
        if (!flush())
            core::LogFailure(lcStore(),
                             QStringLiteral("The data file %1 was not written: %2").arg(TableName(), GetErrors()));
    });
}

bool TFormularzeZUV_DataFile::flush()
{
    return !IsModified() || SaveDocs(false, false);
}

QString TFormularzeZUV_DataFile::TableName()
{
    return QStringLiteral("D_") + GetID() + QStringLiteral(".dta");
}

QString TFormularzeZUV_DataFile::GetID()
{
    if (FID.isEmpty())
        FID = core::NewUniqueID(true);
    return FID;
}

bool TFormularzeZUV_DataFile::IsModified()
{
    return FModified || std::any_of(FDataDocs.begin(), FDataDocs.end(), [](const std::unique_ptr<TSlot>& slot) {
               return slot->Doc && slot->Doc->IsModified();
           });
}

void TFormularzeZUV_DataFile::SetIsModified(bool Value)
{
    FModified = Value;
    if (Value)
        return;
    for (const std::unique_ptr<TSlot>& slot : FDataDocs) {
        if (!slot->Doc)
            continue;
        slot->Doc->SetIsModified(false);
        slot->Doc->HiddenInfoIDs()->SetIsModified(false);
    }
}

void TFormularzeZUV_DataFile::LoadDocs()
{
    FDataDocs.clear();
    FDocsByID.clear();
    FByIDState = TByID::None;
    FLoadedDB = FIniDB;
    if (!FIniDB)
        return;
    FIniDB->Refresh(false);
    // A new budget per load: the records of this load share it as they are unpacked.
    const QString table = TableName();
    FLoadedTable = table;
    platform::TStringList docList;
    FIniDB->ReadSectionValues(table, kDocList, docList);
    FBudget = std::make_unique<core::TUnpackBudget>(UnpackBudgetForRecords(docList.Count()));
    FDataOK = true;
    FDataDocs.reserve(size_t(docList.Count()));
    // Only what the list holds: the sections wait in the table until the record is
    // used. A line without a symbol has its record's section read now.
    FAllChecked = true;
    QString symbol;
    for (int i = 0; i < docList.Count(); ++i) {
        auto slot = std::make_unique<TSlot>();
        slot->Key = docList.Names(i);
        slot->ID = slot->Key;
        QString listed = docList.ValueFromIndex(i);
        if (listed != symbol)
            symbol = listed; // the records of a file share their symbol's text
        slot->Symbol = symbol;
        slot->Checked = false;
        if (symbol.isEmpty() || docList.Count() <= kCheckedAtOpening)
            CheckSlot(*slot, true);
        FAllChecked = FAllChecked && slot->Checked;
        AddSlot(std::move(slot));
    }
    // The file answers for the form it was opened for and saves into itself: a
    // stored ID that names another form (a damaged or edited file) is only reported,
    // and the next save writes the right one.
    const QString storedID = FIniDB->ReadString(table, kParams, QStringLiteral("ID"), QString());
    if (FID.isEmpty())
        FID = storedID;
    else if (storedID.compare(FID, Qt::CaseInsensitive) != 0
             && (!storedID.isEmpty() || FIniDB->ValueExists(table, kParams, QStringLiteral("ID"))))
        core::LogFailure(lcStore(),
                         QStringLiteral("Plik danych %1 podaje identyfikator \"%2\" zamiast \"%3\"; "
                                        "zostanie poprawiony przy następnym zapisie.")
                             .arg(table, storedID, FID));
    FTitle = FIniDB->ReadString(table, kParams, QStringLiteral("Title"), FTitle);
    FDateCreate = FIniDB->ReadDateTime(table, kParams, QStringLiteral("DateCreate"), 0);
    FDateModify = FIniDB->ReadDateTime(table, kParams, QStringLiteral("DateModify"), 0);
    SetIsModified(false);
}

TFormularzeZUV_DataFile::RecordPtr TFormularzeZUV_DataFile::LoadDoc(const TSlot& Slot)
{
    IIniDataBase& db = *FLoadedDB;
    const QString& table = FLoadedTable;
    const QString& Key = Slot.Key;
    const QString s = DocSection(Key);
    auto read = [&](const char* ident) { return db.ReadString(table, s, QString::fromLatin1(ident), QString()); };

    // The ID and symbol read at opening: the record stays where the index put it.
    RecordPtr created(core::New<TFormularzeZUV_DataDoc>(Slot.ID, Slot.Symbol));
    TFormularzeZUV_DataDoc& doc = *created;
    if (!Slot.ID.isEmpty() && !db.SectionExists(table, s)) {
        // Erased since the file was opened (the table is being replaced): nothing to
        // trust, and nothing to write back.
        doc.SetLastError(interfaces::dderr_DataError);
        doc.SetIsModified(false);
        return created;
    }

    const QString notes = read("Notes");
    if (!notes.isEmpty()) {
        QString unpacked;
        try {
            unpacked = UnpackBase64(notes, *FBudget);
        } catch (const core::EUnpackLimitError&) {
            throw;
        } catch (const platform::Exception&) {
            // Notes that do not unpack are empty notes.
        }
        doc.SetNotes(unpacked);
    }
    doc.SetParentDataDocsID(read("PID"));
    doc.SetChildDataDocsID(read("CID"));
    doc.SetDataAreaID(read("DataArea"));
    doc.SetAlias(read("Alias"));
    doc.SetUserCaption(read("Name"));

    const QChar dateSep = db.ReadChar(table, s, QStringLiteral("DateSep"), doc.GetDateSeparator());
    doc.SetDateFormat(db.ReadString(table, s, QStringLiteral("DateFormat"), doc.GetDateFormat()));
    const QChar decSep = db.ReadChar(table, s, QStringLiteral("DecSep"), doc.GetDecimalSeparator());
    const QChar thSep = db.ReadChar(table, s, QStringLiteral("ThSep"), doc.GetThousandSeparator());
    // All three as a double quote: an older writer's empty characters.
    if (!(dateSep == kQuote && decSep == kQuote && thSep == kQuote)) {
        doc.SetDateSeparator(dateSep);
        doc.SetDecimalSeparator(decSep);
        doc.SetThousandSeparator(thSep);
    }

    auto readBool = [&](const char* ident, bool current) {
        return db.ReadBool(table, s, QString::fromLatin1(ident), current);
    };
    doc.SetUpperCaseOutputText(readBool("UpperCaseOutputText", doc.GetUpperCaseOutputText()));
    doc.SetAlwaysNullVisibleInCurrencyResult(
        readBool("Al0VisibleInCurrRes", doc.GetAlwaysNullVisibleInCurrencyResult()));
    doc.SetAlwaysNullVisibleInNumbersResult(readBool("Al0VisibleInNumRes", doc.GetAlwaysNullVisibleInNumbersResult()));
    doc.SetZakKwotBezDec(readBool("ZakKwotBezDec", doc.GetZakKwotBezDec()));
    doc.SetUseThousandSeparator(readBool("UseThSep", doc.GetUseThousandSeparator()));
    doc.SetTerminatesAmountWithoutDecimal(readBool("TermAmountWithoutDec", doc.GetTerminatesAmountWithoutDecimal()));

    doc.SetFontName(db.ReadString(table, s, QStringLiteral("FontName"), doc.GetFontName()));
    const QString styles =
        db.ReadString(table, s, QStringLiteral("FontStyles"), platform::IntToHex(uint32_t(doc.GetFontStyles()), 2));
    doc.SetFontStyles(TDataDocFontStyles(core::HexToInt64Def(styles, 0) & 0xFF));
    const QString color =
        db.ReadString(table, s, QStringLiteral("FontColor"), platform::IntToHex(doc.GetFontColor(), 8));
    doc.SetFontColor(uint32_t(core::HexToInt64Def(color, DefaultDataDocFontColor)));

    doc.SetDateCreate(db.ReadDateTime(table, s, QStringLiteral("DateCreate"), 0));
    doc.SetDateModify(db.ReadDateTime(table, s, QStringLiteral("DateModify"), 0));

    const QString legacyData = QStringLiteral("Data_") + Key;
    if (db.SectionExists(table, legacyData)) {
        doc.SetData(LinesText(db, table, legacyData));
    } else {
        try {
            doc.SetData(UnpackBase64(read("Data"), *FBudget));
        } catch (const core::EUnpackLimitError&) {
            throw;
        } catch (const platform::Exception&) {
            doc.SetLastError(interfaces::dderr_DataError);
        }
    }

    for (const QString& name : StrictCommaItems(read("DataExNames"))) {
        try {
            doc.SetDataEx(name,
                          UnpackBase64(db.ReadString(table, s, QStringLiteral("DataEx_") + name, QString()), *FBudget));
        } catch (const core::EUnpackLimitError&) {
            throw;
        } catch (const platform::Exception&) {
            // Kept from being written back with the value missing.
            doc.SetLastError(interfaces::dderr_DataError);
        }
    }

    // A line the database could not write back (a damaged or hand-made file) is left
    // out here, where it comes in, so that the record can still be saved.
    platform::TStringList hidden;
    hidden.SetText(LinesText(db, table, QStringLiteral("HiddenInfo_") + Key));
    for (int i = hidden.Count() - 1; i >= 0; --i)
        if (const QString fault = core::IniLineFault(hidden.Strings(i)); !fault.isEmpty()) {
            core::LogFailure(
                lcStore(),
                QStringLiteral("Dokument \"%1\" w %2: pominięto ukrytą informację: %3").arg(Key, table, fault));
            hidden.Delete(i);
        }
    doc.HiddenInfoIDs()->SetAsString(hidden.Count() > 0 ? hidden.Text() : QString());
    doc.HiddenInfoIDs()->SetIsModified(false);

    const QString storedSK = read("SK");
    if (doc.LastError() == interfaces::dderr_none && (!doc.GetData().isEmpty() || !storedSK.isEmpty())) {
        if (DataDocSK(read("DateCreate"), read("DateModify"), doc.GetData()) != storedSK) {
            doc.SetLastError(interfaces::dderr_SKError);
            FDataOK = false;
        }
    }
    doc.SetIsModified(false);
    return created;
}

bool TFormularzeZUV_DataFile::LoadSlot(TSlot& Slot)
{
    if (Slot.Doc)
        return true;
    if (!Slot.Refusal.isEmpty())
        return false;
    CheckSlot(Slot);
    if (!FBudget)
        FBudget = std::make_unique<core::TUnpackBudget>(UnpackBudgetForRecords(qsizetype(FDataDocs.size())));
    const qsizetype left = FBudget->Left();
    try {
        Slot.Doc = LoadDoc(Slot);
    } catch (const core::EUnpackLimitError& e) {
        // Refused alone: what its values took before the refusal goes back to the others,
        // and nothing of it is held, so a save leaves its section as stored.
        FBudget->Take(FBudget->Left() - left);
        Slot.Refusal = QStringLiteral("Dokument \"%1\" z pliku %2 nie został wczytany. %3 Plik może być uszkodzony.")
                           .arg(StoredName(Slot), FLoadedTable, e.Message());
        core::LogFailure(lcStore(), Slot.Refusal);
        return false;
    }
    return true;
}

TFormularzeZUV_DataDoc& TFormularzeZUV_DataFile::Record(TSlot& Slot)
{
    if (!LoadSlot(Slot))
        throw platform::Exception(Slot.Refusal);
    return *Slot.Doc;
}

bool TFormularzeZUV_DataFile::DataOK()
{
    bool refused = false;
    for (const std::unique_ptr<TSlot>& slot : FDataDocs)
        if (!LoadSlot(*slot))
            refused = true;
    return FDataOK && !refused;
}

QString TFormularzeZUV_DataFile::RefusedDocName(int32_t Index)
{
    if (Index < 0 || size_t(Index) >= FDataDocs.size())
        return QString();
    TSlot& slot = *FDataDocs[size_t(Index)];
    return LoadSlot(slot) ? QString() : StoredName(slot);
}

QString TFormularzeZUV_DataFile::StoredName(const TSlot& Slot) const
{
    const QString name = FLoadedDB
        ? FLoadedDB->ReadString(FLoadedTable, DocSection(Slot.Key), QStringLiteral("Name"), QString()).trimmed()
        : QString();
    return name.isEmpty() ? Slot.ID : name;
}

int32_t TFormularzeZUV_DataFile::UnpackedDocCount() const
{
    return int32_t(std::count_if(FDataDocs.begin(), FDataDocs.end(),
                                 [](const std::unique_ptr<TSlot>& slot) { return bool(slot->Doc); }));
}

QString TFormularzeZUV_DataFile::RecordNameFault(TFormularzeZUV_DataDoc& Doc)
{
    const QString id = Doc.GetID();
    QString fault = core::IniKeyFault(id);
    if (fault.isEmpty())
        fault = core::IniSectionFault(DocSection(id));
    if (fault.isEmpty())
        fault = core::IniKeyFault(Doc.GetFormulSymbol());
    for (const QString& name : Doc.DataExNames())
        if (fault.isEmpty())
            fault = core::IniKeyFault(QStringLiteral("DataEx_") + name);
    if (fault.isEmpty()) {
        platform::TStringList hidden;
        hidden.SetText(Doc.HiddenInfoIDs()->GetAsString());
        for (int i = 0; i < hidden.Count() && fault.isEmpty(); ++i)
            fault = core::IniLineFault(hidden.Strings(i));
    }
    if (fault.isEmpty())
        return QString();
    return QStringLiteral("Nie można zapisać dokumentu \"%1\" formularza %2: %3").arg(id, Doc.GetFormulSymbol(), fault);
}

QString TFormularzeZUV_DataFile::RecordValueFault(TFormularzeZUV_DataDoc& Doc)
{
    // Values are packed as UTF-16, two bytes a character, and a reader unpacks no value
    // beyond MaxUnpackedStringBytes and no record beyond its table's budget, the smallest
    // being that of a table of one record. What is refused here would be written and
    // then never read back.
    const qsizetype budget = UnpackBudgetForRecords(1);
    qsizetype total = 0;
    QString fault;
    const auto add = [&](const QString& Field, const QString& Value) {
        const qsizetype bytes = Value.size() * qsizetype(sizeof(char16_t));
        total += bytes;
        if (fault.isEmpty() && bytes > core::MaxUnpackedStringBytes)
            fault = QStringLiteral("wartość %1 ma ponad %2 MB i nie dałaby się odczytać.")
                        .arg(Field)
                        .arg(core::MaxUnpackedStringBytes / (1024 * 1024));
    };
    add(QStringLiteral("Data"), Doc.GetData());
    add(QStringLiteral("Notes"), Doc.GetNotes());
    for (const QString& name : Doc.DataExNames())
        add(QStringLiteral("DataEx_") + name, Doc.GetDataEx(name));
    if (fault.isEmpty() && total > budget)
        fault = QStringLiteral("wartości dokumentu mają razem ponad %1 MB i nie dałyby się odczytać.")
                    .arg(QString::number(double(budget) / (1024 * 1024), 'g', 6));
    if (fault.isEmpty())
        return QString();
    return QStringLiteral("Nie można zapisać dokumentu \"%1\" formularza %2: %3")
        .arg(Doc.GetID(), Doc.GetFormulSymbol(), fault);
}

bool TFormularzeZUV_DataFile::SaveDocs(bool TakeDateCreate, bool TakeDateModify)
{
    if (!FIniDB) {
        FSaveError = NotWrittenMessage(TableName());
        return false;
    }
    const QString table = TableName();
    if (const QString fault = core::IniTableFault(table); !fault.isEmpty()) {
        // Such a name would have the database wait for a lock it can never take.
        AddError(fault);
        return false;
    }
    const platform::TDateTime now = platform::Now();
    // The database refuses a name it could not read back by raising: a record that
    // holds one is left unsaved (and marked) and named, the others are saved.
    QList<TFormularzeZUV_DataDoc*> refused;
    QList<RecordPtr> saved;
    bool result = false;
    try {
        for (const std::unique_ptr<TSlot>& slot : FDataDocs) {
            // An untouched record (not unpacked yet, or refused when it was) keeps its
            // section as stored; only its list line is written, under the names the
            // table gave.
            const RecordPtr& doc = slot->Doc;
            QString fault = doc ? RecordNameFault(*doc) : core::IniKeyFault(slot->ID);
            if (fault.isEmpty() && !doc)
                fault = core::IniKeyFault(slot->Symbol);
            if (fault.isEmpty() && doc && doc->IsModified())
                fault = RecordValueFault(*doc);
            // Only a record made or changed here is refused: one read from the table and
            // left alone stays there as it was, like an untouched one, and does not
            // fail the saves of the others.
            if (!fault.isEmpty() && doc && (doc->IsModified() || slot->Key.isEmpty())) {
                AddError(fault);
                refused.append(doc.Get());
                continue;
            }
            if (!fault.isEmpty()) {
                // Nothing of it changed here: it stays in the table as it was, and only
                // the log tells of it.
                core::LogFailure(lcStore(),
                                 QStringLiteral("Nie można zapisać dokumentu \"%1\" formularza %2: %3")
                                     .arg(slot->ID, slot->Symbol, fault));
                continue;
            }
            FIniDB->WriteString(table, kDocList, slot->ID, slot->Symbol);
            if (doc && doc->IsModified()) {
                SaveDoc(*doc, TakeDateCreate, TakeDateModify, now);
                saved.append(doc);
            }
        }
        FIniDB->WriteString(table, kParams, QStringLiteral("ID"), GetID());
        FIniDB->WriteString(table, kParams, QStringLiteral("Title"), GetTitle());
        if (!FIniDB->ValueExists(table, kParams, QStringLiteral("DateCreate")))
            FIniDB->WriteDateTime(table, kParams, QStringLiteral("DateCreate"), now);
        FIniDB->WriteDateTime(table, kParams, QStringLiteral("DateModify"), now);
        // The data file is written before its index entries, both with the same stamp: a
        // save cut between the two leaves an index that is behind, which it sees when it
        // opens (its stamp for the file differs) and repairs. An index kept in the data
        // file's own table is written with it.
        const bool indexApart = !platform::AnsiSameText(IndexTableName(), table);
        const QString stamp = indexApart ? core::NewUniqueID(true) : QString();
        if (indexApart)
            FIniDB->WriteString(table, kParams, kSaveStamp, stamp);
        else
            for (const RecordPtr& doc : saved)
                SaveIndexEntry(*doc);
        result = FIniDB->UpdateFiles(false);
        if (result && indexApart) {
            for (const RecordPtr& doc : saved)
                SaveIndexEntry(*doc);
            FIniDB->WriteString(IndexTableName(), kSaveStamps, table, stamp);
            result = FIniDB->UpdateFiles(false);
        }
    } catch (const platform::Exception& e) {
        AddError(e.Message());
        return false;
    }
    // A failed write keeps the changes marked, so that the next Post tries again
    // instead of reporting success without writing.
    if (!result) {
        FSaveError = NotWrittenMessage(table);
        return false;
    }
    if (refused.isEmpty()) {
        SetIsModified(false);
        return true;
    }
    FModified = false;
    for (const std::unique_ptr<TSlot>& slot : FDataDocs) {
        if (!slot->Doc || refused.contains(slot->Doc.Get()))
            continue;
        slot->Doc->SetIsModified(false);
        slot->Doc->HiddenInfoIDs()->SetIsModified(false);
    }
    return false;
}

void TFormularzeZUV_DataFile::SaveDoc(TFormularzeZUV_DataDoc& Doc, bool TakeDateCreate, bool TakeDateModify,
                                      platform::TDateTime Now)
{
    IIniDataBase& db = *FIniDB;
    const QString table = TableName();
    const QString id = Doc.GetID();
    const QString s = DocSection(id);
    auto writeText = [&](const char* ident, const QString& value) {
        db.WriteString(table, s, QString::fromLatin1(ident), value);
    };
    auto writeOrDelete = [&](const char* ident, const QString& value) {
        if (value.isEmpty())
            db.DeleteKey(table, s, QString::fromLatin1(ident));
        else
            writeText(ident, value);
    };
    // A flag stored only when it differs from its usual value.
    auto writeFlag = [&](const char* ident, bool value, bool usual) {
        if (value == usual)
            db.DeleteKey(table, s, QString::fromLatin1(ident));
        else
            db.WriteBool(table, s, QString::fromLatin1(ident), value);
    };

    writeText("Symbol", Doc.GetFormulSymbol());
    writeText("ID", id);
    writeText("DataArea", Doc.GetDataAreaID());
    writeOrDelete("PID", Doc.GetParentDataDocsID());
    writeOrDelete("CID", Doc.GetChildDataDocsID());
    writeText("Name", Doc.GetUserCaption());
    writeOrDelete("Alias", Doc.GetAlias());
    db.WriteChar(table, s, QStringLiteral("DateSep"), Doc.GetDateSeparator());
    writeText("DateFormat", Doc.GetDateFormat());
    db.WriteChar(table, s, QStringLiteral("DecSep"), Doc.GetDecimalSeparator());
    db.WriteChar(table, s, QStringLiteral("ThSep"), Doc.GetThousandSeparator());
    writeFlag("UpperCaseOutputText", Doc.GetUpperCaseOutputText(), false);
    writeText("FontName", Doc.GetFontName());
    writeText("FontStyles", platform::IntToHex(uint32_t(Doc.GetFontStyles()), 2));
    writeText("FontColor", platform::IntToHex(Doc.GetFontColor(), 8));
    writeFlag("Al0VisibleInCurrRes", Doc.GetAlwaysNullVisibleInCurrencyResult(), false);
    writeFlag("Al0VisibleInNumRes", Doc.GetAlwaysNullVisibleInNumbersResult(), false);
    writeFlag("ZakKwotBezDec", Doc.GetZakKwotBezDec(), false);
    writeFlag("UseThSep", Doc.GetUseThousandSeparator(), true);
    writeFlag("TermAmountWithoutDec", Doc.GetTerminatesAmountWithoutDecimal(), false);
    writeOrDelete("Notes", PackBase64(Doc.GetNotes()));

    // A record whose stored data did not unpack keeps that text, and the dates and SK
    // that go with it, until the caller gives it new data; then it is written whole.
    const bool keepStoredData = Doc.LastError() == interfaces::dderr_DataError && !Doc.DataGiven();
    if (!keepStoredData)
        SaveDocData(Doc, TakeDateCreate, TakeDateModify, Now);

    platform::TStringList hidden;
    hidden.SetText(Doc.HiddenInfoIDs()->GetAsString());
    db.WriteSectionValues(table, QStringLiteral("HiddenInfo_") + id, hidden);
}

void TFormularzeZUV_DataFile::SaveDocData(TFormularzeZUV_DataDoc& Doc, bool TakeDateCreate, bool TakeDateModify,
                                          platform::TDateTime Now)
{
    IIniDataBase& db = *FIniDB;
    const QString table = TableName();
    const QString id = Doc.GetID();
    const QString s = DocSection(id);
    auto writeText = [&](const char* ident, const QString& value) {
        db.WriteString(table, s, QString::fromLatin1(ident), value);
    };
    if (Doc.LastError() == interfaces::dderr_DataError)
        Doc.SetLastError(interfaces::dderr_none); // the caller's data replaces what did not unpack

    const QString data = Doc.GetData();
    if (!data.isEmpty() && Doc.LastError() == interfaces::dderr_SKError && !TakeDateCreate && !TakeDateModify) {
        // A record that failed its check keeps its stored SK, so the fault shows
        // again at the next load; only the modification date moves.
        db.WriteDateTime(table, s, QStringLiteral("DateModify"), Now);
        Doc.SetDateModify(Now);
    } else {
        platform::TDateTime created = TakeDateCreate ? Doc.GetDateCreate() : 0;
        if (created == 0)
            created = Now;
        if (TakeDateCreate || !db.ValueExists(table, s, QStringLiteral("DateCreate"))) {
            db.WriteDateTime(table, s, QStringLiteral("DateCreate"), created);
            Doc.SetDateCreate(created);
        }
        platform::TDateTime modified = TakeDateModify ? Doc.GetDateModify() : 0;
        if (modified == 0)
            modified = Now;
        db.WriteDateTime(table, s, QStringLiteral("DateModify"), modified);
        Doc.SetDateModify(modified);
        const QString createdText = db.ReadString(table, s, QStringLiteral("DateCreate"), QString());
        const QString modifiedText = db.ReadString(table, s, QStringLiteral("DateModify"), QString());
        writeText("SK", DataDocSK(createdText, modifiedText, data));
        // The record holds a valid SK again: later saves keep it valid.
        if (Doc.LastError() == interfaces::dderr_SKError)
            Doc.SetLastError(interfaces::dderr_none);
    }

    const QString legacyData = QStringLiteral("Data_") + id;
    if (db.SectionExists(table, legacyData))
        db.EraseSection(table, legacyData);
    writeText("Data", PackBase64(data));

    const QStringList names = Doc.DataExNames();
    for (const QString& name : names)
        db.WriteString(table, s, QStringLiteral("DataEx_") + name, PackBase64(Doc.GetDataEx(name)));
    if (!names.isEmpty() || db.ValueExists(table, s, QStringLiteral("DataExNames"))) {
        platform::TStringList list;
        list.AddStrings(names);
        writeText("DataExNames", list.CommaText());
    }
}

void TFormularzeZUV_DataFile::SaveIndexEntry(TFormularzeZUV_DataDoc& Doc)
{
    IIniDataBase& db = *FIniDB;
    const QString table = TableName();
    const QString id = Doc.GetID();
    const QString index = IndexTableName();
    db.WriteString(index, QStringLiteral("Symbols"), id, Doc.GetFormulSymbol());
    db.WriteString(index, QStringLiteral("Names"), id, Doc.GetUserCaption());
    db.WriteString(index, QStringLiteral("DataAreas"), id, Doc.GetDataAreaID());
    db.WriteDateTime(index, QStringLiteral("CreationDates"), id, Doc.GetDateCreate());
    db.WriteDateTime(index, QStringLiteral("ModificationDates"), id, Doc.GetDateModify());
    if (Doc.ParentDataDocIDCount() > 0)
        db.WriteString(index, QStringLiteral("Parents"), id, QStringLiteral("1"));
    else
        db.DeleteKey(index, QStringLiteral("Parents"), id);
    db.WriteString(index, QStringLiteral("ShortNames"), Doc.GetFormulSymbol(), FormShortName(Doc));
    db.WriteString(index, QStringLiteral("DocIndex"), table, Doc.GetFormulSymbol());
}

QString TFormularzeZUV_DataFile::FormShortName(TFormularzeZUV_DataDoc&)
{
    return GetTitle();
}

int TFormularzeZUV_DataFile::IndexOf(const IFormularzeZUV_DataDoc* ADataDoc) const
{
    // A record passed in was handed out, so its slot holds it.
    for (size_t i = 0; i < FDataDocs.size(); ++i)
        if (FDataDocs[i]->Doc && static_cast<const IFormularzeZUV_DataDoc*>(FDataDocs[i]->Doc.Get()) == ADataDoc)
            return int(i);
    return -1;
}

void TFormularzeZUV_DataFile::AddSlot(std::unique_ptr<TSlot> Slot)
{
    if (FByIDState == TByID::Indexed) {
        TIDEntry& entry = FDocsByID[Slot->ID];
        if (entry.Count++ == 0)
            entry.Only = Slot.get();
    }
    FDataDocs.push_back(std::move(Slot));
}

void TFormularzeZUV_DataFile::CheckSlot(TSlot& Slot, bool Opening)
{
    if (Slot.Checked)
        return;
    Slot.Checked = true;
    if (!FLoadedDB)
        return;
    const QString s = DocSection(Slot.Key);
    // A section erased since the open (the table being replaced) has nothing to tell:
    // the record keeps its list line's names.
    if (!Opening && !FLoadedDB->SectionExists(FLoadedTable, s))
        return;
    QString id = FLoadedDB->ReadString(FLoadedTable, s, QStringLiteral("ID"), QString());
    const QString symbol = FLoadedDB->ReadString(FLoadedTable, s, QStringLiteral("Symbol"), QString());
    if (symbol != Slot.Symbol)
        Slot.Symbol = symbol;
    if (id == Slot.ID)
        return;
    if (FByIDState == TByID::Indexed) {
        const auto old = FDocsByID.find(Slot.ID);
        if (old != FDocsByID.end() && --old->Count == 0) {
            FDocsByID.erase(old);
        } else if (old != FDocsByID.end() && old->Count == 1) {
            const QString& oldID = Slot.ID;
            const auto left = std::find_if(FDataDocs.begin(), FDataDocs.end(), [&](const std::unique_ptr<TSlot>& slot) {
                return slot.get() != &Slot && slot->ID == oldID;
            });
            old->Only = left != FDataDocs.end() ? left->get() : nullptr;
        }
        TIDEntry& entry = FDocsByID[id];
        if (entry.Count++ == 0)
            entry.Only = &Slot;
    }
    Slot.ID = std::move(id);
}

TFormularzeZUV_DataFile::TSlot* TFormularzeZUV_DataFile::SlotByID(const QString& AID)
{
    for (;;) {
        TSlot* slot = FindSlot(AID);
        if (slot && slot->Checked)
            return slot;
        if (slot) {
            CheckSlot(*slot); // its section may name another ID
            continue;
        }
        if (FAllChecked)
            return nullptr;
        // No list line names the ID: a section read under another key may.
        FAllChecked = true;
        for (const std::unique_ptr<TSlot>& each : FDataDocs)
            CheckSlot(*each);
    }
}

TFormularzeZUV_DataFile::TSlot* TFormularzeZUV_DataFile::FindSlot(const QString& AID)
{
    if (FByIDState == TByID::None) {
        // The first look-up after opening (one document opened among many) costs less
        // as a walk over the list than building the index would; the next one builds it.
        FByIDState = TByID::Scanned;
        for (const std::unique_ptr<TSlot>& slot : FDataDocs)
            if (slot->ID == AID)
                return slot.get();
        return nullptr;
    }
    if (FByIDState == TByID::Scanned) {
        FByIDState = TByID::Indexed;
        FDocsByID.reserve(qsizetype(FDataDocs.size()));
        for (const std::unique_ptr<TSlot>& slot : FDataDocs) {
            TIDEntry& entry = FDocsByID[slot->ID];
            if (entry.Count++ == 0)
                entry.Only = slot.get();
        }
    }
    const auto found = FDocsByID.constFind(AID);
    if (found == FDocsByID.cend())
        return nullptr;
    if (found->Count == 1)
        return found->Only;
    // Two records of one ID (a file put together by hand or by two programs): the first
    // in the list's current order.
    for (const std::unique_ptr<TSlot>& slot : FDataDocs)
        if (slot->ID == AID)
            return slot.get();
    return nullptr;
}

IFormularzeZUV_DataFile::DocPtr TFormularzeZUV_DataFile::DataDocByID(const QString& AID)
{
    TSlot* slot = SlotByID(AID);
    return slot ? DocPtr(&Record(*slot)) : nullptr;
}

IFormularzeZUV_DataFile::DocPtr TFormularzeZUV_DataFile::GetDataDocs(int32_t Index)
{
    if (Index < 0 || size_t(Index) >= FDataDocs.size())
        return nullptr;
    return DocPtr(&Record(*FDataDocs[size_t(Index)]));
}

void TFormularzeZUV_DataFile::MoveTo(IFormularzeZUV_DataDoc* ADataDoc, int32_t IndexTo)
{
    const int from = IndexOf(ADataDoc);
    if (from < 0 || IndexTo < 0 || size_t(IndexTo) >= FDataDocs.size())
        return;
    const auto at = FDataDocs.begin();
    if (from < IndexTo)
        std::rotate(at + from, at + from + 1, at + IndexTo + 1);
    else
        std::rotate(at + IndexTo, at + from, at + from + 1);
}

IFormularzeZUV_DataFile::DocPtr TFormularzeZUV_DataFile::NewDataDoc(const QString& AID, const QString& AFormulSymbol)
{
    auto slot = std::make_unique<TSlot>();
    slot->ID = AID;
    slot->Symbol = AFormulSymbol;
    slot->Doc = RecordPtr(core::New<TFormularzeZUV_DataDoc>(AID, AFormulSymbol));
    const DocPtr doc(slot->Doc.Get());
    AddSlot(std::move(slot));
    return doc;
}

int32_t TFormularzeZUV_DataFile::RemoveDataDoc(IFormularzeZUV_DataDoc* ADataDoc)
{
    if (!ADataDoc)
        return -1;
    const QString id = ADataDoc->GetID();
    const int index = IndexOf(ADataDoc);
    if (FIniDB) {
        const QString table = TableName();
        FIniDB->DeleteKey(table, kDocList, id);
        FIniDB->EraseSection(table, DocSection(id));
        FIniDB->EraseSection(table, QStringLiteral("HiddenInfo_") + id);
        // An older record's data would otherwise come back with a new record of this ID.
        FIniDB->EraseSection(table, QStringLiteral("Data_") + id);
    }
    if (index >= 0) {
        const QString slotID = FDataDocs[size_t(index)]->ID;
        FDataDocs.erase(FDataDocs.begin() + index);
        const auto entry = FDocsByID.find(slotID); // none while not indexed
        if (entry != FDocsByID.end() && --entry->Count == 0) {
            FDocsByID.erase(entry);
        } else if (entry != FDocsByID.end() && entry->Count == 1) {
            const auto left = std::find_if(FDataDocs.begin(), FDataDocs.end(),
                                           [&](const std::unique_ptr<TSlot>& slot) { return slot->ID == slotID; });
            entry->Only = left != FDataDocs.end() ? left->get() : nullptr;
        }
    }
    if (FIniDB) {
        // As a save does: the data file first, then its index entries.
        const QString table = TableName();
        const QString indexTable = IndexTableName();
        const bool indexApart = !platform::AnsiSameText(indexTable, table);
        const QString stamp = indexApart ? core::NewUniqueID(true) : QString();
        if (indexApart)
            FIniDB->WriteString(table, kParams, kSaveStamp, stamp);
        if (!indexApart || FIniDB->UpdateFiles(false)) {
            for (const char* section :
                 {"Symbols", "Parents", "Names", "ModificationDates", "CreationDates", "DataAreas"})
                FIniDB->DeleteKey(indexTable, QString::fromLatin1(section), id);
            if (indexApart)
                FIniDB->WriteString(indexTable, kSaveStamps, table, stamp);
            FIniDB->UpdateFiles(false);
        }
    }
    return index;
}

void TFormularzeZUV_DataFile::SetTitle(const QString& Value)
{
    if (FTitle == Value)
        return;
    FTitle = Value;
    FModified = true;
}

bool TFormularzeZUV_DataFile::Post(bool UseDocDates)
{
    if (FImportMode || IsModified())
        return SaveDocs(UseDocDates, UseDocDates);
    return true;
}

void TFormularzeZUV_DataFile::Refresh()
{
    if (FIniDB && FIniDB->Refresh(false))
        LoadDocs();
}

QString TFormularzeZUV_DataFile::GetErrors()
{
    // This file's own reports (names it refused) and the database's (where the changes
    // went) first; a failure neither described still gets a message, so a failed Post
    // never reads as success.
    QString errors = std::exchange(FErrors, QString());
    const QString database = FIniDB ? FIniDB->GetLastErrors() : QString();
    if (!database.isEmpty())
        errors += (errors.isEmpty() ? QString() : QStringLiteral("\r\n")) + database;
    const QString notWritten = std::exchange(FSaveError, QString());
    if (!notWritten.isEmpty())
        errors += (errors.isEmpty() ? QString() : QStringLiteral("\r\n")) + notWritten;
    return errors;
}

void TFormularzeZUV_DataFile::AddError(const QString& Text)
{
    core::LogFailure(lcStore(), Text);
    if (!FErrors.isEmpty())
        FErrors += QStringLiteral("\r\n");
    FErrors += Text;
}

} // namespace store
