// The engine's registry channel end to end: the module's request lines through the
// lookup's connection to a loopback HTTPS server that answers with recorded replies.
#include "calc/channel/danegus.h"
#include "core/ui/messages.h"
#include "lookup/connection/registrylookup.h"
#include "tests/lookup/support/loopback.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

using namespace lookuptest;

namespace {

const QString kKey = QStringLiteral("0a1b2c3d4e5f60718293");

// Stands in for the program on the channel's side: it supplies the key and passes boxes on to
// core::AppMessageBox, which is how the tests can read them back from ui.Boxes.
class Host : public calc::IDaneGusHost
{
public:
    // Writable so that a test can change the key between calls; an empty string plays the missing
    // key.
    QString key = kKey;
    QString RegistryUserKey() override { return key; }
    int32_t MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) override
    {
        return core::AppMessageBox(Text, Caption, Flags);
    }
};

QByteArray Recorded(const char* fixture)
{
    return ReadFixture(QStringLiteral("replies/") + QLatin1String(fixture));
}

// Picks the recorded reply for each step of a session. The defaults describe a session that
// succeeds, so a test names only the field it wants to differ.
struct Script
{
    const char* login = "zaloguj.txt";
    const char* search = "szukaj_three.txt";
    bool logoutFails = false;
};

// Answers by the envelope's action; of the reports only the activity report has data.
testsupport::Reply Answering(const testsupport::Request& r, const Script& s)
{
    const QString body = QString::fromUtf8(r.body);
    const QByteArray type = "multipart/related; type=\"application/xop+xml\"";
    // The closing tag right after the name makes this a match on the whole action: "DaneSzukaj"
    // would not match a longer action that merely begins with it, so the order of the checks below
    // does not matter.
    const auto has = [&](const char* op) {
        return body.contains(QStringLiteral("/IUslugaBIRzewnPubl/") + QLatin1String(op)
                             + QStringLiteral("</wsa:Action>"));
    };
    if (has("Zaloguj"))
        return Answer(200, type, Recorded(s.login));
    if (has("Wyloguj"))
        return s.logoutFails ? Answer(500, "application/soap+xml", Recorded("fault.txt"))
                             : Answer(200, type, Recorded("wyloguj.txt"));
    if (has("DaneSzukaj"))
        return Answer(200, type, Recorded(s.search));
    // The "<" ends the report's name in the same way, so only that exact report gets data; any
    // other one gets the empty reply, still with status 200.
    if (has("DanePobierzPelnyRaport"))
        return Answer(200, type,
                      Recorded(body.contains(QStringLiteral("DzialalnoscFizycznejCeidg<")) ? "raport_ceidg.txt"
                                                                                           : "raport_empty.txt"));
    // An action outside the script gets a fault, not a plausible answer.
    return Answer(500, "application/soap+xml", Recorded("fault.txt"));
}

class DaneGusChannel : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        lookup::InstallRegistryLookup();
    }
    // Undoes SetUp in reverse order. A server held in a test's local variable is already gone by
    // then.
    void TearDown() override
    {
        lookup::UninstallRegistryLookup();
        LoopbackTest::TearDown();
    }
    std::unique_ptr<testsupport::LoopbackServer> Start(const Script& s)
    {
        // The script is captured by value: the handler runs after Start has returned, when a
        // temporary passed as s no longer exists.
        auto server =
            Serve(Pki().Issue("registry.test"), [s](const testsupport::Request& r) { return Answering(r, s); });
        UseServer(*server);
        return server;
    }
    testsupport::RecordingUI ui;
    Host host;
};

TEST_F(DaneGusChannel, AnswersTheReportLeaves)
{
    const auto server = Start({});
    // Old content must not survive: the first line checked below is the channel's own.
    QString out = QStringLiteral("old");
    EXPECT_TRUE(
        calc::KanalKomunikacji(host, QStringLiteral("DaneGus"), QStringLiteral("NIP=123-456-32-18\r\nX=1"), out));
    const QStringList lines = out.split(QStringLiteral("\r\n"));
    // The person report gave nothing (its line), the activity report its leaves.
    EXPECT_EQ(lines.first(), QStringLiteral("Błąd odczytu \"Raport_FizycznaOsoba\" dla REGON: 012345678"));
    EXPECT_TRUE(lines.contains(QStringLiteral("fiz_regon9=012345678")));
    EXPECT_TRUE(lines.contains(QStringLiteral("fiz_nazwa=JAN TESTOWY USŁUGI")));
    // The list is searched for whole lines, so this says that an empty leaf leaves no "name=" line
    // behind.
    EXPECT_FALSE(lines.contains(QStringLiteral("fiz_nazwaSkrocona=")));
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_EQ(ui.CountOf(QStringLiteral("ShowWaitCursor")), 1);
    EXPECT_EQ(core::WaitCursorDepth(), 0);

    const QList<testsupport::Request> requests = server->Requests();
    // Log-in, the search (with its own report for the street), two reports, log-out.
    ASSERT_EQ(requests.size(), 6);
    // Request 0 is the log-in and request 1 the search. The number typed as 123-456-32-18 is sent
    // without its hyphens.
    EXPECT_TRUE(requests[1].body.contains(">1234563218<"));
    EXPECT_TRUE(QString::fromUtf8(requests.last().body).contains(QStringLiteral("Wyloguj</wsa:Action>")));
}

