#include "tests/support/model_environment.h"

namespace {

// The core and the form model started as the program starts them; the module layer is
// started by each test's fixture.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::ModelEnvironment);

} // namespace
