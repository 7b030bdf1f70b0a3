#pragma once

// Data streams: named values a form module asks for during a calculation. A document
// keeps its own (TDataStream); the defaults that modules declare are global streams
// (TDataStreamGlobal), found by symbol in a process-wide registry when a document
// has no stream of that symbol. The registry holds no reference: a global stream
// lives while someone holds its interface (the form entry that made it, a document).

#include "core/base/interfacedobject.h"
#include "abi/datastream.h"

#include <QString>

#include <functional>

namespace store {

class TDataStream : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataStream>
{
public:
    explicit TDataStream(const QString& ASymbol);

    // The binary operations.
    interfaces::TWideStr GetDataStream() noexcept override;
    interfaces::TWideStr GetDataStreamSymbol() noexcept override;
    void SetDataStream(const char16_t* Value) noexcept override;
    void SetDataStreamSymbol(const char16_t* Value) noexcept override;
    interfaces::TFormularzeZUV_DataStreamStatus Status() noexcept override;

    const QString& DataStream() const { return FDataStream; }
    const QString& DataStreamSymbol() const { return FDataStreamSymbol; }
    void SetValue(const QString& Value) { FDataStream = Value; }
    virtual void SetSymbol(const QString& Value) { FDataStreamSymbol = Value; }

protected:
    QString FDataStream;
    QString FDataStreamSymbol;
    interfaces::TFormularzeZUV_DataStreamStatus FStatus = interfaces::tds_ok;
};

// A stream entered in the process-wide registry under its symbol from construction to
// destruction (a changed symbol moves its entry). Main thread only.
class TDataStreamGlobal final : public TDataStream
{
public:
    explicit TDataStreamGlobal(const QString& ASymbol);
    ~TDataStreamGlobal() override;
    void SetSymbol(const QString& Value) override;
};

// The registered global stream of that symbol (letter case ignored; the first in the
// registry's order when several share it); null when none.
platform::IntfPtr<TDataStream> FindDataStreamGlobal(const QString& ASymbol);
// Whether the registry exists: made by the first global stream, freed with the last.
bool DataStreamRegistryExists();

// Applies a module's default data-stream text, lines of "symbol=value": a global stream
// of that symbol gets the value; otherwise a new global stream is made with it and
// handed to AddDataStreamDefault (the form entry keeps it alive and lists it). A line
// without "=" names a stream with an empty symbol and an empty value.
void SetDataStreamDefaults(const QString& ADefaults,
                           const std::function<void(const platform::IntfPtr<TDataStream>&)>& AddDataStreamDefault);

} // namespace store
