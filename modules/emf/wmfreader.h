#pragma once

#include <QByteArray>
#include <cstdint>

namespace modules {

// Windows-metafile record functions that the figure conversion reads, and those that
// take a slot of the object table without being read.
inline constexpr uint16_t META_EOF = 0x0000;
inline constexpr uint16_t META_SETWINDOWORG = 0x020B;
inline constexpr uint16_t META_SETWINDOWEXT = 0x020C;
inline constexpr uint16_t META_SETTEXTALIGN = 0x012E;
inline constexpr uint16_t META_SETTEXTCOLOR = 0x0209;
inline constexpr uint16_t META_SELECTOBJECT = 0x012D;
inline constexpr uint16_t META_DELETEOBJECT = 0x01F0;
inline constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
inline constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
inline constexpr uint16_t META_CREATEFONTINDIRECT = 0x02FB;
inline constexpr uint16_t META_POLYGON = 0x0324;
inline constexpr uint16_t META_POLYPOLYGON = 0x0538;
inline constexpr uint16_t META_CREATEPALETTE = 0x00F7;
inline constexpr uint16_t META_CREATEPATTERNBRUSH = 0x01F9;
inline constexpr uint16_t META_DIBCREATEPATTERNBRUSH = 0x0142;
inline constexpr uint16_t META_CREATEREGION = 0x06FF;

// The key that opens the placeable header of a Windows metafile.
inline constexpr uint32_t PLACEABLE_KEY = 0x9AC6CDD7;

// True when the data begins with a placeable header (key, a correct checksum and a
// non-zero resolution) followed by room for the metafile header.
bool IsPlaceableMetafile(const QByteArray& Data);

// The records of a placeable Windows metafile as the enhanced metafile that Windows
// makes of it, holding only what the figure conversion reads: its frame is the
// header's box in hundredths of a millimetre, objects take the lowest free slot of the
// object table (slot n becomes object index n + 1), face names are Windows-1250.
// Other records are left out; the end-of-file record ends the records. A damaged
// header or a record that does not fit its data raises EMetafileError (never a read
// past the data). Data must pass IsPlaceableMetafile.
QByteArray PlaceableMetafileToEnhanced(const QByteArray& Data);

} // namespace modules
