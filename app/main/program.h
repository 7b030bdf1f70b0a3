#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace app {

class TFendoZUVForm;
class TQtUIServices;
class TSingleInstance;

// The program body, in an explicit order:
//  start: the composition root (app::StartUp) and the application log; the Qt
//  user-interface services; the windows' wiring (app::StartUpWindows: the window units,
//  the services they give the others, the settings object's defaults and service
//  getters); the title "Fendo ZUV standard" and the symbol "VBS"; the single-instance
//  check (a second start forwards "activate" and ends here); the main window.
//  shutdown, last-first: the windows' wiring taken down (the remaining windows closed
//  and destroyed first), the single-instance socket, the user-interface services,
//  then app::ShutDown.
class TProgramBody
{
public:
    TProgramBody();
    ~TProgramBody(); // ShutDown

    enum class TStart { Started, AnotherInstance, Failed };
    // Needs the QApplication. Arguments: the command line without the program.
    TStart Start(const QStringList& Arguments);
    TFendoZUVForm* MainWindow() const;
    void ShutDown();

private:
    std::unique_ptr<TQtUIServices> FUI;
    std::unique_ptr<TSingleInstance> FInstance;
    bool FStarted = false;
};

// What "--help" (or "-h") and "--version" among Arguments (without the program) answer,
// to be printed instead of starting; empty for any other command line.
QString CommandLineAnswer(const QStringList& Arguments);

// The whole program: QApplication, TProgramBody, the message loop until the main
// window goes, the shutdown; a command line CommandLineAnswer answers is printed and
// ends without a display. Answers the exit code.
int RunProgram(int& argc, char** argv);

} // namespace app
