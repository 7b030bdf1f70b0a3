/*
 * Shows the pages of filled documents as panels in a scrolling viewport and, in the derived
 * editor, edits one field at a time in place. UpdatePanels turns the page specification into a
 * panel list, UpdatePanelsPosition computes scales and content rectangles, and scrollContentsBy
 * puts the panels there, less the scroll offset. Changing the list empties the rectangles, so a
 * layout must follow. A mouse press released near its start becomes a MouseClick, which the editor
 * answers by opening an edit. The open edit lives in FEditor, FEditFieldDef and FEditPagePanel,
 * and CloseEdit writes text edits to the field data before freeing the editor.
 */
#include "print/views/documentsviewer.h"

#include "core/text/dateanalyze.h"
#include "core/text/dateformatwords.h"
#include "core/text/lazynumber.h"
#include "model/older/attributes.h"
#include "model/older/fielddefinition.h"
#include "model/older/fieldrectangle.h"
#include "model/older/fieldvalues.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/pagepainter.h"
#include "model/older/repeatelements.h"
#include "model/older/textelements.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/variant.h"
#include "print/views/pagechoice.h"
#include "print/views/vcleditors.h"
#include "render/geometry/geometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace print {

TVKD2VCLCustomDocumentViewer::TVKD2VCLCustomDocumentViewer(QWidget* AOwner) : QAbstractScrollArea(AOwner)
{
    setFocusPolicy(Qt::StrongFocus);
    // The cursor and update callbacks stop their own timer, so each start gives one run. The drag
    // callback lets its timer go on until the pointer is back inside or the button is released.
    FCursorTimer = NewPrintTimer(500, true, [this] { CursorTimerFired(); });
    FUpdateTimer = NewPrintTimer(50, true, [this] { UpdateTimerFired(); });
    FDragTimer = NewPrintTimer(50, false, [this] { DragTimerFired(); });
}

bool TVKD2VCLCustomDocumentViewer::DragTimerActive() const
{
    return FDragTimer->IsActive();
}

// Scrolls on while the pointer is held outside the viewport during a drag. With the pointer 15
// pixels below the bottom edge dy is -30, so the vertical bar goes back by 30 and the pages move
// down, towards the pointer.
void TVKD2VCLCustomDocumentViewer::DragTimerFired()
{
    // A tick that comes after the drag has ended only stops the timer.
    if (!FMouseActive) {
        FDragTimer->Stop();
        return;
    }
    // Twice the distance beyond the edge, pulling the sheet as a drag does.
    const QRect client = viewport()->rect();
    int dx = 0, dy = 0;
    if (FMouseLast.x() < client.left())
        dx = 2 * (client.left() - FMouseLast.x());
    else if (FMouseLast.x() > client.right())
        dx = -2 * (FMouseLast.x() - client.right());
    if (FMouseLast.y() < client.top())
        dy = 2 * (client.top() - FMouseLast.y());
    else if (FMouseLast.y() > client.bottom())
        dy = -2 * (FMouseLast.y() - client.bottom());
    // The scroll bar limits the value to its range, so a large step simply ends at the edge of the
    // content.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

bool TVKD2VCLCustomDocumentViewer::UpdateTimerActive() const
{
    return FUpdateTimer->IsActive();
}

void TVKD2VCLCustomDocumentViewer::UpdateTimerFired()
{
    FUpdateTimer->Stop();
    UpdatePanelsPosition();
}

// Panels are children of the viewport, so their geometry compares directly with a viewport point.
// Hidden panels do not count, and a point in a gap or margin gives null.
TVKD2VCLCustomPagePanel* TVKD2VCLCustomDocumentViewer::PanelAt(QPoint AViewportPoint) const
{
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels)
        if (panel->isVisible() && panel->geometry().contains(AViewportPoint))
            return panel;
    return nullptr;
}

// Shows the move cursor for a button held down without moving; a move off the press point shows it
// at once in mouseMoveEvent.
void TVKD2VCLCustomDocumentViewer::CursorTimerFired()
{
    FCursorTimer->Stop();
    if (FMouseActive)
        viewport()->setCursor(FMovePageCursor);
}

// Presses on a panel reach here too: a page panel leaves mouse events to its parent.
void TVKD2VCLCustomDocumentViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    FMouseActive = true;
    // FMousePress stays where the button went down, for the click test at release, while
    // FMouseLast follows each move.
    FMousePress = FMouseLast = event->position().toPoint();
    FCursorTimer->Start();
    // Focus is taken only when it is outside the viewer, so a press does not take it from an open
    // in-place editor.
    if (!isAncestorOf(QApplication::focusWidget()))
        setFocus();
    event->accept();
}

// Drags the pages with the pointer. Inside the viewport each move scrolls by the step since the
// last one; outside it the drag timer takes over.
void TVKD2VCLCustomDocumentViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!FMouseActive) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // Stopped at each move and started again only for a point outside, so coming back inside ends
    // the automatic scrolling.
    FDragTimer->Stop();
    if (!viewport()->rect().contains(p))
        FDragTimer->Start();
    if (p != FMousePress)
        viewport()->setCursor(FMovePageCursor);
    if (viewport()->rect().contains(p)) {
        // The content follows the hand: from y 200 to y 190 d.y is 10, the bar's value grows by 10
        // and the pages move up by 10.
        const QPoint d = FMouseLast - p;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + d.y());
    }
    // Kept up to date outside the viewport too, since DragTimerFired measures its distance beyond
    // the edge from this point.
    FMouseLast = p;
    event->accept();
}

// Ends the drag and decides whether it was a click: the release must lie within kClickTolerance of
// the press on both axes, limits included.
void TVKD2VCLCustomDocumentViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (!FMouseActive || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // The drag state is cleared before the click handlers run, so they find the viewer at rest and
    // no timer goes on scrolling.
    FMouseActive = false;
    FCursorTimer->Stop();
    FDragTimer->Stop();
    viewport()->unsetCursor();
    const QPoint p = event->position().toPoint();
    if (std::abs(p.x() - FMousePress.x()) <= kClickTolerance && std::abs(p.y() - FMousePress.y()) <= kClickTolerance) {
        bool used = false;
        // The handler may set used to keep MouseClick from running. Both get the press point, not
        // the release point.
        if (OnMouseClick)
            OnMouseClick(this, FMousePress, used);
        if (!used)
            MouseClick(FMousePress);
    }
    event->accept();
}

// A plain viewer does nothing on a click; the documents editor opens the clicked field here.
void TVKD2VCLCustomDocumentViewer::MouseClick(QPoint)
{ }

// Deletes the viewer's own panels and hands lent ones back. The derived part is already gone by
// now, so virtual calls made from here reach the viewer's versions.
TVKD2VCLCustomDocumentViewer::~TVKD2VCLCustomDocumentViewer()
{
    ClearPanels();
}

// Hands the set on to the present panels but does not choose pages anew; that takes an
// UpdatePanels call.
void TVKD2VCLCustomDocumentViewer::SetFormuls(TVKD2VCLFormuls* Value)
{
    FFormuls = Value;
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels)
        panel->SetVCLFormuls(Value);
}

// Owned panels are those UpdatePanels made. DetachPanel deletes an owned panel and gives any other
// one back to its former parent.
bool TVKD2VCLCustomDocumentViewer::OwnsPanel(const TVKD2VCLCustomPagePanel* APanel) const
{
    return std::find(FOwnedPanels.begin(), FOwnedPanels.end(), APanel) != FOwnedPanels.end();
}

