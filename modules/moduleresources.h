#pragma once

#include "core/files/resourceloader.h"

#include <QString>
#include <cstdint>

namespace modules {

// The data and string resources of loaded form modules, read through the resource
// exports of the module interface. Only handles of libraries that an adapter holds
// loaded are looked at; any other handle has no resources.

// The reader of module data resources that the core's resource loader uses
// (installed by StartUpModules).
core::IModuleResources& ModuleResourceProvider();

// The string resource Id of the loaded module; false when the module or the string
// is missing.
bool LoadModuleString(core::TModuleHandle Module, uint32_t Id, QString& Text);

} // namespace modules
