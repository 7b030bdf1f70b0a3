#include "modulefixture.h"
#include "platform/os/fileio.h"

#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace modules;
using namespace testsupport;

namespace {

struct stat StatOf(const QString& path)
{
    struct stat st
    { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class TempModuleCopy : public ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        SetTempModuleCopies(true);
    }
};

TEST_F(TempModuleCopy, LoadsFromAPrivateCopyAndDeletesItAtUnload)
{
    const QString source = SampleModule(u"SCRIPTW.Q3M"_qs);
    auto adapter = NewAdapter(source);
    adapter->SetActive(true);
    const QString copy = adapter->GetLibFileNameTemp();
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir(copies.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(u"SCRIPTW.Q3M."_qs));
    EXPECT_EQ(platform::GetModuleFileName(adapter->LibHandle()), copy);
    EXPECT_EQ(adapter->GetLibFileName(), source);
    // The module is told its real file, not the copy.
    EXPECT_TRUE(CallLog(*adapter).contains(u"219/"_qs + source));

    adapter->SetActive(false);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(TempModuleCopy, ReusesOnlyACopyEqualToTheModuleFile)
{
    const QString source = CopyOfSample(u"SCRIPTW.Q3M"_qs, u"ZRODLO.Q3M"_qs);
    auto adapter = NewAdapter(source);
    ASSERT_TRUE(adapter->CreateTempQ3MDLL());
    const QString copy = adapter->GetLibFileNameTemp();
    const ino_t made = StatOf(copy).st_ino;
    EXPECT_EQ(ContentOf(copy), ContentOf(source));

    // Fresh: the same file is kept.
    ASSERT_TRUE(adapter->CreateTempQ3MDLL());
    EXPECT_EQ(StatOf(copy).st_ino, made);

    // Tampered with, size and time kept: made anew.
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(100);
        file.write("XYZ");
    }
    ASSERT_TRUE(platform::SetFileModificationTime(copy, platform::FileStamp(source).mtimeNs));
    ASSERT_TRUE(adapter->CreateTempQ3MDLL());
    const ino_t remade = StatOf(copy).st_ino;
    EXPECT_NE(remade, made);
    EXPECT_EQ(ContentOf(copy), ContentOf(source));

    // Stale: the module file changed after the copy was made.
    const int64_t later = platform::FileStamp(source).mtimeNs + int64_t(60) * 1000000000;
    ASSERT_TRUE(platform::SetFileModificationTime(source, later));
    ASSERT_TRUE(adapter->CreateTempQ3MDLL());
    EXPECT_NE(StatOf(copy).st_ino, remade);
    EXPECT_EQ(platform::FileStamp(copy).mtimeNs / 1000000000, later / 1000000000);
}

TEST_F(TempModuleCopy, NeverWritesThroughALinkPlantedUnderTheCopysName)
{
    auto adapter = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
    const QString copy = adapter->GetLibFileNameTemp();
    const QString victim = scratch.filePath(u"cudzy.txt"_qs);
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("nie ruszać");
    }
    ASSERT_TRUE(QFile::link(victim, copy));
    ASSERT_TRUE(adapter->CreateTempQ3MDLL());
    EXPECT_TRUE(S_ISREG(StatOf(copy).st_mode));
    EXPECT_EQ(ContentOf(victim), QByteArray("nie ruszać"));
}

TEST_F(TempModuleCopy, LoadsTheModuleFileWhenNoCopyCanBeMade)
{
    const QString source = SampleModule(u"SCRIPTW.Q3M"_qs);
    auto adapter = NewAdapter(source);
    // A folder in the copy's place cannot be replaced by a file.
    const QString copy = adapter->GetLibFileNameTemp();
    ASSERT_TRUE(QDir().mkpath(copy + u"/zajete"_qs));
    EXPECT_FALSE(adapter->CreateTempQ3MDLL());
    adapter->SetActive(true);
    EXPECT_EQ(platform::GetModuleFileName(adapter->LibHandle()), source);
}

TEST_F(TempModuleCopy, MissingModuleFileMakesNoCopy)
{
    auto adapter = NewAdapter(scratch.filePath(u"BRAK.Q3M"_qs));
    EXPECT_FALSE(adapter->CreateTempQ3MDLL());
    EXPECT_FALSE(QFileInfo::exists(adapter->GetLibFileNameTemp()));
}

} // namespace
