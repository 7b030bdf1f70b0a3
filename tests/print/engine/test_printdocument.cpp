// The print document: the sheet layout as a table, document boundaries on a recording
// printer and on the PDF printer, stop-and-flip, the save dialog, and a failure while
// painting.
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "print/engine/printdocument.h"
#include "print/engine/savepdfquery.h"
#include "print/views/pagepanel.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/print/views/panel_fixture.h"
#include "tests/support/testkit.h"

#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using print::TPagesSetup;
using print::TRPagesToPrint;
using print::TSheetLayoutInput;
using print::TSheetLayoutPage;
using print::TSheetPlacement;

namespace {

// --- The layout ------------------------------------------------------------------------

// A4 portrait at 254 dpi: 10 logical units to the pixel, 5 mm margins.
print::TPrinterMargins PdA4(bool landscape = false)
{
    print::TPrinterMargins m;
    // All lengths are hundredths of a millimetre, so 500 is 5 mm. The printable area loses a
    // margin on both sides: 21000 - 1000 = 20000 wide and 29700 - 1000 = 28700 high in portrait.
    m.LeftMarg = m.TopMarg = m.RightMarg = m.BottomMarg = 500;
    m.sheetWidth = landscape ? 29700 : 21000;
    m.sheetHeight = landscape ? 21000 : 29700;
    m.sheetAreaW = m.sheetWidth - 1000;
    m.sheetAreaH = m.sheetHeight - 1000;
    m.lpx = m.lpy = 254;
    return m;
}

// A page of the size in logical units, measured as a panel does (quarter turns swap
// the sides).
TSheetLayoutPage PdPage(int w, int h, render::TPoint pos = {}, int angle = 0, render::TPoint correct = {})
{
    TSheetLayoutPage page;
    // This flag separates a real page from a default TSheetLayoutPage, which the layout passes
    // over.
    page.HasDefinition = true;
    page.SmallAngle = angle;
    page.PagePos = pos;
    page.PagePosCorrect = correct;
    page.Measure = [w, h](double sx, double sy, int32_t a) {
        // Angles are tenths of a degree. The remainder is made positive before comparing, since %
        // keeps the sign in C++: -900 gives -900, plus 1800 is 900, a quarter turn just like 900
        // and 2700.
        const bool turned = ((a % 1800) + 1800) % 1800 == 900;
        // Division by 10 turns units into pixels at 254 dpi, and the scales are percentages. The
        // sides swap before scaling, so sx always acts on the width as seen: 10000 x 5000 turned
        // at 100 % measures 500 x 1000.
        const int pw = int(std::lround((turned ? h : w) / 10.0 * sx / 100.0));
        const int ph = int(std::lround((turned ? w : h) / 10.0 * sy / 100.0));
        return QSize(pw, ph);
    };
    return page;
}

TSheetLayoutInput PdInput(print::TPageScaleMethod method, bool dual = false, bool landscape = false)
{
    TSheetLayoutInput in;
    in.M = PdA4(landscape);
    in.Method = method;
    in.DualMode = dual;
    // The output has the resolution of the margins, so units become pixels by the same factor of
    // 10 everywhere. Zoom and offset keep their defaults unless a test sets them.
    in.DpiX = in.DpiY = 254;
    return in;
}

} // namespace

