/*
 * Checks the layer below the connection: cutting the result out of a raw reply, shaping the Regon
 * for reports, and the functions that post one envelope and return its result. Each call builds an
 * envelope, sends it with or without a session header, and cuts the matching element out of the
 * reply. The tests queue recorded replies in a fake service and look at the returned text and at
 * the last request logged.
 */
#include "lookup/soap/guscalls.h"
#include "lookup/soap/gusxmldefs.h"
#include "lookup/web/guserror.h"
#include "tests/lookup/support/lookupfixture.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using namespace lookup;
using namespace lookuptest;
using testsupport::MessageOf;

namespace {

// Installs a fresh fake service for each test, which supplies the replies and records the
// requests.
class CallWrappers : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        UseFake(service);
    }
    void Answer(const char* fixture)
    {
        service.Answer(ReadFixture(QStringLiteral("replies/") + QLatin1String(fixture)));
    }
    // The reference points into the service's log, so it is read at once and not kept across
    // further calls or a reset of the service.
    const PostedRequest& Last() const { return service.Requests().last(); }

    FakeService service;
};

} // namespace

TEST(CutResult, CutsTheFirstResultElement)
{
    const QString e = QStringLiteral("R");
    // The rows fix the edge cases: the first of two elements wins, a missing end tag gives
    // everything up to the end of the reply, and a self-closing, missing or empty input gives an
    // empty string.
    struct Case
    {
        const char* reply;
        // None returns the text untouched. The other two undo one level of escaping, so
        // "&amp;amp;" comes out as "&amp;", which is still valid XML. KeepLineBreaks turns "&#xD;"
        // into a carriage return, while RemoveLineBreaks drops it together with the line feeds.
        TGUSUnescape mode;
        const char* expected;
    } cases[] = {
        {"x<R>value</R>y", TGUSUnescape::None, "value"},
        {"<R>one</R><R>two</R>", TGUSUnescape::None, "one"},
        {"x<R>no end", TGUSUnescape::None, "no end"},
        {"x<R/>y", TGUSUnescape::None, ""},
        {"x<R />y", TGUSUnescape::None, ""},
        {"no element", TGUSUnescape::KeepLineBreaks, ""},
        {"", TGUSUnescape::None, ""},
        // A plain value is left as it is.
        {"<R>a&amp;b&lt;</R>", TGUSUnescape::None, "a&amp;b&lt;"},
        // Unescaping runs in order: "&amp;lt;" becomes "&lt;", not "<".
        {"<R>&lt;a&gt;x &amp;amp; y&amp;lt;&lt;/a&gt;</R>", TGUSUnescape::KeepLineBreaks, "<a>x &amp; y&lt;</a>"},
        {"<R>&lt;a&gt;&#xD;\n&lt;/a&gt;</R>", TGUSUnescape::KeepLineBreaks, "<a>\r\n</a>"},
        {"<R>&lt;a&gt;&#xD;\n&lt;b&gt;\n&lt;/b&gt;&lt;/a&gt;</R>", TGUSUnescape::RemoveLineBreaks, "<a><b></b></a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(CutGUSResult(QString::fromUtf8(c.reply), e, c.mode), QString::fromUtf8(c.expected));
    }
}

// Shorter numbers are filled with zeros on the right and longer ones cut: "12" becomes
// "12000000000000", and the sixteen characters of "0123456780001799" lose their last two. The
// digits are not validated, so an empty string gives fourteen zeros.
TEST(CutResult, ReportRegonIsFourteenCharacters)
{
    const char* cases[][2] = {
        {"012345678", "01234567800000"},
        {"01234567800017", "01234567800017"},
        {"0123456780001799", "01234567800017"},
        {"", "00000000000000"},
        {"12", "12000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUSReportRegon(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
}

TEST_F(CallWrappers, LogInAndOut)
{
    Answer("zaloguj.txt");
    EXPECT_EQ(CallZaloguj(QStringLiteral("0a1b2c3d4e5f60718293")), QStringLiteral("q1w2e3r4t5y6u7i8o9p0"));
    EXPECT_EQ(Last().body, EnvelopeZaloguj(QStringLiteral("0a1b2c3d4e5f60718293")).toUtf8());
    // No session exists before the log-in, so there is nothing to put in the header.
    EXPECT_TRUE(Last().Header("sid").isEmpty());

    Answer("wyloguj.txt");
    EXPECT_EQ(CallWyloguj(QStringLiteral("q1w2e3r4t5y6u7i8o9p0")), QStringLiteral("true"));
    // The session travels only inside the envelope.
    EXPECT_TRUE(Last().Header("sid").isEmpty());
    EXPECT_EQ(Last().body, EnvelopeWyloguj(QStringLiteral("q1w2e3r4t5y6u7i8o9p0")).toUtf8());
}

// The wrappers report a missing result as an empty string and leave its meaning to the caller.
// Log-out alone raises an error, since it has no later step that would notice.
TEST_F(CallWrappers, ReplyWithoutResultIsEmptyExceptForLogOut)
{
    for (const char* fixture : {"zaloguj_empty.txt", "fault.txt"}) {
        SCOPED_TRACE(fixture);
        // Starts each fixture with a clean queue; the one reply then repeats for all the calls in
        // the loop.
        service = FakeService();
        Answer(fixture);
        EXPECT_EQ(CallZaloguj(QStringLiteral("k")), QString());
        EXPECT_EQ(CallGetValue(QStringLiteral("StatusSesji"), QStringLiteral("s")), QString());
        EXPECT_EQ(CallDaneSzukaj(QStringLiteral("1"), {}, {}, QStringLiteral("s")), QString());
        EXPECT_EQ(CallDaneSzukajWiele(QStringLiteral("1"), {}, {}, {}, QStringLiteral("s")), QString());
        EXPECT_EQ(CallDanePobierzPelnyRaport(QStringLiteral("r"), QStringLiteral("1"), QStringLiteral("s")), QString());
        EXPECT_EQ(MessageOf<EGUSError>([] { CallWyloguj(QStringLiteral("s")); }),
                  QStringLiteral("Błąd zakończenia sesji GUS"));
    }
    // Here the result element belongs to the search but is empty, which must look the same as no
    // element at all.
    service = FakeService();
    Answer("szukaj_empty.txt");
    EXPECT_EQ(CallDaneSzukaj(QStringLiteral("1"), {}, {}, QStringLiteral("s")), QString());
}

// The session goes into the header and not into the body, whose builder is given only the name.
TEST_F(CallWrappers, GetValueSendsTheSession)
{
    Answer("getvalue.txt");
    EXPECT_EQ(CallGetValue(QStringLiteral("StatusSesji"), QStringLiteral("sess")), QStringLiteral("1"));
    EXPECT_EQ(Last().Header("sid"), QList<QByteArray>{"sess"});
    EXPECT_EQ(Last().body, EnvelopeGetValue(QStringLiteral("StatusSesji")).toUtf8());
}

TEST_F(CallWrappers, SearchReturnsTheDocument)
{
    Answer("szukaj_three.txt");
    const QString doc = CallDaneSzukaj(QStringLiteral("012345678"), QString(), QString(), QStringLiteral("sess"));
    // The carriage returns were escaped as "&#xD;" in the reply, so finding "\r\n" shows that they
    // were decoded and the line breaks kept.
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<root>\r\n  <dane>\r\n    <Regon>012345678</Regon>\r\n")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("</dane>\r\n</root>")));
    EXPECT_EQ(doc.count(QStringLiteral("<dane>")), 3);
    // Escaped twice in the reply, once in the document.
    EXPECT_TRUE(doc.contains(QStringLiteral("SPÓŁKA \"ALFA\" &amp; WSPÓLNICY")));
    EXPECT_EQ(Last().Header("sid"), QList<QByteArray>{"sess"});
    EXPECT_EQ(Last().body, EnvelopeDaneSzukaj(QStringLiteral("012345678"), {}, {}, {}, {}, {}, {}).toUtf8());
}

// Uses the same reply as the single search but removes carriage returns and line feeds. The
// indentation stays, which is why spaces remain between the tags.
TEST_F(CallWrappers, ListSearchDropsLineBreaks)
{
    Answer("szukaj_three.txt");
    const QString doc = CallDaneSzukajWiele(QStringLiteral("012345678,111222333"), QString(), QString(),
                                            QStringLiteral("1234563218"), QStringLiteral("sess"));
    EXPECT_TRUE(doc.startsWith(QStringLiteral("<root>  <dane>    <Regon>012345678</Regon>")));
    EXPECT_FALSE(doc.contains(QLatin1Char('\r')));
    EXPECT_FALSE(doc.contains(QLatin1Char('\n')));
    // The list search fills other envelope arguments than the single one: its first parameter goes
    // to the fourth place and its fourth parameter to the seventh.
    EXPECT_EQ(
        Last().body,
        EnvelopeDaneSzukaj({}, {}, {}, QStringLiteral("012345678,111222333"), {}, {}, QStringLiteral("1234563218"))
            .toUtf8());
}

// The caller passes nine characters and the wrapper fills them up to fourteen, so callers need not
// prepare the number themselves.
TEST_F(CallWrappers, ReportAsksForTheFourteenCharacterRegon)
{
    Answer("raport_ceidg.txt");
    const QString doc = CallDanePobierzPelnyRaport(QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg"),
                                                   QStringLiteral("012345678"), QStringLiteral("sess"));
    EXPECT_TRUE(doc.contains(QStringLiteral("<fiz_adSiedzNumerLokalu>12</fiz_adSiedzNumerLokalu>\r\n")));
    EXPECT_EQ(Last().body,
              EnvelopeDanePobierzPelnyRaport(QStringLiteral("01234567800000"),
                                             QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg"))
                  .toUtf8());
}

TEST_F(CallWrappers, ErrorsPassThrough)
{
    // Makes the sending itself fail, so the message is the fixed prefix followed by the
    // transport's own text.
    service.Fail(QStringLiteral("Connection refused"));
    EXPECT_EQ(MessageOf<EGUSError>([] { CallZaloguj(QStringLiteral("k")); }),
              QStringLiteral("Wystapił błąd: Connection refused"));
    // A single space counts as no parameter, so the check has to trim before it decides.
    EXPECT_EQ(
        MessageOf<EGUSError>([] { CallDaneSzukaj(QStringLiteral(" "), QString(), QString(), QStringLiteral("s")); }),
        QStringLiteral("Nie podano parametrów wyszukiwania!"));
    // The refused search sent nothing.
    EXPECT_EQ(service.Requests().size(), 1);
}
