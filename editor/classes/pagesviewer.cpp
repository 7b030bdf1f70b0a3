/*
 * Shows the pages of several documents in one scrolling scene and passes mouse, wheel and key
 * input to their fields and to the open editor. Pages are addressed by one running index over all
 * documents; Realign collects them, lets LayoutPages compute the places and applies the result
 * with a caption above each page. Paint times choose between precise and fast text fitting, and a
 * timer brings the pages back to precise fitting one visible page at a time. Keys that reach the
 * viewer go to the editor's widget, and those it leaves come back up through the editor host to be
 * handled here.
 */
#include "editor/classes/pagesviewer.h"

#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/ramkapodpol.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "model/newer/documentdata.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>

namespace editor {

// The events of the keyboard: the shortcut check that comes before a key press (the
// memo claims its editing keys there), the press and the release.
bool IsKeyEvent(const QEvent* Event)
{
    return Event->type() == QEvent::ShortcutOverride || Event->type() == QEvent::KeyPress
        || Event->type() == QEvent::KeyRelease;
}

// The open editors' widgets: shown with the viewer and zero in size, so the memo can
// hold the real focus while the pages draw what it holds. Tab and Shift+Tab stay with
// the field navigation instead of moving Qt's focus, and a key an editor leaves is
// marked on its way up, so that the viewer handles it and does not hand it back.
class TEditorHost final : public QWidget
{
public:
    explicit TEditorHost(QWidget* Parent) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("FieldEditorHost"));
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
    // The key event that last came up through the host. It is only compared by address with the
    // event the viewer receives, and the viewer clears it on a match.
    const QEvent* Passed = nullptr;

protected:
    bool focusNextPrevChild(bool) override { return false; }
    bool event(QEvent* Event) override
    {
        if (IsKeyEvent(Event))
            Passed = Event;
        return QWidget::event(Event);
    }
};

namespace {

// A page's caption: bold text on light yellow, a caption row's 0.7 high.
class TPageCaptionItem final : public QGraphicsItem
{
public:
    static constexpr double Height = TFMPagesViewer::CaptionHeight * 0.7;
    QString Text;
    QFont Font;
    double Width = 0;

    void SetText(const QString& Value)
    {
        // Has to precede the change of Width, because the scene indexes the item by boundingRect,
        // which is computed from it.
        prepareGeometryChange();
        Text = Value;
        Font.setBold(true);
        Font.setPixelSize(std::max(1, int(Height * 0.75)));
        const QFontMetricsF m(Font);
        // The two per cent and the width of a "W" leave room for the left inset of 2 that paint
        // applies.
        Width = m.horizontalAdvance(Text) * 1.02 + m.horizontalAdvance(QStringLiteral("W"));
    }
    QRectF boundingRect() const override { return {0, 0, Width, Height}; }
    void paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        Painter->fillRect(boundingRect(), QColor(0xFF, 0xFF, 0xE0));
        Painter->setFont(Font);
        Painter->setPen(Qt::black);
        Painter->drawText(boundingRect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Text);
    }
};

// Places the pages in rows; Width and Height give each page's size. Returns the right
// edge of each row's last page (less the gap) by row-start index.
struct TViewerRow
{
    // Page indices, both inclusive: a row with a single page has First equal to Last.
    size_t First = 0, Last = 0;
    double Right = 0;
};

// Reads the Width and Height already in Places and writes X and Y, so Places must be as long as
// Pages. A positive ColumnsSetting starts a row every that many pages: five pages in 2 columns
// give rows 0-1, 2-3 and 4. Otherwise a row starts where the document changes.
std::vector<TViewerRow> ViewerPlaceRows(std::vector<TPagePlace>& Places, const std::vector<TPageToLayout>& Pages,
                                        int ColumnsSetting, double& TotalHeight)
{
    std::vector<TViewerRow> rows;
    const double g = TFMPagesViewer::PageGap, c = TFMPagesViewer::CaptionHeight;
    double x = 0, y = 0, rowHeight = 0;
    for (size_t i = 0; i < Pages.size(); ++i) {
        const bool start = i == 0
            || (ColumnsSetting > 0 ? i % size_t(ColumnsSetting) == 0 : Pages[i].Document != Pages[i - 1].Document);
        if (start) {
            // Each row has caption space above it. rowHeight is still that of the row just
            // finished, so it may be reset only after this line. If c were 20 and the first row
            // 300 high, the rows would start at 20 and 340.
            y = rows.empty() ? c : y + c + rowHeight;
            x = 0;
            rowHeight = 0;
            rows.push_back({i, i, 0});
        }
        Places[i].X = x;
        Places[i].Y = y;
        x += Places[i].Width + g;
        rowHeight = std::max(rowHeight, Places[i].Height);
        rows.back().Last = i;
        rows.back().Right = x - g;
    }
    TotalHeight = rows.empty() ? 0 : y + rowHeight;
    return rows;
}

} // namespace

// Computes places from numbers alone and touches no widget. The two HorzFit types give each page
// the same width; the others keep the pages' relative widths and scale them so that the widest row
// fills the space. No pages give a default layout, and a Scale of 0 counts as 1.
TPagesLayout LayoutPages(const std::vector<TPageToLayout>& Pages, double Width, double Height, double ScrollBarWidth,
                         int Columns, double Scale, TPVRealignType Type)
{
    TPagesLayout layout;
    if (Pages.empty())
        return layout;
    const double g = TFMPagesViewer::PageGap, c = TFMPagesViewer::CaptionHeight;
    const bool scaled = Scale != 1 && Scale != 0;
    const double s = scaled ? Scale : 1;
    int C = Columns;
    if (C <= 0) {
        // A row per document: as many columns as the longest document has pages.
        C = 0;
        for (size_t i = 0, run = 0; i < Pages.size(); ++i) {
            // Counts the pages in a row of one document: documents 0, 0, 0, 1, 1 give runs of 1,
            // 2, 3, 1, 2 and so three columns.
            run = i > 0 && Pages[i].Document == Pages[i - 1].Document ? run + 1 : 1;
            C = std::max(C, int(run));
        }
    }
    // Room for the scroll bar is taken off whether or not it is shown; Realign passes a Width that
    // allows for this.
    const double available = Width - ScrollBarWidth;
    // A narrow viewer would give negative sizes: every page keeps at least one unit.
    auto atLeastOne = [](double v) { return std::max(1.0, v); };
    layout.Pages.resize(Pages.size());
    std::vector<TPagePlace>& places = layout.Pages;

    if (Type == pvrt_HorzFitVertOrg || Type == pvrt_HorzFitVertFit) {
        // The gaps come off before the division: 1000 available with 2 columns and a gap of 10
        // would give 495 per page. A scale of 1.2 makes that 594, and the row then runs past the
        // view.
        const double w = atLeastOne((available - (C - 1) * g) / C * s);
        for (size_t i = 0; i < Pages.size(); ++i) {
            places[i].Width = w;
            // Keeping the design's proportions, a page of 600 by 800 shown 495 wide becomes 660
            // high. A page with no design width becomes a square.
            places[i].Height = Type == pvrt_HorzFitVertOrg
                ? atLeastOne(Pages[i].OriginalWidth > 0 ? w / Pages[i].OriginalWidth * Pages[i].OriginalHeight : w)
                : atLeastOne((Height - c) * s);
        }
        const std::vector<TViewerRow> rows = ViewerPlaceRows(places, Pages, Columns, layout.TotalHeight);
        double widest = 0;
        for (const TViewerRow& r : rows)
            widest = std::max(widest, r.Right);
        // All rows move by the same amount, so their left edges stay in line. Content as wide as
        // the space, or wider, stays at the left.
        if (widest < available)
            for (TPagePlace& p : places)
                p.X += (available - widest) / 2;
        return layout;
    }

    // Relative widths: a first pass at half the design sizes finds the widest row.
    for (size_t i = 0; i < Pages.size(); ++i) {
        places[i].Width = Pages[i].OriginalWidth / 2;
        places[i].Height = Pages[i].OriginalHeight / 2;
    }
    if (Type == pvrt_HorzOrgVertFit) {
        double factor = 1;
        for (size_t i = 0; i < Pages.size(); ++i) {
            const bool start =
                i == 0 || (Columns > 0 ? i % size_t(Columns) == 0 : Pages[i].Document != Pages[i - 1].Document);
            if (start) {
                double m = 0;
                for (size_t j = i; j < std::min(Pages.size(), i + size_t(C)); ++j)
                    m = std::max(m, Pages[j].OriginalHeight);
                // Set at a row's start and kept for its pages, so the highest one fills the view's
                // height and the others stay in proportion. With 400 to fill, heights of 800 and
                // 400 get the factor 0.5 and become 400 and 200.
                factor = (m != 0 ? (Height - c) / m : 1) * s;
            }
            places[i].Height = atLeastOne(Pages[i].OriginalHeight * factor);
        }
    }
    double total = 0;
    ViewerPlaceRows(places, Pages, Columns, total);
    double R = 0;
    for (const TPagePlace& p : places)
        R = std::max(R, p.X + p.Width);
    // The gaps can leave nothing to divide by: the pages keep their first-pass widths.
    const double divisor = R - (C - 1) * g;
    // Only the pages stretch, not the gaps. Two first-pass widths of 300 with a gap of 10 make R
    // 610; with 1010 available, F is 1000 / 600, each page becomes 500 wide and the row fills 1010
    // exactly.
    const double F = (R != 0 && divisor > 0 ? (available - (C - 1) * g) / divisor : 1) * s;
    for (size_t i = 0; i < Pages.size(); ++i) {
        places[i].Width = atLeastOne(places[i].Width * F);
        // For pvrt_HorzOrgVertFit the heights were already fitted to the view above and must not
        // be scaled again.
        if (Type == pvrt_HorzOrgVertOrg)
            places[i].Height = atLeastOne(places[i].Height * F);
    }
    // The sizes have changed since the first pass, so the rows are placed again. Here each row is
    // centred by itself, unlike the equal-width types, which move all rows together.
    for (const TViewerRow& r : ViewerPlaceRows(places, Pages, Columns, layout.TotalHeight))
        if (r.Right < available)
            for (size_t i = r.First; i <= r.Last; ++i)
                places[i].X += (available - r.Right) / 2;
    return layout;
}

