// Frames of bit fields: tick boxes grouped into bit-set fields by field number, each
// with a tick Draw, a clearing Draw, a field rectangle and, for plain boxes, an outline.
#include "conversionfixture.h"
#include "tests/support/recording_ui.h"

#include <map>

using namespace pageconvtest;

namespace {

// The fixture adds two lookups over an adapter that Convert has already filled. Both return what
// the adapter holds at that moment: BitSets gives raw pointers taken from the adapter and deletes
// nothing, so use them while the adapter is alive and call it again after another conversion.
class Frames : public PageConversion
{
protected:
    // The bit-set fields of the adapter in creation order.
    static std::vector<TTecla3BitsDataField*> BitSets(TTecla3DLL& adapter)
    {
        std::vector<TTecla3BitsDataField*> sets;
        for (int i = 0; i < adapter.DataFieldCount(); ++i) {
            // The cast gives null for a field of another type, so a page that mixes ordinary
            // fields with frames yields just the bit sets, still in the adapter's order.
            if (auto* bits = dynamic_cast<TTecla3BitsDataField*>(adapter.GetDataFieldItems(i)))
                sets.push_back(bits);
        }
        return sets;
    }

    // The symbols come in the order of FDataFields, so comparing the list checks the position of
    // the bits as well as their presence.
    static QStringList Symbols(const TTecla3BitsDataField& bits)
    {
        QStringList symbols;
        for (const TTecla3DataField* bit : bits.FDataFields)
            symbols.push_back(bit->Symbol);
        return symbols;
    }
};

// This text equals the layer line written before the Draws, so a search for it finds both the
// figure's layer and the data layer.
const QString kFrameFigureLayer = QStringLiteral("<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>");
const QString kTickPen = QStringLiteral("<PEN><C>0</C><W>20</W><S>SOLID</S></PEN>");

TEST_F(Frames, AFrameGetsABitItsDrawsItsRectangleAndAnOutline)
{
    // Field 12, frame 1, 4 mm by 3 mm at (10 mm, 20 mm), outline 0.2 mm, kind 0.
    auto adapter = Load(QStringLiteral("@1/0 RysujRamki szer=40 wys=30 | 12 1 100 200 2 0 0\n"));
    // Identifiers follow creation, not output: field 1, bit 2, tick figure 3, tick Draw 4,
    // clearing Draw 5, rectangle 6, although the rectangle is written before the Draws. Record
    // units grow tenfold: x 100 becomes 1000, szer=40 becomes 400, so the right edge is 1400.
    ExpectLines(Convert(*adapter, 1),
                {
                    u"<FD ID=\"3\">"_qs,
                    kFrameFigureLayer,
                    kTickPen,
                    u"<PL><XY>0,0,400,300</XY></PL>"_qs,
                    u"<PL><XY>410,10,10,310</XY></PL>"_qs,
                    u"</FD>"_qs,
                    u"<LY><CP>\"Rysunek\"</CP><S>\"im\"</S></LY>"_qs,
                    u"<FRC ID=\"6\"><R>1000,2000,1400,2300</R><FS>12_1</FS></FRC>"_qs,
                    u"<PEN><C>255</C><W>20</W><S>SOLID</S></PEN>"_qs,
                    u"<BRUSH><C>16777215</C><S>CLEAR</S></BRUSH>"_qs,
                    u"<PG><XY>1000,2000,1400,2000,1400,2300,1000,2300</XY></PG>"_qs,
                    u"<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>"_qs,
                    u"<DRAW ID=\"4\"><E>3</E><RC>1000,2000,1400,2300</RC><VF>\"1\"</VF></DRAW>"_qs,
                    u"<DRAW ID=\"5\"><E>0</E><RC>1000,2000,1400,2300</RC></DRAW>"_qs,
                    kFrameFigureLayer,
                });
    const auto sets = BitSets(*adapter);
    ASSERT_EQ(sets.size(), 1u);
    // BI points from the field to its bit (2), and the bit's GID points to its two Draws and its
    // rectangle (4, 5, 6). Anything that takes an identifier earlier shifts both lines.
    EXPECT_EQ(Line(*sets[0]), u"<BIF ID=\"1\"><S>12</S><BI>2</BI></BIF>"_qs);
    EXPECT_EQ(sets[0]->FieldType, ft_bits);
    ASSERT_EQ(sets[0]->FDataFields.size(), 1u);
    auto* bit = dynamic_cast<TTecla3BitDataField*>(sets[0]->FDataFields[0]);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(Line(*bit), u"<BF ID=\"2\"><S>12_1</S><GID>4,5,6</GID><G>1</G><BI>1</BI></BF>"_qs);
    EXPECT_EQ(bit->nrRamki, 1);
    EXPECT_EQ(bit->PointsLog(), (core::TPoints{{1000, 2000}, {1400, 2300}}));
    // The Draws name what they do; the name is not written.
    EXPECT_TRUE(Errors(*adapter).isEmpty());
}

TEST_F(Frames, FramesOfAFieldBecomeTheBitsOfOneFieldInFrameOrder)
{
    // The records come in the order 3, 1, 4, 2 to show that position follows the frame number. The
    // entry "12 0" gives a text for the whole field, and "12 2" replaces it for frame 2.
    auto adapter = Load(
        QStringLiteral("@1/4 PrzegladajNumeryPol | 12 0 \"12.\" | 12 2 \"12b\"\n"
                       "@1/0 RysujRamki szer=40 wys=40 | 12 3 100 100 1 0 1 | 12 1 200 100 1 0 1 | 12 4 300 100 1 0 1"
                       " | 12 2 400 100 1 0 1\n"));
    const QStringList lines = Convert(*adapter, 1);
    const auto sets = BitSets(*adapter);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->Symbol, u"12"_qs);
    // Frame 3 is converted first and gets bit 2; with the figure, its Draws and its rectangle it
    // uses up 2 to 6. Frame 1 then gets bit 7, frame 4 bit 11 and frame 2 bit 15, which in frame
    // order reads 7, 15, 2, 11.
    EXPECT_EQ(Symbols(*sets[0]), (QStringList{u"12_1"_qs, u"12_2"_qs, u"12_3"_qs, u"12_4"_qs}));
    // IDs: the bit-set field 1; per frame the bit, (the figure once,) two Draws, the rectangle.
    EXPECT_EQ(Line(*sets[0]), u"<BIF ID=\"1\"><S>12</S><BI>7,15,2,11</BI><SV>12.</SV></BIF>"_qs);
    // Bits are looked up by symbol, since their identifiers follow record order. A symbol missing
    // here makes at() throw, which fails the test.
    const std::map<QString, QString> bits = {
        {u"12_1"_qs, u"<BF ID=\"7\"><S>12_1</S><SV>12.</SV><GID>8,9,10</GID><BI>1</BI></BF>"_qs},
        {u"12_2"_qs, u"<BF ID=\"15\"><S>12_2</S><SV>12b</SV><GID>16,17,18</GID><BI>1</BI></BF>"_qs},
        {u"12_3"_qs, u"<BF ID=\"2\"><S>12_3</S><SV>12.</SV><GID>4,5,6</GID><BI>1</BI></BF>"_qs},
        {u"12_4"_qs, u"<BF ID=\"11\"><S>12_4</S><SV>12.</SV><GID>12,13,14</GID><BI>1</BI></BF>"_qs},
    };
    for (TTecla3DataField* bit : sets[0]->FDataFields) {
        SCOPED_TRACE(bit->Symbol.toStdString());
        EXPECT_EQ(Line(*bit), bits.at(bit->Symbol)) << "kind 1 sets no group";
    }
    EXPECT_EQ(lines.filter(u"<FD "_qs).size(), 1) << "one tick figure for frames of one size and kind";
    // Each of the four frames has a tick Draw and a clearing Draw, which makes 8.
    EXPECT_EQ(lines.filter(u"<DRAW"_qs).size(), 8);
    EXPECT_EQ(lines.filter(u"<FRC"_qs).size(), 4);
    EXPECT_EQ(lines.filter(u"<PG>"_qs).size(), 4);
    EXPECT_EQ(lines.filter(u"<PEN>"_qs).size(), 2) << "one tick pen, one outline pen for the layer";
}

