#include "render/canvas/canvas.h"
#include "render/text/textmeasure.h"
#include "tests/render/canvas/fixedmeasure.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace render;

namespace {

// The resolution matters because the canvas scales by the device's dots per inch. Qt stores it per
// metre: 96 / 0.0254 rounds to 3780. The fill is needed since a new QImage has undefined contents.
QImage WhiteImage(int w, int h, int dpi = 96)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

// A negative height is the size of the em, a positive one the height of the whole cell. A width of
// 0 leaves the glyphs their natural width.
TLogFontW Font(const char16_t* face, int32_t height, int32_t width = 0)
{
    TLogFontW f;
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfWeight = 400;
    SetFaceName(f, face, int(std::char_traits<char16_t>::length(face)));
    return f;
}

// ---------------------------------------------------------------------------
// Transforms

TEST(CanvasTransform, ScaleRotationAndOffsetMapLogicalUnitsToDevicePixels)
{
    QImage image = WhiteImage(10, 10);
    QPainter painter(&image);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);

    EXPECT_EQ(canvas.GetTransform(), (TXForm{1, 0, 0, 1, 0, 0})); // nothing set: the device's own

    // At 100 percent 2540 units are one inch, so on this 96 dpi image they become 96 pixels; the
    // offset is added in pixels: 96 + 10 = 106 and 96 + 20 = 116.
    ASSERT_TRUE(canvas.SetTransform(TScaleXY{100, 100}, 0, TPointF{10, 20}));
    EXPECT_EQ(canvas.LPToDP(TPoint{2540, 2540}), (TPoint{106, 116}));

    // 900: the page's +X axis points up on the screen.
    ASSERT_TRUE(canvas.SetTransform(TScaleXY{100, 100}, 900, TPointF{0, 0}));
    EXPECT_EQ(canvas.LPToDP(TPoint{2540, 0}), (TPoint{0, -96}));
    EXPECT_EQ(canvas.LPToDP(TPoint{0, 2540}), (TPoint{96, 0}));
    EXPECT_EQ(canvas.LastRotateTransform(), 900);

    // A zero scale keeps only the rotation and the offset.
    const TXForm plain = canvas.CalcTransform(TScaleXY{0, 0}, 0, TPointF{3, 4});
    EXPECT_EQ(plain, (TXForm{1, 0, 0, 1, 3, 4}));
}

TEST(CanvasTransform, StackRestoresTransformAndLastValues)
{
    // No painter is set here, and the numbers are still those of 96 dpi: 2540 units give 96
    // pixels.
    TVKD2CustomCanvas canvas;
    canvas.SetTransform(TScaleXY{100, 100}, 0, TPointF{10, 20});
    canvas.TransformStore();
    canvas.SetTransform(TScaleXY{200, 200}, 1800, TPointF{0, 0});
    // Twice the scale and half a turn: 2 * 96 pixels, pointing left.
    EXPECT_EQ(canvas.LPToDP(TPoint{2540, 0}), (TPoint{-192, 0}));
    canvas.TransformStore();
    canvas.SetTransform(TScaleXY{50, 50}, 0, TPointF{0, 0});
    EXPECT_EQ(canvas.StoredTransformCount(), 2u);

    // The third transform was never stored, so the first restore returns to the second one and the
    // next to the first. The last scale, angle and offset come back together with the matrix.
    canvas.TransformRestore();
    EXPECT_EQ(canvas.LPToDP(TPoint{2540, 0}), (TPoint{-192, 0}));
    EXPECT_EQ(canvas.LastRotateTransform(), 1800);
    canvas.TransformRestore();
    EXPECT_EQ(canvas.LPToDP(TPoint{2540, 0}), (TPoint{106, 20}));
    EXPECT_EQ(canvas.LastScaleTransform(), (TScaleXY{100, 100}));
    EXPECT_EQ(canvas.LastDXYTransform(), (TPointF{10, 20}));
    EXPECT_EQ(canvas.StoredTransformCount(), 0u);
    canvas.TransformRestore(); // unmatched: nothing happens
    EXPECT_EQ(canvas.LPToDP(TPoint{2540, 0}), (TPoint{106, 20}));
}

