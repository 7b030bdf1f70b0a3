// One running program per user and settings folder: a second start of the real
// program on the same folders ends without a window after asking the first to come
// to the front; a crashed instance's socket is taken over; other requests are ignored.

#include "app/main/singleinstance.h"
#include "platform/os/fileio.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/env_guard.h"
#include "tests/support/registry_guard.h"
#include "tests/support/waituntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// Plays both sides of the single-instance handshake, mostly inside one process: several
// TSingleInstance objects with one key stand for several starts, where the first listens on a
// local socket and a later one sends its request there. The fixture points the runtime, settings,
// data and home folders at a temporary root, so the socket and settings of the user running the
// tests stay out of it. The listening side reads requests only while the event loop turns, so the
// tests wait through QSignalSpy, WaitUntil or processEvents. The last two tests start the real
// program as a child process, which inherits the same folders.
class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the temporary root.
        ASSERT_TRUE(root.isValid());
        // Mode 0700, which the XDG rules require of a runtime folder.
        ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        registryDir.Set(root.filePath(QStringLiteral("config/formularze")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        // The home folder has to exist: the last test creates a file in it and uses it as the
        // child's working directory.
        QDir().mkpath(root.filePath(QStringLiteral("home")));
    }
    // The key the program uses: the folder of its settings file.
    static QString ProgramKey()
    {
        // Called after SetUp has set the environment. The result must equal the key the child
        // process works out, or the child would find no running instance and become a first one
        // itself.
        store::TSettingsLocation location = store::TSettingsLocation::Default();
        location.ProgramFile = QStringLiteral(FZ_FORMULARZE);
        return location.ConfigFolder;
    }

    // Members are destroyed in reverse order, so this guard goes last, when the four below have
    // already put the old variables back.
    testsupport::RegistryDirGuard registryDir; // first: it reads the environment the others restore
    testsupport::EnvGuard runtimeDir{"XDG_RUNTIME_DIR"};
    testsupport::EnvGuard configDir{"XDG_CONFIG_HOME"};
    testsupport::EnvGuard dataDir{"XDG_DATA_HOME"};
    testsupport::EnvGuard homeDir{"HOME"};
    // Destroyed before the guards, but after the test body's own instances have closed their
    // sockets.
    QTemporaryDir root;
};

TEST_F(SingleInstance, TheSocketFolderIsPrivateAndTheKeyNamesTheSocket)
{
    app::TSingleInstance first(QStringLiteral("/a/settings"));
    EXPECT_EQ(first.Start(), app::TSingleInstance::TResult::First);
    const QFileInfo folder(QFileInfo(first.SocketName()).absolutePath());
    EXPECT_EQ(folder.absoluteFilePath(), root.filePath(QStringLiteral("formularze")));
    // Only the read and write bits of group and others are compared: 0700 leaves an empty set,
    // while 0750 would leave ReadGroup.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_NE(app::TSingleInstance::SocketFileName(QStringLiteral("/a/settings")),
              app::TSingleInstance::SocketFileName(QStringLiteral("/b/settings")));
    const QFileInfo socket(first.SocketName());
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    // The first instance is still listening here, so only the name made from the key keeps the two
    // apart.
    app::TSingleInstance other(QStringLiteral("/b/settings"));
    EXPECT_EQ(other.Start(), app::TSingleInstance::TResult::First) << "another settings folder runs on its own";
}

TEST_F(SingleInstance, ASecondInstanceForwardsActivate)
{
    app::TSingleInstance first(QStringLiteral("/a/settings"));
    ASSERT_EQ(first.Start(), app::TSingleInstance::TResult::First);
    // Connected before the second start, so the signal cannot slip by unseen.
    QSignalSpy activated(&first, &app::TSingleInstance::ActivateRequested);
    app::TSingleInstance second(QStringLiteral("/a/settings"));
    EXPECT_EQ(second.Start(), app::TSingleInstance::TResult::Forwarded);
    // wait() counts only signals emitted while it runs. The first instance lives in this thread
    // and reads the request once the loop turns here.
    EXPECT_TRUE(activated.wait(3000));
}

