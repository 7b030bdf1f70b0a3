/*
 * Builds the on-screen print preview and keeps its page layout in step with the loaded documents.
 * The documents are first flattened into a list of sheets; the stored layout is reconciled against
 * that list, and the current sheet becomes one panel per page shown. A full refresh runs in a
 * fixed order: the printer's sheet size gives the zoom and the sheet corner, then the panels are
 * created or reused, then they are measured and placed. Resizing does the first step at once and
 * leaves the rest to a short timer. Callbacks name the current sheet and can replace stored layout
 * values, and mouse input on the panels is routed back to the viewer.
 */
#include "print/engine/printpreview.h"

#include "core/ui/messages.h"
#include "model/older/attributes.h"
#include "model/older/filleddata.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/graph.h"
#include "model/older/pagepainter.h"
#include "platform/runtime/stringlist.h"
#include "print/diagnostics.h"
#include "print/engine/formsetcomponents.h"
#include "print/views/pagepanel.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace print {

// Lists the sheets of all documents in order, or of one document when AFormulDataIndex is not -1.
// Two documents with 2 and 3 default pages give five entries with ordinals 1, 2, 1, 2, 3. A
// document without a definition adds nothing, so a position in the result can't be turned into a
// document index by itself.
std::vector<TFormulListSheet> FormulSheets(const TVKD2VCLFormuls& AFormuls, bool ADualMode, int AFormulDataIndex)
{
    std::vector<TFormulListSheet> sheets;
    for (int d = 0; d < AFormuls.FormulDataCount(); ++d) {
        if (AFormulDataIndex != -1 && d != AFormulDataIndex)
            continue;
        model::TVKD2FormulData* data = AFormuls.GetFormulData(d);
        model::TVKD2FormulDefinition* def = data ? data->FormulDefinition() : nullptr;
        if (!def)
            continue;
        const int count = ADualMode ? def->DualPagesCount() : def->DefaultPageCount();
        for (int k = 0; k < count; ++k) {
            TFormulListSheet sheet;
            // The ordinal starts again at 1 for each document, while the sheet number used by the
            // viewer is the position in the whole list plus one.
            sheet.Ordinal = k + 1;
            sheet.FormulDataID = data->ID();
            sheet.Symbol = def->Symbol();
            sheet.Version = def->Version();
            if (ADualMode) {
                const model::TRDualPages pair = def->GetDualPages(k);
                // Both slots are kept even when one ID is 0, so that slot 0 and slot 1 still mean
                // first and second page to the code that reads the pair.
                sheet.PageIDs = {pair.Page1ID, pair.Page2ID};
                sheet.PageNums = {1, 2};
            } else {
                const model::TRDefaultPage page = def->GetDefaultPage(k);
                sheet.PageIDs = {page.ID};
                sheet.PageNums = {page.PageNum};
            }
            sheets.push_back(std::move(sheet));
        }
    }
    return sheets;
}

namespace {

// The separator keeps neighbouring fields apart: without it, symbol "A1" with version "2" and
// symbol "A" with version "12" would give the same key.
QString PvFormKey(const QString& symbol, const QString& version, int ordinal)
{
    return symbol + QChar(0x1F) + version + QChar(0x1F) + QString::number(ordinal);
}

// A new sheet from the definition's defaults.
void PvFillSheet(TPagesSetup& setup, int i, const TFormulListSheet& sheet, model::TVKD2FormulDefinition* def, bool dual)
{
    setup.SetFormulDataID(i, sheet.FormulDataID);
    setup.SetFormulDefSymbol(i, sheet.Symbol);
    setup.SetFormulDefVersion(i, sheet.Version);
    setup.SetLargePageAngle(i, 0);
    setup.SetLargePageScale(i, {100, 100});
    setup.SetPageScaleMethod(i, psm_auto);
    for (size_t k = 0; k < sheet.PageIDs.size(); ++k) {
        const int n = int(k);
        const int id = sheet.PageIDs[k];
        // The page ID is stored before the definition is looked up, so a slot whose page is absent
        // still records its ID.
        setup.SetPageDefID(i, n, id);
        model::TVKD2PageDefinition* page = id != 0 && def ? def->PageDefByID(id) : nullptr;
        if (!page)
            continue; // an empty small page keeps zeros
        const render::TRect single = page->DefaultPrintMargins();
        if (!dual) {
            setup.SetPageAngle(i, n, page->DefaultPrintRotateAngle());
            setup.SetPagePos(i, n, {single.Left, single.Top});
            continue;
        }
        const render::TRect twin = page->DefaultPrintMarginsForDualMode();
        setup.SetPageAngle(i, n, page->DefaultPrintRotateAngleForDualMode());
        if (n > 0 && setup.GetPageDefID(i, n - 1) == 0) {
            // After an empty page: the empty one stands where this page would stand
            // alone, this page relative to it.
            setup.SetPagePos(i, n - 1, {single.Left, single.Top});
            // For example, with a stand-alone position of (10, 20) and a dual-mode position of
            // (160, 20), the empty page goes to (10, 20) and this one to (150, 0), which adds up
            // to the dual-mode position again.
            setup.SetPagePos(i, n, {twin.Left - single.Left, twin.Top - single.Top});
        } else {
            setup.SetPagePos(i, n, {twin.Left, twin.Top});
        }
    }
    // The modification marks are cleared last, after all the defaults are written, so the sheet
    // starts out with none set.
    TRLargePages* large = setup.GetLargePage(i);
    large->ClearLastModified();
    large->ClearOrgModified();
}

} // namespace

