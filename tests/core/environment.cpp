#include "core/startup.h"

#include <gtest/gtest.h>

namespace {

// Every core test runs with the core started as the program starts it.
class CoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { core::StartUpCore(); }
    void TearDown() override { core::ShutDownCore(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace
