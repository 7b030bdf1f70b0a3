#include "calc/extproc/extprocs.h"
#include "platform/os/library.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace {

using calc::GlobalLoadedModules;
using calc::GlobalRec;
using calc::TExtProcUser;

const QString kLib = QStringLiteral("ExtProcs.so");

// A module folder holding the test library under kLib, allowed for loading.
class ExtProcs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(FZ_EXTPROC_LIB), folder.filePath(kLib)));
        platform::SetAllowedLibraryFolders(QStringLiteral("extproc-tests"), {folder.path()});
        calc::StartUpExtProcs();
    }
    void TearDown() override
    {
        calc::ShutDownExtProcs();
        platform::SetAllowedLibraryFolders(QStringLiteral("extproc-tests"), {});
    }
    QTemporaryDir folder;
};

TEST_F(ExtProcs, TwoDocumentsShareOneLoadAndTheLastFreesIt)
{
    auto first = std::make_unique<TExtProcUser>(folder.path());
    auto second = std::make_unique<TExtProcUser>(folder.path());
    void* p1 = first->GetProc(kLib, QStringLiteral("Nic"));
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(second->GetProc(kLib, QStringLiteral("Nic")), p1);
    EXPECT_EQ(GlobalRec().Libraries().size(), 1u);
    EXPECT_EQ(GlobalLoadedModules().Users(kLib), 2);
    // The program never calls it; the shape is one text in, one out.
    EXPECT_EQ(reinterpret_cast<TExtProcIn>(p1)(u"x"), nullptr);

    first.reset();
    EXPECT_EQ(GlobalRec().Libraries().size(), 1u);
    EXPECT_EQ(GlobalLoadedModules().Users(kLib), 1);
    second.reset();
    EXPECT_TRUE(GlobalRec().Libraries().empty());
    EXPECT_TRUE(GlobalRec().Procedures().empty());
    EXPECT_EQ(GlobalLoadedModules().Users(kLib), 0);
}

TEST_F(ExtProcs, OneDocumentCountsOnceAndNamesIgnoreCase)
{
    TExtProcUser user(folder.path());
    void* nic = user.GetProc(kLib, QStringLiteral("Nic"));
    ASSERT_NE(nic, nullptr);
    EXPECT_EQ(user.GetProc(QStringLiteral("EXTPROCS.SO"), QStringLiteral("NIC")), nic);
    void* druga = user.GetProc(QStringLiteral("extprocs.so"), QStringLiteral("Druga"));
    EXPECT_NE(druga, nullptr);
    EXPECT_NE(druga, nic);
    EXPECT_EQ(GlobalRec().Libraries().size(), 1u);
    EXPECT_EQ(GlobalRec().Procedures().size(), 2u);
    EXPECT_EQ(user.LoadedModules().size(), 1);
    EXPECT_EQ(GlobalLoadedModules().Users(kLib), 1);
}

TEST_F(ExtProcs, AMissingProcedureLeavesNoLibraryLoadedForIt)
{
    TExtProcUser user(folder.path());
    EXPECT_EQ(user.GetProc(kLib, QStringLiteral("Brak")), nullptr);
    EXPECT_EQ(user.GetProc(kLib, QString()), nullptr);
    EXPECT_TRUE(GlobalRec().Libraries().empty());
    EXPECT_TRUE(user.LoadedModules().isEmpty());
    // A library already loaded for another procedure stays.
    ASSERT_NE(user.GetProc(kLib, QStringLiteral("Nic")), nullptr);
    EXPECT_EQ(user.GetProc(kLib, QStringLiteral("Brak")), nullptr);
    EXPECT_EQ(GlobalRec().Libraries().size(), 1u);
}

TEST_F(ExtProcs, OnlyBareNamesFromTheModuleOrProgramFolder)
{
    TExtProcUser user(folder.path());
    const QString names[] = {folder.filePath(kLib),
                             QStringLiteral("../") + QFileInfo(folder.path()).fileName() + u'/' + kLib,
                             QStringLiteral("sub\\") + kLib, QStringLiteral(".."), QString(),
                             // Known to the system's search, but in neither folder.
                             QStringLiteral("libc.so.6")};
    for (const QString& name : names)
        EXPECT_EQ(user.GetProc(name, QStringLiteral("Nic")), nullptr) << name.toStdString();
    // Without the module's folder the library is not found.
    TExtProcUser elsewhere(QString{});
    EXPECT_EQ(elsewhere.GetProc(kLib, QStringLiteral("Nic")), nullptr);
    EXPECT_TRUE(GlobalRec().Libraries().empty());
}

// A library of the same name in the program's folder and in the module's: the
// program's is taken. The module's folder holds another library under that name (one
// without the procedure asked for), so that taking it would find nothing.
TEST_F(ExtProcs, TheProgramFolderIsSearchedBeforeTheModuleFolder)
{
    const QString program = platform::ProgramFolder();
    ASSERT_FALSE(program.isEmpty());
    const QString name = QStringLiteral("ExtProcsFirst%1.so").arg(QCoreApplication::applicationPid());
    const QString inProgram = program + u'/' + name;
    ASSERT_TRUE(QFile::copy(QStringLiteral(FZ_EXTPROC_LIB), inProgram));
    const struct Cleanup
    {
        QString file;
        ~Cleanup() { QFile::remove(file); }
    } cleanup{inProgram};
    ASSERT_TRUE(QFile::copy(QStringLiteral(FZ_CALC_SLOTS_MODULE), folder.filePath(name)));
    {
        TExtProcUser user(folder.path());
        EXPECT_NE(user.GetProc(name, QStringLiteral("Nic")), nullptr);
        ASSERT_EQ(GlobalRec().Libraries().size(), 1u);
        EXPECT_EQ(QFileInfo(platform::GetModuleFileName(GlobalRec().Libraries()[0].lib)).canonicalFilePath(),
                  QFileInfo(inProgram).canonicalFilePath());
    }
    EXPECT_TRUE(GlobalRec().Libraries().empty());
    // Only in the module's folder: found there.
    QFile::remove(inProgram);
    TExtProcUser user(folder.path());
    EXPECT_NE(user.GetProc(kLib, QStringLiteral("Nic")), nullptr);
}

} // namespace
