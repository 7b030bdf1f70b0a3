/*
 * Tests the web client at two levels. With FakeService behind the transport factory, the tests see
 * the address, headers and body handed to the transport; with the libcurl transport and a local
 * server, they see what arrives over HTTPS and how certificate, time and size failures reach the
 * caller. Host and transport factory are process-wide, so each test sets them before its request
 * and the fixture's TearDown resets them. Failures are expected as EGUSError with one common
 * message prefix.
 */
#include "lookup/web/guserror.h"
#include "lookup/web/gusweb.h"
#include "tests/lookup/support/loopback.h"
#include "tests/support/testkit.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lookup;
using namespace lookuptest;
using testsupport::MessageOf;

namespace {

const QString kPath = QStringLiteral("/wsBIR/UslugaBIRzewnPubl.svc");

class WebClient : public LookupTest
{ };

class WebClientOverHttps : public LoopbackTest
{ };

} // namespace

TEST_F(WebClient, SendsTheSessionHeaderOnlyWithASession)
{
    FakeService service;
    // One reply is enough for all three calls, since FakeService repeats its last one.
    service.Answer("<ok/>");
    UseFake(service);
    TGUS_WEB web;
    EXPECT_EQ(web.CallApiFunction("<a/>", QString()), QStringLiteral("<ok/>"));
    EXPECT_TRUE(web.SessionID.isEmpty());
    web.CallApiFunction("<b/>", QStringLiteral("abc123"));
    EXPECT_EQ(web.SessionID, QStringLiteral("abc123"));
    // An empty identifier later neither sends the header nor clears the field.
    web.CallApiFunction("<c/>", QString());
    EXPECT_EQ(web.SessionID, QStringLiteral("abc123"));

    const auto& r = service.Requests();
    // Stops the test here if a request is missing, because the lines below index r[0] to r[2].
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r[0].Header("sid").isEmpty());
    EXPECT_EQ(r[1].Header("sid"), QList<QByteArray>{"abc123"});
    // The header follows the argument of the call, not the field: SessionID still holds "abc123"
    // while this third request goes out without it.
    EXPECT_TRUE(r[2].Header("sid").isEmpty());
    for (const PostedRequest& p : r) {
        EXPECT_EQ(p.address, QStringLiteral("https://registry.test") + kPath);
        EXPECT_EQ(p.Header("Content-Type"), QList<QByteArray>{"application/soap+xml"});
    }
    EXPECT_EQ(r[1].body, QByteArray("<b/>"));
}

TEST_F(WebClient, TransportFailureBecomesThePrefixedError)
{
    FakeService service;
    service.Fail(QStringLiteral("Could not resolve host: registry.test"));
    UseFake(service);
    TGUS_WEB web;
    // FakeTransport throws EGUSTransportError with the bare text. The exact comparison shows that
    // the client converts the type and keeps the text unchanged behind the prefix.
    EXPECT_EQ(MessageOf<EGUSError>([&] { web.CallApiFunction("<a/>", QString()); }),
              QStringLiteral("Wystapił błąd: Could not resolve host: registry.test"));
}

TEST_F(WebClient, TimeLimitsAreBoundedByDefault)
{
    // UseServer overwrites both limits, so the loopback tests would not notice a changed default.
    const TCurlTransportOptions options;
    EXPECT_EQ(options.ConnectTimeoutMs, 15000);
    EXPECT_EQ(options.TotalTimeoutMs, 60000);
}

