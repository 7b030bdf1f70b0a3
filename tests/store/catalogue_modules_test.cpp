// The catalogue over the module layer itself: the sample modules as the forms folder's
// modules, loaded for their queries only.

#include "core/files/fileutils.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "store/catalogue/offlinefile.h"
#include "store/catalogue/offlinefiles.h"
#include "store/sections/formsection.h"
#include "tests/store/catalogue_archives.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The build defines FZ_FORM_MODULE_DIR as a string literal, which QStringLiteral needs. Tests only
// read from this folder; what they scan is a copy.
const QString kSamples = QStringLiteral(FZ_FORM_MODULE_DIR);

// GoogleTest builds a new fixture for each test, so every test starts with an empty forms folder
// and an empty catalogue below its own temporary root.
class CatalogueOfSampleModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        forms = root.filePath(u"forms"_qs);
        ASSERT_TRUE(QDir().mkpath(forms));
        // These settings outlive the fixture object, so TearDown must undo each of them or the
        // next test would inherit paths into a removed folder.
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {forms});
        core::SetTempFolder(root.filePath(u"tmp"_qs));
        modules::StartUpModules();
    }
    void TearDown() override
    {
        // The modules go first, while the folder settings they were started with still hold. The
        // root folder itself is removed later, when the fixture is destroyed.
        modules::ShutDownModules();
        core::SetTempFolder(QString());
        platform::ResetAllowedLibraryFolders();
    }
    void Copy(const QString& sample, const QString& name)
    {
        // QFile::copy does not overwrite, so a name can be used once per test. A failed assertion
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(QFile::copy(kSamples + u'/' + sample, QDir(forms).filePath(name)));
    }

    QTemporaryDir root;
    QString forms;
    store::TOffLineFiles files;
};

TEST_F(CatalogueOfSampleModules, ReadsTheScriptedModuleAndDropsOneWithoutQueries)
{
    // Set to true beforehand so that the check after the scan can tell a restored setting from one
    // the scan left switched off.
    modules::SetTempModuleCopies(true);
    Copy(u"SCRIPTW.Q3M"_qs, u"SCRIPTW.Q3M"_qs);
    Copy(u"NODPF.Q3M"_qs, u"NODPF.Q3M"_qs);
    Copy(u"NOPAGES.Q3M"_qs, u"NOPAGES.Q3M"_qs); // pages are not needed for the questions
    files.Update(forms, QString(), QString(), true, false, nullptr);
    EXPECT_TRUE(modules::TempModuleCopies()) << "restored after the scan";
    // Three files were copied and two items remain: the one without queries gets none.
    ASSERT_EQ(files.Count(), 2) << files.AsString().toStdString();
    const store::TROffLineFile* item = files.DataOfFileName(u"scriptw.q3m"_qs);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FSymbol, u"PIT-X"_qs);
    EXPECT_EQ(item->FGroupSymbol, u"PIT"_qs);
    EXPECT_EQ(item->FTitle, u"Zeznanie o wysokości osiągniętego dochodu"_qs);
    EXPECT_EQ(item->FIntVersion, 7);
    EXPECT_NE(item->FModuleVersion, 0);
    EXPECT_EQ(item->FDateEnd, platform::EncodeDate(2024, 12, 31));
    EXPECT_GT(item->SectionCount(), 0);
    EXPECT_EQ(files.DataOfFileName(u"NODPF.Q3M"_qs), nullptr);
    EXPECT_EQ(QDir(root.filePath(u"tmp"_qs)).entryList(QDir::Files), QStringList()) << "no temporary copies";
}

TEST_F(CatalogueOfSampleModules, UnpacksAModuleFromAnArchiveAndLoadsIt)
{
    QFile sample(kSamples + u"/SCRIPTW.Q3M"_qs);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // The entry lies in a folder inside the archive, while the item is expected under its bare
    // name, PITX.Q3M.
    ASSERT_TRUE(testsupport::WriteArchive(QDir(forms).filePath(u"PIT.Q3P"_qs),
                                          {{u"Formularze/PITX.Q3M"_qs, sample.readAll()}}, true));
    // Here the full scan is off and archives are on, so the single item can only come from the
    // archive.
    files.Update(forms, root.filePath(u"tmp"_qs), QString(), false, true, nullptr);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.GetItems(0)->FFileName, u"PITX.Q3M"_qs);
    EXPECT_EQ(files.GetItems(0)->FSymbol, u"PIT-X"_qs);
    // The archive is used up by the update: it no longer lies in the forms folder.
    EXPECT_FALSE(QFile::exists(QDir(forms).filePath(u"PIT.Q3P"_qs)));
}

} // namespace