// The log-in reply here has status 200 like a good one, so the failure has to be recognised from
// its content. It ends in a box, an empty answer and no search.
TEST_F(DaneGusChannel, AFailedLogInIsReportedAsSuch)
{
    const auto server = Start({.login = "zaloguj_empty.txt"});
    QString out;
    EXPECT_FALSE(calc::KanalKomunikacji(host, QStringLiteral("DANEGUS"), QStringLiteral("REGON=012345678"), out));
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, QStringLiteral("Wystąpił błąd pobrania danych z bazy GUS: Błąd rozpoczęcia sesji GUS"));
    EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("Pobieranie danych"));
    EXPECT_EQ(ui.Boxes[0].Flags, 16u);
    for (const testsupport::Request& r : server->Requests())
        EXPECT_FALSE(r.body.contains("DaneSzukaj"));
}

TEST_F(DaneGusChannel, NothingFound)
{
    const auto server = Start({.search = "szukaj_empty.txt"});
    QString out;
    EXPECT_FALSE(calc::KanalKomunikacji(host, QStringLiteral("DANEGUS"),
                                        QStringLiteral("NIP=PL 123-456-32-18\nKRS=0000012345"), out));
    // An empty result returns false but explains itself in the answer, not in a box. The numbers
    // are echoed as they were typed, prefix and hyphens included, and the REGON that was not given
    // shows as empty quotes.
    EXPECT_EQ(out, QStringLiteral("Brak danych dla REGON: \"\", KRS: \"0000012345\", NIP: \"PL 123-456-32-18\""));
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(server->Requests().last().body).contains(QStringLiteral("Wyloguj</wsa:Action>")));
}

TEST_F(DaneGusChannel, ALogOutFailureKeepsTheData)
{
    const auto server = Start({.logoutFails = true});
    QString out;
    EXPECT_TRUE(calc::KanalKomunikacji(host, QStringLiteral("DANEGUS"), QStringLiteral("REGON=012345678"), out));
    EXPECT_TRUE(out.contains(QStringLiteral("fiz_regon9=012345678")));
    EXPECT_TRUE(ui.Boxes.isEmpty());
}

// Four requests settled without any traffic: a foreign channel name, the "supports" question (the
// one that returns true), text of blanks only, and a missing key. Each of them clears the old
// answer.
TEST_F(DaneGusChannel, RequestsThatNeverReachTheService)
{
    const auto server = Start({});
    struct Case
    {
        QString id, text, key;
        bool result;
    } cases[] = {
        {QStringLiteral("INNY"), QStringLiteral("NIP=1"), kKey, false},
        {QStringLiteral("danegus"), QStringLiteral("supports"), kKey, true},
        {QStringLiteral("DANEGUS"), QStringLiteral(" \r\n "), kKey, false},
        {QStringLiteral("DANEGUS"), QStringLiteral("NIP=1234563218"), QString(), false},
    };
    for (const Case& c : cases) {
        host.key = c.key;
        QString out = QStringLiteral("old");
        EXPECT_EQ(calc::KanalKomunikacji(host, c.id, c.text, out), c.result) << c.id.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_TRUE(server->Requests().isEmpty());
    // Only the missing key says anything, and never the key itself.
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_TRUE(ui.Boxes[0].Text.startsWith(QStringLiteral("Wystąpił błąd pobrania danych z bazy GUS: ")));
}

// The root's only child is stepped through, and the four elements under it are the leaves. "a"
// replaces its old line, the empty "b" leaves "b=keep" alone, and "c" and "d" are appended.
TEST(DaneGusLeaves, WalkDownSingleChildrenAndMerge)
{
    QStringList answer{QStringLiteral("a=old"), QStringLiteral("b=keep")};
    // UTF-8 read as 8-bit characters ("Ăł" is "ó") is decoded; proper text stays.
    EXPECT_TRUE(calc::AddReportLeaves(QStringLiteral("<root><dane><a>new</a><b></b><c>Ăł</c><d>Łódź</d></dane></root>"),
                                      answer));
    EXPECT_EQ(answer, QStringList({"a=new", "b=keep", "c=ó", "d=Łódź"}));
    // Empty text and XML that breaks off are both refused, and the four lines gathered so far
    // stay.
    EXPECT_FALSE(calc::AddReportLeaves(QString(), answer));
    EXPECT_FALSE(calc::AddReportLeaves(QStringLiteral("<root><a>"), answer));
    EXPECT_EQ(answer.size(), 4);
}

} // namespace