// Puts a panel into the list and under the viewport. A panel the viewer did not make is remembered
// with its former parent, so that DetachPanel can return it. The panel gets its place and is shown
// only at the next layout.
void TVKD2VCLCustomDocumentViewer::AttachPanel(TVKD2VCLCustomPagePanel* APanel, int Position)
{
    if (!APanel)
        return;
    // Removed first, so a panel already listed is moved and not doubled. The position is limited
    // after that: with three panels, moving the first one to 3 leaves two, so 3 becomes 2 and it
    // lands at the end.
    std::erase(FPagePanels, APanel);
    Position = std::clamp(Position, 0, int(FPagePanels.size()));
    FPagePanels.insert(FPagePanels.begin() + Position, APanel);
    FContentRects.clear(); // the next layout places the pages again
    APanel->SetVCLFormuls(FFormuls);
    // Noted before setParent below replaces the parent, and only once, so attaching the panel
    // again does not record the viewport as its former parent.
    if (!OwnsPanel(APanel) && !FOutsidePanels.count(APanel)) {
        TOutsidePanel& outside = FOutsidePanels[APanel];
        outside.Parent = APanel->parentWidget();
        // Tells a panel that came without a parent from one whose parent was destroyed meanwhile;
        // in both cases Parent is null later.
        outside.HadParent = outside.Parent != nullptr;
        outside.Watch = connect(APanel, &QObject::destroyed, this, [this, APanel] {
            // Off the list first: what runs on detaching may walk the panels.
            if (std::find(FPagePanels.begin(), FPagePanels.end(), APanel) != FPagePanels.end()) {
                std::erase(FPagePanels, APanel);
                FContentRects.clear();
            }
            FOutsidePanels.erase(APanel);
            PanelDetaching(APanel, true);
        });
    }
    // Changing the parent hides a widget in Qt; UpdatePanelsPosition shows the panels again once
    // they are placed.
    if (APanel->parentWidget() != viewport())
        APanel->setParent(viewport());
    // Moves without a button reach the viewer (the documents editor's frames); presses
    // and moves climb from the panel to the viewer, which works in its own coordinates.
    APanel->setMouseTracking(true);
    APanel->AppendFieldsRectangle();
}

// Takes a panel out of the viewer. An owned one is deleted; a lent one goes back hidden to its
// former parent, or is deleted when that parent no longer exists.
void TVKD2VCLCustomDocumentViewer::DetachPanel(TVKD2VCLCustomPagePanel* APanel)
{
    if (!APanel)
        return;
    // Told first, while the panel is whole and its document can be read, so the editor can still
    // commit an edit open on it.
    PanelDetaching(APanel, false);
    if (std::find(FPagePanels.begin(), FPagePanels.end(), APanel) != FPagePanels.end()) {
        std::erase(FPagePanels, APanel);
        FContentRects.clear();
    }
    if (OwnsPanel(APanel)) {
        std::erase(FOwnedPanels, APanel);
        delete APanel;
        return;
    }
    QWidget* former = nullptr;
    bool ownerGone = false;
    const auto outside = FOutsidePanels.find(APanel);
    if (outside != FOutsidePanels.end()) {
        // The panel may live on after it is returned; its later destruction must not call back
        // into this viewer.
        disconnect(outside->second.Watch);
        former = outside->second.Parent.data();
        // A panel lent with a parent that is now null has lost its owner. One lent without a
        // parent is not counted here and goes back without one.
        ownerGone = outside->second.HadParent && !former;
        FOutsidePanels.erase(outside);
    }
    // Its owner went while it was lent: it goes as it would have gone with its owner.
    if (ownerGone) {
        delete APanel;
        return;
    }
    APanel->hide();
    APanel->setParent(former);
}

// Replaces the panel at Index. An index past the end appends, a negative one is ignored, and a
// null Value only detaches the old panel, which is deleted if the viewer owns it.
void TVKD2VCLCustomDocumentViewer::SetPagePanels(int Index, TVKD2VCLCustomPagePanel* Value)
{
    if (Index < 0)
        return;
    if (Index < int(FPagePanels.size())) {
        TVKD2VCLCustomPagePanel* old = FPagePanels[Index];
        // Detaching first would delete an owned panel that is then attached again.
        if (old == Value)
            return;
        DetachPanel(old);
    }
    AttachPanel(Value, Index);
}

namespace {

// Appends "symbol=caption" of the element's layers not yet listed.
void DveAddLayers(model::TVKD2PageDefinition& page, QStringList& LayerList)
{
    // The list is added to and not cleared, so callers can gather several pages into one. Elements
    // of other kinds than graphic ones are passed over.
    for (int i = 0; i < page.ElementCount(); ++i) {
        auto* element = dynamic_cast<model::TVKD2GraphicElement*>(page.GetElements(i));
        if (!element)
            continue;
        for (int a = 0; a < element->AttributeCount(); ++a)
            if (auto* layer = dynamic_cast<model::TVKD2Layer*>(element->Attributes(a))) {
                const QString line = layer->Symbol() + u'=' + layer->Caption();
                // The whole line is compared, so a symbol found with two captions, as in "A=Form"
                // and "A=Back", gives two lines.
                if (!LayerList.contains(line))
                    LayerList.append(line);
            }
    }
}

} // namespace

// Gathers "symbol=caption" lines from one of two sources: the attached panels, or each page of
// each form definition in the set. VisiblePanelsOnly means the panels in the list, without a test
// of whether they are shown.
void TVKD2VCLCustomDocumentViewer::GetLayers(QStringList& LayerList, bool VisiblePanelsOnly) const
{
    if (VisiblePanelsOnly) {
        for (TVKD2VCLCustomPagePanel* panel : FPagePanels)
            panel->GetLayers(LayerList);
        return;
    }
    model::TVKD2Formuls* set = FFormuls ? FFormuls->Formuls() : nullptr;
    if (!set)
        return;
    for (int d = 0; d < set->FormulDefinitionCount(); ++d)
        if (model::TVKD2FormulDefinition* def = set->GetFormulDefinition(d))
            for (int p = 0; p < def->PageDefCount(); ++p)
                if (model::TVKD2PageDefinition* page = def->GetPageDef(p))
                    DveAddLayers(*page, LayerList);
}

// An empty setting stands for no choice and gives the symbols of the layers found in the set's
// definitions, joined by commas.
QString TVKD2VCLCustomDocumentViewer::VisibleLayersSymbols() const
{
    if (!FVisibleLayersSymbols.isEmpty())
        return FVisibleLayersSymbols;
    QStringList layers;
    GetLayers(layers, false);
    platform::TStringList symbols;
    // Cuts the caption off: "A=Form" gives "A".
    for (const QString& line : layers)
        symbols.Add(line.left(line.indexOf(u'=')));
    return symbols.CommaText();
}

// Keeps the value as given, so an empty one stays "no choice", but hands the panels the expanded
// list. That list is built once before the loop, because building it walks the set's definitions.
void TVKD2VCLCustomDocumentViewer::SetVisibleLayersSymbols(const QString& Value)
{
    FVisibleLayersSymbols = Value;
    const QString shown = VisibleLayersSymbols();
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels) {
        panel->SetVisibleLayersSymbols(shown);
        panel->update();
    }
}

void TVKD2VCLCustomDocumentViewer::SetPageLabelsVisible(bool Value)
{
    if (Value == FPageLabelsVisible)
        return;
    FPageLabelsVisible = Value;
    // UpdatePanels empties the content rectangles and leaves new panels hidden, so the layout has
    // to come after it and before the repaint.
    UpdatePanels();
    UpdatePanelsPosition();
    Repaint();
}

// Draws again what the painters already hold. The panels are widgets of their own, so each is
// updated beside the viewport.
void TVKD2VCLCustomDocumentViewer::Repaint()
{
    viewport()->update();
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels)
        panel->update();
}

// Unlike Repaint, this also makes each page painter drop its recording, so the pages are recorded
// anew from the present document values.
void TVKD2VCLCustomDocumentViewer::RepaintAll()
{
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels) {
        if (model::TVKD2PagePainter* painter = panel->PagePainter())
            painter->Update();
        panel->update();
    }
}

