#pragma once

// The engine started on a started core, as in the program, around every test of a binary
// whose code runs on the engine: register it once per binary with
//     const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::EngineEnvironment);

#include "calc/startup.h"
#include "tests/support/core_environment.h"

namespace testsupport {

class EngineEnvironment : public CoreEnvironment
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

} // namespace testsupport
