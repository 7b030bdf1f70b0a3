// The crash-safety harness itself: it must see a torn file when a save is not safe, and
// a limited child must meet a full disk.

#include "tests/support/crashsafety.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

TEST(CrashSafetyHarness, SeesATornFileOfAnUnsafeSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("unsafe.txt")).toStdString();
    // Truncate, then write a large body in small pieces: a kill in between leaves a short file.
    const auto save = [&](int iteration) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        const std::string line = std::to_string(iteration) + "\n";
        for (int i = 0; i < 20000; ++i) {
            std::fputs(line.c_str(), f);
            std::fflush(f);
        }
        std::fclose(f);
    };
    const auto check = [&]() -> std::string {
        QFile f(QString::fromStdString(path));
        if (!f.exists())
            return {};
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        if (all.isEmpty() || all.count('\n') != 20000)
            return "torn: " + std::to_string(all.size()) + " bytes";
        return {};
    };
    testsupport::TKillLoopOptions options;
    options.kills = 10;
    options.maxDelay = std::chrono::microseconds(50000);
    EXPECT_FALSE(testsupport::KillWhileSaving(options, save, check).empty());
}

TEST(CrashSafetyHarness, ALimitedChildMeetsAFullDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("big.bin")).toStdString();
    const auto result = testsupport::RunWithFileSizeLimit(4096, [&]() -> std::string {
        std::FILE* f = std::fopen(path.c_str(), "w");
        const std::string block(8192, 'x');
        const size_t written = std::fwrite(block.data(), 1, block.size(), f);
        const bool flushed = std::fflush(f) == 0;
        const int error = errno;
        std::fclose(f);
        return written == block.size() && flushed ? "written" : "failed " + std::to_string(error);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.report, "failed " + std::to_string(EFBIG));
}

} // namespace
