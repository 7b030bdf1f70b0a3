#include "tests/support/model_environment.h"

namespace {

// Every model test runs with the core and the model started as the program starts
// them.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::ModelEnvironment);

} // namespace
