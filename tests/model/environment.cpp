#include "core/startup.h"
#include "model/startup.h"

#include <gtest/gtest.h>

namespace {

// Every model test runs with the core and the model started as the program starts
// them.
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
