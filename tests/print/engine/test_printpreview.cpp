// The print preview: the zoom for the printer's sheet, the basic page setups from the
// form definitions, the panels of the current sheet (a page shown under several numbers),
// clicks and double clicks, the host's painting, painter resets and the resize debounce.
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "model/older/pagepainter.h"
#include "print/engine/printpreview.h"
#include "print/views/pagepanel.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/print/views/panel_fixture.h"
#include "tests/support/testkit.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A PDF printer's sheet: A4 with 5 mm margins in either orientation.
print::TTARN2LIBPDFPrinter* PvPrinter(bool landscape)
{
    // The tests pass this raw pointer straight to SetPrinter and never delete it themselves.
    auto* pdf = new print::TTARN2LIBPDFPrinter;
    pdf->SetOrientation(landscape ? print::TPrinterOrientation::poLandscape : print::TPrinterOrientation::poPortrait);
    return pdf;
}

// Loads one more document into the set from a test file. The ASSERT lines leave only this helper,
// so after a failed load the calling test still runs on, with the failure recorded.
void PvAddDocument(model::TVKD2Formuls& set, const QString& id,
                   const QString& form = QStringLiteral("pagerender_doc.xml"))
{
    QFile file(testsupport::TestDataPath(QStringLiteral("older/") + form));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    platform::TStringList lines;
    // The file always carries the ID DOC-1. Replacing it in the text before parsing gives each
    // load an ID of its own, so one file can serve as D1, D2 and D3.
    lines.SetText(QString::fromUtf8(file.readAll()).replace(QStringLiteral("DOC-1"), id));
    ASSERT_TRUE(set.LoadFromStrings(lines));
}

// The viewer counting its layouts.
class PvViewer : public print::TVKD2VCLPrintDocumentViewer
{
public:
    using print::TVKD2VCLPrintDocumentViewer::TVKD2VCLPrintDocumentViewer;
    // Tests set this back to 0 after the first layout, so that only the layouts they provoke
    // themselves are counted.
    int Layouts = 0;
    void UpdatePanelsPosition() override
    {
        ++Layouts;
        print::TVKD2VCLPrintDocumentViewer::UpdatePanelsPosition();
    }
};

class PrintPreviewTest : public printtest::PrintEngineTest
{
protected:
    // The form goes in first, then three documents of two sheets each. The set therefore numbers
    // its sheets 1 and 2 for D1, 3 and 4 for D2, 5 and 6 for D3, and the page numbers in the tests
    // rely on this order.
    void SetUp() override
    {
        PrintEngineTest::SetUp();
        set = printtest::TestFormSet({QStringLiteral("pagerender_form.xml")});
        PvAddDocument(*set->Formuls(), QStringLiteral("D1"));
        PvAddDocument(*set->Formuls(), QStringLiteral("D2"));
        PvAddDocument(*set->Formuls(), QStringLiteral("D3"));
        // A fixed resolution keeps the expected pixel sizes independent of the machine: 297 mm /
        // 25.4 × 96 gives 1122.52 pixels.
        viewer.SetScreenDpi(96);
        // The handler reads the two fields at each call, so the viewer shows page 1 at index 0
        // unless a test changes them.
        viewer.SetOnGetPageToPrint([this](QObject*, int& num, int& index) {
            num = pageNum;
            index = pageIndex;
        });
    }
    // Declared before the viewer, which is handed only the bare pointer: members are destroyed in
    // reverse order, so the viewer goes first and the set outlives it.
    std::unique_ptr<print::TVKD2VCLFormuls> set;
    PvViewer viewer;
    int pageNum = 1;
    int pageIndex = 0;
};

} // namespace

TEST_F(PrintPreviewTest, TheZoomFitsTheTighterSideOfALandscapeSheet)
{
    viewer.SetPrinter(PvPrinter(true));
    viewer.resize(600, 600);
    viewer.UpdateSize();
    // 297 × 210 mm at 96 dpi is 1122.5 × 793.7 pixels: the width is tighter.
    EXPECT_NEAR(viewer.ScaleX(), 600 / 1122.52 * 100, 0.01);
    // At this zoom the sheet is 793.7 × 600 / 1122.52, about 424 pixels high. The 176 pixels left
    // over are split evenly, which puts the corner 88 pixels down.
    EXPECT_EQ(viewer.SheetCorner(), QPoint(0, (600 - 424) / 2));
    // Now the height decides: 300 / 793.7 is about 0.378, while the width would allow 600 /
    // 1122.52, about 0.535. The sheet fills the height, so its corner lies at the top edge.
    viewer.resize(600, 300);
    viewer.UpdateSize();
    EXPECT_NEAR(viewer.ScaleY(), 300 / 793.7 * 100, 0.01);
    EXPECT_EQ(viewer.SheetCorner().y(), 0);
    // Only the ratio of the two scales is checked, because stretching the sheet sideways may also
    // change the zoom that fits it.
    viewer.SetPrintScaleX(200);
    viewer.UpdateSize();
    EXPECT_NEAR(viewer.ScaleX(), 2 * viewer.ScaleY(), 0.01);
}

