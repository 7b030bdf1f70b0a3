/*
 * Offers the registry connection to the rest of the program as a service: the installed factory
 * takes a user key and hands back an interface whose object owns one TGUS_Connection. Calls
 * through the interface are passed straight on to that connection, which keeps the session between
 * them. The factory has to be installed before it is asked for and can be reset at shutdown.
 */
#include "lookup/connection/registrylookup.h"

#include "core/base/interfacedobject.h"
#include "interfaces/registrylookup.h"
#include "lookup/connection/gusconnection.h"
#include "platform/runtime/services.h"

namespace lookup {

namespace {

class TRegistryConnection
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IRegistryConnection>
{
public:
    explicit TRegistryConnection(const QString& UserKey) : FConnection(UserKey) { }

    QString Zaloguj() override { return FConnection.Zaloguj(); }
    QString Wyloguj() override { return FConnection.Wyloguj(); }
    TDanePodmiotu SzukajPojedynczy(const QString& Regon, const QString& Krs, const QString& NIP) override
    {
        return FConnection.SzukajPojedynczy(Regon, Krs, NIP);
    }
    QString Raport_FizycznaOsoba(const QString& Regon) override { return FConnection.Raport_FizycznaOsoba(Regon); }
    QString Raport_DzialalnoscFizycznejCeig(const QString& Regon) override
    {
        return FConnection.Raport_DzialalnoscFizycznejCeig(Regon);
    }
    QString Raport_Prawna(const QString& Regon) override { return FConnection.Raport_Prawna(Regon); }
    QString Raport_DzialalnosciPrawnej(const QString& Regon) override
    {
        return FConnection.Raport_DzialalnosciPrawnej(Regon);
    }

private:
    // Held by value, so it ends with this object and without a log-out; the holder of the
    // interface calls Wyloguj first.
    TGUS_Connection FConnection;
};

// Each call builds a separate object, so two connections made with the same key do not share a
// SessionId.
platform::IntfPtr<interfaces::IRegistryConnection> MakeConnection(const QString& UserKey)
{
    return platform::IntfPtr<interfaces::IRegistryConnection>(core::New<TRegistryConnection>(UserKey));
}

} // namespace

void InstallRegistryLookup()
{
    platform::InstallService<interfaces::RegistryConnectionFactoryService>(MakeConnection);
}

void UninstallRegistryLookup()
{
    platform::ResetService<interfaces::RegistryConnectionFactoryService>();
}

} // namespace lookup
