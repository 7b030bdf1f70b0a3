#pragma once

namespace lookup {

// Installs the lookup's connection as interfaces::RegistryConnectionFactoryService (start-up)
// and takes it away again (shutdown, tests).
void InstallRegistryLookup();
void UninstallRegistryLookup();

} // namespace lookup