// The same viewer goes through three states of the set: all documents, D2 removed, and the preview
// moved on to the second remaining document. Each step builds the setup again and checks which
// document every sheet now belongs to.
TEST_F(PrintPreviewTest, BasicSetupsShareSheetsByFormAndFollowTheSet)
{
    viewer.SetVCLFormuls(set.get());
    EXPECT_EQ(viewer.GetMaxPageNum(), 6);
    std::unique_ptr<print::TPagesSetup> pages = viewer.CreateOrgPagesSetup({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(pages->Count(), 6);
    // Sheet indexes start at 0 while page numbers start at 1. Index 2 is thus page 3, the first
    // sheet of D2, and index 3 is its second sheet, which holds page definition 2.
    EXPECT_EQ(pages->GetFormulDataID(2), u"D2");
    EXPECT_EQ(pages->GetPageDefID(3, 0), 2);
    // The second sheet of every document is one object.
    EXPECT_EQ(pages->GetLargePage(1), pages->GetLargePage(3));
    EXPECT_EQ(pages->GetLargePage(1), pages->GetLargePage(5));
    // Sharing is by sheet of the form, not by form alone: the first and second sheets of D1 remain
    // two objects. Because of the sharing, a change made through one document's sheet is seen by
    // the others as well.
    EXPECT_NE(pages->GetLargePage(0), pages->GetLargePage(1));
    EXPECT_EQ(pages->GetPagePos(0, 0), (render::TPoint{500, 500})); // the page's default margins
    // Building the setups must not by itself count as modifying them.
    EXPECT_FALSE(viewer.IsModifiedBasicPagesSetup());

    // A document removed from the set loses exactly its sheets.
    ASSERT_TRUE(set->Formuls()->FormulDataRemove(QStringLiteral("D2")));
    // Two documents of two sheets are left, so the pages now run from 1 to 4 and D3 has moved up
    // to pages 3 and 4.
    pages = viewer.CreateOrgPagesSetup({1, 2, 3, 4});
    const print::TPagesSetup& basic = viewer.BasicPagesSetup();
    ASSERT_EQ(basic.Count(), 4);
    for (int i = 0; i < basic.Count(); ++i)
        EXPECT_NE(basic.GetFormulDataID(i), u"D2");
    EXPECT_EQ(pages->GetFormulDataID(3), u"D3");

    // Counted from the document previewed.
    viewer.SetFormulDataIndex(1);
    // With D2 gone the documents are D1 at index 0 and D3 at index 1, so page 1 counted from index
    // 1 is the first sheet of D3.
    pages = viewer.CreateOrgPagesSetup({1});
    ASSERT_EQ(pages->Count(), 1);
    EXPECT_EQ(pages->GetFormulDataID(0), u"D3");

    QStringList list;
    // The viewer still stands at document 1, yet page 2 is answered with D1: with -1 as the
    // document index the count runs from the start of the set.
    ASSERT_TRUE(viewer.GetFormulList(2, false, 1, -1, list));
    EXPECT_EQ(list, (QStringList{"2", "D1", "TEST-1=3", "2=1"}));
    // One list serves both calls and the whole list is compared, so it is emptied in between.
    list.clear();
    // On a dual sheet both pages of D1 belong to sheet 1, so a single line names the document and
    // its two pages.
    ASSERT_TRUE(viewer.GetFormulList(1, true, 0, -1, list));
    EXPECT_EQ(list, (QStringList{"D1=1=1,2=2"}));
}

TEST_F(PrintPreviewTest, AnEmptySecondPageGetsAPlaceholderWithTheFirstPagesGeometry)
{
    // The test form's dual sheet with its second half empty.
    auto component = std::make_unique<print::TVKD2VCLFormuls>();
    auto* model = new model::TVKD2Formuls;
    component->SetFormuls(model);
    {
        QFile file(testsupport::TestDataPath(QStringLiteral("older/pagerender_form.xml")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        platform::TStringList lines;
        // The second half of the dual sheet now names page 0 instead of page 2. The change is made
        // in the text, before the model reads the definition.
        lines.SetText(QString::fromUtf8(file.readAll())
                          .replace(QStringLiteral("<DPL>\"1=1,2\"</DPL>"), QStringLiteral("<DPL>\"1=1,0\"</DPL>")));
        ASSERT_TRUE(model->LoadFromStrings(lines));
    }
    PvAddDocument(*model, QStringLiteral("D1"));
    viewer.SetPrinter(PvPrinter(true));
    viewer.SetDualPagesMode(true);
    viewer.SetVCLFormuls(component.get());
    // The returned setup is dropped at once; the call is made for the basic setup it leaves in the
    // viewer.
    viewer.CreateOrgPagesSetup({1});
    viewer.resize(800, 600);
    viewer.UpdateAndRepaint(false);
    ASSERT_EQ(viewer.PagePanels().Count(), 2);
    print::TVKD2VCLCustomPagePanel* page = viewer.PagePanels().GetItems(0);
    print::TVKD2VCLCustomPagePanel* placeholder = viewer.PagePanels().GetItems(1);
    // Page definition 0 marks the placeholder. It still has a painter and takes the first page's
    // logical size, but it stays hidden because there is nothing to show.
    EXPECT_EQ(placeholder->GetPageDefID(), 0);
    ASSERT_NE(placeholder->PagePainter(), nullptr);
    EXPECT_EQ(placeholder->SizeOrgLog(), page->SizeOrgLog());
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_FALSE(page->isHidden());
}

TEST_F(PrintPreviewTest, AClickMayMoveThreePixelsButNotFour)
{
    int clicks = 0;
    viewer.SetOnMouseClick([&clicks](QObject*, QPoint, bool&) { ++clicks; });
    viewer.resize(300, 300);
    viewer.show();
    QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(100, 100));
    // The pointer moves 3 pixels on both axes, about 4.2 in a straight line, and it still counts
    // as a click: the limit applies to each axis by itself.
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(103, 97));
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(100, 100));
    // Four pixels on one axis are enough to refuse the click, although the other axis did not
    // move.
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(104, 100));
    EXPECT_EQ(clicks, 1);
}

