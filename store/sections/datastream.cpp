/*
 * Stores named text values and lets the global ones be found by symbol. The lookup list holds
 * plain pointers, so a global stream enters it when constructed, moves when its symbol changes and
 * leaves when destroyed. Default text is applied on top of this: a symbol already listed gets the
 * new value, otherwise a stream is made and offered to the callback. The list is unlocked shared
 * state, so registering, leaving and finding check for the main thread.
 */
#include "store/sections/datastream.h"

#include "core/lists/stringlistintf.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/widetext.h"
#include "store/diagnostics.h"

#include <memory>

namespace store {

namespace {

// Symbol → stream, sorted, letter case ignored, duplicates accepted; no references.
std::unique_ptr<platform::TStringList>& Registry()
{
    static std::unique_ptr<platform::TStringList> registry;
    return registry;
}

void Register(TDataStreamGlobal* stream, const QString& symbol)
{
    platform::CheckMainThread("TDataStreamGlobal");
    auto& registry = Registry();
    if (!registry) {
        registry = std::make_unique<platform::TStringList>();
        registry->SetSorted(true);
        registry->SetCaseSensitive(false);
        registry->SetDuplicates(platform::TDuplicates::dupAccept);
    }
    // The pointer goes in as a TDataStreamGlobal, and FindDataStreamGlobal casts it back to that
    // same type; the two must stay in step.
    registry->AddObject(symbol, stream);
}

void Unregister(TDataStreamGlobal* stream) noexcept
{
    platform::LogNeverThrow(lcStore(), "leaving the data-stream registry", [stream] {
        platform::CheckMainThread("TDataStreamGlobal");
        auto& registry = Registry();
        if (!registry)
            return;
        // Searched by object and not by symbol, because several streams may share a symbol and
        // only this one's entry may go.
        if (const int i = registry->IndexOfObject(stream); i >= 0)
            registry->Delete(i);
        if (registry->Count() == 0)
            registry.reset();
    });
}

interfaces::TWideStr HandOver(const QString& text) noexcept
{
    try {
        return core::ToWideStr(text);
    } catch (...) {
        platform::LogCurrentException(lcStore(), "handing over a data-stream text");
        return nullptr;
    }
}

} // namespace

TDataStream::TDataStream(const QString& ASymbol) : FDataStreamSymbol(ASymbol)
{ }

interfaces::TWideStr TDataStream::GetDataStream() noexcept
{
    return HandOver(FDataStream);
}

interfaces::TWideStr TDataStream::GetDataStreamSymbol() noexcept
{
    return HandOver(FDataStreamSymbol);
}

void TDataStream::SetDataStream(const char16_t* Value) noexcept
{
    platform::LogNeverThrow(lcStore(), "setting a data stream", [&] { SetValue(platform::FromWide(Value)); });
}

void TDataStream::SetDataStreamSymbol(const char16_t* Value) noexcept
{
    // SetSymbol is virtual, so on a global stream this call moves the registry entry too.
    platform::LogNeverThrow(lcStore(), "setting a data-stream symbol", [&] { SetSymbol(platform::FromWide(Value)); });
}

interfaces::TFormularzeZUV_DataStreamStatus TDataStream::Status() noexcept
{
    return FStatus;
}

TDataStreamGlobal::TDataStreamGlobal(const QString& ASymbol) : TDataStream(ASymbol)
{
    Register(this, ASymbol);
}

TDataStreamGlobal::~TDataStreamGlobal()
{
    Unregister(this);
}

void TDataStreamGlobal::SetSymbol(const QString& Value)
{
    // The registry answers by symbol, so the entry follows the symbol.
    Unregister(this);
    TDataStream::SetSymbol(Value);
    Register(this, Value);
}

platform::IntfPtr<TDataStream> FindDataStreamGlobal(const QString& ASymbol)
{
    platform::CheckMainThread("FindDataStreamGlobal");
    const auto& registry = Registry();
    int index = -1;
    if (!registry || !registry->Find(ASymbol, index))
        return nullptr;
    // The list counts no reference, so the returned pointer is what keeps the stream alive for the
    // caller.
    return platform::IntfPtr<TDataStream>(static_cast<TDataStreamGlobal*>(registry->Objects(index)));
}

bool DataStreamRegistryExists()
{
    return Registry() != nullptr;
}

void SetDataStreamDefaults(const QString& ADefaults,
                           const std::function<void(const platform::IntfPtr<TDataStream>&)>& AddDataStreamDefault)
{
    platform::TStringList lines;
    lines.SetText(ADefaults);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString symbol = lines.Names(i);
        const QString value = lines.ValueFromIndex(i);
        if (platform::IntfPtr<TDataStream> stream = FindDataStreamGlobal(symbol)) {
            // Lookup ignores letter case, so with "A=1" and then "a=2" the second line sets the
            // first stream to "2", provided something still holds it.
            stream->SetValue(value);
            continue;
        }
        platform::IntfPtr<TDataStream> stream(core::New<TDataStreamGlobal>(symbol));
        stream->SetValue(value);
        // The value is set before this call, so the callback sees a filled stream. If nobody keeps
        // a reference, the stream is destroyed at the end of this pass and leaves the registry
        // again.
        if (AddDataStreamDefault)
            AddDataStreamDefault(stream);
    }
}

} // namespace store
