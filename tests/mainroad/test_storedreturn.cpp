// A filled return saved into the document stores and opened again: the text form
// read back from the text database and from the one-file store gives a new document
// of the same form the same fields, field for field.
#include "samples/showform/storedcopies.h"

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"
#include "store/manager/dbsettings.h"
#include "tests/support/env_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;

// Creates a field, gives it its number and the document's settings, and only then hands it to the
// document. The local IntfPtr lets go of its reference on return, so the raw pointer is good only
// while the document keeps the field.
template <class T>
T* AddField(TTecla3Fields& doc, uint16_t nr)
{
    IntfPtr<T> field(core::New<T>(&doc));
    field->SetnrPola(nr);
    field->SetRObject(&doc.Settings());
    doc.AddField(field.Get());
    return field.Get();
}

// The fields of a small return: the taxpayer's data, incomes and costs, the tax, a
// date and a choice of three boxes.
IntfPtr<TTecla3Fields> NewReturn()
{
    IntfPtr<TTecla3Fields> doc(core::New<TTecla3Fields>());
    for (uint16_t nr : {1, 2, 3})
        AddField<calc::TTekstField>(*doc, nr);
    AddField<calc::TNumerField>(*doc, 4);
    for (uint16_t nr = 10; nr < 40; ++nr)
        AddField<calc::TKwotaField>(*doc, nr)->SetDec(2);
    auto* date = AddField<calc::TDataField>(*doc, 40);
    date->SetFormatDaty(QStringLiteral("dd.MM.yyyy"));
    date->SetSeparatorDaty(u'.');
    // The group is built by hand instead of through AddField, because it goes into the document
    // after its three switches have been created and linked to it.
    IntfPtr<calc::TPrzelacznikiField> group(core::New<calc::TPrzelacznikiField>(doc.Get()));
    group->SetnrPola(41);
    group->SetRObject(&doc->Settings());
    for (int i = 0; i < 3; ++i) {
        // The switches and their group all carry number 41; the index 0 to 2 is what tells the
        // switches apart.
        auto* s = AddField<calc::TPrzelacznikField>(*doc, 41);
        s->SetIndex(i);
        group->AddBit(s);
    }
    doc->AddField(group.Get());
    return doc;
}

// The lines of a text form by their names.
QMap<QString, QString> Fields(const QString& text)
{
    // The name ends at the first equals sign and the rest stays whole, so "10=V=85528" gives the
    // name "10" and the value "V=85528". An empty line after the last line end becomes an entry
    // with an empty name, and a repeated name keeps its last value.
    QMap<QString, QString> fields;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        fields.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    return fields;
}

class StoredReturn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The variable points into the temporary folder before the settings are replaced by a
        // newly constructed object, so values set by an earlier test do not carry over.
        qputenv("FZ_REGISTRY_DIR", QFile::encodeName(dir.filePath(QStringLiteral("registry"))));
        store::DBManagerSettings() = store::TDBManagerSettings();
    }
    // A return filled through its text form, as a paste or an import fills it.
    IntfPtr<TTecla3Fields> Filled()
    {
        auto doc = NewReturn();
        doc->SetAsString({}, {},
                         QStringLiteral("#DataVersion=1\r\n"
                                        "1=\"V=Kowalska-Nowak, Żaneta \"\"Żaba\"\"\",\"N=sprawdzić nazwisko\"\r\n"
                                        "2=\"V=ul. Długa 7\u02D900-950 Warszawa\"\r\n"
                                        "3=V=44051401359\r\n"
                                        "4=V=2024\r\n"
                                        "10=V=85528\u00B700,\"O=85 528,00\"\r\n"
                                        "11=V=3000\u00B700,CL\r\n"
                                        "12=\"I=1000+250,5\",O=1250\u00B750\r\n"
                                        "13=V=-12\u00B734\r\n"
                                        "40=V=2025~04~30\r\n"
                                        "41=V=0010\r\n"));
        doc->SetNotes(QStringLiteral("zeznanie roczne\r\nkopia"));
        return doc;
    }

    // Declared before dir and therefore destroyed after it, so the temporary folder goes first.
    testsupport::EnvGuard registry{"FZ_REGISTRY_DIR"};
    QTemporaryDir dir;
};

