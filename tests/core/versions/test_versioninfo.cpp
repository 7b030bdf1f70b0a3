/*
 * Checks how version texts are turned into comparable numbers and how version data is read from
 * the program itself, from a library and from files that have none. GetVersionInfo answers null
 * for a missing file, but an object with GetValid false for an existing file without data, so
 * callers have two cases to tell apart. The library tests share a fixture that allows the test
 * folder for loading. Reading version data does not depend on that permission and runs no code of
 * the library; LoadLibrary does run it.
 */
#include "core/versions/versioninfo.h"

#include "platform/os/library.h"
#include "tests/support/testkit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace core;

namespace {

// FZ_TEST_LIB_DIR must be defined by the build as a string literal, since QStringLiteral takes
// nothing else.
const QString kTestLibDir = QStringLiteral(FZ_TEST_LIB_DIR);
const QString kVersionLib = kTestLibDir + QStringLiteral("/libfz_testversionlib.so");

} // namespace

TEST(CompareVersions, ComparesFourSixteenBitNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 1.10 is above 1.9, and missing parts count as 0. A fifth part
    // is ignored, even when it is no number. Each part keeps its low 16 bits: 65537 is 65536 + 1
    // and becomes 1. The result -2 means that one of the texts does not parse, which is the case
    // for an empty part, a blank before a dot or a lower-case v_ prefix.
    const Case cases[] = {
        {"V_1.2", "1.2.0.0", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"1.2.3.4.5", "1.2.3.4", 0},
        {"1.2.3.4.x", "1.2.3.4", 0},
        {"2", "1.99.99.99", 1},
        {"V_2", "V_10", -1},
        {" 1.2", "1.2", 0},
        {"1.65537", "1.1", 0},
        // The words form a signed number: a major version from 32768 on is negative.
        {"32768", "1", -1},
        {"-1", "0", -1},
        {"", "1", -2},
        {"1", "", -2},
        {"1.a", "1", -2},
        {"1..2", "1", -2},
        {"1.", "1", -2},
        {"1 .2", "1.2", -2},
        {"v_1", "1", -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(CompareVersions, PlacesTheFirstNumberInTheHighestWord)
{
    int64_t v = 0;
    ASSERT_TRUE(StrToVersion(u"1.2.3.4", v));
    EXPECT_EQ(v, 0x0001000200030004);
    ASSERT_TRUE(StrToVersion(u"7", v));
    // The parts that are not given leave the lower 48 bits at zero.
    EXPECT_EQ(v, int64_t(7) << 48);
    // StrToVersion itself keeps the prefix.
    EXPECT_FALSE(StrToVersion(u"V_1", v));
}

TEST(VersionInfo, AnswersNothingForAMissingFile)
{
    EXPECT_FALSE(GetVersionInfo(QStringLiteral("/no/such/file.so")));
}

TEST(VersionInfo, AnswersTheProgramsCompiledInValues)
{
    // An empty name stands for the running program.
    platform::IntfPtr<IVersionInfo> info = GetVersionInfo(QString());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->GetValid());
    EXPECT_EQ(info->GetFileName(), platform::ProgramFileName());
    EXPECT_FALSE(ProgramVersionText().isEmpty());
    EXPECT_EQ(info->GetFileVersion(), ProgramVersionText());
    EXPECT_EQ(info->GetProductVersion(), ProgramVersionText());
    EXPECT_EQ(info->GetProductName(), QStringLiteral("Formularze"));
    // The key is the language and the code page as four hex digits each: 0415 is Polish and 04E2
    // is 4 * 256 + 226 = 1250.
    EXPECT_EQ(info->GetTranslationKey(), QStringLiteral("041504E2"));
    EXPECT_EQ(info->GetVersionLanguage(), vlPolish);
    EXPECT_EQ(info->GetVersionCharSet(), vcsEasternEuropean);

    int64_t v = 0;
    ASSERT_TRUE(StrToVersion(ProgramVersionText(), v));
    const TVSFixedFileInfo* fixed = info->GetFixedFileInfo();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, 1u);
    // The upper half of the 64-bit number holds the first two parts of the version, the same pair
    // GetVersionNum gives.
    EXPECT_EQ(fixed->dwFileVersionMS, uint32_t(uint64_t(v) >> 32));
    EXPECT_EQ(info->GetVersionNum(), fixed->dwFileVersionMS);

    // The program through its module handle gives the same.
    platform::IntfPtr<IVersionInfo> byModule = GetModuleVersionInfo(nullptr);
    ASSERT_TRUE(byModule);
    EXPECT_EQ(byModule->GetFileVersion(), ProgramVersionText());
}

class LibraryVersionInfo : public ::testing::Test
{
protected:
    // The allowed folders are process-wide, so TearDown takes the test folder out again. The tests
    // here that call LoadLibrary rely on this entry.
    void SetUp() override { platform::SetAllowedLibraryFolders(QStringLiteral("tests"), {kTestLibDir}); }
    void TearDown() override { platform::ResetAllowedLibraryFolders(); }
};

TEST_F(LibraryVersionInfo, ReadsTheFieldsThroughTheVersionExport)
{
    platform::IntfPtr<IVersionInfo> info = GetVersionInfo(kVersionLib);
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->GetValid());
    EXPECT_EQ(info->GetCompanyName(), QStringLiteral("Pracownia testowa"));
    EXPECT_EQ(info->GetFileDescription(), QStringLiteral("Moduł testowy wersji"));
    EXPECT_EQ(info->GetProductName(), QStringLiteral("Formularze – test"));
    EXPECT_EQ(info->GetLegalCopyright(), QStringLiteral("© 2024"));
    EXPECT_EQ(info->GetComments(), QString());
    // Names are found without regard to case; other names are asked for on demand.
    EXPECT_EQ(info->GetVerValue(QStringLiteral("companyNAME")), QStringLiteral("Pracownia testowa"));
    EXPECT_EQ(info->GetVerValue(QStringLiteral("DataWydania")), QStringLiteral("2024-03-01"));
    EXPECT_EQ(info->GetVerValue(QStringLiteral("Brak")), QString());
    EXPECT_EQ(info->GetVerValue(QStringLiteral("\\FileVersion")), QString());

    // No "FileVersion" string: the text comes from the fixed numbers.
    EXPECT_EQ(info->GetFileVersion(), QStringLiteral("2.5.1.300"));
    EXPECT_EQ(info->GetProductVersion(), QStringLiteral("2.5.0.0"));
    // The first two numbers, 2 and 5, share one 32-bit value, with the first in the upper half.
    EXPECT_EQ(info->GetVersionNum(), (2u << 16) | 5u);
    const TLongVersion file = info->GetFileLongVersion();
    EXPECT_EQ(file.MS, (2u << 16) | 5u);
    EXPECT_EQ(file.LS, (1u << 16) | 300u);
    // All() gives the low word of each half before the high one: MS 0x00020005 yields 5, 2 and LS
    // 0x0001012C yields 300, 1. The order therefore differs from the text 2.5.1.300.
    EXPECT_EQ(file.All(), (std::array<uint16_t, 4>{5, 2, 300, 1}));
    EXPECT_EQ(info->GetProductLongVersion().LS, 0u);
    ASSERT_NE(info->GetFixedFileInfo(), nullptr);
    EXPECT_EQ(info->GetFixedFileInfo()->dwFileType, 2u);

    const TVersionTranslation* t = info->GetTranslation();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Language, 0x0415);
    EXPECT_EQ(t->CharSet, 1250);
    EXPECT_EQ(info->GetTranslationKey(), QStringLiteral("041504E2"));
    EXPECT_EQ(info->GetVersionLanguage(), vlPolish);
    EXPECT_EQ(info->GetVersionCharSet(), vcsEasternEuropean);

    const QDateTime modified = QFileInfo(kVersionLib).lastModified();
    // Both dates are floating-point numbers that may be computed in different ways, hence a
    // tolerance in place of equality.
    EXPECT_NEAR(info->GetVerFileDate(), platform::FromQDateTime(modified), 1e-6);
    EXPECT_EQ(CompareVersions(info->GetFileVersion(), QStringLiteral("2.5.1.299")), 1);
}

