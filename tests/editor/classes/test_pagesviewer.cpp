// The pages viewer: where its pages go in each mode, zoom and scroll by the wheel.

#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/panels.h"
#include "editor/classes/ramkapodpol.h"
#include "editor/classes/rysownik.h"
#include "model/newer/documentdata.h"
#include "platform/runtime/services.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// One call of LayoutPages with its answer. A page to lay out is its design width and height and
// the number of its document; an expected place is x, y, width and height.
struct ViewerLayoutCase
{
    const char* name;
    std::vector<TPageToLayout> pages;
    double width, height;
    // Zero stands for a row per document, so the row's length follows from how many pages the
    // document has.
    int columns;
    double scale;
    TPVRealignType type;
    std::vector<TPagePlace> expected;
    // The bottom of the last row. The caption rows are part of it, and nothing is added below the
    // last page.
    double total;
};

// Two A4-like pages (200 x 280) of one document, one page of another.
const std::vector<TPageToLayout> kViewerPages{{200, 280, 0}, {200, 280, 0}, {100, 140, 1}};

} // namespace

// In one column a 200 x 280 page is widened to 410 and so becomes 280 * 410 / 200 = 574 high. The
// next page starts at 23 + 574 + 23 = 620, so only the caption row parts the rows. Two columns
// share 410 - 10 = 400, which gives 200 each and puts the second at 210.
TEST(PagesViewer, PagesAreLaidOutInRowsAndColumnsInEachMode)
{
    // Viewer 430 wide with a scroll bar of 20: 410 to fill; gap 10, caption row 23.
    const ViewerLayoutCase cases[] = {
        {"fit width, one column",
         kViewerPages,
         430,
         500,
         1,
         1,
         pvrt_HorzFitVertOrg,
         {{0, 23, 410, 574}, {0, 620, 410, 574}, {0, 1217, 410, 574}},
         1791},
        {"fit width, two columns",
         kViewerPages,
         430,
         500,
         2,
         1,
         pvrt_HorzFitVertOrg,
         {{0, 23, 200, 280}, {210, 23, 200, 280}, {0, 326, 200, 280}},
         606},
        {"fit width, a row per document, centred",
         kViewerPages,
         430,
         500,
         0,
         1,
         pvrt_HorzFitVertOrg,
         {{0, 23, 200, 280}, {210, 23, 200, 280}, {0, 326, 200, 280}},
         606},
        {"fit width at half scale, centred",
         kViewerPages,
         430,
         500,
         2,
         0.5,
         pvrt_HorzFitVertOrg,
         {{100, 23, 100, 140}, {210, 23, 100, 140}, {100, 186, 100, 140}},
         326},
        {"fit both",
         kViewerPages,
         430,
         500,
         2,
         1,
         pvrt_HorzFitVertFit,
         {{0, 23, 200, 477}, {210, 23, 200, 477}, {0, 523, 200, 477}},
         1000},
        {"relative widths, each row centred",
         kViewerPages,
         430,
         500,
         2,
         1,
         pvrt_HorzOrgVertOrg,
         {{0, 23, 200, 280}, {210, 23, 200, 280}, {155, 326, 100, 140}},
         466},
        {"relative widths, fitted heights",
         kViewerPages,
         430,
         500,
         2,
         1,
         pvrt_HorzOrgVertFit,
         {{0, 23, 200, 477}, {210, 23, 200, 477}, {155, 523, 100, 477}},
         1000},
    };
    // At half scale a row is 100 + 10 + 100 = 210 wide and starts at (410 - 210) / 2 = 100; the
    // lone third page keeps that left edge. With relative widths each row is centred by itself, so
    // the same page, 100 wide, starts at (410 - 100) / 2 = 155. Fitted heights are the viewer's
    // 500 less the caption row, 477.
    for (const ViewerLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPagesLayout layout = LayoutPages(c.pages, c.width, c.height, 20, c.columns, c.scale, c.type);
        // Stops the case when the counts differ, since the loop indexes both lists by the same
        // number.
        ASSERT_EQ(layout.Pages.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(layout.Pages[i].X, c.expected[i].X, 0.01);
            EXPECT_NEAR(layout.Pages[i].Y, c.expected[i].Y, 0.01);
            EXPECT_NEAR(layout.Pages[i].Width, c.expected[i].Width, 0.01);
            EXPECT_NEAR(layout.Pages[i].Height, c.expected[i].Height, 0.01);
        }
        EXPECT_NEAR(layout.TotalHeight, c.total, 0.01);
    }
}

// Taking 20 for the scroll bar and two gaps of 10 from widths of 0, 15 and 30 leaves -40, -25 and
// -10 for three pages. The height of 10 is also less than one caption row. The page of 0 x 0 has
// no proportion to scale by. In all of these a page still gets at least one unit each way.
TEST(PagesViewer, ANarrowViewerNeverGivesPagesNegativeOrNoSize)
{
    // Three columns in a viewer narrower than its gaps, and pages of no design size.
    const std::vector<TPageToLayout> pages{{200, 280, 0}, {0, 0, 0}, {200, 280, 0}};
    for (TPVRealignType type : {pvrt_HorzFitVertOrg, pvrt_HorzOrgVertOrg, pvrt_HorzFitVertFit, pvrt_HorzOrgVertFit})
        for (double width : {0.0, 15.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(type) << ", width " << width);
            const TPagesLayout layout = LayoutPages(pages, width, 10, 20, 3, 1, type);
            for (const TPagePlace& p : layout.Pages) {
                EXPECT_GE(p.Width, 1);
                EXPECT_GE(p.Height, 1);
            }
            EXPECT_GT(layout.TotalHeight, 0);
        }
    // No pages is a valid input and gives no places.
    EXPECT_TRUE(LayoutPages({}, 400, 400, 20, 1, 1, pvrt_HorzFitVertOrg).Pages.empty());
}

// A notch is a delta of 120, and smaller deltas are kept until they add up to one. The sign says
// the direction, so a result of 0 means that nothing should be done yet.
TEST(PagesViewer, WheelDeltasGatherIntoNotchesAndSteps)
{
    TWheelAccumulator wheel;
    EXPECT_EQ(wheel.Notches(120), 1);
    EXPECT_EQ(wheel.Notches(-240), -2);
    // A fine wheel: fifteen deltas of 8 make one notch, none of them alone zooms out.
    int notches = 0;
    for (int i = 0; i < 15; ++i) {
        const int n = wheel.Notches(8);
        EXPECT_GE(n, 0);
        notches += n;
    }
    EXPECT_EQ(notches, 1);
    // Turning back drops what was gathered the other way.
    EXPECT_EQ(wheel.Notches(100), 0);
    // The 100 gathered upwards is thrown away here and -100 is kept, so the next -20 completes a
    // notch downwards. If the two were simply summed, the total would be only -20 and the last
    // call would give 0.
    EXPECT_EQ(wheel.Notches(-100), 0);
    EXPECT_EQ(wheel.Notches(-20), -1);
    // Scrolling keeps the remainder of the fifth instead of losing it.
    int steps = 0;
    // Ten deltas of 3 make 30, and a fifth of that is 6. Dividing each delta by itself would round
    // 3 / 5 down to 0 every time and never scroll.
    for (int i = 0; i < 10; ++i)
        steps += wheel.ScrollSteps(3);
    EXPECT_EQ(steps, 6);

    // A notch multiplies or divides the scale by 1.2. The upper limit looks at the scale before
    // the step: 4.9 may still grow to 5.88, but 5.88 stays. Two notches back from 1.44 give 1.0,
    // and 0.01 does not shrink further.
    EXPECT_NEAR(ZoomedScale(4.9, 1), 5.88, 1e-9);
    EXPECT_NEAR(ZoomedScale(5.88, 1), 5.88, 1e-9);
    EXPECT_NEAR(ZoomedScale(1.44, -2), 1.0, 1e-9);
    EXPECT_NEAR(ZoomedScale(0.01, -1), 0.01, 1e-9);
}

