// Saving the open documents into the document database, the save query and the close
// query (methods of TDocumentsForm and TFendoZUVForm).
#include "app/dialogs/savequeryform.h"
#include "app/main/applog.h"
#include "app/main/documentrecords.h"
#include "app/main/documentsform.h"
#include "app/main/fendozuvform.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "interfaces/enginedocument.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"

#include <QTabBar>
#include <algorithm>
#include <functional>

namespace app {

namespace {

// Null when no manager service is registered, so callers must test the result. The service takes
// the opposite flag: UseDBFendo true calls get(false).
platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> SaveDBManager(bool UseDBFendo)
{
    const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
    return get ? get(!UseDBFendo) : nullptr;
}

// The wait cursor for the time of one save.
struct TSaveWaitCursor
{
    // Tied to scope, so the cursor is restored on early returns and exceptions too.
    TSaveWaitCursor() { platform::UIServices().ShowWaitCursor(); }
    ~TSaveWaitCursor() { platform::UIServices().RestoreCursor(); }
    // Not copyable: a copy would restore the cursor a second time for a single show.
    TSaveWaitCursor(const TSaveWaitCursor&) = delete;
    TSaveWaitCursor& operator=(const TSaveWaitCursor&) = delete;
};

} // namespace

// --- The document window ---------------------------------------------------------------------

TMojeDokumenty TDocumentsForm::GetMojeDokumentyToSave(bool All)
{
    // Borrowed pointers to the data of the shown documents, used only for the call below, which
    // turns them into the matching open documents. The active viewer's documents come first; All
    // adds those of every pages viewer.
    std::vector<model::IVKD5DaneDokumentu*> shown;
    const auto take = [&shown](const TViewerDocuments& Documents) {
        for (const TViewerDocument& document : Documents)
            shown.push_back(document.DaneDokumentu.Get());
    };
    take(ActiveViewerDocuments());
    if (All)
        for (int i = 0; i < PagesViewerCount(); ++i)
            take(PagesViewerDocuments(i));
    return FOpenDocuments->GetMojeDokumentyToSave(shown);
}

TSaveQueryForm* TDocumentsForm::SaveQueryHook()
{
    // An owner set from outside takes precedence over this window as the parent of the query.
    // SaveQueryForm gets its dialog here.
    if (FSaveQueryOwner)
        return GetSaveQueryFormForHandle(FSaveQueryOwner, false);
    return GetSaveQueryForm(this, false);
}

bool TDocumentsForm::StopEditors()
{
    // A viewer that is not editing counts as stopped. The first refusal ends the search: if viewer
    // 0 is idle and viewer 1 refuses, viewer 2 is not asked, the message appears and the answer is
    // false, on which SaveFormuls gives up before collecting anything.
    bool stopped = !FPagesViewer->IsEditingField() || FPagesViewer->StopEditor();
    for (int i = 0; stopped && i < PagesViewerCount(); ++i) {
        IWindowPagesViewer* viewer = GetPagesViewers(i);
        stopped = !viewer->IsEditingField() || viewer->StopEditor();
    }
    if (!stopped)
        ShowFastInfo(QStringLiteral("Nie zapisano - błąd zamknięcia edycji pola."), false, 5000);
    return stopped;
}

bool TDocumentsForm::RemoveDokumentyQuery(const TMojeDokumenty& ToDelete)
{
    if (ToDelete.empty())
        return true;
    TMojeDokumenty modified;
    for (const platform::IntfPtr<IMojDokument>& document : ToDelete) {
        const auto dane = document ? document->GetDaneDokumentu() : nullptr;
        if (!dane)
            continue;
        // Must come before the modified flag is read, since this last update may still change the
        // data.
        dane->UpdateBeforeClose();
        if (dane->GetIsModified())
            modified.push_back(document);
    }
    bool answer = true;
    if (!modified.empty()) {
        // The query may shorten the list to the documents the user chose to save. Those left out
        // are not saved, yet are marked deleted below with the others, because ToDelete itself is
        // unchanged.
        answer = SaveQueryForm(modified, sqfm_saveModified);
        // A save that did not post keeps the documents open: closing would lose them.
        if (answer && !SaveDaneDokumentow(modified, false, false))
            answer = false;
    }
    // Marked only after the whole query has succeeded: a cancelled question or a failed save
    // leaves every document open.
    if (answer)
        for (const platform::IntfPtr<IMojDokument>& document : ToDelete)
            document->SetDeleted(true);
    return answer;
}

void TDocumentsForm::ClearData(const TMojeDokumenty& AMojeDokumenty)
{
    // The callback gives the open-documents object access to this window's user profile, from
    // which the parameters of a document's data are loaded.
    FOpenDocuments->ClearData(AMojeDokumenty, [this](model::IVKD5DaneDokumentu* Dane) {
        LoadDaneDokumentuParamsFromUserProfile(Dane, FUserProfile.Get());
    });
}

// --- The main window -------------------------------------------------------------------------

void TFendoZUVForm::SaveFormuls(bool SaveAs)
{
    // Comes before the list is collected, so that a field still being edited is closed first; if
    // it cannot be closed, nothing is saved.
    if (!StopEditors())
        return;
    TMojeDokumenty list = GetMojeDokumentyToSave(false);
    if (SaveAs) {
        if (!SaveQueryForm(list, sqfm_saveAs))
            return;
        // The copies get new identifiers, attachments included, when they are stored.
        std::function<void(interfaces::IFormularzeZUV_Doc*, int)> clearIDs = [&](interfaces::IFormularzeZUV_Doc* Doc,
                                                                                 int Depth) {
            // Bounds the recursion: the document itself is depth 0 and children are followed down
            // to depth 64.
            if (!Doc || Depth > 64)
                return;
            Doc->SetID(QString());
            for (int32_t i = 0; i < Doc->ChildDocCount(); ++i)
                clearIDs(Doc->GetChildDoc(i).Get(), Depth + 1);
        };
        for (const platform::IntfPtr<IMojDokument>& document : list)
            clearIDs(EngineDocOf(document.Get()).Get(), 0);
        SaveDaneDokumentow(list, true, false);
        return;
    }
    // Remembered now because the query below can shorten the list. An empty list still goes to the
    // save, but no success message follows.
    const bool wasEmpty = list.empty();
    // One document that requires the query brings up the question for the whole list; if none
    // does, the save goes ahead unasked.
    const bool query = std::any_of(list.begin(), list.end(), [](const platform::IntfPtr<IMojDokument>& Document) {
        const auto dane = Document->GetDaneDokumentu();
        return dane && dane->GetSaveQueryRequired();
    });
    if (query && !SaveQueryForm(list, sqfm_save))
        return;
    // A save that failed has said so; it must not be reported as done.
    if (!SaveDaneDokumentow(list, false, false) || wasEmpty)
        return;
    if (ActivePagesViewer() < 0)
        ShowFastInfo(QStringLiteral("Zapisane wszystko"), true, 5000);
    else if (FTabBar && FTabBar->currentIndex() >= 0 && !list.empty())
        ShowFastInfo(QStringLiteral("Zapisane ") + list.front()->GetUserCaption(), true, 5000);
    else
        ShowFastInfo(QStringLiteral("Zapisane"), true, 5000);
}

void TFendoZUVForm::RenameForms()
{
    TMojeDokumenty list = GetMojeDokumentyToSave(false);
    if (SaveQueryForm(list, sqfm_rename)) {
        for (const platform::IntfPtr<IMojDokument>& document : list)
            if (const auto dane = document->GetDaneDokumentu()) {
                // Marked as modified before the save, since a rename need not have changed any
                // field of the form.
                dane->SetIsModified(true);
                TextHook(dane->GetID());
            }
        // Captions are refreshed by the deferred action, with the flag asking for all of them and
        // not just the current one.
        FDocumentUpdateCaptionAll = true;
        StartDeferredAction(da_Caption);
        SaveDaneDokumentow(list, true, false);
    }
    UstawCurrentDataArea();
}

bool TFendoZUVForm::SaveQueryForm(TMojeDokumenty& MojeDokumentyDoZapisu, TSaveQueryFormMode Mode)
{
    // MojeDokumentyDoZapisu goes in as the candidates and comes back as the documents to save. A
    // manager with the advanced interface asks once per file and ignores Mode; otherwise a single
    // dialog asks about everything. When cancelled, the single dialog leaves the list as it was,
    // while the per-file path keeps the groups already accepted, so callers must check the result
    // before using the list.
    const auto manager = SaveDBManager(FUseDBFendo);
    if (const auto advanced = manager ? manager.Query<interfaces::IFormularzeZUV_DBManagerAdv>() : nullptr) {
        // Grouped by the file each document is kept in; each group asks for its file.
        TMojeDokumenty rest = std::move(MojeDokumentyDoZapisu);
        // A moved-from list has no guaranteed content, so it is emptied before accepted documents
        // are added.
        MojeDokumentyDoZapisu.clear();
        bool allOk = true;
        while (!rest.empty()) {
            const QString file = advanced->GetFileNameByDocID(rest.front()->GetDaneDokumentu()->GetID());
            TMojeDokumenty group;
            // Moves every document kept in the same file from rest to group. The front document
            // matches its own file, so each pass shortens rest and the loop ends. With documents
            // 1, 2, 3 in files A, B, A, the first pass asks about 1 and 3, the second about 2.
            std::erase_if(rest, [&](const platform::IntfPtr<IMojDokument>& Document) {
                if (advanced->GetFileNameByDocID(Document->GetDaneDokumentu()->GetID()) != file)
                    return false;
                group.push_back(Document);
                return true;
            });
            TSaveQueryToFileForm question(this);
            question.SetMojeDokumentyDoZapisu(group);
            question.SetFileName(file);
            if (platform::UIServices().ExecModal(&question) == QDialog::Accepted) {
                for (const platform::IntfPtr<IMojDokument>& document : question.MojeDokumentyDoZapisu()) {
                    MojeDokumentyDoZapisu.push_back(document);
                    // The chosen file is recorded for each accepted document here, before the
                    // caller starts the save.
                    advanced->SetFileNameByDocID(document->GetDaneDokumentu()->GetID(), question.FileName());
                }
            } else {
                // A refused group does not stop the questions for the remaining files, but makes
                // the whole answer false.
                allOk = false;
            }
        }
        return allOk;
    }
    // Nothing to ask about counts as consent, so no dialog appears.
    if (MojeDokumentyDoZapisu.empty())
        return true;
    TSaveQueryForm* form = SaveQueryHook();
    // The mode first: renaming starts with every row unchecked.
    form->SetMode(Mode);
    form->SetMojeDokumentyDoZapisu(MojeDokumentyDoZapisu);
    form->SetDataArea(CalcDataArea(MojeDokumentyDoZapisu));
    // The dialog can be destroyed while its modal loop runs. The guard then turns null, which is
    // treated as a cancel, and the form is not touched again.
    const QPointer<TSaveQueryForm> guard(form);
    const int result = platform::UIServices().ExecModal(form);
    if (!guard || result != QDialog::Accepted)
        return false;
    MojeDokumentyDoZapisu = form->MojeDokumentyDoZapisu();
    const QString area = form->DataArea();
    // An empty area or "*" names no single area, so the documents keep the ones they have.
    if (!area.isEmpty() && area != QStringLiteral("*"))
        for (const platform::IntfPtr<IMojDokument>& document : MojeDokumentyDoZapisu)
            document->GetDaneDokumentu()->SetDataArea(area);
    UstawCurrentDataArea();
    return true;
}

bool TFendoZUVForm::SaveDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoZapisu, bool UseDocDates, bool ToFile)
{
    return OpenDocuments().SaveDaneDokumentow(MojeDokumentyDoZapisu, UseDocDates, ToFile);
}

