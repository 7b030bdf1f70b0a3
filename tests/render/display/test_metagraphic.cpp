/*
 * Exercises a display list that records drawing calls and plays them back on a canvas. Recording
 * moves points by the current offset, leaves out attributes equal to the last one of their kind,
 * and lets identical SVG pictures share a record. Playing takes layers, an optional paint region
 * and the PDF switch into account; pictures that fail are reported to the sink and passed over.
 * The pixel tests record first, then replay, usually through Replay, which binds a canvas, rewinds
 * and plays, and finally they sample single pixels.
 */
#include "platform/runtime/services.h"
#include "render/canvas/canvas.h"
#include "render/canvas/drawingsettings.h"
#include "render/display/metagraphic.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegion>
#include <gtest/gtest.h>

using namespace render;

namespace {

constexpr TColorRef Red = RGBColor(255, 0, 0);
constexpr TColorRef Blue = RGBColor(0, 0, 255);
constexpr TColorRef Green = RGBColor(0, 255, 0);

TLogBrush Solid(TColorRef c)
{
    return {BS_SOLID, c, 0};
}

// Gives null when record i is of another type, so a test can compare with nullptr before reading
// fields. The pointer is borrowed from the list: after Clear a text or font record may serve the
// next recording.
template <class T>
T* RecordAt(const TVKD2MetaGraphic& g, int i)
{
    return dynamic_cast<T*>(g.Records(i));
}

// One logical unit per pixel on a 96 dpi device.
constexpr double UnitScale = 254000.0 / 96;

// Replays the list into a white image at one logical unit per pixel.
QImage Replay(TVKD2MetaGraphic& g, const QRegion* region = nullptr, QSize size = QSize(100, 100))
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    // A scale of 254000 / 96 percent cancels the conversion from 0.01 mm units: one unit gives
    // 254000 / 96 * 96 / 254000 = 1 pixel, so recorded coordinates can be sampled directly as
    // pixel positions.
    canvas.SetTransform(TScaleXY{UnitScale, UnitScale}, 0, TPointF{0, 0});
    canvas.SetBkMode(TRANSPARENT);
    canvas.UseLogPen(TLogPen{PS_NULL, {0, 0}, 0});
    g.SetCanvas(&canvas);
    // Rewinds to the first record, so one test can replay the same list several times.
    g.SetPosition(0);
    g.Play(region);
    // The canvas and painter die with this function while the list lives on, so the list must let
    // go of them first.
    g.SetCanvas(nullptr);
    return image;
}

QByteArray Png(QColor colour, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class DisplayList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test collects reports in its own fixture's list, so a count is not disturbed by
        // earlier tests.
        platform::InstallService<DrawingErrorSinkService>([this](const QString& m) { reports << m; });
    }
    void TearDown() override { ResetDrawingSettings(); }
    QStringList reports;
};

