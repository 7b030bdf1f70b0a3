/*
 * Tests loading shared libraries through functions shaped like those of Windows, where a call
 * fails with a null result and GetLastLibraryError tells why. A library may come only from the
 * program folder or from folders registered under a purpose, and that list is shared by the
 * process, so the fixture resets it around each test. Libraries that exist for real lie in the
 * folder given by FZ_TEST_LIB_DIR; the files that must be refused are made in a temporary folder,
 * some from a bare ELF header.
 */
#include "platform/os/library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The macro has to be a string literal, as QStringLiteral works only on those. The two paths below
// are built from this one, which works because variables in one file are initialised in the order
// they are written.
const QString kTestLibDir = QStringLiteral(FZ_TEST_LIB_DIR);
const QString kVersionLib = kTestLibDir + QStringLiteral("/libfz_testversionlib.so");
const QString kUnresolvedLib = kTestLibDir + QStringLiteral("/libfz_testunresolvedlib.so");

class LibraryLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetAllowedLibraryFolders();
        ASSERT_TRUE(dir.isValid());
    }
    // Runs even when an ASSERT ended the test early, so registered folders don't reach the next
    // test.
    void TearDown() override { ResetAllowedLibraryFolders(); }

    // Returns the full path, so a file can be made right inside a table of cases.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir dir;
};

// Makes a header with no segments or sections behind it, enough for checks that read only the
// start of a file. The 64-bit layout serves for ELFCLASS32 too, because the identification, type
// and machine lie at the same offsets in both.
QByteArray ElfHeader(unsigned char elfClass, uint16_t type, uint16_t machine)
{
    Elf64_Ehdr h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.e_ident, ELFMAG, SELFMAG);
    h.e_ident[EI_CLASS] = elfClass;
    h.e_ident[EI_DATA] = ELFDATA2LSB;
    h.e_ident[EI_VERSION] = EV_CURRENT;
    h.e_type = type;
    h.e_machine = machine;
    return QByteArray(reinterpret_cast<const char*>(&h), sizeof h);
}

} // namespace

