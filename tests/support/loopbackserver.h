#pragma once

// An HTTP, HTTPS or proxy server on 127.0.0.1 for the client tests, running in a
// thread of its own. One request per connection (the replies say "Connection: close");
// connections are served side by side.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

struct Request
{
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;
    QByteArray serverName; // the host the client named in its TLS handshake (HTTPS)

    // Every value of the header, and the first one (empty when none); names match
    // without regard to case.
    QList<QByteArray> HeaderValues(const QByteArray& name) const;
    QByteArray Header(const QByteArray& name) const;
};

struct Reply
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<QByteArray> headers; // further header lines
    qint64 announcedLength = -1; // a Content-Length other than the body's
    int delayMs = 0; // before the reply
    int chunkDelayMs = 0; // between 16 KiB pieces of the body
    bool stall = false; // never answer; the connection stays open until the server stops
};

using Handler = std::function<Reply(const Request&)>;

// What an HTTPS server shows its clients: a certificate and its private key (RSA or
// EC), as PEM text.
struct ServerIdentity
{
    QByteArray certificatePem;
    QByteArray keyPem;
};

class LoopbackServer
{
public:
    enum class Mode { Http, Https, Proxy };
    // Https takes the identity; Proxy asks for Basic credentials user:password (none
    // when empty) and tunnels CONNECT to 127.0.0.1.
    explicit LoopbackServer(Mode mode, const ServerIdentity& identity = {}, const QByteArray& proxyCredentials = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    quint16 Port() const;
    QString Url(const QString& path) const; // scheme://127.0.0.1:port/path
    void SetHandler(Handler handler);
    // Every complete request so far, in the order they came (a proxy's CONNECT too).
    QList<Request> Requests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The folder of the certificate fixtures: a test CA (ca.pem) and identities it signs
// for 127.0.0.1 ("server"), for another host ("wronghost"), and one nobody signed
// ("untrusted").
QString CertFolder();
// One of those identities by name.
ServerIdentity FixtureIdentity(const QString& name);

} // namespace testsupport
