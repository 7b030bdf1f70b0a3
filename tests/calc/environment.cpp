/*
 * Registers a shared engine environment with GoogleTest during static initialisation.
 */
#include "tests/support/engine_environment.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::EngineEnvironment);

} // namespace
