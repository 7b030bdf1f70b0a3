/*
 * Turns short snippets of definition text into one-page drawings and compares the resulting paint
 * lists, dumped as text, with expected lines. FactoryBuild wraps the snippet into a page, gives a
 * drawer its margins and the page, lets it build, and returns the dump without the background. The
 * golden test runs a table of snippets through it, so a change in batching, placing or scaling
 * shows up as a changed line. A second test checks how missing pen style bits are filled in.
 */
#include "editor/classes/elementfactory.h"
#include "editor/classes/rysownik.h"
#include "tests/editor/classes/pagedefinitions.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using namespace editor;
using namespace pagetest;
using platform::IntfPtr;

namespace {

// A small SVG picture as the definition's hex text.
QString FactorySvgHex()
{
    // The markup travels inside an SH element, so it is written as upper-case hex digits, which
    // need no XML escaping.
    return QString::fromLatin1(
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" "
                   "height=\"10\" fill=\"red\"/></svg>")
            .toHex()
            .toUpper());
}

// The paint list of a one-page definition, built completely, background left out.
QStringList FactoryBuild(const QString& Elements, TFMRysownik* Keep = nullptr)
{
    const auto def = DefinitionFromText(OnePage(Elements));
    EXPECT_TRUE(def);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // above and the empty list is returned here, before def is dereferenced.
    if (!def)
        return {};
    const auto pages = Pages(def.Get());
    EXPECT_EQ(pages.size(), 1u);
    TFMRysownik local;
    // A caller that passes Keep still has the built drawer after the return; otherwise the local
    // one dies with this call.
    TFMRysownik& drawer = Keep ? *Keep : local;
    // Margins and page definition go in before TworzRysunek builds the shapes, and the dump comes
    // last because it reads what was built.
    drawer.SetMargins({10, 10, 10, 10});
    drawer.SetDefinicjaRysunku(pages.front());
    drawer.TworzRysunek();
    QStringList lines = DumpPaintList(drawer);
    // One leading line at most is dropped, and just when it is a rectangle batch at 0,0, so a
    // rectangle batch placed elsewhere stays in the list.
    if (!lines.isEmpty() && lines.front().startsWith(QStringLiteral("Rectangles @0,0")))
        lines.removeFirst();
    return lines;
}

// Widths are in the same tenths as the coordinates: W 10 is dumped as t=1 and W 20 as t=2.
const QString kFactoryPen1 = QStringLiteral("<PEN><C>0</C><W>10</W><S>SOLID</S></PEN>");
const QString kFactoryPen2 = QStringLiteral("<PEN><C>0</C><W>20</W><S>SOLID</S></PEN>");
const QString kFactoryBrush = QStringLiteral("<BRUSH><C>255</C><S>SOLID</S></BRUSH>");

} // namespace

