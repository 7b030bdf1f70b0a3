#pragma once

// The one formula parser that field formulas share, reading numbers in the engine's
// internal separators.

namespace core {
class TTarn2LIBFormulaParse;
}

namespace calc {

// The shared parser, made on the first request with the internal decimal (U+00B7) and
// thousands (U+00A0) separators. Main thread only and not re-entrant: each user sets
// a formula and reads its result before anyone else uses the parser.
core::TTarn2LIBFormulaParse& GetSharedFormulaParser();

// Frees the shared parser (shutdown and tests); the next request makes a new one.
void FreeSharedFormulaParser();

} // namespace calc
