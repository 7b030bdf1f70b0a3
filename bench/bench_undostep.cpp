// The document window's undo history on a document of 2,000 fields (a text form of
// about 145 KB), one field changed a step, as typing into a form stores steps:
// - "MEMORY undostep_kb": the heap a step adds, over 3,000 steps, in KB; beside it
//   "MEMORY undostep_whole_kb", the same for a history of whole texts (the reference);
// - "RATIO undostore": the time of one store (compared with the current step, kept as
//   its difference) against keeping the whole text after the same comparison; the
//   text's making (the same for both) is left out.
#include "app/main/undoforms.h"
#include "bench/support.h"
#include "core/startup.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kFields = 2000;
constexpr int kSteps = 3000;

// A document's text form, shaped as the window writes it: the data area's lines, each
// a field with its value and its printed text, then the document's settings.
class TFormText
{
public:
    TFormText()
    {
        for (int i = 0; i < kFields; ++i)
            FValues.push_back(QString::number(1000 + i * 37) + QStringLiteral(",00"));
    }
    void Change(int Step) { FValues[size_t(Step * 7919 % kFields)] = QString::number(Step) + QStringLiteral(",50"); }
    QString Text() const
    {
        QString text = QStringLiteral("Data=\"#DataVersion=1\r\n");
        for (size_t i = 0; i < FValues.size(); ++i)
            text += QStringLiteral("P_%1=V\"\"%2\"\",O\"\"%2\"\"\r\n").arg(i + 1).arg(FValues[i]);
        return text + QStringLiteral("\",UserCaption=,Notes=,HiddenInfoIDs=,DateFormat=dd.MM.yyyy,"
                                     "DateCreate=46373.5,DateModify=46373.5,DataAreaID=,Alias=,DataExCount=0");
    }

private:
    std::vector<QString> FValues;
};

platform::IntfPtr<app::IImportFormData> Item(const QString& Data)
{
    const auto item = core::New<app::TImportFormData>();
    item->SetID(QStringLiteral("D-1"));
    item->SetFormSymbol(QStringLiteral("PIT-37"));
    item->SetData(Data);
    return platform::IntfPtr<app::IImportFormData>(item);
}

size_t HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ReportMemory()
{
    TFormText form;
    {
        app::TUndoManagerForForms history;
        history.Add(QString(), {Item(form.Text())}, true);
        const size_t before = HeapInUse();
        for (int step = 1; step <= kSteps; ++step) {
            form.Change(step);
            history.Add(QString(), {Item(form.Text())}, true);
        }
        const size_t after = HeapInUse();
        if (history.Count() != kSteps + 1 || history.Item()->GetFormData(0)->GetData() != form.Text()) {
            std::fprintf(stderr, "undostep: the history does not hold the steps\n");
            std::exit(1);
        }
        std::printf("MEMORY undostep_kb %.3f\n", double(after - before) / kSteps / 1024.0);
        std::printf("MEMORY undostep_text_kb %.3f\n", double(form.Text().size()) * 2 / 1024.0);
    }
    {
        std::vector<QString> whole{form.Text()};
        const size_t before = HeapInUse();
        for (int step = 1; step <= kSteps; ++step) {
            form.Change(kSteps + step);
            whole.push_back(form.Text());
        }
        const size_t after = HeapInUse();
        std::printf("MEMORY undostep_whole_kb %.3f\n", double(after - before) / kSteps / 1024.0);
    }
    std::fflush(stdout);
}

void BM_UndoStore(benchmark::State& state)
{
    TFormText form;
    app::TUndoManagerForForms history;
    history.Add(QString(), {Item(form.Text())}, true);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.Change(++step);
        const auto item = Item(form.Text());
        state.ResumeTiming();
        history.Add(QString(), {item}, true);
    }
}
BENCHMARK(BM_UndoStore)->Iterations(500);

// The reference: the same comparison with the current step's item, then the item
// kept with its whole text, as a history of whole states does.
void BM_UndoStoreWhole(benchmark::State& state)
{
    TFormText form;
    std::vector<platform::IntfPtr<app::IImportFormData>> history{Item(form.Text())};
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.Change(++step);
        const auto item = Item(form.Text());
        state.ResumeTiming();
        if (!app::SameImportFormData(history.back().Get(), item.Get()))
            history.push_back(item);
    }
}
BENCHMARK(BM_UndoStoreWhole)->Iterations(500);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::StartUpCore();
    ReportMemory();
    bench::AddRatio("undostore", "BM_UndoStore", "BM_UndoStoreWhole");
    const int result = bench::RunAndReport(argc, argv);
    core::ShutDownCore();
    return result;
}
