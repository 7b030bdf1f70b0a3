// The platform's stores under a careful user's worst day: a writer killed at random
// moments, a disk that fills during a save, two processes writing at once, and a
// process that keeps a lock. After each, every store reads back whole.

#include "platform/os/fileio.h"
#include "platform/os/regstore.h"
#include "platform/os/secretstore.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/crashsafety.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Turns text into UTF-8 for the std::string reports that the checks and child processes hand back.
std::string Std(const QString& text)
{
    return text.toStdString();
}

// The temporary files of interrupted replaces in folder.
int Temporaries(const QString& folder)
{
    int count = 0;
    // Hidden files are listed too, since a temporary name that begins with a dot would otherwise
    // go uncounted.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        count += name.contains(QStringLiteral(".tmp-")) ? 1 : 0;
    return count;
}

// An unreadable file gives an empty array, so a store that has vanished differs from its earlier
// bytes instead of passing.
QByteArray ReadBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A generation's text: its number many times, so that two generations never share a
// length-preserving mix and a cut one is short.
QString Generation(int iteration, int repeat)
{
    // Padding to eight digits gives every generation the same length: number 12 with two copies is
    // "0000001200000012".
    return QString::number(iteration).rightJustified(8, u'0').repeated(repeat);
}

// "" when text is one whole generation of repeat copies, else what is wrong.
std::string WholeGeneration(const QString& text, int repeat)
{
    // The length is checked first, which tells a cut text from a mixed one. With two copies,
    // "0000001200000013" has the right 16 characters but fails the next check, since its first
    // eight do not repeat.
    if (text.size() != 8 * repeat)
        return "length " + std::to_string(text.size()) + " instead of " + std::to_string(8 * repeat);
    if (text != text.left(8).repeated(repeat))
        return "two generations mixed";
    return {};
}

// maxDelay spans a few saves of the store, the child's start included.
testsupport::TKillLoopOptions KillOptions(unsigned seed, std::chrono::microseconds maxDelay = 30000us)
{
    // The seed is fixed for each test, and the longest delay is left to the caller because the
    // stores take different times to save.
    testsupport::TKillLoopOptions options;
    options.kills = 40;
    options.budget = 4s;
    options.maxDelay = maxDelay;
    options.seed = seed;
    return options;
}

// Each test has folders of its own for both hives and the secret store beside them.
class StoreCrashSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetRegistryFolders(dir_.path(), dir_.path());
    }
    void TearDown() override
    {
        // The lock tests set 300 ms for the whole process, so the value is replaced here before
        // another test runs.
        SetLockTimeout(0ms);
        SetRegistryFolders(QString(), QString());
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A key of the user hive with kOthers values beside "gen", which the saves replace.
    static constexpr int kOthers = 50;
    // Leaves "gen" unset; a test that later calls HiveHoldsOneGeneration has to store one itself,
    // or the count of values falls one short.
    RegKey FilledKey()
    {
        RegKey key;
        EXPECT_EQ(RegStore::Instance().CreateKey(HKEY_CURRENT_USER, u"Software\\Test", KEY_ALL_ACCESS, key),
                  long(ERROR_SUCCESS));
        for (int i = 0; i < kOthers; ++i)
            RegStore::Instance().SetValue(key, QStringLiteral("v%1").arg(i), REG_SZ,
                                          RegStringData(QStringLiteral("stała %1").arg(i)));
        return key;
    }

    // "" when the hive, read afresh, holds one whole generation of "gen" (repeat
    // copies) and every other value, else what is wrong.
    std::string HiveHoldsOneGeneration(int repeat)
    {
        SetRegistryFolders(dir_.path(), dir_.path()); // forget the tree: read the file again
        RegStore& store = RegStore::Instance();
        // Asked first because a damaged hive still opens and answers for the part before the bad
        // line, which could pass for a hive with lost values.
        if (!store.HiveError(HKEY_CURRENT_USER).isEmpty())
            return "the hive does not parse: " + Std(store.HiveError(HKEY_CURRENT_USER));
        RegKey key;
        if (store.OpenKey(HKEY_CURRENT_USER, u"Software\\Test", KEY_READ, key) != long(ERROR_SUCCESS))
            return "the key is gone";
        QStringList names;
        store.EnumValues(key, names);
        // 50 fixed values and "gen" make 51. A lower number means that a save dropped values it
        // was not meant to touch.
        if (names.size() != kOthers + 1)
            return std::to_string(names.size()) + " values";
        uint32_t type = 0;
        QByteArray data;
        if (store.QueryValue(key, u"gen", &type, &data) != long(ERROR_SUCCESS))
            return "no generation";
        return WholeGeneration(RegDataToString(data), repeat);
    }

    QTemporaryDir dir_;
};

