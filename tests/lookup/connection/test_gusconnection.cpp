/*
 * Drives TGUS_Connection through log-in, searches, reports, status values and the INI export,
 * checking both what it returns and what it posts. Most tests queue recorded replies in a fake
 * service, make a call, then compare the recorded request bodies with the output of the envelope
 * builders. Replies are served in the order queued and the last one repeats, so the order of
 * Answer calls must follow the order of requests the connection makes. The tests at the end run
 * the same connection against a loopback HTTPS server, which adds certificate checks and real
 * headers.
 */
#include "core/xml/simplexml.h"
#include "lookup/connection/gusconnection.h"
#include "lookup/soap/gusxmldefs.h"
#include "lookup/web/guserror.h"
#include "platform/runtime/custominifile.h"
#include "platform/runtime/stringlist.h"
#include "tests/lookup/support/loopback.h"
#include "tests/support/testkit.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace lookup;
using namespace lookuptest;
using testsupport::MessageOf;

namespace {

// Passed to the constructor and sent only by the log-in; the HTTPS test relies on the text being
// distinctive enough to search for in every body.
const QString kConnectionKey = QStringLiteral("0a1b2c3d4e5f60718293");
// Must equal the session in zaloguj.txt, because the log-in test compares the two and the HTTPS
// server accepts only this value.
const QString kSession = QStringLiteral("q1w2e3r4t5y6u7i8o9p0");

QByteArray Reply(const char* fixture)
{
    return ReadFixture(QStringLiteral("replies/") + QLatin1String(fixture));
}

// The report name a request asked for; empty for other operations.
QString ReportName(const QString& body)
{
    // Plain text search is enough because the envelope builders write the element with this fixed
    // prefix and no attributes. The name runs from the end of the open tag to the next "<".
    const QString open = QStringLiteral("<ns:pNazwaRaportu>");
    const qsizetype at = body.indexOf(open);
    if (at < 0)
        return QString();
    const qsizetype from = at + open.size();
    return body.mid(from, body.indexOf(QLatin1Char('<'), from) - from);
}

// Gives each test its own fake service. Tests that loop over fixtures assign a new FakeService to
// the member, which clears the queued replies and the request log while the installed object stays
// the same one.
class Connection : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        UseFake(service);
    }
    // Keeps the order of the requests and skips those without a report name, so the search that
    // precedes the reports does not show up in the list.
    QStringList ReportsAsked() const
    {
        QStringList names;
        for (const PostedRequest& r : service.Requests())
            if (const QString n = ReportName(r.Body()); !n.isEmpty())
                names << n;
        return names;
    }
    // Sets the session directly instead of calling Zaloguj. No log-in reply has to be queued, and
    // the first recorded request is the one under test.
    TGUS_Connection LoggedIn()
    {
        TGUS_Connection c(kConnectionKey);
        c.SessionId = kSession;
        return c;
    }

    FakeService service;
};

// An INI document that keeps what is written, in order.
class RecordingIni : public platform::TCustomIniFile
{
public:
    RecordingIni() : TCustomIniFile(QString()) { }
    QString ReadString(const QString& s, const QString& k, const QString& d) override
    {
        // Section and key are joined with a slash, so the key Nazwa in section Firma1 is stored as
        // "Firma1/Nazwa".
        return values.value(s + QLatin1Char('/') + k, d);
    }
    void WriteString(const QString& s, const QString& k, const QString& v) override
    {
        values.insert(s + QLatin1Char('/') + k, v);
        // A section is listed at its first write only, so the list shows the order in which
        // sections were started. A section that receives no key never appears.
        if (!sections.contains(s))
            sections << s;
    }
    // The overrides from here on do nothing, since the export is judged by the two members below.
    // The using-declaration keeps the base's other ReadSections overloads visible, which the
    // override would otherwise hide.
    void ReadSection(const QString&, platform::TStringList&) override { }
    using platform::TCustomIniFile::ReadSections;
    void ReadSections(platform::TStringList&) override { }
    void ReadSectionValues(const QString&, platform::TStringList&) override { }
    void EraseSection(const QString&) override { }
    void DeleteKey(const QString&, const QString&) override { }
    void UpdateFile() override { }

    // Keyed "section/key"; a second write to the same key replaces the first.
    QMap<QString, QString> values;
    QStringList sections;
};

} // namespace

// Covers one whole session on a single connection: nothing is sent before Zaloguj, which both
// returns the session and stores it in SessionId.
TEST_F(Connection, LogsInAndOut)
{
    service.Answer(Reply("zaloguj.txt"));
    TGUS_Connection c(kConnectionKey);
    EXPECT_TRUE(c.SessionId.isEmpty());
    EXPECT_TRUE(service.Requests().isEmpty()); // creating sends nothing
    EXPECT_EQ(c.Zaloguj(), kSession);
    EXPECT_EQ(c.SessionId, kSession);
    EXPECT_EQ(service.Requests().last().body, EnvelopeZaloguj(kConnectionKey).toUtf8());

    // Clears the log-in reply and its logged request, so the checks below can only see the
    // log-out.
    service = FakeService();
    service.Answer(Reply("wyloguj.txt"));
    EXPECT_EQ(c.Wyloguj(), QStringLiteral("true"));
    // Wyloguj stores the service's answer in SessionId, so the field then holds "true" and not an
    // empty string. The envelope checked next still carries the session it held before.
    EXPECT_EQ(c.SessionId, QStringLiteral("true"));
    EXPECT_EQ(service.Requests().last().body, EnvelopeWyloguj(kSession).toUtf8());
}

// An empty result element and a SOAP fault both end in the same error, and SessionId must stay
// empty after either.
TEST_F(Connection, LogInWithoutSessionIsAnError)
{
    for (const char* fixture : {"zaloguj_empty.txt", "fault.txt"}) {
        SCOPED_TRACE(fixture);
        service = FakeService();
        service.Answer(Reply(fixture));
        TGUS_Connection c(kConnectionKey);
        EXPECT_EQ(MessageOf<EGUSError>([&] { c.Zaloguj(); }), QStringLiteral("Błąd rozpoczęcia sesji GUS"));
        EXPECT_TRUE(c.SessionId.isEmpty());
    }
}

// Only the first of the three records found is used, and one report request follows the search to
// complete its address.
TEST_F(Connection, SingleSearchAddsTheCeidgNumbers)
{
    service.Answer(Reply("szukaj_three.txt"));
    service.Answer(Reply("raport_ceidg.txt"));
    TGUS_Connection c = LoggedIn();
    // The first argument is blank once trimmed and so counts as not given; the third is reduced to
    // its ten digits before it is sent.
    const TDanePodmiotu d = c.SzukajPojedynczy(QStringLiteral(" \t"), QString(), QStringLiteral(" 1234563218\r\n"));
    // The fields are given by position. Ulica is the joined one: the search supplies "ul.
    // Testowa", the report supplies 5 and 12, and the result is "ul. Testowa 5 12".
    TDanePodmiotu expected{
        QStringLiteral("012345678"),   QStringLiteral("PRZYKŁADOWA SPÓŁKA \"ALFA\" & WSPÓLNICY SP. J."),
        QStringLiteral("MAZOWIECKIE"), QStringLiteral("m. st. Warszawa"),
        QStringLiteral("Śródmieście"), QStringLiteral("Warszawa"),
        QStringLiteral("00-950"),      QStringLiteral("ul. Testowa 5 12"),
        QStringLiteral("F"),           QStringLiteral("1")};
    EXPECT_EQ(d, expected);

    const auto& r = service.Requests();
    ASSERT_EQ(r.size(), 2);
    // Searched trimmed, with the session.
    EXPECT_EQ(r[0].body, EnvelopeDaneSzukaj({}, {}, QStringLiteral("1234563218"), {}, {}, {}, {}).toUtf8());
    EXPECT_EQ(r[0].Header("sid"), QList<QByteArray>{kSession.toUtf8()});
    // The nine characters of the Regon found, 012345678, are filled up with zeros to fourteen for
    // the report request.
    EXPECT_EQ(r[1].body,
              EnvelopeDanePobierzPelnyRaport(QStringLiteral("01234567800000"),
                                             QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg"))
                  .toUtf8());
}

// The reports are asked for one after another until one has data, so the list of names asked shows
// where the chain stopped. An unneeded request after a hit would fail the test as surely as a
// missing one.
TEST_F(Connection, SingleSearchFallsBackThroughTheActivityReports)
{
    struct Case
    {
        const char* what;
        // Served after the search reply, one per report request. In the last case a fault stands
        // between two empty reports and must count as empty, without stopping the chain.
        QList<const char*> reports;
        // The house and flat numbers are appended with a space before each. The farming report has
        // 7 and no flat number, which leaves "ul. Testowa 7 " with its trailing space; when no
        // report has data the street stays as the search gave it.
        QString ulica;
        QStringList asked;
    } cases[] = {
        {"farming",
         {"raport_empty.txt", "raport_rolnicza.txt"},
         QStringLiteral("ul. Testowa 7 "),
         {QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg"),
          QStringLiteral("PublDaneRaportDzialalnoscFizycznejRolnicza")}},
        {"other",
         {"raport_empty.txt", "raport_empty.txt", "raport_pozostala.txt"},
         QStringLiteral("ul. Testowa 9 3"),
         {QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg"),
          QStringLiteral("PublDaneRaportDzialalnoscFizycznejRolnicza"),
          QStringLiteral("PublDaneRaportDzialalnoscFizycznejPozostala")}},
        {"none",
         {"raport_empty.txt", "fault.txt", "raport_empty.txt"},
         QStringLiteral("ul. Testowa"),
         {QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg"),
          QStringLiteral("PublDaneRaportDzialalnoscFizycznejRolnicza"),
          QStringLiteral("PublDaneRaportDzialalnoscFizycznejPozostala")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service = FakeService();
        // Has to be queued before the reports, because the search is the first request sent.
        service.Answer(Reply("szukaj_three.txt"));
        for (const char* report : c.reports)
            service.Answer(Reply(report));
        TGUS_Connection conn = LoggedIn();
        EXPECT_EQ(conn.SzukajPojedynczy(QStringLiteral("012345678"), {}, {}).Ulica, c.ulica);
        EXPECT_EQ(ReportsAsked(), c.asked);
    }
}

// An empty result, a fault, a document without records and an error document all give a default
// record instead of an exception. The single request shows that the search stops before the
// reports.
TEST_F(Connection, SingleSearchThatFindsNothingGivesTheEmptyRecord)
{
    for (const char* fixture : {"szukaj_empty.txt", "fault.txt", "szukaj_norecords.txt", "szukaj_error.txt"}) {
        SCOPED_TRACE(fixture);
        service = FakeService();
        service.Answer(Reply(fixture));
        TGUS_Connection c = LoggedIn();
        EXPECT_EQ(c.SzukajPojedynczy(QStringLiteral("012345678"), {}, {}), TDanePodmiotu());
        EXPECT_EQ(service.Requests().size(), 1); // no report asked
    }
    // With all three parameters blank after trimming there is nothing to search for, and the call
    // raises an error instead of returning the empty record.
    TGUS_Connection c = LoggedIn();
    EXPECT_EQ(MessageOf<EGUSError>([&] { c.SzukajPojedynczy(QStringLiteral(" "), QStringLiteral("\t"), QString()); }),
              QStringLiteral("Nie podano parametrów wyszukiwania!"));
}

TEST_F(Connection, MalformedResultRaisesTheParserError)
{
    // After unescaping, the result reads "<root><dane>" with neither element closed. Unlike an
    // empty result, text that does not parse must reach the caller as an exception.
    service.Answer("<DaneSzukajResult>&lt;root&gt;&lt;dane&gt;</DaneSzukajResult>");
    TGUS_Connection c = LoggedIn();
    EXPECT_THROW(c.SzukajPojedynczy(QStringLiteral("1"), {}, {}), core::EXMLParseError);
}

// The three records give three elements in the same order, each completed from its own report
// request.
TEST_F(Connection, ListSearchGivesOneElementPerRecord)
{
    service.Answer(Reply("szukaj_three.txt"));
    service.Answer(Reply("raport_ceidg.txt"));
    // Answers the second record's report and, as the last reply queued, the third's as well.
    service.Answer(Reply("raport_empty.txt"));
    TGUS_Connection c = LoggedIn();
    const TDanePodmiotuArray list =
        c.SzukajWiele(QStringLiteral(" 012345678,111222333 "), QString(), QString(), QString());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Regon, QStringLiteral("012345678"));
    EXPECT_EQ(list[0].Ulica, QStringLiteral("ul. Testowa 5 12"));
    // This Regon has fourteen characters already, so the result shows the search value
    // unshortened.
    EXPECT_EQ(list[1].Regon, QStringLiteral("87654321000017"));
    EXPECT_EQ(list[1].Nazwa, QStringLiteral("ZAKŁAD ŻÓŁTY"));
    EXPECT_EQ(list[1].Ulica, QStringLiteral("ul. Długa")); // its report was empty
    // The spaces around the value are kept, since only the search parameters are trimmed and not
    // the data returned.
    EXPECT_EQ(list[2].TypJednostki, QStringLiteral(" F "));
    EXPECT_EQ(list[2].MiejsceProwadzenia, QStringLiteral("2"));
    // Only the CEIDG report, once per element.
    EXPECT_EQ(ReportsAsked(), QStringList(3, QStringLiteral("PublDaneRaportDzialalnoscFizycznejCeidg")));
    // The list goes into the fourth argument of the envelope, not the first as a single Regon
    // does, and is trimmed only at its ends.
    EXPECT_EQ(service.Requests()[0].body,
              EnvelopeDaneSzukaj({}, {}, {}, QStringLiteral("012345678,111222333"), {}, {}, {}).toUtf8());

    // Both replies hold no usable record, so the list comes back empty and no report request
    // follows.
    for (const char* fixture : {"szukaj_empty.txt", "szukaj_error.txt"}) {
        SCOPED_TRACE(fixture);
        service = FakeService();
        service.Answer(Reply(fixture));
        EXPECT_TRUE(c.SzukajWiele({}, {}, {}, QStringLiteral("1")).isEmpty());
        EXPECT_EQ(service.Requests().size(), 1); // no report asked
    }
}

// Calls each report method through a member pointer and reads the name back from the posted
// envelope.
TEST_F(Connection, ReportsSendTheirNames)
{
    using Op = QString (TGUS_Connection::*)(const QString&);
    // Pairs each method with the suffix it must send after "PublDaneRaport". The pairs are written
    // out because a suffix cannot be derived from the method name: Raport_DzialalnoscFizycznejCeig
    // sends "DzialalnoscFizycznejCeidg", and Raport_DzialanosciLokalnejFizycznej sends just
    // "LokalnejFizycznej".
    const std::pair<Op, const char*> table[] = {
        {&TGUS_Connection::Raport_FizycznaOsoba, "FizycznaOsoba"},
        {&TGUS_Connection::Raport_DzialalnoscFizycznejCeig, "DzialalnoscFizycznejCeidg"},
        {&TGUS_Connection::Raport_DzialalnoscFizycznejRolnicza, "DzialalnoscFizycznejRolnicza"},
        {&TGUS_Connection::Raport_DzialalnoscFizycznejPozostala, "DzialalnoscFizycznejPozostala"},
        {&TGUS_Connection::Raport_DzialalnoscFizycznejWKrupgn, "DzialalnoscFizycznejWKrupgn"},
        {&TGUS_Connection::Raport_LokalneFizycznej, "LokalneFizycznej"},
        {&TGUS_Connection::Raport_LokalnaFizycznej, "LokalnaFizycznej"},
        {&TGUS_Connection::Raport_DzialalnosciFizycznej, "DzialalnosciFizycznej"},
        {&TGUS_Connection::Raport_DzialanosciLokalnejFizycznej, "LokalnejFizycznej"},
        {&TGUS_Connection::Raport_Prawna, "Prawna"},
        {&TGUS_Connection::Raport_DzialalnosciPrawnej, "DzialalnosciPrawnej"},
        {&TGUS_Connection::Raport_LokalnePrawnej, "LokalnePrawnej"},
        {&TGUS_Connection::Raport_LokalnaPrawnej, "LokalnaPrawnej"},
        {&TGUS_Connection::Raport_DzialalnosciLokalnejPrawnej, "DzialalnosciLokalnejPrawnej"},
        {&TGUS_Connection::Raport_WspolnicyPrawnej, "WspolnicyPrawnej"},
        {&TGUS_Connection::Raport_TypJednostki, "TypJednostki"},
    };
    // One reply serves the whole loop because it repeats. Its content does not matter to the name
    // check; only the start of the document is compared.
    service.Answer(Reply("raport_ceidg.txt"));
    TGUS_Connection c = LoggedIn();
    for (const auto& [op, name] : table) {
        SCOPED_TRACE(name);
        const QString report = (c.*op)(QStringLiteral("012345678"));
        EXPECT_TRUE(report.startsWith(QStringLiteral("<root>")));
        const PostedRequest& r = service.Requests().last();
        EXPECT_EQ(ReportName(r.Body()), QStringLiteral("PublDaneRaport") + QLatin1String(name));
        EXPECT_TRUE(r.Body().contains(QStringLiteral("<ns:pRegon>01234567800000</ns:pRegon>")));
        EXPECT_EQ(r.Header("sid"), QList<QByteArray>{kSession.toUtf8()});
    }
}

// Each enumerator has to travel as its own name, so a new one needs both a name in the connection
// and a row here.
TEST_F(Connection, GetValueSendsTheEnumeratorName)
{
    service.Answer(Reply("getvalue.txt"));
    TGUS_Connection c = LoggedIn();
    const std::pair<GUSValueType, const char*> table[] = {
        {GUSValueType::StanDanych, "StanDanych"},         {GUSValueType::KomunikatKod, "KomunikatKod"},
        {GUSValueType::KomunikatTresc, "KomunikatTresc"}, {GUSValueType::StatusSesji, "StatusSesji"},
        {GUSValueType::StatusUslugi, "StatusUslugi"},     {GUSValueType::KomunikatUslugi, "KomunikatUslugi"},
    };
    for (const auto& [value, name] : table) {
        FZ_ROW(name);
        EXPECT_EQ(c.GetValue(value), QStringLiteral("1"));
        EXPECT_EQ(service.Requests().last().body, EnvelopeGetValue(QLatin1String(name)).toUtf8());
    }
    // Taken before the bad call: 6 matches no enumerator, and an unchanged count proves the error
    // was raised before anything was sent.
    const int count = int(service.Requests().size());
    EXPECT_EQ(MessageOf<EGUSError>([&] { c.GetValue(static_cast<GUSValueType>(6)); }),
              QStringLiteral("Nieprawidłowy parametr funkcji \"GetValue\""));
    EXPECT_EQ(service.Requests().size(), count);
}

// The lookup compares names without regard to case and walks down through first children. It stops
// at a "dane" element or at the first node without children, whichever comes first.
TEST_F(Connection, FirstDaneNode)
{
    TGUS_Connection c(kConnectionKey);
    EXPECT_FALSE(c.GetFirstNode_Dane(nullptr));
    EXPECT_FALSE(c.CreateXMLDoc(QString()));
    struct Case
    {
        const char* xml;
        const char* name;
        // In the fourth case the walk goes root, other, a and ends at the text "1", whose name is
        // "#text". The dane element beside "other" is never reached, so a caller cannot assume
        // that the node returned is a dane.
        const char* text; // of its first child, when it has one
    } cases[] = {
        {"<root><dane><a>1</a></dane><dane><a>2</a></dane></root>", "dane", "1"},
        {"<root><DANE><a>1</a></DANE></root>", "DANE", "1"},
        {"<x><y><Dane><b>3</b></Dane></y></x>", "Dane", "3"},
        {"<root><other><a>1</a></other><dane/></root>", "#text", ""}, // first childless on the chain
        {"<root/>", "root", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xml);
        const auto doc = c.CreateXMLDoc(QString::fromUtf8(k.xml));
        const auto node = c.GetFirstNode_Dane(doc.Get());
        ASSERT_TRUE(node);
        EXPECT_EQ(node->NodeName(), QLatin1String(k.name));
        // The childless results, "#text" and the empty root, have no first child to read, so their
        // text column is not compared.
        if (node->HasChildNodes()) {
            EXPECT_EQ(node->FirstChild()->Text(), QLatin1String(k.text));
        }
    }
}

// Each record becomes a section and each of its child elements a key. The section name is built
// from the given name and the record's number, counted from 1.
TEST_F(Connection, RecordsGoToNumberedSections)
{
    TGUS_Connection c(kConnectionKey);
    // The second record has an empty Nazwa, which is still written as a key. The third has no
    // children, so nothing is written for it and only two sections are expected.
    const QString three = QStringLiteral("<root><dane><Regon>1</Regon><Nazwa>A &amp; B</Nazwa></dane>"
                                         "<dane><Regon>2</Regon><Nazwa/></dane><dane/></root>");
    RecordingIni ini;
    EXPECT_TRUE(c.LoadXMLDocumentToIniFile(QStringLiteral("Firma"), ini, three));
    EXPECT_EQ(ini.sections, (QStringList{QStringLiteral("Firma1"), QStringLiteral("Firma2")}));
    EXPECT_EQ(ini.values.value(QStringLiteral("Firma1/Nazwa")), QStringLiteral("A & B"));
    EXPECT_EQ(ini.values.value(QStringLiteral("Firma2/Regon")), QStringLiteral("2"));
    EXPECT_TRUE(ini.values.contains(QStringLiteral("Firma2/Nazwa")));

    // One integer placeholder takes the number; any other name is a prefix.
    struct Named
    {
        QString name, first, second;
    };
    // With a single integer placeholder the number is formatted in place: "F%03d.rec" gives
    // "F001.rec" and "%2d" gives " 1". A different conversion, a length modifier, several
    // placeholders or a lone percent sign leave the name as literal text with the number appended,
    // so "A%dB%d" gives "A%dB%d1". An empty name leaves just the number.
    const QList<Named> names{
        {u"Firma%d"_qs, u"Firma1"_qs, u"Firma2"_qs},
        {u"F%03d.rec"_qs, u"F001.rec"_qs, u"F002.rec"_qs},
        {u"%2d"_qs, u" 1"_qs, u" 2"_qs},
        {u"Rec%s"_qs, u"Rec%s1"_qs, u"Rec%s2"_qs},
        {u"%d%n%x"_qs, u"%d%n%x1"_qs, u"%d%n%x2"_qs},
        {u"A%dB%d"_qs, u"A%dB%d1"_qs, u"A%dB%d2"_qs},
        {u"%ld"_qs, u"%ld1"_qs, u"%ld2"_qs},
        {u"100%"_qs, u"100%1"_qs, u"100%2"_qs},
        {QString(), u"1"_qs, u"2"_qs},
    };
    for (const Named& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        RecordingIni patterned;
        EXPECT_TRUE(c.LoadXMLDocumentToIniFile(n.name, patterned, three));
        EXPECT_EQ(patterned.sections, (QStringList{n.first, n.second}));
    }
    // Without a document the export reports false and must not have touched the INI file.
    RecordingIni none;
    EXPECT_FALSE(c.LoadXMLDocumentToIniFile(QStringLiteral("F"), none, QString()));
    EXPECT_TRUE(none.sections.isEmpty());
}

// ---------------------------------------------------------------------------
// Against a loopback HTTPS server that answers as the registry service does.

namespace {

// Takes its server and certificates from the loopback base; the fake service is not installed
// here, so requests travel over a real connection.
class ConnectionOverHttps : public LoopbackTest
{ };

// Answers by the envelope's action; searches and reports need the session header.
testsupport::Reply AnswerLikeTheService(const testsupport::Request& r, const QByteArray& loginReply)
{
    const QString body = QString::fromUtf8(r.body);
    const QByteArray type = "multipart/related; type=\"application/xop+xml\"";
    // Matches from the slash before the operation to the closing tag, so an operation is
    // recognised only by its full name and not by a longer one that contains it.
    const auto has = [&](const char* op) {
        return body.contains(QStringLiteral("/IUslugaBIRzewnPubl/") + QLatin1String(op)
                             + QStringLiteral("</wsa:Action>"));
    };
    // Tested before the session, since no session exists yet at this point. The caller chooses the
    // reply, so the same handler serves accepted and refused keys.
    if (has("Zaloguj"))
        return Answer(200, type, loginReply);
    if (has("Wyloguj"))
        return Answer(200, type, Reply("wyloguj.txt"));
    // True only for exactly one sid header holding the expected session; a missing, different or
    // repeated header fails.
    const bool session = r.HeaderValues("sid") == QList<QByteArray>{kSession.toUtf8()};
    // A search without the session gets an empty result, not an error, so a lost header shows up
    // in the test as an empty record.
    if (has("DaneSzukaj"))
        return Answer(200, type, Reply(session ? "szukaj_three.txt" : "szukaj_empty.txt"));
    // Only the Ceidg report has data, so a connection that asked for another report first would
    // need more requests than the test allows.
    if (has("DanePobierzPelnyRaport"))
        return Answer(200, type,
                      Reply(session && ReportName(body).endsWith(QStringLiteral("Ceidg")) ? "raport_ceidg.txt"
                                                                                          : "raport_empty.txt"));
    // An envelope whose action is not recognised gets a fault with status 500.
    return Answer(500, "application/soap+xml", Reply("fault.txt"));
}

} // namespace

TEST_F(ConnectionOverHttps, LooksAnEntityUp)
{
    // The certificate carries the name the client connects to, which is what lets the TLS
    // handshake succeed.
    auto server = Serve(Pki().Issue("registry.test"),
                        [](const testsupport::Request& r) { return AnswerLikeTheService(r, Reply("zaloguj.txt")); });
    UseServer(*server);
    TGUS_Connection c(kConnectionKey);
    c.Zaloguj();
    const TDanePodmiotu d = c.SzukajPojedynczy(QString(), QString(), QStringLiteral("1234563218"));
    EXPECT_EQ(d.Regon, QStringLiteral("012345678"));
    EXPECT_EQ(d.Gmina, QStringLiteral("Śródmieście"));
    EXPECT_EQ(d.Ulica, QStringLiteral("ul. Testowa 5 12"));
    EXPECT_EQ(c.Wyloguj(), QStringLiteral("true"));

    const QList<testsupport::Request> requests = server->Requests();
    // Log-in, search, one report and log-out, in that order.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_TRUE(requests[0].HeaderValues("sid").isEmpty());
    // The log-out names its session inside the envelope, so like the log-in it has no sid header.
    EXPECT_TRUE(requests[3].HeaderValues("sid").isEmpty());
    for (const testsupport::Request& r : requests) {
        EXPECT_EQ(r.serverName, "registry.test");
        // The key goes only into the log-in envelope.
        EXPECT_EQ(r.body.contains(kConnectionKey.toUtf8()), &r == &requests[0]);
    }
}

TEST_F(ConnectionOverHttps, AWrongKeyStopsAtTheLogIn)
{
    // The handler does not look at the key; the empty log-in reply plays the part of a refusal.
    auto server = Serve(Pki().Issue("registry.test"), [](const testsupport::Request& r) {
        return AnswerLikeTheService(r, Reply("zaloguj_empty.txt"));
    });
    UseServer(*server);
    TGUS_Connection c(QStringLiteral("ffffffffffffffffffff"));
    EXPECT_EQ(MessageOf<EGUSError>([&] { c.Zaloguj(); }), QStringLiteral("Błąd rozpoczęcia sesji GUS"));
    // A refused log-in is not repeated.
    EXPECT_EQ(server->Requests().size(), 1);
}

TEST_F(ConnectionOverHttps, TransportFailuresReachTheCaller)
{
    // The certificate is issued for another host name, so the client must reject the connection
    // during the handshake.
    auto server = Serve(Pki().Issue("elsewhere.test"),
                        [](const testsupport::Request& r) { return AnswerLikeTheService(r, Reply("zaloguj.txt")); });
    UseServer(*server);
    TGUS_Connection c(kConnectionKey);
    // Only the prefix is compared, because the rest of the message comes from the network layer
    // and can differ between systems.
    EXPECT_TRUE(MessageOf<EGUSError>([&] { c.Zaloguj(); }).startsWith(QStringLiteral("Wystapił błąd: ")));
    EXPECT_TRUE(c.SessionId.isEmpty());
}
