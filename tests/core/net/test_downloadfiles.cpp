/*
 * Runs a download set against a loopback HTTPS server and checks files, errors and progress
 * reports. A test adds files with an address, an expected size (0 for unknown) and a destination,
 * then starts the workers. The fixture's progress handler records each reported index and passes
 * the call on to the test's own hook, which can break, suspend or reconfigure the run. A
 * background run reports -1 at its end, and its reports arrive only while this thread runs events,
 * so a test pumps events until -1 is there before it reads the results. A modal run gives its
 * results on return and sends no -1.
 */
#include "core/net/downloadfiles.h"
#include "core/net/internetsettings.h"
#include "platform/os/fileio.h"
#include "tests/support/loopbackserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace core;
using testsupport::LoopbackServer;
using testsupport::Reply;
using testsupport::Request;

namespace {

class DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString certs = testsupport::CertFolder();
        server_ =
            std::make_unique<LoopbackServer>(LoopbackServer::Mode::Https, testsupport::FixtureIdentity(u"server"_qs));
        set_ = platform::IntfPtr<TTarn2LIBDownloadFiles>(core::New<TTarn2LIBDownloadFiles>());
        // The server shows a certificate of the test CA, so without this file the set's requests
        // would be refused.
        set_->CAFile = certs + u"/ca.pem"_qs;
        TTarn2LIBInternetSettings direct;
        // A proxy from the machine's environment could otherwise take the loopback requests. The
        // set receives the settings as packed text.
        direct.SetIgnoreProxy(true);
        set_->SetInternetSettings(direct.asString());
        set_->SetOnProgress([this](platform::TObject*, int32_t index, bool& breakFile, bool& breakAll) {
            // Recorded before the hook runs, so a report counts even when the hook breaks the
            // transfer. The hook is looked up at each report, which lets a test assign onProgress_
            // after SetUp.
            reports_ << index;
            if (onProgress_)
                onProgress_(index, breakFile, breakAll);
        });
    }

    QString Dest(int i) const { return dir_.path() + QStringLiteral("/file%1.bin").arg(i); }

    // Runs the main thread's events until the set reports its end.
    void WaitForEnd()
    {
        // The deadline bounds the loop, so a run that never ends fails on the assertion below
        // after 30 s instead of hanging the tests.
        QDeadlineTimer deadline(30000);
        while (!reports_.contains(-1) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // A failed ASSERT leaves only this helper; the test that called it goes on to its own
        // checks.
        ASSERT_TRUE(reports_.contains(-1));
        EXPECT_TRUE(set_->GetFinished());
    }

    static QByteArray Read(const QString& name)
    {
        QFile f(name);
        // A file that cannot be opened reads as "<missing>", which keeps it apart from an empty
        // file in a failed comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
    std::unique_ptr<LoopbackServer> server_;
    // Declared after the folder and the server, so it is released before both of them.
    platform::IntfPtr<TTarn2LIBDownloadFiles> set_;
    QList<int32_t> reports_;
    std::function<void(int32_t, bool&, bool&)> onProgress_;
};

TEST(DownloadRangesTest, WorkersTakeContiguousRanges)
{
    using R = std::vector<std::pair<int32_t, int32_t>>;
    // Ranges include both ends. Ten files over three workers give 3, 3 and 4 files, the odd one
    // going to the last worker.
    EXPECT_EQ(TTarn2LIBDownloadFiles::WorkerRanges(10, 3), (R{{0, 2}, {3, 5}, {6, 9}}));
    EXPECT_EQ(TTarn2LIBDownloadFiles::WorkerRanges(2, 2), (R{{0, 0}, {1, 1}}));
    EXPECT_EQ(TTarn2LIBDownloadFiles::WorkerRanges(5, 1), (R{{0, 4}}));
    // No files means no ranges, not one empty range.
    EXPECT_TRUE(TTarn2LIBDownloadFiles::WorkerRanges(0, 3).empty());
}

TEST_F(DownloadTest, FetchesEveryFileWithWorkers)
{
    // Each body repeats the last character of its path, so file i must consist of the digit i and
    // a mix-up between workers would show.
    server_->SetHandler([](const Request& r) { return Reply{200, "OK", QByteArray(5000, r.target.back())}; });
    for (int i = 0; i < 5; ++i)
        set_->AddFile(server_->Url(QStringLiteral("/%1").arg(i)), i == 0 ? 5000 : 0, Dest(i));
    set_->SetMaxThreadCount(5);
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    EXPECT_EQ(reports_.count(-1), 1);
    // The end signal must come after the last report of a file, or a waiting caller would read
    // unfinished results.
    EXPECT_EQ(reports_.last(), -1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(Dest(i)), QByteArray(5000, char('0' + i)));
        const auto file = set_->GetFiles(i);
        // The error object exists after a success too; code 0 is what tells success.
        ASSERT_TRUE(file->GetLastError());
        EXPECT_EQ(file->GetLastError()->GetErrorCode(), 0);
        EXPECT_TRUE(file->GetDownloadIsEnd());
    }
    EXPECT_FALSE(set_->GetFiles(5));
    // Only file 0 was added with its size, yet all five count by now: 5 × 5000 = 25000.
    EXPECT_EQ(set_->GetSizeAll(), 25000);
}

