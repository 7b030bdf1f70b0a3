#pragma once

// The open documents of a document window as a plain object: the list of open
// documents and its look-ups, the calculation queue, the deletion marks of a close,
// loading a set of document data into the list, the undo history of the list, and
// saving the documents into the document database. The window owns one and forwards
// its operations of the same names here; what the documents need of a window (showing
// them, the save and close questions, messages) goes through TOpenDocumentsHost.

#include "app/main/mojdokument.h"
#include "app/main/undoforms.h"
#include "interfaces/dataformrw.h"
#include "interfaces/dbmanager.h"
#include "interfaces/documentstore.h"
#include "interfaces/formsmanager.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace model {
class IVKD5DaneDokumentu;
}

namespace app {

// Why the save query is asked.
enum TSaveQueryFormMode {
    sqfm_saveModified,
    sqfm_save,
    sqfm_saveAs,
    sqfm_rename,
    sqfm_SaveToFile,
    sqfm_saveBeforeSend
};

// Runs before a save with the documents to save; setting Handled ends the save there.
using TLoadSaveEvent = std::function<void(TMojeDokumenty& Documents, bool& Handled, bool ToFile)>;

// What the open documents ask of their owner. Each hook does nothing (or answers as
// noted) unless the owner fills it; a window fills them all.
class TOpenDocumentsHost
{
public:
    virtual ~TOpenDocumentsHost() = default;
    // A new document of the form for a set being loaded, not yet in the list; null
    // when it cannot be opened (Silent: without a message).
    virtual platform::IntfPtr<IMojDokument> OpenDocumentsNewDocument(const QString& FormSymbol, const QString& DataArea,
                                                                     bool Silent);
    // Documents were added to or removed from the list (Selected: the one to show).
    virtual void OpenDocumentsChanged(IMojDokument* Selected) { (void)Selected; }
    // The documents' data changed under their views (a set was loaded).
    virtual void OpenDocumentsTextsChanged() { }
    // The undo history took a step or moved.
    virtual void OpenDocumentsUndoChanged() { }
    // Runs before each calculation of the queue.
    virtual void OpenDocumentsBeforeCalculate() { }
    // The detailed error checks of the calculations ("Wykrywaj wszystkie").
    virtual bool OpenDocumentsDetailedErrors() { return false; }
    // May the marked documents close (the modified ones saved first)? Yes here.
    virtual bool OpenDocumentsCloseQuery(const TMojeDokumenty& ToDelete)
    {
        (void)ToDelete;
        return true;
    }
    // A close was asked for no document at all.
    virtual void OpenDocumentsNothingToClose() { }
    // Documents were saved: their captions may have changed.
    virtual void OpenDocumentsSaved() { }
    // The errors of the documents changed (a save failed or succeeded).
    virtual void OpenDocumentsErrorsChanged() { }
    // A message for the user (the quick information): failures of a save or a load.
    virtual void OpenDocumentsInfo(const QString& Text) { (void)Text; }
    // The data area the owner works in ("*": several).
    virtual QString OpenDocumentsCurrentDataArea() { return QString(); }
    // A document's data as a text form from elsewhere than the database (true when it
    // supplies it; Failed with ErrorText when it failed instead). Supplies nothing here.
    virtual bool OpenDocumentsDataAsText(const QString& ID, QString& Text, bool& Failed, QString& ErrorText)
    {
        (void)ID;
        Text.clear();
        Failed = false;
        ErrorText.clear();
        return false;
    }
};

// How saved data is read into documents (the callers name what they set).
struct TLoadDataOptions
{
    QStringList OnlyDataLinkSections;
    QStringList ExcludeDataLinkSections;
    QStringList ExcludeExtData;
};

class TOpenDocuments
{
public:
    // Host: the owner's hooks (none: every hook's default); it outlives the object.
    explicit TOpenDocuments(TOpenDocumentsHost* Host = nullptr);
    ~TOpenDocuments();
    TOpenDocuments(const TOpenDocuments&) = delete;
    TOpenDocuments& operator=(const TOpenDocuments&) = delete;

