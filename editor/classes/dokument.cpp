/*
 * Ties a form definition, its document data and the page drawers together for one open document.
 * Setting the definition creates a drawer per page; setting the data rebinds the drawers and moves
 * the change subscription to the matching engine document, whose notices then refresh texts or
 * fills. Settings are stored here as well as passed on, so drawers built later start with them.
 * Drawer events are forwarded to the document's own handlers. A list of all live documents,
 * maintained by constructor and destructor, lets a calculation repaint every open document and
 * lets documents on the same data share their number.
 */
#include "editor/classes/dokument.h"

#include "editor/classes/editorroutines.h"
#include "editor/classes/fieldeditor.h"
#include "editor/controls/timersource.h"
#include "interfaces/enginevalues.h"
#include "interfaces/hiddenerrors.h"
#include "model/newer/documentdata.h"
#include "model/newer/elements.h"
#include "platform/runtime/services.h"

#include <QGraphicsScene>
#include <QMenu>
#include <QSet>
#include <algorithm>

namespace editor {

using interfaces::IFormularzeZUV_DataField;
using platform::IntfPtr;

namespace {

std::vector<TFMDokument*>& DocumentList()
{
    // Created on first use, so the list exists before the first document registers, whatever the
    // initialisation order of other static objects.
    static std::vector<TFMDokument*> list;
    return list;
}

IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> GlobalHiddenList()
{
    const auto getter = platform::Service<interfaces::HiddenErrorListService>();
    // Null when no service is registered; callers have to test the result.
    return getter ? getter() : nullptr;
}

} // namespace

bool IsFormNoticeID(const QString& IDErr)
{
    // The first ID must match completely, the second only as a prefix, so anything may follow it.
    return IDErr == QString::fromUtf16(kFormTestVersionID)
        || IDErr.startsWith(QString::fromUtf16(kFormIsNotCurrencyID));
}

const std::vector<TFMDokument*>& TFMDokument::Dokumenty()
{
    return DocumentList();
}

TFMDokument::TFMDokument(QObject* AOwner) : QObject(AOwner)
{
    DocumentList().push_back(this);
}

TFMDokument::~TFMDokument()
{
    // The subscription ends first, so that no notice can reach a document that is being taken
    // apart. Drawers already destroyed elsewhere have left a null QPointer, and deleting null does
    // nothing.
    Observe(nullptr);
    std::erase(DocumentList(), this);
    for (const QPointer<TFMRysownik>& drawer : FRysownik)
        delete drawer.data();
}

TFMRysownik* TFMDokument::Rysownik(int Index) const
{
    // A destroyed drawer keeps its slot, so the other indexes do not shift, but a valid index can
    // still give null.
    return Index >= 0 && Index < int(FRysownik.size()) ? FRysownik[size_t(Index)].data() : nullptr;
}

void TFMDokument::SetDaneDokumentu(model::IVKD5DaneDokumentu* Value)
{
    if (FDaneDokumentu.Get() == Value)
        return;
    FDaneDokumentu = Value;
    // A null Value passes through here too and ends the subscription to the previous document.
    Observe(Value);
    for (const QPointer<TFMRysownik>& drawer : FRysownik)
        if (drawer) {
            drawer->AttachDataFields();
            drawer->AktualizujTekstyElementow(true);
        }
}

void TFMDokument::Observe(model::IVKD5DaneDokumentu* Data)
{
    platform::IntfPtr<interfaces::IDocumentObservable> observed =
        Data ? interfaces::ObservableDocument(Data->GetFormularzeZUV_Doc().Get()) : nullptr;
    // Different document data may lead to the same observable; the existing subscription is then
    // kept instead of being removed and added again.
    if (observed.Get() == FObserved.Get())
        return;
    // The old observable has to be told before the pointer is overwritten, since afterwards this
    // object could no longer reach it to unsubscribe.
    if (FObserved)
        FObserved->RemoveObserver(this);
    FObserved = std::move(observed);
    if (FObserved)
        FObserved->AddObserver(this);
}

void TFMDokument::DocumentChanged(interfaces::IFormularzeZUV_Doc&, const interfaces::TDocumentChange& Change)
{
    if (Change.FieldListChanged) {
        // The rectangles may hold fields the document no longer has.
        for (const QPointer<TFMRysownik>& drawer : FRysownik)
            if (drawer) {
                drawer->AttachDataFields();
                drawer->AktualizujTekstyElementow(true);
            }
        // Reattaching has already refreshed all texts, so the named fields and the error flag of
        // the same notice need no work of their own.
        return;
    }
    if (!Change.Fields.isEmpty()) {
        // Every drawer gets the same set of symbols, with repeated names collapsed.
        const QSet<QString> fields(Change.Fields.cbegin(), Change.Fields.cend());
        for (const QPointer<TFMRysownik>& drawer : FRysownik)
            if (drawer)
                drawer->AktualizujTekstyPol(fields);
    }
    // The document's own list (the module's errors by field number) colours fields the
    // notice need not name.
    if (Change.ErrorsChanged)
        for (const QPointer<TFMRysownik>& drawer : FRysownik)
            if (drawer)
                drawer->UpdateFillRect();
}

void TFMDokument::SetDefFormularza(interfaces::IVKD5DefinicjaFormularza* Value)
{
    // BuildDrawers appends to the drawer list, so without this return a repeated call with the
    // same definition would add its pages a second time.
    if (FDefFormularza.Get() == Value)
        return;
    FDefFormularza = Value;
    BuildDrawers();
}

void TFMDokument::ConnectDrawer(TFMRysownik* Drawer)
{
    // The forwarding functions look at the document's handler when the event happens, so a handler
    // may be assigned or replaced after the drawers exist. With no handler, CanStop keeps the
    // value the drawer gave it.
    Drawer->OnCanStopEditor = [this](TFMRysownik*, bool& CanStop) {
        if (OnCanStopEditor)
            OnCanStopEditor(this, CanStop);
    };
    Drawer->OnChangeEditorValue = [this](TFMRysownik*) {
        if (OnChangeEditorValue)
            OnChangeEditorValue(this);
    };
    Drawer->OnEditorMenuUpdate = [this](TFMRysownik*) {
        if (OnEditorMenuUpdate)
            OnEditorMenuUpdate(this);
    };
}

void TFMDokument::BuildDrawers()
{
    if (!FDefFormularza)
        return;
    const auto drawing = FDefFormularza->GetDefinicjaRysunkuFormularza();
    if (!drawing)
        return;
    for (int32_t i = 0; i < drawing->ElementyCount(); ++i) {
        const auto element = drawing->GetElementy(i);
        // Elements that are not pages get no drawer, so drawer indexes count pages only: with
        // page, other element, page, the second page is drawer 1 although its element index is 2.
        if (!model::ObjectAs<model::TVKD5DefinicjaRysunkuStrony>(element))
            continue;
        auto* page = model::ObjectAs<model::TVKD5ElementGraficznyZlozony>(element);
        // ParentControl and PagesMargins are plain fields read while the drawers are made. Set
        // them before SetDefFormularza; a later change is not passed on to existing drawers.
        auto* drawer = new TFMRysownik(ParentControl);
        drawer->SetFontForEditor(FFontForEditor);
        drawer->SetMargins(PagesMargins);
        drawer->SetDokument(this);
        drawer->SetFieldRectCreating(FFieldRectCreating);
        drawer->SetFieldRectVisible(FFieldRectVisible);
        FRysownik.emplace_back(drawer);
        ConnectDrawer(drawer);
        drawer->SetDefinicjaRysunku(static_cast<interfaces::IVKD5ElementGraficznyZlozony*>(page));
        drawer->SetEditing(FEditing);
        drawer->SetEditingReadOnly(FEditingReadOnly);
        // The dictionary hooks are copies, unlike the forwarded events around them. Replacing one
        // later has to go through SetDictionaryHooks, which copies it into the existing drawers
        // again.
        drawer->OnGetDictionaryStrings = FOnGetDictionaryStrings;
        drawer->OnGetDataLinkSymbols = FOnGetDataLinkSymbols;
        drawer->OnSaveNewDictionaryStrings = FOnSaveNewDictionaryStrings;
        drawer->OnDeleteDictionaryStrings = FOnDeleteDictionaryStrings;
        drawer->OnAfterStartEditor = [this](TFMRysownik*) {
            if (OnAfterStartEditor)
                OnAfterStartEditor(this);
        };
        drawer->OnAfterStopEditor = [this](TFMRysownik*) {
            if (OnAfterStopEditor)
                OnAfterStopEditor(this);
        };
        // This event passes on the drawer itself as sender, where the other forwarded events pass
        // the document.
        drawer->OnPopupMenuEditor = [this](TFMRysownik* Sender, QPointF Position, bool& Popup) {
            if (OnPopupMenuEditor)
                OnPopupMenuEditor(Sender, Position, Popup);
        };
        // The page itself takes no pointer: its field rectangles do.
        drawer->setAcceptedMouseButtons(Qt::NoButton);
        drawer->setAcceptHoverEvents(false);
    }
}

// --- captions ------------------------------------------------------------------------

QString TFMDokument::LongCaption() const
{
    // A caption set on the document wins over the definition's; setting it back to empty brings
    // the definition's caption back. With neither, the result is empty.
    if (!FLongCaption.isEmpty() || !FDefFormularza)
        return FLongCaption;
    return FDefFormularza->GetCaption();
}

QString TFMDokument::ShortCaption() const
{
    if (!FShortCaption.isEmpty() || !FDefFormularza)
        return FShortCaption;
    return FDefFormularza->GetShortCaption();
}

QString TFMDokument::UserCaption() const
{
    return FDaneDokumentu ? FDaneDokumentu->GetUserCaption() : QString();
}

void TFMDokument::SetUserCaption(const QString& Value)
{
    // The caption lives in the document data, so without data the value is dropped and not
    // remembered for data set later.
    if (FDaneDokumentu)
        FDaneDokumentu->SetUserCaption(Value);
}

QString TFMDokument::UserCaptionReal() const
{
    return FDaneDokumentu ? FDaneDokumentu->UserCaptionReal() : QString();
}

bool TFMDokument::HelpExists() const
{
    return FDefFormularza && FDefFormularza->HelpExists();
}

QString TFMDokument::HelpURL() const
{
    return FDefFormularza ? FDefFormularza->GetHelpURL() : QString();
}

// --- flags ---------------------------------------------------------------------------

void TFMDokument::SetEditing(bool Value)
{
    // The value is stored even when no drawer exists yet, because BuildDrawers reads it for new
    // ones. The setters below work the same way.
    FEditing = Value;
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d)
            d->SetEditing(Value);
}

