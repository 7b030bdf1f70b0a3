/*
 * Turns the question whether the window wiring is complete into a comparison of two string lists.
 * InstalledWindowSlots asks the probe of every table row at the moment of the call, while
 * AllWindowSlots only copies the names. Both walk kWindowSlots in the same order, so the lists are
 * equal exactly when no slot is empty. Nothing is cached, so the first list has to be taken after
 * the wiring has run.
 */
#pragma once

// The process-wide slots the document windows read, each seen as its readers see it:
// what the program's wiring must have put in place before a window is made. The
// program's test and the window tests' own check both read this one table.

#include "app/main/documentsform.h"
#include "app/main/fendozuvform.h"
#include "app/main/newspanel.h"
#include "app/main/pagesviewer.h"
#include "core/ui/loginform.h"
#include "editor/classes/htmlpages.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/editingsettings.h"
#include "interfaces/moduleresourcehooks.h"
#include "interfaces/privatefonts.h"
#include "interfaces/servicemodules.h"
#include "interfaces/yearimporthost.h"
#include "platform/runtime/services.h"
#include "store/manager/dbsettings.h"

#include <QStringList>
#include <functional>

namespace apptest {

struct TWindowSlot
{
    const char* name;
    // Reads the slot afresh on each call and answers whether it holds something; it does not use
    // what it finds there.
    std::function<bool()> installed;
};

// Most rows read platform::Service, but the log-in prompt and the document window class are
// reached through accessors of their own. Being inline, the table is one object shared by all
// sources that include this header.
inline const TWindowSlot kWindowSlots[] = {
    {"database manager", [] { return bool(platform::Service<interfaces::DBManagerService>()); }},
    {"forms-module manager getter", [] { return bool(platform::Service<app::FormsManagerGetterService>()); }},
    {"print manager getter", [] { return bool(platform::Service<app::PrintManagerGetterService>()); }},
    {"HTML viewer getter", [] { return bool(platform::Service<app::HTMLViewerGetterService>()); }},
    {"year import host", [] { return platform::Service<interfaces::IYearImportHost>() != nullptr; }},
    {"editing settings", [] { return bool(platform::Service<interfaces::EditingSettingsService>()); }},
    {"news panel factory", [] { return bool(platform::Service<app::NewsPanelFactoryService>()); }},
    {"pages viewer factory", [] { return bool(platform::Service<app::PagesViewerFactoryService>()); }},
    {"own print manager", [] { return bool(platform::Service<interfaces::OwnPrintManagerFactoryService>()); }},
    {"own HTML viewer", [] { return bool(platform::Service<interfaces::OwnHTMLViewerService>()); }},
    {"HTML viewer manager", [] { return bool(platform::Service<editor::HTMLViewerManagerService>()); }},
    {"HTML viewer events", [] { return bool(platform::Service<editor::HTMLViewerEventsService>()); }},
    {"HTML viewer new window", [] { return bool(platform::Service<editor::HTMLViewerNewWindowService>()); }},
    {"module resource hooks", [] { return platform::Service<interfaces::IModuleResourceHooks>() != nullptr; }},
    {"log-in prompt", [] { return core::LoginPasswordFormFactory() != nullptr; }},
    {"database parameter dialog", [] { return bool(platform::Service<store::DBParamsDialogService>()); }},
    {"private fonts", [] { return platform::Service<interfaces::IPrivateFonts>() != nullptr; }},
    {"document window class", [] { return bool(app::DocumentsFormClass()); }},
};

// The names of the slots filled now, in the table's order.
inline QStringList InstalledWindowSlots()
{
    // With, say, only the news panel factory empty, the result is the full list without "news
    // panel factory", so the difference from AllWindowSlots names the gap.
    QStringList names;
    for (const TWindowSlot& slot : kWindowSlots)
        if (slot.installed())
            names << QString::fromLatin1(slot.name);
    return names;
}

inline QStringList AllWindowSlots()
{
    QStringList names;
    for (const TWindowSlot& slot : kWindowSlots)
        names << QString::fromLatin1(slot.name);
    return names;
}

} // namespace apptest