// --- Loading stored records ------------------------------------------------------------------

void TFendoZUVForm::UpdateAll(IMojDokument* SelectedDok)
{
    // While identifiers are listed in WczytaneID the refresh is skipped, not queued; the inherited
    // update runs only when that list is empty.
    if (!OpenDocuments().WczytaneID().isEmpty())
        return;
    TDocumentsForm::UpdateAll(SelectedDok);
}

void TFendoZUVForm::LoadDaneDokumentow(const TMojeDokumenty& Documents, const TNewFormulOptions& Options)
{
    // The three options are passed by position, so their order must match the parameter structure
    // of the receiver.
    OpenDocuments().LoadDaneDokumentow(
        Documents, {Options.OnlyDataLinkSections, Options.ExcludeDataLinkSections, Options.ExcludeExtData});
}

bool TFendoZUVForm::OpenDocumentsDataAsText(const QString& ID, QString& Text, bool& Failed, QString& ErrorText)
{
    return DataAsTextHook(ID, Text, Failed, ErrorText);
}

// --- Deleting stored documents ---------------------------------------------------------------

void TFendoZUVForm::DeleteDaneDokumentow(const TDatasList& DatasList)
{
    const auto manager = SaveDBManager(FUseDBFendo);
    if (!manager)
        return;
    TSaveWaitCursor wait;
    QStringList errors;
    // Every path after this must reach EndBuffered. The normal end and the catch-all below both
    // call finish, and the latter then rethrows.
    manager->BeginBuffered();
    const auto finish = [&] { manager->EndBuffered(); };
    try {
        // Without an index nothing is known of the records: nothing is deleted.
        const auto index = manager->GetDataFileIndex(QString(), QStringLiteral("*"));
        // Walks the list from last to first. A null index ends the loop before its first pass.
        for (auto item = DatasList.rbegin(); index && item != DatasList.rend(); ++item) {
            // Only what the user left checked goes.
            if (!item->Checked)
                continue;
            const QString symbol = index->GetFormSymbol(item->DocID);
            // A record without a form symbol in the index has no table to look in; file stays null
            // and the item is skipped further down.
            const auto file = symbol.isEmpty() ? nullptr : manager->GetDataFile(symbol, QString(), QStringLiteral("*"));
            platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc> record;
            // A table the store refuses keeps its records; the others are deleted.
            try {
                record = file ? file->DataDocByID(item->DocID) : nullptr;
            } catch (const platform::Exception& e) {
                // Each distinct message is kept once: ten records of one refused table that fail
                // with the same text give one line in the final notice.
                if (!errors.contains(e.Message()))
                    errors << e.Message();
                continue;
            }
            // Records assigned to a data area are left alone; only those with an empty area are
            // deleted here.
            if (!record || !record->GetDataAreaID().isEmpty())
                continue;
            // Outside the inner try on purpose of scope: an exception here is not collected as a
            // message but ends the whole deletion through the outer catch.
            file->RemoveDataDoc(record.Get());
            // A document still open on this record no longer has a stored copy. Marking it
            // modified makes RemoveDokumentyQuery offer to save it on closing.
            if (const auto open = MojDokumentByDaneDokumentuID(item->DocID))
                if (const auto dane = open->GetDaneDokumentu())
                    dane->SetIsModified(true);
            // The history of opened data must not keep pointing to a record that is gone.
            if (FUserProfile)
                if (const auto history = FUserProfile->HistoryOpenedData())
                    history->Remove(item->DocID);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // Shown after the buffering has ended, one message per line. If an exception left the loop,
    // this is not reached and the caller gets the exception instead.
    if (!errors.isEmpty())
        ShowFastInfo(errors.join(QStringLiteral("\r\n")), false, -1);
}

void TFendoZUVForm::DeleteDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoUsuniecia)
{
    // Unlike the overload above, which works on checked list entries, this one takes open
    // documents and leaves the deletion to the open-documents object.
    OpenDocuments().DeleteDaneDokumentow(MojeDokumentyDoUsuniecia);
}

} // namespace app