    // --- The list ------------------------------------------------------------------------
    const TMojeDokumenty& MojeDokumenty() const { return FMojeDokumenty; }
    int Count() const { return int(FMojeDokumenty.size()); }
    IMojDokument* GetMojeDokumenty(int Index) const { return FMojeDokumenty.at(size_t(Index)).Get(); }
    void Add(const platform::IntfPtr<IMojDokument>& Document);
    // Removes the given entries (by identity).
    void RemoveMojeDokumenty(const TMojeDokumenty& Documents);
    // Removes the documents marked deleted, last first; the removed ones in list order.
    TMojeDokumenty RemoveDeleted();
    void Clear();

    // --- Look-ups (null when nothing matches) ------------------------------------------
    // By the document-data object's identifier / the engine document's identifier / the
    // engine document itself (in the list, or in a given one).
    platform::IntfPtr<IMojDokument> MojDokumentByDaneDokumentuID(const QString& ID) const;
    platform::IntfPtr<IMojDokument> FindMojDok(const QString& EngineID) const;
    platform::IntfPtr<IMojDokument> FindMojDok(interfaces::IFormularzeZUV_Doc* Doc) const;
    static platform::IntfPtr<IMojDokument> FindMojDok(interfaces::IFormularzeZUV_Doc* Doc, const TMojeDokumenty& List);
    // The document-data object of the open document over the engine document.
    platform::IntfPtr<model::IVKD5DaneDokumentu> GetDaneDokumentu(interfaces::IFormularzeZUV_Doc* Doc) const;
    // Whether a document of the form is open.
    bool HasForm(const QString& Symbol) const;
    // The data area common to the documents, "*" when they differ, empty for none.
    static QString CalcDataArea(const TMojeDokumenty& AMojeDokumenty);

    // --- The calculation queue ------------------------------------------------------------
    // Queues a document (nothing for null); a queued one only takes the test-only flag.
    void ToCalculate(IMojDokument* AMojdokument, bool ATestOnly, bool AFormatOnly);
    // Calculates the queue: one batch when every entry has the given flags, else each by
    // its own flags; child documents go with their parents unless All. The queue is
    // emptied also when a calculation raises; after a normal end an undo step is stored.
    // Nothing while a calculation of the queue runs.
    void CalculateMojeDokumenty(bool TestOnly, bool FormatOnly, bool All);
    const TMojeDokumenty& MojeDokumentyForCalculate() const { return FMojeDokumentyForCalculate; }
    bool CalculateLock() const { return FCalculateLock; }

    // --- Closing ---------------------------------------------------------------------------
    // Families to close: for the given shown documents (last first), parents first, then
    // the document, then its children; each open document of them is marked deleted.
    TMojeDokumenty SelectFormulsToDelete(const std::vector<interfaces::IFormularzeZUV_Doc*>& Shown);
    void ClearDeletedMarks();
    // New entries over the documents marked deleted: what a close query does to them
    // leaves the list's own entries alone.
    TMojeDokumenty GetMojeDokumentyToDelete() const;
    // Closes the documents: without Query they are marked and go; with it the host's
    // close query decides (the caller's marks stand). The marks are cleared afterwards.
    // False when the query refused.
    bool DeleteMojeDokumenty(const TMojeDokumenty& Documents, bool Query);

    // --- Records ---------------------------------------------------------------------------
    // An open document takes all of a text form / exchange record / stored record.
    static void LoadFromDataString(IMojDokument* Document, const QString& Data);
    static void LoadFromDataRW(IMojDokument* Document, interfaces::IDataFormRW* Form);
    static void LoadFromDataDoc(IMojDokument* Document, interfaces::IFormularzeZUV_DataDoc* Record);
    // Brings the list in line with a set of document data: the same set reloads in place;
    // otherwise the missing ones open through the host (and, with RemoveMissing, those
    // the set lacks are marked deleted). False, with the list as it was, when an item
    // cannot be opened. A set of exchange records without a form symbol raises.
    bool LoadForms(IImportFormsDatas* FormsDatas, const QString& DataArea, bool RemoveMissing, bool Calculate,
                   bool FormatOnly, bool All, bool Silent);
    bool LoadForms(interfaces::IDataFormReadWrite* DataFormRW, const QString& DataArea, bool RemoveMissing,
                   bool Calculate, bool FormatOnly, bool All, bool Silent);
    // Clears the documents' data, lets Prepare apply the display options again and
    // calculates them.
    void ClearData(const TMojeDokumenty& AMojeDokumenty,
                   const std::function<void(model::IVKD5DaneDokumentu*)>& Prepare = {});

