#include "render/canvas/drawingsettings.h"
#include "tests/support/core_environment.h"

namespace {

// The drawing layer runs on the core; its process-wide settings return to their
// defaults after the tests, as the model's shut-down returns them in the program.
class RenderEnvironment : public testsupport::CoreEnvironment
{
public:
    void TearDown() override
    {
        render::ResetDrawingSettings();
        testsupport::CoreEnvironment::TearDown();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

} // namespace
