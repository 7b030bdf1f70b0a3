#pragma once

// A call-back object that answers every operation of the calculation call-back
// interfaces with nothing (0, false, null, empty), as the program's own call-back
// object would for an empty document, with the program's table layout: one table
// answers IPolaFormul, IPolaFormulEx and IPolaFormulNewCalc, IPolaFormulA has its own,
// and IPolaFormulInt is a companion table that passes the shared operations on. The
// module procedure pointers are plain storage. Tests and the sample tools derive from
// it to answer or record what they look at.

#include "calc/callback/polaformulslots.h"

namespace samples {

class TNullPolaFormul : public calc::TPolaFormulSlots
{ };

} // namespace samples
