#include "app/main/undoforms.h"

#include "app/main/documentsform.h"
#include "app/main/pagesviewer.h"

#include <algorithm>
#include <unordered_set>

namespace app {

// --- Snapshots ---------------------------------------------------------------------------------

platform::IntfPtr<IImportFormData> TImportFormsDatas::GetFormData(int Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FormDataList[size_t(Index)];
}

platform::IntfPtr<IImportFormData> TImportFormsDatas::FormDataByID(const QString& ID)
{
    for (const platform::IntfPtr<IImportFormData>& item : FormDataList)
        if (item->GetID() == ID)
            return item;
    return nullptr;
}

qsizetype TImportFormData::OwnBytes() const
{
    const qsizetype chars = FID.size() + FParentID.size() + FChildID.size() + FSymbol.size() + FAlias.size();
    return qsizetype(sizeof(TImportFormData)) + chars * qsizetype(sizeof(QChar));
}

platform::IntfPtr<IImportFormData> TImportFormsDatas::NewFormData()
{
    platform::IntfPtr<IImportFormData> item = core::New<TImportFormData>();
    FormDataList.push_back(item);
    return item;
}

namespace {

// The text form less its two date entries. A document never saved reports the current
// time as its creation date, so its text form differs from one snapshot to the next; a
// restore keeps the documents' dates anyway, so they do not make a step. The dates are
// numbers (never quoted) between the fixed entries before the data area's.
bool UndoFormsDateSpan(const QString& Data, qsizetype& From, qsizetype& To)
{
    From = Data.lastIndexOf(QLatin1String(",DateCreate="));
    To = From < 0 ? -1 : Data.indexOf(QLatin1String(",DataAreaID="), From);
    return To > From;
}

bool UndoFormsSameWithoutDates(const QString& A, const QString& B)
{
    if (A == B)
        return true;
    qsizetype fromA = 0, toA = 0, fromB = 0, toB = 0;
    if (!UndoFormsDateSpan(A, fromA, toA) || !UndoFormsDateSpan(B, fromB, toB))
        return false;
    return QStringView(A).left(fromA) == QStringView(B).left(fromB)
        && QStringView(A).mid(toA) == QStringView(B).mid(toB);
}

} // namespace

bool SameImportFormData(IImportFormData* A, IImportFormData* B)
{
    return A && B && A->GetID() == B->GetID() && A->GetFormSymbol() == B->GetFormSymbol()
        && A->GetParentDataDocsID() == B->GetParentDataDocsID() && A->GetChildDataDocsID() == B->GetChildDataDocsID()
        && UndoFormsSameWithoutDates(A->GetData(), B->GetData());
}

namespace {

// A changed document's text form kept as its difference to its text in the current
// step (the same identifier), where both are the history's own items.
void KeepAsDifference(IImportFormData* Item, IImportFormsDatas* Current)
{
    auto* own = dynamic_cast<TImportFormData*>(Item);
    if (!own || !Current)
        return;
    const platform::IntfPtr<IImportFormData> before = Current->FormDataByID(own->GetID());
    const auto* base = dynamic_cast<TImportFormData*>(before.Get());
    if (!base || base == own)
        return;
    own->SetDataText(TUndoText::Against(base->DataText(), own->GetData()));
}

} // namespace

void TUndoManagerForForms::Add(const QString& ACaption,
                               const std::vector<platform::IntfPtr<IImportFormData>>& FormDatas, bool IsSameControl)
{
    // Any store loses the redo steps, also one that is then skipped.
    DeleteRedo();
    const platform::IntfPtr<IImportFormsDatas> current = Count() > 0 ? Item() : nullptr;
    // Every new item is compared with the current step's: its texts at hand once.
    if (current)
        KeepAtHand(current.Get());
    if (IsSameControl && current && current->Count() == int(FormDatas.size())) {
        bool same = true;
        for (int i = 0; same && i < current->Count(); ++i)
            same = SameImportFormData(current->GetFormData(i).Get(), FormDatas[size_t(i)].Get());
        if (same)
            return;
    }
    const auto snapshot = core::New<TImportFormsDatas>();
    for (const platform::IntfPtr<IImportFormData>& item : FormDatas) {
        platform::IntfPtr<IImportFormData> taken = item;
        // Unchanged documents share the current step's item.
        for (int i = 0; current && i < current->Count(); ++i) {
            if (SameImportFormData(current->GetFormData(i).Get(), item.Get())) {
                taken = current->GetFormData(i);
                break;
            }
        }
        if (taken == item)
            KeepAsDifference(item.Get(), current.Get());
        snapshot->FormDataList.push_back(taken);
    }
    TUndoManager::Add(ACaption, platform::IntfPtr<IImportFormsDatas>(snapshot));
    KeepAtHand(snapshot);
}

void TUndoManagerForForms::KeepAtHand(IImportFormsDatas* Step)
{
    std::vector<TUndoText> atHand;
    for (int i = 0; i < Step->Count(); ++i) {
        if (const auto* own = dynamic_cast<TImportFormData*>(Step->GetFormData(i).Get())) {
            own->DataText().Warm();
            atHand.push_back(own->DataText());
        }
    }
    for (const TUndoText& old : FAtHand) {
        const bool kept = std::any_of(atHand.begin(), atHand.end(),
                                      [&old](const TUndoText& text) { return text.Storage() == old.Storage(); });
        if (!kept)
            old.Cool();
    }
    FAtHand = std::move(atHand);
}

void TUndoManagerForForms::Clear()
{
    for (const TUndoText& text : FAtHand)
        text.Cool();
    FAtHand.clear();
    TUndoManager::Clear();
}

qsizetype TUndoManagerForForms::StoredBytes() const
{
    std::unordered_set<const void*> seen;
    qsizetype bytes = 0;
    for (int i = 0; i < Count(); ++i) {
        const platform::IntfPtr<IImportFormsDatas> step = At(i);
        bytes += qsizetype(sizeof(editor::TUndoListRec<platform::IntfPtr<IImportFormsDatas>>))
            + qsizetype(sizeof(TImportFormsDatas));
        for (int j = 0; step && j < step->Count(); ++j) {
            const platform::IntfPtr<IImportFormData> item = step->GetFormData(j);
            bytes += qsizetype(sizeof(item));
            if (!seen.insert(item.Get()).second)
                continue;
            const auto* own = dynamic_cast<TImportFormData*>(item.Get());
            if (!own) {
                bytes += item->GetData().size() * qsizetype(sizeof(QChar));
                continue;
            }
            bytes += own->OwnBytes();
            for (TUndoText text = own->DataText(); !text.IsNull() && seen.insert(text.Storage()).second;
                 text = text.Base())
                bytes += text.OwnBytes();
        }
    }
    return bytes;
}

// --- The window's store and restore ------------------------------------------------------------

void TDocumentsForm::RestoreFromHistory(bool Redo)
{
    IWindowPagesViewer* viewer = ActivePagesViewer() >= 0 ? GetPagesViewers(ActivePagesViewer()) : FPagesViewer.get();
    // A field being edited keeps its own undo, used first.
    if (viewer && viewer->IsEditingField()) {
        if (!Redo && viewer->FieldEditorCanUndo()) {
            viewer->FieldEditorUndo();
            return;
        }
        if (Redo && viewer->FieldEditorCanRedo()) {
            viewer->FieldEditorRedo();
            return;
        }
    }
    if (Redo)
        FOpenDocuments->RestoreFromRedo();
    else
        FOpenDocuments->RestoreFromUndo();
}

void TDocumentsForm::OpenDocumentsUndoChanged()
{
    // "Cofnij" and "Przywróć" follow the history.
    if (mEdit)
        UpdateMenu(nullptr);
}

void TDocumentsForm::mUndoClick()
{
    try {
        RestoreFromUndo();
    } catch (...) {
        // The menu command stays silent; the history keeps its new position.
    }
}

void TDocumentsForm::mRedoClick()
{
    try {
        RestoreFromRedo();
    } catch (...) { }
}

bool TDocumentsForm::CanUndoAny()
{
    IWindowPagesViewer* viewer = ActivePagesViewer() >= 0 ? GetPagesViewers(ActivePagesViewer()) : FPagesViewer.get();
    return UndoManager().CanUndo() || (viewer && viewer->IsEditingField() && viewer->FieldEditorCanUndo());
}

bool TDocumentsForm::CanRedoAny()
{
    IWindowPagesViewer* viewer = ActivePagesViewer() >= 0 ? GetPagesViewers(ActivePagesViewer()) : FPagesViewer.get();
    return UndoManager().CanRedo() || (viewer && viewer->IsEditingField() && viewer->FieldEditorCanRedo());
}

} // namespace app
