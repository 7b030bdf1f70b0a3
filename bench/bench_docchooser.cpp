// The documents chooser "Wybór danych" over a document database whose index holds
// 50,000 saved documents of ten forms, as an office's database grows. "LATENCY
// docchooser_warm_ms": the median wall time from showing a new chooser (the index asked
// for every document of the last year, the list filled and sorted, the bottom list of
// the handed-in selection) to its first paint, over 11 choosers in one process whose
// index has been read already, the chooser alone (no forms chooser embedded in it); the
// first opening, in which the index reads its sections, is reported beside it. What a
// user waits for at the first Ctrl+O of a session, the forms chooser embedded, is the
// outside probe's docchooser_cold_ms. Each list is checked against the plain work: the
// index file read key by key through a database of its own (names, data area, creation
// date within the bounds), and the rows in the order of sorted lists. The target is
// 100 ms.
#include "app/dialogs/wybordanychform.h"
#include "core/base/interfacedobject.h"
#include "core/ini/inidatabase.h"
#include "abi/stringlist.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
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

// The IDs of the documents the chooser must list between From and To, worked out
// line by line from the index file as it lies on the disk.
QStringList PlainListing(const QString& Folder, const QString& Name, platform::TDateTime From, platform::TDateTime To)
{
    platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
    db->SetDir(Folder + u'/' + Name);
    db->SetDataBaseName(Name);
    const QString index = QStringLiteral("DIndex.dta");
    platform::TStringList names;
    db->ReadSectionValues(index, QStringLiteral("Names"), names);
    QStringList ids;
    for (int i = 0; i < names.Count(); ++i) {
        const QString id = names.Names(i);
        const QString areas = db->ReadString(index, QStringLiteral("DataAreas"), id, QStringLiteral("?"));
        if (!areas.isEmpty() && !platform::SplitDelimitedText(areas, u',', u'"', true).contains(QString()))
            continue;
        const platform::TDateTime created = db->ReadDateTime(index, QStringLiteral("CreationDates"), id, 0);
        if (created != 0 && created >= From && created <= To)
            ids << id;
    }
    ids.sort();
    return ids;
}

// The chooser lists exactly the plain work's documents, in the order of sorted lists.
bool ListsAsThePlainWork(const app::TWyborDanychForm& Chooser, const QStringList& Expected)
{
    QStringList ids;
    for (int row = 0; row < Chooser.DatasListBox->count(); ++row) {
        ids << Chooser.DatasListBox->DocID(row);
        if (row > 0
            && platform::AnsiCompareText(Chooser.DatasListBox->text(row - 1), Chooser.DatasListBox->text(row)) > 0)
            return false;
    }
    ids.sort();
    return ids == Expected;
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

    // The database makes its index file on first use (written with the data files
    // above, the index is new to it): that is no part of an opening.
    manager->GetDataFileIndex(QString(), QString());
    // The chooser's clock stands still, so that the plain work has the same bounds.
    const platform::TDateTime now = platform::Now();
    const QStringList expected = PlainListing(data, name, platform::IncMonth(platform::DateOf(now), -12), now);

    std::vector<double> times;
    double first = 0;
    bool correct = expected.size() == kForms * kPerForm;

    for (int run = 0; run < 12; ++run) {
        app::TWyborDanychForm chooser;
        chooser.GetDBManager = [&manager] { return manager; };
        chooser.Now = [now] { return now; };
        chooser.SetDatasList({{QStringLiteral("FORM-3-17"), true}, {QStringLiteral("FORM-7-4000"), true}});
        QElapsedTimer timer;
        timer.start();
        chooser.show();
        chooser.repaint();
        QCoreApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        correct = correct && ListsAsThePlainWork(chooser, expected) && chooser.lbAllChecked->count() == 2;
        if (run == 0)
            first = ms;
        else
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("documents chooser over %d documents: open median %.2f ms, fastest %.2f ms, slowest %.2f ms, the "
                "first opening %.2f ms%s\n",
                kForms * kPerForm, median, times.front(), times.back(), first,
                correct ? "" : " (LIST DIFFERS FROM THE PLAIN WORK)");
    std::printf("LATENCY docchooser_warm_ms %.3f\n", median);
    return correct ? 0 : 1;
}
