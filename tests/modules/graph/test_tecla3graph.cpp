/*
 * Pins down the exact XML lines that graphic elements write, and the rules of the containers that
 * hold them. An element gets its parameters, points and attributes, and SaveToStrings turns it
 * into lines. Layers and figures write the attributes of an element before the element, leaving
 * out those equal to what was last written. The golden table covers one element at a time; later
 * tests cover embedded SVG files, attribute comparison, figures and the ordering of bit fields.
 * Elements are passed to containers as plain pointers and have to stay alive while they are
 * written.
 */
#include "modules/graph/definitionlines.h"
#include "modules/graph/tecla3graph.h"

#include "platform/runtime/stringlist.h"
#include "tests/support/recording_ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace modules;
using platform::Variant;

namespace {

constexpr auto VKD2 = interfaces::f3m_VKD2;
constexpr auto VKD5 = interfaces::f3m_VKD5;

// A new buffer for each call, so nothing from an earlier save gets into the result.
QStringList GraphLines(TTecla3Graph& g, bool SaveRes = false)
{
    TDefinitionLines S;
    g.SaveToStrings(S, SaveRes);
    return S.Lines();
}

// For an element expected to write one line. Another number of lines gives a text such as "<0
// lines>", which shows the cause in the failure message instead of comparing a wrong line.
QString Line(TTecla3Graph& g, bool SaveRes = false)
{
    const QStringList lines = GraphLines(g, SaveRes);
    return lines.size() == 1 ? lines.first() : QStringLiteral("<%1 lines>").arg(lines.size());
}

void AddPoints(TTecla3Graph& g, std::initializer_list<core::TPoint> points)
{
    for (const core::TPoint& p : points)
        g.AddPointLog(p);
}

// Holds a function rather than an element, so each element is made only when its row runs, under
// the trace with its name.
struct GoldenCase
{
    const char* name;
    std::function<std::unique_ptr<TTecla3Graph>()> make;
    const char16_t* line;
};

// Parameters go to the constructor, then come the ID, the points and last the setup, which can
// therefore change anything set before. ID 0 stands for none.
template <class T>
std::unique_ptr<TTecla3Graph> Make(std::initializer_list<Variant> params, int32_t id = 0,
                                   std::initializer_list<core::TPoint> points = {}, std::function<void(T&)> setup = {})
{
    auto g = std::make_unique<T>(VKD2, params);
    g->SetID(id);
    AddPoints(*g, points);
    if (setup)
        setup(*g);
    return g;
}

// The symbol "12" is set before the setup runs, so a case may replace it, as the boolean field
// does with "12_2". The dialect matters for the link and section symbols.
std::unique_ptr<TTecla3Graph> Field(TTecla3FieldType type, std::function<void(TTecla3DataField&)> setup,
                                    interfaces::TMode mode = VKD2)
{
    auto f = std::make_unique<TTecla3DataField>(mode);
    f->FieldType = type;
    f->Symbol = QStringLiteral("12");
    setup(*f);
    return f;
}

} // namespace

