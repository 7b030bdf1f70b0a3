/*
 * Checks the two elements that draw figures kept elsewhere in the design: one repeats figures at a
 * list of offsets, the other stretches a single figure into a rectangle. Both find their figures
 * by ID, and both can be shown or hidden by comparing the text of their own ID with a filter. The
 * helper reads a page, lets the design collect the figures, paints into a display list and turns
 * the records into short strings. The tests watch closely who owns what: whether the design's
 * figure is drawn directly, copied or changed.
 */
#include "fakedesign.h"

#include "model/older/attributes.h"
#include "model/older/pageelements.h"
#include "model/older/repeatelements.h"
#include "model/older/xmlparser.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"

#include <gtest/gtest.h>

using namespace model;
using testsupport::FakeDesign;
using testsupport::Replay;

namespace {

// A design read from one page text; figures nested in the page go to the design.
struct Design
{
    // Declared first and so destroyed last, after the display list below it.
    FakeDesign d;
    // A plain pointer for quick access; the constructor hands the page to the design's list, and
    // nothing here deletes it.
    TVKD2PageDef* page = nullptr;
    TVKD2MetaGraphic g;

    // The page tag is added here, so a test writes just the content. Definitions in that content
    // move to the design, which is why the first RT or DW after them is element 0 of the page.
    explicit Design(const QString& content)
    {
        TVKD2XMLParser parser;
        parser.SetXML(QStringLiteral("<PAGEDEF>") + content + QStringLiteral("</PAGEDEF>"));
        page = new TVKD2PageDef(&d);
        page->LoadFromNode(parser, parser.DocumentElement());
        d.pages.Add(page);
    }
    TVKD2BasicGraph* Element(int i) const { return page->GetElements(i); }
    template <class T>
    T* Element(int i) const
    {
        // Gives null if the element is of another class, so the tests assert the pointer before
        // they use it.
        return dynamic_cast<T*>(Element(i));
    }
    void Paint()
    {
        TPaintParams params;
        // Repeated calls record into the same list, and nothing here empties it between them.
        params.MetaGraphic = &g;
        page->Paint(&params);
    }
    // The shapes recorded, as "kind:x,y" of their first point.
    std::vector<std::string> Shapes() const
    {
        std::vector<std::string> shapes;
        for (int i = 0; i < g.Count(); ++i) {
            const TMetaRecord* r = g.Records(i);
            const TPoints* points = nullptr;
            const char* kind = nullptr;
            if (auto* pg = dynamic_cast<const TMetaPolygon*>(r)) {
                kind = "PG";
                points = &pg->FPoints;
            } else if (auto* pl = dynamic_cast<const TMetaPolyLine*>(r)) {
                kind = "PL";
                points = &pl->FPoints;
            } else if (auto* rc = dynamic_cast<const TMetaRectangle*>(r)) {
                kind = "RC";
                points = &rc->FPoints;
            }
            // Records of other kinds, such as those that set a pen, leave kind at null and are
            // passed over, so the expected lists name shapes alone.
            if (kind)
                shapes.push_back(std::string(kind) + ":" + std::to_string(points->at(0).X) + ","
                                 + std::to_string(points->at(0).Y));
        }
        return shapes;
    }
};

const QString kFigures = QStringLiteral("<FD ID=\"1\"><PG><XY>0,0,10,0,10,10</XY></PG></FD>"
                                        "<FD ID=\"2\"><PL><XY>5,5,20,20</XY></PL></FD>");

TEST(Repeat, DrawsEachFigureAtEveryOffsetInListOrder)
{
    Design design(kFigures + QStringLiteral("<RT><E>1,2</E><XY>0,0,100,0,200,50</XY></RT>"));
    design.Paint();
    // The offsets form the outer loop and the figures the inner one: both figures at 0,0, then
    // both at 100,0. The line starts at 5,5 in its figure, so at the offset 100,0 it starts at
    // 105,5.
    const std::vector<std::string> expected{"PG:0,0", "PL:5,5", "PG:100,0", "PL:105,5", "PG:200,50", "PL:205,55"};
    EXPECT_EQ(design.Shapes(), expected);
    // The design's figures are drawn as they are, not copied.
    auto* repeat = design.Element<TVKD2Repeat>(0);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->GetElements(0), design.d.figures.Items(0));
    EXPECT_FALSE(repeat->DupElem());
}

