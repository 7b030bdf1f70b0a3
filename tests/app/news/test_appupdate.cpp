// The update check against the loopback HTTPS server standing for the form service:
// the version-history query ("ask=4", answered with a zlib'd CSV), the decision it
// leads to (an empty list, a newest entry without its address), the https-only rule
// for the upgrade's address, the size cap of the answer, and the "Co nowego?" page.
#include "app/news/appupdate.h"
#include "store/update/serveranswers.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

namespace {

// Makes a reply body in the form the service sends it, a bare zlib stream, so the tests can write
// their lists as plain CSV.
QByteArray UpdZlib(const QByteArray& Text)
{
    // qCompress puts four bytes of length before the zlib stream.
    return qCompress(Text).mid(4);
}

// The handler set in SetUp reads Body and Status when a request arrives, not when it is installed.
// A test can therefore set them at any point before Fetch, and change them between two calls
// without touching the server.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Host and certificate file are settings of the store module, not of this object, so they
        // outlive a test. TearDown has to clear both, or the next test would still point at the
        // port of a server that is gone.
        store::SetFormServiceHost(u"127.0.0.1:"_qs + QString::number(Server.Port()));
        store::SetFormServiceCAFile(testsupport::CertFolder() + u"/ca.pem"_qs);
        Server.SetHandler([this](const testsupport::Request& request) {
            testsupport::Reply reply;
            reply.body = Body;
            reply.status = Status;
            Targets.append(request.target);
            return reply;
        });
    }
    void TearDown() override
    {
        store::SetFormServiceHost(QString());
        store::SetFormServiceCAFile(QString());
    }

    bool Fetch() { return Fetch(List); }
    bool Fetch(core::TListVersions& Into)
    {
        return app::GetAppVersionHistory(u"VBS"_qs, u"abc 1"_qs, Into, QString(), u"1.0.0.0"_qs);
    }

    testsupport::LoopbackServer Server{testsupport::LoopbackServer::Mode::Https,
                                       testsupport::FixtureIdentity(u"server"_qs)};
    QByteArray Body;
    int Status = 200;
    QList<QByteArray> Targets;
    core::TListVersions List;
};

TEST_F(UpdateCheck, AsksTheServiceAndFindsTheNewestVersion)
{
    Body = UpdZlib("wersja,plik,opis,data,aplikacja\r\n"
                   "1.2.0.0,https://example.invalid/setup-12.exe,<b>Nowe</b> formularze,1568735232,VBS\r\n"
                   "0.9.0.0,https://example.invalid/old.exe,stara,1568735232,VBS\r\n"
                   "1.1.0.0,https://example.invalid/setup-11.exe,poprawki,1568735232,VBS\r\n");
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(Targets.size(), 1);
    // The identifier abc 1 goes out in quotes and percent-encoded, so the quotes turn into %22 and
    // the blank into %20.
    EXPECT_TRUE(Targets[0].startsWith("/external/ask.php?ask=4&p1=VBS&p2=0&arch=zip&ID=%22abc%201%22"))
        << Targets[0].toStdString();
    QString url;
    EXPECT_EQ(app::UpgradeStateOf(List, &url), app::TUpgradeState::Upgrade);
    EXPECT_EQ(url, u"https://example.invalid/setup-12.exe"_qs);
    // Older than the program itself: left out.
    EXPECT_EQ(List.Count(), 2);

    const QString html = app::UpgradeHistoryHTML(List);
    EXPECT_TRUE(html.contains(u"<b>Najnowsza wersja</b> 1.2.0.0 z dnia "_qs));
    EXPECT_TRUE(html.contains(u"wersja 1.1.0.0"_qs));
    EXPECT_TRUE(html.contains(u"<b>Nowe</b> formularze"_qs));
}