// Returns how far the content has to move for the field to lie inside a zone within the view, or
// zero on an axis where it already fits. The zone leaves out a twentieth of the width on each
// side, and a twentieth of the height, or a hundredth when a sub-field frame is open. Without a
// frame, a quarter of the view's height is also kept free below the field.
QPointF FieldEditorScrollOffset(const QRectF& View, const QRectF& Field, bool InFrame)
{
    const QRectF& V = View;
    const QRectF& F = Field;
    const double k = InFrame ? 100 : 20, b = InFrame ? 0 : V.height() * 0.25;
    const QRectF Z = V.adjusted(V.width() / 20, V.height() / k, -V.width() / 20, -V.height() / k);
    const QRectF I = Z.intersected(F);
    double dx = 0, dy = 0;
    if (I.width() != F.width()) {
        dx = Z.width() >= F.width() ? Z.left() - F.right() : Z.left() - F.right() - (Z.width() - F.width());
        if (dx != 0)
            dx += Z.width() - Z.width() / 20;
    }
    if (I.height() != F.height()) {
        // In a view 1000 high the zone runs from 50 to 950. A field from 1200 to 1240 gives 50 -
        // 1490 = -1440, and adding 855 below makes -585, so it lands at 615 to 655. A field higher
        // than the zone is aligned by its top edge instead.
        dy = Z.height() >= F.height() ? Z.top() - (F.bottom() + b) : Z.top() - F.bottom() - (Z.height() - F.height());
        if (dy != 0)
            dy += Z.height() - Z.height() / k;
    }
    return {dx, dy};
}

// Two limits keep the mode from flipping back and forth: a paint of 50 ms lets precise fitting
// stay on but does not switch it on from fast fitting. A time of zero or less counts as
// affordable.
bool PreciseFitAffordable(double PaintMs, bool PreciseNow)
{
    if (PaintMs <= 0)
        return true;
    // The limits of a day's fraction: 1.5e-6 and 2e-7 of 86 400 000 ms.
    return PreciseNow ? PaintMs < 129.6 : PaintMs < 17.28;
}

// Gathers wheel deltas until they make whole notches of 120 and keeps the rest: three calls with
// 50 return 0, 0 and 1, with 30 left over. Division cuts towards zero, so -150 gives -1 and keeps
// -30.
int TWheelAccumulator::Notches(int Delta)
{
    // A change of direction drops what was gathered the other way.
    if ((Delta > 0 && FZoom < 0) || (Delta < 0 && FZoom > 0))
        FZoom = 0;
    FZoom += Delta;
    const int notches = FZoom / 120;
    FZoom -= notches * 120;
    return notches;
}

// The same gathering in units of 5, with a remainder of its own: a delta of 120 gives 24 steps,
// and 7 gives 1 step with 2 kept.
int TWheelAccumulator::ScrollSteps(int Delta)
{
    if ((Delta > 0 && FScroll < 0) || (Delta < 0 && FScroll > 0))
        FScroll = 0;
    FScroll += Delta;
    const int steps = FScroll / 5;
    FScroll -= steps * 5;
    return steps;
}

// The limits are tested before each step, so the result can pass them once: 4.9 becomes 5.88, and
// further notches up change nothing. Two notches from 1 give 1.44.
double ZoomedScale(double Scale, int Notches)
{
    for (; Notches > 0 && Scale < 5; --Notches)
        Scale *= 1.2;
    for (; Notches < 0 && Scale > 0.01; ++Notches)
        Scale /= 1.2;
    return Scale;
}

TFMPagesViewer::TFMPagesViewer(QWidget* Parent) : QGraphicsView(Parent), FScene(new QGraphicsScene(this))
{
    setScene(FScene);
    FEditorHost = new TEditorHost(this);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A hidden bar still has a value that dragging can change, but the scrolling functions that
    // first ask whether the horizontal bar is visible leave it alone.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // Hover frames follow the pointer without a button held.
    viewport()->setMouseTracking(true);
    FClock = [timer = std::make_shared<QElapsedTimer>()]() {
        if (!timer->isValid())
            timer->start();
        return timer->nsecsElapsed() / 1e6;
    };
    // The first call starts the timer, so later readings are milliseconds counted from here.
    FClock();
    FTimer1 = new QTimer(this);
    FTimer1->setInterval(150);
    connect(FTimer1, &QTimer::timeout, this, [this] { PreciseFitTimerTick(); });
}

IMainFieldEditor* TFMPagesViewer::GetFieldEditor() const
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->GetFieldEditor())
            return page->GetFieldEditor();
    return nullptr;
}

IFMEditorController* TFMPagesViewer::GetParentEditorControler() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* controller = dynamic_cast<IFMEditorController*>(w))
            return controller;
    return nullptr;
}

// Climbs from controller to controller until one has no parent. The viewer is a controller itself,
// so the result is never null.
IFMEditorController* TFMPagesViewer::GetTopEditorControler()
{
    IFMEditorController* top = this;
    while (IFMEditorController* parent = top->GetParentEditorControler())
        top = parent;
    return top;
}

bool TFMPagesViewer::DataFieldExists(interfaces::IFormularzeZUV_DataField* ADataField) const
{
    return GetNextFieldRectangleByDataField(nullptr, ADataField, false) != nullptr;
}

void TFMPagesViewer::LoadEditor()
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->IsEditing())
            page->LoadEditor();
}

void TFMPagesViewer::SaveEditor()
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->IsEditing())
            page->SaveEditor();
}

void TFMPagesViewer::UpdateEditorFormats()
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->IsEditing())
            page->UpdateEditorFormats();
}

