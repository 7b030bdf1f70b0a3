// The year import of the older programs' data into engine documents bound to the
// scripted sample module: the per-field texts it writes are the ones the engine's
// fields read (amounts with adders and formulas, dates, notes).

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"
#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/text.h"
#include "store/import/yearimport.h"
#include "store/manager/dbmanager.h"
#include "store/manager/dbsettings.h"
#include "tests/modules/modulefixture.h"
#include "tests/support/env_guard.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;

// The document window's part: the engine document as the open document.
class TEngineImportDocument
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IImportedDocument>
{
public:
    // Keeps its own reference to the engine document, so that the host can hand in a plain
    // pointer.
    explicit TEngineImportDocument(TTecla3Fields* Doc) : doc(Doc) { }
    IntfPtr<TTecla3Fields> doc;
    QMap<QString, QString> dataEx;
    QString parents, children, area;
    platform::TDateTime created = 0, modified = 0;

    IntfPtr<interfaces::IFormularzeZUV_Doc> EngineDocument() override
    {
        return static_cast<interfaces::IFormularzeZUV_Doc*>(doc.Get());
    }
    // Empties the engine's fields only; the extra data kept in dataEx has its own clearing call.
    void ClearData() override { doc->DataFieldsClear(); }
    void DataExClear() override { dataEx.clear(); }
    // A name given twice keeps the later value.
    void SetDataEx(const QString& Name, const QString& Value) override { dataEx[Name] = Value; }
    QString GetID() override { return doc->GetID(); }
    void SetID(const QString& Value) override { doc->SetID(Value); }
    platform::TDateTime GetDateModify() override { return modified; }
    void SetDateCreate(platform::TDateTime Value) override { created = Value; }
    void SetDateModify(platform::TDateTime Value) override { modified = Value; }
    void SetUserCaption(const QString&) override { }
    void SetNotes(const QString& Value) override { doc->SetNotes(Value); }
    void SetAlias(const QString& Value) override { doc->SetAlias(Value); }
    QString GetDataArea() override { return area; }
    void SetDataArea(const QString& Value) override { area = Value; }
    QString GetParentDocsID() override { return parents; }
    void SetParentDocsID(const QString& Value) override { parents = Value; }
    QString GetChildDocsID() override { return children; }
    void SetChildDocsID(const QString& Value) override { children = Value; }
    void SetIsModified(bool) override { }
};

// Plays the program around the import: it hands out the document to fill and turns the filled
// fields into the record's data. Every opening wraps the same engine document, so after an import
// doc holds the values of the last document opened. The test therefore imports a single one.
class TEngineHost : public interfaces::IYearImportHost
{
public:
    IntfPtr<TTecla3Fields> doc;
    IntfPtr<interfaces::IImportedDocument> OpenImportDocument(const QString&, const QString&,
                                                              const QString& AID) override
    {
        // The document takes the ID of the old record, D1 in the test, while the other two
        // arguments are not needed with just one document at hand.
        doc->SetID(AID);
        return core::NewIntf<interfaces::IImportedDocument, TEngineImportDocument>(doc.Get());
    }
    QString FormShortCaption(const QString&) override { return QStringLiteral("PIT"); }
    void SaveToDataDoc(interfaces::IImportedDocument*, interfaces::IFormularzeZUV_DataDoc* Record, bool) override
    {
        // The fields' own texts, a line each, as the document's data.
        QStringList lines;
        // Reads the engine document directly instead of the wrapper passed in, which works because
        // both stand for the same object. Lines are joined by CR LF with none after the last.
        for (int32_t i = 0; i < doc->DataFieldCount(); ++i)
            lines << doc->GetDataFields(i)->Symbol() + u'=' + doc->GetDataFields(i)->GetAsString();
        Record->SetData(lines.join(QStringLiteral("\r\n")));
    }
};

