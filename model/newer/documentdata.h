#pragma once

// The document-data object as the field formats read it: the separators and date
// format that one open document uses.

#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>

namespace model {

class IVKD5DaneDokumentu : public platform::IInterface
{
    FZ_INTERFACE(IVKD5DaneDokumentu, platform::IInterface)
public:
    virtual QChar GetDateChar() = 0;
    virtual QString GetDateFormat() = 0;
    virtual QChar GetDecimalChar() = 0;
    virtual QChar GetThousadChar() = 0;
    virtual bool GetUseThousandChar() = 0;
};

} // namespace model
