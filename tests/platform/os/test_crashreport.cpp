#include "platform/os/crashreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Read(const QString& File)
{
    QFile file(File);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process that crashes leaves the version, the signal and its stack behind, and the
// next start takes the report once.
TEST(CrashReport, AFatalSignalLeavesAReportThatTheNextStartTakesOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("stan/formularze"));
    EXPECT_TRUE(platform::TakeCrashReport(folder).isEmpty()) << "nothing before a crash";

    for (const int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(signal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!platform::InstallCrashReport(folder, QStringLiteral("1.2.3")))
                ::_exit(3);
            ::raise(signal);
            ::_exit(4); // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the process still ends by its signal";
        EXPECT_EQ(WTERMSIG(status), signal);

        const QByteArray report = Read(platform::CrashReportFileName(folder));
        EXPECT_TRUE(report.contains("w wersji 1.2.3")) << report.constData();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("awaria.txt")})
            << "the report replaced whole, nothing half-written beside it";
        EXPECT_TRUE(report.contains("Sygnał: " + QByteArray::number(signal))) << report.constData();
        EXPECT_TRUE(report.contains(signal == SIGSEGV ? "(SIGSEGV)" : "(SIGABRT)")) << report.constData();
        EXPECT_GE(report.count('\n'), 5) << "a stack of several frames: " << report.constData();

        const QString taken = platform::TakeCrashReport(folder);
        ASSERT_FALSE(taken.isEmpty());
        EXPECT_TRUE(QFileInfo(taken).fileName().startsWith(QStringLiteral("awaria-"))) << taken.toStdString();
        EXPECT_EQ(Read(taken), report) << "kept under a name of its own";
        EXPECT_TRUE(platform::TakeCrashReport(folder).isEmpty()) << "told of once";
        QFile::remove(taken);
    }
}

TEST(CrashReport, AFolderThatCannotBeMadeInstallsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(platform::InstallCrashReport(blocker.fileName() + QStringLiteral("/logi"), QStringLiteral("1")));
    platform::UninstallCrashReport();
}

} // namespace