// Makes ABasic hold one entry per sheet while leaving the entries that still fit untouched, so
// their layout survives. Matching is by count per document: if a document has 3 entries but now 2
// sheets, its first two entries stay and the third is removed. Documents with the same form and
// version share one sheet object per ordinal, so a layout change made through one shows in the
// others.
void UpdateBasicPagesSetup(const TVKD2VCLFormuls& AFormuls, bool ADualMode, TPagesSetup& ABasic)
{
    const std::vector<TFormulListSheet> sheets = FormulSheets(AFormuls, ADualMode, -1);
    // The entries listed per document, and the sheet objects by form and ordinal.
    QHash<QString, int> listed;
    QHash<QString, TRLargePages*> byForm;
    {
        // Entries carry no ordinal of their own; it is derived by counting a document's entries in
        // list order, so that order has to follow the order of its sheets.
        QHash<QString, int> ordinals;
        for (int i = 0; i < ABasic.Count(); ++i) {
            const QString id = ABasic.GetFormulDataID(i);
            ++listed[id];
            const int ordinal = ++ordinals[id];
            const QString key = PvFormKey(ABasic.GetFormulDefSymbol(i), ABasic.GetFormulDefVersion(i), ordinal);
            // The first entry found for a form and ordinal supplies the object that later
            // documents will share.
            if (!byForm.contains(key))
                byForm.insert(key, ABasic.GetLargePage(i));
        }
    }
    QHash<QString, int> crossed;
    // Taken before anything is added, because the clean-up below may look at the old entries
    // alone. A newly added document has a crossed count of 0, so its entries would be removed
    // again if the loop reached them.
    const int existing = ABasic.Count();
    for (const TFormulListSheet& sheet : sheets) {
        // Each sheet uses up one listed entry of its document. Once they are used up, the
        // remaining sheets of that document are new and fall through to the code below.
        if (listed.value(sheet.FormulDataID) > 0) {
            --listed[sheet.FormulDataID];
            ++crossed[sheet.FormulDataID];
            continue;
        }
        const QString key = PvFormKey(sheet.Symbol, sheet.Version, sheet.Ordinal);
        if (TRLargePages* shared = byForm.value(key)) {
            // Adds a second list entry for the same sheet object; only the document ID belongs to
            // the new entry.
            ABasic.SetFormulDataID(ABasic.Add(shared), sheet.FormulDataID);
            continue;
        }
        const int i = ABasic.New();
        PvFillSheet(ABasic, i, sheet, AFormuls.FormulDefinitionBySymbol(sheet.Symbol, sheet.Version), ADualMode);
        // Registering the new sheet lets a later document of the same form in this very run share
        // it instead of getting a separate one.
        byForm.insert(key, ABasic.GetLargePage(i));
    }
    // Entries of documents no longer in the set (or beyond their sheets) go.
    QHash<QString, int> kept;
    std::vector<int> remove;
    for (int i = 0; i < existing; ++i) {
        const QString id = ABasic.GetFormulDataID(i);
        if (kept.value(id) < crossed.value(id))
            ++kept[id];
        else
            remove.push_back(i);
    }
    // Deleting from the highest index down keeps the remaining indices valid: with 2 and 4 to
    // remove, taking 2 first would move entry 4 to position 3.
    for (auto it = remove.rbegin(); it != remove.rend(); ++it)
        ABasic.Delete(*it);
}

// --- The viewer -------------------------------------------------------------------------

TVKD2VCLCustomPrintDocumentViewer::TVKD2VCLCustomPrintDocumentViewer(QWidget* AOwner) : QWidget(AOwner)
{
    // Both setups have to exist from the start, since ClearBasicPagesSetup uses them without a
    // null check.
    FBasicPagesSetup[0] = std::make_unique<TPagesSetup>();
    FBasicPagesSetup[1] = std::make_unique<TPagesSetup>();
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(palette);
    // Single shot, and restarted by each resizeEvent: a burst of resizes leads to one rebuild, 50
    // ms after the last of them.
    FUpdateTimer.setSingleShot(true);
    FUpdateTimer.setInterval(50);
    connect(&FUpdateTimer, &QTimer::timeout, this, &TVKD2VCLCustomPrintDocumentViewer::OnUpdateTimer);
    // Holding the button for half a second shows the move cursor even without movement; ReleaseAt
    // stops the timer, so a quick click doesn't change the cursor.
    FCursorTimer.setSingleShot(true);
    FCursorTimer.setInterval(500);
    connect(&FCursorTimer, &QTimer::timeout, this, [this] { setCursor(FMovePageCursor); });
}

TVKD2VCLCustomPrintDocumentViewer::~TVKD2VCLCustomPrintDocumentViewer()
{
    // Panels die after this body (owned ones just below, the others with the widget):
    // their notices must not reach the freed list.
    for (int i = 0; i < FPagePanels.Count(); ++i) {
        FPagePanels.GetItems(i)->removeEventFilter(this);
        disconnect(FPagePanels.GetItems(i), nullptr, this, nullptr);
    }
    FPagePanels.Clear();
    // The owned panels are freed while the viewer is still a complete object. Qt takes a deleted
    // child out of its parent's list, so the QWidget destructor doesn't delete them again.
    FOwnedPanels.clear();
    if (FPrinter)
        FPrinter->ReleaseRef();
}

// A callback may supply its own setup; if there is none, or it leaves the pointer null, the
// viewer's basic setup is used. The returned reference is to the live object, so writing through
// it changes the stored layout.
TPagesSetup& TVKD2VCLCustomPrintDocumentViewer::PagesSetup()
{
    TPagesSetup* setup = nullptr;
    if (FOnGetPagesSetup)
        FOnGetPagesSetup(this, setup);
    return setup ? *setup : BasicPagesSetup();
}

