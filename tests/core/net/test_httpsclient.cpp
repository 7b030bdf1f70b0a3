/*
 * Sends requests with the HTTPS client to loopback servers and checks status, body and failure
 * text. The calls are synchronous: each returns a status or the body as text, or raises an
 * exception, which FailureOf turns into a message to compare. Clients share a base set-up with the
 * test CA and short time limits, and each test changes only what it is about: redirection,
 * headers, revocation flags, callbacks or the proxy. The proxy tests also touch the one THTTPAuth
 * instance, so they reset it around each test.
 */
#include "core/net/httpsclient.h"
#include "core/net/internetsettings.h"
#include "platform/runtime/exception.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/recording_ui.h"

#include <QBuffer>
#include <QIODevice>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace core;
using testsupport::LoopbackServer;
using testsupport::Reply;
using testsupport::Request;

namespace {

QString Cert(const char* name)
{
    return testsupport::CertFolder() + u'/' + QString::fromLatin1(name);
}

std::unique_ptr<LoopbackServer> HttpsServer(const char* name = "server")
{
    return std::make_unique<LoopbackServer>(LoopbackServer::Mode::Https,
                                            testsupport::FixtureIdentity(QString::fromLatin1(name)));
}

// A client that trusts the test CA on top of the system's authorities.
std::unique_ptr<TMainElHTTPSClient> Client()
{
    auto c = std::make_unique<TMainElHTTPSClient>();
    c->CAFile = Cert("ca.pem");
    // Short limits, so that a request that gets stuck fails its test within seconds.
    c->ConnectTimeoutSeconds = 5;
    c->TotalTimeoutSeconds = 10;
    return c;
}

// The message a refused request raised; empty when it succeeded.
QString FailureOf(const std::function<void()>& request)
{
    // Only platform::Exception is caught. An exception of another type that left the client would
    // fail the test, so these tests also show that foreign exceptions are converted. One with an
    // empty message would look like success.
    try {
        request();
    } catch (const platform::Exception& e) {
        return e.Message();
    }
    return QString();
}

TEST(HttpsClientTest, GetsFromATrustedServer)
{
    auto server = HttpsServer();
    server->SetHandler([](const Request& r) { return Reply{200, "OK", "body of " + r.target}; });
    auto client = Client();
    int ends = 0;
    client->OnGetEnd = [&] { ++ends; };
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // This overload returns the status and writes the body to a device that the caller has opened
    // for writing.
    EXPECT_EQ(client->Get(server->Url(u"/a"_qs), sink), 200);
    EXPECT_EQ(sink.data(), QByteArray("body of /a"));
    EXPECT_EQ(client->ResponseCode(), 200);
    EXPECT_TRUE(client->Connected());
    EXPECT_EQ(ends, 1);
    // As text: the body for 200 only.
    EXPECT_EQ(client->Get(server->Url(u"/b"_qs)), u"body of /b"_qs);
    server->SetHandler([](const Request&) { return Reply{404, "Not Found", "missing"}; });
    // The text overload drops the body of an error page, so an empty result is told from an empty
    // page only by ResponseCode.
    EXPECT_EQ(client->Get(server->Url(u"/c"_qs)), QString());
    EXPECT_EQ(client->ResponseCode(), 404);
}

TEST(HttpsClientTest, RefusesCertificatesWithTheirReasons)
{
    struct Row
    {
        const char* cert;
        QString reasons;
    };
    const Row rows[] = {
        {"untrusted", u"Unknown CA"_qs},
        {"wronghost", u"Identity mismatch"_qs},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cert);
        // Made anew for each row, so the count of boxes starts at zero and exactly one is
        // expected.
        testsupport::RecordingUI ui;
        auto server = HttpsServer(r.cert);
        server->SetHandler([](const Request&) { return Reply{200, "OK", "secret"}; });
        auto client = Client();
        int ends = 0;
        client->OnGetEnd = [&] { ++ends; };
        // The same sentence must reach the user in a box and the caller in the exception.
        const QString expected =
            QStringLiteral("Wystąpił problem \"%1\" z certyfikatem strony 127.0.0.1.").arg(r.reasons);
        EXPECT_EQ(FailureOf([&] { client->Get(server->Url(u"/"_qs)); }), expected);
        EXPECT_EQ(ends, 1); // also after a failure
        ASSERT_EQ(ui.Boxes.size(), 1);
        EXPECT_EQ(ui.Boxes[0].Text, expected);
        EXPECT_EQ(ui.Boxes[0].Caption, u"Uwaga!"_qs);
    }
}