void TFMPagesViewer::SetHideMode(bool Value)
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->IsEditing())
            page->SetHideMode(Value);
}

// Fast updates at once and cancels a waiting update. Otherwise each call restarts a one-second
// timer, so a burst of calls ends in a single update a second after the last one. The result is
// false either way, as the caller is not told of size changes here.
bool TFMPagesViewer::UpdateSizeWithPodrysownicy(bool Fast)
{
    if (Fast) {
        UpdateSizesNow();
        return false;
    }
    if (!FTimer2) {
        FTimer2 = new QTimer(this);
        FTimer2->setSingleShot(true);
        FTimer2->setInterval(1000);
        connect(FTimer2, &QTimer::timeout, this, [this] { UpdateSizesNow(); });
    }
    FTimer2->start();
    return false;
}

bool TFMPagesViewer::UpdateSizePending() const
{
    return FTimer2 && FTimer2->isActive();
}

void TFMPagesViewer::UpdateSizesNow()
{
    if (FTimer2)
        FTimer2->stop();
    bool changed = false;
    // The page's call stands before the "or" so that it runs for each page; the other way round,
    // the first change would keep the remaining pages from updating.
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i))
            changed = page->UpdateSizeWithPodrysownicy(true) || changed;
    if (changed)
        Realign();
    if (FocusedRysownik())
        ScrollToFieldEditor();
}

void TFMPagesViewer::showEvent(QShowEvent* Event)
{
    QGraphicsView::showEvent(Event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // only a show made by the program goes on.
    if (Event->spontaneous())
        return;
    // A tab shown again: its open editor takes the keys, and pages that put off their
    // refresh while hidden catch up.
    for (int i = 0; i < RysownikCount(); ++i) {
        TFMRysownik* page = Rysownik(i);
        if (!page)
            continue;
        if (QWidget* keys = EditorKeyTargetOf(page); keys && !keys->hasFocus())
            keys->setFocus();
        if (page->PendingTextRefresh())
            page->AktualizujTekstyElementow(false);
        else if (page->PendingFillRefresh())
            page->UpdateFillRect();
    }
    UpdateallControlPositionAndVisible();
}

// Replaces the time source of the paint measurements. The function must return milliseconds, which
// the fitting limits are given in, and must not be empty, since paintEvent calls it without a
// check.
void TFMPagesViewer::SetClock(std::function<double()> Milliseconds)
{
    FClock = std::move(Milliseconds);
}

bool TFMPagesViewer::PreciseFitTimerActive() const
{
    return FTimer1->isActive();
}

// Does nothing while the lock is held, so work that scrolls or lays out pages keeps one mode
// throughout. Switching to fast fitting also starts the timer that later returns the pages to
// precise fitting.
void TFMPagesViewer::SetPreciseFitText(bool Value)
{
    if (FPreciseFitTextLock > 0)
        return;
    FPreciseFitText = Value;
    if (!Value) {
        FTimer1->setInterval(150);
        FTimer1->start();
    }
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->PreciseFitText() != Value) {
            page->SetPreciseFitText(Value);
            if (Value)
                page->OnAfterPaint = [this](TFMRysownik* Page) { AfterPagePaint(Page); };
            else
                page->OnAfterPaint = nullptr;
        }
}

void TFMPagesViewer::AfterPagePaint(TFMRysownik* Page)
{
    // A page that painted slowly while fitting precisely fits fast from now on.
    if (Page->PreciseFitText() && FStopTime - FStartTime > 129.6)
        Page->SetPreciseFitText(false);
}

// Returns pages to precise fitting. Pages out of view are switched in passing, as they cost no
// paint now; the first visible one is repainted and ends the tick, so the cost is spread over
// several ticks.
void TFMPagesViewer::PreciseFitTimerTick()
{
    // Set before any page repaints: while it is false, paintEvent puts the interval back to 150
    // ms, which would slow the page-by-page pass.
    FPreciseFitText = true;
    const QRectF view = mapToScene(viewport()->rect()).boundingRect();
    for (int i = 0; i < RysownikCount(); ++i) {
        TFMRysownik* page = Rysownik(i);
        if (!page || page->PreciseFitText())
            continue;
        page->OnAfterPaint = nullptr;
        page->SetPreciseFitText(true);
        if (page->isVisible() && page->sceneBoundingRect().intersects(view)) {
            page->update();
            // One visible page per tick: the next comes right after this one painted.
            FTimer1->setInterval(1);
            FTimer1->start();
            return;
        }
    }
    // With the lock held the next call would be ignored.
    FPreciseFitTextLock = 0;
    SetPreciseFitText(FAllPreciseFitText);
    // Has to follow the call above, which starts the timer again when the verdict is for fast
    // fitting.
    FTimer1->stop();
    FTimer1->setInterval(150);
}

// Runs Work with the fitting mode fixed to the last verdict and asks the next paint for a new
// measurement. The guard object releases the lock on leaving the scope, also when Work throws.
template <class F>
void TFMPagesViewer::UnderPreciseFitLock(F Work)
{
    FPrzeliczAllPreciseFitText = true;
    SetPreciseFitText(FAllPreciseFitText);
    // A counter rather than a flag, because locks nest: resizeEvent runs Realign inside its own
    // lock, and Realign takes another.
    ++FPreciseFitTextLock;
    struct Unlock
    {
        int& Lock;
        ~Unlock() { --Lock; }
    } unlock{FPreciseFitTextLock};
    Work();
    (void)unlock;
}

void TFMPagesViewer::paintEvent(QPaintEvent* Event)
{
    FStartTime = FClock();
    // Each paint in fast mode pushes the timer back by 150 ms, so precise fitting returns only
    // when painting has paused, for instance after scrolling ends.
    if (!FPreciseFitText) {
        FTimer1->setInterval(150);
        FTimer1->start();
    }
    QGraphicsView::paintEvent(Event);
    // The measurement is made only when a layout, scroll or resize asked for one; other paints
    // leave the verdict as it is.
    if (!FPrzeliczAllPreciseFitText)
        return;
    FPrzeliczAllPreciseFitText = false;
    // Only a paint that drew some page tells how long pages take.
    const QRectF painted = mapToScene(Event->region().boundingRect()).boundingRect();
    bool page = false;
    for (int i = 0; i < RysownikCount() && !page; ++i)
        page = Rysownik(i) && Rysownik(i)->sceneBoundingRect().intersects(painted);
    if (!page)
        return;
    FStopTime = FClock();
    FAllPreciseFitText = PreciseFitAffordable(FStopTime - FStartTime, FPreciseFitText);
}

void TFMPagesViewer::scrollContentsBy(int Dx, int Dy)
{
    UnderPreciseFitLock([&] { QGraphicsView::scrollContentsBy(Dx, Dy); });
    // The lock is free again here, so a verdict that a paint reached during the scroll can now
    // take effect.
    SetPreciseFitText(FAllPreciseFitText);
    UpdateallControlPositionAndVisible();
    // Another field may lie under the pointer now.
    if (!FMouseMoveMode && !FMousePressed && FPointerIn)
        SetHovered(FindFieldRectangleByPoint(FPointerAt));
}

TFMPagesViewer::~TFMPagesViewer()
{
    // The editor is closed while its page and document still exist; true is passed so that it
    // closes in any case.
    if (TFMRysownik* page = FocusedRysownik())
        page->StopEditor(true);
    // The captions are owned here and must leave the scene while it exists, since a scene deletes
    // the items it still holds.
    FCaptions.clear();
    // Last first, as they were added.
    while (!FDokumenty.empty())
        FDokumenty.pop_back();
}

