// Tab through every editable field of ten PDR-1 documents with the example return in
// one pages viewer: the editor opens on the first document's first stop, and Tab on the
// open editor (the key as the viewer hands it to the editor's memo or layout) moves it
// through the text, amount, date and switch fields of every page and document, the
// editor stopped and started, the field's page scrolled into view and the viewport
// painted. Checks that the walk comes back to the first stop after visiting every
// document in turn, each the same stops in the engine's field order, every input stop
// of the pages among them. Prints "LATENCY tabnext_ms", the median wall time of one
// move; the target is 16 ms.
#include "bench/pdr1viewer.h"
#include "bench/support.h"
#include "calc/document/tecla3document.h"
#include "core/files/fileutils.h"
#include "core/startup.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/timersource.h"
#include "editor/startup.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "samples/showform/exampledocument.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using platform::IntfPtr;

namespace {

constexpr int kDocuments = 10;

// A field the user is taken to by Tab on an error-free return: editable, a tab stop and
// typed in (or holding sub-fields).
bool TabIsStop(interfaces::IFormularzeZUV_DataField* Field)
{
    return Field && !Field->DoNoEdit() && Field->DoTabStop()
        && (!Field->IsResultingField() || Field->SubFieldCount(false) > 0);
}

// A field's place in the engine's order of movement (a switch without its own takes
// its group's); the switches of one group share it.
int TabRankOf(interfaces::IFormularzeZUV_DataField* Field)
{
    for (interfaces::IFormularzeZUV_DataField* at = Field; at; at = at->ParentField().Get())
        if (at->OrderIndex() >= 0)
            return at->OrderIndex();
    return -1;
}

struct TTabVisit
{
    int Document = 0;
    QString Symbol;
    int Rank = -1;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        QTemporaryDir copies;
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {QStringLiteral(FZ_FORM_MODULE_DIR)});
        core::SetTempFolder(copies.path());
        modules::StartUpModules();
        editor::StartUpEditor();
        // The editors' deferred moves and caret steps run when the bench says so.
        editor::TManualTimerSource timers;
        platform::InstallService<editor::ITimerSource>(&timers);
        bench::TPdr1Documents pdr1;
        QString error;
        if (!pdr1.Load(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"), kDocuments, error)) {
            std::fprintf(stderr, "bench_tabnext: PDR-1 does not open: %s\n", qPrintable(error));
            result = 1;
        } else {
            editor::TFMPagesViewer viewer;
            viewer.resize(900, 700);
            viewer.SetEditing(true);
            pdr1.ShowIn(viewer);
            viewer.show();
            viewer.RealignPages();
            QApplication::processEvents();
            // The first document's stops on its pages, and the first of them in the
            // engine's order, where the editor opens.
            QSet<QString> stops;
            editor::TFieldRectangle* start = nullptr;
            int startRank = 0;
            for (int p = 0; p < viewer.Dokument(0)->RysownikCount(); ++p) {
                editor::TFMRysownik* page = viewer.Dokument(0)->Rysownik(p);
                for (int i = 0; i < page->FieldRectangleCount(); ++i) {
                    editor::TFieldRectangle* rect = page->GetFieldRectangle(i);
                    if (rect->NoEdit || !TabIsStop(rect->DataField()))
                        continue;
                    stops.insert(rect->DataField()->Symbol());
                    const int rank = TabRankOf(rect->DataField());
                    if (rank >= 0 && (!start || rank < startRank)) {
                        start = rect;
                        startRank = rank;
                    }
                }
            }
            QImage image(viewer.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            if (!start || !viewer.StartEditor(start, false, false)) {
                std::fprintf(stderr, "bench_tabnext: the first editor does not open (%lld stops, start %s)\n",
                             static_cast<long long>(stops.size()), start ? "found" : "none");
                result = 1;
            } else {
                std::vector<TTabVisit> visited;
                const auto step = [&] {
                    QWidget* keys = viewer.EditorKeyTarget();
                    if (!keys)
                        return;
                    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                    QApplication::sendEvent(keys, &tab);
                    timers.Advance(1);
                    editor::TFMRysownik* now = viewer.FocusedRysownik();
                    editor::TFieldRectangle* rect =
                        now && now->FieldEditor() ? now->FieldEditor()->FieldRectangle() : nullptr;
                    if (!rect || !rect->DataField())
                        return;
                    viewer.ensureVisible(QRectF(now->mapToScene(rect->DrawerRect).boundingRect()));
                    QPainter painter(&image);
                    viewer.render(&painter);
                    int document = 0;
                    for (int d = 0; d < viewer.DokumentyCount(); ++d)
                        for (int p = 0; p < viewer.Dokument(d)->RysownikCount(); ++p)
                            if (viewer.Dokument(d)->Rysownik(p) == now)
                                document = d;
                    visited.push_back({document, rect->DataField()->Symbol(), TabRankOf(rect->DataField())});
                };
                // One walk round every document, checked: it ends on the first stop.
                const QString first = start->DataField()->Symbol();
                const int limit = kDocuments * (int(stops.size()) + 10);
                for (int i = 0; i < limit; ++i) {
                    const size_t before = visited.size();
                    step();
                    if (visited.size() == before || (visited.back().Document == 0 && visited.back().Symbol == first))
                        break;
                }
                QString fault;
                const int moves = int(visited.size());
                const int perDocument = moves / kDocuments;
                if (visited.empty() || visited.back().Document != 0 || visited.back().Symbol != first)
                    fault = QStringLiteral("the walk did not come back to the first stop");
                else if (moves % kDocuments != 0)
                    fault = QStringLiteral("%1 moves for %2 documents").arg(moves).arg(kDocuments);
                // The walk's sequence, rotated to start at the first stop: document d's
                // stops d*n .. d*n+n-1, the same symbols each time, in rising order.
                std::vector<TTabVisit> round(visited.end() - 1, visited.end());
                round.insert(round.end(), visited.begin(), visited.end() - 1);
                QSet<QString> seen;
                QSet<int> rankSeen;
                for (int i = 0; fault.isEmpty() && i < moves; ++i) {
                    const TTabVisit& visit = round[size_t(i)];
                    const TTabVisit& same = round[size_t(i % perDocument)];
                    if (visit.Document != i / perDocument || visit.Symbol != same.Symbol)
                        fault = QStringLiteral("move %1 reached %2:%3").arg(i).arg(visit.Document).arg(visit.Symbol);
                    else if (i % perDocument > 0 && visit.Rank < round[size_t(i - 1)].Rank)
                        fault = QStringLiteral("%1 comes after %2 against the engine's order")
                                    .arg(visit.Symbol, round[size_t(i - 1)].Symbol);
                    if (visit.Document == 0) {
                        seen.insert(visit.Symbol);
                        rankSeen.insert(visit.Rank);
                    }
                }
                // The order is checked on the engine's own places, not on one shared by all.
                if (fault.isEmpty() && (rankSeen.size() < perDocument / 2 || rankSeen.contains(-1)))
                    fault = QStringLiteral("%1 places in the engine's order for %2 stops")
                                .arg(rankSeen.size())
                                .arg(perDocument);
                for (const QString& stop : stops)
                    if (fault.isEmpty() && !seen.contains(stop))
                        fault = QStringLiteral("field %1 was never visited").arg(stop);
                if (!fault.isEmpty()) {
                    std::fprintf(stderr, "bench_tabnext: %s (%d moves)\n", qPrintable(fault), moves);
                    result = 1;
                } else {
                    std::printf("# %d pages, %d stops a document, %d moves a round\n", viewer.RysownikCount(),
                                perDocument, moves);
                    std::printf("LATENCY tabnext_ms %.3f\n", bench::MedianWallMs(step, 201));
                }
            }
            viewer.StopEditor(true);
            while (viewer.DokumentyCount() > 0)
                viewer.UsunDokument(viewer.DokumentyCount() - 1);
        }
        platform::ResetServiceIf<editor::ITimerSource>(&timers);
        pdr1.Clear();
        editor::ShutDownEditor();
        modules::ShutDownModules();
        core::SetTempFolder(QString());
        platform::ResetAllowedLibraryFolders();
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