TEST(PagesViewer, CtrlWheelZoomsThePagesAndTheWheelScrolls)
{
    pagetest::FixedShapeMetrics metrics;
    const auto definition = pagetest::DefinitionFromText(pagetest::OnePage(
        QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN><PL ID=\"2\"><XY>0,0,2000,2800</XY></PL>")));
    ASSERT_TRUE(definition);
    TFMPagesViewer viewer;
    // At the first scale the page is fitted to the viewer's width, so it is wider than 300 and
    // taller than the viewer. The second half of the test needs that height to have something to
    // scroll.
    viewer.resize(420, 300);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetDefFormularza(definition.Get());
    ASSERT_EQ(viewer.RysownikCount(), 1);
    viewer.show();
    viewer.Realign();
    TFMRysownik* page = document->Rysownik(0);
    const double width = page->sceneBoundingRect().width();
    EXPECT_GT(width, 300);
    // Its caption sits right above it.
    ASSERT_EQ(viewer.PageCaptions().size(), 1);
    EXPECT_TRUE(viewer.PageCaptions()[0].endsWith(QStringLiteral(" #str.1/1")))
        << viewer.PageCaptions()[0].toStdString();
    // The caption shares the page's left edge and touches its top, so it lies in the row the
    // layout keeps free above the page.
    EXPECT_NEAR(viewer.PageCaptionRect(0).bottom(), page->sceneBoundingRect().top(), 0.01);
    EXPECT_NEAR(viewer.PageCaptionRect(0).left(), page->sceneBoundingRect().left(), 0.01);

    // Scroll areas take wheel events through their viewport, so the event is sent there and not to
    // the viewer. The pixel delta is left empty and only the angle delta is given, as from an
    // ordinary mouse wheel.
    auto wheel = [&](int Delta, Qt::KeyboardModifiers Modifiers) {
        QWheelEvent event(QPointF(100, 100), viewer.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, Delta),
                          Qt::NoButton, Modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer.viewport(), &event);
    };
    // Small deltas of a touchpad zoom in only once a notch is full, never out.
    for (int i = 0; i < 7; ++i)
        wheel(15, Qt::ControlModifier);
    // Seven deltas of 15 make 105, which is short of 120, so the scale must still be exactly 1.
    // The eighth completes the notch.
    EXPECT_DOUBLE_EQ(viewer.PageScale(), 1);
    wheel(15, Qt::ControlModifier);
    EXPECT_NEAR(viewer.PageScale(), 1.2, 1e-9);
    EXPECT_NEAR(page->sceneBoundingRect().width(), width * 1.2, 1);
    wheel(-120, Qt::ControlModifier);
    EXPECT_NEAR(viewer.PageScale(), 1, 1e-9);

    // Without Ctrl the wheel scrolls by a fifth of its delta.
    ASSERT_GT(viewer.verticalScrollBar()->maximum(), 0);
    // A negative delta moves the view down, so -120 / 5 raises the bar from 0 to 24.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 24);
}

