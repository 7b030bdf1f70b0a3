/*
 * Prints a list of sheets as one or more printer jobs or PDF files. PrintPagesToPrinter holds the
 * printer for the run and cleans up after a failure; Run settles file names, pauses and the places
 * where one document ends and the next begins, and calls PrintSheet for the entries that are not
 * fillers. PrintSheet builds temporary page panels, lets LayoutSheet place them and paints them on
 * the printer's canvas. The layout code knows nothing of panels: it reaches them through the
 * Measure callback, works in 0.01 mm and returns device pixels. Run relies on a printer already
 * being set, and PrintSheet on the hidden parent window that Run creates.
 */
#include "print/engine/printdocument.h"

#include "core/files/fileutils.h"
#include "core/ui/messages.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/stringlist.h"
#include "print/diagnostics.h"
#include "print/engine/formsetcomponents.h"
#include "print/engine/savepdfquery.h"
#include "print/views/pagepanel.h"
#include "render/geometry/geometry.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace print {

// A list that holds dt beside another symbol gives false. In PrintSheet a true answer turns on the
// field corrections and, through the layout input, turns off automatic shrinking and nudging.
bool OnlyDataLayer(const QString& ALayersSymbols)
{
    platform::TStringList symbols;
    symbols.SetCommaText(ALayersSymbols);
    return symbols.Count() == 1 && symbols.Strings(0) == u"dt";
}

// Positive results are percentages. Negative ones are markers that LayoutPasses resolves after
// measuring: -1 fits an axis by itself, -2 ties the axis to the other one so that the proportions
// stay.
TScaleXY SheetScaleOf(TPageScaleMethod Method, TScaleXY Stored)
{
    switch (Method) {
    case psm_auto:
    case psm_orginal:
        return {100, 100};
    case psm_scale:
        return Stored;
    case psm_Justify:
        return {-1, -1};
    case psm_ProportionalJustify:
        return {-2, -2};
    }
    return {100, 100};
}