void TVKD2VCLCustomPrintDocumentViewer::ClearBasicPagesSetup()
{
    FBasicPagesSetup[0]->Clear();
    FBasicPagesSetup[1]->Clear();
}

bool TVKD2VCLCustomPrintDocumentViewer::OnlyDataLayer() const
{
    // The namespace has to be spelled out, because inside the class the plain name finds this
    // member function first.
    return print::OnlyDataLayer(FVisibleLayersSymbols);
}

void TVKD2VCLCustomPrintDocumentViewer::SetFieldCorrectID(const QString& Value)
{
    FFieldCorrectID = Value;
    for (int i = 0; i < FPagePanels.Count(); ++i)
        FPagePanels.GetItems(i)->SetFieldsCorrectID(Value);
}

// Setting the same pointer again does nothing, so a changed document set behind an unchanged
// pointer needs an explicit refresh. The stored setups are cleared because their entries refer to
// the previous documents. New panels created here stay hidden until UpdatePanelsPosition runs.
void TVKD2VCLCustomPrintDocumentViewer::SetVCLFormuls(TVKD2VCLFormuls* Value)
{
    if (FVCLFormuls == Value)
        return;
    FVCLFormuls = Value;
    ClearBasicPagesSetup();
    for (int i = 0; i < FPagePanels.Count(); ++i)
        FPagePanels.GetItems(i)->SetVCLFormuls(Value);
    UpdatePanels();
}

void TVKD2VCLCustomPrintDocumentViewer::SetVisibleLayersSymbols(const QString& Value)
{
    FVisibleLayersSymbols = Value;
    for (int i = 0; i < FPagePanels.Count(); ++i)
        FPagePanels.GetItems(i)->SetVisibleLayersSymbols(Value);
}

TTARN2LIBCustomPrinter* TVKD2VCLCustomPrintDocumentViewer::Printer()
{
    if (!FPrinter) {
        try {
            auto* printer = new TTARN2LIBPrinter;
            // This is the viewer's own reference; SetPrinter or the destructor gives it back.
            printer->AddRef();
            FPrinter = printer;
        } catch (const std::exception& e) {
            qCWarning(lcPrint) << "no default printer:" << e.what();
        }
        UpdatePrinter();
    }
    return FPrinter;
}

// Takes a reference to the new printer and releases the old one. Passing null drops the current
// printer, and the refresh at the end then asks for margins, which makes Printer() create the
// default one.
void TVKD2VCLCustomPrintDocumentViewer::SetPrinter(TTARN2LIBCustomPrinter* Value)
{
    if (Value == FPrinter)
        return;
    if (Value)
        Value->AddRef();
    if (FPrinter)
        FPrinter->ReleaseRef();
    FPrinter = Value;
    UpdatePrinter();
}

// Turns printer errors into default margins, so painting and layout code needn't catch them.
// UpdateSize and paintEvent test for a sheet size of zero or less and then skip the sheet.
TPrinterMargins TVKD2VCLCustomPrintDocumentViewer::PrinterMargins()
{
    try {
        TTARN2LIBCustomPrinter* printer = FPrinter ? FPrinter : Printer();
        return printer ? printer->PrinterMargins() : TPrinterMargins{};
    } catch (const std::exception& e) {
        qCWarning(lcPrint) << "no printer margins:" << e.what();
        return {};
    }
}

// Counts sheets, not pages: in dual mode a pair counts as one. The current document filter
// applies, and without documents the result is 0.
int TVKD2VCLCustomPrintDocumentViewer::GetMaxPageNum() const
{
    return FVCLFormuls ? int(FormulSheets(*FVCLFormuls, FDualPagesMode, FFormulDataIndex).size()) : 0;
}

// Appends a description of sheet APageNum, counted from 1 within the filtered list, and returns
// false if there is no such sheet. Format 0 gives one line: document D1 with pages 7 and 8 becomes
// "D1=7=1,8=2", which UpdatePanels parses again. Other formats give separate lines: ordinal,
// document ID, symbol=version, then one line per page.
bool TVKD2VCLCustomPrintDocumentViewer::GetFormulList(int APageNum, bool ADualModePage, int OutFormat,
                                                      int AFormulDataIndex, QStringList& FormulList,
                                                      std::vector<model::TVKD2PageDefinition*>* AObjects) const
{
    if (!FVCLFormuls)
        return false;
    const std::vector<TFormulListSheet> sheets = FormulSheets(*FVCLFormuls, ADualModePage, AFormulDataIndex);
    if (APageNum < 1 || APageNum > int(sheets.size()))
        return false;
    const TFormulListSheet& sheet = sheets[size_t(APageNum - 1)];
    if (OutFormat == 0) {
        platform::TStringList items;
        if (ADualModePage) {
            for (size_t k = 0; k < sheet.PageIDs.size(); ++k)
                items.Add(QStringLiteral("%1=%2").arg(sheet.PageIDs[k]).arg(k + 1));
        } else {
            // A single page takes its number from the callback. Without a callback it is written
            // as 0, and UpdatePanels drops pages numbered 0.
            int current = APageNum;
            int index = -1;
            if (FOnGetPageToPrint)
                FOnGetPageToPrint(const_cast<TVKD2VCLCustomPrintDocumentViewer*>(this), current, index);
            else
                current = 0;
            items.Add(QStringLiteral("%1=%2").arg(sheet.PageIDs[0]).arg(current));
        }
        FormulList << sheet.FormulDataID + u'=' + items.CommaText();
        return true;
    }
    model::TVKD2FormulDefinition* def = FVCLFormuls->FormulDefinitionBySymbol(sheet.Symbol, sheet.Version);
    FormulList << QString::number(sheet.Ordinal) << sheet.FormulDataID << sheet.Symbol + u'=' + sheet.Version;
    // Three null entries stand for the three heading lines, so that the objects added here line up
    // with the lines added here.
    if (AObjects)
        AObjects->insert(AObjects->end(), 3, nullptr);
    for (size_t k = 0; k < sheet.PageIDs.size(); ++k) {
        FormulList << QStringLiteral("%1=%2").arg(sheet.PageIDs[k]).arg(k + 1);
        if (AObjects)
            AObjects->push_back(sheet.PageIDs[k] != 0 && def ? def->PageDefByID(sheet.PageIDs[k]) : nullptr);
    }
    return true;
}

