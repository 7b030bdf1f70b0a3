/*
 * Holds the one shared record of intake limits and derives from it a data file's unpack budget,
 * which grows with the record count but never falls below the fixed budget.
 */
#include "store/storelimits.h"

#include "platform/runtime/diagnostics.h"

#include <algorithm>
#include <limits>

namespace store {

TStoreLimits& StoreLimits()
{
    platform::CheckMainThread("StoreLimits");
    static TStoreLimits limits;
    return limits;
}

qsizetype UnpackBudgetForRecords(qsizetype Records)
{
    const TStoreLimits& limits = StoreLimits();
    if (Records <= 0 || limits.UnpackBudgetPerRecordBytes <= 0)
        return limits.UnpackBudgetBytes;
    // Dividing first gives the largest count whose product still fits, so the multiplication
    // cannot overflow.
    const qsizetype most = std::numeric_limits<qsizetype>::max() / limits.UnpackBudgetPerRecordBytes;
    const qsizetype perRecords =
        Records > most ? std::numeric_limits<qsizetype>::max() : Records * limits.UnpackBudgetPerRecordBytes;
    // With the defaults, the per-record share overtakes the fixed 256 MB above 4096 records.
    return std::max(limits.UnpackBudgetBytes, perRecords);
}

} // namespace store
