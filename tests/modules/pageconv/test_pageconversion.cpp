/*
 * Runs scripted module pages through the page converter and compares the XML lines, the errors,
 * the call log and the fields left in the adapter. A script line such as "@1/0" names page and
 * pass, then a call with its settings and its records, divided by bars. Load builds an adapter
 * from such a script, Convert turns one page into lines, and the helpers read the adapter
 * afterwards. Identifiers, fields and cached pages pile up in the adapter, so the order of
 * conversions within a test matters, and each test or case starts with a new adapter.
 */
#include "conversionfixture.h"
#include "modules/records/projectarr.h"
#include "platform/runtime/services.h"
#include "render/text/screencanvas.h"

#include <map>

using namespace pageconvtest;

namespace {

// --- Driver ---------------------------------------------------------------------------

TEST_F(PageConversion, PageZeroGivesNothingAndCallsNothing)
{
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski | 1 1 2 2 1\n"));
    // Loading may leave calls in the log, so it is emptied first; what the filter finds then comes
    // from the conversion.
    ClearLog(*adapter);
    EXPECT_TRUE(Convert(*adapter, 0).isEmpty());
    EXPECT_TRUE(CallLog(*adapter).filter(QStringLiteral("Page")).isEmpty());
}

TEST_F(PageConversion, AnInactiveModuleIsRefused)
{
    // The adapter comes straight from NewAdapter, without the script step of Load. PageToXML has
    // to throw here; an empty text would look like an empty page.
    auto adapter = NewAdapter(SampleModule(QStringLiteral("SCRIPTW.Q3M")));
    EXPECT_THROW(PageToXML(*adapter, 1, false, canvas.Canvas()), platform::Exception);
}

TEST_F(PageConversion, RunsThePageProcedureInItsPassesAndCachesTheText)
{
    // The field is drawn in pass 0, while its number text arrives in pass 4, after the drawing.
    // The two equal lines make one template with a repeat, which takes an identifier.
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski | 1 1 2 2 1 | 3 3 4 4 1\n"
                                       "@1/4 PrzegladajNumeryPol | 7 0 \"7a\"\n"
                                       "@1/0 RysujTekstyWPolach wys=5 | 7 10 20 10 30 1 0 0 0\n"));
    ClearLog(*adapter);
    const QStringList first = Convert(*adapter, 1);
    // The order of the passes is fixed at 3, 0, 4, 2, 1, and the list comparison checks it. In
    // these scripts pass 3 carries field types, 0 the drawing, 4 number texts and 2 symbols.
    EXPECT_EQ(CallLog(*adapter).filter(QStringLiteral("Page/1/")),
              (QStringList{u"Page/1/3"_qs, u"Page/1/0"_qs, u"Page/1/4"_qs, u"Page/1/2"_qs, u"Page/1/1"_qs}));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(adapter->DataFieldCount(), 1);

    // Without clearing the log again, the count below would include the five calls of the first
    // run.
    ClearLog(*adapter);
    const QStringList second = Convert(*adapter, 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(CallLog(*adapter).filter(QStringLiteral("Page/1/")).size(), 5) << "the page procedure runs again";
    EXPECT_EQ(adapter->DataFieldCount(), 1) << "a page from the cache adds no fields";
    EXPECT_EQ(adapter->NextID(), 11)
        << "nor identifiers: the repeat's template took 1, the field's marks 2 to 9, its label 10";
}

TEST_F(PageConversion, IdentifiersContinueFromPageToPage)
{
    // Both pages hold the same two lines, so each needs a template that its repeat can name. Page
    // 2 gets identifier 2 because page 1 was converted before it and used 1; the template of page
    // 1 is not reused.
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski | 1 1 2 2 1 | 3 3 4 4 1\n"
                                       "@2/0 RysujKreski | 1 1 2 2 1 | 3 3 4 4 1\n"));
    EXPECT_TRUE(Convert(*adapter, 1).contains(u"<PL ID=\"1\"><XY>10,10,20,20</XY></PL>"_qs));
    EXPECT_TRUE(Convert(*adapter, 2).contains(u"<PL ID=\"2\"><XY>10,10,20,20</XY></PL>"_qs));
}

TEST_F(PageConversion, AMissingPageProcedureSkipsThePassWithAnError)
{
    // The module draws page 1 only, but has eight pages.
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski | 1 1 2 2 1\n"));
    EXPECT_TRUE(Convert(*adapter, 3).isEmpty());
    // Each of the five passes reports for itself, in the order they run, and a missing one does
    // not stop those after it.
    EXPECT_EQ(Errors(*adapter),
              (QStringList{u"Brak procedury strony 3 (przebieg 3)."_qs, u"Brak procedury strony 3 (przebieg 0)."_qs,
                           u"Brak procedury strony 3 (przebieg 4)."_qs, u"Brak procedury strony 3 (przebieg 2)."_qs,
                           u"Brak procedury strony 3 (przebieg 1)."_qs}));
    EXPECT_FALSE(Convert(*adapter, 1).isEmpty()) << "other pages convert";
}

