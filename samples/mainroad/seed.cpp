// fz-demo-seed: prepares the demonstration folder the program starts on. The folders
// come from the environment scripts/run sets (XDG_CONFIG_HOME, FZ_REGISTRY_DIR,
// XDG_DATA_HOME, HOME inside the folder); into them go the program's settings naming
// the data and forms folders inside DEMO, the sample form module in the forms folder
// with the catalogue refreshed from it, and the example return typed into the
// engine, calculated and saved as a document of the database.
//   fz-demo-seed DEMO MODULE
#include "samples/showform/exampledocument.h"

#include "app/main/fendozuvform.h"
#include "app/startup.h"
#include "core/base/interfacedobject.h"
#include "interfaces/documentstore.h"
#include "interfaces/formsmanager.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "store/plugins/pluginregistry.h"
#include "store/services/serviceloaders.h"
#include "store/settings/parametryaplikacji.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

int Fail(const QString& AMessage)
{
    std::fprintf(stderr, "fz-demo-seed: %s\n", qPrintable(AMessage));
    return 1;
}

int Seed(const QDir& ADemo, const QFileInfo& AModule)
{
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    if (!settings)
        return Fail(QStringLiteral("brak obiektu ustawień"));
    const QString data = ADemo.filePath(QStringLiteral("dane"));
    const QString forms = ADemo.filePath(QStringLiteral("formularze"));
    if (!QDir().mkpath(data) || !QDir().mkpath(forms))
        return Fail(QStringLiteral("nie można utworzyć folderów w %1").arg(ADemo.path()));
    settings->SetKatalogDanych(data);
    settings->SetKatalogDanychAplikacji(data);
    settings->SetKatalogUserProfile(data);
    settings->SetKatalogModulowFormularzy(forms);
    settings->SetApplicationSymbol(QStringLiteral("VBS"));
    settings->Flush();

    const QString module = QDir(forms).filePath(AModule.fileName());
    QFile::remove(module);
    if (!QFile::copy(AModule.absoluteFilePath(), module))
        return Fail(QStringLiteral("nie można skopiować modułu do %1").arg(forms));
    platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {forms});

    // The catalogue from the forms folder, as the program's refresh makes it off line.
    const auto manager = store::GetFormManagerModule().Query<interfaces::IMainVovuVOZOvi_ver1_0>();
    if (!manager)
        return Fail(QStringLiteral("brak menedżera modułów formularzy"));
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, QString(), QString());

    // The example return, calculated by the engine, saved as a document.
    platform::IntfPtr<modules::TTecla3DLL> adapter(core::New<modules::TTecla3DLL>());
    adapter->SetLibFileName(module);
    adapter->SetActive(true);
    QString error;
    const auto document = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
    if (!document)
        return Fail(error);
    const auto database = store::GetDBManager(false);
    const QString symbol = adapter->GetFormulSymbol();
    const auto file = database ? database->GetDataFile(symbol, QString(), QString()) : nullptr;
    if (!file)
        return Fail(QStringLiteral("brak pliku danych formularza %1").arg(symbol));
    auto stored = file->DataDocByID(document->GetID());
    if (!stored)
        stored = file->NewDataDoc(document->GetID(), symbol);
    stored->SetData(document->GetAsString({}, {}));
    stored->SetUserCaption(QStringLiteral("Zeznanie przykładowe"));
    if (!file->Post(false))
        return Fail(file->GetErrors());
    database->Flush();
    settings->Flush();
    const bool inCatalogue = bool(manager->Get_FormBySymbol(symbol));
    std::printf("folder demonstracyjny: %s\n  formularz %s %s, zeznanie przykładowe zapisane w %s\n",
                qPrintable(QDir::toNativeSeparators(ADemo.absolutePath())), qPrintable(symbol),
                inCatalogue ? "w katalogu" : "NIE MA W KATALOGU", qPrintable(QDir::toNativeSeparators(data)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3)
        return Fail(QStringLiteral("użycie: fz-demo-seed FOLDER MODUŁ.Q3M"));
    const QDir demo(args[1]);
    const QFileInfo module(args[2]);
    if (!module.isFile())
        return Fail(QStringLiteral("nie ma pliku modułu %1").arg(args[2]));
    if (!demo.mkpath(QStringLiteral(".")))
        return Fail(QStringLiteral("nie można utworzyć folderu %1").arg(demo.path()));
    if (!app::StartUp())
        return Fail(QStringLiteral("start nie powiódł się"));
    // The program's defaults (the database names) before the settings are used, and
    // the getters through which the store is reached.
    app::TFendoZUVForm::ParametryAplikacjiInit();
    app::InstallServiceGetters();
    int result = 1;
    try {
        result = Seed(demo, module);
    } catch (const std::exception& e) {
        result = Fail(QString::fromUtf8(e.what()));
    }
    app::UninstallServiceGetters();
    app::ShutDown();
    platform::ResetAllowedLibraryFolders();
    return result;
}
