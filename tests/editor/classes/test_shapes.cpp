/*
 * Checks how page shapes lay out and draw text and lines, and how they answer for visibility, size
 * and repainting. One helper builds a memo with known settings; another hangs a recorder on a
 * shape, paints it into a throw-away image and returns what was drawn, so the tests compare
 * rectangles instead of pixels. FixedShapeMetrics, declared first in the tests that depend on text
 * widths, makes those widths plain numbers to work out by hand. Where repainting or exposed areas
 * matter, the shape gets a small scene that counts requests and supplies the areas.
 */
#include "editor/classes/shapes.h"
#include "tests/editor/classes/pagefixtures.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace editor;
using namespace pagetest;
using platform::IntfPtr;

namespace {

// A scene that counts what its shapes ask to repaint.
class TShapesScene final : public IShapeScene
{
public:
    std::vector<QRectF> areas{QRectF(0, 0, 1000, 1000)};
    int invalidations = 0;
    const std::vector<QRectF>& UpdateRects() const override { return areas; }
    void InvalidateRect(const QRectF&) override { ++invalidations; }
};

// The fixed font height keeps the text size independent of the label's size, so a smaller label
// shows compression alone. Both separators are set because decimal alignment has to tell them
// apart in "1 234,56".
IntfPtr<TMemoLabel> ShapesMemo(double Width, double Height, model::TVKD5LabelAlign Align, double Margin, bool Float)
{
    auto memo = core::NewIntf<TMemoLabel>();
    memo->SetSize(Width, Height);
    memo->DefFontHeight = 10; // characters 5 wide, 'W' 10, space 2.5
    memo->SetAlign(Align);
    memo->SetDecimalChar(u',');
    memo->SetThousandChar(u' ');
    memo->MarginSize = Margin;
    memo->MarginFloat = Float;
    memo->Fill().Color = 0xFF000000;
    return memo;
}

// Recorder is a reference to the shape's own pointer, aimed at a local list for one paint. It must
// be cleared before the return, or a later paint would write through the address of a list that is
// gone.
std::vector<TMainText::TDrawn> ShapesPaint(TMainShape& Shape, std::vector<TMainText::TDrawn>*& Recorder)
{
    std::vector<TMainText::TDrawn> drawn;
    Recorder = &drawn;
    QImage image(400, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    Shape.Painting(painter);
    Shape.Paint(painter);
    painter.end();
    Recorder = nullptr;
    return drawn;
}

std::vector<TMainText::TDrawn> ShapesPaintMemo(TMemoLabel& Memo)
{
    return ShapesPaint(Memo, Memo.Recorder);
}

} // namespace

TEST(MemoLayout, DecimalAlignmentPutsTheSeparatorOrTheNumbersEndAtTheMargin)
{
    FixedShapeMetrics metrics;
    auto memo = ShapesMemo(100, 12, model::la_Decimal, 20, true);
    memo->SetText(QStringLiteral("1 234,56"));
    // Positions count from one: the comma follows five characters and is the sixth, which leaves 0
    // free to mean that there is no decimal position.
    EXPECT_EQ(memo->DecPos(), 6);
    auto drawn = ShapesPaintMemo(*memo);
    ASSERT_EQ(drawn.size(), 1u);
    // "1 234" is 22.5 wide: the comma starts at 100 - 20.
    EXPECT_DOUBLE_EQ(drawn[0].Rect.left() + 22.5, 80.0);
    EXPECT_DOUBLE_EQ(memo->LastLayout.SX, 1.0);

    memo->SetText(QStringLiteral("1234"));
    EXPECT_EQ(memo->DecPos(), 0);
    drawn = ShapesPaintMemo(*memo);
    ASSERT_EQ(drawn.size(), 1u);
    // Without a separator the number's end takes the comma's place: four digits are 20 wide and
    // run from 60 to 80.
    EXPECT_DOUBLE_EQ(drawn[0].Rect.right(), 80.0);

    // A text that does not end like a number has no decimal position.
    memo->SetText(QStringLiteral("12,5 zł"));
    EXPECT_EQ(memo->DecPos(), 0);
    // Two spaces mark the decimal position too.
    memo->SetText(QStringLiteral("12  50"));
    EXPECT_EQ(memo->DecPos(), 3);
}

// A floating margin is used up before the text is compressed; a fixed one stays and the text gets
// the rest. In a label 50 wide with a margin of 10, a floating text of 60 is scaled by 50/60,
// while a fixed-margin text of 50 has to fit into 40.
TEST(MemoLayout, AWideValueIsCompressedNotCutAndAFloatingMarginGoesFirst)
{
    FixedShapeMetrics metrics;
    struct Row
    {
        const char* name;
        QString text;
        bool floating;
        double sx, margin;
    };
    const Row rows[] = {
        // 10 characters are 50 wide: the floating margin of 10 gives way.
        {"margin consumed", QStringLiteral("abcdefghij"), true, 1.0, 0.0},
        {"then compressed", QStringLiteral("abcdefghijkl"), true, 50.0 / 60.0, 0.0},
        {"fixed margin stays", QStringLiteral("abcdefghij"), false, 40.0 / 50.0, 10.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto memo = ShapesMemo(50, 12, model::la_Left, 10, row.floating);
        memo->SetText(row.text);
        const auto drawn = ShapesPaintMemo(*memo);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(memo->LastLayout.SX, row.sx, 1e-9);
        // M is held in units before compression, so SX turns it into the margin on the label: in
        // the fixed row SX is 0.8, and M must be 12.5 to give 10.
        EXPECT_NEAR(memo->LastLayout.M * memo->LastLayout.SX, row.margin, 1e-9);
        // Nothing is cut: the whole text lies inside the label.
        EXPECT_LE(drawn[0].Rect.right(), 50.0 + 1e-9);
        EXPECT_EQ(drawn[0].Text, row.text);
    }

    // A decimal value wider than the label is squeezed as a whole, without margin.
    auto memo = ShapesMemo(30, 12, model::la_Decimal, 10, true);
    memo->SetText(QStringLiteral("123456,78")); // 30 + 15 = 45 wide
    const auto drawn = ShapesPaintMemo(*memo);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(memo->LastLayout.SX, 30.0 / 45.0, 1e-9);
    EXPECT_NEAR(drawn[0].Rect.right(), 30.0, 1e-9);
}

TEST(MemoLayout, LineBreaksOfEveryKindSplitTheTextAndShareTheHeight)
{
    FixedShapeMetrics metrics;
    auto memo = ShapesMemo(100, 40, model::la_Left, 0, false);
    memo->SetText(QStringLiteral("a\r\nb\rc\nd"));
    // The pair \r\n has to count as one break; taken as two it would put an empty line between "a"
    // and "b".
    ASSERT_EQ(memo->Lines(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_TRUE(memo->Multiline());
    const auto drawn = ShapesPaintMemo(*memo);
    ASSERT_EQ(drawn.size(), 4u);
    // Four lines in 40: each 10 high, the text (12 high) compressed to fit (T = 48 > 40).
    EXPECT_NEAR(memo->LastLayout.SY, 40.0 / 48.0, 1e-9);
    for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_NEAR(drawn[i].Rect.top() - drawn[i - 1].Rect.top(), 10.0, 1e-9);
    memo->SetText(QString());
    EXPECT_TRUE(memo->Lines().isEmpty());
}

// Without a defined height the size comes from the label: 14 for one line in 16, and 7 when two
// share it. A defined height wins, even though the line count is still 2.
TEST(MemoLayout, FontSizeFollowsTheDefinedHeightOrTheLines)
{
    auto memo = core::NewIntf<TMemoLabel>();
    memo->SetSize(50, 16);
    EXPECT_DOUBLE_EQ(memo->FontSize(), 14.0);
    memo->DefLinesCount = 2;
    EXPECT_DOUBLE_EQ(memo->FontSize(), 7.0);
    memo->DefFontHeight = 3.5;
    EXPECT_DOUBLE_EQ(memo->FontSize(), 3.5);
}

// A point becomes a zero-based caret position in the whole text, rounded to the nearer side of the
// character under it. On the second line 'f' starts at 7, because "abcd" takes four, the break two
// and 'e' one.
TEST(MemoLayout, HitTestsAndCharacterRectangles)
{
    FixedShapeMetrics metrics;
    auto memo = ShapesMemo(100, 12, model::la_Left, 0, false);
    memo->SetText(QStringLiteral("abcd\r\nef"));
    // 'b' spans 5..10: left of its middle the caret goes before it.
    EXPECT_EQ(memo->GetCharByPoint({7, 2}), 1);
    EXPECT_EQ(memo->GetCharByPoint({8, 2}), 2);
    EXPECT_EQ(memo->GetCharByPoint({90, 2}), 4); // right of the text: the whole line
    // The second line (6 high each, lines counted with two characters per break).
    EXPECT_EQ(memo->GetCharByPoint({6, 8}), 6 + 1);
    // The line counts from zero but the character from one, so 0 and 2 mean 'b'.
    const QRectF r = memo->GetCharRect(0, 2);
    EXPECT_NEAR(r.left(), 5.0, 1e-9);
    EXPECT_NEAR(r.width(), 5.0, 1e-9);
}

TEST(MemoLayout, FitTextBreaksTheCaretLineAtASpace)
{
    FixedShapeMetrics metrics;
    auto memo = ShapesMemo(40, 24, model::la_Left, 0, false);
    memo->DefLinesCount = 2;
    memo->SetText(QStringLiteral("aaa bbb ccc")); // 50 wide, room 40
    int32_t line = 0, column = 11;
    EXPECT_TRUE(memo->FitText(line, column, true, true));
    EXPECT_EQ(memo->Text(), QStringLiteral("aaa bbb\r\nccc"));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 3);
}

// With more characters than cells the cell positions give way to an even pitch. The first centre
// lands at 5 * 50/70, about 3.57, and the last at 65 * 50/70, about 46.43.
TEST(CellLayout, MoreCharactersThanCellsSpreadEvenlyAndAreCompressed)
{
    FixedShapeMetrics metrics;
    auto cells = core::NewIntf<TCellLabel>();
    cells->SetSize(50, 12);
    cells->Font().Size = 10; // 'W' is 10 wide
    std::vector<QPointF> points;
    for (int i = 0; i < 5; ++i)
        points.emplace_back(i * 10.0, 0);
    cells->SetCellPositions(points);
    cells->SetCellSize({10, 12});
    cells->SetText(QStringLiteral("1234567"));
    const auto drawn = ShapesPaint(*cells, cells->Recorder);
    ASSERT_EQ(drawn.size(), 7u);
    // Pitch 10 (the width of "W"), 70 in all, squeezed into 50.
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_NEAR(drawn[i].Rect.center().x(), (i * 10.0 + 5.0) * 50.0 / 70.0, 1e-9) << i;
    EXPECT_LE(drawn.back().Rect.right(), 50.0 + 1e-9);
}

// Two characters leave three of the five cells free: left starts at cell 0, right at 3, and centre
// at half of three rounded down, 1. Hit tests compare with the middle of a cell, so around 15 the
// answer changes from 1 to 2.
TEST(CellLayout, AlignmentChoosesTheFirstCellAndHitTestsFindTheCharacter)
{
    FixedShapeMetrics metrics;
    auto cells = core::NewIntf<TCellLabel>();
    cells->SetSize(50, 12);
    cells->Font().Size = 8; // 'W' 8 fits a cell of 10
    std::vector<QPointF> points;
    for (int i = 0; i < 5; ++i)
        points.emplace_back(i * 10.0, 0);
    cells->SetCellPositions(points);
    cells->SetCellSize({10, 12});
    cells->SetText(QStringLiteral("ab"));
    for (auto [align, first] :
         {std::pair{model::la_Left, 0}, std::pair{model::la_Right, 3}, std::pair{model::la_Center, 1}}) {
        cells->SetAlign(align);
        const auto drawn = ShapesPaint(*cells, cells->Recorder);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_NEAR(drawn[0].Rect.center().x(), first * 10.0 + 5.0, 1e-9) << int(align);
    }
    cells->SetAlign(model::la_Left);
    EXPECT_EQ(cells->GetCharByPoint({12, 2}), 1); // left half of the second cell
    EXPECT_EQ(cells->GetCharByPoint({16, 2}), 2);
    EXPECT_EQ(cells->GetCharByPoint({45, 2}), 2); // beyond the text: its length
    const QRectF r = cells->GetCharRect(0, 2);
    EXPECT_NEAR(r.left(), 10.0, 1e-9);
}

// The test must use the height on screen, not one entry of the matrix: at -90 degrees the vertical
// scale entry is a cosine of 0, and a label measured by it alone would vanish.
TEST(Shapes, ASingleLineLabelIsSkippedOnlyWhenItsScreenHeightIsSmallWhateverTheRotation)
{
    FixedShapeMetrics metrics;
    auto label = core::NewIntf<TMainText>();
    label->SetSize(100, 30);
    label->Font().Size = 25;
    label->SetText(QStringLiteral("PIT"));
    EXPECT_EQ(ShapesPaint(*label, label->Recorder).size(), 1u);
    // Turned by -90 degrees (Angle 900) it is as tall on screen.
    label->SetRotationAngle(-90);
    // Painted by hand, because the shape's rotated matrix must be set on the painter first and the
    // helper has no step for that.
    std::vector<TMainText::TDrawn> drawn;
    label->Recorder = &drawn;
    QImage image(400, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setWorldTransform(label->AbsoluteMatrix());
    label->Paint(painter);
    painter.end();
    label->Recorder = nullptr;
    EXPECT_EQ(drawn.size(), 1u);
    // 20 units or less are skipped while precise fitting is off.
    label->SetRotationAngle(0);
    label->SetHeight(20);
    EXPECT_TRUE(ShapesPaint(*label, label->Recorder).empty());
    label->Stretch = true;
    EXPECT_EQ(ShapesPaint(*label, label->Recorder).size(), 1u);
}

TEST(Shapes, SettingTheSameTextTwiceDoesNotRepaint)
{
    // Declared ahead of the shapes so that it outlives them; they are given just its address.
    TShapesScene scene;
    for (IntfPtr<TMainShape> shape : {IntfPtr<TMainShape>(core::NewIntf<TMainText>().Get()),
                                      IntfPtr<TMainShape>(core::NewIntf<TMemoLabel>().Get())}) {
        shape->SetSize(20, 10);
        shape->SetNewScene(&scene);
        scene.invalidations = 0;
        shape->SetText(QStringLiteral("abc"));
        EXPECT_EQ(scene.invalidations, 1) << shape->KindName();
        shape->SetText(QStringLiteral("abc"));
        EXPECT_EQ(scene.invalidations, 1) << shape->KindName();
    }
}

// The third line has both ends outside the area yet passes through it, so checking end points
// alone would lose it. The area selects segments without shortening them: this one is still drawn
// from -20 to 40.
TEST(Shapes, OnlySegmentsCrossingTheExposedAreaAreDrawn)
{
    TShapesScene scene;
    scene.areas = {QRectF(0, 0, 10, 10)};
    auto lines = core::NewIntf<TLines>();
    lines->AddLine({1, 1}, {5, 5}); // inside
    lines->AddLine({50, 50}, {60, 60}); // outside
    lines->AddLine({-20, 5}, {40, 5}); // crosses
    lines->SetNewScene(&scene);
    TRecordingDevice device;
    QPainter painter(&device);
    lines->Painting(painter);
    lines->Paint(painter);
    painter.end();
    ASSERT_EQ(device.Engine().lines.size(), 2u);
    EXPECT_EQ(device.Engine().lines[0], QLineF(1, 1, 5, 5));
    EXPECT_EQ(device.Engine().lines[1], QLineF(-20, 5, 40, 5));
}

TEST(Shapes, MatricesRectanglesAndVisibility)
{
    auto shape = core::NewIntf<TMainEllipse>();
    shape->SetPosition({10, 20});
    shape->SetSize(30, 40);
    EXPECT_EQ(shape->GetRect(), QRectF(10, 20, 30, 40));
    EXPECT_EQ(shape->LocalToAbsolute({1, 1}), QPointF(11, 21));
    // A child shape lies in its parent's space.
    auto child = core::NewIntf<TMainEllipse>();
    // The child spans 15 to 115 by 25 to 125 on the page and the parent 10 to 40 by 20 to 60, so
    // 25 by 35 remains.
    child->SetPosition({5, 5});
    child->SetSize(100, 100);
    child->SetParent(shape.Get());
    EXPECT_EQ(child->LocalToAbsolute({0, 0}), QPointF(15, 25));
    // Its update rectangle is cut by the parent's.
    EXPECT_EQ(child->UpdateRect(), QRectF(15, 25, 25, 35));
    // A shape's parent answers opacity 1 and clipping.
    EXPECT_DOUBLE_EQ(child->Parent()->AbsoluteOpacity(), 1.0);
    EXPECT_TRUE(child->Parent()->ClipChildren());
    shape->SetVisible(false);
    EXPECT_FALSE(child->ParentedVisible());

    // Layers and filters.
    auto text = core::NewIntf<TMainText>();
    const QStringList layers{QStringLiteral("Druk")};
    text->SetActiveLayers(&layers); // no source: its layer is "" and not active
    EXPECT_FALSE(text->GetVisible());
    const QStringList all{QStringLiteral("All")};
    text->SetActiveLayers(&all);
    EXPECT_TRUE(text->GetVisible());
    const QStringList filter{QStringLiteral("A")};
    text->SetVisibleFilter(&filter);
    text->SetText(QStringLiteral("B"));
    EXPECT_FALSE(text->GetVisible());
    text->SetText(QStringLiteral("A"));
    EXPECT_TRUE(text->GetVisible());
    // A nil filter empties the list, it stays.
    text->SetVisibleFilter(nullptr);
    ASSERT_TRUE(text->Kontener()->VisibleFilter());
    EXPECT_TRUE(text->Kontener()->VisibleFilter()->isEmpty());
}

TEST(Shapes, ScalingAFlattenedShapeScalesItsGeometry)
{
    auto rects = core::NewIntf<TRectangles>();
    rects->AddRect(QRectF(QPointF(4, 4), QPointF(0, 0))); // normalised
    rects->SetSize(4, 4);
    // The first factor scales the height and the second the width: 4 by 4 becomes 4 * 2 = 8 wide
    // and 4 * 3 = 12 high. The memo's margin below follows the width factor.
    rects->ScaleSize(3, 2);
    EXPECT_EQ(rects->Rects().front(), QRectF(0, 0, 8, 12));
    EXPECT_DOUBLE_EQ(rects->Width(), 8);
    auto memo = core::NewIntf<TMemoLabel>();
    memo->MarginSize = 5;
    memo->ScaleSize(1, 2);
    EXPECT_DOUBLE_EQ(memo->MarginSize, 10);
}
