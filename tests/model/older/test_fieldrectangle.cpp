/*
 * Checks the rectangle that marks a field on a form, and the exact text in which sets of field
 * corrections are stored. The rectangle tests read an element from XML, give it its text through
 * UpdateTextAndParam and then paint it into a recording graphic, whose records are turned into
 * names and compared in order. The text tests write a set to lines, compare these with a golden
 * copy, and read them back through the parser into a second set.
 */
#include "fielddesign.h"

#include "model/older/attributes.h"
#include "model/older/fieldrectangle.h"
#include "model/older/paramtext.h"
#include "model/older/xmlparser.h"
#include "render/display/metagraphic.h"

#include "platform/runtime/stringlist.h"

#include <gtest/gtest.h>

using namespace model;
using testsupport::FieldDesign;

namespace {

// The element knows the design but is put on no page, so the caller has to delete it.
TVKD2FieldRectangle* ReadRectangle(FieldDesign& design, const QString& text)
{
    TVKD2XMLParser parser;
    parser.SetXML(text);
    auto* e = new TVKD2FieldRectangle(&design);
    e->LoadFromNode(parser, parser.DocumentElement());
    return e;
}

TVKD2FieldCorrect* NewRectCorrect(const QString& symbol, TRect rect)
{
    auto* correct = new TVKD2FieldCorrect(nullptr);
    correct->SetFieldSymbol(symbol);
    correct->SetRectNew(rect);
    return correct;
}

// Keeps the lines separate, so a golden test also pins where the writer breaks them.
QStringList Lines(TVKD2Basic& object)
{
    platform::TStringList lines;
    object.SaveToStrings(lines, false, false);
    QStringList result;
    for (int i = 0; i < lines.Count(); ++i)
        result << lines.Strings(i);
    return result;
}

// The kinds of the records, in order.
QStringList RecordKinds(TVKD2MetaGraphic& g)
{
    QStringList kinds;
    // A record of a kind not listed becomes "other" and is not skipped, so an unexpected record
    // makes the comparison of the whole list fail. Mix modes carry their number, because their
    // order is what matters.
    for (int i = 0; i < g.Count(); ++i) {
        TMetaRecord* r = g.Records(i);
        if (auto* rop = dynamic_cast<TMetaUseROP*>(r))
            kinds << QStringLiteral("rop %1").arg(rop->RROP);
        else if (dynamic_cast<TMetaPolygon*>(r))
            kinds << QStringLiteral("polygon");
        else if (dynamic_cast<TMetaUsePen*>(r) || dynamic_cast<TMetaUseExtPen*>(r))
            kinds << QStringLiteral("pen");
        else if (dynamic_cast<TMetaUseBrush*>(r))
            kinds << QStringLiteral("brush");
        else
            kinds << QStringLiteral("other");
    }
    return kinds;
}

} // namespace

TEST(FieldRectangle, RectOfTwoPointsBecomesFourCorners)
{
    FieldDesign design;
    TVKD2FieldRectangle* fromRect =
        ReadRectangle(design, QStringLiteral("<FRC ID=\"4\"><R>10,20,110,70</R><FS>K_1</FS></FRC>"));
    // The two corners given by R are spread out clockwise from the top left. XY is taken as it
    // stands, so the same four numbers leave just two points there.
    EXPECT_EQ(fromRect->XY(), (TPoints{{10, 20}, {110, 20}, {110, 70}, {10, 70}}));
    EXPECT_EQ(fromRect->FieldSymbol(), QStringLiteral("K_1"));
    TVKD2FieldRectangle* fromXY = ReadRectangle(design, QStringLiteral("<FRC><XY>10,20,110,70</XY></FRC>"));
    EXPECT_EQ(fromXY->XY(), (TPoints{{10, 20}, {110, 70}}));
    // Written as its outline and symbol; read back the same.
    TVKD2XMLParser parser;
    // The writer needs an element to put its result under, and this empty document supplies one.
    parser.SetXML(QStringLiteral("<root/>"));
    const TXMLNode element = WriteObjectElement(parser.DocumentElement(), *fromRect, design.graphRegister);
    // The corners are written as XY and not as R, so reading them back needs no expansion and
    // gives the same four points.
    EXPECT_EQ(element.XML(), QStringLiteral("<FRC ID=\"4\"><XY>10,20,110,20,110,70,10,70</XY><FS>K_1</FS></FRC>"));
    TVKD2FieldRectangle* again = ReadRectangle(design, element.XML());
    EXPECT_EQ(again->XY(), fromRect->XY());
    delete fromRect;
    delete fromXY;
    delete again;
}

TEST(FieldRectangle, TakesLayersOnly)
{
    TVKD2FieldRectangle e(nullptr);
    auto* pen = new TVKD2Pen(nullptr);
    // A refused attribute stays with the caller, while the accepted layer below is left to the
    // element.
    EXPECT_FALSE(e.AddAttribute(pen));
    delete pen;
    auto* layer = new TVKD2Layer(nullptr);
    EXPECT_TRUE(e.AddAttribute(layer));
}