TEST_F(PageConversion, LoadingTheFormConvertsEveryPage)
{
    auto adapter = Load(QStringLiteral("@1/0 RysujTekstyWPolach wys=5 | 1 10 20 10 30 1 0 0 0\n"
                                       "@2/0 RysujTekstyWPolach wys=5 | 2 10 20 10 30 1 0 0 0\n"),
                        "SCRIPTW.Q3M", "4 = 1\n51 = T:KONW\n88 = 3\n2/0 = 2\n42 = 0\n43/1 = 255\n");
    adapter->LoadFormulPages(false);
    EXPECT_EQ(adapter->DataFieldCount(), 2);
    // Field 2 is drawn on page 2 alone, so finding it shows that loading went past the first page.
    ASSERT_NE(Field(*adapter, 2), nullptr);
    platform::IntfPtr<IXMLMem> cache(static_cast<IXMLMem*>(adapter->FXMLStron.Get()));
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->PagesCount(), 2);
    EXPECT_TRUE(cache->GetPage(1).contains(u"<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>"_qs));
}

TEST_F(PageConversion, OnlyFilledAreasGiveOnlyTheBackgroundLayer)
{
    // The area is the one thing on the page, so a layer for drawings, labels or data would be an
    // empty one. Layers have to be written when something needs them, not in advance.
    auto adapter = Load(QStringLiteral("@1/0 RysujObszary wzor=1 | 0 0 1 1\n"));
    const QStringList lines = Convert(*adapter, 1);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.filter(u"<LY>"_qs), QStringList{u"<LY><CP>\"Tło\"</CP><S>\"bg\"</S></LY>"_qs});
}

// --- Colours ------------------------------------------------------------------------------

TEST_F(PageConversion, ColourNumbersFollowTheColourRule)
{
    struct Case
    {
        int nrKoloru;
        int colour;
        bool message;
    };
    // Number 0 stands for the default of lines, here 255, and number 255 for white. Numbers 2 and
    // 3 pick table colours. 4 and 254 lie outside the table and give black plus a message, so 255
    // is an exception to the range check and not its upper end.
    const Case cases[] = {{0, 255, false},      {255, 0xFFFFFF, false}, {2, 65280, false},
                          {3, 16711680, false}, {4, 0, true},           {254, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nrKoloru);
        // Two lines that are no repeats of each other share one call. The message is still
        // expected once, so it belongs to the call and not to the record.
        auto adapter = Load(QStringLiteral("@1/0 rObject nrKoloru=%1\n"
                                           "@1/0 RysujKreski | 1 1 2 2 1 | 5 5 9 9 1\n")
                                .arg(c.nrKoloru));
        const QStringList lines = Convert(*adapter, 1);
        EXPECT_TRUE(lines.contains(QStringLiteral("<PEN><C>%1</C><W>10</W><S>SOLID</S></PEN>").arg(c.colour)))
            << lines.join(u'\n').toStdString();
        EXPECT_EQ(Errors(*adapter),
                  c.message ? QStringList{u"W pat_Kreski nrKoloru spoza zakresu tablicy kolorów."_qs} : QStringList());
    }
}

TEST_F(PageConversion, TextsTakeTheirOwnDefaultColour)
{
    // No rObject line sets a colour here. Lines fall back to 255 in the same situation, so texts
    // must not take their default from them.
    auto adapter = Load(QStringLiteral("@1/0 RysujTeksty0 wys=30 | 1 1 9 0 0 0 \"a\" 0\n"));
    EXPECT_TRUE(Convert(*adapter, 1).filter(u"<FONT>"_qs).first().contains(u"<COLOR>65280</COLOR>"_qs));
}

// --- Lines, areas, rectangles ---------------------------------------------------------------

TEST_F(PageConversion, EqualLinesBecomeRepeatsOfTheFirst)
{
    // Lines are gathered by pen, not by record order: the fifth record joins the first two, 300
    // below the first, and the thin line comes last although it is the fourth. 130 and 0x82 are
    // the same value, 128 + 2: a dotted line of width 2. Width 0 is written as 1. The single thin
    // line has no repeat and so no identifier.
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski | 10 10 110 10 2 | 10 20 110 20 2 | 10 30 110 30 130"
                                       " | 5 5 5 50 0 | 10 40 110 40 2 | 20 30 120 30 0x82\n"));
    ExpectLines(Convert(*adapter, 1),
                {
                    u"<LY><CP>\"Rysunek\"</CP><S>\"im\"</S></LY>"_qs,
                    u"<PEN><C>255</C><W>20</W><S>SOLID</S></PEN>"_qs,
                    u"<PL ID=\"1\"><XY>100,100,1100,100</XY></PL>"_qs,
                    u"<RT><E>1</E><XY>0,100,0,300</XY></RT>"_qs,
                    u"<PEN><C>255</C><W>20</W><S>DOT</S></PEN>"_qs,
                    u"<PL ID=\"2\"><XY>100,300,1100,300</XY></PL>"_qs,
                    u"<RT><E>2</E><XY>100,0</XY></RT>"_qs,
                    u"<PEN><C>255</C><W>1</W><S>SOLID</S></PEN>"_qs,
                    u"<PL><XY>50,50,50,500</XY></PL>"_qs,
                });
}

