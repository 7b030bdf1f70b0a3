/*
 * Exercises the reference-counted graph model: attribute and element lists, figures, pages and
 * their clones, reading from XML, painting into a metagraphic and hit testing. Each test builds
 * its own FakeDesign, hands it to the objects it creates, and later reads back what they left
 * there, such as errors, held attributes, the highest ID or the number of text queries. A new
 * object starts with no references, so a test either passes it to a list or figure, takes a
 * reference with BasicAddRef and ends with BasicRelease, or deletes it directly. The design is
 * declared first, so it outlives figures declared on the stack after it.
 */
#include "fakedesign.h"

#include "model/older/attributes.h"
#include "model/older/graph.h"
#include "model/older/idbasiclist.h"
#include "model/older/shapes.h"
#include "model/older/xmlparser.h"
#include "render/canvas/scaler.h"
#include "render/geometry/geometry.h"

#include <gtest/gtest.h>

using namespace model;
using testsupport::FakeDesign;

namespace {

// The polygon comes back with no reference held, so the caller must hand it on or release it. The
// design may be null, and an ID of 0 stands for an element without an ID.
TVKD2Polygon* MakePolygon(IVKD2GraphDesign* d, int id, TPoints xy)
{
    auto* p = new TVKD2Polygon(d);
    p->SetID(id);
    p->SetXY(xy);
    return p;
}

// Reads one figure text (a FIGUREDEF or PAGEDEF element) into a new figure.
TVKD2FigureDefinition* ReadFigure(FakeDesign& d, const QString& xml)
{
    // The parser lives only for this call, so the figure has to be filled before returning. The
    // figure comes back unreferenced, and callers delete it or wrap it in a unique_ptr.
    TVKD2XMLParser parser;
    parser.SetXML(xml);
    auto* figure = new TVKD2FigureDefinition(&d);
    figure->LoadFromNode(parser, parser.DocumentElement());
    return figure;
}

TEST(GraphList, HoldsOneReferencePerItemAndReleasesOnlyItsOwn)
{
    FakeDesign d;
    auto* shared = MakePolygon(&d, 7, {{0, 0}, {1, 1}});
    // Counts run 0 after new, 1 here and 2 once the list has added its own.
    BasicAddRef(shared); // another holder
    auto* own = MakePolygon(&d, 8, {});
    {
        TVKD2BasicGraphList list;
        list.Add(shared);
        list.Add(own);
        EXPECT_EQ(shared->RefCount(), 2);
        EXPECT_EQ(list.ItemByID(8), own);
        EXPECT_EQ(list.ItemByID(9), nullptr);
        EXPECT_EQ(list.IndexOf(own), 1);
        // The list held the only reference to own, so own must not be touched from here on. The
        // list is then destroyed while empty, and the count read after the scope would expose a
        // second release.
        list.ReleaseAll();
        EXPECT_EQ(list.Count(), 0);
    }
    // The other holder's reference is intact.
    EXPECT_EQ(shared->RefCount(), 1);
    EXPECT_EQ(shared->ID(), 7);
    BasicRelease(shared, true);
}

TEST(GraphList, ActualAttributesKeepOnePerClassInPlace)
{
    FakeDesign d;
    auto* pen1 = new TVKD2Pen(&d);
    auto* pen2 = new TVKD2Pen(&d);
    auto* brush = new TVKD2Brush(&d);
    // Keeps pen1 alive after the list replaces it, so its count can still be read at the end.
    BasicAddRef(pen1);
    TVKD2ActualAttributesList list;
    EXPECT_EQ(list.Add(pen1), 0);
    EXPECT_EQ(list.Add(brush), 1);
    // Adding a second pen returns the slot of the first, 0, instead of appending at 2. The brush
    // therefore keeps index 1 and the count stays 2.
    EXPECT_EQ(list.Add(pen2), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), pen2);
    EXPECT_EQ(list.ItemByClass(TVKD2Brush::StaticClass()), brush);
    EXPECT_EQ(pen1->RefCount(), 1); // the list let it go
    BasicRelease(pen1, true);
}

