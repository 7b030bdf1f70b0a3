#pragma once

// An HTTP, HTTPS or proxy server on 127.0.0.1 for the client tests, running in a
// thread of its own. One request per connection (the replies say "Connection: close").

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace testnet {

struct Request
{
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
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
};

using Handler = std::function<Reply(const Request&)>;

class LoopbackServer
{
public:
    enum class Mode { Http, Https, Proxy };
    // Https takes the certificate and key files; Proxy asks for Basic credentials
    // user:password (none when empty) and tunnels CONNECT to 127.0.0.1.
    LoopbackServer(Mode mode, const QString& certFile = {}, const QString& keyFile = {},
                   const QByteArray& proxyCredentials = {});
    ~LoopbackServer();

    quint16 Port() const;
    QString Url(const QString& path) const; // scheme://127.0.0.1:port/path
    void SetHandler(Handler handler);
    int Requests() const; // requests answered so far

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The folder of the certificate fixtures.
QString CertFolder();

} // namespace testnet