// --- Killed while saving ---------------------------------------------------------------

TEST_F(StoreCrashSafety, AStringListKilledWhileSavingReadsBackWhole)
{
    // At 16 digits a line this is 320,000 characters, so that a save takes long enough for a kill
    // to land inside it.
    constexpr int kLines = 20000;
    const QString file = Path(QStringLiteral("lista.txt"));
    const auto fill = [&](int iteration) {
        TStringList list;
        const QString line = Generation(iteration, 2);
        for (int i = 0; i < kLines; ++i)
            list.Add(line);
        list.SaveToFile(file);
    };
    // A whole file has to exist before the first kill, or a child that dies before finishing any
    // save would leave nothing to load.
    fill(0);
    const auto check = [&]() -> std::string {
        TStringList list;
        list.LoadFromFile(file);
        if (list.Count() != kLines)
            return std::to_string(list.Count()) + " lines";
        // Every line is compared with the first, so a file put together from two saves fails even
        // when its number of lines is right. The first line itself is checked afterwards.
        for (int i = 1; i < kLines; ++i)
            if (list.Strings(i) != list.Strings(0))
                return "line " + std::to_string(i) + " of another generation";
        if (const std::string whole = WholeGeneration(list.Strings(0), 2); !whole.empty())
            return whole;
        // A killed writer cannot remove its own temporary file, so one may remain. Two would mean
        // that later saves do not clear what earlier ones left.
        if (Temporaries(dir_.path()) > 1)
            return std::to_string(Temporaries(dir_.path())) + " temporary files";
        return {};
    };
    const auto problems = testsupport::KillWhileSaving(KillOptions(11), fill, check);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(StoreCrashSafety, TheRegistryKilledWhileSavingReadsBackWhole)
{
    // One generation is 160,000 characters, or 320,000 bytes as registry text, far larger than the
    // other values together.
    constexpr int kRepeat = 20000;
    RegKey key = FilledKey();
    RegStore::Instance().SetValue(key, u"gen", REG_SZ, RegStringData(Generation(0, kRepeat)));
    const auto save = [&](int iteration) {
        // The result is not looked at, because a killed process could not report it; the check
        // judges by the file alone.
        RegStore::Instance().SetValue(key, u"gen", REG_SZ, RegStringData(Generation(iteration, kRepeat)));
    };
    const auto check = [&]() -> std::string {
        if (std::string problem = HiveHoldsOneGeneration(kRepeat); !problem.empty())
            return problem;
        if (Temporaries(dir_.path()) > 1)
            return std::to_string(Temporaries(dir_.path())) + " temporary files";
        return {};
    };
    // The delay may be four times the default, so that kills still spread over a few saves of the
    // hive.
    const auto problems = testsupport::KillWhileSaving(KillOptions(12, 120000us), save, check);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(StoreCrashSafety, TheSecretStoreKilledWhileSavingReadsBackWhole)
{
    constexpr int kRepeat = 20000;
    constexpr int kOthersStored = 20;
    // These secrets are never written again. Since saving "gen" replaces the file they share, each
    // check also proves that they were carried over.
    for (int i = 0; i < kOthersStored; ++i)
        ASSERT_TRUE(StoreSecret(QStringLiteral("inny/%1").arg(i), QStringLiteral("hasło %1").arg(i)));
    ASSERT_TRUE(StoreSecret(QStringLiteral("gen"), Generation(0, kRepeat)));
    const auto save = [&](int iteration) { StoreSecret(QStringLiteral("gen"), Generation(iteration, kRepeat)); };
    const auto check = [&]() -> std::string {
        for (int i = 0; i < kOthersStored; ++i)
            if (ReadSecret(QStringLiteral("inny/%1").arg(i)) != QStringLiteral("hasło %1").arg(i))
                return "secret " + std::to_string(i) + " lost";
        // A missing secret is told apart from a damaged one before the value is used.
        const std::optional<QString> gen = ReadSecret(QStringLiteral("gen"));
        if (!gen)
            return "no generation";
        if (std::string problem = WholeGeneration(*gen, kRepeat); !problem.empty())
            return problem;
        // The hive, which nothing writes here, has none; the store at most the killed one.
        if (Temporaries(dir_.path()) > 1)
            return std::to_string(Temporaries(dir_.path())) + " temporary files";
        return {};
    };
    const auto problems = testsupport::KillWhileSaving(KillOptions(13), save, check);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// --- A full disk -----------------------------------------------------------------------

// Each save meets a file-size limit below what it writes: the error reaches the caller
// and the old file stays as it was, with no temporary file left.
constexpr int64_t kLimit = 64 * 1024;

// The old list is two short lines, and the new one at 320,000 characters cannot fit under the
// limit of 65,536 bytes. The save runs under that limit and hands back its outcome as text, while
// the file is compared outside it.
TEST_F(StoreCrashSafety, AStringListSavedOnAFullDiskReportsItAndKeepsTheOldFile)
{
    const QString file = Path(QStringLiteral("lista.txt"));
    TStringList old;
    old.Add(QStringLiteral("stara"));
    old.Add(QStringLiteral("lista"));
    old.SaveToFile(file);
    const QByteArray before = ReadBytes(file);

    const auto result = testsupport::RunWithFileSizeLimit(kLimit, [&]() -> std::string {
        TStringList big;
        for (int i = 0; i < 20000; ++i)
            big.Add(Generation(i, 2));
        try {
            big.SaveToFile(file);
            return "saved";
        } catch (const EWriteError& e) {
            // Only this branch gives the expected report. Any other exception or a save that seems
            // to succeed is named differently, so a failure tells which of them happened.
            return "write error: " + Std(e.Message());
        } catch (const Exception& e) {
            return "other error: " + Std(e.Message());
        }
    });
    EXPECT_TRUE(result.exited);
    // Passing a file-size limit gives EFBIG, where a disk that is really full would give ENOSPC.
    // The message must carry both the file's name and the system's reason.
    EXPECT_EQ(result.report,
              "write error: " + Std(QStringLiteral("Nie można zapisać pliku \"") + file + "\": " + ErrnoText(EFBIG)));
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Temporaries(dir_.path()), 0);
}

TEST_F(StoreCrashSafety, TheRegistrySavedOnAFullDiskReportsItAndKeepsTheOldFile)
{
    RegKey key = FilledKey();
    // Ten copies are 80 characters, so the old hive stays far below the limit and only the save
    // that follows can hit it.
    RegStore::Instance().SetValue(key, u"gen", REG_SZ, RegStringData(Generation(0, 10)));
    const QByteArray before = ReadBytes(Path(QStringLiteral("user.reg")));

    const auto result = testsupport::RunWithFileSizeLimit(kLimit, [&]() -> std::string {
        const long rc = RegStore::Instance().SetValue(key, u"gen", REG_SZ, RegStringData(Generation(1, 20000)));
        return rc == long(ERROR_SUCCESS) ? "saved" : "failed";
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.report, "failed");
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("user.reg"))), before);
    // Reads the hive from disk again, so the old generation must be found in the file and not
    // merely in memory.
    EXPECT_EQ(HiveHoldsOneGeneration(10), "");
    EXPECT_EQ(Temporaries(dir_.path()), 0);
}