// Each row lays out one sheet and compares pixel rectangles. The expected numbers follow from a 50
// pixel margin and a printable area of 2000 x 2870 pixels in portrait, or 2870 x 2000 in
// landscape.
TEST(SheetLayout, PlacesFitsAndNudgesPages)
{
    struct Row
    {
        const char* name;
        TSheetLayoutInput in;
        std::vector<TSheetLayoutPage> pages;
        // One rectangle in pixels for each page, in the order of the pages.
        std::vector<QRect> bounds;
        // The horizontal scale of the first page in percent, with the zoom taken out.
        double scale0;
    };
    // Used with the same page as the nudged row, so the flag alone accounts for the page staying
    // at 55.
    TSheetLayoutInput dataOnly = PdInput(print::psm_auto);
    dataOnly.OnlyDataLayer = true;
    TSheetLayoutInput scaled = PdInput(print::psm_scale);
    // Percentages for the two axes: a page of 1000 pixels comes out as 500.
    scaled.StoredScale = {50, 50};
    TSheetLayoutInput offset = PdInput(print::psm_orginal);
    // The offset is in pixels and is not zoomed: position 1000 is 100 pixels, halved to 50, plus 7
    // and 9 gives 57 and 59.
    offset.Offset = {7, 9};
    offset.ZoomX = offset.ZoomY = 50;
    // Fitting uses 99 % of the printable area and starts 0.5 % inside it. Justify: 2000 * 0.99 =
    // 1980 wide and 2870 * 0.99 = 2841 high, starting at 50 + 10 = 60 and 50 + 14 = 64. A4 on
    // landscape is bound by the height: 1980 of 2970 pixels is 66.67 %, which makes the width
    // 1400. The nudged page lies at 55, only 5 pixels inside the margin, and moves by 6.
    const std::vector<Row> rows = {
        {"original: where it is placed",
         PdInput(print::psm_orginal),
         {PdPage(21000, 29700, {1000, 2000})},
         {{100, 200, 2100, 2970}},
         100},
        {"auto, 0.5 mm from the edge: moved to lie 1 mm inside",
         PdInput(print::psm_auto),
         {PdPage(10000, 10000, {550, 550})},
         {{55 + 6, 55 + 6, 1000, 1000}},
         100},
        {"auto, well inside: stays",
         PdInput(print::psm_auto),
         {PdPage(10000, 10000, {2000, 3000})},
         {{200, 300, 1000, 1000}},
         100},
        {"auto, A4 on landscape: shrunk to 99 % and 0.5 % inside",
         PdInput(print::psm_auto, false, true),
         {PdPage(21000, 29700, {0, 0})},
         {{64, 60, 1400, 1980}},
         19800.0 / 29700 * 100},
        {"auto with only the data layer: neither shrunk nor moved",
         dataOnly,
         {PdPage(10000, 10000, {550, 550})},
         {{55, 55, 1000, 1000}},
         100},
        {"justify: each axis fills",
         PdInput(print::psm_Justify),
         {PdPage(10000, 10000, {0, 0})},
         {{60, 64, 1980, 2841}},
         198},
        {"stored scale", scaled, {PdPage(10000, 10000, {1000, 1000})}, {{100, 100, 500, 500}}, 50},
        {"zoomed on a screen: the sheet corner and the zoom",
         offset,
         {PdPage(10000, 10000, {1000, 1000})},
         {{57, 59, 500, 500}},
         100},
        {"dual: the second page relative to the first",
         PdInput(print::psm_orginal, true),
         {PdPage(10000, 10000, {1000, 1000}), PdPage(10000, 10000, {11000, 0})},
         {{100, 100, 1000, 1000}, {1200, 100, 1000, 1000}},
         100},
        {"dual, stored scale: later positions scaled",
         [] {
             // On a dual sheet the later page is placed from the first one, and its distance
             // shrinks with the scale: 100 + 1000 * 0.5 = 600. When the group is fitted instead,
             // two pages of 1000 side by side make 2000 pixels, 1980 of them fit, so both get 99 %
             // and the second starts at 60 + 990 = 1050.
             TSheetLayoutInput in = PdInput(print::psm_scale, true);
             in.StoredScale = {50, 50};
             return in;
         }(),
         {PdPage(10000, 10000, {1000, 1000}), PdPage(10000, 10000, {10000, 0})},
         {{100, 100, 500, 500}, {600, 100, 500, 500}},
         50},
        {"dual, proportional: the group fitted as a whole",
         PdInput(print::psm_ProportionalJustify, true),
         {PdPage(10000, 10000, {500, 500}), PdPage(10000, 10000, {10000, 0})},
         {{60, 64, 990, 990}, {1050, 64, 990, 990}},
         99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<TSheetPlacement> placed = print::LayoutSheet(row.in, row.pages);
        // Fatal on a mismatch, because the loop indexes both lists with the same counter.
        ASSERT_EQ(placed.size(), row.bounds.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_TRUE(placed[i].LaidOut);
            // One pixel of slack absorbs rounding of positions and sizes; the scale is checked
            // more tightly below.
            EXPECT_LE(std::abs(placed[i].Bounds.left() - row.bounds[i].left()), 1) << i;
            EXPECT_LE(std::abs(placed[i].Bounds.top() - row.bounds[i].top()), 1) << i;
            EXPECT_LE(std::abs(placed[i].Bounds.width() - row.bounds[i].width()), 1) << i;
            EXPECT_LE(std::abs(placed[i].Bounds.height() - row.bounds[i].height()), 1) << i;
        }
        // ScaleX includes the zoom. In the zoomed row it is 50 at zoom 50, and 50 * 100 / 50 gives
        // back the page's own 100 %.
        EXPECT_NEAR(placed[0].ScaleX * 100 / row.in.ZoomX, row.scale0, 0.01);
    }
}

TEST(SheetLayout, QuarterTurnsAndPlaceholders)
{
    // A turned dual sheet: both pages turned with it, the group on the first page's start.
    TSheetLayoutInput in = PdInput(print::psm_orginal, true);
    // A quarter turn for the sheet as a whole; the pages' own angles stay 0.
    in.SheetAngle = 900;
    // Before the turn the second page lies right below the first: both are 1000 x 500 pixels,
    // together 1000 x 1000.
    std::vector<TSheetLayoutPage> pages = {PdPage(10000, 5000, {1000, 1000}), PdPage(10000, 5000, {0, 5000})};
    // A placeholder takes up its room in the group but is not shown, hence LaidOut without Visible
    // below.
    pages[1].Placeholder = true;
    std::vector<TSheetPlacement> placed = print::LayoutSheet(in, pages);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].Angle, 900);
    EXPECT_EQ(placed[0].Bounds.size(), QSize(500, 1000));
    EXPECT_TRUE(placed[0].Visible);
    EXPECT_TRUE(placed[1].LaidOut);
    EXPECT_FALSE(placed[1].Visible);
    // The union is compared, so the test fixes the room taken by the pair without saying which
    // page ends up on which side.
    const QRect group = placed[0].Bounds.united(placed[1].Bounds);
    EXPECT_EQ(group.topLeft(), QPoint(100, 100));
    EXPECT_EQ(group.size(), QSize(1000, 1000)); // side by side across once turned

    // A page with no definition takes no part; one measured as 0 is not fitted.
    in = PdInput(print::psm_Justify);
    // Justify would have to divide by the measured size, so a page measured as 0 x 0 keeps 100 %.
    // The second page lacks a definition but still gets its slot in the result, which keeps the
    // indexes aligned.
    pages = {PdPage(0, 0), TSheetLayoutPage{}};
    placed = print::LayoutSheet(in, pages);
    EXPECT_DOUBLE_EQ(placed[0].ScaleX, 100);
    EXPECT_FALSE(placed[1].LaidOut);
}