TEST_F(PageConversion, TenEqualLinesGiveOnePolylineAndNineOffsets)
{
    QString records;
    // Each line is 3 to the right of the one before and 1 above it, with equal extent (40 by 5).
    // Offsets count from the first line, not from the neighbour, so the last one is 9 * 30 = 270
    // and 9 * -10 = -90.
    for (int i = 0; i < 10; ++i)
        records += QStringLiteral(" | %1 %2 %3 %4 1").arg(i * 3).arg(100 - i).arg(i * 3 + 40).arg(100 - i + 5);
    auto adapter = Load(QStringLiteral("@1/0 RysujKreski") + records + u'\n');
    const QStringList lines = Convert(*adapter, 1);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3],
              u"<RT><E>1</E><XY>30,-10,60,-20,90,-30,120,-40,150,-50,180,-60,210,-70,240,-80,270,-90</XY></RT>"_qs);
}

TEST_F(PageConversion, AreasTakeTheirPatternColours)
{
    // Pattern 1 takes the colour that nrKoloru=2 gives, one number further. Pattern 3 would need a
    // fourth colour and turns black with a message. Pattern 0 uses the current nrKoloru instead.
    // Areas of equal size stay separate polygons, without the repeats that lines get, and the
    // clear pen leaves them without a border.
    auto adapter = Load(QStringLiteral("@1/0 RysujObszary wzor=1 | 0 0 10 10\n"
                                       "@1/0 RysujObszary wzor=3 | 20 20 30 30\n"
                                       "@1/0 rObject nrKoloru=3\n"
                                       "@1/0 RysujObszary0 wzor=0 | 40 40 50 50 | 60 60 70 70\n"));
    ExpectLines(Convert(*adapter, 1),
                {
                    u"<LY><CP>\"Tło\"</CP><S>\"bg\"</S></LY>"_qs,
                    u"<PEN><C>65280</C><W>0</W><S>CLEAR</S></PEN>"_qs,
                    u"<BRUSH><C>65280</C><S>SOLID</S></BRUSH>"_qs,
                    u"<PG><XY>0,0,100,0,100,100,0,100</XY></PG>"_qs,
                    u"<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>"_qs,
                    u"<BRUSH><C>0</C><S>SOLID</S></BRUSH>"_qs,
                    u"<PG><XY>200,200,300,200,300,300,200,300</XY></PG>"_qs,
                    u"<PEN><C>16711680</C><W>0</W><S>CLEAR</S></PEN>"_qs,
                    u"<BRUSH><C>16711680</C><S>SOLID</S></BRUSH>"_qs,
                    u"<PG><XY>400,400,500,400,500,500,400,500</XY></PG>"_qs,
                    u"<PG><XY>600,600,700,600,700,700,600,700</XY></PG>"_qs,
                });
    EXPECT_EQ(Errors(*adapter), QStringList{u"W pat_Obszary BrushColor 3 spoza zakresu."_qs});
}

TEST_F(PageConversion, APatternBeyondAShortColourTableIsBlack)
{
    // The settings give two colours, 255 and 65280. Pattern 1 takes the second one; pattern 2
    // would need a third, so it is already out of range here.
    auto adapter = Load(QStringLiteral("@1/0 RysujObszary wzor=1 | 0 0 10 10\n"
                                       "@1/0 RysujObszary wzor=2 | 0 0 10 10\n"),
                        "SCRIPTW.Q3M", "4 = 1\n51 = T:KONW\n88 = 3\n2/0 = 1\n42 = 1\n43/1 = 255\n43/2 = 65280\n");
    const QStringList brushes = Convert(*adapter, 1).filter(u"<BRUSH>"_qs);
    EXPECT_EQ(brushes,
              (QStringList{u"<BRUSH><C>65280</C><S>SOLID</S></BRUSH>"_qs, u"<BRUSH><C>0</C><S>SOLID</S></BRUSH>"_qs}));
    EXPECT_EQ(Errors(*adapter), QStringList{u"W pat_Obszary BrushColor 2 spoza zakresu."_qs});
}

TEST_F(PageConversion, RectanglesOfEqualSizeMergeIntoRunsThatEllipsesDoNotBreak)
{
    // The low part of the last number is the border width, the higher bits choose the shape:
    // 0x4001 is an ellipse of width 1, 0x1001 still a rectangle of width 1. The third record
    // therefore continues the run of the first across the ellipse, at offset 400. A new width
    // starts a new run, and rectangles without a border are written out one by one.
    auto adapter = Load(QStringLiteral("@1/0 RysujRectangle | 0 0 10 10 1 | 20 0 30 10 0x4001 | 40 0 50 10 0x1001"
                                       " | 60 0 70 10 2 | 80 0 90 10 2 | 0 20 10 30 0 | 20 20 30 30 0\n"));
    ExpectLines(Convert(*adapter, 1),
                {
                    u"<LY><CP>\"Rysunek\"</CP><S>\"im\"</S></LY>"_qs,
                    u"<PEN><C>255</C><W>10</W><S>SOLID</S></PEN>"_qs,
                    u"<BRUSH><C>255</C><S>SOLID</S></BRUSH>"_qs,
                    u"<PG ID=\"1\"><XY>0,0,100,0,100,100,0,100</XY></PG>"_qs,
                    u"<EL><XY>200,0,300,100</XY></EL>"_qs,
                    u"<RT><E>1</E><XY>400,0</XY></RT>"_qs,
                    u"<PEN><C>255</C><W>20</W><S>SOLID</S></PEN>"_qs,
                    u"<PG ID=\"2\"><XY>600,0,700,0,700,100,600,100</XY></PG>"_qs,
                    u"<RT><E>2</E><XY>200,0</XY></RT>"_qs,
                    u"<PEN><C>255</C><W>0</W><S>CLEAR</S></PEN>"_qs,
                    u"<PG><XY>0,200,100,200,100,300,0,300</XY></PG>"_qs,
                    u"<PG><XY>200,200,300,200,300,300,200,300</XY></PG>"_qs,
                });
    // The recorded table keeps the border widths only.
    const auto* hdr = static_cast<const TRInfoHdrKreski*>(adapter->GetProjectArrItems(0, 0).InfoHdr);
    // The table is read back after the conversion, which has stripped the shape bits from the
    // records: 0x4001 and 0x1001 both come back as 1.
    const auto* rects = static_cast<const tRekRectangle*>(hdr->tab);
    std::vector<int> gr;
    for (int i = 0; i < hdr->ile; ++i)
        gr.push_back(rects[i].gr);
    EXPECT_EQ(gr, (std::vector<int>{1, 1, 1, 2, 2, 0, 0}));
}

