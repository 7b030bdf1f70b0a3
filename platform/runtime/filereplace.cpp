#include "platform/runtime/filereplace.h"

#include <atomic>

namespace platform {

namespace {

// Constant-initialised, so that an installer running among the static constructors
// finds it ready whatever the order.
std::atomic<TFileReplacer> g_replacer{nullptr};

} // namespace

TFileReplacer FileReplacer()
{
    return g_replacer.load(std::memory_order_acquire);
}

TFileReplacer SetFileReplacer(TFileReplacer replacer)
{
    return g_replacer.exchange(replacer, std::memory_order_acq_rel);
}

} // namespace platform