TEST(Repeat, DrawsOnTheCanvasAtEveryOffset)
{
    Design design(QStringLiteral("<FD ID=\"1\"><BRUSH><C>255</C></BRUSH><RC><R>0,0,20,20</R></RC></FD>"
                                 "<RT><E>1</E><XY>10,10,60,10,10,60</XY></RT>"));
    design.Paint();
    const QImage image = Replay(design.g);
    for (const QPoint p : {QPoint(20, 20), QPoint(70, 20), QPoint(20, 70)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    // The 20 by 20 squares start at 10,10, 60,10 and 10,60. The fourth corner of that grid is not
    // among the offsets, so it must stay white.
    EXPECT_EQ(image.pixelColor(70, 70), QColor(Qt::white));
}

TEST(Repeat, VisibleFilterShowsItOnlyForItsTexts)
{
    struct Row
    {
        const char* name;
        const char* filter; // nullptr: no filter list
        const char16_t* text;
        bool drawn;
    };
    // The filter matters only when there is one: C is hidden by the list A,B but shown without a
    // list, and b matches B.
    const Row rows[] = {
        {"text not in the list", "<VF>\"A,B\"</VF>", u"C", false},
        {"text in the list, other letter case", "<VF>\"A,B\"</VF>", u"b", true},
        {"no filter list", nullptr, u"C", true},
        {"no filter list, empty text", nullptr, u"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Design design(kFigures
                      + QStringLiteral("<RT ID=\"5\"><E>1</E><XY>0,0</XY>%1</RT>")
                            .arg(QString::fromLatin1(row.filter ? row.filter : "")));
        // The text is filed under 5, the ID of the repeat element, and must be there before
        // painting, when the filter is looked at.
        design.d.texts.insert(5, {QString::fromUtf16(row.text)});
        design.Paint();
        EXPECT_EQ(design.Shapes().size(), row.drawn ? 1u : 0u);
    }
}

TEST(Repeat, GeometryCoversEveryOffset)
{
    Design design(kFigures + QStringLiteral("<RT><E>1</E><XY>0,0,100,0,100,200</XY></RT>"));
    auto* repeat = design.Element<TVKD2Repeat>(0);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->ElementCount(), 1);
    // The figure covers 0,0 to 10,10 and the largest offsets are 100 and 200, so the union reaches
    // 110 and 210. Its three points at three offsets give the nine points checked next.
    EXPECT_EQ(repeat->GetRect(nullptr, true), (TRect{0, 0, 110, 210}));
    EXPECT_EQ(repeat->GetPoints(nullptr, true, false).size(), 9u);
    // The point lies within the overall rectangle but in none of the three copies, so a test
    // against the bounds alone would answer wrongly.
    EXPECT_FALSE(repeat->PtIn(nullptr, {50, 150}));

    // A move shifts the offsets; the figure stays where the design has it.
    repeat->MovePosition({10, 20});
    EXPECT_EQ(repeat->XY(), (TPoints{{10, 20}, {110, 20}, {110, 220}}));
    EXPECT_EQ(design.d.figures.Items(0)->GetRect(nullptr, true), (TRect{0, 0, 10, 10}));
}

TEST(Repeat, RotatingOrScalingMakesPrivateCopiesOnce)
{
    Design design(kFigures + QStringLiteral("<RT><E>1,2</E><XY>0,0,100,0</XY></RT>"));
    auto* repeat = design.Element<TVKD2Repeat>(0);
    ASSERT_NE(repeat, nullptr);
    TVKD2BasicGraph* figure = design.d.figures.Items(0);

    const TVKD2Scaler twice(2.0f, 2.0f, static_cast<const TVKD2CustomCanvas*>(nullptr));
    repeat->ScaleSize(twice);
    // Scaling the design's own figure would change it for everything else that draws it, so the
    // element switches to copies first. The copy grows from 10 to 20 while the original keeps its
    // 10.
    EXPECT_TRUE(repeat->DupElem());
    EXPECT_NE(repeat->GetElements(0), figure);
    EXPECT_EQ(repeat->XY(), (TPoints{{0, 0}, {200, 0}}));
    EXPECT_EQ(repeat->GetElements(0)->GetRect(nullptr, true), (TRect{0, 0, 20, 20}));
    EXPECT_EQ(figure->GetRect(nullptr, true), (TRect{0, 0, 10, 10}));
    // Kept so that the turn below can be seen to reuse this copy and not make a second one.
    TVKD2BasicGraph* copy = repeat->GetElements(0);

    // The offsets turn about the first; each copy about its own top-left corner.
    repeat->Rotate({0, 0}, 900);
    EXPECT_EQ(repeat->GetElements(0), copy);
    // 900 is a quarter turn, so angles count in tenths of a degree. The offset 200,0 turns into
    // 0,-200, which is upwards, as y grows downwards.
    EXPECT_EQ(repeat->XY(), (TPoints{{0, 0}, {0, -200}}));
    EXPECT_EQ(copy->GetRect(nullptr, true), (TRect{0, -20, 19, 0})); // truncated toward zero
}

TEST(Repeat, ParametersWriteAndReadBack)
{
    Design design(QStringLiteral("<RT ID=\"4\"><E>1,2,3</E><XY>0,0,10,10,7</XY><VF>\"A,B C\"</VF>"
                                 "<FN>filtr</FN></RT><RT><E>9</E></RT>"));
    auto* repeat = design.Element<TVKD2Repeat>(0);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->DrawElementsID(), (std::vector<int>{1, 2, 3}));
    // Points are taken in pairs, so the single 7 at the end of the list is dropped.
    EXPECT_EQ(repeat->XY(), (TPoints{{0, 0}, {10, 10}}));
    EXPECT_EQ(repeat->VisibleFilter(), QStringLiteral("A,B,C")); // comma text splits at blanks too
    EXPECT_EQ(repeat->FilterName(), QStringLiteral("filtr"));

    TVKD2Repeat again(&design.d);
    QStringList keys;
    for (int i = 1; i <= 4; ++i) {
        QString key;
        TVariants values;
        bool isNull = true;
        ASSERT_TRUE(repeat->GetParamValues(i, key, values, isNull));
        EXPECT_FALSE(isNull);
        keys << key;
        EXPECT_TRUE(again.AddParamValues(key, values));
    }
    // The parameter numbers fix the order in which keys are written, so this also guards the
    // layout of a saved element.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("E"), QStringLiteral("XY"), QStringLiteral("VF"), QStringLiteral("FN")}));
    EXPECT_EQ(again.DrawElementsID(), repeat->DrawElementsID());
    EXPECT_EQ(again.XY(), repeat->XY());
    EXPECT_EQ(again.VisibleFilter(), repeat->VisibleFilter());
    EXPECT_EQ(again.FilterName(), repeat->FilterName());

    // Without a filter list or a filter name both keys are left out.
    auto* plain = design.Element<TVKD2Repeat>(1);
    ASSERT_NE(plain, nullptr);
    for (int i : {3, 4}) {
        QString key;
        TVariants values;
        // Starts as false, so the call has to set it; the loop above starts from true for the same
        // reason.
        bool isNull = false;
        ASSERT_TRUE(plain->GetParamValues(i, key, values, isNull));
        EXPECT_TRUE(isNull) << i;
    }
    // Attributes are refused.
    TVKD2Pen pen(&design.d);
    EXPECT_FALSE(plain->AddAttribute(&pen));
}

