/*
 * Gives a window the widget that shows its documents, behind one interface with two
 * implementations. MakePagesViewer asks the installed factory for the page editor's viewer and
 * falls back to a plain text card list when it gets none. The editor variant passes the window's
 * calls down to the wrapped viewer and passes the viewer's callbacks up through the event set
 * stored by SetEvents. Its SetDocuments brings the shown documents in line with the window's list,
 * and the later look-ups, navigation and field-editor calls work on what it left there. The
 * wrapped viewer is a Qt child of the window, so either the window or the adapter may delete it
 * first.
 */
#include "app/main/pagesviewer.h"

#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/navtree.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "platform/runtime/services.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace app {

namespace {

// The viewer a window has until the page editor's viewer is installed: it draws no
// pages, only a card per document with its caption and form, so that the window's
// tabs and counts work on it. It keeps the switches it is given, so that the window's
// rules hold.
class TEmptyPagesViewer final : public IWindowPagesViewer
{
public:
    // FWidget is owned by Parent through Qt's parent-child deletion. This object keeps a bare
    // pointer and does not delete it.
    explicit TEmptyPagesViewer(QWidget* Parent) : FWidget(new QWidget(Parent))
    {
        FWidget->setObjectName(QStringLiteral("PagesViewer"));
        auto* layout = new QVBoxLayout(FWidget);
        layout->setContentsMargins(24, 24, 24, 24);
        FCards = new QLabel(FWidget);
        FCards->setObjectName(QStringLiteral("PagesViewerCards"));
        FCards->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Captions come from the documents, so they are shown literally. With Qt's automatic
        // format a caption holding markup would be rendered as rich text.
        FCards->setTextFormat(Qt::PlainText);
        FCards->setWordWrap(true);
        layout->addWidget(FCards, 1);
    }
    // Rebuilds the whole card text on every call and keeps nothing of the previous list but the
    // label. An empty list clears the text and sets the count to 0.
    void SetDocuments(const TViewerDocuments& Documents) override
    {
        FCount = int(Documents.size());
        QStringList lines;
        for (const TViewerDocument& document : Documents) {
            QString caption = document.LabelCaption;
            if (caption.isEmpty() && document.DaneDokumentu)
                caption = document.DaneDokumentu->GetUserCaption();
            // Both values go into one arg call, which substitutes them in a single pass, so a
            // caption that itself contains "%2" stays as written. Caption "A" with form "B" gives
            // "A", then "formularz B" indented on the next line.
            lines << QStringLiteral("%1\n    formularz %2").arg(caption, document.ShortCaption());
        }
        FCards->setText(lines.join(QStringLiteral("\n\n")));
    }
    QWidget* Widget() override { return FWidget; }
    // With no pages there are no field rectangles to create or show, so both rectangle switches
    // are dropped, unlike the editing and read-only ones.
    void SetCreateFieldRectangles(bool) override { }
    void SetFieldRectanglesVisible(bool) override { }
    void SetEditing(bool Value) override { FEditing = Value; }
    bool Editing() override { return FEditing; }
    void SetReadOnly(bool Value) override { FReadOnly = Value; }
    bool ReadOnly() override { return FReadOnly; }
    bool IsEditingField() override { return false; }
    // No editor can be open here, so stopping one succeeds at once and does not hold up a caller
    // that waits for the answer.
    bool StopEditor() override { return true; }
    int DocumentCount() override { return FCount; }
    void RealignControls() override { }

private:
    QWidget* FWidget;
    QLabel* FCards = nullptr;
    int FCount = 0;
    bool FEditing = false;
    bool FReadOnly = false;
};

// The page editor's viewer behind the window's interface. The window hands over its
// list of documents whenever it changes: documents that left are removed (their open
// editor closed), new ones are added at their place, those already shown stay as they
// are so that an open editor and the scroll position survive.
class TEditorPagesViewer final : public QObject, public IWindowPagesViewer
{
public:
    // Wires the viewer's callbacks to FEvents. The lambdas look FEvents up when they fire and do
    // not copy it, so handlers that SetEvents supplies after construction still take effect.
    explicit TEditorPagesViewer(QWidget* Parent) : FViewer(new editor::TFMPagesViewer(Parent))
    {
        FViewer->setObjectName(QStringLiteral("PagesViewer"));
        FViewer->SetFieldRectCreating(true);
        FViewer->SetFieldRectVisible(true);
        // The viewport receives the mouse and context menu events of a scroll area, so the filter
        // sits there and eventFilter compares Watched with it.
        FViewer->viewport()->installEventFilter(this);
        FViewer->OnAfterCalculate = [this](editor::TFMPagesViewer*, editor::TFMDokument* Dokument,
                                           interfaces::IFormularzeZUV_DataField*) {
            // A calculation reported without a document reaches the window as a null data object,
            // so the handler has to accept null.
            if (FEvents.OnAfterCalculate)
                FEvents.OnAfterCalculate(Dokument ? Dokument->DaneDokumentu() : nullptr);
        };
        // Calling an empty std::function throws, so an event the window left unset is skipped
        // here.
        const auto relay = [](const std::function<void()>& Event) {
            if (Event)
                Event();
        };
        FViewer->OnAfterStartEditor = [this, relay](editor::TFMPagesViewer*) { relay(FEvents.OnAfterStartEditor); };
        FViewer->OnAfterStopEditor = [this, relay](editor::TFMPagesViewer*) { relay(FEvents.OnAfterStopEditor); };
        FViewer->OnEditorMenuUpdate = [this, relay](editor::TFMPagesViewer*) { relay(FEvents.OnEditorMenuUpdate); };
        FViewer->OnErrorsUpdate = [this, relay](editor::TFMPagesViewer*) { relay(FEvents.OnErrorsUpdate); };
        FViewer->OnMouseDown = [this, relay](editor::TFMPagesViewer*) { relay(FEvents.OnMouseDown); };
        FViewer->OnChangeEditorValue = [this, relay](editor::TFMPagesViewer*, editor::TFMDokument*) {
            relay(FEvents.OnChangeEditorValue);
        };
        FViewer->OnDictionaryEdit = [this, relay](editor::TFMPagesViewer*) { relay(FEvents.OnDictionaryEdit); };
        // The window lets every editor stop.
        FViewer->OnCanStopEditor = [](editor::TFMPagesViewer*, bool&) {};
    }
    // The viewer goes with its window entry: a closed tab's pages must not stay behind
    // in the list of every open document.
    ~TEditorPagesViewer() override
    {
        // As a child of the window's widget the viewer may already have been deleted by Qt. The
        // QPointer is then null and nothing is left to undo.
        if (!FViewer)
            return;
        // eventFilter dereferences FViewer, so the filter comes off before the viewer starts to be
        // destroyed.
        FViewer->viewport()->removeEventFilter(this);
        // Emptied before the delete: a callback fired while the viewer closes its editors or
        // documents then finds no handler and does not reach into a window that may be closing
        // too.
        FEvents = {};
        delete FViewer.data();
    }