TEST_F(Frames, ARepeatedFrameNumberStartsAnotherBitSetField)
{
    struct Case
    {
        const char* frames; // frame numbers of field 12, in record order
        std::vector<QStringList> sets;
    };
    // In "1 2 2 1 3" the second 2 opens a second field, the second 1 joins it in front of the 2,
    // and 3 goes back to the first field, which has no 3 yet. In "3 5 5 3" the late 3 stays behind
    // the 5 in the second field, so the order there is that of arrival.
    const Case cases[] = {
        {"1 1", {{u"12_1"_qs}, {u"12_1"_qs}}},
        {"1 2 1", {{u"12_1"_qs, u"12_2"_qs}, {u"12_1"_qs}}},
        {"1 2 2 1 3", {{u"12_1"_qs, u"12_2"_qs, u"12_3"_qs}, {u"12_1"_qs, u"12_2"_qs}}},
        // A field holding a frame number above its bit count holds it all the same: a
        // second frame 2 does not join it as a second bit 12_2.
        {"2 2", {{u"12_2"_qs}, {u"12_2"_qs}}},
        {"3 5 5 3", {{u"12_3"_qs, u"12_5"_qs}, {u"12_5"_qs, u"12_3"_qs}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        QString records;
        int x = 0;
        // x grows by 50 before each use, so repeated numbers stand at 50, 100 and so on and are
        // separate boxes, not one box recorded twice.
        for (const QString& nr : QString::fromLatin1(c.frames).split(u' '))
            records += QStringLiteral(" | 12 %1 %2 100 1 0 0").arg(nr).arg(x += 50);
        auto adapter = Load(QStringLiteral("@1/0 RysujRamki szer=40 wys=40") + records
                            + QStringLiteral("\n@1/0 RysujRamki szer=40 wys=40 | 13 1 0 0 1 0 0\n"));
        Convert(*adapter, 1);
        const auto sets = BitSets(*adapter);
        // The extra set belongs to field 13 from the second call. The check must stop the test on
        // a wrong count, as the loop below indexes sets by position.
        ASSERT_EQ(sets.size(), c.sets.size() + 1);
        for (size_t i = 0; i < c.sets.size(); ++i) {
            EXPECT_EQ(sets[i]->Symbol, u"12"_qs);
            EXPECT_EQ(Symbols(*sets[i]), c.sets[i]);
            for (const TTecla3DataField* bit : sets[i]->FDataFields)
                EXPECT_EQ(bit->BitsID, sets[i]->ID());
        }
        EXPECT_EQ(sets.back()->Symbol, u"13"_qs) << "other numbers have their own fields";
    }
}

TEST_F(Frames, EachKindHasItsTick)
{
    struct Case
    {
        int typ;
        QStringList figure; // the figure's lines after its layer
        bool outline;
        int group;
    };
    const QString hollow = u"<BRUSH><C>0</C><S>CLEAR</S></BRUSH>"_qs;
    const QString cross1 = u"<PL><XY>0,0,400,300</XY></PL>"_qs;
    const QString cross2 = u"<PL><XY>410,10,10,310</XY></PL>"_qs;
    // In this table the even kinds set group 1 and the odd ones set none. The outline goes with
    // kinds 0, 1 and 16; the others show no box of their own. The tick pen stays the same for each
    // kind, whatever colour the record has.
    const Case cases[] = {
        {0, {kTickPen, cross1, cross2}, true, 1},
        {1, {kTickPen, cross1, cross2}, true, 0},
        {2, {kTickPen, hollow, u"<EL><XY>0,0,400,300</XY></EL>"_qs}, false, 1},
        {3, {kTickPen, hollow, u"<EL><XY>0,0,400,300</XY></EL>"_qs}, false, 0},
        {4, {kTickPen, cross1, cross2}, false, 1},
        {7, {kTickPen, cross1, cross2}, false, 0},
        {8, {kTickPen, hollow, u"<RR><R>0,0,400,300</R><RA>300,300</RA></RR>"_qs}, false, 1},
        {9, {kTickPen, u"<PL><XY>0,0,400,0,400,300,0,300,0,0</XY></PL>"_qs}, false, 0},
        {16, {kTickPen, cross1, cross2}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typ);
        auto adapter = Load(QStringLiteral("@1/0 rObject nrKoloru=3\n"
                                           "@1/0 RysujRamki szer=40 wys=30 | 12 1 100 200 3 0 %1\n")
                                .arg(c.typ));
        const QStringList lines = Convert(*adapter, 1);
        const qsizetype end = lines.indexOf(u"</FD>"_qs);
        ASSERT_GE(end, 2);
        EXPECT_EQ(lines.mid(2, end - 2), c.figure);
        const QStringList outline = lines.filter(u"<PG>"_qs);
        EXPECT_EQ(outline.size(), c.outline ? 1 : 0);
        EXPECT_EQ(lines.contains(u"<PEN><C>16711680</C><W>30</W><S>SOLID</S></PEN>"_qs), c.outline)
            << "the outline in the record's colour, 0.3 mm";
        EXPECT_EQ(BitSets(*adapter)[0]->FDataFields[0]->Group, c.group);
    }
}

TEST_F(Frames, FramesOfNearlyEqualSizeShareATickFigure)
{
    // 3.6 mm and 3.9 mm wide, 3 mm high, kind 0: both "3_3_0"; the figure keeps the
    // first frame's size. Kind 1 of the same size needs its own.
    auto adapter = Load(QStringLiteral("@1/0 RysujRamki szer=36 wys=30 | 12 1 100 100 1 0 0\n"
                                       "@1/0 RysujRamki szer=39 wys=30 | 12 2 200 100 1 0 0 | 12 3 300 100 1 0 1\n"));
    const QStringList lines = Convert(*adapter, 1);
    // Identifiers 1 to 6 go to the field and the first frame. Frame 2 reuses figure 3 and takes
    // just 7 to 10, so the bit of frame 3 is 11 and its new figure 12.
    EXPECT_EQ(lines.filter(u"<FD "_qs), (QStringList{u"<FD ID=\"3\">"_qs, u"<FD ID=\"12\">"_qs}));
    const qsizetype first = lines.indexOf(u"<FD ID=\"3\">"_qs);
    ASSERT_GE(first, 0);
    // The offset of 3 skips the FD tag, the layer and the pen, leaving the two strokes of the
    // cross.
    EXPECT_EQ(lines.mid(first + 3, 2),
              (QStringList{u"<PL><XY>0,0,360,300</XY></PL>"_qs, u"<PL><XY>370,10,10,310</XY></PL>"_qs}));
    EXPECT_EQ(lines.filter(u"<PL><XY>0,0,390,300</XY></PL>"_qs).size(), 1) << "only in the figure of kind 1";
    // A shared figure does not change where a frame stands: the Draw of frame 2 names figure 3 but
    // keeps its own width, 2000 + 390 = 2390.
    EXPECT_EQ(lines.filter(u"<VF>\"1\"</VF>"_qs),
              (QStringList{u"<DRAW ID=\"4\"><E>3</E><RC>1000,1000,1360,1300</RC><VF>\"1\"</VF></DRAW>"_qs,
                           u"<DRAW ID=\"8\"><E>3</E><RC>2000,1000,2390,1300</RC><VF>\"1\"</VF></DRAW>"_qs,
                           u"<DRAW ID=\"13\"><E>12</E><RC>3000,1000,3390,1300</RC><VF>\"1\"</VF></DRAW>"_qs}));
}

TEST_F(Frames, AnOutOfRangeColourIsBlackWithAMessage)
{
    auto adapter = Load(QStringLiteral("@1/0 rObject nrKoloru=9\n"
                                       "@1/0 RysujRamki szer=40 wys=30 | 12 1 100 200 5 0 0\n"));
    // The conversion goes on after the bad number: the outline keeps its width of 5 (50 in the
    // output) and just the colour falls back to 0.
    EXPECT_TRUE(Convert(*adapter, 1).contains(u"<PEN><C>0</C><W>50</W><S>SOLID</S></PEN>"_qs));
    EXPECT_EQ(Errors(*adapter), QStringList{u"W pat_Kreski nrKoloru spoza zakresu tablicy kolorów."_qs});
}

TEST_F(Frames, FrameNumberZeroIsReportedAndBecomesBitOne)
{
    // The recorder has to exist before the conversion, because the message box is raised while the
    // page is converted and is read from ui.Boxes afterwards.
    testsupport::RecordingUI ui;
    auto adapter = Load(QStringLiteral("@1/0 RysujRamki szer=40 wys=30 | 12 0 100 200 2 0 0 | 12 2 200 200 2 0 0\n"));
    const QStringList lines = Convert(*adapter, 1);
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, u"Niewłaściwy symbol pola 12_0!"_qs);
    // After the message the frame is handled as number 1, so it shares one field with frame 2, and
    // its rectangle carries the corrected symbol 12_1 too.
    const auto sets = BitSets(*adapter);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(Symbols(*sets[0]), (QStringList{u"12_1"_qs, u"12_2"_qs}));
    EXPECT_EQ(lines.filter(u"<FRC"_qs).first(), u"<FRC ID=\"6\"><R>1000,2000,1400,2300</R><FS>12_1</FS></FRC>"_qs);
}

TEST_F(Frames, BitsTakeTheirDataLinksInTheNewestDialect)
{
    auto adapter = Load(QStringLiteral("@1/2 PrzegladajSymbolePol | 12 1 \"P_12_1\" \"Część C\" 0 0\n"
                                       "@1/0 RysujRamki szer=40 wys=30 | 12 1 100 200 2 0 1 | 12 2 200 200 2 0 1\n"));
    // The mode is set before the conversion, so that the fields are built and written under the
    // same dialect.
    adapter->SetMode(f3m_VKD5);
    Convert(*adapter, 1);
    const auto sets = BitSets(*adapter);
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0]->FDataFields.size(), 2u);
    // The symbol entry names frame 1, so that bit gets the link and a source; frame 2 has no entry
    // and its line ends after BI. Both are of kind 1 and therefore have no G.
    EXPECT_EQ(Line(*sets[0]->FDataFields[0]),
              u"<BF ID=\"2\"><S>12_1</S><GID>4,5,6</GID><BI>1</BI><LS>P_12_1</LS><DS>S1</DS></BF>"_qs);
    EXPECT_EQ(Line(*sets[0]->FDataFields[1]), u"<BF ID=\"7\"><S>12_2</S><GID>8,9,10</GID><BI>1</BI></BF>"_qs);
}

} // namespace