// Collects the layout of the chosen sheets into a new setup. Pages holds numbers counted from 1
// within the current document filter; their order and duplicates carry over to the result. The
// sheet objects are those of the basic setup, so changes made through the result reach it too.
std::unique_ptr<TPagesSetup> TVKD2VCLCustomPrintDocumentViewer::CreateOrgPagesSetup(const std::vector<int>& Pages)
{
    auto result = std::make_unique<TPagesSetup>();
    if (!FVCLFormuls)
        return result;
    TPagesSetup& basic = BasicPagesSetup();
    // Reconciling first gives new sheets an entry; otherwise the lookup below would miss them and
    // leave them out of the result.
    UpdateBasicPagesSetup(*FVCLFormuls, FDualPagesMode, basic);
    const std::vector<TFormulListSheet> sheets = FormulSheets(*FVCLFormuls, FDualPagesMode, -1);
    int offset = 0;
    if (FFormulDataIndex != -1)
        for (int d = 0; d < FFormulDataIndex && d < FVCLFormuls->FormulDataCount(); ++d)
            offset += int(FormulSheets(*FVCLFormuls, FDualPagesMode, d).size());
    // The basic entries by document and ordinal.
    QHash<QString, int> entry;
    {
        // As in UpdateBasicPagesSetup, the ordinal is recovered by counting a document's entries
        // in order.
        QHash<QString, int> ordinals;
        for (int i = 0; i < basic.Count(); ++i) {
            const QString id = basic.GetFormulDataID(i);
            entry.insert(id + QChar(0x1F) + QString::number(++ordinals[id]), i);
        }
    }
    for (int number : Pages) {
        // Converts a filtered number to an index in the full list. If the filter selects document
        // 1 and document 0 has 3 sheets, number 2 becomes 3 + 2 - 1 = 4, the second sheet of
        // document 1.
        const int at = offset + number - 1;
        if (at < 0 || at >= int(sheets.size()))
            continue;
        const TFormulListSheet& sheet = sheets[size_t(at)];
        const int i = entry.value(sheet.FormulDataID + QChar(0x1F) + QString::number(sheet.Ordinal), -1);
        if (i < 0)
            continue;
        result->SetFormulDataID(result->Add(basic.GetLargePage(i)), sheet.FormulDataID);
    }
    return result;
}

// Appends "symbol=caption" lines to LayerList. Either the current panels are asked, or the
// definitions are walked down to the attributes of their graphic elements. The walk skips a line
// already in the list, including lines the caller had put there.
void TVKD2VCLCustomPrintDocumentViewer::GetLayers(QStringList& LayerList, bool VisiblePanelsOnly)
{
    if (VisiblePanelsOnly) {
        for (int i = 0; i < FPagePanels.Count(); ++i)
            FPagePanels.GetItems(i)->GetLayers(LayerList);
        return;
    }
    if (!FVCLFormuls)
        return;
    for (int d = 0; d < FVCLFormuls->FormulDefCount(); ++d) {
        model::TVKD2FormulDefinition* def = FVCLFormuls->GetFormulDef(d);
        // The null tests sit in the loop conditions, so a missing definition, page or element
        // simply ends its inner loop.
        for (int p = 0; def && p < def->PageDefCount(); ++p) {
            model::TVKD2PageDefinition* page = def->GetPageDef(p);
            for (int e = 0; page && e < page->ElementCount(); ++e) {
                auto* element = dynamic_cast<model::TVKD2GraphicElement*>(page->GetElements(e));
                for (int a = 0; element && a < element->AttributeCount(); ++a)
                    if (auto* layer = dynamic_cast<model::TVKD2Layer*>(element->Attributes(a))) {
                        const QString line = layer->Symbol() + u'=' + layer->Caption();
                        if (!LayerList.contains(line))
                            LayerList << line;
                    }
            }
        }
    }
}

// Returns two different positions: a sheet number counted from 1 for the sheet list, and an index
// into the pages setup. Without a callback they stay 0 and -1, and UpdatePanels then removes the
// panels.
void TVKD2VCLCustomPrintDocumentViewer::CurrentSheet(int& APageNum, int& APageIndex) const
{
    APageNum = 0;
    APageIndex = -1;
    if (FOnGetPageToPrint)
        FOnGetPageToPrint(const_cast<TVKD2VCLCustomPrintDocumentViewer*>(this), APageNum, APageIndex);
}

void TVKD2VCLCustomPrintDocumentViewer::HookPanel(TVKD2VCLCustomPagePanel* Panel)
{
    Panel->installEventFilter(this);
    // The signal comes from the QObject destructor, when the panel's own part is already gone, so
    // the handler may compare the pointer but not call panel methods.
    connect(Panel, &QObject::destroyed, this, [this, Panel] {
        FPagePanels.Remove(Panel);
        // Ownership is released inside the test because erasing a unique_ptr that still holds the
        // panel would delete it a second time.
        std::erase_if(FOwnedPanels, [Panel](auto& owned) {
            if (owned.get() != Panel)
                return false;
            (void)owned.release(); // already being freed
            return true;
        });
    });
}

