// The documents chooser "Wybór danych" over a document database whose index holds
// 50,000 saved documents of ten forms, as an office's database grows. "LATENCY
// docchooser_ms": the median wall time from showing a new chooser (the index asked
// for every document of the last year, the list filled and sorted, the bottom list of
// the handed-in selection) to its first paint, over 11 choosers. Each list's count is
// checked against the index's own answer. The target is 100 ms.
#include "app/dialogs/wybordanychform.h"
#include "core/base/interfacedobject.h"
#include "interfaces/abi/stringlist.h"
#include "interfaces/documentstore.h"
#include "store/manager/dbmanager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kForms = 10;
constexpr int kPerForm = 5000;

void FillDatabase(interfaces::IFormularzeZUV_DBManager& ADatabase)
{
    for (int form = 0; form < kForms; ++form) {
        const QString symbol = QStringLiteral("FORM-%1").arg(form);
        const auto file = ADatabase.GetDataFile(symbol, QString(), QString());
        for (int i = 0; i < kPerForm; ++i) {
            const auto doc = file->NewDataDoc(QStringLiteral("%1-%2").arg(symbol).arg(i), symbol);
            doc->SetData(QStringLiteral("P1=Jan Kowalski\nP2=%1\n").arg(i));
            doc->SetUserCaption(QStringLiteral("Zeznanie %1 podatnika %2").arg(symbol).arg(i));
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
    const QString data = root.filePath(QStringLiteral("dane"));
    QDir().mkpath(data);
    const QString name = QStringLiteral("FendoZUV.DTA");
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> manager =
        core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
            name, data, name, data, name, data, false, false, false);
    FillDatabase(*manager);

    const auto index = manager->GetDataFileIndex(QString(), QString());
    int32_t expected = -1;
    if (index)
        if (const auto all = index->GetDocsNames({}, 0, 0, 1, 0))
            all->Count(&expected);

    // The index's own share, for the report.
    std::vector<double> indexTimes;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto names =
            index ? index->GetDocsNames({}, platform::IncMonth(platform::Now(), -12), platform::Now(), 1, 0) : nullptr;
        indexTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(indexTimes.begin(), indexTimes.end());

    std::vector<double> times;
    bool correct = expected == kForms * kPerForm;
    for (int run = 0; run < 12; ++run) {
        app::TWyborDanychForm chooser;
        chooser.GetDBManager = [&manager] { return manager; };
        chooser.SetDatasList({{QStringLiteral("FORM-3-17"), true}, {QStringLiteral("FORM-7-4000"), true}});
        QElapsedTimer timer;
        timer.start();
        chooser.show();
        chooser.repaint();
        QCoreApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        correct = correct && chooser.DatasListBox->count() == expected && chooser.lbAllChecked->count() == 2;
        if (run > 0) // the first one warms the caches up
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("documents chooser over %d documents: open median %.2f ms (the index's answer %.2f ms), fastest %.2f "
                "ms, slowest %.2f ms%s\n",
                kForms * kPerForm, median, indexTimes[indexTimes.size() / 2], times.front(), times.back(),
                correct ? "" : " (LIST DIFFERS FROM THE INDEX)");
    std::printf("LATENCY docchooser_ms %.3f\n", median);
    return correct ? 0 : 1;
}