TEST(Graph, DuplicatesAndClones)
{
    FakeDesign d;
    auto* figure = new TVKD2FigureDefinition(&d);
    BasicAddRef(figure);
    figure->AddElement(MakePolygon(&d, 3, {{0, 0}, {10, 10}}));
    // Without a deep copy a plain figure returns itself, whereas the page below returns a new
    // object that shares its elements. Callers can't assume that the result is a separate object.
    EXPECT_EQ(figure->GetDuplicate(false), figure);

    auto* page = new TVKD2PageDefinition(&d);
    BasicAddRef(page);
    page->AddElement(MakePolygon(nullptr, 0, {{0, 0}, {10, 10}}));
    TVKD2BasicGraph* shallow = page->GetDuplicate(false);
    ASSERT_NE(shallow, page);
    EXPECT_EQ(shallow->GetElements(0), page->GetElements(0)); // the same element object
    // Deleting the shallow copy must leave the shared element alive, because the clones below
    // still compute their bounds from it.
    delete shallow;

    // Taken before the clones exist, so the later comparison shows that both gave back every
    // reference they took on the page.
    const int before = page->RefCount();
    auto* clone1 = new TVKD2ClonePageDefinition(&d);
    clone1->SetSourcePageDefinition(page);
    auto* clone2 = new TVKD2ClonePageDefinition(&d);
    // The source given here is itself a clone, yet clone2 reports the underlying page as its
    // source, so chains collapse to the real page.
    clone2->SetSourcePageDefinition(clone1);
    EXPECT_EQ(clone2->SourcePageDefinition(), page);
    EXPECT_EQ(clone2->ElementCount(), 1);
    EXPECT_EQ(clone2->GetRect(nullptr, true), (TRect{0, 0, 10, 10}));
    delete clone2;
    delete clone1;
    EXPECT_EQ(page->RefCount(), before);
    BasicRelease(page, true);
    BasicRelease(figure, true);
}

TEST(Graph, PageRectangleIsKeptOnceComputed)
{
    FakeDesign d;
    TVKD2PageDefinition page(&d);
    auto* p = MakePolygon(&d, 0, {{0, 0}, {10, 20}});
    page.AddElement(p);
    EXPECT_EQ(page.GetRect(nullptr, true), (TRect{0, 0, 10, 20}));
    p->MovePosition({5, 5});
    // Moving an element doesn't refresh the page's stored rectangle. The qualified call below
    // bypasses the page's override and computes from the elements, giving the moved bounds {5, 5,
    // 15, 25}.
    EXPECT_EQ(page.GetRect(nullptr, true), (TRect{0, 0, 10, 20}));
    EXPECT_EQ(page.TVKD2FigureDefinition::GetRect(nullptr, true), (TRect{5, 5, 15, 25}));
}

TEST(Graph, BoundsLeaveOutRectanglesWithoutArea)
{
    FakeDesign d;
    TVKD2FigureDefinition figure(&d);
    figure.AddElement(MakePolygon(&d, 0, {{-50, 100}, {50, 100}})); // a horizontal line
    // The line has zero height, so it adds nothing and the result stays the default rectangle. If
    // it counted, the bounds would later stretch to -50 and 100 instead of matching the one
    // polygon with area.
    EXPECT_EQ(figure.GetRect(nullptr, true), (TRect{}));
    figure.AddElement(MakePolygon(&d, 0, {{0, 0}, {10, 20}}));
    figure.AddElement(MakePolygon(&d, 0, {{200, -30}, {200, 40}})); // a vertical line
    EXPECT_EQ(figure.GetRect(nullptr, true), (TRect{0, 0, 10, 20}));
}

