// fz-outside-probe: what a user waits for, measured from outside the program. It
// starts the real program on the X display it runs on (scripts/bench gives it a
// virtual one), sends it keys and clicks through XTest as a keyboard and a mouse
// would, and watches the program's windows for changed pixels through X DAMAGE. Each
// figure runs from the moment the input was sent (or the program was started) to the
// pixels a user waits for:
//   startup_ms          start of the process -> its main window painted whole
//   startup_hello_ms    the same for a Qt Widgets hello world (RATIO startup_hello)
//   typing_ms           a digit typed into an amount field of PDR-1 -> its pixels
//   enter_ms            Enter in that field -> the last pixels of the recalculation
//   printwindow_ms      "Twórz PDF" chosen in the file menu -> the print window with the
//                       form drawn in its preview, painted
//   docchooser_cold_ms  the first Ctrl+O of a session on 100,000 documents -> the
//                       documents chooser painted
//   opendoc_ms          one of them opened (Enter in the chooser) -> its pages painted
// and MEMORY opendoc100k: the program's resident size with one document open from the
// 100,000 over the same with it open from a database of one.
// "Painted" is the last change of pixels before the window stays still for a while (a
// blinking caret does not count). Each LATENCY line is the median of --runs runs after
// one that is not counted; the minimum and the 90th percentile follow in words.
// The data live in a folder of the probe's own, seeded by the main road's tool, named to
// the program through the XDG variables and HOME only.
//   fz-outside-probe [--runs N] [--out FOLDER] [--only startup|editing|opening]
//                    [--program PATH]
// --program starts PATH in the program's place (a script that runs it under a
// profiler, say); the figures then include the profiler's cost.
#include "bench/outside/xwatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#ifndef FZ_PROGRAM
#error "the probe is built by bench/outside/CMakeLists.txt, which names the program"
#endif

namespace {

using probe::Clock;
using probe::Ms;
using probe::TDamage;
using probe::TXWatch;

constexpr int kDocuments = 100000;
// The main window's size in the editing session (the form's page fits its width), and
// where its field "18. Poczta" lies then: six Tabs on from it is the amount "23".
constexpr int kSessionWidth = 1280, kSessionHeight = 1000;
constexpr int kField18X = 1030, kField18Y = 792;
constexpr int kTabsTo23 = 6;
// "Twórz PDF" is the tenth item of the file menu ("Plik / formularz", at the left of
// the menu bar).
constexpr int kFileMenuX = 50, kFileMenuY = 8;
constexpr int kDownsToPdf = 10;

// Where a failure leaves a picture of the screen.
TXWatch* gWatch = nullptr;
QString gOut;

[[noreturn]] void Fail(const QString& AWhat)
{
    if (gWatch && !gOut.isEmpty())
        gWatch->GrabScreen().save(gOut + QStringLiteral("/failed.png"), "PNG");
    std::fprintf(stderr, "fz-outside-probe: %s\n", qPrintable(AWhat));
    std::fflush(stderr);
    std::_Exit(1);
}

struct TStats {
    double Median = 0, Min = 0, P90 = 0;
};

TStats StatsOf(std::vector<double> AValues)
{
    if (AValues.empty())
        return {};
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    const double median = n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
    return {median, AValues.front(), AValues[std::min(n - 1, size_t(double(n) * 0.9))]};
}

void PrintLatency(const char* AName, const std::vector<double>& AValues)
{
    const TStats s = StatsOf(AValues);
    std::printf("LATENCY %s %.1f\n", AName, s.Median);
    std::printf("  %s: min %.1f, p90 %.1f, %zu runs\n", AName, s.Min, s.P90, AValues.size());
    std::fflush(stdout);
}

// A prepared folder the program runs on: settings, registry hives, data and forms
// folders all inside it.
struct TFolder {
    QString Root;
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Root + QStringLiteral("/config"));
        env.insert(QStringLiteral("FZ_REGISTRY_DIR"), Root + QStringLiteral("/config/formularze"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), Root + QStringLiteral("/shared"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), Root + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Root + QStringLiteral("/run"));
        env.insert(QStringLiteral("HOME"), Root + QStringLiteral("/home"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }
};

TFolder Seed(const QString& ARoot)
{
    TFolder folder{ARoot};
    for (const char* sub : {"config", "data", "shared", "state", "cache", "run", "home"})
        if (!QDir().mkpath(ARoot + u'/' + QLatin1String(sub)))
            Fail(QStringLiteral("cannot make %1/%2").arg(ARoot, QLatin1String(sub)));
    QFile::setPermissions(ARoot + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                | QFileDevice::ExeOwner);
    QProcess seed;
    QProcessEnvironment env = folder.Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    seed.setProcessEnvironment(env);
    seed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    seed.start(QStringLiteral(FZ_DEMO_SEED), {ARoot, QStringLiteral(FZ_SAMPLE_FORM)});
    if (!seed.waitForFinished(120000) || seed.exitCode() != 0)
        Fail(QStringLiteral("the demonstration folder %1 was not seeded").arg(ARoot));
    return folder;
}

// The one data file of the seeded database and its index.
QString DatabaseFolder(const TFolder& AFolder)
{
    const QDir data(AFolder.Root + QStringLiteral("/dane"));
    for (const QString& sub : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(data.filePath(sub) + QStringLiteral("/DIndex.dta")))
            return data.filePath(sub);
    Fail(QStringLiteral("no document index under %1").arg(data.path()));
}

QByteArray ReadAll(const QString& APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(APath));
    return file.readAll();
}