// --- The run on a recording printer ------------------------------------------------------

namespace {

// A printer of the print system that records what the print document asks of it.
class PdRecordingPrinter : public print::TTARN2LIBCustomPrinter
{
public:
    // The pause argument is what PauseInclude reports; the tests below leave it at true.
    explicit PdRecordingPrinter(bool pause = true) : FPause(pause)
    {
        FImage = QImage(2100, 2970, QImage::Format_RGB32);
        // 10000 dots per metre are 10000 * 0.0254 = 254 dpi, which matches PdA4, and 2100 x 2970
        // pixels are then exactly one A4 sheet.
        FImage.setDotsPerMeterX(10000);
        FImage.setDotsPerMeterY(10000);
    }
    // Public, because the recording document writes its panels into the same list, so the order
    // between painting and page calls can be read from it.
    QStringList Log;
    // There is a canvas only while a job is open, that is from BeginDoc until EndDoc or Abort;
    // outside a job the result is null.
    QPainter* Canvas() override { return FPainter.isActive() ? &FPainter : nullptr; }
    print::TPrinterCapabilities Capabilities() override { return print::pcCopies; }
    bool Collate() override { return false; }
    int Copies() override { return FCopies; }
    QString ID() override { return QStringLiteral("Zapis"); }
    print::TPrinterOrientation Orientation() override { return print::TPrinterOrientation::poPortrait; }
    QByteArray PrinterData() override { return {}; }
    print::TPrinterMargins PrinterMargins() override { return PdA4(); }
    void SetCollate(bool) override { }
    void SetCopies(int Value) override { FCopies = Value; }
    void SetID(const QString&) override { }
    void SetOrientation(print::TPrinterOrientation) override { }
    void SetPrinterData(const QByteArray&) override { }
    void BeginDoc() override
    {
        Log << QStringLiteral("BeginDoc");
        // The one image serves every page of a job and is cleared only here. NewPage just logs, so
        // the pages of a job are painted over each other; the tests read the log, not the picture.
        FImage.fill(Qt::white);
        FPainter.begin(&FImage);
    }
    QString DriverID() override { return {}; }
    void EndDoc() override
    {
        Log << QStringLiteral("EndDoc");
        FPainter.end();
    }
    void Abort() override
    {
        Log << QStringLiteral("Abort");
        // The painter is closed as in EndDoc, so Printing() turns false and a new job can begin;
        // the log entry tells the two endings apart.
        FPainter.end();
    }
    void NewPage() override { Log << QStringLiteral("NewPage"); }
    bool PauseInclude() override { return FPause; }
    // Derived from the painter, so there is no separate flag that could disagree with it.
    bool Printing() override { return FPainter.isActive(); }
    bool SetupDialogExecute(QWidget*) override { return false; }

private:
    bool FPause;
    int FCopies = 1;
    QImage FImage;
    // Declared after the image on purpose of lifetime: members are destroyed in reverse order, and
    // a painter has to go before the device it paints on.
    QPainter FPainter;
};

// Records each painted panel (its document and rectangle) with the printer's log, and
// can fail on a chosen panel.
class PdRecordingDocument : public print::TVKD2VCLCustomPrintDocument
{
public:
    // Borrowed from the printer, and null when a test wants only the job calls in the log.
    QStringList* Log = nullptr;
    // The number of panels still to be painted before the failure. With -1 there is none, because
    // the counter moves away from 0.
    int FailAt = -1;

protected:
    void PaintPanel(print::TVKD2VCLCustomPagePanel& Panel, QPainter& Canvas, QPoint At) override
    {
        // Tested before the countdown: with FailAt = 1 the first panel is painted and lowers it to
        // 0, and the second one throws before it is logged or drawn.
        if (FailAt == 0)
            throw std::runtime_error("malowanie się nie udało");
        --FailAt;
        if (Log)
            *Log << QStringLiteral("Panel %1 %2,%3 %4x%5")
                        .arg(Panel.FormulDataID())
                        .arg(At.x())
                        .arg(At.y())
                        .arg(Panel.width())
                        .arg(Panel.height());
        // The real painting still runs, so a recorded panel has also gone through the normal
        // drawing code.
        print::TVKD2VCLCustomPrintDocument::PaintPanel(Panel, Canvas, At);
    }
};

// The test form's document under another ID and title.
void PdAddDocument(model::TVKD2Formuls& set, const QString& id, const QString& title)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("older/pagerender_doc.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    platform::TStringList lines;
    // The ID is replaced in the text before loading, so one test file can supply several documents
    // that differ in their IDs.
    lines.SetText(QString::fromUtf8(file.readAll()).replace(QStringLiteral("DOC-1"), id));
    // A failed ASSERT leaves only this helper; the calling SetUp goes on.
    ASSERT_TRUE(set.LoadFromStrings(lines));
    set.FormulDataByID(id)->SetTitle(title);
}

class PrintDocumentTest : public printtest::PrintEngineTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before any form or document is loaded.
        PrintEngineTest::SetUp();
        set = printtest::TestFormSet({QStringLiteral("pagerender_form.xml")});
        PdAddDocument(*set->Formuls(), QStringLiteral("D1"), QStringLiteral("Pierwszy"));
        PdAddDocument(*set->Formuls(), QStringLiteral("D2"), QStringLiteral("Drugi"));
        PdAddDocument(*set->Formuls(), QStringLiteral("D3"), QStringLiteral("Trzeci"));
        // The document gets a plain pointer; the set stays owned by the fixture.
        document.SetFormuls(set.get());
    }

    // One sheet per page of the document at 100 %, the page 2 cm from the corner.
    int AddSheet(const QString& id, int page)
    {
        // Returns the index of the new sheet, which is what the entries given to List refer to.
        // The sheet exists only in setup until List hands it to the document, so all sheets are
        // added before that call.
        const int i = setup.New();
        setup.SetFormulDataID(i, id);
        setup.SetFormulDefSymbol(i, QStringLiteral("TEST-1"));
        setup.SetFormulDefVersion(i, QStringLiteral("3"));
        setup.SetPageScaleMethod(i, print::psm_orginal);
        setup.SetPageDefID(i, 0, page);
        setup.SetPagePos(i, 0, {2000, 2000});
        return i;
    }
    // The list: each document's sheets in order; "-" is a filler.
    void List(const QStringList& entries)
    {
        print::TPagesToPrint list;
        for (const QString& e : entries) {
            TRPagesToPrint entry;
            // Numbered from 1 by position in the list, fillers included; the stop-and-flip
            // question shows this number.
            entry.PageNo = int(list.size()) + 1;
            if (e == u"-") {
                entry.EmptyPage = true;
                // A filler refers to no sheet, so its index is -1.
                entry.PageSetupIndex = -1;
            } else {
                // The entry is the sheet's index written as text, as returned by AddSheet.
                entry.PageSetupIndex = e.toInt();
            }
            list.push_back(entry);
        }
        // The setup goes in together with the list, since the indexes in the list have a meaning
        // only against it.
        document.SetPagesSetup(setup);
        document.SetPagesToPrint(list);
    }

    // Declared before the document, so it is destroyed after it and the document's pointer to the
    // set stays valid for its whole life.
    std::unique_ptr<print::TVKD2VCLFormuls> set;
    TPagesSetup setup;
    PdRecordingDocument document;
};

} // namespace

