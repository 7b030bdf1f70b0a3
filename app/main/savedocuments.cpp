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
#include "platform/runtime/services.h"

#include <QTabBar>
#include <algorithm>
#include <functional>

namespace app {

namespace {

platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> SaveDBManager(bool UseDBFendo)
{
    const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
    return get ? get(!UseDBFendo) : nullptr;
}

bool SaveListHas(const TMojeDokumenty& List, IMojDokument* Document)
{
    return std::any_of(List.begin(), List.end(), [&](const auto& Entry) { return Entry.Get() == Document; });
}

// The wait cursor for the time of one save.
struct TSaveWaitCursor
{
    TSaveWaitCursor() { platform::UIServices().ShowWaitCursor(); }
    ~TSaveWaitCursor() { platform::UIServices().RestoreCursor(); }
    TSaveWaitCursor(const TSaveWaitCursor&) = delete;
    TSaveWaitCursor& operator=(const TSaveWaitCursor&) = delete;
};

} // namespace

// --- The document window ---------------------------------------------------------------------

TMojeDokumenty TDocumentsForm::GetMojeDokumentyToSave(bool All)
{
    TMojeDokumenty list;
    QStringList ids;
    const auto take = [&](const TViewerDocuments& Documents) {
        for (const TViewerDocument& shown : Documents) {
            if (!shown.DaneDokumentu)
                continue;
            const platform::IntfPtr<IMojDokument> document =
                FindMojDok(shown.DaneDokumentu->GetFormularzeZUV_Doc().Get());
            const QString id = shown.DaneDokumentu->GetID();
            if (!document || ids.contains(id))
                continue;
            ids << id;
            list.push_back(document);
        }
    };
    take(ActiveViewerDocuments());
    if (All)
        for (int i = 0; i < PagesViewerCount(); ++i)
            take(PagesViewerDocuments(i));
    return list;
}

TSaveQueryForm* TDocumentsForm::SaveQueryHook()
{
    if (FSaveQueryOwner)
        return GetSaveQueryFormForHandle(FSaveQueryOwner, false);
    return GetSaveQueryForm(this, false);
}

bool TDocumentsForm::StopEditors()
{
    bool stopped = !FPagesViewer->IsEditingField() || FPagesViewer->StopEditor();
    for (int i = 0; stopped && i < PagesViewerCount(); ++i) {
        IWindowPagesViewer* viewer = GetPagesViewers(i);
        stopped = !viewer->IsEditingField() || viewer->StopEditor();
    }
    if (!stopped)
        ShowFastInfo(QStringLiteral("Nie zapisano - błąd zamknięcia edycji pola."), false, 5000);
    return stopped;
}

void TDocumentsForm::LoadFromDataDoc(IMojDokument* Document, interfaces::IFormularzeZUV_DataDoc* Record)
{
    if (Document)
        app::LoadFromDataDoc(Document->GetDaneDokumentu().Get(), Record, false);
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
        dane->UpdateBeforeClose();
        if (dane->GetIsModified())
            modified.push_back(document);
    }
    bool answer = true;
    if (!modified.empty()) {
        answer = SaveQueryForm(modified, sqfm_saveModified);
        // A save that did not post keeps the documents open: closing would lose them.
        if (answer && !SaveDaneDokumentow(modified, false, false))
            answer = false;
    }
    if (answer)
        for (const platform::IntfPtr<IMojDokument>& document : ToDelete)
            document->SetDeleted(true);
    return answer;
}

void TDocumentsForm::ClearData(const TMojeDokumenty& AMojeDokumenty)
{
    for (const platform::IntfPtr<IMojDokument>& document : AMojeDokumenty) {
        const auto dane = document ? document->GetDaneDokumentu() : nullptr;
        if (!dane)
            continue;
        dane->ClearData();
        LoadDaneDokumentuParamsFromUserProfile(dane.Get(), FUserProfile.Get());
        ToCalculate(document.Get(), false, false);
    }
    CalculateMojeDokumenty(false, false, false);
}

