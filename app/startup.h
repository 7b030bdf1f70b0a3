#pragma once

// The program's one composition root. The subsystems reach each other only through the
// services of interfaces/; here they are started in order and those services are put
// in place, and here everything is shut down again in reverse. Headless: a program
// with windows starts this first and installs its own UI services on top.
//
// StartUp, in this order:
//  1. core::StartUpCore, model::StartUpModel;
//  2. modules::StartUpModules (module resources, the screen canvas, the module loader
//     interfaces::IFormModuleLoader);
//  3. lookup::InstallRegistryLookup (interfaces::RegistryConnectionFactoryService);
//  4. calc::StartUpEngine (formula functions, outside procedures, the document factory
//     interfaces::IEngineDocumentFactory);
//  5. store::StartUpFormsManager (the program's own forms-module manager) and the
//     store's services for the others: the registry user key, the forms catalogue
//     (interfaces::FormCatalogueService), the document database
//     (interfaces::DocumentDatabaseService), the hidden-error list
//     (interfaces::HiddenErrorListService) and the application data folder
//     (interfaces::ApplicationDataFolderService: the one the settings object installed
//     as the service of store::TParametryAplikacji names, else the user's).
// No settings object is made here: the store's loaders make the user's when they first
// need one, unless a program or a test installed its own.
// Where a module may be loaded from (platform::SetAllowedLibraryFolders) is the
// caller's to say, before or after.
//
// ShutDown undoes it last-first: the services installed here are removed (a test's
// replacement is left alone), the store's services shut (settings flushed, the
// managers and drivers let go; the store makes none again in this process), then the
// engine, the lookup, the module layer, the model and the core.
//
// Main thread only. A second StartUp while started, and a ShutDown while not started,
// do nothing and answer false; a StartUp after a ShutDown answers false as well, since
// the store's services are shut for the rest of the process, unless ResetForTests
// came between.

namespace app {

bool StartUp();
bool ShutDown();
bool IsStartedUp();

// Tests: ShutDown when started, then everything that is made once per process made
// possible again (the store's loaders, settings, plug-ins and services), so that the
// next StartUp starts afresh.
void ResetForTests();

} // namespace app
