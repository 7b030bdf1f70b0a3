/*
 * Sits between callers and the transport each object owns, adding the request headers and turning
 * EGUSTransportError into EGUSError; other exceptions pass through unchanged.
 */
#include "lookup/web/gusweb.h"

#include "lookup/web/guserror.h"
#include "lookup/web/gussettings.h"
#include "lookup/web/gustransport.h"

namespace lookup {

TGUS_WEB::TGUS_WEB() : FTransport(CreateGUSTransport())
{ }

TGUS_WEB::TGUS_WEB(std::unique_ptr<IGUSTransport> Transport) : FTransport(std::move(Transport))
{ }

// Defined here, where IGUSTransport is a complete type, because unique_ptr needs that to delete
// it.
TGUS_WEB::~TGUS_WEB() = default;

QString TGUS_WEB::CallApiFunction(const QByteArray& Source, const QString& SessionId)
{
    QList<TGUSHeader> headers{{"Content-Type", "application/soap+xml"}};
    if (!SessionId.isEmpty()) {
        SessionID = SessionId;
        headers.append({"sid", SessionID.toUtf8()});
    }
    QByteArray reply;
    try {
        reply = FTransport->Post(GUSServiceAddress(), headers, Source);
    } catch (const EGUSTransportError& e) {
        throw EGUSError(QStringLiteral("Wystapił błąd: ") + e.Message());
    }
    return QString::fromUtf8(reply);
}

} // namespace lookup