// --- The main window -------------------------------------------------------------------------

void TFendoZUVForm::SaveFormuls(bool SaveAs)
{
    if (!StopEditors())
        return;
    TMojeDokumenty list = GetMojeDokumentyToSave(false);
    if (SaveAs) {
        if (!SaveQueryForm(list, sqfm_saveAs))
            return;
        // The copies get new identifiers, attachments included, when they are stored.
        std::function<void(interfaces::IFormularzeZUV_Doc*, int)> clearIDs = [&](interfaces::IFormularzeZUV_Doc* Doc,
                                                                                 int Depth) {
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
    const bool wasEmpty = list.empty();
    const bool query = std::any_of(list.begin(), list.end(), [](const platform::IntfPtr<IMojDokument>& Document) {
        const auto dane = Document->GetDaneDokumentu();
        return dane && dane->GetSaveQueryRequired();
    });
    if (query && !SaveQueryForm(list, sqfm_save))
        return;
    SaveDaneDokumentow(list, false, false);
    if (wasEmpty)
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
                dane->SetIsModified(true);
                TextHook(dane->GetID());
            }
        FDocumentUpdateCaptionAll = true;
        StartDeferredAction(da_Caption);
        SaveDaneDokumentow(list, true, false);
    }
    UstawCurrentDataArea();
}

bool TFendoZUVForm::SaveQueryForm(TMojeDokumenty& MojeDokumentyDoZapisu, TSaveQueryFormMode Mode)
{
    const auto manager = SaveDBManager(FUseDBFendo);
    if (const auto advanced = manager ? manager.Query<interfaces::IFormularzeZUV_DBManagerAdv>() : nullptr) {
        // Grouped by the file each document is kept in; each group asks for its file.
        TMojeDokumenty rest = std::move(MojeDokumentyDoZapisu);
        MojeDokumentyDoZapisu.clear();
        bool allOk = true;
        while (!rest.empty()) {
            const QString file = advanced->GetFileNameByDocID(rest.front()->GetDaneDokumentu()->GetID());
            TMojeDokumenty group;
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
                    advanced->SetFileNameByDocID(document->GetDaneDokumentu()->GetID(), question.FileName());
                }
            } else {
                allOk = false;
            }
        }
        return allOk;
    }
    if (MojeDokumentyDoZapisu.empty())
        return true;
    TSaveQueryForm* form = SaveQueryHook();
    // The mode first: renaming starts with every row unchecked.
    form->SetMode(Mode);
    form->SetMojeDokumentyDoZapisu(MojeDokumentyDoZapisu);
    form->SetDataArea(CalcDataArea(MojeDokumentyDoZapisu));
    const QPointer<TSaveQueryForm> guard(form);
    const int result = platform::UIServices().ExecModal(form);
    if (!guard || result != QDialog::Accepted)
        return false;
    MojeDokumentyDoZapisu = form->MojeDokumentyDoZapisu();
    const QString area = form->DataArea();
    if (!area.isEmpty() && area != QStringLiteral("*"))
        for (const platform::IntfPtr<IMojDokument>& document : MojeDokumentyDoZapisu)
            document->GetDaneDokumentu()->SetDataArea(area);
    UstawCurrentDataArea();
    return true;
}

