#pragma once

namespace lookup {

// Puts the lookup's connection behind interfaces::RegistryConnectionFactory (start-up)
// and takes it away again (shutdown, tests).
void InstallRegistryLookup();
void UninstallRegistryLookup();

} // namespace lookup
