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

// The report is written into a file of the crashing process's own beside it: a file
// another process is writing stays as it is, one of the same name left by a process
// killed while writing is replaced, and only a whole report takes the report's place.
TEST(CrashReport, EachProcessWritesItsOwnFileBesideTheReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString report = platform::CrashReportFileName(folder);
    const QString foreign = report + QStringLiteral(".1.part");
    for (const QString& file : {report, foreign}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("inny proces\n");
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What a process of this number killed while writing left behind.
        QFile stale(report + u'.' + QString::number(::getpid()) + QStringLiteral(".part"));
        if (!stale.open(QIODevice::WriteOnly) || stale.write(QByteArray(100000, 'x')) != 100000)
            ::_exit(3);
        stale.close();
        if (!platform::InstallCrashReport(folder, QStringLiteral("2.0")))
            ::_exit(3);
        ::raise(SIGSEGV);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const QByteArray written = Read(report);
    EXPECT_TRUE(written.startsWith("Program ")) << written.left(200).constData();
    EXPECT_FALSE(written.contains("xxx")) << "nothing of the file left behind";
    EXPECT_EQ(Read(foreign), QByteArray("inny proces\n")) << "another process's file untouched";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("awaria.txt"), QStringLiteral("awaria.txt.1.part")}));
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
