/*
 * Checks form definition lookup, the loading of data stream defaults and the version list against
 * fakes that count reads and record writes. The fixture starts the XML parser before each test,
 * then ends it and resets the services and the version list afterwards. A definition test builds a
 * catalogue entry and a document, passes both to GetFormDefinition and compares what comes back
 * with the read counter in the document's graph. The defaults test reaches its fakes through two
 * globals, because installed services supply them.
 */
#include "fakes.h"

#include "core/versions/versionlist.h"
#include "core/xml/simplexml.h"
#include "model/newer/formdefinition.h"
#include "model/newer/registry.h"
#include "model/newer/services.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace model;
using platform::IntfPtr;

namespace {

class Registry : public testing::Test
{
protected:
    void SetUp() override { core::InitSimpleXMLParser(); }
    // Runs after every test, including the one that has already ended the parser itself, so
    // DoneSimpleXMLParser has to accept a second call.
    void TearDown() override
    {
        core::DoneSimpleXMLParser();
        ResetNewerModelServices();
        DoneListVersions();
    }

    static IntfPtr<fakes::TFakeFormParam> Entry(const QString& symbol)
    {
        IntfPtr<fakes::TFakeFormParam> entry(core::New<fakes::TFakeFormParam>());
        entry->symbol = symbol;
        return entry;
    }
    // The text goes into the graph object, which counts how often it is read; the help address and
    // flag are the same for every document so that a test can recognise them in the definition.
    static IntfPtr<fakes::TFakeDoc> Doc(const QString& text)
    {
        IntfPtr<fakes::TFakeDoc> doc(core::New<fakes::TFakeDoc>());
        doc->graph->text = text;
        doc->helpURL = QStringLiteral("https://pomoc.example/pit");
        doc->helpExists = true;
        return doc;
    }
};

// The S attribute equals the symbol given to the catalogue entry in the sharing test, and the same
// symbol is the key used there with FindFormDefinition.
const char* kDefinition = "<FDEF S=\"REG-1\"><DC>,</DC><GRAPHICS><PD ID=\"4\"/></GRAPHICS></FDEF>";

TEST_F(Registry, SharesOneDefinitionPerSymbolWhileItIsHeld)
{
    IntfPtr<fakes::TFakeFormParam> entry = Entry(QStringLiteral("REG-1"));
    IntfPtr<fakes::TFakeDoc> doc = Doc(QString::fromLatin1(kDefinition));
    IntfPtr<IVKD5DefinicjaFormularza> first = GetFormDefinition(entry.Get(), doc.Get());
    ASSERT_TRUE(first);
    // The first definition is still held here, so the same object is returned and the document's
    // text is not fetched again: the counter stays at 1.
    IntfPtr<IVKD5DefinicjaFormularza> second = GetFormDefinition(entry.Get(), doc.Get());
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(doc->graph->reads, 1);
    EXPECT_EQ(doc->graph->type, interfaces::gdt_VKD5Res);

    // Bound to the text, the catalogue entry and the document's help.
    EXPECT_EQ(first->DefinitionByXML(), QString::fromLatin1(kDefinition));
    // The cast gives the interface address of the fake, which is what the definition returns; the
    // two pointers are compared as that one type.
    EXPECT_EQ(first->FormZUV_Param().Get(), static_cast<interfaces::IFormEntryAccess*>(entry.Get()));
    EXPECT_EQ(first->GetHelpURL(), "https://pomoc.example/pit");
    EXPECT_TRUE(first->HelpExists());
    EXPECT_EQ(FindFormDefinition(QStringLiteral("REG-1")).Get(), first.Get());
    // Symbols are matched with regard to case.
    EXPECT_FALSE(FindFormDefinition(QStringLiteral("reg-1")));

    // Both references have to go before the definition disappears. The registry finds it by symbol
    // but does not keep it alive, so the next request reads the text again and the counter goes
    // from 1 to 2.
    first = nullptr;
    second = nullptr;
    EXPECT_FALSE(FindFormDefinition(QStringLiteral("REG-1")));
    ASSERT_TRUE(GetFormDefinition(entry.Get(), doc.Get()));
    EXPECT_EQ(doc->graph->reads, 2);
}

TEST_F(Registry, TextWithoutADefinitionGivesNone)
{
    // In order: empty text, well-formed XML with another root, a DC element left unclosed, and
    // text that is not XML.
    const char* texts[] = {"", "<OTHER/>", "<FDEF S=\"X\"><DC>,</FDEF>", "not xml <<"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        IntfPtr<fakes::TFakeDoc> doc = Doc(QString::fromLatin1(text));
        // The temporary entry lives until the end of the full expression, so the raw pointer stays
        // valid for the whole call.
        EXPECT_FALSE(GetFormDefinition(Entry(QStringLiteral("X")).Get(), doc.Get()));
    }
    EXPECT_FALSE(GetFormDefinition(Entry(QStringLiteral("X")).Get(), nullptr));
    // Ends the parser early: the text that loads in the other tests now gives no definition.
    core::DoneSimpleXMLParser();
    EXPECT_FALSE(GetFormDefinition(Entry(QStringLiteral("REG-1")).Get(), Doc(QString::fromLatin1(kDefinition)).Get()));
}

TEST_F(Registry, WithoutACatalogueEntryTheDocumentsDefinitionIsRead)
{
    IntfPtr<fakes::TFakeDoc> doc = Doc(QString::fromLatin1(kDefinition));
    // A null entry does not stop the load; the definition simply has no catalogue entry to return.
    IntfPtr<IVKD5DefinicjaFormularza> definition = GetFormDefinition(nullptr, doc.Get());
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->FormZUV_Param().Get(), nullptr);
    EXPECT_EQ(definition->DefinitionByXML(), QString::fromLatin1(kDefinition));
    EXPECT_EQ(doc->graph->reads, 1);
}