TEST_F(PrintDocumentTest, APrinterPrintsEachDocumentAsItsOwnJob)
{
    auto* printer = new PdRecordingPrinter;
    document.SetPrinter(printer);
    // Panels now land in the printer's log, between its own entries.
    document.Log = &printer->Log;
    AddSheet(QStringLiteral("D1"), 1);
    AddSheet(QStringLiteral("D1"), 2);
    AddSheet(QStringLiteral("D2"), 1);
    struct Row
    {
        const char* name;
        bool separate;
        QStringList list;
        QStringList log;
    };
    // The page lies 20 mm from the sheet corner, which is 200 pixels, and the canvas begins at the
    // printable area 50 pixels in: 200 - 50 = 150. The size is a full A4 at 254 dpi. Both pages of
    // D1 give the same text, so one string serves for both.
    const QString p1 = QStringLiteral("Panel D1 150,150 2100x2970");
    const QString p2 = QStringLiteral("Panel D2 150,150 2100x2970");
    // A new page is asked for only between sheets of one job: BeginDoc already provides the first.
    // A filler shows as a NewPage with no panel after it, and the last one still falls inside the
    // job of D2.
    const Row rows[] = {
        {"one job without separate documents",
         false,
         {"0", "1", "2"},
         {"BeginDoc", p1, "NewPage", p1, "NewPage", p2, "EndDoc"}},
        {"a job per document",
         true,
         {"0", "1", "2"},
         {"BeginDoc", p1, "NewPage", p1, "EndDoc", "BeginDoc", p2, "EndDoc"}},
        {"a filler belongs to the document before it",
         true,
         {"0", "-", "2", "-"},
         {"BeginDoc", p1, "NewPage", "EndDoc", "BeginDoc", p2, "NewPage", "EndDoc"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same printer serves every row, so the log has to start empty.
        printer->Log.clear();
        document.SetFormulsSeparate(row.separate);
        List(row.list);
        EXPECT_TRUE(document.PrintPagesToPrinter());
        EXPECT_EQ(printer->Log, row.log);
    }
}

TEST_F(PrintDocumentTest, StopAndFlipEndsTheJobAndAsks)
{
    auto* printer = new PdRecordingPrinter;
    document.SetPrinter(printer);
    AddSheet(QStringLiteral("D1"), 1);
    AddSheet(QStringLiteral("D1"), 2);
    AddSheet(QStringLiteral("D1"), 1);
    List({"0", "1", "2"});
    print::TPagesToPrint list = document.PagesToPrint();
    // The stop is set on the third sheet, after List has built the entries, and the changed list
    // is then handed back to the document.
    list[2].StopBeforePrint = true;
    document.SetPagesToPrint(list);

    ui.BoxAnswers = {platform::IDYES};
    EXPECT_TRUE(document.PrintPagesToPrinter());
    // The running job is closed before the question, so the finished sheets can come out and be
    // turned. After Yes the third sheet opens a new job, which is why no NewPage precedes it. No
    // panels appear, because the document has no log here.
    EXPECT_EQ(printer->Log, (QStringList{"BeginDoc", "NewPage", "EndDoc", "BeginDoc", "EndDoc"}));
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, u"Oczekiwanie na drukowanie strony nr.3...\nPrzełóż kartki i naciśnik \"Tak\"");
    EXPECT_EQ(ui.Boxes[0].Caption, u"Uwaga !");

    printer->Log.clear();
    ui.BoxAnswers = {platform::IDNO};
    // No ends the run with false. The first job was already closed in the normal way, so its two
    // sheets stay printed and there is no Abort.
    EXPECT_FALSE(document.PrintPagesToPrinter());
    EXPECT_EQ(printer->Log, (QStringList{"BeginDoc", "NewPage", "EndDoc"}));

    // The handler may let the sheet go on without a stop.
    printer->Log.clear();
    // The handler answers through the reference: with false the third sheet continues the open job
    // with a NewPage, and the number of boxes stays at the two from before.
    document.SetOnStopBeforePrintPage([](QObject*, const TRPagesToPrint&, bool& canStop) { canStop = false; });
    EXPECT_TRUE(document.PrintPagesToPrinter());
    EXPECT_EQ(printer->Log, (QStringList{"BeginDoc", "NewPage", "NewPage", "EndDoc"}));
    EXPECT_EQ(ui.Boxes.size(), 2);
}

TEST_F(PrintDocumentTest, AFailureWhilePaintingAbortsTheJob)
{
    auto* printer = new PdRecordingPrinter;
    document.SetPrinter(printer);
    AddSheet(QStringLiteral("D1"), 1);
    AddSheet(QStringLiteral("D1"), 2);
    List({"0", "1"});
    // The first sheet is painted and the second fails, so the failure comes in the middle of an
    // open job.
    document.FailAt = 1;
    EXPECT_THROW(document.PrintPagesToPrinter(), std::runtime_error);
    // Abort takes the place of EndDoc, and the exception still reaches the caller.
    EXPECT_EQ(printer->Log, (QStringList{"BeginDoc", "NewPage", "Abort"}));
}

// --- The run on the PDF printer ---------------------------------------------------------------

namespace {

print::TTARN2LIBPDFPrinter* PdPdfPrinter(const QString& folder)
{
    auto* pdf = new print::TTARN2LIBPDFPrinter;
    // The temporary folder is switched off so that the files land in the given folder, where the
    // tests can list them.
    pdf->SetTempFolderPDF(false);
    pdf->SetFolderPDF(folder);
    pdf->SetOpenFolderAfterSave(true);
    return pdf;
}

int PdPages(const QString& file)
{
    const printtest::ToolRun run =
        printtest::RunPdfTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), file});
    // Gives -1 when qpdf did not run or reported an error, a value that no expected page count can
    // equal.
    return run.Ran && run.ExitCode == 0 ? run.Output.trimmed().toInt() : -1;
}

