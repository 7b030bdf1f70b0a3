/*
 * Keeps a window's open documents in a list and moves their data between calculation, undo history
 * and document database. Loading and clearing queue documents with ToCalculate;
 * CalculateMojeDokumenty then runs the queue, empties it and hands the new state to StoreToUndo.
 * Undo and redo replay a snapshot through LoadForms while storing is suspended. Saving climbs from
 * a document to its top parent and writes that family into data files. Closing works by marks:
 * documents are marked deleted, the host is told, and the marks are cleared again. The host
 * supplies new documents, the close question, the current data area and the messages.
 */
#include "app/main/opendocuments.h"

#include "app/main/documentrecords.h"
#include "core/ui/messages.h"
#include "interfaces/enginedocument.h"
#include "interfaces/formsmanager.h"
#include "model/newer/documentdata.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/exception.h"

#include <algorithm>

namespace app {

namespace {

// Gives an empty string for a null document and for one without a data object, so callers can
// compare identifiers without checking first.
QString DataIDOf(IMojDokument* Document)
{
    const platform::IntfPtr<model::IVKD5DaneDokumentu> dane = Document ? Document->GetDaneDokumentu() : nullptr;
    return dane ? dane->GetID() : QString();
}

// Compares by object, not by identifier: two entries that share the same data object still count
// as different documents.
bool ListHas(const TMojeDokumenty& List, IMojDokument* Document)
{
    return std::any_of(List.begin(), List.end(), [&](const auto& Entry) { return Entry.Get() == Document; });
}

// The separator goes in front of the added line when there is text already, so the result has no
// leading or trailing line break. "a" and then "b" give "a", CR LF, "b".
void AppendLine(QString& Text, const QString& Line)
{
    Text += (Text.isEmpty() ? QString() : QStringLiteral("\r\n")) + Line;
}

// The wait cursor for the time of one save or load.
struct TUIWaitCursor
{
    // Tied to the scope, so the cursor is restored on early returns and exceptions too, as in the
    // handled exit of SaveDaneDokumentow.
    TUIWaitCursor() { platform::UIServices().ShowWaitCursor(); }
    ~TUIWaitCursor() { platform::UIServices().RestoreCursor(); }
    TUIWaitCursor(const TUIWaitCursor&) = delete;
    TUIWaitCursor& operator=(const TUIWaitCursor&) = delete;
};

// One shared host stands in for a missing one, which lets the rest of the code call FHost without
// a null check.
TOpenDocumentsHost& NoHost()
{
    static TOpenDocumentsHost host;
    return host;
}

} // namespace

// The default opens nothing. LoadFormsItems takes the null as a refusal, rolls back what it opened
// and returns false.
platform::IntfPtr<IMojDokument> TOpenDocumentsHost::OpenDocumentsNewDocument(const QString& FormSymbol,
                                                                             const QString& DataArea, bool Silent)
{
    (void)FormSymbol;
    (void)DataArea;
    (void)Silent;
    return nullptr;
}

// The address of the host is kept, not a copy, so a host passed in has to stay alive as long as
// this object uses it.
TOpenDocuments::TOpenDocuments(TOpenDocumentsHost* Host) : FHost(Host ? Host : &NoHost())
{ }

TOpenDocuments::~TOpenDocuments()
{
    // The queue goes before the documents it refers to.
    FMojeDokumentyForCalculate.clear();
    FMojeDokumenty.clear();
}

// --- The list ----------------------------------------------------------------------------------

void TOpenDocuments::Add(const platform::IntfPtr<IMojDokument>& Document)
{
    // Null entries are kept out because the loops over the list, such as RemoveDeleted and
    // HasForm, dereference its entries unchecked. Duplicates are not looked for.
    if (Document)
        FMojeDokumenty.push_back(Document);
}

void TOpenDocuments::RemoveMojeDokumenty(const TMojeDokumenty& Documents)
{
    std::erase_if(FMojeDokumenty,
                  [&Documents](const platform::IntfPtr<IMojDokument>& Open) { return ListHas(Documents, Open.Get()); });
}

TMojeDokumenty TOpenDocuments::RemoveDeleted()
{
    TMojeDokumenty removed;
    // Walking from the end keeps the indexes still to be visited valid after an erase. Inserting
    // at the front restores the list order: with A, B, C, D and marks on B and D, D is taken
    // first, B goes before it, the result is B, D and the list keeps A, C.
    for (auto at = FMojeDokumenty.size(); at-- > 0;) {
        if (FMojeDokumenty[at]->GetDeleted()) {
            removed.insert(removed.begin(), FMojeDokumenty[at]);
            FMojeDokumenty.erase(FMojeDokumenty.begin() + std::ptrdiff_t(at));
        }
    }
    return removed;
}

// Drops the queue along with the list, so that no closed document is calculated later. The undo
// history is not touched here.
void TOpenDocuments::Clear()
{
    FMojeDokumentyForCalculate.clear();
    FMojeDokumenty.clear();
}

// --- Look-ups ----------------------------------------------------------------------------------

platform::IntfPtr<IMojDokument> TOpenDocuments::MojDokumentByDaneDokumentuID(const QString& ID) const
{
    // Searches by the identifier of the data object, while FindMojDok with a string searches by
    // the identifier of the engine document. The first match in list order wins.
    for (const platform::IntfPtr<IMojDokument>& document : FMojeDokumenty)
        if (document->GetDaneDokumentu() && document->GetDaneDokumentu()->GetID() == ID)
            return document;
    return nullptr;
}

platform::IntfPtr<IMojDokument> TOpenDocuments::FindMojDok(const QString& EngineID) const
{
    for (const platform::IntfPtr<IMojDokument>& document : FMojeDokumenty)
        if (const auto doc = EngineDocOf(document.Get()); doc && doc->GetID() == EngineID)
            return document;
    return nullptr;
}

platform::IntfPtr<IMojDokument> TOpenDocuments::FindMojDok(interfaces::IFormularzeZUV_Doc* Doc) const
{
    return FindMojDok(Doc, FMojeDokumenty);
}

platform::IntfPtr<IMojDokument> TOpenDocuments::FindMojDok(interfaces::IFormularzeZUV_Doc* Doc,
                                                           const TMojeDokumenty& List)
{
    // This guard is needed for more than speed: EngineDocOf gives none for a document without an
    // engine document, so a null Doc would match such an entry in the loop below.
    if (!Doc)
        return nullptr;
    for (const platform::IntfPtr<IMojDokument>& document : List)
        if (document && EngineDocOf(document.Get()).Get() == Doc)
            return document;
    return nullptr;
}

platform::IntfPtr<model::IVKD5DaneDokumentu> TOpenDocuments::GetDaneDokumentu(interfaces::IFormularzeZUV_Doc* Doc) const
{
    const platform::IntfPtr<IMojDokument> document = FindMojDok(Doc);
    return document ? document->GetDaneDokumentu() : nullptr;
}

bool TOpenDocuments::HasForm(const QString& Symbol) const
{
    return std::any_of(FMojeDokumenty.begin(), FMojeDokumenty.end(), [&Symbol](const auto& Document) {
        return Document->GetDefFormul() && Document->GetDefFormul()->GetSymbol() == Symbol;
    });
}

// Gives the area shared by the whole list, or "*" as soon as two documents differ. An empty list
// gives an empty string.
QString TOpenDocuments::CalcDataArea(const TMojeDokumenty& AMojeDokumenty)
{
    QString area;
    // An empty area is a value like others, so the first document is told apart by this flag and
    // not by an empty area. For the areas "" and "A" the first sets "", the second differs, and
    // the result is "*".
    bool first = true;
    for (const platform::IntfPtr<IMojDokument>& document : AMojeDokumenty) {
        const auto dane = document->GetDaneDokumentu();
        const QString own = dane ? dane->GetDataArea() : QString();
        if (first) {
            area = own;
            first = false;
        } else if (own != area) {
            return QStringLiteral("*");
        }
    }
    return area;
}

// --- The calculation queue ------------------------------------------------------------------

void TOpenDocuments::ToCalculate(IMojDokument* AMojdokument, bool ATestOnly, bool AFormatOnly)
{
    if (!AMojdokument)
        return;
    // A document stands in the queue once. Queuing it again replaces its test mark and leaves its
    // place and its format mark as they were.
    for (const platform::IntfPtr<IMojDokument>& queued : FMojeDokumentyForCalculate) {
        if (queued.Get() == AMojdokument) {
            queued->SetTestOnly(ATestOnly);
            return;
        }
    }
    // The marks live on the document itself, not in the queue. CalculateMojeDokumenty reads them
    // later to see whether the documents can be calculated as one batch.
    FMojeDokumentyForCalculate.push_back(platform::IntfPtr<IMojDokument>(AMojdokument));
    AMojdokument->SetTestOnly(ATestOnly);
    AMojdokument->SetFormatOnly(AFormatOnly);
}

// Calculates the queued documents in one batch when their marks all agree with the arguments, and
// one by one otherwise. With All unset, documents that have a parent are passed over. A run that
// ends without an exception stores an undo snapshot, even if the queue was empty.
void TOpenDocuments::CalculateMojeDokumenty(bool TestOnly, bool FormatOnly, bool All)
{
    // A call made from inside a running calculation, for example by the host or the engine,
    // returns at once instead of starting a second run over the same queue.
    if (FCalculateLock)
        return;
    FCalculateLock = true;
    core::BeginWaitCursor();
    // Runs on the normal and on the exception path. Without it a failed calculation would leave
    // the lock set and block later runs. Clearing the queue also drops entries that were added
    // after the copy below was taken.
    const auto finish = [this] {
        core::EndWaitCursor();
        FMojeDokumentyForCalculate.clear();
        FCalculateLock = false;
    };
    try {
        // The host is called before the queue is copied, so documents it queues here still take
        // part in this run.
        FHost->OpenDocumentsBeforeCalculate();
        // The loops go over a copy, because a ToCalculate call during the calculation may grow the
        // member vector and invalidate its iterators.
        const TMojeDokumenty queue = FMojeDokumentyForCalculate;
        const auto skipped = [All](IMojDokument* Document) {
            const auto doc = EngineDocOf(Document);
            return !doc || (!All && doc->ParentDocCount() > 0);
        };
        interfaces::IFormularzeZUV_Doc::TDocs docs;
        bool mixed = false;
        for (const platform::IntfPtr<IMojDokument>& document : queue) {
            if (skipped(document.Get()))
                continue;
            // One document with other marks rules out the batch, since CalculateDocs takes a
            // single pair of flags for the whole list. What docs has gathered by then is left
            // unused.
            if (document->GetTestOnly() != TestOnly || document->GetFormatOnly() != FormatOnly) {
                mixed = true;
                break;
            }
            docs.push_back(EngineDocOf(document.Get()));
        }
        // Asked once per run, so that the documents of one run report their errors in the same
        // detail.
        const bool detailed = FHost->OpenDocumentsDetailedErrors();
        if (!mixed && !docs.empty()) {
            // Any engine document could receive the call; the first one does, and the list it is
            // given includes itself.
            docs.front()->CalculateDocs(docs, nullptr, TestOnly, detailed, FormatOnly, All);
        } else if (mixed) {
            for (const platform::IntfPtr<IMojDokument>& document : queue) {
                if (skipped(document.Get()) || !document->GetDaneDokumentu())
                    continue;
                // Format-only wins over test: if the call or the document asks for it, the
                // document is calculated with test off and format on. For a call with (true,
                // false), a document marked (false, true) gets a format run, and one marked (true,
                // false) gets a test run.
                if (!FormatOnly && !document->GetFormatOnly())
                    document->GetDaneDokumentu()->Calculate(nullptr, TestOnly || document->GetTestOnly(), detailed,
                                                            false, All);
                else
                    document->GetDaneDokumentu()->Calculate(nullptr, false, detailed, true, All);
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // Comes after finish, so the lock is free and the queue empty when the snapshot is taken. A
    // calculation that throws does not get here and stores nothing.
    StoreToUndo(true);
}

// --- Closing ---------------------------------------------------------------------------------

TMojeDokumenty TOpenDocuments::SelectFormulsToDelete(const std::vector<interfaces::IFormularzeZUV_Doc*>& Shown)
{
    // Collects the whole families of the shown documents, not just the documents themselves. The
    // result has no duplicates, and engine documents without an entry in the open list are passed
    // over along with the relations behind them.
    TMojeDokumenty taken;
    // Takes the parents first, then the document, then its children. With a parent P of C1 and C2
    // and C1 shown, the walk goes up to P, adds P, then C1 and C2 as its children; back in the
    // outer call C1 is found in the list and not added again.
    std::function<void(interfaces::IFormularzeZUV_Doc*, int)> take = [&](interfaces::IFormularzeZUV_Doc* Doc,
                                                                         int Depth) {
        // The list check cannot stop a climb through parents, because a document is added after
        // its parents were visited. The depth bound ends such a walk if the relations form a
        // circle.
        if (!Doc || Depth > 64)
            return;
        const platform::IntfPtr<IMojDokument> document = FindMojDok(Doc);
        if (!document || ListHas(taken, document.Get()))
            return;
        for (int32_t i = 0; i < Doc->ParentDocCount(); ++i)
            take(Doc->GetParentDoc(i).Get(), Depth + 1);
        // A parent may have taken it through its children.
        if (ListHas(taken, document.Get()))
            return;
        taken.push_back(document);
        for (int32_t i = 0; i < Doc->ChildDocCount(); ++i)
            take(Doc->GetChildDoc(i).Get(), Depth + 1);
    };
    // The shown documents are visited from last to first, so the family of the last one stands at
    // the start of the result.
    for (auto shown = Shown.rbegin(); shown != Shown.rend(); ++shown)
        take(*shown, 0);
    // Marks are set once the walk is complete. Marks that other documents already carry stay as
    // they are; ClearDeletedMarks resets those.
    for (const platform::IntfPtr<IMojDokument>& document : taken)
        document->SetDeleted(true);
    return taken;
}

void TOpenDocuments::ClearDeletedMarks()
{
    for (const platform::IntfPtr<IMojDokument>& document : FMojeDokumenty)
        document->SetDeleted(false);
}

TMojeDokumenty TOpenDocuments::GetMojeDokumentyToDelete() const
{
    TMojeDokumenty marked;
    for (const platform::IntfPtr<IMojDokument>& document : FMojeDokumenty) {
        if (!document->GetDeleted())
            continue;
        // The copy shares the data object and the definition with the open entry but has marks of
        // its own, so changing a mark on the copy leaves the open entry's mark alone.
        const auto copy = core::NewIntf<TMojDokument>();
        copy->SetSpecOutOwner(false);
        copy->SetDaneDokumentu(document->GetDaneDokumentu().Get());
        copy->SetDefFormul(document->GetDefFormul().Get());
        copy->SetDeleted(true);
        marked.push_back(platform::IntfPtr<IMojDokument>(copy.Get()));
    }
    return marked;
}

bool TOpenDocuments::DeleteMojeDokumenty(const TMojeDokumenty& Documents, bool Query)
{
    // An empty list is reported to the host, but the steps below still run.
    if (Documents.empty())
        FHost->OpenDocumentsNothingToClose();
    // The marks last only for the duration of this call, and are cleared after a refusal and an
    // exception too. A host that drops the marked documents therefore has to do so inside
    // OpenDocumentsChanged.
    const auto clearMarks = [&Documents] {
        for (const platform::IntfPtr<IMojDokument>& document : Documents)
            document->SetDeleted(false);
    };
    bool closed = false;
    try {
        // With the query the caller's marks stand; the query marks what may go.
        if (!Query)
            for (const platform::IntfPtr<IMojDokument>& document : Documents)
                document->SetDeleted(true);
        if (!Query || FHost->OpenDocumentsCloseQuery(Documents)) {
            // An agreed query lets every given document go.
            for (const platform::IntfPtr<IMojDokument>& document : Documents)
                document->SetDeleted(true);
            FHost->OpenDocumentsChanged(nullptr);
            closed = true;
        }
    } catch (...) {
        clearMarks();
        throw;
    }
    clearMarks();
    return closed;
}

// --- Records -----------------------------------------------------------------------------------

void TOpenDocuments::LoadFromDataString(IMojDokument* Document, const QString& Data)
{
    // The app:: prefix is required: without it the name would resolve to this class's own member
    // and not to the free function. Nothing happens for a null document or one without a data
    // object.
    if (const auto dane = Document ? Document->GetDaneDokumentu() : nullptr)
        app::LoadFromDataString(dane.Get(), Data, false);
}

void TOpenDocuments::LoadFromDataRW(IMojDokument* Document, interfaces::IDataFormRW* Form)
{
    if (const auto dane = Document ? Document->GetDaneDokumentu() : nullptr)
        app::LoadFromDataRW(dane.Get(), Form, false);
}

void TOpenDocuments::LoadFromDataDoc(IMojDokument* Document, interfaces::IFormularzeZUV_DataDoc* Record)
{
    if (Document)
        app::LoadFromDataDoc(Document->GetDaneDokumentu().Get(), Record, false);
}

bool TOpenDocuments::LoadForms(IImportFormsDatas* FormsDatas, const QString& DataArea, bool RemoveMissing,
                               bool Calculate, bool FormatOnly, bool All, bool Silent)
{
    if (!FormsDatas)
        return false;
    // Reads the snapshot into plain items first, so that both kinds of source share
    // LoadFormsItems.
    std::vector<TLoadFormsItem> items;
    for (int i = 0; i < FormsDatas->Count(); ++i) {
        const auto item = FormsDatas->GetFormData(i);
        // The lambda holds its own copy of the text, so the load can run later without going back
        // to the source item.
        items.push_back({item->GetID(), item->GetFormSymbol(), item->GetParentDataDocsID(), item->GetChildDataDocsID(),
                         [text = item->GetData()](IMojDokument* Document) { LoadFromDataString(Document, text); },
                         false});
    }
    return LoadFormsItems(items, DataArea, RemoveMissing, Calculate, FormatOnly, All, Silent);
}

bool TOpenDocuments::LoadForms(interfaces::IDataFormReadWrite* DataFormRW, const QString& DataArea, bool RemoveMissing,
                               bool Calculate, bool FormatOnly, bool All, bool Silent)
{
    if (!DataFormRW)
        return false;
    std::vector<TLoadFormsItem> items;
    // Flattens the tree of forms, a parent before its children, down to a fixed depth. The
    // relations are taken from the form parameters and not from the nesting. The lambda keeps a
    // reference to its form, so the form lives until the item is loaded.
    std::function<void(const platform::IntfPtr<interfaces::IDataFormRW>&, int)> add =
        [&](const platform::IntfPtr<interfaces::IDataFormRW>& Form, int Depth) {
            if (!Form || Depth > 64)
                return;
            items.push_back({Form->GetID(), Form->GetFormSymbol(),
                             Form->GetFormParam(QStringLiteral("ParentDataDocsIDAsDelimitedText")),
                             Form->GetFormParam(QStringLiteral("ChildDataDocsIDAsDelimitedText")),
                             [Form](IMojDokument* Document) { LoadFromDataRW(Document, Form.Get()); },
                             Form->GetFormParam(QStringLiteral("ToFormat")) == QStringLiteral("1")});
            for (int32_t i = 0; i < Form->ChildFormCount(); ++i)
                add(Form->GetChildFormsI(i), Depth + 1);
        };
    for (int32_t i = 0; i < DataFormRW->FormCount(); ++i)
        add(DataFormRW->GetForms(i), 0);
    // All symbols are checked before LoadFormsItems starts. Damaged data therefore throws while
    // the open documents are still unchanged.
    for (const TLoadFormsItem& item : items)
        if (item.FormSymbol.isEmpty())
            throw platform::Exception(QStringLiteral("Dane XML są uszkodzone. Brakuje symbolu formularza."));
    return LoadFormsItems(items, DataArea, RemoveMissing, Calculate, FormatOnly, All, Silent);
}

bool TOpenDocuments::LoadFormsItems(const std::vector<TLoadFormsItem>& Items, const QString& DataArea,
                                    bool RemoveMissing, bool Calculate, bool FormatOnly, bool All, bool Silent)
{
    const core::TWaitCursor wait;
    // The identifier and the relation lists are set after Load, so the item's values stand
    // whatever the loaded record put there. The document counts as modified afterwards.
    const auto takeItem = [](IMojDokument* Document, const TLoadFormsItem& Item) {
        Item.Load(Document);
        const auto dane = Document->GetDaneDokumentu();
        dane->SetID(Item.ID);
        dane->SetParentDataDocsID(Item.ParentDataDocsID);
        dane->SetChildDataDocsID(Item.ChildDataDocsID);
        dane->SetIsModified(true);
    };
    // True when the items and the open documents match in number and each item finds an open
    // document with its identifier and the same parent and child lists. The data can then be
    // reloaded in place, with nothing opened or marked. With A and B open, items A and B may pass;
    // item A alone fails on the count.
    const bool sameSet = Items.size() == FMojeDokumenty.size()
        && std::all_of(Items.begin(), Items.end(), [this](const TLoadFormsItem& Item) {
                             const auto open = MojDokumentByDaneDokumentuID(Item.ID);
                             return open && open->GetDaneDokumentu()->GetParentDataDocsID() == Item.ParentDataDocsID
                                 && open->GetDaneDokumentu()->GetChildDataDocsID() == Item.ChildDataDocsID;
                         });
    std::vector<std::pair<platform::IntfPtr<IMojDokument>, const TLoadFormsItem*>> loaded;
    if (sameSet) {
        for (const TLoadFormsItem& item : Items) {
            const auto open = MojDokumentByDaneDokumentuID(item.ID);
            takeItem(open.Get(), item);
            loaded.push_back({open, &item});
        }
    } else {
        if (RemoveMissing) {
            // Documents missing from the items are just marked here, not removed. The marks still
            // stand when the host is told of the change at the end of this method, or are cleared
            // if the load is refused.
            for (const platform::IntfPtr<IMojDokument>& open : FMojeDokumenty) {
                const QString id = DataIDOf(open.Get());
                if (std::none_of(Items.begin(), Items.end(),
                                 [&id](const TLoadFormsItem& Item) { return Item.ID == id; }))
                    open->SetDeleted(true);
            }
        }
        TMojeDokumenty opened;
        for (const TLoadFormsItem& item : Items) {
            platform::IntfPtr<IMojDokument> document = MojDokumentByDaneDokumentuID(item.ID);
            if (!document) {
                document = FHost->OpenDocumentsNewDocument(item.FormSymbol, DataArea, Silent);
                if (!document) {
                    // A refused document ends the whole load: the documents opened by this call
                    // leave the list again and the deleted marks are cleared, so that nothing goes
                    // away because of a load that did not happen.
                    RemoveMojeDokumenty(opened);
                    ClearDeletedMarks();
                    return false;
                }
                Add(document);
                opened.push_back(document);
                takeItem(document.Get(), item);
            }
            loaded.push_back({document, &item});
        }
    }
    // Only items without a parent list are queued, in line with CalculateMojeDokumenty, which by
    // default leaves documents with a parent out.
    const auto topLevel = [](const TLoadFormsItem* Item) { return Item->ParentDataDocsID.isEmpty(); };
    if (Calculate) {
        for (const auto& [document, item] : loaded)
            if (topLevel(item))
                ToCalculate(document.Get(), false, false);
        CalculateMojeDokumenty(false, false, All);
    } else {
        // The format pass is a run of its own. It empties the queue, so the marks set below for
        // the second pass do not mix with it.
        if (FormatOnly) {
            for (const auto& [document, item] : loaded)
                if (topLevel(item))
                    ToCalculate(document.Get(), false, true);
            CalculateMojeDokumenty(false, true, All);
        }
        for (const auto& [document, item] : loaded) {
            if (!topLevel(item))
                continue;
            // Such a document loses its output texts first, so that the format run builds them
            // anew. Its marks (false, true) differ from the (true, false) of the call below, which
            // makes that run go one by one: this document is formatted and the others are tested.
            if (item->ToFormat) {
                const auto dane = document->GetDaneDokumentu();
                for (int32_t i = 0; i < dane->DataFieldCount(); ++i)
                    if (const auto field = dane->GetDataField(i))
                        field->OutputTextClear();
                ToCalculate(document.Get(), false, true);
            } else {
                ToCalculate(document.Get(), true, false);
            }
        }
        CalculateMojeDokumenty(true, false, All);
    }
    // The host is told after the calculation, so it reads the final texts and errors and not those
    // of the raw load.
    FHost->OpenDocumentsTextsChanged();
    FHost->OpenDocumentsChanged(nullptr);
    return true;
}

// Clears all the given documents first and calculates them together, which gives one calculation
// and one undo snapshot for the whole list.
void TOpenDocuments::ClearData(const TMojeDokumenty& AMojeDokumenty,
                               const std::function<void(model::IVKD5DaneDokumentu*)>& Prepare)
{
    for (const platform::IntfPtr<IMojDokument>& document : AMojeDokumenty) {
        const auto dane = document ? document->GetDaneDokumentu() : nullptr;
        if (!dane)
            continue;
        dane->ClearData();
        // Prepare runs between clearing and calculating: earlier, its values would be wiped;
        // later, the calculation would not see them.
        if (Prepare)
            Prepare(dane.Get());
        ToCalculate(document.Get(), false, false);
    }
    CalculateMojeDokumenty(false, false, false);
}

// --- Undo --------------------------------------------------------------------------------------

void TOpenDocuments::StoreToUndo(bool IsSameControl)
{
    // Set while RestoreFromHistory loads a snapshot, so that the calculation inside that load adds
    // no new step to the history.
    if (FNoStoreUndo)
        return;
    std::vector<platform::IntfPtr<IImportFormData>> items;
    items.reserve(FMojeDokumenty.size());
    for (const platform::IntfPtr<IMojDokument>& document : FMojeDokumenty) {
        const auto dane = document->GetDaneDokumentu();
        if (!dane)
            continue;
        // The flag is kept and put back at the end of the loop, so that taking a snapshot does not
        // change whether the document counts as modified, whatever the setters in between do.
        const bool modified = dane->GetIsModified();
        platform::IntfPtr<IImportFormData> item = core::New<TImportFormData>();
        item->SetID(dane->GetID());
        // The data text is written before the relation lists are cleared below, so it reflects the
        // document as it stood.
        item->SetData(SaveToDataString(dane.Get()));
        // Taking a snapshot drops the pending relation lists: the snapshot holds what
        // remains after clearing them.
        dane->SetParentDataDocsID(QString());
        item->SetParentDataDocsID(dane->GetParentDataDocsID());
        dane->SetChildDataDocsID(QString());
        item->SetChildDataDocsID(dane->GetChildDataDocsID());
        const auto def = document->GetDefFormul();
        item->SetFormSymbol(def ? def->GetSymbol() : QString());
        item->SetAlias(dane->GetAlias());
        dane->SetIsModified(modified);
        items.push_back(item);
    }
    FUndoManager.Add(QString(), items, IsSameControl);
    FHost->OpenDocumentsUndoChanged();
}

bool TOpenDocuments::RestoreFromHistory(bool Redo)
{
    // The earlier value is put back at the end, not plain false, so a suspension set by a caller
    // outlasts this call.
    const bool wasSuspended = FNoStoreUndo;
    FNoStoreUndo = true;
    // Does the clean-up in its destructor, so both flags are reset even when the load throws.
    // Otherwise one failed undo would stop the history from growing.
    struct TRestoreEnd
    {
        TOpenDocuments* Documents;
        bool Suspended;
        ~TRestoreEnd()
        {
            RestoringFromUndo() = false;
            Documents->FNoStoreUndo = Suspended;
        }
    } end{this, wasSuspended};
    const bool moved = Redo ? FUndoManager.Redo() : FUndoManager.Undo();
    if (moved) {
        RestoringFromUndo() = true;
        // Loads with RemoveMissing on, so documents opened after the snapshot are marked to go,
        // and with Calculate off, so the restored values are tested and not calculated afresh.
        // Silent is on for documents that must be opened again.
        LoadForms(FUndoManager.Item().Get(), QString(), true, false, false, false, true);
    }
    FHost->OpenDocumentsUndoChanged();
    return moved;
}

bool TOpenDocuments::RestoreFromUndo()
{
    return RestoreFromHistory(false);
}

bool TOpenDocuments::RestoreFromRedo()
{
    return RestoreFromHistory(true);
}

// --- Saving into the document database --------------------------------------------------------

platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> TOpenDocuments::DBManager() const
{
    // There may be no manager. Callers check for it: saving then reports an error, loading can
    // still use the host's text, and deleting does nothing.
    return FDBManager ? FDBManager() : nullptr;
}

TMojeDokumenty TOpenDocuments::GetMojeDokumentyToSave(const std::vector<model::IVKD5DaneDokumentu*>& Shown) const
{
    // Keeps the shown order and lists a document once, even if several shown data objects carry
    // its identifier. Data objects whose engine document is not in the open list are left out.
    TMojeDokumenty list;
    QStringList ids;
    for (model::IVKD5DaneDokumentu* dane : Shown) {
        if (!dane)
            continue;
        const platform::IntfPtr<IMojDokument> document = FindMojDok(dane->GetFormularzeZUV_Doc().Get());
        const QString id = dane->GetID();
        if (!document || ids.contains(id))
            continue;
        ids << id;
        list.push_back(document);
    }
    return list;
}

bool TOpenDocuments::SaveDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoZapisu, bool UseDocDates, bool ToFile)
{
    if (MojeDokumentyDoZapisu.empty())
        return true;
    TUIWaitCursor wait;
    // The hook below may change the list, so it gets a copy. The changed copy is what is saved
    // afterwards.
    TMojeDokumenty list = MojeDokumentyDoZapisu;
    if (FOnSaveBefore) {
        bool handled = false;
        FOnSaveBefore(list, handled, ToFile);
        // A hook that reports the save as handled takes over completely: no record is written, and
        // neither the flush nor the host calls below take place.
        if (handled)
            return true;
    }
    // Families are saved from their top document.
    TMojeDokumenty tops;
    bool areaDiffers = false;
    const QString currentArea = FHost->OpenDocumentsCurrentDataArea();
    for (const platform::IntfPtr<IMojDokument>& document : list) {
        auto doc = EngineDocOf(document.Get());
        // Climbs through the first parent, with a bound in case the relations form a circle. If C
        // belongs to B and B to A, both B and C end at A, and A is entered once in the list of
        // tops.
        for (int depth = 0; doc && doc->ParentDocCount() > 0 && depth < 64; ++depth)
            doc = doc->GetParentDoc(0);
        platform::IntfPtr<IMojDokument> top = doc ? FindMojDok(doc.Get()) : nullptr;
        // When the top parent is not open in this list, the given document is saved itself, so it
        // is not lost from the save.
        if (!top)
            top = document;
        if (!ListHas(tops, top.Get()))
            tops.push_back(top);
        if (const auto dane = top->GetDaneDokumentu(); dane && dane->GetDataArea() != currentArea)
            areaDiffers = true;
    }
    QString errors;
    const bool saved = SaveMojeDokumenty(tops, errors, ToFile, UseDocDates, areaDiffers);
    // Flush waits until the whole list went through without an error text. The host learns of a
    // successful save here, while the error display is refreshed in both cases.
    if (errors.isEmpty()) {
        if (FIsInternalSavedok)
            if (const auto manager = DBManager())
                manager->Flush();
        FHost->OpenDocumentsSaved();
    }
    FHost->OpenDocumentsErrorsChanged();
    if (!errors.isEmpty())
        FHost->OpenDocumentsInfo(errors);
    return saved && errors.isEmpty();
}

bool TOpenDocuments::SaveMojeDokumenty(const TMojeDokumenty& Documents, QString& ErrorText, bool ToFile,
                                       bool UseDocDates, bool DataAreaDiffers)
{
    (void)DataAreaDiffers;
    FIsInternalSavedok = true;
    bool all = true;
    for (const platform::IntfPtr<IMojDokument>& document : Documents) {
        QString error;
        // A failed document does not stop the loop. The others are still saved, and the error
        // texts are joined into one message.
        if (!SaveMojDokument(document.Get(), error, ToFile, UseDocDates))
            all = false;
        if (!error.isEmpty())
            AppendLine(ErrorText, error);
    }
    return all;
}

bool TOpenDocuments::SaveMojDokument(IMojDokument* Document, QString& ErrorText, bool ToFile, bool UseDocDates)
{
    // The document, then its open attachments, each once.
    TMojeDokumenty family;
    // The entry is added before its children are visited, so a circle of relations ends at the
    // list check. Children without an entry in the open list are passed over.
    std::function<void(IMojDokument*, int)> collect = [&](IMojDokument* Entry, int Depth) {
        if (!Entry || Depth > 64 || ListHas(family, Entry))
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

bool TOpenDocuments::SaveMojDokumentToDataFile(IMojDokument* Document,
                                               platform::IntfPtr<interfaces::IFormularzeZUV_DataFile>& DataFile,
                                               QString& ErrorText, bool ToFile, bool UseDocDates)
{
    const auto dane = Document ? Document->GetDaneDokumentu() : nullptr;
    const auto definition = Document ? Document->GetDefFormul() : nullptr;
    // With no data object or no definition there is nothing to write, and this counts as success
    // so that it does not fail the whole family.
    if (!dane || !definition)
        return true;
    const auto manager = DBManager();
    // The document's own area is used only while it equals the original one. Area "A" with
    // original "A" looks in "A"; area "B" with original "A" looks in "*".
    const QString area = dane->GetDataArea() == dane->GetOrgDataArea() ? dane->GetDataArea() : QStringLiteral("*");
    DataFile = manager ? manager->GetDataFile(definition->GetSymbol(), QString(), area) : nullptr;
    bool posted = false;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc> record;
    QString fileErrors;
    if (DataFile) {
        // A table the store refuses fails the save with the store's message.
        try {
            DataFile->SetTitle(definition->GetShortCaption());
            const QString id = dane->GetID();
            // An existing record is reused, so saving again updates it. A new record is made only
            // when the identifier is not found.
            record = DataFile->DataDocByID(id);
            if (!record)
                record = DataFile->NewDataDoc(id, definition->GetSymbol());
            if (record) {
                app::SaveToDataDoc(dane.Get(), record.Get(), true);
                // The streams are saved before Post, so an exception raised here goes to the
                // handler below and the record is not posted by this call.
                dane->SaveDataStreams();
                posted = DataFile->Post(UseDocDates);
            }
            if (!posted)
                fileErrors = DataFile->GetErrors().trimmed();
        } catch (const platform::Exception& e) {
            posted = false;
            fileErrors = e.Message();
        }
    }
    const auto doc = dane->GetFormularzeZUV_Doc();
    if (!posted) {
        // The general message covers the cases without a text from the store, such as no manager,
        // no data file or no record. The SaveError entry added to the engine document is removed
        // by the next successful save.
        AppendLine(ErrorText, fileErrors.isEmpty() ? QStringLiteral("Wystąpił błąd zapisu.") : fileErrors);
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
            // The document is read back from the record just posted. The flags are cleared after
            // that, so the reload cannot leave the document marked as modified.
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

void TOpenDocuments::LoadDaneDokumentow(const TMojeDokumenty& Documents, const TLoadDataOptions& Options)
{
    TUIWaitCursor wait;
    // The form buffer is raised for the time of the load, and the earlier size is kept so that
    // finish can put it back.
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> forms = FFormsManager ? FFormsManager() : nullptr;
    const int32_t formBuffer = forms ? forms->GetFormBuffer() : 0;
    if (forms)
        forms->SetFormBuffer(100);
    const auto manager = DBManager();
    if (manager)
        manager->BeginBuffered();
    QString errors;
    const QString currentArea = FHost->OpenDocumentsCurrentDataArea();
    const auto addToHistory = [this](const QString& ID) {
        if (FUserProfile)
            if (const auto history = FUserProfile->HistoryOpenedData())
                history->Add(ID);
    };
    // Tries the host's text first and the database second. Documents that load are only queued
    // here; the caller has to run CalculateMojeDokumenty to have them calculated.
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
            AppendLine(errors,
                       QStringLiteral("Wystąpił błąd wczytania danych formularza \"%1\". Dane nie zostały wczytane")
                           .arg(definition->GetCaption()));
        };
        // The identifier counts as being loaded for the time of the load only.
        const auto loading = [&](const std::function<void()>& Load) {
            FWczytaneID << id;
            try {
                Load();
            } catch (...) {
                FWczytaneID.removeOne(id);
                throw;
            }
            FWczytaneID.removeOne(id);
        };
        QString text, hookError;
        bool failed = false;
        // There are three outcomes: true means the text is used and the database is not asked;
        // false with failed set reports an error and stops; false without it goes on to the
        // database.
        if (FHost->OpenDocumentsDataAsText(id, text, failed, hookError)) {
            addToHistory(id);
            loading([&] {
                app::LoadFromDataString(dane.Get(), text, false, Options.OnlyDataLinkSections,
                                        Options.ExcludeDataLinkSections, Options.ExcludeExtData);
                ToCalculate(Document, false, false);
            });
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
        // A document without an area follows the window when that shows "*". Otherwise its own
        // area is looked up, and if that gives no file, "*" is tried: area "A" looks in "A" and
        // then in "*".
        if (dane->GetDataArea().isEmpty() && currentArea == QStringLiteral("*"))
            file = manager->GetDataFile(symbol, QString(), QStringLiteral("*"));
        else
            file = manager->GetDataFile(symbol, QString(), dane->GetDataArea());
        if (!file)
            file = manager->GetDataFile(symbol, QString(), QStringLiteral("*"));
        // No table or no record: the document keeps its data.
        const auto record = file ? file->DataDocByID(id) : nullptr;
        if (!record)
            return;
        addToHistory(id);
        loading([&] {
            app::LoadFromDataDoc(dane.Get(), record.Get(), false, Options.OnlyDataLinkSections,
                                 Options.ExcludeDataLinkSections, Options.ExcludeExtData);
            // A record with a data error is reported and not queued, so no calculation is started
            // by this load on data that could not be read properly.
            if (record->LastError() == interfaces::dderr_DataError)
                loadError();
            else
                ToCalculate(Document, false, false);
        });
    };
    const auto finish = [&] {
        if (manager)
            manager->EndBuffered();
        if (forms)
            forms->SetFormBuffer(formBuffer);
    };
    // Two levels of handlers: the inner one turns a store error into a message and goes on, the
    // outer one lets other exceptions through after ending the buffering and restoring the form
    // buffer.
    try {
        for (const platform::IntfPtr<IMojDokument>& document : Documents) {
            // A table the store refuses (damaged, or packed beyond its bounds) is reported
            // with the store's message; the other documents are loaded all the same.
            try {
                loadOne(document.Get());
            } catch (const platform::Exception& e) {
                AppendLine(errors, e.Message());
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (!errors.isEmpty())
        FHost->OpenDocumentsInfo(errors);
}

// --- Deleting stored records -------------------------------------------------------------------

void TOpenDocuments::DeleteDaneDokumentow(const TMojeDokumenty& MojeDokumentyDoUsuniecia)
{
    const auto manager = DBManager();
    if (!manager || MojeDokumentyDoUsuniecia.empty())
        return;
    TUIWaitCursor wait;
    // Counts the records really removed. The documents are closed at the end only if this equals
    // the length of the list: with three documents given and one without a record, the count is 2
    // and all three stay open.
    size_t removed = 0;
    QString errors;
    manager->BeginBuffered();
    try {
        // Goes from last to first. SelectFormulsToDelete lists P before its children C1 and C2, so
        // for such a list the records go in the order C2, C1, P.
        for (auto entry = MojeDokumentyDoUsuniecia.rbegin(); entry != MojeDokumentyDoUsuniecia.rend(); ++entry) {
            const auto dane = *entry ? (*entry)->GetDaneDokumentu() : nullptr;
            const auto definition = *entry ? (*entry)->GetDefFormul() : nullptr;
            if (!dane || !definition)
                continue;
            // A table the store refuses keeps its record and its document stays open.
            try {
                const auto file = manager->GetDataFile(definition->GetSymbol(), QString(), dane->GetDataArea());
                const auto record = file ? file->DataDocByID(dane->GetID()) : nullptr;
                if (record && file->RemoveDataDoc(record.Get()) >= 0)
                    ++removed;
            } catch (const platform::Exception& e) {
                AppendLine(errors, e.Message());
                continue;
            }
            dane->SetIsModified(false);
        }
    } catch (...) {
        // BeginBuffered has to be matched by EndBuffered on this path too, or the manager would
        // stay in buffered mode after the exception.
        manager->EndBuffered();
        throw;
    }
    manager->EndBuffered();
    if (!errors.isEmpty())
        FHost->OpenDocumentsInfo(errors);
    // Nothing is left to save, so the close query asks nothing.
    if (removed == MojeDokumentyDoUsuniecia.size())
        DeleteMojeDokumenty(MojeDokumentyDoUsuniecia, true);
}

} // namespace app
