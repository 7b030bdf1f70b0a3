#pragma once

// The PESEL check a module asks for: a PESEL field checked for its check digit,
// against a birth-date field, and for being filled in, each fault reported as the
// module's first error through the call-back object given.

#include "abi/formmodule.h"

#include <QString>
#include <cstdint>

namespace calc {

// kogo names whose number it is ("ojca"); with testWypelnienia an empty field is a
// fault while the document checks errors. Everything is read and reported through
// APolaformul, which may be the call-back object of another document.
void SprPESEL(interfaces::IPolaFormul* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr, const QString& kogo,
              bool testWypelnienia);

// The same through the 8-bit call-backs, the messages cut at 255 characters.
void SprPESELA(interfaces::IPolaFormulA* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr,
               const interfaces::TShortString* kogo, bool testWypelnienia);

} // namespace calc
