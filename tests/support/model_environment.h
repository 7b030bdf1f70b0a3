#pragma once

// The core and the form model started as the program starts them, around every test
// of a binary whose code runs on the model: register it once per binary with
//     const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::ModelEnvironment);

#include "core/startup.h"
#include "model/startup.h"

#include <gtest/gtest.h>

namespace testsupport {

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

} // namespace testsupport
