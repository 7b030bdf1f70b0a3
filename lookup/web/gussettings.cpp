/*
 * Keeps the host in one function-local static cell and builds the service address from it on each
 * call, so a changed host takes effect with the next address asked for.
 */
#include "lookup/web/gussettings.h"

namespace lookup {

namespace {

const QString kDefaultHost = QStringLiteral("wyszukiwarkaregon.stat.gov.pl");

QString& HostCell()
{
    static QString host = kDefaultHost;
    return host;
}

} // namespace

QString GUSServiceHost()
{
    return HostCell();
}

void SetGUSServiceHost(const QString& Host)
{
    HostCell() = Host;
}

QString GUSServiceAddress()
{
    return QStringLiteral("https://") + HostCell() + QStringLiteral("/wsBIR/UslugaBIRzewnPubl.svc");
}

void ResetGUSSettings()
{
    HostCell() = kDefaultHost;
}

} // namespace lookup
