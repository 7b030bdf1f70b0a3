// The document window's work after one field's calculation, as its viewer event
// runs it: the error-window fill (the one its collapsed requests end in), the undo
// step (the text form of every open document, unchanged ones shared with the last
// step) and the tab captions; three open documents of 2,000 amount fields each. One
// field of the first document changes before each run. Wall time, the median of 31
// runs. Checks that every run stored exactly one undo step holding the changed text
// and that every run filled the error window once. "LATENCY aftercalc_ms"; the
// target is 8 ms, half of a keystroke's frame.
#include "app/main/documentrecords.h"
#include "app/main/documentsform.h"
#include "app/main/editoroptions.h"
#include "app/main/errorpanel.h"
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

IntfPtr<interfaces::IFormularzeZUV_DBManager>& AfterCalcBenchManager()
{
    static IntfPtr<interfaces::IFormularzeZUV_DBManager> manager;
    return manager;
}

IntfPtr<interfaces::IFormularzeZUV_DBManager> AfterCalcBenchDBManager(bool)
{
    return AfterCalcBenchManager();
}

IntfPtr<interfaces::IFormularzeZUV_DBManager> NewDatabase(const QString& Folder)
{
    QDir().mkpath(Folder);
    const QString name = QStringLiteral("FendoZUV.DTA");
    return core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
        name, Folder, name, Folder, name, Folder, false, false, false);
}

// The open document: an engine document of 2,000 amounts with their input texts.
struct TAfterCalcBenchDocument
{
    IntfPtr<calc::document::TTecla3Fields> Engine;
    std::vector<calc::TKwotaField*> Fields;
    IntfPtr<model::TVKD5DefinicjaFormularza> Definition;
    IntfPtr<app::IMojDokument> Entry;
};

TAfterCalcBenchDocument NewDocument(app::TDocumentsForm* Window, int Index)
{
    TAfterCalcBenchDocument doc;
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
    dane->SetID(QStringLiteral("DOKUMENT-%1").arg(Index + 1));
    dane->SetUserCaption(QStringLiteral("Zeznanie %1").arg(Index + 1));
    for (int i = 0; i < kFields; ++i)
        doc.Fields[size_t(i)]->SetInputText(QStringLiteral("%1,%2").arg(1000 + i * 7).arg(i % 100, 2, 10, QChar(u'0')));
    const auto entry = core::NewIntf<app::TMojDokument>(Window);
    entry->SetDaneDokumentu(dane.Get());
    entry->SetDefFormul(doc.Definition->AsDefinition());
    doc.Entry = IntfPtr<app::IMojDokument>(entry.Get());
    return doc;
}

// The window with its open documents put in directly.
class TAfterCalcWindow : public app::TFendoZUVForm
{
public:
    TAfterCalcWindow() : TFendoZUVForm(nullptr, true) { }
    void Add(const IntfPtr<app::IMojDokument>& Entry) { FMojeDokumenty.push_back(Entry); }
};

double Median(std::vector<double> Times)
{
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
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
    AfterCalcBenchManager() = NewDatabase(root.filePath(QStringLiteral("dane")));
    platform::InstallService<interfaces::DBManagerService>(&AfterCalcBenchDBManager);

    auto* window = new TAfterCalcWindow;
    window->FormInitialize(false, false, false);
    std::vector<TAfterCalcBenchDocument> docs;
    for (int i = 0; i < 3; ++i) {
        docs.push_back(NewDocument(window, i));
        window->Add(docs.back().Entry);
    }
    window->UpdateAll(nullptr);
    window->StoreToUndo(true);
    const auto first = docs.front().Entry->GetDaneDokumentu();

    constexpr int kRuns = 31;
    bool ok = true;
    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        docs.front().Fields[size_t(run % kFields)]->SetInputText(QStringLiteral("%1,00").arg(run + 5000));
        const int steps = window->UndoManager().Count();
        const int fills = window->ErrorPanel().FillCount;

        QElapsedTimer timer;
        timer.start();
        window->ErrorPanel().Fill(false);
        window->StoreToUndo(true);
        window->UpdateTabsCaptions(first.Get());
        const double ms = double(timer.nsecsElapsed()) / 1e6;

        const auto step = window->UndoManager().Item();
        ok = ok && window->UndoManager().Count() == steps + 1 && window->ErrorPanel().FillCount == fills + 1 && step
            && step->Count() == 3 && step->GetFormData(0)->GetData().contains(QStringLiteral("%1,00").arg(run + 5000));
        if (run > 0) // the first run warms the caches up
            times.push_back(ms);
    }
    const double median = Median(times);
    std::printf("after one calculation with 3 documents of %d fields: median %.3f ms%s\n", kFields, median,
                ok ? "" : " (CHECK FAILED)");
    std::printf("LATENCY aftercalc_ms %.3f\n", median);

    docs.clear();
    delete window;
    platform::ResetService<interfaces::DBManagerService>();
    AfterCalcBenchManager() = nullptr;
    app::TFendoZUVForm::ResetParametryAplikacjiInitForTests();
    app::UninstallEditorOptions();
    app::FinalizeDocumentsFormUnit();
    app::ShutDown();
    platform::ResetService<store::TParametryAplikacji>();
    return ok ? 0 : 1;
}
