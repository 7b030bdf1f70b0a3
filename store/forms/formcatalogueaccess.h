#pragma once

// The forms-module manager as the form model reads it: the forms of its catalogue with
// their default data streams and sections (interfaces/formcatalogueaccess.h). The
// view of an entry stays the same object while anyone holds it.

#include "interfaces/formcatalogueaccess.h"
#include "interfaces/formsmanager.h"

namespace store {

class TFormParam_ver1_0;

// Null for a null manager.
platform::IntfPtr<interfaces::IFormCatalogueAccess> FormCatalogueAccess(interfaces::IMainVovuVOZOvi_ver1_0* Manager);
// The entry's view; null for a null entry.
platform::IntfPtr<interfaces::IFormEntryAccess> FormEntryAccess(TFormParam_ver1_0* Entry);
// The application's forms catalogue: the service loader's forms-module manager seen
// as above (an interfaces::TGetFormManagerModule for interfaces::FormCatalogueService);
// none when no manager is found or the manager is not the program's own kind.
platform::IntfPtr<interfaces::IFormCatalogueAccess> ApplicationFormCatalogue();

} // namespace store
