#include "builtdocument.h"

#include "tests/support/testdata.h"

namespace {

using namespace enginedoctest;

// Fields 1 (text, linked), 2 and 4 (amounts), 10 (a date), 3 (hidden, read-only), 12 with an alias
// of itself and a sub-field 13, the switch group 30 of two boxes.
const char* const kForm =
    "@1/3 PrzegladajTypyPol | 2 1 0 2 0 0 | 4 1 0 2 0 0 | 10 4 0 0 0 0 | 12 3 0 0 0 0 | 13 0 0 0 0 0\n"
    "@1/4 PrzegladajNumeryPol | 1 0 \"1\" | 3 0 \"-3\" | 12 0 \"12a\"\n"
    "@1/1 PrzegladajTekstyDoPol | 1 0 \"Nazwisko & imię\" 0\n"
    "@1/2 PrzegladajSymbolePol | 1 0 \"Nazwisko\" \"Podmiot\" 0 0 | 1 0 \"NrRef\" \"Podmiot\" 0 0\n"
    "81 = H:12=12\\r\\no12=Powtórzenie\\r\\n12=13\\r\\no13=Dopisek\\r\\nf13=0\n"
    "@1/0 RysujTekstyWPolach wys=40 | 1 100 300 100 500 1 30 0 0 | 2 100 300 100 600 1 15 0 0"
    " | 3 100 300 100 700 1 10 4 0 | 4 100 300 100 800 1 15 0 0 | 10 100 300 100 850 1 15 0 0"
    " | 12 100 300 100 900 1 10 0 0\n"
    "@1/0 RysujRamki szer=40 wys=40 | 30 1 100 1000 1 0 0 | 30 2 200 1000 1 0 0\n";

class DocumentXml : public BuiltDocument
{
protected:
    TTecla3Fields& Filled()
    {
        auto& d = Build(QString::fromUtf8(kForm));
        Field(QStringLiteral("1"))->SetInputText(QStringLiteral("Kowalski <Jan>"));
        // A zero shown as such, with no input text.
        Field(QStringLiteral("2"))->SetCzyZeraWidoczne(true);
        Field(QStringLiteral("2"))->SetAsKwota(5);
        Field(QStringLiteral("2"))->SetAsKwota(0);
        // A text the amount cannot take stands as its value.
        Field(QStringLiteral("4"))->SetAsTekst(QStringLiteral("1000+234,5"));
        // A date typed otherwise than it is shown.
        Field(QStringLiteral("10"))->SetInputText(QStringLiteral("1.2.2024"));
        Field(QStringLiteral("12"))->SetInputText(QStringLiteral("7"));
        Field(QStringLiteral("13"))->SetAsTekst(QStringLiteral("uwaga"));
        Field(QStringLiteral("13"))->SetTekstWyswietlany(QStringLiteral("UWAGA"));
        Field(QStringLiteral("30_2"))->SetAsBool(true);
        return d;
    }
};

TEST_F(DocumentXml, TheFilledFormAsTheGoldenFileHasIt)
{
    auto& d = Filled();
    const QString text = d.GetSpecification();
    if (qEnvironmentVariableIsSet("FZ_WRITE_GOLDEN")) {
        QFile out(QStringLiteral("documentxml.xml"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QString(text).remove(u'\r').toUtf8());
    }
    // The golden file keeps line feeds; the text's lines end with CR LF.
    QFile golden(testsupport::TestDataPath(u"enginedoc/documentxml.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.toStdString(),
              QString::fromUtf8(golden.readAll()).replace(u'\n', QStringLiteral("\r\n")).toStdString());
    // Nothing changed: the same text again.
    EXPECT_EQ(d.GetSpecification(), text);
}

TEST_F(DocumentXml, TheFormTellsWhetherItHasAnEDeclarationPackage)
{
    const struct
    {
        const char* sample;
        const char* symbol;
        const char* attribute;
    } cases[] = {{"SCRIPTW.Q3M", "51 = T:BUDOWA\n", "EDEKLARACJE=\"0\""},
                 {"SCRIPTD.Q3M", "51 = T:PITX\n216 = H:\n", "EDEKLARACJE=\"-1\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const QByteArray answers = QByteArray(kBuildAnswers).replace("51 = T:BUDOWA\n", c.symbol);
        auto& d = Build(QStringLiteral("@1/0 RysujTekstyWPolach wys=40 | 1 100 300 100 500 1 30 0 0\n"), c.sample,
                        answers.constData());
        d.SetAlias(QStringLiteral("A\"1"));
        const QString text = d.GetSpecification();
        EXPECT_TRUE(text.startsWith(QStringLiteral("<FORM SYMBOL=\"%1\" ALIAS=\"A&quot;1\" %2>\r\n")
                                        .arg(d.GetSymbol(), QString::fromLatin1(c.attribute))))
            << text.toStdString();
    }
}

} // namespace
