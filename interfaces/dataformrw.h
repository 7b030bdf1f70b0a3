#pragma once

// One data record of the XML data exchange, as far as the form model reads it.

#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

namespace interfaces {

class IDataFormRW : public IInterface
{
    FZ_INTERFACE(IDataFormRW, IInterface)
public:
    virtual platform::TDateTime GetDateCreate() = 0;
};

} // namespace interfaces