    // Null once the Qt parent has deleted the viewer. The forwarding methods below use FViewer
    // without a check, so they may be called only while the widget exists.
    QWidget* Widget() override { return FViewer; }
    void SetCreateFieldRectangles(bool Value) override { FViewer->SetFieldRectCreating(Value); }
    void SetFieldRectanglesVisible(bool Value) override { FViewer->SetFieldRectVisible(Value); }
    void SetEditing(bool Value) override { FViewer->SetEditing(Value); }
    bool Editing() override { return FViewer->Editing(); }
    void SetReadOnly(bool Value) override { FViewer->SetEditingReadOnly(Value); }
    bool ReadOnly() override { return FViewer->EditingReadOnly(); }
    bool IsEditingField() override { return FViewer->IsEditing(); }
    bool StopEditor() override { return FViewer->StopEditor(false); }
    int DocumentCount() override { return FViewer->DokumentyCount(); }
    void RealignControls() override { FViewer->Realign(); }
    void RefreshTexts() override
    {
        for (int i = 0; i < FViewer->DokumentyCount(); ++i)
            FViewer->Dokument(i)->AktualizujTekstyElementow();
    }
    void SaveFieldEditor() override { FViewer->SaveEditor(); }
    void UpdateFieldEditorFormats() override { FViewer->UpdateEditorFormats(); }
    // Replaces the whole event set: a handler absent from Events is gone afterwards. Documents
    // already shown get their dictionary hooks bound here, those added later get them in
    // SetDocuments.
    void SetEvents(const TPagesViewerEvents& Events) override
    {
        FEvents = Events;
        for (int i = 0; i < FViewer->DokumentyCount(); ++i)
            BindDictionaries(FViewer->Dokument(i));
    }
    void SetDetailedErrors(bool Value) override { FViewer->SetDetailedErrors(Value); }
    bool DetailedErrors() override { return FViewer->DetailedErrors(); }