TEST_F(StoredReturn, BothStoresGiveBackTheSameFields)
{
    auto doc = Filled();
    // Checked before anything is stored, so that errors counted later in the reopened document
    // cannot come from the input text.
    ASSERT_EQ(doc->ErrorCount(), 0);
    const QString saved = doc->GetAsString({}, {});
    const showform::TStoredDocument stored{QStringLiteral("PDR-1"), doc->GetID(), QStringLiteral("Zeznanie PDR-1"),
                                           saved, doc->GetNotes()};
    const auto copies = showform::SaveAndReadBack(dir.path(), stored);
    ASSERT_EQ(copies.size(), 2u);
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.Kind.toStdString());
        ASSERT_EQ(copy.Error, QString());
        EXPECT_TRUE(QFileInfo::exists(copy.Path));
        EXPECT_EQ(copy.Notes, doc->GetNotes());

        // The new document has the same fields but no values, so what it holds after SetAsString
        // comes from the stored copy.
        auto reopened = NewReturn();
        reopened->SetAsString({}, {}, copy.Text);
        EXPECT_EQ(reopened->ErrorCount(), 0);
        const QMap<QString, QString> before = Fields(saved);
        const QMap<QString, QString> after = Fields(reopened->GetAsString({}, {}));
        // The loop finds lost or altered fields, with "<missing>" keeping an absent name apart
        // from one with an empty value. It cannot notice names that were added, which is what the
        // size check after it is for.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key(), QStringLiteral("<missing>")), it.value()) << it.key().toStdString();
        EXPECT_EQ(after.size(), before.size());
        // The values themselves, not only their texts.
        EXPECT_EQ(reopened->FieldBySymbol(QStringLiteral("10"))->GetAsKwota(), 85528.0L);
        EXPECT_EQ(reopened->FieldBySymbol(QStringLiteral("1"))->GetNotes(), QStringLiteral("sprawdzić nazwisko"));
        EXPECT_TRUE(reopened->FieldBySymbol(QStringLiteral("11"))->GetCalcLock());
        EXPECT_EQ(reopened->FieldBySymbol(QStringLiteral("2"))->GetAsTekst(),
                  QStringLiteral("ul. Długa 7\r\n00-950 Warszawa"));
    }
}

TEST_F(StoredReturn, SavingAgainReplacesTheStoredReturn)
{
    auto doc = Filled();
    showform::TStoredDocument stored{
        QStringLiteral("PDR-1"), doc->GetID(), QStringLiteral("Zeznanie"), doc->GetAsString({}, {}), {}};
    showform::SaveAndReadBack(dir.path(), stored);
    // Field 10 goes from 85528 to 1, so the second text differs from the first and a store that
    // kept the old one would be noticed.
    doc->FieldBySymbol(QStringLiteral("10"))->SetAsKwota(1);
    stored.Text = doc->GetAsString({}, {});
    const auto copies = showform::SaveAndReadBack(dir.path(), stored);
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.Kind.toStdString());
        ASSERT_EQ(copy.Error, QString());
        EXPECT_EQ(copy.Text, stored.Text);
    }
    // The second copy is a plain file that can be searched as bytes. One "[DocList]" after two
    // saves shows that the second save did not append another list.
    QFile file(copies[1].Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("[DocList]"), 1);
}

TEST_F(StoredReturn, AFolderThatCannotBeMadeIsReportedForEachStore)
{
    // A plain file takes the name that is then passed as the folder, so no folder can be made
    // there. Both stores must still return an entry, with the failure in its Error text.
    QFile blocker(dir.filePath(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const showform::TStoredDocument stored{QStringLiteral("PDR-1"), QStringLiteral("D1"), {}, QStringLiteral("x"), {}};
    const auto copies = showform::SaveAndReadBack(dir.filePath(QStringLiteral("plik")), stored);
    ASSERT_EQ(copies.size(), 2u);
    for (const auto& copy : copies)
        EXPECT_NE(copy.Error, QString()) << copy.Kind.toStdString();
}

} // namespace
