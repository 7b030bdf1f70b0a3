#pragma once

#include "lookup/web/gussettings.h"
#include "lookup/web/gustransport.h"
#include "tests/support/testdata.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace lookuptest {

// The address every test's envelopes name; no test reaches an outside host.
inline const QString kTestHost = QStringLiteral("registry.test");

inline QByteArray ReadFixture(const QString& name)
{
    QFile f(testsupport::TestDataPath(QStringLiteral("lookup/") + name));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return f.readAll();
}

struct PostedRequest
{
    QString address;
    QList<lookup::TGUSHeader> headers;
    QByteArray body;

    // The values of every header line of that name (exact).
    QList<QByteArray> Header(const QByteArray& name) const
    {
        QList<QByteArray> values;
        for (const auto& h : headers)
            if (h.Name == name)
                values << h.Value;
        return values;
    }
    QString Body() const { return QString::fromUtf8(body); }
};

// Answers the web client in the service's place: each request takes the next reply
// (the last one repeats once all are used), and every request is kept. A reply given
// as an error message fails the transport.
class FakeService
{
public:
    struct Reply
    {
        QByteArray body;
        QString error;
    };

    void Answer(QByteArray body) { replies_.append({std::move(body), QString()}); }
    void Fail(const QString& message) { replies_.append({QByteArray(), message}); }
    const QList<PostedRequest>& Requests() const { return requests_; }

    QByteArray Take(PostedRequest request)
    {
        requests_.append(std::move(request));
        if (replies_.isEmpty())
            return QByteArray();
        const Reply r = replies_.at(std::min(next_++, replies_.size() - 1));
        if (!r.error.isEmpty())
            throw lookup::EGUSTransportError(r.error);
        return r.body;
    }

private:
    QList<Reply> replies_;
    qsizetype next_ = 0;
    QList<PostedRequest> requests_;
};

class FakeTransport : public lookup::IGUSTransport
{
public:
    explicit FakeTransport(FakeService& service) : service_(service) { }
    QByteArray Post(const QString& Address, const QList<lookup::TGUSHeader>& Headers, const QByteArray& Body) override
    {
        return service_.Take({Address, Headers, Body});
    }

private:
    FakeService& service_;
};

// Every lookup test names the test host and leaves the process-wide transport and
// settings as it found them.
class LookupTest : public ::testing::Test
{
protected:
    void SetUp() override { lookup::SetGUSServiceHost(kTestHost); }
    void TearDown() override
    {
        lookup::GUSTransportFactory() = {};
        lookup::ResetGUSSettings();
    }
    // Routes every request to service.
    void UseFake(FakeService& service)
    {
        lookup::GUSTransportFactory() = [&service] { return std::make_unique<FakeTransport>(service); };
    }
};

} // namespace lookuptest