TEST_F(PrintPreviewTest, SeveralResizesLayThePanelsOutOnce)
{
    viewer.SetPrinter(PvPrinter(false));
    viewer.SetVCLFormuls(set.get());
    viewer.resize(400, 500);
    viewer.show();
    viewer.UpdateAndRepaint(false);
    // The first layout is done by now and must not be counted.
    viewer.Layouts = 0;
    // Every size differs from the one before, so every call really resizes the viewer and starts
    // the wait again.
    for (const QSize size : {QSize(410, 500), QSize(420, 510), QSize(430, 520)}) {
        viewer.resize(size);
        EXPECT_TRUE(viewer.UpdateTimer().isActive());
        EXPECT_EQ(viewer.UpdateTimer().interval(), 50);
    }
    EXPECT_EQ(viewer.Layouts, 0);
    // The handler is called directly instead of waiting 50 ms. No event loop runs between the
    // resizes and this call, so the timer cannot fire by itself and spoil the count.
    viewer.OnUpdateTimer(); // the timer's time has come
    EXPECT_EQ(viewer.Layouts, 1);
    // The handler has to stop the timer, or an idle viewer would be laid out again at every
    // interval.
    EXPECT_FALSE(viewer.UpdateTimer().isActive());
    ASSERT_EQ(viewer.PagePanels().Count(), 1);
    EXPECT_FALSE(viewer.PagePanels().GetItems(0)->isHidden());
}

TEST_F(PrintPreviewTest, TheHostsValuesComeBeforeThePageSetup)
{
    viewer.SetPrinter(PvPrinter(false));
    viewer.SetVCLFormuls(set.get());
    viewer.CreateOrgPagesSetup({1});
    viewer.resize(400, 500);
    viewer.UpdateAndRepaint(false);
    ASSERT_EQ(viewer.PagePanels().Count(), 1);
    print::TVKD2VCLCustomPagePanel* panel = viewer.PagePanels().GetItems(0);
    EXPECT_EQ(panel->RotateAngle(), 0);
    // A copy of the size, because the same panel object is laid out again below.
    const QSize upright = panel->size();
    viewer.SetOnGetLargePageAngle([](QObject*, int& angle) { angle = 900; });
    viewer.SetOnGetPageFontScale([](QObject*, int, int& scale) { scale = 80; });
    // The page setup has not been touched since the first layout, so the new angle and scale can
    // only have come from the handlers, which are asked during this call.
    viewer.UpdatePanelsPosition();
    EXPECT_EQ(panel->RotateAngle(), 900);
    EXPECT_EQ(panel->FontScale(), 80);
    EXPECT_NE(panel->size(), upright);
}

