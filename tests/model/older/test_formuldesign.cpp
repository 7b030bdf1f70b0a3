/*
 * Reads form designs from XML, checks what the design then holds, writes it back, and draws its
 * pages into images. Attributes such as pens and brushes apply to the elements that follow them,
 * and one with an ID can be referred to again later, so much of the checking is about who shares
 * what and how often it is written. A page painter works in two steps: CreateMetaFile records the
 * page under the current settings, and Paint replays the recording. Settings therefore have to be
 * in place before recording, since a changed scale, angle or offset drops it.
 */
#include "model/older/attributes.h"
#include "model/older/formuldesign.h"
#include "model/older/pageelements.h"
#include "model/older/pagepainter.h"
#include "model/older/repeatelements.h"
#include "model/older/xmlparser.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/canvas.h"
#include "render/display/metagraphic.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

using namespace model;

namespace {

// Two pages; the first has three rectangles, the first two sharing a pen, the
// third with a pen of its own; the second page refers to the first pen again.
const char* const kGraphics = R"(<GRAPH>
<PD ID="1"><R>0,0,21000,29700</R><CLX>1</CLX><M>10,20,30,40</M><RA>900</RA>
  <PN ID="5"><C>255</C><W>100</W></PN>
  <BR ID="6"><C>65280</C></BR>
  <RC ID="10"><R>1000,1000,5000,3000</R></RC>
  <RC ID="11"><R>6000,1000,9000,3000</R></RC>
  <PN ID="7"><C>16711680</C></PN>
  <RC ID="12"><R>1000,4000,5000,6000</R></RC>
</PD>
<PD ID="2"><CLX>-1</CLX><PN ID="5"/><RC ID="20"><R>0,0,100,100</R></RC></PD>
<PD ID="3"><RC ID="30"><R>0,0,100,100</R></RC></PD>
</GRAPH>)";

// Unknown or misplaced elements do not make loading fail; they end up in ErrorsList, which the
// tests look at where it matters. The failure check is an EXPECT because ASSERT needs a function
// returning void. The parser ends with this function, so the design has to stand without it.
std::unique_ptr<TVKD2FormulDesign> ReadDesign(const QString& xml)
{
    auto design = std::make_unique<TVKD2FormulDesign>();
    TVKD2XMLParser parser;
    parser.SetXML(xml);
    EXPECT_TRUE(design->LoadFromNode(parser, parser.DocumentElement()));
    return design;
}

// Whether the colour is within two pixels of the point (edges fall on either side).
bool ColorNear(const QImage& image, int x, int y, const QColor& color)
{
    // A 5 by 5 square; valid() comes first because pixelColor must not be asked for a point
    // outside the image.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixelColor(x + dx, y + dy) == color)
                return true;
    return false;
}

QString Written(TVKD2FormulDesign& design)
{
    platform::TStringList lines;
    design.SaveToStrings(lines, true, true);
    return lines.Text();
}

// Takes a null element too, since dynamic_cast of null is null, and answers -1 for anything
// without a pen; no pen in these designs has that colour, so -1 cannot pass for a match.
int PenColor(TVKD2BasicGraph* element)
{
    auto* graphic = dynamic_cast<TVKD2GraphicElement*>(element);
    auto* pen = graphic ? dynamic_cast<TVKD2Pen*>(graphic->AttributeByClass(TVKD2Pen::StaticClass())) : nullptr;
    return pen ? int(pen->Color()) : -1;
}

} // namespace

