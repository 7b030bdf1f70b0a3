#include "core/startup.h"
#include "model/startup.h"

#include <gtest/gtest.h>

namespace {

// The core and the form model started as the program starts them; the module layer is
// started by each test's fixture.
class ModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        core::StartUpCore();
        model::StartUpModel();
    }
    void TearDown() override
    {
        model::ShutDownModel();
        core::ShutDownCore();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ModelEnvironment);

} // namespace
