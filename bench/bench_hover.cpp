// The documents editor's answer to a mouse move: one page of 700 rectangles and 300
// labels, each label a field with its field rectangle; the pointer moves from one field
// to the next (the frame set on one, cleared on the other) and the viewer is painted
// into an image. Checks that the hovered field's frame (yellow) is painted. Prints
// LATENCY hover_ms, the median wall time of one move.
#include "bench/formsettext.h"
#include "bench/support.h"
#include "core/startup.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/views/documentsviewer.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

// Generates a one-page form set as XML text, loads it into a documents editor and times synthetic
// mouse moves over its fields. HvbFieldCentre is the one source of the field positions: HvbText
// places the labels by it and the move step in main aims by it, so the two cannot drift apart. The
// first move is checked by its pixels, and only then are the timed ones run.
constexpr int kRects = 700;
constexpr int kFields = 300;

// Field i's label is at column i % 15, row i / 15, in 0.01 mm.
render::TPoint HvbFieldCentre(int i)
{
    // Field 17 is in column 2, row 1, so its centre is (3800, 9250). Labels are 1200 by 500 on a
    // pitch of 1350 by 1000, so they never touch and a centre lies in one label only.
    return {500 + (i % 15) * 1350 + 600, 8000 + (i / 15) * 1000 + 250};
}

QString HvbText()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<FDEF SYMBOL=\"GEN\" "
                                  "VERSION=\"1\">\n<DP>\"1,1\"</DP>\n<GRAPH>\n<PD ID=\"1\"><R>0,0,21000,29700</R>\n"
                                  "<PN ID=\"2\"><C>255</C><W>10</W></PN>\n<FN ID=\"3\"><C>0</C><N>\"Liberation "
                                  "Sans\"</N><W>400</W><CS>238</CS></FN>\n");
    for (int i = 0; i < kRects; ++i) {
        // 35 rectangles a row in 20 rows; the last ends at y 7640, above the first label at 8000,
        // so no rectangle lies under a field.
        const int x = 500 + (i % 35) * 580, y = 500 + (i / 35) * 360;
        text += QStringLiteral("<RC ID=\"%1\"><R>%2,%3,%4,%5</R></RC>\n")
                    .arg(10 + i)
                    .arg(x)
                    .arg(y)
                    .arg(x + 500)
                    .arg(y + 300);
    }
    for (int i = 0; i < kFields; ++i) {
        const render::TPoint c = HvbFieldCentre(i);
        text += QStringLiteral("<LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>x</TX></LL>\n")
                    .arg(2000 + i)
                    .arg(c.X - 600)
                    .arg(c.Y - 250)
                    .arg(c.X + 600)
                    .arg(c.Y + 250);
    }
    text += QStringLiteral("</PD>\n<FIELDSDEF>\n");
    // The third number must repeat the label's ID, which is how field i refers to its label. The
    // ID ranges 10 to 709, 2000 to 2299 and 5000 to 5299 do not overlap.
    for (int i = 0; i < kFields; ++i)
        text += QStringLiteral("<SF ID=\"%1\"><S>F%2</S><GID>%3</GID></SF>\n").arg(5000 + i).arg(i).arg(2000 + i);
    text += QStringLiteral("</FIELDSDEF>\n</GRAPH>\n</FDEF>\n"
                           "<DOCDATA ID=\"G-1\"><FDS>\"GEN\"</FDS><FDV>\"1\"</FDV></DOCDATA>\n</root>\n");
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
        bench::LoadFormSetText(*set, HvbText());
        print::TVKD2VCLCustomDocumentsEditor editor;
        editor.resize(900, 1300);
        editor.SetScale(-1);
        editor.SetFormuls(&formuls);
        editor.UpdatePanels();
        editor.show();
        editor.UpdatePanelsPosition();
        QImage image(editor.size(), QImage::Format_RGB32);
        int field = 0;
        const auto move = [&] {
            // Advances first, so the first move goes to field 1, and after field 299 comes field
            // 0. Each move thus changes the hovered field.
            field = (field + 1) % kFields;
            print::TVKD2VCLCustomPagePanel* page = editor.PagePanels(0);
            // From page units to pixels within the page panel; adding the panel's position gives
            // the viewport coordinates the event needs.
            const render::TPoint p = page->LPToDP(HvbFieldCentre(field));
            const QPointF at(page->pos() + QPoint(p.X, p.Y));
            QMouseEvent event(QEvent::MouseMove, at, editor.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
            // sendEvent returns only after the event is handled, so the painting below already
            // sees the new hover state.
            QApplication::sendEvent(editor.viewport(), &event);
            QPainter painter(&image);
            editor.render(&painter);
        };
        move();
        int yellow = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Pure yellow (255, 255, 0) counts, while white fails on its blue part.
                yellow += qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80 ? 1 : 0;
            }
        if (editor.PagePanelsCount() != 1 || yellow < 20) {
            std::fprintf(stderr, "bench_hover: no frame painted under the pointer (%d yellow pixels)\n", yellow);
            rc = 1;
        } else {
            // The lambda holds field by reference, so the pointer goes on from where the checked
            // move left it.
            std::printf("LATENCY hover_ms %.3f\n", bench::MedianWallMs(move, 41));
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return rc;
}
