/*
 * Checks the SOAP envelope builders as plain text, with no request sent. Whole envelopes are
 * compared with golden fixture files, and narrower tests look for single fragments or cut out just
 * the search parameter lines through SearchLines. The fixture names a fixed service host before
 * each test and resets the settings after it, so an envelope that carries the service address
 * comes out the same on each run and a test may change the host.
 */
#include "lookup/soap/gusxmldefs.h"
#include "lookup/web/guserror.h"
#include "tests/lookup/support/lookupfixture.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using namespace lookup;
using lookuptest::ReadFixture;
using testsupport::MessageOf;

namespace {

class Envelopes : public lookuptest::LookupTest
{ };

// Fixture bytes are decoded as UTF-8 with no change to line ends, so a golden file must hold the
// exact CRLF or missing final line break that its builder writes.
QString Golden(const char* name)
{
    return QString::fromUtf8(ReadFixture(QStringLiteral("envelopes/") + QLatin1String(name)));
}

// The lines between the search parameters' start and end tags.
QStringList SearchLines(const QString& envelope)
{
    const QStringList lines = envelope.split(QStringLiteral("\r\n"));
    // indexOf matches whole list entries, so each tag has to stand alone on its line with no
    // indent. A missing tag gives -1.
    const qsizetype from = lines.indexOf(QStringLiteral("<ns:pParametryWyszukiwania>"));
    const qsizetype to = lines.indexOf(QStringLiteral("</ns:pParametryWyszukiwania>"));
    // ASSERT macros need a void function, so these checks record a failure and carry on to the
    // return.
    EXPECT_GE(from, 0);
    EXPECT_GT(to, from);
    // With the tags at 4 and 7 this is mid(5, 2), the two lines between them. With both missing it
    // becomes mid(0, -1), which returns every line.
    return lines.mid(from + 1, to - from - 1);
}

} // namespace

TEST_F(Envelopes, MatchGoldenTexts)
{
    EXPECT_EQ(EnvelopeZaloguj(QStringLiteral("0a1b2c3d4e5f60718293")), Golden("zaloguj.xml"));
    EXPECT_EQ(EnvelopeWyloguj(QStringLiteral("s3ss10n1d3nt1f13r0ab")), Golden("wyloguj.xml"));
    EXPECT_EQ(EnvelopeGetValue(QStringLiteral("StatusSesji")), Golden("getvalue.xml"));
    EXPECT_EQ(EnvelopeDanePobierzPelnyRaport(QStringLiteral("00033150100000"), QStringLiteral("PublDaneRaportPrawna")),
              Golden("raport.xml"));
    // Arguments in the builder's order; lines in the fixed order of the search.
    EXPECT_EQ(EnvelopeDaneSzukaj(QStringLiteral("000331501"), QStringLiteral("0000012345"),
                                 QStringLiteral("1234563218"), QStringLiteral("000331501,000331502"),
                                 QStringLiteral("00033150100000,00033150200000"),
                                 QStringLiteral("0000000001,0000000002"), QStringLiteral("1111111111,2222222222")),
              Golden("daneszukaj_all.xml"));
}

