// The form definition of the sample form module PDR-1: the first GetXML (every page
// recorded through the drawing call-backs, converted and written with the fields,
// corrections and page lists) against only recording the same pages. A second GetXML,
// which answers the kept text, is timed alone: no reference does the same (handing
// back a kept string), and a ratio against the first definition is small by
// construction, so it prints no ratio.
#include "bench/pagerecords.h"
#include "bench/support.h"
#include "core/startup.h"
#include "modules/drawing/pagerecorder.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <vector>

namespace {

using namespace modules;

// The build's sample modules: the folder formmodules beside the benchmarks' folder.
QString g_module;
platform::IntfPtr<TTecla3DLL> g_form; // the adapter whose definition is kept
int32_t g_pages = 0;

// An adapter as the forms-module manager makes one: the module loaded, nothing converted.
platform::IntfPtr<TTecla3DLL> NewAdapter()
{
    platform::IntfPtr<TTecla3DLL> adapter(core::New<TTecla3DLL>());
    adapter->SetLibFileName(g_module);
    adapter->SetActive(true);
    return adapter;
}

// Each iteration works on a new adapter, made and released outside the measurement.
template <class F>
void OnNewAdapters(benchmark::State& state, F&& work)
{
    for (auto _ : state) {
        state.PauseTiming();
        platform::IntfPtr<TTecla3DLL> adapter = NewAdapter();
        state.ResumeTiming();
        work(*adapter);
        state.PauseTiming();
        adapter.Reset();
        state.ResumeTiming();
    }
}

void BM_DefinitionFirst(benchmark::State& state)
{
    OnNewAdapters(state, [](TTecla3DLL& adapter) { benchmark::DoNotOptimize(adapter.GetXML().size()); });
}

void BM_DefinitionRecording(benchmark::State& state)
{
    OnNewAdapters(state, [](TTecla3DLL& adapter) {
        bench::RecordAll(adapter, g_pages);
        benchmark::DoNotOptimize(adapter.ProjectArrCount(0));
    });
}

void BM_DefinitionCached(benchmark::State& state)
{
    // Made here, after the first definitions were measured: while it lives, its page
    // texts would answer theirs.
    if (!g_form) {
        g_form = NewAdapter();
        g_form->GetXML();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g_form->GetXML().size());
}

BENCHMARK(BM_DefinitionFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefinitionRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefinitionCached)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::StartUpCore();
    modules::StartUpModules();
    g_module = bench::FormModuleDir() + QStringLiteral("/PDR1.Q3M");
    if (!QFile::exists(g_module)) {
        std::fprintf(stderr, "definition: the sample form module is not built beside the benchmarks\n");
        return 1;
    }
    platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {bench::FormModuleDir()});
    int result = 0;
    {
        // Both sides record the same pages; the definition holds every page and field,
        // is kept, and is the same text on another new adapter (but for the identifiers
        // of correction sets, new in every definition). The recording adapter keeps the
        // module loaded throughout.
        platform::IntfPtr<TTecla3DLL> recording = NewAdapter();
        g_pages = recording->PageCount(false);
        bench::RecordAll(*recording, g_pages);
        const QRegularExpression correctionID(QStringLiteral("<FIELDSCORRECT ID=\"[^\"]*\""));
        QString first;
        bool same = false;
        bool held = false;
        {
            platform::IntfPtr<TTecla3DLL> adapter = NewAdapter();
            first = adapter->GetXML();
            same = adapter->GetXML() == first
                && bench::RecordCounts(*adapter, g_pages) == bench::RecordCounts(*recording, g_pages);
            held = adapter->DataFieldCount() != 0 && !(adapter->GetErrors() && adapter->GetErrors()->Count() != 0);
        }
        {
            platform::IntfPtr<TTecla3DLL> adapter = NewAdapter();
            same = same && adapter->GetXML().remove(correctionID) == QString(first).remove(correctionID);
        }
        if (g_pages == 0 || first.count(QStringLiteral("<PAGEDEF ")) != g_pages || !same || !held) {
            std::fprintf(stderr, "definition: the definition did not hold the pages the recording recorded\n");
            result = 1;
        } else {
            bench::AddRatio("definition", "BM_DefinitionFirst", "BM_DefinitionRecording");
            result = bench::RunAndReport(argc, argv);
        }
        recording.Reset();
        g_form.Reset();
    }
    modules::ShutDownModules();
    platform::ResetAllowedLibraryFolders();
    core::ShutDownCore();
    return result;
}