namespace {

// A viewer whose sheet lists its first page under several numbers.
class PvCloneViewer : public PvViewer
{
public:
    using PvViewer::PvViewer;
    // The page numbers under which page definition 1 is listed, separated by semicolons. The
    // default gives the line D1="1=1;2;3", three numbers for one page.
    QString Numbers = QStringLiteral("1;2;3");
    bool GetFormulList(int APageNum, bool ADualModePage, int OutFormat, int AFormulDataIndex, QStringList& FormulList,
                       std::vector<model::TVKD2PageDefinition*>* AObjects = nullptr) const override
    {
        // Only format 0 is replaced; every other format still gets the viewer's real answer.
        if (OutFormat != 0)
            return PvViewer::GetFormulList(APageNum, ADualModePage, OutFormat, AFormulDataIndex, FormulList, AObjects);
        FormulList << QStringLiteral("D1=\"1=%1\"").arg(Numbers);
        return true;
    }
};

} // namespace

TEST_F(PrintPreviewTest, APageListedUnderSeveralNumbersShowsOncePerNumberThroughClones)
{
    PvCloneViewer clones;
    clones.SetScreenDpi(96);
    clones.SetOnGetPageToPrint([](QObject*, int& num, int& index) {
        num = 1;
        index = 0;
    });
    clones.SetPrinter(PvPrinter(false));
    clones.SetVCLFormuls(set.get());
    clones.resize(400, 500);
    clones.UpdateAndRepaint(false);
    model::TVKD2FormulDefinition* def = set->FormulDefinitionBySymbol(QStringLiteral("TEST-1"), QStringLiteral("3"));
    ASSERT_NE(def, nullptr);
    // Counted after the first layout, so the clones already made are included and any further one
    // would show as a difference.
    const int pageDefs = def->PageDefCount();
    ASSERT_EQ(clones.PagePanels().Count(), 3);
    std::vector<print::TVKD2VCLCustomPagePanel*> first;
    for (int i = 0; i < 3; ++i) {
        print::TVKD2VCLCustomPagePanel* panel = clones.PagePanels().GetItems(i);
        first.push_back(panel);
        EXPECT_EQ(panel->PageNum(), i + 1);
        EXPECT_EQ(panel->FormulDataID(), u"D1");
        // The clones can be found in the form definition by their own IDs, just like the original
        // page.
        ASSERT_NE(def->PageDefByID(panel->GetPageDefID()), nullptr);
        ASSERT_NE(panel->PagePainter(), nullptr) << i;
        // Each copy shows the page's own content.
        EXPECT_EQ(panel->SizeOrgLog(), first[0]->SizeOrgLog());
    }
    // The first number uses the original page definition 1; the other two each get a clone with an
    // ID different from 1 and from each other.
    EXPECT_EQ(first[0]->GetPageDefID(), 1);
    EXPECT_NE(first[1]->GetPageDefID(), first[2]->GetPageDefID());
    EXPECT_NE(first[1]->GetPageDefID(), 1);

    // A refresh keeps the panels and makes no further clones.
    clones.UpdatePanels();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clones.PagePanels().GetItems(i), first[size_t(i)]);
    EXPECT_EQ(def->PageDefCount(), pageDefs);

    // A number 0 shows nothing; fewer numbers drop the panels beyond them.
    const int secondID = first[1]->GetPageDefID();
    // The first place now has number 0 and the third is missing, so only the second place is left.
    // It keeps its clone and its number 2.
    clones.Numbers = QStringLiteral("0;2");
    clones.UpdatePanels();
    ASSERT_EQ(clones.PagePanels().Count(), 1);
    EXPECT_EQ(clones.PagePanels().GetItems(0)->GetPageDefID(), secondID);
    EXPECT_EQ(clones.PagePanels().GetItems(0)->PageNum(), 2);
}