TEST_F(LibraryVersionInfo, ReadsALoadedModulesFile)
{
    platform::HMODULE lib = platform::LoadLibrary(kVersionLib);
    ASSERT_NE(lib, nullptr);
    platform::IntfPtr<IVersionInfo> info = GetModuleVersionInfo(lib);
    ASSERT_TRUE(info);
    // The name is found from the module handle with links resolved, so it is compared with the
    // canonical path and not with kVersionLib as written.
    EXPECT_EQ(info->GetFileName(), QFileInfo(kVersionLib).canonicalFilePath());
    EXPECT_EQ(info->GetFileVersion(), QStringLiteral("2.5.1.300"));
    platform::FreeLibrary(lib);
}

TEST_F(LibraryVersionInfo, HasNoDataForFilesWithoutTheExport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no version here");
    // Closing writes the buffered text to disk before GetVersionInfo opens the file.
    text.close();
    // The unresolved library cannot be loaded; the version library outside the allowed
    // folders is not loaded either.
    const QString files[] = {text.fileName(), kTestLibDir + QStringLiteral("/libfz_testunresolvedlib.so")};
    for (const QString& file : files) {
        FZ_ROW(file);
        platform::IntfPtr<IVersionInfo> info = GetVersionInfo(file);
        // The object exists although the data does not. Its getters then answer empty, zero, null
        // or unknown, so they can be called without asking GetValid first.
        ASSERT_TRUE(info) << file.toStdString();
        EXPECT_FALSE(info->GetValid());
        EXPECT_EQ(info->GetFileVersion(), QString());
        EXPECT_EQ(info->GetProductName(), QString());
        EXPECT_EQ(info->GetVersionNum(), 0u);
        EXPECT_EQ(info->GetFixedFileInfo(), nullptr);
        EXPECT_EQ(info->GetTranslation(), nullptr);
        EXPECT_EQ(info->GetTranslationKey(), QString());
        EXPECT_EQ(info->GetVersionLanguage(), vlUnknown);
        EXPECT_EQ(info->GetVersionCharSet(), vcsUnknown);
        // The date belongs to the file and not to the version data, so it is there even now.
        EXPECT_GT(info->GetVerFileDate(), 0);
    }

    // Setting the name reads the data anew; the file is only read, so it may lie
    // outside the folders libraries are loaded from.
    platform::ResetAllowedLibraryFolders();
    platform::IntfPtr<IVersionInfo> outside = GetVersionInfo(text.fileName());
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->GetValid());
    outside->SetFileName(kVersionLib);
    EXPECT_TRUE(outside->GetValid());
    EXPECT_EQ(outside->GetFileVersion(), QStringLiteral("2.5.1.300"));
    // Changing back must drop what was read from the library, or the object would still call
    // itself valid.
    outside->SetFileName(text.fileName());
    EXPECT_FALSE(outside->GetValid());
}

