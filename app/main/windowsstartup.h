#pragma once

// The program's windows put on top of the composition root (app/startup.h): the one
// wiring that the program body, the window tests and the window benchmarks share, so
// that a window made anywhere finds the same services. Every service the windows'
// units give the others is installed here, none by a window or a dialog.
//
// StartUpWindows, after app::StartUp (false without it, or when already started):
//  1. the page editor's unit (editor::StartUpEditor: the viewer windows' events, the
//     calendar's day names);
//  2. the document windows' unit (the window list, "cmd:HideInfo", the help windows'
//     placement) and the main window's (DocumentsFormClass makes main windows);
//  3. the core's log-in prompt made by the program's log-in window, the text
//     database's parameter dialog, the form modules' private fonts in Qt's
//     application fonts;
//  4. the editor options as the editing settings, the news panel's and the pages
//     viewer's factories;
//  5. the form-filling interface (print::StartUpPrintModule: the program's own print
//     manager for the store's loader) and the program's own HTML viewer;
//  6. the settings object's defaults (TFendoZUVForm::ParametryAplikacjiInit), then the
//     four service getters and the year import's host (InstallServiceGetters).
// The user-interface services are the caller's: the program installs the Qt ones,
// the tests a recording fake.
//
// ShutDownWindows undoes it last-first, the remaining document windows closed and
// destroyed first (they save their options and placement through the getters); call
// it before app::ShutDown. Both answer false when there was nothing to do.
// Main thread only.

namespace app {

bool StartUpWindows();
bool ShutDownWindows();
bool WindowsStartedUp();

// Tests: ShutDownWindows, then what the units keep once per process (the settings'
// defaults, the editor options, the forms catalogue's refresh) made possible again.
void ResetWindowsForTests();

} // namespace app