// Answers the one-file question.
std::function<int(QDialog*)> PdAnswer(bool oneFile)
{
    // The choice is captured by value, because the function is called long after PdAnswer has
    // returned. It works the real buttons, and the dialog's own result decides what the print run
    // does next.
    return [oneFile](QDialog* dialog) {
        auto* query = static_cast<print::TVKD2SavePDFQuery*>(dialog);
        QTest::mouseClick(oneFile ? query->c_OneFile : query->c_ManyFiles, Qt::LeftButton);
        QTest::mouseClick(query->b_Save, Qt::LeftButton);
        return dialog->result();
    };
}

} // namespace

TEST_F(PrintDocumentTest, SeparatePdfFilesAreNamedAfterTheDocumentsAndTheFolderShownOnce)
{
    const QString folder = Path(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    print::TTARN2LIBPDFPrinter* pdf = PdPdfPrinter(folder);
    document.SetPrinter(pdf);
    document.SetFormulsSeparate(true);
    AddSheet(QStringLiteral("D1"), 1);
    AddSheet(QStringLiteral("D2"), 1);
    AddSheet(QStringLiteral("D2"), 2);
    AddSheet(QStringLiteral("D3"), 1);
    // Three documents of two pages each: D1 with a filler, D2 with two sheets, D3 with a filler.
    List({"0", "-", "1", "2", "3", "-"});
    // One answer is enough: the question comes once for the run, not once for each file.
    ui.ModalAnswers.append(PdAnswer(false));
    EXPECT_TRUE(document.PrintPagesToPrinter());
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // The names come from the titles, not the IDs, and are listed alphabetically rather than in
    // print order.
    EXPECT_EQ(files, (QStringList{"Drugi.PDF", "Pierwszy.PDF", "Trzeci.PDF"}));
    EXPECT_EQ(PdPages(QDir(folder).filePath(QStringLiteral("Pierwszy.PDF"))), 2); // with its filler
    EXPECT_EQ(PdPages(QDir(folder).filePath(QStringLiteral("Drugi.PDF"))), 2);
    EXPECT_EQ(PdPages(QDir(folder).filePath(QStringLiteral("Trzeci.PDF"))), 2);
    const QList<testsupport::UICall> shown = ui.CallsNamed(QStringLiteral("ShowItemsInFolder"));
    // A run that writes three files opens the folder a single time, after collecting their names.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Args.size(), 4); // the folder and the three files
    // The setting reads the same after the run as PdPdfPrinter left it.
    EXPECT_TRUE(pdf->OpenFolderAfterSave());
}

TEST_F(PrintDocumentTest, OnePdfStartsEachDocumentOnAnOddPage)
{
    const QString folder = Path(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    print::TTARN2LIBPDFPrinter* pdf = PdPdfPrinter(folder);
    pdf->SetOpenFolderAfterSave(false);
    document.SetPrinter(pdf);
    document.SetFormulsSeparate(true);
    AddSheet(QStringLiteral("D1"), 1);
    AddSheet(QStringLiteral("D1"), 2);
    AddSheet(QStringLiteral("D1"), 1);
    AddSheet(QStringLiteral("D2"), 1);
    // D1 has three pages, an odd number, so D2 would begin on page 4 without a blank one in
    // between.
    List({"0", "1", "2", "3"});
    // Cancelling the question or the save dialog prints nothing and says so.
    ui.ModalAnswers.append([](QDialog* dialog) {
        QTest::mouseClick(static_cast<print::TVKD2SavePDFQuery*>(dialog)->b_Cancel, Qt::LeftButton);
        return dialog->result();
    });
    EXPECT_FALSE(document.PrintPagesToPrinter());
    ui.ModalAnswers.append(PdAnswer(true));
    // An empty answer is a cancelled save dialog: the second run gets past the question and stops
    // there.
    ui.DialogAnswers.append(std::nullopt);
    EXPECT_FALSE(document.PrintPagesToPrinter());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    const QString chosen = QDir(folder).filePath(QStringLiteral("Zestaw.PDF"));
    ui.ModalAnswers.append(PdAnswer(true));
    ui.DialogAnswers.append(QStringList{chosen});
    EXPECT_TRUE(document.PrintPagesToPrinter());
    // 3 pages of D1, 1 blank and 1 page of D2 make 5, which puts D2 on page 5.
    EXPECT_EQ(PdPages(chosen), 5); // three pages, a blank one, the next document
    const QList<testsupport::UICall> asked = ui.CallsNamed(QStringLiteral("SaveFileDialog"));
    // Three runs but two save dialogs, because the first run ended at the question.
    ASSERT_EQ(asked.size(), 2);
    // The proposed name is built from the title of the first document in the set.
    EXPECT_TRUE(asked[0].Args.join(u'|').contains(QStringLiteral("Pierwszy w zestawie - Pierwszy.PDF")));
}

TEST_F(PrintDocumentTest, AFailedPdfLeavesNoFileAndSendsNoMail)
{
    const QString folder = Path(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    print::TTARN2LIBPDFPrinter* pdf = PdPdfPrinter(folder);
    // Mail and launching are switched on here, and opening the folder by PdPdfPrinter, so the zero
    // counts at the end show that the failure held all three back.
    pdf->SetSendEmail(true);
    pdf->SetAutoLaunch(true);
    document.SetPrinter(pdf);
    AddSheet(QStringLiteral("D1"), 1);
    AddSheet(QStringLiteral("D1"), 2);
    List({"0", "1"});
    set->Formuls()->FormulDataByID(QStringLiteral("D2"))->SetTitle(QString());
    set->Formuls()->FormulDataByID(QStringLiteral("D3"))->SetTitle(QString());
    document.FailAt = 1;
    EXPECT_THROW(document.PrintPagesToPrinter(), std::runtime_error);
    // The first page was already painted when the second failed, yet no partial file may remain.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ui.CountOf(QStringLiteral("SendMail")), 0);
    EXPECT_EQ(ui.CountOf(QStringLiteral("OpenDocument")), 0);
    EXPECT_EQ(ui.CountOf(QStringLiteral("ShowItemsInFolder")), 0);
    EXPECT_FALSE(pdf->Printing());
}

// The printed PDF page, rasterised, shows what the page panel paints into an image at
// the same resolution: the same drawing layer, within smoothing.
TEST_F(PrintDocumentTest, ThePrintedPageEqualsThePanelsImage)
{
    const QString folder = Path(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    print::TTARN2LIBPDFPrinter* pdf = PdPdfPrinter(folder);
    pdf->SetOpenFolderAfterSave(false);
    pdf->SetPDFFileName(QStringLiteral("strona"));
    // The lock keeps the name given above, so the result is found as strona.PDF.
    pdf->SetPDFFileNameLock(true);
    document.SetPrinter(pdf);
    const int sheet = AddSheet(QStringLiteral("D1"), 1);
    // Overrides the 2 cm of AddSheet, so that page and sheet share a corner and both pictures can
    // be compared pixel by pixel. It has to come before List hands the setup over.
    setup.SetPagePos(sheet, 0, {0, 0});
    List({"0"});
    ASSERT_TRUE(document.PrintPagesToPrinter());
    const QString file = QDir(folder).filePath(QStringLiteral("strona.PDF"));
    const QString prefix = Path(QStringLiteral("raster"));
    // The page is rendered at 100 dpi, and -singlefile keeps a page number out of the output name,
    // so the picture is the prefix plus .png.
    const printtest::ToolRun run =
        printtest::RunPdfTool(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), file, prefix});
    // Without the tool there is nothing to compare with, so the test is skipped instead of failed.
    if (!run.Ran)
        GTEST_SKIP() << "pdftoppm missing";
    const QImage printed = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    // Also catches a tool that ran but wrote no readable picture.
    ASSERT_FALSE(printed.isNull());

    QImage image(printed.size(), QImage::Format_RGB32);
    // 3937 dots per metre are 100 dpi, the resolution asked of pdftoppm. It is set before the
    // panel receives the image.
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    image.fill(Qt::white);
    print::TVKD2VCLPagePanel panel;
    panel.SetVCLFormuls(set.get());
    // The same form, version, document and page as AddSheet puts on the sheet; if one of them
    // differed, the pictures would show different content.
    panel.SetFormulDefSymbol(QStringLiteral("TEST-1"));
    panel.SetFormulDefVersion(QStringLiteral("3"));
    panel.SetFormulDataID(QStringLiteral("D1"));
    panel.SetPageDefID(1);
    panel.SetToPrinter(true);
    panel.UpdateCanvas(&image);
    panel.AdjustPanelSize();
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        // Smoothing is switched on because pdftoppm smooths edges and text as well; otherwise
        // every outline would count as a difference.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        panel.PaintTo(painter);
    }
    // Inside the printable area (5 mm is 20 pixels), pixels that differ by more than
    // smoothing does. The 2 × 2 bitmap (10..30 × 70..90 mm) is left out: poppler shows
    // the PDF's copy of it in grey (noted for the drawing layer).
    const QRect bitmap(37, 273, 84, 84);
    int compared = 0;
    int differing = 0;
    int inked = 0;
    // Two pixels more than the 20 of the margin, so the smoothed edge of the printable area is not
    // compared.
    for (int y = 22; y < image.height() - 22; ++y)
        for (int x = 22; x < image.width() - 22; ++x) {
            if (bitmap.contains(x, y))
                continue;
            const QRgb a = image.pixel(x, y);
            const QRgb b = printed.pixel(x, y);
            ++compared;
            // Counts dark pixels of the panel's image, so that two nearly blank pictures cannot
            // pass as equal.
            inked += qGray(a) < 200 ? 1 : 0;
            // The largest difference among the three colour channels decides, so a change of hue
            // counts even where the brightness agrees.
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            differing += d > 96 ? 1 : 0;
        }
    EXPECT_GT(inked, 10000);
    // At most a third of a percent may differ: of roughly 870 000 compared pixels that is about
    // 2900.
    EXPECT_LT(differing, compared / 300) << differing << " of " << compared;
}