void TVKD2VCLCustomDocumentViewer::wheelEvent(QWheelEvent* event)
{
    // Wheel turns forwarded from an in-place editor arrive here too: only a pointer over
    // the viewer scrolls.
    if (!rect().contains(mapFromGlobal(event->globalPosition().toPoint()))) {
        // Left unaccepted, so the event can go on to the parent widget.
        event->ignore();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // The bar counts pixels and the delta eighths of a degree: a usual notch of 120 moves the
    // pages by 120 pixels. Turning away from the user gives a positive delta and scrolls up.
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

void TVKD2VCLCustomDocumentViewer::ClearPanels()
{
    // A copy is walked, because DetachPanel removes the panel from FPagePanels.
    for (TVKD2VCLCustomPagePanel* panel : std::vector(FPagePanels))
        DetachPanel(panel);
    FPagePanels.clear();
    FContentRects.clear();
}

namespace {

// Document identifiers are compared without regard to case; the first match wins, and an unknown
// one gives null.
model::TVKD2FormulData* DveDocument(model::TVKD2Formuls& set, const QString& id)
{
    for (int d = 0; d < set.FormulDataCount(); ++d)
        if (model::TVKD2FormulData* doc = set.GetFormulData(d))
            if (doc->ID().compare(id, Qt::CaseInsensitive) == 0)
                return doc;
    return nullptr;
}

// The definition's default pages as pairs of the page choice.
void DveExpand(TRPagesSpecEntry& entry, model::TVKD2FormulData& doc)
{
    // Set even when the definition has no default pages, so the entry then counts as settled and
    // shows nothing. Each default page gets a pair with one number and so never needs a clone.
    entry.HasValue = true;
    entry.Pairs.clear();
    if (model::TVKD2FormulDefinition* def = doc.FormulDefinition())
        for (int p = 0; p < def->DefaultPageCount(); ++p) {
            const model::TRDefaultPage page = def->GetDefaultPage(p);
            entry.Pairs.push_back({page.ID, {page.PageNum}});
        }
}

} // namespace

// Names one place in the page choice. The identifier is lowered because identifiers compare
// without case: document "AB", page 3, index 1 gives "ab|3|1".
QString TVKD2VCLCustomDocumentViewer::ClonePageKey(const QString& FormulDataID, int PageDefID, int Index)
{
    return FormulDataID.toLower() + u'|' + QString::number(PageDefID) + u'|' + QString::number(Index);
}

// Brings the panels in line with the page specification: builds the list of pages, detaches panels
// that no longer belong to it, then goes through the list reusing or making panels. New ones stay
// hidden until UpdatePanelsPosition places them.
void TVKD2VCLCustomDocumentViewer::UpdatePanels()
{
    model::TVKD2Formuls* set = FFormuls ? FFormuls->Formuls() : nullptr;
    if (!set) {
        ClearPanels();
        return;
    }
    // 1. The page list.
    std::vector<TRPagesSpecEntry> list;
    // A blank specification means the documents of the set in their order, each with its default
    // pages.
    if (FPagesSpecification.trimmed().isEmpty()) {
        for (int d = 0; d < set->FormulDataCount(); ++d)
            if (model::TVKD2FormulData* doc = set->GetFormulData(d)) {
                TRPagesSpecEntry entry;
                entry.FormulDataID = doc->ID();
                DveExpand(entry, *doc);
                list.push_back(std::move(entry));
            }
    } else {
        list = ParsePagesSpecification(FPagesSpecification);
        // An entry that names a document without pages gets that document's default pages. For an
        // unknown document it stays as it is and is skipped below, having no definition.
        for (TRPagesSpecEntry& entry : list)
            if (!entry.HasValue)
                if (model::TVKD2FormulData* doc = DveDocument(*set, entry.FormulDataID))
                    DveExpand(entry, *doc);
    }
    auto entryOf = [&list](const QString& id) -> const TRPagesSpecEntry* {
        for (const TRPagesSpecEntry& entry : list)
            if (entry.FormulDataID.compare(id, Qt::CaseInsensitive) == 0)
                return &entry;
        return nullptr;
    };
    // A page of the entry's pairs, or a clone this viewer made of one of them.
    auto pageFits = [this](const TRPagesSpecEntry& entry, int pageID) {
        for (const TRPagesSpecPair& pair : entry.Pairs) {
            if (pair.PageDefID == pageID)
                return true;
            // Starts at 1, since the first page number shows the page itself and only the further
            // ones use clones.
            for (size_t k = 1; k < pair.PageNums.size(); ++k) {
                const auto clone = FClonePages.find(ClonePageKey(entry.FormulDataID, pair.PageDefID, int(k)));
                if (clone != FClonePages.end() && clone->second == pageID)
                    return true;
            }
        }
        return false;
    };
    // 2. Panels that no longer fit go.
    std::vector<TVKD2VCLCustomPagePanel*> spare;
    // Again a copy is walked, as DetachPanel changes the list. Panels still wanted are set aside
    // in spare.
    for (TVKD2VCLCustomPagePanel* panel : std::vector(FPagePanels)) {
        const TRPagesSpecEntry* entry = entryOf(panel->FormulDataID());
        if (panel->FormulDef() && entry && pageFits(*entry, panel->GetPageDefID()))
            spare.push_back(panel);
        else
            DetachPanel(panel);
    }
    // The spare panels leave the list without being detached: they keep their parent and their
    // records, and AttachPanel lists them again in the new order.
    FPagePanels.clear();
    FContentRects.clear();
    const QString layers = VisibleLayersSymbols();
    // 3. The pages in the list's order, existing panels reused.
    for (const TRPagesSpecEntry& entry : list) {
        model::TVKD2FormulData* doc = DveDocument(*set, entry.FormulDataID);
        model::TVKD2FormulDefinition* def = doc ? doc->FormulDefinition() : nullptr;
        if (!def)
            continue;
        for (const TRPagesSpecPair& pair : entry.Pairs) {
            if (!def->PageDefByID(pair.PageDefID))
                continue;
            // With page 5 and numbers 1, 2, 3 the first panel shows page 5 itself, and the other
            // two show clones kept under indexes 1 and 2.
            for (size_t k = 0; k < pair.PageNums.size(); ++k) {
                const int number = pair.PageNums[k];
                // A skipped number still uses up its index, so later numbers keep their clone
                // keys: in 1, 0, 3 the last one stays at index 2.
                if (number == 0)
                    continue;
                int pageID = pair.PageDefID;
                if (k > 0) {
                    // The same clone for the same place on every update, so clones do
                    // not pile up in the design (which limits their number).
                    const QString key = ClonePageKey(entry.FormulDataID, pair.PageDefID, int(k));
                    const auto known = FClonePages.find(key);
                    // A remembered clone counts only while the definition still has it; otherwise
                    // a new one is made and replaces it under the same key.
                    if (known != FClonePages.end() && def->PageDefByID(known->second)) {
                        pageID = known->second;
                    } else {
                        pageID = def->ClonePageDefinition(pair.PageDefID, 0, true);
                        // 0 means that no clone was made; this place is left out and the rest goes
                        // on.
                        if (pageID == 0)
                            continue;
                        FClonePages[key] = pageID;
                    }
                }
                TVKD2VCLCustomPagePanel* panel = nullptr;
                for (auto it = spare.begin(); it != spare.end(); ++it)
                    if ((*it)->GetPageDefID() == pageID
                        && (*it)->FormulDataID().compare(doc->ID(), Qt::CaseInsensitive) == 0) {
                        panel = *it;
                        // Taken out of spare, so one panel serves one place. If the same page
                        // comes up again, it gets another panel.
                        spare.erase(it);
                        break;
                    }
                if (panel) {
                    // Only the angle and the page number are renewed on a reused panel; its scale,
                    // margins and layers stay as they are.
                    panel->SetRotateAngle(FAnglePage);
                    panel->SetPageNum(number);
                } else {
                    panel = new TVKD2VCLPagePanel(viewport());
                    // Entered before AttachPanel, which would otherwise record the new panel as a
                    // lent one.
                    FOwnedPanels.push_back(panel);
                    panel->hide();
                    // A negative FScale asks for fitting to the width; UpdatePanelsPosition
                    // replaces it with a real scale before the panel is shown.
                    panel->SetScaleX(FScale);
                    panel->SetScaleY(FScale);
                    panel->SetRotateAngle(FAnglePage);
                    panel->SetPageDefID(pageID);
                    panel->SetPageNum(number);
                    panel->SetFormulDefSymbol(doc->FormulDefSymbol());
                    panel->SetFormulDefVersion(doc->FormulDefVersion());
                    panel->SetVCLFormuls(FFormuls);
                    panel->SetMarginX(FPanelsMarginX);
                    panel->SetMarginY(FPanelsMarginY);
                    panel->SetFormulDataID(doc->ID());
                    panel->SetVisibleLayersSymbols(layers);
                }
                AttachPanel(panel, int(FPagePanels.size()));
            }
        }
    }
    // A panel listed twice, or under a page number 0, is not shown.
    for (TVKD2VCLCustomPagePanel* panel : spare)
        DetachPanel(panel);
}

namespace {

// A row's width split into a part that grows with the scale and parts that do not. W minus F is
// the sum of (page width + 1), the growing part; frames and margins in F and the gaps in G stay
// the same for FitScale.
struct DveRowMeasure
{
    int W = 0; // the widest row: sum of (window width + 1)
    int F = 0; // its fixed part: sum of (window width - page width)
    int G = 0; // its gaps
};

// Measures the rows at one scale and returns the widest. Of equal rows the first is kept, and
// without panels the measures stay 0.
DveRowMeasure DveMeasure(const std::vector<TVKD2VCLCustomPagePanel*>& panels, int columns, double scale)
{
    DveRowMeasure widest, row;
    int column = 0;
    for (size_t i = 0; i < panels.size(); ++i) {
        const TRect w = panels[i]->GetWindowRect({scale, scale});
        const TRect p = panels[i]->GetRect({scale, scale});
        row.W += w.Right - w.Left + 1;
        row.F += (w.Right - w.Left) - (p.Right - p.Left);
        // A row ends when its columns are full or at the last panel, so a short last row is
        // measured too. A row of three has two gaps.
        if (++column == columns || i + 1 == panels.size()) {
            row.G = TVKD2VCLCustomDocumentViewer::kGapX * (column - 1);
            if (row.W > widest.W)
                widest = row;
            row = {};
            column = 0;
        }
    }
    return widest;
}

} // namespace

// Finds the scale, in percent, at which the widest row fills the width. If c, the room left for
// the pages, is 800 and they take 400 at scale 100, the first guess is 200.
double TVKD2VCLCustomDocumentViewer::FitScale(int AvailableWidth) const
{
    DveRowMeasure m = DveMeasure(FPagePanels, FColumnPageCount, 100);
    const double c = AvailableWidth - m.F - m.G;
    // Nothing that grows with the scale, as with no panels, would mean a division by zero.
    if (m.W == m.F)
        return 100;
    double scale = c / (m.W - m.F) * 100;
    // Window sizes are whole pixels and do not grow quite evenly, so the guess is measured again
    // and corrected. A second correction is made only when the pages still come out too wide.
    m = DveMeasure(FPagePanels, FColumnPageCount, scale);
    if (m.W != m.F && c != m.W - m.F) {
        scale *= c / (m.W - m.F);
        m = DveMeasure(FPagePanels, FColumnPageCount, scale);
        if (m.W != m.F && c < m.W - m.F)
            scale *= c / (m.W - m.F);
    }
    // A width smaller than the fixed part makes the room negative; the scale must stay positive,
    // since a negative one has a meaning of its own in the viewer.
    return scale > 0 ? scale : 1;
}

// Height of the content at a scale, worked out without moving panels. It must add up as
// UpdatePanelsPosition does: rows of 300 and 200 give 301 + kGapY + 201 and the two margins.
int TVKD2VCLCustomDocumentViewer::TotalHeight(double scale) const
{
    int total = kMarginTop + kMarginBottom, rowHeight = 0, column = 0;
    for (size_t i = 0; i < FPagePanels.size(); ++i) {
        const TRect w = FPagePanels[i]->GetWindowRect({scale, scale});
        rowHeight = std::max(rowHeight, w.Bottom - w.Top);
        if (++column == FColumnPageCount || i + 1 == FPagePanels.size()) {
            total += rowHeight + 1 + (i + 1 < FPagePanels.size() ? kGapY : 0);
            rowHeight = 0;
            column = 0;
        }
    }
    return total;
}

// Lays the pages out in rows of FColumnPageCount: chooses the scale when fitting, computes the
// content rectangles, then sets the scroll ranges and places and shows the panels.
void TVKD2VCLCustomDocumentViewer::UpdatePanelsPosition()
{
    // This layout does the work a pending delayed one would do.
    FUpdateTimer->Stop();
    FContentRects.clear();
    const bool fit = FScale < 0;
    if (fit && !FPagePanels.empty()) {
        // First as if the vertical bar were hidden; again without its width when the
        // pages would not fit the height.
        const int barWidth = verticalScrollBar()->sizeHint().width();
        // The widths of bars now shown are added back, so the result does not depend on whether a
        // bar happens to be visible at the moment.
        const int clientWidth = viewport()->width() + (verticalScrollBar()->isVisible() ? barWidth : 0);
        const int clientHeight =
            viewport()->height() + (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
        double scale = FitScale(clientWidth - kMarginLeft - kMarginRight);
        FFitWidth = clientWidth;
        if (clientHeight < TotalHeight(scale)) {
            scale = FitScale(clientWidth - barWidth - kMarginLeft - kMarginRight);
            // Kept for the spreading of rows below, which must use the same width the scale was
            // computed for.
            FFitWidth = clientWidth - barWidth;
        }
        for (TVKD2VCLCustomPagePanel* panel : FPagePanels) {
            panel->SetScaleX(scale);
            panel->SetScaleY(scale);
        }
    }
    int x = kMarginLeft, y = kMarginTop, rowHeight = 0, column = 0, widest = 0;
    size_t rowStart = 0;
    for (size_t i = 0; i < FPagePanels.size(); ++i) {
        TVKD2VCLCustomPagePanel* panel = FPagePanels[i];
        const TRect r = panel->GetWindowRect({panel->ScaleX(), panel->ScaleY()});
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        FContentRects.emplace_back(x, y, w, h);
        // A window takes one pixel more than Right minus Left, the same extra pixel that
        // DveMeasure counts.
        x += w + 1 + kGapX;
        widest = std::max(widest, x - kGapX);
        rowHeight = std::max(rowHeight, h);
        if (++column == FColumnPageCount || i + 1 == FPagePanels.size()) {
            const size_t count = i + 1 - rowStart;
            // Only fitted rows of two or more pages are spread; a single page stays at the left
            // margin.
            if (fit && count > 1) {
                // Spread the row: its last page ends at the right margin.
                int m = FFitWidth - kMarginRight - (FContentRects[i].right() + 1);
                // Goes from the last page to the second, each moved by what is left of m. With
                // three pages and 20 pixels over, the last moves by 20, m falls by 20 / 2 to 10,
                // the middle one moves by 10 and the first stays.
                for (size_t k = i; k > rowStart && m > 0; --k) {
                    FContentRects[k].translate(m, 0);
                    m -= m / int(count - 1);
                }
            }
            y += rowHeight + 1 + kGapY;
            x = kMarginLeft;
            rowHeight = 0;
            column = 0;
            rowStart = i + 1;
        }
    }
    // y already stands one gap below the last row; that gap is taken off and the bottom margin
    // added. The result equals TotalHeight at the same scale.
    FContentHeight = FPagePanels.empty() ? 0 : y - kGapY + kMarginBottom;
    FContentWidth = widest + (fit ? kMarginRight : 0);
    // The ranges come first, since a smaller range can change the bars' values, from which
    // scrollContentsBy works out the positions.
    UpdateScrollRanges();
    // Called directly because the bars report only a changed value, while the rectangles are new
    // even when the offset stays the same.
    scrollContentsBy(0, 0);
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels)
        panel->show();
}

// The range is what does not fit: content of 1500 pixels in a viewport of 600 scrolls from 0 to
// 900. Content smaller than the viewport gives 0 and no scrolling.
void TVKD2VCLCustomDocumentViewer::UpdateScrollRanges()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, FContentHeight - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, FContentWidth - viewport()->width()));
}