TEST(Draw, StretchesItsFigureIntoTheRectangleFromTheTopLeftCorner)
{
    Design design(QStringLiteral("<FD ID=\"1\"><RC><R>0,0,100,50</R></RC></FD>"
                                 "<DW><E>1</E><RC>1000,1000,1200,1050</RC></DW>"));
    auto* draw = design.Element<TVKD2Draw>(0);
    ASSERT_NE(draw, nullptr);
    design.Paint();
    ASSERT_NE(draw->DupElement(), nullptr);
    // The figure is 100 by 50 and the target 200 by 50, so the width doubles, the height stays,
    // and the corner moves to 1000,1000. The fitted shape is a private copy, made during painting.
    EXPECT_EQ(draw->DupElement()->GetRect(nullptr, true), (TRect{1000, 1000, 1200, 1050}));
    EXPECT_EQ(design.Shapes(), (std::vector<std::string>{"RC:1000,1000"}));
    // The design's figure is unchanged.
    EXPECT_EQ(design.d.figures.Items(0)->GetRect(nullptr, true), (TRect{0, 0, 100, 50}));
}

TEST(Draw, RotatedRectangleAndPoints)
{
    Design design(QStringLiteral("<FD ID=\"1\"><RC><R>0,0,100,50</R></RC></FD>"
                                 "<DW><E>1</E><RC>0,0,200,100</RC><AE>900</AE></DW>"));
    auto* draw = design.Element<TVKD2Draw>(0);
    ASSERT_NE(draw, nullptr);
    // The second argument decides whether the angle counts: false gives the plain rectangle, true
    // the bounds after the turn. There the corner 200,100 goes to 100,-200, so width and height
    // change places.
    EXPECT_EQ(draw->GetRect(nullptr, false), (TRect{0, 0, 200, 100}));
    EXPECT_EQ(draw->GetRect(nullptr, true), (TRect{0, -200, 100, 0}));
    EXPECT_EQ(draw->GetPoints(nullptr, true, false), (TPoints{{0, 0}, {0, -200}, {99, -200}, {100, 0}}))
        << "rotation truncates toward zero";
    // A full turn must give exactly the unrotated rectangle, without the loss seen in the 99
    // above.
    draw->SetAngle(3600);
    EXPECT_EQ(draw->GetRect(nullptr, true), (TRect{0, 0, 200, 100}));
    design.Paint();
    ASSERT_NE(draw->DupElement(), nullptr);
    EXPECT_EQ(draw->DupElement()->GetRect(nullptr, true), (TRect{0, 0, 200, 100}));

    // An element without corner points must answer with empty geometry and not read points it does
    // not have.
    TVKD2Draw empty(&design.d);
    EXPECT_TRUE(empty.GetPoints(nullptr, true, false).empty());
    EXPECT_EQ(empty.GetRect(nullptr, true), TRect{});
}

