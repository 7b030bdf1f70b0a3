#pragma once

#include "platform/runtime/services.h"

#include <QString>
#include <functional>

namespace store {

// The application's settings the text database reads when it opens its databases and
// tables. The application fills them from its settings object at start-up; tests set
// them directly. Main thread only.
struct TDBManagerSettings
{
    bool DataInMemory = false; // the databases keep their tables in memory only
    bool DictionaryInUserProfile = false; // Slownik.dta lives in the user-profile database
    QString KatalogDanychDefault; // the default data folder
};

TDBManagerSettings& DBManagerSettings();

// The text database's parameter dialog, installed by the dialogs library (the store
// itself draws nothing; store::InstallDBParamsDialog): shows DataPath in its folder field
// and, on OK, gives back the field's text in DataPath and answers true. Without one
// installed, nothing is shown.
using TDBParamsDialog = std::function<bool(QString& DataPath)>;
struct DBParamsDialogService
{
    using ServiceType = TDBParamsDialog;
};

} // namespace store