// Replaces the panel at Index, or appends when Index equals the count; a null Value just removes.
// The new panel becomes a child widget but isn't entered in FOwnedPanels, which is how RemovePanel
// later knows not to delete it.
void TVKD2VCLCustomPrintDocumentViewer::SetPagePanels(int Index, TVKD2VCLCustomPagePanel* Value)
{
    if (Index < 0 || Index > FPagePanels.Count() || FPagePanels.GetItems(Index) == Value)
        return;
    if (Index < FPagePanels.Count())
        RemovePanel(Index);
    if (!Value)
        return;
    Value->setParent(this);
    HookPanel(Value);
    FPagePanels.Insert(Index, Value);
}

TPrinterOrientation TVKD2VCLCustomPrintDocumentViewer::PrinterOrientation()
{
    TTARN2LIBCustomPrinter* printer = Printer();
    return printer ? printer->Orientation() : TPrinterOrientation::poPortrait;
}

void TVKD2VCLCustomPrintDocumentViewer::SetPrinterOrientation(TPrinterOrientation Value)
{
    if (TTARN2LIBCustomPrinter* printer = Printer())
        printer->SetOrientation(Value);
}

void TVKD2VCLCustomPrintDocumentViewer::RemovePanel(int Index)
{
    TVKD2VCLCustomPagePanel* panel = FPagePanels.GetItems(Index);
    FPagePanels.Delete(Index);
    panel->removeEventFilter(this);
    // The connection must go before the panel is deleted below. Otherwise its destroyed signal
    // would run the HookPanel handler, which edits FOwnedPanels while erase_if is still working on
    // it.
    disconnect(panel, nullptr, this, nullptr);
    if (std::erase_if(FOwnedPanels, [panel](const auto& owned) { return owned.get() == panel; }) == 0)
        panel->setParent(nullptr); // the host's own panel goes back to the host
}

int TVKD2VCLCustomPrintDocumentViewer::ClonedPageID(const QString& Symbol, const QString& Version, int SourceID,
                                                    int Occurrence)
{
    model::TVKD2FormulDefinition* def = FVCLFormuls ? FVCLFormuls->FormulDefinitionBySymbol(Symbol, Version) : nullptr;
    if (!def || SourceID == 0)
        return 0;
    // Cloned once per page and occurrence: a clone per refresh would grow the design
    // and never let a panel be reused.
    const QString key = Symbol + QChar(0x1F) + Version + QChar(0x1F) + QString::number(SourceID) + QChar(0x1F)
        + QString::number(Occurrence);
    // An unknown key gives 0. A remembered clone is checked against the definition, because the
    // page may have been removed from it since.
    const int known = FClonePageIDs.value(key);
    if (known != 0 && def->PageDefByID(known))
        return known;
    const int id = def->ClonePageDefinition(SourceID, 0, true);
    // A failed clone isn't remembered, so the next call tries again.
    if (id != 0)
        FClonePageIDs.insert(key, id);
    return id;
}