TEST(Draw, ElementNotFoundDrawsNothingUntilItsGeometryChanges)
{
    Design design(QStringLiteral("<DW><E>7</E><RC>0,0,20,20</RC></DW>"));
    auto* draw = design.Element<TVKD2Draw>(0);
    ASSERT_NE(draw, nullptr);
    design.Paint();
    EXPECT_TRUE(design.Shapes().empty());
    // The flag is set although no figure was found, so the next paint does not search again.
    EXPECT_TRUE(draw->Has(bgs_transform));

    auto* figure = new TVKD2FigureDef(&design.d);
    figure->SetID(7);
    auto* shape = new TVKD2Rectangle(&design.d);
    shape->SetXY({{0, 0}, {10, 10}});
    figure->AddElement(shape);
    // The figure with the wanted ID now exists, yet the second paint still draws nothing, because
    // the element's own geometry has not changed.
    design.d.figures.Add(figure);
    design.Paint();
    EXPECT_TRUE(design.Shapes().empty());

    // The move clears the earlier outcome, so the third paint finds the figure and fits it into
    // the rectangle, now starting at 5,5.
    draw->MovePosition({5, 5});
    design.Paint();
    EXPECT_EQ(design.Shapes(), (std::vector<std::string>{"RC:5,5"}));
}

