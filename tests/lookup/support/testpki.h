#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lookuptest {

// A certificate authority made at test time, and server identities it signs. The CA
// certificate is written to CAFile() for the client to trust.
class TestCertificates
{
public:
    explicit TestCertificates(const QString& folder);
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    QString CAFile() const { return caFile_; }
    // A certificate for the DNS name host, signed by this CA (or by a CA nobody
    // trusts when selfMade), with its key: PEM text of both.
    struct Identity
    {
        std::string certificatePem;
        std::string keyPem;
    };
    Identity Issue(const std::string& host, bool selfMade = false) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString caFile_;
};

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers; // names as sent
    QByteArray body;
    QByteArray serverName; // the name the client indicated in its handshake

    // Every value of the header (case-insensitive name).
    QList<QByteArray> HeaderValues(const QByteArray& name) const;
};

struct CannedReply
{
    int status = 200;
    QByteArray contentType = "application/soap+xml; charset=utf-8";
    QByteArray body;
    // Accept the request and never answer (until the server stops).
    bool stall = false;
};

// An HTTPS server on 127.0.0.1 with a free port, one connection at a time, each
// answered by the handler and then closed. Requests are recorded.
class HttpsTestServer
{
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    HttpsTestServer(const TestCertificates::Identity& identity, Handler handler);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const { return port_; }
    QList<RecordedRequest> Requests() const;

private:
    void Run();
    void Serve(int fd);

    struct SslContext;
    std::unique_ptr<SslContext> ctx_;
    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QList<RecordedRequest> requests_;
    std::thread thread_;
};

} // namespace lookuptest