TEST_F(DisplayList, RecordsShapesMovedByTheRecordingOffset)
{
    TVKD2MetaGraphic g;
    // The offset is added while recording: box becomes (100, 200) to (110, 220), and text at (1,
    // 2) is stored at (101, 202).
    g.IncXY({100, 200});
    const TPoint box[] = {{0, 0}, {10, 20}};
    EXPECT_EQ(g.Rectangle(box), 0);
    EXPECT_EQ(g.RoundRect(box, {3, 4}), 1);
    const int32_t counts[] = {2};
    g.PolyPolygon(counts, box);
    const int32_t pitch[] = {5, 6};
    g.TextOut(1, 2, pitch, QStringLiteral("ab"));
    g.DrawText(QStringLiteral("t"), TRect{1, 2, 3, 4}, DT_CENTER);
    g.SetTransform(TScaleXY{100, 100}, 900, TPointF{7, 8}, false);
    // Brings the offset back to zero. Records already made keep their moved points, and the curve
    // after this is stored as given.
    g.DecXY({100, 200});
    g.PolyBezier(box, 1);

    ASSERT_EQ(g.Count(), 7);
    EXPECT_EQ(RecordAt<TMetaRectangle>(g, 0)->FPoints, (TPoints{{100, 200}, {110, 220}}));
    EXPECT_EQ(RecordAt<TMetaRoundRect>(g, 1)->FRadius, (TPoint{3, 4})); // radius not moved
    EXPECT_EQ(RecordAt<TMetaPolyPolygon>(g, 2)->FPolygonPointsCount, std::vector<int32_t>{2});
    const auto* text = RecordAt<TMetaTextOut>(g, 3);
    EXPECT_EQ((TPoint{text->FX, text->FY}), (TPoint{101, 202}));
    EXPECT_EQ(text->FTabPitch, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(RecordAt<TMetaDrawText>(g, 4)->FRect, (TRect{101, 202, 103, 204}));
    const auto* transform = RecordAt<TMetaSetTransform>(g, 5);
    EXPECT_EQ(transform->FDXY, (TPointF{7, 8})); // transforms are not moved
    EXPECT_EQ(transform->FRotateAngle, 900);
    EXPECT_EQ(RecordAt<TMetaPolyBezier>(g, 6)->FPoints, (TPoints{{0, 0}, {10, 20}}));
    EXPECT_EQ(RecordAt<TMetaPolyBezier>(g, 6)->FStyle, 1);
}

TEST_F(DisplayList, TextWithAZeroAdvanceBeforeTheLastIsNotRecorded)
{
    TVKD2MetaGraphic g;
    // Position decides, not the zero itself: {5, 0, 3} is dropped, while {5, 3, 0} and a text with
    // no advances at all are each recorded.
    const int32_t gap[] = {5, 0, 3};
    const int32_t lastZero[] = {5, 3, 0};
    g.TextOut(0, 0, gap, QStringLiteral("abc"));
    EXPECT_EQ(g.Count(), 0);
    g.TextOut(0, 0, lastZero, QStringLiteral("abc"));
    g.TextOut(0, 0, {}, QStringLiteral("abc"));
    EXPECT_EQ(g.Count(), 2);
}

// Text and font records of a cleared recording serve the next one: nothing of the old
// record (its advances, its text, its font, its replay state) may show through.
TEST_F(DisplayList, ARecordingAfterClearStartsEveryTextAfresh)
{
    TVKD2MetaGraphic g;
    const int32_t pitch[] = {5, 6, 7};
    TLogFontW font;
    font.lfHeight = 100;
    g.UseFont(font);
    g.TextOut(1, 2, pitch, QStringLiteral("abc"));
    g.TextOut(3, 4, pitch, QStringLiteral("def"));
    // Sets the replay marks by hand, as if each record had been painted and had failed, so that a
    // mark surviving Clear shows up below.
    for (int i = 0; i < g.Count(); ++i) {
        g.Records(i)->FPainted = true;
        g.Records(i)->FFailed = true;
    }
    g.Clear();
    // The new texts take one, no and three advances where the old ones had three, which covers a
    // list that shrinks, empties and keeps its length.
    const int32_t shorter[] = {9};
    g.TextOut(10, 20, shorter, QStringLiteral("x"));
    g.TextOut(30, 40, {}, QStringLiteral("yz"));
    g.TextOut(50, 60, pitch, QStringLiteral("uvw"));
    font.lfHeight = 200;
    g.UseFont(font);
    ASSERT_EQ(g.Count(), 4);
    const auto* used = RecordAt<TMetaUseFont>(g, 3);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->RFont.lfHeight, 200);
    EXPECT_FALSE(used->FPainted);
    EXPECT_FALSE(used->FFailed);
    const struct
    {
        TPoint at;
        std::vector<int32_t> pitch;
        const char* text;
    } expected[] = {{{10, 20}, {9}, "x"}, {{30, 40}, {}, "yz"}, {{50, 60}, {5, 6, 7}, "uvw"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* text = RecordAt<TMetaTextOut>(g, i);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ((TPoint{text->FX, text->FY}), expected[i].at);
        EXPECT_EQ(text->FTabPitch, expected[i].pitch);
        EXPECT_EQ(text->FText, QLatin1String(expected[i].text));
        EXPECT_FALSE(text->FPainted);
        EXPECT_FALSE(text->FFailed);
        EXPECT_EQ(text->FRefCount, 0);
    }
}

TEST_F(DisplayList, AttributesRecordOnlyChangesAndTheFirstOfEachKindAlways)
{
    TVKD2MetaGraphic g;
    const TLogPen blackPen{PS_SOLID, {0, 0}, 0};
    const TExtLogPen extPen{PS_GEOMETRIC, 20, BS_SOLID, 0, 0, 0, 0};
    TLogFontW font;

    // Zero values are real attributes: black brush, black pen of width 0, black text,
    // alignment 0, mix mode 0, an all-zero font.
    g.UseBrush(Solid(0));
    g.UsePen(blackPen);
    g.SetTextColor(0);
    g.SetTextAlign(0);
    g.UseROP(0);
    g.UseFont(font);
    EXPECT_EQ(g.Count(), 6);

    g.UseBrush(Solid(0));
    g.UsePen(blackPen);
    g.SetTextColor(0);
    g.SetTextAlign(0);
    g.UseROP(0);
    g.UseFont(font);
    EXPECT_EQ(g.Count(), 6);

    font.lfFaceName[0] = u'A';
    g.UseFont(font);
    g.UseBrush(Solid(Red));
    EXPECT_EQ(g.Count(), 8);

    // A pen of the other kind makes the next pen of this kind count again.
    g.UseExtPen(extPen);
    g.UsePen(blackPen);
    g.UseExtPen(extPen);
    EXPECT_EQ(g.Count(), 11);
    EXPECT_NE(RecordAt<TMetaUseExtPen>(g, 8), nullptr);
    EXPECT_NE(RecordAt<TMetaUsePen>(g, 9), nullptr);

    // The empty layer is where recording starts; layer names compare exactly.
    g.UseLayer(QString());
    g.UseLayer(QStringLiteral("L1"));
    g.UseLayer(QStringLiteral("L1"));
    g.UseLayer(QStringLiteral("l1"));
    EXPECT_EQ(g.Count(), 13);

    g.Clear();
    EXPECT_EQ(g.Count(), 0);
    // Red was also the last brush before Clear, so a remembered value would leave the count at 0.
    g.UseBrush(Solid(Red)); // after clearing, nothing is remembered
    EXPECT_EQ(g.Count(), 1);
}

TEST_F(DisplayList, ReplaysIntoAnImage)
{
    TVKD2MetaGraphic g;
    g.UseBrush(Solid(Red));
    g.UsePen(TLogPen{PS_NULL, {0, 0}, 0});
    const TPoint box[] = {{10, 10}, {40, 40}};
    g.Rectangle(box);
    g.UseBrush(Solid(Blue));
    // Centre (70, 70), radius 20: the sample at (52, 52) is 18 off in both directions, and 18 * 18
    // * 2 = 648 exceeds 20 * 20 = 400, though the point is inside the bounding box.
    const TPoint ellipse[] = {{50, 50}, {90, 90}};
    g.Ellipse(ellipse);
    g.UsePen(TLogPen{PS_SOLID, {4, 0}, Green});
    const TPoint line[] = {{10, 80}, {40, 80}};
    g.PolyLine(line);
    const QImage image = Replay(g);
    EXPECT_EQ(image.pixelColor(25, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(70, 70), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(52, 52), QColor(Qt::white)); // outside the ellipse's curve
    EXPECT_EQ(image.pixelColor(25, 80), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(45, 25), QColor(Qt::white));
}

TEST_F(DisplayList, ReplaysUnderTheCanvasScale)
{
    TVKD2MetaGraphic g;
    g.UseBrush(Solid(Red));
    g.UsePen(TLogPen{PS_NULL, {0, 0}, 0});
    const TPoint inch[] = {{0, 0}, {2540, 2540}}; // one inch: 96 pixels on this device
    g.Rectangle(inch);

    QImage image(120, 120, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    // The origin is given in pixels: the 96 pixel square lands on 10 to 106, which puts 100 inside
    // and both 8 and 108 outside.
    canvas.SetTransform(TScaleXY{100, 100}, 0, TPointF{10, 10});
    g.SetCanvas(&canvas);
    g.Play(nullptr);
    painter.end();
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(108, 108), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::white));
}

TEST_F(DisplayList, LayersHideWhatFollowsThemAndPreviousContentStays)
{
    TVKD2MetaGraphic g;
    g.UseBrush(Solid(Red));
    g.UsePen(TLogPen{PS_NULL, {0, 0}, 0});
    // Recorded before a layer is named, so it belongs to none and shows even when no layer is
    // active.
    const TPoint a[] = {{0, 0}, {20, 20}};
    const TPoint b[] = {{30, 0}, {50, 20}};
    const TPoint c[] = {{60, 0}, {80, 20}};
    g.Rectangle(a);
    g.UseLayer(QStringLiteral("L1"));
    g.Rectangle(b);
    g.UseLayer(QStringLiteral("L2"));
    g.Rectangle(c);

    QImage image = Replay(g); // no active layer: all after the first layer record hidden
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(40, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(70, 10), QColor(Qt::white));

    image = Replay(g); // a second replay from the start shows the unlayered part again
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));

    g.AddActiveLayer(QStringLiteral("L2"));
    g.AddActiveLayer(QStringLiteral("L2"));
    EXPECT_EQ(g.ActiveLayersText(), QStringLiteral("L2"));
    image = Replay(g);
    EXPECT_EQ(image.pixelColor(40, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(70, 10), QColor(255, 0, 0));
    g.ClearLayers();
    EXPECT_FALSE(g.IsLayerActive(QStringLiteral("L2")));
}

