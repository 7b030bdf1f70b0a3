// An HTML viewer library of the tests: its version is FZ_TESTVIEWER_VERSION (default
// 4), and its main interface is a bare counted object.
#include "abi/htmlviewer.h"
#include "abi/iinterface.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace {

class Viewer final : public interfaces::IInterface
{
public:
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override
    {
        if (iid == interfaces::IInterface::IID) {
            _AddRef();
            *obj = this;
            return interfaces::S_OK;
        }
        *obj = nullptr;
        return interfaces::E_NOINTERFACE;
    }
    int32_t _AddRef() noexcept override { return ++count_; }
    int32_t _Release() noexcept override
    {
        const int32_t n = --count_;
        if (n == 0)
            delete this;
        return n;
    }

private:
    std::atomic<int32_t> count_{1};
};

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t GetVersion() noexcept
{
    const char* version = std::getenv("FZ_TESTVIEWER_VERSION");
    return version ? std::atoi(version) : 4;
}

extern "C" __attribute__((visibility("default"))) void GetMainInterface(interfaces::IInterface** Manager) noexcept
{
    *Manager = new Viewer;
}

// The exports have the types the program calls them through.
static_assert(std::is_same_v<decltype(&GetVersion), interfaces::THTMLViewerGetVersion>);
static_assert(std::is_same_v<decltype(&GetMainInterface), interfaces::THTMLViewerGetMainInterface>);