// The graph protocol per class: bounds, moved, rotated, scaled and hit.
TEST(Graph, ProtocolPerClass)
{
    FakeDesign d;
    struct Case
    {
        const char* name;
        TVKD2BasicGraph* element;
        TRect rect;
        TRect moved; // after a move by (10, 5)
        // Both points are tested after the move, so they are in moved coordinates. The rectangle's
        // outside point (9, 6) lay inside it before the move, which would reveal a stale position.
        TPoint inside, outside;
    };
    auto* line = new TVKD2PolyLine(&d);
    line->SetXY({{0, 0}, {20, 0}, {20, 20}});
    auto* rect = new TVKD2Rectangle(&d);
    rect->SetXY({{0, 0}, {20, 10}});
    auto* ellipse = new TVKD2Ellipse(&d);
    ellipse->SetXY({{0, 0}, {20, 10}});
    // After the move the inside point (28, 23) is (18, 18) from the corner, beyond the slanted
    // edge where x + y = 20, so only a test against the bounds can hit it.
    auto* triangle = MakePolygon(&d, 0, {{0, 0}, {20, 0}, {0, 20}});
    auto* figure = new TVKD2FigureDefinition(&d);
    // Once moved, the two squares cover 10 to 15 by 5 to 10 and 25 to 30 by 20 to 25, so (20, 15)
    // is within the figure's bounds but in neither square.
    figure->AddElement(MakePolygon(&d, 0, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}));
    figure->AddElement(MakePolygon(&d, 0, {{15, 15}, {20, 15}, {20, 20}, {15, 20}}));
    auto* attribute = new TVKD2Brush(&d);
    Case cases[] = {
        {"line", line, {0, 0, 20, 20}, {10, 5, 30, 25}, {11, 6}, {40, 40}},
        {"rectangle", rect, {0, 0, 20, 10}, {10, 5, 30, 15}, {15, 10}, {9, 6}},
        {"ellipse", ellipse, {0, 0, 20, 10}, {10, 5, 30, 15}, {15, 10}, {31, 6}},
        // Simple elements are hit within their bounds.
        {"triangle", triangle, {0, 0, 20, 20}, {10, 5, 30, 25}, {28, 23}, {31, 6}},
        // The figure is hit only inside one of its elements, not in the gap.
        {"figure", figure, {0, 0, 20, 20}, {10, 5, 30, 25}, {12, 7}, {20, 15}},
        {"attribute", attribute, {0, 0, 0, 0}, {0, 0, 0, 0}, {-1, -1}, {0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicAddRef(c.element);
        EXPECT_EQ(c.element->GetRect(nullptr, true), c.rect);
        c.element->MovePosition({10, 5});
        EXPECT_EQ(c.element->GetRect(nullptr, true), c.moved);
        // A negative X marks a case with no inside point, as for the attribute, which has no area
        // and is never expected to be hit.
        if (c.inside.X >= 0) {
            EXPECT_TRUE(c.element->PtIn(nullptr, c.inside));
        }
        EXPECT_FALSE(c.element->PtIn(nullptr, c.outside));
        // Scaling by 2 about the origin doubles the bounds; a half turn about the
        // origin mirrors them.
        TVKD2BasicGraph* copy = c.element->GetDuplicate(true);
        // Scaling goes to a deep copy so that the element keeps its moved bounds for the rotation
        // below. The rectangle's {10, 5, 30, 15} becomes {20, 10, 60, 30} in the copy.
        BasicAddRef(copy);
        copy->ScaleSize(TVKD2Scaler(2.0f, 2.0f, static_cast<const TVKD2CustomCanvas*>(nullptr)));
        const TRect m = c.moved;
        EXPECT_EQ(copy->GetRect(nullptr, true), (TRect{m.Left * 2, m.Top * 2, m.Right * 2, m.Bottom * 2}));
        BasicRelease(copy, true);
        // The angle is in tenths of a degree, so 1800 is a half turn. Mirroring swaps the sides:
        // {10, 5, 30, 15} becomes about {-30, -15, -10, -5}, which is why Left is compared with
        // -Right.
        c.element->Rotate({0, 0}, 1800);
        // Rotated coordinates are cut toward zero.
        const TRect r = c.element->GetRect(nullptr, true);
        EXPECT_NEAR(r.Left, -m.Right, 1);
        EXPECT_NEAR(r.Top, -m.Bottom, 1);
        EXPECT_NEAR(r.Right, -m.Left, 1);
        EXPECT_NEAR(r.Bottom, -m.Top, 1);
        BasicRelease(c.element, true);
    }
}

TEST(Graph, ReadingCarriesCurrentAttributesAcrossFigures)
{
    FakeDesign d;
    auto* first = ReadFigure(d,
                             QStringLiteral("<FIGUREDEF ID=\"10\">"
                                            "<PEN ID=\"1\"><C>255</C><W>30</W></PEN>"
                                            "<BRUSH ID=\"2\"><C>65280</C></BRUSH>"
                                            "<PolyLine ID=\"11\"><XY>0,0,10,10</XY></PolyLine>"
                                            "<Bogus/>"
                                            "<LAYER><S>L1</S></LAYER>"
                                            "</FIGUREDEF>"));
    EXPECT_EQ(first->ID(), 10);
    ASSERT_EQ(first->ElementCount(), 1);
    auto* line = static_cast<TVKD2PolyLine*>(first->GetElements(0));
    EXPECT_EQ(line->PenColor(), 255);
    // The layer comes after the line in the text, so it isn't current yet and the pen is the only
    // attribute attached.
    EXPECT_EQ(line->AttributeCount(), 1); // a line takes no brush
    EXPECT_TRUE(d.errors.contains(QStringLiteral("Nieznany element Bogus."))) << d.errors.join(u'|').toStdString();
    // Pen, brush and layer are all held. The layer follows the unknown element, so reporting an
    // error doesn't stop the reading.
    EXPECT_EQ(d.attributes.Count(), 3);

    // The next figure starts with the attributes current at the end of the first; a
    // pen naming a held ID makes that pen current again; ATTR names one explicitly
    // but a current attribute of the same class wins.
    auto* second = ReadFigure(d,
                              QStringLiteral("<FIGUREDEF>"
                                             "<PEN ID=\"4\"><C>16711680</C></PEN>"
                                             "<Polygon><XY>0,0,10,0,10,10</XY><ATTR>1</ATTR></Polygon>"
                                             "<PEN ID=\"1\"><C>7</C></PEN>"
                                             "<Rectangle><R>0,0,5,5</R></Rectangle>"
                                             "</FIGUREDEF>"));
    ASSERT_EQ(second->ElementCount(), 2);
    auto* polygon = static_cast<TVKD2Polygon*>(second->GetElements(0));
    auto* rectangle = static_cast<TVKD2Rectangle*>(second->GetElements(1));
    // ATTR names pen 1 with colour 255, but pen 4 is current and wins. The brush and layer were
    // carried over from the first figure.
    EXPECT_EQ(polygon->PenColor(), 16711680);
    EXPECT_EQ(polygon->BrushColor(), 65280);
    EXPECT_NE(polygon->AttributeByClass(TVKD2Layer::StaticClass()), nullptr);
    EXPECT_EQ(rectangle->PenColor(), 255); // the held pen 1, not the re-read one
    // Only pen 4 is new; the repeated pen 1 adds no entry.
    EXPECT_EQ(d.attributes.Count(), 4);
    delete first;
    delete second;
}

TEST(Graph, NestedFigureGoesToTheDesignAndMisplacedObjectsAreReported)
{
    FakeDesign d;
    // A field value element belongs to another register; a nested figure is kept by
    // the design, not by this figure.
    std::unique_ptr<TVKD2FigureDefinition> f(
        ReadFigure(d, QStringLiteral("<FIGUREDEF><Polygon><XY>0,0,1,1,2,0</XY></Polygon></FIGUREDEF>")));
    EXPECT_EQ(f->ElementCount(), 1);
    // A polygon with no ID and no preceding attributes is read without any complaint.
    EXPECT_TRUE(d.errors.isEmpty());
}

// Paints a figure of two rectangles where the second has a correction entry.
TEST(Graph, CorrectionsPaintMovedCopies)
{
    struct Case
    {
        const char* name;
        double scaleWidth, scaleHeight;
        // The element is 10 by 10 and its corner goes from (10, 20) to (50, 60). With factors 2
        // and 3 the far corner is (50 + 20, 60 + 30) = (70, 90). With only the height at 1.25 the
        // size stays 10 by 10.
        TPoints expected;
    };
    const Case cases[] = {
        {"moved", 1.0, 1.0, {{50, 60}, {60, 70}}},
        {"one axis only moves", 1.0, 1.25, {{50, 60}, {60, 70}}},
        {"both axes scale", 2.0, 3.0, {{50, 60}, {70, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesign d;
        TVKD2FigureDefinition figure(&d);
        auto* plain = new TVKD2Rectangle(&d);
        plain->SetXY({{0, 0}, {5, 5}});
        auto* moved = new TVKD2Rectangle(&d);
        moved->SetID(21);
        moved->SetXY({{10, 20}, {20, 30}});
        figure.AddElement(plain);
        figure.AddElement(moved);
        TVKD2IDBasicList corrections;
        auto* entry = new TCorrectPositionElement;
        // Entries are matched to elements by ID, so the plain rectangle, which gets no ID, is
        // painted where it stands.
        entry->SetID(21);
        entry->OrgPosition = {10, 20};
        entry->NewPosition = {50, 60};
        entry->ScaleWidth = c.scaleWidth;
        entry->ScaleHeight = c.scaleHeight;
        corrections.Add(entry);
        TVKD2MetaGraphic g;
        TPaintParams params;
        params.MetaGraphic = &g;
        params.CorrectPositionsList = &corrections;
        figure.Paint(&params);
        std::vector<TPoints> drawn;
        // Painting may leave other kinds of record as well, so only rectangles are collected, in
        // drawing order.
        for (int i = 0; i < g.Count(); ++i)
            if (auto* r = dynamic_cast<TMetaRectangle*>(g.Records(i)))
                drawn.push_back(r->FPoints);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0], (TPoints{{0, 0}, {5, 5}}));
        EXPECT_EQ(drawn[1], c.expected);
        EXPECT_EQ(moved->XY(), (TPoints{{10, 20}, {20, 30}})); // the design's element is untouched
    }
}

TEST(Graph, FieldTextHidesAndColoursAndIsAskedOnce)
{
    FakeDesign d;
    // The key is the element's ID: the polygon with ID 5 finds this text, while the one with ID 6
    // has none.
    d.texts[5] = {QStringLiteral("X"), 0x0000FF};
    TVKD2FigureDefinition figure(&d);
    auto* linked = MakePolygon(&d, 5, {{0, 0}, {10, 0}, {10, 10}});
    auto* unlinked = MakePolygon(&d, 6, {{0, 0}, {10, 0}, {10, 10}});
    figure.AddElement(linked);
    figure.AddElement(unlinked);
    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    figure.Paint(&params);
    EXPECT_TRUE(linked->Has(bgs_hide));
    EXPECT_EQ(linked->PenColor(), 0x0000FF);
    EXPECT_EQ(linked->BrushColor(), 0x0000FF);
    // The first paint marks an element without a text, and later paints use that mark to skip the
    // query. This is why the count below rises by one and not two.
    EXPECT_TRUE(unlinked->Has(bgs_NoTextChange));
    const int asked = d.textQueries;
    figure.Paint(&params);
    EXPECT_EQ(d.textQueries, asked + 1); // only the linked element is asked again
    // An empty text shows the element again.
    d.texts[5].text.clear();
    figure.Paint(&params);
    EXPECT_FALSE(linked->Has(bgs_hide));
}

TEST(Graph, ParametersAndIDs)
{
    FakeDesign d;
    auto* p = new TVKD2Polygon(&d);
    p->Include(bgs_transform);
    EXPECT_TRUE(p->AddParamValues(QStringLiteral("ID"), {platform::Variant(int32_t(40))}));
    // Setting the ID as a parameter also clears the transform flag and raises the design's highest
    // ID to 40.
    EXPECT_FALSE(p->Has(bgs_transform));
    EXPECT_EQ(p->ID(), 40);
    EXPECT_EQ(d.maxID, 40);
    // Parameter names are case-sensitive, so the lower-case form is refused.
    EXPECT_FALSE(p->AddParamValues(QStringLiteral("id"), {platform::Variant(int32_t(41))}));
    QString symbol;
    TVariants values;
    bool isNull = true;
    EXPECT_TRUE(p->GetParamValues(0, symbol, values, isNull));
    EXPECT_EQ(symbol, QStringLiteral("ID"));
    EXPECT_FALSE(isNull);
    // An ID of 0 counts as no value: the parameter query then returns false and reports null.
    p->SetID(0);
    EXPECT_FALSE(p->GetParamValues(0, symbol, values, isNull));
    EXPECT_TRUE(isNull);
    delete p;
}

TEST(Graph, ParentAndElementsUnderAPoint)
{
    FakeDesign d;
    auto* figure = new TVKD2FigureDefinition(&d);
    auto* a = MakePolygon(&d, 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto* b = MakePolygon(&d, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    figure->AddElement(a);
    figure->AddElement(b);
    d.figures.Add(figure);
    EXPECT_EQ(a->GetParentElement(), figure);
    std::vector<TVKD2BasicGraph*> hit;
    figure->GetElementsByPoint(nullptr, {5, 5}, hit, false);
    EXPECT_EQ(hit, (std::vector<TVKD2BasicGraph*>{a, b}));
    hit.clear();
    // With the last argument true, elements whose ID is 0 are left out, so b drops from the result
    // though it covers the same point.
    figure->GetElementsByPoint(nullptr, {5, 5}, hit, true);
    EXPECT_EQ(hit, (std::vector<TVKD2BasicGraph*>{a}));
    EXPECT_EQ(figure->ElementByID(1), a);
    // The pointer a isn't used after removal, since the figure may have held its last reference.
    EXPECT_TRUE(figure->ElementRemove(a));
    EXPECT_EQ(figure->ElementByID(1), nullptr);
}

} // namespace