TEST_F(DisplayList, AReappearingLayerGetsTheNewestAttributes)
{
    // Play passes over H's drawing, but its attributes must count once V returns: the blue brush
    // and the plain red pen, both recorded while hidden, are the newest and replace what V had
    // before.
    TVKD2MetaGraphic g;
    g.UseLayer(QStringLiteral("V"));
    g.UseBrush(Solid(Red));
    g.UseLayer(QStringLiteral("H"));
    g.UseExtPen(TExtLogPen{PS_GEOMETRIC, 3, BS_SOLID, Green, 0, 0, 0});
    g.UseBrush(Solid(Blue));
    g.UsePen(TLogPen{PS_SOLID, {0, 0}, Red});
    g.UseLayer(QStringLiteral("V"));

    g.AddActiveLayer(QStringLiteral("V"));
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    g.SetCanvas(&canvas);
    g.Play(nullptr);
    EXPECT_FALSE(g.NullPaint());
    EXPECT_EQ(canvas.CurrentBrush().color(), QColor(0, 0, 255));
    // Of the plain and the extended pen, the one recorded last holds.
    EXPECT_EQ(canvas.CurrentPen().color(), QColor(255, 0, 0));
    EXPECT_TRUE(RecordAt<TMetaUseLayer>(g, 2)->FChangeNullPaint);
}