bool TFendoZUVForm::SaveDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoZapisu, bool UseDocDates, bool ToFile)
{
    if (MojeDokumentyDoZapisu.empty())
        return true;
    TSaveWaitCursor wait;
    TMojeDokumenty list = MojeDokumentyDoZapisu;
    if (FOnSaveBefore) {
        bool handled = false;
        FOnSaveBefore(list, handled, ToFile);
        if (handled)
            return true;
    }
    // Families are saved from their top document.
    TMojeDokumenty tops;
    bool areaDiffers = false;
    for (const platform::IntfPtr<IMojDokument>& document : list) {
        auto doc = EngineDocOf(document.Get());
        for (int depth = 0; doc && doc->ParentDocCount() > 0 && depth < 64; ++depth)
            doc = doc->GetParentDoc(0);
        platform::IntfPtr<IMojDokument> top = doc ? FindMojDok(doc.Get()) : nullptr;
        if (!top)
            top = document;
        if (!SaveListHas(tops, top.Get()))
            tops.push_back(top);
        if (const auto dane = top->GetDaneDokumentu(); dane && dane->GetDataArea() != GetCurrentDataArea())
            areaDiffers = true;
    }
    QString errors;
    const bool saved = SaveMojeDokumenty(tops, errors, ToFile, UseDocDates, areaDiffers);
    if (errors.isEmpty()) {
        if (FIsInternalSavedok)
            if (const auto manager = SaveDBManager(FUseDBFendo))
                manager->Flush();
        FDocumentUpdateCaptionAll = true;
        StartDeferredAction(da_Caption);
    }
    WypelnijOknoBledow(false);
    if (!errors.isEmpty())
        ShowFastInfo(errors, false, -1);
    return saved && errors.isEmpty();
}

bool TFendoZUVForm::SaveMojeDokumenty(const TMojeDokumenty& Documents, QString& ErrorText, bool ToFile,
                                      bool UseDocDates, bool DataAreaDiffers)
{
    (void)DataAreaDiffers;
    FIsInternalSavedok = true;
    bool all = true;
    for (const platform::IntfPtr<IMojDokument>& document : Documents) {
        QString error;
        if (!SaveMojDokument(document.Get(), error, ToFile, UseDocDates))
            all = false;
        if (!error.isEmpty())
            ErrorText += (ErrorText.isEmpty() ? QString() : QStringLiteral("\r\n")) + error;
    }
    return all;
}

bool TFendoZUVForm::SaveMojDokument(IMojDokument* Document, QString& ErrorText, bool ToFile, bool UseDocDates)
{
    // The document, then its open attachments, each once.
    TMojeDokumenty family;
    std::function<void(IMojDokument*, int)> collect = [&](IMojDokument* Entry, int Depth) {
        if (!Entry || Depth > 64 || SaveListHas(family, Entry))
            return;
        family.push_back(platform::IntfPtr<IMojDokument>(Entry));
        if (const auto doc = EngineDocOf(Entry))
            for (int32_t i = 0; i < doc->ChildDocCount(); ++i)
                if (const auto child = FindMojDok(doc->GetChildDoc(i).Get()))
                    collect(child.Get(), Depth + 1);
    };
    collect(Document, 0);
    bool all = true;
    for (const platform::IntfPtr<IMojDokument>& entry : family) {
        platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> file;
        if (!SaveMojDokumentToDataFile(entry.Get(), file, ErrorText, ToFile, UseDocDates))
            all = false;
    }
    return all;
}