void TFMDokument::SetEditingReadOnly(bool Value)
{
    FEditingReadOnly = Value;
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d)
            d->SetEditingReadOnly(Value);
}

void TFMDokument::SetFieldRectCreating(bool Value)
{
    FFieldRectCreating = Value;
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d)
            d->SetFieldRectCreating(Value);
}

void TFMDokument::SetFieldRectVisible(bool Value)
{
    FFieldRectVisible = Value;
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d)
            d->SetFieldRectVisible(Value);
}

void TFMDokument::SetFontForEditor(const IUserFontForEditor& Value)
{
    FFontForEditor = Value;
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d)
            d->SetFontForEditor(Value);
}

void TFMDokument::SetDictionaryHooks(decltype(TFMRysownik::OnGetDictionaryStrings) Get,
                                     decltype(TFMRysownik::OnGetDataLinkSymbols) Links,
                                     decltype(TFMRysownik::OnSaveNewDictionaryStrings) Save,
                                     decltype(TFMRysownik::OnDeleteDictionaryStrings) Delete)
{
    FOnGetDictionaryStrings = std::move(Get);
    FOnGetDataLinkSymbols = std::move(Links);
    FOnSaveNewDictionaryStrings = std::move(Save);
    FOnDeleteDictionaryStrings = std::move(Delete);
    // The stored copies serve drawers built later; this loop brings the existing ones up to date.
    // An empty function clears a hook everywhere.
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d) {
            d->OnGetDictionaryStrings = FOnGetDictionaryStrings;
            d->OnGetDataLinkSymbols = FOnGetDataLinkSymbols;
            d->OnSaveNewDictionaryStrings = FOnSaveNewDictionaryStrings;
            d->OnDeleteDictionaryStrings = FOnDeleteDictionaryStrings;
        }
}

