// Replaying a recorded dense form page (3,000 lines, 400 texts, 250 field frames,
// 2 SVG pictures) into a 150 dpi image and into a PDF writer, against drawing the
// same primitives directly with QPainter. The first and the second replay of a page
// with 10 SVG pictures (the first parses and rasterises them, the second reuses the
// rasters) are timed without a ratio: they are our code against itself, doing
// different work, and drawing kept rasters is what the replay ratio already covers.
#include "bench/support.h"
#include "render/canvas/canvas.h"
#include "render/display/metagraphic.h"
#include "render/pictures/svgimage.h"
#include "render/text/textmeasure.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace render;

namespace {

// Draws one fixed page in two ways and times both. Record turns the page into a TVKD2MetaGraphic,
// which PlayInto replays through a canvas onto a paint device; Direct draws the same primitives
// with QPainter alone. Both work in hundredths of a millimetre and scale to the device, so one
// page serves the image and the PDF. Recording and the set-up of Direct stay outside the timed
// loops of the page benchmarks. main needs the application object before fonts are used, and times
// nothing unless SameResult accepts the two images.
constexpr int PageW = 21000; // A4 in 0.01 mm
constexpr int PageH = 29700;
constexpr int Dpi = 150;

struct Line
{
    TPoint a, b;
    // Index into Pens, 0 to 2.
    int pen;
};
struct Text
{
    TPoint at;
    QString text;
};
struct Picture
{
    QByteArray hex;
    TRect box;
};

struct Page
{
    std::vector<Line> lines;
    std::vector<Text> texts;
    std::vector<TRect> frames;
    std::vector<Picture> pictures;
};

// Returns the SVG as hex text, the form GetSVGImageByHex is given; Direct decodes it back. The
// seed shifts positions and colours: seed 1 puts the first circle at 31, 27 with radius 8 and fill
// #315191.
QByteArray PictureSvg(int seed)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"150\" viewBox=\"0 0 200 150\">";
    for (int i = 0; i < 12; ++i)
        svg += QByteArray("<circle cx=\"") + QByteArray::number(20 + (i * 37 + seed * 11) % 160) + "\" cy=\""
            + QByteArray::number(20 + (i * 53 + seed * 7) % 110) + "\" r=\"" + QByteArray::number(8 + i % 9)
            + "\" fill=\"#" + QByteArray::number(0x204080 + i * 0x0a1320 + seed * 0x111111, 16).right(6)
            + "\" stroke=\"black\"/>";
    svg += "<path d=\"M10 140 C 60 10, 140 10, 190 140\" fill=\"none\" stroke=\"#008000\" stroke-width=\"3\"/></svg>";
    return svg.toHex();
}

const Page& DensePage()
{
    static const Page page = [] {
        Page p;
        uint32_t seed = 12345;
        auto next = [&](int range) {
            seed = seed * 1664525u + 1013904223u;
            // Yields 0 to range - 1, so range must be positive. The shift drops the lowest bits,
            // which repeat after short periods in a generator of this kind.
            return int((seed >> 8) % uint32_t(range));
        };
        for (int i = 0; i < 3000; ++i) {
            const TPoint a{1000 + next(PageW - 2000), 1000 + next(PageH - 2000)};
            const bool horizontal = i % 2 == 0;
            // Lengths run from 200 to 3199, so a line may pass the page edge: a start at 19999 can
            // end at 23198 on a page 21000 wide.
            const int len = 200 + next(3000);
            // Direction alternates by two and the pen by three, so all six combinations occur
            // equally often.
            p.lines.push_back({a, horizontal ? TPoint{a.X + len, a.Y} : TPoint{a.X, a.Y + len}, i % 3});
        }
        static const char16_t* words[] = {u"Podatnik",       u"NIP",      u"Kwota należna",    u"Zażółć gęślą jaźń",
                                          u"Urząd Skarbowy", u"Poz. 123", u"Razem do zapłaty", u"Data"};
        // The number makes every text different: i = 9 gives "NIP 9".
        for (int i = 0; i < 400; ++i)
            p.texts.push_back({{1000 + next(PageW - 6000), 1000 + next(PageH - 2000)},
                               QString::fromUtf16(words[i % 8]) + u' ' + QString::number(i)});
        // Ten columns and 25 rows. The last frame ends at 19800, 28700, still on the page, and no
        // two frames touch.
        for (int i = 0; i < 250; ++i) {
            const TPoint a{1000 + (i % 10) * 1900, 1500 + (i / 10) * 1100};
            p.frames.push_back({a.X, a.Y, a.X + 1700, a.Y + 800});
        }
        // Both boxes are 4000 by 3000, the 4:3 shape of the 200 by 150 view box, so the pictures
        // are not distorted.
        p.pictures.push_back({PictureSvg(1), {2000, 2000, 6000, 5000}});
        p.pictures.push_back({PictureSvg(2), {12000, 20000, 16000, 23000}});
        return p;
    }();
    return page;
}