bool TFendoZUVForm::SaveMojDokumentToDataFile(IMojDokument* Document,
                                              platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>& DataFile,
                                              QString& ErrorText, bool ToFile, bool UseDocDates)
{
    const auto dane = Document ? Document->GetDaneDokumentu() : nullptr;
    const auto definition = Document ? Document->GetDefFormul() : nullptr;
    if (!dane || !definition)
        return true;
    const auto appendError = [&](const QString& Text) {
        ErrorText += (ErrorText.isEmpty() ? QString() : QStringLiteral("\r\n")) + Text;
    };
    const auto manager = SaveDBManager(FUseDBFendo);
    const QString area = dane->GetDataArea() == dane->GetOrgDataArea() ? dane->GetDataArea() : QStringLiteral("*");
    DataFile = manager ? manager->GetDataFile(definition->GetSymbol(), QString(), area) : nullptr;
    bool posted = false;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc> record;
    QString fileErrors;
    if (DataFile) {
        DataFile->SetTitle(definition->GetShortCaption());
        const QString id = dane->GetID();
        record = DataFile->DataDocByID(id);
        if (!record)
            record = DataFile->NewDataDoc(id, definition->GetSymbol());
        if (record) {
            app::SaveToDataDoc(dane.Get(), record.Get(), true);
            dane->SaveDataStreams();
            posted = DataFile->Post(UseDocDates);
        }
        if (!posted)
            fileErrors = DataFile->GetErrors().trimmed();
    }
    const auto doc = dane->GetFormularzeZUV_Doc();
    if (!posted) {
        appendError(fileErrors.isEmpty() ? QStringLiteral("Wystąpił błąd zapisu.") : fileErrors);
        if (doc)
            doc->AddError(QStringLiteral("SaveError"), interfaces::er_High,
                          QStringLiteral("Wystąpił błąd zapisu danych formularza %1").arg(dane->GetUserCaption()),
                          QString(), QString());
    } else {
        if (doc)
            doc->DeleteError(QStringLiteral("SaveError"));
        // A document written to a file of its own keeps its state: the database still
        // holds its older record.
        if (!ToFile) {
            LoadFromDataDoc(Document, record.Get());
            dane->SetIsModified(false);
            dane->SetSaveQueryRequired(false);
        }
    }
    if (FUserProfile)
        if (const auto history = FUserProfile->HistoryOpenedData())
            history->Add(dane->GetID());
    return posted;
}

// --- Loading stored records ------------------------------------------------------------------

void TFendoZUVForm::UpdateAll(IMojDokument* SelectedDok)
{
    if (!FWczytaneID.isEmpty())
        return;
    TDocumentsForm::UpdateAll(SelectedDok);
}