namespace {

// 0.01 mm to device pixels at the zoom, and back.
int LoToPx(int64_t v, int dpi, double zoom)
{
    // At 300 dpi and zoom 100, 2540 units (25.4 mm) give 300 pixels; at zoom 50 they give 150.
    return int(std::lround(double(v) * dpi * zoom / 100.0 / 2540.0));
}

int PxToLo(int64_t v, int dpi, double zoom)
{
    const double factor = dpi * zoom / 100.0;
    // A resolution or zoom of 0 yields 0 instead of a division by zero.
    return factor > 0 ? int(std::lround(double(v) * 2540.0 / factor)) : 0;
}

// The fitted scale of an axis: the fit area over the measured size; a size of 0 is
// not fitted (100).
double FitScale(double area, double size)
{
    // Both arguments must be in the same unit, since only their ratio counts: an area of 2000 over
    // a size of 4000 gives 50 percent.
    return size != 0 ? area / std::abs(size) * 100.0 : 100.0;
}

// Placements runs parallel to the pages passed in. With Restart set it stays empty, and the caller
// has to lay the sheet out again with a proportional fit.
struct LsResult
{
    std::vector<TSheetPlacement> Placements;
    bool Restart = false;
};

// Returns after one pass, or after two when a dual sheet must be fitted: the first pass measures
// the group at 100 percent, the second places it at the scale found. S stays the scale asked for,
// while cur is the scale of the current pass.
LsResult LayoutPasses(const TSheetLayoutInput& In, const std::vector<TSheetLayoutPage>& Pages, TScaleXY S,
                      TPageScaleMethod Method)
{
    const TPrinterMargins& M = In.M;
    // Fitting aims at about 99 percent of the printable area, and the insets centre that on it: a
    // width of 20000 leaves 19800 with 100 free on either side.
    const int areaW = M.sheetAreaW - M.sheetAreaW / 100;
    const int areaH = M.sheetAreaH - M.sheetAreaH / 100;
    const int insetX = M.sheetAreaW / 200;
    const int insetY = M.sheetAreaH / 200;
    const TPoint corr0 = Pages.empty() ? TPoint{} : Pages[0].PagePosCorrect;
    const auto px = [&In](int64_t v) { return LoToPx(v, In.DpiX, In.ZoomX); };
    const auto py = [&In](int64_t v) { return LoToPx(v, In.DpiY, In.ZoomY); };
    const auto lx = [&In](int64_t v) { return PxToLo(v, In.DpiX, In.ZoomX); };
    const auto ly = [&In](int64_t v) { return PxToLo(v, In.DpiY, In.ZoomY); };
    // Taken from S and not from cur, so the markers are still known after cur has received real
    // percentages. A scale of 0 counts as a marker too and is fitted like -1.
    const bool markX = S.scaleX <= 0;
    const bool markY = S.scaleY <= 0;
    const bool scaledPositions = Method == psm_auto || Method == psm_orginal || Method == psm_scale;

    LsResult result;
    // Once set, this stays set through the second pass, although cur is positive by then; the
    // position rules for fitted sheets depend on that.
    bool fitting = false;
    bool secondPass = false;
    TScaleXY cur = S;
    for (;;) {
        // Built anew in each pass, so that no rectangle of the measuring pass survives into the
        // result.
        std::vector<TSheetPlacement> placed(Pages.size());
        TPoint previous;
        for (size_t i = 0; i < Pages.size(); ++i) {
            const TSheetLayoutPage& page = Pages[i];
            // The skipped page keeps its slot, so indexes still match the caller's pages. It also
            // leaves previous alone, and the next page counts from the last one laid out.
            if (!page.HasDefinition)
                continue;
            TSheetPlacement& out = placed[i];
            out.LaidOut = true;
            // A placeholder is measured and widens the group like a real page, but it is not to be
            // painted.
            out.Visible = !page.Placeholder;
            out.Angle = page.SmallAngle + In.SheetAngle;
            double scx = cur.scaleX;
            double scy = cur.scaleY;
            if (!(cur.scaleX > 0 && cur.scaleY > 0)) {
                fitting = true;
                // Pages of a dual sheet are not fitted one by one, as that would spoil their sizes
                // relative to each other. They stay at 100 here and the group is fitted below.
                if (In.DualMode) {
                    scx = scy = 100;
                } else {
                    // Measured with the final angle, because a turned page swaps or changes its
                    // extents. The zoom is in both the measured size and px(areaW), so it cancels
                    // out of the ratio.
                    const QSize r = page.Measure(In.ZoomX, In.ZoomY, out.Angle);
                    const double fx = FitScale(px(areaW), r.width());
                    const double fy = FitScale(py(areaH), r.height());
                    scx = cur.scaleX > 0 ? cur.scaleX : fx;
                    scy = cur.scaleY > 0 ? cur.scaleY : fy;
                    // With both axes at -2 the smaller factor wins, so 80 and 60 become 60 and 60.
                    // With one at -2 that axis copies the other's scale.
                    if (cur.scaleX == -2 && cur.scaleY == -2)
                        scx = scy = std::min(fx, fy);
                    else if (cur.scaleX == -2)
                        scx = scy;
                    else if (cur.scaleY == -2)
                        scy = scx;
                }
            }
            // The zoom goes in only now: a scale of 50 at zoom 200 becomes 100. The page is then
            // measured again, since its size at the final scale is what the rectangle needs.
            out.ScaleX = scx * In.ZoomX / 100.0;
            out.ScaleY = scy * In.ZoomY / 100.0;
            const QSize size = page.Measure(out.ScaleX, out.ScaleY, out.Angle);
            QRect rect(QPoint(0, 0), size);
            if (!In.DualMode) {
                // A marked axis drops the stored position and starts at the margin plus the inset,
                // which is where the fitted page belongs.
                TPoint pos{page.PagePos.X + page.PagePosCorrect.X, page.PagePos.Y + page.PagePosCorrect.Y};
                if (markX)
                    pos.X = M.LeftMarg + insetX;
                if (markY)
                    pos.Y = M.TopMarg + insetY;
                if (fitting)
                    pos = {pos.X + corr0.X, pos.Y + corr0.Y};
                rect.moveTo(px(pos.X), py(pos.Y));
            } else {
                TPoint pos;
                // The first page of a fitted dual sheet is the origin of the group, so its
                // position stays 0,0; the margin, inset and correction are added to the whole
                // group later.
                if (!(i == 0 && fitting)) {
                    pos = page.PagePos;
                    // Distances between pages are stored for full size, so they shrink with the
                    // stored scale: 10000 at 50 percent becomes 5000. Under the two justify
                    // methods they stay as they are, because the second pass scales them.
                    if (i > 0 && scaledPositions)
                        pos = {int(std::trunc(pos.X * In.StoredScale.scaleX / 100.0)),
                               int(std::trunc(pos.Y * In.StoredScale.scaleY / 100.0))};
                    pos = {pos.X + page.PagePosCorrect.X, pos.Y + page.PagePosCorrect.Y};
                }
                // Positions after the first page are relative to the page before.
                if (i > 0)
                    pos = {pos.X + previous.X, pos.Y + previous.Y};
                // Kept before the turn and the group scale are applied. Taken any later, the next
                // page would have both applied to it twice.
                previous = pos;
                if (page.SmallAngle != 0 && In.SheetAngle != 0) {
                    // Angles are in tenths of a degree, and the double remainder brings negative
                    // ones into range: -900 becomes 2700. The shift hangs the rectangle from
                    // another corner at its start point: bottom left at 900, bottom right at 1800,
                    // top right at 2700.
                    switch (((In.SheetAngle % 3600) + 3600) % 3600) {
                    case 900:
                        rect.translate(0, -rect.height());
                        break;
                    case 1800:
                        rect.translate(-rect.width(), -rect.height());
                        break;
                    case 2700:
                        rect.translate(-rect.width(), 0);
                        break;
                    default:
                        break;
                    }
                }
                if (In.SheetAngle != 0)
                    render::RotatePoint(pos, TPoint{0, 0}, In.SheetAngle);
                // Scales the distance from the group's origin and then moves it into the printable
                // area. With no correction, 10000 at 50 percent, a margin of 500 and an inset of
                // 100 gives 5600.
                if (secondPass)
                    pos = {int(std::trunc(pos.X * cur.scaleX / 100.0)) + M.LeftMarg + corr0.X + insetX,
                           int(std::trunc(pos.Y * cur.scaleY / 100.0)) + M.TopMarg + corr0.Y + insetY};
                rect.translate(px(pos.X), py(pos.Y));
            }
            out.Bounds = rect;
        }
        // The null test lets the first rectangle start the group, so an empty rectangle at 0,0
        // does not take part in the union. Without a laid out page the group stays null and the
        // steps below are skipped.
        QRect group;
        for (const TSheetPlacement& p : placed)
            if (p.LaidOut)
                group = group.isNull() ? p.Bounds : group.united(p.Bounds);

        // The group of a turned dual sheet lands on the first page's start.
        if (In.DualMode && In.SheetAngle != 0 && !group.isNull()) {
            // Turning about 0,0 can carry pages to negative coordinates. Moving the whole group by
            // one vector brings it back and leaves the distances between the pages intact.
            TPoint target;
            if (secondPass || fitting)
                target = {M.LeftMarg + corr0.X + insetX, M.TopMarg + corr0.Y + insetY};
            else if (!Pages.empty())
                target = {Pages[0].PagePos.X + corr0.X, Pages[0].PagePos.Y + corr0.Y};
            const QPoint move = QPoint(px(target.X), py(target.Y)) - group.topLeft();
            for (TSheetPlacement& p : placed)
                p.Bounds.translate(move);
            group.translate(move);
        }
        // The group of a dual sheet fitted as a whole, then laid out again.
        if (In.DualMode && (markX || markY) && !secondPass && !group.isNull()) {
            // The group was laid out at 100 percent, so this ratio is directly the scale for the
            // second pass: a group 39600 wide on an area of 19800 gives 50.
            const double fx = FitScale(areaW, lx(group.width()));
            const double fy = FitScale(areaH, ly(group.height()));
            double gx = markX ? fx : cur.scaleX;
            double gy = markY ? fy : cur.scaleY;
            if (S.scaleX == -2 && S.scaleY == -2)
                gx = gy = std::min(fx, fy);
            else if (S.scaleX == -2)
                gx = gy;
            else if (S.scaleY == -2)
                gy = gx;
            cur = {gx, gy};
            // Without this flag the markers, which stay set, would start another fitting pass
            // again and again.
            secondPass = true;
            continue;
        }
        // Automatic: shrink what does not fit, nudge what does 1 mm inside.
        QPoint nudge;
        if (Method == psm_auto && !fitting && !In.OnlyDataLayer && !group.isNull()) {
            // Back to 0.01 mm, the unit of the margins and sheet sizes compared below.
            const int left = lx(group.left() - 0);
            const int top = ly(group.top() - 0);
            const int width = lx(group.width());
            const int height = ly(group.height());
            // Compared with the full printable area and not the 99 percent used for fitting, so a
            // group of exactly that size is kept at its scale.
            if (width > M.sheetAreaW || height > M.sheetAreaH) {
                result.Restart = true;
                return result;
            }
            int dx = 0;
            int dy = 0;
            // Keeps 100 units, 1 mm, to the right margin. On a sheet 21000 wide with a right
            // margin of 500, a group at 1000 with width 19500 ends at 20500, so dx is 20400 -
            // 20500 = -100.
            if (left + width + 100 > M.sheetWidth - M.RightMarg)
                dx = M.sheetWidth - M.RightMarg - 100 - (left + width);
            if (top + height + 100 > M.sheetHeight - M.BottomMarg)
                dy = M.sheetHeight - M.BottomMarg - 100 - (top + height);
            // Checked after the right and bottom edges and with their shift included, so the left
            // and top margins win when the group cannot keep its distance on both sides.
            if (left + dx - 100 < M.LeftMarg)
                dx = M.LeftMarg + 100 - left;
            if (top + dy - 100 < M.TopMarg)
                dy = M.TopMarg + 100 - top;
            if (dx != 0 || dy != 0) {
                // One pixel further from zero, so that rounding never leaves the
                // page on the edge.
                const int nx = px(dx);
                const int ny = py(dy);
                nudge = {nx <= 0 ? nx - 1 : nx + 1, ny <= 0 ? ny - 1 : ny + 1};
            }
        }
        // Offset comes in last: neither the fit nor the nudge takes it into account.
        for (TSheetPlacement& p : placed)
            if (p.LaidOut)
                p.Bounds.translate(nudge + In.Offset);
        result.Placements = std::move(placed);
        return result;
    }
}

} // namespace