TEST(CanvasTransform, CombineAppliesTheFirstThenTheSecond)
{
    const TXForm scale{2, 0, 0, 2, 0, 0};
    const TXForm move{1, 0, 0, 1, 5, 0};
    // The order shows in the offset: scaling first gives 2x + 5, moving first gives 2(x + 5) = 2x
    // + 10.
    EXPECT_EQ(TVKD2CustomCanvas::CombineTransform(scale, move), (TXForm{2, 0, 0, 2, 5, 0}));
    EXPECT_EQ(TVKD2CustomCanvas::CombineTransform(move, scale), (TXForm{2, 0, 0, 2, 10, 0}));

    TVKD2CustomCanvas canvas;
    canvas.SetTransform(scale, false);
    canvas.SetTransform(move, true); // multiplied on the right
    // 2 * 1 + 5 = 7 across and 2 * 1 = 2 down, so the new matrix works on the result of the old
    // one.
    EXPECT_EQ(canvas.LPToDP(TPoint{1, 1}), (TPoint{7, 2}));
    EXPECT_EQ(canvas.GetTransform(), (TXForm{2, 0, 0, 2, 5, 0}));
    // A matrix that maps everything to one point has no inverse. It is refused, and the transform
    // in force stays as it was.
    EXPECT_FALSE(canvas.SetTransform(TXForm{0, 0, 0, 0, 1, 1}, false)); // degenerate
    EXPECT_EQ(canvas.LPToDP(TPoint{1, 1}), (TPoint{7, 2}));
    // The viewport origin is added after the transform, in device units: 7 + 100 = 107.
    canvas.SetViewPortOrg({100, 0});
    EXPECT_EQ(canvas.LPToDP(TPoint{1, 1}), (TPoint{107, 2}));
}

// ---------------------------------------------------------------------------
// Glyph caches and pitch correction (fixed metrics)

TEST(CanvasGlyphCache, FetchesTheRangeOncePerTextAndOtherCodesOncePerFont)
{
    drawingtest::TFixedMeasure measure;
    // A width of its own proves that the answer for this letter is really fetched and not the
    // common 10.
    measure.Widths[u'ą'] = 11;
    TVKD2CustomCanvas canvas;
    canvas.SetTextMeasure(&measure);

    EXPECT_EQ(canvas.GetFontWidth(u'a', QStringLiteral("abc")), 10);
    EXPECT_EQ(measure.WidthCalls, 3); // 'a'..'c' in one go
    EXPECT_EQ(canvas.GetFontWidth(u'c', QStringLiteral("abc")), 10);
    EXPECT_EQ(measure.WidthCalls, 3);

    // The letter lies outside 'a'..'c', so it costs a single call and goes into a second cache
    // that belongs to the font, not to the text.
    EXPECT_EQ(canvas.GetFontWidth(u'ą', QStringLiteral("abc")), 11);
    EXPECT_EQ(measure.WidthCalls, 4);
    EXPECT_EQ(canvas.GetFontWidth(u'ą', QStringLiteral("xz")), 11); // another text analysed in between
    EXPECT_EQ(measure.WidthCalls, 4 + 3); // only 'x'..'z'

    // Both caches are refilled: three calls for 'x'..'z' and one for the letter outside, which
    // makes 11 in all.
    canvas.UseLogFont(Font(u"Arial", -100)); // a new font empties the caches
    canvas.GetFontWidth(u'ą', QStringLiteral("xz"));
    EXPECT_EQ(measure.WidthCalls, 7 + 3 + 1);

    // Widths are kept for the transform in force, so a new one makes them stale. Only 'x'..'z' is
    // asked for this time, hence three calls and not four.
    canvas.SetTransform(TScaleXY{100, 100}, 0, TPointF{}); // so does a transform
    canvas.GetFontWidth(u'x', QStringLiteral("xz"));
    EXPECT_EQ(measure.WidthCalls, 11 + 3);

    // The ABC widths have a cache of their own, filled over the range 'a'..'b' in two calls. The
    // parts 1 + 8 + 1 add up to the full width of 10.
    EXPECT_EQ(canvas.GetABC(u'b', QStringLiteral("ab")), (TABC{1, 8, 1}));
    EXPECT_EQ(measure.ABCCalls, 2);
}

