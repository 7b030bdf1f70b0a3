// A further document window made as the menu item "Nowe okno" makes it: created,
// initialised over the document database (the database check, the user and
// application profiles, the editor options, the stored placement) and shown, with a
// database of 500 stored documents. "LATENCY newwindow_ms": the median wall time of
// one window from its creation to its first paint, over 15 windows (each destroyed
// again outside the measurement). The target is 100 ms.
#include "app/main/documentsform.h"
#include "app/main/windowsstartup.h"
#include "app/main/fendozuvform.h"
#include "app/startup.h"
#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/services.h"
#include "store/manager/dbmanager.h"
#include "store/settings/parametryaplikacji.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>& BenchManager()
{
    static platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> manager;
    return manager;
}

platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> BenchDBManager(bool)
{
    return BenchManager();
}

// 500 documents of ten forms, as saved documents lie in the database.
void FillDatabase(interfaces::IFormularzeZUV_DBManager& ADatabase)
{
    for (int form = 0; form < 10; ++form) {
        const QString symbol = QStringLiteral("FORM-%1").arg(form);
        const auto file = ADatabase.GetDataFile(symbol, QString(), QString());
        for (int i = 0; i < 50; ++i) {
            const auto doc = file->NewDataDoc(QStringLiteral("%1-%2").arg(symbol).arg(i), symbol);
            doc->SetData(QStringLiteral("P1=Jan Kowalski\nP2=%1\n").arg(i * 1000).repeated(20));
            doc->SetUserCaption(QStringLiteral("Dokument %1").arg(i));
        }
        file->Post(false);
    }
    ADatabase.Flush();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir root;
    qputenv("FZ_REGISTRY_DIR", QFile::encodeName(root.filePath(QStringLiteral("registry"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    store::TSettingsLocation location;
    location.ProgramFile = root.filePath(QStringLiteral("formularze"));
    store::TParametryAplikacji settings(false, core::TFastMemIniFile::CreateFromString(QString()), location);
    settings.SetApplicationSymbol(QStringLiteral("VBS"));
    platform::InstallService<store::TParametryAplikacji>(&settings);
    app::StartUp();
    app::StartUpWindows();
    const QString data = root.filePath(QStringLiteral("dane"));
    QDir().mkpath(data);
    const QString name = QStringLiteral("FendoZUV.DTA");
    BenchManager() = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
        name, data, name, data, name, data, false, false, false);
    FillDatabase(*BenchManager());
    platform::InstallService<interfaces::DBManagerService>(&BenchDBManager);

    // The main window first, as the program has it when the menu item is used.
    app::TDocumentsForm* main = app::TDocumentsForm::NewWindow(app::DocumentsFormClass(), true);
    QElapsedTimer started;
    started.start();
    while (main && !main->FormInitialized() && started.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);

    std::vector<double> times;
    bool allInitialised = true;
    for (int run = 0; run < 16; ++run) {
        QElapsedTimer timer;
        timer.start();
        app::TDocumentsForm* form = app::TDocumentsForm::NewWindow(app::DocumentsFormClass(), true);
        QCoreApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        allInitialised = allInitialised && form && form->FormInitialized() && form->isVisible();
        if (run > 0) // the first window warms the caches up
            times.push_back(ms);
        delete form;
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("new window over 500 documents: median %.2f ms, fastest %.2f ms, slowest %.2f ms%s\n", median,
                times.front(), times.back(), allInitialised ? "" : " (SOME WINDOW FAILED)");
    std::printf("LATENCY newwindow_ms %.3f\n", median);

    delete main;
    app::ShutDownWindows();
    platform::ResetService<interfaces::DBManagerService>();
    BenchManager() = nullptr;
    app::ShutDown();
    platform::ResetService<store::TParametryAplikacji>();
    return allInitialised ? 0 : 1;
}