TEST(HttpsClientTest, FollowsRedirectionsToHttpsOnly)
{
    auto target = HttpsServer();
    target->SetHandler([](const Request&) { return Reply{200, "OK", "arrived"}; });
    auto plain = std::make_unique<LoopbackServer>(LoopbackServer::Mode::Http);
    plain->SetHandler([](const Request&) { return Reply{200, "OK", "plain"}; });
    auto server = HttpsServer();
    const QByteArray toHttps = "Location: " + target->Url(u"/end"_qs).toUtf8();
    const QByteArray toHttp = "Location: " + plain->Url(u"/end"_qs).toUtf8();
    // The path picks the target: /secure leads to the HTTPS server, anything else to the plain
    // one.
    server->SetHandler([&](const Request& r) {
        Reply reply{302, "Found", {}};
        reply.headers << (r.target == "/secure" ? toHttps : toHttp);
        return reply;
    });
    auto client = Client();
    EXPECT_EQ(client->Get(server->Url(u"/secure"_qs)), QString()); // not followed while off
    EXPECT_EQ(client->ResponseCode(), 302);
    client->RedirectionOn = true;
    EXPECT_EQ(client->Get(server->Url(u"/secure"_qs)), u"arrived"_qs);
    // A redirection from HTTPS to HTTP raises an error instead of handing back the 302, and the
    // plain server must not see even one request.
    EXPECT_FALSE(FailureOf([&] { client->Get(server->Url(u"/downgrade"_qs)); }).isEmpty());
    EXPECT_TRUE(plain->Requests().isEmpty());
}

TEST(HttpsClientTest, PostsAndHandsBackTheReply)
{
    auto server = HttpsServer();
    server->SetHandler([](const Request&) { return Reply{500, "Internal Server Error", "<fault/>"}; });
    auto client = Client();
    client->ContentType = u"application/soap+xml"_qs;
    client->ExtraHeaders << "sid: abc";
    // A 500 is returned, not raised, and its body stays readable through PostReply: SOAP services
    // send their faults with this status.
    EXPECT_EQ(client->Post(server->Url(u"/ws"_qs), u"<żółw/>"_qs), 500);
    EXPECT_EQ(client->PostReply(), QByteArray("<fault/>"));
    // Taken from the server's record, which it hands over under its lock.
    ASSERT_EQ(server->Requests().size(), 1);
    const Request seen = server->Requests().first();
    EXPECT_EQ(seen.method, QByteArray("POST"));
    // The text goes out as UTF-8; the Polish letters would show any other encoding.
    EXPECT_EQ(seen.body, u"<żółw/>"_qs.toUtf8());
    EXPECT_EQ(seen.Header("content-type"), QByteArray("application/soap+xml"));
    EXPECT_EQ(seen.Header("sid"), QByteArray("abc"));
    // The cast picks the overload for a string list. A null list gives 0, which is no HTTP status.
    EXPECT_EQ(client->Post(server->Url(u"/ws"_qs), static_cast<const platform::TStringList*>(nullptr)), 0);
}

TEST(HttpsClientTest, TimesOutAndCancels)
{
    auto server = HttpsServer();
    Reply slow{200, "OK", QByteArray(1 << 20, 'x')};
    slow.chunkDelayMs = 200;
    server->SetHandler([&](const Request&) { return slow; });

    // The whole body takes the server some thirteen seconds, beyond the client's limits:
    // a request that ends in time fails, however slow the machine.
    auto client = Client();
    // Only the total limit is lowered, so it has to end a transfer whose connection was already
    // made.
    client->TotalTimeoutSeconds = 1;
    EXPECT_FALSE(FailureOf([&] { client->Get(server->Url(u"/slow"_qs)); }).isEmpty());

    // Cancelled at the first bytes: the transfer stops there, so no progress follows.
    auto cancelled = Client();
    int reportsAfterCancel = 0;
    bool cancelledOnce = false;
    cancelled->OnProgress = [&](int64_t, int64_t current, bool& cancel) {
        // Reads the flag before the next line sets it, so the call that cancels is not counted,
        // only later ones. Once set, the flag stays set and keeps asking for the cancel.
        reportsAfterCancel += cancelledOnce;
        cancel = cancelledOnce = cancelledOnce || current > 0;
    };
    EXPECT_FALSE(FailureOf([&] { cancelled->Get(server->Url(u"/slow"_qs)); }).isEmpty());
    EXPECT_TRUE(cancelledOnce);
    EXPECT_EQ(reportsAfterCancel, 0);
}

// A destination that fails the way a callback may: by throwing.
class ThrowingSink final : public QIODevice
{
public:
    // Opened at once, because QIODevice refuses a write to a closed device without calling
    // writeData, and the exception would never be thrown.
    explicit ThrowingSink(std::function<void()> Throw) : throw_(std::move(Throw)) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override
    {
        throw_();
        // Reached only when the function returns without throwing; -1 then reports a failed write.
        return -1;
    }

private:
    std::function<void()> throw_;
};