TEST(CanvasPitch, CorrectsAdvancesToTheWantedWidth)
{
    // wt is the natural width of the text and w the wanted one; the difference is spread over the
    // advances. Without justify it goes to the gaps between characters, so the last character
    // keeps its width: "ab" from 20 to 25 gives 15 and 10. With justify only separators take it:
    // the 7 extra units of "a b c" are split 4 and 3. In the ten-letter case 3 units fall on nine
    // gaps, after b, d and g. Narrowing works alike, 6 units over four gaps being 2, 1, 2, 1.
    struct Case
    {
        const char16_t* text;
        int32_t wt, w;
        bool justify;
        std::vector<int32_t> expected; // the last entry is never written by measuring
    } const cases[] = {
        {u"ab", 20, 25, false, {15, 10, -7}},
        {u"a b", 30, 34, true, {10, 14, 10, -7}},
        {u"a b c", 50, 57, true, {10, 14, 10, 13, 10, -7}},
        {u"abc", 30, 40, true, {10, 10, 10, -7}}, // no separator: unchanged
        {u"a.b", 30, 28, true, {10, 8, 10, -7}},
        {u"abcdefghij", 100, 103, false, {10, 11, 10, 11, 10, 10, 11, 10, 10, 10, -7}},
        {u"abcde", 50, 54, false, {11, 11, 11, 11, 10, -7}},
        {u"abcde", 50, 44, false, {8, 9, 8, 9, 10, -7}},
        {u"abc", 30, 30, false, {10, 10, 10, -7}},
        {u"a", 10, 20, false, {10, -7}},
    };
    drawingtest::TFixedMeasure measure;
    TVKD2CustomCanvas canvas;
    canvas.SetTextMeasure(&measure);
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString() + (c.justify ? " justify" : ""));
        // One entry more than there are characters, filled with -7, so a write past the last
        // character would show.
        std::vector<int32_t> pitch(size_t(text.size()) + 1, -7);
        EXPECT_TRUE(canvas.CalcAddPitch(text, c.wt, c.w, pitch, c.justify));
        EXPECT_EQ(pitch, c.expected);
    }

    // A buffer shorter than the text is refused, and the entry it does have is set to 0 rather
    // than left at 5. An empty text needs no entries and succeeds.
    std::vector<int32_t> one{5};
    EXPECT_FALSE(canvas.CalcAddPitch(QStringLiteral("ab"), 20, 25, one, false));
    EXPECT_EQ(one[0], 0);
    EXPECT_FALSE(canvas.CalcAddPitch(QStringLiteral("ab"), 20, 25, {}, false));
    EXPECT_TRUE(canvas.CalcAddPitch(QString(), 0, 25, one, false));

    std::vector<int32_t> measured(3, -7);
    EXPECT_TRUE(canvas.CalcAddPitch(QStringLiteral("ab"), 25, measured, false)); // measures Wt itself
    EXPECT_EQ(measured, (std::vector<int32_t>{15, 10, -7}));
    // The extent adds up every entry it is given, the extra one included: 15 + 10 - 7 = 18.
    EXPECT_EQ(canvas.TextExtent(QStringLiteral("ab"), measured).cx, 18);
    EXPECT_EQ(canvas.TextExtent(QStringLiteral("ab")), (TSize{20, 20}));
}

TEST(CanvasText, LaysOutDrawTextWithTheMeasure)
{
    drawingtest::TFixedMeasure measure;
    TVKD2CustomCanvas canvas;
    canvas.SetTextMeasure(&measure);
    TRect rect{100, 200, 150, 300};
    // At 10 per character the text needs 70 but the rectangle is 50 wide, so it breaks at the
    // space into two lines of 30. The result is the height, 2 * 20, and the rectangle shrinks to
    // 130 by 240 with its top left corner unchanged.
    EXPECT_EQ(canvas.DrawText(QStringLiteral("aaa bbb"), rect, DT_WORDBREAK | DT_CALCRECT), 40);
    EXPECT_EQ(rect, (TRect{100, 200, 130, 240}));
    rect = {100, 200, 150, 300};
    EXPECT_EQ(canvas.DrawText(QStringLiteral("a&&b&c\r\nxy"), rect, DT_CALCRECT), 40);
    // The widest line has four drawn characters, so the right edge moves to 100 + 4 * 10.
    EXPECT_EQ(rect.Right, 140); // "a&bc": the prefix marks are not drawn
    rect = {0, 0, 10, 10};
    // In single-line mode the line break does not start a new line, so the height stays at 20.
    EXPECT_EQ(canvas.DrawText(QStringLiteral("a\r\nb"), rect, DT_SINGLELINE | DT_CALCRECT), 20);
}

