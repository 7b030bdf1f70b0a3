#include "core/startup.h"

#include "core/applog.h"
#include "core/fastinifile.h"
#include "core/fileutils.h"
#include "core/formulaparse.h"
#include "core/linkcommands.h"
#include "core/loginform.h"
#include "core/messages.h"
#include "core/registry.h"
#include "core/simplexml.h"
#include "core/versionlist.h"
#include "core/xmlstructure.h"
#include "platform/formatsettings.h"

#include <cfenv>

namespace core {

namespace {

constexpr int kTwoDigitYearWindow = 95;

} // namespace

void StartUpCore()
{
    std::fesetround(FE_TONEAREST);
    platform::SystemFormatSettings().TwoDigitYearCenturyWindow = kTwoDigitYearWindow;
    ResetDefaultIniFormatSettings();
    InitSimpleXMLParser();
}

void ShutDownCore()
{
    FreeFinalizationList();

    FreeRaportList();

    DoneSimpleXMLParser();
    DoneGlobalXMLStructure();
    FreeMathFunctions();
    FreeListVersions();
    ResetCmdHandlers();
    ResetAppLog();
    LoginPasswordFormFactory() = nullptr;

    ResetFileUtils();
    ResetWaitCursor();
}

void ResetCoreForTests()
{
    ShutDownCore();
    platform::ResetSystemFormatSettings();
    StartUpCore();
}

} // namespace core