// The mouse frame tints the field yellow with a black outline of 2 pixels and leaves
// the ordinary mix mode for the records after it.
TEST(FieldRectangle, MouseFrameIsDrawnAndRestoresTheMixMode)
{
    FieldDesign design;
    TVKD2FieldRectangle* e = ReadRectangle(design, QStringLiteral("<FRC ID=\"4\"><R>10,20,110,70</R></FRC>"));
    // The key joins the document, the panel and the element ID: D1, 2 and 4. Together with the
    // text "mf" it switches the frame on.
    design.tempTexts.insert(QStringLiteral("D1_2_4"), QStringLiteral("mf"));
    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    params.FormulDataID = QStringLiteral("D1");
    params.PanelID = 2;
    // This call has to come before Paint, since it is where the element picks up the text for this
    // document and panel.
    e->UpdateTextAndParam(&params);
    EXPECT_TRUE(e->VisibleMouseFrame());
    e->Paint(&params);
    // The list must end with mode 13, the one that later records rely on. Both polygons have to
    // lie between the modes set for the frame.
    EXPECT_EQ(
        RecordKinds(g),
        (QStringList{QStringLiteral("pen"), QStringLiteral("brush"), QStringLiteral("rop 5"), QStringLiteral("polygon"),
                     QStringLiteral("polygon"), QStringLiteral("rop 6"), QStringLiteral("rop 13")}));
    // The element refuses pens through AddAttribute, yet it hands out the pen and brush of its
    // frame here.
    auto* brush = dynamic_cast<TVKD2Brush*>(e->AttributeByClass(TVKD2Brush::StaticClass()));
    auto* pen = dynamic_cast<TVKD2Pen*>(e->AttributeByClass(TVKD2Pen::StaticClass()));
    ASSERT_TRUE(brush && pen);
    // Red is in the lowest byte, so 0x00FFFF is full red and full green, which makes yellow.
    EXPECT_EQ(brush->Color(), 0x00FFFF);
    EXPECT_EQ(pen->Color(), 0);
    EXPECT_EQ(pen->Width(), 2);
    EXPECT_EQ(pen->Style(), 130);
    // The outline covers the frame's pen.
    EXPECT_EQ(e->GetPoints(&params, false, true), (TPoints{{8, 18}, {112, 18}, {112, 72}, {8, 72}}));

    // A second frame records its mode again.
    e->Paint(&params);
    // Painting adds to the same graphic, so the records of the first pass are still there and the
    // count reaches 2.
    EXPECT_EQ(RecordKinds(g).count(QStringLiteral("rop 5")), 2);
    delete e;
}

TEST(FieldRectangle, WithoutTheMouseTextNothingIsRecorded)
{
    FieldDesign design;
    TVKD2FieldRectangle* e = ReadRectangle(design, QStringLiteral("<FRC ID=\"4\"><R>10,20,110,70</R></FRC>"));
    // The stored text is "MF" in capitals, and D2 has no text at all. In neither case may painting
    // leave a record.
    design.tempTexts.insert(QStringLiteral("D1_0_4"), QStringLiteral("MF"));
    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    params.FormulDataID = QStringLiteral("D1");
    for (const char* doc : {"D1", "D2"}) {
        params.FormulDataID = QString::fromLatin1(doc);
        e->UpdateTextAndParam(&params);
        e->Paint(&params);
    }
    EXPECT_EQ(e->GetText(), QString());
    EXPECT_EQ(g.Count(), 0);
    delete e;
}

// The stored FIELDSCORRECT text: entities for the five special characters, a
// correction per line, negative numbers with their sign.
TEST(FieldsCorrectText, GoldenText)
{
    TVKD2FieldsCorrect set(nullptr);
    set.SetTitle(QStringLiteral("Druk \"A4\" & <kopia> 'B'"));
    set.Add(NewRectCorrect(QStringLiteral("K_1"), {100, -200, 3000, 4000}));
    set.Add(NewRectCorrect(QStringLiteral("P&2"), {5, 6, 0, 0}));
    // The ID is made from the title by turning spaces into underscores and is escaped afterwards,
    // so the special characters stay in it as entities. Right and bottom are written even when
    // they are 0.
    const QStringList expected = {
        QStringLiteral("<FSC ID=\"Druk_&quot;A4&quot;_&amp;_&lt;kopia&gt;_&apos;B&apos;\" "
                       "T=\"Druk &quot;A4&quot; &amp; &lt;kopia&gt; &apos;B&apos;\">"),
        QStringLiteral("<FC S=\"K_1\"><XY>100,-200,3000,4000</XY></FC>"),
        QStringLiteral("<FC S=\"P&amp;2\"><XY>5,6,0,0</XY></FC>"),
        QStringLiteral("</FSC>"),
    };
    EXPECT_EQ(Lines(set), expected);

    TVKD2FieldsCorrect empty(nullptr);
    empty.SetID(QStringLiteral("E"));
    // An empty set still gets an opening and a closing line, and its empty title is written as
    // T="".
    EXPECT_EQ(Lines(empty), (QStringList{QStringLiteral("<FSC ID=\"E\" T=\"\">"), QStringLiteral("</FSC>")}));
}

TEST(FieldsCorrectText, ReadsBackWhatItWrote)
{
    FieldDesign design;
    TVKD2FieldsCorrect set(&design);
    set.SetTitle(QStringLiteral("Tytuł \"x\" & y"));
    set.Add(NewRectCorrect(QStringLiteral("K_1"), {100, -200, 3000, 4000}));
    TVKD2XMLParser parser;
    parser.SetXML(Lines(set).join(QStringLiteral("\r\n")));
    TVKD2FieldsCorrect again(&design);
    again.LoadFromNode(parser, parser.DocumentElement());
    EXPECT_EQ(again.Title(), set.Title());
    // The first set takes its ID from the title, while the second reads it as a stored value. Both
    // must come out the same.
    EXPECT_EQ(again.ID(), set.ID());
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.FieldCorrect(0)->FieldSymbol(), QStringLiteral("K_1"));
    EXPECT_EQ(again.FieldCorrect(0)->RectNew(), (TRect{100, -200, 3000, 4000}));
    EXPECT_TRUE(design.errors.isEmpty()) << qPrintable(design.errors.join(u'\n'));
}
