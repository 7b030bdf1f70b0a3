#include "core/startup.h"

#include <gtest/gtest.h>

namespace {

// The lookup runs on a started core, as in the program.
class LookupEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { core::StartUpCore(); }
    void TearDown() override { core::ShutDownCore(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LookupEnvironment);

} // namespace