TLogFontW PageFont()
{
    TLogFontW f;
    // A negative height asks for the character height without internal leading, here 300 units or
    // 3 mm.
    f.lfHeight = -300;
    f.lfWeight = 400;
    SetFaceName(f, u"Arial", 5);
    return f;
}

// Width 0 means a hairline of one device pixel; 20 is 0.2 mm. Direct builds its pens from this
// same table.
const TLogPen Pens[3] = {
    {PS_SOLID, {0, 0}, 0}, {PS_SOLID, {20, 0}, RGBColor(0, 0, 128)}, {PS_DOT, {0, 0}, RGBColor(128, 0, 0)}};

// Plays the page's primitives into a new recording, in the order Direct::Draw uses, so that
// overlapping parts cover each other alike. The caller owns the result.
std::unique_ptr<TVKD2MetaGraphic> Record(const Page& page, bool pdf)
{
    auto g = std::make_unique<TVKD2MetaGraphic>();
    g->SetToPrinterPDF(pdf);
    TVKD2CustomCanvas measuring;
    g->SetCanvas(&measuring);
    // The null brush leaves the frames unfilled, so the lines beneath stay visible.
    g->UseBrush(TLogBrush{BS_NULL, 0, 0});
    for (const Line& l : page.lines) {
        g->UsePen(Pens[l.pen]);
        const TPoint pts[] = {l.a, l.b};
        g->PolyLine(pts);
    }
    g->UsePen(TLogPen{PS_SOLID, {10, 0}, RGBColor(0, 0, 0)});
    for (const TRect& r : page.frames) {
        const TPoint pts[] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
        g->Rectangle(pts);
    }
    g->UseFont(PageFont());
    g->SetTextColor(0);
    // With top alignment y is the upper edge of the text, not its baseline; Direct adds the ascent
    // to reach the same place.
    g->SetTextAlign(TA_LEFT | TA_TOP);
    for (const Text& t : page.texts)
        g->TextOut(t.at.X, t.at.Y, {}, t.text);
    for (const Picture& pic : page.pictures) {
        // Three corners place the picture: top left, top right and bottom right.
        const TPoint pts[] = {
            {pic.box.Left, pic.box.Top}, {pic.box.Right, pic.box.Top}, {pic.box.Right, pic.box.Bottom}};
        g->StretchSVG(pts, GetSVGImageByHex(pic.hex, QStringLiteral("picture.svg")));
    }
    // measuring dies with this function while the recording lives on, so the recording must let go
    // of it here.
    g->SetCanvas(nullptr);
    return g;
}

