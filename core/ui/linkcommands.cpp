/*
 * Keeps link command handlers in one sorted, process-wide string list and runs them by name. The
 * first registration creates the list, lookups for existence and execution go through FindHandler,
 * and ResetCmdHandlers destroys it; a later registration starts a new one. The public functions
 * check for the main thread first, since nothing locks the list.
 */
#include "core/ui/linkcommands.h"

#include "platform/runtime/diagnostics.h"
#include "platform/runtime/object.h"
#include "platform/runtime/stringlist.h"

#include <memory>

namespace core {

namespace {

// The list keeps each handler as the object of its name.
struct TCmdHandlerEntry : platform::TObject
{
    explicit TCmdHandlerEntry(TCmdHandlerProc h) : Handler(std::move(h)) { }
    TCmdHandlerProc Handler;
};

// Created on the first registration.
std::unique_ptr<platform::TStringList>& CmdHandlers()
{
    static std::unique_ptr<platform::TStringList> list;
    return list;
}

TCmdHandlerEntry* FindHandler(const QString& Name)
{
    const auto& list = CmdHandlers();
    if (!list)
        return nullptr;
    int index = 0;
    if (!list->Find(Name, index))
        return nullptr;
    // The cast is unchecked; it holds because RegisterCmdHandler puts only TCmdHandlerEntry
    // objects into the list.
    return static_cast<TCmdHandlerEntry*>(list->Objects(index));
}

} // namespace

void RegisterCmdHandler(TCmdHandlerProc Handler, const QString& Name)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    auto& list = CmdHandlers();
    if (!list) {
        list = std::make_unique<platform::TStringList>(true);
        list->SetSorted(true);
        list->SetDuplicates(platform::TDuplicates::dupIgnore);
    }
    int index = 0;
    if (list->Find(Name, index))
        return;
    auto entry = std::make_unique<TCmdHandlerEntry>(std::move(Handler));
    // The entry stays owned here until AddObject returns, so it is freed if that call throws.
    list->AddObject(Name, entry.get());
    entry.release(); // owned by the list now
}

bool CmdHandlerExists(const QString& Name)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return FindHandler(Name) != nullptr;
}

bool ExecuteCmdHandler(const QString& Name, const QString& Params, QObject* Sender)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    const TCmdHandlerEntry* entry = FindHandler(Name);
    // An entry registered with an empty function counts for CmdHandlerExists but is not run;
    // calling it would throw std::bad_function_call.
    if (!entry || !entry->Handler)
        return false;
    // A copy: the handler may reset the registry while it runs.
    const TCmdHandlerProc handler = entry->Handler;
    return handler(Params, Sender);
}

void ResetCmdHandlers()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    CmdHandlers().reset();
}

} // namespace core