TEST_F(SingleInstance, ASecondInstanceHandsOverItsFilesAfterActivate)
{
    app::TSingleInstance first(QStringLiteral("/a/settings"));
    ASSERT_EQ(first.Start(), app::TSingleInstance::TResult::First);
    // One list written by both handlers records the order between the two signals, which two
    // separate spies would not show.
    QStringList order;
    QStringList opened;
    QObject::connect(&first, &app::TSingleInstance::ActivateRequested, [&] { order << QStringLiteral("activate"); });
    QObject::connect(&first, &app::TSingleInstance::OpenRequested, [&](const QStringList& Files) {
        order << QStringLiteral("open");
        opened = Files;
    });
    // A space and Polish letters check that the names survive the trip through the request's
    // bytes.
    const QStringList files{QStringLiteral("/home/ala/Zeznanie roczne.FENDZUV"), QStringLiteral("/dane/żółw.txt")};
    app::TSingleInstance second(QStringLiteral("/a/settings"));
    EXPECT_EQ(second.Start(files), app::TSingleInstance::TResult::Forwarded);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return order.size() == 2; }, 3000));
    EXPECT_EQ(order, QStringList({QStringLiteral("activate"), QStringLiteral("open")}));
    EXPECT_EQ(opened, files);

    order.clear();
    app::TSingleInstance third(QStringLiteral("/a/settings"));
    EXPECT_EQ(third.Start(), app::TSingleInstance::TResult::Forwarded);
    // Requests are answered in turn: once a later start's files are opened, the start
    // without files has been answered whole.
    app::TSingleInstance fourth(QStringLiteral("/a/settings"));
    EXPECT_EQ(fourth.Start(files), app::TSingleInstance::TResult::Forwarded);
    // The third start adds one "activate", the fourth "activate" and "open", three entries in all.
    // Had the third also sent "open", it would stand second in the list and the comparison would
    // fail.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return order.size() == 3; }, 3000));
    EXPECT_EQ(order, QStringList({QStringLiteral("activate"), QStringLiteral("activate"), QStringLiteral("open")}))
        << "no files: nothing to open";
}

TEST(SingleInstanceRequest, OnlyAWholeRequestOfAbsolutePathsIsRead)
{
    // The refused rows include one without the closing blank line, a relative name, and a relative
    // name after a good one, where "/a" is dropped too because a request is taken whole or not at
    // all. The last row is 12 bytes over kMaxRequest: 10 before the filler and 2 after it.
    const struct
    {
        QByteArray Request;
        bool Read;
        // What the list must hold after the call; empty for a refused request.
        QStringList Files;
    } cases[] = {
        {app::TSingleInstance::MakeRequest({}), true, {}},
        {app::TSingleInstance::MakeRequest({QStringLiteral("/a b/c.FENDZUV"), QStringLiteral("/ż")}), true,
         {QStringLiteral("/a b/c.FENDZUV"), QStringLiteral("/ż")}},
        {QByteArrayLiteral("activate\n"), false, {}},
        {QByteArrayLiteral("activate\nzeznanie.FENDZUV\n\n"), false, {}},
        {QByteArrayLiteral("activate\n/a\n../b\n\n"), false, {}},
        {QByteArrayLiteral("activate\n/a\r\n\n"), false, {}},
        {QByteArray("activate\n/a\0b\n\n", 14), false, {}},
        {QByteArrayLiteral("ACTIVATE\n\n"), false, {}},
        {QByteArrayLiteral("open /etc/passwd\n\n"), false, {}},
        {QByteArrayLiteral("activate\n/") + QByteArray(app::TSingleInstance::kMaxRequest, 'x') + "\n\n", false, {}},
    };
    for (const auto& c : cases) {
        // Cut to 40 bytes because the last row is longer than kMaxRequest.
        SCOPED_TRACE(c.Request.left(40).toStdString());
        // Filled beforehand to show that ParseRequest empties the list even when it refuses the
        // request.
        QStringList files{QStringLiteral("left over")};
        EXPECT_EQ(app::TSingleInstance::ParseRequest(c.Request, files), c.Read);
        EXPECT_EQ(files, c.Files);
    }
}

// Two starts at the same moment take turns through a lock of the opening of a file
// beside the socket: a start waits while another holds it (and goes on, warned, when
// it is never let go), and nothing is written or synced for the turn.
TEST_F(SingleInstance, AStartWaitsItsTurnAndWritesNothingForIt)
{
    app::TSingleInstance first(QStringLiteral("/a/settings"));
    // The socket's name and its folder are there before Start(), so the lock file can be opened
    // first.
    QFile other(first.SocketName() + QStringLiteral(".lock"));
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    // The lock belongs to this opening of the file, so it holds up Start() although both are in
    // one process.
    ASSERT_TRUE(platform::TryLockFile(other.handle(), platform::TLockKind::Exclusive));
    platform::SetLockTimeout(std::chrono::milliseconds(300));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(first.Start(), app::TSingleInstance::TResult::First);
    // 50 ms less than the 300 ms limit, to allow for coarse timers.
    EXPECT_GE(waited.elapsed(), 250) << "it waited for the other start's turn";
    // Closing the file lets the lock go, so the second start finds its turn free.
    other.close();

    app::TSingleInstance second(QStringLiteral("/a/settings"));
    EXPECT_EQ(second.Start(), app::TSingleInstance::TResult::Forwarded);
    EXPECT_EQ(QFileInfo(other.fileName()).size(), 0);
    // The limit is set for the whole process and the fixture does not restore it, so 300 ms would
    // carry over into later tests.
    platform::SetLockTimeout(std::chrono::milliseconds(0));
}