TEST(GraphicElementXml, EachClassWritesItsGoldenLine)
{
    const GoldenCase cases[] = {
        {"pen solid",
         [] {
             // Pen parameters are colour, width and style, in the order of the tags in the line.
             return Make<TTecla3Pen>({0, 5, 0});
         },
         u"<PEN><C>0</C><W>5</W><S>SOLID</S></PEN>"},
        {"pen dot",
         [] {
             return Make<TTecla3Pen>({255, 10, 2});
         },
         u"<PEN><C>255</C><W>10</W><S>DOT</S></PEN>"},
        {"pen clear",
         [] {
             return Make<TTecla3Pen>({0, 0, 5});
         },
         u"<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>"},
        {"pen geometric style, fourth parameter",
         [] {
             // The style 8197 is written as SOLID. The fourth parameter does not appear in the
             // line, yet it counts when two pens are compared by signature.
             return Make<TTecla3Pen>({16711680, 20, 8197, 0});
         },
         u"<PEN><C>16711680</C><W>20</W><S>SOLID</S></PEN>"},
        {"pen width rounded to even",
         [] {
             // A half goes to the even neighbour: 2.5 becomes 2, not 3.
             return Make<TTecla3Pen>({1, 2.5, 0});
         },
         u"<PEN><C>1</C><W>2</W><S>SOLID</S></PEN>"},
        {"brush solid",
         [] {
             return Make<TTecla3Brush>({0xFFFFFF, 0});
         },
         u"<BRUSH><C>16777215</C><S>SOLID</S></BRUSH>"},
        {"brush hollow",
         [] {
             return Make<TTecla3Brush>({0, 1});
         },
         u"<BRUSH><C>0</C><S>CLEAR</S></BRUSH>"},
        {"brush hatched is solid",
         [] {
             // Of the styles tried here only 1 gives CLEAR; 3 has no word of its own and falls
             // back to SOLID.
             return Make<TTecla3Brush>({0, 3});
         },
         u"<BRUSH><C>0</C><S>SOLID</S></BRUSH>"},
        {"font plain with charset",
         [] {
             // Parameters are face, height, colour, character set and weight word. The height has
             // no tag, so it is lost in the XML.
             return Make<TTecla3Font>({"Arial", 0, 0xFF0000, 238, 400});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>16711680</COLOR><WEIGHT>400</WEIGHT><CS>238</CS></FONT>"},
        {"font charset 0 leaves CS out",
         [] {
             return Make<TTecla3Font>({"Arial", 0, 0, 0, 700});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>0</COLOR><WEIGHT>700</WEIGHT></FONT>"},
        {"font bold italic word 82BC",
         [] {
             // 0x82BC is 0x8000 + 700: the high bit gives the italic mark, the rest is the weight.
             return Make<TTecla3Font>({"Arial", 0, 0, 0, 0x82BC});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>0</COLOR><WEIGHT>700</WEIGHT><S>\"I\"</S></FONT>"},
        {"font 88BC unpacks above 900",
         [] {
             // 0x88BC leaves 0x08BC = 2236 after the high bit. That is above 900, so the weight
             // falls back to 100, while the italic mark stays.
             return Make<TTecla3Font>({"Arial", 0, 0, 0, 0x88BC});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>0</COLOR><WEIGHT>100</WEIGHT><S>\"I\"</S></FONT>"},
        {"font negative word",
         [] {
             // The value is -33468, whose magnitude is the word 0x82BC, and it gives the same line
             // as that word.
             return Make<TTecla3Font>({"Arial", 0, 0, 0, -(0x8000 + 700)});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>0</COLOR><WEIGHT>700</WEIGHT><S>\"I\"</S></FONT>"},
        {"font -700 is italic 100",
         [] {
             // A negative word is italic in any case. Without the 0x8000 part, 700 does not count
             // as the weight, and 100 is written.
             return Make<TTecla3Font>({"Arial", 0, 0, 0, -700});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>0</COLOR><WEIGHT>100</WEIGHT><S>\"I\"</S></FONT>"},
        {"font weight 0",
         [] {
             return Make<TTecla3Font>({"Arial", 0, 0, 0, 0});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>0</COLOR><WEIGHT>100</WEIGHT></FONT>"},
        {"font weight 7FFF",
         [] {
             // 32767, the largest word without the high bit: too large for a weight, so 100, and
             // not italic.
             return Make<TTecla3Font>({"Arial", 0, 0, 0, 0x7FFF});
         },
         u"<FONT><NAME>\"Arial\"</NAME><COLOR>0</COLOR><WEIGHT>100</WEIGHT></FONT>"},
        {"font name escaped",
         [] {
             // The quotes around the name belong to the format and stay as they are; those inside
             // the name are escaped. Character set 1 is written, since just 0 is left out.
             return Make<TTecla3Font>({"A&B \"<x>\"", 0, 0, 1, 400});
         },
         u"<FONT><NAME>\"A&#38;B &#34;&#60;x&#62;&#34;\"</NAME><COLOR>0</COLOR><WEIGHT>400</WEIGHT><CS>1</CS></FONT>"},
        {"polyline",
         [] {
             return Make<TTecla3Polyline>({}, 0, {{1, 2}, {3, -4}});
         },
         u"<PL><XY>1,2,3,-4</XY></PL>"},
        {"polyline with ID",
         [] {
             return Make<TTecla3Polyline>({}, 7, {{1, 2}});
         },
         u"<PL ID=\"7\"><XY>1,2</XY></PL>"},
        {"polygon without points", [] { return Make<TTecla3Polygon>({}); }, u"<PG><XY></XY></PG>"},
        {"polygon",
         [] {
             return Make<TTecla3Polygon>({}, 3, {{0, 0}, {10, 0}, {10, 10}});
         },
         u"<PG ID=\"3\"><XY>0,0,10,0,10,10</XY></PG>"},
        {"ellipse",
         [] {
             return Make<TTecla3Ellipse>({}, 0, {{5, 6}, {50, 60}});
         },
         u"<EL><XY>5,6,50,60</XY></EL>"},
        {"polypolygon",
         [] {
             return Make<TTecla3PolyPolygon>({}, 2, {{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}, {6, 6}, {5, 6}},
                                             [](TTecla3PolyPolygon& g) {
                                                 // Splits the one list of points into its polygons: 3
                                                 // + 4 makes the 7 points given above. The element
                                                 // writes the counts as set, so they have to match
                                                 // the points.
                                                 g.FPolygonPointsCount = {3, 4};
                                             });
         },
         u"<PPG ID=\"2\"><PC>3,4</PC><XY>0,0,1,0,1,1,5,5,6,5,6,6,5,6</XY></PPG>"},
        {"round rectangle",
         [] {
             return Make<TTecla3RoundRect>({}, 0, {{10, 20}, {110, 220}}, [](TTecla3RoundRect& g) {
                 g.RadiusX = 5;
                 g.RadiusY = 6;
             });
         },
         u"<RR><R>10,20,110,220</R><RA>5,6</RA></RR>"},
        {"repeat never carries an ID",
         [] {
             // The ID 9 is given on purpose, to show that it is dropped. 42 is the number of the
             // repeated element, and the points are the offsets.
             return Make<TTecla3Repeat>({42}, 9, {{100, 0}, {200, 0}});
         },
         u"<RT><E>42</E><XY>100,0,200,0</XY></RT>"},
        {"repeat without offsets", [] { return Make<TTecla3Repeat>({42}); }, u"<RT><E>42</E><XY></XY></RT>"},
        {"label sums before rounding",
         [] {
             // The parameters are left, top, width and height, while the line has left, top, right
             // and bottom. The right edge is 10.5 + 1.0 = 11.5, rounded to 12; adding the rounded
             // values would give 10 + 1 = 11. The left edge 10.5 rounds to the even 10.
             return Make<TTecla3StdLabel>({10.5, 20, 1.0, 3, "Tekst", 900}, 4);
         },
         u"<LL ID=\"4\"><R>10,20,12,23</R><TX>\"Tekst\"</TX><AE>900</AE></LL>"},
        {"label text escaped",
         [] {
             return Make<TTecla3StdLabel>({0, 0, 10, 10, "a<b & \"c\">", 0});
         },
         u"<LL><R>0,0,10,10</R><TX>\"a&#60;b &#38; &#34;c&#34;&#62;\"</TX><AE>0</AE></LL>"},
        {"draw with filter",
         [] {
             // The last parameter, the caption "Zaznacz", is not written.
             return Make<TTecla3Draw>({17, 1, 2, 3, 4, "!!X,!!x", "Zaznacz"}, 5);
         },
         u"<DRAW ID=\"5\"><E>17</E><RC>1,2,3,4</RC><VF>\"!!X,!!x\"</VF></DRAW>"},
        {"draw without filter",
         [] {
             return Make<TTecla3Draw>({17, 1, 2, 3, 4, "", "Wyzeruj"});
         },
         u"<DRAW><E>17</E><RC>1,2,3,4</RC></DRAW>"},
        {"field rectangle",
         [] {
             return Make<TTecla3FieldRect>({100, 200, 300, 400, "12_1"}, 8);
         },
         u"<FRC ID=\"8\"><R>100,200,300,400</R><FS>12_1</FS></FRC>"},
        {"field rectangle without symbol",
         [] {
             return Make<TTecla3FieldRect>({1, 2, 3, 4, ""});
         },
         u"<FRC><R>1,2,3,4</R></FRC>"},
        {"field rectangle symbol escaped",
         [] {
             // The symbol stands without quotes, unlike a name or a filter, but is escaped like
             // them.
             return Make<TTecla3FieldRect>({1, 2, 3, 4, "a&b"});
         },
         u"<FRC><R>1,2,3,4</R><FS>a&#38;b</FS></FRC>"},
        {"cell label",
         [] {
             return Make<TTecla3SquareLabel>({"!!X,!!x"}, 6, {}, [](TTecla3SquareLabel& g) {
                 // Takes the first corner, the cell size and the number of cells. The size 40,50
                 // is written first, then one corner for each cell, moving right by the width:
                 // 100, 140, 180.
                 g.AutoAdd(100, 200, 40, 50, 3);
                 g.TextAlignment = taRightJustify;
             });
         },
         u"<CL ID=\"6\"><XY>40,50,100,200,140,200,180,200</XY><AL>right</AL><HF>\"!!X,!!x\"</HF></CL>"},
        {"cell label without cells, visible filter only",
         [] {
             // The first parameter fills HF and the second VF, and an empty one is left out. The
             // negative ID is not written by this class.
             return Make<TTecla3SquareLabel>({"", "1"}, -3, {}, [](TTecla3SquareLabel& g) {
                 // With no cells, only the size remains in XY.
                 g.AutoAdd(100, 200, 40, 50, 0);
                 // A cell label has no decimal alignment and writes "left"; the memo label further
                 // down writes "decimal" for the same value.
                 g.TextAlignment = taComma;
             });
         },
         u"<CL><XY>40,50</XY><AL>left</AL><VF>\"1\"</VF></CL>"},
        {"memo label left fixed margin",
         [] {
             // The second point is a size, and the far corner lies inside the box: 100 + 50 - 1 =
             // 149 and 200 + 30 - 1 = 229.
             return Make<TTecla3EditLabel>({"!!X"}, 11, {{100, 200}, {50, 30}}, [](TTecla3EditLabel& g) {
                 g.Text = QStringLiteral("x");
                 g.MaxLines = 2;
                 g.LinesCount = 3;
                 g.Margin = 7;
                 // Adds the MGLT mark beside the left margin; the right-aligned case uses MGR and
                 // MGRT instead.
                 g.MarginFixed = true;
             });
         },
         u"<ML ID=\"11\"><R>100,200,149,229</R><TX>\"x\"</TX><MXL>2</MXL><LC>3</LC><AL>left</AL><MGL>7</MGL>"
         u"<MGLT>MFX</MGLT><HF>\"!!X\"</HF></ML>"},
        {"memo label right",
         [] {
             return Make<TTecla3EditLabel>({}, 0, {{0, 0}, {10, 10}}, [](TTecla3EditLabel& g) {
                 g.TextAlignment = taRightJustify;
                 g.Margin = 4;
                 g.MarginFixed = true;
                 g.LinesCount = 3; // a multi-line text field: a line count without MaxLines
             });
         },
         u"<ML><R>0,0,9,9</R><LC>3</LC><AL>right</AL><MGR>4</MGR><MGRT>MFX</MGRT></ML>"},
        {"memo label centre has no margin",
         [] {
             return Make<TTecla3EditLabel>({"", "1"}, 0, {{0, 0}, {10, 10}}, [](TTecla3EditLabel& g) {
                 g.TextAlignment = taCenter;
                 // Set to show that it is ignored: centred text writes no margin tags.
                 g.Margin = 4;
             });
         },
         u"<ML><R>0,0,9,9</R><AL>center</AL><VF>\"1\"</VF></ML>"},
        {"memo label decimal",
         [] {
             return Make<TTecla3EditLabel>({}, 0, {{0, 0}, {10, 10}}, [](TTecla3EditLabel& g) {
                 g.TextAlignment = taComma;
                 g.Margin = 33;
                 // Has no effect with decimal alignment: the margin is written as MGR, but without
                 // the MGRT mark.
                 g.MarginFixed = true;
             });
         },
         u"<ML><R>0,0,9,9</R><AL>decimal</AL><MGR>33</MGR></ML>"},
        {"string field",
         [] {
             return Field(ft_string, [](TTecla3DataField& f) {
                 f.SetID(3);
                 // Written as SV because it differs from the symbol "12"; an equal one is left
                 // out.
                 f.DisplaySymbol = QStringLiteral("12a");
                 // The IDs of the elements belonging to the field, joined with commas in GID.
                 f.IDElements = {4, 5};
             });
         },
         u"<SF ID=\"3\"><S>12</S><SV>12a</SV><GID>4,5</GID></SF>"},
        {"shown symbol equal to the symbol is left out",
         [] { return Field(ft_num, [](TTecla3DataField& f) { f.DisplaySymbol = QStringLiteral("12"); }); },
         u"<OF><S>12</S></OF>"},
        {"no-edit field",
         [] { return Field(ft_num, [](TTecla3DataField& f) { f.DisplaySymbol = QStringLiteral("-12"); }); },
         u"<OF><S>12</S><NE>1</NE></OF>"},
        {"no-edit field with other shown symbol",
         [] { return Field(ft_string, [](TTecla3DataField& f) { f.DisplaySymbol = QStringLiteral("-7"); }); },
         u"<SF><S>12</S><SV>7</SV><NE>1</NE></SF>"},
        {"boolean field",
         [] {
             return Field(ft_boolean, [](TTecla3DataField& f) {
                 f.Symbol = QStringLiteral("12_2");
                 f.Group = 1;
                 f.Value = QStringLiteral("2");
                 // Goes into BI, which for a boolean field refers to a single number; a bit-set
                 // field lists its members under the same tag.
                 f.BitsID = 9;
             });
         },
         u"<BF><S>12_2</S><G>1</G><V>2</V><BI>9</BI></BF>"},
        {"boolean field without group, value, bits", [] { return Field(ft_boolean, [](TTecla3DataField&) {}); },
         u"<BF><S>12</S></BF>"},
        {"value and bits only on booleans",
         [] {
             // None of the three values reaches the line, the group included: all of them belong
             // to boolean fields.
             return Field(ft_string, [](TTecla3DataField& f) {
                 f.Value = QStringLiteral("x");
                 f.BitsID = 9;
                 f.Group = 2;
             });
         },
         u"<SF><S>12</S></SF>"},
        {"currency field",
         [] {
             return Field(ft_currency, [](TTecla3DataField& f) {
                 f.Decimal = 2;
                 // A long double, yet the line has the short form 0.01, because at most ten
                 // significant digits are written.
                 f.ToRound = 0.01L;
             });
         },
         u"<CF><S>12</S><D>2</D><R>0.01</R></CF>"},
        {"percent field, small unit",
         [] {
             return Field(ft_percent, [](TTecla3DataField& f) {
                 f.Decimal = 5;
                 // A small unit switches to the exponent form, 1E-5. Percent and float fields
                 // share the FF tag.
                 f.ToRound = 0.00001L;
             });
         },
         u"<FF><S>12</S><D>5</D><R>1E-5</R></FF>"},
        {"float field, ten digits",
         [] { return Field(ft_float, [](TTecla3DataField& f) { f.ToRound = 1234567.891234L; }); },
         u"<FF><S>12</S><D>0</D><R>1234567.891</R></FF>"},
        {"float field, large unit", [] { return Field(ft_float, [](TTecla3DataField& f) { f.ToRound = 1e12L; }); },
         u"<FF><S>12</S><D>0</D><R>1E12</R></FF>"},
        {"date field",
         [] { return Field(ft_DateTime, [](TTecla3DataField& f) { f.DateFormat = QStringLiteral("DD-MM-YYYY"); }); },
         u"<DF><S>12</S><F>\"DD-MM-YYYY\"</F></DF>"},
        {"links and section only in the newer dialects",
         [] {
             // Made in the VKD2 dialect, so both symbols are silently left out.
             return Field(ft_string, [](TTecla3DataField& f) {
                 f.DataLinkSymbols = QStringLiteral("A,B");
                 f.DataSectionSymbol = QStringLiteral("S1");
             });
         },
         u"<SF><S>12</S></SF>"},
        {"links and section",
         [] {
             return Field(
                 ft_string,
                 [](TTecla3DataField& f) {
                     f.DataLinkSymbols = QStringLiteral("A<B");
                     f.DataSectionSymbol = QStringLiteral("S&1");
                     // The leading minus is the no-edit mark: it is taken off and turned into NE,
                     // and the rest is escaped into SV.
                     f.DisplaySymbol = QStringLiteral("-\"q\"");
                 },
                 VKD5);
         },
         u"<SF><S>12</S><SV>&#34;q&#34;</SV><NE>1</NE><LS>A&#60;B</LS><DS>S&#38;1</DS></SF>"},
        {"section in the newer dialect with resources",
         [] {
             // The variant with resources counts as a newer dialect too, so DS is written.
             return Field(
                 ft_string, [](TTecla3DataField& f) { f.DataSectionSymbol = QStringLiteral("S1"); },
                 interfaces::f3m_VKD5Res);
         },
         u"<SF><S>12</S><DS>S1</DS></SF>"},
    };
    for (const GoldenCase& c : cases) {
        // Names the row in a failure message, since the rows share the one comparison below.
        SCOPED_TRACE(c.name);
        auto g = c.make();
        EXPECT_EQ(Line(*g), QString::fromUtf16(c.line));
    }
}

TEST(GraphicElementXml, FieldsWithoutAKindAndBaseClassesWriteNothing)
{
    // These two types have no tag of their own. The no-edit symbol is set to show that the field
    // writes no line at all, rather than a partial one.
    for (TTecla3FieldType type : {ft_none, ft_bits}) {
        auto field = Field(type, [](TTecla3DataField& f) { f.DisplaySymbol = QStringLiteral("-1"); });
        EXPECT_TRUE(GraphLines(*field).isEmpty());
    }
    TTecla3Graph base(VKD2, {1, 2});
    TTecla3Attributes attr(VKD2, {1});
    EXPECT_TRUE(GraphLines(base).isEmpty());
    EXPECT_TRUE(GraphLines(attr).isEmpty());
}

TEST(GraphicElementXml, BitSetFieldListsItsMembersForAnyType)
{
    TTecla3BitsDataField bits(VKD5);
    bits.SetID(20);
    bits.Symbol = QStringLiteral("7");
    bits.DisplaySymbol = QStringLiteral("-7b");
    // A plain field of this type writes nothing, but the bit-set class writes its line whatever
    // the type is.
    bits.FieldType = ft_none;
    // Not found in the expected line, although the dialect is VKD5: the bit-set class leaves the
    // section symbol out.
    bits.DataSectionSymbol = QStringLiteral("S");
    TTecla3BitDataField b1(VKD5), b2(VKD5);
    b1.SetID(21);
    b2.SetID(22);
    // Filled directly and not through AddDataField, so no sorting takes place and the members are
    // listed as they stand here.
    bits.FDataFields = {&b1, &b2};
    EXPECT_EQ(Line(bits), u"<BIF ID=\"20\"><S>7</S><BI>21,22</BI><SV>7b</SV><NE>1</NE></BIF>");

    TTecla3MultiDataField multi(VKD2);
    multi.Symbol = QStringLiteral("8");
    // With no members the BI tag is still written, empty. ID 0 is left out as in other elements.
    EXPECT_EQ(Line(multi), u"<BIF><S>8</S><BI></BI></BIF>");
}

TEST(GraphicElementXml, RoundingUnitIgnoresTheUsersSeparators)
{
    // The system settings write "0,5"; the definition always carries ".".
    auto field = Field(ft_currency, [](TTecla3DataField& f) {
        f.Decimal = 1;
        f.ToRound = 0.5L;
    });
    EXPECT_EQ(Line(*field), u"<CF><S>12</S><D>1</D><R>0.5</R></CF>");
}

TEST(GraphicElementXml, SvgNamesItsFileAndEmbedsItsBytesOnlyWithResources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("obraz&1.svg"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given explicitly, and the last byte is no valid UTF-8. The hex text 3C73FF
        // thus shows that raw bytes are embedded, not decoded text. The enclosing block closes the
        // file before the element reads it.
        f.write(QByteArray("<s\xff", 3));
    }
    TTecla3SVG svg(VKD2);
    svg.SetID(5);
    AddPoints(svg, {{10, 20}, {300, 400}});
    svg.SVGFileName = file;
    // RES has the bare file name without its directory, escaped.
    EXPECT_EQ(Line(svg, false), u"<SVG ID=\"5\"><XY>10,20,300,400</XY><RES>obraz&#38;1.svg</RES></SVG>");
    EXPECT_EQ(Line(svg, true), u"<SVG ID=\"5\"><XY>10,20,300,400</XY><SH>3C73FF</SH><RES>obraz&#38;1.svg</RES></SVG>");

    svg.SVGFileName = dir.filePath(QStringLiteral("brak.svg"));
    // When the bytes are wanted but the file cannot be read, SH and RES are both left out; the
    // rest of the line is kept.
    EXPECT_EQ(Line(svg, true), u"<SVG ID=\"5\"><XY>10,20,300,400</XY></SVG>");
}

TEST(GraphicElementXml, SvgResourceNamesResourceAndModuleAndStopsAtAMissingResource)
{
    TTecla3SVG svg(VKD2);
    AddPoints(svg, {{1, 2}, {3, 4}});
    svg.SVGResName = QStringLiteral("brak_takiego.svg");
    svg.SVGResModuleSymbol = QStringLiteral("PIT-37");
    // Set beside the resource name to show which one wins: RES has the resource name, and the path
    // is not used.
    svg.SVGFileName = QStringLiteral("/nie/ma.svg");
    const QString expected = QStringLiteral("<SVG><XY>1,2,3,4</XY><RES>brak_takiego.svg</RES><RMS>PIT-37</RMS></SVG>");
    EXPECT_EQ(Line(svg, false), expected);
    // A missing resource leaves SH out but keeps its name and module, and there is no fallback to
    // the file.
    EXPECT_EQ(Line(svg, true), expected);
}

// ---------------------------------------------------------------------------
// Layers, figures and the attribute rule

TEST(GraphicElementLayers, LayerLineComesFirstAndRepeatedAttributesAreWrittenOnce)
{
    // pen1 and pen2 are separate objects with equal parameters. The test needs both, since
    // attributes are compared by value and not by address.
    TTecla3Pen pen1(VKD2, {0, 5, 0}), pen2(VKD2, {0, 5, 0}), pen3(VKD2, {0, 7, 0});
    TTecla3Brush brush(VKD2, {0, 1});
    TTecla3Polyline a(VKD2), b(VKD2), c(VKD2);
    a.AddGraphAttributes(&pen1);
    a.AddGraphAttributes(&brush);
    b.AddGraphAttributes(&pen2);
    b.AddGraphAttributes(&brush);
    // The comparison goes by the last pen written. Once pen3 is out, pen1 differs from it again
    // and must be repeated, or the line after it would be drawn with width 7.
    c.AddGraphAttributes(&pen3);
    c.AddGraphAttributes(&pen1); // back to the first value after another was written

    TTecla3Layer layer(VKD2);
    layer.Caption = QStringLiteral("Rysunek");
    layer.Symbol = QStringLiteral("im");
    layer.AddGraphAttributes(&pen3); // the layer's own attributes are not written
    for (TTecla3Graph* e : {&a, &b, &c})
        layer.AddGraphElement(e);
    const QStringList expected = {
        QStringLiteral("<LY><CP>\"Rysunek\"</CP><S>\"im\"</S></LY>"),
        QStringLiteral("<PEN><C>0</C><W>5</W><S>SOLID</S></PEN>"),
        QStringLiteral("<BRUSH><C>0</C><S>CLEAR</S></BRUSH>"),
        QStringLiteral("<PL><XY></XY></PL>"),
        QStringLiteral("<PL><XY></XY></PL>"),
        QStringLiteral("<PEN><C>0</C><W>7</W><S>SOLID</S></PEN>"),
        QStringLiteral("<PEN><C>0</C><W>5</W><S>SOLID</S></PEN>"),
        QStringLiteral("<PL><XY></XY></PL>"),
    };
    EXPECT_EQ(GraphLines(layer), expected);

    // The next layer starts with nothing written.
    TTecla3Layer next(VKD2);
    // The same element again: its pen and brush are written anew, although the first layer has
    // already written equal ones.
    next.AddGraphElement(&b);
    EXPECT_EQ(
        GraphLines(next),
        (QStringList{QStringLiteral("<LY><CP>\"\"</CP><S>\"\"</S></LY>"),
                     QStringLiteral("<PEN><C>0</C><W>5</W><S>SOLID</S></PEN>"),
                     QStringLiteral("<BRUSH><C>0</C><S>CLEAR</S></BRUSH>"), QStringLiteral("<PL><XY></XY></PL>")}));
}

// Signatures decide whether an attribute may be left out, so two different attributes must never
// look alike. Simply joined, 1, 23, 0 and 12, 3, 0 would both read 1230, and the second pen would
// be lost.
TEST(GraphicElementLayers, SignaturesThatUsedToCollideStayApart)
{
    struct Case
    {
        std::initializer_list<Variant> a, b;
        bool same;
    };
    // Parameters are compared by their text, one by one, and their number counts too: 7 equals "7"
    // but not "07", an empty Variant equals "", and a missing fourth parameter differs from a 0.
    const Case cases[] = {
        {{1, 23, 0}, {12, 3, 0}, false},
        {{1, 2, 30}, {1, 23, 0}, false},
        {{"Ari", 0, 0, 238, 400}, {"Aria", 0, 0, 238, 400}, false},
        {{"Arial", 0, 0, 1, 400}, {"Arial", 0, 0, 14, 0}, false},
        {{0, 5, 8197, 0}, {0, 5, 8197}, false},
        {{0, 5, 0}, {0, 5, 0}, true},
        {{"Arial", 0, 0, 238, 400}, {"Arial", 0, 0, 238, 400}, true},
        // Kinds apart, texts alike: numbers of either width, a number and its text.
        {{Variant(int64_t(7)), 0, 0}, {7, 0, 0}, true},
        {{"7", 0, 0}, {7, 0, 0}, true},
        {{"07", 0, 0}, {7, 0, 0}, false},
        {{Variant(int64_t(1) << 40), 0}, {Variant(int64_t(1) << 40 | 1), 0}, false},
        {{1.5, 0}, {1.5, 0}, true},
        {{1.5, 0}, {2.5, 0}, false},
        {{Variant(), 0}, {"", 0}, true},
    };
    for (const Case& c : cases) {
        TTecla3Pen a(VKD2, c.a), b(VKD2, c.b);
        EXPECT_EQ(a.Signature() == b.Signature(), c.same) << a.Signature().toStdString();
        // SameSignature has to agree with comparing the Signature texts, from either side; a
        // difference would make the writer skip or repeat attributes.
        EXPECT_EQ(a.SameSignature(b), c.same) << a.Signature().toStdString();
        EXPECT_EQ(b.SameSignature(a), c.same) << a.Signature().toStdString();
    }

    // So the second pen of two that once looked alike is written.
    TTecla3Pen p1(VKD2, {1, 23, 0}), p2(VKD2, {12, 3, 0});
    TTecla3Polygon e1(VKD2), e2(VKD2);
    e1.AddGraphAttributes(&p1);
    e2.AddGraphAttributes(&p2);
    TTecla3Layer layer(VKD2);
    layer.AddGraphElement(&e1);
    layer.AddGraphElement(&e2);
    // Two pens in the output mean that neither was taken for the other.
    EXPECT_EQ(GraphLines(layer).filter(QStringLiteral("<PEN>")).size(), 2);
}

TEST(GraphicElementLayers, FigureWritesItsTextAttributesAndElements)
{
    TTecla3Figure fig(VKD2);
    TTecla3Brush brush(VKD2, {0, 0});
    TTecla3Pen pen(VKD2, {0, 0, 5}), pen2(VKD2, {0, 0, 5});
    TTecla3Polygon pg(VKD2);
    AddPoints(pg, {{1, 1}, {2, 2}});
    pg.AddGraphAttributes(&pen2); // equal to the figure's pen: not written again
    fig.AddGraphAttributes(&brush);
    fig.AddGraphAttributes(&pen);
    fig.AddGraphElement(&pg);
    // The text is split into lines between the opening tag and the attributes; the blank lines at
    // its end are dropped.
    fig.SetIntXML(QStringLiteral("<X>1</X>\r\n\r\n"));
    // A figure writes its ID even when it is 0, unlike the elements inside it.
    EXPECT_EQ(GraphLines(fig),
              (QStringList{QStringLiteral("<FD ID=\"0\">"), QStringLiteral("<X>1</X>"),
                           QStringLiteral("<BRUSH><C>0</C><S>SOLID</S></BRUSH>"),
                           QStringLiteral("<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>"),
                           QStringLiteral("<PG><XY>1,1,2,2</XY></PG>"), QStringLiteral("</FD>")}));
    fig.SetID(4);
    fig.SetIntXML(QString());
    TDefinitionLines content;
    // Writes the attributes and elements without the FD tags around them. The attributes appear
    // again, so the earlier save has left no memory of what was written.
    fig.SaveContentToStrings(content, false);
    EXPECT_EQ(content.Lines(),
              (QStringList{QStringLiteral("<BRUSH><C>0</C><S>SOLID</S></BRUSH>"),
                           QStringLiteral("<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>"),
                           QStringLiteral("<PG><XY>1,1,2,2</XY></PG>")}));
    EXPECT_EQ(GraphLines(fig).first(), u"<FD ID=\"4\">");
}

// ---------------------------------------------------------------------------
// Classes

TEST(GraphicElementClasses, FigureKeepsOneAttributePerClass)
{
    TTecla3Figure fig(VKD2);
    TTecla3Pen pen1(VKD2, {1, 1, 0}), pen2(VKD2, {2, 1, 0});
    TTecla3Brush brush(VKD2, {0, 0});
    TTecla3Font font(VKD2, {"Arial", 0, 0, 0, 400});
    EXPECT_EQ(fig.AddGraphAttributes(&pen1), &pen1);
    fig.AddGraphAttributes(&brush);
    fig.AddGraphAttributes(&pen1);
    EXPECT_EQ(fig.Attributes(), (std::vector<TTecla3Graph*>{&pen1, &brush}));
    // The new pen takes the place of the old one, so it stays ahead of the brush. The return value
    // is the attribute passed in.
    EXPECT_EQ(fig.AddGraphAttributes(&pen2), &pen2);
    fig.AddGraphAttributes(&font);
    EXPECT_EQ(fig.Attributes(), (std::vector<TTecla3Graph*>{&pen2, &brush, &font}));

    // Other containers simply append.
    TTecla3Polygon pg(VKD2);
    pg.AddGraphAttributes(&pen1);
    pg.AddGraphAttributes(&pen1);
    EXPECT_EQ(pg.Attributes().size(), 2u);
}

TEST(GraphicElementClasses, MakeKeyCarriesTheIdOnlyWhenSet)
{
    TTecla3Polyline pl(VKD2);
    EXPECT_EQ(pl.MakeKey(QStringLiteral("PL")), u"<PL>");
    pl.SetID(7);
    EXPECT_EQ(pl.MakeKey(QStringLiteral("PL")), u"<PL ID=\"7\">");
    // Only 0 counts as no ID; a negative one is written here.
    pl.SetID(-2);
    EXPECT_EQ(pl.MakeKey(QStringLiteral("PL")), u"<PL ID=\"-2\">");
    EXPECT_EQ(pl.AnsiToXML(QStringLiteral("a&b")), u"a&b");
}

namespace {

// Makes a boolean bit unless told otherwise; the type decides whether AddDataField treats the
// field as a numbered bit.
std::unique_ptr<TTecla3BitDataField> Bit(const QString& symbol, TTecla3FieldType type = ft_boolean)
{
    auto f = std::make_unique<TTecla3BitDataField>(VKD2);
    f->Symbol = symbol;
    f->FieldType = type;
    return f;
}

// Reads the symbols from the fields themselves, so it shows the order as well as any symbol
// changed on insertion.
QStringList Symbols(const TTecla3MultiDataField& m)
{
    QStringList result;
    for (const TTecla3DataField* f : m.FDataFields)
        result << f->Symbol;
    return result;
}

} // namespace

// The number after the underscore decides, or the whole symbol if there is none. Each bit is put
// in its place as it arrives, so the order of the calls must not matter.
TEST(GraphicElementClasses, BitsAreOrderedByTheirNumber)
{
    struct Case
    {
        QStringList arriving;
        QStringList expected;
    };
    // Symbols without a decimal number, such as 12_#A and 12_x, go last. Negative numbers are
    // valid and come before positive ones.
    const Case cases[] = {
        {{"12_2", "12_1", "12_3"}, {"12_1", "12_2", "12_3"}},
        {{"12_5", "12_1"}, {"12_1", "12_5"}},
        {{"12_#A", "12_1", "12_2"}, {"12_1", "12_2", "12_#A"}},
        {{"12_3", "12_x", "12_1"}, {"12_1", "12_3", "12_x"}},
        {{"3", "1"}, {"1", "3"}},
        {{"12_2", "12_-4"}, {"12_-4", "12_2"}},
    };
    testsupport::RecordingUI ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arriving.join(u' ').toStdString());
        TTecla3BitsDataField bits(VKD2);
        std::vector<std::unique_ptr<TTecla3BitDataField>> owned;
        for (const QString& s : c.arriving) {
            // The set receives a plain pointer, so this vector has to keep the field alive while
            // the symbols are read.
            owned.push_back(Bit(s));
            bits.AddDataField(owned.back().get());
        }
        EXPECT_EQ(Symbols(bits), c.expected);
    }
    // Checked once after all rows: even symbols without a number cause no message box.
    EXPECT_TRUE(ui.Boxes.isEmpty());
}

// A bit numbered 0 is shown to the user as an error in the form definition, then goes on as number
// 1.
TEST(GraphicElementClasses, BitNumberZeroIsReportedOnceAndBecomesOne)
{
    testsupport::RecordingUI ui;
    TTecla3BitsDataField bits(VKD2);
    auto b2 = Bit(QStringLiteral("12_2"));
    auto b0 = Bit(QStringLiteral("12_0"));
    // Same symbol as the wrong bit but a string field, so it is neither reported nor renumbered.
    auto text = Bit(QStringLiteral("12_0"), ft_string);
    bits.AddDataField(b2.get());
    bits.AddDataField(b0.get());
    bits.AddDataField(text.get()); // not a bit: appended unchecked
    // 12_0 has become 12_1 in the field itself and sorts before 12_2, although it was added later.
    // The string field keeps its symbol and its place at the end.
    EXPECT_EQ(Symbols(bits), (QStringList{"12_1", "12_2", "12_0"}));
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, u"Niewłaściwy symbol pola 12_0!");
    EXPECT_EQ(ui.Boxes[0].Caption, u"Błąd w definicji formularza.");
    // The mask picks out the icon, so other flags of the box do not matter here.
    EXPECT_EQ(ui.Boxes[0].Flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
}

TEST(GraphicElementClasses, FrameNumbersAreFoundAmongTheBits)
{
    TTecla3MultiDataField multi(VKD2);
    auto b = Bit(QStringLiteral("1_1"));
    b->nrRamki = 4;
    TTecla3DataField plain(VKD2);
    // Added ahead of the bit and not a bit field itself; the search has to pass over it and still
    // find frame 4 behind it.
    multi.AddDataField(&plain);
    multi.AddDataField(b.get());
    EXPECT_TRUE(multi.RamkaExists(4));
    // Frame 0 must not be found either, although a field without a frame number is in the list.
    EXPECT_FALSE(multi.RamkaExists(0));
    EXPECT_FALSE(multi.RamkaExists(5));
}