// An override replaces the scale that the method would give, but the method still decides how
// positions are scaled and whether the automatic check runs.
std::vector<TSheetPlacement> LayoutSheet(const TSheetLayoutInput& In, const std::vector<TSheetLayoutPage>& Pages)
{
    const TScaleXY scale = In.ScaleOverride ? *In.ScaleOverride : SheetScaleOf(In.Method, In.StoredScale);
    LsResult result = LayoutPasses(In, Pages, scale, In.Method);
    // One repeat is enough: a restart is asked for under psm_auto alone, and the repeat runs under
    // another method.
    if (result.Restart)
        result = LayoutPasses(In, Pages, {-2, -2}, psm_ProportionalJustify);
    return result.Placements;
}

// --- The print document -------------------------------------------------------------------

TVKD2VCLCustomPrintDocument::TVKD2VCLCustomPrintDocument(QObject* AOwner)
    : QObject(AOwner), FPagesSetup(std::make_unique<TPagesSetup>())
{ }

TVKD2VCLCustomPrintDocument::~TVKD2VCLCustomPrintDocument()
{
    FPagesSetup.reset();
    if (FPrinter)
        FPrinter->ReleaseRef();
}

// The document keeps a copy in its own object. That object is cleared first, so Value must not be
// the same one.
void TVKD2VCLCustomPrintDocument::SetPagesSetup(const TPagesSetup& Value)
{
    FPagesSetup->Clear();
    Value.AssignTo(*FPagesSetup);
}