// Held at namespace scope because the service lambdas below capture nothing.
IntfPtr<fakes::TFakeManager> gManager;
IntfPtr<fakes::TFakeDBManager> gRegistryDatabase;

TEST_F(Registry, DataStreamDefaultsComeFromTheFileThenFromTheModules)
{
    gManager = core::New<fakes::TFakeManager>();
    gRegistryDatabase = core::New<fakes::TFakeDBManager>();
    IntfPtr<fakes::TFakeFormParam> a = Entry(QStringLiteral("A"));
    a->streams.emplace_back(core::New<fakes::TFakeDataStream>(QStringLiteral("US"), QStringLiteral("from A")));
    IntfPtr<fakes::TFakeFormParam> b = Entry(QStringLiteral("B"));
    b->streams.emplace_back(core::New<fakes::TFakeDataStream>(QStringLiteral("US"), QStringLiteral("from B")));
    b->streams.emplace_back(core::New<fakes::TFakeDataStream>(QStringLiteral("KOD"), QStringLiteral("1")));
    gManager->forms = {a, b};

    // Without the access functions nothing happens.
    LoadDataStreamDefaults();
    // The fakes already exist, but no service hands them out yet, so the database is not asked for
    // its defaults.
    EXPECT_EQ(gRegistryDatabase->defaultRequests, 0);

    // A defaults file next to the program: its sections come first.
    const QString path = platform::ProgramFolder() + QStringLiteral("/DataStreamDef.dta");
    {
        // The inner block closes the file, and so flushes it, before the loader reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[US]\r\nNazwa=Urzad\r\nKod=1471\r\n[ZZ]\r\nx=1\r\n");
    }
    platform::InstallService<interfaces::FormCatalogueService>(
        [] { return IntfPtr<interfaces::IFormCatalogueAccess>(gManager); });
    platform::InstallService<interfaces::DocumentDatabaseService>(
        [](bool) { return IntfPtr<interfaces::IDocumentDatabaseAccess>(gRegistryDatabase); });
    LoadDataStreamDefaults();
    EXPECT_EQ(gRegistryDatabase->defaultRequests, 1);
    // The file lies in the program's own folder, so it is removed at once and cannot influence a
    // later run.
    QFile::remove(path);
    // Writes are kept in order: file sections first, then each form's streams in catalogue order.
    // US is written three times, and the value left at the end is the last one, "from B".
    const std::vector<std::pair<QString, QString>> expected = {
        {"US", "Nazwa=Urzad\r\nKod=1471\r\n"}, {"ZZ", "x=1\r\n"}, {"US", "from A"}, {"US", "from B"}, {"KOD", "1"}};
    EXPECT_EQ(gRegistryDatabase->defaults->writes, expected);
    EXPECT_EQ(gRegistryDatabase->defaults->values.value("US"), "from B");
    // Drops the references here rather than at program exit, when the globals would be destroyed.
    gManager = nullptr;
    gRegistryDatabase = nullptr;
}

TEST_F(Registry, VersionListIsMadeOnce)
{
    core::TListVersions* list = GetListVersions();
    // The list is a plain pointer that the test does not delete; TearDown ends it through
    // DoneListVersions.
    ASSERT_TRUE(list);
    EXPECT_EQ(GetListVersions(), list);
}

} // namespace