TEST_F(PrintPreviewTest, TheHostPaintsAfterTheSheetAndHearsDoubleClicks)
{
    viewer.SetPrinter(PvPrinter(false));
    viewer.SetVCLFormuls(set.get());
    viewer.resize(400, 500);
    viewer.show();
    viewer.UpdateAndRepaint(false);
    int paints = 0;
    viewer.SetOnPaint([&paints](QObject*, QPainter& canvas) {
        ++paints;
        canvas.fillRect(QRect(0, 0, 400, 40), Qt::blue); // over the sheet's top
    });
    // Children are left out of the rendering, so a panel cannot cover the band the handler paints.
    QImage image(viewer.size(), QImage::Format_RGB32);
    viewer.render(&image, {}, {}, QWidget::DrawWindowBackground); // the control alone, no panels
    // A lower bound only, because any other paint event of the shown viewer calls the handler too.
    EXPECT_GE(paints, 1);
    // The handler fills rows 0 to 39: row 20 must be blue, and row 60, below the band, must not.
    EXPECT_EQ(image.pixelColor(200, 20), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(200, 60), QColor(Qt::blue));

    int doubles = 0;
    viewer.SetOnDblClick([&doubles](QObject* sender) {
        // The sender is the viewer even when the double click landed on one of its panels.
        EXPECT_NE(qobject_cast<print::TVKD2VCLCustomPrintDocumentViewer*>(sender), nullptr);
        ++doubles;
    });
    ASSERT_EQ(viewer.PagePanels().Count(), 1);
    print::TVKD2VCLCustomPagePanel* panel = viewer.PagePanels().GetItems(0);
    ASSERT_FALSE(panel->isHidden());
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubles, 1);
    // The event goes straight to the viewer, without passing through a panel.
    QTest::mouseDClick(&viewer, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(doubles, 2);
}

TEST_F(PrintPreviewTest, RepaintAllDropsEachPaintersRecordingAndLabelsRefreshTheLayout)
{
    viewer.SetPrinter(PvPrinter(false));
    viewer.SetVCLFormuls(set.get());
    viewer.resize(400, 500);
    viewer.show();
    viewer.UpdateAndRepaint(false);
    // A marker value: it must survive the reset below.
    viewer.SetFieldCorrectID(QStringLiteral("K1"));
    ASSERT_EQ(viewer.PagePanels().Count(), 1);
    print::TVKD2VCLCustomPagePanel* panel = viewer.PagePanels().GetItems(0);
    (void)panel->grab(); // records the page
    ASSERT_NE(panel->PagePainter(), nullptr);
    ASSERT_TRUE(panel->PagePainter()->HasRecording());
    viewer.RepaintAll();
    EXPECT_FALSE(panel->PagePainter()->HasRecording());
    EXPECT_EQ(panel->FieldsCorrectID(), u"K1"); // a reset, not a new correction set
    (void)panel->grab();
    EXPECT_TRUE(panel->PagePainter()->HasRecording());

    viewer.Layouts = 0;
    // Switching the labels lays the panels out exactly once and keeps the existing panel object.
    viewer.SetPageLabelsVisible(true);
    EXPECT_TRUE(viewer.PageLabelsVisible());
    EXPECT_EQ(viewer.Layouts, 1);
    EXPECT_EQ(viewer.PagePanels().GetItems(0), panel);
}

TEST_F(PrintPreviewTest, AReplacedPanelIsRoutedHereAndAFreedOneLeavesTheList)
{
    viewer.SetPrinter(PvPrinter(false));
    viewer.SetVCLFormuls(set.get());
    viewer.resize(400, 500);
    viewer.show();
    viewer.UpdateAndRepaint(false);
    ASSERT_EQ(viewer.PagePanels().Count(), 1);
    // A QPointer turns null when its object is destroyed, which lets the test see that the
    // viewer's own panel was freed.
    QPointer<print::TVKD2VCLCustomPagePanel> made = viewer.PagePanels().GetItems(0);

    // The host's panel replaces the viewer's own, which is freed.
    auto own = std::make_unique<print::TVKD2VCLPagePanel>();
    own->setGeometry(10, 10, 100, 100);
    // The viewer becomes the parent widget while the unique_ptr here still owns the panel, so the
    // host may delete it at any time.
    viewer.SetPagePanels(0, own.get());
    EXPECT_TRUE(made.isNull());
    ASSERT_EQ(viewer.PagePanels().GetItems(0), own.get());
    EXPECT_EQ(own->parentWidget(), &viewer);
    own->show();
    int clicks = 0;
    viewer.SetOnMouseClick([&clicks](QObject*, QPoint at, bool&) {
        ++clicks;
        EXPECT_EQ(at, QPoint(15, 15)); // in the viewer's coordinates
    });
    // The panel lies at (10, 10) in the viewer, so its point (5, 5) must arrive as (15, 15).
    QTest::mouseClick(own.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    // Freed by its host, it leaves the list; the viewer then frees nothing twice.
    own.reset();
    EXPECT_EQ(viewer.PagePanels().Count(), 0);

    viewer.SetPrinterOrientation(print::TPrinterOrientation::poLandscape);
    EXPECT_EQ(viewer.PrinterOrientation(), print::TPrinterOrientation::poLandscape);
}
