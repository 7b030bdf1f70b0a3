#pragma once

// Movement between the fields with a tab stop, by order index, shared by the data
// field and the alias field (each with its own document and order index).

#include <cstdint>

namespace calc {

class TTecla3Field;
class TTecla3Fields;

// The field with the smallest positive index (the first among equals); the field
// itself when it is the only candidate. A candidate with the index 0 gives way to
// every later field.
TTecla3Field* FirstDataField(TTecla3Fields* Document, TTecla3Field* Self, int32_t SelfIndex);
// The field with the largest index (the first among equals), likewise.
TTecla3Field* LastDataField(TTecla3Fields* Document, TTecla3Field* Self, int32_t SelfIndex);
// The field with the smallest index above SelfIndex (the last among equals); with
// EqualSubFields also a field of the same index whose main field is Self.
TTecla3Field* NextDataField(TTecla3Fields* Document, TTecla3Field* Self, int32_t SelfIndex, bool EqualSubFields);
// The field with the largest positive index below SelfIndex (the first among equals).
TTecla3Field* PrevDataField(TTecla3Fields* Document, int32_t SelfIndex);

} // namespace calc