TEST_F(WebClientOverHttps, PostsTheEnvelopeAsTheServiceExpects)
{
    // The identity is issued for the service's name, while UseServer maps that name to 127.0.0.1.
    // The client can thus check the real host name against a local server. The answer's content
    // type names no charset, yet its Polish letters must be decoded as UTF-8.
    auto server = Serve(Pki().Issue("registry.test"), [](const testsupport::Request&) {
        return Answer(200, "application/soap+xml", "<r>Łódź, Źródłowa 5, Gdańsk</r>");
    });
    UseServer(*server);
    // Kept as UTF-8 bytes so that the server's copy can be compared byte for byte, with no
    // re-encoding between.
    const QByteArray envelope = QStringLiteral("<e>zażółć</e>").toUtf8();
    TGUS_WEB login;
    EXPECT_EQ(login.CallApiFunction(envelope, QString()), QStringLiteral("<r>Łódź, Źródłowa 5, Gdańsk</r>"));
    TGUS_WEB search;
    search.CallApiFunction(envelope, QStringLiteral("0123456789abcdefghij"));

    const QList<testsupport::Request> requests = server->Requests();
    ASSERT_EQ(requests.size(), 2);
    for (const testsupport::Request& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, kPath.toUtf8());
        EXPECT_EQ(r.serverName, "registry.test");
        EXPECT_EQ(r.HeaderValues("Content-Type"), QList<QByteArray>{"application/soap+xml"});
        EXPECT_TRUE(r.HeaderValues("SOAPAction").isEmpty());
        EXPECT_EQ(r.body, envelope);
    }
    EXPECT_TRUE(requests[0].HeaderValues("sid").isEmpty());
    EXPECT_EQ(requests[1].HeaderValues("sid"), QList<QByteArray>{"0123456789abcdefghij"});
}

TEST_F(WebClientOverHttps, AnyStatusReturnsItsBody)
{
    const QByteArray fault = "<s:Envelope><s:Body><s:Fault><s:Reason>Error</s:Reason></s:Fault></s:Body></s:Envelope>";
    struct Case
    {
        int status;
        QByteArray body;
    } cases[] = {{500, fault}, {404, "Not here"}, {200, ""}};
    // Each case gets its own server and port, so UseServer has to run again to point the host and
    // transport at the new one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        auto server = Serve(Pki().Issue("registry.test"),
                            [&](const testsupport::Request&) { return Answer(c.status, "text/plain", c.body); });
        UseServer(*server);
        TGUS_WEB web;
        // A SOAP fault comes with status 500, and its body must reach the caller instead of an
        // HTTP error. An empty 200 reply gives an empty string and no exception.
        EXPECT_EQ(web.CallApiFunction("<a/>", QString()), QString::fromUtf8(c.body));
    }
}