TEST(Draw, FieldTextPicksTheShownDrawingAndMakesItBlack)
{
    struct Row
    {
        const char* name;
        const char16_t* text;
        bool drawn;
    };
    const Row rows[] = {
        {"text in the filter", u"TAK", true},
        {"text in another letter case", u"tak", true},
        {"text not in the filter", u"NIE", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs its own design, because painting changes the pen of the design's figure
        // and would carry over to the next row.
        Design design(QStringLiteral("<FD ID=\"1\"><PEN><C>255</C></PEN><RC><R>0,0,10,10</R></RC></FD>"
                                     "<DW ID=\"3\"><E>1</E><RC>10,10,90,90</RC><VF>TAK</VF></DW>"));
        design.d.texts.insert(3, {QString::fromUtf16(row.text), 255});
        design.Paint();
        EXPECT_EQ(design.Shapes().size(), row.drawn ? 1u : 0u);
        auto* shape = dynamic_cast<TVKD2SimpleGraphElement*>(design.d.figures.Items(0)->GetElements(0));
        ASSERT_NE(shape, nullptr);
        // The figure's pen was 255, which is red. It turns black even in the row where the filter
        // hides the drawing.
        EXPECT_EQ(shape->PenColor(), 0);
        if (row.drawn) {
            const QImage image = Replay(design.g);
            // This point lies on the left edge of the target rectangle, which runs from 10 to 90,
            // so it shows the pen and not the filling.
            EXPECT_EQ(image.pixelColor(10, 50), QColor(Qt::black));
        }
    }
}

TEST(Draw, ParametersWriteAndReadBackAndTheCopyKeepsThem)
{
    Design design(QStringLiteral("<DW ID=\"6\"><E>12</E><RC>1,2,3,4</RC><AE>450</AE><VF>\"X,Y\"</VF>"
                                 "<FN>f</FN></DW>"));
    auto* draw = design.Element<TVKD2Draw>(0);
    ASSERT_NE(draw, nullptr);
    TVKD2Draw again(&design.d);
    QStringList keys;
    for (int i = 1; i <= 5; ++i) {
        QString key;
        TVariants values;
        bool isNull = true;
        ASSERT_TRUE(draw->GetParamValues(i, key, values, isNull));
        EXPECT_FALSE(isNull);
        keys << key;
        EXPECT_TRUE(again.AddParamValues(key, values));
    }
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("E"), QStringLiteral("RC"), QStringLiteral("AE"), QStringLiteral("VF"),
                           QStringLiteral("FN")}));
    std::unique_ptr<TVKD2BasicGraph> copy(draw->GetDuplicate(true));
    // The same checks run on the object filled from written parameters and on the duplicate, so a
    // field forgotten in either path shows up.
    for (TVKD2Draw* d : {&again, static_cast<TVKD2Draw*>(copy.get())}) {
        EXPECT_EQ(d->ElementID(), 12);
        EXPECT_EQ(d->XY(), (TPoints{{1, 2}, {3, 4}}));
        EXPECT_EQ(d->Angle(), 450);
        EXPECT_EQ(d->VisibleFilter(), QStringLiteral("X,Y"));
        EXPECT_EQ(d->FilterName(), QStringLiteral("f"));
    }
    // Only layers are taken.
    TVKD2Pen pen(&design.d);
    EXPECT_FALSE(draw->AddAttribute(&pen));
    // Created with new, unlike the pen, because this one is accepted and stays with the element.
    auto* layer = new TVKD2Layer(&design.d);
    EXPECT_TRUE(draw->AddAttribute(layer));
}

TEST(Draw, AFigureThatDrawsItselfStopsAndIsReported)
{
    Design design(QStringLiteral("<FD ID=\"1\"><RC><R>0,0,10,10</R></RC><DW><E>1</E><RC>0,0,5,5</RC></DW></FD>"
                                 "<DW><E>1</E><RC>0,0,100,100</RC></DW>"));
    // The figure with ID 1 contains an element that draws figure 1, so without a stop this call
    // would never return. The rectangle is still drawn, and the design receives an error.
    design.Paint();
    EXPECT_FALSE(design.Shapes().empty());
    EXPECT_FALSE(design.d.errors.isEmpty());
}

} // namespace