TEST_F(PageConversion, RectangleBrushStylesAndColours)
{
    // Style 1 gives a clear brush that still names its colour. In the second call style 7 falls
    // back to solid and colour 9 to black, each with its own message, the colour first.
    auto adapter = Load(QStringLiteral("@1/0 rObject nrKoloru=2 nrKoloruBrush=3 stylBrush=1\n"
                                       "@1/0 RysujRectangle | 0 0 10 10 1\n"
                                       "@1/0 rObject stylBrush=7 nrKoloruBrush=9\n"
                                       "@1/0 RysujRectangle | 0 0 10 10 1\n"));
    EXPECT_EQ(
        Convert(*adapter, 1).filter(u"<BRUSH>"_qs),
        (QStringList{u"<BRUSH><C>16711680</C><S>CLEAR</S></BRUSH>"_qs, u"<BRUSH><C>0</C><S>SOLID</S></BRUSH>"_qs}));
    EXPECT_EQ(Errors(*adapter),
              (QStringList{u"W pat_Rectangle nrKoloruBrush spoza zakresu tablicy kolorów."_qs,
                           u"W pat_Rectangle StylBrush spoza zakresu"_qs}));
}

// --- Texts ------------------------------------------------------------------------------

TEST_F(PageConversion, LabelsArePlacedPerDirection)
{
    // The third number of a record is the end of the text along its direction: an x for 0 and 180
    // degrees, a y for 90 and 270. At 90 degrees the text runs from y 200 to 50, so its length is
    // 150, written as a width of 1500. A length of zero, an angle of 45 and a height of 0 give no
    // label and no error. 0x8190 is 0x8000 for italics plus 400 for the weight.
    auto adapter = Load(QStringLiteral(
        "@1/0 rObject czcionka=\"Arial CE\"\n"
        "@1/0 RysujTeksty0 wys=30 gr=400 kat=0 | 10 100 60 0 0 0 \"Zero\" 0 | 10 5 10 0 0 0 \"pusty\" 0\n"
        "@1/0 RysujTeksty0 wys=30 gr=400 kat=90 | 10 200 50 0 0 0 \"Dziewięćdziesiąt\" 0\n"
        "@1/0 RysujTeksty0 wys=30 gr=400 kat=180 | 60 100 10 0 0 0 \"Sto <80>\" 0\n"
        "@1/0 RysujTeksty0 wys=30 gr=400 kat=270 | 10 50 200 0 0 0 \"Dwieście\" 0\n"
        "@1/0 RysujTeksty0 wys=30 gr=400 kat=45 | 10 50 200 0 0 0 \"Skos\" 0\n"
        "@1/0 RysujTeksty0 wys=0 | 10 50 200 0 0 0 \"Zero wys\" 0\n"
        "@1/0 RysujOpisyPol0 wys=20 gr=0x8190 | 10 10 20 0 0 0 \"Opis\" 0 | 10 40 20 0 0 0 nil 2"
        " | 10 70 20 0 0 0 nil 0\n"));
    const QString font =
        u"<FONT><NAME>\"Arial CE\"</NAME><COLOR>65280</COLOR><WEIGHT>400</WEIGHT><CS>238</CS></FONT>"_qs;
    ExpectLines(
        Convert(*adapter, 1),
        {
            u"<LY><CP>\"Rysunek\"</CP><S>\"im\"</S></LY>"_qs,
            font,
            u"<LL><R>100,1021,600,1328</R><TX>\"Zero\"</TX><AE>0</AE></LL>"_qs,
            u"<LL><R>120,2000,1620,2279</R><TX>\"Dziewięćdziesiąt\"</TX><AE>900</AE></LL>"_qs,
            u"<LL><R>600,1021,1100,1328</R><TX>\"Sto &#60;80&#62;\"</TX><AE>1800</AE></LL>"_qs,
            u"<LL><R>121,500,1621,807</R><TX>\"Dwieście\"</TX><AE>2700</AE></LL>"_qs,
            u"<LY><CP>\"Opisy pól\"</CP><S>\"cf\"</S></LY>"_qs,
            u"<FONT><NAME>\"Arial CE\"</NAME><COLOR>65280</COLOR><WEIGHT>400</WEIGHT><S>\"I\"</S><CS>238</CS></FONT>"_qs,
            u"<LL><R>100,114,200,319</R><TX>\"Opis\"</TX><AE>0</AE></LL>"_qs,
            u"<LL><R>100,414,200,619</R><TX>\"Zażółć gęślą jaźń\"</TX><AE>0</AE></LL>"_qs,
            u"<LL><R>100,714,200,919</R><TX>\"\"</TX><AE>0</AE></LL>"_qs,
        });
    // The skipped records and the empty text from "nil 0" are normal input, so none of them may
    // leave a message.
    EXPECT_TRUE(Errors(*adapter).isEmpty()) << Errors(*adapter).join(u'\n').toStdString();
}

