/*
 * Checks the helpers between a form module's raw answers and the program's own types: code pages,
 * packed dates, XML escaping, texts in both modes and field keys. The later tests cover the
 * services of the module layer, which StartUpModules installs and ShutDownModules takes away. The
 * helper tests stand alone, but the service tests change state of the whole process, and the one
 * for the resource hooks needs that service to be absent when it begins.
 */
#include "modules/moduleunit.h"

#include "interfaces/formmoduleloader.h"
#include "interfaces/moduleresourcehooks.h"
#include "modulefixture.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/text.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace modules;

// The table shows three ranges. Below 256 a listed charset has its own code page, while 77, 255
// and -5 fall back to 1250. The values tried from 256 to 999 give 1252. From 1000 on the number
// already is a code page, so 65001 stays as it is.
TEST(CharsetToCodePage, MapsCharsetsAndPassesCodePagesThrough)
{
    const struct
    {
        int32_t charset;
        int32_t codePage;
    } cases[] = {
        {0, 1252},   {1, 1250},   {2, 0},      {128, 932},  {129, 949},  {134, 936},   {136, 950},     {161, 1253},
        {162, 1254}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},   {238, 1250},    {77, 1250},
        {255, 1250}, {-5, 1250},  {256, 1252}, {500, 1252}, {999, 1252}, {1000, 1000}, {65001, 65001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetToCodePage(c.charset), c.codePage) << c.charset;
}

TEST(PackedDateToDate, DecodesCalendarDatesOnly)
{
    bool valid = false;
    EXPECT_EQ(PackedDateToDate(2024 * 65536 + 12 * 256 + 31, valid), platform::EncodeDate(2024, 12, 31));
    EXPECT_TRUE(valid);

    // Range checks on month and day are not enough: 30 February has a valid month and a day below
    // 32, yet must be refused.
    const uint32_t invalid[] = {
        0, // no date
        2024 * 65536 + 2 * 256 + 30, // 30 February
        2024 * 65536 + 13 * 256 + 1, // month 13
        2024 * 65536 + 5 * 256 + 0, // day 0
        2024 * 65536 + 5 * 256 + 32, // day 32
    };
    for (const uint32_t packed : invalid) {
        // Set to true before each call, so a function that merely left the flag alone would fail.
        valid = true;
        EXPECT_EQ(PackedDateToDate(packed, valid), 0) << packed;
        EXPECT_FALSE(valid) << packed;
    }
}

TEST(TextToXML, EscapesAllFourAsCharacterReferencesOnce)
{
    // The ampersand must not be replaced after the others, or < would first become &#60; and then
    // &#38;#60;.
    EXPECT_EQ(TextToXML(u"a&b\"c<d>e"_qs), u"a&#38;b&#34;c&#60;d&#62;e"_qs);
    // An already escaped text is escaped again, not left alone.
    EXPECT_EQ(TextToXML(u"&amp;"_qs), u"&#38;amp;"_qs);
    EXPECT_EQ(TextToXML(u"zwykły tekst"_qs), u"zwykły tekst"_qs);
}

TEST(QuoteToXML, EscapesWhatXmlCannotHoldAndLeavesOrdinaryTextsAlone)
{
    const struct
    {
        const char16_t* text;
        const char16_t* xml;
    } cases[] = {
        {u"PIT-37", u"PIT-37"},
        {u"Zażółć gęślą jaźń", u"Zażółć gęślą jaźń"},
        {u"\"Korekta\"", u"&quot;Korekta&quot;"},
        {u"A & B", u"A &amp; B"},
        {u"x<5>y", u"x&lt;5&gt;y"},
        {u"&quot;", u"&amp;quot;"},
        {u"", u""},
    };
    // Unlike TextToXML this takes code page 1250 bytes and writes named references, &quot; instead
    // of &#34;. A reference already in the text is not recognised: its ampersand is escaped again.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(QuoteToXML(platform::EncodeCp1250(text)), QString::fromUtf16(c.xml)) << text.toStdString();
    }
}

TEST(ModuleTexts, ReadsBothModesAndNullAsEmpty)
{
    const QByteArray ansi = platform::EncodeCp1250(u"Łódź"_qs);
    EXPECT_EQ(AnsiModuleText(ansi.constData()), u"Łódź"_qs);
    EXPECT_EQ(WideModuleText(u"Łódź"), u"Łódź"_qs);
    EXPECT_EQ(AnsiModuleText(nullptr), QString());
    EXPECT_EQ(WideModuleText(nullptr), QString());
    // The flag alone decides how the address is read, true for UTF-16 and false for code page
    // 1250; the compiler cannot catch a wrong one.
    EXPECT_EQ(ModuleText(reinterpret_cast<intptr_t>(u"ąę"), true), u"ąę"_qs);
    EXPECT_EQ(ModuleText(0, false), QString());
}