TEST(FormulDesign, ReadsPagesAttributesAndElements)
{
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    EXPECT_EQ(design->ErrorsList().Count(), 0) << design->ErrorsList().Text().toStdString();
    ASSERT_EQ(design->PageDefCount(), 3);
    EXPECT_EQ(design->PageDefinition(0)->ID(), 1);
    EXPECT_EQ(design->PageDefIndex(design->PageDefByID(2)), 1);
    EXPECT_EQ(design->PageDefByID(9), nullptr);
    // Pens 5 and 7 and brush 6; the empty PN 5 on the second page is a reference and adds nothing.
    EXPECT_EQ(design->AttributesList().Count(), 3);
    EXPECT_EQ(design->GetElementByID(11)->ID(), 11);
    // The last pen read before an element is the one it gets: 5 for elements 10 and 11, 7 for
    // element 12.
    EXPECT_EQ(PenColor(design->GetElementByID(11)), 255);
    EXPECT_EQ(PenColor(design->GetElementByID(12)), 16711680);
    // A reference takes the pen the design holds.
    EXPECT_EQ(PenColor(design->GetElementByID(20)), 255);
    // Elements report into the design, and new IDs stay above those read.
    EXPECT_GT(design->NewID(), 30);
}

// A definition full of unknown elements gives one message for each name, in the order
// first met, not one for each element.
TEST(FormulDesign, ManyUnknownElementsAreReportedOncePerNameWithTheirCount)
{
    QString text = QStringLiteral("<GRAPH><OTHER/>");
    // i % 50000 == 7 holds for 7 and 50007, so OTHER appears three times with the one in front,
    // and NOSUCH once in each of the 100000 rounds.
    for (int i = 0; i < 100000; ++i)
        text += i % 50000 == 7 ? QStringLiteral("<NOSUCH/><OTHER/>") : QStringLiteral("<NOSUCH/>");
    text += QStringLiteral("<LONE/><FD ID=\"4\"><RC><R>0,0,1,1</R></RC></FD></GRAPH>");
    auto design = ReadDesign(text);
    QStringList errors;
    for (int i = 0; i < design->ErrorsList().Count(); ++i)
        errors << design->ErrorsList().Strings(i);
    EXPECT_EQ(errors,
              (QStringList{QStringLiteral("Nieznany element OTHER. (razy: 3)"),
                           QStringLiteral("Nieznany element NOSUCH. (razy: 100000)"),
                           QStringLiteral("Nieznany element LONE.")}));
    EXPECT_EQ(design->FigureDefCount(), 1);
}

TEST(FormulDesign, ReportsUnknownAndMisplacedChildren)
{
    auto design = ReadDesign(QStringLiteral("<GRAPH><NOSUCH/><PN ID=\"3\"><C>1</C></PN>"
                                            "<FD ID=\"4\"><RC><R>0,0,1,1</R></RC></FD></GRAPH>"));
    ASSERT_EQ(design->ErrorsList().Count(), 2);
    // The misplaced PN is reported first although NOSUCH stands before it in the text: messages
    // for unknown names follow the others. A name met once carries no count.
    EXPECT_EQ(design->ErrorsList().Strings(0), QStringLiteral("Niewłaściwe miejsce elementu PN."));
    EXPECT_EQ(design->ErrorsList().Strings(1), QStringLiteral("Nieznany element NOSUCH."));
    EXPECT_EQ(design->FigureDefCount(), 1);
    EXPECT_EQ(design->GetFigureDefinitionByID(4), design->FigureDefinition(0));
    EXPECT_EQ(design->PageDefCount(), 0);
}