TEST_F(PageConversion, TextsThatGiveNoLabelWriteNoLayer)
{
    const char* const pages[] = {
        "@1/0 RysujTeksty0 wys=30 kat=45 | 10 50 200 0 0 0 \"Skos\" 0\n",
        "@1/0 RysujTeksty0 wys=30 | 10 50 10 0 0 0 \"pusty\" 0\n",
        "@1/0 RysujOpisyPol0 wys=20 kat=45 | 10 10 20 0 0 0 \"Opis\" 0\n",
        "@1/0 RysujOpisyPol0 wys=20 | 10 10 10 0 0 0 \"Opis\" 0\n",
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        // Each text is followed by an area, so the page is not empty and the one layer expected is
        // that of the area. Layer and font may be written once a label is certain, not when the
        // text call begins.
        auto adapter = Load(QString::fromUtf8(page) + u"@1/0 RysujObszary wzor=1 | 0 0 1 1\n"_qs);
        const QStringList lines = Convert(*adapter, 1);
        EXPECT_EQ(lines.filter(u"<LY>"_qs), QStringList{u"<LY><CP>\"Tło\"</CP><S>\"bg\"</S></LY>"_qs})
            << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.filter(u"<FONT>"_qs).isEmpty()) << lines.join(u'\n').toStdString();
    }
}

TEST_F(PageConversion, TextsWithAnEmptyFontNameTakeTheModulesDefault)
{
    // The empty name counts as missing, and entry 11 of the settings supplies the default. The
    // joined byte array is a temporary: the pointer from constData() is valid until the end of
    // this statement, which covers the call of Load.
    auto adapter = Load(QStringLiteral("@1/0 rObject czcionka=\"\"\n"
                                       "@1/0 RysujTeksty0 wys=30 | 1 1 9 0 0 0 \"a\" 0\n"),
                        "SCRIPTW.Q3M", (QByteArray(kColours) + "11 = T:Times CE\n").constData());
    EXPECT_TRUE(Convert(*adapter, 1).filter(u"<FONT>"_qs).first().contains(u"<NAME>\"Times CE\"</NAME>"_qs));
    EXPECT_TRUE(Errors(*adapter).isEmpty());
}

TEST_F(PageConversion, RecordsWithoutAFontNameTakeArial)
{
    // Recorded text entries always carry a name; an entry without one is reported.
    auto adapter = NewAdapter(QString());
    // With no module behind the adapter nothing fills the colour table, so the test sets one
    // colour and makes number 1 the text default.
    adapter->ColorArr = {255};
    adapter->Color_TekstyDef = 1;
    TProjectArr page;
    TRProjectArr* entry = page.Add(pat_Teksty);
    // An adapter without a module reads texts in ANSI mode.
    ASSERT_FALSE(adapter->ModeW());
    // The record type must match the adapter's mode. The assertion above guards this, since a
    // converter in wide mode would read these bytes with another layout.
    tRekTekstowA text{};
    text.x1 = 1;
    text.x2 = 9;
    text.tx = page.CopyText("a");
    auto* hdr = static_cast<TRInfoHdrTeksty*>(entry->InfoHdr);
    hdr->tab = page.CopyRecords(&text, 1, sizeof text);
    // The count must equal the number of records handed over in tab, as the converter has nothing
    // else to tell it where the table ends.
    hdr->ile = 1;
    hdr->wys = 30;
    const QString lines = ConvertPageRecords(*adapter, page, false, canvas.Canvas());
    EXPECT_TRUE(lines.contains(u"<NAME>\"Arial\"</NAME>"_qs)) << lines.toStdString();
    EXPECT_EQ(Errors(*adapter), QStringList{u"W pat_Teksty lub pat_OpisyPol brak FontName"_qs});
}