TEST_F(DisplayList, PaintRegionSkipsShapesBeyondTheMargin)
{
    TVKD2MetaGraphic g;
    g.UseBrush(Solid(Red));
    // The region ends at x = 50. These two shapes bracket the margin, which lies somewhere from 5
    // to 15 units.
    const TPoint near[] = {{55, 10}, {70, 20}}; // 5 units beyond the region
    const TPoint far[] = {{65, 30}, {80, 40}}; // 15 units beyond
    const TPoint inside[] = {{10, 60}, {20, 70}};
    g.Rectangle(near);
    g.Rectangle(far);
    g.Rectangle(inside);
    g.DrawText(QStringLiteral("x"), TRect{55, 80, 70, 95}, DT_NOCLIP); // text: no margin
    // The region selects records and does not clip them: the near shape is painted at x = 62,
    // beyond the edge at 50.
    const QRegion region(0, 0, 50, 100);
    const QImage image = Replay(g, &region);
    EXPECT_EQ(image.pixelColor(62, 15), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(72, 35), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(15, 65), QColor(255, 0, 0));
    // Where a glyph puts its ink depends on the font, so the whole area around the text is
    // scanned; grey below 200 also catches faint glyph edges.
    int ink = 0;
    for (int y = 80; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    EXPECT_EQ(ink, 0);
}

TEST_F(DisplayList, BitmapsDecodeOnceAndABadOneIsSkippedAndReportedOnce)
{
    TVKD2MetaGraphic g;
    // Three points place a picture: the corners where its top edge starts and ends, then the far
    // end of its right side. Here they cover (10, 10) to (30, 30).
    const TPoint flat[] = {{10, 10}, {30, 10}, {30, 30}};
    g.StrechDraw(flat, Png(Qt::blue));
    const TPoint bad[] = {{40, 10}, {60, 10}, {60, 30}};
    g.StrechDraw(bad, QByteArray("not a picture"));
    // Its top edge pointing up from (80, 60): the picture turns a quarter
    // counter-clockwise and lies above and to the right of its first point.
    const TPoint turned[] = {{80, 60}, {80, 40}, {100, 40}};
    g.StrechDraw(turned, Png(Qt::green, QSize(4, 2)));
    const TPoint tooFew[] = {{0, 0}};
    g.StrechDraw(tooFew, Png(Qt::red));

    QImage image = Replay(g);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(50, 20), QColor(Qt::white));
    EXPECT_FALSE(RecordAt<TMetaStrechDraw>(g, 0)->FRysunek.isNull()); // kept decoded
    EXPECT_TRUE(RecordAt<TMetaStrechDraw>(g, 1)->FDecodeFailed);
    // The failure is remembered in the record, so the second replay does not report the bad
    // picture again.
    image = Replay(g);
    EXPECT_EQ(reports.size(), 1);
    // The turned picture lies above its first point, to the right of x = 80.
    EXPECT_EQ(image.pixelColor(85, 50), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(85, 65), QColor(Qt::white));
}

