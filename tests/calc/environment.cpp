#include "tests/support/core_environment.h"

namespace {

// Every engine test runs with the core started as the program starts it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::CoreEnvironment);

} // namespace