TEST_F(UpdateCheck, DecidesFromTheFilteredList)
{
    const struct
    {
        const char* Name;
        QByteArray Csv;
        app::TUpgradeState State;
        // Whether the upgrade may be opened, checked apart from State: an http address still gives
        // Upgrade, and only IsHttpsAddress turns it down.
        bool Https;
    } cases[] = {
        {"an empty list", "wersja,plik,opis,data,aplikacja\r\n", app::TUpgradeState::NoUpgrade, false},
        {"only older versions", "0.5.0.0,https://example.invalid/a.exe,x,1568735232,VBS\r\n",
         app::TUpgradeState::NoUpgrade, false},
        {"no address", "2.0.0.0,,opis,1568735232,VBS\r\n", app::TUpgradeState::Error, false},
        {"an address that is not https", "2.0.0.0,http://example.invalid/a.exe,opis,1568735232,VBS\r\n",
         app::TUpgradeState::Upgrade, false},
        {"https", "2.0.0.0,https://example.invalid/a.exe,opis,1568735232,VBS\r\n", app::TUpgradeState::Upgrade, true},
    };
    for (const auto& row : cases) {
        core::TListVersions list;
        Body = UpdZlib(row.Csv);
        // An empty list counts as a successful fetch; false is kept for failures of the query
        // itself.
        ASSERT_TRUE(Fetch(list)) << row.Name;
        QString url;
        EXPECT_EQ(app::UpgradeStateOf(list, &url), row.State) << row.Name;
        EXPECT_EQ(row.State == app::TUpgradeState::Upgrade && app::IsHttpsAddress(url), row.Https) << row.Name;
    }
}

TEST_F(UpdateCheck, FailuresAreReportedAsFalse)
{
    Body = "not zlib at all";
    EXPECT_FALSE(Fetch());
    // A run of one letter packs to far less than its length, so the refusal comes from the
    // unpacked size, which is one byte over the cap.
    Body = UpdZlib(QByteArray(app::kMaxVersionHistoryBytes + 1, 'a'));
    EXPECT_FALSE(Fetch());
    Body = UpdZlib("1.0,https://x/y,z,1568735232,VBS");
    // The body is now good zlib, which leaves the status as the only cause of the failure.
    Status = 500;
    EXPECT_FALSE(Fetch());
    store::SetFormServiceCAFile(QString());
    Status = 200;
    // A server the system does not trust.
    EXPECT_FALSE(Fetch());
}

TEST(UpdateAddresses, OnlyHttpsWithAHostOpens)
{
    EXPECT_TRUE(app::IsHttpsAddress(u"https://example.invalid/setup.exe"_qs));
    EXPECT_FALSE(app::IsHttpsAddress(u"http://example.invalid/setup.exe"_qs));
    EXPECT_FALSE(app::IsHttpsAddress(u"file:///tmp/setup.exe"_qs));
    EXPECT_FALSE(app::IsHttpsAddress(u"https:///setup.exe"_qs));
    EXPECT_FALSE(app::IsHttpsAddress(u"javascript:alert(1)"_qs));
}

TEST(UpdateInflate, StopsAtTheLimit)
{
    QByteArray out;
    EXPECT_TRUE(app::InflateBounded(UpdZlib("abc"), 3, out));
    EXPECT_EQ(out, "abc");
    // The limit is inclusive: three bytes fit in 3, a fourth does not. On refusal the buffer is
    // emptied, so abc from the call before is gone too.
    EXPECT_FALSE(app::InflateBounded(UpdZlib("abcd"), 3, out));
    EXPECT_TRUE(out.isEmpty());
    // Five bytes cannot hold a whole zlib stream, whose header takes two and checksum four. With a
    // limit of 100 only the missing end can fail.
    EXPECT_FALSE(app::InflateBounded(UpdZlib("abcdef").left(5), 100, out));
}

TEST(UpdateHistoryPage, EscapesTheVersionText)
{
    core::TListVersions list;
    // The list is filled straight from CSV text, without a server, and filtered before the page is
    // built.
    list.SetAsString(u"9.9.9.9<script>,https://x/y,opis,1568735232,VBS"_qs);
    list.Filtruj();
    const QString html = app::UpgradeHistoryHTML(list);
    EXPECT_FALSE(html.contains(u"<script>"_qs));
    EXPECT_TRUE(html.contains(u"9.9.9.9&lt;script&gt;"_qs));
}

} // namespace
