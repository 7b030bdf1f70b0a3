#pragma once

#include "abi/progress.h"
#include "interfaces/dbmanager.h"

namespace store {

// Copies everything Source holds into Target: the dictionaries (each user and data
// area once), the users' profile settings, and every document of every data area,
// copied only when Target lacks it or holds an older version. Progress (may be null)
// counts documents on bar A and data areas on bar B and may stop the copy; a data
// file's save errors reach it as the report's Errors. Both managers are in import
// mode while the copy runs. False when the copy was stopped or a data file could not
// be saved.
bool ImportDataBase(interfaces::IFormularzeZUV_DBManager* Source, interfaces::IFormularzeZUV_DBManager* Target,
                    interfaces::ITarn2LIBProgress* Progress);

} // namespace store