TEST_F(LibraryVersionInfo, ReadingTheVersionRunsNothingOfTheLibrary)
{
    ::unsetenv("FZ_TESTVERSIONLIB_RAN");
    // The library's start-up code sets the variable in this very process, and an earlier test may
    // have loaded the library. That is why it is cleared first, and why the reading has to come
    // before LoadLibrary.
    platform::IntfPtr<IVersionInfo> info = GetVersionInfo(kVersionLib);
    ASSERT_TRUE(info->GetValid());
    EXPECT_EQ(info->GetVerValue(QStringLiteral("DataWydania")), QStringLiteral("2024-03-01"));
    EXPECT_EQ(::getenv("FZ_TESTVERSIONLIB_RAN"), nullptr);
    // The check itself: loading the library does run its start-up code.
    platform::HMODULE lib = platform::LoadLibrary(kVersionLib);
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(::getenv("FZ_TESTVERSIONLIB_RAN"), nullptr);
    platform::FreeLibrary(lib);
    ::unsetenv("FZ_TESTVERSIONLIB_RAN");
}

TEST(VersionInfo, MapsLanguagesAndCodePages)
{
    EXPECT_EQ(VersionLanguageId(vlArabic), 0x401);
    EXPECT_EQ(VersionLanguageId(vlPolish), 0x415);
    // A Windows language id holds the sublanguage above ten bits of primary language: French is
    // 0x0C and Swiss is 4, so 4 << 10 | 0x0C = 0x100C.
    EXPECT_EQ(VersionLanguageId(vlSwissFrench), 0x100C);
    EXPECT_EQ(VersionLanguageId(vlUnknown), 0);
    EXPECT_EQ(VersionCharSetCodePage(vcsASCII), 0);
    EXPECT_EQ(VersionCharSetCodePage(vcsEasternEuropean), 1250);
    // Zero is already the answer for ASCII, so an unknown character set needs a value of its own.
    EXPECT_EQ(VersionCharSetCodePage(vcsUnknown), -1);
}
