/*
 * Keeps one list of loaded modules behind State(), which checks for the main thread before it
 * hands out the shared state. BufferModule creates the list on first use and appends,
 * BufferedModule searches it, and Trim cuts it from the front when a positive limit is passed.
 * Modules leave the list before their reference is dropped, because a module's destruction may
 * call back into these functions.
 */
#include "store/forms/modulebuffer.h"

#include "platform/runtime/diagnostics.h"

#include <optional>
#include <vector>

namespace store {

namespace {

using Buffer = std::vector<platform::IntfPtr<interfaces::ITecla3DLL>>;

struct TBufferState
{
    int32_t Limit = 0;
    // An empty optional means no buffer; an empty list inside it is a buffer that holds nothing at
    // the moment.
    std::optional<Buffer> Modules;
};

TBufferState& State()
{
    platform::CheckMainThread("module buffer");
    static TBufferState state;
    return state;
}

// Releases the modules after they left the list: a module's destruction may reach the
// buffer again.
void ReleaseAll(Buffer& Modules)
{
    Buffer gone;
    gone.swap(Modules);
    gone.clear();
}

void Trim(TBufferState& S)
{
    if (!S.Modules || S.Limit <= 0)
        return;
    while (S.Modules->size() > size_t(S.Limit)) {
        // With a limit of 2 and four modules, the first two go, front first.
        platform::IntfPtr<interfaces::ITecla3DLL> oldest = std::move(S.Modules->front());
        S.Modules->erase(S.Modules->begin());
        oldest.Reset();
    }
}

} // namespace

int32_t FormBuffer()
{
    return State().Limit;
}

void SetFormBuffer(int32_t NewBuffer)
{
    TBufferState& s = State();
    if (NewBuffer == 0)
        FreeModuleBuffer();
    s.Limit = NewBuffer;
    Trim(s);
}

bool ModuleBufferExists()
{
    return State().Modules.has_value();
}

int32_t ModuleBufferCount()
{
    const TBufferState& s = State();
    return s.Modules ? int32_t(s.Modules->size()) : 0;
}

platform::IntfPtr<interfaces::ITecla3DLL> BufferedModule(const QString& Symbol)
{
    TBufferState& s = State();
    if (!s.Modules)
        return {};
    for (const auto& module : *s.Modules)
        if (module->GetFormulSymbol() == Symbol)
            return module;
    return {};
}

void BufferModule(const platform::IntfPtr<interfaces::ITecla3DLL>& Module)
{
    TBufferState& s = State();
    // A negative limit passes this test, and Trim then removes nothing.
    if (s.Limit == 0 || !Module)
        return;
    if (!s.Modules)
        s.Modules.emplace();
    s.Modules->push_back(Module);
    Trim(s);
}

bool RemoveBufferedModule(interfaces::ITecla3DLL* Module)
{
    TBufferState& s = State();
    if (!s.Modules)
        return false;
    for (auto it = s.Modules->begin(); it != s.Modules->end(); ++it) {
        if (it->Get() == Module) {
            // Holds the reference until the return, after the entry has left the list.
            platform::IntfPtr<interfaces::ITecla3DLL> gone = std::move(*it);
            s.Modules->erase(it);
            return true;
        }
    }
    return false;
}

void EmptyModuleBuffer()
{
    TBufferState& s = State();
    if (s.Modules)
        ReleaseAll(*s.Modules);
}

void FreeModuleBuffer()
{
    TBufferState& s = State();
    if (!s.Modules)
        return;
    Buffer gone;
    gone.swap(*s.Modules);
    s.Modules.reset();
    gone.clear();
}

} // namespace store
