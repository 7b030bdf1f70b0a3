#pragma once

#include "tests/lookup/support/httpsserver.h"
#include "tests/lookup/support/lookupfixture.h"

#include <QTemporaryDir>

namespace lookuptest {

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

    // Sends every request to server through libcurl, with the given time limits.
    void UseServer(const HttpsTestServer& server, long connectMs = 15000, long totalMs = 60000)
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
