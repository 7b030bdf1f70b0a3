/*
 * Checks how pens, fonts, brushes and graphic elements read named values, and how elements work
 * out their rectangles. Value passes a name with a holder, and both must fit: 0 means taken and -1
 * refused. Rectangles are written as left, top, right, bottom, and angles are in tenths of a
 * degree, so 900 is a quarter turn. The element tests rest on the geometry helpers checked at the
 * end, which find bounds, unite rectangles and turn points.
 */
#include "builders.h"

#include "model/newer/vkd5geometry.h"
#include "platform/runtime/stringlist.h"

#include <gtest/gtest.h>

using namespace model;
using namespace builders;
using core::TRect;

namespace {

TEST(GraphicAttributes, PenWidthTenWithoutSolidReadsTwenty)
{
    struct Case
    {
        const char* style; // null: no style given
        int32_t width;
        int32_t expected;
    };
    // A width of 10 reads as 20 unless SOLID is among the styles. A missing style does not count
    // as solid, and SOLID together with DOT still does. A width of 11 shows that other widths are
    // left alone.
    const Case cases[] = {
        {"DASH", 10, 20}, {nullptr, 10, 20}, {"SOLID", 10, 10}, {"DASH", 11, 11}, {"SOLID,DOT", 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style ? c.style : "(none)");
        std::vector<Holder> keep;
        auto* pen = Make<TVKD5Pen>(keep);
        // The width comes before the style, so it cannot be settled yet at this point whether 10
        // has to become 20.
        Value(pen, QStringLiteral("W"), Int(c.width));
        if (c.style) {
            EXPECT_EQ(Value(pen, QStringLiteral("S"), Texts(QString::fromLatin1(c.style))), 0);
        }
        EXPECT_EQ(pen->GetWidth(), c.expected);
        EXPECT_EQ(pen->GetWidth(), c.expected); // and keeps it
    }
}

TEST(GraphicAttributes, FontNameLosesCentralEuropeanSuffix)
{
    // The suffix goes only with a blank before it and in capitals, so a font called just "CE"
    // keeps its name.
    const std::pair<const char*, const char*> cases[] = {
        {"Arial CE", "Arial"}, {"CE", "CE"}, {"Times New Roman CE", "Times New Roman"}, {"Arial ce", "Arial ce"}};
    for (const auto& [name, expected] : cases) {
        std::vector<Holder> keep;
        auto* font = Make<TVKD5Font>(keep);
        EXPECT_EQ(Value(font, QStringLiteral("N"), Text(QString::fromLatin1(name))), 0);
        EXPECT_EQ(font->GetName(), QString::fromLatin1(expected)) << name;
    }
}

TEST(GraphicAttributes, StyleListsReadAsOneNumberOrAsNames)
{
    enum Kind { Font, Pen, Brush };
    struct Case
    {
        Kind kind;
        const char* text;
        uint32_t expected;
        int32_t result;
    };
    // Names set one bit each, for fonts B = 1, I = 2, U = 4 and SO = 8, so "B,I" gives 3. A text
    // that starts with a digit or # is read as one number and cut to the width of the style: #1FF
    // is 511 and keeps 255 in 8 bits, 65537 keeps 1 in 16 bits.
    const Case cases[] = {
        {Font, "B,I", 0b11, 0},
        {Font, "b,italic,U,SO", 0b1111, 0},
        {Font, "B,X", 0b01, -1}, // the known member stays, the value is refused
        {Font, "3", 0b11, 0},
        {Font, "#0F", 0b1111, 0},
        {Font, "#1FF", 0xFF, 0}, // low 8 bits
        {Font, "1x", 0b101, -1}, // not a number: the style stays as it was
        {Pen, "#0A", (1u << psDash) | (1u << psDashDot), 0},
        {Pen, "DASH,JOINMITTER,ENDCAPFLAT", (1u << psDash) | (1u << psJOIN_MITER) | (1u << psENDCAP_FLAT), 0},
        {Pen, "65537", 1, 0}, // low 16 bits
        {Pen, "CLEAR", 1u << psClear, 0},
        {Brush, "CLEAR", 1u << bsClear, 0},
        {Brush, "SOLID,HATCH", 1u << bsSolid, -1},
        {Brush, "2", 1u << bsClear, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Holder> keep;
        const Holder style = Texts(QString::fromLatin1(c.text));
        uint32_t got = 0;
        int32_t result = 0;
        if (c.kind == Font) {
            auto* font = Make<TVKD5Font>(keep);
            // The preset tells the outcomes apart: "1x" must leave 0b101 as it was, while "B,X"
            // must end as 0b01, which shows that a list of names replaces the old style and does
            // not add to it.
            font->SetStyle(0b101);
            result = Value(font, QStringLiteral("STYLE"), style);
            got = font->GetStyle();
        } else if (c.kind == Pen) {
            auto* pen = Make<TVKD5Pen>(keep);
            result = Value(pen, QStringLiteral("S"), style);
            got = pen->GetStyle();
        } else {
            auto* brush = Make<TVKD5Brush>(keep);
            result = Value(brush, QStringLiteral("S"), style);
            got = brush->GetStyle();
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(result, c.result);
    }
}

TEST(GraphicAttributes, KnownNameWithAnotherHolderIsRefused)
{
    std::vector<Holder> keep;
    auto* font = Make<TVKD5Font>(keep);
    // The name is known but a colour has to be an integer, so the text "255" is refused and not
    // converted.
    EXPECT_EQ(Value(font, QStringLiteral("C"), Text("255")), -1);
    EXPECT_EQ(Value(font, QStringLiteral("C"), Int(255)), 0);
    EXPECT_EQ(font->GetColor(), 255u);
    // Style names must come as a list of texts; a single text is refused even though "B" is a
    // valid style.
    EXPECT_EQ(Value(font, QStringLiteral("S"), Text("B")), -1);
}

// Builds an element of class T with the given points read as "XY".
template <class T>
T* WithPoints(std::vector<Holder>& keep, std::initializer_list<core::TPoint> points)
{
    T* element = Make<T>(keep);
    Value(element, QStringLiteral("XY"), Points(points));
    return element;
}

TEST(GraphicElements, BoundingRectanglePerClass)
{
    std::vector<Holder> keep;
    // The third point lies far above the others, which shows how many points a class uses: the
    // first two span 0, 40, 30, 50, and all three span 0, -10, 30, 50. Ellipses and the rectangle
    // classes use two for the plain rectangle and all for the angled one.
    const std::initializer_list<core::TPoint> zigzag = {{30, 40}, {0, 50}, {20, -10}};
    struct Case
    {
        const char* name;
        TVKD5ElementGraficzny* element;
        TRect plain; // GetRect
        TRect angled; // GetRect(true)
    };
    auto* draw = WithPoints<TVKD5Draw>(keep, {{100, 0}, {0, 50}});
    // A quarter turn about (0, 0) takes (x, y) to (y, -x), so the corner (100, 50) goes to (50,
    // -100) and the box becomes 0, -100, 50, 0.
    Value(draw, QStringLiteral("AE"), Int(900));
    auto* memo = WithPoints<TVKD5MemoLabel>(keep, {{0, 0}, {100, 50}});
    Value(memo, QStringLiteral("ANGLE"), Int(1800));
    auto* label = WithPoints<TVKD5Label>(keep, {{0, 0}, {100, 200}});
    auto* turned = WithPoints<TVKD5Label>(keep, {{0, 0}, {100, 200}});
    // A label's box lies 10 above its points. The turn comes first and the shift after it: 0, 0,
    // 100, 200 turned by 270 degrees is -200, 0, 0, 100, and moved up it is -200, -10, 0, 90.
    // Shifting first would give -190, 0, 10, 100.
    Value(turned, QStringLiteral("AE"), Int(2700));
    // The rows with one point mark the lower limit: an ellipse gives an empty plain rectangle but
    // the bare point as the angled one, while a memo gives an empty rectangle for both.
    const Case cases[] = {
        {"element", WithPoints<TVKD5ElementGraficzny>(keep, zigzag), {0, -10, 30, 50}, {0, -10, 30, 50}},
        {"poly-line", WithPoints<TVKD5PolyLine>(keep, zigzag), {0, -10, 30, 50}, {0, -10, 30, 50}},
        {"polygon", WithPoints<TVKD5Polygon>(keep, zigzag), {0, -10, 30, 50}, {0, -10, 30, 50}},
        {"poly-polygon", WithPoints<TVKD5PolyPolygon>(keep, zigzag), {0, -10, 30, 50}, {0, -10, 30, 50}},
        {"svg", WithPoints<TVKD5SVG>(keep, zigzag), {0, -10, 30, 50}, {0, -10, 30, 50}},
        {"ellipse", WithPoints<TVKD5Ellipse>(keep, zigzag), {0, 40, 30, 50}, {0, -10, 30, 50}},
        {"rectangle", WithPoints<TVKD5Rectangle>(keep, zigzag), {0, 40, 30, 50}, {0, -10, 30, 50}},
        {"round rectangle", WithPoints<TVKD5RoundRectangle>(keep, zigzag), {0, 40, 30, 50}, {0, -10, 30, 50}},
        {"field rectangle", WithPoints<TVKD5FieldRectangle>(keep, zigzag), {0, 40, 30, 50}, {0, -10, 30, 50}},
        {"ellipse of one point", WithPoints<TVKD5Ellipse>(keep, {{5, 5}}), {0, 0, 0, 0}, {5, 5, 5, 5}},
        {"element without points", Make<TVKD5PolyLine>(keep), {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"draw turned a quarter", draw, {0, 0, 100, 50}, {0, -100, 50, 0}},
        {"memo turned a half", memo, {0, 0, 100, 50}, {-100, -50, 0, 0}},
        {"memo of one point", WithPoints<TVKD5MemoLabel>(keep, {{5, 5}}), {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"label", label, {0, -10, 100, 190}, {0, -10, 100, 190}},
        {"label turned", turned, {0, -10, 100, 190}, {-200, -10, 0, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.element->GetRect(), c.plain);
        EXPECT_EQ(c.element->GetRect(true), c.angled);
    }
}

TEST(GraphicElements, CellLabelTakesItsCellSizeFromTheFirstPoint)
{
    std::vector<Holder> keep;
    // The first point is the size of a cell and is taken out of the list; the other two are cell
    // corners. Cells of 50 by 60 at (0, 0) and (50, 0) together cover 0, 0, 100, 60.
    auto* cell = WithPoints<TVKD5CellLabel>(keep, {{50, 60}, {0, 0}, {50, 0}});
    EXPECT_EQ(cell->CellSize(), (core::TPoint{50, 60}));
    EXPECT_EQ(cell->GetXY()->Count(), 2);
    EXPECT_EQ(cell->GetRect(), (TRect{0, 0, 100, 60}));
    EXPECT_EQ(cell->GetRect(true), (TRect{0, 0, 100, 60})); // angle 0
    EXPECT_EQ(Make<TVKD5CellLabel>(keep)->GetRect(), TRect{});
}

TEST(GraphicElements, CompositeRectangleFromOwnPointsOrFromChildren)
{
    std::vector<Holder> keep;
    // Points of its own decide the rectangle alone, so the child far outside them adds nothing.
    auto* withPoints = WithPoints<TVKD5ElementGraficznyZlozony>(keep, {{0, 0}, {10, 10}});
    Add(withPoints, WithPoints<TVKD5PolyLine>(keep, {{100, 100}, {200, 200}}));
    EXPECT_EQ(withPoints->GetRect(), (TRect{0, 0, 10, 10}));

    // A page that holds nothing but a figure has an empty rectangle, although the line inside that
    // figure has an area.
    auto* onlyFigure = Make<TVKD5DefinicjaRysunkuStrony>(keep);
    auto* figure = Make<TVKD5Figure>(keep);
    Add(figure, WithPoints<TVKD5PolyLine>(keep, {{100, 100}, {200, 200}}));
    Add(onlyFigure, figure);
    EXPECT_EQ(onlyFigure->GetRect(), TRect{});

    auto* children = Make<TVKD5Figure>(keep);
    Add(children, WithPoints<TVKD5PolyLine>(keep, {{100, 100}, {200, 200}}));
    Add(children, WithPoints<TVKD5PolyLine>(keep, {{5, 5}, {5, 50}})); // no area: skipped
    Add(children, WithPoints<TVKD5PolyLine>(keep, {{150, 50}, {300, 120}}));
    // The union of the first and third line. The skipped line would have pulled the left and top
    // edges to 5.
    EXPECT_EQ(children->GetRect(), (TRect{100, 50, 300, 200}));
}

TEST(GraphicElements, RepeatUnitesItsChildrenAtEveryPlace)
{
    std::vector<Holder> keep;
    // The points are the places where the children are repeated. The box 10, 10, 20, 20 moves to
    // 110, 10, 120, 20 and to 10, 60, 20, 70, and the union of all three is 10, 10, 120, 70.
    auto* repeat = WithPoints<TVKD5Repeat>(keep, {{0, 0}, {100, 0}, {0, 50}});
    auto* figure = Make<TVKD5Figure>(keep);
    Add(figure, WithPoints<TVKD5PolyLine>(keep, {{10, 10}, {20, 20}}));
    Add(repeat, figure);
    EXPECT_EQ(repeat->GetRect(), (TRect{10, 10, 120, 70}));
    EXPECT_EQ(Value(repeat, QStringLiteral("E"), Ints({1, 2})), 0);
    ASSERT_TRUE(repeat->ListaID);
    EXPECT_EQ(repeat->ListaID->Count(), 2);
}

TEST(GraphicElements, TextElementsReadAlignmentAndMargins)
{
    struct Case
    {
        bool memo;
        const char* name;
        const char* text;
        int32_t result;
        TVKD5LabelAlign align;
    };
    // Words are matched without regard to case. Justify and decimal alignment show the difference:
    // a memo takes both, while a cell label refuses JUSTIFY and stays at the left.
    const Case cases[] = {
        {true, "AL", "justify", 0, la_Justify},   {true, "ALIGN", "Decimal", 0, la_Decimal},
        {true, "AL", "middle", -1, la_Left},      {false, "AL", "JUSTIFY", -1, la_Left},
        {false, "ALIGN", "center", 0, la_Center}, {false, "AL", "RIGHT", 0, la_Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Holder> keep;
        auto* memo = Make<TVKD5MemoLabel>(keep);
        auto* cell = Make<TVKD5CellLabel>(keep);
        // Both branches of the conditional need one common type; with the memo cast to the base
        // class, the cell converts by itself.
        TVKD5ElementGraficzny* element = c.memo ? static_cast<TVKD5ElementGraficzny*>(memo) : cell;
        EXPECT_EQ(Value(element, QString::fromLatin1(c.name), Text(QString::fromLatin1(c.text))), c.result);
        EXPECT_EQ(c.memo ? memo->Align() : cell->Align(), c.align);
    }

    std::vector<Holder> keep;
    auto* memo = Make<TVKD5MemoLabel>(keep);
    EXPECT_EQ(memo->MarginLeftType(), lmt_Float);
    EXPECT_EQ(Value(memo, QStringLiteral("MGLT"), Text("mfx")), 0);
    EXPECT_EQ(Value(memo, QStringLiteral("MARGINRIGHTTYPE"), Text("MARGINFIXED")), 0);
    EXPECT_EQ(memo->MarginLeftType(), lmt_Fixed);
    EXPECT_EQ(memo->MarginRightType(), lmt_Fixed);
    // Refused here does not mean untouched: the unknown word moves the type from fixed back to
    // float.
    EXPECT_EQ(Value(memo, QStringLiteral("MGLT"), Text("other")), -1);
    EXPECT_EQ(memo->MarginLeftType(), lmt_Float);
    EXPECT_EQ(Value(memo, QStringLiteral("MXL"), Int(3)), 0);
    EXPECT_EQ(Value(memo, QStringLiteral("LINESCOUNT"), Int(2)), 0);
    EXPECT_EQ(memo->MaxLines(), 3);
    EXPECT_EQ(memo->LinesCount(), 2);
}

TEST(GraphicElements, MemoDecimalCharFallsBackToTheFormDefault)
{
    TFormFixture f;
    auto* page = Make<TVKD5DefinicjaRysunkuStrony>(f.keep, 1);
    Add(f.drawing, page);
    auto* memo = Make<TVKD5MemoLabel>(f.keep);
    // The memo has to be in the tree before it is asked, as it gets the default from the form
    // definition above it.
    Add(page, memo);
    // An empty text counts as no character of its own, so the form's default comma answers.
    EXPECT_EQ(Value(memo, QStringLiteral("DC"), Text("")), 0);
    EXPECT_EQ(memo->GetDecimalChar(), u',');
    Value(f.def, QStringLiteral("DC"), Text("."));
    EXPECT_EQ(memo->GetDecimalChar(), u','); // kept from the first answer

    auto* own = Make<TVKD5MemoLabel>(f.keep);
    Add(page, own);
    Value(own, QStringLiteral("DECCHAR"), Text("ab"));
    EXPECT_EQ(own->GetDecimalChar(), u'a');
}

TEST(GraphicElements, AssignSharesAttributesAndCopiesPointsAndFilters)
{
    std::vector<Holder> keep;
    auto* source = WithPoints<TVKD5Draw>(keep, {{1, 2}, {3, 4}});
    Value(source, QStringLiteral("AE"), Int(450));
    Value(source, QStringLiteral("E"), Int(77));
    Value(source, QStringLiteral("VF"), Text("b,a"));
    source->SetTextDefault(QStringLiteral("tekst"));
    auto* copy = Make<TVKD5Draw>(keep, 9);
    copy->Assign(source);

    // Pen, font, layer and brush are the same objects afterwards, so a change made to one of them
    // through the copy also shows in the source.
    EXPECT_EQ(copy->GetPen(), source->GetPen());
    EXPECT_EQ(copy->GetFont(), source->GetFont());
    EXPECT_EQ(copy->GetLayer(), source->GetLayer());
    EXPECT_EQ(copy->GetBrush(), source->GetBrush());
    // The points are equal but sit in a list of their own; the offset below relies on that.
    EXPECT_NE(copy->GetXY(), source->GetXY());
    EXPECT_EQ(copy->Points(), source->Points());
    ASSERT_TRUE(copy->GetVisibleFilter());
    EXPECT_NE(copy->GetVisibleFilter(), source->GetVisibleFilter());
    // The filter was given as "b,a" and reads back sorted.
    EXPECT_EQ(copy->GetVisibleFilter()->CommaText(), "a,b");
    // The source has no hide filter, and the copy gets none either instead of an empty one.
    EXPECT_EQ(copy->GetHideFilter(), nullptr);
    EXPECT_EQ(copy->GetTextDefault(), "tekst");
    EXPECT_EQ(copy->GetAngle(), 450);
    EXPECT_EQ(copy->ElementID(), 77);
    EXPECT_EQ(copy->GetID(), 9); // the ID is not copied

    copy->Offset(10, -2);
    // (1, 2) becomes (11, 0) and (3, 4) becomes (13, 2), while the source stays put because the
    // list is not shared.
    EXPECT_EQ(copy->Points(), (core::TPoints{{11, 0}, {13, 2}}));
    EXPECT_EQ(source->Points(), (core::TPoints{{1, 2}, {3, 4}}));
}

TEST(GraphicElements, SettersIgnoreNone)
{
    std::vector<Holder> keep;
    auto* label = Make<TVKD5Label>(keep);
    // A new label already has a pen and a layer. Setting null must keep them, so code that reads
    // them does not suddenly meet null.
    IntfPtr<IVKD5Pen> pen = label->GetPen();
    ASSERT_TRUE(pen);
    label->SetPen(nullptr);
    label->SetLayer(nullptr);
    EXPECT_EQ(label->GetPen(), pen);
    EXPECT_TRUE(label->GetLayer());
}

TEST(Geometry, BoundsUnionAndCorners)
{
    const core::TPoints points = {{5, 5}, {-3, 8}, {10, -1}};
    // The second argument is the last index and not the count: 2 covers three points, and -1
    // stands for no points and gives an empty rectangle.
    EXPECT_EQ(VKD5PointsBounds(points.data(), 2), (TRect{-3, -1, 10, 8}));
    EXPECT_EQ(VKD5PointsBounds(points.data(), -1), TRect{});
    // With true the first corner is repeated at the end to close the outline, which makes five
    // points instead of four.
    EXPECT_EQ(VKD5RectToPolygon({0, 0, 10, 5}, true), (core::TPoints{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
    EXPECT_EQ(VKD5RectToPolygon({0, 0, 10, 5}, false).size(), 4u);

    struct Case
    {
        TRect a, b, expected;
    };
    // The two operands are not treated alike, so their order matters. A union built up from an
    // empty rectangle would be drawn to (0, 0); it has to start from a first real one.
    const Case unions[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}},
        {{0, 0, 0, 0}, {5, 5, 20, 20}, {0, 0, 20, 20}}, // an empty first still counts its corner
        {{5, 5, 20, 20}, {0, 0, 0, 30}, {5, 5, 20, 20}}, // a second without area changes nothing
        {{5, 5, 5, 20}, {0, 0, 0, 0}, {0, 0, 0, 0}}, // a result without area is empty
    };
    for (const Case& c : unions)
        EXPECT_EQ(UnionRect(c.a, c.b), c.expected);

    core::TPoints turned = {{1, 0}};
    // A last index of -1 turns nothing, and 0 turns just the one point. The quarter turn takes (1,
    // 0) to (0, -1), upwards where y grows downwards.
    VKD5RotatePoints(turned.data(), -1, {0, 0}, 900);
    EXPECT_EQ(turned, (core::TPoints{{1, 0}}));
    VKD5RotatePoints(turned.data(), 0, {0, 0}, 900);
    EXPECT_EQ(turned, (core::TPoints{{0, -1}}));
}

} // namespace
