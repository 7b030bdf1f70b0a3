// The program's start on the demonstration folder that scripts/run seeds (settings,
// registry hives, data folder and forms folder with PDR-1, one saved return): from the
// start of the process (the dynamic loader's work included) to the end of the main
// window's first paint, offscreen; the forms catalogue's refresh runs after that and is
// not counted. A program starts once per process, so each start runs in a child process
// of this benchmark ("--once"), which says when its main window has painted; this
// process reads the time then. "LATENCY startup_offscreen_ms": the median over 15
// starts after one warm-up start (the outside probe's startup_ms measures the same on
// an X display, to the pixels).
#include "app/main/fendozuvform.h"
#include "app/main/program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRuns = 15;

void StartupEnvironment(const QString& Demo, const QString& Runtime)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Demo + QStringLiteral("/config")));
    qputenv("FZ_REGISTRY_DIR", QFile::encodeName(Demo + QStringLiteral("/config/formularze")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Demo + QStringLiteral("/data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(Demo + QStringLiteral("/shared")));
    qputenv("HOME", QFile::encodeName(Demo + QStringLiteral("/home")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime));
}

// Notes the first paint of a widget of the main window.
class TPaintWatch : public QObject
{
public:
    bool Painted = false;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(Watched); widget && qobject_cast<app::TFendoZUVForm*>(widget->window()))
                Painted = true;
        return false;
    }
};

// One start in this process: says "PAINTED" once the main window's first paint is done.
int StartOnce(int argc, char** argv)
{
    QElapsedTimer timer;
    timer.start();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TPaintWatch watch;
    application.installEventFilter(&watch);
    app::TProgramBody body;
    if (body.Start({}) != app::TProgramBody::TStart::Started)
        return 1;
    app::TFendoZUVForm* main = body.MainWindow();
    // A paint and its flush run in one pass of the event loop.
    while (main && !watch.Painted && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    application.removeEventFilter(&watch);
    if (!main || !watch.Painted)
        return 1;
    std::printf("PAINTED\n");
    std::fflush(stdout);
    // The start-up steps finish before the program goes.
    QElapsedTimer settle;
    settle.start();
    while (!main->FormInitialized() && settle.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    body.ShutDown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
#ifndef FZ_DEMO_SEED
    (void)argc;
    (void)argv;
    std::printf("no demonstration folder tool in this build\n");
    return 0;
#else
    if (argc >= 4 && std::strcmp(argv[1], "--once") == 0) {
        StartupEnvironment(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return StartOnce(argc, argv);
    }
    QTemporaryDir root;
    const QString demo = root.filePath(QStringLiteral("demo"));
    for (const char* sub : {"config", "data", "home", "shared"})
        QDir().mkpath(demo + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    StartupEnvironment(demo, root.path());

    QProcess seed;
    seed.start(QStringLiteral(FZ_DEMO_SEED), {demo, QStringLiteral(FZ_SAMPLE_FORM)});
    if (!seed.waitForFinished(120000) || seed.exitCode() != 0) {
        std::printf("the demonstration folder could not be seeded: %s\n", seed.readAllStandardError().constData());
        return 1;
    }

    std::vector<double> times;
    bool allShown = true;
    for (int run = 0; run <= kRuns; ++run) {
        QProcess child;
        QElapsedTimer timer;
        timer.start();
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--once"), demo, root.path()});
        QByteArray out;
        double ms = -1;
        while (ms < 0 && child.waitForReadyRead(60000)) {
            out += child.readAllStandardOutput();
            if (out.contains("PAINTED\n"))
                ms = double(timer.nsecsElapsed()) / 1e6;
        }
        const bool finished = child.waitForFinished(60000);
        if (!finished || child.exitCode() != 0 || ms < 0) {
            allShown = false;
            continue;
        }
        if (run > 0) // the first start warms the file caches up
            times.push_back(ms);
    }
    if (times.empty()) {
        std::printf("no start showed its window\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("program start on the demonstration folder until the main window has painted: median %.1f ms, "
                "fastest %.1f ms, slowest %.1f ms%s\n",
                median, times.front(), times.back(), allShown ? "" : " (SOME START FAILED)");
    std::printf("LATENCY startup_offscreen_ms %.1f\n", median);
    return allShown ? 0 : 1;
#endif
}
