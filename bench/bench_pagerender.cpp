// Drawing a filled form's page to a 150 dpi PNG: our recording, replay and encoding
// against pdftoppm rendering the PDF we wrote of the same page. pdftoppm runs as a
// child process, so its CPU time is taken from the children's usage.
#include "bench/support.h"

#include "core/startup.h"
#include "model/startup.h"
#include "samples/pagerender/pagerender.h"
#include "tests/support/testdata.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kDpi = 150;

struct Fixture
{
    QTemporaryDir dir;
    pagerender::TFilledForm form;
    QString pdf = dir.filePath(QStringLiteral("page1.pdf"));
    QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    bool ok = false;

    Fixture()
    {
        const QString data = testsupport::TestDataPath(u"older/");
        ok = form.Load(data + QStringLiteral("pagerender_form.xml"), data + QStringLiteral("pagerender_doc.xml"))
            && form.WritePdf(1, pdf) && !pdftoppm.isEmpty();
    }

    QString Ours()
    {
        const QString file = dir.filePath(QStringLiteral("ours.png"));
        form.RenderImage(1, kDpi).save(file, "PNG");
        return file;
    }

    QString Reference()
    {
        const QString prefix = dir.filePath(QStringLiteral("reference"));
        QProcess p;
        p.start(pdftoppm,
                {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                 pdf, prefix});
        p.waitForFinished(120000);
        return prefix + QStringLiteral(".png");
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_PageRenderOurs(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Shared().Ours());
}

// The time of each iteration is pdftoppm's own CPU time.
void BM_PageRenderPdftoppm(benchmark::State& state)
{
    for (auto _ : state) {
        const double before = ChildrenCpuSeconds();
        benchmark::DoNotOptimize(Shared().Reference());
        state.SetIterationTime(ChildrenCpuSeconds() - before);
    }
}

BENCHMARK(BM_PageRenderOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PageRenderPdftoppm)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The share of sampled pixels of equal colour (within a small tolerance).
double Agreement(const QImage& a, const QImage& b)
{
    int same = 0, all = 0;
    for (int y = 2; y < std::min(a.height(), b.height()) - 2; y += 7)
        for (int x = 2; x < std::min(a.width(), b.width()) - 2; x += 7) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            ++all;
            if (std::abs(p.red() - q.red()) < 48 && std::abs(p.green() - q.green()) < 48
                && std::abs(p.blue() - q.blue()) < 48)
                ++same;
        }
    return all ? double(same) / all : 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        Fixture& f = Shared();
        if (!f.ok) {
            std::fprintf(stderr, "bench_pagerender: %s\n",
                         f.pdftoppm.isEmpty() ? "pdftoppm missing (scripts/setup)" : qPrintable(f.form.Error()));
            return 1;
        }
        // Both draw the same page.
        const QImage ours(f.Ours()), reference(f.Reference());
        const double agreement = Agreement(ours, reference);
        std::printf("pagerender: ours %dx%d, pdftoppm %dx%d, %.1f %% of sampled pixels agree\n", ours.width(),
                    ours.height(), reference.width(), reference.height(), agreement * 100);
        if (std::abs(ours.width() - reference.width()) > 2 || std::abs(ours.height() - reference.height()) > 2
            || agreement < 0.97) {
            std::fprintf(stderr, "bench_pagerender: the two pages differ\n");
            return 1;
        }
        result = bench::RunAndReport(argc, argv);
        // CPU time of ours against pdftoppm's, medians of the same run.
        std::vector<double> oursTimes, referenceTimes;
        for (int i = 0; i < 7; ++i) {
            const std::clock_t start = std::clock();
            f.Ours();
            oursTimes.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
            const double before = ChildrenCpuSeconds();
            f.Reference();
            referenceTimes.push_back(ChildrenCpuSeconds() - before);
        }
        const double referenceTime = Median(referenceTimes);
        if (referenceTime > 0)
            std::printf("RATIO pagerender %.3f\n", Median(oursTimes) / referenceTime);
        else
            std::printf("RATIO pagerender n/a\n");
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
