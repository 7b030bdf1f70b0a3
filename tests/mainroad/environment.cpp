#include "app/startup.h"

#include <gtest/gtest.h>

namespace {

// The program's start-up around every test, as the program runs it.
class ProgramEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(app::StartUp()); }
    void TearDown() override { app::ShutDown(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

} // namespace