void WriteAll(const QString& APath, const QByteArray& ABytes)
{
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ABytes) != ABytes.size())
        Fail(QStringLiteral("cannot write %1").arg(APath));
}

// The text of section [AName] of an INI text, its header and blank line included.
QByteArray Section(const QByteArray& AText, const QByteArray& AName)
{
    const QByteArray header = '[' + AName + "]\r\n";
    const qsizetype from = AText.indexOf(header);
    if (from < 0)
        Fail(QStringLiteral("no section [%1] in the seeded database").arg(QString::fromUtf8(AName)));
    const qsizetype to = AText.indexOf("\r\n[", from + header.size());
    return AText.mid(from, to < 0 ? -1 : to + 2 - from);
}

// The seeded return copied into Count documents of the same database, each with an ID
// and a name of its own; the data, dates and check value are the seeded one's.
void GrowDatabase(const TFolder& AFolder, int ACount)
{
    const QString folder = DatabaseFolder(AFolder);
    QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("D_*.dta")}, QDir::Files);
    if (files.size() != 1)
        Fail(QStringLiteral("the seeded database in %1 has not one data file").arg(folder));
    const QString dataPath = dir.filePath(files.front());
    const QByteArray data = ReadAll(dataPath);
    const QByteArray index = ReadAll(dir.filePath(QStringLiteral("DIndex.dta")));
    const QByteArray bom = "\xEF\xBB\xBF";

    const QByteArray list = Section(data, "DocList");
    const qsizetype eq = list.indexOf('=');
    const QByteArray id = list.mid(list.indexOf("\r\n") + 2, eq - list.indexOf("\r\n") - 2);
    const QByteArray symbolLine = list.mid(eq, list.indexOf("\r\n", eq) - eq); // "=PDR-1"
    const QByteArray doc = Section(data, "Doc_" + id);
    const QByteArray hidden = Section(data, "HiddenInfo_" + id);
    const QByteArray params = Section(data, "Params");
    const QByteArray name = Section(index, "Names");
    const QByteArray seededName = name.mid(name.indexOf('=') + 1, name.indexOf("\r\n", name.indexOf('=')) - name.indexOf('=') - 1);
    const auto value = [&](const char* ASection) {
        const QByteArray s = Section(index, ASection);
        const qsizetype at = s.indexOf('=');
        return s.mid(at, s.indexOf("\r\n", at) - at); // "=value"
    };
    const QByteArray area = value("DataAreas"), created = value("CreationDates"), modified = value("ModificationDates");
    const qsizetype rest = index.indexOf("[ShortNames]");
    if (rest < 0)
        Fail(QStringLiteral("no [ShortNames] in the seeded index"));

    QByteArray docList = "[DocList]\r\n", docs, symbols = "[Symbols]\r\n", names = "[Names]\r\n",
               areas = "[DataAreas]\r\n", creations = "[CreationDates]\r\n", modifications = "[ModificationDates]\r\n";
    for (int i = 0; i < ACount; ++i) {
        const QByteArray own = i == 0 ? id : id + '.' + QByteArray::number(i);
        const QByteArray ownName = i == 0 ? seededName : "Zeznanie " + QByteArray::number(i).rightJustified(6, '0');
        docList += own + symbolLine + "\r\n";
        QByteArray section = doc + hidden;
        section.replace(id, own);
        if (i != 0)
            section.replace("Name=" + seededName + "\r\n", "Name=" + ownName + "\r\n");
        docs += section;
        symbols += own + symbolLine + "\r\n";
        names += own + '=' + ownName + "\r\n";
        areas += own + area + "\r\n";
        creations += own + created + "\r\n";
        modifications += own + modified + "\r\n";
    }
    WriteAll(dataPath, bom + docList + "\r\n" + docs + params);
    WriteAll(dir.filePath(QStringLiteral("DIndex.dta")), bom + symbols + "\r\n" + names + "\r\n" + areas + "\r\n"
                                                             + creations + "\r\n" + modifications + "\r\n" + index.mid(rest));
}

