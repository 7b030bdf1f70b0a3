#include "builtdocument.h"

#include "calc/fields/kwotafield.h"

namespace {

using namespace enginedoctest;

// A document whose field 12 has the type record given (type, step, decimals).
QString StoredValueScript(int type, const char* step, int decimals)
{
    return QStringLiteral("@1/3 PrzegladajTypyPol | 12 %1 %2 %3 0 0\n"
                          "@1/0 RysujTekstyWPolach wys=40 | 12 100 300 100 500 1 0 0 0\n")
        .arg(type)
        .arg(QString::fromLatin1(step))
        .arg(decimals);
}

TEST_F(BuiltDocument, StoredValuesReadBackAsWrittenWhateverTheDecimals)
{
    // Amount (1) and percent (2) fields of 0 to 4 decimals, with the step the decimals
    // give, and with a step coarser than the decimals.
    struct TKind
    {
        int type;
        const char* step;
    } kinds[] = {{1, "0"}, {2, "0"}, {1, "0.5"}, {2, "0.25"}};
    const long double values[] = {2.25L, -1234.5678L, 0.125L, 7.0L, 1e-6L, 98765432.1L};
    for (const TKind& kind : kinds) {
        for (int decimals = 0; decimals <= 4; ++decimals) {
            Build(StoredValueScript(kind.type, kind.step, decimals));
            auto* field = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("12")));
            ASSERT_NE(field, nullptr);
            for (const long double value : values) {
                SCOPED_TRACE(QStringLiteral("type %1 step %2 decimals %3 value %4")
                                 .arg(kind.type)
                                 .arg(QString::fromLatin1(kind.step))
                                 .arg(decimals)
                                 .arg(double(value))
                                 .toStdString());
                field->SetAsKwota(value);
                const long double held = field->GetAsKwota();
                const QString written = doc->GetAsString(QString(), QString());
                field->SetAsKwota(3);
                doc->SetAsString(QString(), QString(), written);
                EXPECT_NEAR(double(field->GetAsKwota()), double(held), std::fabs(double(held)) * 1e-15);
                EXPECT_EQ(doc->GetAsString(QString(), QString()), written);
                EXPECT_EQ(doc->ErrorCount(), 0);
            }
        }
    }
}

TEST_F(BuiltDocument, ATypedPercentKeepsItsDecimalsInTheStoredForm)
{
    // A percent field of no decimals given 2,25: shown as 2, kept and stored as 2.25.
    Build(StoredValueScript(2, "0", 0));
    TTecla3Field* field = Field(QStringLiteral("12"));
    field->SetAsTekst(QStringLiteral("2,25"));
    ASSERT_EQ(double(field->GetAsProcent()), 2.25);
    const QString written = doc->GetAsString(QString(), QString());
    EXPECT_TRUE(written.contains(QStringLiteral("12=V=2\u00B725"))) << written.toStdString();
    field->Clear();
    doc->SetAsString(QString(), QString(), written);
    EXPECT_EQ(double(field->GetAsProcent()), 2.25);
}

} // namespace
