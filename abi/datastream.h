#pragma once

// A named data stream: a value (tax scales, for example) that a form module asks for
// by symbol during a calculation. The engine keeps a document's own streams; the
// forms-module manager registers the defaults that modules declare. Handed to hosts
// through the manager, so it is a binary contract: texts in are zero-terminated
// UTF-16 (null is empty), texts out are TWideStr of the program's allocator, and
// nothing throws out of an operation.

#include "abi/iinterface.h"
#include "abi/widestring.h"

#include <cstdint>

namespace interfaces {

enum TFormularzeZUV_DataStreamStatus : uint8_t { tds_ok = 0, tds_NoDataForDate = 1, tds_calculateError = 2 };

class IFormularzeZUV_DataStream : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataStream, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{3815929D-3A02-4380-9306-66DE752A8E53}");

    virtual TWideStr GetDataStream() noexcept = 0;
    virtual TWideStr GetDataStreamSymbol() noexcept = 0;
    virtual void SetDataStream(const char16_t* Value) noexcept = 0;
    virtual void SetDataStreamSymbol(const char16_t* Value) noexcept = 0;
    virtual TFormularzeZUV_DataStreamStatus Status() noexcept = 0;
};

} // namespace interfaces
