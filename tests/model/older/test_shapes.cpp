/*
 * Checks the basic shapes from XML to pixels: each is read inside a figure, recorded into a
 * display list and replayed onto an image. Other tests cover the written form of parameters, which
 * attributes a shape accepts, and what turning does to it. Attributes are shared by reference
 * count between shapes, so several tests check that one shape's change or destruction leaves the
 * others intact. The helper loads and paints in its constructor, which means its display list
 * shows the figure as it was first read.
 */
#include "fakedesign.h"

#include "model/older/attributes.h"
#include "model/older/shapes.h"
#include "model/older/xmlparser.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace model;
using testsupport::FakeDesign;
using testsupport::Replay;

namespace {

using platform::Variant;

// A 2x2 bitmap file: red, green on top; blue, black below.
QByteArray TwoByTwoBmp()
{
    // Four different colours, so that a bitmap drawn upside down or mirrored would show the wrong
    // one at the points tested.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(1, 0, Qt::green);
    image.setPixelColor(0, 1, Qt::blue);
    image.setPixelColor(1, 1, Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before the image is saved to it; the bytes end up in the
    // array it wraps.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Reads a figure text and records it into a display list.
struct Drawn
{
    // Declared before the figure, so it is still there when the figure is destroyed.
    FakeDesign design;
    std::unique_ptr<TVKD2FigureDefinition> figure;
    TVKD2MetaGraphic g;

    explicit Drawn(const QString& content)
    {
        TVKD2XMLParser parser;
        parser.SetXML(QStringLiteral("<FIGUREDEF>") + content + QStringLiteral("</FIGUREDEF>"));
        figure = std::make_unique<TVKD2FigureDefinition>(&design);
        figure->LoadFromNode(parser, parser.DocumentElement());
        TPaintParams params;
        params.MetaGraphic = &g;
        figure->Paint(&params);
    }
    TVKD2BasicGraph* Element(int i) const { return figure->GetElements(i); }
};

// Lines come out red and fillings green. The attributes stand before the shape in the text so that
// they apply to it, and they are not counted among the figure's elements.
const QString kAttributes = QStringLiteral("<PEN><C>255</C><W>3</W></PEN><BRUSH><C>65280</C></BRUSH>");

// Every kind of shape draws on the canvas: a point inside it takes its colour, a
// point outside stays white.
TEST(Shapes, EachKindDrawsOnTheCanvas)
{
    const QString bmpHex = QString::fromLatin1(TwoByTwoBmp().toHex().toUpper());
    // The hexadecimal text is cut after ten digits, which is five whole bytes, to show that
    // several B elements join into one bitmap.
    const QString bmpSplit = bmpHex.left(10) + QStringLiteral("</B><B>") + bmpHex.mid(10);
    struct Case
    {
        const char* name;
        QString element;
        QPoint inside;
        QColor colour;
        QPoint outside;
    };
    // The two Bézier cases share one curve, whose middle lies at 50,30, since (90 + 3*10 + 3*10 +
    // 90) / 8 is 30. Open, it is a red line there and white at 50,60; filled, 50,60 is green. The
    // counts 4,4 split eight points into two squares with white between them. For the ellipse and
    // the round rectangle, the outside point lies within the bounding box but beyond the curved
    // corner.
    const Case cases[] = {
        {"line", QStringLiteral("<PL><XY>10,50,90,50</XY></PL>"), {50, 50}, Qt::red, {50, 10}},
        {"polygon", QStringLiteral("<PG><XY>10,10,90,10,10,90</XY></PG>"), {20, 20}, Qt::green, {80, 80}},
        {"poly-polygon",
         QStringLiteral("<PPG><XY>10,10,30,10,30,30,10,30,70,70,90,70,90,90,70,90</XY><PC>4,4</PC></PPG>"),
         {80, 80},
         Qt::green,
         {50, 50}},
        {"filled Bezier",
         QStringLiteral("<PB><XY>10,90,10,10,90,10,90,90</XY><S>FILL</S></PB>"),
         {50, 60},
         Qt::green,
         {50, 20}},
        {"open Bezier", QStringLiteral("<PB><XY>10,90,10,10,90,10,90,90</XY></PB>"), {50, 30}, Qt::red, {50, 60}},
        {"rectangle", QStringLiteral("<RC><R>20,20,80,80</R></RC>"), {50, 50}, Qt::green, {10, 10}},
        {"ellipse", QStringLiteral("<EL><XY>10,10,90,90</XY></EL>"), {50, 50}, Qt::green, {13, 13}},
        {"round rectangle", QStringLiteral("<RR><R>10,10,90,90</R><RA>40,40</RA></RR>"), {50, 50}, Qt::green, {12, 12}},
        {"bitmap top left",
         QStringLiteral("<BM><XY>10,10,90,90</XY><B>%1</B></BM>").arg(bmpSplit),
         {20, 20},
         Qt::red,
         {5, 5}},
        {"bitmap bottom right",
         QStringLiteral("<BM><XY>10,10,90,90</XY><B>%1</B></BM>").arg(bmpSplit),
         {80, 80},
         Qt::black,
         {95, 95}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn drawn(kAttributes + c.element);
        // A shape that could not be read leaves no element, so the design's errors are printed to
        // explain the failure.
        ASSERT_EQ(drawn.figure->ElementCount(), 1) << drawn.design.errors.join(u'|').toStdString();
        const QImage image = Replay(drawn.g);
        EXPECT_EQ(image.pixelColor(c.inside), c.colour) << image.pixelColor(c.inside).name().toStdString();
        EXPECT_EQ(image.pixelColor(c.outside), QColor(Qt::white));
    }
}

TEST(Shapes, ParametersReadAndWriteBack)
{
    struct Case
    {
        const char* name;
        QString element;
        int index;
        QString written;
    };
    // The index is the parameter number asked for. A fifth coordinate without a partner is
    // dropped. Style numbers are bit positions: 0,3 gives 1 + 8 = 9, the word FILL is the bit with
    // value 1, and 12 adds nothing. Bitmap bytes are written in capitals, without the blank and
    // joined over both B elements.
    const Case cases[] = {
        {"polygon points", QStringLiteral("<PG><XY>1,2,3,4,5</XY></PG>"), 1, QStringLiteral("1,2,3,4")},
        {"Bezier style", QStringLiteral("<PB><XY>0,0</XY><S>0,3</S></PB>"), 2, QStringLiteral("9")},
        {"Bezier fill word", QStringLiteral("<PB><XY>0,0</XY><S>FILL,12</S></PB>"), 2, QStringLiteral("1")},
        {"poly-polygon counts", QStringLiteral("<PPG><XY>0,0</XY><PC>3,4</PC></PPG>"), 2, QStringLiteral("3,4")},
        {"round radius", QStringLiteral("<RR><R>0,0,9,9</R><RA>5,6</RA></RR>"), 2, QStringLiteral("5,6")},
        {"bitmap bytes", QStringLiteral("<BM><XY>0,0,1,1</XY><B>0A 0b</B><B>0C</B></BM>"), 2, QStringLiteral("0A0B0C")},
        {"bitmap id", QStringLiteral("<BM><XY>0,0,1,1</XY><IB>17</IB></BM>"), 3, QStringLiteral("17")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn drawn(c.element);
        ASSERT_EQ(drawn.figure->ElementCount(), 1);
        QString key;
        TVariants values;
        bool isNull = true;
        ASSERT_TRUE(drawn.Element(0)->GetParamValues(c.index, key, values, isNull));
        QStringList texts;
        for (const Variant& v : values)
            texts << v.AsString();
        EXPECT_EQ(texts.join(u','), c.written);
        EXPECT_FALSE(isNull);
    }
    // An empty Bézier style is left out; an unknown word is refused after the rest.
    FakeDesign d;
    TVKD2PolyBezier bezier(&d);
    QString key;
    TVariants values;
    bool isNull = false;
    bezier.GetParamValues(2, key, values, isNull);
    EXPECT_TRUE(isNull);
    // The answer is false because of the word, but the 2 after it is still applied: bit 2 has the
    // value 4, as the next line checks.
    EXPECT_FALSE(bezier.AddParamValues(QStringLiteral("S"), {Variant(QStringLiteral("Dotted")), Variant(int32_t(2))}));
    EXPECT_EQ(bezier.Style(), 4);
}

TEST(Shapes, MalformedBitmapTextIsRefusedForItsElement)
{
    // An odd number of digits, digits that are not hexadecimal, and a comma with an odd rest
    // behind it.
    const char* bad[] = {"0A0", "0AZZ", "0A,0B0"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Drawn drawn(QStringLiteral("<BM ID=\"4\"><XY>10,10,90,90</XY><B>0A0B</B><B>%1</B><B>0C</B></BM>")
                        .arg(QLatin1String(text)));
        auto* bitmap = static_cast<TVKD2Bitmap*>(drawn.Element(0));
        EXPECT_TRUE(bitmap->BMPRefused());
        // Refusal covers the whole bitmap: the good piece before the bad one is dropped, and the
        // good piece after it does not start a new one. One message is reported, not one for each
        // piece.
        EXPECT_TRUE(bitmap->BMP().isEmpty());
        ASSERT_EQ(drawn.design.errors.size(), 1);
        EXPECT_TRUE(drawn.design.errors[0].contains(QStringLiteral("4")));
        EXPECT_EQ(drawn.g.Count(), 0); // nothing is drawn
    }
}

TEST(Shapes, AttributeAcceptance)
{
    FakeDesign d;
    auto* pen = new TVKD2Pen(&d);
    auto* brush = new TVKD2Brush(&d);
    auto* layer = new TVKD2Layer(&d);
    auto* font = new TVKD2Font(&d);
    // The test takes its own reference to each attribute, so that an element's destruction does
    // not free an attribute the next case still needs.
    for (TVKD2BasicGraph* a : std::initializer_list<TVKD2BasicGraph*>{pen, brush, layer, font})
        BasicAddRef(a);
    struct Case
    {
        const char* name;
        TVKD2GraphicElement* element;
        bool pen, brush;
    };
    const Case cases[] = {
        {"line", new TVKD2PolyLine(&d), true, false},           {"polygon", new TVKD2Polygon(&d), true, true},
        {"poly-polygon", new TVKD2PolyPolygon(&d), true, true}, {"Bezier", new TVKD2PolyBezier(&d), true, true},
        {"rectangle", new TVKD2Rectangle(&d), true, true},      {"round rectangle", new TVKD2RoundRect(&d), true, true},
        {"ellipse", new TVKD2Ellipse(&d), true, true},          {"bitmap", new TVKD2Bitmap(&d), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes over the element created in the table, so it is destroyed at the end of this pass
        // and gives up its attributes there.
        std::unique_ptr<TVKD2GraphicElement> e(c.element);
        EXPECT_EQ(e->AddAttribute(pen), c.pen);
        EXPECT_EQ(e->AddAttribute(brush), c.brush);
        EXPECT_TRUE(e->AddAttribute(layer));
        EXPECT_FALSE(e->AddAttribute(font));
        // The layer is accepted by each kind and makes the 1; the pen and brush add to it where
        // the table allows them.
        EXPECT_EQ(e->AttributeCount(), 1 + int(c.pen) + int(c.brush));
    }
    for (TVKD2BasicGraph* a : std::initializer_list<TVKD2BasicGraph*>{pen, brush, layer, font}) {
        // Back at the test's own reference: the elements released what they had accepted and kept
        // no count on what they refused.
        EXPECT_EQ(a->RefCount(), 1);
        BasicRelease(a, true);
    }
}

TEST(Shapes, RotatedRectangleBecomesAPolygon)
{
    Drawn drawn(QStringLiteral("<RC><R>0,0,20,10</R></RC><EL><XY>0,0,20,10</XY></EL>"));
    // The rectangle and the ellipse have the same bounds and go through the same steps, as both
    // derive from TVKD2RectCustom.
    for (int i = 0; i < 2; ++i) {
        auto* shape = static_cast<TVKD2RectCustom*>(drawn.Element(i));
        EXPECT_EQ(shape->GetPoints(nullptr, true, false), (TPoints{{0, 0}, {20, 0}, {20, 10}, {0, 10}}));
        shape->Rotate({0, 0}, 900);
        // Two corners cannot describe a turned shape, so the turn replaces them with an outline of
        // five points.
        EXPECT_EQ(shape->XY().size(), 5u);
    }
    // A new display list is needed, since the one in the helper already holds the shapes as
    // painted before the turn.
    TVKD2MetaGraphic g;
    TPaintParams params;
    params.MetaGraphic = &g;
    drawn.figure->Paint(&params);
    int polygons = 0;
    for (int i = 0; i < g.Count(); ++i)
        if (auto* p = dynamic_cast<TMetaPolygon*>(g.Records(i))) {
            ++polygons;
            EXPECT_EQ(p->FPoints.size(), 5u);
        }
    EXPECT_EQ(polygons, 2);
}

TEST(Shapes, ColourSettersGiveTheElementItsOwnAttribute)
{
    Drawn drawn(kAttributes + QStringLiteral("<PG><XY>0,0,10,0,10,10</XY></PG><PG><XY>0,0,5,5,0,5</XY></PG>"));
    auto* first = static_cast<TVKD2Polygon*>(drawn.Element(0));
    auto* second = static_cast<TVKD2Polygon*>(drawn.Element(1));
    auto* shared = first->AttributeByClass(TVKD2Pen::StaticClass());
    // Both polygons start with the very same pen object, so colouring it in place would change the
    // second one too.
    EXPECT_EQ(shared, second->AttributeByClass(TVKD2Pen::StaticClass()));
    first->SetPenColor(0x123456);
    EXPECT_EQ(first->PenColor(), 0x123456);
    EXPECT_EQ(second->PenColor(), 255);
    EXPECT_NE(first->AttributeByClass(TVKD2Pen::StaticClass()), shared);
    // The first polygon's new pen is a copy of the shared one: the width of 3 is carried over and
    // just the colour differs.
    EXPECT_EQ(static_cast<TVKD2Pen*>(first->AttributeByClass(TVKD2Pen::StaticClass()))->Width(), 3);
    // A line has no brush to colour: the new brush is refused and freed.
    TVKD2PolyLine line(&drawn.design);
    line.SetBrushColor(0x00FF00);
    EXPECT_EQ(line.AttributeCount(), 0);
    // The line had no pen, so the setter has to create and attach one.
    line.SetPenColor(0x00FF00);
    EXPECT_EQ(line.PenColor(), 0x00FF00);
}

TEST(Shapes, DuplicatesAndTheirPoints)
{
    FakeDesign d;
    TVKD2PolyPolygon shape(&d);
    shape.SetXY({{1, 2}, {3, 4}});
    shape.AddParamValues(QStringLiteral("PC"), {Variant(int32_t(2))});
    // With false the shape itself is returned and no new object is made, so this result must not
    // be deleted, while the copy made with true belongs to the caller.
    EXPECT_EQ(shape.GetDuplicate(false), &shape);
    std::unique_ptr<TVKD2BasicGraph> copy(shape.GetDuplicate(true));
    auto* pp = static_cast<TVKD2PolyPolygon*>(copy.get());
    EXPECT_EQ(pp->XY(), shape.XY());
    EXPECT_EQ(pp->PolygonsPointCount(), std::vector<int32_t>{2});
    // With the last argument true, the answer is the four corners of the bounding rectangle, here
    // from 1,2 to 3,4, and not the shape's own two points.
    EXPECT_EQ(shape.GetPoints(nullptr, true, true), (TPoints{{1, 2}, {3, 2}, {3, 4}, {1, 4}}));
}

} // namespace
