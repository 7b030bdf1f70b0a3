#include "tests/support/core_environment.h"

namespace {

// Every core test runs with the core started as the program starts it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::CoreEnvironment);

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The allocator tests ask for impossible sizes and expect null, as from the C library;
// AddressSanitizer's default would abort the process instead.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