// Places the panels from the bars' values and not from the given steps, so positions cannot drift
// however often it runs.
void TVKD2VCLCustomDocumentViewer::scrollContentsBy(int, int)
{
    // Panels relative to the viewport: the content offset subtracted.
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The rectangles are empty between a change of the panel list and the next layout; until then
    // the panels stay where they are.
    for (size_t i = 0; i < FPagePanels.size() && i < FContentRects.size(); ++i)
        FPagePanels[i]->setGeometry(FContentRects[i].translated(-offset));
}

void TVKD2VCLCustomDocumentViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Fitted at once to the old content size, so the bars stay usable until the delayed layout.
    UpdateScrollRanges();
    // A drag on the window's edge resizes many times: the pages are laid out once, after
    // the last size change.
    FUpdateTimer->Start();
}

void TVKD2VCLCustomDocumentViewer::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    switch (event->key()) {
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - page);
        break;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + page);
        break;
    case Qt::Key_Up:
        // The arrow keys move by a tenth of the visible height, 60 pixels in a viewport of 600.
        bar->setValue(bar->value() - page / 10);
        break;
    case Qt::Key_Down:
        bar->setValue(bar->value() + page / 10);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Each panel gets the whole list; nothing is sorted by page or document here.
void TVKD2VCLCustomDocumentViewer::RepaintElements(const std::vector<model::TVKD2BasicGraph*>& AElements)
{
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels)
        panel->RepaintElements(AElements, true);
}

// ---------------------------------------------------------------------------------

TVKD2VCLCustomDocumentsEditor::TVKD2VCLCustomDocumentsEditor(QWidget* AOwner)
    : TVKD2VCLCustomDocumentViewer(AOwner),
      FDateAnalyze(std::make_unique<core::TDateAnalyze>()),
      FFormula(std::make_unique<core::TFormula>())
{
    // A move without a button climbs from a panel only through widgets that track.
    viewport()->setMouseTracking(true);
}

