// The cross-out marks that every labelled data field gets: four Draws of shared
// figures over the field, each shown for its own field values.
#include "conversionfixture.h"

using namespace pageconvtest;

namespace {

// Runs small drawing scripts of text fields through the page conversion and compares the lines it
// returns with exact expected text. LoadFields turns field records into a script and loads a
// module with it, Convert yields the page as lines, and Figures regroups the figure definitions so
// that they can be compared with what Figure builds. Figures, Draws and labels take their IDs from
// one running sequence, so the expected numbers depend on the order of the fields and on which
// pages the same adapter has converted before.
class CrossOuts : public PageConversion
{
protected:
    // A page of text fields (nrp xl xp xs y1 maxLin ...) with the line height wys.
    platform::IntfPtr<TTecla3DLL> LoadFields(const QString& records, int wys = 40)
    {
        // The records go in last, so a percent sign in them would not be taken for a place marker.
        return Load(QStringLiteral("@1/0 rObject czcionka=\"Arial CE\"\n"
                                   "@1/0 RysujTekstyWPolach wys=%1 %2\n")
                        .arg(wys)
                        .arg(records));
    }

    // The figure definitions of a page, each as its lines joined by "\n".
    static QStringList Figures(const QStringList& lines)
    {
        QStringList figures;
        QString current;
        // An empty current means the loop is between figures, so layer, Draw and label lines fall
        // through. The end tag is tested after the line was appended, which keeps it in the stored
        // text.
        for (const QString& line : lines) {
            if (line.startsWith(u"<FD "))
                current = line;
            else if (!current.isEmpty())
                current += u'\n' + line;
            if (line == u"</FD>") {
                figures.push_back(current);
                current.clear();
            }
        }
        return figures;
    }
};

// The same text opens a layer of the page itself, so a search for the page's layer has to start
// behind the figures.
const QString kFigureLayer = QStringLiteral("<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>");
const QString kMarkPen = QStringLiteral("<PEN><C>0</C><W>20</W><S>SOLID</S></PEN>");

// Builds the expected text in the form Figures returns, with each polyline given as its bare
// "x1,y1,x2,y2" points.
QString Figure(int id, const QStringList& polylines)
{
    QStringList lines{QStringLiteral("<FD ID=\"%1\">").arg(id), kFigureLayer, kMarkPen};
    for (const QString& points : polylines)
        lines.push_back(QStringLiteral("<PL><XY>%1</XY></PL>").arg(points));
    lines.push_back(QStringLiteral("</FD>"));
    return lines.join(u'\n');
}

TEST_F(CrossOuts, ASingleLineFieldGetsFourMarksBeforeItsLabel)
{
    // 45 mm wide, 4 mm high, at (10 mm, 50 mm).
    auto adapter = LoadFields(QStringLiteral("| 7 100 550 100 500 1 0 0 0"));
    // The label's HF holds the five values that are spread over the VF lists of the four Draws.
    const QString hide = u"<HF>\"!!X,!!x,!!-,!!\\,!!/\"</HF>"_qs;
    // The whole page is compared, so the order counts too: figures, layer, Draws, font, label,
    // then the empty closing layer. Each figure takes its ID just before its Draw, hence odd
    // figures and even Draws. The diagonals keep 40 units from the top and bottom of the 400 unit
    // line (5040 to 5360), while the dash sits in a band of 100 around the middle, 5200.
    ExpectLines(Convert(*adapter, 1),
                {
                    u"<FD ID=\"1\">"_qs,
                    kFigureLayer,
                    kMarkPen,
                    u"<PL><XY>0,0,4500,320</XY></PL>"_qs,
                    u"<PL><XY>4500,0,0,320</XY></PL>"_qs,
                    u"</FD>"_qs,
                    u"<FD ID=\"3\">"_qs,
                    kFigureLayer,
                    kMarkPen,
                    u"<PL><XY>4500,0,0,320</XY></PL>"_qs,
                    u"</FD>"_qs,
                    u"<FD ID=\"5\">"_qs,
                    kFigureLayer,
                    kMarkPen,
                    u"<PL><XY>0,0,4500,320</XY></PL>"_qs,
                    u"</FD>"_qs,
                    u"<FD ID=\"7\">"_qs,
                    kFigureLayer,
                    kMarkPen,
                    u"<PL><XY>0,0,4400,0</XY></PL>"_qs,
                    u"</FD>"_qs,
                    u"<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>"_qs,
                    u"<DRAW ID=\"2\"><E>1</E><RC>1000,5040,5500,5360</RC><VF>\"!!X,!!x\"</VF></DRAW>"_qs,
                    u"<DRAW ID=\"4\"><E>3</E><RC>1000,5040,5500,5360</RC><VF>\"!!/\"</VF></DRAW>"_qs,
                    u"<DRAW ID=\"6\"><E>5</E><RC>1000,5040,5500,5360</RC><VF>\"!!\\\"</VF></DRAW>"_qs,
                    u"<DRAW ID=\"8\"><E>7</E><RC>1000,5150,5500,5250</RC><VF>\"!!-\"</VF></DRAW>"_qs,
                    u"<FONT><NAME>\"Arial CE\"</NAME><COLOR>16711680</COLOR><WEIGHT>200</WEIGHT><CS>238</CS></FONT>"_qs,
                    u"<ML ID=\"9\"><R>1000,4996,5499,5395</R><LC>1</LC><AL>left</AL>"_qs + u"<MGL>0</MGL>"_qs + hide
                        + u"</ML>"_qs,
                    kFigureLayer,
                });
    // The field keeps the IDs of its Draws and its label, not those of the figures, which other
    // fields may share.
    EXPECT_EQ(Line(*Field(*adapter, 7)), u"<SF><S>7</S><GID>2,4,6,8,9</GID></SF>"_qs);
    EXPECT_TRUE(Errors(*adapter).isEmpty());
}

TEST_F(CrossOuts, FigureSizeAndMarkRectangleFollowTheField)
{
    struct Case
    {
        // Script units are tenths of a millimetre and the output has hundredths, so xl 100 becomes
        // 1000.
        int xl, xp, maxLin, wys;
        const char16_t* cross; // the cross figure's first polyline
        const char16_t* rect; // the cross Draw's rectangle
    };
    // Width is rounded down to 5 mm steps for the figure but not for the rectangle: 100 to 599 is
    // 49.9 mm, nine steps, so 4500 against a right edge of 5990. A maxLin of 0 gives the same
    // result as 1. Heights may differ slightly as well: three lines of 25 give a figure of 700 in
    // a rectangle of 710.
    const Case cases[] = {
        {100, 550, 1, 40, u"0,0,4500,320", u"1000,5040,5500,5360"},
        {100, 550, 0, 40, u"0,0,4500,320", u"1000,5040,5500,5360"},
        {100, 599, 1, 40, u"0,0,4500,320", u"1000,5040,5990,5360"},
        // Narrower than 5 mm: the width part is the right edge in 5 mm steps.
        {1000, 1040, 1, 40, u"0,0,10000,320", u"10000,5040,10400,5360"},
        // Not so for a field of several lines.
        {1000, 1040, 2, 40, u"0,0,0,720", u"10000,5040,10400,5760"},
        {100, 550, 3, 25, u"0,0,4500,700", u"1000,5020,5500,5730"},
        {100, 550, 1, 9, u"0,0,4500,80", u"1000,5000,5500,5090"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xl << "-" << c.xp << " maxLin " << c.maxLin << " wys " << c.wys);
        // The first marker occurs twice, so one value fills both xl and xs.
        auto adapter = LoadFields(QStringLiteral("| 7 %1 %2 %1 500 %3 0 0 0").arg(c.xl).arg(c.xp).arg(c.maxLin), c.wys);
        const QStringList lines = Convert(*adapter, 1);
        const QStringList figures = Figures(lines);
        // The size is asserted because the lines below index into the list; a mere expectation
        // would let them read past its end.
        ASSERT_EQ(figures.size(), 4) << "the dash figure is made also when it is not drawn";
        EXPECT_TRUE(figures[0].contains(QStringLiteral("<PL><XY>%1</XY></PL>").arg(QString::fromUtf16(c.cross))))
            << figures[0].toStdString();
        const QStringList draws = lines.filter(u"<DRAW"_qs);
        // From two lines on there is no Draw for the dash, which leaves three.
        ASSERT_EQ(draws.size(), c.maxLin >= 2 ? 3 : 4);
        EXPECT_TRUE(draws[0].contains(QStringLiteral("<RC>%1</RC>").arg(QString::fromUtf16(c.rect))))
            << draws[0].toStdString();
    }
}

TEST_F(CrossOuts, AFieldOfTwoLinesShowsItsDashThroughTheBackslash)
{
    auto adapter = LoadFields(QStringLiteral("| 7 100 550 100 500 2 0 0 0"));
    const QStringList lines = Convert(*adapter, 1);
    // Two lines of 400 less 40 at either end give 5040 to 5760.
    EXPECT_EQ(lines.filter(u"<DRAW"_qs),
              (QStringList{u"<DRAW ID=\"2\"><E>1</E><RC>1000,5040,5500,5760</RC><VF>\"!!X,!!x\"</VF></DRAW>"_qs,
                           u"<DRAW ID=\"4\"><E>3</E><RC>1000,5040,5500,5760</RC><VF>\"!!/\"</VF></DRAW>"_qs,
                           u"<DRAW ID=\"6\"><E>5</E><RC>1000,5040,5500,5760</RC><VF>\"!!\\,!!-\"</VF></DRAW>"_qs}));
    EXPECT_EQ(Figures(lines).last(), Figure(7, {u"0,0,4400,0"_qs})) << "written although no Draw shows it";
    // Three marks, then the label, whose ID follows the dash figure's.
    EXPECT_EQ(Field(*adapter, 7)->IDElements, (std::vector<int32_t>{2, 4, 6, 8}));
}

// Figures are reused by size, and a reused figure takes no new ID, which is why the gaps between
// the Draw IDs vary from field to field.
TEST_F(CrossOuts, FieldsOfSimilarSizeShareTheirFigures)
{
    // 45 mm and 48 mm wide, equal line heights: the same "9_0" figures; the dashes
    // (22 and 24 steps of 2 mm) differ. A field of two lines needs figures of its own.
    auto adapter = LoadFields(QStringLiteral("| 1 100 550 100 500 1 0 0 0 | 2 100 580 100 600 1 0 0 0"
                                             " | 3 100 550 100 700 2 0 0 0 | 4 100 580 100 900 1 0 0 0"));
    const QStringList lines = Convert(*adapter, 1);
    const QStringList figures = Figures(lines);
    // Both 450 and 480 hold nine steps of 50, so fields 1 and 2 share diagonals 4500 wide. In
    // steps of 20 they give 22 and 24, so the dashes are 4400 and 4800 long.
    EXPECT_EQ(figures,
              (QStringList{
                  Figure(1, {u"0,0,4500,320"_qs, u"4500,0,0,320"_qs}),
                  Figure(3, {u"4500,0,0,320"_qs}),
                  Figure(5, {u"0,0,4500,320"_qs}),
                  Figure(7, {u"0,0,4400,0"_qs}),
                  // Field 2: its dash only.
                  Figure(13, {u"0,0,4800,0"_qs}),
                  // Field 3: the diagonals of two lines; its dash is field 1's.
                  Figure(16, {u"0,0,4500,720"_qs, u"4500,0,0,720"_qs}),
                  Figure(18, {u"4500,0,0,720"_qs}),
                  Figure(20, {u"0,0,4500,720"_qs}),
              }));
    // Every figure comes before the first layer.
    const qsizetype lastFigureEnd = lines.lastIndexOf(u"</FD>"_qs);
    // The search starts at the last end tag because every figure contains this same line.
    const qsizetype firstLayer = lines.indexOf(u"<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>"_qs, lastFigureEnd);
    EXPECT_EQ(firstLayer, lastFigureEnd + 1);

    // Field 2 reuses three figures, so its Draws run 10, 11, 12; its new dash figure takes 13,
    // which moves the Draw to 14 and the label to 15. Field 4 finds all its figures made and
    // counts straight from 23 to 27.
    const std::map<int, std::vector<int32_t>> ids = {
        {1, {2, 4, 6, 8, 9}},
        {2, {10, 11, 12, 14, 15}},
        {3, {17, 19, 21, 22}},
        {4, {23, 24, 25, 26, 27}},
    };
    for (const auto& [nr, expected] : ids) {
        SCOPED_TRACE(nr);
        EXPECT_EQ(Field(*adapter, nr)->IDElements, expected);
    }
    const QStringList draws = lines.filter(u"<DRAW"_qs);
    // Four Draws each for fields 1, 2 and 4 and three for field 3, so index 4 is field 2's first,
    // 7 its dash and 14 field 4's dash.
    ASSERT_EQ(draws.size(), 15);
    EXPECT_EQ(draws[4], u"<DRAW ID=\"10\"><E>1</E><RC>1000,6040,5800,6360</RC><VF>\"!!X,!!x\"</VF></DRAW>"_qs);
    EXPECT_EQ(draws[7], u"<DRAW ID=\"14\"><E>13</E><RC>1000,6150,5800,6250</RC><VF>\"!!-\"</VF></DRAW>"_qs);
    EXPECT_EQ(draws[14], u"<DRAW ID=\"26\"><E>13</E><RC>1000,9150,5800,9250</RC><VF>\"!!-\"</VF></DRAW>"_qs);
}

TEST_F(CrossOuts, EachPageMakesItsOwnFigures)
{
    auto adapter = Load(QStringLiteral("@1/0 RysujTekstyWPolach wys=40 | 1 100 550 100 500 1 0 0 0\n"
                                       "@2/0 RysujTekstyWPolach wys=40 | 2 100 550 100 500 1 0 0 0\n"));
    // Page 1 has to be converted first: it uses up IDs 1 to 9, so the figures of page 2 start at
    // 10.
    EXPECT_EQ(Figures(Convert(*adapter, 1)).size(), 4);
    const QStringList second = Convert(*adapter, 2);
    // The field has the same size as the one on page 1, yet its Draw refers to figure 10 and not
    // to figure 1.
    EXPECT_EQ(Figures(second).first(), Figure(10, {u"0,0,4500,320"_qs, u"4500,0,0,320"_qs}));
    EXPECT_EQ(Figures(second).size(), 4);
    EXPECT_EQ(second.filter(u"<DRAW"_qs).first(),
              u"<DRAW ID=\"11\"><E>10</E><RC>1000,5040,5500,5360</RC><VF>\"!!X,!!x\"</VF></DRAW>"_qs);
}

} // namespace
