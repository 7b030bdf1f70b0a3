/*
 * Reads resources out of a loaded sample module by several routes: functions keyed by form symbol,
 * the hooks used for pictures, the core resource loader, numbered strings and the version reader.
 * The fixture activates one adapter, which makes the module known under PIT-X; lookups by symbol
 * depend on that, while the other routes take the library handle. The base fixture has to be set
 * up first and torn down last, around the adapter's life.
 */
#include "modules/moduleresources.h"

#include "core/files/resourceloader.h"
#include "core/versions/versioninfo.h"
#include "modulefixture.h"
#include "platform/runtime/services.h"
#include "platform/runtime/text.h"
#include "render/pictures/svgimage.h"

using namespace modules;
using namespace testsupport;

namespace {

class ModuleResources : public ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        adapter = NewAdapter(SampleModule(u"SCRIPTW.Q3M"_qs));
        adapter->SetActive(true);
        // LibHandle is null until the adapter is active, so the handle can only be taken after
        // SetActive. It is stale once the module is unloaded.
        handle = reinterpret_cast<core::TModuleHandle>(adapter->LibHandle());
    }
    void TearDown() override
    {
        // Lets go of the module while the things ModuleFixture set up still exist.
        adapter.Reset();
        ModuleFixture::TearDown();
    }

    platform::IntfPtr<TTecla3DLL> adapter;
    core::TModuleHandle handle = 0;
};

TEST_F(ModuleResources, ReadsDataResourcesBySymbol)
{
    QString text;
    EXPECT_EQ(GetModuleResourceText(u"pit-x"_qs, u"opis.txt"_qs, text), 1);
    EXPECT_EQ(text, u"Zażółć gęślą jaźń\r\ndruga linia"_qs);

    QByteArray bytes;
    EXPECT_EQ(GetModuleResourceBytes(u"PIT-X"_qs, u"OPIS.TXT"_qs, bytes), 1);
    // The bytes come back as stored, in code page 1250; the text function decodes the same
    // resource. Symbol and resource name are both matched without regard to case.
    EXPECT_EQ(bytes, platform::EncodeCp1250(u"Zażółć gęślą jaźń\r\ndruga linia"_qs));

    // A packed resource comes inflated.
    EXPECT_EQ(GetModuleResourceText(u"PIT-X"_qs, u"pakowany"_qs, text), 1);
    EXPECT_EQ(text, u"spakowana treść"_qs);

    // Where the caller knows the version, another version's module does not answer.
    EXPECT_EQ(GetModuleResourceText(u"PIT-X"_qs, u"opis.txt"_qs, text, 7), 1);
    // The sample's form version is 7. A refusal also empties text, which still held the answer of
    // the call before.
    EXPECT_EQ(GetModuleResourceText(u"PIT-X"_qs, u"opis.txt"_qs, text, 8), 0);
    EXPECT_EQ(text, QString());
}

// The pictures of a form (SVG pictures stored in its module) reach the loaded
// module's resources through the hooks the module layer installs at its start-up.
TEST_F(ModuleResources, PicturesReachTheLoadedModulesResourcesFromTheStartUpOn)
{
    core::TModuleHandle found = 0;
    ASSERT_TRUE(render::GetResModuleInstance(u"pit-x"_qs, found));
    EXPECT_EQ(found, handle);
    QByteArray bytes;
    EXPECT_EQ(render::GetResModuleResource(u"PIT-X"_qs, u"opis.txt"_qs, bytes), 1);
    EXPECT_EQ(bytes, platform::EncodeCp1250(u"Zażółć gęślą jaźń\r\ndruga linia"_qs));
    EXPECT_FALSE(render::GetResModuleInstance(u"INNY"_qs, found));
    EXPECT_EQ(render::GetResModuleResource(u"PIT-X"_qs, u"brak.txt"_qs, bytes), 0);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(ModuleResources, MissingResourceOrModuleGivesNothing)
{
    // Old content goes in first, so an empty result proves that the function cleared it.
    QString text = u"stary"_qs;
    EXPECT_EQ(GetModuleResourceText(u"PIT-X"_qs, u"brak.txt"_qs, text), 0);
    EXPECT_EQ(text, QString());
    QByteArray bytes = "stare";
    EXPECT_EQ(GetModuleResourceBytes(u"INNY"_qs, u"opis.txt"_qs, bytes), 0);
    EXPECT_EQ(bytes, QByteArray());

    // The file is still on disk; unloading alone takes the module out of reach of a lookup by
    // symbol.
    adapter->SetActive(false);
    EXPECT_EQ(GetModuleResourceText(u"PIT-X"_qs, u"opis.txt"_qs, text), 0);
}

TEST_F(ModuleResources, CoreResourceLoaderReachesModules)
{
    EXPECT_TRUE(core::ResourceExists(u"opis.txt"_qs, handle));
    EXPECT_TRUE(core::ResourceExists(u"SCRIPT"_qs, handle));
    EXPECT_FALSE(core::ResourceExists(u"brak"_qs, handle));
    // A handle that no adapter holds is never looked into.
    EXPECT_FALSE(core::ResourceExists(u"opis.txt"_qs, handle + 1));
}

TEST_F(ModuleResources, ReadsNumberedStrings)
{
    QString text;
    ASSERT_TRUE(LoadModuleString(handle, 2, text));
    EXPECT_EQ(text, u"Zażółć gęślą jaźń"_qs);
    ASSERT_TRUE(LoadModuleString(handle, 65535, text));
    EXPECT_EQ(text, u"Ostatni"_qs);
    // A gap in the numbering and a zero handle are both reported as false, so a caller can tell a
    // missing string from an empty one.
    EXPECT_FALSE(LoadModuleString(handle, 3, text));
    EXPECT_FALSE(LoadModuleString(0, 1, text));
}

TEST_F(ModuleResources, ModuleAnswersItsVersion)
{
    auto info = core::GetModuleVersionInfo(adapter->LibHandle());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->GetValid());
    EXPECT_EQ(info->GetFileVersion(), u"1.0.0.7"_qs);
    EXPECT_EQ(info->GetFileDescription(), u"Moduł testowy sterowany tabelą"_qs);
}

} // namespace
