#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/documentstore.h"
#include "interfaces/inidatabase.h"
#include "store/db/livelists.h"

#include <QHash>

#include <memory>
#include <vector>

namespace core {
class TUnpackBudget;
}

namespace store {

class TFormularzeZUV_DataDoc;
using interfaces::IFormularzeZUV_DataDoc;
using interfaces::IFormularzeZUV_DataFile;
using interfaces::IIniDataBase;

// The integrity value of one record: the CRC-32 register over the Windows-1250 bytes
// of the stored creation and modification date texts and the plain data, written as
// upper-case hexadecimal without leading zeros and reversed.
QString DataDocSK(const QString& DateCreateText, const QString& DateModifyText, const QString& Data);

// All stored documents of one form: the table "D_" + symbol + ".dta" of the
// document-data database. Writes back only the records that changed, checks each
// record's integrity value and keeps the document index DIndex.dta in step with what
// it writes.
//
// Opening a file of more than a thousand records reads only [DocList]: a record's ID
// and symbol are taken from its list line (key and value) until its section is first
// read (a smaller file has them read from every section at once), and the record stays packed in the
// table until it is first handed out (GetDataDocs, DataDocByID); only then is it read,
// unpacked and checked, and its section's own ID and symbol replace the list's. So
// opening one document of a large file reads that document's section, not every
// document's. An ID no list line names makes the file read every section's ID once (a
// hand-edited section may name another ID than its line). A record not handed out yet
// is untouched: a save writes its [DocList] line as it stood and leaves its section as
// stored. DataOK reads every record, since it answers for all of them (false when one
// failed its check or was refused). Records are found by ID through an index.
//
// A record whose data or extra data did not unpack (LastError dderr_DataError) was
// read only in part: a save of it, changed, writes its other keys and leaves the stored
// data, extra data, dates and SK alone until the caller gives it new data; then it is
// written whole. A record nobody changed is never written. A save writes the data
// file first and the index entries after it, both marked with one stamp (the data
// file's [Params] SaveStamp, the index's [SaveStamps] entry for the table), so that
// an index left behind by a cut save notices and repairs itself. Owners call flush()
// before releasing the last reference; the destruction saves what is left too, but
// only logs a failure. The records of one load share one unpack budget (StoreLimits),
// charged as each record is unpacked on first use: the record whose unpacking passes it
// (or whose value packs beyond the ratio) is refused alone. Handing it out raises
// platform::Exception naming the record and the file, as does every later hand-out
// until the next load; the other records list, open and save as before, and a save
// writes the refused one's [DocList] line and leaves its section as stored.
class TFormularzeZUV_DataFile : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DataFile>
{
public:
    TFormularzeZUV_DataFile(const QString& AID, const QString& AUserID, IIniDataBase* AIniDB);
    ~TFormularzeZUV_DataFile() override;

    virtual QString TableName();
    // The table the index entries go to.
    virtual QString IndexTableName() { return DIndexFileName; }
    virtual void LoadDocs();
    // Writes the changed records (dates taken from the records when asked), the
    // index entries and [Params]; false when the database could not be written, and
    // then the changes stay marked for the next save and GetErrors says why. A record
    // made or changed here that holds a name the database could not read back, or a
    // table name that names no file, is not written: false, the record named in
    // GetErrors, the others saved. A stored record holding such a name that nobody
    // changed stays in the table as it was and fails nothing.
    bool SaveDocs(bool TakeDateCreate, bool TakeDateModify);
    // Saves when something changed; false when the save failed.
    bool flush();

    bool IsModified();
    // False clears the file's flag and every record's; true sets the file's only.
    void SetIsModified(bool Value);

    DocPtr DataDocByID(const QString& AID) override;
    int32_t DataDocCount() override { return int32_t(FDataDocs.size()); }
    // The records handed out so far (the others are untouched).
    int32_t UnpackedDocCount() const;
    // The name (caption, else ID) of the record at Index when it is refused (read now
    // when it was not read yet); empty when it reads, and for an index out of range.
    QString RefusedDocName(int32_t Index);
    QString GetDataAreaID() override { return QString(); }
    DocPtr GetDataDocs(int32_t Index) override;
    QString GetID() override;
    QString GetTitle() override { return FTitle; }
    QString GetUserID() override { return FUserID; }
    void MoveTo(IFormularzeZUV_DataDoc* ADataDoc, int32_t IndexTo) override;
    DocPtr NewDataDoc(const QString& AID, const QString& AFormulSymbol) override;
    int32_t RemoveDataDoc(IFormularzeZUV_DataDoc* ADataDoc) override;
    void SetTitle(const QString& Value) override;
    bool DataOK() override;
    platform::TDateTime GetDateCreate() override { return FDateCreate; }
    platform::TDateTime GetDateModify() override { return FDateModify; }
    void SetDateCreate(platform::TDateTime Value) override { FDateCreate = Value; }
    void SetDateModify(platform::TDateTime Value) override { FDateModify = Value; }
    bool Post(bool UseDocDates) override;
    void Refresh() override;
    QString GetErrors() override;
    bool GetImportMode() override { return FImportMode; }
    void SetImportMode(bool Value) override { FImportMode = Value; }