// Brings the panel list in line with the current sheet, reusing panels so that they needn't be
// rebuilt on each refresh. It decides which pages are shown but not where: new panels stay hidden
// until UpdatePanelsPosition places them.
void TVKD2VCLCustomPrintDocumentViewer::UpdatePanels()
{
    if (!FVCLFormuls)
        return;
    int pageNum = 0;
    int pageIndex = -1;
    CurrentSheet(pageNum, pageIndex);
    const std::vector<TFormulListSheet> sheets = FormulSheets(*FVCLFormuls, FDualPagesMode, FFormulDataIndex);
    TFormulListSheet sheet;
    if (pageNum >= 1 && pageNum <= int(sheets.size()))
        sheet = sheets[size_t(pageNum - 1)];
    // The sheet's pages with their numbers; a page listing several numbers shows once
    // per number, each further one through a clone of the page.
    struct PvWanted
    {
        int ID = 0;
        int Num = 0;
    };
    std::vector<PvWanted> wanted;
    QStringList list;
    if (pageNum >= 1 && GetFormulList(pageNum, FDualPagesMode, 0, FFormulDataIndex, list) && !list.isEmpty()) {
        const QString line = list.first();
        // The first equals sign alone ends the document ID; the rest of the line is a list whose
        // items contain equals signs themselves.
        const int eq = line.indexOf(u'=');
        sheet.FormulDataID = line.left(eq);
        platform::TStringList items;
        items.SetCommaText(QStringView(line).mid(eq + 1));
        for (int i = 0; i < items.Count(); ++i) {
            const int id = items.Names(i).toInt();
            // A value of "1;3" for page 7 gives two panels: page 7 itself with number 1, and its
            // first clone with number 3.
            const QStringList numbers = items.ValueFromIndex(i).split(u';');
            for (int n = 0; n < numbers.size(); ++n) {
                const int num = numbers[n].trimmed().toInt();
                const int shown = n == 0 ? id : ClonedPageID(sheet.Symbol, sheet.Version, id, n);
                // A page ID of 0 is accepted in dual mode only, where it becomes a placeholder for
                // the empty half. Number 0 means the page isn't shown.
                if ((shown != 0 || FDualPagesMode) && num != 0)
                    wanted.push_back({shown, num});
            }
        }
    }
    // Panels of other documents or pages go.
    for (int i = FPagePanels.Count() - 1; i >= 0; --i) {
        // Walks from the end, because RemovePanel shortens the list and would shift panels not yet
        // checked.
        TVKD2VCLCustomPagePanel* panel = FPagePanels.GetItems(i);
        const bool keep = panel->FormulDataID() == sheet.FormulDataID && i < int(wanted.size())
            && panel->GetPageDefID() == wanted[size_t(i)].ID;
        if (!keep)
            RemovePanel(i);
    }
    for (size_t k = 0; k < wanted.size(); ++k) {
        const int id = wanted[k].ID;
        // GetItems has to give null past the end of the list; that is how a slot without a panel
        // is recognised.
        if (TVKD2VCLCustomPagePanel* kept = FPagePanels.GetItems(int(k))) {
            kept->SetPageNum(wanted[k].Num);
            continue;
        }
        std::unique_ptr<TVKD2VCLCustomPagePanel> panel;
        int shown = id;
        if (id != 0) {
            panel = std::make_unique<TVKD2VCLPagePanel>(this);
        } else {
            panel = std::make_unique<TVKD2VCLSimulatingPagePanel>(this);
            // An empty page has no definition of its own, so the placeholder is given its
            // neighbour's: the next page if there is one, otherwise the previous one.
            shown = k + 1 < wanted.size() ? wanted[k + 1].ID : (k > 0 ? wanted[k - 1].ID : 0);
        }
        panel->hide();
        panel->setAttribute(Qt::WA_NoSystemBackground, false);
        panel->SetScaleX(FScaleX);
        panel->SetScaleY(FScaleY);
        panel->SetPageNum(wanted[k].Num);
        panel->SetFormulDefSymbol(sheet.Symbol);
        panel->SetFormulDefVersion(sheet.Version);
        panel->SetVCLFormuls(FVCLFormuls);
        panel->SetPageDefID(shown);
        panel->SetMarginX(FPanelsMarginX);
        panel->SetMarginY(FPanelsMarginY);
        panel->SetFormulDataID(sheet.FormulDataID);
        panel->SetVisibleLayersSymbols(FVisibleLayersSymbols);
        panel->SetFieldsCorrectID(OnlyDataLayer() ? BasicPagesSetup().GetFieldCorrectID(sheet.FormulDataID)
                                                  : QString());
        panel->AppendFieldsRectangle();
        HookPanel(panel.get());
        // The position is valid because the slots before k have been filled by earlier rounds. The
        // list holds a plain pointer; ownership moves to FOwnedPanels on the next line.
        FPagePanels.Insert(int(k), panel.get());
        FOwnedPanels.push_back(std::move(panel));
    }
}

// Finds the zoom at which the whole sheet fits the widget, and the corner that centres it. Sizes
// are in hundredths of a millimetre, 2540 to the inch. A sheet of 21000 x 29700 at 96 dpi is about
// 794 x 1123 pixels; in an 800 x 600 widget the height limits the fit to about 0.53. With a print
// scale of 100 the sheet is 424 pixels wide and starts at x = 188.
void TVKD2VCLCustomPrintDocumentViewer::UpdateSize()
{
    const TPrinterMargins M = PrinterMargins();
    // Without a usable sheet size the previous zoom and corner stay, and the divisions below are
    // avoided.
    if (M.sheetWidth <= 0 || M.sheetHeight <= 0)
        return;
    const int dpi = FScreenDpi > 0 ? FScreenDpi : logicalDpiX();
    const double sheetW = dpi * double(M.sheetWidth) / 2540.0;
    const double sheetH = dpi * double(M.sheetHeight) / 2540.0;
    const double fit = std::min(width() / sheetW, height() / sheetH);
    FScaleX = fit * FPrintScaleX;
    FScaleY = fit * FPrintScaleY;
    const int w = int(sheetW * FScaleX / 100.0);
    const int h = int(sheetH * FScaleY / 100.0);
    FSheetCorner = {(width() - w) / 2, (height() - h) / 2};
}