// Counts renderings; draws a solid colour.
class CountingImage final : public platform::Implements<core::TTarn2LibInterfacedObject, ISVGImage>
{
public:
    // Bitmap and vector renderings are counted apart, so a test can tell which way the list chose.
    int bitmaps = 0;
    int metafiles = 0;
    QString layers;
    void SetLayers(const QString& l) override { layers = l; }
    QString GetLayers() override { return layers; }
    int32_t GetID() override { return 12; }
    QImage GetSVGBitmap(float W, float H, bool, TSVGComponentParams) override
    {
        ++bitmaps;
        QImage image(int(W), int(H), QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    bool GetSVGMetafile(QPainter* dc, float W, float H, bool, TSVGComponentParams) override
    {
        ++metafiles;
        // Draws from (0, 0) over W by H, so its place on the page comes from the transform already
        // set on the painter.
        dc->fillRect(QRectF(0, 0, W, H), Qt::red);
        return true;
    }
    TMainBitmap* CreateBitmap(float, float, bool, TSVGComponentParams) override { return nullptr; }
};

TEST_F(DisplayList, SharedSvgRecordsDrawOncePerReplay)
{
    // The raw pointer reads the counters and the reference count; the smart pointer below holds
    // the reference that keeps the object alive.
    auto* counting = core::New<CountingImage>();
    platform::IntfPtr<ISVGImage> image(counting);
    TVKD2MetaGraphic g;
    const TPoint at[] = {{100, 200}, {300, 200}, {300, 400}};
    g.StretchSVG(at, image);
    g.StretchSVG(at, image);
    ASSERT_EQ(g.Count(), 2);
    EXPECT_EQ(g.Records(0), g.Records(1));
    // A fresh record has a count of 0; the second identical call adds 1 and appends the same
    // pointer.
    EXPECT_EQ(g.Records(0)->FRefCount, 1);
    g.IncXY({1, 0});
    g.StretchSVG(at, image); // other points: a record of its own
    EXPECT_NE(g.Records(2), g.Records(0));
    // One reference is held here and one by each of the two distinct records; the shared record
    // holds just one.
    EXPECT_EQ(counting->RefCount(), 3);

    g.AddActiveLayer(QStringLiteral("A"));
    g.AddActiveLayer(QStringLiteral("B"));
    Replay(g, nullptr, QSize(400, 500));
    // Three entries but two distinct records, so two renderings.
    EXPECT_EQ(counting->bitmaps, 2);
    EXPECT_EQ(counting->layers, QStringLiteral("A\nB"));
    // The limit applies to a single replay: the next one renders both records again, 2 + 2 = 4.
    Replay(g, nullptr, QSize(400, 500));
    EXPECT_EQ(counting->bitmaps, 4);

    // Clearing gives up the picture references of both records, leaving the one held here.
    g.Clear();
    EXPECT_EQ(counting->RefCount(), 1);
}

// A picture whose rendering raises, as a damaged one might.
class ThrowingImage final : public platform::Implements<core::TTarn2LibInterfacedObject, ISVGImage>
{
public:
    int calls = 0;
    void SetLayers(const QString&) override { }
    QString GetLayers() override { return {}; }
    int32_t GetID() override { return 99; }
    QImage GetSVGBitmap(float, float, bool, TSVGComponentParams) override
    {
        ++calls;
        throw std::runtime_error("damaged");
    }
    bool GetSVGMetafile(QPainter*, float, float, bool, TSVGComponentParams) override { return false; }
    TMainBitmap* CreateBitmap(float, float, bool, TSVGComponentParams) override { return nullptr; }
};

TEST_F(DisplayList, ARecordThatRaisesIsSkippedAndReportedOnce)
{
    auto* throwing = core::New<ThrowingImage>();
    platform::IntfPtr<ISVGImage> image(throwing);
    TVKD2MetaGraphic g;
    const TPoint at[] = {{10, 10}, {50, 10}, {50, 30}};
    g.StretchSVG(at, image);
    g.UseBrush(Solid(Red));
    // Sampled 2 pixels inside its corner, where a transform left over from the raising record
    // would show.
    const TPoint box[] = {{60, 60}, {90, 90}};
    g.Rectangle(box);
    QImage drawn = Replay(g);
    // The second replay leaves the failed record out: one call and one report in total.
    drawn = Replay(g);
    EXPECT_EQ(drawn.pixelColor(62, 62), QColor(255, 0, 0)); // the rest of the page, in place
    EXPECT_EQ(throwing->calls, 1);
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(DisplayList, SvgIsABitmapOnScreenAndVectorsInPdf)
{
    auto* counting = core::New<CountingImage>();
    platform::IntfPtr<ISVGImage> image(counting);
    TVKD2MetaGraphic g;
    const TPoint at[] = {{10, 10}, {50, 10}, {50, 30}};
    g.StretchSVG(at, image);

    const QImage screen = Replay(g);
    EXPECT_EQ(screen.pixelColor(30, 20), QColor(255, 0, 0));
    EXPECT_EQ(screen.pixelColor(55, 20), QColor(Qt::white));
    EXPECT_EQ(counting->bitmaps, 1);
    EXPECT_EQ(counting->metafiles, 0);

    // From here the list asks for vectors: the metafile count rises while the bitmap count stays
    // at 1.
    g.SetToPrinterPDF(true);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer, which completes the PDF before its
        // bytes are searched.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        TVKD2CustomCanvas canvas;
        canvas.SetPainter(&painter);
        g.SetCanvas(&canvas);
        g.SetPosition(0);
        g.Play(nullptr);
    }
    EXPECT_EQ(counting->metafiles, 1);
    EXPECT_EQ(counting->bitmaps, 1);
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
}

TEST_F(DisplayList, ScreenSvgBitmapHasTheDeviceResolution)
{
    auto* counting = core::New<CountingImage>();
    platform::IntfPtr<ISVGImage> image(counting);
    TVKD2MetaGraphic g;
    const TPoint at[] = {{0, 0}, {2540, 0}, {2540, 1270}}; // 1 x 0.5 inch
    g.StretchSVG(at, image);

    QImage device(300, 200, QImage::Format_RGB32);
    // At 150 dpi the picture is 150 by 75 pixels. Pixel (149, 74) is its last one and (151, 76)
    // lies just beyond.
    device.setDotsPerMeterX(qRound(150 / 0.0254));
    device.setDotsPerMeterY(qRound(150 / 0.0254));
    device.fill(Qt::white);
    QPainter painter(&device);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    canvas.SetTransform(TScaleXY{100, 100}, 0, TPointF{0, 0});
    g.SetCanvas(&canvas);
    g.Play(nullptr);
    painter.end();
    EXPECT_EQ(counting->bitmaps, 1);
    EXPECT_EQ(device.pixelColor(149, 74), QColor(255, 0, 0));
    EXPECT_EQ(device.pixelColor(151, 76), QColor(Qt::white));
    // A transform stored for placing the picture must have been taken back by the end of the
    // replay.
    EXPECT_EQ(canvas.StoredTransformCount(), 0u);
}

} // namespace
