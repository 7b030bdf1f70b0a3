// Saving an open document of 2,000 amount fields as "Zapisz" saves it: the main
// window's SaveDaneDokumentow into a text database (the document's text form and its
// properties into its record, the post, the reload from the record, the flush).
// The reference is the store's own record write and post of the same text into a
// database of its own (record found by ID, text and caption set, posted, flushed).
// Each run changes one field first, so both sides write a changed record. Wall time,
// the median of 15 runs each, alternating. "RATIO savedocument": ours over the
// reference; the target is 1.5. Both stored records must hold the same data text.
#include "app/main/documentsform.h"
#include "app/main/editoroptions.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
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

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using platform::IntfPtr;

constexpr int kFields = 2000;
constexpr int kRuns = 15;
const QString kSymbol = QStringLiteral("BENCH-1");

IntfPtr<interfaces::IFormularzeZUV_DBManager>& SaveBenchManager()
{
    static IntfPtr<interfaces::IFormularzeZUV_DBManager> manager;
    return manager;
}

IntfPtr<interfaces::IFormularzeZUV_DBManager> SaveBenchDBManager(bool)
{
    return SaveBenchManager();
}

IntfPtr<interfaces::IFormularzeZUV_DBManager> NewDatabase(const QString& Folder)
{
    QDir().mkpath(Folder);
    const QString name = QStringLiteral("FendoZUV.DTA");
    return core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
        name, Folder, name, Folder, name, Folder, false, false, false);
}

// The open document: an engine document of 2,000 amounts with their input texts.
struct TSaveBenchDocument
{
    IntfPtr<calc::document::TTecla3Fields> Engine;
    std::vector<calc::TKwotaField*> Fields;
    IntfPtr<model::TVKD5DefinicjaFormularza> Definition;
    IntfPtr<app::IMojDokument> Entry;
};

TSaveBenchDocument NewDocument(app::TDocumentsForm* Window)
{
    TSaveBenchDocument doc;
    doc.Engine = IntfPtr<calc::document::TTecla3Fields>(core::New<calc::document::TTecla3Fields>());
    for (int i = 0; i < kFields; ++i) {
        IntfPtr<calc::TKwotaField> field(core::New<calc::TKwotaField>(doc.Engine.Get()));
        field->SetnrPola(uint16_t(i + 1));
        field->SetRObject(&doc.Engine->Settings());
        field->SetDec(2);
        doc.Engine->AddField(field.Get());
        doc.Fields.push_back(field.Get());
    }
    doc.Definition = IntfPtr<model::TVKD5DefinicjaFormularza>(core::New<model::TVKD5DefinicjaFormularza>());
    doc.Definition->AddAttribute(QStringLiteral("SYMBOL"), kSymbol);
    const IntfPtr<model::IVKD5DaneDokumentu> dane(
        core::New<model::TVKD5DaneDokumentu>(doc.Engine.Get(), doc.Definition->AsDefinition(), QString()));
    dane->SetID(QStringLiteral("DOKUMENT-1"));
    dane->SetUserCaption(QStringLiteral("Zeznanie do zapisu"));
    for (int i = 0; i < kFields; ++i)
        doc.Fields[size_t(i)]->SetInputText(QStringLiteral("%1,%2").arg(1000 + i * 7).arg(i % 100, 2, 10, QChar(u'0')));
    const auto entry = core::NewIntf<app::TMojDokument>(Window);
    entry->SetDaneDokumentu(dane.Get());
    entry->SetDefFormul(doc.Definition->AsDefinition());
    doc.Entry = IntfPtr<app::IMojDokument>(entry.Get());
    return doc;
}

double Median(std::vector<double> Times)
{
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

QString StoredData(interfaces::IFormularzeZUV_DBManager& Database)
{
    const auto file = Database.GetDataFile(kSymbol, QString(), QString());
    const auto record = file ? file->DataDocByID(QStringLiteral("DOKUMENT-1")) : nullptr;
    return record ? record->GetData() : QString();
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
    app::InitializeDocumentsFormUnit();
    app::InitializeFendoZUVFormUnit();
    app::InstallEditorOptions();
    app::TFendoZUVForm::ParametryAplikacjiInit();
    SaveBenchManager() = NewDatabase(root.filePath(QStringLiteral("dane")));
    const auto reference = NewDatabase(root.filePath(QStringLiteral("wzorzec")));
    platform::InstallService<interfaces::DBManagerService>(&SaveBenchDBManager);

    auto* window = new app::TFendoZUVForm(nullptr, true);
    window->FormInitialize(false, false, false);
    TSaveBenchDocument doc = NewDocument(window);
    const auto dane = doc.Entry->GetDaneDokumentu();

    bool allSaved = true;
    std::vector<double> ours, theirs;
    for (int run = 0; run <= kRuns; ++run) {
        doc.Fields[size_t(run % kFields)]->SetInputText(QStringLiteral("%1,00").arg(run));
        dane->SetIsModified(true);

        QElapsedTimer timer;
        timer.start();
        allSaved = window->SaveDaneDokumentow({doc.Entry}, false, false) && allSaved;
        const double ourMs = double(timer.nsecsElapsed()) / 1e6;

        // The same text through the store alone.
        const QString text = dane->GetAsString({}, {});
        timer.restart();
        const auto file = reference->GetDataFile(kSymbol, QString(), QString());
        auto record = file->DataDocByID(QStringLiteral("DOKUMENT-1"));
        if (!record)
            record = file->NewDataDoc(QStringLiteral("DOKUMENT-1"), kSymbol);
        record->SetData(text);
        record->SetUserCaption(dane->GetUserCaption());
        allSaved = file->Post(false) && allSaved;
        reference->Flush();
        const double theirMs = double(timer.nsecsElapsed()) / 1e6;
        if (run > 0) { // the first run warms the caches up
            ours.push_back(ourMs);
            theirs.push_back(theirMs);
        }
    }
    QCoreApplication::processEvents();
    const QString saved = StoredData(*SaveBenchManager());
    const bool same = !saved.isEmpty() && saved == StoredData(*reference) && !dane->GetIsModified();
    const double ourMedian = Median(ours), theirMedian = Median(theirs);
    std::printf("save of %d fields: SaveDaneDokumentow median %.2f ms, the store's record write and post %.2f ms%s\n",
                kFields, ourMedian, theirMedian, same && allSaved ? "" : " (RESULTS DIFFER)");
    std::printf("RATIO savedocument %.3f\n", ourMedian / theirMedian);

    doc = {};
    delete window;
    platform::ResetService<interfaces::DBManagerService>();
    SaveBenchManager() = nullptr;
    app::TFendoZUVForm::ResetParametryAplikacjiInitForTests();
    app::UninstallEditorOptions();
    app::FinalizeDocumentsFormUnit();
    app::ShutDown();
    platform::ResetService<store::TParametryAplikacji>();
    return same && allSaved ? 0 : 1;
}
