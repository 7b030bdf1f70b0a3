// Converting every page of a generated 8-page form module (3,000 lines, 400 texts and
// 250 data fields a page, drawn by the scripted sample module) into the definition's
// page texts, against only recording the same pages through the drawing call-backs.
// The scaling line compares a page of four times the records with one of the first.
#include "bench/pagerecords.h"
#include "bench/support.h"
#include "core/files/fileutils.h"
#include "core/startup.h"
#include "modules/drawing/pagerecorder.h"
#include "modules/graph/tecla3graph.h"
#include "modules/moduleunit.h"
#include "modules/pageconv/pageconversion.h"
#include "modules/records/projectarr.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace {

using namespace modules;

// Times one full conversion of generated form pages against a plain recording of them. TBench
// writes a command script for each form, loads a copy of the sample module with it and keeps both
// adapters, which the benchmark functions reach through g_bench. Before timing anything, main
// records the pages, converts them and requires the same record counts afterwards. Only then does
// it print the scaling figure and run the two registered benchmarks. g_bench must be set before
// they run and cleared before the TBench it points to is gone.
constexpr int kPages = 8;

// The drawing lines of one page: lines of a form's grid (horizontal and vertical runs
// whose lengths spread with the page's size, so that a larger page has more distinct
// lines too), texts, and data fields in comb and edit variants.
std::string PageScript(int page, int scale, uint32_t seed)
{
    // The loops below write whole groups of 50 lines, 10 texts and 10 fields, so these counts must
    // stay multiples of those sizes, or the script gets more records than counted here.
    const int lines = 3000 * scale, texts = 400 * scale, fields = 250 * scale;
    // A linear congruential generator that wraps modulo 2^32. The shift drops the low bits, which
    // repeat after short periods, and the result lies in 0 to range - 1. The seed is this call's
    // own copy, so the same page, scale and seed start the same sequence again.
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(range));
    };
    const std::string at = "@" + std::to_string(page);
    // Field numbers run on from page to page: with 250 fields a page, page 1 has 1 to 250 and page
    // 2 starts at 251.
    const int firstField = (page - 1) * fields + 1;
    std::string s;
    s += at + "/3 PrzegladajTypyPol";
    for (int i = 0; i < fields; ++i) {
        // The five variants take turns, so the fields of a page divide evenly among them.
        static const char* const kinds[] = {" 1 0.01 2 0 0", " 2 0.1 1 1 0", " 4 0 0 0 7", " 0 0 0 0 0", " 3 1 0 0 0"};
        s += " | " + std::to_string(firstField + i) + kinds[i % 5];
    }
    s += "\n" + at + "/4 PrzegladajNumeryPol";
    // Every 17th field gets a minus sign before its number: i = 0 gives "-1", i = 1 gives "2" and
    // i = 17 gives "-18".
    for (int i = 0; i < fields; ++i)
        s += " | " + std::to_string(firstField + i) + " 0 \"" + (i % 17 == 0 ? "-" : "") + std::to_string(i + 1) + "\"";
    s += "\n" + at + "/0 rObject czcionka=\"Arial CE\" wersjaDIG=1\n";
    for (int i = 0; i < lines; i += 50) {
        s += at + "/0 RysujKreski0";
        for (int j = 0; j < 50; ++j) {
            // The length range grows with the scale: 10 to 609 for 3,000 lines, 10 to 2,409 for
            // 12,000.
            const int x = next(18000), y = next(27000), length = 10 + next(lines / 5);
            // The value is 1 or 2, with 0x80 added for about one line in eight, which makes 129 or
            // 130.
            const int gr = 1 + next(2) + (next(8) == 0 ? 0x80 : 0);
            const bool vertical = next(3) == 0;
            s += " | " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(vertical ? x : x + length)
                + " " + std::to_string(vertical ? y + length : y) + " " + std::to_string(gr);
        }
        s += "\n";
    }
    for (int i = 0; i < texts; i += 10) {
        // The height cycles with the group: i = 0 gives 25, i = 10 gives 30, i = 20 gives 35.
        // Every fourth group is written with kat=90.
        s += at + "/0 RysujTeksty0 wys=" + std::to_string(25 + i % 3 * 5) + " gr=400 kat=" + (i % 40 == 0 ? "90" : "0");
        for (int j = 0; j < 10; ++j) {
            const int x = next(15000), y = next(27000);
            s += " | " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 300 + next(2000))
                + " 0 0 0 \"Przychód zwolniony " + std::to_string(i + j) + "\" 0";
        }
        s += "\n";
    }
    for (int i = 0; i < fields; i += 10) {
        // Every fifth group is a comb, so 5 of the 25 groups, or 50 of 250 fields, at scale 1.
        const bool comb = i % 50 == 0;
        s += at + "/0 RysujTekstyWPolachEx wys=40 wyr=" + std::to_string(i % 3) + (comb ? " rowno=1 grKratki=2" : "");
        for (int j = 0; j < 10; ++j) {
            const int x = next(15000), y = next(27000);
            // The number matches one listed at the top of the script, and each field of the page
            // is drawn exactly once.
            s += " | " + std::to_string(firstField + i + j) + " " + std::to_string(x) + " " + std::to_string(x + 600)
                + " " + std::to_string(x + 20) + " " + std::to_string(y) + " 1 " + (comb ? "11" : "0") + " 0 0";
        }
        s += "\n";
    }
    return s;
}

// The build's sample modules: the folder formmodules beside the benchmarks' folder.
struct TBench
{
    // Declared first and so destroyed last: the adapters are released before the folder holding
    // their module files is removed.
    QTemporaryDir dir;
    platform::IntfPtr<TTecla3DLL> form; // 8 pages
    platform::IntfPtr<TTecla3DLL> large; // one page of four times the records

