// Painting PDR-1's three pages in the editor at scale 1 (one drawer unit, a millimetre,
// per pixel) into an image: the drawers' paint lists (ours) against the drawing layer's
// display list of the same pages replayed into the same image (the reference). The
// display list is recorded once from what the drawers paint: every segment, rectangle,
// polygon and picture at its place, every string at the place and size the text shapes
// drew it. Both images must agree (ink where the other has ink) on nearly every pixel.
// "RATIO pagepaint <ours/display list>"; the target is 2.
#include "bench/support.h"
#include "calc/document/tecla3document.h"
#include "core/files/fileutils.h"
#include "core/startup.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/svgraster.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/canvas.h"
#include "render/display/metagraphic.h"
#include "samples/showform/exampledocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace editor;
using platform::IntfPtr;

namespace {

struct TPages
{
    QTemporaryDir copies;
    IntfPtr<modules::TTecla3DLL> adapter;
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    IntfPtr<calc::document::TTecla3Fields> engine;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    std::unique_ptr<TFMDokument> document;
    std::vector<std::unique_ptr<render::TVKD2MetaGraphic>> lists;
    std::vector<QImage> ours, reference;
};

TPages* g_pages = nullptr;

QImage PageImage(TFMRysownik& Page)
{
    QImage image(int(std::ceil(Page.OriginalWidth())), int(std::ceil(Page.OriginalHeight())),
                 QImage::Format_ARGB32_Premultiplied);
    // 254 dots an inch: a hundredth of a millimetre, the display list's unit, is a
    // tenth of a pixel, as a drawer unit is one pixel.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    return image;
}

// A translucent colour as it shows over the white page (the display list has no alpha).
render::TColorRef ColorRefOf(TAlphaColor Color)
{
    const double a = (Color >> 24) / 255.0;
    auto over = [a](uint8_t c) { return uint8_t(std::lround(c * a + 255 * (1 - a))); };
    return render::RGBColor(over(uint8_t(Color >> 16)), over(uint8_t(Color >> 8)), over(uint8_t(Color)));
}

// Display-list units per drawer unit.
constexpr double kLu = 10;

core::TPoint Lu(QPointF P)
{
    return {int32_t(std::lround(P.x() * kLu)), int32_t(std::lround(P.y() * kLu))};
}

void UseStrokeAndFill(render::TVKD2MetaGraphic& G, const TMainShape& S)
{
    const TStroke* stroke = S.StrokeIfAny();
    if (stroke && stroke->Kind != TBrushKind::None)
        G.UsePen(render::TLogPen{
            render::PS_SOLID, {int32_t(std::lround(stroke->Thickness * kLu)), 0}, ColorRefOf(stroke->Color)});
    else
        G.UsePen(render::TLogPen{render::PS_NULL, {0, 0}, 0});
    const TFill* fill = S.FillIfAny();
    if (fill && fill->Kind != TBrushKind::None)
        G.UseBrush(render::TLogBrush{render::BS_SOLID, ColorRefOf(fill->Color), 0});
    else
        G.UseBrush(render::TLogBrush{render::BS_NULL, 0, 0});
}

// Sets (or clears) the recorder of every text shape of the drawer and its figures.
void SetRecorders(TFMRysownik& Drawer, std::vector<TMainText::TDrawn>* Strings)
{
    for (const TElementEntry& e : Drawer.MainShapeList()) {
        if (auto* t = dynamic_cast<TMainText*>(e.Shape.Get()))
            t->Recorder = Strings;
        if (auto* m = dynamic_cast<TMemoLabel*>(e.Shape.Get()))
            m->Recorder = Strings;
        if (auto* figure = dynamic_cast<TFMRysownik*>(e.Object.data()))
            SetRecorders(*figure, Strings);
    }
}

// Records the shapes of a drawer (and its figures, through their placement).
void RecordShapes(render::TVKD2MetaGraphic& G, TFMRysownik& Drawer, const QTransform& Place)
{
    for (const TElementEntry& e : Drawer.MainShapeList()) {
        if (auto* figure = dynamic_cast<TFMRysownik*>(e.Object.data())) {
            if (figure->isVisible())
                RecordShapes(G, *figure, figure->itemTransform(&Drawer) * Place);
            continue;
        }
        TMainShape* s = e.Shape.Get();
        if (!s || !s->GetVisible())
            continue;
        const QTransform m = s->AbsoluteMatrix() * Place;
        if (auto* l = dynamic_cast<TLines*>(s)) {
            UseStrokeAndFill(G, *l);
            G.UseBrush(render::TLogBrush{render::BS_NULL, 0, 0});
            const auto& p = l->Points();
            if (l->PolyLine) {
                std::vector<core::TPoint> points;
                for (QPointF q : p)
                    points.push_back(Lu(m.map(q)));
                G.PolyLine(points);
            } else {
                for (size_t i = 0; i + 1 < p.size(); i += 2) {
                    const core::TPoint points[] = {Lu(m.map(p[i])), Lu(m.map(p[i + 1]))};
                    G.PolyLine(points);
                }
            }
        } else if (auto* r = dynamic_cast<TRectangles*>(s)) {
            UseStrokeAndFill(G, *r);
            for (const QRectF& q : r->Rects()) {
                const QRectF a = m.mapRect(q);
                const core::TPoint points[] = {Lu(a.topLeft()), Lu(a.bottomRight())};
                G.Rectangle(points);
            }
        } else if (auto* p = dynamic_cast<TPolygons*>(s)) {
            UseStrokeAndFill(G, *p);
            std::vector<core::TPoint> points;
            for (QPointF q : p->Points())
                points.push_back(Lu(m.map(q)));
            G.Polygon(points);
        } else if (auto* svg = dynamic_cast<TMainSVG*>(s)) {
            const QRectF a = m.mapRect(svg->LocalRect());
            const core::TPoint points[] = {Lu(a.topLeft()), Lu(a.topRight()), Lu(a.bottomRight())};
            G.StretchSVG(points, svg->SVGImage());
        } else if (dynamic_cast<TMainEllipse*>(s)) {
            UseStrokeAndFill(G, *s);
            const QRectF a = m.mapRect(s->LocalRect());
            const core::TPoint points[] = {Lu(a.topLeft()), Lu(a.bottomRight())};
            G.Ellipse(points);
        }
    }
}

// The pages' pictures are rasterised off the main thread 50 ms after their first
// paint; both sides then draw the finished rendering.
void SettleSVG()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 150) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    editor::WaitForSVGRasterJobs(5000);
    QCoreApplication::processEvents();
}

