#include "builtdocument.h"

#include "calc/fields/kwotafield.h"

namespace {

using namespace enginedoctest;
using namespace Qt::StringLiterals;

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

// A text typed as shown (comma decimals, dates dd-mm-yyyy) as the editor hands it to the
// field: numbers in the internal signs, dates in the internal form.
QString EditorInputText(const QString& typed, int type)
{
    if (type >= 1 && type <= 3)
        return QString(typed).replace(u',', QChar(interfaces::kInternalDecimalSeparator));
    if (type == 4) {
        const QStringList parts = typed.split(u'-');
        return parts.size() == 3 ? parts[2] + u'~' + parts[1] + u'~' + parts[0] : typed;
    }
    return typed;
}

// Every field class of the text form, numeric classes with every decimal count: a value
// typed into a field (by the typed setter and as the editor's input text) is written
// into the text form and read back the same, and the form is written again unchanged.
TEST_F(BuiltDocument, TypedValuesOfEveryFieldClassReadBackAsWritten)
{
    struct TClass
    {
        const char* name;
        int type;
        bool decimals;
        QStringList texts;
    } classes[] = {
        {"text", 0, false, {u"Kowalski, Jan"_qs, u"a=b,c;V=1"_qs, u"  spacje  "_qs, u"\"cytat\" żółć"_qs}},
        {"amount", 1, true, {u"2,25"_qs, u"-1234,5678"_qs, u"0,125"_qs, u"7"_qs, u"98765432,1"_qs, u"0,000001"_qs}},
        {"percent", 2, true, {u"2,25"_qs, u"-0,5"_qs, u"99,9999"_qs, u"0,125"_qs, u"100"_qs}},
        {"number", 3, false, {u"123456789012"_qs, u"-5"_qs, u"7"_qs}},
        {"date", 4, false, {u"15-03-2024"_qs, u"29-02-2024"_qs, u"01-01-1900"_qs}},
        {"switch group", 5, false, {u"0101"_qs, u"0010"_qs, u"0111"_qs}},
    };
    // The field's value as its class holds it.
    const auto valueOf = [](TTecla3Field& f, int type) -> QString {
        switch (type) {
        case 1:
        case 2:
            return QString::number(double(f.GetAsKwota()), 'g', 17);
        case 3:
            return QString::number(f.GetAsNumer());
        case 4:
            return QString::number(double(f.GetAsData()), 'g', 17);
        case 5:
            return QString::fromStdString(f.GetAsBits().to_string());
        default:
            return f.GetAsTekst();
        }
    };
    for (const TClass& c : classes) {
        for (int decimals = 0; decimals <= (c.decimals ? 4 : 0); ++decimals) {
            QString script = QStringLiteral("@1/3 PrzegladajTypyPol | 12 %1 0 %2 0 0\n").arg(c.type).arg(decimals);
            script += c.type == 5 ? u"@1/0 RysujRamki szer=40 wys=40 | 12 1 100 100 1 0 0 | 12 2 200 100 1 0 0"
                                    u" | 12 3 300 100 1 0 0\n"_qs
                                  : u"@1/0 RysujTekstyWPolach wys=40 | 12 100 300 100 500 1 0 0 0\n"_qs;
            Build(script);
            TTecla3Field* field = Field(QStringLiteral("12"));
            ASSERT_NE(field, nullptr) << c.name;
            for (const QString& text : c.texts) {
                for (const bool asInput : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("%1, %2 decimals, %3 typed as %4")
                                     .arg(QString::fromLatin1(c.name))
                                     .arg(decimals)
                                     .arg(text, asInput ? u"input"_qs : u"value"_qs)
                                     .toStdString());
                    doc->DataFieldsClear();
                    if (asInput && c.type != 5)
                        field->SetInputText(EditorInputText(text, c.type));
                    else
                        field->SetAsTekst(text);
                    const QString value = valueOf(*field, c.type);
                    if (value == u"0"_qs)
                        continue; // rounded away to the field's step: nothing is held
                    const QString shown = field->GetTekstWyswietlany();
                    const QString written = doc->GetAsString(QString(), QString());
                    doc->DataFieldsClear();
                    ASSERT_NE(valueOf(*field, c.type), value) << "the clear took the value";
                    doc->SetAsString(QString(), QString(), written);
                    EXPECT_EQ(valueOf(*field, c.type), value) << written.toStdString();
                    EXPECT_EQ(field->GetTekstWyswietlany(), shown);
                    EXPECT_EQ(doc->GetAsString(QString(), QString()), written);
                    EXPECT_EQ(doc->ErrorCount(), 0);
                }
            }
        }
    }
}

} // namespace