// Creates the default printer on first use. When that fails it returns null and leaves the field
// null, so callers must check the result and a later call tries again.
TTARN2LIBCustomPrinter* TVKD2VCLCustomPrintDocument::Printer()
{
    if (!FPrinter) {
        try {
            auto* printer = new TTARN2LIBPrinter;
            printer->AddRef();
            FPrinter = printer;
            UpdatePrinter();
        } catch (const std::exception& e) {
            qCWarning(lcPrint) << "no default printer:" << e.what();
            FPrinter = nullptr;
        }
    }
    return FPrinter;
}

// The new reference is taken before the old one is released. Null is accepted, and the next call
// of Printer() then sets up a default printer.
void TVKD2VCLCustomPrintDocument::SetPrinter(TTARN2LIBCustomPrinter* Value)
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

// Asking for margins can create the default printer; without one the result is a default
// TPrinterMargins.
TPrinterMargins TVKD2VCLCustomPrintDocument::PrinterMargins()
{
    TTARN2LIBCustomPrinter* printer = Printer();
    return printer ? printer->PrinterMargins() : TPrinterMargins{};
}

// Gives an empty title when there are no data sets or the ID is not found.
QString TVKD2VCLCustomPrintDocument::DocumentTitle(const QString& AFormulDataID) const
{
    model::TVKD2FormulData* data = FFormuls ? FFormuls->FormulDataByID(AFormulDataID) : nullptr;
    return data ? data->Title() : QString();
}

