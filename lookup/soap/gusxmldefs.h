#pragma once

#include <QString>

namespace lookup {

// The request envelopes of the registry service, written as literal text: lines
// joined by CR LF without indentation, values escaped as XML character data, the
// service address (GUSServiceAddress) as the addressee. Only the log-in envelope
// carries an XML declaration and a final CR LF.

QString EnvelopeZaloguj(const QString& UserKey);
QString EnvelopeWyloguj(const QString& SessionId);
QString EnvelopeGetValue(const QString& ParameterName);
// Writes one search line per non-empty argument, always in the order Krs, Krsy, Nip,
// Nipy, Regon, Regony14zn, Regony9zn. Raises EGUSError "Nie podano parametrów
// wyszukiwania!" when the joined arguments are blank.
QString EnvelopeDaneSzukaj(const QString& Regon, const QString& Krs, const QString& Nip, const QString& Regony9zn,
                           const QString& Regony14zn, const QString& Krsy, const QString& Nipy);
QString EnvelopeDanePobierzPelnyRaport(const QString& Regon, const QString& ReportName);

} // namespace lookup