TEST_F(PageConversion, AnsiTextsAreDecodedByTheirCharset)
{
    // Greek "Σuμα" in Windows-1253 and a Windows-1250 text.
    auto adapter = Load(QStringLiteral("@1/0 rObject strKodowa=161\n"
                                       "@1/0 RysujTeksty0 wys=30 | 1 1 9 0 0 0 b:d375ece1 0\n"
                                       "@1/0 rObject strKodowa=0\n"
                                       "@1/0 RysujTeksty0 wys=30 | 1 1 9 0 0 0 b:b3f3bf6b6f 0 | 1 1 9 0 0 0 nil 2\n"),
                        "SCRIPTA.Q3M");
    ASSERT_FALSE(adapter->ModeW());
    // Charset 0 decodes as Windows-1250 here: b3 f3 bf becomes "łóż". It also has to undo the
    // Greek charset of the first call, or the second text would come out in Greek letters.
    const QStringList lines = Convert(*adapter, 1);
    EXPECT_EQ(lines.filter(u"<TX>"_qs).size(), 3);
    EXPECT_TRUE(lines.contains(u"<LL><R>10,31,90,338</R><TX>\"Σuμα\"</TX><AE>0</AE></LL>"_qs))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"<LL><R>10,31,90,338</R><TX>\"łóżko\"</TX><AE>0</AE></LL>"_qs));
    EXPECT_TRUE(lines.contains(u"<LL><R>10,31,90,338</R><TX>\"Zażółć gęślą jaźń\"</TX><AE>0</AE></LL>"_qs));
    EXPECT_TRUE(lines.filter(u"<FONT>"_qs).first().contains(u"<CS>161</CS>"_qs));
}

TEST_F(PageConversion, AnAnsiResourceTextNamesTheCharsetOfTheTextsAfterIt)
{
    // String 30 is "Suma", a zero and 161 (Greek); the next text is Greek too.
    auto adapter =
        Load(QStringLiteral("@1/0 RysujTeksty0 wys=30 | 1 1 9 0 0 0 nil 30 | 1 1 9 0 0 0 b:d3 0\n"), "SCRIPTA.Q3M");
    // The zero and the charset number after it must not reach the label, which reads just "Suma".
    // The next record names no charset: its byte d3 is a sigma in Windows-1253 but "Ó" in
    // Windows-1250, so it shows that the Greek setting carries on.
    const QStringList lines = Convert(*adapter, 1);
    EXPECT_EQ(lines.filter(u"<TX>"_qs),
              (QStringList{u"<LL><R>10,31,90,338</R><TX>\"Suma\"</TX><AE>0</AE></LL>"_qs,
                           u"<LL><R>10,31,90,338</R><TX>\"Σ\"</TX><AE>0</AE></LL>"_qs}))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(u"<FONT>"_qs).first().contains(u"<CS>161</CS>"_qs));
}

// --- Data fields ------------------------------------------------------------------------------

const char* const kFields = R"(
@1/3 PrzegladajTypyPol | 51 1 0.01 2 0 0 | 52 2 0.1 1 1 0 | 54 4 0 0 0 18 | 55 4 0 0 0 1 | 57 5 0.5 3 1 0
@1/4 PrzegladajNumeryPol | 51 0 "51" | 52 0 "-52" | 53 0 "53" | 54 0 "54" | 55 0 "55" | 56 0 "56" | 57 0 "57"
@1/2 PrzegladajSymbolePol | 51 0 "K_51" "Część A" 0 0 | 53 0 "K_53" "Część B" 0 0
@1/0 rObject czcionka="Arial CE" wersjaDIG=1
@1/0 RysujTekstyWPolachEx wys=40 wyr=1 rowno=0 grKratki=-1 | 51 100 300 290 500 1 0 0 0 | 53 100 300 105 700 3 0 0 0 | 54 100 200 100 900 1 0 0 0 | 55 100 200 100 900 1 0 0 0 | 56 100 100 100 900 1 0 0 0 | 57 100 200 100 900 1 0 4 0
@1/0 RysujTekstyWPolachEx wys=40 wyr=0 rowno=1 grKratki=2 | 52 100 320 110 600 1 11 0 0
)";

