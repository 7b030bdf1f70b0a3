#include "modulefixture.h"
#include "platform/os/fileio.h"
#include "tests/support/testkit.h"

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

// The files in the folder of the copies.
QStringList CopiesIn(const QTemporaryDir& folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
}

bool Exports(TTecla3DLL& adapter, const char* name)
{
    return platform::GetProcAddress(adapter.LibHandle(), name) != nullptr;
}

// A module that a direct load refuses is not let in by way of a copy: no copy is made,
// and the load fails with the very message and code of the direct load.
TEST_F(TempModuleCopy, AModuleOutsideTheAllowedFoldersIsRefusedAsWithoutCopies)
{
    QTemporaryDir open; // any folder the program was not told to load from
    ASSERT_TRUE(open.isValid());
    const QString source = open.filePath(u"OBCY.Q3M"_qs);
    ASSERT_TRUE(QFile::copy(SampleModule(u"SCRIPTW.Q3M"_qs), source));

    QString direct;
    for (const bool useCopies : {false, true}) {
        SCOPED_TRACE(useCopies ? "temporary copies" : "own files");
        SetTempModuleCopies(useCopies);
        auto adapter = NewAdapter(source);
        const QString message = MessageOf([&] { adapter->SetActive(true); });
        EXPECT_EQ(message, u"LoadLibrary("_qs + source + u") error: 5."_qs);
        EXPECT_EQ(adapter->GetLastError(), platform::ERROR_ACCESS_DENIED);
        EXPECT_EQ(adapter->LibHandle(), nullptr);
        EXPECT_FALSE(adapter->CreateTempQ3MDLL());
        EXPECT_EQ(CopiesIn(copies), QStringList());
    }
}

// Two different modules of one file name, from two folders, loaded at once: each gets
// a copy of its own and serves its own library.
TEST_F(TempModuleCopy, ModulesOfOneFileNameInTwoFoldersNeverShareACopy)
{
    ASSERT_TRUE(QDir(scratch.path()).mkpath(u"a"_qs));
    ASSERT_TRUE(QDir(scratch.path()).mkpath(u"b"_qs));
    const QString scripted = CopyOfSample(u"SCRIPTW.Q3M"_qs, u"a/FORMULARZ.Q3M"_qs);
    const QString strings = CopyOfSample(u"HOSTSTR.Q3M"_qs, u"b/FORMULARZ.Q3M"_qs);
    auto first = NewAdapter(scripted);
    auto second = NewAdapter(strings);
    first->SetActive(true);
    second->SetActive(true);

    EXPECT_NE(first->GetLibFileNameTemp(), second->GetLibFileNameTemp());
    EXPECT_NE(first->LibHandle(), second->LibHandle());
    EXPECT_TRUE(Exports(*first, "ScriptedCallLog"));
    EXPECT_FALSE(Exports(*first, "TradeStrings"));
    EXPECT_TRUE(Exports(*second, "TradeStrings"));
    EXPECT_FALSE(Exports(*second, "ScriptedCallLog"));
    EXPECT_EQ(ContentOf(first->GetLibFileNameTemp()), ContentOf(scripted));
    EXPECT_EQ(ContentOf(second->GetLibFileNameTemp()), ContentOf(strings));
    EXPECT_EQ(CopiesIn(copies).size(), 2);

    first->SetActive(false);
    second->SetActive(false);
    EXPECT_EQ(CopiesIn(copies), QStringList());
}

// The module file replaced while its copy is loaded: the loaded copy is left alone, the
// next load gets the new module from a copy of its own, and a copy two adapters share
// stays until the last of them lets it go.
TEST_F(TempModuleCopy, ALoadedCopyIsNeverOverwrittenNorDeletedUnderAnotherAdapter)
{
    const QString source = CopyOfSample(u"SCRIPTW.Q3M"_qs, u"FORMULARZ.Q3M"_qs);
    const QByteArray before = ContentOf(source);
    auto old1 = NewAdapter(source);
    auto old2 = NewAdapter(source);
    old1->SetActive(true);
    old2->SetActive(true);
    const QString oldCopy = old1->GetLibFileNameTemp();
    EXPECT_EQ(old2->GetLibFileNameTemp(), oldCopy);

    // A new version of the module, put in place the way an update does.
    ASSERT_EQ(platform::ReplaceFile(source, ContentOf(SampleModule(u"HOSTSTR.Q3M"_qs)), 0644), 0);
    auto updated = NewAdapter(source);
    updated->SetActive(true);
    EXPECT_NE(updated->GetLibFileNameTemp(), oldCopy);
    EXPECT_TRUE(Exports(*updated, "TradeStrings"));
    EXPECT_EQ(ContentOf(oldCopy), before);
    EXPECT_TRUE(Exports(*old1, "ScriptedCallLog"));

    old1->SetActive(false);
    EXPECT_EQ(ContentOf(oldCopy), before) << "still loaded by the second adapter";
    old2->SetActive(false);
    EXPECT_FALSE(QFileInfo::exists(oldCopy));
    EXPECT_TRUE(QFileInfo::exists(updated->GetLibFileNameTemp()));
    updated->SetActive(false);
    EXPECT_EQ(CopiesIn(copies), QStringList());
}

} // namespace
