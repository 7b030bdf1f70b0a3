#pragma once

#include "abi/formmodule.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace modules {

// The field types a module's pages report, by decimal field number: copies of its
// records, the first record of a number kept. Emptied at the start of each conversion,
// so a module loaded again (or another version) never answers with old types.
class TTypyPolList
{
public:
    // Keeps a copy unless the number is there already.
    void Add(const interfaces::tRTypowPol& Record);
    // The record of the field of that decimal number, or null.
    const interfaces::tRTypowPol* Find(QStringView Symbol) const;
    int32_t Count() const { return int32_t(items_.size()); }
    void Clear() { items_.clear(); }

private:
    QHash<QString, interfaces::tRTypowPol> items_;
};

} // namespace modules
