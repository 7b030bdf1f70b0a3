#pragma once

// The application data folder that the program's settings name (the user may move
// it), for the engine, which looks there for the form parameters files.

#include <QString>

namespace interfaces {

// The folder, ending with "/"; empty when the settings name none.
using TApplicationDataFolder = QString (*)();
// The process-wide service (platform/runtime/services.h) that the application
// installs; without it the engine takes the user's application data folder.
struct ApplicationDataFolderService
{
    using ServiceType = TApplicationDataFolder;
};

} // namespace interfaces
