// Twenty files of 5 MB from a loopback HTTPS server: our download set with four
// workers against the curl command line fetching the same files four at a time. Both
// write the files; both results are checked against what the server sent.
#include "bench/support.h"
#include "core/net/downloadfiles.h"
#include "core/net/internetsettings.h"
#include "core/startup.h"
#include "tests/support/loopbackserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFiles = 20;
constexpr int kSize = 5 * 1024 * 1024;

// Fills one file's 5 MiB from a linear congruential generator seeded with i + 1, so the files
// differ from each other and a mix-up between them shows in Check. The same index yields the same
// bytes in every run.
QByteArray Content(int i)
{
    QByteArray bytes(kSize, Qt::Uninitialized);
    uint32_t seed = uint32_t(i + 1);
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. For file 0 the seed goes from 1 to 1015568748, whose top byte is 60.
        b = char(seed >> 24);
    }
    return bytes;
}

struct Fixture
{
    Fixture()
    {
        for (int i = 0; i < kFiles; ++i)
            contents.push_back(Content(i));
        server = std::make_unique<testsupport::LoopbackServer>(testsupport::LoopbackServer::Mode::Https,
                                                               testsupport::FixtureIdentity(u"server"_qs));
        // The target is the slash and the file's index as Url builds it: "/7" gives 7 and answers
        // with contents[7]. The handler keeps this, so the fixture has to stay at one address
        // while the server lives.
        server->SetHandler([this](const testsupport::Request& r) {
            const int i = r.target.mid(1).toInt();
            return testsupport::Reply{200, "OK", contents[size_t(i)]};
        });
        caFile = testsupport::CertFolder() + u"/ca.pem"_qs;
    }
    QString Url(int i) const { return server->Url(QStringLiteral("/%1").arg(i)); }

    // A missing, short or altered file ends the whole process, so no time is reported for a failed
    // download.
    void Check(const QString& folder) const
    {
        for (int i = 0; i < kFiles; ++i) {
            QFile f(folder + QStringLiteral("/f%1").arg(i));
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != contents[size_t(i)]) {
                std::fprintf(stderr, "download bench: file %d differs\n", i);
                std::abort();
            }
        }
    }

    std::vector<QByteArray> contents;
    // Declared after contents, so it is destroyed first and its handler cannot outlive the bytes
    // it reads.
    std::unique_ptr<testsupport::LoopbackServer> server;
    QString caFile;
};

// Made on first use, freed before the application object goes.
std::unique_ptr<Fixture>& FixtureCell()
{
    static std::unique_ptr<Fixture> cell;
    return cell;
}

Fixture& Data()
{
    if (!FixtureCell())
        FixtureCell() = std::make_unique<Fixture>();
    return *FixtureCell();
}

void BM_DownloadSet(benchmark::State& state)
{
    // Fetched before the loop, so that generating the contents and starting the server is not
    // timed.
    Fixture& fx = Data();
    for (auto _ : state) {
        QTemporaryDir dir;
        platform::IntfPtr<core::TTarn2LIBDownloadFiles> set(new core::TTarn2LIBDownloadFiles);
        set->CAFile = fx.caFile;
        core::TTarn2LIBInternetSettings direct;
        direct.SetIgnoreProxy(true);
        set->SetInternetSettings(direct.asString());
        bool ended = false;
        // Index -1 is taken as the end of the whole set; the |= keeps the flag up through later
        // calls.
        set->SetOnProgress([&](platform::TObject*, int32_t index, bool&, bool&) { ended |= index == -1; });
        for (int i = 0; i < kFiles; ++i)
            set->AddFile(fx.Url(i), kSize, dir.path() + QStringLiteral("/f%1").arg(i));
        set->SetMaxThreadCount(4);
        set->Download(false);
        QDeadlineTimer deadline(120000);
        while (!ended && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Reading 100 MiB back for the comparison is left out of the time. Removing the folder, at
        // the end of the body, is timed on both sides.
        state.PauseTiming();
        fx.Check(dir.path());
        state.ResumeTiming();
    }
}

void BM_CurlParallel(benchmark::State& state)
{
    Fixture& fx = Data();
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        state.SkipWithError("no curl command");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        // The limit of four matches SetMaxThreadCount(4), and the proxy is bypassed as on the
        // other side. With --fail an HTTP error is not saved as a file's content.
        QStringList args{u"--silent"_qs, u"--fail"_qs,   u"--parallel"_qs, u"--parallel-max"_qs,
                         u"4"_qs,        u"--cacert"_qs, fx.caFile,        u"--noproxy"_qs,
                         u"*"_qs};
        for (int i = 0; i < kFiles; ++i)
            args << u"-o"_qs << dir.path() + QStringLiteral("/f%1").arg(i) << fx.Url(i);
        QProcess p;
        p.start(curl, args);
        // The server lives on this thread's event loop's neighbour thread; wait here.
        p.waitForFinished(120000);
        state.PauseTiming();
        fx.Check(dir.path());
        state.ResumeTiming();
    }
}

// Wall time is used because much of the work runs outside this thread, for curl even in another
// process.
BENCHMARK(BM_DownloadSet)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_CurlParallel)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::StartUpCore();
    bench::AddRatio("download", "BM_DownloadSet", "BM_CurlParallel");
    const int rc = bench::RunAndReport(argc, argv);
    FixtureCell().reset();
    core::ShutDownCore();
    return rc;
}
