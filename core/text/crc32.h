#pragma once

#include "platform/runtime/object.h"

#include <cstdint>

class QIODevice;

namespace platform {
class TStringList;
}

namespace core {

// Accumulates the CRC-32 of zlib (reflected, polynomial EDB88320) over bytes, from the
// register FFFFFFFF and without the final inversion, so "abc" gives CADBBE3D. The
// document store keeps this value with each document: it must never change.
class TCRC32 : public platform::TObject
{
public:
    TCRC32();

    // The register back to FFFFFFFF.
    void Clear();
    // The register as it stands.
    uint32_t CRC() const { return FCRCValue; }

    // Adds the bytes of the stream from its current position, as many as its size
    // (callers place it at the start). Nothing for no stream.
    void SetStream(QIODevice* Stream);
    // Adds the list's text (every line ended by CR LF) as UTF-16LE bytes. Nothing for
    // no list.
    void SetLines(const platform::TStringList* Lines);
    // Adds Size bytes from Data.
    void AddBytes(const char* Data, int64_t Size) { Add(Data, Size); }

private:
    void Add(const void* data, int64_t size);

    uint32_t FCRCValue;
};

} // namespace core
