/*
 * Brings the core's process-wide state up and takes it down, keeping none of its own. A reset for
 * tests runs the teardown and the start-up around a return to default format settings, so the same
 * code serves the program and its fixtures.
 */
#include "core/startup.h"

#include "core/files/applog.h"
#include "core/files/fileutils.h"
#include "core/formula/formulaparse.h"
#include "core/ini/fastinifile.h"
#include "core/registry/registry.h"
#include "core/ui/linkcommands.h"
#include "core/ui/loginform.h"
#include "core/ui/messages.h"
#include "core/versions/versionlist.h"
#include "core/xml/simplexml.h"
#include "core/xml/xmlstructure.h"
#include "platform/os/fileio.h"
#include "platform/os/memory.h"
#include "platform/runtime/formatsettings.h"

#include <cfenv>

namespace core {

namespace {

// In 2024 the window begins in 1929, so "29" reads as 1929 and "28" as 2028.
constexpr int kTwoDigitYearWindow = 95;

} // namespace

void StartUpCore()
{
    platform::KeepFreedMemory();
    platform::IgnoreFileSizeSignal();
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
    // Must precede StartUpCore, which sets the two-digit-year window in these same settings.
    platform::ResetSystemFormatSettings();
    StartUpCore();
}

} // namespace core
