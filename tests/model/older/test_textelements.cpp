/*
 * Checks how label, cell label and memo elements read, lay out, draw and write their text, against
 * positions, pitches and font sizes worked out by hand. Layout joins a fake measure, a canvas and
 * a recording graphic: Paint measures through the canvas and leaves text records, which TextOuts
 * turns into comparable strings. ScalingMeasure keeps character widths to simple integers and
 * remembers the last font selected, from which tests read the width that fitting ended with. The
 * footer text is a global setting, so the tests that set it reset it afterwards. The closing test
 * uses real fonts and therefore checks against the boxes instead of fixed glyph widths.
 */
#include "fakedesign.h"

#include "model/older/attributes.h"
#include "model/older/paramtext.h"
#include "model/older/textelements.h"
#include "model/older/xmlparser.h"
#include "render/canvas/canvas.h"
#include "render/canvas/drawingsettings.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"
#include "render/text/textmeasure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace model;
using testsupport::FakeDesign;

namespace {

// Metrics that follow the selected font: the average width is lfWidth, or half the
// height when lfWidth is 0; each character is a percentage of it (truncated) plus a
// fixed tracking. Cells are as high as the font.
class ScalingMeasure final : public ITextMeasure
{
public:
    // Holds the last font selected. After Paint its lfWidth is the average width the fitting
    // settled on, even where the drawn font keeps another.
    TLogFontW font;
    int32_t tracking = 0;
    // Characters not listed count as 100 percent. "W" is the widest entry, which is what the cell
    // label tests scale by.
    std::map<char16_t, int> percent{{u'i', 40}, {u'W', 150}, {u' ', 50}};

    int32_t Average() const
    {
        // The height may be negative, hence abs. A font of height 100 has the natural average 50,
        // and one of height 0 gets 10 so that widths do not vanish.
        const int32_t natural = font.lfHeight == 0 ? 10 : std::abs(font.lfHeight) / 2;
        return font.lfWidth != 0 ? font.lfWidth : natural;
    }
    void SelectFont(const TLogFontW& f) override { font = f; }
    int32_t CharWidth(char16_t ch) override
    {
        const auto it = percent.find(ch);
        // Multiplying before dividing keeps the precision: "i" at average 18 gives 18 * 40 / 100 =
        // 7. Tracking is added afterwards and does not shrink with the font, so width and average
        // are not strictly proportional.
        return Average() * (it == percent.end() ? 100 : it->second) / 100 + tracking;
    }
    TABC CharABC(char16_t ch) override
    {
        // One unit of bearing on each side leaves the black box two units narrower than the
        // advance, 64 for 66. The clamp keeps a very narrow character from wrapping round in the
        // unsigned field.
        const int32_t w = CharWidth(ch);
        return {1, uint32_t(std::max(w - 2, 0)), 1};
    }
    TTextMetric TextMetrics() override
    {
        TTextMetric tm;
        tm.tmHeight = std::abs(font.lfHeight);
        tm.tmAveCharWidth = Average();
        return tm;
    }
    bool OutlineTextMetrics(TOutlineTextMetric&) override { return false; }
};

// Lays an element out on the measuring canvas and records it.
struct Layout
{
    FakeDesign design;
    ScalingMeasure measure;
    TVKD2CustomCanvas canvas;
    TVKD2MetaGraphic g;
    TPaintParams params;

    Layout()
    {
        // The measure has to be set on the canvas and the canvas on the graphic before the first
        // Paint, since elements reach both only through params.
        canvas.SetTextMeasure(&measure);
        g.SetCanvas(&canvas);
        params.MetaGraphic = &g;
    }
    ~Layout()
    {
        // The body runs before the members are destroyed, so the elements go while the design they
        // were given still exists.
        g.SetCanvas(nullptr);
        for (TVKD2TextElement* e : held)
            delete e;
    }

