#include "calc/fields/adders.h"
#include "tests/support/core_environment.h"

namespace {

// The engine and the store run on a started core, as in the program.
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