    // Lists the pages document by document. The document index counts from 0 but the page number
    // from 1: two documents with 2 and 1 pages give {0,1}, {0,2}, {1,1}.
    std::vector<TViewerPage> Pages() override
    {
        std::vector<TViewerPage> pages;
        for (int d = 0; d < FViewer->DokumentyCount(); ++d)
            for (int p = 0; p < FViewer->Dokument(d)->RysownikCount(); ++p)
                pages.push_back(TViewerPage{d, p + 1});
        return pages;
    }
    // Index counts pages across the whole viewer, the same numbering PageInView returns. An index
    // for which the viewer has no page is ignored.
    void ScrollToPage(int Index) override
    {
        if (editor::TFMRysownik* page = FViewer->Rysownik(Index))
            FViewer->ScrollToRysownik(page);
    }
    int PageInView() override
    {
        const editor::TFMRysownik* inView = FViewer->FindRysownikInView();
        // The null test is part of the loop condition, so with no page in view the loop does not
        // run and the answer is -1.
        for (int i = 0; inView && i < FViewer->RysownikCount(); ++i)
            if (FViewer->Rysownik(i) == inView)
                return i;
        return -1;
    }
    double PageScale() override { return FViewer->PageScale(); }
    // The scale only takes visible effect through the realign that follows. The column count and
    // the realign type are set in the same two steps.
    void SetPageScale(double Value) override
    {
        FViewer->SetPageScale(Value);
        FViewer->Realign();
    }
    int ColumnsCount() override { return FViewer->PagesColumnsCount(); }
    void SetColumnsCount(int Value) override
    {
        FViewer->SetPagesColumnsCount(Value);
        FViewer->Realign();
    }
    // The two enums are converted by numeric value, here and in SetRealignType, so their members
    // must keep matching values. Inserting a member in only one of them would silently select
    // another layout.
    TViewerRealignType RealignType() override { return TViewerRealignType(FViewer->RealignType()); }
    void SetRealignType(TViewerRealignType Value) override
    {
        FViewer->SetRealignType(editor::TPVRealignType(Value));
        FViewer->Realign();
    }
    // Switching off does not override the viewer's own setting: while AllPreciseFitText holds, the
    // precise fit stays on whatever On says.
    void SetPopupPreciseFit(bool On) override { FViewer->SetPreciseFitText(On || FViewer->AllPreciseFitText()); }
    void FillNavigationTree(QTreeWidget* View, const QString& Search, bool Rebuild) override
    {
        // The tree is built on the first fill or on request and otherwise reused, so a changed
        // search text only refills the view. SetDocuments does not touch the kept tree, so after a
        // change of documents Rebuild is what brings it up to date.
        if (Rebuild || !FNavigationTree)
            FNavigationTree = editor::BuildViewerNavigationTree(FViewer, FViewer->DokumentyCount() > 1, true, false);
        // The last argument is true only for a search with something other than spaces in it,
        // while the text itself is passed on untrimmed. The tree stays owned by this object.
        editor::FillNavigationTreeView(View, FNavigationTree.get(), Search, true, !Search.trimmed().isEmpty());
    }
    QMenu* FieldEditorMenu() override
    {
        editor::TFMRysownik* page = FViewer->FocusedRysownik();
        editor::IMainFieldEditor* fieldEditor = page ? page->GetFieldEditor() : nullptr;
        return fieldEditor ? fieldEditor->GetContextMenu() : nullptr;
    }
    void SelectNavigationItem(QTreeWidget* View) override
    {
        if (FNavigationTree)
            editor::SelectNavigationTreeItem(FViewer, View, FNavigationTree.get(), true, true);
    }
    // Returns true when the item led somewhere: for a field that is StartEditor's answer, for a
    // page or a form always true, even when the form has no page to scroll to. Other items give
    // false.
    bool GoToNavigationItem(QTreeWidgetItem* Item) override
    {
        // The item type is checked before the static_cast, because a QTreeWidget may also hold
        // ordinary items that have no TreeNode.
        auto* item = Item && Item->type() == editor::TMainTreeViewItem::ItemType
            ? static_cast<editor::TMainTreeViewItem*>(Item)
            : nullptr;
        if (!item || !item->TreeNode || !item->TreeNode->Element())
            return false;
        // Element is an untyped pointer, and the node's symbol is the only clue to its real type.
        // The casts below must therefore match what the tree builder stores under each symbol.
        const QString kind = item->TreeNode->Symbol();
        void* element = item->TreeNode->Element();
        if (kind == QLatin1String(editor::NavFieldSymbol))
            return FViewer->StartEditor(static_cast<editor::TFieldRectangle*>(element), false, false);
        if (kind == QLatin1String(editor::NavPageSymbol)) {
            FViewer->ScrollToRysownik(static_cast<editor::TFMRysownik*>(element));
            return true;
        }
        if (kind == QLatin1String(editor::NavFormSymbol)) {
            if (editor::TFMRysownik* first = static_cast<editor::TFMDokument*>(element)->Rysownik(0))
                FViewer->ScrollToRysownik(first);
            return true;
        }
        return false;
    }
    // Typing reaches the memo's history on its change timer, and its undo commits the
    // pending text first: a changed text can be undone at once.
    bool FieldEditorCanUndo() override
    {
        editor::TMainTextEditor* text = TextEditor();
        // Counts text not yet in the history as undoable: with an empty history, an original text
        // "12" and "123" in the edit control, the answer is already true.
        return text && (text->CanUndo() || (text->Edit() && text->Edit()->Text() != text->OrgText()));
    }
    bool FieldEditorCanRedo() override { return TextEditor() && TextEditor()->CanRedo(); }
    void FieldEditorUndo() override
    {
        if (editor::TMainTextEditor* text = TextEditor())
            text->Undo();
    }
    void FieldEditorRedo() override
    {
        if (editor::TMainTextEditor* text = TextEditor())
            text->Redo();
    }
    // Gives the position of the first document with this identifier, or -1. With EditingOnly a
    // match that is not being edited is passed over and the search goes on.
    int FindDocument(const QString& DokID, bool EditingOnly) override
    {
        for (int i = 0; i < FViewer->DokumentyCount(); ++i) {
            editor::TFMDokument* document = FViewer->Dokument(i);
            if (document && document->DaneDokumentu() && document->DaneDokumentu()->GetID() == DokID
                && (!EditingOnly || document->IsEditing()))
                return i;
        }
        return -1;
    }
    bool OpenFieldEditor(int Index, const QString& Symbol) override
    {
        editor::TFMDokument* document = FViewer->Dokument(Index);
        if (!document)
            return false;
        // The document's current editor is stopped before the new one opens. If Symbol then cannot
        // be opened the method returns false, but the earlier editor has already been told to
        // stop.
        document->StopEditor(true);
        if (!document->OpenEditor(Symbol, false))
            return false;
        // Scrolls only after a successful open, since the target is the field editor that has just
        // appeared.
        FViewer->ScrollToFieldEditor();
        return true;
    }
    void EditDocumentNote(int Index) override
    {
        editor::TFMDokument* document = FViewer->Dokument(Index);
        // The note is opened through the document's first page. A missing document or one without
        // pages is silently ignored.
        if (editor::TFMRysownik* first = document ? document->Rysownik(0) : nullptr)
            first->EditNote(nullptr);
    }
    // The text editor of the focused page, or null when no page has the focus, no editor is open
    // or the editor is of another kind. The undo and redo methods rely on that null to do nothing.
    editor::TMainTextEditor* TextEditor()
    {
        editor::TFMRysownik* page = FViewer->FocusedRysownik();
        return page ? qobject_cast<editor::TMainTextEditor*>(page->FieldEditor()) : nullptr;
    }