// The display list of a built page: what its shapes paint, at their places.
std::unique_ptr<render::TVKD2MetaGraphic> Record(TFMRysownik& Page)
{
    // The strings as the text shapes draw them.
    std::vector<TMainText::TDrawn> strings;
    SetRecorders(Page, &strings);
    QImage scratch = PageImage(Page);
    {
        QPainter painter(&scratch);
        Page.PaintContent(painter, {Page.boundingRect()});
    }
    SetRecorders(Page, nullptr);

    auto g = std::make_unique<render::TVKD2MetaGraphic>();
    render::TVKD2CustomCanvas measuring;
    g->SetCanvas(&measuring);
    RecordShapes(*g, Page, QTransform());
    g->SetTextAlign(render::TA_LEFT | render::TA_TOP);
    for (const TMainText::TDrawn& d : strings) {
        render::TLogFontW font;
        font.lfHeight = -std::max(1, int32_t(std::lround(d.Em * kLu)));
        font.lfWeight = (d.Style & model::StyleBit(model::fsBold)) ? 700 : 400;
        render::SetFaceName(font, u"Arial", 5);
        g->UseFont(font);
        g->SetTextColor(ColorRefOf(d.Color));
        const core::TPoint at = Lu(d.Rect.topLeft());
        g->TextOut(at.X, at.Y, {}, d.Text);
    }
    g->SetCanvas(nullptr);
    return g;
}

void PaintOurs(TFMRysownik& Page, QImage& Image)
{
    Image.fill(Qt::white);
    QPainter painter(&Image);
    Page.PaintContent(painter, {Page.boundingRect()});
}

void Replay(render::TVKD2MetaGraphic& G, QImage& Image)
{
    Image.fill(Qt::white);
    QPainter painter(&Image);
    render::TVKD2CustomCanvas canvas;
    canvas.SetPainter(&painter);
    canvas.SetBkMode(render::TRANSPARENT);
    canvas.TransformStore();
    canvas.SetTransform(render::TScaleXY{100, 100}, 0, render::TPointF{0, 0});
    G.SetCanvas(&canvas);
    G.SetPosition(0);
    G.Play(nullptr);
    G.SetCanvas(nullptr);
    canvas.TransformRestore();
}

