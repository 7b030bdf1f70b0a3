#include "calc/fields/adders.h"
#include "tests/support/core_environment.h"

namespace {

// Every engine test runs with the core and the engine started as the program starts
// them.
class EngineEnvironment : public testsupport::CoreEnvironment
{
public:
    void SetUp() override
    {
        CoreEnvironment::SetUp();
        calc::StartUpEngine();
    }
    void TearDown() override
    {
        calc::ShutDownEngine();
        CoreEnvironment::TearDown();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace
