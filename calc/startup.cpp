/*
 * Brings the engine up and down in mirrored order. The document factory is installed last and
 * removed first, so this code offers it only while the outside procedures started before it are
 * open.
 */
#include "calc/startup.h"

#include "calc/document/tecla3document.h"
#include "calc/extproc/extprocs.h"
#include "calc/fields/adders.h"
#include "calc/text/sharedparser.h"
#include "core/formula/formulaparse.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/services.h"

namespace calc {

void StartUpEngine()
{
    core::RegisterMathFunctions({core::MathFunctionClass<TTarn2LIB_ADDERFunc>()});
    StartUpExtProcs();
    platform::InstallService<interfaces::IEngineDocumentFactory>(&document::EngineDocumentFactory());
}

void ShutDownEngine()
{
    platform::ResetServiceIf<interfaces::IEngineDocumentFactory>(&document::EngineDocumentFactory());
    FreeSharedFormulaParser();
    ShutDownExtProcs();
}

} // namespace calc