class YearImportIntoEngine : public testsupport::ModuleFixture
{
protected:
    void SetUp() override
    {
        testsupport::ModuleFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // Format settings, registry folder and manager settings outlive a single test, so all
        // three are put into a known state before anything reads a number or opens a database.
        core::ResetDefaultIniFormatSettings();
        qputenv("FZ_REGISTRY_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("registry"))));
        store::DBManagerSettings() = store::TDBManagerSettings();
    }

    IntfPtr<modules::TTecla3DLL> Module()
    {
        // The module is copied under a new name and its script table is placed beside it as the
        // same name plus .tab. Both must be there before SetActive loads the module.
        const QString file = CopyOfSample(QStringLiteral("SCRIPTD.Q3M"), QStringLiteral("PITY.Q3M"));
        // EXPECT is used here because the ASSERT macros return without a value and so cannot stand
        // in a function that returns the adapter.
        EXPECT_TRUE(QFile::copy(QStringLiteral(FZ_SCRIPTED_TABLE), file + QStringLiteral(".tab")));
        auto adapter = NewAdapter(file);
        adapter->SetActive(true);
        EXPECT_TRUE(adapter->GetActive());
        return adapter;
    }

    // Writes one file of the old 2024 data. A failed ASSERT leaves only this helper and not the
    // test that called it.
    void WriteOld(const QString& name, const QStringList& lines)
    {
        QDir().mkpath(dir_.filePath(QStringLiteral("old/ROK2024")));
        QFile f(dir_.filePath(QStringLiteral("old/ROK2024/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text goes out in code page 1250 with CR LF line ends. The file is closed when f goes
        // out of scope, so the data is complete before the import reads it.
        f.write(platform::EncodeCp1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    testsupport::EnvGuard registry_{"FZ_REGISTRY_DIR"};
    QTemporaryDir dir_;
};

TEST_F(YearImportIntoEngine, TheEngineFieldsTakeTheOldValues)
{
    // Declared before the document so that it is destroyed after it: locals go in reverse order,
    // and the document is bound to this module.
    auto adapter = Module();
    IntfPtr<TTecla3Fields> doc(core::New<TTecla3Fields>());
    doc->SetTecla3DLL(adapter.Get());
    // These signs decide how the output text is expected further down: 1 234,5 with a space and a
    // comma.
    doc->SetDecimalSeparator(u',');
    doc->SetThousandSeparator(u' ');
    // The fields are added after the build, which would otherwise replace them with the
    // module's own (this module draws no pages).
    doc->UpdatePolaFormul();
    IntfPtr<calc::TKwotaField> amount(core::New<calc::TKwotaField>(doc.Get()));
    amount->SetnrPola(2);
    IntfPtr<calc::TKwotaField> formula(core::New<calc::TKwotaField>(doc.Get()));
    formula->SetnrPola(6);
    IntfPtr<calc::TTekstField> text(core::New<calc::TTekstField>(doc.Get()));
    text->SetnrPola(1);
    for (calc::TTecla3Field* f :
         {static_cast<calc::TTecla3Field*>(amount.Get()), static_cast<calc::TTecla3Field*>(formula.Get()),
          static_cast<calc::TTecla3Field*>(text.Get())}) {
        // All three fields point at the document's own settings object, so the separators set
        // above apply to them and the document has to outlive their use of it.
        f->SetRObject(&doc->Settings());
        doc->AddField(f);
    }

    // The two characters that separate parts inside an old value. Both exist in code page 1250, so
    // WriteOld can encode them without loss.
    const QString br = QStringLiteral(u"\u02D9\u0163");
    WriteOld(QStringLiteral("DANEFORM.FRI"), {QStringLiteral("[spis]"), QStringLiteral("PIT-X=PIT.DAT")});
    // The sections agree with each other. The parts of field 2 are label and amount in turn, and 1
    // 000,5 + 234 = 1 234,5, the value of p2. The formula of field 6 is 1.5+1 = 2.5, the value of
    // p6. A change to one number needs the matching change in the other.
    WriteOld(QStringLiteral("PIT.DAT"),
             {QStringLiteral("[spis]"), QStringLiteral("D1=20240305101112"), QStringLiteral("[D1]"),
              QStringLiteral("p1=Jan") + br + QStringLiteral("Kowalski"), QStringLiteral("p2=1 234,5"),
              QStringLiteral("p6=2,5"), QStringLiteral("[kwoty_D1]"),
              QStringLiteral("2=czynsz") + br + QStringLiteral("1 000,5") + br + QStringLiteral("prąd") + br
                  + QStringLiteral("234"),
              QStringLiteral("[wzory_D1]"), QStringLiteral("p6=1.5+1"), QStringLiteral("[D1_nota]"),
              QStringLiteral("p1=uwaga")});

    const QString root = dir_.filePath(QStringLiteral("db"));
    IntfPtr<store::TFormularzeZUV_DBManager> db(core::New<store::TFormularzeZUV_DBManager>(
        QStringLiteral("Dane"), root, QStringLiteral("Dane"), root, QStringLiteral("Dane"), root, false, false, false));
    TEngineHost host;
    // Must be set before ImportData, because OpenImportDocument uses the pointer without a check.
    host.doc = doc;
    store::TImportYearFromOldZUV imp;
    // Base folder and year together lead to old/ROK2024, where WriteOld put the files.
    imp.SetOldZUVDataBasePath(dir_.filePath(QStringLiteral("old")));
    imp.SetOldYear(2024);
    imp.SetDBManager(db.Get());
    // The importer gets a plain pointer, so the host is declared before it and outlives it.
    imp.SetHost(&host);
    imp.ImportData(false);
    ASSERT_EQ(imp.ErrorCount(), 0);
    EXPECT_EQ(imp.Importowane().AsStrings(), QStringList{QStringLiteral("D1")});

    // 1234.5 and 2.5 are exact in binary, so plain equality is enough for both amounts.
    EXPECT_EQ(amount->GetAsKwota(), 1234.5L);
    ASSERT_TRUE(amount->GetAdder());
    // Four separated texts make two entries, since each amount is paired with its label.
    EXPECT_EQ(amount->GetAdder()->Count(), 2);
    EXPECT_EQ(amount->GetOutputText(), QStringLiteral("1 234,5"));
    EXPECT_EQ(formula->GetAsKwota(), 2.5L);
    // The first character tells the formula from its result: 1.5+1 begins with 1, whereas the
    // plain value 2,5 would begin with 2.
    EXPECT_TRUE(formula->GetInputText().startsWith(QStringLiteral("1"))) << formula->GetInputText().toStdString();
    EXPECT_EQ(text->GetNotes(), QStringLiteral("uwaga"));
    EXPECT_TRUE(text->GetValueAsText().startsWith(QStringLiteral("Jan"))) << text->GetValueAsText().toStdString();
    auto stored = db->GetDataFile(QStringLiteral("PIT-X"), QString(), QString())->DataDocByID(QStringLiteral("D1"));
    ASSERT_TRUE(stored);
    // In the adder the old 1 000,5 is expected in the internal signs, with a no-break space for
    // thousands and U+00B7 for the decimals, and its quotes are doubled because it stands inside a
    // quoted part. The output text after O= keeps the ordinary space and comma.
    const QString data = stored->GetData();
    // The record holds what the fields give back: the adder and the old output text.
    EXPECT_TRUE(data.contains(QStringLiteral("=SUM(\"\"1") + QChar(0x00A0) + QStringLiteral("000") + QChar(0x00B7)
                              + QStringLiteral("5=czynsz\"\"")))
        << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("\"O=1 234,5\""))) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("N=uwaga"))) << data.toStdString();
}

} // namespace