void TFMDokument::SetLP(int Value)
{
    FLP = Value;
    // Documents showing the same data take the same number: after SetLP(3) on one of two such
    // documents, both report 3. The field is written directly, because calling SetLP on the others
    // would make them call back without end. Without data only this document changes.
    for (TFMDokument* other : DocumentList())
        if (other != this && FDaneDokumentu && other->FDaneDokumentu.Get() == FDaneDokumentu.Get())
            other->FLP = Value;
}

// --- calculation and errors ------------------------------------------------------------

void TFMDokument::Calculate(IFormularzeZUV_DataField* ASenderDataField)
{
    if (FDaneDokumentu)
        FDaneDokumentu->Calculate(ASenderDataField, false, DetailedErrors, false, false);
    // The handler runs even when there was no data to calculate, and before the repaint, so what
    // it changes is covered by the repaint below.
    if (OnAfterCalculate)
        OnAfterCalculate(this, this, ASenderDataField);
    // Only frames and fills are refreshed here, in all open documents; changed texts arrive
    // separately through DocumentChanged.
    AktualizujTekstyWDokumentach(false);
}

void TFMDokument::TestingErrors()
{
    if (FDaneDokumentu)
        FDaneDokumentu->Calculate(nullptr, true, DetailedErrors, false, false);
}