// The share of 8 x 8 blocks where both images have ink or both have none: glyphs
// rasterise a little differently, what is drawn where must not.
double Agreement(const QImage& A, const QImage& B)
{
    constexpr int kBlock = 8;
    auto inked = [](const QImage& I, int bx, int by) {
        for (int y = by; y < std::min(by + kBlock, I.height()); ++y)
            for (int x = bx; x < std::min(bx + kBlock, I.width()); ++x)
                if (qGray(I.pixel(x, y)) < 160)
                    return true;
        return false;
    };
    int64_t same = 0, all = 0;
    for (int y = 0; y < std::min(A.height(), B.height()); y += kBlock)
        for (int x = 0; x < std::min(A.width(), B.width()); x += kBlock) {
            ++all;
            same += inked(A, x, y) == inked(B, x, y);
        }
    return all ? double(same) / double(all) : 0;
}

void BM_PagePaintOurs(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < g_pages->document->RysownikCount(); ++i)
            PaintOurs(*g_pages->document->Rysownik(i), g_pages->ours[size_t(i)]);
}
BENCHMARK(BM_PagePaintOurs)->Unit(benchmark::kMillisecond);

void BM_PagePaintDisplayList(benchmark::State& state)
{
    for (auto _ : state)
        for (size_t i = 0; i < g_pages->lists.size(); ++i)
            Replay(*g_pages->lists[i], g_pages->reference[i]);
}
BENCHMARK(BM_PagePaintDisplayList)->Unit(benchmark::kMillisecond);

bool SetUpPages(TPages& P)
{
    platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {QStringLiteral(FZ_FORM_MODULE_DIR)});
    core::SetTempFolder(P.copies.path());
    modules::StartUpModules();
    P.adapter = core::New<modules::TTecla3DLL>();
    P.adapter->SetLibFileName(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"));
    P.adapter->SetMode(interfaces::f3m_VKD5);
    P.adapter->SetActive(true);
    IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(P.adapter->GetXML());
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    P.definition = loader.DefinicjaFormularza();
    QString error;
    P.engine = showform::TypeIntoEngine(*P.adapter, showform::ExampleInput(), error);
    if (!P.definition || !P.engine) {
        std::fprintf(stderr, "bench_pagepaint: PDR-1 does not open: %s\n", qPrintable(error));
        return false;
    }
    P.data = core::New<model::TVKD5DaneDokumentu>(static_cast<interfaces::IFormularzeZUV_Doc*>(P.engine.Get()),
                                                  P.definition.Get(), QString());
    P.document = std::make_unique<TFMDokument>();
    P.document->SetDefFormularza(P.definition.Get());
    P.document->SetDaneDokumentu(P.data.Get());
    for (int i = 0; i < P.document->RysownikCount(); ++i) {
        TFMRysownik& page = *P.document->Rysownik(i);
        // At scale 1 every label is below the 20-unit threshold: drawn fitted.
        page.SetPreciseFitText(true);
        page.TworzRysunek();
        P.lists.push_back(Record(page));
        SettleSVG();
        P.ours.push_back(PageImage(page));
        P.reference.push_back(PageImage(page));
    }
    return P.document->RysownikCount() == 3;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        TPages pages;
        g_pages = &pages;
        if (!SetUpPages(pages))
            return 1;
        // Both paint the same pages.
        for (size_t i = 0; i < pages.lists.size(); ++i) {
            PaintOurs(*pages.document->Rysownik(int(i)), pages.ours[i]);
            Replay(*pages.lists[i], pages.reference[i]);
            const double agreement = Agreement(pages.ours[i], pages.reference[i]);
            std::printf("# page %zu: %d records, %.2f%% of the blocks agree\n", i + 1, pages.lists[i]->Count(),
                        agreement * 100);
            if (agreement < 0.99) {
                std::fprintf(stderr, "bench_pagepaint: page %zu differs from its display list\n", i + 1);
                result = 1;
            }
        }
        if (result == 0) {
            bench::AddRatio("pagepaint", "BM_PagePaintOurs", "BM_PagePaintDisplayList");
            result = bench::RunAndReport(argc, argv);
        }
        pages.document.reset();
        pages.data = nullptr;
        pages.engine = nullptr;
        pages.adapter = nullptr;
        modules::ShutDownModules();
        g_pages = nullptr;
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