// Drops an open edit without CloseEdit, so nothing is committed and no handler is called during
// destruction. It runs before the base destructor, which removes the panels.
TVKD2VCLCustomDocumentsEditor::~TVKD2VCLCustomDocumentsEditor()
{
    delete FEditor.data();
    FEditor = nullptr;
    // Gives back the reference taken when the edit was opened.
    model::BasicRelease(FEditFieldDef, true);
    FEditFieldDef = nullptr;
}

TVKD2VCLCustomEdit* TVKD2VCLCustomDocumentsEditor::Editor() const
{
    return FEditor.data();
}

// Switching editing off closes the open edit, which commits its text when field data is being
// edited. Switching it on opens nothing.
void TVKD2VCLCustomDocumentsEditor::SetEditorEnable(bool Value)
{
    FEditorEnable = Value;
    if (!Value)
        CloseEdit();
}

// The document of the panel being edited, looked up anew at each call; null without an edit panel
// or a document set.
model::TVKD2FormulData* TVKD2VCLCustomDocumentsEditor::EditDocument() const
{
    if (!FEditPagePanel || !FFormuls || !FFormuls->Formuls())
        return nullptr;
    return FFormuls->Formuls()->FormulDataByID(FEditPagePanel->FormulDataID());
}

// Finds where a field's value is stored in the panel's document; null when the panel, the field or
// the document is missing.
model::TVKD2CustomFieldData* TVKD2VCLCustomDocumentsEditor::FieldDataFor(TVKD2VCLCustomPagePanel* APanel,
                                                                         model::TVKD2FieldDefinition* FieldDef) const
{
    if (!APanel || !FieldDef || !FFormuls || !FFormuls->Formuls())
        return nullptr;
    model::TVKD2FormulData* doc = FFormuls->Formuls()->FormulDataByID(APanel->FormulDataID());
    if (!doc)
        return nullptr;
    model::TVKD2FieldDefinition* field = FieldDef;
    // A check box belonging to a main field has no data of its own here: its state is a part of
    // the main field's value, and DveSwitchPosition tells which.
    if (dynamic_cast<model::TVKD2BooleanFieldDefinition*>(FieldDef) && FieldDef->MainField())
        field = FieldDef->MainField();
    return doc->FieldDataList().ItemBySymbol(field->Symbol());
}

// Answers whether an edit may open. Missing field data refuses before the handler is asked, and
// without a handler the answer is yes.
bool TVKD2VCLCustomDocumentsEditor::OpenEditQuery(TVKD2VCLCustomPagePanel* APanel,
                                                  model::TVKD2CustomFieldData* FieldData, bool)
{
    if (!FEditorEnable || !APanel || !FieldData)
        return false;
    bool canOpen = true;
    if (OnEditOpenQuery)
        OnEditOpenQuery(this, APanel, FieldData, canOpen);
    return canOpen;
}

// Opens the first field under the point that accepts an edit, trying them in the order the panel
// gives.
void TVKD2VCLCustomDocumentsEditor::MouseClick(QPoint AViewportPoint)
{
    TVKD2VCLCustomPagePanel* panel = PanelAt(AViewportPoint);
    if (panel && FEditorEnable) {
        const QPoint onPanel = AViewportPoint - panel->pos();
        std::vector<model::TVKD2FieldDefinition*> fields;
        panel->GetFieldsByPoint(render::TPoint{onPanel.x(), onPanel.y()}, fields);
        for (model::TVKD2FieldDefinition* field : fields) {
            // The open edit refuses to close, so no other field may be tried.
            if (!CloseQueryEdit())
                break;
            if (OpenEdit(panel, field, true)) {
                // The caret goes to the text position under the mouse.
                if (auto* edit = dynamic_cast<TVKD2VCLPrecisionEdit*>(FEditor.data())) {
                    // The point goes from the panel's pixels to the editor's and then to its
                    // logical units, in which text positions are measured.
                    const QPoint onEdit = onPanel - edit->pos();
                    edit->SetSelStart(
                        edit->CalcTextPositionFromPoint(edit->DPToLP(render::TPoint{onEdit.x(), onEdit.y()})));
                }
                return;
            }
        }
    }
    // No field was opened: an edit still open gets the focus back.
    if (FEditor)
        FEditor->setFocus();
}

namespace {

// The frame is kept as the temporary text "mf" of an element, separately for each document and
// painter.
bool DveShowsMouseFrame(model::TVKD2FormulDesign& design, model::TVKD2BasicGraph* element, const QString& doc,
                        int painter)
{
    QString text;
    return design.GetTempTextForElement(element, doc, painter, text) && text == QLatin1String("mf");
}

} // namespace

// Marks the field rectangles under the pointer and unmarks the others on that page, then repaints
// only those whose mark changed.
void TVKD2VCLCustomDocumentsEditor::UpdateMouseFrames(QPoint AViewportPoint)
{
    TVKD2VCLCustomPagePanel* panel = PanelAt(AViewportPoint);
    model::TVKD2FormulDesign* design = panel ? panel->GetGraphicsDefs() : nullptr;
    model::TVKD2PageDefinition* page = panel ? panel->GetPageDefinition() : nullptr;
    if (!design || !page || !panel->PagePainter())
        return;
    const QString doc = panel->FormulDataID();
    const int painter = panel->PagePainter()->ID();
    const QPoint onPanel = AViewportPoint - panel->pos();
    std::vector<model::TVKD2BasicGraph*> under;
    panel->GetElementsByPoint(render::TPoint{onPanel.x(), onPanel.y()}, under, true);
    std::vector<model::TVKD2BasicGraph*> changed;
    // A rectangle already marked is passed over, so moving within one field repaints nothing.
    for (model::TVKD2BasicGraph* element : under)
        if (dynamic_cast<model::TVKD2FieldRectangle*>(element) && !DveShowsMouseFrame(*design, element, doc, painter)) {
            design->SetTempTextForElement(element, doc, painter, QStringLiteral("mf"));
            changed.push_back(element);
        }
    for (int i = 0; i < page->ElementCount(); ++i) {
        model::TVKD2BasicGraph* element = page->GetElements(i);
        if (dynamic_cast<model::TVKD2FieldRectangle*>(element)
            && std::find(under.begin(), under.end(), element) == under.end()
            && DveShowsMouseFrame(*design, element, doc, painter)) {
            design->SetTempTextForElement(element, doc, painter, QString());
            changed.push_back(element);
        }
    }
    if (!changed.empty())
        panel->RepaintElements(changed, true);
}

// Takes the frames off on each panel in the list, as there is no pointer position to go by once
// the mouse has left.
void TVKD2VCLCustomDocumentsEditor::ClearMouseFrames()
{
    for (TVKD2VCLCustomPagePanel* panel : FPagePanels) {
        model::TVKD2FormulDesign* design = panel->GetGraphicsDefs();
        model::TVKD2PageDefinition* page = panel->GetPageDefinition();
        if (!design || !page || !panel->PagePainter())
            continue;
        std::vector<model::TVKD2BasicGraph*> changed;
        for (int i = 0; i < page->ElementCount(); ++i) {
            model::TVKD2BasicGraph* element = page->GetElements(i);
            if (dynamic_cast<model::TVKD2FieldRectangle*>(element)
                && DveShowsMouseFrame(*design, element, panel->FormulDataID(), panel->PagePainter()->ID())) {
                design->SetTempTextForElement(element, panel->FormulDataID(), panel->PagePainter()->ID(), QString());
                changed.push_back(element);
            }
        }
        if (!changed.empty())
            panel->RepaintElements(changed, true);
    }
}

void TVKD2VCLCustomDocumentsEditor::mouseMoveEvent(QMouseEvent* event)
{
    // Frames stay as they are during a drag, when the pages move along with the pointer.
    if (!Dragging() && FEditorEnable)
        UpdateMouseFrames(event->position().toPoint());
    TVKD2VCLCustomDocumentViewer::mouseMoveEvent(event);
}

// The viewport's events pass through here; a leaving pointer sends no further move that would take
// the frames off.
bool TVKD2VCLCustomDocumentsEditor::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        ClearMouseFrames();
    return TVKD2VCLCustomDocumentViewer::viewportEvent(event);
}

// Lets the handler choose the next field, starting from the current one. A null or unchanged field
// means staying, and the open edit is asked to close only when there is somewhere to go.
void TVKD2VCLCustomDocumentsEditor::MoveToNextEdit(bool Backwards)
{
    if (!FEditor || !OnGetNextEdit)
        return;
    model::TVKD2FieldDefinition* next = FEditFieldDef;
    OnGetNextEdit(this, next, Backwards);
    if (next && next != FEditFieldDef && CloseQueryEdit())
        OpenEdit(nullptr, next, false);
}