TEST(FormulDesign, WrittenAndReadBackKeepsPagesElementsAttributesAndPageParameters)
{
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    const QString text = Written(*design);
    // The shared pen once, the second pen before its element, the reference on page 2.
    EXPECT_EQ(text.count(QStringLiteral("<PN ID=\"5\">")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<PN ID=\"5\"/>")), 1) << text.toStdString();
    // An attribute is written where it first takes effect, so pen 7 stands between rectangles 11
    // and 12.
    EXPECT_LT(text.indexOf(QStringLiteral("<RC ID=\"11\"")), text.indexOf(QStringLiteral("<PN ID=\"7\"")));
    EXPECT_LT(text.indexOf(QStringLiteral("<PN ID=\"7\"")), text.indexOf(QStringLiteral("<RC ID=\"12\"")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<GRAPH>")));

    auto again = ReadDesign(text);
    EXPECT_EQ(again->ErrorsList().Count(), 0) << again->ErrorsList().Text().toStdString();
    ASSERT_EQ(again->PageDefCount(), 3);
    EXPECT_EQ(again->PageDefinition(0)->ElementCount(), 3);
    EXPECT_EQ(PenColor(again->GetElementByID(10)), 255);
    EXPECT_EQ(PenColor(again->GetElementByID(12)), 16711680);
    EXPECT_EQ(PenColor(again->GetElementByID(20)), 255);
    EXPECT_EQ(again->AttributesList().Count(), 3);
    auto* page = dynamic_cast<TVKD2PageDef*>(again->PageDefinition(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CloneMax(), 1);
    // Four different numbers, so that sides swapped in reading or writing would show.
    EXPECT_EQ(page->DefaultPrintMargins(), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(page->DefaultPrintRotateAngle(), 900);
    EXPECT_EQ(page->GetRect(nullptr, false), (TRect{0, 0, 21000, 29700}));
    // Written again, the text is the same.
    EXPECT_EQ(Written(*again), text);
}

TEST(FormulDesign, AttributeWithoutIDChangedBetweenElementsIsWrittenEachTime)
{
    auto design = ReadDesign(QStringLiteral("<GRAPH><PD ID=\"1\"><PN><C>1</C></PN><RC ID=\"2\"><R>0,0,1,1</R></RC>"
                                            "<RC ID=\"3\"><R>0,0,1,1</R></RC><PN><C>2</C></PN>"
                                            "<RC ID=\"4\"><R>0,0,1,1</R></RC></PD></GRAPH>"));
    const QString text = Written(*design);
    // Without an ID nothing can refer back to a pen, so it is written in full at each change:
    // before element 2 and before element 4, not before 3.
    EXPECT_EQ(text.count(QStringLiteral("<PN>")), 2) << text.toStdString();
    auto again = ReadDesign(text);
    EXPECT_EQ(PenColor(again->GetElementByID(3)), 1);
    EXPECT_EQ(PenColor(again->GetElementByID(4)), 2);
}

TEST(FormulDesign, DesigningStateWritesNothing)
{
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    design->SetComponentState(csDesigning);
    EXPECT_TRUE(Written(*design).isEmpty());
}

TEST(FormulDesign, ClonesFollowTheLimitOfTheirPage)
{
    // ClonePageDefinition takes the source page's ID, the new ID (0 asks for a fresh one) and the
    // index to insert at (-1 puts it last). It answers the new ID, or 0 when no clone was made.
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    // CloneMax 1: once.
    const int clone = design->ClonePageDefinition(1, 0, 1);
    EXPECT_GT(clone, 30);
    EXPECT_EQ(design->PageDefinition(1)->ID(), clone);
    EXPECT_EQ(design->PageDefinition(1)->ElementCount(), 3);
    EXPECT_EQ(design->ClonePageDefinition(1, 0, -1), 0);
    EXPECT_EQ(design->ClonePageDefCount(1), 1);
    // CloneMax -1: always; 0: never; a missing page: never.
    EXPECT_EQ(design->ClonePageDefinition(2, 77, -1), 77);
    // Taking 77 by hand moves the counter on, so the next fresh ID is 78.
    EXPECT_EQ(design->ClonePageDefinition(2, 0, -1), 78);
    EXPECT_EQ(design->PageDefinition(design->PageDefCount() - 1)->ID(), 78);
    EXPECT_EQ(design->ClonePageDefinition(3, 0, -1), 0);
    EXPECT_EQ(design->ClonePageDefinition(99, 0, -1), 0);
    // Clones are not written: their source is.
    EXPECT_EQ(Written(*design).count(QStringLiteral("<PD ")), 3);
    // The second call finds no page 77 any more; of the two clones of page 2 only 78 is left.
    EXPECT_TRUE(design->DeletePageDefinition(77));
    EXPECT_FALSE(design->DeletePageDefinition(77));
    EXPECT_EQ(design->ClonePageDefCount(2), 1);
}

TEST(FormulDesign, RemovesElementsAndAnswersByID)
{
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    design->RemoveElementByID(11);
    EXPECT_EQ(design->GetElementByID(11), nullptr);
    EXPECT_EQ(design->PageDefinition(0)->ElementCount(), 2);
}

TEST(FormulDesign, TemporaryTextsLiveByDocumentPanelAndElement)
{
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    TVKD2BasicGraph* element = design->GetElementByID(10);
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(design->GetTempTextForElement(element, QStringLiteral("D1"), 3, text));
    EXPECT_EQ(text, QStringLiteral("untouched"));
    design->SetTempTextForElement(element, QStringLiteral("D1"), 3, QStringLiteral("mf"));
    EXPECT_TRUE(design->GetTempTextForElement(element, QStringLiteral("D1"), 3, text));
    EXPECT_EQ(text, QStringLiteral("mf"));
    // Panel 4 has no text of its own. Since a miss changes nothing, text still holds mf here, so
    // only the return value tells.
    EXPECT_FALSE(design->GetTempTextForElement(element, QStringLiteral("D1"), 4, text));
    EXPECT_FALSE(design->GetTempTextForElement(design->GetElementByID(11), QStringLiteral("D1"), 3, text));
}

TEST(FormulDesign, FieldTextNeedsHandlerAndFieldDefinitions)
{
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    int calls = 0;
    // The handler claims every field exists, so the false below can only come from the design not
    // asking it: kGraphics defines no fields.
    design->SetOnGetTextForField(
        [&](platform::TObject*, const QString&, int, const QString&, bool& exist, QString&, TRParamForFieldData&) {
            ++calls;
            exist = true;
        });
    QString text;
    TRParamForFieldData param;
    EXPECT_FALSE(design->GetVisibleTextAndParamForElement(design->GetElementByID(10), QString(), text, param));
    EXPECT_EQ(calls, 0);

    TRDefaultParams params;
    // The handler must receive a reset record, not this x; it then copies the id into DecimalChar,
    // which shows that the id was passed through.
    params.DecimalChar = QStringLiteral("x");
    TVKD2BasicGraph* asked = nullptr;
    design->SetOnGetDefaultParams(
        [&](platform::TObject*, TVKD2BasicGraph* element, const QString& id, TRDefaultParams& p) {
            asked = element;
            EXPECT_TRUE(p.DecimalChar.isEmpty());
            p.DecimalChar = id;
        });
    design->GetDefaultParams(design->GetElementByID(10), QStringLiteral(","), params);
    EXPECT_EQ(asked, design->GetElementByID(10));
    EXPECT_EQ(params.DecimalChar, QStringLiteral(","));
}

TEST(FormulDesign, PaintersComeAndGoWithTheirDesign)
{
    auto design = ReadDesign(QString::fromUtf8(kGraphics));
    EXPECT_EQ(design->NewPagePainter(99, QString()), nullptr);
    EXPECT_EQ(design->PagePainterCount(), 0);
    TVKD2PagePainter* first = design->NewPagePainter(1, QStringLiteral("1"));
    TVKD2PagePainter* second = design->NewPagePainter(2, QStringLiteral("2"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->ID(), second->ID());
    EXPECT_EQ(first->PageDefinition(), design->PageDefByID(1));
    EXPECT_EQ(design->PagePainterCount(), 2);
    // Painters may be deleted directly; the design then has to forget them, or Clear would meet a
    // dangling pointer.
    delete first;
    EXPECT_EQ(design->PagePainterCount(), 1);
    // The page stays alive while the painter holds it.
    TVKD2PageDefinition* page = second->PageDefinition();
    // Taken before the page is deleted: the design then gives back its one reference, and the
    // painter's keeps page valid for the next check.
    const int held = page->RefCount();
    EXPECT_TRUE(design->DeletePageDefinition(2));
    EXPECT_EQ(page->RefCount(), held - 1);
    // Takes the last painter along, so neither second nor page is used after this line.
    design->Clear();
    EXPECT_EQ(design->PagePainterCount(), 0);
}

namespace {

// A design's first page drawn at one logical unit per pixel-ish scale.
struct PaintedPage
{
    // Has to come before painter, because members are initialised in the order of declaration and
    // painter is made from the design.
    std::unique_ptr<TVKD2FormulDesign> design = ReadDesign(QString::fromUtf8(kGraphics));
    TVKD2PagePainter* painter = design->NewPagePainter(1, QString());

    // Settings first, then the recording, then the replay: a changed setting drops the recording,
    // and Paint without one draws nothing. The painter stays the same between calls, so a changed
    // scale also replaces the recording of the call before.
    QImage Draw(TScaleXY scale, int angle = 0, TPoint dxy = {})
    {
        QImage image(240, 300, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        // A new QImage of this format has undefined contents, and the white checks need a known
        // background.
        image.fill(Qt::white);
        QPainter qp(&image);
        TVKD2CustomCanvas canvas;
        canvas.SetPainter(&qp);
        painter->SetScale(scale);
        painter->SetRotateAngle(angle);
        painter->SetDXY(dxy);
        painter->CreateMetaFile(&canvas, QString(), QStringLiteral("D1"));
        painter->Paint(&canvas, QString(), nullptr);
        return image;
    }
};

} // namespace

TEST(PagePainter, RecordsOnceAndReplaysUnderScaleAndOffset)
{
    PaintedPage p;
    // 100 % at 96 dpi: 1000 units (10 mm) are 37.8 pixels.
    QImage image = p.Draw({100, 100});
    ASSERT_TRUE(p.painter->HasRecording());
    const int records = p.painter->MetaGraphic()->Count();
    EXPECT_GT(records, 0);
    // Inside the first rectangle: its green brush; outside: white.
    EXPECT_EQ(image.pixelColor(75, 75), QColor(0, 255, 0));
    // At 37.8 pixels per 1000 units, (75, 75) is about (1984, 1984), inside 1000 to 5000 by 1000
    // to 3000, and (200, 250) is about (5291, 6614), below every rectangle.
    EXPECT_EQ(image.pixelColor(200, 250), QColor(Qt::white));
    // The pen of the first rectangle is red, of the third blue.
    EXPECT_TRUE(ColorNear(image, 38, 75, QColor(255, 0, 0)));
    // y 190 is about 5026 units, level with the third rectangle, which spans 4000 to 6000; x 38 is
    // its left edge.
    EXPECT_TRUE(ColorNear(image, 38, 190, QColor(0, 0, 255)));
    EXPECT_FALSE(ColorNear(image, 38, 190, QColor(255, 0, 0)));

    // An offset moves the whole page, without a new recording of the page.
    image = p.Draw({100, 100}, 0, {20, 0});
    EXPECT_EQ(image.pixelColor(30, 75), QColor(Qt::white));
    EXPECT_TRUE(ColorNear(image, 58, 75, QColor(255, 0, 0)));
    // Twice the scale doubles the distances.
    image = p.Draw({200, 200});
    EXPECT_TRUE(ColorNear(image, 76, 150, QColor(255, 0, 0)));
    EXPECT_EQ(image.pixelColor(150, 150), QColor(0, 255, 0));
}

TEST(PagePainter, SettingsDropTheRecordingOnlyWhenTheyChange)
{
    PaintedPage p;
    TVKD2CustomCanvas canvas;
    const auto recordNow = [&] { p.painter->CreateMetaFile(&canvas, QString(), QString()); };
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool drops;
    };
    // The cases run in order on one painter, so each "again" row repeats the setting of the row
    // above it and must change nothing.
    const Case cases[] = {
        {"scale 200",
         [&] {
             p.painter->SetScale({200, 200});
         },
         true},
        {"scale 200 again",
         [&] {
             p.painter->SetScale({200, 200});
         },
         false},
        {"angle", [&] { p.painter->SetRotateAngle(900); }, true},
        {"rotate point",
         [&] {
             p.painter->SetRotatePoint({5, 5});
         },
         true},
        {"offset",
         [&] {
             p.painter->SetDXY({1, 1});
         },
         true},
        {"font scale", [&] { p.painter->SetFontScalePercent(80); }, true},
        {"black fonts", [&] { p.painter->SetBlackFonts(true); }, true},
        {"black fonts again", [&] { p.painter->SetBlackFonts(true); }, false},
        {"to printer", [&] { p.painter->SetToPrinter(true); }, false},
        {"correction set", [&] { p.painter->SetFieldsCorrectID(QStringLiteral("X")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recordNow();
        ASSERT_TRUE(p.painter->HasRecording());
        c.change();
        EXPECT_EQ(p.painter->HasRecording(), !c.drops);
    }
    // The next recording carries the printer flag.
    recordNow();
    EXPECT_TRUE(p.painter->MetaGraphic()->ToPrinter());
}

TEST(PagePainter, ActiveLayersComeFromTheCommaList)
{
    PaintedPage p;
    TVKD2CustomCanvas canvas;
    p.painter->CreateMetaFile(&canvas, QStringLiteral("A,B"), QString());
    EXPECT_TRUE(p.painter->MetaGraphic()->IsLayerActive(QStringLiteral("A")));
    EXPECT_TRUE(p.painter->MetaGraphic()->IsLayerActive(QStringLiteral("B")));
    p.painter->CreateMetaFile(&canvas, QStringLiteral("C"), QString());
    EXPECT_FALSE(p.painter->MetaGraphic()->IsLayerActive(QStringLiteral("A")));
    // The recording does not keep the canvas it was made with.
    EXPECT_EQ(p.painter->MetaGraphic()->Canvas(), nullptr);
    // A name with a blank or a comma comes quoted.
    p.painter->CreateMetaFile(&canvas, QStringLiteral("\"Opisy pól\", \"a,b\",im"), QString());
    for (const char* layer : {"Opisy pól", "a,b", "im"})
        EXPECT_TRUE(p.painter->MetaGraphic()->IsLayerActive(QString::fromUtf8(layer))) << layer;
    // The quotes are only part of the list's syntax and do not belong to the name.
    EXPECT_FALSE(p.painter->MetaGraphic()->IsLayerActive(QStringLiteral("\"Opisy pól\"")));
}

TEST(PagePainter, BoundsInPixelsAndLogicalUnits)
{
    PaintedPage p;
    // The outline of the elements (the pen included).
    const TRect flat = p.painter->GetRectLog(false);
    EXPECT_NEAR(flat.Left, 1000, 100);
    EXPECT_NEAR(flat.Bottom, 6000, 100);
    p.painter->SetRotateAngle(900);
    // A quarter turn counter-clockwise about (0, 0): x becomes y, y becomes -x.
    const TRect turned = p.painter->GetRectLog(true);
    // With a flat outline of about 1000,1000,9000,6000 the turned one is about
    // 1000,-9000,6000,-1000: left and right come from top and bottom, top and bottom from the
    // negated right and left.
    EXPECT_NEAR(turned.Left, flat.Top, 1);
    EXPECT_NEAR(turned.Top, -flat.Right, 1);
    EXPECT_NEAR(turned.Right, flat.Bottom, 1);
    EXPECT_NEAR(turned.Bottom, -flat.Left, 1);
    EXPECT_EQ(p.painter->GetRectLog(false), flat);
    // Angles are in tenths of a degree, so 3600 is a full turn and has to give the flat outline
    // exactly.
    p.painter->SetRotateAngle(3600);
    EXPECT_EQ(p.painter->GetRectLog(true), flat);
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter qp(&image);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&qp);
    // 96 dpi at 100 %: 2540 units an inch of 96 pixels; the offset is not added.
    p.painter->SetDXY({50, 50});
    const TRect r = p.painter->GetRect(&canvas, {100, 100});
    // A left edge of 1000 units would give 37 in whole numbers, 37.8 exactly; the tolerance of 1
    // covers the rounding, and an added offset of 50 would fail.
    EXPECT_NEAR(r.Left, flat.Left * 96 / 2540, 1);
    EXPECT_NEAR(r.Right, flat.Right * 96 / 2540, 1);
    EXPECT_NEAR(r.Bottom, flat.Bottom * 96 / 2540, 1);
}

TEST(PagePainter, RegionCoversTheGivenElementsOffsetAndRotated)
{
    PaintedPage p;
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter qp(&image);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&qp);
    // No elements, no region; the empty list does not stand for the whole page.
    EXPECT_TRUE(p.painter->CreateRegionByElements(&canvas, QString(), {}).isEmpty());
    const std::vector<TVKD2BasicGraph*> both{p.design->GetElementByID(10), p.design->GetElementByID(12)};
    QRegion region = p.painter->CreateRegionByElements(&canvas, QString(), both);
    EXPECT_TRUE(region.contains(QPoint(75, 75)));
    EXPECT_TRUE(region.contains(QPoint(75, 190)));
    // The region follows the single elements, not their common box: y 130 is about 3439 units, in
    // the gap between 3000 and 4000.
    EXPECT_FALSE(region.contains(QPoint(75, 130)));
    p.painter->SetDXY({100, 0});
    region = p.painter->CreateRegionByElements(&canvas, QString(), both);
    EXPECT_TRUE(region.contains(QPoint(175, 75)));
    EXPECT_FALSE(region.contains(QPoint(75, 75)));
    p.painter->SetDXY({0, 0});
    p.painter->SetRotateAngle(900);
    region = p.painter->CreateRegionByElements(&canvas, QString(), {p.design->GetElementByID(10)});
    // (x, y) goes to (y, -x), so pixels 38 to 189 by 38 to 113 become 38 to 113 by -189 to -38.
    EXPECT_TRUE(region.contains(QPoint(75, -75)));
}

TEST(PagePainter, PaintWithoutRecordingDrawsNothing)
{
    PaintedPage p;
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter qp(&image);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&qp);
    p.painter->Paint(&canvas, QString(), nullptr);
    // Leaving early must not leave a saved transform on the canvas.
    EXPECT_EQ(canvas.StoredTransformCount(), 0u);
}

TEST(FormulDesign, FigureDrawnOnTwoPagesIsWrittenOnceBeforeItsFirstUser)
{
    auto design =
        ReadDesign(QStringLiteral("<GRAPH><FD ID=\"50\"><EL ID=\"51\"><XY>0,0,10,10</XY></EL></FD><FD ID=\"60\"><RC "
                                  "ID=\"61\"><R>0,0,1,1</R></RC></FD>"
                                  "<PD ID=\"1\"><RC ID=\"2\"><R>0,0,1,1</R></RC></PD>"
                                  "<PD ID=\"3\"><DW ID=\"4\"><E>50</E><RC>0,0,100,100</RC></DW></PD>"
                                  "<PD ID=\"5\"><DW ID=\"6\"><E>50</E><RC>0,0,100,100</RC></DW></PD></GRAPH>"));
    ASSERT_EQ(design->ErrorsList().Count(), 0) << design->ErrorsList().Text().toStdString();
    const QString text = Written(*design);
    EXPECT_EQ(text.count(QStringLiteral("<FD ID=\"50\">")), 1) << text.toStdString();
    // The figure moves from the head of the source to just before page 3, the first page that
    // draws it; page 1 comes out ahead of it.
    EXPECT_LT(text.indexOf(QStringLiteral("<PD ID=\"1\"")), text.indexOf(QStringLiteral("<FD ID=\"50\"")));
    EXPECT_LT(text.indexOf(QStringLiteral("<FD ID=\"50\"")), text.indexOf(QStringLiteral("<PD ID=\"3\"")));
    // A figure nobody draws is not written.
    EXPECT_FALSE(text.contains(QStringLiteral("ID=\"60\"")));
    auto again = ReadDesign(text);
    EXPECT_EQ(again->ErrorsList().Count(), 0) << again->ErrorsList().Text().toStdString();
    EXPECT_EQ(again->FigureDefCount(), 1);
    EXPECT_NE(again->GetFigureDefinitionByID(50), nullptr);
    auto* draw = dynamic_cast<TVKD2Draw*>(again->PageDefByID(5)->GetElements(0));
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->ElementID(), 50);
}
