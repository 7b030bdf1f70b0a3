// A character typed into the precision editor open over one field of a 2,000-field form
// (one page of 2,000 label fields): the key sent to the editor and the editor painted
// into an image. Checks that every key reached the text. Prints LATENCY
// printview_keystroke_ms, the median wall time of one key: the print view's precision
// editor, not the page editor a user fills a form in.
#include "bench/formsettext.h"
#include "bench/support.h"
#include "core/startup.h"
#include "model/older/fielddefinition.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/views/documentsviewer.h"
#include "print/views/vcleditors.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

// Builds a form and one document as text, loads them into a form set, opens the editor over field
// 5000 and times a closure that sends one key and renders the editor. KsbText supplies the text;
// main does the rest, attaching and loading the set before the viewer gets it and laying the
// viewer out before the editor opens. One key outside the timing proves the path first, then the
// timed keys compare the text length with a running count.
constexpr int kFields = 2000;

QString KsbText()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<FDEF SYMBOL=\"GEN\" "
                                  "VERSION=\"1\">\n<DP>\"1,1\"</DP>\n<GRAPH>\n<PD ID=\"1\"><R>0,0,21000,29700</R>\n"
                                  "<FN ID=\"3\"><C>0</C><N>\"Liberation Sans\"</N><W>400</W><CS>238</CS></FN>\n");
    for (int i = 0; i < kFields; ++i) {
        // Twenty columns by a hundred rows fit the 21000 by 29700 page: label 1999 is in column
        // 19, row 99, so it starts at 19500,29210 and ends at 20450,29460. One more row would end
        // at 29750, below the page.
        const int x = 500 + (i % 20) * 1000, y = 500 + (i / 20) * 290;
        // Label 0 runs from 500 to 9500 and so lies across labels 1 to 8 of its row. The other
        // labels are 950 wide in steps of 1000, which leaves 50 between them.
        text += QStringLiteral("<LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>x</TX></LL>\n")
                    .arg(100 + i)
                    .arg(x)
                    .arg(y)
                    .arg(x + (i == 0 ? 9000 : 950))
                    .arg(y + 250);
    }
    text += QStringLiteral("</PD>\n<FIELDSDEF>\n");
    // GID ties field i to label i: field 5000 with symbol F0 points at label 100. main looks the
    // field up by the number 5000, so the base here and the one there must change together.
    for (int i = 0; i < kFields; ++i)
        text += QStringLiteral("<SF ID=\"%1\"><S>F%2</S><GID>%3</GID></SF>\n").arg(5000 + i).arg(i).arg(100 + i);
    text += QStringLiteral("</FIELDSDEF>\n</GRAPH>\n</FDEF>\n<DOCDATA ID=\"G-1\"><FDS>\"GEN\"</FDS><FDV>\"1\"</FDV>"
                           "<S S=\"F0\"><V>\"\"</V></S></DOCDATA>\n</root>\n");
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
        // This block ends before the shutdown calls, so the viewer and the form set holder are
        // destroyed while the model is still up. The editor is declared after formuls, whose
        // address it receives, and therefore goes first.
        print::TVKD2VCLFormuls formuls;
        auto* set = new model::TVKD2Formuls;
        formuls.SetFormuls(set);
        bench::LoadFormSetText(*set, KsbText());
        print::TVKD2VCLCustomDocumentsEditor editor;
        editor.resize(900, 1300);
        editor.SetScale(-1);
        editor.SetFormuls(&formuls);
        editor.UpdatePanels();
        editor.show();
        editor.UpdatePanelsPosition();
        model::TVKD2FormulData* doc = set->FormulDataByID(QStringLiteral("G-1"));
        model::TVKD2FieldDefinition* field =
            doc ? doc->FormulDesign()->DataFieldsDefinitions()->FieldByID(5000) : nullptr;
        auto* edit = field && editor.OpenEdit(nullptr, field, false)
            ? dynamic_cast<print::TVKD2VCLPrecisionEdit*>(editor.Editor())
            : nullptr;
        if (!edit) {
            std::fprintf(stderr, "bench_keystroke: no editor opened\n");
            rc = 1;
        } else {
            QImage image(edit->size(), QImage::Format_RGB32);
            int typed = 0;
            const auto key = [&] {
                // Keeps the text short however many runs there are: the 31st call finds 30
                // characters, clears them and types the first again. typed returns to 0 with the
                // text, or the length check would fail after a clear.
                if (edit->Text().size() >= 30) {
                    edit->SetText(QString());
                    typed = 0;
                }
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                // sendEvent returns after the press has been handled, so the render below shows
                // the new character and both costs fall inside the call.
                QApplication::sendEvent(edit, &press);
                ++typed;
                QPainter painter(&image);
                edit->render(&painter);
            };
            key();
            if (edit->Text() != QStringLiteral("a")) {
                std::fprintf(stderr, "bench_keystroke: the key did not reach the text\n");
                rc = 1;
            } else {
                // Stays false once a length differs, so a lost key is remembered even if a later
                // clear brings the text and the count level again.
                bool all = true;
                const double median = bench::MedianWallMs(
                    [&] {
                        key();
                        all = all && edit->Text().size() == typed;
                    },
                    41);
                if (!all) {
                    std::fprintf(stderr, "bench_keystroke: a key was lost\n");
                    rc = 1;
                } else {
                    std::printf("LATENCY printview_keystroke_ms %.3f\n", median);
                }
            }
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return rc;
}