// Kilobytes the process holds in memory now.
long ResidentKb(qint64 APid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(APid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// A program started and watched; ended (asked, then killed) when it goes.
class TRun {
public:
    TRun(TXWatch& AX, const QString& AProgram, const QStringList& AArgs, const QProcessEnvironment& AEnv,
         const QString& ALog)
        : FX(AX)
    {
        FX.ForgetWindows();
        FProcess.setProcessEnvironment(AEnv);
        FProcess.setStandardOutputFile(ALog, QIODevice::Append);
        FProcess.setStandardErrorFile(ALog, QIODevice::Append);
        Started = Clock::now();
        FProcess.start(AProgram, AArgs);
        if (!FProcess.waitForStarted(10000))
            Fail(QStringLiteral("%1 did not start").arg(AProgram));
    }
    ~TRun()
    {
        if (Main)
            FX.AskToClose(Main);
        // A changed document makes the program ask whether to save it: then it is
        // told to end, and killed when it does not.
        if (!FProcess.waitForFinished(3000)) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000)) {
                FProcess.kill();
                FProcess.waitForFinished(5000);
            }
        }
        FX.PumpFor(30);
        FX.ForgetWindows();
    }
    qint64 Pid() const { return FProcess.processId(); }
    bool Running() const { return FProcess.state() == QProcess::Running; }

    // Waits for the first mapped window of at least 300 x 200 to be painted whole:
    // answers the milliseconds from the start.
    double WaitMainPainted()
    {
        struct TCover {
            int W = 0, H = 0;
            std::vector<bool> Cells;
            int Covered = 0;
        };
        std::map<unsigned long, TCover> cover;
        constexpr int kCell = 8;
        size_t seen = 0;
        Clock::time_point painted{};
        const bool done = FX.Pump(Clock::now() + std::chrono::seconds(60), [&] {
            for (; seen < FX.Damage().size(); ++seen) {
                const TDamage& d = FX.Damage()[seen];
                if (!FX.IsMapped(d.Window))
                    continue;
                TCover& c = cover[d.Window];
                if (c.Cells.empty()) {
                    FX.WindowSize(d.Window, c.W, c.H);
                    if (c.W < 300 || c.H < 200) {
                        c.W = c.H = -1;
                        c.Cells.assign(1, true);
                    } else {
                        c.Cells.assign(size_t((c.W + kCell - 1) / kCell) * size_t((c.H + kCell - 1) / kCell), false);
                    }
                }
                if (c.W <= 0)
                    continue;
                const int columns = (c.W + kCell - 1) / kCell;
                for (int y = std::max(0, d.Y / kCell); y <= std::min((c.H - 1) / kCell, (d.Y + d.Height - 1) / kCell); ++y)
                    for (int x = std::max(0, d.X / kCell); x <= std::min(columns - 1, (d.X + d.Width - 1) / kCell); ++x)
                        if (!c.Cells[size_t(y * columns + x)]) {
                            c.Cells[size_t(y * columns + x)] = true;
                            ++c.Covered;
                        }
                if (c.Covered * 10 >= int(c.Cells.size()) * 9) {
                    Main = d.Window;
                    painted = d.At;
                    return true;
                }
            }
            return !Running();
        });
        if (!done || !Main)
            Fail(QStringLiteral("no main window was painted"));
        return Ms(Started, painted);
    }

    Clock::time_point Started;
    unsigned long Main = 0;