TEST(PagesViewer, AMoveOfThreeUnitsIsStillAClickAndAFourthStartsDragging)
{
    pagetest::FixedShapeMetrics metrics;
    const auto definition = pagetest::DefinitionFromText(pagetest::OnePage(
        QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN><PL ID=\"2\"><XY>0,0,2000,2800</XY></PL>")));
    ASSERT_TRUE(definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    viewer.DodajNowyDokument()->SetDefFormularza(definition.Get());
    viewer.show();
    viewer.Realign();
    QScrollBar* bar = viewer.verticalScrollBar();
    // Starting at 100 and not at the top lets the bar move in both directions, so a wrong sign
    // would show up as a different value and not be cut off at 0.
    bar->setValue(100);
    // A move reports no button of its own, only those held down, while a press or release names
    // the left button. The events have to be built this way to look like a real drag.
    auto mouse = [&](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
        QMouseEvent event(Type, QPointF(At), viewer.viewport()->mapToGlobal(QPointF(At)),
                          Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(viewer.viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {100, 103}, Qt::LeftButton);
    EXPECT_FALSE(viewer.Dragging());
    EXPECT_EQ(bar->value(), 100);
    // Past the threshold the content follows the pointer.
    mouse(QEvent::MouseMove, {100, 90}, Qt::LeftButton);
    EXPECT_TRUE(viewer.Dragging());
    EXPECT_EQ(bar->value(), 110);
    mouse(QEvent::MouseMove, {100, 80}, Qt::LeftButton);
    EXPECT_EQ(bar->value(), 120);
    mouse(QEvent::MouseButtonRelease, {100, 80}, Qt::NoButton);
    EXPECT_FALSE(viewer.Dragging());
}

// Both documents show the same definition and a field with the same symbol, so a search by field
// can be answered by the page of the other document. Starting an editor goes by the rectangle
// itself and has to find the page that owns it.
TEST(PagesViewer, PagesAreFoundAcrossDocumentsAndTheEditorStartsOnTheirOwnPage)
{
    pagetest::FixedShapeMetrics metrics;
    const auto definition = pagetest::DefinitionFromText(
        pagetest::OnePage(QStringLiteral("<FRC ID=\"2\"><R>0,0,100,100</R><FS>M</FS></FRC>"
                                         "<LL ID=\"4\"><R>0,0,100,100</R></LL>"))
            .replace(QStringLiteral("</FDEF>"),
                     QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>2,4</GID></SF></FIELDSDEF></FDEF>")));
    ASSERT_TRUE(definition);
    std::vector<platform::IntfPtr<testsupport::TEditorDoc>> docs;
    std::vector<platform::IntfPtr<testsupport::TEditorField>> fields;
    std::vector<platform::IntfPtr<model::IVKD5DaneDokumentu>> data;
    // Declared after the lists above, so it is destroyed first and the documents, fields and data
    // outlive its pages. The open editor at the end of the test relies on this.
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    for (const char* id : {"D1", "D2"}) {
        platform::IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
        platform::IntfPtr<testsupport::TEditorField> field = core::New<testsupport::TEditorField>();
        field->symbol = QStringLiteral("M");
        field->value->type = interfaces::vt_Bool;
        doc->fields = {field.Get()};
        doc->id = QString::fromLatin1(id);
        data.push_back(core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString()));
        TFMDokument* document = viewer.DodajNowyDokument();
        document->SetEditing(true);
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.back().Get());
        docs.push_back(doc);
        fields.push_back(field);
    }
    viewer.Realign();
    ASSERT_EQ(viewer.RysownikCount(), 2);
    EXPECT_EQ(viewer.Rysownik(1), viewer.Dokument(1)->Rysownik(0));
    // An index past the last page gives null, and so does an unknown document ID two lines down;
    // callers have to check for it.
    EXPECT_EQ(viewer.Rysownik(2), nullptr);
    EXPECT_EQ(viewer.DokumentByID(QStringLiteral("D2")), viewer.Dokument(1));
    EXPECT_EQ(viewer.DokumentByID(QStringLiteral("D3")), nullptr);

    // Pages match fields by symbol: forward the first page answers, backward the last;
    // from the first page's rectangle the search goes on to the next page.
    TFieldRectangle* first = viewer.Rysownik(0)->GetFieldRectangle(0);
    TFieldRectangle* second = viewer.Rysownik(1)->GetFieldRectangle(0);
    // The field asked for belongs to the second document, yet the first page answers, because its
    // rectangle has the same symbol "M".
    EXPECT_EQ(viewer.GetNextFieldRectangleByDataField(nullptr, fields[1].Get(), false), first);
    EXPECT_EQ(viewer.GetNextFieldRectangleByDataField(nullptr, fields[1].Get(), true), second);
    EXPECT_EQ(viewer.GetNextFieldRectangleByDataField(first, fields[1].Get(), false), second);
    // There is no page after the second one and the search does not start over, so nothing is
    // found.
    EXPECT_EQ(viewer.GetNextFieldRectangleByDataField(second, fields[1].Get(), false), nullptr);

    EXPECT_FALSE(viewer.IsEditing());
    ASSERT_TRUE(viewer.StartEditor(second, false, false));
    EXPECT_EQ(viewer.FocusedRysownik(), viewer.Rysownik(1));
    EXPECT_TRUE(viewer.StopEditor(true));
    EXPECT_FALSE(viewer.IsEditing());
    // A rectangle that belongs to no page of the viewer is refused and nothing is opened.
    TFieldRectangle stranger(nullptr, nullptr, nullptr);
    EXPECT_FALSE(viewer.StartEditor(&stranger, false, false));
    // A viewer closed with an open editor closes it first.
    ASSERT_TRUE(viewer.StartEditor(first, false, false));
}

TEST(PagesViewer, ARealignKeepsTheRelativeScrollPositionUnlessAskedNotTo)
{
    pagetest::FixedShapeMetrics metrics;
    const auto definition = pagetest::DefinitionFromText(pagetest::OnePage(
        QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN><PL ID=\"2\"><XY>0,0,2000,2800</XY></PL>")));
    ASSERT_TRUE(definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    for (int i = 0; i < 3; ++i)
        viewer.DodajNowyDokument()->SetDefFormularza(definition.Get());
    viewer.show();
    viewer.Realign();
    QScrollBar* bar = viewer.verticalScrollBar();
    const double before = viewer.TotalHeight();
    bar->setValue(bar->maximum() / 2);
    // The bar's maximum plus its page step is the height of the whole content, so this is the part
    // of it that lies above the view.
    const double share = bar->value() / (bar->maximum() + double(bar->pageStep()));
    viewer.SetPageScale(2);
    viewer.Realign();
    // Only the pages double, while every caption row keeps its height. The total therefore falls
    // short of twice the old one by one caption height per row. Three pages make at most three
    // rows, and the tolerance allows for four and one unit more.
    EXPECT_NEAR(viewer.TotalHeight(), 2 * before, 2 * 2 * TFMPagesViewer::CaptionHeight + 1);
    EXPECT_NEAR(bar->value() / viewer.TotalHeight(), share, 0.01);
    const int kept = bar->value();
    viewer.SetPageScale(1);
    // This call keeps the bar's number instead of its share of the content. At the smaller scale
    // the number may lie past the end, so it is cut to the new maximum.
    viewer.RealignPages();
    EXPECT_EQ(bar->value(), std::min(kept, bar->maximum()));
}

namespace {

// A tall page with a switch field "M" at its bottom, shown for each of the IDs in one
// viewer.
struct ViewerTallPages
{
    // The struct keeps whatever the viewer's documents refer to. A test declares it before its
    // viewer, so that the viewer is destroyed first.
    pagetest::FixedShapeMetrics metrics;
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    std::vector<platform::IntfPtr<testsupport::TEditorDoc>> docs;
    std::vector<platform::IntfPtr<testsupport::TEditorField>> fields;
    std::vector<platform::IntfPtr<model::IVKD5DaneDokumentu>> data;

    ViewerTallPages()
    {
        definition = pagetest::DefinitionFromText(
            pagetest::OnePage(QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN>"
                                             "<PL ID=\"2\"><XY>0,0,2000,2800</XY></PL>"
                                             "<FRC ID=\"3\"><R>100,2600,300,2700</R><FS>M</FS></FRC>"
                                             "<LL ID=\"4\"><R>100,2600,300,2700</R></LL>"))
                .replace(QStringLiteral("</FDEF>"),
                         QStringLiteral("<FIELDSDEF><SF><S>M</S><GID>3,4</GID></SF></FIELDSDEF></FDEF>")));
    }
    // Adds a document with one switch field and leaves the editing flags alone. Whatever they are
    // afterwards comes from the viewer, which the test of the flags depends on. The pointer
    // returned belongs to the viewer and is good until the document is removed.
    TFMDokument* Add(TFMPagesViewer& Viewer, const char* ID)
    {
        platform::IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
        platform::IntfPtr<testsupport::TEditorField> field = core::New<testsupport::TEditorField>();
        field->symbol = QStringLiteral("M");
        field->value->type = interfaces::vt_Bool;
        doc->fields = {field.Get()};
        doc->id = QString::fromLatin1(ID);
        data.push_back(core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString()));
        TFMDokument* document = Viewer.DodajNowyDokument();
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.back().Get());
        docs.push_back(doc);
        fields.push_back(field);
        return document;
    }
};

} // namespace