TEST_F(PageConversion, DataFieldsGetDefinitionsAndLabels)
{
    // Of the seven fields, 53 and 56 have no type entry and become SF. Field 52 is the comb: 2200
    // wide with 11 cells gives cells of 200, and 10 dividers between them, one line and nine
    // repeats. The margin of field 51 is 10 * (300 - 290) = 100 plus 75 for ",00". Field 53 has no
    // decimals, so its margin is just 10 * (300 - 105) = 1950.
    auto adapter = Load(QString::fromUtf8(kFields));
    adapter->SetMode(f3m_VKD5);
    const QString font =
        u"<FONT><NAME>\"Arial CE\"</NAME><COLOR>16711680</COLOR><WEIGHT>200</WEIGHT><CS>238</CS></FONT>"_qs;
    const QString hide = u"<HF>\"!!X,!!x,!!-,!!\\,!!/\"</HF>"_qs;
    // The labels, without the fields' cross-out marks (their figures and Draws).
    ExpectLines(
        WithoutMarks(Convert(*adapter, 1)),
        {
            u"<LY><CP>\"Rysunek\"</CP><S>\"im\"</S></LY>"_qs,
            u"<PEN><C>255</C><W>20</W><S>SOLID</S></PEN>"_qs,
            u"<PL ID=\"10\"><XY>1200,6000,1200,6400</XY></PL>"_qs,
            u"<RT><E>10</E><XY>200,0,400,0,600,0,800,0,1000,0,1200,0,1400,0,1600,0,1800,0</XY></RT>"_qs,
            u"<LY><CP>\"Dane\"</CP><S>\"dt\"</S></LY>"_qs,
            font,
            u"<CL ID=\"9\"><XY>200,400,1000,6000,1200,6000,1400,6000,1600,6000,1800,6000,2000,6000,2200,6000,"
            u"2400,6000,2600,6000,2800,6000,3000,6000</XY><AL>left</AL>"_qs
                + hide + u"</CL>"_qs,
            u"<ML ID=\"16\"><R>1000,4996,2999,5395</R><MXL>1</MXL><AL>decimal</AL><MGR>175</MGR>"_qs + hide
                + u"</ML>"_qs,
            u"<ML ID=\"23\"><R>1000,6996,2999,8195</R><LC>3</LC><AL>right</AL><MGR>1950</MGR>"_qs + hide + u"</ML>"_qs,
            u"<ML ID=\"32\"><R>1000,8996,1999,9395</R><LC>1</LC><AL>right</AL><MGR>1000</MGR>"_qs + hide + u"</ML>"_qs,
            u"<ML ID=\"37\"><R>1000,8996,1999,9395</R><LC>1</LC><AL>right</AL><MGR>1000</MGR>"_qs + hide + u"</ML>"_qs,
        });
    // One measurement is expected for the whole page, for the decimals of field 51. The comb has a
    // decimal too, but its digits stand in cells and need no comma width.
    EXPECT_EQ(canvas.measured, QStringList{u"Arial CE/400/,00"_qs});

    // Pass 2 converts the field printed with "-" first.
    ASSERT_EQ(adapter->DataFieldCount(), 7);
    EXPECT_EQ(static_cast<TTecla3DataField*>(adapter->GetDataFieldItems(0))->Symbol, u"52"_qs);
    // The last identifier in each GID is the label's, as in the ML and CL lines above. Field 52
    // was converted first and therefore holds the lowest numbers. Field 56 has no width and so no
    // GID, and the switch 57 writes an empty line.
    const std::map<int, QString> expected = {
        {51, u"<CF><S>51</S><GID>11,12,13,15,16</GID><D>2</D><R>0.01</R><LS>K_51</LS><DS>S1</DS></CF>"_qs},
        {52, u"<FF><S>52</S><GID>2,4,6,8,9</GID><D>1</D><R>0.1</R><NE>1</NE></FF>"_qs},
        {53, u"<SF><S>53</S><GID>18,20,22,23</GID><LS>K_53</LS><DS>S2</DS></SF>"_qs},
        {54, u"<DF><S>54</S><GID>25,27,29,31,32</GID><F>\"-mm-yy\"</F></DF>"_qs},
        {55, u"<DF><S>55</S><GID>33,34,35,36,37</GID><F>\"yyyy\"</F></DF>"_qs},
        {56, u"<SF><S>56</S></SF>"_qs},
        {57, QString()},
    };
    for (const auto& [nr, line] : expected) {
        SCOPED_TRACE(nr);
        TTecla3DataField* field = Field(*adapter, nr);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(Line(*field), line);
    }
    // Points, alignment and the font of the definitions.
    const TTecla3DataField* amount = Field(*adapter, 51);
    // The points are the corners of the field plus an offset of the text. For field 51 the 100
    // equals 10 * (300 - 290), counted from the right edge; for the comb it equals 10 * (110 -
    // 100), counted from the left.
    EXPECT_EQ(amount->PointsLog(), (core::TPoints{{1000, 5000}, {3000, 5400}, {0, 100}}));
    EXPECT_EQ(amount->Align, taRightJustify);
    // The fifth number of the type entry decides the rounding: 0 for field 51 rounds up, 1 for
    // field 52 cuts off.
    EXPECT_EQ(amount->RoundStyle, core::rs_RoundUp);
    EXPECT_EQ(amount->FontHeight, 400);
    ASSERT_EQ(amount->Attributes().size(), 1u);
    EXPECT_EQ(Line(*amount->Attributes()[0]), font) << "the field's font outlives the conversion";
    const TTecla3DataField* comb = Field(*adapter, 52);
    EXPECT_EQ(comb->PointsLog(), (core::TPoints{{1000, 6000}, {3200, 6400}, {100, 0}}));
    EXPECT_EQ(comb->RoundStyle, core::rs_Trunc);
    // The record asks for three lines of 400, so the lower edge is 7000 + 1200 = 8200.
    EXPECT_EQ(Field(*adapter, 53)->PointsLog()[1], (core::TPoint{3000, 8200}));
    const TTecla3DataField* empty = Field(*adapter, 56);
    // Left and right edge are both 100. The field is still defined, with corners one above the
    // other, but it has no place for a label and takes no font.
    EXPECT_EQ(empty->PointsLog(), (core::TPoints{{1000, 9000}, {1000, 9400}, {0, 0}}));
    EXPECT_TRUE(empty->Attributes().empty()) << "no font without a label";
    const TTecla3DataField* noLabel = Field(*adapter, 57);
    EXPECT_EQ(noLabel->FieldType, ft_none) << "a switch keeps no type of its own";
    EXPECT_EQ(noLabel->Decimal, 3);
    EXPECT_TRUE(noLabel->IDElements.empty());
    EXPECT_TRUE(Errors(*adapter).isEmpty()) << Errors(*adapter).join(u'\n').toStdString();
}