QImage BlankPage()
{
    // Whole-number division cuts the fraction off: 21000 * 150 / 2540 gives 1240 pixels, and the
    // height comes to 1753.
    const int w = PageW * Dpi / 2540;
    const int h = PageH * Dpi / 2540;
    QImage image(w, h, QImage::Format_RGB32);
    // The resolution must be set on the image, because Direct takes its scale from the device's
    // logical dpi.
    image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

void PlayInto(TVKD2MetaGraphic& g, QPaintDevice& device)
{
    QPainter painter(&device);
    TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    canvas.SetBkMode(TRANSPARENT);
    canvas.TransformStore();
    canvas.SetTransform(TScaleXY{100, 100}, 0, TPointF{0, 0});
    g.SetCanvas(&canvas);
    // The same recording is played again in each iteration, so every play starts from position 0.
    g.SetPosition(0);
    g.Play(nullptr);
    // The canvas is local, so it is detached before it goes out of scope.
    g.SetCanvas(nullptr);
    canvas.TransformRestore();
}

// The reference: the same primitives straight onto QPainter.
struct Direct
{
    QFont font;
    double ascent = 0;
    std::vector<std::unique_ptr<QSvgRenderer>> renderers;

    explicit Direct(const Page& page)
    {
        const auto f = FontFromLogFont(PageFont());
        font = f->Font;
        ascent = f->Metrics.tmAscent;
        // Kept in the order of page.pictures, since Draw pairs them by index; Draw must therefore
        // get the same page as the constructor.
        for (const Picture& pic : page.pictures)
            renderers.push_back(std::make_unique<QSvgRenderer>(QByteArray::fromHex(pic.hex)));
    }

    void Draw(const Page& page, QPaintDevice& device) const
    {
        QPainter painter(&device);
        // Device pixels per 0.01 mm: 150 / 2540 for the image and 300 / 2540 for the PDF.
        const double s = device.logicalDpiX() / 2540.0;
        painter.setWorldTransform(QTransform::fromScale(s, device.logicalDpiY() / 2540.0));
        QPen pens[3];
        for (int i = 0; i < 3; ++i) {
            // Red is in the lowest byte, then green, then blue, so 0x000080 is dark red.
            pens[i] = QPen(
                QColor(Pens[i].lopnColor & 0xFF, (Pens[i].lopnColor >> 8) & 0xFF, (Pens[i].lopnColor >> 16) & 0xFF),
                Pens[i].lopnWidth.X);
            // A cosmetic pen keeps its one-pixel width whatever the world transform; the others
            // scale with the page.
            pens[i].setCosmetic(Pens[i].lopnWidth.X == 0);
            // QPen's default cap is square, which would lengthen the line ends differently from
            // round ones.
            pens[i].setCapStyle(Qt::RoundCap);
            if (Pens[i].lopnStyle == PS_DOT)
                pens[i].setStyle(Qt::DotLine);
        }
        painter.setBrush(Qt::NoBrush);
        for (const Line& l : page.lines) {
            painter.setPen(pens[l.pen]);
            painter.drawLine(QPointF(l.a.X, l.a.Y), QPointF(l.b.X, l.b.Y));
        }
        painter.setPen(QPen(Qt::black, 10));
        for (const TRect& r : page.frames)
            painter.drawRect(QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline, hence the ascent added to the top edge.
        for (const Text& t : page.texts)
            painter.drawText(QPointF(t.at.X, t.at.Y + ascent), t.text);
        for (size_t i = 0; i < page.pictures.size(); ++i) {
            const TRect& b = page.pictures[i].box;
            renderers[i]->render(&painter, QRectF(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top));
        }
    }
};

// Writes one page into out. The painter that draw creates must have ended when draw returns, as
// the writer and then the buffer are destroyed right after it.
void WritePdf(const std::function<void(QPaintDevice&)>& draw, QByteArray& out)
{
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the origin is the corner of the paper, as it is in the image.
    writer.setPageMargins(QMarginsF());
    draw(writer);
}

void BM_Replay(benchmark::State& state)
{
    const Page& page = DensePage();
    auto screen = Record(page, false);
    auto pdf = Record(page, true);
    QImage image = BlankPage();
    QByteArray out;
    for (auto _ : state) {
        // Clearing is timed here and in BM_DirectPainter alike, so it weighs equally on both
        // sides.
        image.fill(Qt::white);
        PlayInto(*screen, image);
        WritePdf([&](QPaintDevice& d) { PlayInto(*pdf, d); }, out);
        benchmark::DoNotOptimize(out.size());
    }
}

void BM_DirectPainter(benchmark::State& state)
{
    const Page& page = DensePage();
    const Direct direct(page);
    QImage image = BlankPage();
    QByteArray out;
    for (auto _ : state) {
        image.fill(Qt::white);
        direct.Draw(page, image);
        WritePdf([&](QPaintDevice& d) { direct.Draw(page, d); }, out);
        benchmark::DoNotOptimize(out.size());
    }
}

// The two targets apart, to see where a difference comes from.
void BM_ReplayImage(benchmark::State& state)
{
    auto screen = Record(DensePage(), false);
    QImage image = BlankPage();
    for (auto _ : state) {
        image.fill(Qt::white);
        PlayInto(*screen, image);
    }
}

void BM_DirectImage(benchmark::State& state)
{
    const Direct direct(DensePage());
    QImage image = BlankPage();
    for (auto _ : state) {
        image.fill(Qt::white);
        direct.Draw(DensePage(), image);
    }
}

void BM_ReplayPdf(benchmark::State& state)
{
    auto pdf = Record(DensePage(), true);
    QByteArray out;
    for (auto _ : state)
        WritePdf([&](QPaintDevice& d) { PlayInto(*pdf, d); }, out);
}

void BM_DirectPdf(benchmark::State& state)
{
    const Direct direct(DensePage());
    QByteArray out;
    for (auto _ : state)
        WritePdf([&](QPaintDevice& d) { direct.Draw(DensePage(), d); }, out);
}

// A page of 10 pictures: the first replay parses and rasterises, later ones reuse.
std::unique_ptr<TVKD2MetaGraphic> PicturePage(int generation)
{
    auto g = std::make_unique<TVKD2MetaGraphic>();
    for (int i = 0; i < 10; ++i) {
        // Two columns and five rows; the last picture ends at 18000, 28000, inside the page.
        const TPoint a{1000 + (i % 2) * 9000, 1000 + (i / 2) * 5500};
        const TPoint pts[] = {a, {a.X + 8000, a.Y}, {a.X + 8000, a.Y + 5000}};
        // Generation 0 uses seeds 0 to 9, generation 1 uses 100 to 109, so generations share no
        // seed.
        g->StretchSVG(pts, GetSVGImageByHex(PictureSvg(100 * generation + i), QStringLiteral("p.svg")));
    }
    return g;
}

// The time includes making the SVG text and recording the page, not just the replay.
void BM_SvgFirstRender(benchmark::State& state)
{
    QImage image = BlankPage();
    int generation = 1;
    for (auto _ : state) {
        auto g = PicturePage(generation++); // pictures never seen before
        image.fill(Qt::white);
        PlayInto(*g, image);
    }
}

void BM_SvgSecondRender(benchmark::State& state)
{
    QImage image = BlankPage();
    auto g = PicturePage(0);
    // This play is not timed; it leaves the parsing and rasterising behind before the loop starts.
    PlayInto(*g, image);
    for (auto _ : state) {
        image.fill(Qt::white);
        PlayInto(*g, image);
    }
}

BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(false);
BENCHMARK(BM_DirectPainter)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(false);
BENCHMARK(BM_ReplayImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgFirstRender)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(false);
BENCHMARK(BM_SvgSecondRender)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(false);

// Both ways must draw the same page: the images may differ only along edges.
bool SameResult()
{
    const Page& page = DensePage();
    auto screen = Record(page, false);
    QImage ours = BlankPage();
    PlayInto(*screen, ours);
    QImage reference = BlankPage();
    Direct(page).Draw(page, reference);
    // Ink is a grey value below 128. The coloured pens count too: qGray gives 20 for the blue one
    // and 44 for the red one.
    qint64 inkOurs = 0, inkReference = 0, differ = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const int a = qGray(ours.pixel(x, y));
            const int b = qGray(reference.pixel(x, y));
            inkOurs += a < 128;
            inkReference += b < 128;
            differ += std::abs(a - b) > 96;
        }
    const double pixels = double(ours.width()) * ours.height();
    std::printf("check: ink %lld / %lld pixels, %.3f%% differ\n", static_cast<long long>(inkOurs),
                static_cast<long long>(inkReference), 100.0 * differ / pixels);
    // Ink counts must lie within 10 % of each other, and fewer than 2 % of the pixels, about
    // 43,474 of 2,173,720, may differ by more than 96 grey levels. An empty page fails on either
    // side.
    return inkOurs > 0 && std::abs(inkOurs - inkReference) < 0.1 * inkReference && differ < 0.02 * pixels;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (!SameResult()) {
        std::fprintf(stderr, "replay and direct drawing differ\n");
        return 1;
    }
    bench::AddRatio("replay", "BM_Replay", "BM_DirectPainter");
    return bench::RunAndReport(argc, argv);
}
