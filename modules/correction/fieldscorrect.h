#pragma once

#include <QString>

namespace platform {
class TStringList;
}

namespace modules {

// Field-position corrections: a module may come with a file <module>.KOR beside it
// that moves the printed fields for particular printing variants of its form. The
// file is Windows-1250 text in INI form, read by the rules of the Windows profile
// functions (names compared without regard to case, keys and values trimmed, the
// first of equal names wins). A section "korekta_<form symbol>_...zuv" with a title
// ("nazwa") and at least one other line is one correction set; its lines named by a
// field symbol ("/" for the "_" of a sub-field) hold up to five numbers joined by "~":
// left, top, width, height and line count, in the module's drawing units.
//
// Appends to S, per correction set in file order, a FIELDSCORRECT element with one FC
// line per field and the coordinates left, top, right, bottom multiplied by 10. A
// missing file adds nothing.
void AppendFieldsCorrect(const QString& FileName, const QString& FormulSymbol, platform::TStringList& S);

} // namespace modules
