/*
 * Checks how a font request with a Windows face name and height becomes a concrete font and its
 * metrics. The family name is mapped first, then the height is turned into an em size, and both
 * measuring canvases must arrive at the same numbers from it. A negative height is the em itself,
 * a positive one the whole cell of ascent plus descent, and zero stands for a default cell. The
 * expected values are the design units of particular font versions, so the tests depend on those
 * fonts being installed.
 */
#include "render/text/fontresolve.h"
#include "render/text/qtfontcanvas.h"
#include "render/text/textmeasure.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace render;

namespace {

TLogicalFont Logical(const QString& face, int32_t height)
{
    TLogicalFont font;
    font.FaceName = face;
    font.Height = height;
    return font;
}

// Makes the same kind of request as Logical, but in the structure that TQtTextMeasure takes, with
// the weight set to normal. The face length is counted without the terminating zero.
TLogFontW LogFontW(const char16_t* face, int32_t height)
{
    TLogFontW f;
    f.lfHeight = height;
    f.lfWeight = 400;
    SetFaceName(f, face, int(std::char_traits<char16_t>::length(face)));
    return f;
}

} // namespace

TEST(FontFamily, WindowsFacesTakeTheirMetricTwins)
{
    // Surrounding blanks and letter case are ignored, and an empty name falls back to the sans
    // family. The " CE" suffix is dropped even from a face without a twin, as in "Tahoma CE".
    // Twins are matched by the whole name, so "Arial Narrow" is not taken for Arial.
    struct Case
    {
        const char* face;
        const char* family;
    } const cases[] = {
        {"Arial", "Liberation Sans"},
        {"Arial CE", "Liberation Sans"},
        {"arial ce", "Liberation Sans"},
        {"  ARIAL  ", "Liberation Sans"},
        {"", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times New Roman CE", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier New CE", "Liberation Mono"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"Tahoma CE", "Tahoma"},
        {"CE", "CE"}, // no face before " CE": the name stays
        {"Arial Narrow", "Arial Narrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(FontFamilyOf(QString::fromLatin1(c.face)), QString::fromLatin1(c.family));
    }
}

TEST(FontResolution, HeightsAreCellsOrEmsOnThePinnedFaces)
{
    // Liberation Sans: 2048 units to the em, Windows ascent 1854 and descent 434 (a cell
    // of 2288 units), typographic ascent 1491, descent -431, line gap 307.
    const TResolvedFont em = ResolveFont(Logical(QStringLiteral("Arial CE"), -2048), 423);
    // Fatal, because the metrics checked below mean nothing without a loaded face.
    ASSERT_TRUE(em.Raw.isValid());
    EXPECT_EQ(QFontInfo(em.Font).family(), u"Liberation Sans");
    EXPECT_EQ(double(em.Em), 2048.0);
    EXPECT_EQ(em.Face.UnitsPerEm, 2048);
    EXPECT_EQ(em.Face.WinAscent, 1854);
    EXPECT_EQ(em.Face.WinDescent, 434);
    EXPECT_EQ(em.Face.TypoAscender, 1491);
    EXPECT_EQ(em.Face.TypoDescender, -431);
    EXPECT_EQ(em.Face.TypoLineGap, 307);
    // With an em of 2048 pixels and 2048 units to the em, one unit is one pixel, so scaling
    // returns the design value unchanged: 1854 * 2048 / 2048 = 1854.
    EXPECT_EQ(em.Scaled(em.Face.WinAscent), 1854);
    EXPECT_DOUBLE_EQ(em.Raw.pixelSize(), 2048.0);
    EXPECT_EQ(em.Font.pixelSize(), 2048);

    // A positive height is the cell: the cell of 2288 units is that same em.
    EXPECT_EQ(double(ResolveFont(Logical(QStringLiteral("Arial"), 2288), 423).Em), 2048.0);
    // 0 is the caller's default cell.
    EXPECT_EQ(double(ResolveFont(Logical(QStringLiteral("Arial"), 0), 2288).Em), 2048.0);
    // A cell too small for one unit of em still makes a font.
    EXPECT_EQ(double(ResolveFont(Logical(QStringLiteral("Arial"), 1), 423).Em), 1.0);

    const TResolvedFont mono = ResolveFont(Logical(QStringLiteral("Courier New"), -100), 423);
    EXPECT_EQ(QFontInfo(mono.Font).family(), u"Liberation Mono");
}

TEST(FontResolution, WeightAndStyleReachTheFace)
{
    // Zero and negative weights mean normal, 400. Values above the range of QFont are cut to its
    // maximum, so 1200 becomes 1000.
    struct Case
    {
        int32_t weight;
        int expected;
    } const cases[] = {{0, 400}, {-5, 400}, {700, 700}, {1200, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        TLogicalFont font = Logical(QStringLiteral("Arial"), -100);
        font.Weight = c.weight;
        EXPECT_EQ(ResolveFont(font, 423).Font.weight(), c.expected);
    }
    TLogicalFont italic = Logical(QStringLiteral("Arial"), -100);
    italic.Italic = true;
    // Underline is set and strike-out is not, to show that the two flags are carried over
    // separately.
    italic.Underline = true;
    const TResolvedFont resolved = ResolveFont(italic, 423);
    EXPECT_TRUE(resolved.Font.italic());
    EXPECT_TRUE(resolved.Font.underline());
    EXPECT_FALSE(resolved.Font.strikeOut());
    // The slant must reach the raw face as well as the QFont; otherwise text would be measured
    // with upright glyph data.
    EXPECT_EQ(resolved.Raw.style(), QFont::StyleItalic);
    // The italic face has a typographic descent of its own.
    EXPECT_EQ(resolved.Face.TypoDescender, -425);
}

TEST(FontResolution, MeasuringCanvasesAgreeOnEveryHeight)
{
    // The page canvas and the conversion's measuring canvas resolve one font the same
    // way: same cell, same Windows ascent and descent.
    TQtTextMeasure measure;
    TQtFontMeasureCanvas canvas;
    // The heights have both signs, so the em and the cell reading are each compared, from 12 units
    // up to more than a thousand. Small sizes matter because a difference in rounding between the
    // canvases would show there.
    for (const int32_t height : {-1000, -423, -12, 12, 16, 250, 260, 423, 1117}) {
        SCOPED_TRACE(height);
        measure.SelectFont(LogFontW(u"Arial CE", height));
        interfaces::TLogFont font;
        font.FaceName = QStringLiteral("Arial CE");
        font.Height = height;
        const interfaces::TFontHandle handle = canvas.CreateFont(font);
        // Zero is the handle value for a font that could not be created.
        ASSERT_NE(handle, 0);
        canvas.SelectFont(handle);
        interfaces::TOutlineTextMetrics m;
        ASSERT_TRUE(canvas.GetOutlineTextMetrics(m));
        const TTextMetric tm = measure.TextMetrics();
        EXPECT_EQ(tm.tmAscent, m.tmAscent);
        EXPECT_EQ(tm.tmDescent, m.tmDescent);
        TOutlineTextMetric otm;
        ASSERT_TRUE(measure.OutlineTextMetrics(otm));
        EXPECT_EQ(otm.otmAscent, m.otmAscent);
        EXPECT_EQ(otm.otmDescent, m.otmDescent);
        canvas.DeleteFont(handle);
    }
}

TEST(FontMeasureCanvas, ReadsWindowsMetricsOfTheSelectedFont)
{
    TQtFontMeasureCanvas canvas;
    interfaces::TOutlineTextMetrics m;
    EXPECT_FALSE(canvas.GetOutlineTextMetrics(m)); // nothing selected

    interfaces::TLogFont big;
    big.FaceName = QStringLiteral("Arial");
    big.Height = -2048;
    const interfaces::TFontHandle handle = canvas.CreateFont(big);
    ASSERT_NE(handle, 0);
    canvas.SelectFont(handle);
    ASSERT_TRUE(canvas.GetOutlineTextMetrics(m));
    EXPECT_EQ(m.otmEMSquare, 2048u);
    EXPECT_EQ(m.tmAscent, 1854);
    EXPECT_EQ(m.tmDescent, 434);
    // The height is the cell, the sum of the Windows ascent and descent: 1854 + 434 = 2288. The
    // otm values below come from the typographic metrics instead and do not add up to it.
    EXPECT_EQ(m.tmHeight, 2288);
    EXPECT_EQ(m.otmAscent, 1491);
    EXPECT_EQ(m.otmDescent, -431);
    EXPECT_EQ(m.otmLineGap, 307);

    // The default height is a cell of 16 pixels.
    interfaces::TLogFont small;
    small.FaceName = QStringLiteral("Times New Roman CE");
    canvas.SelectFont(canvas.CreateFont(small));
    ASSERT_TRUE(canvas.GetOutlineTextMetrics(m));
    EXPECT_EQ(m.tmHeight, 16);

    canvas.DeleteFont(handle);
    // The small font was selected before the big one was deleted. Selecting a deleted handle must
    // be ignored and not clear the selection, so metrics are still available afterwards.
    canvas.SelectFont(handle); // gone: the selection stays
    EXPECT_TRUE(canvas.GetOutlineTextMetrics(m));
}