// ---------------------------------------------------------------------------
// Real fonts: the pinned Liberation fonts stand in for Arial, Times and Courier.

TEST(CanvasFonts, HeightsAndWidthsOnThePinnedFonts)
{
    TQtTextMeasure measure;
    struct Case
    {
        const char16_t* face;
        char16_t ch;
        int32_t width; // at an em of 1000 units
    } const cases[] = {
        {u"Arial", u'a', 556},          {u"Arial", u' ', 278},           {u"Arial", u'W', 944},
        {u"Arial CE", u'a', 556},       {u"Times New Roman", u'a', 444}, {u"Courier New", u'a', 600},
        {u"Courier New CE", u'ł', 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.face).toStdString());
        // An em of 1000 units makes the advances directly comparable with the font's design
        // widths; the tolerance of 1 takes up rounding.
        measure.SelectFont(Font(c.face, -1000));
        EXPECT_NEAR(measure.CharWidth(c.ch), c.width, 1);
    }

    // A positive height is the cell: the same font as the negative height whose cell it is.
    measure.SelectFont(Font(u"Arial", -1000));
    const TTextMetric em = measure.TextMetrics();
    // The cell holds the em and the internal leading, so taking the leading away must give the
    // requested 1000.
    EXPECT_NEAR(em.tmHeight - em.tmInternalLeading, 1000, 1);
    // The cell height found above is asked for as a positive height, which has to lead back to the
    // same em and the same widths.
    measure.SelectFont(Font(u"Arial", em.tmHeight));
    EXPECT_NEAR(measure.CharWidth(u'a'), 556, 1);
    EXPECT_NEAR(measure.TextMetrics().tmHeight, em.tmHeight, 1);

    // lfWidth squeezes every glyph by the same factor.
    measure.SelectFont(Font(u"Arial", -1000, em.tmAveCharWidth / 2));
    EXPECT_NEAR(measure.CharWidth(u'a'), 278, 2);
    EXPECT_NEAR(measure.CharWidth(u'W'), 472, 2);
    EXPECT_EQ(measure.TextMetrics().tmAveCharWidth, em.tmAveCharWidth / 2);

    TOutlineTextMetric otm;
    ASSERT_TRUE(measure.OutlineTextMetrics(otm));
    EXPECT_EQ(otm.otmEMSquare, 2048u);
    const TABC abc = [&] {
        // Selected again because the squeezed font is still in force from the checks above.
        measure.SelectFont(Font(u"Arial", -1000));
        return measure.CharABC(u'W');
    }();
    // The space before the glyph, its ink and the space after it make up its advance. abcB is
    // unsigned, so it is converted before the possibly negative parts are added.
    EXPECT_NEAR(abc.abcA + int32_t(abc.abcB) + abc.abcC, 944, 1);
    EXPECT_GT(abc.abcB, 900u);
}

// ---------------------------------------------------------------------------
// Painting

