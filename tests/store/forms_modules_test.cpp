// The form entry over the module layer itself: a sample module of the forms folder
// loaded for a document, the real loader's error codes and end handler.

#include "core/files/fileutils.h"
#include "modules/moduleunit.h"
#include "platform/os/library.h"
#include "store/forms/formparam.h"
#include "store/forms/formsmanager.h"
#include "store/update/serveranswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The build passes this folder as a string literal. It must hold SCRIPTW.Q3M, which the tests copy
// from it, so that what they remove or overwrite is a copy and not the sample.
const QString kSampleModules = QStringLiteral(FZ_FORM_MODULE_DIR);

// Gives each test its own forms folder and a started module layer. A test copies its module in
// before it calls Loaded(), so that the file is there when Reload runs.
class FormEntryOfSampleModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        forms = root.filePath(u"forms"_qs);
        ASSERT_TRUE(QDir().mkpath(forms));
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {forms});
        core::SetTempFolder(root.filePath(u"tmp"_qs));
        modules::StartUpModules();
        store::SetFormServiceHost(QStringLiteral("127.0.0.1:1"));
    }
    // The forms manager goes before the module layer, since it can still hold a buffered module.
    // The temp and library folders are global settings and are put back for the next test.
    void TearDown() override
    {
        store::ShutDownFormsManager();
        store::SetFormServiceHost(QString());
        modules::ShutDownModules();
        core::SetTempFolder(QString());
        platform::ResetAllowedLibraryFolders();
    }
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_1> Loaded()
    {
        interfaces::IInterface* raw = nullptr;
        const std::u16string path = forms.toStdU16String();
        // AdoptIntf takes over the pointer written to raw, so nothing here releases it by hand.
        // path is a named variable because its c_str() must stay valid during the call.
        FormsZUVManagerMainIntf(&raw, path.c_str(), nullptr);
        auto manager = platform::AdoptIntf(raw).Query<interfaces::IMainVovuVOZOvi_ver1_1>();
        manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, QString(), QString());
        return manager;
    }

    QTemporaryDir root;
    QString forms;
};

TEST_F(FormEntryOfSampleModules, ALoadedModuleNamesItsLibraryAndItsEndIsSeen)
{
    ASSERT_TRUE(QFile::copy(kSampleModules + u"/SCRIPTW.Q3M"_qs, QDir(forms).filePath(u"SCRIPTW.Q3M"_qs)));
    const auto manager = Loaded();
    ASSERT_EQ(manager->FormCount(), 1);
    auto* entry = dynamic_cast<store::TFormParam_ver1_0*>(manager->Get_Forms(0).Get());
    ASSERT_NE(entry, nullptr);

    // Kept in the buffer, the module stays loaded after the call.
    manager->SetFormBuffer(-1);
    // The call gives no document and still leaves the module loaded, as the next check shows.
    EXPECT_FALSE(entry->DataDoc()) << "no document factory is set here";
    ASSERT_NE(entry->LoadedModule(), nullptr);
    const QString info = entry->GetFormInfo();
    EXPECT_TRUE(info.startsWith(u"moduł: "_qs + QDir(forms).filePath(u"SCRIPTW.Q3M"_qs) + u"\r\n"_qs))
        << info.toStdString();
    EXPECT_GT(info.size(), 40);
    // Out of the buffer, the module goes, and the entry knows.
    manager->SetFormBuffer(0);
    EXPECT_EQ(entry->LoadedModule(), nullptr);
    EXPECT_EQ(entry->GetFormInfo(), QString());
}

TEST_F(FormEntryOfSampleModules, AFileThatIsNoLibraryReportsTheLoadersCode)
{
    ASSERT_TRUE(QFile::copy(kSampleModules + u"/SCRIPTW.Q3M"_qs, QDir(forms).filePath(u"SCRIPTW.Q3M"_qs)));
    const auto manager = Loaded();
    auto* entry = dynamic_cast<store::TFormParam_ver1_0*>(manager->Get_Forms(0).Get());
    ASSERT_NE(entry, nullptr);
    // The list is built from a real module and the file is swapped for plain text afterwards, so
    // the failure comes when the library is loaded and not when the folder is listed.
    QFile::remove(entry->ModuleFileName());
    QFile file(entry->ModuleFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    EXPECT_FALSE(entry->DataDoc());
    ASSERT_EQ(manager->LastErrorCount(), 1);
    const QString text = manager->GetLastErrors(0)->Text();
    EXPECT_TRUE(
        text.startsWith(u"Nie znaleziono modułu formularza o symbolu "_qs + entry->Symbol() + u". Kod błędu ("_qs));
    // A code of 0 would mean that the loader's error was lost before the message was made.
    EXPECT_FALSE(text.endsWith(u"(0)"_qs)) << text.toStdString();
}

} // namespace