    // The manager that made the file (not held): two managers over one folder keep
    // data files of their own.
    const void* Owner() const { return FOwner; }
    void SetOwner(const void* Value) { FOwner = Value; }

protected:
    // For derived tables: nothing is loaded here (their TableName is not theirs yet);
    // the derived constructor calls LoadDocs.
    struct TNoLoad
    { };
    TFormularzeZUV_DataFile(TNoLoad, const QString& AID, const QString& AUserID, IIniDataBase* AIniDB);
    IIniDataBase* IniDB() const { return FIniDB.Get(); }
    // A table that is not the form's own (a one-file store) takes the ID its
    // [Params] holds at the next load.
    void ForgetID() { FID.clear(); }
    void SetIniDB(IIniDataBase* Value) { FIniDB = Value; }
    // The short name the index keeps for a record's form: the file's title, which is
    // the form's short name for a form's own table.
    virtual QString FormShortName(TFormularzeZUV_DataDoc& Doc);

private:
    using RecordPtr = platform::IntfPtr<TFormularzeZUV_DataDoc>;

    // One entry of the record list. Key is the [DocList] key (a record made here has
    // none); ID and Symbol are the list line's key and value until Checked, then those
    // of the record's section; Doc is empty while the record is untouched. Refusal: why
    // the record could not be read (unpacked beyond the budget or the ratio); it then
    // stays untouched until a reload.
    struct TSlot
    {
        QString Key;
        QString ID;
        QString Symbol;
        RecordPtr Doc;
        QString Refusal;
        bool Checked = true;
    };
    // The slots of one ID: the first one when it is the only one (with more, the list
    // order decides, which MoveTo changes).
    struct TIDEntry
    {
        TSlot* Only = nullptr;
        int Count = 0;
    };

    int IndexOf(const IFormularzeZUV_DataDoc* ADataDoc) const;
    // Why the record cannot be stored (a name the database could not read back: its
    // ID, symbol, extra data names or hidden-info lines); empty when it can.
    static QString RecordNameFault(TFormularzeZUV_DataDoc& Doc);
    // The reason a changed record's values would not read back (a value beyond what a
    // reader unpacks, or a record beyond the budget of a table of one record), naming the
    // field; empty when they would.
    static QString RecordValueFault(TFormularzeZUV_DataDoc& Doc);
    // Kept for GetErrors and logged.
    void AddError(const QString& Text);
    TSlot* SlotByID(const QString& AID);
    // The first slot of this ID as the slots' IDs stand now.
    TSlot* FindSlot(const QString& AID);
    // Takes the slot's ID and symbol from its section, keeping the ID index in step;
    // after the opening, a section erased since leaves them as they are.
    void CheckSlot(TSlot& Slot, bool Opening = false);
    void AddSlot(std::unique_ptr<TSlot> Slot);
    // Reads the slot's record on first use; false when it is refused (now or before),
    // its Refusal then saying why.
    bool LoadSlot(TSlot& Slot);
    // The record's stored caption, else its ID.
    QString StoredName(const TSlot& Slot) const;
    // The record of the slot, read from the table on first use. Raises its refusal.
    TFormularzeZUV_DataDoc& Record(TSlot& Slot);
    // Reads, unpacks and checks one stored record, charging the file's unpack budget.
    RecordPtr LoadDoc(const TSlot& Slot);
    void SaveDoc(TFormularzeZUV_DataDoc& Doc, bool TakeDateCreate, bool TakeDateModify, platform::TDateTime Now);
    // The dates, SK, data and extra data of a record.
    void SaveDocData(TFormularzeZUV_DataDoc& Doc, bool TakeDateCreate, bool TakeDateModify, platform::TDateTime Now);
    // The record's entries in the index table.
    void SaveIndexEntry(TFormularzeZUV_DataDoc& Doc);

    std::vector<std::unique_ptr<TSlot>> FDataDocs;
    // Built on the second look-up by ID after a load (the first walks the list); kept
    // by every change of the list from then on.
    QHash<QString, TIDEntry> FDocsByID;
    enum class TByID {
        None, // no look-up yet
        Scanned, // one look-up walked the list
        Indexed // FDocsByID holds every slot
    };
    TByID FByIDState = TByID::None;
    // Every slot is Checked (none was left to read at the load, or a look-up missed).
    bool FAllChecked = true;
    // The table and database the records were listed from: an untouched record is read
    // from them, even when TableName names another table by then.
    QString FLoadedTable;
    platform::IntfPtr<IIniDataBase> FLoadedDB;
    QString FID;
    bool FModified = false;
    QString FTitle;
    QString FUserID;
    bool FDataOK = true;
    // What the records of this load may still unpack to, charged as they are read.
    std::unique_ptr<core::TUnpackBudget> FBudget;
    platform::TDateTime FDateCreate = 0;
    platform::TDateTime FDateModify = 0;
    bool FImportMode = false;
    const void* FOwner = nullptr;
    QString DIndexFileName;
    QString FSaveError; // why the last save failed, until GetErrors reads it
    QString FErrors; // names this file refused, emptied by GetErrors
    platform::IntfPtr<IIniDataBase> FIniDB;
    TLiveListEntry<TFormularzeZUV_DataFile> FLiveEntry{this};
};

} // namespace store