// Only asks and closes nothing. CloseEdit does not ask, so callers that must respect a refusal
// call this first.
bool TVKD2VCLCustomDocumentsEditor::CloseQueryEdit()
{
    bool canClose = true;
    if (FEditor && OnEditCloseQuery)
        OnEditCloseQuery(this, canClose);
    return canClose;
}

namespace {

// The field's first text element on the panel's page; nil when it has none there.
model::TVKD2TextElement* DveFirstTextElement(TVKD2VCLCustomPagePanel& panel, model::TVKD2FieldDefinition& field)
{
    model::TVKD2PageDefinition* page = panel.GetPageDefinition();
    if (!page)
        return nullptr;
    // Goes by the field's own order of elements, not the page's.
    for (int i = 0; i < field.GraphicElementCount(); ++i)
        if (auto* text = dynamic_cast<model::TVKD2TextElement*>(page->ElementByID(field.GraphicElementID(i))))
            return text;
    return nullptr;
}

} // namespace

// Opens an in-place editor on a field: finds its panel, closes the former edit, asks for
// permission, makes the editor fitting the field's type and places it. False means that nothing
// was opened.
bool TVKD2VCLCustomDocumentsEditor::OpenEdit(TVKD2VCLCustomPagePanel* APanel, model::TVKD2FieldDefinition* FieldDef,
                                             bool ByMouse)
{
    if (!FEditorEnable || !FieldDef)
        return false;
    if (!APanel)
        for (TVKD2VCLCustomPagePanel* panel : FPagePanels)
            if (model::TVKD2PageDefinition* page = panel->GetPageDefinition()) {
                // Without a given panel the first one whose page holds an element of the field is
                // taken.
                bool holds = false;
                for (int i = 0; i < FieldDef->GraphicElementCount() && !holds; ++i)
                    holds = page->ElementByID(FieldDef->GraphicElementID(i)) != nullptr;
                if (holds) {
                    APanel = panel;
                    break;
                }
            }
    if (!APanel)
        return false;
    // The former edit commits and closes before the new one is made; a failure from here on leaves
    // no edit open.
    CloseEdit();
    TRect rect;
    bool fieldRectangle = false;
    if (!APanel->FindEditorRect(FieldDef, rect, fieldRectangle))
        return false;
    model::TVKD2CustomFieldData* fieldData = FieldDataFor(APanel, FieldDef);
    // A refused query (no panel or no field data among the reasons) opens nothing: the
    // steps below read the field data.
    if (!OpenEditQuery(APanel, fieldData, ByMouse))
        return false;
    // Check boxes have drawings where other fields have text, so they branch off before a text
    // element is required.
    if (dynamic_cast<model::TVKD2BooleanFieldDefinition*>(FieldDef))
        return OpenSwitchEdit(APanel, FieldDef, fieldData, ByMouse);
    model::TVKD2TextElement* text = DveFirstTextElement(*APanel, *FieldDef);
    if (!text)
        return false;
    // Real and ordinal fields get the number editor, strings and dates the plain one; any other
    // kind cannot be edited.
    TVKD2VCLPrecisionEdit* edit = nullptr;
    if (dynamic_cast<model::TVKD2RealFieldDefinition*>(FieldDef)
        || dynamic_cast<model::TVKD2OrdinalFieldDefinition*>(FieldDef))
        edit = new TVKD2VCLFloatEdit(APanel);
    else if (dynamic_cast<model::TVKD2StringFieldDefinition*>(FieldDef)
             || dynamic_cast<model::TVKD2DateFieldDefinition*>(FieldDef))
        edit = new TVKD2VCLPrecisionEdit(APanel);
    else
        return false;
    FEditFieldDef = FieldDef;
    // Keeps the definition alive while the edit is open; CloseEdit or the destructor releases it.
    model::BasicAddRef(FEditFieldDef);
    FEditPagePanel = APanel;
    // A bare address, only for comparing in PanelDetaching, which may run when the panel is
    // already being destroyed.
    FEditPanelAddress = APanel;
    FEditor = edit;
    // Stays hidden until UpdateEditorPosition finds the field's outline; without one it is never
    // shown and takes no focus.
    edit->hide();
    edit->SetVisibleLayersSymbols(VisibleLayersSymbols());
    edit->SetTextElement(text);
    UpdateEditorPosition(APanel);
    // Loads the stored formula text and not the formatted value, so an expression can be edited as
    // it was typed.
    edit->SetText(fieldData->Formula(0));
    edit->SetSelStart(0);
    // The viewer's keys reach the viewer itself: the panel between them would take Tab
    // for Qt's focus chain.
    edit->OnSpecialKeyDown = [this](QObject*, int Key, bool& Used) {
        Used = true;
        if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
            // Queued: moving frees the editor whose key handler is running.
            QMetaObject::invokeMethod(
                this, [this, Key] { MoveToNextEdit(Key == Qt::Key_Backtab); }, Qt::QueuedConnection);
            return;
        }
        // Other keys the editor reports go to the viewer's own handler, so Page Down scrolls while
        // a field is being edited.
        QKeyEvent key(QEvent::KeyPress, Key, Qt::NoModifier);
        keyPressEvent(&key);
    };
    if (edit->isVisible())
        edit->setFocus();
    FinishOpen(APanel, FieldDef, fieldData);
    return true;
}

// Last step of opening, shared by text fields and check boxes: tells the handlers and takes a
// helper control for the field if one is offered.
void TVKD2VCLCustomDocumentsEditor::FinishOpen(TVKD2VCLCustomPagePanel* APanel, model::TVKD2FieldDefinition* FieldDef,
                                               model::TVKD2CustomFieldData* FieldData)
{
    if (OnGetSubfieldFormul) {
        QString formul;
        int pageID = 0;
        OnGetSubfieldFormul(this, FieldData, formul, pageID);
    }
    if (OnEditOpen)
        OnEditOpen(this, APanel, FieldDef);
    // Looked at again, since the handler just called may have closed the edit.
    if (!FEditor || !OnGetControl)
        return;
    QWidget* control = nullptr;
    OnGetControl(this, FieldData, control);
    if (!control)
        return;
    FControlForEditor = control;
    // The control is only borrowed; its parent is kept so that CloseEdit can put it back.
    FControlParent = control->parentWidget();
    UpdateControlForEdit();
}

// Keeps the borrowed control right under the editor: an editor 24 pixels high at (50, 100) in the
// viewport puts it at (50, 124). While the editor is not visible the control is hidden.
void TVKD2VCLCustomDocumentsEditor::UpdateControlForEdit()
{
    QWidget* control = FControlForEditor;
    if (!control)
        return;
    if (!FEditor || !FEditor->isVisible() || !viewport()->isAncestorOf(FEditor)) {
        control->hide();
        return;
    }
    if (control->parentWidget() != viewport())
        control->setParent(viewport());
    control->move(FEditor->mapTo(viewport(), QPoint(0, FEditor->height())));
    // Needed after a change of parent, which hides the widget; raising puts it above the page
    // panels.
    control->show();
    control->raise();
}

void TVKD2VCLCustomDocumentsEditor::scrollContentsBy(int dx, int dy)
{
    TVKD2VCLCustomDocumentViewer::scrollContentsBy(dx, dy);
    // The editor moves along as a child of its panel, but the control belongs to the viewport and
    // must follow after the panels have moved.
    UpdateControlForEdit();
}

namespace {

// The check box's position in its main field's value (1 is the first character); 0,
// the whole value, without a main field.
int DveSwitchPosition(model::TVKD2FieldDefinition& field)
{
    // IndexOfSubField counts from 0 and value positions from 1, so index 2 gives the third
    // character.
    model::TVKD2FieldDefinition* main = field.MainField();
    return main ? main->IndexOfSubField(field.ID()) + 1 : 0;
}

} // namespace

