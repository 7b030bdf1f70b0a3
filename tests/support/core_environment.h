#pragma once

// The core library started as the program starts it, around every test of a binary
// whose code runs on the core: register it once per binary with
//     const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::CoreEnvironment);

#include "core/startup.h"

#include <gtest/gtest.h>

namespace testsupport {

class CoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { core::StartUpCore(); }
    void TearDown() override { core::ShutDownCore(); }
};

} // namespace testsupport