    void ReloadEditorDictionary() override
    {
        editor::TFMRysownik* page = FViewer->FocusedRysownik();
        if (editor::IMainFieldEditor* fieldEditor = page ? page->GetFieldEditor() : nullptr) {
            fieldEditor->OpenDict();
            fieldEditor->UpdateControlsPosition();
        }
    }

    bool EditorHelp() override
    {
        editor::TFMRysownik* page = FViewer->FocusedRysownik();
        editor::IMainFieldEditor* fieldEditor = page ? page->GetFieldEditor() : nullptr;
        editor::TFieldRectangle* rect = fieldEditor ? fieldEditor->Fieldrectangle() : nullptr;
        // rect is null whenever fieldEditor is, so testing it first keeps IsHelp from being called
        // on a null editor.
        if (!rect || !fieldEditor->IsHelp())
            return false;
        rect->HelpClick();
        return true;
    }

    bool EditedField(QString& DokID, QString& Symbol) override
    {
        editor::TFMRysownik* page = FViewer->FocusedRysownik();
        editor::IMainFieldEditor* fieldEditor = page ? page->GetFieldEditor() : nullptr;
        editor::TFieldRectangle* rect = fieldEditor ? fieldEditor->Fieldrectangle() : nullptr;
        // A non-null rect implies a focused page, which is why page is used without its own test.
        // DokID and Symbol are written only on success and keep the caller's values otherwise.
        if (!rect || !rect->DataField() || !page->GetDaneDokumentu())
            return false;
        DokID = page->GetDaneDokumentu()->GetID();
        Symbol = rect->DataField()->Symbol();
        return true;
    }