// The check box counterpart of OpenEdit's last steps. The box is built from the field's drawings
// and shows its part of the stored value.
bool TVKD2VCLCustomDocumentsEditor::OpenSwitchEdit(TVKD2VCLCustomPagePanel* APanel,
                                                   model::TVKD2FieldDefinition* FieldDef,
                                                   model::TVKD2CustomFieldData* FieldData, bool ByMouse)
{
    auto* box = new TVKD2VCLCheckBoxEdit(APanel);
    box->hide();
    box->SetVisibleLayersSymbols(VisibleLayersSymbols());
    // Filled before OnChange is set, so the starting text is not taken for a change by the user.
    box->SetText(platform::VarToStr(FieldData->GetValue(DveSwitchPosition(*FieldDef))));
    if (model::TVKD2PageDefinition* page = APanel->GetPageDefinition())
        for (int i = 0; i < FieldDef->GraphicElementCount(); ++i)
            if (auto* draw = dynamic_cast<model::TVKD2Draw*>(page->ElementByID(FieldDef->GraphicElementID(i))))
                box->AddDrawElement(draw);
    box->Update();
    FEditFieldDef = FieldDef;
    model::BasicAddRef(FEditFieldDef);
    FEditPagePanel = APanel;
    FEditPanelAddress = APanel;
    FEditor = box;
    UpdateEditorPosition(APanel);
    // A click commits at once.
    if (FEditsFieldData)
        box->OnChange = [this](QObject*) { CommitEditor(); };
    box->OnSpecialKeyDown = [this](QObject*, int Key, bool& Used) {
        Used = true;
        if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
            // Queued as in OpenEdit, because moving on frees the box whose handler is running.
            QMetaObject::invokeMethod(
                this, [this, Key] { MoveToNextEdit(Key == Qt::Key_Backtab); }, Qt::QueuedConnection);
            return;
        }
        QKeyEvent key(QEvent::KeyPress, Key, Qt::NoModifier);
        keyPressEvent(&key);
    };
    if (box->isVisible())
        box->setFocus();
    // The click that opens the box also switches it, after OnChange is in place so that the change
    // can be committed. Arriving by Tab leaves the value alone.
    if (ByMouse && FEditsFieldData)
        box->ClickState();
    FinishOpen(APanel, FieldDef, FieldData);
    return true;
}

// Reads the field's value from the document back into the open editor; text typed but not yet
// committed is replaced.
void TVKD2VCLCustomDocumentsEditor::UpdateEditorValue()
{
    model::TVKD2FormulData* doc = EditDocument();
    if (!FEditor || !FEditFieldDef || !doc)
        return;
    model::TVKD2CustomFieldData* fieldData = FieldDataFor(FEditPagePanel, FEditFieldDef);
    if (!fieldData)
        return;
    if (auto* box = dynamic_cast<TVKD2VCLCheckBoxEdit*>(FEditor.data())) {
        // Shown, not changed by the user: no commit.
        const auto onChange = std::move(box->OnChange);
        // A moved-from function has no defined content, so it is emptied explicitly before SetText
        // and put back afterwards.
        box->OnChange = nullptr;
        box->SetText(platform::VarToStr(fieldData->GetValue(DveSwitchPosition(*FEditFieldDef))));
        box->OnChange = onChange;
    } else if (auto* edit = dynamic_cast<TVKD2VCLPrecisionEdit*>(FEditor.data())) {
        edit->SetText(fieldData->Formula(0));
    }
}

// Places the editor over the field at the panel's scale and angle. If the field has no outline
// there, the editor stays as it was, which for a new one means hidden.
void TVKD2VCLCustomDocumentsEditor::UpdateEditorPosition(TVKD2VCLCustomPagePanel* APanel)
{
    if (!FEditor || !APanel || !FEditFieldDef)
        return;
    TPoints points;
    bool fieldRectangle = false;
    if (!APanel->FindPointsForDataField(FEditFieldDef, points, fieldRectangle, false) || points.empty())
        return;
    // A turned page turns the field's outline with it (about the page's origin, as the
    // painter turns the page).
    if (APanel->RotateAngle() % 3600 != 0)
        render::RotatePoints(points, {0, 0}, APanel->RotateAngle());
    // The box around the turned outline starts at its first point, which is why empty outlines
    // were turned away above.
    TRect area{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const render::TPoint& p : points) {
        area.Left = std::min(area.Left, p.X);
        area.Top = std::min(area.Top, p.Y);
        area.Right = std::max(area.Right, p.X);
        area.Bottom = std::max(area.Bottom, p.Y);
    }
    FEditor->SetBevelWidth(kEditorBevelWidth);
    FEditor->SetScaleX(APanel->ScaleX());
    FEditor->SetScaleY(APanel->ScaleY());
    FEditor->SetRotateAngle(APanel->RotateAngle());
    // The bevel lies around the field: the editor's page starts inside it, on the field.
    TRect px = APanel->LPToDP(area);
    // The conversion to pixels may swap sides, so they are put in order before the sizes are
    // taken.
    px = {std::min(px.Left, px.Right), std::min(px.Top, px.Bottom), std::max(px.Left, px.Right),
          std::max(px.Top, px.Bottom)};
    const int bevel = FEditor->BevelWidth();
    // Right and bottom are pixels of the field itself, hence the + 1: a field from 100 to 199 with
    // a bevel of 2 gives a left edge of 98 and a width of 99 + 4 + 1 = 104.
    FEditor->setGeometry(px.Left - bevel, px.Top - bevel, px.Right - px.Left + 2 * bevel + 1,
                         px.Bottom - px.Top + 2 * bevel + 1);
    FEditor->show();
    UpdateControlForEdit();
}

// The edit is closed first, while its panel exists: the update may delete that panel, and the
// typed text must be committed before.
void TVKD2VCLCustomDocumentsEditor::UpdatePanels()
{
    CloseEdit();
    TVKD2VCLCustomDocumentViewer::UpdatePanels();
}

// A layout can change the panel's scale, on which the editor's size and position depend, so the
// editor is fitted afterwards.
void TVKD2VCLCustomDocumentsEditor::UpdatePanelsPosition()
{
    TVKD2VCLCustomDocumentViewer::UpdatePanelsPosition();
    if (FEditor && FEditPagePanel)
        UpdateEditorPosition(FEditPagePanel);
}

// Ends an edit whose panel is leaving the viewer; edits on other panels are not touched.
void TVKD2VCLCustomDocumentsEditor::PanelDetaching(TVKD2VCLCustomPagePanel* APanel, bool Destroyed)
{
    // Addresses only: a panel being destroyed is no panel any more.
    if (!APanel || !FEditFieldDef || APanel != FEditPanelAddress)
        return;
    // The panel is still whole, so this is an ordinary close, with its commit.
    if (!Destroyed) {
        CloseEdit();
        return;
    }
    // The panel is half destroyed: its document cannot be read, so nothing is committed
    // and no handler gets the panel; the editor, its child, goes now.
    FEditPagePanel = nullptr;
    const bool edits = FEditsFieldData;
    // Switched off just for this CloseEdit, so that it skips CommitEditor, and restored right
    // after.
    FEditsFieldData = false;
    CloseEdit();
    FEditsFieldData = edits;
}

// Commits, tells the handler and clears the edit state, in that order. It asks no permission and
// returns true, also when nothing is open.
bool TVKD2VCLCustomDocumentsEditor::CloseEdit()
{
    if (!FEditor && !FEditFieldDef)
        return true;
    // Only text editors commit on closing; a check box has already committed each change.
    if (FEditor && FEditsFieldData && dynamic_cast<TVKD2VCLPrecisionEdit*>(FEditor.data()))
        CommitEditor();
    // Called before the release, so the handler still gets a valid field definition.
    if (OnEditClose)
        OnEditClose(this, FEditPagePanel, FEditFieldDef);
    model::BasicRelease(FEditFieldDef, true);
    FEditFieldDef = nullptr;
    TVKD2VCLCustomEdit* editor = FEditor;
    // Cleared before the deletion, so code that runs while the editor is being destroyed finds no
    // open edit.
    FEditor = nullptr;
    delete editor;
    // The borrowed control is hidden and goes back to the parent it came with; it is not deleted.
    if (QWidget* control = FControlForEditor) {
        control->hide();
        if (control->parentWidget() != FControlParent)
            control->setParent(FControlParent);
    }
    FControlForEditor = nullptr;
    FControlParent = nullptr;
    return true;
}