    // Reads the element and gives it a font.
    template <class T>
    T* Read(const QString& xml, bool withFont = true)
    {
        // The parser lives only for this call, so the element has to take what it needs in
        // LoadFromNode. Layout owns the result through held, and callers must not delete it. Pass
        // withFont as false to test an element without a font, or when a reread element is only
        // compared.
        TVKD2XMLParser parser;
        parser.SetXML(xml);
        auto* e = new T(&design);
        e->LoadFromNode(parser, parser.DocumentElement());
        if (withFont)
            e->AddAttribute(new TVKD2Font(&design));
        held.push_back(e);
        return e;
    }
    QStringList TextOuts() const
    {
        QStringList result;
        // Records other than text are skipped, so an index into the result counts texts, not
        // records. Each entry reads "x,y text".
        for (int i = 0; i < g.Count(); ++i)
            if (auto* t = dynamic_cast<TMetaTextOut*>(g.Records(i)))
                result << QStringLiteral("%1,%2 %3").arg(t->FX).arg(t->FY).arg(t->FText);
        return result;
    }
    std::vector<TVKD2TextElement*> held;
};

int32_t Sum(const std::vector<int32_t>& v)
{
    int32_t s = 0;
    for (int32_t x : v)
        s += x;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Label

TEST(LabelElement, FillsItsRectangleExactly)
{
    // Each pitch list has one entry more than the text has characters, and the last is 0.
    struct Case
    {
        const char* name;
        const char* rect;
        const char* text;
        int32_t tracking;
        std::vector<int32_t> pitch;
        int32_t fittedWidth; // the width setting the fitting ended with
    };
    // Height 100 gives the average 50. Five letters need 250, so doubling to 100 fills 500. Ten
    // need 500, so 100 / 500 * 50 = 10. Ten "i" and a "W" need 275, giving 18: the advances 7 and
    // 27 make 97, and the 3 units left go to three of the gaps. With tracking 3, scaling in
    // proportion gives 9, but ten advances of 12 still exceed 100; at 7 they fit exactly.
    const Case cases[] = {
        {"spread", "0,0,499,99", "ABCDE", 0, {100, 100, 100, 100, 100, 0}, 100},
        {"squeezed", "0,0,99,99", "ABCDEFGHIJ", 0, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 0}, 10},
        {"squeezed, rest spread", "0,0,99,99", "iiiiiiiiiiW", 0, {7, 8, 7, 7, 8, 7, 7, 8, 7, 7, 27, 0}, 18},
        {"squeezed until it fits", "0,0,99,99", "ABCDEFGHIJ", 3, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 0}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        l.measure.tracking = c.tracking;
        auto* e = l.Read<TVKD2LabelElement>(
            QStringLiteral("<LL><R>%1</R><TX>%2</TX></LL>").arg(QLatin1String(c.rect), QLatin1String(c.text)));
        e->Paint(&l.params);
        EXPECT_EQ(e->ArrayPitch(0), c.pitch);
        // The bounds are inclusive and start at 0, so the width is the right edge plus one.
        // Rounding must not lose a unit.
        EXPECT_EQ(Sum(e->ArrayPitch(0)), PointsBoundsRect(e->XY()).Right + 1);
        EXPECT_EQ(l.measure.font.lfWidth, c.fittedWidth);
        // The drawn font keeps its natural width and the cell height of the rectangle.
        ASSERT_NE(e->InternalFont(), nullptr);
        EXPECT_EQ(e->InternalFont()->LogFont().lfWidth, 0);
        EXPECT_EQ(e->InternalFont()->LogFont().lfHeight, 100);
        EXPECT_EQ(l.TextOuts(), QStringList{QStringLiteral("0,0 ") + QLatin1String(c.text)});
    }
}

TEST(LabelElement, TextIsReadWholeAndWrittenBack)
{
    Layout l;
    // Tag names are matched without regard to case. The outer blanks and the outer pair of quotes
    // are removed, while the comma and the inner quotes belong to the text.
    auto* e = l.Read<TVKD2LabelElement>(QStringLiteral(
        "<LL ID=\"5\"><R>0,0,99,99</R><tx>  \"Ala, ma \"kota\"\"  </tx><AE>900</AE><HF>\"brak,-\"</HF></LL>"));
    EXPECT_EQ(e->GetText(), QStringLiteral("Ala, ma \"kota\""));
    EXPECT_EQ(e->Angle(), 900);
    EXPECT_EQ(e->HideFilter(), QStringLiteral("brak,-"));
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<root/>"));
    // Writing and reading again must not strip or add quotes a second time, which is why a text
    // containing quotes is used.
    const TXMLNode written = WriteObjectElement(parser.DocumentElement(), *e, *GraphClassesRegister());
    auto* again = l.Read<TVKD2LabelElement>(written.XML(), false);
    EXPECT_EQ(again->GetText(), e->GetText());
    EXPECT_EQ(again->XY(), e->XY());
    EXPECT_EQ(again->Angle(), 900);
    EXPECT_EQ(again->HideFilter(), e->HideFilter());
}

TEST(LabelElement, HiddenByItsFilterWithoutRegardToCase)
{
    Layout l;
    auto* e = l.Read<TVKD2LabelElement>(QStringLiteral("<LL><R>0,0,99,99</R><HF>\"brak,-\"</HF><TX>BRAK</TX></LL>"));
    // The flag is already set by reading, although HF comes before TX, so hiding does not depend
    // on the order of the tags or on a Paint.
    EXPECT_TRUE(e->Has(bgs_hide));
    e->Paint(&l.params);
    EXPECT_TRUE(l.TextOuts().isEmpty());
    // A new text is compared with the filter again, so an element can come back into view.
    e->SetText(QStringLiteral("ok"));
    EXPECT_FALSE(e->Has(bgs_hide));
}

TEST(LabelElement, PrintMarkBecomesTheFooterAndIsWidened)
{
    struct Case
    {
        const char* name;
        int repeat; // the footer is the print mark this many times over
        int32_t right;
    };
    // The label starts 1000 wide. Twice the text makes it 2000 wide, ending at 1000 + 2000 - 1 =
    // 2999. Twenty times would end at 20999, but the right edge is held at 13500 beyond the left.
    const Case cases[] = {
        {"doubled", 2, 2999},
        {"capped", 20, 1000 + 13500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        // Without the entries for "i" and "W", the upper-case mark in the label measures the same
        // as the footer's lower-case letters, so the widths grow by exactly the repeat count.
        l.measure.percent = {{u' ', 50}}; // upper and lower case alike
        const QString mark = PrintMarkTexts().front();
        SetFooterText(mark.repeated(c.repeat));
        // The mark is given in upper case to show that it is recognised without regard to case.
        auto* e =
            l.Read<TVKD2LabelElement>(QStringLiteral("<LL><R>1000,0,1999,99</R><TX>%1</TX></LL>").arg(mark.toUpper()));
        e->Paint(&l.params);
        EXPECT_EQ(e->GetText(), mark.repeated(c.repeat));
        EXPECT_EQ(e->XY().at(0).X, 1000);
        EXPECT_EQ(e->XY().at(1).X, c.right);
        EXPECT_EQ(Sum(e->ArrayPitch(0)), c.right - 1000 + 1);
        ResetDrawingSettings();
    }
}

TEST(LabelElement, SiteAddressIsDroppedOnlyWithAFooter)
{
    Layout l;
    const QString site = SiteAddresses().back();
    auto* kept = l.Read<TVKD2LabelElement>(QStringLiteral("<LL><R>0,0,999,99</R><TX>%1</TX></LL>").arg(site));
    kept->Paint(&l.params);
    EXPECT_EQ(l.TextOuts().size(), 1);
    // From here on a footer exists, so the same address that was drawn above must vanish.
    SetFooterText(QStringLiteral("Stopka"));
    auto* dropped = l.Read<TVKD2LabelElement>(QStringLiteral("<LL><R>0,0,999,99</R><TX>%1</TX></LL>").arg(site));
    dropped->Paint(&l.params);
    EXPECT_TRUE(dropped->GetText().isEmpty());
    // The graphic was not cleared, so the one record is still that of the first label.
    EXPECT_EQ(l.TextOuts().size(), 1);
    ResetDrawingSettings();
}

TEST(LabelElement, RotationKeepsTheRectangleInItsOwnFrame)
{
    Layout l;
    auto* e = l.Read<TVKD2LabelElement>(QStringLiteral("<LL><R>100,100,499,199</R><TX>A</TX></LL>"));
    // Angles are in tenths of a degree: 900 is a quarter turn. Only the first point is really
    // turned; the second keeps its offset of (399, 99), and the angle carries the rest.
    e->Rotate(TPoint{0, 0}, 900);
    EXPECT_EQ(e->Angle(), 900);
    ASSERT_EQ(e->XY().size(), 2u);
    EXPECT_EQ(e->XY()[1].X - e->XY()[0].X, 399);
    EXPECT_EQ(e->XY()[1].Y - e->XY()[0].Y, 99);
    // Drawn upright: the rectangle stands on its first point (rotation truncates, so
    // a corner may move by one unit).
    const TRect r = e->GetRect(&l.params, true);
    EXPECT_NEAR(r.Right - r.Left, 99, 1);
    EXPECT_NEAR(r.Bottom - r.Top, 399, 1);
    // This point lies 300 above the first corner, inside the upright shape. The point tested after
    // it, 300 to the right, would lie inside the unrotated rectangle, so the pair shows that hit
    // testing respects the angle.
    const TPoint inside{e->XY()[0].X + 50, e->XY()[0].Y - 300};
    EXPECT_TRUE(e->PtIn(&l.params, inside));
    EXPECT_FALSE(e->PtIn(&l.params, TPoint{e->XY()[0].X + 300, e->XY()[0].Y + 50}));
}

TEST(LabelElement, FieldTextComesFromTheDesign)
{
    Layout l;
    auto* e = l.Read<TVKD2LabelElement>(QStringLiteral("<LL ID=\"8\"><R>0,0,499,99</R><TX>wzór</TX></LL>"));
    // The answer is keyed by the element's ID and must be in place before UpdateTextAndParam asks
    // for it. It replaces the sample text from the XML and also sets the colour, which is passed
    // on to the font attribute.
    l.design.texts.insert(8, {QStringLiteral("Kowalski"), 255});
    e->UpdateTextAndParam(&l.params);
    e->Paint(&l.params);
    EXPECT_EQ(e->GetText(), QStringLiteral("Kowalski"));
    EXPECT_EQ(e->FontColor(), 255);
    auto* font = dynamic_cast<TVKD2Font*>(e->AttributeByClass(TVKD2Font::StaticClass()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Color(), 255);
    EXPECT_EQ(l.TextOuts(), QStringList{QStringLiteral("0,0 Kowalski")});
    // Without an answer the design is not asked again.
    auto* other = l.Read<TVKD2LabelElement>(QStringLiteral("<LL ID=\"9\"><R>0,0,499,99</R><TX>x</TX></LL>"));
    other->UpdateTextAndParam(&l.params);
    other->UpdateTextAndParam(&l.params);
    // One query came from the first label and one from the second, whose repeated call added none.
    EXPECT_EQ(l.design.textQueries, 2);
}

// ---------------------------------------------------------------------------
// Cell label

namespace {

// Cells of the given size in a row from (1000, 500), or in rows of perRow.
QString Cells(int count, int width, int height, int perRow = 1000)
{
    // The list starts with the common cell size, followed by one corner per cell. Cells(4, 100,
    // 400, 2) gives 100,400, then 1000,500, 1100,500, 1000,900 and 1100,900. The default perRow
    // keeps short lists on one row.
    QStringList values{QString::number(width), QString::number(height)};
    for (int i = 0; i < count; ++i)
        values << QString::number(1000 + (i % perRow) * width) << QString::number(500 + (i / perRow) * height);
    return values.join(u',');
}

QString CellText(const TVKD2CellLabelElement& e)
{
    QString text;
    for (const TRCellPosition& p : e.CellPositions())
        text += p.Char ? QChar(p.Char) : QChar(u'.');
    return text;
}

} // namespace

TEST(CellLabelElement, PlacesCharactersByAlignment)
{
    struct Case
    {
        const char* name;
        int cells;
        const char* align;
        const char* text;
        const char* expected; // "." for an empty cell
    };
    // Alignment is read as a name or a number: 0 left, 1 right, 2 centre. Centring two letters in
    // five cells leaves 3 free, and 3 / 2 = 1 goes in front. Right alignment of five letters in
    // three cells starts at -2, so the first two letters fall away.
    const Case cases[] = {
        {"right", 11, "Right", "1234", ".......1234"},
        {"left", 5, "0", "AB", "AB..."},
        {"centre, halves toward zero", 5, "Center", "AB", ".AB.."},
        {"centre of an odd gap", 5, "2", "ABC", ".ABC."},
        {"right, truncated at the left", 3, "1", "ABCDE", "CDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        auto* e = l.Read<TVKD2CellLabelElement>(
            QStringLiteral("<CL><XY>%1</XY><TX>%2</TX><AL>%3</AL></CL>")
                .arg(Cells(c.cells, 100, 400), QLatin1String(c.text), QLatin1String(c.align)));
        // Without truncation a text longer than the cells would be squeezed into the row instead
        // of being cut.
        e->SetTruncate(true);
        e->Paint(&l.params);
        EXPECT_EQ(CellText(*e), QLatin1String(c.expected));
    }
}

TEST(CellLabelElement, CentresEachCharacterByItsBlackBox)
{
    Layout l;
    auto* e = l.Read<TVKD2CellLabelElement>(
        QStringLiteral("<CL><XY>%1</XY><TX>1234</TX><AL>Right</AL></CL>").arg(Cells(11, 100, 400)));
    e->SetTruncate(true);
    e->Paint(&l.params);
    // "W" (300 at the natural average 200) is wider than a cell: the average becomes
    // trunc(100 / 300 * 200) = 66, a digit's black box 64.
    EXPECT_EQ(l.measure.font.lfWidth, 66);
    const std::vector<TRCellPosition>& cells = e->CellPositions();
    ASSERT_EQ(cells.size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const int32_t corner = 1000 + int32_t(i) * 100;
        // Cells without a character stay at their corner and report the whole cell width. Filled
        // cells report the black box and are shifted by half of what is left: (100 - 64) / 2 = 18.
        if (i < 7) {
            EXPECT_EQ(cells[i].XY, (TPoint{corner, 500}));
            EXPECT_EQ(e->ArrayPitch(0)[i], 100);
        } else {
            EXPECT_EQ(cells[i].XY, (TPoint{corner + 18, 500}));
            EXPECT_EQ(e->ArrayPitch(0)[i], 64);
        }
    }
    // Each character is a record of its own, and empty cells leave none.
    EXPECT_EQ(l.TextOuts(),
              (QStringList{QStringLiteral("1718,500 1"), QStringLiteral("1818,500 2"), QStringLiteral("1918,500 3"),
                           QStringLiteral("2018,500 4")}));
    EXPECT_EQ(e->MaxChars(), 11);
    EXPECT_EQ(e->LinePosition(0), (TPoint{1000, 500}));
    EXPECT_EQ(e->FontHeight(), 400);
}

// Moving keeps the layout: the cells and their characters move together.
TEST(CellLabelElement, MovingCarriesTheLayoutAlong)
{
    Layout l;
    auto* e = l.Read<TVKD2CellLabelElement>(QStringLiteral("<CL><XY>%1</XY><TX>AB</TX></CL>").arg(Cells(2, 100, 400)));
    e->Paint(&l.params);
    const TPoint before = e->CellPositions().at(1).XY;
    e->MovePosition(TPoint{10, -20});
    EXPECT_TRUE(e->Has(bgs_transform));
    // The first point is the cell size, not a position, so moving must leave it alone. The corners
    // start at index 1.
    EXPECT_EQ(e->XY().at(0), (TPoint{100, 400}));
    EXPECT_EQ(e->XY().at(1), (TPoint{1010, 480}));
    EXPECT_EQ(e->CellPositions().at(1).XY, (TPoint{before.X + 10, before.Y - 20}));
    // Clearing drops the first painting, so that index 1 below is the "B" of the second.
    l.g.Clear();
    e->Paint(&l.params);
    EXPECT_EQ(l.TextOuts().at(1), QStringLiteral("%1,%2 B").arg(before.X + 10).arg(before.Y - 20));
}

TEST(CellLabelElement, CellsOnTwoRowsAreAlwaysTruncated)
{
    Layout l;
    auto* e =
        l.Read<TVKD2CellLabelElement>(QStringLiteral("<CL><XY>%1</XY><TX>ABCDEF</TX></CL>").arg(Cells(4, 100, 400, 2)));
    // With cells on more than one row there is no single row to share, so truncation is on from
    // the start and switching it off has no effect. "EF" is cut.
    EXPECT_TRUE(e->Truncate());
    e->SetTruncate(false);
    EXPECT_TRUE(e->Truncate());
    e->Paint(&l.params);
    EXPECT_EQ(CellText(*e), QStringLiteral("ABCD"));
    EXPECT_EQ(e->CellPositions()[2].XY.Y, 900);
    EXPECT_EQ(e->MaxChars(), 4);
}

TEST(CellLabelElement, UntruncatedLongTextSharesTheRow)
{
    Layout l;
    auto* e = l.Read<TVKD2CellLabelElement>(
        QStringLiteral("<CL><XY>%1</XY><TX>ABCDEFGHIJ</TX></CL>").arg(Cells(5, 100, 400)));
    // Here all cells are on one row and truncation was not asked for, so the ten characters share
    // five cells: 500 / 10 = 50 each.
    EXPECT_FALSE(e->Truncate());
    EXPECT_EQ(e->MaxChars(), 10);
    e->Paint(&l.params);
    // Pitch 50; "W" 300 > 50: average trunc(50 / 300 * 200 * 0.5) = 16, black box 14.
    EXPECT_EQ(l.measure.font.lfWidth, 16);
    ASSERT_EQ(e->CellPositions().size(), 10u);
    // The shift is again half the free space: (50 - 14) / 2 = 18.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(e->CellPositions()[size_t(i)].XY, (TPoint{1000 + i * 50 + 18, 500})) << i;
}

TEST(CellLabelElement, SmallFontsGrowAndMoveUp)
{
    struct Case
    {
        int height;
        int scale;
        int32_t fontHeight;
        int32_t y;
    };
    // The growth goes upwards so that the bottom edge stays in place: y = 500 - (font height -
    // cell height). For 369 the font is 442.8, rounded to 443, and y is 500 - 74 = 426. The scale
    // applies on top of the enlargement: 300 at 50 percent gives 360 / 2 = 180, and the text moves
    // down by 120.
    const Case cases[] = {
        {300, 100, 360, 440}, // below 370: 20 % larger
        {369, 100, 443, 426}, {370, 100, 370, 500}, {400, 150, 600, 300}, {300, 0, 360, 440}, // no scale counts as 100
        {300, 50, 180, 620},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " at " << c.scale);
        Layout l;
        l.g.SetFontScalePercent(c.scale);
        auto* e = l.Read<TVKD2CellLabelElement>(
            QStringLiteral("<CL><XY>%1</XY><TX>A</TX></CL>").arg(Cells(1, 1000, c.height)));
        e->Paint(&l.params);
        EXPECT_EQ(e->InternalFont()->LogFont().lfHeight, c.fontHeight);
        EXPECT_EQ(e->CellPositions().at(0).XY.Y, c.y);
    }
}

TEST(CellLabelElement, NewFontScaleLaysOutAgain)
{
    Layout l;
    auto* e = l.Read<TVKD2CellLabelElement>(QStringLiteral("<CL><XY>%1</XY><TX>A</TX></CL>").arg(Cells(1, 1000, 400)));
    e->Paint(&l.params);
    EXPECT_EQ(e->InternalFont()->LogFont().lfHeight, 400);
    // Nothing in the element changes here. The second Paint must notice by itself that the
    // graphic's scale differs from the one its layout was made for.
    l.g.SetFontScalePercent(200);
    e->Paint(&l.params);
    EXPECT_EQ(e->InternalFont()->LogFont().lfHeight, 800);
}

TEST(CellLabelElement, BlackFontsOverrideTheFieldColour)
{
    Layout l;
    // Set before the field text is fetched, because that is where the colour 255 would otherwise
    // be taken over. The text itself is still accepted.
    l.g.SetBlackFonts(true);
    auto* e = l.Read<TVKD2CellLabelElement>(
        QStringLiteral("<CL ID=\"3\"><XY>%1</XY><TX>A</TX></CL>").arg(Cells(2, 100, 400)));
    l.design.texts.insert(3, {QStringLiteral("77"), 255});
    e->UpdateTextAndParam(&l.params);
    EXPECT_EQ(e->GetText(), QStringLiteral("77"));
    EXPECT_EQ(e->FontColor(), 0);
}

// ---------------------------------------------------------------------------
// Memo

namespace {

QString Memo(const QString& rect, const QString& text, const QString& more = {})
{
    // All three values are passed in a single arg call, so a percent sign in the text is not taken
    // for a placeholder.
    return QStringLiteral("<ML><R>%1</R><TX>%2</TX>%3</ML>").arg(rect, text, more);
}

} // namespace

TEST(MemoElement, SplitsLinesAndStepsThemDown)
{
    Layout l;
    auto* e = l.Read<TVKD2MemoElement>(
        Memo(QStringLiteral("0,0,999,299"), QStringLiteral("AB&#13;&#10;CD&#10;EF"), QStringLiteral("<LC>3</LC>")));
    // CR LF and a lone LF both separate lines, and GetText joins them uniformly with CR LF.
    EXPECT_EQ(e->LineCount(), 3);
    EXPECT_EQ(e->GetText(), QStringLiteral("AB\r\nCD\r\nEF"));
    e->Paint(&l.params);
    // Step 100: font 100 enlarged to 120, the text 20 higher.
    EXPECT_EQ(e->InternalFont()->LogFont().lfHeight, 120);
    EXPECT_EQ(l.TextOuts(),
              (QStringList{QStringLiteral("0,-20 AB"), QStringLiteral("0,80 CD"), QStringLiteral("0,180 EF")}));
    EXPECT_EQ(e->ArrayPitch(1), (std::vector<int32_t>{60, 60, 0}));
    EXPECT_EQ(e->LinePosition(2), (TPoint{0, 180}));
    // An index past the last line is allowed and yields the origin and an empty pitch list.
    EXPECT_EQ(e->LinePosition(3), (TPoint{0, 0}));
    EXPECT_TRUE(e->ArrayPitch(3).empty());
}

TEST(MemoElement, MoreLinesThanPlannedShrinkStepAndFont)
{
    Layout l;
    auto* e = l.Read<TVKD2MemoElement>(
        Memo(QStringLiteral("0,0,999,299"), QStringLiteral("A&#10;B&#10;C"), QStringLiteral("<LC>2</LC>")));
    e->Paint(&l.params);
    // Step 150 and font 150 (enlarged to 180), both to two thirds.
    EXPECT_EQ(e->InternalFont()->LogFont().lfHeight, 120);
    // Lines are 150 * 2 / 3 = 100 apart. The rise of 30 is that of the font before shrinking, 180
    // - 150.
    EXPECT_EQ(l.TextOuts(),
              (QStringList{QStringLiteral("0,-30 A"), QStringLiteral("0,70 B"), QStringLiteral("0,170 C")}));
}

TEST(MemoElement, AlignsWithItsMargins)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* more;
        QStringList outs;
        int32_t fittedWidth;
    };
    // The room is 1000 and a letter is 60 wide. Right: 1000 - 100 - 180 = 720. Centre: 100 + (600
    // - 180) / 2 = 310. Fifteen letters need 900, so a floating right margin is used up first.
    // Seventeen need 1020, so the width drops to 58, and 1000 - 986 = 14 remains on the left.
    // Fixed margins leave only 800, and 800 / 900 * 60 gives 53.
    const Case cases[] = {
        {"right", "ABC", "<AL>Right</AL><MGL>50</MGL><MGR>100</MGR>", {QStringLiteral("720,-20 ABC")}, 60},
        {"centre", "ABC", "<AL>Center</AL><MGL>100</MGL><MGR>300</MGR>", {QStringLiteral("310,-20 ABC")}, 60},
        {"left, right margin gives way",
         "ABCDEFGHIJKLMNO",
         "<MGL>100</MGL><MGR>100</MGR>",
         {QStringLiteral("100,-20 ABCDEFGHIJKLMNO")},
         60},
        {"left, both give way",
         "ABCDEFGHIJKLMNOPQ",
         "<MGL>100</MGL><MGR>100</MGR>",
         {QStringLiteral("14,-20 ABCDEFGHIJKLMNOPQ")},
         58},
        {"fixed margins squeeze",
         "ABCDEFGHIJKLMNO",
         "<MGLT>MarginFixed</MGLT><MGRT>1</MGRT><MGL>100</MGL><MGR>100</MGR>",
         {QStringLiteral("100,-20 ABCDEFGHIJKLMNO")},
         53},
        {"centre, both give way evenly",
         "ABCDEFGHIJKLMNO",
         "<AL>2</AL><MGL>100</MGL><MGR>100</MGR>",
         {QStringLiteral("50,-20 ABCDEFGHIJKLMNO")},
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        auto* e =
            l.Read<TVKD2MemoElement>(Memo(QStringLiteral("0,0,999,99"), QLatin1String(c.text), QLatin1String(c.more)));
        e->Paint(&l.params);
        EXPECT_EQ(l.TextOuts(), c.outs);
        EXPECT_EQ(l.measure.font.lfWidth, c.fittedWidth);
    }
}

// A memo is as wide as its widest line laid out: no prefix marks, a tab as one blank.
// Characters are 60 wide at the average width (a blank 30), the room 1000.
TEST(MemoElement, FitsItsWidestLineAsLaidOut)
{
    struct Case
    {
        const char* name;
        const char16_t* text;
        int lines; // planned
        int32_t fittedWidth;
    };
    // Sixteen letters take 960 and fit; with a tab as a blank of 30 the line takes 990. Eighteen
    // characters need 1080, and 1000 / 1080 * 60 gives 55. The line that decides may be the first
    // or the last, and a lone CR also breaks lines.
    const Case cases[] = {
        {"one line that fits", u"ABCDEFGHIJKLMNOP", 1, 60},
        {"a tab counts as a blank", u"ABCDEFGHIJKLMNO\tP", 1, 60},
        {"ampersands are characters", u"A&&BCDEFGHIJKLMNOP", 1, 55},
        {"the widest line is the last", u"AB\r\nABCDEFGHIJKLMNOPQR", 2, 55},
        {"an empty last line", u"ABC\r\n", 2, 60},
        {"the widest line is the first", u"ABCDEFGHIJKLMNOPQR\nAB\rA", 3, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l;
        // The height grows with the planned lines, so the step stays 100 and the enlarged font
        // 120, which gives the average 60 in every case.
        auto* e = l.Read<TVKD2MemoElement>(Memo(QStringLiteral("0,0,999,%1").arg(100 * c.lines - 1),
                                                QStringLiteral("x"), QStringLiteral("<LC>%1</LC>").arg(c.lines)));
        // Set directly, so that tabs and line breaks reach the element without passing through the
        // XML parser.
        e->SetText(QString::fromUtf16(c.text));
        e->Paint(&l.params);
        EXPECT_EQ(l.measure.font.lfWidth, c.fittedWidth);
        ASSERT_NE(e->InternalFont(), nullptr);
        // Unlike the label, the memo draws with the fitted width itself.
        EXPECT_EQ(e->InternalFont()->LogFont().lfWidth, c.fittedWidth);
        // An empty line still leaves a record, so records and lines agree in number.
        EXPECT_EQ(l.TextOuts().size(), e->LineCount());
    }
}

TEST(MemoElement, JustifiesAllButTheLastLine)
{
    Layout l;
    auto* e = l.Read<TVKD2MemoElement>(Memo(QStringLiteral("0,0,999,199"), QStringLiteral("\"A B&#10;C D\""),
                                            QStringLiteral("<AL>Justify</AL><LC>2</LC>")));
    e->Paint(&l.params);
    // 60 + 30 + 60 spread to 1000 at the blank; the last line keeps its advances.
    EXPECT_EQ(e->ArrayPitch(0), (std::vector<int32_t>{60, 880, 60, 0}));
    EXPECT_EQ(e->ArrayPitch(1), (std::vector<int32_t>{60, 30, 60, 0}));
    EXPECT_EQ(Sum(e->ArrayPitch(0)), 1000);
}

TEST(MemoElement, DecimalAlignmentPutsTheFractionIntoTheRightMargin)
{
    Layout l;
    auto* e = l.Read<TVKD2MemoElement>(Memo(QStringLiteral("0,0,999,99"), QStringLiteral("\"1 234,56\""),
                                            QStringLiteral("<AL>Decimal</AL><MGR>200</MGR>")));
    // The element's own character is only a fallback: painting replaces it with the comma from the
    // design's defaults.
    e->SetDecimalChar(u'.');
    l.design.defaults.DecimalChar = QStringLiteral(","); // the document's wins
    e->Paint(&l.params);
    EXPECT_EQ(e->DecimalChar(), u',');
    // "1 234," is 330 wide and ends at 1000 - 200; "56" follows in the margin.
    EXPECT_EQ(l.TextOuts(), QStringList{QStringLiteral("470,-20 1 234,56")});
}

TEST(MemoElement, DecimalAlignmentOfSeveralLinesIsRightAlignment)
{
    Layout l;
    auto* e = l.Read<TVKD2MemoElement>(Memo(QStringLiteral("0,0,999,199"), QStringLiteral("\"1,5&#10;22,75\""),
                                            QStringLiteral("<AL>Decimal</AL><LC>2</LC><MGR>100</MGR>")));
    e->Paint(&l.params);
    // Each line ends at 1000 - 100 = 900, fraction included: 900 - 180 = 720 and 900 - 300 = 600.
    // The decimal points are not lined up.
    EXPECT_EQ(l.TextOuts(), (QStringList{QStringLiteral("720,-20 1,5"), QStringLiteral("600,80 22,75")}));
}

TEST(MemoElement, DecimalFraction)
{
    struct Case
    {
        const char* text;
        char16_t decimal;
        const char* fraction;
    };
    // A colon divides even when the decimal character is a comma, and digits after two blanks
    // count as a fraction while digits after one do not. A full stop counts only when it is the
    // decimal character. Blanks after the fraction are kept, and empty text gives an empty
    // fraction.
    const Case cases[] = {
        {"1 234,56", u',', "56"}, {"A1,5", u',', "5"},   {"12:30", u',', "30"}, {"Razem  1234", u',', "1234"},
        {"12,", u',', ""},        {"x 12", u',', ""},    {"1.5", u',', ""},     {"1.5", u'.', "5"},
        {"7", u',', ""},          {"12,5 ", u',', "5 "}, {"abc", u',', ""},     {"", u',', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVKD2MemoElement::DecimalFraction(QString::fromUtf8(c.text), QChar(c.decimal)),
                  QString::fromUtf8(c.fraction))
            << c.text;
}

TEST(MemoElement, WritesMarginTypesBeforeMargins)
{
    Layout l;
    auto* e = l.Read<TVKD2MemoElement>(
        Memo(QStringLiteral("0,0,999,99"), QStringLiteral("\"a&#13;&#10;b\""),
             QStringLiteral("<FH>250</FH><LC>2</LC><MXL>3</MXL><MXC>40</MXC><AL>Justify</AL><MGL>5</MGL><MGR>6</MGR>"
                            "<MGLT>MFX</MGLT><MGRT>MarginFloat</MGRT><DC>.</DC>")));
    // Replaces the full stop read from DC, so the written value shows the current state. A comma
    // is written in quotes.
    e->SetDecimalChar(u',');
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<root/>"));
    const TXMLNode written = WriteObjectElement(parser.DocumentElement(), *e, *GraphClassesRegister());
    // Comparing the whole string fixes the order of the tags. Names come back as numbers: Justify
    // as 3, MFX as 1 and MarginFloat as 0. The line break is written as a plain LF and becomes CR
    // LF again on reading.
    EXPECT_EQ(written.XML().toStdString(),
              QStringLiteral("<ML><R>0,0,999,99</R><TX>a\nb</TX><AE>0</AE><FH>250</FH><LC>2</LC>"
                             "<MXL>3</MXL><MXC>40</MXC><AL>3</AL><MGLT>1</MGLT><MGRT>0</MGRT>"
                             "<MGL>5</MGL><MGR>6</MGR><DC>\",\"</DC></ML>")
                  .toStdString());
    auto* again = l.Read<TVKD2MemoElement>(written.XML(), false);
    EXPECT_EQ(again->GetText(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(again->Margin(0), 5);
    EXPECT_EQ(again->MarginType(0), 1);
    EXPECT_EQ(again->MaxChars(), 40);
    EXPECT_EQ(again->Align(), 3);
}

TEST(MemoElement, TextEndingWithALineBreakKeepsAnEmptyLine)
{
    TVKD2MemoElement e(nullptr);
    // No design is needed as long as only the text is split. A break at the end opens one more,
    // empty line, whereas an empty text has no lines at all, not one empty line.
    e.SetText(QStringLiteral("a\r\n"));
    EXPECT_EQ(e.Lines(), (QStringList{QStringLiteral("a"), QString()}));
    e.SetText(QStringLiteral("a\rb\nc"));
    EXPECT_EQ(e.LineCount(), 3);
    e.SetText(QString());
    EXPECT_EQ(e.LineCount(), 0);
}

TEST(TextElements, WithoutAFontNothingIsDrawn)
{
    Layout l;
    auto* label = l.Read<TVKD2LabelElement>(QStringLiteral("<LL><R>0,0,99,99</R><TX>A</TX></LL>"), false);
    auto* cells =
        l.Read<TVKD2CellLabelElement>(QStringLiteral("<CL><XY>%1</XY><TX>A</TX></CL>").arg(Cells(2, 100, 400)), false);
    auto* memo = l.Read<TVKD2MemoElement>(Memo(QStringLiteral("0,0,99,99"), QStringLiteral("A")), false);
    // The casts give the list a single element type, which the three different pointers would not
    // have.
    for (TVKD2TextElement* e : {static_cast<TVKD2TextElement*>(label), static_cast<TVKD2TextElement*>(cells),
                                static_cast<TVKD2TextElement*>(memo)}) {
        e->Paint(&l.params);
        EXPECT_TRUE(e->Has(bgs_transform));
    }
    EXPECT_TRUE(l.TextOuts().isEmpty());
}

TEST(TextElements, TakeFontsAndLayersOnly)
{
    TVKD2LabelElement e(nullptr);
    auto* pen = new TVKD2Pen(nullptr);
    // A refused attribute stays with the caller, who has to delete it. The accepted ones are not
    // deleted here.
    EXPECT_FALSE(e.AddAttribute(pen));
    delete pen;
    EXPECT_TRUE(e.AddAttribute(new TVKD2Layer(nullptr)));
    EXPECT_TRUE(e.AddAttribute(new TVKD2Font(nullptr)));
}

// ---------------------------------------------------------------------------
// On the installed Liberation fonts

TEST(TextElementsOnRealFonts, LabelAndCellsFitTheirBoxes)
{
    FakeDesign design;
    // No fake measure is set, so the canvas measures with its own fonts. The elements live on the
    // stack and are given their fonts by hand, as Layout is not used.
    TVKD2CustomCanvas canvas;
    TVKD2MetaGraphic g;
    g.SetCanvas(&canvas);
    TPaintParams params;
    params.MetaGraphic = &g;
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<LL><R>0,0,3999,399</R><TX>Zażółć gęślą jaźń</TX></LL>"));
    TVKD2LabelElement label(&design);
    label.LoadFromNode(parser, parser.DocumentElement());
    label.AddAttribute(new TVKD2Font(&design));
    label.Paint(&params);
    EXPECT_EQ(Sum(label.ArrayPitch(0)), 4000);
    // The fitted width leaves less than one average character to spread.
    EXPECT_LT(std::abs(canvas.TextWidth(label.GetText()) - 4000), canvas.GetTextMetrics().tmAveCharWidth * 2);

    // A wide, a medium and a narrow character share one font width, so the widest must fit while
    // the narrow one is still centred.
    parser.SetXML(QStringLiteral("<CL><XY>%1</XY><TX>W1i</TX></CL>").arg(Cells(3, 400, 500)));
    TVKD2CellLabelElement cells(&design);
    cells.LoadFromNode(parser, parser.DocumentElement());
    cells.AddAttribute(new TVKD2Font(&design));
    cells.Paint(&params);
    ASSERT_EQ(cells.CellPositions().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int32_t corner = 1000 + int32_t(i) * 400;
        // The real black box is not known beforehand, so it is read from the pitch and the
        // position is checked by the same centring rule as with the fake measure.
        const int32_t black = cells.ArrayPitch(0)[i];
        EXPECT_GT(black, 0);
        EXPECT_LE(black, 400);
        EXPECT_EQ(cells.CellPositions()[i].XY.X, corner + (400 - black) / 2);
    }
    g.SetCanvas(nullptr);
}
