// Scrolling the pages viewer: ten PDR-1 documents with the example return (thirty
// pages) in one viewer of 820 x 1000, a hundred steps of a tenth of the view down (and
// back up at the end), each step with its repaint. Checks that every step reached its
// scroll position and that the pages were painted (ink on the view). Prints
// LATENCY scroll_ms, the median wall time of one step; the target is 16.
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
#include "editor/startup.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/stringlist.h"
#include "samples/showform/exampledocument.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

using platform::IntfPtr;

namespace {

constexpr int kDocuments = 10;
constexpr int kSteps = 100;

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
        bench::TPdr1Documents pdr1;
        QString error;
        if (!pdr1.Load(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"), kDocuments, error)) {
            std::fprintf(stderr, "bench_scroll: PDR-1 does not open: %s\n", qPrintable(error));
            result = 1;
        } else {
            editor::TFMPagesViewer viewer;
            viewer.resize(820, 1000);
            viewer.SetEditing(true);
            pdr1.ShowIn(viewer);
            viewer.show();
            viewer.RealignPages();
            QApplication::processEvents();
            QScrollBar* bar = viewer.verticalScrollBar();
            const int step = std::max(1, viewer.viewport()->height() / 10);
            int expected = 0;
            int missed = 0;
            const auto scroll = [&] {
                // Down to the end, then back up from the top.
                expected = expected + step > bar->maximum() ? 0 : expected + step;
                bar->setValue(expected);
                viewer.viewport()->repaint();
                missed += bar->value() != expected ? 1 : 0;
            };
            const double ms = bench::MedianWallMs(scroll, kSteps);
            QImage shot(viewer.viewport()->size(), QImage::Format_RGB32);
            viewer.viewport()->render(&shot);
            int ink = 0;
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    ink += qGray(shot.pixel(x, y)) < 160 ? 1 : 0;
            std::printf("# %d pages, scroll range %d, step %d, precise fitting %s\n", viewer.RysownikCount(),
                        bar->maximum(), step, viewer.AllPreciseFitText() ? "on" : "off");
            if (viewer.RysownikCount() != 3 * kDocuments || missed > 0 || ink < 100) {
                std::fprintf(stderr, "bench_scroll: %d pages, %d steps off their place, %d inked pixels\n",
                             viewer.RysownikCount(), missed, ink);
                result = 1;
            } else {
                std::printf("LATENCY scroll_ms %.3f\n", ms);
            }
            while (viewer.DokumentyCount() > 0)
                viewer.UsunDokument(viewer.DokumentyCount() - 1);
        }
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