int DarkPixels(const QImage& image, const QRect& area)
{
    // Counts pixels darker than middle grey, so faint antialiased edges are left out. The bounds
    // are inclusive, as QRect's bottom() and right() are, and the area has to lie inside the
    // image.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

// A range asked for at once answers what each character asked alone answers, below
// 256, across it and above it, and a remembered ABC equals the first one; the canvas
// keeps a font it selects again (the caches still empty, the metrics the same).
TEST(CanvasFonts, RangesAndRememberedMetricsAnswerAsSingleQuestions)
{
    TQtTextMeasure measure;
    // A width other than 0 is chosen so that the squeezing is covered by the comparison of ranges
    // with single characters as well.
    measure.SelectFont(Font(u"Arial", -1000, 300));
    const struct
    {
        char16_t first, last;
    } ranges[] = {{u' ', u'z'}, {250, 260}, {u'ą', u'ż'}, {u'a', u'a'}, {382, 386}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(int(r.first));
        std::vector<int32_t> widths{-1}; // appended after what is there
        measure.CharWidths(r.first, r.last, widths);
        // One entry for each character from first to last, both included, plus the -1 that was
        // there before; so the width of c stands at c - first + 1, one place after its ABC entry.
        ASSERT_EQ(widths.size(), size_t(r.last - r.first) + 2);
        std::vector<TABC> abcs;
        measure.CharABCs(r.first, r.last, abcs);
        ASSERT_EQ(abcs.size(), size_t(r.last - r.first) + 1);
        for (uint32_t c = r.first; c <= r.last; ++c) {
            EXPECT_EQ(widths[c - r.first + 1], measure.CharWidth(char16_t(c)));
            EXPECT_EQ(abcs[c - r.first], measure.CharABC(char16_t(c)));
            const TABC abc = abcs[c - r.first];
            EXPECT_EQ(abc.abcA + int32_t(abc.abcB) + abc.abcC, widths[c - r.first + 1]);
        }
    }
    EXPECT_GT(measure.CharABC(u'W').abcB, measure.CharABC(u'i').abcB);

    TVKD2CustomCanvas canvas;
    canvas.UseLogFont(Font(u"Arial", -1000));
    const int32_t wide = canvas.TextWidth(QStringLiteral("Wąż"));
    canvas.UseLogFont(Font(u"Arial", -1000, 200));
    const int32_t narrow = canvas.TextWidth(QStringLiteral("Wąż"));
    EXPECT_LT(narrow, wide);
    // The same description twice in a row: the font does not change, and the emptied caches must
    // fill with the same widths again.
    canvas.UseLogFont(Font(u"Arial", -1000, 200));
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("Wąż")), narrow);
    canvas.UseLogFont(Font(u"Arial", -1000));
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("Wąż")), wide);
}

// The canvas remembers the fonts it resolved; a font selected again, after the memory
// grew or was emptied at its bound, measures as the font itself does.
TEST(CanvasFonts, AFontSelectedAgainIsTheSameFont)
{
    TVKD2CustomCanvas canvas;
    TQtTextMeasure measure;
    const QString text = QStringLiteral("Wąż i");
    // Compares the canvas with a measure that selects the font itself. The text width has to be
    // the plain sum of the character widths, so a wrong remembered font shows at once.
    const auto check = [&](int32_t height, int32_t width) {
        SCOPED_TRACE(std::to_string(height) + "/" + std::to_string(width));
        const TLogFontW font = Font(u"Arial", height, width);
        canvas.UseLogFont(font);
        measure.SelectFont(font);
        int32_t expected = 0;
        for (const QChar c : text)
            expected += measure.CharWidth(c.unicode());
        EXPECT_EQ(canvas.TextWidth(text), expected);
        EXPECT_EQ(canvas.GetTextMetrics().tmAveCharWidth, measure.TextMetrics().tmAveCharWidth);
    };
    // More descriptions than the memory keeps, differing in one field at a time.
    for (int32_t width = 0; width <= 1100; width += 1)
        canvas.UseLogFont(Font(u"Arial", -400 - width % 3, width));
    // Each width is checked at all three heights, though the loop above selected it at only one.
    // Fonts seen before and new ones are therefore mixed, at both ends of the run and in the
    // middle.
    for (const int32_t width : {0, 1, 2, 77, 500, 1023, 1099, 1100})
        for (const int32_t height : {-400, -401, -402})
            check(height, width);
    // The face tells fonts apart as well.
    canvas.UseLogFont(Font(u"Times New Roman", -400, 77));
    const int32_t times = canvas.TextWidth(text);
    canvas.UseLogFont(Font(u"Arial", -400, 77));
    EXPECT_NE(canvas.TextWidth(text), times);
}

