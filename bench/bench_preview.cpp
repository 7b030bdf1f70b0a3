// The preview's answer to a changed sheet angle: a dual sheet of two generated pages of
// 1,000 elements each, turned by a quarter and laid out again, then the whole preview
// painted into an image (the sheet and both panels). Checks that both angles lay the
// pages out differently and that the pages are painted. Prints LATENCY preview_ms, the
// median wall time of one change.
#include "bench/formsettext.h"
#include "bench/support.h"
#include "core/startup.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/printpreview.h"
#include "print/views/pagepanel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kElements = 1000;

// Two pages of small framed rectangles in a grid, a dual sheet of both.
QString PvbDefinition()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<FDEF SYMBOL=\"GEN\" "
                                  "VERSION=\"1\">\n<DP>\"1,1\",\"2,2\"</DP><DPL>\"1=1,2\"</DPL>\n<GRAPH>\n");
    int id = 10;
    for (int page = 1; page <= 2; ++page) {
        text += QStringLiteral("<PD ID=\"%1\"><R>0,0,21000,29700</R>\n").arg(page);
        text += QStringLiteral("<PN ID=\"%1\"><C>255</C><W>10</W></PN>\n").arg(id++);
        for (int i = 0; i < kElements; ++i) {
            const int x = 500 + (i % 40) * 500;
            const int y = 500 + (i / 40) * 1100;
            text += QStringLiteral("<RC ID=\"%1\"><R>%2,%3,%4,%5</R></RC>\n")
                        .arg(id++)
                        .arg(x)
                        .arg(y)
                        .arg(x + 400)
                        .arg(y + 900);
        }
        text += QStringLiteral("</PD>\n");
    }
    text += QStringLiteral("</GRAPH>\n</FDEF>\n</root>\n");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int rc = 0;
    {
        print::TVKD2VCLFormuls formuls;
        auto* set = new model::TVKD2Formuls;
        formuls.SetFormuls(set);
        bench::LoadFormSetText(*set, PvbDefinition());
        bench::LoadFormSetText(*set,
                               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<DOCDATA ID=\"G-1\">"
                                              "<FDS>\"GEN\"</FDS><FDV>\"1\"</FDV></DOCDATA>\n</root>\n"));
        auto* printer = new print::TTARN2LIBPDFPrinter;
        printer->SetOrientation(print::TPrinterOrientation::poLandscape);
        print::TVKD2VCLPrintDocumentViewer viewer;
        viewer.SetScreenDpi(96);
        viewer.SetPrinter(printer);
        viewer.SetDualPagesMode(true);
        viewer.SetVCLFormuls(&formuls);
        viewer.SetOnGetPageToPrint([](QObject*, int& num, int& index) {
            num = 1;
            index = 0;
        });
        viewer.CreateOrgPagesSetup({1});
        print::TPagesSetup& setup = viewer.BasicPagesSetup();
        setup.SetPagePos(0, 1, {21000, 0});
        setup.SetPageScaleMethod(0, print::psm_ProportionalJustify);
        viewer.resize(1000, 720);
        viewer.show();
        viewer.UpdateAndRepaint(false);
        QImage image(viewer.size(), QImage::Format_RGB32);

        int angle = 0;
        const auto change = [&] {
            angle = angle == 0 ? 900 : 0;
            setup.SetLargePageAngle(0, angle);
            viewer.UpdatePanelsPosition();
            QPainter painter(&image);
            viewer.render(&painter);
        };
        change();
        const QRect turned = viewer.PagePanels().GetItems(0)->geometry();
        change();
        const QRect upright = viewer.PagePanels().GetItems(0)->geometry();
        // The frames of the rectangles (red, thin and smoothed) are on the image.
        int red = 0;
        for (int y = upright.top(); y < upright.bottom(); ++y)
            for (int x = upright.left(); x < upright.right(); ++x)
                red += qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 20 ? 1 : 0;
        if (red < 1000 || viewer.PagePanels().Count() != 2 || turned == upright
            || (turned.width() > turned.height()) == (upright.width() > upright.height())) {
            std::fprintf(stderr, "bench_preview: the turn did not lay the pages out anew (%d,%d %dx%d / %d,%d %dx%d)\n",
                         turned.x(), turned.y(), turned.width(), turned.height(), upright.x(), upright.y(),
                         upright.width(), upright.height());
            rc = 1;
        } else {
            std::printf("LATENCY preview_ms %.3f\n", bench::MedianWallMs(change, 21));
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    (void)argc;
    (void)argv;
    return rc;
}