// Adds an empty document at DokIndex, or at the end when the index is out of range, and gives it
// the viewer's current settings. The viewer keeps ownership and the caller gets a plain pointer.
// Nothing is laid out here: Realign places the pages once the document has them.
TFMDokument* TFMPagesViewer::DodajNowyDokument(int DokIndex)
{
    auto document = std::make_unique<TFMDokument>();
    auto* root = new QGraphicsRectItem();
    root->setPen(Qt::NoPen);
    FScene->addItem(root);
    // The root item belongs to the viewer's side: UsunDokument deletes it after the document is
    // gone.
    document->ParentControl = root;
    document->PagesMargins = {10, 10, 10, 10};
    document->SetFontForEditor(FFontForEditor);
    document->SetFieldRectCreating(FFieldRectCreating);
    document->SetFieldRectVisible(FFieldRectVisible);
    document->DetailedErrors = FDetailedErrors;
    document->SetEditing(FEditing);
    document->SetEditingReadOnly(FEditingReadOnly);
    TFMDokument* result = document.get();
    ConnectDokument(result);
    if (DokIndex < 0 || DokIndex >= int(FDokumenty.size()))
        FDokumenty.push_back(std::move(document));
    else
        FDokumenty.insert(FDokumenty.begin() + DokIndex, std::move(document));
    return result;
}

void TFMPagesViewer::ConnectDokument(TFMDokument* Document)
{
    // The handlers are read when the event comes, so the window may bind them later.
    Document->OnAfterCalculate = [this](TFMDokument*, TFMDokument* SenderDokument,
                                        interfaces::IFormularzeZUV_DataField* Field) {
        if (OnAfterCalculate)
            OnAfterCalculate(this, SenderDokument, Field);
    };
    Document->OnAfterStartEditor = [this](TFMDokument*) {
        if (OnAfterStartEditor)
            OnAfterStartEditor(this);
    };
    Document->OnAfterStopEditor = [this](TFMDokument*) {
        // Runs before the window's handler, so a focus that the handler sets is not taken away
        // again.
        KeepKeysAfterEditor();
        if (OnAfterStopEditor)
            OnAfterStopEditor(this);
    };
    Document->OnEditorMenuUpdate = [this](TFMDokument*) {
        if (OnEditorMenuUpdate)
            OnEditorMenuUpdate(this);
    };
    Document->OnErrorsUpdate = [this](TFMDokument*) {
        if (OnErrorsUpdate)
            OnErrorsUpdate(this);
    };
    Document->OnDictionaryEdit = [this](TFMDokument*) {
        if (OnDictionaryEdit)
            OnDictionaryEdit(this);
    };
    Document->OnChangeEditorValue = [this](TFMDokument* Sender) {
        if (OnChangeEditorValue)
            OnChangeEditorValue(this, Sender);
    };
    Document->OnLoadDaneStale = [this](TFMDokument* Sender) {
        if (OnLoadDaneStale)
            OnLoadDaneStale(this, Sender);
    };
    Document->OnCanStopEditor = [this](TFMDokument*, bool& CanStop) {
        if (OnCanStopEditor)
            OnCanStopEditor(this, CanStop);
    };
    Document->OnPopupMenuEditor = [this](TFMRysownik* Sender, QPointF Position, bool& Popup) {
        if (OnPopupMenuEditor)
            OnPopupMenuEditor(Sender, Position, Popup);
    };
}

void TFMPagesViewer::SetEditing(bool Value)
{
    FEditing = Value;
    for (const auto& d : FDokumenty)
        d->SetEditing(Value);
}

void TFMPagesViewer::SetEditingReadOnly(bool Value)
{
    if (FEditingReadOnly == Value)
        return;
    FEditingReadOnly = Value;
    for (const auto& d : FDokumenty)
        d->SetEditingReadOnly(Value);
}

void TFMPagesViewer::SetFieldRectCreating(bool Value)
{
    FFieldRectCreating = Value;
    for (const auto& d : FDokumenty)
        d->SetFieldRectCreating(Value);
}

void TFMPagesViewer::SetFieldRectVisible(bool Value)
{
    FFieldRectVisible = Value;
    for (const auto& d : FDokumenty)
        d->SetFieldRectVisible(Value);
}

void TFMPagesViewer::SetFontForEditor(const IUserFontForEditor& Value)
{
    FFontForEditor = Value;
    for (const auto& d : FDokumenty)
        d->SetFontForEditor(Value);
}

void TFMPagesViewer::SetDetailedErrors(bool Value)
{
    if (FDetailedErrors == Value)
        return;
    FDetailedErrors = Value;
    for (const auto& d : FDokumenty)
        if (d->DetailedErrors != Value) {
            // The flag is set first because the error test and the text refresh after it are to
            // work with the new value.
            d->DetailedErrors = Value;
            d->TestingErrors();
            d->AktualizujTekstyWDokumentach(false);
        }
}

// Copies settings and handlers, not documents. Scale, column count and layout type are written
// straight into the fields, so Dest shows them only at its next Realign.
void TFMPagesViewer::AssignTo(TFMPagesViewer& Dest) const
{
    Dest.FPageScale = FPageScale;
    Dest.FPagesColumnsCount = FPagesColumnsCount;
    Dest.FRealignType = FRealignType;
    Dest.SetFieldRectCreating(FFieldRectCreating);
    Dest.SetFieldRectVisible(FFieldRectVisible);
    Dest.SetEditing(FEditing);
    Dest.SetEditingReadOnly(FEditingReadOnly);
    Dest.OnAfterCalculate = OnAfterCalculate;
    Dest.OnAfterStartEditor = OnAfterStartEditor;
    Dest.OnAfterStopEditor = OnAfterStopEditor;
    Dest.OnEditorMenuUpdate = OnEditorMenuUpdate;
    Dest.OnErrorsUpdate = OnErrorsUpdate;
    Dest.OnDictionaryEdit = OnDictionaryEdit;
    Dest.OnMouseDown = OnMouseDown;
    Dest.OnChangeEditorValue = OnChangeEditorValue;
    Dest.OnLoadDaneStale = OnLoadDaneStale;
    Dest.OnCanStopEditor = OnCanStopEditor;
    Dest.OnPopupMenuEditor = OnPopupMenuEditor;
}

// Goes from the last document to the first, so that removing one does not shift those still to be
// visited. For each one it cuts the links to parent and child documents, closes the editor and
// then deletes the document.
void TFMPagesViewer::RemoveMarkedDokuments(bool All, bool ACalculate)
{
    if (!All && std::none_of(FDokumenty.begin(), FDokumenty.end(), [](const auto& d) { return d->ToDelete; }))
        return;
    for (int i = int(FDokumenty.size()) - 1; i >= 0; --i) {
        // The steps of the previous round can call out to handlers, which may have shortened the
        // list; the index is brought back into range before it is used.
        i = std::min(i, int(FDokumenty.size()) - 1);
        if (i < 0)
            break;
        TFMDokument* document = FDokumenty[size_t(i)].get();
        if (!All && !document->ToDelete)
            continue;
        if (model::IVKD5DaneDokumentu* dane = document->DaneDokumentu())
            if (const auto doc = dane->GetFormularzeZUV_Doc()) {
                const bool detailed = doc->GetCheckAllErrors();
                // Counts down because each removal may shorten the list being walked. The same
                // holds for the children below.
                for (int32_t p = doc->ParentDocCount() - 1; p >= 0; --p)
                    if (const auto parent = doc->GetParentDoc(p))
                        parent->RemoveChildDoc(doc.Get(), ACalculate, detailed);
                for (int32_t c = doc->ChildDocCount() - 1; c >= 0; --c)
                    if (const auto child = doc->GetChildDoc(c))
                        doc->RemoveChildDoc(child.Get(), ACalculate, detailed);
            }
        // The editor works on the document's pages, so it must be closed before they are
        // destroyed.
        if (document->IsEditing())
            document->StopEditor(true);
        UsunDokument(i);
    }
}

// Scene units equal viewport pixels here, so scroll values serve as scene positions. In a viewport
// 600 high scrolled to 1000 the middle is 1300, and the band reaches two caption heights either
// way. If several pages meet it, the first in running order is returned.
TFMRysownik* TFMPagesViewer::FindRysownikInView() const
{
    const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
    const QRectF band(horizontalScrollBar()->value(), middle - 2 * CaptionHeight, viewport()->width(),
                      4 * CaptionHeight);
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->sceneBoundingRect().intersects(band))
            return page;
    return nullptr;
}