namespace {

// Blanks and the thousand separator out, the decimal separator turned into ".".
QString DveNumberText(QString text, const QString& thousand, QChar decimal, bool withDecimals)
{
    // With a decimal comma "1 234,50" becomes "1234.50". With a decimal point "1,234.5" becomes
    // "1234.5".
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    if (!thousand.isEmpty() && thousand != QStringLiteral(" "))
        text.remove(thousand);
    // Whole numbers need no decimal separator, so other points and commas stay in the text.
    if (!withDecimals)
        return text;
    if (decimal == u',') {
        // Points go before commas turn into points; the other way round the new decimal point
        // would be removed too.
        text.remove(u'.');
        text.replace(u',', u'.');
    } else if (decimal == u'.') {
        text.remove(u',');
    }
    return text;
}

// No-break spaces become plain ones, so that text typed with plain spaces compares equal to the
// shown value.
QString DveVisible(model::TVKD2CustomFieldData& fieldData)
{
    QString visible = fieldData.ValueVisible(0);
    visible.replace(QChar(0x00A0), u' ');
    return visible;
}

void DveClearFormulaMark(model::TVKD2CustomFieldData& fieldData)
{
    // Clears this one flag and leaves the other states as they are.
    fieldData.SetState(model::TDataStates(fieldData.State() & ~model::ds_SetFormula));
}

// An empty value shows as an empty field: the model keeps showing the former visible
// text of a cleared number or date otherwise.
void DveClearValue(model::TVKD2CustomFieldData& fieldData)
{
    fieldData.SetValue(0, QString());
    fieldData.SetValueVisible(0, QString());
    DveClearFormulaMark(fieldData);
}

} // namespace

// Writes the open editor's content into the document, lets the handler recalculate and repaints
// what changed. A check box stores its text at its position in the value; a text editor is read
// according to the kind of field data.
void TVKD2VCLCustomDocumentsEditor::CommitEditor()
{
    if (auto* box = dynamic_cast<TVKD2VCLCheckBoxEdit*>(FEditor.data())) {
        model::TVKD2FormulData* doc = EditDocument();
        model::TVKD2CustomFieldData* switchData = doc ? FieldDataFor(FEditPagePanel, FEditFieldDef) : nullptr;
        if (!switchData)
            return;
        // The modified marks start clean, so the repaint at the end covers only what this commit
        // and the calculation changed in the document.
        doc->ClearModified();
        if (model::TVKD2FormulDesign* design = doc->FormulDesign())
            if (model::TVKD2DataFieldsDefinitions* fields = design->DataFieldsDefinitions())
                for (int i = 0; i < fields->Count(); ++i)
                    if (model::TVKD2FieldDefinition* field = fields->FieldDefinition(i))
                        field->UpdateDefaultParams(doc->ID());
        switchData->SetValue(DveSwitchPosition(*FEditFieldDef), platform::Variant(box->Text()));
        if (OnCalculate)
            OnCalculate(this, switchData, FFormuls);
        // After the calculation, so that fields it changed are repainted as well.
        RepaintModifiedElements();
        return;
    }
    auto* edit = dynamic_cast<TVKD2VCLPrecisionEdit*>(FEditor.data());
    model::TVKD2FormulData* doc = EditDocument();
    if (!edit || !doc || !FEditFieldDef)
        return;
    model::TVKD2CustomFieldData* fieldData = doc->FieldDataList().ItemBySymbol(FEditFieldDef->Symbol());
    if (!fieldData)
        return;
    doc->ClearModified();
    if (model::TVKD2FormulDesign* design = doc->FormulDesign())
        if (model::TVKD2DataFieldsDefinitions* fields = design->DataFieldsDefinitions())
            for (int i = 0; i < fields->Count(); ++i)
                if (model::TVKD2FieldDefinition* field = fields->FieldDefinition(i))
                    field->UpdateDefaultParams(doc->ID());
    const QString typed = edit->Text();
    auto* floatEdit = dynamic_cast<TVKD2VCLFloatEdit*>(edit);
    // Runs after the value is set, because it compares with the newly shown text. If "2+3" shows
    // as "5", the typed text differs and is kept as a formula; typing "5" itself only clears the
    // mark.
    auto storeFormula = [&](bool alwaysStore) {
        const QString trimmed = typed.trimmed();
        if (alwaysStore || trimmed != DveVisible(*fieldData))
            fieldData->SetFormula(0, trimmed);
        else
            DveClearFormulaMark(*fieldData);
    };
    auto* numeric = dynamic_cast<model::TVKD2NumericData*>(fieldData);
    auto* real = dynamic_cast<model::TVKD2FloatData*>(fieldData);
    if (numeric && (real || dynamic_cast<model::TVKD2OrdinalData*>(fieldData))) {
        if (typed.trimmed().isEmpty()) {
            DveClearValue(*fieldData);
        } else {
            // The system's separator wins when system settings are in use, then the field's own.
            // It stays unset for ordinals otherwise, where it is not used.
            QChar decimal;
            if (FEditingSystemSettings)
                decimal = platform::SystemFormatSettings().DecimalSeparator;
            else if (real && !real->DecimalChar().isEmpty())
                decimal = real->DecimalChar().at(0);
            const QString number = DveNumberText(typed, numeric->ThousandChar(), decimal, real != nullptr);
            // The text is worked out as an expression, so a sum can be typed in place of a number.
            FFormula->SetFormula(number.trimmed());
            const platform::Extended value = FFormula->ResultValue();
            // A failed reading adds a message and leaves the former value. The typed text still
            // goes through storeFormula below.
            if (FFormula->Err() != 0)
                fieldData->AddErr(QStringLiteral("Nieprawidłowy tekst: ") + typed + QStringLiteral("."));
            else if (real)
                fieldData->SetValue(0, double(value));
            else
                fieldData->SetValue(0, static_cast<long long>(platform::Round(value)));
            // A number editor in its StdEdit mode stores the text even when it equals the shown
            // value.
            storeFormula(floatEdit && floatEdit->StdEdit());
        }
    } else if (auto* date = dynamic_cast<model::TVKD2DateTimeData*>(fieldData)) {
        if (typed.trimmed().isEmpty()) {
            DveClearValue(*fieldData);
        } else {
            // The format and separator are set before the text, and the error is read only after
            // the result has been asked for.
            FDateAnalyze->SetDateFormat(date->DateFormat());
            FDateAnalyze->SetDateSeparator(date->DateChar());
            FDateAnalyze->SetDateText(typed);
            const platform::TDateTime value = FDateAnalyze->ResultValue();
            if (FDateAnalyze->Err() != 0)
                fieldData->AddErr(QStringLiteral("Program nie potrafi rozpoznać wprowadzonej daty. Datę należy "
                                                 "wprowadzić jako: ")
                                  +
                                  // The form's format writes the month as "MM"; the words know "mm".
                                  core::DateFormatToWords(date->DateFormat().toLower(), date->DateChar())
                                  + QStringLiteral("."));
            else
                fieldData->SetValue(0, platform::VarFromDateTime(value));
            storeFormula(false);
        }
    } else {
        // Other data takes the text just as typed, outer blanks included, and stores no separate
        // formula.
        fieldData->SetValue(0, typed);
    }
    if (OnCalculate)
        OnCalculate(this, fieldData, FFormuls);
    RepaintModifiedElements();
}

// Gathers the elements of modified fields over the whole set, since a calculation may change other
// documents than the edited one.
void TVKD2VCLCustomDocumentsEditor::RepaintModifiedElements()
{
    model::TVKD2Formuls* set = FFormuls ? FFormuls->Formuls() : nullptr;
    if (!set)
        return;
    std::vector<model::TVKD2BasicGraph*> elements;
    for (int d = 0; d < set->FormulDataCount(); ++d) {
        model::TVKD2FormulData* doc = set->GetFormulData(d);
        model::TVKD2FormulDesign* design = doc ? doc->FormulDesign() : nullptr;
        if (!design)
            continue;
        for (int i = 0; i < doc->FieldDataList().Count(); ++i) {
            model::TVKD2CustomFieldData* fieldData = doc->FieldDataList().Items(i);
            auto* field = fieldData ? fieldData->FieldDef() : nullptr;
            if (!field || !fieldData->Modified())
                continue;
            std::vector<model::TVKD2FieldDefinition*> fields{field};
            // The list grows while it is walked, so subfields of subfields are reached too. An
            // index is used because push_back can move the vector's content.
            for (size_t k = 0; k < fields.size(); ++k) {
                for (int s = 0; s < fields[k]->SubFieldCount(); ++s)
                    if (model::TVKD2FieldDefinition* sub = fields[k]->SubField(s))
                        fields.push_back(sub);
                for (int g = 0; g < fields[k]->GraphicElementCount(); ++g)
                    if (model::TVKD2BasicGraph* element = design->GetElementByID(fields[k]->GraphicElementID(g)))
                        elements.push_back(element);
            }
        }
    }
    // A handler takes over the repainting completely; only without one does this viewer repaint
    // its own panels.
    if (OnElementsUpdate)
        OnElementsUpdate(this, elements);
    else
        RepaintElements(elements);
}

} // namespace print
