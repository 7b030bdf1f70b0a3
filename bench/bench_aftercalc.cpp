// The document window's work after one field's calculation, as its viewer event
// runs it: the error-window fill (the one its collapsed requests end in), the undo
// step (the text form of every open document, unchanged ones shared with the last
// step) and the tab captions; three open documents of 2,000 amount fields each. One
// field of the first document changes before each run. Wall time, the median of 31
// runs. Checks that every run stored exactly one undo step holding the changed text
// and that every run filled the error window once. "LATENCY aftercalc_ms"; the
// target is 8 ms, half of a keystroke's frame.
#include "app/main/documentrecords.h"
#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "bench/windowdocuments.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

using platform::IntfPtr;

// The window with its open documents put in directly.
class TAfterCalcWindow : public app::TFendoZUVForm
{
public:
    TAfterCalcWindow() : TFendoZUVForm(nullptr, true) { }
    void Add(const IntfPtr<app::IMojDokument>& Entry) { OpenDocuments().Add(Entry); }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::TWindowBenchEnvironment environment;

    auto* window = new TAfterCalcWindow;
    window->FormInitialize(false, false, false);
    std::vector<bench::TWindowBenchDocument> docs;
    for (int i = 0; i < 3; ++i) {
        docs.push_back(bench::NewWindowBenchDocument(window, QStringLiteral("DOKUMENT-%1").arg(i + 1),
                                                     QStringLiteral("Zeznanie %1").arg(i + 1)));
        window->Add(docs.back().Entry);
    }
    window->UpdateAll(nullptr);
    window->StoreToUndo(true);
    const auto first = docs.front().Entry->GetDaneDokumentu();

    constexpr int kRuns = 31;
    bool ok = true;
    std::vector<double> times;
    for (int run = 0; run <= kRuns; ++run) {
        docs.front().Fields[size_t(run % bench::kWindowBenchFields)]->SetInputText(
            QStringLiteral("%1,00").arg(run + 5000));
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
    const double median = bench::MedianOf(times);
    std::printf("after one calculation with 3 documents of %d fields: median %.3f ms%s\n", bench::kWindowBenchFields,
                median, ok ? "" : " (CHECK FAILED)");
    std::printf("LATENCY aftercalc_ms %.3f\n", median);

    docs.clear();
    delete window;
    return ok ? 0 : 1;
}
