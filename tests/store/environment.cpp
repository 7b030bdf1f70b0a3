#include "tests/support/core_environment.h"

namespace {

// The store runs on a started core, as in the program.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::CoreEnvironment);

} // namespace
