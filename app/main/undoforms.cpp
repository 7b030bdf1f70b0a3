#include "app/main/undoforms.h"

#include "app/main/documentsform.h"
#include "app/main/pagesviewer.h"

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

void TUndoManagerForForms::Add(const QString& ACaption,
                               const std::vector<platform::IntfPtr<IImportFormData>>& FormDatas, bool IsSameControl)
{
    // Any store loses the redo steps, also one that is then skipped.
    DeleteRedo();
    const platform::IntfPtr<IImportFormsDatas> current = Count() > 0 ? Item() : nullptr;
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
        snapshot->FormDataList.push_back(taken);
    }
    TUndoManager::Add(ACaption, platform::IntfPtr<IImportFormsDatas>(snapshot));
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
