#pragma once

#include "tests/support/loopbackserver.h"

#include <QString>

#include <memory>
#include <string>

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
    // trusts when selfMade), with its key.
    testsupport::ServerIdentity Issue(const std::string& host, bool selfMade = false) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString caFile_;
};

} // namespace lookuptest
