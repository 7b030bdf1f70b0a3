#pragma once

// The business-registry lookup as the calculation engine's registry channel uses it;
// the implementation is the lookup's connection (lookup::InstallRegistryLookup puts
// its factory in place at start-up as the service RegistryConnectionFactoryService).

#include "platform/runtime/interface.h"

#include <QString>

namespace interfaces {

// An entity found in the registry: its name and seat address as the search gives them.
struct TDanePodmiotu
{
    QString Regon;
    QString Nazwa;
    QString Wojewodztwo;
    QString Powiat;
    QString Gmina;
    QString Miejscowosc;
    QString KodPocztowy;
    // The street, then " " + house number + " " + flat number from an activity report.
    QString Ulica;
    // The service's type code ("F" natural person, "P" legal person, ...), as given.
    QString TypJednostki;
    // The search element SilosID, as given.
    QString MiejsceProwadzenia;

    bool operator==(const TDanePodmiotu&) const = default;
};

// One session with the registry service. Every operation blocks until the service has
// answered and raises platform::Exception with the user's message on failure. Handed
// out as a direct reference (no identifier, never queried).
class IRegistryConnection : public IInterface
{
    FZ_INTERFACE(IRegistryConnection, IInterface)
public:
    // Opens a session; raises when the service gives none.
    virtual QString Zaloguj() = 0;
    virtual QString Wyloguj() = 0;
    // One entity by REGON, KRS or NIP; nothing found: every field empty.
    virtual TDanePodmiotu SzukajPojedynczy(const QString& Regon, const QString& Krs, const QString& NIP) = 0;
    // Full reports as XML text (root/dane), empty when the service gives none.
    virtual QString Raport_FizycznaOsoba(const QString& Regon) = 0;
    virtual QString Raport_DzialalnoscFizycznejCeig(const QString& Regon) = 0;
    virtual QString Raport_Prawna(const QString& Regon) = 0;
    virtual QString Raport_DzialalnosciPrawnej(const QString& Regon) = 0;
};

// Makes a connection for the user key (a setting of the caller; there is no default).
// A process-wide service (platform/runtime/services.h), main thread only; null until
// the lookup is installed.
using TRegistryConnectionFactory = platform::IntfPtr<IRegistryConnection> (*)(const QString& UserKey);
struct RegistryConnectionFactoryService
{
    using ServiceType = TRegistryConnectionFactory;
};

// The registry user key of the program's settings, which the engine's registry channel
// sends (never logs). Installed by the program; without it the engine uses the
// settings' default key.
using TRegistryUserKey = QString (*)();
struct RegistryUserKeyService
{
    using ServiceType = TRegistryUserKey;
};

} // namespace interfaces
