#include "tests/support/model_environment.h"

namespace {

// The page renderer draws the form model: every test runs with the core and the model
// started as the program starts them.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::ModelEnvironment);

} // namespace