TEST_F(PageConversion, CombFieldsWithoutDividerWidthHaveNoDividers)
{
    // The two calls differ in grKratki alone. Both negative values suppress the dividers, but -1
    // keeps the 11 cells of 200 by 400, while -2 gives up the cells as well.
    auto adapter =
        Load(QStringLiteral("@1/0 rObject wersjaDIG=1\n"
                            "@1/0 RysujTekstyWPolachEx wys=40 rowno=1 grKratki=-1 | 1 100 320 100 600 1 11 0 0\n"
                            "@1/0 RysujTekstyWPolachEx wys=40 rowno=1 grKratki=-2 | 2 100 320 100 600 1 11 0 0\n"));
    const QStringList lines = WithoutMarks(Convert(*adapter, 1));
    EXPECT_TRUE(lines.filter(u"<PL"_qs).isEmpty());
    const QStringList combs = lines.filter(u"<CL"_qs);
    ASSERT_EQ(combs.size(), 2);
    // The first pair is the size of a cell and the pairs after it are the cell origins. The comb
    // of field 2 has a single pair of zeros in their place.
    EXPECT_TRUE(combs[0].startsWith(u"<CL ID=\"9\"><XY>200,400,1000,6000,1200,6000,"_qs));
    EXPECT_TRUE(combs[1].startsWith(u"<CL ID=\"14\"><XY>0,0</XY>"_qs)) << "no cells";
}

TEST_F(PageConversion, AnsiModulesKeepTheCommaWidthWithinTwoThirdsOfTheField)
{
    // The width is the field's own: 10 * (xp - xl), wherever the field stands on the page.
    auto adapter =
        Load(QStringLiteral("@1/3 PrzegladajTypyPol | 1 1 0.01 2 0 0 | 2 1 0.01 4 0 0 | 3 1 0.01 2 0 0\n"
                            "@1/0 rObject wersjaDIG=1\n"
                            "@1/0 RysujTekstyWPolachEx wys=40 wyr=1 | 1 10 40 40 100 1 0 0 0 | 2 10 20 20 100 1 0 0 0"
                            " | 3 1500 1520 1520 100 1 0 0 0\n"),
             "SCRIPTA.Q3M");
    // In each record the third number equals the right edge, so the text offset adds nothing and
    // MGR shows the comma width alone.
    const QStringList labels = Convert(*adapter, 1).filter(u"<ML"_qs);
    ASSERT_EQ(labels.size(), 3);
    // Field 1: 300, limit 200: ",00" (75) is added. Field 2: 100, limit 67: ",0000" is not.
    EXPECT_TRUE(labels[0].contains(u"<AL>decimal</AL><MGR>75</MGR>"_qs)) << labels[0].toStdString();
    EXPECT_TRUE(labels[1].contains(u"<AL>decimal</AL><MGR>0</MGR>"_qs)) << labels[1].toStdString();
    // Field 3 in the right half of the page: 200, limit 134: ",00" is added there too.
    EXPECT_TRUE(labels[2].contains(u"<AL>decimal</AL><MGR>75</MGR>"_qs)) << labels[2].toStdString();
}

TEST_F(PageConversion, FieldColourMessage)
{
    // The field needs dividers for this test, because their pen is where its colour shows among
    // the expected lines.
    auto adapter =
        Load(QStringLiteral("@1/0 rObject nrKoloru=9 wersjaDIG=1\n"
                            "@1/0 RysujTekstyWPolachEx wys=40 rowno=1 grKratki=1 | 1 100 200 100 600 1 5 0 0\n"));
    EXPECT_TRUE(Convert(*adapter, 1).contains(u"<PEN><C>0</C><W>10</W><S>SOLID</S></PEN>"_qs));
    // The check asks whether the message is among the errors and leaves room for others, unlike
    // the exact lists in the colour tests above.
    EXPECT_TRUE(Errors(*adapter).contains(u"W pat_Pola nrKoloru spoza zakresu tablicy kolorów."_qs));
}

} // namespace

namespace {

TEST_F(PageConversion, MeasuresOnTheModuleLayersScreenCanvas)
{
    auto adapter = Load(QStringLiteral("@1/3 PrzegladajTypyPol | 1 1 0.01 2 0 0\n"
                                       "@1/0 RysujTekstyWPolach wys=40 wyr=1 | 1 10 40 40 100 1 0 0 0\n"));
    // This has to come before PageToXML, which is called below without a canvas and then gets one
    // from the installed maker. The fixed canvas makes the result independent of the fonts on the
    // machine.
    platform::InstallService<render::ScreenCanvasMakerService>(
        [] { return std::unique_ptr<IFontMeasureCanvas>(std::make_unique<TFixedCanvas>()); });
    const QString text = PageToXML(*adapter, 1, false);
    EXPECT_TRUE(text.contains(u"<AL>decimal</AL><MGR>75</MGR>"_qs)) << text.toStdString();
    // The box is 100 to 400 wide and its right edge is written one less, as 399. The top moves up
    // from 1000 to 996, and 996 + 399 gives the bottom, 1395.
    EXPECT_TRUE(text.contains(u"<R>100,996,399,1395</R>"_qs)) << "the ascent ratio of the canvas's fonts";
}

} // namespace