private:
    TXWatch& FX;
    QProcess FProcess;
};

// Sends the input and answers the time it was sent.
Clock::time_point Send(TXWatch& AX, const std::vector<std::string>& AChord)
{
    AX.ClearDamage();
    const auto sent = Clock::now();
    AX.Key(AChord);
    return sent;
}

// The first mapped window of at least 300 x 200, other than AOld, that appears within
// AMaxMs; 0 when none does.
unsigned long WaitNewWindow(TXWatch& AX, unsigned long AOld, int AMaxMs)
{
    unsigned long found = 0;
    AX.Pump(Clock::now() + std::chrono::milliseconds(AMaxMs), [&] {
        for (unsigned long w : AX.MappedWindows()) {
            int width = 0, height = 0;
            if (w == AOld)
                continue;
            AX.WindowSize(w, width, height);
            if (width >= 300 && height >= 200) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Milliseconds of processor time the process has used (its threads' too).
long CpuMs(qint64 APid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in brackets and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr long kMsPerTick = 10; // the kernel's USER_HZ is 100
    return fields.size() > 12 ? (fields[11].toLong() + fields[12].toLong()) * kMsPerTick : 0;
}

// Waits until the window is at rest: no change of its pixels larger than ACaretArea
// and the program idle (under a fifth of a processor) for AQuietMs together. Answers
// the milliseconds from AFrom to the window's last change; with AMustChange a window
// that did not change at all is not at rest yet.
double Rest(TXWatch& AX, const TRun& ARun, unsigned long AWindow, Clock::time_point AFrom, int AQuietMs, int AMaxMs,
            int64_t ACaretArea, const char* AWhat, bool AMustChange = true)
{
    const auto end = Clock::now() + std::chrono::milliseconds(AMaxMs);
    constexpr int kSliceMs = 50;
    Clock::time_point lastChange = AFrom, busyUntil = Clock::now();
    bool changed = false;
    size_t seen = 0;
    while (Clock::now() < end) {
        const long cpu = CpuMs(ARun.Pid());
        const auto slice = Clock::now();
        AX.PumpFor(kSliceMs);
        const long used = CpuMs(ARun.Pid()) - cpu;
        const auto now = Clock::now();
        if (double(used) > 0.2 * Ms(slice, now))
            busyUntil = now;
        for (; seen < AX.Damage().size(); ++seen) {
            const TDamage& d = AX.Damage()[seen];
            if (d.Window == AWindow && d.Area() > ACaretArea && d.At > AFrom) {
                lastChange = std::max(lastChange, d.At);
                changed = true;
            }
        }
        if ((changed || !AMustChange) && Ms(std::max(lastChange, busyUntil), now) >= AQuietMs)
            return Ms(AFrom, lastChange);
        if (!ARun.Running())
            Fail(QStringLiteral("%1: the program has gone").arg(QLatin1String(AWhat)));
    }
    Fail(QStringLiteral("%1: the window did not come to rest in %2 ms").arg(QLatin1String(AWhat)).arg(AMaxMs));
}

// The largest change of AWindow while nothing is sent for AMs: its blinking caret.
int64_t CaretArea(TXWatch& AX, unsigned long AWindow, int AMs)
{
    AX.ClearDamage();
    AX.PumpFor(AMs);
    int64_t area = 0;
    for (const TDamage& d : AX.Damage())
        if (d.Window == AWindow)
            area = std::max(area, d.Area());
    return area;
}

void Shot(TXWatch& AX, unsigned long AWindow, const QString& AOut, const char* AName)
{
    AX.Grab(AWindow).save(AOut + u'/' + QLatin1String(AName) + QStringLiteral(".png"), "PNG");
}

struct TOptions {
    int Runs = 15;
    QString Out;
    QString Only; // startup, editing or opening; empty for all
    QString Program = QStringLiteral(FZ_PROGRAM); // another start of it (under a profiler)
    bool Runs_(const char* APart) const { return Only.isEmpty() || Only == QLatin1String(APart); }
};

// Start-ups of the program and of the hello world, alternating, each after one that
// is not counted.
void MeasureStartup(TXWatch& AX, const TFolder& ADemo, const TOptions& AOptions)
{
    std::vector<double> ours, hello, created, mapped;
    QString size = QStringLiteral("760x565");
    for (int i = 0; i <= AOptions.Runs; ++i) {
        {
            TRun run(AX, AOptions.Program, {}, ADemo.Environment(), AOptions.Out + QStringLiteral("/program.log"));
            const double ms = run.WaitMainPainted();
            if (i > 0) {
                ours.push_back(ms);
                created.push_back(Ms(run.Started, AX.FirstCreatedAt()));
                mapped.push_back(Ms(run.Started, AX.MappedAt(run.Main)));
            }
            int w = 0, h = 0;
            AX.WindowSize(run.Main, w, h);
            size = QStringLiteral("%1x%2").arg(w).arg(h);
            if (i == 0) {
                Rest(AX, run, run.Main, Clock::now(), 300, 30000, 400, "a step", false);
                Shot(AX, run.Main, AOptions.Out, "01-start");
            }
        }
        {
            TRun run(AX, QStringLiteral(FZ_HELLO), {size}, ADemo.Environment(), AOptions.Out + QStringLiteral("/hello.log"));
            const double ms = run.WaitMainPainted();
            if (i > 0)
                hello.push_back(ms);
        }
    }
    std::printf("  startup: the first window made at %.1f ms, the main window mapped at %.1f (medians)\n",
                StatsOf(created).Median, StatsOf(mapped).Median);
    PrintLatency("startup_ms", ours);
    PrintLatency("startup_hello_ms", hello);
    std::printf("RATIO startup_hello %.3f\n", StatsOf(ours).Median / StatsOf(hello).Median);
}

// Ctrl+O in the main window: the chooser, the first document ticked and opened. The
// times of both, from the keys to the windows at rest.
void OpenFirstDocument(TXWatch& AX, TRun& ARun, int64_t ACaret, double& AChooserMs, double& AOpenMs)
{
    AX.Focus(ARun.Main);
    auto sent = Send(AX, {"Control_L", "o"});
    const unsigned long chooser = WaitNewWindow(AX, ARun.Main, 120000);
    if (!chooser)
        Fail(QStringLiteral("Ctrl+O showed no documents chooser"));
    AChooserMs = Rest(AX, ARun, chooser, sent, 500, 120000, ACaret, "the documents chooser");
    AX.Focus(chooser);
    for (const char* key : {"Down", "space"}) {
        AX.Key({key});
        Rest(AX, ARun, chooser, Clock::now(), 300, 30000, ACaret, "a step", false);
    }
    sent = Send(AX, {"Return"});
    AX.Pump(Clock::now() + std::chrono::seconds(60), [&] { return !AX.IsMapped(chooser); });
    if (AX.IsMapped(chooser))
        Fail(QStringLiteral("Enter in the documents chooser opened nothing"));
    AOpenMs = Rest(AX, ARun, ARun.Main, sent, 500, 60000, ACaret, "the opened document");
}

// The first Ctrl+O of a session and the opening of one document, each run in a fresh
// program; the resident size after the opening, in kilobytes (the median).
long MeasureOpening(TXWatch& AX, const TFolder& AFolder, const TOptions& AOptions, int ARuns, const char* AChooserName,
                    const char* AOpenName, const char* AShot)
{
    std::vector<double> chooser, open, rss;
    for (int i = 0; i <= ARuns; ++i) {
        TRun run(AX, AOptions.Program, {}, AFolder.Environment(), AOptions.Out + QStringLiteral("/program.log"));
        run.WaitMainPainted();
        Rest(AX, run, run.Main, Clock::now(), 300, 10000, 400, "a step", false);
        double c = 0, o = 0;
        OpenFirstDocument(AX, run, 400, c, o);
        if (i == 0) {
            Shot(AX, run.Main, AOptions.Out, AShot);
            // The seeded index has no [Params]: the first Ctrl+O on it rebuilds it.
            if (AChooserName)
                std::printf("  %s with the index rebuilt (the first run): %.1f\n", AChooserName, c);
        }
        if (i > 0) {
            chooser.push_back(c);
            open.push_back(o);
            rss.push_back(double(ResidentKb(run.Pid())));
        }
    }
    if (AChooserName)
        PrintLatency(AChooserName, chooser);
    if (AOpenName)
        PrintLatency(AOpenName, open);
    return long(StatsOf(rss).Median);
}

// One program on the seeded return: typing into its amount field, Enter, and "Twórz PDF".
void MeasureEditing(TXWatch& AX, const TFolder& ADemo, const TOptions& AOptions)
{
    TRun run(AX, AOptions.Program, {}, ADemo.Environment(), AOptions.Out + QStringLiteral("/program.log"));
    run.WaitMainPainted();
    AX.Resize(run.Main, kSessionWidth, kSessionHeight);
    Rest(AX, run, run.Main, Clock::now(), 300, 10000, 400, "a step", false);
    double chooserMs = 0, openMs = 0;
    OpenFirstDocument(AX, run, 400, chooserMs, openMs);

    // Into "23" as a user gets there: a click on "18. Poczta", then Tab.
    int x = 0, y = 0;
    AX.Focus(run.Main);
    AX.WindowToRoot(run.Main, kField18X, kField18Y, x, y);
    AX.Click(x, y);
    Rest(AX, run, run.Main, Clock::now(), 300, 30000, 400, "a step", false);
    for (int i = 0; i < kTabsTo23; ++i) {
        AX.Key({"Tab"});
        Rest(AX, run, run.Main, Clock::now(), 200, 30000, 400, "a step", false);
    }
    const int64_t caret = std::max<int64_t>(CaretArea(AX, run.Main, 1200), 64);
    Shot(AX, run.Main, AOptions.Out, "02-pole-23");

    std::vector<double> typing, enter;
    for (int i = 0; i <= AOptions.Runs; ++i) {
        // The old amount rubbed out, so that each digit is a new value to recalculate.
        AX.Key({"End"});
        for (int k = 0; k < 16; ++k)
            AX.Key({"BackSpace"});
        Rest(AX, run, run.Main, Clock::now(), 300, 30000, caret, "a step", false);
        const std::string digit(1, char('1' + i % 9));
        const auto typed = Send(AX, {digit});
        Clock::time_point first{};
        const bool seen = AX.Pump(typed + std::chrono::seconds(5), [&] {
            for (const TDamage& d : AX.Damage())
                if (d.Window == run.Main && d.Area() > caret) {
                    first = d.At;
                    return true;
                }
            return false;
        });
        if (!seen)
            Fail(QStringLiteral("a digit typed into the amount field changed no pixels"));
        Rest(AX, run, run.Main, typed, 300, 5000, caret, "the typed digit");
        if (i == 0)
            Shot(AX, run.Main, AOptions.Out, "03-cyfra");
        const auto sent = Send(AX, {"Return"});
        const double e = Rest(AX, run, run.Main, sent, 400, 10000, caret, "Enter in the amount field");
        if (i == 0)
            Shot(AX, run.Main, AOptions.Out, "04-enter");
        if (i > 0) {
            typing.push_back(Ms(typed, first));
            enter.push_back(e);
        }
    }
    Shot(AX, run.Main, AOptions.Out, "05-po-wpisywaniu");
    PrintLatency("typing_ms", typing);
    PrintLatency("enter_ms", enter);

    // "Twórz PDF" from the file menu: the menu opened with a click, the item reached
    // with Down, chosen with Enter; the print window closed with Escape.
    AX.Key({"Escape"});
    Rest(AX, run, run.Main, Clock::now(), 300, 30000, caret, "a step", false);
    std::vector<double> print;
    for (int i = 0; i <= AOptions.Runs; ++i) {
        AX.Focus(run.Main);
        AX.WindowToRoot(run.Main, kFileMenuX, kFileMenuY, x, y);
        AX.Click(x, y);
        AX.PumpFor(300);
        for (int k = 0; k < kDownsToPdf; ++k) {
            AX.Key({"Down"});
            AX.PumpFor(20);
        }
        AX.PumpFor(200);
        const auto sent = Send(AX, {"Return"});
        const unsigned long window = WaitNewWindow(AX, run.Main, 30000);
        if (!window)
            Fail(QStringLiteral("\"Twórz PDF\" showed no print window"));
        const double ms = Rest(AX, run, window, sent, 500, 30000, caret, "the print window");
        if (i == 0)
            Shot(AX, window, AOptions.Out, "06-okno-wydruku");
        else
            print.push_back(ms);
        AX.Focus(window);
        AX.Key({"Escape"});
        AX.Pump(Clock::now() + std::chrono::seconds(10), [&] { return !AX.IsMapped(window); });
        if (AX.IsMapped(window))
            Fail(QStringLiteral("Escape did not close the print window"));
        Rest(AX, run, run.Main, Clock::now(), 300, 30000, caret, "a step", false);
    }
    PrintLatency("printwindow_ms", print);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    TOptions options;
    const QStringList args = application.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            options.Runs = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--out") && i + 1 < args.size())
            options.Out = args[++i];
        else if (args[i] == QStringLiteral("--only") && i + 1 < args.size())
            options.Only = args[++i];
        else if (args[i] == QStringLiteral("--program") && i + 1 < args.size())
            options.Program = args[++i];
        else
            Fail(QStringLiteral("usage: fz-outside-probe [--runs N] [--out FOLDER] [--only startup|editing|opening] [--program PATH]"));
    }
    TXWatch x;
    if (!x.Error().empty())
        Fail(QString::fromStdString(x.Error()));
    QTemporaryDir work;
    if (!work.isValid())
        Fail(QStringLiteral("no temporary folder"));
    if (options.Out.isEmpty())
        options.Out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(options.Out);
    gWatch = &x;
    gOut = options.Out;

    const TFolder demo = Seed(work.filePath(QStringLiteral("demo")));
    if (options.Runs_("startup"))
        MeasureStartup(x, demo, options);
    if (options.Runs_("editing"))
        MeasureEditing(x, demo, options);
    if (!options.Runs_("opening"))
        return 0;
    const TFolder large = Seed(work.filePath(QStringLiteral("demo100k")));
    GrowDatabase(large, kDocuments);
    const long one = MeasureOpening(x, demo, options, 3, nullptr, nullptr, "07-otwarty-z-1");
    const long many = MeasureOpening(x, large, options, options.Runs, "docchooser_cold_ms", "opendoc_ms",
                                     "08-otwarty-ze-100000");
    std::printf("  resident after opening one document: %ld kB of 1, %ld kB of %d\n", one, many, kDocuments);
    std::printf("MEMORY opendoc100k %.3f\n", one > 0 ? double(many) / double(one) : 0.0);
    std::printf("  pictures of the steps: %s\n", qPrintable(options.Out));
    return 0;
}