// A setting has two ways to a document: it is pushed to those already there and handed to each new
// one. One document is added before the setters and one after, so a lost path shows up in one of
// the two.
TEST(PagesViewer, TheEditingFlagsReachEveryDocumentAlsoOnesAddedLater)
{
    ViewerTallPages pages;
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    TFMDokument* before = pages.Add(viewer, "D1");
    EXPECT_FALSE(before->Editing());
    EXPECT_TRUE(before->FieldRectCreating()) << "a viewer makes field rectangles unless told not to";
    viewer.SetEditing(true);
    viewer.SetEditingReadOnly(true);
    viewer.SetFieldRectVisible(false);
    TFMDokument* after = pages.Add(viewer, "D2");
    for (TFMDokument* document : {before, after}) {
        EXPECT_TRUE(document->Editing());
        EXPECT_TRUE(document->EditingReadOnly());
        EXPECT_FALSE(document->FieldRectVisible());
        EXPECT_TRUE(document->Rysownik(0)->Editing()) << "and their pages";
    }
    // No font was set before this document was added, so it has the default. Below, a font set on
    // the viewer replaces it in the old document and is also given to a third one added later.
    EXPECT_EQ(after->FontForEditor().Name, QStringLiteral("Arial"));
    EXPECT_EQ(after->FontForEditor().Color, 0xFF000080u) << "navy";
    IUserFontForEditor font;
    font.Name = QStringLiteral("DejaVu Sans");
    viewer.SetFontForEditor(font);
    EXPECT_EQ(before->FontForEditor().Name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(pages.Add(viewer, "D3")->FontForEditor().Name, QStringLiteral("DejaVu Sans"));
    viewer.SetDetailedErrors(true);
    EXPECT_TRUE(before->DetailedErrors);
    EXPECT_TRUE(after->DetailedErrors);

    // A new tab's viewer takes the settings and the handlers.
    int started = 0;
    viewer.OnAfterStartEditor = [&](TFMPagesViewer*) { ++started; };
    viewer.SetPageScale(1.5);
    TFMPagesViewer copy;
    // The receiver has no documents yet. It takes the flags, the scale and the handlers, so
    // documents added to it later start from the same settings.
    viewer.AssignTo(copy);
    EXPECT_TRUE(copy.Editing());
    EXPECT_TRUE(copy.EditingReadOnly());
    EXPECT_FALSE(copy.FieldRectVisible());
    EXPECT_DOUBLE_EQ(copy.PageScale(), 1.5);
    ASSERT_TRUE(copy.OnAfterStartEditor);
    // Called by hand, because the copy has no field to edit. The counter belongs to the first
    // viewer's handler, which proves that the function itself was passed on.
    copy.OnAfterStartEditor(&copy);
    EXPECT_EQ(started, 1);
}

TEST(PagesViewer, TheDocumentsEventsRiseFromTheViewerWithTheirDocument)
{
    ViewerTallPages pages;
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    viewer.SetEditing(true);
    TFMDokument* first = pages.Add(viewer, "D1");
    TFMDokument* second = pages.Add(viewer, "D2");
    QStringList log;
    viewer.OnAfterStartEditor = [&](TFMPagesViewer* Sender) {
        EXPECT_EQ(Sender, &viewer);
        log << QStringLiteral("start");
    };
    viewer.OnAfterStopEditor = [&](TFMPagesViewer*) { log << QStringLiteral("stop"); };
    viewer.OnAfterCalculate = [&](TFMPagesViewer* Sender, TFMDokument* Document,
                                  interfaces::IFormularzeZUV_DataField*) {
        EXPECT_EQ(Sender, &viewer);
        // Writes the number of the document that calculated, or 0 for an unknown one, so that a
        // wrong sender can be told from a missing event when the lists differ.
        log << QStringLiteral("calculated %1").arg(Document == second ? 2 : Document == first ? 1 : 0);
    };
    ASSERT_TRUE(viewer.StartEditor(second->Rysownik(0)->GetFieldRectangle(0), false, false));
    second->Calculate(nullptr);
    // The editor is closed while log still exists. The list is declared after the viewer and so is
    // gone before it, and the handlers hold references to it.
    EXPECT_TRUE(viewer.StopEditor(true));
    EXPECT_EQ(log, (QStringList{QStringLiteral("start"), QStringLiteral("calculated 2"), QStringLiteral("stop")}));
}

TEST(PagesViewer, MarkedDocumentsAreRemovedAndAllOfThemWhenAsked)
{
    ViewerTallPages pages;
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    for (const char* id : {"D1", "D2", "D3"})
        pages.Add(viewer, id);
    viewer.RemoveMarkedDokuments(false, false);
    EXPECT_EQ(viewer.DokumentyCount(), 3) << "nothing marked: nothing goes";
    // The first and the last are marked, so indexes shift while the documents are taken out. The
    // one left must be D2, now at index 0.
    viewer.Dokument(0)->ToDelete = true;
    viewer.Dokument(2)->ToDelete = true;
    viewer.RemoveMarkedDokuments(false, false);
    ASSERT_EQ(viewer.DokumentyCount(), 1);
    EXPECT_EQ(viewer.Dokument(0)->DaneDokumentu()->GetID(), u"D2");
    // With the first argument true the marks no longer matter, and the remaining unmarked document
    // goes too, together with its page.
    viewer.RemoveMarkedDokuments(true, false);
    EXPECT_EQ(viewer.DokumentyCount(), 0);
    EXPECT_EQ(viewer.RysownikCount(), 0);
}

TEST(PagesViewer, TheViewScrollsToAPageAndToTheOpenEditor)
{
    ViewerTallPages pages;
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    viewer.SetEditing(true);
    for (const char* id : {"D1", "D2", "D3"})
        pages.Add(viewer, id);
    viewer.show();
    viewer.Realign();
    // The bar's range and visibility settle through events after the window is shown, so they are
    // processed before the bar is read.
    QApplication::processEvents();
    QScrollBar* bar = viewer.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(viewer.FindRysownikInView(), viewer.Rysownik(0));

    // The target lies one caption height above the page, so that its caption is shown as well.
    // Near the end of the content the bar cannot go that far, hence the smaller of the two values.
    viewer.ScrollToRysownik(viewer.Rysownik(2));
    EXPECT_EQ(
        bar->value(),
        std::min(bar->maximum(), int(viewer.Rysownik(2)->sceneBoundingRect().top() - TFMPagesViewer::CaptionHeight)));
    EXPECT_TRUE(viewer.IsRysownikInView(viewer.Rysownik(2)));
    EXPECT_FALSE(viewer.IsRysownikInView(viewer.Rysownik(0)));
    EXPECT_FALSE(viewer.IsRysownikInView(nullptr));

    // The second page's field sits at its bottom, out of view from the top: the editor
    // started there brings it in once the layout settled.
    bar->setValue(0);
    TFMRysownik* page = viewer.Rysownik(1);
    TFieldRectangle* rect = page->GetFieldRectangle(0);
    const QRectF viewRect(0, 0, viewer.viewport()->width(), viewer.viewport()->height());
    auto fieldInView = [&] {
        // The rectangle is in the page's coordinates, so it goes through the scene into those of
        // the viewport. It is worked out anew at each call because the answer changes with every
        // scroll.
        return viewRect.contains(viewer.mapFromScene(page->mapRectToScene(rect->DrawerRect)).boundingRect());
    };
    // The field has to be out of view at first, or the check after the scroll would pass without
    // any scrolling.
    ASSERT_FALSE(fieldInView());
    ASSERT_TRUE(viewer.StartEditor(rect, false, false));
    // Starting the editor only asks for the scroll. It happens a little later, so the test waits
    // for the flag to drop before it looks at the view.
    EXPECT_TRUE(viewer.ScrollToFieldEditorPending());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !viewer.ScrollToFieldEditorPending(); }, 1000));
    EXPECT_TRUE(fieldInView());
    // Ctrl+Home brings it back after the view moved away.
    bar->setValue(0);
    ASSERT_FALSE(fieldInView());
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(fieldInView());
    // Without Ctrl the key goes to the top of the content and leaves the editor's field out of
    // view.
    QTest::keyClick(&viewer, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    viewer.StopEditor(true);
}