// Collects the layout values of the current sheet, lets callbacks replace them, has LayoutSheet
// compute the placement and applies it to the panels. It relies on FScaleX, FScaleY and
// FSheetCorner from UpdateSize and on the panel list from UpdatePanels, so both must have run
// first.
void TVKD2VCLCustomPrintDocumentViewer::UpdatePanelsPosition()
{
    if (FPagePanels.Count() == 0)
        return;
    core::TWaitCursor wait;
    int pageNum = 0;
    int index = -1;
    CurrentSheet(pageNum, index);
    TPagesSetup& setup = PagesSetup();
    const int dpi = FScreenDpi > 0 ? FScreenDpi : logicalDpiX();
    // Panels measure at the zoom's resolution.
    if (FMeasureDevice.isNull() || FMeasureDevice.logicalDpiX() != dpi) {
        FMeasureDevice = QImage(1, 1, QImage::Format_RGB32);
        // The image carries nothing but a resolution. 96 dpi becomes 3780 dots per metre, which Qt
        // reports as 96 again, so the test above lets the image be reused until the resolution
        // changes.
        FMeasureDevice.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        FMeasureDevice.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    }
    TSheetLayoutInput in;
    in.M = PrinterMargins();
    in.Method = setup.GetPageScaleMethod(index);
    in.StoredScale = setup.GetLargePageScale(index);
    in.SheetAngle = setup.GetLargePageAngle(index);
    if (FOnGetLargePageAngle)
        FOnGetLargePageAngle(this, in.SheetAngle);
    if (FOnGetLargePageScale) {
        // With a callback set, the override is filled in any case; if the callback leaves the
        // scale alone, LayoutSheet receives -100 for both axes.
        TScaleXY scale{-100, -100};
        FOnGetLargePageScale(this, scale);
        in.ScaleOverride = scale;
    }
    // Judged by the number of panels rather than by FDualPagesMode, so a single page shown several
    // times under different numbers is laid out as a group too.
    in.DualMode = FPagePanels.Count() > 1;
    in.OnlyDataLayer = OnlyDataLayer();
    in.DpiX = in.DpiY = dpi;
    in.ZoomX = FScaleX;
    in.ZoomY = FScaleY;
    in.Offset = FSheetCorner;
    std::vector<TSheetLayoutPage> pages;
    for (int k = 0; k < FPagePanels.Count(); ++k) {
        TVKD2VCLCustomPagePanel* panel = FPagePanels.GetItems(k);
        panel->UpdateCanvas(&FMeasureDevice);
        int fontScale = 100;
        // For font scale and black fonts the stored value is read only when there is no callback.
        // For angles and positions further down, the stored value is loaded first and the callback
        // may adjust it.
        if (FOnGetPageFontScale)
            FOnGetPageFontScale(this, k, fontScale);
        else
            fontScale = setup.GetFontScale(index, k);
        bool blackFonts = false;
        if (FOnGetPageBlackFonts)
            FOnGetPageBlackFonts(this, k, blackFonts);
        else
            blackFonts = setup.GetPageBlackFonts(index, k);
        panel->SetFontScale(fontScale);
        panel->SetBlackFonts(blackFonts);
        TSheetLayoutPage page;
        page.HasDefinition = panel->PagePainter() != nullptr;
        page.Placeholder = panel->GetPageDefID() == 0;
        page.SmallAngle = setup.GetPageAngle(index, k);
        if (FOnGetPageAngle)
            FOnGetPageAngle(this, k, page.SmallAngle);
        page.PagePos = setup.GetPagePos(index, k);
        if (FOnGetPageMargins)
            FOnGetPageMargins(this, k, page.PagePos.X, page.PagePos.Y);
        page.PagePosCorrect = setup.GetPagePosCorrect(index, k);
        if (FOnGetPageMarginsCorrect)
            FOnGetPageMarginsCorrect(this, k, page.PagePosCorrect.X, page.PagePosCorrect.Y);
        // Measuring changes the panel's angle and scale, so after LayoutSheet the final values
        // have to be set again below. The captured pointer stays valid because the panel list
        // isn't changed while the pages are in use.
        page.Measure = [panel](double sx, double sy, int32_t angle) {
            panel->SetRotateAngle(angle);
            panel->SetScaleX(sx);
            panel->SetScaleY(sy);
            const TRect r = panel->GetWindowRect({sx, sy});
            return QSize(r.Right - r.Left, r.Bottom - r.Top);
        };
        pages.push_back(std::move(page));
    }
    const std::vector<TSheetPlacement> placed = LayoutSheet(in, pages);
    for (int k = 0; k < FPagePanels.Count(); ++k) {
        TVKD2VCLCustomPagePanel* panel = FPagePanels.GetItems(k);
        // LayoutSheet must return one placement per panel, in the same order, since the results
        // are matched by index.
        const TSheetPlacement& p = placed[size_t(k)];
        if (!p.LaidOut) {
            panel->hide();
            continue;
        }
        panel->SetRotateAngle(p.Angle);
        panel->SetScaleX(p.ScaleX);
        panel->SetScaleY(p.ScaleY);
        panel->DisableAdjustPage++;
        panel->setGeometry(p.Bounds);
        panel->AdjustPanelSize();
        panel->setVisible(p.Visible);
        panel->SetVisibleLayersSymbols(FVisibleLayersSymbols);
    }
}

// Logs a failure instead of passing it on, so a printer problem leaves the preview with its
// previous size.
void TVKD2VCLCustomPrintDocumentViewer::UpdatePrinter()
{
    try {
        UpdateSize();
    } catch (const std::exception& e) {
        qCWarning(lcPrint) << "preview size:" << e.what();
    }
}

void TVKD2VCLCustomPrintDocumentViewer::ResetPainters()
{
    for (int i = 0; i < FPagePanels.Count(); ++i)
        if (model::TVKD2PagePainter* painter = FPagePanels.GetItems(i)->PagePainter())
            painter->Update();
}

// Queues the painting through update(), so several calls can merge into one paint; Repaint below
// paints immediately, the sheet first and then the panels.
void TVKD2VCLCustomPrintDocumentViewer::RepaintAll()
{
    ResetPainters();
    for (int i = 0; i < FPagePanels.Count(); ++i)
        FPagePanels.GetItems(i)->update();
    update();
}

void TVKD2VCLCustomPrintDocumentViewer::Repaint()
{
    repaint();
    for (int i = 0; i < FPagePanels.Count(); ++i)
        FPagePanels.GetItems(i)->repaint();
}

void TVKD2VCLCustomPrintDocumentViewer::RepaintElements(const std::vector<model::TVKD2BasicGraph*>& AElements)
{
    for (int i = 0; i < FPagePanels.Count(); ++i)
        FPagePanels.GetItems(i)->RepaintElements(AElements, true);
}

void TVKD2VCLCustomPrintDocumentViewer::SetPageLabelsVisible(bool Value)
{
    FPageLabelsVisible = Value;
    UpdatePanels();
    UpdatePanelsPosition();
}

// The order matters: the size step sets the zoom that new panels are created with, and positioning
// needs both the zoom and the finished panel list.
void TVKD2VCLCustomPrintDocumentViewer::UpdateAndRepaint(bool ARepaint)
{
    UpdatePrinter();
    UpdatePanels();
    if (ARepaint)
        ResetPainters();
    UpdatePanelsPosition();
    if (ARepaint)
        repaint();
    else
        update();
}