void TFendoZUVForm::LoadDaneDokumentow(const TMojeDokumenty& Documents, const TNewFormulOptions& Options)
{
    TSaveWaitCursor wait;
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> forms = GetFormsManager();
    const int32_t formBuffer = forms ? forms->GetFormBuffer() : 0;
    if (forms)
        forms->SetFormBuffer(100);
    const auto manager = SaveDBManager(FUseDBFendo);
    if (manager)
        manager->BeginBuffered();
    QString errors;
    const auto loadOne = [&](IMojDokument* Document) {
        const auto dane = Document ? Document->GetDaneDokumentu() : nullptr;
        const auto definition = Document ? Document->GetDefFormul() : nullptr;
        if (!dane || !definition)
            return;
        const QString id = dane->GetID();
        // A document is never loaded inside its own load.
        if (FWczytaneID.contains(id))
            return;
        const auto loadError = [&] {
            errors += (errors.isEmpty() ? QString() : QStringLiteral("\r\n"))
                + QStringLiteral("Wystąpił błąd wczytania danych formularza \"%1\". Dane nie zostały wczytane")
                      .arg(definition->GetCaption());
        };
        QString text, hookError;
        bool failed = false;
        if (DataAsTextHook(id, text, failed, hookError)) {
            if (FUserProfile)
                if (const auto history = FUserProfile->HistoryOpenedData())
                    history->Add(id);
            FWczytaneID << id;
            try {
                app::LoadFromDataString(dane.Get(), text, false, Options.OnlyDataLinkSections,
                                        Options.ExcludeDataLinkSections, Options.ExcludeExtData);
            } catch (...) {
                FWczytaneID.removeOne(id);
                throw;
            }
            ToCalculate(Document, false, false);
            FWczytaneID.removeOne(id);
            return;
        }
        if (failed) {
            loadError();
            return;
        }
        if (!manager)
            return;
        const QString symbol = definition->GetSymbol();
        platform::IntfPtr<interfaces::IFormularzeZUV_DataFile> file;
        if (dane->GetDataArea().isEmpty() && GetCurrentDataArea() == QStringLiteral("*"))
            file = manager->GetDataFile(symbol, QString(), QStringLiteral("*"));
        else
            file = manager->GetDataFile(symbol, QString(), dane->GetDataArea());
        if (!file)
            file = manager->GetDataFile(symbol, QString(), QStringLiteral("*"));
        // No table or no record: the document keeps its data.
        const auto record = file ? file->DataDocByID(id) : nullptr;
        if (!record)
            return;
        if (FUserProfile)
            if (const auto history = FUserProfile->HistoryOpenedData())
                history->Add(id);
        FWczytaneID << id;
        try {
            app::LoadFromDataDoc(dane.Get(), record.Get(), false, Options.OnlyDataLinkSections,
                                 Options.ExcludeDataLinkSections, Options.ExcludeExtData);
        } catch (...) {
            FWczytaneID.removeOne(id);
            throw;
        }
        if (record->LastError() == interfaces::dderr_DataError)
            loadError();
        else
            ToCalculate(Document, false, false);
        FWczytaneID.removeOne(id);
    };
    const auto finish = [&] {
        if (manager)
            manager->EndBuffered();
        if (forms)
            forms->SetFormBuffer(formBuffer);
    };
    try {
        for (const platform::IntfPtr<IMojDokument>& document : Documents)
            loadOne(document.Get());
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (!errors.isEmpty())
        ShowFastInfo(errors, false, -1);
}

// --- Deleting stored documents ---------------------------------------------------------------

void TFendoZUVForm::DeleteDaneDokumentow(const TDatasList& DatasList)
{
    const auto manager = SaveDBManager(FUseDBFendo);
    if (!manager)
        return;
    TSaveWaitCursor wait;
    manager->BeginBuffered();
    const auto finish = [&] { manager->EndBuffered(); };
    try {
        // Without an index nothing is known of the records: nothing is deleted.
        const auto index = manager->GetDataFileIndex(QString(), QStringLiteral("*"));
        for (auto item = DatasList.rbegin(); index && item != DatasList.rend(); ++item) {
            // Only what the user left checked goes.
            if (!item->Checked)
                continue;
            const QString symbol = index->GetFormSymbol(item->DocID);
            const auto file = symbol.isEmpty() ? nullptr : manager->GetDataFile(symbol, QString(), QStringLiteral("*"));
            const auto record = file ? file->DataDocByID(item->DocID) : nullptr;
            if (!record || !record->GetDataAreaID().isEmpty())
                continue;
            file->RemoveDataDoc(record.Get());
            if (const auto open = MojDokumentByDaneDokumentuID(item->DocID))
                if (const auto dane = open->GetDaneDokumentu())
                    dane->SetIsModified(true);
            if (FUserProfile)
                if (const auto history = FUserProfile->HistoryOpenedData())
                    history->Remove(item->DocID);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TFendoZUVForm::DeleteDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoUsuniecia)
{
    const auto manager = SaveDBManager(FUseDBFendo);
    if (!manager || MojeDokumentyDoUsuniecia.empty())
        return;
    TSaveWaitCursor wait;
    size_t removed = 0;
    manager->BeginBuffered();
    try {
        for (auto entry = MojeDokumentyDoUsuniecia.rbegin(); entry != MojeDokumentyDoUsuniecia.rend(); ++entry) {
            const auto dane = *entry ? (*entry)->GetDaneDokumentu() : nullptr;
            const auto definition = *entry ? (*entry)->GetDefFormul() : nullptr;
            if (!dane || !definition)
                continue;
            const auto file = manager->GetDataFile(definition->GetSymbol(), QString(), dane->GetDataArea());
            const auto record = file ? file->DataDocByID(dane->GetID()) : nullptr;
            if (record && file->RemoveDataDoc(record.Get()) >= 0)
                ++removed;
            dane->SetIsModified(false);
        }
    } catch (...) {
        manager->EndBuffered();
        throw;
    }
    manager->EndBuffered();
    // Nothing is left to save, so the close query asks nothing.
    if (removed == MojeDokumentyDoUsuniecia.size())
        DeleteMojeDokumenty(MojeDokumentyDoUsuniecia, true);
}

} // namespace app
