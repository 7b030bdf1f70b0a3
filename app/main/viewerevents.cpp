// The document window's handlers of its pages viewers' events and the viewers'
// document pop-up menu.
#include "app/main/documentsform.h"

#include "app/dialogs/slownikform.h"
#include "app/main/pagesviewer.h"
#include "app/main/windowcommands.h"

#include <QAction>
#include <QMenu>

namespace app {

void TDocumentsForm::BindViewerEvents(IWindowPagesViewer& Viewer)
{
    TPagesViewerEvents events;
    events.OnAfterCalculate = [this](model::IVKD5DaneDokumentu* Document) {
        WypelnijOknoBledow(false);
        StoreToUndo(true);
        if (Document)
            UpdateTabsCaptions(Document);
    };
    events.OnAfterStartEditor = [this] {
        UpdateMenu();
        // The field takes the focus: the navigation tool bar no longer gives it back.
        FFocusBeforeTreeViewOpen = nullptr;
    };
    events.OnAfterStopEditor = [this] { UpdateMenu(); };
    events.OnChangeEditorValue = [this] { UpdateMenu(); };
    events.OnEditorMenuUpdate = [this] { UpdateMenu(); };
    events.OnErrorsUpdate = [this] { WypelnijOknoBledow(false); };
    // A click on the pages closes the pop-up tool bars.
    events.OnMouseDown = [this] { CloseToolBars(); };
    events.OnDocumentPopup = [this](const QString& DokID, QPoint ScreenPosition) {
        pmDokumentBeforePopup(DokID);
        pmDokument->popup(ScreenPosition);
    };
    // The page drawers' dictionaries come from the window's table.
    events.OnGetDictionaryStrings = [this](const QString& FormSymbol, bool& Exists, bool& WordsSeparate,
                                           QString& Strings, const QString& DataLinkSymbols,
                                           const QString& FieldSymbol) {
        Exists = false;
        if (IFormularzeZUV_DictionaryFile* table = DictFile())
            PagesViewerGetDictionaryStrings(table, FormSymbol, Exists, WordsSeparate, Strings, DataLinkSymbols,
                                            FieldSymbol);
        else
            WordsSeparate = false;
    };
    events.OnGetDataLinkSymbols = [this](const QString& FormSymbol, const QString& FieldSymbol,
                                         const QString& DataLinkSymbolsDef, QString& DataLinkSymbols) {
        if (IFormularzeZUV_DictionaryFile* table = DictFile())
            PagesViewerGetDataLinkSymbols(table, FormSymbol, DataLinkSymbols, DataLinkSymbolsDef, FieldSymbol);
    };
    events.OnSaveNewDictionaryStrings = [this](const QString& DataLinkSymbol, const QString& Strings) {
        if (IFormularzeZUV_DictionaryFile* table = DictFile())
            table->AddStrings(DataLinkSymbol, Strings);
    };
    events.OnDeleteDictionaryStrings = [this](const QString& DataLinkSymbol, const QString& Strings) {
        if (IFormularzeZUV_DictionaryFile* table = DictFile())
            table->DeleteStrings(DataLinkSymbol, Strings);
    };
    events.OnDictionaryEdit = [this] { PagesViewerDictionaryEdit(); };
    Viewer.SetEvents(events);
}

void TDocumentsForm::pmDokumentBeforePopup(const QString& ADokID)
{
    FPopupDokID = ADokID;
    const bool overPage = !ADokID.isEmpty();
    pmCloseForm->setVisible(true);
    pmCloseForm->setEnabled(overPage);
    pmCloseForm->setText(overPage ? QStringLiteral("Zamknij formularz") : QStringLiteral("Zamknij..."));
    MenuStateRefresh();
}

void TDocumentsForm::pmCloseFormClick()
{
    if (FPopupDokID.isEmpty())
        return;
    // The document alone closes: the extra viewer that shows it is the one to close.
    for (int i = 0; i < PagesViewerCount(); ++i)
        for (const TViewerDocument& shown : PagesViewerDocuments(i))
            if (shown.DaneDokumentu && shown.DaneDokumentu->GetID() == FPopupDokID) {
                // As the tab's "Zamknij": the open editor keeps its text or the document stays.
                bool stopped = !FPagesViewer->IsEditingField() || FPagesViewer->StopEditor();
                for (int v = 0; stopped && v < PagesViewerCount(); ++v)
                    stopped = !GetPagesViewers(v)->IsEditingField() || GetPagesViewers(v)->StopEditor();
                if (stopped)
                    StartDeferredAction(da_CloseForm, i);
                return;
            }
}

} // namespace app