void TVKD2VCLCustomPrintDocumentViewer::OnUpdateTimer()
{
    FUpdateTimer.stop();
    // The zoom isn't computed again here, because resizeEvent has already done so before starting
    // the timer.
    UpdatePanels();
    UpdatePanelsPosition();
}

// Panels are hidden because their geometry no longer fits. The sheet size is updated at once, so
// paintEvent can draw the empty sheet correctly while the panels wait for the timer.
void TVKD2VCLCustomPrintDocumentViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FUpdateTimer.stop();
    for (int i = 0; i < FPagePanels.Count(); ++i)
        FPagePanels.GetItems(i)->hide();
    UpdateSize();
    FUpdateTimer.start();
}

void TVKD2VCLCustomPrintDocumentViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TPrinterMargins M = PrinterMargins();
    if (M.sheetWidth <= 0 || M.sheetHeight <= 0) {
        // Without a sheet the callback still gets to paint on the grey background.
        if (FOnPaint)
            FOnPaint(this, painter);
        return;
    }
    const int dpi = FScreenDpi > 0 ? FScreenDpi : logicalDpiX();
    // Converts hundredths of a millimetre to pixels at a zoom in percent: 21000 at 96 dpi and zoom
    // 50 gives 396.85, rounded to 397.
    const auto px = [dpi](int v, double zoom) { return int(std::lround(double(v) * dpi * zoom / 100.0 / 2540.0)); };
    const QRect sheet(FSheetCorner, QSize(px(M.sheetWidth, FScaleX), px(M.sheetHeight, FScaleY)));
    painter.setPen(QColor(0xF6, 0xF6, 0xF6));
    painter.setBrush(QColor(0xF6, 0xF6, 0xF6));
    // With a one pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // hence the reduction by 1.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    const QRect area(FSheetCorner + QPoint(px(M.LeftMarg, FScaleX), px(M.TopMarg, FScaleY)),
                     QSize(px(M.sheetAreaW, FScaleX), px(M.sheetAreaH, FScaleY)));
    painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
    painter.setBrush(Qt::white);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (FOnPaint)
        FOnPaint(this, painter);
}

// Expects viewer coordinates; the event filter converts positions on a panel before calling it.
void TVKD2VCLCustomPrintDocumentViewer::PressAt(QPoint At)
{
    FMouseData.Pressed = true;
    FMouseData.Press = At;
    FMouseData.Last = At;
    FCursorTimer.start();
}

void TVKD2VCLCustomPrintDocumentViewer::ReleaseAt(QPoint At)
{
    const bool wasPressed = FMouseData.Pressed;
    FMouseData.Pressed = false;
    FCursorTimer.stop();
    FUpdateTimer.stop();
    unsetCursor();
    if (!wasPressed)
        return;
    // A release within 3 pixels of the press on both axes counts as a click: from (100, 100),
    // releasing at (103, 98) is a click and at (104, 100) is not. The press position is the one
    // reported.
    if (std::abs(At.x() - FMouseData.Press.x()) <= 3 && std::abs(At.y() - FMouseData.Press.y()) <= 3 && FOnMouseClick) {
        bool used = false;
        FOnMouseClick(this, FMouseData.Press, used);
    }
    // Focus is taken only if neither the viewer nor one of its children has it, so a focused panel
    // keeps it.
    if (!isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != this)
        setFocus();
}

void TVKD2VCLCustomPrintDocumentViewer::mousePressEvent(QMouseEvent* event)
{
    PressAt(event->position().toPoint());
}

void TVKD2VCLCustomPrintDocumentViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (FMouseData.Pressed && event->position().toPoint() != FMouseData.Press)
        setCursor(FMovePageCursor);
    FMouseData.Last = event->position().toPoint();
}

void TVKD2VCLCustomPrintDocumentViewer::mouseReleaseEvent(QMouseEvent* event)
{
    ReleaseAt(event->position().toPoint());
}

void TVKD2VCLCustomPrintDocumentViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press, so the press is recorded here; the
    // release that follows ends it and can report a click as well.
    PressAt(event->position().toPoint());
    if (FOnDblClick)
        FOnDblClick(this);
}

void TVKD2VCLCustomPrintDocumentViewer::wheelEvent(QWheelEvent* event)
{
    if (FOnMouseScroll)
        FOnMouseScroll(this, event->modifiers(), int(event->buttons()), event->angleDelta().y());
    // Accepted even without a callback, so the wheel doesn't go on to a parent widget and scroll
    // it.
    event->accept();
}

// Makes mouse input on the panels act as input on the viewer. It handles direct child widgets and
// returns true for the events it takes, so the panel doesn't see them; everything else goes on as
// usual.
bool TVKD2VCLCustomPrintDocumentViewer::eventFilter(QObject* watched, QEvent* event)
{
    auto* panel = qobject_cast<QWidget*>(watched);
    if (panel && panel->parentWidget() == this) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Forwarded as the control's own double click.
            PressAt(panel->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()));
            if (FOnDblClick)
                FOnDblClick(this);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press at (10, 5) in a panel placed at (200, 50) becomes (210, 55), so press and
            // release can be compared even when they come from different widgets.
            const QPoint at = panel->mapToParent(mouse->position().toPoint());
            if (event->type() == QEvent::MouseButtonPress)
                PressAt(at);
            else if (event->type() == QEvent::MouseButtonRelease)
                ReleaseAt(at);
            else if (FMouseData.Pressed && at != FMouseData.Press)
                setCursor(FMovePageCursor);
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            // The event can be passed on unconverted, because wheelEvent reads the modifiers,
            // buttons and angle but not the position.
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace print