TEST_F(Envelopes, OnlyLogInHasDeclarationAndFinalLineBreak)
{
    const QString login = EnvelopeZaloguj(QStringLiteral("k"));
    EXPECT_TRUE(login.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope ")));
    EXPECT_TRUE(login.endsWith(QStringLiteral("</soap:Envelope>\r\n")));
    // The search gets one filled argument because a search with none throws instead of returning
    // an envelope.
    for (const QString& e : {EnvelopeWyloguj(QStringLiteral("s")), EnvelopeGetValue(QStringLiteral("p")),
                             EnvelopeDaneSzukaj(QStringLiteral("1"), {}, {}, {}, {}, {}, {}),
                             EnvelopeDanePobierzPelnyRaport(QStringLiteral("1"), QStringLiteral("r"))}) {
        EXPECT_TRUE(e.startsWith(QStringLiteral("<soap:Envelope "))) << e.toStdString();
        EXPECT_TRUE(e.endsWith(QStringLiteral("</soap:Envelope>"))) << e.toStdString();
    }
}

TEST_F(Envelopes, SearchWritesOneLinePerGivenArgumentInFixedOrder)
{
    const QString n = QStringLiteral("1234563218");
    const QString r = QStringLiteral("000331501");
    const QString k = QStringLiteral("0000012345");
    struct Case
    {
        QString regon, krs, nip;
        QStringList expected;
    } cases[] = {
        {{}, {}, n, {QStringLiteral("<dat:Nip>1234563218</dat:Nip>")}},
        {r,
         k,
         {},
         {QStringLiteral("<dat:Krs>0000012345</dat:Krs>"), QStringLiteral("<dat:Regon>000331501</dat:Regon>")}},
        // A blank argument is not empty: it is written as given.
        {QStringLiteral(" "),
         {},
         n,
         {QStringLiteral("<dat:Nip>1234563218</dat:Nip>"), QStringLiteral("<dat:Regon> </dat:Regon>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.join(QLatin1Char(' ')).toStdString());
        // The four list parameters stay null here and must leave no line. With r and k given, Krs
        // comes before Regon although regon is the first argument.
        EXPECT_EQ(SearchLines(EnvelopeDaneSzukaj(c.regon, c.krs, c.nip, {}, {}, {}, {})), c.expected);
    }
    // A list is one element with its commas kept; "1,2" is not split into a line per number.
    EXPECT_EQ(SearchLines(EnvelopeDaneSzukaj({}, {}, {}, {}, {}, {}, QStringLiteral("1,2"))),
              QStringList{QStringLiteral("<dat:Nipy>1,2</dat:Nipy>")});
}

TEST_F(Envelopes, SearchWithoutArgumentsIsRefused)
{
    // Blank arguments count as absent only when nothing else is given. A single space beside a
    // filled argument was written out above, but seven blank ones throw.
    for (const QString& blank : {QString(), QStringLiteral("  "), QStringLiteral("\t\r\n")}) {
        EXPECT_EQ(MessageOf<EGUSError>([&] { EnvelopeDaneSzukaj(blank, blank, blank, blank, blank, blank, blank); }),
                  QStringLiteral("Nie podano parametrów wyszukiwania!"));
    }
}

TEST_F(Envelopes, ActionsAndNamespacesPerOperation)
{
    EXPECT_TRUE(EnvelopeGetValue(QStringLiteral("x"))
                    .contains(QStringLiteral("<wsa:Action>http://CIS/BIR/2014/07/IUslugaBIR/GetValue</wsa:Action>")));
    // The closing bracket in the pattern makes ns the last attribute of its tag, so no further
    // namespace declaration may follow it.
    EXPECT_TRUE(EnvelopeGetValue(QStringLiteral("x")).contains(QStringLiteral("xmlns:ns=\"http://CIS/BIR/2014/07\">")));
    EXPECT_FALSE(EnvelopeZaloguj(QStringLiteral("x")).contains(QStringLiteral("xmlns:dat")));
    EXPECT_TRUE(EnvelopeDaneSzukaj(QStringLiteral("1"), {}, {}, {}, {}, {}, {})
                    .contains(QStringLiteral(
                        "<wsa:Action>http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/DaneSzukaj</wsa:Action>")));
}

TEST_F(Envelopes, ValuesAreEscapedAndTheAddressFollowsTheSetting)
{
    // If the ampersand were replaced after the angle brackets, "&lt;" would turn into "&amp;lt;";
    // the expected text rules that order out.
    EXPECT_TRUE(EnvelopeWyloguj(QStringLiteral("a&b<c>d"))
                    .contains(QStringLiteral("<ns:pIdentyfikatorSesji>a&amp;b&lt;c&gt;d</ns:pIdentyfikatorSesji>")));
    // Other values stay unchanged, Polish letters included.
    EXPECT_TRUE(EnvelopeGetValue(QStringLiteral("Zażółć \"'"))
                    .contains(QStringLiteral("<ns:pNazwaParametru>Zażółć \"'</ns:pNazwaParametru>")));
    // An empty key still writes its element as a start and an end tag, unlike an empty search
    // argument, which is left out.
    EXPECT_TRUE(EnvelopeZaloguj(QString()).contains(QStringLiteral("<ns:pKluczUzytkownika></ns:pKluczUzytkownika>")));
    SetGUSServiceHost(QStringLiteral("other.test:8443"));
    EXPECT_TRUE(EnvelopeWyloguj(QStringLiteral("s"))
                    .contains(QStringLiteral("<wsa:To>https://other.test:8443/wsBIR/UslugaBIRzewnPubl.svc</wsa:To>")));
}