TEST_F(SingleInstance, AStaleSocketIsTakenOver)
{
    QString name;
    {
        app::TSingleInstance probe(QStringLiteral("/a/settings"));
        name = probe.SocketName();
    }
    // A socket file nobody listens on, as a crashed instance leaves it.
    {
        QLocalServer crashed;
        crashed.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(crashed.listen(name));
        crashed.close();
        // On Unix close() removes the socket's file, so a plain file is put at the same path to
        // stand in for the leftover.
        QFile marker(name);
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly)); // the file stays behind
    }
    ASSERT_TRUE(QFileInfo::exists(name));
    app::TSingleInstance restarted(QStringLiteral("/a/settings"));
    // Listening on a path that already exists fails, so the leftover has to be cleared before this
    // start can become the first.
    EXPECT_EQ(restarted.Start(), app::TSingleInstance::TResult::First);
}

TEST_F(SingleInstance, OtherRequestsAreIgnored)
{
    app::TSingleInstance first(QStringLiteral("/a/settings"));
    ASSERT_EQ(first.Start(), app::TSingleInstance::TResult::First);
    QSignalSpy activated(&first, &app::TSingleInstance::ActivateRequested);
    for (const QByteArray& request :
         {QByteArrayLiteral("open /etc/passwd\n"), QByteArrayLiteral("activatex\n"), QByteArrayLiteral("ACTIVATE\n")}) {
        QLocalSocket socket;
        socket.connectToServer(first.SocketName());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(request);
        socket.waitForBytesWritten(2000);
        QElapsedTimer timer;
        timer.start();
        // A signal that must not come cannot be waited for, so the loop turns for 200 ms per
        // request, with the socket still open, to give a wrong one time to show.
        while (timer.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(SingleInstance, TheProgramStartedASecondTimeEndsAndTheFirstIsAskedToComeForward)
{
    app::TSingleInstance first(ProgramKey());
    ASSERT_EQ(first.Start(), app::TSingleInstance::TResult::First);
    QSignalSpy activated(&first, &app::TSingleInstance::ActivateRequested);
    QProcess second;
    // Read after SetUp, so the child gets the temporary folders.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(FZ_FORMULARZE), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // The request arrives while the second process still runs: the event loop turns.
    EXPECT_TRUE(activated.wait(20000));
    ASSERT_TRUE(second.waitForFinished(20000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

// A second start of the real program with a file, by each way the command line names
// one: the running instance gets the file's absolute path, taken in the second start's
// folder, and the second start ends.
TEST_F(SingleInstance, TheProgramStartedASecondTimeWithAFileHandsItOver)
{
    const QString folder = root.filePath(QStringLiteral("home"));
    QFile store(QDir(folder).filePath(QStringLiteral("Zeznanie 2025.FENDZUV")));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.close();
    app::TSingleInstance first(ProgramKey());
    ASSERT_EQ(first.Start(), app::TSingleInstance::TResult::First);
    QSignalSpy opened(&first, &app::TSingleInstance::OpenRequested);
    // A bare name and the /o= switch, both relative to the child's folder: "/o=dane/inny.txt"
    // started in <root>/home must arrive as <root>/home/dane/inny.txt. That file is never created,
    // so a path is handed over without the file having to exist.
    const struct
    {
        QStringList Arguments;
        QString File;
    } cases[] = {
        {{QStringLiteral("Zeznanie 2025.FENDZUV")}, QDir(folder).filePath(QStringLiteral("Zeznanie 2025.FENDZUV"))},
        {{QStringLiteral("/o=dane/inny.txt")}, QDir(folder).filePath(QStringLiteral("dane/inny.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        // One listening instance serves both rows, so the spy is emptied for the count of 1 below.
        opened.clear();
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(folder);
        second.start(QStringLiteral(FZ_FORMULARZE), c.Arguments);
        ASSERT_TRUE(second.waitForStarted(10000));
        EXPECT_TRUE(opened.wait(20000));
        if (!second.waitForFinished(20000))
            second.kill();
        EXPECT_EQ(second.exitCode(), 0);
        ASSERT_EQ(opened.count(), 1);
        // The first argument of the first recorded signal.
        EXPECT_EQ(opened.first().first().toStringList(), QStringList{c.File});
    }
}

} // namespace