    // Works in three passes: remove what is no longer listed, put the wanted documents at their
    // positions, then update numbers and captions. The layout is redone once at the end, not per
    // document.
    void SetDocuments(const TViewerDocuments& Documents) override
    {
        bool changed = false;
        // Documents are matched by the identity of their data object, not by identifier, so a new
        // object carrying the same identifier counts as a different document.
        const auto listed = [&](model::IVKD5DaneDokumentu* Dane) {
            return std::any_of(Documents.begin(), Documents.end(),
                               [Dane](const TViewerDocument& D) { return D.DaneDokumentu.Get() == Dane; });
        };
        for (int i = FViewer->DokumentyCount() - 1; i >= 0; --i) {
            editor::TFMDokument* shown = FViewer->Dokument(i);
            shown->ToDelete = !listed(shown->DaneDokumentu());
            changed = changed || shown->ToDelete;
        }
        // The window unlinks the engine documents of the ones it closes itself.
        if (changed) {
            // Goes from the last to the first because a removal shifts the documents behind it. An
            // open editor is stopped before its document disappears.
            for (int i = FViewer->DokumentyCount() - 1; i >= 0; --i)
                if (FViewer->Dokument(i)->ToDelete) {
                    if (FViewer->Dokument(i)->IsEditing())
                        FViewer->Dokument(i)->StopEditor(true);
                    FViewer->UsunDokument(i);
                }
        }
        // Positions before at are already settled, so only later ones are searched. With A, B, C
        // shown and C, A, B wanted, C is removed from the end and added anew at 0, after which A
        // and B match and stay untouched. A moved document is recreated, so its open editor
        // closes.
        for (size_t at = 0; at < Documents.size(); ++at) {
            const TViewerDocument& wanted = Documents[at];
            editor::TFMDokument* here = FViewer->Dokument(int(at));
            if (here && here->DaneDokumentu() == wanted.DaneDokumentu.Get()
                && here->DefFormularza() == wanted.DefFormul.Get())
                continue;
            // Shown further down (the order changed): it moves here.
            for (int j = int(at) + 1; j < FViewer->DokumentyCount(); ++j)
                if (FViewer->Dokument(j)->DaneDokumentu() == wanted.DaneDokumentu.Get()) {
                    if (FViewer->Dokument(j)->IsEditing())
                        FViewer->Dokument(j)->StopEditor(true);
                    FViewer->UsunDokument(j);
                    break;
                }
            editor::TFMDokument* added = FViewer->DodajNowyDokument(int(at));
            // The hooks are bound before the form definition and the data are set, so they are in
            // place for anything those two calls ask of a dictionary.
            BindDictionaries(added);
            added->SetDefFormularza(wanted.DefFormul.Get());
            added->SetDaneDokumentu(wanted.DaneDokumentu.Get());
            changed = true;
        }
        bool captions = false;
        for (size_t at = 0; at < Documents.size(); ++at) {
            editor::TFMDokument* shown = FViewer->Dokument(int(at));
            if (!shown)
                continue;
            if (shown->LP() != Documents[at].FLP)
                shown->SetLP(Documents[at].FLP);
            for (int p = 0; p < shown->RysownikCount(); ++p)
                if (editor::TFMRysownik* page = shown->Rysownik(p);
                    page && page->TabCaption != Documents[at].LabelCaption) {
                    // TabCaption is a plain field and assigning it redraws nothing, so the change
                    // is remembered for the realign below.
                    page->TabCaption = Documents[at].LabelCaption;
                    captions = true;
                }
        }
        // Added or removed documents need the pages laid out again, while changed captions alone
        // need only a realign. An unchanged list triggers neither, which leaves the user's view as
        // it was.
        if (changed)
            FViewer->RealignPages();
        else if (captions)
            FViewer->Realign();
    }

private:
    // The document's page drawers ask the window for their dictionaries.
    void BindDictionaries(editor::TFMDokument* Document)
    {
        if (!Document)
            return;
        // The hooks drop the page argument and forward the rest to FEvents. Without a handler the
        // reference results keep the values the page passed in. They capture this, which holds
        // because the destructor deletes the viewer together with its documents.
        Document->SetDictionaryHooks(
            [this](editor::TFMRysownik*, const QString& FormSymbol, bool& Exists, bool& WordsSeparate, QString& Result,
                   const QString& DataLinkSymbols, const QString& FieldSymbol) {
                if (FEvents.OnGetDictionaryStrings)
                    FEvents.OnGetDictionaryStrings(FormSymbol, Exists, WordsSeparate, Result, DataLinkSymbols,
                                                   FieldSymbol);
            },
            [this](editor::TFMRysownik*, const QString& FormSymbol, const QString& FieldSymbol,
                   const QString& DataLinkSymbolsDef, QString& Result) {
                if (FEvents.OnGetDataLinkSymbols)
                    FEvents.OnGetDataLinkSymbols(FormSymbol, FieldSymbol, DataLinkSymbolsDef, Result);
            },
            [this](editor::TFMRysownik*, const QString& DataLinkSymbol, const QString& Strings) {
                if (FEvents.OnSaveNewDictionaryStrings)
                    FEvents.OnSaveNewDictionaryStrings(DataLinkSymbol, Strings);
            },
            [this](editor::TFMRysownik*, const QString& DataLinkSymbol, const QString& Strings) {
                if (FEvents.OnDeleteDictionaryStrings)
                    FEvents.OnDeleteDictionaryStrings(DataLinkSymbol, Strings);
            });
    }

protected:
    // A context menu request over a field being edited is swallowed, so no document menu opens on
    // top of the field's own. Elsewhere it becomes OnDocumentPopup, provided a handler is set and
    // a document is shown. Other events take the default path.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::ContextMenu && Watched == FViewer->viewport()) {
            // Over a field its own menu comes with its editor (the press started it).
            if (editor::TFieldRectangle* field =
                    FViewer->FindFieldRectangleByPoint(static_cast<QContextMenuEvent*>(Event)->pos());
                field && field->Editing)
                return true;
        }
        if (Event->type() == QEvent::ContextMenu && Watched == FViewer->viewport() && FEvents.OnDocumentPopup
            && FViewer->DokumentyCount() > 0) {
            auto* menu = static_cast<QContextMenuEvent*>(Event);
            editor::TFMRysownik* page = FViewer->FindRysownikByPoint(menu->pos());
            // A click beside the pages still opens the menu, with an empty identifier, so the
            // handler must cope with no document.
            const QString id = page && page->GetDaneDokumentu() ? page->GetDaneDokumentu()->GetID() : QString();
            FEvents.OnDocumentPopup(id, menu->globalPos());
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    QPointer<editor::TFMPagesViewer> FViewer; // deleted with this object
    TPagesViewerEvents FEvents;
    // Null until the first FillNavigationTree. SelectNavigationItem does nothing before that.
    std::unique_ptr<core::TTarn2LibTreeNode> FNavigationTree;
};

} // namespace

std::unique_ptr<IWindowPagesViewer> NewEditorPagesViewer(QWidget* Parent)
{
    return std::make_unique<TEditorPagesViewer>(Parent);
}

// The factory is looked up anew for each viewer made, so installing or removing it affects only
// later MakePagesViewer calls. Windows that already have a viewer keep it.
void InstallEditorPagesViewer()
{
    platform::InstallService<PagesViewerFactoryService>(TPagesViewerFactory(&NewEditorPagesViewer));
}

void UninstallEditorPagesViewer()
{
    platform::ResetService<PagesViewerFactoryService>();
}

// Never returns null: the card viewer steps in both when no factory is installed and when the
// factory itself returns null.
std::unique_ptr<IWindowPagesViewer> MakePagesViewer(QWidget* Parent)
{
    if (const TPagesViewerFactory factory = platform::Service<PagesViewerFactoryService>())
        if (std::unique_ptr<IWindowPagesViewer> viewer = factory(Parent))
            return viewer;
    return std::make_unique<TEmptyPagesViewer>(Parent);
}

} // namespace app