namespace {

// The slash stays on the result, so a file name can be appended directly: /tmp/a.PDF gives /tmp/.
// A bare name gives an empty folder.
QString PdFolderOf(const QString& FileName)
{
    const qsizetype slash = FileName.lastIndexOf(u'/');
    return slash >= 0 ? FileName.left(slash + 1) : QString();
}

// The wait cursor is put away while a dialog waits for the user, and comes back after.
class PdSuspendWaitCursor
{
public:
    // Wait cursor calls nest, so the depth is read once before the loop starts to lower it, and
    // the destructor begins the same number again.
    PdSuspendWaitCursor() : FDepth(core::WaitCursorDepth())
    {
        for (int i = 0; i < FDepth; ++i)
            core::EndWaitCursor();
    }
    ~PdSuspendWaitCursor()
    {
        for (int i = 0; i < FDepth; ++i)
            core::BeginWaitCursor();
    }
    // A copy would begin the wait cursor a second time when destroyed.
    PdSuspendWaitCursor(const PdSuspendWaitCursor&) = delete;
    PdSuspendWaitCursor& operator=(const PdSuspendWaitCursor&) = delete;

private:
    int FDepth;
};

QString PdCleanName(const QString& Title)
{
    return core::ReplaceInvalidFileNameChars(Title) + QStringLiteral(".PDF");
}

} // namespace

// False means that there was no printer or that the user cancelled; failures leave as exceptions,
// rethrown after the cleanup.
bool TVKD2VCLCustomPrintDocument::PrintPagesToPrinter()
{
    TTARN2LIBCustomPrinter* printer = Printer();
    if (!printer)
        return false;
    // The printer is held through the run, whoever lets it go meanwhile.
    printer->AddRef();
    auto* pdf = dynamic_cast<TTARN2LIBPDFPrinter*>(printer);
    // Remembered because Run switches the setting off for a moment between two files, and an
    // exception at that point would otherwise leave it off.
    const bool openFolder = pdf && pdf->OpenFolderAfterSave();
    try {
        const bool result = Run();
        printer->ReleaseRef();
        return result;
    } catch (...) {
        // A half-written job is dropped: no file is left, nothing opened or mailed.
        if (printer->Printing())
            platform::LogNeverThrow(lcPrint(), "aborting a print job", [printer] { printer->Abort(); });
        if (pdf)
            pdf->SetOpenFolderAfterSave(openFolder);
        FParentWindow.reset();
        // Released last, since the printer may go away with this reference and Abort still needs
        // it.
        printer->ReleaseRef();
        throw;
    }
}

