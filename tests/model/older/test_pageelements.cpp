/*
 * Checks how a page definition is read from XML, written out parameter by parameter, duplicated
 * and painted. The pages come from one helper that parses a text and loads its document element,
 * with a fake design standing behind the page. That design collects nested figures, so a page's
 * own element count leaves them out. Painting also sets a global record of the current page, and
 * the last test ties that record to the page's lifetime.
 */
#include "fakedesign.h"

#include "model/older/pageelements.h"
#include "model/older/shapes.h"
#include "model/older/xmlparser.h"

#include <gtest/gtest.h>

using namespace model;
using testsupport::FakeDesign;

namespace {

// The parser lives only for this call, while the page goes on using the design it was built with,
// so the caller's design must outlive the returned page.
std::unique_ptr<TVKD2PageDef> ReadPage(FakeDesign& d, const QString& xml)
{
    TVKD2XMLParser parser;
    parser.SetXML(xml);
    auto page = std::make_unique<TVKD2PageDef>(&d);
    page->LoadFromNode(parser, parser.DocumentElement());
    return page;
}

TEST(PageDef, ParametersWriteAndReadBackApart)
{
    FakeDesign d;
    auto page = ReadPage(d,
                         QStringLiteral("<PAGEDEF ID=\"2\"><M>10,20,30,40</M><MDM>1,2</MDM><CLX>-1</CLX>"
                                        "<R>0,0,21000,29700,5</R><RA>900</RA><RADM>2700</RADM>"
                                        "<RC><R>100,100,200,200</R></RC></PAGEDEF>"));
    EXPECT_EQ(page->DefaultPrintMargins(), (TRect{10, 20, 30, 40}));
    // The MDM text gives only two numbers, 1 and 2; the right and bottom values it leaves out read
    // as 0.
    EXPECT_EQ(page->DefaultPrintMarginsForDualMode(), (TRect{1, 2, 0, 0}));
    EXPECT_EQ(page->CloneMax(), -1);
    EXPECT_EQ(page->DefaultPrintRotateAngle(), 900);
    EXPECT_EQ(page->DefaultPrintRotateAngleForDualMode(), 2700);
    // The page's own rectangle answers, not its elements' bounds.
    EXPECT_EQ(page->GetRect(nullptr, true), (TRect{0, 0, 21000, 29700}));
    EXPECT_EQ(page->ElementCount(), 1);

    TVKD2PageDef again(&d);
    // Parameter numbers start at 1. Each pass hands the key and values straight from one page to
    // an empty one, so a key written in a form the reader does not know would fail here.
    for (int i = 1; i <= 6; ++i) {
        QString key;
        TVariants values;
        bool isNull = true;
        ASSERT_TRUE(page->GetParamValues(i, key, values, isNull));
        EXPECT_FALSE(isNull);
        EXPECT_TRUE(again.AddParamValues(key, values)) << key.toStdString();
    }
    EXPECT_EQ(again.DefaultPrintMargins(), page->DefaultPrintMargins());
    EXPECT_EQ(again.DefaultPrintMarginsForDualMode(), page->DefaultPrintMarginsForDualMode());
    EXPECT_EQ(again.CloneMax(), -1);
    EXPECT_EQ(again.DefaultPrintRotateAngle(), 900);
    EXPECT_EQ(again.DefaultPrintRotateAngleForDualMode(), 2700);
    EXPECT_EQ(again.PageRect(), page->PageRect());

    // GetDuplicate(true) makes a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TVKD2BasicGraph> copy(page->GetDuplicate(true));
    auto* p2 = dynamic_cast<TVKD2PageDef*>(copy.get());
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->DefaultPrintMargins(), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(p2->DefaultPrintRotateAngleForDualMode(), 2700);
    EXPECT_EQ(p2->ElementCount(), 1);
}

TEST(PageDef, PageBeingPaintedIsForgottenWhenThePageGoes)
{
    FakeDesign d;
    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    {
        auto page = ReadPage(d,
                             QStringLiteral("<PAGEDEF><PG><XY>0,0,10,0,10,10</XY></PG>"
                                            "<FIGUREDEF ID=\"8\"><PL><XY>0,0,5,5</XY></PL></FIGUREDEF></PAGEDEF>"));
        // A nested figure is kept by the design, not by the page.
        EXPECT_EQ(page->ElementCount(), 1);
        ASSERT_EQ(d.figures.Count(), 1);
        EXPECT_NE(dynamic_cast<TVKD2FigureDef*>(d.figures.Items(0)), nullptr);
        page->Paint(&params);
        EXPECT_EQ(PageBeingPainted(), page.get());
        // One record, for the polygon: the nested figure's line is not drawn just because the
        // figure stood inside the page's text.
        EXPECT_EQ(g.Count(), 1);
    }
    // The block above has destroyed the page. Without the reset the global would still point at
    // freed memory.
    EXPECT_EQ(PageBeingPainted(), nullptr);
}

} // namespace
