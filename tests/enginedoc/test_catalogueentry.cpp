// A document made from the forms catalogue by the engine's own factory, as the engine's
// start-up installs it (this binary's environment runs it): a sample module of the
// forms folder loaded by the module layer's loader and bound to a new engine document.

#include "calc/document/tecla3document.h"
#include "core/files/fileutils.h"
#include "interfaces/enginedocument.h"
#include "modules/moduleunit.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"
#include "store/forms/formparam.h"
#include "store/forms/formsmanager.h"
#include "store/update/serveranswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One real module file in a scratch folder, loaded through the forms manager, the module layer and
// the engine's installed factory. The settings made in SetUp are process-wide, so TearDown takes
// each one back and the next test starts clean.
class CatalogueEntryDocument : public ::testing::Test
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
        // A loopback host keeps any forms request on this machine, so the test needs no network.
        store::SetFormServiceHost(QStringLiteral("127.0.0.1:1"));
    }
    // The forms manager goes before the module layer, since its entries hold loaded modules. The
    // scratch folder is removed only afterwards, when the fixture object itself is destroyed.
    void TearDown() override
    {
        store::ShutDownFormsManager();
        store::SetFormServiceHost(QString());
        modules::ShutDownModules();
        core::SetTempFolder(QString());
        platform::ResetAllowedLibraryFolders();
    }

    QTemporaryDir root;
    QString forms;
};

TEST_F(CatalogueEntryDocument, TheEngineStartedAsInTheProgramMakesTheEntrysDocument)
{
    ASSERT_NE(platform::Service<interfaces::IEngineDocumentFactory>(), nullptr) << "the engine's start-up installs it";
    ASSERT_TRUE(QFile::copy(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"), QDir(forms).filePath(u"PDR1.Q3M"_qs)));
    interfaces::IInterface* raw = nullptr;
    // The manager gets a bare pointer into this string, so it is a named variable and not a
    // temporary.
    const std::u16string path = forms.toStdU16String();
    FormsZUVManagerMainIntf(&raw, path.c_str(), nullptr);
    const auto manager = platform::AdoptIntf(raw).Query<interfaces::IMainVovuVOZOvi_ver1_1>();
    ASSERT_TRUE(manager);
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, QString(), QString());
    ASSERT_EQ(manager->FormCount(), 1);
    // A bare pointer that holds no reference: manager has to stay in scope for as long as entry is
    // used.
    auto* entry = dynamic_cast<store::TFormParam_ver1_0*>(manager->Get_Forms(0).Get());
    ASSERT_NE(entry, nullptr);

    const platform::IntfPtr<interfaces::IFormularzeZUV_Doc> doc = entry->DataDoc();
    ASSERT_TRUE(doc) << "the entry reads the factory the engine installed";
    // The interface alone would not show whose document came back; the cast fails for any class
    // but the engine's.
    auto* engineDoc = dynamic_cast<calc::document::TTecla3Fields*>(doc.Get());
    ASSERT_NE(engineDoc, nullptr) << "a document of the engine itself";
    EXPECT_NE(entry->LoadedModule(), nullptr);
    EXPECT_GT(engineDoc->DataFieldCount(), 0) << "bound to the module, whose fields it took";
}

} // namespace
