#pragma once
// The document window's set-up for the window benchmarks: the program's settings and
// its own wiring (app::StartUp, app::StartUpWindows) over a temporary folder, a text database the window reaches through the
// database service, and engine documents of 2,000 amounts with their input texts put
// into the window directly.
#include "app/main/documentsform.h"
#include "app/main/mojdokument.h"
#include "app/main/windowsstartup.h"
#include "app/startup.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "model/newer/documentdata.h"
#include "model/newer/formdefinition.h"
#include "platform/runtime/services.h"
#include "store/manager/dbmanager.h"
#include "store/settings/parametryaplikacji.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace bench {

constexpr int kWindowBenchFields = 2000;
inline const QString kWindowBenchSymbol = QStringLiteral("BENCH-1");

// A text database in Folder, as the program makes its own.
inline platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> NewTextDatabase(const QString& Folder)
{
    QDir().mkpath(Folder);
    const QString name = QStringLiteral("FendoZUV.DTA");
    return core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
        name, Folder, name, Folder, name, Folder, false, false, false);
}

// An open document: an engine document of kWindowBenchFields amounts with their input
// texts, its definition and the window's entry for it.
struct TWindowBenchDocument
{
    platform::IntfPtr<calc::document::TTecla3Fields> Engine;
    std::vector<calc::TKwotaField*> Fields;
    platform::IntfPtr<model::TVKD5DefinicjaFormularza> Definition;
    platform::IntfPtr<app::IMojDokument> Entry;
};

inline TWindowBenchDocument NewWindowBenchDocument(app::TDocumentsForm* Window, const QString& ID,
                                                   const QString& Caption)
{
    using platform::IntfPtr;
    TWindowBenchDocument doc;
    doc.Engine = IntfPtr<calc::document::TTecla3Fields>(core::New<calc::document::TTecla3Fields>());
    for (int i = 0; i < kWindowBenchFields; ++i) {
        IntfPtr<calc::TKwotaField> field(core::New<calc::TKwotaField>(doc.Engine.Get()));
        field->SetnrPola(uint16_t(i + 1));
        field->SetRObject(&doc.Engine->Settings());
        field->SetDec(2);
        doc.Engine->AddField(field.Get());
        doc.Fields.push_back(field.Get());
    }
    doc.Definition = IntfPtr<model::TVKD5DefinicjaFormularza>(core::New<model::TVKD5DefinicjaFormularza>());
    doc.Definition->AddAttribute(QStringLiteral("SYMBOL"), kWindowBenchSymbol);
    const IntfPtr<model::IVKD5DaneDokumentu> dane(
        core::New<model::TVKD5DaneDokumentu>(doc.Engine.Get(), doc.Definition->AsDefinition(), QString()));
    dane->SetID(ID);
    dane->SetUserCaption(Caption);
    for (int i = 0; i < kWindowBenchFields; ++i)
        doc.Fields[size_t(i)]->SetInputText(QStringLiteral("%1,%2").arg(1000 + i * 7).arg(i % 100, 2, 10, QChar(u'0')));
    const auto entry = core::NewIntf<app::TMojDokument>(Window);
    entry->SetDaneDokumentu(dane.Get());
    entry->SetDefFormul(doc.Definition->AsDefinition());
    doc.Entry = platform::IntfPtr<app::IMojDokument>(entry.Get());
    return doc;
}

// The program's settings and wiring for document windows, over a temporary folder,
// with a text database in place of the database service; the destructor undoes them
// (the remaining windows closed first).
class TWindowBenchEnvironment
{
public:
    TWindowBenchEnvironment() : FSettings(false, core::TFastMemIniFile::CreateFromString(QString()), Location(FRoot))
    {
        FSettings.SetApplicationSymbol(QStringLiteral("VBS"));
        platform::InstallService<store::TParametryAplikacji>(&FSettings);
        app::StartUp();
        app::StartUpWindows();
        Database() = NewTextDatabase(FRoot.filePath(QStringLiteral("dane")));
        platform::InstallService<interfaces::DBManagerService>(&DatabaseOfService);
    }
    ~TWindowBenchEnvironment()
    {
        app::ShutDownWindows();
        platform::ResetService<interfaces::DBManagerService>();
        Database() = nullptr;
        app::ShutDown();
        platform::ResetService<store::TParametryAplikacji>();
    }
    TWindowBenchEnvironment(const TWindowBenchEnvironment&) = delete;
    TWindowBenchEnvironment& operator=(const TWindowBenchEnvironment&) = delete;

    QString Path(const QString& Name) const { return FRoot.filePath(Name); }
    // The database the windows reach.
    static platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>& Database()
    {
        static platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> database;
        return database;
    }

private:
    // The registry and the user's settings stay in the temporary folder.
    static store::TSettingsLocation Location(const QTemporaryDir& Root)
    {
        qputenv("FZ_REGISTRY_DIR", QFile::encodeName(Root.filePath(QStringLiteral("registry"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Root.filePath(QStringLiteral("config"))));
        store::TSettingsLocation location;
        location.ProgramFile = Root.filePath(QStringLiteral("formularze"));
        return location;
    }
    static platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> DatabaseOfService(bool) { return Database(); }

    QTemporaryDir FRoot;
    store::TParametryAplikacji FSettings;
};

inline double MedianOf(std::vector<double> Times)
{
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

} // namespace bench
