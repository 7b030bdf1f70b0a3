#pragma once

// The commands a module posts while it calculates and the queues they act on: the
// calculation queue (field numbers in calculation order), the movement queue (field
// numbers in tab order) and the list of posted commands. The call-back object holds
// them for its document and posts into them; the document's recalculation takes the
// commands and walks the queues.

#include "core/base/interfacedobject.h"
#include "platform/runtime/interface.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace calc::document {

// A posted command; its kind is its type number.
class IRozkaz : public platform::IInterface
{
    FZ_INTERFACE(IRozkaz, platform::IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{E61B4841-9822-4135-BEF3-EC9DC6AB6A8B}");
    virtual uint8_t GetTypRozkazu() noexcept = 0;
    virtual void SetTypRozkazu(uint8_t Value) noexcept = 0;
};

// The type numbers of the commands.
enum : uint8_t {
    rz_ObliczajPola = 1,
    rz_WezKolPoruszania = 2,
    rz_WezKolObliczen = 3,
    rz_WezPodpola = 8,
};

class TRozkaz : public platform::Implements<core::TTarn2LibInterfacedObject, IRozkaz>
{
public:
    explicit TRozkaz(uint8_t TypRozkazu) : FTypRozkazu(TypRozkazu) { }
    uint8_t GetTypRozkazu() noexcept override { return FTypRozkazu; }
    void SetTypRozkazu(uint8_t Value) noexcept override { FTypRozkazu = Value; }

private:
    uint8_t FTypRozkazu;
};

// Calculate the fields of the calculation queue from one number to another.
class TRozkaz_ObliczajPola final : public TRozkaz
{
public:
    TRozkaz_ObliczajPola(uint16_t NrOdPola, uint16_t NrDoPola)
        : TRozkaz(rz_ObliczajPola), nrPolaDo(NrDoPola), nrPolaOd(NrOdPola)
    { }
    uint16_t nrPolaDo;
    uint16_t nrPolaOd;
};

// Take the movement queue again.
class TRozkaz_WezKolPoruszania final : public TRozkaz
{
public:
    TRozkaz_WezKolPoruszania() : TRozkaz(rz_WezKolPoruszania) { }
};

// Take the calculation queue again.
class TRozkaz_WezKolObliczen final : public TRozkaz
{
public:
    TRozkaz_WezKolObliczen() : TRozkaz(rz_WezKolObliczen) { }
};

// Rebuild the sub-fields after the calculation.
class TRozkaz_WezPodpola final : public TRozkaz
{
public:
    TRozkaz_WezPodpola() : TRozkaz(rz_WezPodpola) { }
};

// The queues and the command list of one document.
struct TKolejkiRozkazy
{
    std::vector<uint16_t> FKolejkaObliczen;
    std::vector<uint16_t> FKolejkaPoruszania;
    // Oldest first.
    std::deque<platform::IntfPtr<IRozkaz>> FListaRozkazow;
    // The calculation queue came from the module: its Koniec does not end a run.
    bool FIgnorujKoniecObliczen = false;
};

} // namespace calc::document