// Returns false when the user cancels a dialog or declines to go on after a pause. In the latter
// case the sheets before the pause have already been sent.
bool TVKD2VCLCustomPrintDocument::Run()
{
    TTARN2LIBCustomPrinter* printer = FPrinter;
    printer->SetCopies(FCopies);
    printer->SetCollate(FCollate);
    printer->SetTitle(FTitle);
    auto* pdf = dynamic_cast<TTARN2LIBPDFPrinter*>(printer);

    // Counts the data sets that have a title; none, one or several decides below how a PDF gets
    // its name.
    int titled = 0;
    QString firstTitle;
    for (int i = 0; FFormuls && i < FFormuls->FormulDataCount(); ++i)
        if (!FFormuls->GetFormulData(i)->Title().isEmpty()) {
            if (titled++ == 0)
                firstTitle = FFormuls->GetFormulData(i)->Title();
        }

    bool oneFile = false;
    // The question makes sense only for several titled documents that are to be separate. In other
    // cases oneFile stays false.
    if (pdf && titled > 1 && FFormulsSeparate && !ExecuteSavePDFQuery(oneFile))
        return false;

    // A name that is already set is kept and no dialog appears.
    if (pdf && pdf->PDFFileName().isEmpty()) {
        if (titled == 1) {
            pdf->SetPDFFileName(core::ReplaceInvalidFileNameChars(firstTitle));
        } else if (titled > 1 && (oneFile || !FFormulsSeparate)) {
            const QString folder =
                pdf->TempFolderPDF() || pdf->FolderPDF().isEmpty() ? core::GetTempFolder() : pdf->FolderPDF();
            const QString proposal = !FTitle.isEmpty()
                ? PdCleanName(FTitle)
                : QStringLiteral("Pierwszy w zestawie - ") + PdCleanName(firstTitle);
            // Goes into the dialog as the proposal and comes back as the user's choice.
            QString fileName = core::AddPathDelimiter(folder) + proposal;
            bool chosen = false;
            {
                // The inner block ends right after the dialog, so the wait cursor is back before
                // printing starts.
                PdSuspendWaitCursor suspended;
                chosen = platform::UIServices().SaveFileDialog(QStringLiteral("Zapisz jako PDF"),
                                                               QStringLiteral("Pliki PDF|*.PDF"), QStringLiteral("PDF"),
                                                               fileName);
            }
            // A cancelled dialog prints nothing and says so.
            if (!chosen)
                return false;
            pdf->SetPDFFileName(fileName);
        }
    }

    // The first document of separate files is named after it.
    const auto firstListed =
        std::find_if(FPagesToPrint.begin(), FPagesToPrint.end(), [](const TRPagesToPrint& e) { return !e.EmptyPage; });
    // Keeps the folder and replaces the name: /tmp/x.PDF with the title Abc becomes /tmp/Abc.PDF.
    // Fillers are skipped in the search, and a joint file keeps the name chosen for it.
    if (pdf && !oneFile && (titled == 1 || FFormulsSeparate) && firstListed != FPagesToPrint.end()) {
        pdf->SetPDFFileName(PdFolderOf(pdf->PDFFileName())
                            + PdCleanName(DocumentTitle(FPagesSetup->GetFormulDataID(firstListed->PageSetupIndex))));
        pdf->SetPDFFileNameLock(false);
    }

    printer->BeginDoc();
    UpdatePrinter();
    // Counts the sheets and fillers since the current document began. At 0 the page opened by
    // BeginDoc is still unused, so no NewPage is needed.
    int j = 0;
    FLastFormulDataID.clear();
    FParentWindow = std::make_unique<QWidget>();
    FParentWindow->setAttribute(Qt::WA_DontShowOnScreen);

    for (size_t i = 0; i < FPagesToPrint.size(); ++i) {
        const TRPagesToPrint& entry = FPagesToPrint[i];
        // Set when a pause has just started a new job. Its first page is blank already, and a
        // NewPage would put out an empty sheet.
        bool freshJob = false;
        if (i > 0 && entry.StopBeforePrint && printer->PauseInclude()) {
            bool canStop = true;
            // The handler can veto the pause by clearing canStop; the sheet then goes into the
            // running job.
            if (FOnStopBeforePrintPage)
                FOnStopBeforePrintPage(this, entry, canStop);
            if (canStop) {
                // The job is closed before the question, so that the pages so far are printed
                // while the user handles the paper.
                printer->EndDoc();
                const QString text = QStringLiteral("Oczekiwanie na drukowanie strony nr.%1...").arg(entry.PageNo)
                    + u'\n' + QStringLiteral("Przełóż kartki i naciśnik \"Tak\"");
                if (core::AppMessageBox(text, QStringLiteral("Uwaga !"), platform::MB_ICONWARNING | platform::MB_YESNO)
                    != platform::IDYES) {
                    FParentWindow.reset();
                    return false;
                }
                printer->BeginDoc();
                freshJob = true;
            }
        }
        // A filler belongs to the document before it: a blank page in the current job
        // or file, never a document boundary.
        if (entry.EmptyPage) {
            if (j > 0 && !freshJob)
                printer->NewPage();
            // FLastFormulDataID is left alone, so the next sheet is still compared with the
            // document before the filler.
            ++j;
            continue;
        }
        const QString d = FPagesSetup->GetFormulDataID(entry.PageSetupIndex);
        if (!freshJob && j > 0) {
            if (!FFormulsSeparate) {
                printer->NewPage();
            } else if (!pdf) {
                // On paper a new document means a new job; sheets of the same document follow as
                // pages.
                if (d != FLastFormulDataID) {
                    printer->EndDoc();
                    printer->BeginDoc();
                    j = 0;
                } else {
                    printer->NewPage();
                }
            } else if (oneFile) {
                printer->NewPage();
                if (d != FLastFormulDataID) {
                    // Starts the next document on an odd page, the front in duplex printing. After
                    // 3 sheets NewPage has opened page 4, and a second one moves on to page 5;
                    // after 2 sheets page 3 is right already.
                    if (j % 2 == 1)
                        printer->NewPage();
                    j = 0;
                }
            } else if (d != FLastFormulDataID) {
                // Switched off while a file in the middle of the run is closed, so that the folder
                // is not opened for it; the EndDoc after the loop runs with the user's setting.
                const bool open = pdf->OpenFolderAfterSave();
                pdf->SetOpenFolderAfterSave(false);
                pdf->EndDoc();
                pdf->SetOpenFolderAfterSave(open);
                pdf->SetPDFFileNameLock(false);
                // The name has to change between EndDoc and BeginDoc, so that the finished file
                // keeps its own and the next one starts under the new title.
                pdf->SetPDFFileName(PdFolderOf(pdf->PDFFileName()) + PdCleanName(DocumentTitle(d)));
                pdf->BeginDoc();
                j = 0;
            } else {
                printer->NewPage();
            }
        }
        FLastFormulDataID = d;
        ++j;
        PrintSheet(entry);
    }
    // An empty list also gets here with the job open from the BeginDoc above.
    if (printer->Printing())
        printer->EndDoc();
    FParentWindow.reset();
    return true;
}