    // Gives the module copy its own name and puts the script beside it as name plus ".tab".
    // QFile::copy does not overwrite, so each name can be used only once in the folder.
    platform::IntfPtr<TTecla3DLL> Load(const QString& name, const std::string& script)
    {
        const QString file = dir.filePath(name);
        QFile::copy(bench::FormModuleDir() + QStringLiteral("/SCRIPTW.Q3M"), file);
        QFile tab(file + QStringLiteral(".tab"));
        tab.open(QIODevice::WriteOnly);
        tab.write(QByteArray::fromStdString(script));
        // Closing flushes the script to disk before the module is activated below.
        tab.close();
        platform::IntfPtr<TTecla3DLL> adapter(core::New<TTecla3DLL>());
        adapter->SetLibFileName(file);
        adapter->SetActive(true);
        return adapter;
    }

    TBench()
    {
        // Comes before the first Load, since the modules are loaded from this temporary folder.
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {dir.path()});
        // Each module a form symbol of its own: page records and texts are shared by symbol.
        const std::string answers = "4 = 1\n88 = 1\n104 = H:dd.mm.yyyy\n"
                                    "42 = 2\n43/1 = 0\n43/2 = 255\n43/3 = 16711680\n96/1 = 1\n96/3 = 1\n";
        std::string script = answers + "51 = T:PAGES\n2/0 = " + std::to_string(kPages) + "\n";
        for (int page = 1; page <= kPages; ++page)
            script += PageScript(page, 1, uint32_t(page));
        form = Load(QStringLiteral("PAGES.Q3M"), script);
        // Page 1 at scale 4 holds 12,000 lines, 1,600 texts and 1,000 fields.
        large = Load(QStringLiteral("LARGE.Q3M"), answers + "51 = T:LARGE\n2/0 = 1\n" + PageScript(1, 4, 1));
    }
};

TBench* g_bench = nullptr;

// A conversion from scratch: no page texts cached, no data fields kept.
void Forget(TTecla3DLL& adapter)
{
    adapter.ForgetConvertedPages();
}

// Returns the summed size of the page texts, which gives the benchmark a result to consume and
// lets main detect an empty conversion.
int64_t ConvertAll(TTecla3DLL& adapter, int pages)
{
    int64_t size = 0;
    for (int page = 1; page <= pages; ++page)
        size += PageToXML(adapter, page, false).size();
    return size;
}

void BM_PageConversion(benchmark::State& state)
{
    for (auto _ : state) {
        // Dropping the kept results stays outside the measured time, yet every iteration converts
        // from scratch.
        state.PauseTiming();
        Forget(*g_bench->form);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ConvertAll(*g_bench->form, kPages));
    }
}

void BM_PageRecording(benchmark::State& state)
{
    for (auto _ : state) {
        bench::RecordAll(*g_bench->form, kPages);
        benchmark::DoNotOptimize(g_bench->form->ProjectArrCount(0));
    }
}

// main passes these two function names as strings to AddRatio, so a rename has to be made in both
// places.
BENCHMARK(BM_PageConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRecording)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform the caller has chosen; the variable must be set before QGuiApplication is
    // constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::StartUpCore();
    modules::StartUpModules();
    if (!QFile::exists(bench::FormModuleDir() + QStringLiteral("/SCRIPTW.Q3M"))) {
        std::fprintf(stderr, "pageconv: the scripted sample module is not built beside the benchmarks\n");
        return 1;
    }
    int result = 0;
    {
        // Lives in its own block so that both adapters are released before the modules and the
        // core shut down.
        TBench bench;
        g_bench = &bench;
        TTecla3DLL& form = *bench.form;
        bench::RecordAll(form, kPages);
        // The baseline taken before converting, compared below with the counts the conversion
        // leaves.
        const std::vector<int64_t> recorded = bench::RecordCounts(form, kPages);
        const int64_t size = ConvertAll(form, kPages);
        // Either no error list or an empty one counts as success.
        const bool errors = form.GetErrors() && form.GetErrors()->Count() != 0;
        // 8 pages of 250 fields must give 2,000 data fields.
        if (bench::RecordCounts(form, kPages) != recorded || form.DataFieldCount() != kPages * 250 || size == 0
            || errors) {
            std::fprintf(stderr, "pageconv: the conversion did not read the pages the recording recorded%s\n",
                         errors ? qPrintable(QStringLiteral(": ") + form.GetErrors()->Strings(0)) : "");
            result = 1;
        } else {
            Forget(form);
            // Unlike in BM_PageConversion, Forget is inside the timed part, for both t1 and t4, so
            // the two are measured alike.
            const double t1 = bench::MedianSeconds(
                [&] {
                    Forget(form);
                    ConvertAll(form, 1);
                },
                7);
            const double t4 = bench::MedianSeconds(
                [&] {
                    Forget(*bench.large);
                    ConvertAll(*bench.large, 1);
                },
                7);
            // 1.000 means time grows in step with the records: a t1 of 10 ms and a t4 of 44 ms
            // print 1.100.
            std::printf("SCALING pageconv %.3f\n", t4 / (4 * t1));
            bench::AddRatio("pageconv", "BM_PageConversion", "BM_PageRecording");
            result = bench::RunAndReport(argc, argv);
        }
        Forget(form);
        Forget(*bench.large);
        g_bench = nullptr;
    }
    // Shuts down in the reverse order of the start-up.
    modules::ShutDownModules();
    platform::ResetAllowedLibraryFolders();
    core::ShutDownCore();
    return result;
}
