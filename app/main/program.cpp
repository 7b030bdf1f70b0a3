/*
 * Runs the program from the command line to the exit code. RunProgram first lets CommandLineAnswer
 * deal with informational options, and only when the answer is empty creates the QApplication and
 * a TProgramBody. Start then brings up services, settings, the single-instance check and the main
 * window, in that order, because each step uses what the earlier ones set up. The message loop
 * runs until the main window is destroyed, and ShutDown takes everything down. FStarted ties the
 * two together: once set, ShutDown cleans up after a start that stopped halfway as well.
 */
#include "app/main/program.h"

#include "app/main/fendozuvform.h"
#include "app/main/placement.h"
#include "app/main/singleinstance.h"
#include "app/main/windowsstartup.h"
#include "app/services/qtuiservices.h"
#include "app/startup.h"
#include "core/files/applog.h"
#include "core/files/fileutils.h"
#include "core/versions/versioninfo.h"
#include "platform/os/crashreport.h"
#include "platform/os/library.h"
#include "platform/os/uiservices.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/diagnostics.h"
#include "store/settings/parametryaplikacji.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace app {

TProgramBody::TProgramBody() = default;

TProgramBody::~TProgramBody()
{
    // Covers the early exits of RunProgram, which leave without calling ShutDown themselves; after
    // an explicit call this one finds FStarted false and does nothing.
    ShutDown();
}

TProgramBody::TStart TProgramBody::Start(const QStringList& Arguments)
{
    if (FStarted)
        return TStart::Failed;
    if (!app::StartUp())
        return TStart::Failed;
    // Set before the remaining steps that can fail, so that ShutDown also undoes a partial start.
    FStarted = true;
    core::InitAppLog(Arguments);
    // A crash leaves its report in the log folder; the run after it tells where.
    const QString logs = core::GetLogDir();
    const QString crashReport = platform::TakeCrashReport(logs);
    platform::InstallCrashReport(logs, core::ProgramVersionText());
    FUI = std::make_unique<TQtUIServices>();
    FUI->Install();
    // The windows' wiring, shared with the window tests: their units and every
    // service they give the others, the settings object's defaults and getters.
    if (!StartUpWindows())
        return TStart::Failed;

    store::TParametryAplikacji* settings = store::ApplicationSettings();
    if (!settings)
        return TStart::Failed;
    settings->SetApplicationTitle(QStringLiteral("Fendo ZUV standard"));
    settings->SetApplicationSymbol(QStringLiteral("VBS"));
    QGuiApplication::setApplicationDisplayName(settings->ApplicationTitle());
    // Form modules load from the forms folder of the settings only.
    platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {settings->KatalogModulowFormularzy()});

    // A later start hands the running program the file it was given, which opens it
    // there; the path is this process's, so it goes absolute.
    QStringList forward;
    // Stays empty when no file was given; the other instance is then only activated.
    if (const QString file = FileFromCommandLine(Arguments, QString()); !file.isEmpty())
        forward << QFileInfo(file).absoluteFilePath();
    FInstance = std::make_unique<TSingleInstance>(QFileInfo(settings->SettingsFileName()).absolutePath());
    if (FInstance->Start(forward) == TSingleInstance::TResult::Forwarded)
        return TStart::AnotherInstance;

    // Created without a parent and not owned by this class; MainWindow finds it again through
    // FendoZUVForm().
    auto* form = new TFendoZUVForm;
    form->CommandLine = Arguments;
    if (!crashReport.isEmpty()) {
        // Told once the window stands, over it.
        auto* tell = new QTimer(form);
        // Polls every 100 ms until the form is both initialized and visible. The timer is the
        // form's child, so it goes with the form if that moment never comes.
        tell->setInterval(100);
        QObject::connect(tell, &QTimer::timeout, form, [form, tell, crashReport] {
            if (!form->FormInitialized() || !form->isVisible())
                return;
            tell->deleteLater();
            // Stopped before the message box opens: the box runs its own event loop, in which a
            // live timer would fire again and stack further boxes.
            tell->stop();
            platform::UIServices().MessageBox(
                QStringLiteral("Poprzednie uruchomienie programu zakończyło się awarią.\nRaport zapisano w pliku:\n%1")
                    .arg(crashReport),
                QStringLiteral("UWAGA!"), platform::MB_OK | platform::MB_ICONWARNING);
        });
        tell->start();
    }
    // The form is the context object of both connections, so they end when it is destroyed and the
    // captured pointer is not used afterwards.
    QObject::connect(FInstance.get(), &TSingleInstance::ActivateRequested, form,
                     [form] { platform::UIServices().BringToFront(platform::RegisterNativeWindow(form)); });
    QObject::connect(FInstance.get(), &TSingleInstance::OpenRequested, form,
                     [form](const QStringList& Files) { form->OpenFilesOfAnotherStart(Files); });
    return TStart::Started;
}

