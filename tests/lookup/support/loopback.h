#pragma once

#include "tests/lookup/support/lookupfixture.h"
#include "tests/lookup/support/testpki.h"
#include "tests/support/loopbackserver.h"

#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace lookuptest {

// The service's answer: a status and a body of a content type.
inline testsupport::Reply Answer(int status, const QByteArray& contentType, const QByteArray& body)
{
    testsupport::Reply reply{status, "Answer", body};
    reply.headers << "Content-Type: " + contentType;
    return reply;
}

// Tests that reach a loopback HTTPS server through the real transport: one test CA
// for the whole suite, the service host "registry.test" pinned to 127.0.0.1.
class LoopbackTest : public LookupTest
{
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        pki_ = new TestCertificates(folder_->path());
    }
    static void TearDownTestSuite()
    {
        delete pki_;
        delete folder_;
        pki_ = nullptr;
        folder_ = nullptr;
    }

    static const TestCertificates& Pki() { return *pki_; }

    // An HTTPS server on 127.0.0.1 showing identity, each request answered by handler.
    static std::unique_ptr<testsupport::LoopbackServer> Serve(const testsupport::ServerIdentity& identity,
                                                              testsupport::Handler handler)
    {
        auto server = std::make_unique<testsupport::LoopbackServer>(testsupport::LoopbackServer::Mode::Https, identity);
        server->SetHandler(std::move(handler));
        return server;
    }

    // Sends every request to server through libcurl, with the given time limits.
    void UseServer(const testsupport::LoopbackServer& server, long connectMs = 15000, long totalMs = 60000)
    {
        const QString port = QString::number(server.Port());
        lookup::SetGUSServiceHost(kTestHost + QLatin1Char(':') + port);
        lookup::TCurlTransportOptions options;
        options.CAFile = pki_->CAFile();
        options.Resolve = {kTestHost + QLatin1Char(':') + port + QStringLiteral(":127.0.0.1")};
        options.ConnectTimeoutMs = connectMs;
        options.TotalTimeoutMs = totalMs;
        lookup::GUSTransportFactory() = [options] { return std::make_unique<lookup::TCurlGUSTransport>(options); };
    }

private:
    static inline QTemporaryDir* folder_ = nullptr;
    static inline TestCertificates* pki_ = nullptr;
};

} // namespace lookuptest
