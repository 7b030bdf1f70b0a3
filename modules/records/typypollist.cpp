/*
 * Keeps field type records in a hash keyed by the field number's decimal text.
 */
#include "modules/records/typypollist.h"

namespace modules {

using interfaces::tRTypowPol;

// --- TTypyPolList ------------------------------------------------------------------------

void TTypyPolList::Add(const tRTypowPol& Record)
{
    const QString key = QString::number(Record.nrPola);
    if (!items_.contains(key))
        items_.insert(key, Record);
}

const tRTypowPol* TTypyPolList::Find(QStringView Symbol) const
{
    // Compared as text, so "07" does not find field 7. The pointer is good until the next Add or
    // Clear.
    const auto it = items_.constFind(Symbol.toString());
    return it == items_.cend() ? nullptr : &it.value();
}

} // namespace modules
