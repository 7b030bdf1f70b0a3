#pragma once

#include <QString>
#include <functional>

class QObject;

namespace core {

// The process-wide registry of link commands: information boxes run the command that
// a "cmd:" link names. Names compare without regard to case. Main thread only.

// Handles one link: its parameter text and the window that shows it; true when the
// link was handled.
using TCmdHandlerProc = std::function<bool(const QString& Params, QObject* Sender)>;

// Registers the handler under the name; a name already present keeps its first
// handler.
void RegisterCmdHandler(TCmdHandlerProc Handler, const QString& Name);
bool CmdHandlerExists(const QString& Name);
// Runs the handler registered under the name and returns its result; false when no
// handler is registered.
bool ExecuteCmdHandler(const QString& Name, const QString& Params, QObject* Sender);
// Frees the registry: at shutdown, and between tests.
void ResetCmdHandlers();

} // namespace core