void TFMDokument::AktualizujTekstyWDokumentach(bool Allways)
{
    // The loop walks a copy, so a document registered during the refresh cannot invalidate it. No
    // document may be destroyed meanwhile, since the copy would still hold its pointer.
    const std::vector<TFMDokument*> documents = DocumentList();
    for (TFMDokument* doc : documents) {
        if (Allways)
            doc->AktualizujTekstyElementow();
        else
            for (const QPointer<TFMRysownik>& d : doc->FRysownik)
                if (d)
                    d->UpdateFillRect();
    }
}

void TFMDokument::AktualizujTekstyElementow()
{
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d)
            d->AktualizujTekstyElementow(true);
}

void TFMDokument::AddHideError(const QString& IDErr)
{
    if (IsFormNoticeID(IDErr)) {
        // These notices carry no document ID, which the document data asks for.
        if (const auto global = GlobalHiddenList())
            global->Add(IDErr);
    } else if (FDaneDokumentu) {
        FDaneDokumentu->AddHideError(IDErr);
    }
    // Requested in every case, even when neither list was there to take the ID.
    ErrorsChanged();
}

void TFMDokument::RemoveHideError(const QString& IDErr)
{
    if (IsFormNoticeID(IDErr)) {
        if (const auto global = GlobalHiddenList())
            global->Remove(IDErr);
    } else if (FDaneDokumentu) {
        FDaneDokumentu->RemoveHideError(IDErr);
    }
    ErrorsChanged();
}

bool TFMDokument::IsHideError(const QString& ErrID) const
{
    // When there is document data, its answer is final; the process-wide list is asked directly
    // only without it.
    if (FDaneDokumentu)
        return FDaneDokumentu->IsHideError(ErrID);
    const auto global = GlobalHiddenList();
    return global && global->IsID(ErrID);
}

QString TFMDokument::HideErrors() const
{
    return FDaneDokumentu ? FDaneDokumentu->GetHideErrorList(false) : QString();
}

void TFMDokument::ErrorsChanged()
{
    if (!FTimerErrorsChange)
        FTimerErrorsChange = NewEditorTimer(true, [this] {
            // Stopping first makes the timer one-shot and inactive, so a handler that calls
            // ErrorsChanged again can start it for another round. The document owns the timer, so
            // the captured pointer stays valid as long as the timer exists.
            FTimerErrorsChange->Stop();
            if (OnErrorsUpdate)
                OnErrorsUpdate(this);
        });
    // A running timer is left alone, which merges bursts: three AddHideError calls before it fires
    // lead to one OnErrorsUpdate.
    if (!FTimerErrorsChange->IsActive())
        FTimerErrorsChange->Start(1);
}

// --- editing -------------------------------------------------------------------------

