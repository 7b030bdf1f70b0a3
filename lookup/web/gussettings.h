#pragma once

#include <QString>

namespace lookup {

// The registry service's host ("name" or "name:port"), a setting of the lookup; the
// service's path is fixed. Process-wide, main thread only.
QString GUSServiceHost();
void SetGUSServiceHost(const QString& Host);
// "https://" + host + "/wsBIR/UslugaBIRzewnPubl.svc": where requests go and what every
// envelope names as its addressee.
QString GUSServiceAddress();
// Back to the built-in host (tests).
void ResetGUSSettings();

} // namespace lookup