TEST_F(StoreCrashSafety, TheSecretStoreSavedOnAFullDiskReportsItAndKeepsTheOldFile)
{
    ASSERT_TRUE(StoreSecret(QStringLiteral("proxy"), QStringLiteral("stare hasło")));
    const QByteArray before = ReadBytes(Path(QStringLiteral("secrets")));

    const auto result = testsupport::RunWithFileSizeLimit(kLimit, [&]() -> std::string {
        return StoreSecret(QStringLiteral("duży"), Generation(1, 20000)) ? "saved" : "failed";
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.report, "failed");
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("secrets"))), before);
    EXPECT_EQ(ReadSecret(QStringLiteral("proxy")), QStringLiteral("stare hasło"));
    // The refused secret must not show up from memory either: a failed save leaves the store as if
    // it had not been asked.
    EXPECT_EQ(ReadSecret(QStringLiteral("duży")), std::nullopt);
    EXPECT_EQ(Temporaries(dir_.path()), 0);
}

// --- Two writers and a kept lock -------------------------------------------------------

TEST_F(StoreCrashSafety, TwoProcessesStoringSecretsLoseNone)
{
    // Each writer uses names of its own, so nothing is overwritten on purpose. If both read the
    // same file and then replaced it in turn, the later one would erase what the earlier had
    // added; the count at the end would show that.
    constexpr int kEach = 100;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        // The child leaves through _exit, which skips destructors and exit handlers. Otherwise it
        // would go on running the tests and remove the folder that the other processes still use.
        if (writers[w] == 0) {
            // The store call stands before "&& all", so it is made on every round even after one
            // has failed.
            bool all = true;
            for (int i = 0; i < kEach; ++i)
                all = StoreSecret(QStringLiteral("%1/%2").arg(w).arg(i), QStringLiteral("hasło %1/%2").arg(w).arg(i))
                    && all;
            ::_exit(all ? 0 : 1);
        }
    }
    // Both writers have to be finished before the secrets are counted.
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit code means something only after a normal exit, so a writer ended by a signal
        // fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a store call answered false";
    }
    int readable = 0;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kEach; ++i)
            readable +=
                ReadSecret(QStringLiteral("%1/%2").arg(w).arg(i)) == QStringLiteral("hasło %1/%2").arg(w).arg(i);
    EXPECT_EQ(readable, 2 * kEach);
    EXPECT_EQ(Temporaries(dir_.path()), 0);
}