TFieldRectangle* TFMDokument::GetNextFieldRectangleByDataField(TFieldRectangle* ACurrent,
                                                               IFormularzeZUV_DataField* ADataField,
                                                               bool APrevious) const
{
    auto ask = [&](TFieldRectangle* current) -> TFieldRectangle* {
        const int n = int(FRysownik.size());
        for (int k = 0; k < n; ++k) {
            // Pages are asked in reverse when searching backwards: with three drawers the order is
            // 2, 1, 0. The first rectangle found ends the search.
            const int i = APrevious ? n - 1 - k : k;
            if (TFMRysownik* d = FRysownik[size_t(i)])
                if (TFieldRectangle* r = d->GetNextFieldRectangleByDataField(current, ADataField, APrevious))
                    return r;
        }
        return nullptr;
    };
    if (TFieldRectangle* r = ask(ACurrent))
        return r;
    // The second round, without a current rectangle, makes the search wrap around. If the first
    // round already had none, repeating it could find nothing new.
    return ACurrent ? ask(nullptr) : nullptr;
}

bool TFMDokument::OpenEditor(const QString& FieldSymbol, bool NextToCurrent)
{
    if (FieldSymbol.isEmpty() || !FDaneDokumentu)
        return false;
    const IntfPtr<IFormularzeZUV_DataField> field = FDaneDokumentu->DataFieldBySymbol(FieldSymbol, false);
    if (!field)
        return false;
    TFieldRectangle* current = nullptr;
    if (NextToCurrent)
        for (const QPointer<TFMRysownik>& d : FRysownik)
            if (d && d->FieldEditor()) {
                // The first drawer that has an editor supplies the starting point; without
                // NextToCurrent, or with no open editor, the search starts from none.
                current = d->FieldEditor()->FieldRectangle();
                break;
            }
    IntfPtr<IFormularzeZUV_DataField> target;
    const auto value = field->GetFieldValue();
    if (value && value->ValueType() == interfaces::vt_Bits) {
        const auto bits = field->GetFieldValue();
        if (field->SubFieldCount(true) == 0)
            return false;
        // A bit field is edited through its sub-fields, the first by default. If the current
        // editor already stands on a sub-field of the same parent, that sub-field is kept as the
        // target, so the search goes on from it and does not jump back to the first.
        target = field->GetSubFields(0);
        if (current && current->DataField() && target && current->DataField()->ParentField() && target->ParentField()
            && current->DataField()->ParentField()->Symbol() == target->ParentField()->Symbol())
            target = current->DataField();
    } else {
        // Any other sub-field is first opened through its parent; a field without a parent is its
        // own target.
        target = field->ParentField() ? field->ParentField() : field;
    }
    if (!target)
        return false;
    TFieldRectangle* rect = GetNextFieldRectangleByDataField(current, target.Get(), false);
    if (!rect)
        rect = GetNextFieldRectangleByDataField(nullptr, target.Get(), false);
    if (!rect)
        return false;
    TFMRysownik* drawer = nullptr;
    // The search returns only a rectangle, so its drawer is found by comparing pointers on every
    // page.
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d)
            for (int i = 0; i < d->FieldRectangleCount(); ++i)
                if (d->GetFieldRectangle(i) == rect)
                    drawer = d;
    if (!drawer)
        return false;
    bool result = drawer->StartEditor(rect, false, false);
    if (field->ParentField() && field->ParentField()->SymbolAbsolute() == target->SymbolAbsolute()) {
        // A sub-field: the editor moves on to the sub-field's own rectangle when the
        // page has one (the sub-field frame's drawer comes with the frame).
        if (TFieldRectangle* own = drawer->GetNextFieldRectangleByDataField(rect, field.Get(), false))
            result = drawer->StartEditor(own, false, false);
    }
    return result;
}

bool TFMDokument::StopEditor(bool Always)
{
    for (const QPointer<TFMRysownik>& d : FRysownik)
        if (d && d->IsEditing())
            return d->StopEditor(Always);
    return true;
}

bool TFMDokument::IsEditing() const
{
    return std::any_of(FRysownik.begin(), FRysownik.end(),
                       [](const QPointer<TFMRysownik>& d) { return d && d->IsEditing(); });
}

} // namespace editor