    // --- Undo ------------------------------------------------------------------------------
    // A snapshot of every open document as a new step (an equal one is skipped with
    // IsSameControl); nothing while suspended.
    void StoreToUndo(bool IsSameControl);
    // Brings the list back to the previous / next step silently; false when there is
    // none. Snapshots are suspended meanwhile.
    bool RestoreFromUndo();
    bool RestoreFromRedo();
    void ClearUndoManager() { FUndoManager.Clear(); }
    TUndoManagerForForms& UndoManager() { return FUndoManager; }
    bool NoStoreUndo() const { return FNoStoreUndo; }
    void SetNoStoreUndo(bool Value) { FNoStoreUndo = Value; }

    // --- Saving into the document database --------------------------------------------
    // The database manager the documents are saved to and loaded from (none: saving
    // fails, loading keeps the data) and the profile that keeps the history of opened
    // data.
    void SetDBManager(std::function<platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>()> Getter)
    {
        FDBManager = std::move(Getter);
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> DBManager() const;
    // The forms-module manager, whose form buffer a load of saved data raises.
    void SetFormsManager(std::function<platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0>()> Getter)
    {
        FFormsManager = std::move(Getter);
    }
    void SetUserProfile(interfaces::IFormularzeZUV_UserProfile* Value) { FUserProfile = Value; }
    // The open documents among the shown document-data objects, one entry per identifier.
    TMojeDokumenty GetMojeDokumentyToSave(const std::vector<model::IVKD5DaneDokumentu*>& Shown) const;
    // Saves the families of the documents from their top documents; true when every
    // record was posted. Failures go to the host's information and leave the documents
    // modified, with the message "SaveError" in their errors.
    bool SaveDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoZapisu, bool UseDocDates, bool ToFile);
    bool SaveMojeDokumenty(const TMojeDokumenty& Documents, QString& ErrorText, bool ToFile, bool UseDocDates,
                           bool DataAreaDiffers);
    // One document and, through its engine document, its open attachments.
    bool SaveMojDokument(IMojDokument* Document, QString& ErrorText, bool ToFile, bool UseDocDates);
    bool SaveMojDokumentToDataFile(IMojDokument* Document,
                                   platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>& DataFile, QString& ErrorText,
                                   bool ToFile, bool UseDocDates);
    void SetOnSaveBefore(TLoadSaveEvent Value) { FOnSaveBefore = std::move(Value); }
    // The last save posted into the database (its manager was flushed).
    bool IsInternalSavedok() const { return FIsInternalSavedok; }
    // Reads the stored records of the documents (skipping those being loaded already);
    // documents without a record keep their data, undecodable records are reported;
    // the loaded ones are queued for calculation.
    void LoadDaneDokumentow(const TMojeDokumenty& Documents, const TLoadDataOptions& Options);
    // The identifiers being loaded.
    const QStringList& WczytaneID() const { return FWczytaneID; }
    // Removes the stored records of the documents (last first) and, when every one was
    // removed, closes them.
    void DeleteDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoUsuniecia);

private:
    struct TLoadFormsItem
    {
        QString ID;
        QString FormSymbol;
        QString ParentDataDocsID;
        QString ChildDataDocsID;
        std::function<void(IMojDokument*)> Load;
        bool ToFormat = false;
    };
    bool LoadFormsItems(const std::vector<TLoadFormsItem>& Items, const QString& DataArea, bool RemoveMissing,
                        bool Calculate, bool FormatOnly, bool All, bool Silent);
    bool RestoreFromHistory(bool Redo);

    TOpenDocumentsHost* FHost;
    TMojeDokumenty FMojeDokumenty;
    TMojeDokumenty FMojeDokumentyForCalculate;
    bool FCalculateLock = false;
    TUndoManagerForForms FUndoManager;
    bool FNoStoreUndo = false;
    std::function<platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>()> FDBManager;
    std::function<platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0>()> FFormsManager;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> FUserProfile;
    TLoadSaveEvent FOnSaveBefore;
    bool FIsInternalSavedok = false;
    QStringList FWczytaneID;
};

} // namespace app