// Uses the same band as FindRysownikInView, but asks about one page: two neighbouring pages can
// both answer true, while that search returns only the first.
bool TFMPagesViewer::IsRysownikInView(const TFMRysownik* ARysownik) const
{
    if (!ARysownik)
        return false;
    const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
    const QRectF band(horizontalScrollBar()->value(), middle - 2 * CaptionHeight, viewport()->width(),
                      4 * CaptionHeight);
    return ARysownik->sceneBoundingRect().intersects(band);
}

void TFMPagesViewer::ScrollToRysownik(const TFMRysownik* ARysownik)
{
    if (!ARysownik)
        return;
    const QRectF r = ARysownik->sceneBoundingRect();
    // Stops a caption's height above the page, so its caption is visible too.
    if (verticalScrollBar()->isVisible())
        verticalScrollBar()->setValue(int(r.top() - CaptionHeight));
    if (horizontalScrollBar()->isVisible())
        horizontalScrollBar()->setValue(int(r.left()));
}

// Requests made before the timer fires merge into one scroll. The viewer is the timer's context
// object, so the call is dropped if the viewer is destroyed meanwhile.
void TFMPagesViewer::ScrollToFieldEditor()
{
    if (FScrollToEditorPending)
        return;
    FScrollToEditorPending = true;
    // Waits for the layout the editor's page is in the middle of.
    QTimer::singleShot(1, this, [this] {
        // Cleared before the scroll, so that a request made during it is not lost but starts a new
        // wait.
        FScrollToEditorPending = false;
        ScrollToFieldEditorNow();
    });
}

void TFMPagesViewer::ScrollToFieldEditorNow()
{
    TFMRysownik* page = FocusedRysownik();
    TMainFieldEditor* fieldEditor = page ? page->FieldEditor() : nullptr;
    TFieldRectangle* rect = fieldEditor ? fieldEditor->FieldRectangle() : nullptr;
    if (!rect)
        return;
    // In viewport units: the view V and the field F, with its open sub-field frame.
    const QRectF V(0, 0, viewport()->width(), viewport()->height());
    QRectF F = mapFromScene(page->mapRectToScene(rect->DrawerRect)).boundingRect();
    auto* frame = qobject_cast<TRamkaPodpol*>(fieldEditor->RamkaPodpol());
    const bool inFrame = frame && frame->isVisible();
    if (inFrame)
        F = F.united(mapFromScene(frame->sceneBoundingRect()).boundingRect());
    const QPointF d = FieldEditorScrollOffset(V, F, inFrame);
    if (d.x() != 0 && horizontalScrollBar()->isVisible())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - int(d.x()));
    // The offset says where the content should go, and the bar moves the opposite way: -585 raises
    // its value by 585.
    if (d.y() != 0 && verticalScrollBar()->isVisible())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(d.y()));
}

bool TFMPagesViewer::IsEditingInRamka() const
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->FieldEditor() && page->FieldEditor()->RamkaPodpol())
            return true;
    return false;
}

void TFMPagesViewer::TestingErrors()
{
    for (const auto& d : FDokumenty)
        d->TestingErrors();
}

void TFMPagesViewer::AktualizujTekstyWDokumentach(bool Allways)
{
    // The documents' refresh covers every open document, not only this viewer's.
    if (!FDokumenty.empty())
        TFMDokument::AktualizujTekstyWDokumentach(Allways);
}

void TFMPagesViewer::EditNote(TFMRysownik* ARysownik)
{
    if (ARysownik)
        ARysownik->EditNote(nullptr);
}

void TFMPagesViewer::SetActiveLayers(const QStringList& LayersSymbol)
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i))
            page->SetActiveLayersList(LayersSymbol);
}

void TFMPagesViewer::UpdateallControlPositionAndVisible()
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i))
            page->UpdateAllControlsPosition();
}