// There are two limits, one for painting with precise fitting and a lower one for fast fitting. A
// paint of 50 ms would pass the first and fails the second. Both limits are exclusive: 129.5 is
// affordable and 129.6 is not, 17.2 is and 17.28 is not. Zero and negative times count as
// affordable.
TEST(PagesViewer, PreciseFittingIsAffordableUnderTheMeasuredLimits)
{
    struct
    {
        double ms;
        bool precise, affordable;
    } const rows[] = {
        {0, true, true},    {-1, false, true},   {129.5, true, true},   {129.6, true, false},
        {300, true, false}, {17.2, false, true}, {17.28, false, false}, {50, false, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PreciseFitAffordable(row.ms, row.precise), row.affordable)
            << row.ms << " ms, precise " << row.precise;
}

// The monotonic clock steps by a set amount at each reading, so a paint takes exactly
// that long.
TEST(PagesViewer, ASlowPaintSwitchesThePagesToFastFittingAndTheTimerBringsThemBack)
{
    ViewerTallPages pages;
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    for (const char* id : {"D1", "D2"})
        pages.Add(viewer, id);
    double now = 0, step = 1;
    // Each reading moves the time on by step, so two readings around a paint differ by exactly
    // that much. The function looks at step at the moment it is called, so the test changes the
    // speed by assigning to it.
    viewer.SetClock([&] { return now += step; });
    viewer.show();
    // The first paints come with the exposure of the window. They are taken at 1 ms, which leaves
    // precise fitting on as the starting state.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QApplication::processEvents();
    ASSERT_TRUE(viewer.AllPreciseFitText()) << "1 ms paints are quick";
    step = 200;
    viewer.Realign();
    // Paints at once and not through the event queue, so the measurement is finished before the
    // next line.
    viewer.viewport()->repaint();
    EXPECT_FALSE(viewer.AllPreciseFitText()) << "200 ms while fitting precisely is too slow";

    // The paint only changed the viewer's verdict. It is this second realign that hands fast
    // fitting on to the pages and starts the wait before the precise one is tried again.
    viewer.Realign();
    EXPECT_FALSE(viewer.PreciseFitText());
    for (int i = 0; i < viewer.RysownikCount(); ++i)
        EXPECT_FALSE(viewer.Rysownik(i)->PreciseFitText()) << "page " << i;
    EXPECT_TRUE(viewer.PreciseFitTimerActive()) << "the 150 ms wait before fitting precisely again";

    // A scroll lets the next paint measure again: 20 ms while fitting fast is still too
    // slow, 5 ms is quick enough.
    step = 20;
    // The bar announces a change only when its value differs, so the second scroll goes to 40 and
    // not to 20 again. Without a scroll the next paint would not be measured anew.
    viewer.verticalScrollBar()->setValue(20);
    viewer.viewport()->repaint();
    EXPECT_FALSE(viewer.AllPreciseFitText());
    EXPECT_FALSE(viewer.Rysownik(0)->PreciseFitText());
    // The limit in fast fitting lies between the two values tried here: 20 ms is over it and 5 ms
    // is under it.
    step = 5;
    viewer.verticalScrollBar()->setValue(40);
    viewer.viewport()->repaint();
    EXPECT_TRUE(viewer.AllPreciseFitText());
    // The ticks are given by hand. The bound of ten keeps a timer that never stops from hanging
    // the test; the check after the loop would then fail.
    for (int tick = 0; tick < 10 && viewer.PreciseFitTimerActive(); ++tick)
        viewer.PreciseFitTimerTick();
    EXPECT_FALSE(viewer.PreciseFitTimerActive());
    EXPECT_TRUE(viewer.PreciseFitText());
    for (int i = 0; i < viewer.RysownikCount(); ++i)
        EXPECT_TRUE(viewer.Rysownik(i)->PreciseFitText()) << "page " << i;
}

TEST(PagesViewer, NestedPageSizesAreTakenAtOnceOrAfterTheQuietSecond)
{
    ViewerTallPages pages;
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    pages.Add(viewer, "D1");
    viewer.Realign();
    const double height = viewer.TotalHeight();
    // The result says whether the sizes changed. It is false here because nothing nested was
    // opened, and false again below because the work was only put off.
    EXPECT_FALSE(viewer.UpdateSizeWithPodrysownicy(true));
    EXPECT_FALSE(viewer.UpdateSizePending());
    EXPECT_DOUBLE_EQ(viewer.TotalHeight(), height) << "unchanged sizes leave the layout";
    EXPECT_FALSE(viewer.UpdateSizeWithPodrysownicy(false));
    EXPECT_TRUE(viewer.UpdateSizePending()) << "the work waits for a quiet second";
    // Doing the work at once also ends the wait, so the same sizes are not taken a second time
    // later.
    viewer.UpdateSizeWithPodrysownicy(true);
    EXPECT_FALSE(viewer.UpdateSizePending()) << "done at once, the wait is over";
}

// --- where the view moves for the editor, the pointer on fields, the pages' controls

TEST(PagesViewer, TheEditorsFieldIsBroughtInsideTheZoneKeptClearOfTheEdges)
{
    // A 400 x 400 view: the zone is 20 in from every edge (a twentieth), or 4 at top
    // and bottom (a hundredth) when the field comes with its sub-field frame.
    struct PvScrollCase
    {
        const char* name;
        // The field, or the field with its frame when inFrame is set, in the coordinates of the
        // view.
        QRectF field;
        bool inFrame;
        // How far the content has to move: a negative y brings up a field that lies below, and a
        // positive y brings down one that lies above. Zero means that direction is left alone.
        QPointF expected;
    };
    const QRectF view(0, 0, 400, 400);
    const PvScrollCase cases[] = {
        {"inside the zone: the view stays", {100, 100, 50, 20}, false, {0, 0}},
        // The field's bottom lands a quarter of the view plus a twentieth of the zone
        // (18) above the zone's bottom: 380 - 100 - 18 = 262.
        // A field that meets the zone nowhere differs in both directions: its right edge
        // lands a twentieth of the zone inside the zone's right edge too (362).
        {"below", {100, 500, 50, 20}, false, {212, -258}},
        {"above", {100, -200, 50, 20}, false, {212, 442}},
        {"partly out on the right", {370, 100, 50, 20}, false, {-58, 0}},
        {"with its frame, inside the narrower margins", {100, 10, 50, 380}, true, {0, 0}},
        // The frame's bottom lands a hundredth of the zone inside its bottom: 392.08.
        {"with its frame, below", {100, 300, 50, 150}, true, {0, -57.92}},
        {"without the frame the same rectangle lands higher", {100, 300, 50, 150}, false, {0, -188}},
    };
    for (const PvScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // For the field below, the bottom at 520 goes to 262, which is -258, and the right edge at
        // 150 goes to 362, which is 212. With its frame the zone ends at 396, and the bottom at
        // 450 goes to 396 - 3.92 = 392.08, which is -57.92. The same rectangle without a frame
        // goes to 262, hence -188.
        const QPointF d = FieldEditorScrollOffset(view, c.field, c.inFrame);
        EXPECT_NEAR(d.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(d.y(), c.expected.y(), 1e-9);
    }
}

namespace {

// A page of the given elements and field definitions; each document added gets the fake
// fields Fields() makes.
struct PvPages
{
    // As with the tall pages above, the struct has to be declared before the viewer that shows its
    // documents, so that it outlives them.
    pagetest::FixedShapeMetrics metrics;
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    std::vector<platform::IntfPtr<testsupport::TEditorDoc>> docs;
    std::vector<platform::IntfPtr<testsupport::TEditorField>> fields;
    std::vector<platform::IntfPtr<model::IVKD5DaneDokumentu>> data;

    PvPages(const QString& Elements, const QString& FieldsDef)
    {
        definition = pagetest::DefinitionFromText(pagetest::OnePage(Elements).replace(
            QStringLiteral("</FDEF>"),
            QStringLiteral("<FIELDSDEF>") + FieldsDef + QStringLiteral("</FIELDSDEF></FDEF>")));
    }
    // Only makes the field and keeps hold of it. It becomes part of a document when it is passed
    // to Add, and it is tied to a rectangle through Symbol, which must therefore appear in the
    // field definitions.
    platform::IntfPtr<testsupport::TEditorField> Field(const char* Symbol, interfaces::TFormularzeZUV_ValueType Type)
    {
        platform::IntfPtr<testsupport::TEditorField> field = core::New<testsupport::TEditorField>();
        field->symbol = QString::fromLatin1(Symbol);
        field->value->type = Type;
        fields.push_back(field);
        return field;
    }
    // Sets no editing flag on the document, so tests call SetEditing on the viewer first and the
    // new document takes it from there.
    TFMDokument* Add(TFMPagesViewer& Viewer, const char* ID,
                     const std::vector<platform::IntfPtr<testsupport::TEditorField>>& Fields)
    {
        platform::IntfPtr<testsupport::TEditorDoc> doc = core::New<testsupport::TEditorDoc>();
        for (const auto& f : Fields)
            doc->fields.push_back(f.Get());
        doc->id = QString::fromLatin1(ID);
        data.push_back(core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString()));
        TFMDokument* document = Viewer.DodajNowyDokument();
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.back().Get());
        docs.push_back(doc);
        return document;
    }
};

// A tall page with a text field "T" in its middle.
const char* const kPvTextPage = "<PEN><C>0</C><W>10</W><S>SOLID</S></PEN><PL ID=\"2\"><XY>0,0,2000,2800</XY></PL>"
                                "<FRC ID=\"3\"><R>100,1000,600,1100</R><FS>T</FS></FRC>"
                                "<LL ID=\"4\"><R>100,1000,600,1100</R></LL>";

// Sends a mouse event to the viewer's viewport (Button: the one pressed or released).
void PvMouse(TFMPagesViewer& Viewer, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Buttons)
{
    // The global position is derived from the same point, so that code reading either of the two
    // finds the pointer in the same place.
    QMouseEvent event(Type, QPointF(At), Viewer.viewport()->mapToGlobal(QPointF(At)), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Viewer.viewport(), &event);
}

QPoint PvOnScreen(TFMPagesViewer& Viewer, TFMRysownik* Drawer, QPointF DrawerPoint)
{
    // The result holds for the current scroll and zoom only. It has to be worked out again after
    // the view moves, so tests place the bar before they ask for a point.
    return Viewer.mapFromScene(Drawer->mapToScene(DrawerPoint));
}

} // namespace

