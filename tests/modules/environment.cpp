#include "platform/runtime/formatsettings.h"
#include "tests/support/core_environment.h"

namespace {

// The module layer runs on the core: its tests run with the core started as the
// program starts it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::CoreEnvironment);

} // namespace

TEST(ModuleTestEnvironment, TheCoreIsStartedAsInTheProgram)
{
    // The core's start-up sets the two-digit-year window of the system settings.
    EXPECT_EQ(platform::SystemFormatSettings().TwoDigitYearCenturyWindow, 95);
}