void TFMPagesViewer::UpdatePointerCursor()
{
    // A press or a drag keeps the four-way arrow it set.
    if (FMousePressed || FMouseMoveMode)
        return;
    TFieldRectangle* rect = FPointerIn ? FindFieldRectangleByPoint(FPointerAt) : nullptr;
    // The open editor's own cursor wins, so an edited field looks like a text box if its layout
    // says so; other fields in editing show the hand, and everything else the arrow.
    if (TMainFieldEditor* editor = rect ? rect->OwnEditor() : nullptr; editor && editor->Layout())
        viewport()->setCursor(editor->Layout()->cursor());
    else
        viewport()->setCursor(rect && rect->Editing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The root pointer is fetched first, since erasing destroys the document that holds it. The root
// item is deleted last, after the document has taken its own items down. The remaining pages keep
// their places until a Realign.
void TFMPagesViewer::UsunDokument(int DokIndex)
{
    if (DokIndex < 0 || DokIndex >= int(FDokumenty.size()))
        return;
    QGraphicsItem* root = FDokumenty[size_t(DokIndex)]->ParentControl;
    FDokumenty.erase(FDokumenty.begin() + DokIndex);
    delete root;
}

TFMDokument* TFMPagesViewer::Dokument(int Index) const
{
    return Index >= 0 && Index < int(FDokumenty.size()) ? FDokumenty[size_t(Index)].get() : nullptr;
}

int TFMPagesViewer::RysownikCount() const
{
    int n = 0;
    for (const auto& d : FDokumenty)
        n += d->RysownikCount();
    return n;
}

// Lays out all pages anew and moves pages, captions, scene size and scroll position to match.
// Needed after anything that changes the pages, the scale or the viewport.
void TFMPagesViewer::Realign()
{
    // Setting sizes and scroll bars below can trigger a resize that calls Realign again; the inner
    // call returns here, and the guard clears the flag on leaving.
    if (FNoRealign)
        return;
    FNoRealign = true;
    std::vector<TFMRysownik*> drawers;
    std::vector<TPageToLayout> pages;
    for (size_t d = 0; d < FDokumenty.size(); ++d)
        for (int i = 0; i < FDokumenty[d]->RysownikCount(); ++i)
            if (TFMRysownik* page = FDokumenty[d]->Rysownik(i)) {
                page->OnAfterPaint = [this](TFMRysownik* Page) { AfterPagePaint(Page); };
                drawers.push_back(page);
                pages.push_back({page->OriginalWidth(), page->OriginalHeight(), int(d)});
            }
    // The next paint measures how long the new layout takes.
    FPrzeliczAllPreciseFitText = true;
    SetPreciseFitText(FAllPreciseFitText);
    ++FPreciseFitTextLock;
    struct TRealignGuard
    {
        TFMPagesViewer* Viewer;
        ~TRealignGuard()
        {
            --Viewer->FPreciseFitTextLock;
            Viewer->FNoRealign = false;
        }
    } guard{this};
    QScrollBar* bar = verticalScrollBar();
    // Maximum plus page step is the full height of the old content, which the new position is
    // computed from.
    const int oldValue = bar->value(), oldMax = bar->maximum() + bar->pageStep();
    const double scrollBarWidth = bar->sizeHint().width();
    // A visible bar's width is added back so that the result does not depend on the bar: a
    // viewport of 980 beside a bar of 20 and a viewport of 1000 without one both pass 1000.
    // Otherwise showing the bar would change the layout, which could hide it again.
    const TPagesLayout layout = LayoutPages(pages, viewport()->width() + (bar->isVisible() ? scrollBarWidth : 0),
                                            height(), scrollBarWidth, FPagesColumnsCount, FPageScale, FRealignType);
    for (size_t i = 0; i < drawers.size(); ++i) {
        const TPagePlace& p = layout.Pages[i];
        drawers[i]->SetDisplaySize({p.Width, p.Height});
        drawers[i]->setPos(p.X, p.Y);
    }
    // A caption above each page.
    FCaptions.resize(drawers.size());
    for (size_t i = 0, d = 0, n = 0; i < drawers.size(); ++i) {
        if (!FCaptions[i]) {
            FCaptions[i] = std::make_unique<TPageCaptionItem>();
            FScene->addItem(FCaptions[i].get());
        }
        // The page number restarts with each document: pages of documents 0, 0, 1 are numbered 1,
        // 2, 1.
        n = i > 0 && pages[i].Document == pages[i - 1].Document ? n + 1 : 1;
        d = size_t(pages[i].Document);
        auto* caption = static_cast<TPageCaptionItem*>(FCaptions[i].get());
        const QString name = drawers[i]->TabCaption.isEmpty() ? FDokumenty[d]->ShortCaption() : drawers[i]->TabCaption;
        caption->SetText(QStringLiteral("%1 #str.%2/%3").arg(name).arg(n).arg(FDokumenty[d]->RysownikCount()));
        // The caption's lower edge touches the page's top; the rest of the caption row stays free
        // above it.
        caption->setPos(layout.Pages[i].X, layout.Pages[i].Y - TPageCaptionItem::Height);
    }
    FTotalHeight = layout.TotalHeight;
    double right = 0;
    for (const TPagePlace& p : layout.Pages)
        right = std::max(right, p.X + p.Width);
    // At least as wide as the viewport, so narrow content does not make the view shift the scene
    // sideways.
    FScene->setSceneRect(0, 0, std::max(right, double(viewport()->width())), FTotalHeight);
    // Keeps the same relative place: at 500 of 2000, a new height of 3000 moves the bar to 750.
    if (oldMax > 0 && !FNoUpdateVertScrollbarValue)
        bar->setValue(int(FTotalHeight / oldMax * oldValue));
    if (IsEditing())
        ScrollToFieldEditor();
    UpdateallControlPositionAndVisible();
}

// Lays out without scaling the scroll value, for changes after which the same pixel position
// should stay in view.
void TFMPagesViewer::RealignPages()
{
    FNoUpdateVertScrollbarValue = true;
    Realign();
    FNoUpdateVertScrollbarValue = false;
}

// Control with the wheel zooms in whole notches, and the plain wheel scrolls. Devices that report
// no angle are read by their pixel delta. The event is accepted either way, so a surrounding
// scroll area does not move as well.
void TFMPagesViewer::wheelEvent(QWheelEvent* Event)
{
    const int delta = Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->pixelDelta().y();
    if (Event->modifiers() & Qt::ControlModifier) {
        if (const int notches = FWheel.Notches(delta)) {
            const double scale = ZoomedScale(FPageScale, notches);
            // At the ends of the zoom range the scale comes back unchanged, and the costly layout
            // is skipped.
            if (scale != FPageScale) {
                FPageScale = scale;
                Realign(); // places the controls again too
            }
        }
        Event->accept();
        return;
    }
    if (const int steps = FWheel.ScrollSteps(delta))
        verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
    Event->accept();
}

void TFMPagesViewer::resizeEvent(QResizeEvent* Event)
{
    UnderPreciseFitLock([&] {
        QGraphicsView::resizeEvent(Event);
        Realign();
    });
    SetPreciseFitText(FAllPreciseFitText);
}

// Turns the running index into a document and a page: with documents of 3 and 2 pages, index 4
// skips the first and becomes page 1 of the second. Out of range gives null.
TFMRysownik* TFMPagesViewer::Rysownik(int Index) const
{
    if (Index < 0)
        return nullptr;
    for (const auto& d : FDokumenty) {
        if (Index < d->RysownikCount())
            return d->Rysownik(Index);
        Index -= d->RysownikCount();
    }
    return nullptr;
}

TFMDokument* TFMPagesViewer::DokumentByID(const QString& AID) const
{
    for (const auto& d : FDokumenty)
        if (d->DaneDokumentu() && d->DaneDokumentu()->GetID() == AID)
            return d.get();
    return nullptr;
}

// At most one page is expected to be edited, as StartEditor closes an editor on another page
// first; the first one found is returned.
TFMRysownik* TFMPagesViewer::FocusedRysownik() const
{
    for (int i = 0; i < RysownikCount(); ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->IsEditing())
            return page;
    return nullptr;
}

// Moves the editor to the next or previous stop in widening circles: the edited page, the other
// pages of its document, the other documents in that direction and, with ALoop, all pages from the
// far end. Without an open editor it returns false and clears both results. ATarget may be null.
bool TFMPagesViewer::GoToNextEdit(TFieldRectangle* ACurrent, bool APrevious, bool ALoop,
                                  platform::IntfPtr<interfaces::IFormularzeZUV_DataField>& AFound,
                                  TFMRysownik** ATarget)
{
    AFound = nullptr;
    if (ATarget)
        *ATarget = nullptr;
    const int count = RysownikCount();
    int e = -1;
    for (int i = 0; i < count && e < 0; ++i)
        if (TFMRysownik* page = Rysownik(i); page && page->IsEditing())
            e = i;
    if (e < 0)
        return false;
    TFMRysownik* edited = Rysownik(e);
    TFMRysownik* target = nullptr;
    // The page is asked without wrapping: a wrap on the page itself would never let the
    // search reach the other pages and documents (the loop is the viewer's, below).
    if (edited->GoToNextEdit(ACurrent, APrevious, false, AFound))
        target = edited;
    const TFMDokument* own = edited->Dokument();
    auto sameDocument = [&](int i) { return Rysownik(i) && Rysownik(i)->Dokument() == own; };
    // The page found no stop of its own but named the field that comes next, so that field is
    // looked for on the document's other pages.
    if (!target && AFound) {
        // The next field of this document on another of its pages.
        const platform::IntfPtr<interfaces::IFormularzeZUV_DataField> next = AFound;
        std::vector<int> order;
        if (!APrevious) {
            for (int i = e + 1; i < count && sameDocument(i); ++i)
                order.push_back(i);
            for (int i = e - 1; i >= 0 && sameDocument(i); --i)
                order.push_back(i);
            order.push_back(e);
        } else {
            for (int i = e - 1; i >= 0 && sameDocument(i); --i)
                order.push_back(i);
            for (int i = e + 1; i < count && sameDocument(i); ++i)
                order.push_back(i);
            for (int i = 0; i < count && sameDocument(i); ++i)
                order.push_back(i);
        }
        for (int i : order) {
            TFMRysownik* page = Rysownik(i);
            TFieldRectangle* rect = page->FieldRectangleByDataField(next.Get());
            interfaces::IFormularzeZUV_DataField* field = rect ? rect->DataField() : nullptr;
            // A field is a stop only if it may be edited and takes tabs; a computed field
            // qualifies only when it has sub-fields to open.
            if (field && !field->DoNoEdit() && field->DoTabStop()
                && (!field->IsResultingField() || field->SubFieldCount(false) > 0)) {
                StartEditor(rect, false, false);
                target = page;
                break;
            }
            platform::IntfPtr<interfaces::IFormularzeZUV_DataField> found;
            if (page->GoToNextEdit(rect, APrevious, false, found)) {
                target = page;
                break;
            }
        }
        AFound = next;
    }
    if (!target) {
        // The first (or last) stop of another document.
        if (!APrevious) {
            for (int i = e + 1; i < count && !target; ++i)
                if (!sameDocument(i) && Rysownik(i)->GoToNextEdit(nullptr, false, false, AFound))
                    target = Rysownik(i);
        } else {
            for (int i = e - 1; i >= 0 && !target; --i)
                if (!sameDocument(i) && Rysownik(i)->GoToNextEdit(nullptr, true, false, AFound))
                    target = Rysownik(i);
        }
    }
    if (!target && ALoop) {
        // The wrap begins at the first page, or at the last when going back: with 5 pages, k = 0
        // gives index 4. The edited page is included, so a lone page can wrap onto itself.
        for (int k = 0; k < count && !target; ++k) {
            TFMRysownik* page = Rysownik(APrevious ? count - 1 - k : k);
            if (page && page->GoToNextEdit(nullptr, APrevious, false, AFound))
                target = page;
        }
    }
    // The editor moved to another page: the one left behind closes.
    if (target && target != edited && edited->IsEditing())
        edited->StopEditor(false);
    if (ATarget)
        *ATarget = target;
    if (target)
        ScrollToFieldEditor();
    return target != nullptr;
}

// Searches the pages in the direction asked, starting after ACurrent; a null ACurrent starts from
// the beginning, which DataFieldExists uses to ask whether the field occurs at all.
TFieldRectangle* TFMPagesViewer::GetNextFieldRectangleByDataField(TFieldRectangle* ACurrent,
                                                                  interfaces::IFormularzeZUV_DataField* ADataField,
                                                                  bool APrevious) const
{
    const int n = RysownikCount();
    for (int k = 0; k < n; ++k) {
        TFMRysownik* page = Rysownik(APrevious ? n - 1 - k : k);
        if (!page)
            continue;
        bool holdsCurrent = false;
        for (int j = 0; ACurrent && j < page->FieldRectangleCount(); ++j)
            holdsCurrent = holdsCurrent || page->GetFieldRectangle(j) == ACurrent;
        TFieldRectangle* found = page->GetNextFieldRectangleByDataField(ACurrent, ADataField, APrevious);
        // The page that holds the current rectangle has searched past it: the following
        // pages search from their start (a page without it would answer nothing).
        if (ACurrent && found == ACurrent) {
            ACurrent = nullptr;
            continue;
        }
        if (holdsCurrent)
            ACurrent = nullptr;
        if (found)
            return found;
    }
    return nullptr;
}

// Finds the page that holds the rectangle and opens its editor there. Returns false when no page
// lists the rectangle, when an editor on another page refuses to close, or when the page itself
// declines; in the refusal case nothing new is opened.
bool TFMPagesViewer::StartEditor(TFieldRectangle* AFieldRectangle, bool StartByMouse, bool OpenContextMenu)
{
    for (int i = 0; i < RysownikCount(); ++i) {
        TFMRysownik* page = Rysownik(i);
        if (!page)
            continue;
        for (int j = 0; j < page->FieldRectangleCount(); ++j)
            if (page->GetFieldRectangle(j) == AFieldRectangle) {
                // One editor in the viewer: an editor open on another page closes first.
                for (int k = 0; k < RysownikCount(); ++k)
                    if (TFMRysownik* other = Rysownik(k);
                        other && other != page && other->IsEditing() && !other->StopEditor(false))
                        return false;
                if (!page->StartEditor(AFieldRectangle, StartByMouse, OpenContextMenu))
                    return false;
                ScrollToFieldEditor();
                return true;
            }
    }
    return false;
}

bool TFMPagesViewer::StopEditor(bool Always)
{
    TFMRysownik* page = FocusedRysownik();
    // With no editor open there is nothing to refuse, so the result is true.
    const bool result = !page || page->StopEditor(Always);
    // The pointer's field is framed again once no editor holds it.
    if (!FMouseMoveMode && viewport()->underMouse()) {
        // SetHovered ignores a rectangle that is already hovered, so it is cleared first to have
        // the frame set and drawn again.
        SetHovered(nullptr);
        SetHovered(FindFieldRectangleByPoint(viewport()->mapFromGlobal(QCursor::pos())));
    }
    return result;
}

QStringList TFMPagesViewer::PageCaptions() const
{
    QStringList texts;
    for (const auto& c : FCaptions)
        texts << static_cast<const TPageCaptionItem*>(c.get())->Text;
    return texts;
}

QRectF TFMPagesViewer::PageCaptionRect(int Index) const
{
    return Index >= 0 && Index < int(FCaptions.size()) ? FCaptions[size_t(Index)]->sceneBoundingRect() : QRectF();
}

TFMRysownik* TFMPagesViewer::FindRysownikByPoint(QPoint ViewportPoint) const
{
    const QPointF at = mapToScene(ViewportPoint);
    for (const auto& d : FDokumenty)
        for (int i = 0; i < d->RysownikCount(); ++i)
            if (TFMRysownik* page = d->Rysownik(i); page && page->sceneBoundingRect().contains(at))
                return page;
    return nullptr;
}

namespace {
// The visible sub-drawer container (an open sub-field frame) of the page at a scene point.
TPodrysownik* ViewerContainerAt(const TFMRysownik* Page, QPointF ScenePoint)
{
    for (TPodrysownik* container : Page->Podrysownicy())
        if (container && container->isVisible() && container->sceneBoundingRect().contains(ScenePoint))
            return container;
    return nullptr;
}
} // namespace

// The point is mapped into the coordinates of the drawer that owns the rectangles, the page or the
// one inside an open frame, because DrawerRect is relative to it. Rectangles with NoEdit or
// without a data field are passed over.
TFieldRectangle* TFMPagesViewer::FindFieldRectangleByPoint(QPoint ViewportPoint) const
{
    TFMRysownik* page = FindRysownikByPoint(ViewportPoint);
    if (!page)
        return nullptr;
    const QPointF scenePoint = mapToScene(ViewportPoint);
    const auto editableAt = [&scenePoint](const TFMRysownik* Drawer) -> TFieldRectangle* {
        const QPointF at = Drawer->mapFromScene(scenePoint);
        for (int i = 0; i < Drawer->FieldRectangleCount(); ++i)
            if (TFieldRectangle* rect = Drawer->GetFieldRectangle(i);
                rect && !rect->NoEdit && rect->DataField() && rect->DrawerRect.contains(at))
                return rect;
        return nullptr;
    };
    // An open sub-field frame lies over the page: its sub-fields answer, its blank area
    // hides the page's fields beneath.
    if (TPodrysownik* container = ViewerContainerAt(page, scenePoint)) {
        TFMRysownik* inner = container->MainRysownik();
        return inner ? editableAt(inner) : nullptr;
    }
    return editableAt(page);
}

// Keeps at most one framed rectangle: the old one loses its frame before the new one gets it, and
// both areas are repainted. Null clears the frame.
void TFMPagesViewer::SetHovered(TFieldRectangle* Rect)
{
    if (FHovered == Rect)
        return;
    // The frame is drawn by the rectangle's drawer: it repaints where the frame was and
    // will be.
    auto repaint = [](TFieldRectangle* R) {
        if (TFMRysownik* drawer = R->Rysownik())
            drawer->update(R->DrawerRect);
    };
    if (TFieldRectangle* old = FHovered) {
        old->SetHover(false);
        repaint(old);
    }
    FHovered = Rect;
    if (Rect) {
        Rect->SetHover(true);
        repaint(Rect);
    }
    UpdatePointerCursor();
}

QWidget* TFMPagesViewer::EditorHost() const
{
    return FEditorHost;
}

QWidget* TFMPagesViewer::EditorKeyTarget() const
{
    return EditorKeyTargetOf(FocusedRysownik());
}

// Picks the widget that should get the keys: an editor inside the sub-field frame comes before the
// page's own, and a text editor's memo before the layout widget. Null when the page has no editor.
QWidget* TFMPagesViewer::EditorKeyTargetOf(const TFMRysownik* Page)
{
    if (!Page)
        return nullptr;
    TMainFieldEditor* editor = Page->FieldEditor();
    // An editor in the sub-field frame is the one typed into.
    if (TRamkaPodpol* frame = Page->RamkaPodpol();
        frame && frame->MainRysownik() && frame->MainRysownik()->FieldEditor())
        editor = frame->MainRysownik()->FieldEditor();
    if (!editor)
        return nullptr;
    if (auto* text = dynamic_cast<TMainTextEditor*>(editor); text && text->Edit())
        return text->Edit();
    return editor->Layout();
}

// Sends the event on synchronously and returns true even if the editor ignores it. Qt then offers
// an ignored key to the parents, so it passes the host, which marks it, and comes back to the
// viewer's event, where the mark makes it the viewer's own.
bool TFMPagesViewer::ForwardToEditor(QEvent* Event)
{
    QWidget* target = FForwarding ? nullptr : EditorKeyTarget();
    if (!target || target == this)
        return false;
    // Keys reaching the viewer itself belong to the open editor, as if it had the focus
    // (which it takes now).
    if (!target->hasFocus())
        target->setFocus(Qt::OtherFocusReason);
    // While set, no second forwarding starts, so an event coming back during the send cannot
    // circle between viewer and editor.
    FForwarding = true;
    QCoreApplication::sendEvent(target, Event);
    FForwarding = false;
    return true;
}

// Takes the focus only when no widget has it or one inside the editor host does; if the user has
// moved to another control, it stays there.
void TFMPagesViewer::KeepKeysAfterEditor()
{
    if (IsEditing() || !isVisible())
        return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || FEditorHost->isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
}

bool TFMPagesViewer::event(QEvent* Event)
{
    if (IsKeyEvent(Event)) {
        if (FEditorHost->Passed == Event)
            FEditorHost->Passed = nullptr; // left by the editor: the viewer's own
        else if (ForwardToEditor(Event))
            return true;
    }
    return QGraphicsView::event(Event);
}

void TFMPagesViewer::focusInEvent(QFocusEvent* Event)
{
    QGraphicsView::focusInEvent(Event);
    // While a field is edited its memo keeps the keys.
    if (QWidget* target = EditorKeyTarget(); target && target != this && !target->hasFocus())
        target->setFocus(Event->reason());
}

void TFMPagesViewer::inputMethodEvent(QInputMethodEvent* Event)
{
    if (!ForwardToEditor(Event))
        QGraphicsView::inputMethodEvent(Event);
}

QVariant TFMPagesViewer::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    // The input method asks the editor for caret and text, since that is where composed text goes;
    // during forwarding the viewer answers for itself, so the question does not loop.
    if (QWidget* target = FForwarding ? nullptr : EditorKeyTarget(); target && target != this)
        return target->inputMethodQuery(Query);
    return QGraphicsView::inputMethodQuery(Query);
}

void TFMPagesViewer::keyPressEvent(QKeyEvent* Event)
{
    // An edit box, a tree or the open editor's memo keeps its keys: they do not scroll.
    const QWidget* focused = QApplication::focusWidget();
    const auto isEditBox = [](const QWidget* Widget) {
        return qobject_cast<const TMainMemo*>(Widget) || qobject_cast<const QLineEdit*>(Widget)
            || qobject_cast<const QTreeView*>(Widget);
    };
    // The second test covers a viewer that holds the focus itself while a memo is open: arrow keys
    // must not scroll the pages then. A null widget simply fails the casts.
    if ((focused && focused != this && isEditBox(focused)) || isEditBox(EditorKeyTarget())) {
        QGraphicsView::keyPressEvent(Event);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    switch (Event->key()) {
    case Qt::Key_Down:
        // A tenth of the viewport per press: 60 pixels when it is 600 high.
        bar->setValue(bar->value() + page / 10);
        break;
    case Qt::Key_Up:
        bar->setValue(bar->value() - page / 10);
        break;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + page);
        break;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - page);
        break;
    case Qt::Key_Home:
        // Plain Home goes to the top. With Control it goes to the field being edited, at once and
        // not through the delayed request.
        if (!(Event->modifiers() & Qt::ControlModifier))
            bar->setValue(0);
        else if (IsEditing())
            ScrollToFieldEditorNow();
        break;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        break;
    default:
        QGraphicsView::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

// Decides who owns a press. A field under the pointer gets it first and keeps it if it reports
// itself pressed; otherwise the viewer takes it as the start of a click or a drag of the content.
void TFMPagesViewer::mousePressEvent(QMouseEvent* Event)
{
    if (FDokumenty.empty())
        return;
    Event->accept();
    // A rectangle that let go of its press hands the drag over: the press is the viewer's.
    const bool handedOver = FPressedRect && !FPressedRect->Pressed();
    FPressedRect = nullptr;
    if (!handedOver) {
        if (OnMouseDown)
            OnMouseDown(this);
        // A press on a field is the rectangle's until it becomes a click or a drag.
        if (TFieldRectangle* rect = FindFieldRectangleByPoint(Event->position().toPoint())) {
            rect->MouseDown(Event->button(), Event->globalPosition());
            if (rect->Pressed()) {
                FPressedRect = rect;
                return;
            }
        }
    }
    FMousedownPoint = Event->position().toPoint();
    FPointerAt = FMousedownPoint;
    FPointerIn = true;
    FMousePressed = true;
    FMouseMoveMode = false;
    viewport()->setCursor(Qt::SizeAllCursor);
}

void TFMPagesViewer::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    FPointerAt = at;
    FPointerIn = true;
    Event->accept();
    // While a field holds the press, moves go to it alone, so the content does not scroll and the
    // hover does not change.
    if (TFieldRectangle* rect = FPressedRect) {
        if (Event->buttons() & Qt::LeftButton) {
            // Past the threshold the rectangle hands its press back (see mousePressEvent).
            rect->MouseMove(Event->globalPosition());
            if (!rect->Pressed())
                FPressedRect = nullptr;
            return;
        }
        FPressedRect = nullptr; // the button went up elsewhere
    }
    if (!(Event->buttons() & Qt::LeftButton)) {
        FMouseMoveMode = false;
        if (!FMousePressed)
            SetHovered(FindFieldRectangleByPoint(at));
        return;
    }
    if (!FMousePressed)
        return;
    // Up to 3 pixels of movement still count as a click; the fourth, on either axis, starts the
    // drag, which then lasts until the button is released.
    if (!FMouseMoveMode && (std::abs(at.x() - FMousedownPoint.x()) > 3 || std::abs(at.y() - FMousedownPoint.y()) > 3))
        FMouseMoveMode = true;
    if (FMouseMoveMode) {
        // The content follows the pointer.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (at.x() - FMousedownPoint.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (at.y() - FMousedownPoint.y()));
        // The reference point moves along, so each event scrolls only by the step since the last
        // one: from y 100 to 110 the bar goes down by 10.
        FMousedownPoint = at;
    }
}

void TFMPagesViewer::mouseReleaseEvent(QMouseEvent* Event)
{
    Event->accept();
    const QPoint at = Event->position().toPoint();
    if (QPointer<TFieldRectangle> rect = FPressedRect) {
        // Cleared before the call, because starting the editor can run handlers that reach the
        // viewer again.
        FPressedRect = nullptr;
        // Still held by the rectangle: a click, which starts its editor.
        rect->MouseUp(Event->button());
        SetHovered(FindFieldRectangleByPoint(at));
        return;
    }
    FPointerAt = at;
    FPointerIn = true;
    // Worked out before the flags are cleared below, as it depends on both of them.
    const bool click = FMousePressed && !FMouseMoveMode && std::abs(at.x() - FMousedownPoint.x()) <= 3
        && std::abs(at.y() - FMousedownPoint.y()) <= 3;
    FMousePressed = false;
    FMouseMoveMode = false;
    viewport()->unsetCursor();
    // A click beside the fields goes to the page under the pointer.
    if (click && Event->button() == Qt::LeftButton)
        if (TFMRysownik* page = FindRysownikByPoint(at);
            page && !FindFieldRectangleByPoint(at) && !ViewerContainerAt(page, mapToScene(at)))
            page->PageClick();
    SetHovered(FindFieldRectangleByPoint(at));
    // SetHovered returns early when the field has not changed and then leaves the cursor alone, so
    // the cursor that the press replaced is set here in any case.
    UpdatePointerCursor();
}

void TFMPagesViewer::leaveEvent(QEvent* Event)
{
    // Comes first, so that the cursor update inside SetHovered and later scrolling do not look for
    // a field under a pointer that has left.
    FPointerIn = false;
    SetHovered(nullptr);
    QGraphicsView::leaveEvent(Event);
}

} // namespace editor
