#pragma once

// Process-wide state of the application's services (database manager, hidden-error
// list, contexts list) and the small utilities that go with it. Main thread only.

#include "interfaces/dbmanager.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/interface.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace platform {
class TStringList;
}

namespace interfaces {
class IFormularzeZUV_DataDoc;
}

namespace store {

// --- Start and shutdown ---------------------------------------------------------------

// True once ShutdownAppServices has begun: the loaders and getters then make nothing.
bool AppServicesShuttingDown();
// Drops the services' singletons in a fixed order: the hidden-error list and the
// contexts list, then the database manager service slot. Runs once from the
// program's shutdown; later calls do nothing.
void ShutdownAppServices();
// Forgets every singleton and the shutdown flag (tests).
void ResetAppServicesForTests();

// The database manager through the installed service; none when no service is
// installed, the shutdown has begun, or the loader raised (the reason is logged).
platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> CurrentDBManager();

// --- Utilities ------------------------------------------------------------------------

// Approval bits of a stored document, read from its extra data:
// 1 when the sending state list holds "200", 2 when the printout is approved,
// 4 when the user marked the document approved. The windows ask before deleting
// such a document.
inline constexpr uint32_t ddaSentAccepted = 1;
inline constexpr uint32_t ddaPrintApproved = 2;
inline constexpr uint32_t ddaUserApproved = 4;
uint32_t DataDocApprovalFlags(interfaces::IFormularzeZUV_DataDoc* Doc);

// The contexts list: made on first call, emptied and given its single line, an empty
// key meaning no context and its caption.
platform::TStringList& LoadListaKontekstow();
// The list as last loaded; null before the first LoadListaKontekstow.
platform::TStringList* ListaKontekstow();

// The user and data area: the single default user and the default data area.
QString GetCurrentUserID();
QString GetCurrentDataAreaID();
QString GetDataAreaCaption(const QString& ID);

// The top-left corner that centres a window of Size over Active (integer halves
// truncated toward zero, so a wider window starts left of Active).
QPoint CenteredOver(const QRect& Active, const QSize& Size);
// Centres the window over the active window; nothing for no window or when none is
// active.
void CenterFormOnActiveForm(platform::TWindowHandle Form);

// --- The sending program --------------------------------------------------------------

// The sending program: beside the program, else in the folder of value "Path" of
// the program's key in the user's hive, else in the machine's; empty when none exists.
QString FindSendingProgram();
// The page the user is sent to when the sending program is missing.
QString SendingProgramDownloadUrl();
// Starts the sending program (an argument vector, never a shell); when it is missing,
// asks whether to install it and opens the download page on Yes.
void RunSendingProgram();

} // namespace store