TEST_F(LibraryLoader, LoadsLibraryInAllowedFolderAndFindsItsExports)
{
    SetAllowedLibraryFolders(QStringLiteral("tests"), {kTestLibDir});
    HMODULE lib = LoadLibrary(kVersionLib);
    ASSERT_NE(lib, nullptr) << GetLastLibraryError();
    EXPECT_EQ(GetLastLibraryError(), ERROR_SUCCESS);

    // The cast must match the function's real signature, since nothing checks it and a call
    // through a wrong type is undefined.
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(lib, "fz_test_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(lib, "fz_no_such_export"), nullptr);
    EXPECT_EQ(GetLastLibraryError(), ERROR_PROC_NOT_FOUND);
    // A symbol of a library it depends on is not the library's own export.
    EXPECT_EQ(GetProcAddress(lib, "malloc"), nullptr);
    // dlsym on a handle also searches the libraries it depends on and would find malloc. The
    // lookup therefore has to make sure that the symbol comes from this library itself.
    EXPECT_EQ(GetLastLibraryError(), ERROR_PROC_NOT_FOUND);

    // The canonical path is expected, with links resolved, so it can differ from the path given to
    // LoadLibrary.
    EXPECT_EQ(GetModuleFileName(lib), QFileInfo(kVersionLib).canonicalFilePath());
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(LibraryLoader, TakesBackslashesAsFolderSeparators)
{
    SetAllowedLibraryFolders(QStringLiteral("tests"), {kTestLibDir});
    HMODULE lib = LoadLibrary(QString(kVersionLib).replace(u'/', u'\\'));
    ASSERT_NE(lib, nullptr) << GetLastLibraryError();
    FreeLibrary(lib);
}

TEST_F(LibraryLoader, NeverSearchesForBareNamesOrRelativePaths)
{
    SetAllowedLibraryFolders(QStringLiteral("tests"), {kTestLibDir});
    const QString relative = QDir::current().relativeFilePath(kVersionLib);
    // Some of these name files that exist: the system loader would find libc.so.6 by its own
    // search, and the relative path leads to the test library from the current folder. They are
    // refused for their form, with the code for a module not found.
    for (const QString& name : {QStringLiteral("libc.so.6"), QStringLiteral("libfz_testversionlib.so"),
                                QStringLiteral("./libfz_testversionlib.so"), relative, QString()}) {
        EXPECT_EQ(LoadLibrary(name), nullptr) << name.toStdString();
        EXPECT_EQ(GetLastLibraryError(), ERROR_MOD_NOT_FOUND) << name.toStdString();
    }
}

TEST_F(LibraryLoader, RefusesLibraryOutsideAllowedFolders)
{
    // Only the program folder is allowed now; the test libraries lie elsewhere.
    ASSERT_FALSE(kTestLibDir.startsWith(ProgramFolder() + u'/'));
    // The file is there and loads in other tests, so the code is access denied and not module not
    // found.
    EXPECT_EQ(LoadLibrary(kVersionLib), nullptr);
    EXPECT_EQ(GetLastLibraryError(), ERROR_ACCESS_DENIED);

    // A link inside an allowed folder that leads outside it is refused as well.
    SetAllowedLibraryFolders(QStringLiteral("plugins"), {dir.path()});
    // The link's own path lies inside the allowed folder, so a check of the path as written would
    // let it through. The decision has to be made on where the link leads.
    const QString link = dir.filePath(QStringLiteral("link.so"));
    ASSERT_TRUE(QFile::link(kVersionLib, link));
    EXPECT_EQ(LoadLibrary(link), nullptr);
    EXPECT_EQ(GetLastLibraryError(), ERROR_ACCESS_DENIED);

    // A path that climbs out of the allowed folder with "..".
    EXPECT_EQ(LoadLibrary(dir.path() + QStringLiteral("/..") + kVersionLib), nullptr);
}

TEST_F(LibraryLoader, RelativeFolderAllowsNothingEvenInTheCurrentFolder)
{
    ASSERT_FALSE(kTestLibDir.startsWith(ProgramFolder() + u'/'));
    const QString previous = QDir::currentPath();
    // Makes "." mean the very folder that holds the library. If relative entries were resolved
    // against the current folder, the load below would succeed.
    ASSERT_TRUE(QDir::setCurrent(kTestLibDir));
    SetAllowedLibraryFolders(QStringLiteral("plugins"), {QStringLiteral("."), QStringLiteral("..")});
    EXPECT_EQ(LoadLibrary(kVersionLib), nullptr);
    EXPECT_EQ(GetLastLibraryError(), ERROR_ACCESS_DENIED);
    // The current folder belongs to the whole process, and another test builds a relative path
    // from it. The checks above are EXPECTs, so this line is reached even when they fail.
    QDir::setCurrent(previous);
}

TEST_F(LibraryLoader, ReportsWindowsCodesForFilesItCannotLoad)
{
    SetAllowedLibraryFolders(QStringLiteral("plugins"), {dir.path()});
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    struct Case
    {
        QString file;
        uint32_t code;
    };
    // A missing file in an existing folder and a missing folder give different codes, and a folder
    // in place of a file counts as access denied. The rest fail on their content: short.so has the
    // four magic bytes and nothing more, and object.o has the class and machine of x86-64 but is a
    // relocatable object, not a shared library.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.so")), ERROR_MOD_NOT_FOUND},
        {dir.filePath(QStringLiteral("nofolder/missing.so")), ERROR_PATH_NOT_FOUND},
        {dir.filePath(QStringLiteral("sub")), ERROR_ACCESS_DENIED},
        {Write(QStringLiteral("text.so"), "not a library at all\n"), ERROR_BAD_EXE_FORMAT},
        {Write(QStringLiteral("empty.so"), QByteArray()), ERROR_BAD_EXE_FORMAT},
        {Write(QStringLiteral("short.so"), QByteArray(ELFMAG, SELFMAG)), ERROR_BAD_EXE_FORMAT},
        {Write(QStringLiteral("elf32.so"), ElfHeader(ELFCLASS32, ET_DYN, EM_386)), ERROR_BAD_EXE_FORMAT},
        {Write(QStringLiteral("arm.so"), ElfHeader(ELFCLASS64, ET_DYN, EM_AARCH64)), ERROR_BAD_EXE_FORMAT},
        {Write(QStringLiteral("object.o"), ElfHeader(ELFCLASS64, ET_REL, EM_X86_64)), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLibrary(c.file), nullptr) << c.file.toStdString();
        EXPECT_EQ(GetLastLibraryError(), c.code) << c.file.toStdString();
    }
}

TEST_F(LibraryLoader, ReportsInitialisationFailureWhenTheLoaderRefusesALibrary)
{
    SetAllowedLibraryFolders(QStringLiteral("tests"), {kTestLibDir});
    // The library lies in an allowed folder, so this code, unlike those for a bad path or format,
    // stands for a refusal by the system loader.
    EXPECT_EQ(LoadLibrary(kUnresolvedLib), nullptr);
    EXPECT_EQ(GetLastLibraryError(), ERROR_DLL_INIT_FAILED);
}

TEST_F(LibraryLoader, KeepsRegisteredFoldersPerPurpose)
{
    EXPECT_EQ(AllowedLibraryFolders(), QStringList{ProgramFolder()});
    // Of these three, two remain: the backslashes of the last turn into "/d/e", while the one with
    // a drive letter is dropped.
    SetAllowedLibraryFolders(QStringLiteral("forms"),
                             {QStringLiteral("/a"), QStringLiteral("C:\\b"), QStringLiteral("\\d\\e")});
    SetAllowedLibraryFolders(QStringLiteral("plugins"), {QStringLiteral("/c")});
    // "C:/b" is not an absolute path here, so it allows nothing.
    EXPECT_EQ(AllowedLibraryFolders(),
              (QStringList{ProgramFolder(), QStringLiteral("/a"), QStringLiteral("/d/e"), QStringLiteral("/c")}));
    // An empty list withdraws what was registered for this purpose and leaves the folders of the
    // others.
    SetAllowedLibraryFolders(QStringLiteral("forms"), {});
    EXPECT_EQ(AllowedLibraryFolders(), (QStringList{ProgramFolder(), QStringLiteral("/c")}));
    ResetAllowedLibraryFolders();
    EXPECT_EQ(AllowedLibraryFolders(), QStringList{ProgramFolder()});
}

TEST_F(LibraryLoader, KnowsTheProgramFile)
{
    const QString program = ProgramFileName();
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(QFileInfo(program).absolutePath(), ProgramFolder());
    // As on Windows, a null handle stands for the program itself.
    EXPECT_EQ(GetModuleFileName(nullptr), program);
}

TEST(WindowsErrorFromErrno, MapsFileErrors)
{
    EXPECT_EQ(WindowsErrorFromErrno(0), ERROR_SUCCESS);
    EXPECT_EQ(WindowsErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
    // ENOTDIR means that a part of the path before the last is no folder, hence the code for the
    // path and not the one for the file.
    EXPECT_EQ(WindowsErrorFromErrno(ENOTDIR), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(WindowsErrorFromErrno(EACCES), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WindowsErrorFromErrno(EPERM), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WindowsErrorFromErrno(ENOEXEC), ERROR_BAD_EXE_FORMAT);
}