TEST(PagesViewer, APressOnAFieldIsAClickUnlessThePointerMovesPastThreeUnitsThenThePagesFollow)
{
    struct PvDragCase
    {
        const char* name;
        std::vector<int> moves; // vertical steps from the press point, the button held
        bool click;
        // How far the bar should end up from its starting value of 100.
        int scrolled;
    };
    const PvDragCase cases[] = {
        {"pressed and released", {}, true, 0},
        {"three units away is still a click", {-3}, true, 0},
        // The move past the threshold hands the press to the viewer; the next one drags.
        {"past three units the pages follow the pointer", {-10, -20}, false, 20},
    };
    for (const PvDragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pages and viewer, so neither an open editor nor a scroll carries
        // over to the next one.
        PvPages pages(QString::fromLatin1(kPvTextPage), QStringLiteral("<SF><S>T</S><GID>3,4</GID></SF>"));
        ASSERT_TRUE(pages.definition);
        TFMPagesViewer viewer;
        viewer.resize(420, 300);
        viewer.SetEditing(true);
        pages.Add(viewer, "D1", {pages.Field("T", interfaces::vt_Text)});
        viewer.show();
        viewer.Realign();
        QScrollBar* bar = viewer.verticalScrollBar();
        bar->setValue(100);
        TFMRysownik* page = viewer.Rysownik(0);
        TFieldRectangle* rect = page->GetFieldRectangle(0);
        const QPoint at = PvOnScreen(viewer, page, rect->DrawerRect.center());
        ASSERT_TRUE(viewer.viewport()->rect().contains(at));
        // Makes sure that the press really lands on the field. On bare page the drag would begin
        // by another path and the case would test something else.
        ASSERT_EQ(viewer.FindFieldRectangleByPoint(at), rect);

        PvMouse(viewer, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(rect->Pressed()) << "the field holds the press";
        // Each step is added to the point of the press and not to the previous move. After -10 and
        // -20 the pointer is 20 above the start, which scrolls the bar by 20 even though the first
        // move only passed the press on.
        for (int dy : c.moves)
            PvMouse(viewer, QEvent::MouseMove, at + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
        const QPoint end = at + QPoint(0, c.moves.empty() ? 0 : c.moves.back());
        PvMouse(viewer, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(rect->Pressed());
        EXPECT_FALSE(viewer.Dragging());
        EXPECT_EQ(bar->value(), 100 + c.scrolled);
        // A click opens the field's editor, and a press that turned into a drag must not. The
        // steps below need the open editor, so drag cases end here.
        ASSERT_EQ(viewer.IsEditing(), c.click);
        if (!c.click)
            continue;
        EXPECT_EQ(page->FieldEditor()->FieldRectangle(), rect);
        // A click on the page beside its fields closes the editor.
        const QPoint beside = PvOnScreen(viewer, page, QPointF(150, rect->DrawerRect.center().y()));
        ASSERT_EQ(viewer.FindFieldRectangleByPoint(beside), nullptr);
        PvMouse(viewer, QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
        PvMouse(viewer, QEvent::MouseButtonRelease, beside, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(viewer.IsEditing());
    }
}

TEST(PagesViewer, ThePointerOverAFieldTakesTheShapeOfItsEditorATickAfterTheEditorOpens)
{
    // Time moves only when the test advances it. The object is made before the viewer, so it is in
    // place when the viewer starts its timers.
    testsupport::ManualTimers timers;
    PvPages pages(QString::fromLatin1(kPvTextPage), QStringLiteral("<SF><S>T</S><GID>3,4</GID></SF>"));
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    viewer.SetEditing(true);
    pages.Add(viewer, "D1", {pages.Field("T", interfaces::vt_Text)});
    viewer.show();
    viewer.Realign();
    TFMRysownik* page = viewer.Rysownik(0);
    TFieldRectangle* rect = page->GetFieldRectangle(0);
    const QPoint at = PvOnScreen(viewer, page, rect->DrawerRect.center());
    // With no editor open, a field under the pointer shows the hand that invites a click.
    PvMouse(viewer, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(viewer.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Opened from the keyboard while the pointer rests on the field.
    ASSERT_TRUE(viewer.StartEditor(rect, false, false));
    // Opening the editor does not change the pointer at once, so the hand is still there until a
    // timer has run.
    EXPECT_EQ(viewer.viewport()->cursor().shape(), Qt::PointingHandCursor);
    timers.Advance(1);
    EXPECT_EQ(viewer.viewport()->cursor().shape(), Qt::IBeamCursor);
    PvMouse(viewer, QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(viewer.viewport()->cursor().shape(), Qt::IBeamCursor) << "kept while the pointer moves on it";
    // Moving off the field brings back the arrow, although the editor is still open.
    PvMouse(viewer, QEvent::MouseMove, PvOnScreen(viewer, page, QPointF(150, rect->DrawerRect.center().y())),
            Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(viewer.viewport()->cursor().shape(), Qt::ArrowCursor);
    viewer.StopEditor(true);
}

TEST(PagesViewer, TheViewTakesInTheOpenSubFieldFrameAndItsSubFieldsTakeClicks)
{
    testsupport::ManualTimers timers;
    // The field with sub-fields lies half way down a tall page; its frame opens under it.
    PvPages pages(QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN><PL ID=\"2\"><XY>0,0,2000,5000</XY></PL>"
                                 "<FRC ID=\"3\"><R>100,2400,1900,2500</R><FS>M</FS></FRC>"
                                 "<ML ID=\"4\"><R>100,2400,1900,2500</R></ML>"),
                  QStringLiteral("<SF><S>M</S><GID>3,4</GID></SF>"));
    ASSERT_TRUE(pages.definition);
    auto main = pages.Field("M", interfaces::vt_Text);
    auto sub = pages.Field("S", interfaces::vt_Text);
    // The sub-field is joined to the main one before the document is added, because the frame is
    // built from the main field's sub-fields. Both are also listed in the document.
    main->AddSub(sub.Get());
    TFMPagesViewer viewer;
    viewer.resize(420, 320);
    viewer.SetEditing(true);
    pages.Add(viewer, "D1", {main, sub});
    viewer.show();
    viewer.Realign();
    TFMRysownik* page = viewer.Rysownik(0);
    TFieldRectangle* rect = page->GetFieldRectangle(0);
    // By mouse the frame is there at once.
    ASSERT_TRUE(viewer.StartEditor(rect, true, false));
    TRamkaPodpol* frame = page->RamkaPodpol();
    ASSERT_TRUE(frame && frame->isVisible());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !viewer.ScrollToFieldEditorPending(); }, 1000));
    // Taken after the pending scroll is done; places read earlier would be those of the view
    // before it moved.
    const QRectF shown = viewer.mapFromScene(frame->sceneBoundingRect()).boundingRect();
    const QRectF field = viewer.mapFromScene(page->mapRectToScene(rect->DrawerRect)).boundingRect();
    const QRectF view(0, 0, viewer.viewport()->width(), viewer.viewport()->height());
    // The plain rule leaves about a quarter of the view below the field. A frame lower than that
    // would fit by chance, and the checks that follow would prove nothing.
    ASSERT_GT(shown.height(), view.height() / 4) << "a frame the plain rule would cut off";
    // Top to bottom both are in view (the frame fills the page's width).
    EXPECT_GE(field.top(), 0);
    EXPECT_LE(shown.bottom(), view.height()) << "frame " << shown.top() << ".." << shown.bottom();

    // A click on the sub-field in the frame edits it there; the frame's blank area hides
    // the page beneath and closes nothing.
    TFMRysownik* inner = frame->MainRysownik();
    ASSERT_TRUE(inner);
    TFieldRectangle* subRect = nullptr;
    // Searched by the data field, because the place of the sub-field among the rectangles of the
    // frame's page is not fixed by the test.
    for (int i = 0; i < inner->FieldRectangleCount(); ++i)
        if (inner->GetFieldRectangle(i)->DataField() == sub.Get())
            subRect = inner->GetFieldRectangle(i);
    ASSERT_TRUE(subRect);
    const QPoint onSub = PvOnScreen(viewer, inner, subRect->DrawerRect.center());
    ASSERT_EQ(viewer.FindFieldRectangleByPoint(onSub), subRect);
    PvMouse(viewer, QEvent::MouseButtonPress, onSub, Qt::LeftButton, Qt::LeftButton);
    PvMouse(viewer, QEvent::MouseButtonRelease, onSub, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(inner->FieldEditor());
    EXPECT_EQ(inner->FieldEditor()->FieldRectangle(), subRect);
    // Two editors are open now: the one in the frame takes the input, while the one on the outer
    // page stays open but hidden, which keeps the frame on the screen.
    EXPECT_TRUE(page->FieldEditor()->HideMode());
    // Three units in from the lower left corner of the frame, where the next line confirms that
    // there is no field.
    const QPoint blank = QPoint(int(shown.left()) + 3, int(shown.bottom()) - 3);
    ASSERT_EQ(viewer.FindFieldRectangleByPoint(blank), nullptr);
    PvMouse(viewer, QEvent::MouseButtonPress, blank, Qt::LeftButton, Qt::LeftButton);
    PvMouse(viewer, QEvent::MouseButtonRelease, blank, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(page->IsEditing());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(viewer.IsEditingInRamka());
    // One call on the viewer ends the editing in the frame too, not only on the outer page.
    ASSERT_TRUE(viewer.StopEditor(false));
    EXPECT_FALSE(viewer.IsEditingInRamka());
}

TEST(PagesViewer, APageGrowsForItsFrameAndTakesItsOwnSizeASecondAfterTheFrameCloses)
{
    testsupport::ManualTimers timers;
    // The field lies near the page's end: its frame reaches past it.
    PvPages pages(QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN><PL ID=\"2\"><XY>0,0,2000,2800</XY></PL>"
                                 "<FRC ID=\"3\"><R>100,2500,1900,2600</R><FS>M</FS></FRC>"
                                 "<ML ID=\"4\"><R>100,2500,1900,2600</R></ML>"),
                  QStringLiteral("<SF><S>M</S><GID>3,4</GID></SF>"));
    ASSERT_TRUE(pages.definition);
    auto main = pages.Field("M", interfaces::vt_Text);
    auto sub = pages.Field("S", interfaces::vt_Text);
    main->AddSub(sub.Get());
    TFMPagesViewer viewer;
    viewer.resize(420, 320);
    viewer.SetEditing(true);
    pages.Add(viewer, "D1", {main, sub});
    // The second document is there to show where the next page begins. Its field has no
    // sub-fields, so its own size does not change.
    pages.Add(viewer, "D2", {pages.Field("M", interfaces::vt_Text)});
    viewer.show();
    viewer.Realign();
    TFMRysownik* page = viewer.Rysownik(0);
    page->TworzRysunek(); // the second pass settles the page's own size
    viewer.Realign();
    // The height without a frame. It is the value the page must return to at the end, so it is
    // read only after the size has settled.
    const double own = page->OriginalHeight();
    ASSERT_TRUE(viewer.StartEditor(page->GetFieldRectangle(0), true, false));
    ASSERT_TRUE(page->RamkaPodpol() && page->RamkaPodpol()->isVisible());
    // Laid out again at the new size: the next document's page starts below it.
    EXPECT_GT(page->OriginalHeight(), own);
    // Growing has to reach the scene as well: the item on the screen must have the new size, and
    // the page below must have been moved out of its way.
    EXPECT_NEAR(page->sceneBoundingRect().height(), page->DisplaySize().height(), 1e-6);
    EXPECT_GT(viewer.Rysownik(1)->sceneBoundingRect().top(), page->sceneBoundingRect().bottom());

    ASSERT_TRUE(viewer.StopEditor(false));
    // Closing the frame does not shrink the page yet. The new size waits for a quiet second, so
    // the page keeps its greater height for now.
    EXPECT_TRUE(viewer.UpdateSizePending());
    EXPECT_GT(page->OriginalHeight(), own) << "not before the quiet second";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return std::abs(page->OriginalHeight() - own) < 1e-6; }, 2000))
        << page->OriginalHeight() << " for " << own;
    EXPECT_NEAR(page->sceneBoundingRect().height(), page->DisplaySize().height(), 1e-6);
}

TEST(PagesViewer, NotesAndLayersReachThePagesAndAZoomPlacesTheOpenPanelsAgain)
{
    testsupport::ManualTimers timers;
    PvPages pages(QStringLiteral("<LY><S>front</S></LY><LL ID=\"5\"><R>0,0,100,100</R><TX>\"a\"</TX></LL>"
                                 "<LY><S>back</S></LY><LL ID=\"6\"><R>0,200,100,300</R><TX>\"b\"</TX></LL>")
                      + QString::fromLatin1(kPvTextPage),
                  QStringLiteral("<SF><S>T</S><GID>3,4</GID></SF>"));
    ASSERT_TRUE(pages.definition);
    // The viewer is a child of this window, which deletes it. The window is declared after pages,
    // so the viewer still goes before the data it shows.
    QWidget window;
    window.resize(440, 320);
    auto* viewer = new TFMPagesViewer(&window);
    viewer->setGeometry(10, 10, 420, 300);
    viewer->SetEditing(true);
    auto field = pages.Field("T", interfaces::vt_Text);
    field->help = true; // a button to show
    TFMDokument* first = pages.Add(*viewer, "D1", {field});
    first->SetShortCaption(QStringLiteral("PIT-T (3)"));
    pages.Add(*viewer, "D2", {pages.Field("T", interfaces::vt_Text)});
    window.show();
    viewer->Realign();
    QApplication::processEvents();

    // The document's notes of a page; none without a page.
    std::vector<QString> captions;
    // Stands in for the notes window: it writes down the caption it is given and returns false. A
    // note of a whole page comes without a rectangle, hence the check for null.
    platform::InstallService<NotesWindowService>(NotesWindowService::ServiceType(
        [&](const QString& Caption, TFieldRectangle* Rect, model::IVKD5NotesList*, bool) {
            EXPECT_EQ(Rect, nullptr);
            captions.push_back(Caption);
            return false;
        }));
    viewer->EditNote(nullptr);
    viewer->EditNote(viewer->Rysownik(0));
    // The installed function refers to the local list captions, so it is taken out here and cannot
    // be called after the test has ended.
    platform::ResetService<NotesWindowService>();
    // One caption from two calls: asking without a page opened nothing. The text ends with the
    // short caption of the document, number in brackets included.
    EXPECT_EQ(captions, std::vector<QString>{QStringLiteral("Notatki w: PIT-T (3)")});

    // The active layers reach every page of every document.
    auto shownTexts = [](TFMRysownik* Page) {
        QStringList shown;
        // Other shapes and the empty texts of the field are skipped, which leaves the two layer
        // texts "a" and "b" as the only possible answers.
        for (const TElementEntry& e : Page->MainShapeList())
            if (auto* t = dynamic_cast<TMainText*>(e.Shape.Get()); t && t->GetVisible() && !t->Text().isEmpty())
                shown << t->Text();
        return shown;
    };
    for (int i = 0; i < viewer->RysownikCount(); ++i)
        viewer->Rysownik(i)->TworzRysunek(); // a page out of view has its shapes on its first paint
    // Set once on the viewer and expected on the pages of both documents. "All" then brings back
    // the texts of both layers.
    viewer->SetActiveLayers({QStringLiteral("back")});
    for (int i = 0; i < viewer->RysownikCount(); ++i)
        EXPECT_EQ(shownTexts(viewer->Rysownik(i)), QStringList{QStringLiteral("b")}) << "page " << i;
    viewer->SetActiveLayers({QStringLiteral("All")});
    EXPECT_EQ(shownTexts(viewer->Rysownik(1)), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // The buttons panel of the field under the resting pointer is placed again by a zoom.
    TFieldRectangle* rect = viewer->Rysownik(0)->GetFieldRectangle(0);
    PvMouse(*viewer, QEvent::MouseMove, PvOnScreen(*viewer, viewer->Rysownik(0), rect->DrawerRect.center()),
            Qt::NoButton, Qt::NoButton);
    // The buttons appear only after the pointer has rested on the field for a while; advancing the
    // timers stands for that wait.
    timers.Advance(350);
    // This pointer turns null if the panel is deleted, so a panel closed in the meantime is not
    // read through a dead address.
    QPointer<TButtonsPanel> buttons = rect->ButtonsPanel();
    ASSERT_TRUE(buttons);
    ASSERT_EQ(viewer->verticalScrollBar()->value(), 0) << "no scroll to move it";
    const QRect before = buttons->geometry();
    QWheelEvent zoom(QPointF(50, 50), viewer->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer->viewport(), &zoom);
    ASSERT_NEAR(viewer->PageScale(), 1.2, 1e-9);
    const QRect after = buttons->geometry();
    EXPECT_NE(after, before);
    // Placing the panel once more must change nothing. If it moved here, the zoom would have left
    // it somewhere other than where the field wants it.
    rect->UpdatePanelsPosition();
    EXPECT_EQ(buttons->geometry(), after) << "already where the zoomed field wants it";
}

TEST(PagesViewer, ARightPressOnAFieldOpensItsEditorWithItsMenuAtThePointer)
{
    testsupport::ManualTimers timers;
    PvPages pages(QString::fromLatin1(kPvTextPage), QStringLiteral("<SF><S>T</S><GID>3,4</GID></SF>"));
    ASSERT_TRUE(pages.definition);
    TFMPagesViewer viewer;
    viewer.resize(420, 300);
    viewer.SetEditing(true);
    // A switch is used because a click can change its value. The right press must open the editor
    // without doing so, which Modified shows below.
    pages.Add(viewer, "D1", {pages.Field("T", interfaces::vt_Bool)});
    viewer.show();
    viewer.Realign();
    TFMRysownik* page = viewer.Rysownik(0);
    TFieldRectangle* rect = page->GetFieldRectangle(0);
    const QPoint at = PvOnScreen(viewer, page, rect->DrawerRect.center());
    const QPoint global = viewer.viewport()->mapToGlobal(at);
    // The menu is to open at the real pointer and not at the position inside the event, so the
    // pointer is moved there first.
    QCursor::setPos(global);
    PvMouse(viewer, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    PvMouse(viewer, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(page->IsEditing());
    TMainFieldEditor* editor = page->FieldEditor();
    EXPECT_EQ(editor->FieldRectangle(), rect);
    EXPECT_FALSE(editor->Modified()) << "the switch is not turned over on the way to its menu";
    // The menu exists as soon as the editor is open, but it is shown only when a timer fires,
    // after the press has been dealt with.
    ASSERT_TRUE(editor->PopupMenu());
    EXPECT_FALSE(editor->PopupMenu()->isVisible());
    timers.Advance(100);
    QMenu* menu = editor->PopupMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    // Some platforms do not let a program move the pointer. The position of the menu is then not
    // checked, but the test still requires it to be visible.
    if (QCursor::pos() == global) { // where the platform lets the pointer be placed
        EXPECT_LE((menu->pos() - global).manhattanLength(), 2);
    }
    // The menu is put away before the editor it was obtained from is closed.
    menu->hide();
    viewer.StopEditor(true);
}
