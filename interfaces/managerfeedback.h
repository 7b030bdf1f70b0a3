#pragma once

// The call-back objects the host program gives the forms-module manager and the print
// manager, through which both keep their data in the document database. Outside
// libraries can stand on either side, so the interfaces are binary contracts
// (abi/formsmanagerevents.h, abi/printmanager.h); what the print manager's call-back
// needs of the rest of the program is declared here.

#include "abi/formsmanagerevents.h"
#include "abi/printmanager.h"

#include <QString>

namespace interfaces {

// The XML text of a form's definition: the one loaded for the symbol, else the one
// built from the forms-module manager's entry; empty when neither exists.
using TFormDefinitionXmlSource = QString (*)(const QString& Symbol);
// The process-wide service (platform/runtime/services.h) that the form model installs.
struct FormDefinitionXmlService
{
    using ServiceType = TFormDefinitionXmlSource;
};

} // namespace interfaces