TEST(HttpsClientTest, ExceptionsInTheTransferBecomeTheRequestsError)
{
    auto server = HttpsServer();
    server->SetHandler([](const Request&) { return Reply{200, "OK", QByteArray(100000, 'm')}; });
    const QString url = server->Url(u"/big"_qs);
    int ends = 0;
    auto client = Client();
    client->OnGetEnd = [&] { ++ends; };

    // The three kinds of exception end differently: lack of memory becomes a message with the
    // address, the platform's own exception keeps its text, and a standard one gives its what()
    // text.
    ThrowingSink noMemory([] { throw std::bad_alloc(); });
    EXPECT_EQ(FailureOf([&] { client->Get(url, noMemory); }),
              QStringLiteral("Brak pamięci na dane odbierane z %1").arg(url));
    ThrowingSink own([] { throw platform::Exception(u"własny błąd"_qs); });
    EXPECT_EQ(FailureOf([&] { client->Get(url, own); }), u"własny błąd"_qs);
    // The end callback ran for both failed requests.
    EXPECT_EQ(ends, 2);

    // A progress handler that throws ends the request the same way.
    client->OnProgress = [](int64_t, int64_t current, bool&) {
        // Throws only once data has come, so the failure falls in the middle of the body and not
        // at the start.
        if (current > 0)
            throw std::runtime_error("progress failed");
    };
    EXPECT_EQ(FailureOf([&] { client->Get(url); }), u"progress failed"_qs);
    // The client stays usable.
    client->OnProgress = nullptr;
    EXPECT_EQ(client->Get(url).size(), 100000);
}

TEST(HttpsClientTest, RevocationIsRequiredOnlyWithBothSettingsOff)
{
    // The test server staples no OCSP answer.
    auto server = HttpsServer();
    server->SetHandler([](const Request&) { return Reply{200, "OK", "fine"}; });
    struct Case
    {
        // The expected value is !ignoreOCSP && !ignoreCLR: either flag alone is enough to accept
        // the missing answer, so only the last case is refused.
        bool ignoreOCSP, ignoreCLR, refused;
    };
    for (const Case c :
         {Case{true, true, false}, Case{false, true, false}, Case{true, false, false}, Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.ignoreOCSP << c.ignoreCLR);
        auto client = Client();
        client->IgnoreOCSP = c.ignoreOCSP;
        client->IgnoreCLR = c.ignoreCLR;
        const QString failure = FailureOf([&] { client->Get(server->Url(u"/"_qs)); });
        if (c.refused)
            EXPECT_EQ(failure, u"Wystąpił problem \"OCSP not verified\" z certyfikatem strony 127.0.0.1."_qs);
        else
            EXPECT_EQ(failure, QString());
    }
}

class ProxyTest : public ::testing::Test
{
protected:
    // The log-in is held for the whole process; without the reset one test's log-in would reach
    // the next.
    void SetUp() override { THTTPAuth::Reset(); }
    void TearDown() override { THTTPAuth::Reset(); }
};

TEST_F(ProxyTest, TunnelsThroughAProxyWithBasicLogIn)
{
    auto server = HttpsServer();
    server->SetHandler([](const Request&) { return Reply{200, "OK", "via proxy"}; });
    LoopbackServer proxy(LoopbackServer::Mode::Proxy, {}, "jan:pw");
    auto client = Client();
    client->UseHTTPProxy = true;
    client->ProxyHost = u"127.0.0.1"_qs;
    client->ProxyPort = proxy.Port();
    client->ProxyUserName = u"jan"_qs;
    client->ProxyPassword = u"pw"_qs;
    EXPECT_EQ(client->Get(server->Url(u"/x"_qs)), u"via proxy"_qs);

    // A refused log-in fails with the proxy's status line and is forgotten.
    THTTPAuth::Instance().login = u"jan"_qs;
    client->ProxyPassword = u"wrong"_qs;
    int statusZero = 0;
    client->OnProxyStatus = [&](int32_t code, const QString&) {
        // Code 0 marks the refused log-in, and passing it to OnStatus is what clears the
        // remembered one. Other codes may be reported too and are not counted.
        if (code == 0) {
            ++statusZero;
            THTTPAuth::Instance().OnStatus(code, QString());
        }
    };
    EXPECT_EQ(FailureOf([&] { client->Get(server->Url(u"/x"_qs)); }), u"HTTP/1.1 407 Proxy Authentication Required"_qs);
    EXPECT_EQ(statusZero, 1);
    EXPECT_TRUE(THTTPAuth::Instance().login.isEmpty());
}

TEST_F(ProxyTest, StarCredentialsUseTheProxyWithoutAPrompt)
{
    auto server = HttpsServer();
    server->SetHandler([](const Request&) { return Reply{200, "OK", "open"}; });
    LoopbackServer proxy(LoopbackServer::Mode::Proxy);
    THTTPAuth::Instance();
    auto client = Client();
    client->UseHTTPProxy = true;
    client->ProxyHost = u"127.0.0.1"_qs;
    client->ProxyPort = proxy.Port();
    // A star as both name and password means that the proxy is used without a log-in: the client
    // empties the name and does not ask the user.
    client->ProxyUserName = u"*"_qs;
    client->ProxyPassword = u"*"_qs;
    int prompts = 0;
    // Counts the prompt, then answers false, as a user who cancels would.
    client->OnProxyAuthorization = [&](QString&, QString&) { return ++prompts, false; };
    EXPECT_EQ(client->Get(server->Url(u"/"_qs)), u"open"_qs);
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(client->ProxyUserName.isEmpty());
}

} // namespace