// A child that takes the lock of lockFile and keeps it until it is killed; its pid once
// it holds it.
pid_t HoldLockInChild(const QString& lockFile)
{
    // The pipe carries one byte from the child once it has tried the lock, so the caller does not
    // start before the lock is held.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = OpenFile(lockFile, TOpenMode::ReadWriteCreate);
        // A file that does not open gives '0' without trying the lock. The descriptor is never
        // closed, since the lock has to last as long as the child.
        const char ok = fd >= 0 && TryLockFile(fd, TLockKind::Exclusive) ? '1' : '0';
        (void)::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    // The parent has closed its own writing end, so if the child dies without a word the read
    // returns 0 instead of waiting forever. The byte then stays '0'.
    char ok = '0';
    const bool told = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    // The test for a positive pid matters: after a failed fork it is -1, and kill with -1 would
    // signal every process it may reach.
    if (pid > 0 && (!told || ok != '1')) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Waits until the child has really ended, because the kernel drops its lock only then; a write
// tried right after the signal could still find it held.
void Stop(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The hive is filled before the lock is taken, since those writes need the same lock. The write
// under test must then give up by itself, with an error of its own kind and a text for the user.
TEST_F(StoreCrashSafety, ARegistryWriteFailsWithAMessageWhileAnotherProcessKeepsTheHiveLocked)
{
    RegKey key = FilledKey();
    const pid_t holder = HoldLockInChild(Path(QStringLiteral("user.reg.lock")));
    ASSERT_GT(holder, 0);
    SetLockTimeout(300ms);
    const auto start = std::chrono::steady_clock::now();
    const long rc = RegStore::Instance().SetValue(key, u"gen", REG_SZ, RegStringData(u"nowa"));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rc, long(ERROR_LOCK_VIOLATION));
    EXPECT_EQ(RegErrorMessage(rc),
              QStringLiteral("Nie można zapisać rejestru konfiguracji, ponieważ jest zablokowany przez inny program!"));
    // The lower bound shows that the store waited its whole 300 ms before giving up. The upper one
    // leaves room for a slow machine but catches a wait without end.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);

    // Once the holder is gone, the write goes through.
    Stop(holder);
    EXPECT_EQ(RegStore::Instance().SetValue(key, u"gen", REG_SZ, RegStringData(u"nowa")), long(ERROR_SUCCESS));
}

TEST_F(StoreCrashSafety, ASecretIsNotStoredWhileAnotherProcessKeepsTheStoreLocked)
{
    ASSERT_TRUE(StoreSecret(QStringLiteral("proxy"), QStringLiteral("stare")));
    const pid_t holder = HoldLockInChild(Path(QStringLiteral("secrets.lock")));
    ASSERT_GT(holder, 0);
    SetLockTimeout(300ms);
    const auto start = std::chrono::steady_clock::now();
    // StoreSecret can answer only yes or no, so a held lock looks to the caller like any other
    // failure. The old secret must stay in place.
    EXPECT_FALSE(StoreSecret(QStringLiteral("proxy"), QStringLiteral("nowe")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(ReadSecret(QStringLiteral("proxy")), QStringLiteral("stare")); // reading needs no lock
    Stop(holder);
    // The same call now succeeds, so the refusal came from the lock and left nothing behind that
    // blocks later saves.
    EXPECT_TRUE(StoreSecret(QStringLiteral("proxy"), QStringLiteral("nowe")));
}

} // namespace