TEST(CanvasPaint, ShapesPensBrushesAndText)
{
    QImage image = WhiteImage(200, 100);
    {
        // Painter and canvas live in this block only; the painter has to end before the image is
        // read below.
        QPainter painter(&image);
        TVKD2CustomCanvas canvas;
        canvas.SetPainter(&painter);
        // Without a pen the rectangle has no outline, so its red comes from the brush alone.
        canvas.UseLogPen(TLogPen{PS_NULL, {0, 0}, 0});
        canvas.UseLogBrush(TLogBrush{BS_SOLID, RGBColor(255, 0, 0), 0});
        canvas.Rectangle(TRect{10, 10, 50, 50});
        canvas.UseLogBrush(TLogBrush{BS_NULL, 0, 0});
        // The line is 3 thick around y = 20: the pixel at 20 must be blue and the one at 25 still
        // white.
        canvas.UseLogPen(TLogPen{PS_SOLID, {3, 0}, RGBColor(0, 0, 255)});
        const TPoint line[] = {{60, 20}, {90, 20}};
        canvas.Polyline(line);

        canvas.UseLogFont(Font(u"Arial", -30));
        canvas.UseTextColor(0);
        canvas.SetBkMode(TRANSPARENT);
        canvas.TextOut(100, 10, QStringLiteral("HHH"));
        // Advances of 30 replace the font's own much smaller ones and put the letters at 100, 130
        // and 160. The strip from 115 to 126 therefore has to stay empty.
        const int32_t pitch[] = {30, 30, 30};
        canvas.TextOut(100, 50, QStringLiteral("III"), pitch);
    }
    EXPECT_EQ(image.pixelColor(30, 30), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(55, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(75, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(75, 25), QColor(Qt::white));

    // Top-aligned text: ink below the reference point, none above it.
    EXPECT_GT(DarkPixels(image, QRect(100, 10, 70, 30)), 50);
    EXPECT_EQ(DarkPixels(image, QRect(100, 0, 90, 8)), 0);
    // Explicit advances: the three I's stand 30 units apart.
    for (int x : {100, 130, 160})
        EXPECT_GT(DarkPixels(image, QRect(x, 50, 12, 30)), 20) << x;
    EXPECT_EQ(DarkPixels(image, QRect(115, 50, 12, 30)), 0);
}

// The largest x with dark ink in the area, or -1 when there is none; used to compare the lengths
// of two lines of text.
int RightmostInk(const QImage& image, const QRect& area)
{
    int right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                right = std::max(right, x);
    return right;
}

TEST(CanvasPaint, TurnedAndSqueezedTextAndShapesAfterText)
{
    QImage image = WhiteImage(300, 200);
    int32_t average = 0;
    {
        QPainter painter(&image);
        TVKD2CustomCanvas canvas;
        canvas.SetPainter(&painter);
        canvas.SetBkMode(TRANSPARENT);
        canvas.UseTextColor(0);

        TLogFontW turned = Font(u"Arial", -30);
        // Tenths of a degree again, turned about the reference point: the text starts at y = 150
        // and runs towards smaller y, with its ink to the right of x = 20.
        turned.lfEscapement = 900; // reads upward
        canvas.UseLogFont(turned);
        canvas.TextOut(20, 150, QStringLiteral("HHH"));

        canvas.UseLogFont(Font(u"Arial", -30));
        canvas.TextOut(100, 10, QStringLiteral("HHHH"));
        average = canvas.GetTextMetrics().tmAveCharWidth;
        // The average is taken from the normal font first, since lfWidth wants an absolute width
        // and not a factor.
        canvas.UseLogFont(Font(u"Arial", -30, average / 2));
        canvas.TextOut(100, 60, QStringLiteral("HHHH"));

        // A shape after text draws with the canvas pen, not the text colour.
        canvas.UseTextColor(RGBColor(255, 0, 0));
        canvas.UseLogPen(TLogPen{PS_SOLID, {3, 0}, RGBColor(0, 0, 255)});
        canvas.TextOut(100, 120, QStringLiteral("x"));
        const TPoint line[] = {{150, 180}, {250, 180}};
        canvas.Polyline(line);
    }
    EXPECT_GT(DarkPixels(image, QRect(20, 70, 35, 80)), 50); // to the right of the point, going up
    EXPECT_EQ(DarkPixels(image, QRect(0, 70, 18, 80)), 0);
    EXPECT_EQ(DarkPixels(image, QRect(20, 152, 40, 40)), 0);

    const int normal = RightmostInk(image, QRect(100, 10, 200, 40)) - 100;
    const int squeezed = RightmostInk(image, QRect(100, 60, 200, 40)) - 100;
    // The halving is done in integers, so for an odd average the factor is a little below one
    // half; the expected length uses the same rounded value.
    EXPECT_NEAR(squeezed, normal * (average / 2) / double(average), 2);
    // The text colour was set to red just before, so blue here shows that the pen came back after
    // the text.
    EXPECT_EQ(image.pixelColor(200, 180), QColor(0, 0, 255));
}

TEST(CanvasPaint, RasterOperationsApplyOnRasterDevicesOnly)
{
    QImage image = WhiteImage(40, 40);
    {
        QPainter painter(&image);
        TVKD2CustomCanvas canvas;
        canvas.SetPainter(&painter);
        EXPECT_TRUE(canvas.IsRasterDevice());
        // No pen here, so that an outline does not take part in the XOR and disturb the filled
        // area.
        canvas.UseLogPen(TLogPen{PS_NULL, {0, 0}, 0});
        canvas.UseLogBrush(TLogBrush{BS_SOLID, RGBColor(255, 255, 255), 0});
        canvas.UseROP(R2_XORPEN); // white XOR white = black
        canvas.Rectangle(TRect{0, 0, 20, 20});
        canvas.UseROP(R2_COPYPEN);
        canvas.UseLogBrush(TLogBrush{BS_SOLID, RGBColor(0, 255, 0), 0});
        canvas.Rectangle(TRect{20, 20, 40, 40});
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(0, 255, 0));

    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Declared after the writer and the buffer, so it is destroyed before them, while the device
    // it paints on still exists.
    QPainter painter(&writer);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    EXPECT_FALSE(canvas.IsRasterDevice());
    // A PDF page has no pixels to combine with, so the request is ignored and the painter stays in
    // its normal mode.
    canvas.UseROP(R2_XORPEN);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
}

TEST(CanvasPaint, RegionsAndFilledBezier)
{
    TVKD2CustomCanvas canvas;
    // The long side runs along x + y = 10, so (2, 2) lies inside and (8, 8) outside. A polygon
    // without points gives an empty region.
    const TPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    const QRegion polygon = canvas.CreatePolygonRgn(triangle);
    EXPECT_TRUE(polygon.contains(QPoint(2, 2)));
    EXPECT_FALSE(polygon.contains(QPoint(8, 8)));
    EXPECT_TRUE(canvas.CreatePolygonRgn({}).isEmpty());
    EXPECT_EQ(canvas.CreateRectRgn(TRect{0, 0, 10, 5}).boundingRect(), QRect(0, 0, 10, 5));
    // Null means that no clip region has been selected, which differs from an empty region that
    // would hide everything.
    EXPECT_EQ(canvas.GetClipRgn(), nullptr);

    canvas.SetTransform(TXForm{2, 0, 0, 2, 0, 0}, false);
    // Between BeginPath and EndPath the rectangle is recorded instead of painted, so this works
    // without a painter. The doubling transform turns its 10 units into 20.
    canvas.BeginPath();
    canvas.Rectangle(TRect{0, 0, 10, 10});
    canvas.EndPath();
    const QRegion fromPath = canvas.PathToRegion(); // device units
    EXPECT_EQ(fromPath.boundingRect(), QRect(0, 0, 20, 20));

    QImage image = WhiteImage(60, 60);
    {
        QPainter painter(&image);
        TVKD2CustomCanvas c;
        c.SetPainter(&painter);
        c.UseLogBrush(TLogBrush{BS_SOLID, RGBColor(0, 0, 255), 0});
        c.UseLogPen(TLogPen{PS_SOLID, {0, 0}, 0});
        // The curve peaks at (30, 16.25), halfway along, and is closed by the line at y = 50. So
        // (30, 30) is filled, while (2, 10) lies left of the whole shape.
        const TPoint bezier[] = {{5, 50}, {5, 5}, {55, 5}, {55, 50}};
        c.PolyBezierFill(bezier);
        const QRegion clip = c.CreateRectRgn(TRect{0, 0, 30, 60});
        EXPECT_EQ(c.SelectClipRgn(&clip), SIMPLEREGION);
        c.UseLogBrush(TLogBrush{BS_SOLID, RGBColor(255, 0, 0), 0});
        // The rectangle is 60 wide but the clip ends at x = 30, so only its left half is painted.
        // It lies below the curve and cannot disturb the checks on it.
        c.Rectangle(TRect{0, 55, 60, 60});
    }
    EXPECT_EQ(image.pixelColor(30, 30), QColor(0, 0, 255)); // inside the curve
    EXPECT_EQ(image.pixelColor(2, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 57), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(45, 57), QColor(Qt::white)); // clipped
}

} // namespace