TEST(ElementFactory, GoldenShapeListsOfTinyPages)
{
    // Not named again, but it lives until the test ends and so spans each build in the loop.
    FixedShapeMetrics metrics;
    struct Row
    {
        const char* name;
        QString elements;
        QStringList expected;
    };
    const Row rows[] = {
        {"two like lines batch, another pen width starts a shape, a poly-line stands alone",
         kFactoryPen1 + QStringLiteral("<PL ID=\"5\"><XY>0,0,100,0</XY></PL><PL ID=\"5\"><XY>0,100,100,100</XY></PL>")
             + kFactoryPen2
             + QStringLiteral(
                 "<PL ID=\"5\"><XY>0,200,100,200</XY></PL><PL ID=\"6\"><XY>0,300,50,350,100,300</XY></PL>"),
         {QStringLiteral("Lines @0,0 11x11 id=5 t=1 0,0 10,0 0,10 10,10"),
          QStringLiteral("Lines @0,20 12x2 id=5 t=2 0,0 10,0"),
          QStringLiteral("Lines @0,30 12x7 id=6 t=2 poly 0,0 5,5 5,5 10,0")}},
        {"a 4-point rectangle joins the rectangle batch, a rotated square does not",
         kFactoryPen1 + kFactoryBrush
             + QStringLiteral("<RC ID=\"7\"><R>0,0,100,50</R></RC>"
                              "<PG ID=\"7\"><XY>200,0,300,0,300,50,200,50</XY></PG>"
                              "<PG ID=\"7\"><XY>450,0,500,50,450,100,400,50</XY></PG>"),
         // The batch's stroke reaches half a unit above and left of 0: the page moves so
         // that it starts at the margin.
         {QStringLiteral("Rectangles @10,10 31x6 id=7 [0.5,0.5 10x5] [20.5,0.5 10x5]"),
          QStringLiteral("Polygons @50.5,10.5 10x10 id=7 5,0 10,5 5,10 0,5")}},
        {"a label at Angle 900 turns about its top-left corner and leaves the extent alone",
         QStringLiteral("<FN><N>Arial</N><C>0</C><W>700</W></FN>"
                        "<LL ID=\"8\"><R>0,0,200,100</R><TX>\"Obok\"</TX></LL>"
                        "<LL ID=\"9\"><R>300,400,700,500</R><TX>\"Pionowo\"</TX><AE>900</AE></LL>"),
         // A label's cell reaches a twentieth of its height above its points (-0.5).
         {QStringLiteral("Text @10,10 20x10 id=8 \"Obok\" font=8.4"),
          QStringLiteral("Text @40,50 40x10 id=9 \"Pionowo\" font=8.4 angle=-90")}},
        {"a repeated cell label draws each copy's cells at the copy's place; FontHeight 0 and "
         "cells 50 high make the font 4.5",
         QStringLiteral("<CL ID=\"30\"><XY>50,50,0,0,50,0,100,0</XY><TX>\"ab\"</TX></CL>"
                        "<RT><E>30</E><XY>0,100,0,200</XY></RT>"),
         {QStringLiteral("CellLabel @0,0 15x5 id=30 font=4.5 cell=5,5 0,0 5,0 10,0"),
          QStringLiteral("CellLabel @0,10 15x5 id=30 font=4.5 cell=5,5 0,0 5,0 10,0"),
          QStringLiteral("CellLabel @0,20 15x5 id=30 font=4.5 cell=5,5 0,0 5,0 10,0")}},
        {"a DRAW of a one-rectangle figure puts the rectangle into the page, scaled",
         kFactoryPen1 + kFactoryBrush
             + QStringLiteral("<FD ID=\"40\"><RC ID=\"41\"><R>0,0,100,100</R></RC></FD>"
                              "<DW ID=\"42\"><E>40</E><RC>200,0,400,50</RC></DW>"),
         // The figure (11 x 11 with its stroke) scaled to the DRAW's 20 x 5.
         {QStringLiteral("Rectangles @10,10 20x5 id=42 [0.909091,0.227273 18.1818x4.54545]")}},
        {"a DRAW of a one-SVG figure puts the picture first",
         kFactoryPen1
             + QStringLiteral("<PL ID=\"50\"><XY>0,0,100,0</XY></PL>"
                              "<FD ID=\"51\"><SVG ID=\"52\"><XY>0,0,100,100</XY><SH>%1</SH></SVG></FD>"
                              "<DW ID=\"53\"><E>51</E><RC>200,0,300,100</RC></DW>")
                   .arg(FactorySvgHex()),
         {QStringLiteral("SVG @20,0 10x10 id=53"), QStringLiteral("Lines @0,0 11x1 id=50 t=1 0,0 10,0")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A mismatch does not stop the loop, so one run reports each differing row under its name.
        EXPECT_EQ(FactoryBuild(row.elements), row.expected);
    }
}

TEST(ElementFactory, PenStylesAreNormalisedBeforeTheyAreCompared)
{
    using namespace model;
    const auto bit = [](int ordinal) { return uint16_t(1u << ordinal); };
    // A style without cap and join bits gets the round ones, so a pen that leaves them out
    // compares equal to one that spells them out.
    EXPECT_EQ(NormalisedPenStyle(bit(psSolid)), bit(psSolid) | bit(psENDCAP_ROUND) | bit(psJOIN_ROUND));
    // Cap and join given explicitly must come through unchanged, not be replaced by round.
    EXPECT_EQ(NormalisedPenStyle(bit(psDash) | bit(psENDCAP_FLAT) | bit(psJOIN_MITER)),
              bit(psDash) | bit(psENDCAP_FLAT) | bit(psJOIN_MITER));
}
