#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace lookup {

class IGUSTransport;

// Carries one SOAP 1.2 request to the registry service and returns the reply body as
// text. Made for one call and freed after it: no reuse, no queue, no retry.
class TGUS_WEB
{
public:
    // Uses the process-wide transport (CreateGUSTransport).
    TGUS_WEB();
    explicit TGUS_WEB(std::unique_ptr<IGUSTransport> Transport);
    ~TGUS_WEB();
    TGUS_WEB(const TGUS_WEB&) = delete;
    TGUS_WEB& operator=(const TGUS_WEB&) = delete;

    // POSTs the envelope (UTF-8 bytes) to the service address as
    // "application/soap+xml", with the line "sid: " + SessionId when SessionId is not
    // empty. The HTTP status is not looked at: any body comes back, decoded from UTF-8.
    // A transport failure raises EGUSError "Wystapił błąd: " + the transport's message.
    QString CallApiFunction(const QByteArray& Source, const QString& SessionId);

    // The session identifier sent with the current request; set only by a call that
    // passes a non-empty one.
    QString SessionID;

private:
    std::unique_ptr<IGUSTransport> FTransport;
};

} // namespace lookup
