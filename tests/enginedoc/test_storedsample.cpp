// The sample return calculated by the engine, saved into a text database and a
// one-file store as the form-showing tool saves it, and opened again into a new
// document of the module: its text form equals the saved one, field for field.
#include "calc/document/tecla3document.h"
#include "tests/modules/modulefixture.h"

#if defined(FZ_SHOWFORM_EXAMPLE) && defined(FZ_SHOWFORM_STORES)
#include "samples/showform/exampledocument.h"
#include "samples/showform/storedcopies.h"
#include "store/manager/dbsettings.h"
#include "tests/support/env_guard.h"

#include <QFile>
#include <QMap>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;

// Cuts each line at its first equals sign and leaves later ones in the value: 12=V=2 gives key 12
// and value V=2. A line without the sign becomes a key with an empty value, and a repeated key
// keeps its last value.
QMap<QString, QString> Fields(const QString& text)
{
    QMap<QString, QString> fields;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        fields.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    return fields;
}

// Prepares one active adapter of the sample module, which the calculated document and the reopened
// ones share, with the registry folder inside the test's scratch folder.
class StoredSample : public testsupport::ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Set before the manager settings are replaced and the module is loaded, so that both
        // happen with the scratch registry already in place.
        qputenv("FZ_REGISTRY_DIR", QFile::encodeName(scratch.filePath(QStringLiteral("registry"))));
        // The settings are one object reached by reference, so a fresh value is assigned to drop
        // whatever an earlier test left in it.
        store::DBManagerSettings() = store::TDBManagerSettings();
        adapter = NewAdapter(testsupport::SampleModule(QStringLiteral("PDR1.Q3M")));
        adapter->SetActive(true);
    }
    void TearDown() override
    {
        // Released by hand because members are destroyed only after TearDown has returned, which
        // would leave the module held while the base fixture cleans up.
        adapter.Reset();
        ModuleFixture::TearDown();
    }

    testsupport::EnvGuard registry{"FZ_REGISTRY_DIR"};
    IntfPtr<modules::TTecla3DLL> adapter;
};

TEST_F(StoredSample, TheReturnReadBackFromEitherStoreHasEveryFieldAsSaved)
{
    QString error;
    const IntfPtr<TTecla3Fields> calculated = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
    ASSERT_TRUE(calculated) << error.toStdString();
    const QString saved = calculated->GetAsString({}, {});
    const QMap<QString, QString> before = Fields(saved);
    // The comparison below walks over these entries, so an empty or nearly empty map would let it
    // pass without proving anything.
    ASSERT_GT(before.size(), 50) << "the sample return fills many fields";
    const showform::TStoredDocument stored{QStringLiteral("PDR-1"), calculated->GetID(),
                                           calculated->DefaultCaption(false), saved, calculated->GetNotes()};
    const auto stores = showform::SaveAndReadBack(scratch.filePath(QStringLiteral("zapisane")), stored);
    ASSERT_EQ(stores.size(), 2u);
    for (const auto& copy : stores) {
        SCOPED_TRACE(copy.Kind.toStdString());
        ASSERT_EQ(copy.Error, QString());
        // A new document for each store, so no value can remain from the calculation or from the
        // other copy. The module is bound before the text is read, because the fields that take
        // the text come from it.
        IntfPtr<TTecla3Fields> reopened(core::New<TTecla3Fields>());
        reopened->SetTecla3DLL(adapter.Get());
        reopened->SetAsString({}, {}, copy.Text);
        EXPECT_EQ(reopened->ErrorCount(), 0);
        const QMap<QString, QString> after = Fields(reopened->GetAsString({}, {}));
        // This loop finds lost and changed fields, and the size check after it finds added ones;
        // together they prove the maps equal. The marker text tells a missing field from one that
        // is present but empty.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key(), QStringLiteral("<missing>")), it.value()) << it.key().toStdString();
        EXPECT_EQ(after.size(), before.size());
        // The figures drawn on the pages come out the same from the document read back.
        const showform::TExampleValues original = showform::EngineValues(*calculated);
        const showform::TExampleValues read = showform::EngineValues(*reopened);
        EXPECT_EQ(read.amounts, original.amounts);
        EXPECT_EQ(read.numbers, original.numbers);
        EXPECT_EQ(read.choices, original.choices);
        EXPECT_EQ(read.texts, original.texts);
        EXPECT_EQ(read.dates, original.dates);
    }
}

} // namespace
#endif
