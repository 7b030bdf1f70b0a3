// Saving an open document of 2,000 amount fields as "Zapisz" saves it: the main
// window's SaveDaneDokumentow into a text database (the document's text form and its
// properties into its record, the post, the reload from the record, the flush).
// The reference is the store's own record write and post of the same text into a
// database of its own (the document's text form made, record found by ID, text and
// caption set, posted, flushed).
// Each run changes one field first, so both sides write a changed record. Wall time,
// the median of 15 runs each, alternating. "RATIO savedocument": ours over the
// reference; the target is 1.5. Both stored records must hold the same data text.
#include "app/main/fendozuvform.h"
#include "bench/windowdocuments.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 15;

QString StoredData(interfaces::IFormularzeZUV_DBManager& Database)
{
    const auto file = Database.GetDataFile(bench::kWindowBenchSymbol, QString(), QString());
    const auto record = file ? file->DataDocByID(QStringLiteral("DOKUMENT-1")) : nullptr;
    return record ? record->GetData() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::TWindowBenchEnvironment environment;
    const auto reference = bench::NewTextDatabase(environment.Path(QStringLiteral("wzorzec")));

    auto* window = new app::TFendoZUVForm(nullptr, true);
    window->FormInitialize(false, false, false);
    bench::TWindowBenchDocument doc =
        bench::NewWindowBenchDocument(window, QStringLiteral("DOKUMENT-1"), QStringLiteral("Zeznanie do zapisu"));
    const auto dane = doc.Entry->GetDaneDokumentu();

    bool allSaved = true;
    std::vector<double> ours, theirs;
    for (int run = 0; run <= kRuns; ++run) {
        doc.Fields[size_t(run % bench::kWindowBenchFields)]->SetInputText(QStringLiteral("%1,00").arg(run));
        dane->SetIsModified(true);

        QElapsedTimer timer;
        timer.start();
        allSaved = window->SaveDaneDokumentow({doc.Entry}, false, false) && allSaved;
        const double ourMs = double(timer.nsecsElapsed()) / 1e6;

        // The same text through the store alone; making the text is part of a save on
        // either side.
        timer.restart();
        const QString text = dane->GetAsString({}, {});
        const auto file = reference->GetDataFile(bench::kWindowBenchSymbol, QString(), QString());
        auto record = file->DataDocByID(QStringLiteral("DOKUMENT-1"));
        if (!record)
            record = file->NewDataDoc(QStringLiteral("DOKUMENT-1"), bench::kWindowBenchSymbol);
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
    const QString saved = StoredData(*bench::TWindowBenchEnvironment::Database());
    const bool same = !saved.isEmpty() && saved == StoredData(*reference) && !dane->GetIsModified();
    const double ourMedian = bench::MedianOf(ours), theirMedian = bench::MedianOf(theirs);
    std::printf("save of %d fields: SaveDaneDokumentow median %.2f ms, the store's record write and post %.2f ms%s\n",
                bench::kWindowBenchFields, ourMedian, theirMedian, same && allSaved ? "" : " (RESULTS DIFFER)");
    std::printf("RATIO savedocument %.3f\n", ourMedian / theirMedian);

    doc = {};
    delete window;
    return same && allSaved ? 0 : 1;
}
