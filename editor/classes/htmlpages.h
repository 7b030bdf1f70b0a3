#pragma once

// Help pages in the outside HTML viewer: one viewer window per address, reused while
// it shows it. Addresses come from form modules, so only web addresses and files
// inside the program's and the forms folders are opened; the rest is refused and
// logged.

#include "abi/htmlviewer.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QObject;

namespace editor {

// The service slots (platform/runtime/services.h) the program fills: the viewer's
// manager (none: no help pages), the receiver of the viewer's events and its
// new-window event, and the folders whose files may be shown (none: the program's).
struct HTMLViewerManagerService
{
    using ServiceType = std::function<platform::IntfPtr<interfaces::IHTMLViewerManager>()>;
};
struct HTMLViewerEventsService
{
    using ServiceType = platform::IntfPtr<interfaces::IHTMLEvent>;
};
struct HTMLViewerNewWindowService
{
    using ServiceType = std::function<void(interfaces::IHTMLViewerForm*)>;
};
struct HelpFoldersService
{
    using ServiceType = std::function<QStringList()>;
};

// The viewer windows opened so far, in order.
std::vector<platform::IntfPtr<interfaces::IHTMLViewerForm>>& HTMLViewerWindows();

// Shows Address in a viewer window: the one showing it already, else a new one. An
// address with ".HTA" opens the rest of it against the folder of its ".HTA" part;
// the process's current folder is never changed. False when nothing was opened.
bool ShowHTMLPage(QObject* Owner, const QString& Address);

// Whether a help address may be opened: http and https, or a file (a path or a
// file: address) inside one of the folders, without ".." ("\" read as "/", percent
// escapes decoded or not), whose real path stays inside. An address with ".HTA" is
// checked whole: its ".HTA" part is such a file and the rest stays below that part.
bool IsAllowedHelpAddress(const QString& Address, const QStringList& Folders);

} // namespace editor