void TVKD2VCLCustomPrintDocument::PaintPanel(TVKD2VCLCustomPagePanel& Panel, QPainter& Canvas, QPoint At)
{
    // Save and restore keep the shift from adding up over the panels of a sheet.
    Canvas.save();
    Canvas.translate(At);
    Panel.PaintTo(Canvas);
    Canvas.restore();
}

// Prepares one panel per page slot, has them measured and placed together, then paints the visible
// ones. Without a usable canvas it returns and the page stays blank.
void TVKD2VCLCustomPrintDocument::PrintSheet(const TRPagesToPrint& Entry)
{
    TTARN2LIBCustomPrinter* printer = FPrinter;
    QPainter* canvas = printer->Canvas();
    if (!canvas || !canvas->device())
        return;
    const int index = Entry.PageSetupIndex;
    const int count = FPagesSetup->PageCount(index);
    const QString d = FPagesSetup->GetFormulDataID(index);
    const bool onlyData = OnlyDataLayer(FVisibleLayersSymbols);
    std::vector<std::unique_ptr<TVKD2VCLCustomPagePanel>> panels;
    std::vector<TSheetLayoutPage> pages;
    for (int n = 0; n < count; ++n) {
        const int defID = FPagesSetup->GetPageDefID(index, n);
        std::unique_ptr<TVKD2VCLCustomPagePanel> panel;
        // For the pair 0 and 17 the first slot shows 17 as a placeholder, and for 17 and 0 the
        // second one does. A lone 0 has no neighbour, stays 0 and is not laid out.
        int shown = defID;
        if (defID != 0) {
            panel = std::make_unique<TVKD2VCLPagePanel>(FParentWindow.get());
        } else {
            panel = std::make_unique<TVKD2VCLSimulatingPagePanel>(FParentWindow.get());
            // The placeholder borrows its neighbour's page, so it takes its half.
            if (n == 0 && count > 1)
                shown = FPagesSetup->GetPageDefID(index, 1);
            else if (n > 0)
                shown = FPagesSetup->GetPageDefID(index, n - 1);
        }
        panel->hide();
        panel->SetFormulDataID(d);
        panel->SetVCLFormuls(FFormuls);
        panel->SetPageNum(n + 1);
        panel->SetMarginX(0);
        panel->SetMarginY(0);
        panel->UpdateCanvas(canvas->device());
        panel->SetFormulDefSymbol(FPagesSetup->GetFormulDefSymbol(index));
        panel->SetFormulDefVersion(FPagesSetup->GetFormulDefVersion(index));
        panel->SetPageDefID(shown);
        panel->SetToPrinter(true);
        panel->SetVisibleLayersSymbols(FVisibleLayersSymbols);
        // Field corrections apply when the data layer alone is printed; a print with other layers
        // passes an empty ID.
        panel->SetFieldsCorrectID(onlyData ? FPagesSetup->GetFieldCorrectID(d) : QString());
        panel->SetFontScale(FPagesSetup->GetFontScale(index, n));
        panel->SetBlackFonts(FPagesSetup->GetPageBlackFonts(index, n));

        TSheetLayoutPage page;
        page.HasDefinition = shown != 0 && panel->PagePainter() != nullptr;
        page.Placeholder = defID == 0;
        page.SmallAngle = FPagesSetup->GetPageAngle(index, n);
        page.PagePos = FPagesSetup->GetPagePos(index, n);
        page.PagePosCorrect = FPagesSetup->GetPagePosCorrect(index, n);
        // The plain pointer stays valid after the move below, because moving the unique_ptr leaves
        // the panel where it is and panels outlives pages.
        TVKD2VCLCustomPagePanel* raw = panel.get();
        // Measuring changes the panel's angle and scale, so its state afterwards is that of the
        // last measurement; the paint loop sets the final values again.
        page.Measure = [raw](double sx, double sy, int32_t angle) {
            raw->SetRotateAngle(angle);
            raw->SetScaleX(sx);
            raw->SetScaleY(sy);
            const TRect r = raw->GetWindowRect({sx, sy});
            return QSize(r.Right - r.Left, r.Bottom - r.Top);
        };
        pages.push_back(std::move(page));
        panels.push_back(std::move(panel));
    }

    const TPrinterMargins M = printer->PrinterMargins();
    TSheetLayoutInput in;
    in.M = M;
    in.Method = FPagesSetup->GetPageScaleMethod(index);
    in.StoredScale = FPagesSetup->GetLargePageScale(index);
    in.SheetAngle = FPagesSetup->GetLargePageAngle(index);
    // Counts slots and not definitions, so a sheet with one page and a placeholder is laid out as
    // dual and the page keeps its half.
    in.DualMode = count > 1;
    in.OnlyDataLayer = onlyData;
    in.DpiX = canvas->device()->logicalDpiX();
    in.DpiY = canvas->device()->logicalDpiY();
    const std::vector<TSheetPlacement> placed = LayoutSheet(in, pages);

    // The canvas's origin is the printable area's corner.
    const QPoint origin(LoToPx(M.LeftMarg, in.DpiX, 100), LoToPx(M.TopMarg, in.DpiY, 100));
    // Placements and panels share their index, as both vectors were filled for the same slots.
    for (size_t n = 0; n < placed.size(); ++n) {
        const TSheetPlacement& p = placed[n];
        if (!p.LaidOut || !p.Visible)
            continue;
        TVKD2VCLCustomPagePanel& panel = *panels[n];
        panel.SetRotateAngle(p.Angle);
        panel.SetScaleX(p.ScaleX);
        panel.SetScaleY(p.ScaleY);
        panel.setGeometry(p.Bounds);
        panel.AdjustPanelSize();
        // Bounds count from the sheet's edge, so the margin comes off: with a left margin of 500
        // at 300 dpi origin.x is 59, and a page at pixel 59 is painted at 0.
        PaintPanel(panel, *canvas, p.Bounds.topLeft() - origin);
    }
}

} // namespace print