TFendoZUVForm* TProgramBody::MainWindow() const
{
    return FendoZUVForm();
}

void TProgramBody::ShutDown()
{
    if (!FStarted)
        return;
    // Cleared first, so a repeated call returns at once.
    FStarted = false;
    // The windows go first, saving their options and placement into the profile.
    ShutDownWindows();
    FInstance.reset();
    if (FUI)
        FUI->Uninstall();
    FUI.reset();
    platform::ResetAllowedLibraryFolders();
    platform::UninstallCrashReport();
    app::ShutDown();
}

QString CommandLineAnswer(const QStringList& Arguments)
{
    // The first matching argument decides: "--help --version" prints the help. The comparison is
    // exact and case-sensitive, so "--HELP" starts the program.
    for (const QString& argument : Arguments) {
        if (argument == QStringLiteral("--version"))
            return QStringLiteral("formularze %1\n").arg(core::ProgramVersionText());
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))
            return QStringLiteral(
                "Użycie: formularze [PLIK] [/O=PLIK] [/SPECOUT=PLIK] [/APPLOG=PLIK]\n"
                "Wypełnianie, obliczanie, zapisywanie i drukowanie formularzy urzędowych i podatkowych.\n"
                "\n"
                "  PLIK            otwiera dokumenty z pliku (.FENDZUV) lub dane z pliku tekstowego\n"
                "                  (.TXT, .DTA), także w programie, który już działa\n"
                "  /O=PLIK         to samo\n"
                "  /SPECOUT=PLIK   dopisuje do pliku specyfikację XML każdego zamykanego dokumentu\n"
                "  /APPLOG=PLIK    zapisuje do pliku dziennik programu (także LOGAPP=PLIK)\n"
                "  --help, -h      wyświetla ten opis i kończy\n"
                "  --version       wyświetla wersję programu i kończy\n");
    }
    return QString();
}

int RunProgram(int& argc, char** argv)
{
    // Answered without a display: nothing of the windows starts.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const QString answer = CommandLineAnswer(arguments); !answer.isEmpty()) {
        const QByteArray text = answer.toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        // Buffered output may fail only when it is flushed, so the exit code comes from the flush:
        // 0 when it succeeds, 1 otherwise.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("formularze"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/formularze.svg")));
    QApplication::setDesktopFileName(QStringLiteral("formularze"));
    // The program ends when its main window goes, not with the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Declared after the application, so on every return it is destroyed first, while the
    // QApplication its windows need still exists.
    TProgramBody body;
    switch (body.Start(QApplication::arguments().mid(1))) {
    // Handing over to the running program is a success, hence 0 and not 1.
    case TProgramBody::TStart::AnotherInstance:
        return 0;
    case TProgramBody::TStart::Failed:
        return 1;
    case TProgramBody::TStart::Started:
        break;
    }
    // With quitting on the last closed window turned off, this connection is what ends exec() when
    // the main window goes.
    QObject::connect(body.MainWindow(), &QObject::destroyed, &application, &QCoreApplication::quit);
    const int result = QApplication::exec();
    body.ShutDown();
    return result;
}

} // namespace app