TEST_F(WebClientOverHttps, FailuresRaiseThePrefixedError)
{
    const auto answer = [](const testsupport::Request&) { return Answer(200, "text/plain", "<secret/>"); };
    // Each identity breaks one rule only: the first is signed by the trusted CA but names another
    // host, the second names the right host but is signed by its own key.
    struct Case
    {
        const char* what;
        testsupport::ServerIdentity identity;
    } cases[] = {
        {"certificate for another host", Pki().Issue("other.test")},
        {"certificate of an unknown authority", Pki().Issue("registry.test", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = Serve(c.identity, answer);
        UseServer(*server);
        TGUS_WEB web;
        // Only the prefix is compared, because the rest is the TLS failure text, which depends on
        // the library.
        EXPECT_TRUE(MessageOf<EGUSError>([&] {
                        web.CallApiFunction("<a/>", QString());
                    }).startsWith(QStringLiteral("Wystapił błąd: ")));
        // No request may arrive: the handshake has to fail before the envelope is sent.
        EXPECT_TRUE(server->Requests().isEmpty());
    }

    // A port nobody listens on any more.
    int closedPort = 0;
    {
        auto server = Serve(Pki().Issue("registry.test"), answer);
        closedPort = server->Port();
        // Host and transport keep pointing at this port after the block ends and the server is
        // destroyed, which leaves the call below nothing to connect to.
        UseServer(*server);
    }
    TGUS_WEB web;
    const QString refused = MessageOf<EGUSError>([&] { web.CallApiFunction("<a/>", QString()); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Wystapił błąd: "))) << refused.toStdString();
    EXPECT_GT(closedPort, 0);
}

TEST_F(WebClientOverHttps, AServerThatNeverAnswersTimesOut)
{
    auto server = Serve(Pki().Issue("registry.test"), [](const testsupport::Request&) {
        testsupport::Reply r;
        r.stall = true;
        return r;
    });
    // The total limit of 300 ms lies far below the connect limit of 5000 ms, so it is the one that
    // ends this call.
    UseServer(*server, 5000, 300);
    TGUS_WEB web;
    const QString message = MessageOf<EGUSError>([&] { web.CallApiFunction("<a/>", QString()); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Wystapił błąd: "))) << message.toStdString();
    // Both spellings are accepted because libcurl words its time-outs in more than one way.
    EXPECT_TRUE(message.contains(QStringLiteral("timed out"), Qt::CaseInsensitive)
                || message.contains(QStringLiteral("timeout"), Qt::CaseInsensitive))
        << message.toStdString();
}

TEST_F(WebClientOverHttps, AnOversizedReplyIsRefusedWithThePrefixedError)
{
    const TCurlTransportOptions defaults;
    // 4 << 20 is 4194304, the number of bytes quoted in the expected message below.
    EXPECT_EQ(defaults.MaxReplyBytes, 4 << 20);
    struct Case
    {
        const char* what;
        qint64 size;
        bool refused;
    };
    // The limit is inclusive: 4194304 bytes pass and 4194305 are refused.
    for (const Case& c : {Case{"at the limit", 4 << 20, false}, Case{"one byte more", (4 << 20) + 1, true},
                          Case{"far larger", 32 << 20, true}}) {
        SCOPED_TRACE(c.what);
        // The handler holds a reference to body, so body is declared before the server and
        // outlives it.
        const QByteArray body(qsizetype(c.size), 'r');
        auto server = Serve(Pki().Issue("registry.test"),
                            [&body](const testsupport::Request&) { return Answer(200, "application/soap+xml", body); });
        UseServer(*server);
        TGUS_WEB web;
        QElapsedTimer timer;
        timer.start();
        if (c.refused) {
            EXPECT_EQ(MessageOf<EGUSError>([&] { web.CallApiFunction("<a/>", QString()); }),
                      QStringLiteral("Wystapił błąd: Odpowiedź usługi jest większa niż 4194304 B"));
            // Far below the 60 s total limit, so a refusal that had to wait for the time-out would
            // fail here.
            EXPECT_LT(timer.elapsed(), 10000);
        } else {
            // The body is plain ASCII, so one byte decodes to one character and the sizes can be
            // compared directly.
            EXPECT_EQ(web.CallApiFunction("<a/>", QString()).size(), c.size);
        }
    }
}

TEST_F(WebClientOverHttps, ASessionWithALineBreakAddsNoHeaderLines)
{
    auto server = Serve(Pki().Issue("registry.test"),
                        [](const testsupport::Request&) { return Answer(200, "text/plain", "<ok/>"); });
    UseServer(*server);
    TGUS_WEB web;
    // The session value holds a CRLF and a second header line. The call must fail as a whole, with
    // nothing sent, rather than go out with the value shortened or split.
    const QString message =
        MessageOf<EGUSError>([&] { web.CallApiFunction("<a/>", QStringLiteral("abc\r\nX-Injected: 1")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Wystapił błąd: "))) << message.toStdString();
    EXPECT_TRUE(server->Requests().isEmpty());
}

TEST_F(WebClientOverHttps, AServerThatNeverCompletesTheHandshakeHitsTheConnectLimit)
{
    // A socket that takes connections (the kernel completes them) but never speaks TLS.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still zero, so the kernel picks a free one; getsockname then reads it
    // back into addr.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing ever calls accept. Connections wait in the backlog, so TCP connects and the client's
    // TLS greeting gets no reply.
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const QString port = QString::number(ntohs(addr.sin_port));

    SetGUSServiceHost(kTestHost + QLatin1Char(':') + port);
    // Filled in by hand because UseServer needs a LoopbackServer. libcurl counts the TLS handshake
    // as part of connecting, which is why the connect limit applies to this silent peer.
    TCurlTransportOptions options;
    options.CAFile = Pki().CAFile();
    options.Resolve = {kTestHost + QLatin1Char(':') + port + QStringLiteral(":127.0.0.1")};
    // No limit on the whole call: a time-out can only be the connect limit's.
    options.ConnectTimeoutMs = 200;
    options.TotalTimeoutMs = 0;
    GUSTransportFactory() = [options] { return std::make_unique<TCurlGUSTransport>(options); };

    TGUS_WEB web;
    const QString message = MessageOf<EGUSError>([&] { web.CallApiFunction("<a/>", QString()); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Wystapił błąd: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("timeout"), Qt::CaseInsensitive)
                || message.contains(QStringLiteral("timed out"), Qt::CaseInsensitive))
        << message.toStdString();
    ::close(fd);
}
