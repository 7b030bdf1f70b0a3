#pragma once

// The module channel "DANEGUS": a module sends NIP, KRS or REGON as name=value lines
// and receives the business registry's report data as name=value lines.

#include "interfaces/registrylookup.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace calc {

// The default of the program's registry user key setting.
inline const QString kDaneGusUserKeyDefault = interfaces::kRegistryUserKeyDefault;

// What the channel needs of the call-back object.
class IDaneGusHost
{
public:
    virtual ~IDaneGusHost() = default;
    // The registry user key setting; empty refuses the look-up. Never logged.
    virtual QString RegistryUserKey() = 0;
    // The call-back object's message box.
    virtual int32_t MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) = 0;
};

// The channel's answer to a module: OutText empty first; false for another channel,
// an empty request or a look-up that found nothing. Never throws; the wait cursor is
// shown for the whole call.
bool KanalKomunikacji(IDaneGusHost& host, const QString& id, const QString& Text, QString& OutText) noexcept;

// The leaves of a report document as name=value lines merged into answer: an empty
// value keeps what is there, a later value of a name overwrites. False when the text
// is no document or has no element.
bool AddReportLeaves(const QString& xml, QStringList& answer);

} // namespace calc
