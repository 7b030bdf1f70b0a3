// Zooming a page that holds a page-sized SVG picture: 20 zoom steps 10 ms apart (each
// 5 % larger), the page painted at each step into an 1200 x 900 view. Each paint
// draws the bitmap held, stretched, and restarts the 50 ms wait; one rasterisation at
// the final size follows, off the main thread. "LATENCY svgzoom_ms": the median of the
// main thread's paint per step (the largest is printed too; the rasterisation is timed
// apart). The target is 16 ms. Checked: one rendering for the whole zoom, and the
// bitmap it handed over equals the picture rendered directly at that size.
#include "core/startup.h"
#include "editor/classes/shapes.h"
#include "editor/classes/svgraster.h"
#include "model/startup.h"
#include "render/pictures/svgimage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// An A4 page of lines, boxes and texts, as a form's background picture is drawn.
QByteArray ZoomPicture()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"595\" height=\"842\" viewBox=\"0 0 595 842\">"
                     "<rect width=\"595\" height=\"842\" fill=\"#f8f8f0\"/>";
    for (int i = 0; i < 120; ++i) {
        const int y = 30 + i * 6;
        svg +=
            QStringLiteral("<line x1=\"20\" y1=\"%1\" x2=\"575\" y2=\"%1\" stroke=\"#808080\" stroke-width=\"0.5\"/>")
                .arg(y)
                .toUtf8();
    }
    for (int i = 0; i < 300; ++i) {
        const int x = 20 + (i % 10) * 55, y = 30 + (i / 10) * 26;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"50\" height=\"20\" fill=\"#e8f0ff\" stroke=\"#204080\" "
                              "stroke-width=\"0.7\" rx=\"2\"/><text x=\"%3\" y=\"%4\" font-size=\"6\" "
                              "font-family=\"sans-serif\">Poz. %5</text>")
                   .arg(x)
                   .arg(y)
                   .arg(x + 3)
                   .arg(y + 12)
                   .arg(i + 1)
                   .toUtf8();
    }
    return svg + "</svg>";
}

double ZoomPaint(editor::TMainSVG& Shape, QImage& View, double Scale)
{
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&View);
        painter.fillRect(View.rect(), Qt::gray);
        painter.scale(Scale, Scale);
        Shape.Paint(painter);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ZoomWait(int Ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < Ms) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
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
        const auto picture = render::GetSVGImageByHex(ZoomPicture().toHex(), QStringLiteral("zoom.svg"));
        auto shape = core::NewIntf<editor::TMainSVG>();
        shape->SetSize(595, 842);
        shape->SetSVGImage(picture);
        QImage view(1200, 900, QImage::Format_ARGB32_Premultiplied);

        // The page shown at 1.5: its rendering arrives and is drawn.
        double scale = 1.5;
        ZoomPaint(*shape, view, scale);
        ZoomWait(70);
        ZoomPaint(*shape, view, scale);
        editor::WaitForSVGRasterJobs(-1);
        ZoomWait(5);
        ZoomPaint(*shape, view, scale);

        const int64_t before = editor::SVGRasterJobsStarted();
        std::vector<double> paints;
        for (int step = 0; step < 20; ++step) {
            scale *= 1.05;
            paints.push_back(ZoomPaint(*shape, view, scale));
            ZoomWait(10);
        }
        // 50 ms after the last step: the high-quality paint starts the one rendering.
        ZoomWait(70);
        paints.push_back(ZoomPaint(*shape, view, scale));
        const auto rasterStart = std::chrono::steady_clock::now();
        editor::WaitForSVGRasterJobs(-1);
        const double raster =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - rasterStart).count();
        ZoomWait(5);
        const int64_t jobs = editor::SVGRasterJobsStarted() - before;

        const double w = 595 * scale * editor::TMainSVG::BitmapFactor(595 * scale, 842 * scale);
        const double h = 842 * scale * editor::TMainSVG::BitmapFactor(595 * scale, 842 * scale);
        const QImage held = shape->ZBitmap().GetBitmap();
        const QImage direct = picture->GetSVGBitmap(float(w), float(h), false, 0);
        if (jobs != 1 || held.isNull() || held != direct) {
            std::fprintf(stderr, "bench_svgzoom: %lld renderings, the bitmap held %s the direct rendering\n",
                         static_cast<long long>(jobs), held == direct ? "equals" : "differs from");
            result = 1;
        }
        std::sort(paints.begin(), paints.end());
        std::printf("# %lld rendering of %d x %d pixels in %.1f ms off the main thread; largest paint %.1f ms\n",
                    static_cast<long long>(jobs), held.width(), held.height(), raster, paints.back());
        std::printf("LATENCY svgzoom_ms %.1f\n", paints[paints.size() / 2]);
    }
    editor::WaitForSVGRasterJobs(-1);
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