TEST_F(DownloadTest, TwoFilesNeedOnlyTwoWorkers)
{
    server_->SetHandler([](const Request&) { return Reply{200, "OK", "x"}; });
    set_->AddFile(server_->Url(u"/a"_qs), 0, Dest(0));
    set_->AddFile(server_->Url(u"/b"_qs), 0, Dest(1));
    set_->SetMaxThreadCount(5);
    ASSERT_TRUE(set_->Download(false));
    // Five workers were asked for, but the count is already cut to the two files when Download
    // returns.
    EXPECT_EQ(set_->GetMaxThreadCount(), 2);
    WaitForEnd();
}

TEST_F(DownloadTest, ErrorPagesAndShortFilesLeaveTheDestinationAlone)
{
    // The first two destinations hold older content that a failed transfer must not touch. The
    // third does not exist and must not appear.
    for (int i = 0; i < 2; ++i) {
        QFile f(Dest(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    const QString missing = server_->Url(u"/missing"_qs);
    const QString shortFile = server_->Url(u"/short"_qs);
    // Announces 100 bytes, sends 50 and closes; its size is not given beforehand.
    const QString cutShort = server_->Url(u"/cut"_qs);
    server_->SetHandler([](const Request& r) {
        if (r.target == "/missing")
            return Reply{404, "Not Found", "<html>no such file</html>"};
        // Both paths send the same 50 bytes. For /short the expected 100 comes from AddFile, for
        // /cut from the length the server announced.
        Reply reply{200, "OK", QByteArray(50, 's')};
        if (r.target == "/cut")
            reply.announcedLength = 100;
        return reply;
    });
    set_->AddFile(missing, 0, Dest(0));
    set_->AddFile(shortFile, 100, Dest(1));
    set_->AddFile(cutShort, 0, Dest(2));
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    EXPECT_EQ(Read(Dest(0)), QByteArray("previous"));
    EXPECT_EQ(Read(Dest(1)), QByteArray("previous"));
    EXPECT_FALSE(QFile::exists(Dest(2)));
    // The HTTP status is not handed on as the error code: a 404 gives code 1, and the message
    // names the address.
    EXPECT_EQ(set_->GetFiles(0)->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(set_->GetFiles(0)->GetLastError()->GetErrorMessage(),
              QStringLiteral("Pliku %1 nie udało się pobrać").arg(missing));
    EXPECT_EQ(set_->GetFiles(1)->GetLastError()->GetErrorMessage(),
              QStringLiteral("Pliku %1 nie udało się pobrać w całości. Pobrano 50 B zamiast 100 B").arg(shortFile));
    EXPECT_EQ(set_->GetFiles(2)->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(set_->GetFiles(2)->GetLastError()->GetErrorMessage(),
              QStringLiteral("Pliku %1 nie udało się pobrać w całości. Pobrano 50 B zamiast 100 B").arg(cutShort));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(DownloadTest, AnUnwritableDestinationFailsItsFileAndAReplacedFileKeepsItsMode)
{
    // Larger than one write of the transfer: the body reaches the disk in pieces.
    const QByteArray body(300000, 'n');
    server_->SetHandler([body](const Request&) { return Reply{200, "OK", body}; });
    const QString noFolder = dir_.path() + u"/missing/x.bin"_qs;
    {
        QFile f(Dest(1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    // This is mode 0640, unlike the 0644 that a common umask of 022 gives a new file, so a mode
    // lost in the replacement would show.
    const auto ownerReadWriteGroupRead = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(Dest(1), ownerReadWriteGroupRead));
    set_->AddFile(server_->Url(u"/a"_qs), 0, noFolder);
    set_->AddFile(server_->Url(u"/b"_qs), 0, Dest(1));
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    // The folder of this destination does not exist, so the file fails with the system's ENOENT
    // text while the next one is still fetched.
    EXPECT_EQ(set_->GetFiles(0)->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(set_->GetFiles(0)->GetLastError()->GetErrorMessage(),
              QStringLiteral("Nie można zapisać pliku %1: %2").arg(noFolder, platform::ErrnoText(ENOENT)));
    EXPECT_EQ(set_->GetFiles(1)->GetLastError()->GetErrorCode(), 0);
    EXPECT_EQ(Read(Dest(1)), body);
    // Qt also reports the rights of the current user in flags of their own; they are masked out so
    // that only owner, group and others are compared.
    const auto thisUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(Dest(1)) & ~thisUser, ownerReadWriteGroupRead);
    // Only the replaced file is there: neither transfer left a temporary one beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(DownloadTest, ACancelledFileFailsAndTheRestGoesOn)
{
    server_->SetHandler([](const Request& r) {
        // 2 MiB in 16 KiB pieces is 128 pieces; at 30 ms each they take almost 4 s, enough to
        // cancel in the middle.
        Reply reply{200, "OK", QByteArray(r.target == "/slow" ? 2 << 20 : 10, 'z')};
        if (r.target == "/slow")
            reply.chunkDelayMs = 30;
        return reply;
    });
    set_->AddFile(server_->Url(u"/slow"_qs), 0, Dest(0));
    set_->AddFile(server_->Url(u"/fast"_qs), 0, Dest(1));
    onProgress_ = [this](int32_t index, bool& breakFile, bool&) {
        // Waiting for a position above zero makes sure that a transfer already under way is broken
        // off.
        if (index == 0 && set_->GetFiles(0)->GetProgressPosition() > 0)
            breakFile = true;
    };
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    EXPECT_FALSE(QFile::exists(Dest(0)));
    EXPECT_EQ(set_->GetFiles(0)->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(Read(Dest(1)), QByteArray(10, 'z'));
}

TEST_F(DownloadTest, AModalDownloadReportsDirectlyWithoutTheEndSignal)
{
    server_->SetHandler([](const Request&) { return Reply{200, "OK", "modal"}; });
    set_->AddFile(server_->Url(u"/m"_qs), 0, Dest(0));
    // The call returns when the work is done, so the file is read without running events.
    // WaitForEnd would time out here, as it waits for -1.
    ASSERT_TRUE(set_->Download(true));
    EXPECT_EQ(Read(Dest(0)), QByteArray("modal"));
    EXPECT_TRUE(reports_.contains(0));
    EXPECT_FALSE(reports_.contains(-1));
}

TEST_F(DownloadTest, TheLastReferenceFreesTheSetWithItsFilesAndErrors)
{
    server_->SetHandler([](const Request&) { return Reply{200, "OK", "x"}; });
    set_->AddFile(server_->Url(u"/a"_qs), 0, Dest(0));
    set_->AddFile(server_->Url(u"/b"_qs), 0, Dest(1));
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    const auto file = set_->GetFiles(0);
    ASSERT_TRUE(file->GetLastError());
    bool destroyed = false;
    set_->OnDestroy = [&destroyed] { destroyed = true; };
    // The run is over and no worker holds the set any more, so OnDestroy is called within this
    // assignment.
    set_ = nullptr;
    EXPECT_TRUE(destroyed);
    // The file outlives the set only through this reference: it and its error are
    // the last holders of themselves.
    EXPECT_EQ(dynamic_cast<core::TTarn2LibInterfacedObject*>(file.Get())->RefCount(), 1);
}

// A body the loopback server sends in 16 KiB pieces, Delay ms apart.
Reply SlowBody(int KiB, int Delay)
{
    Reply reply{200, "OK", QByteArray(KiB * 1024, 'w')};
    reply.chunkDelayMs = Delay;
    return reply;
}

TEST_F(DownloadTest, BreakAllStopsEveryWorkerAfterItsCurrentFile)
{
    // 512 KiB is 32 pieces 20 ms apart, about 0.6 s a file, so reports come while the transfers
    // still run.
    server_->SetHandler([](const Request&) { return SlowBody(512, 20); });
    for (int i = 0; i < 4; ++i)
        set_->AddFile(server_->Url(QStringLiteral("/%1").arg(i)), 512 * 1024, Dest(i));
    // Four files over two workers give the ranges 0-1 and 2-3, so /0 and /2 are the first files
    // and /1 and /3 the second ones.
    set_->SetMaxThreadCount(2);
    onProgress_ = [](int32_t index, bool&, bool& breakAll) {
        if (index >= 0)
            breakAll = true;
    };
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    EXPECT_EQ(reports_.count(-1), 1);
    // Each worker stopped in its first file: the second of each range never went out.
    QList<QByteArray> asked;
    for (const Request& r : server_->Requests())
        asked << r.target;
    EXPECT_FALSE(asked.contains("/1"));
    EXPECT_FALSE(asked.contains("/3"));
    // The files under way were broken off as well: neither a destination nor a temporary file
    // remains.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(DownloadTest, ANewThreadCountDuringARunStopsTheRunningWorkers)
{
    server_->SetHandler([](const Request&) { return SlowBody(512, 20); });
    for (int i = 0; i < 4; ++i)
        set_->AddFile(server_->Url(QStringLiteral("/%1").arg(i)), 512 * 1024, Dest(i));
    set_->SetMaxThreadCount(2);
    bool changed = false;
    onProgress_ = [&](int32_t index, bool&, bool&) {
        // The flag lets the hook change the count once, from inside a report and so while the
        // workers are running.
        if (index >= 0 && !changed) {
            changed = true;
            set_->SetMaxThreadCount(1);
        }
    };
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    EXPECT_TRUE(changed);
    EXPECT_EQ(set_->GetMaxThreadCount(), 1);
    // The run is not started again with the new count: the end comes once, and the second file of
    // each range is never asked for.
    EXPECT_EQ(reports_.count(-1), 1);
    QList<QByteArray> asked;
    for (const Request& r : server_->Requests())
        asked << r.target;
    EXPECT_FALSE(asked.contains("/1"));
    EXPECT_FALSE(asked.contains("/3"));
}

TEST_F(DownloadTest, SuspendedWorkersReportNothingUntilResumed)
{
    server_->SetHandler([](const Request&) { return SlowBody(1024, 10); });
    set_->AddFile(server_->Url(u"/s"_qs), 1024 * 1024, Dest(0));
    bool suspended = false;
    onProgress_ = [&](int32_t index, bool&, bool&) {
        // Suspending waits for the first bytes, so the position to be held is above zero.
        if (index == 0 && !suspended && set_->GetProgressAll() > 0) {
            suspended = true;
            set_->SuspendAll();
        }
    };
    ASSERT_TRUE(set_->Download(false));
    QDeadlineTimer start(20000);
    while (!suspended && !start.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(suspended);
    const qsizetype reportsWhenSuspended = reports_.size();
    const int64_t positionWhenSuspended = set_->GetProgressAll();
    // At 10 ms a piece the server could send some 50 pieces in this pause, so a worker that went
    // on would move the position.
    QDeadlineTimer pause(500);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(reports_.size(), reportsWhenSuspended);
    EXPECT_EQ(set_->GetProgressAll(), positionWhenSuspended);
    EXPECT_FALSE(set_->GetFinished());
    set_->ResumeAll();
    WaitForEnd();
    EXPECT_EQ(Read(Dest(0)).size(), 1024 * 1024);
    EXPECT_EQ(set_->GetFiles(0)->GetLastError()->GetErrorCode(), 0);
}

TEST_F(DownloadTest, FreeingTheSetDuringARunLetsTheWorkerFinishFirst)
{
    server_->SetHandler([](const Request&) { return SlowBody(1024, 20); });
    set_->AddFile(server_->Url(u"/slow"_qs), 1024 * 1024, Dest(0));
    bool destroyed = false;
    set_->OnDestroy = [&destroyed] { destroyed = true; };
    ASSERT_TRUE(set_->Download(false));
    // Reports wait for this thread while it runs events; then the set is dropped.
    QDeadlineTimer running(300);
    while (!running.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // 64 pieces 20 ms apart take about 1.3 s, so after 300 ms the run must still be going;
    // otherwise the release below would prove nothing.
    ASSERT_FALSE(reports_.contains(-1));
    set_ = nullptr;
    EXPECT_FALSE(destroyed);
    // The worker holds the set until its end has been handled here.
    QDeadlineTimer deadline(30000);
    while (!destroyed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(destroyed);
    // The reports are kept by the fixture, so they can still be read after the set is gone.
    EXPECT_EQ(reports_.last(), -1);
    EXPECT_EQ(Read(Dest(0)).size(), 1024 * 1024);
}

TEST_F(DownloadTest, AFastTransferIsReportedAFewTimesOnly)
{
    // Some 256 pieces; each one reported would keep the main thread busy.
    server_->SetHandler([](const Request&) { return Reply{200, "OK", QByteArray(4 << 20, 'f')}; });
    set_->AddFile(server_->Url(u"/fast"_qs), 4 << 20, Dest(0));
    ASSERT_TRUE(set_->Download(false));
    WaitForEnd();
    EXPECT_EQ(Read(Dest(0)).size(), 4 << 20);
    EXPECT_GE(reports_.count(0), 1);
    EXPECT_LT(reports_.count(0), 40);
    // Leaving out reports does not hold back the position, which still ends at the full 4 MiB.
    EXPECT_EQ(set_->GetFiles(0)->GetProgressPosition(), 4 << 20);
}

TEST_F(DownloadTest, UnknownSizesAreAskedOfTheServer)
{
    server_->SetHandler([](const Request& r) {
        if (r.target == "/gone")
            return Reply{404, "Not Found", "no"};
        // The answer to HEAD has no body but announces 1234 bytes, which is how a size can be
        // learned without fetching the file.
        Reply reply{200, "OK", QByteArray(r.method == "HEAD" ? 0 : 1234, 'h')};
        reply.announcedLength = 1234;
        return reply;
    });
    set_->AddFile(server_->Url(u"/sized"_qs), 0, Dest(0));
    set_->AddFile(server_->Url(u"/gone"_qs), 0, Dest(1));
    set_->AddFile(server_->Url(u"/given"_qs), 77, Dest(2));
    // The getter itself sends the request when the size is unknown, so it may block on the
    // network.
    EXPECT_EQ(set_->GetFiles(0)->GetSize(), 1234);
    EXPECT_EQ(set_->GetFiles(1)->GetSize(), 0); // an error status tells no size
    const qsizetype before = server_->Requests().size();
    EXPECT_EQ(set_->GetFiles(2)->GetSize(), 77); // a known size is not asked
    EXPECT_EQ(server_->Requests().size(), before);
    // The file without a size adds 0 to the sum.
    EXPECT_EQ(set_->GetSizeAll(), 1234 + 77);
}

} // namespace