TEST(ModuleTexts, HandleTextIsCopiedAndTheBlockFreed)
{
    // The block comes from the C heap as a module's would; reading it frees it (a
    // second free would abort under the heap checker).
    void* wide = std::calloc(4, sizeof(char16_t));
    // Three units are copied into a block of four, and calloc's zero in the last one ends the
    // text. The block belongs to ModuleHandleText once passed, so the test must not free it.
    std::memcpy(wide, u"abc", 3 * sizeof(char16_t));
    EXPECT_EQ(ModuleHandleText(reinterpret_cast<intptr_t>(wide), true), u"abc"_qs);

    const QByteArray bytes = platform::EncodeCp1250(u"żółw"_qs);
    void* ansi = std::calloc(size_t(bytes.size()) + 1, 1);
    std::memcpy(ansi, bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(ModuleHandleText(reinterpret_cast<intptr_t>(ansi), false), u"żółw"_qs);

    EXPECT_EQ(ModuleHandleText(0, true), QString());
}

TEST(NrPolaPodpolaTx, KeysMainFieldsAndSubFields)
{
    // Sub-field 0 stands for the main field and adds no suffix. The underscore keeps sub-field 2
    // of field 5, 5_2, apart from field 52.
    EXPECT_EQ(NrPolaPodpolaTx(5, 0), u"5"_qs);
    EXPECT_EQ(NrPolaPodpolaTx(5, 2), u"5_2"_qs);
    EXPECT_EQ(NrPolaPodpolaTx(65535, 65535), u"65535_65535"_qs);
}

namespace {

class ModuleLoader : public testsupport::ModuleFixture
{ };

TEST_F(ModuleLoader, OthersLoadAModuleThroughTheInstalledLoader)
{
    interfaces::IFormModuleLoader* loader = platform::Service<interfaces::IFormModuleLoader>();
    ASSERT_NE(loader, nullptr);
    const QString file = testsupport::SampleModule(u"SCRIPTW.Q3M"_qs);
    platform::IntfPtr<interfaces::ITecla3DLL> adapter = loader->CreateTecla3DLL(file, interfaces::f3m_VKD5Res);
    ASSERT_TRUE(adapter);
    EXPECT_FALSE(adapter->GetActive()) << "made, not loaded";
    EXPECT_EQ(adapter->GetLibFileName(), file);
    EXPECT_EQ(adapter->GetMode(), interfaces::f3m_VKD5Res);
    // The loader only makes the adapter with its file and mode. The symbol is an answer of the
    // module, so it can be asked for only after this.
    adapter->SetActive(true);
    EXPECT_EQ(adapter->GetFormulSymbol(), u"PIT-X"_qs);
    adapter->SetActive(false);
}

TEST(ModuleResourceHooksService, LivesFromStartUpToShutDown)
{
    EXPECT_EQ(platform::Service<interfaces::IModuleResourceHooks>(), nullptr);
    StartUpModules();
    EXPECT_NE(platform::Service<interfaces::IModuleResourceHooks>(), nullptr);
    ShutDownModules();
    EXPECT_EQ(platform::Service<interfaces::IModuleResourceHooks>(), nullptr);
}

TEST(ModuleLoaderService, LivesFromStartUpToShutDownButLeavesAnotherInPlace)
{
    StartUpModules();
    EXPECT_NE(platform::Service<interfaces::IFormModuleLoader>(), nullptr);
    ShutDownModules();
    EXPECT_EQ(platform::Service<interfaces::IFormModuleLoader>(), nullptr);

    class TOwnLoader final : public interfaces::IFormModuleLoader
    {
    public:
        platform::IntfPtr<interfaces::ITecla3DLL> CreateTecla3DLL(const QString&, interfaces::TMode) override
        {
            return nullptr;
        }
    } own;
    // The other loader is put in after start-up, in place of the layer's own. Shutting down must
    // therefore remove the service only while it is still the one installed at start-up. The
    // object own is declared before installed, so it outlives its registration.
    StartUpModules();
    platform::ScopedService<interfaces::IFormModuleLoader> installed(&own);
    ShutDownModules();
    EXPECT_EQ(platform::Service<interfaces::IFormModuleLoader>(), &own);
}

} // namespace
