#pragma once

#include "platform/runtime/exception.h"

#include <QByteArray>
#include <cstdint>

namespace modules {

// Enhanced-metafile record types that the figure conversion reads.
inline constexpr uint32_t EMR_HEADER = 1;
inline constexpr uint32_t EMR_POLYGON = 3;
inline constexpr uint32_t EMR_POLYPOLYGON = 8;
inline constexpr uint32_t EMR_SETWINDOWEXTEX = 9;
inline constexpr uint32_t EMR_SETWINDOWORGEX = 10;
inline constexpr uint32_t EMR_EOF = 14;
inline constexpr uint32_t EMR_SETTEXTALIGN = 22;
inline constexpr uint32_t EMR_SETTEXTCOLOR = 24;
inline constexpr uint32_t EMR_SELECTOBJECT = 37;
inline constexpr uint32_t EMR_CREATEPEN = 38;
inline constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr uint32_t EMR_DELETEOBJECT = 40;
inline constexpr uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
inline constexpr uint32_t EMR_POLYGON16 = 86;
inline constexpr uint32_t EMR_POLYPOLYGON16 = 91;

// The signature " EMF" of the header record.
inline constexpr uint32_t ENHMETA_SIGNATURE = 0x464D4520;

// A metafile whose records do not fit their data: "Uszkodzony metaplik: rekord <n>
// (typ <t>) <what>."
class EMetafileError : public platform::Exception
{
public:
    EMetafileError(int32_t Index, uint32_t Type, const QString& What);
};

// One record: its type and its bytes (the 8-byte type and size included).
struct TEmfRecord
{
    uint32_t Type = 0;
    const char* Data = nullptr;
    uint32_t Size = 0;
    int32_t Index = 0; // from 0

    // Little-endian fields at a byte offset; an offset outside the record raises.
    uint32_t U32(uint32_t Offset) const;
    int32_t I32(uint32_t Offset) const { return int32_t(U32(Offset)); }
    int16_t I16(uint32_t Offset) const;
    uint16_t U16(uint32_t Offset) const { return uint16_t(I16(Offset)); }
    uint8_t U8(uint32_t Offset) const;
    // Raises unless Count items of ItemSize bytes from Offset lie inside the record.
    void Need(uint32_t Offset, uint64_t Count, uint32_t ItemSize) const;
    [[noreturn]] void Fail(const QString& What) const;
};

// Walks the records of an enhanced metafile held in memory. It never reads outside
// the buffer: a record whose size is below 8, not a multiple of 4 or beyond the end
// raises EMetafileError.
class TEmfReader
{
public:
    explicit TEmfReader(const QByteArray& Data) : FData(Data) { }
    // The next record; false at the end of the data.
    bool Next(TEmfRecord& Record);

private:
    const QByteArray& FData;
    qsizetype FPos = 0;
    int32_t FIndex = 0;
};

// True when the data begins with an enhanced-metafile header record.
bool IsEnhancedMetafile(const QByteArray& Data);

} // namespace modules
