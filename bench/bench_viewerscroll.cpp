// The document viewer's answer to one scroll step: 30 documents of a one-page form of
// 300 framed rectangles, one page a row, scrolled by an arrow key (a tenth of the view)
// and the viewer painted into an image. Checks that the step moved the pages and that
// the pages are painted. Prints LATENCY viewerscroll_ms, the median wall time of a step.
#include "bench/formsettext.h"
#include "bench/support.h"
#include "core/startup.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/views/documentsviewer.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kDocuments = 30;
constexpr int kElements = 300;

// Builds one form definition, then the documents that name it by the same symbol and version (GEN,
// 1); the two places must agree, as the text holds no other form.
QString VsbText()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<FDEF SYMBOL=\"GEN\" "
                                  "VERSION=\"1\">\n<DP>\"1,1\"</DP>\n<GRAPH>\n<PD ID=\"1\"><R>0,0,21000,29700</R>\n"
                                  "<PN ID=\"2\"><C>255</C><W>10</W></PN>\n");
    for (int i = 0; i < kElements; ++i) {
        // Twenty columns by fifteen rows, kept inside the 21000 by 29700 page: the last element, i
        // = 299, gets x = 19500 and y = 27100, so its far corner is 20300,28600. IDs start at 10
        // to stay clear of the page's 1 and the pen's 2.
        const int x = 500 + (i % 20) * 1000, y = 500 + (i / 20) * 1900;
        text += QStringLiteral("<RC ID=\"%1\"><R>%2,%3,%4,%5</R></RC>\n")
                    .arg(10 + i)
                    .arg(x)
                    .arg(y)
                    .arg(x + 800)
                    .arg(y + 1500);
    }
    text += QStringLiteral("</PD>\n</GRAPH>\n</FDEF>\n");
    for (int d = 1; d <= kDocuments; ++d)
        text += QStringLiteral("<DOCDATA ID=\"G-%1\"><FDS>\"GEN\"</FDS><FDV>\"1\"</FDV></DOCDATA>\n").arg(d);
    return text + QStringLiteral("</root>\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is constructed, so the default has to be set before
    // that; a value already in the environment stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int rc = 0;
    {
        // The inner block destroys the viewer before the forms it points to, and both before the
        // shutdown calls below.
        print::TVKD2VCLFormuls formuls;
        auto* set = new model::TVKD2Formuls;
        formuls.SetFormuls(set);
        bench::LoadFormSetText(*set, VsbText());
        print::TVKD2VCLCustomDocumentViewer viewer;
        viewer.resize(900, 700);
        viewer.SetScale(-1);
        viewer.SetFormuls(&formuls);
        viewer.UpdatePanels();
        viewer.show();
        viewer.UpdatePanelsPosition();
        QImage image(viewer.size(), QImage::Format_RGB32);
        QScrollBar* bar = viewer.verticalScrollBar();
        const auto step = [&] {
            // At the bottom a key press has nowhere to scroll, so the step first goes back to the
            // top. sendEvent and render both finish before they return, so no event loop is
            // needed.
            if (bar->value() >= bar->maximum())
                bar->setValue(0);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(&viewer, &down);
            QPainter painter(&image);
            viewer.render(&painter);
        };
        const QPoint before = viewer.PagePanels(0)->pos();
        step();
        const QPoint after = viewer.PagePanels(0)->pos();
        int red = 0;
        // White and grey have equal channels and do not count; a pure red pixel does, since 255 >
        // 0 + 20.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 20 ? 1 : 0;
        if (viewer.PagePanelsCount() != kDocuments || before == after || red < 1000) {
            std::fprintf(stderr, "bench_viewerscroll: the step did not move or paint the pages (%d panels, %d red)\n",
                         viewer.PagePanelsCount(), red);
            rc = 1;
        } else {
            // The checked step has already run once, so the cost of a first paint stays out of the
            // 41 measured ones.
            std::printf("LATENCY viewerscroll_ms %.3f\n", bench::MedianWallMs(step, 41));
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return rc;
}
