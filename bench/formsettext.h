#pragma once

// The print benchmarks build their generated forms from one text of definitions and
// documents, read the way a stored form set is read.

#include "model/older/formuls.h"
#include "platform/runtime/stringlist.h"

#include <QString>

namespace bench {

inline void LoadFormSetText(model::TVKD2Formuls& Set, const QString& Text)
{
    platform::TStringList lines;
    lines.SetText(Text);
    Set.LoadFromStrings(lines);
}

} // namespace bench
