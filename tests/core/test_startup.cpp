/*
 * Checks what core sets up at start, what it frees and forgets at shutdown, and what its test
 * reset brings back. The rounding mode, format settings, finalization list and form factory are
 * process-wide, so a test here could disturb the next one; the fixture therefore restores them
 * after each test.
 */
#include "core/startup.h"

#include "core/files/fileutils.h"
#include "core/registry/registry.h"
#include "core/ui/loginform.h"
#include "core/ui/messages.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/object.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

using namespace core;
using namespace platform;

namespace {

using testsupport::Tracked;

class StartUpTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::fesetround(FE_TONEAREST);
        // The reset leaves the year window at 95, the started value, so the format settings are
        // reset last to bring back 50.
        ResetCoreForTests();
        ShutDownCore();
        ResetSystemFormatSettings();
    }
};

} // namespace

TEST_F(StartUpTest, StartUpSetsRoundingAndTheTwoDigitYearWindow)
{
    ResetSystemFormatSettings();
    // Starting from another mode proves that StartUpCore itself sets rounding to nearest.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(SystemFormatSettings().TwoDigitYearCenturyWindow, 50);
    StartUpCore();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // Ties go to the even neighbour under FE_TONEAREST; rounding upward would give 3.
    EXPECT_EQ(std::nearbyint(2.5), 2.0);
    EXPECT_EQ(SystemFormatSettings().TwoDigitYearCenturyWindow, 95);
}

TEST_F(StartUpTest, ShutDownFreesTheFinalizationListAndForgetsState)
{
    testsupport::RecordingUI ui;
    StartUpCore();
    std::vector<int> freed;
    FreeOnFinalization(new Tracked(freed, 1));
    FreeOnFinalization(new Tracked(freed, 2));
    BeginWaitCursor();
    LoginPasswordFormFactory() = NewUIServicesLoginPasswordForm;
    ReportRegistryError(u"Nie można zapisać klucza."_qs);

    ShutDownCore();
    // Objects are freed in the reverse order of their registration.
    EXPECT_EQ(freed, (std::vector<int>{2, 1}));
    EXPECT_EQ(WaitCursorDepth(), 0);
    EXPECT_FALSE(CreateLoginPasswordForm());
    EXPECT_EQ(RaportList(), nullptr);
    // The pending registry report was shown through the UI services before it went.
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_TRUE(ui.Boxes[0].Text.contains(u"Nie można zapisać klucza."_qs));
}

TEST_F(StartUpTest, ResetForTestsRestoresTheStartedState)
{
    SystemFormatSettings().TwoDigitYearCenturyWindow = 10;
    SystemFormatSettings().DecimalSeparator = u'.';
    std::vector<int> freed;
    FreeOnFinalization(new Tracked(freed, 7));
    // One call both empties the finalization list and undoes the changed settings.
    ResetCoreForTests();
    EXPECT_EQ(freed, std::vector<int>{7});
    EXPECT_EQ(SystemFormatSettings().TwoDigitYearCenturyWindow, 95);
    EXPECT_EQ(SystemFormatSettings().DecimalSeparator, u',');
}
