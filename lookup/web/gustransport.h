#pragma once

#include "platform/runtime/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lookup {

// One header line of a request: name, ": ", value.
struct TGUSHeader
{
    QByteArray Name;
    QByteArray Value;
};

// A failure of the transport itself (name resolution, connection, TLS, certificate,
// broken or timed-out transfer); the message is the transport library's.
class EGUSTransportError : public platform::Exception
{
public:
    using Exception::Exception;
};

// Carries one HTTPS POST to the registry service. The web client talks to the service
// only through this, so tests can answer in its place.
class IGUSTransport
{
public:
    virtual ~IGUSTransport() = default;
    // Posts Body to Address with exactly the given header lines added and returns the
    // reply body whatever the HTTP status. Raises EGUSTransportError.
    virtual QByteArray Post(const QString& Address, const QList<TGUSHeader>& Headers, const QByteArray& Body) = 0;
};

struct TCurlTransportOptions
{
    // A call never blocks for ever: connecting and the whole transfer are bounded.
    long ConnectTimeoutMs = 15000;
    long TotalTimeoutMs = 60000;
    // The service's replies are a few kilobytes; a larger one is refused as it
    // arrives, before it is kept, decoded or parsed.
    qint64 MaxReplyBytes = 4 << 20;
    // Trusted roots in PEM; empty: the system's store. The peer's certificate and
    // host name are always verified.
    QString CAFile;
    // "host:port:address" entries that pin where a host name connects (tests).
    QStringList Resolve;
};

// The transport over libcurl: HTTPS only, server name indication, standard
// certificate verification, no proxy, no redirects, no retry.
class TCurlGUSTransport : public IGUSTransport
{
public:
    explicit TCurlGUSTransport(TCurlTransportOptions Options = {});
    QByteArray Post(const QString& Address, const QList<TGUSHeader>& Headers, const QByteArray& Body) override;

private:
    TCurlTransportOptions FOptions;
};

// The process-wide way of making a transport (main thread only); empty means libcurl
// with the default options. Tests install their own.
using TGUSTransportFactory = std::function<std::unique_ptr<IGUSTransport>()>;
TGUSTransportFactory& GUSTransportFactory();
std::unique_ptr<IGUSTransport> CreateGUSTransport();

} // namespace lookup
