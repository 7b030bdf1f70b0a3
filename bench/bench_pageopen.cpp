// Opening a large form in the editor: a generated definition of 10 pages, 2,000 fields
// and 30,000 elements (per page 200 field rectangles with their value labels, 2,000
// lines, 400 labels and 200 rectangles), from giving it to the document
// (DefFormularza: every page's first pass, the field rectangles) to its first page
// painted into an image (that page's second pass and its paint). "LATENCY
// pageopen_ms": the median wall time over 9 runs. The target is 100 ms.
#include "core/startup.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Measures how long a new document takes to accept a large form and paint its first page.
// GeneratedForm builds the definition as text and Load parses it, both once and untimed. Each run
// then creates its own document around that shared definition and paints into the same image. The
// constants here set both the generated content and the field count main expects, so a change
// carries through to the check.
constexpr int kPages = 10;
constexpr int kFieldsPerPage = 200;
constexpr int kLinesPerPage = 2000;
constexpr int kLabelsPerPage = 400;
constexpr int kRectsPerPage = 200;

QString GeneratedForm()
{
    QString text = QStringLiteral("<FDEF S=\"GEN\" V=\"1\">\n<C>Formularz generowany</C><SC>GEN</SC>\n<GRAPHICS>\n");
    // Collected apart from the drawing elements because the field definitions follow all the pages
    // in the text, while their ids are handed out page by page.
    QString fields;
    // One counter serves pages and elements across the whole form, so no id occurs twice and a
    // field can name its elements by id alone.
    int id = 1;
    for (int page = 0; page < kPages; ++page) {
        text += QStringLiteral("<PD ID=\"%1\">\n").arg(id++);
        text += QStringLiteral("<PEN><C>0</C><W>5</W><S>SOLID</S></PEN><BRUSH><C>15790320</C><S>SOLID</S></BRUSH>\n"
                               "<FN><N>Arial</N><C>0</C><W>400</W></FN>\n");
        for (int i = 0; i < kLinesPerPage; ++i) {
            // Fills columns of 100 rows: i = 101 gives x = 195, y = 128. Even lines run 90 units
            // across and odd ones 25 units down; the place marker that occurs twice in each
            // pattern is filled by a single arg call.
            const int y = 100 + (i % 100) * 28, x = 100 + (i / 100) * 95;
            text += i % 2 == 0
                ? QStringLiteral("<PL ID=\"%1\"><XY>%2,%3,%4,%3</XY></PL>\n").arg(id++).arg(x).arg(y).arg(x + 90)
                : QStringLiteral("<PL ID=\"%1\"><XY>%2,%3,%2,%4</XY></PL>\n").arg(id++).arg(x).arg(y).arg(y + 25);
        }
        for (int i = 0; i < kRectsPerPage; ++i) {
            // Four columns of 50 rectangles, 450 wide at a step of 480, which leaves gaps of 30.
            const int y = 100 + (i % 50) * 56, x = 100 + (i / 50) * 480;
            text += QStringLiteral("<RC ID=\"%1\"><R>%2,%3,%4,%5</R></RC>\n")
                        .arg(id++)
                        .arg(x)
                        .arg(y)
                        .arg(x + 450)
                        .arg(y + 50);
        }
        for (int i = 0; i < kLabelsPerPage; ++i) {
            // Four columns of 100 labels, on the same row step of 28 as the lines.
            const int y = 100 + (i % 100) * 28, x = 100 + (i / 100) * 480;
            text += QStringLiteral("<LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>\"Pozycja %6 opisu pola\"</TX></LL>\n")
                        .arg(id++)
                        .arg(x)
                        .arg(y)
                        .arg(x + 300)
                        .arg(y + 25)
                        .arg(i + 1);
        }
        for (int i = 0; i < kFieldsPerPage; ++i) {
            const int y = 110 + (i % 100) * 28, x = 420 + (i / 100) * 960;
            // Initialised left to right, so the value label's id is always the rectangle's id plus
            // one.
            const int rect = id++, value = id++;
            text += QStringLiteral("<FRC ID=\"%1\"><R>%2,%3,%4,%5</R><FS>P%6</FS></FRC>\n")
                        .arg(rect)
                        .arg(x)
                        .arg(y)
                        .arg(x + 400)
                        .arg(y + 22)
                        .arg(page * kFieldsPerPage + i + 1);
            text += QStringLiteral("<ML ID=\"%1\"><R>%2,%3,%4,%5</R><AL>right</AL></ML>\n")
                        .arg(value)
                        .arg(x)
                        .arg(y)
                        .arg(x + 400)
                        .arg(y + 22);
            // Ties the field name to both of its elements, the rectangle and the value label,
            // through their ids.
            fields += QStringLiteral("<SF><S>P%1</S><GID>%2,%3</GID></SF>\n")
                          .arg(page * kFieldsPerPage + i + 1)
                          .arg(rect)
                          .arg(value);
        }
        text += QStringLiteral("</PD>\n");
    }
    text += QStringLiteral("</GRAPHICS>\n<FIELDSDEF>\n") + fields + QStringLiteral("</FIELDSDEF>\n</FDEF>\n");
    return text;
}

// The returned pointer holds its own reference, so the definition outlives the parser and loader
// that end here. It can be null, which main checks.
platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> Load(const QString& Text)
{
    platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(Text);
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    return loader.DefinicjaFormularza();
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, and whatever the caller chose, so the run needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        // Held in this block so that it is released before the model and the core shut down.
        const auto definition = Load(GeneratedForm());
        if (!definition) {
            std::fprintf(stderr, "bench_pageopen: the generated form does not load\n");
            return 1;
        }
        QImage image(850, 1200, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times;
        int fields = 0, shapes = 0;
        // Ten runs with the first left out give the nine times of the median.
        for (int run = 0; run < 10; ++run) {
            // Clearing the previous run's picture happens before the clock starts.
            image.fill(Qt::white);
            const auto start = std::chrono::steady_clock::now();
            // Constructed inside the timed part but destroyed at the end of the loop body, after
            // the end time is taken, so tearing it down is not counted.
            editor::TFMDokument document;
            document.SetDefFormularza(definition.Get());
            editor::TFMRysownik* first = document.Rysownik(0);
            {
                // The block ends the painter before the clock is read, so finishing the paint is
                // included.
                QPainter painter(&image);
                // Both axes use the width's factor, which keeps the page's proportions.
                painter.scale(image.width() / first->OriginalWidth(), image.width() / first->OriginalWidth());
                first->PaintContent(painter, {first->boundingRect()});
            }
            const auto end = std::chrono::steady_clock::now();
            if (run > 0) // the first run loads fonts and glyphs
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            // Counted anew in each run and outside the timing; the check below sees the last run's
            // total.
            fields = 0;
            for (int i = 0; i < document.RysownikCount(); ++i)
                fields += document.Rysownik(i)->FieldRectangleCount();
            shapes = int(first->MainShapeList().size());
        }
        // 10 pages of 200 fields must give 2,000. A mismatch makes the exit code 1, but the
        // figures are still printed.
        if (fields != kPages * kFieldsPerPage) {
            std::fprintf(stderr, "bench_pageopen: %d field rectangles, expected %d\n", fields, kPages * kFieldsPerPage);
            result = 1;
        }
        std::sort(times.begin(), times.end());
        std::printf("# %d field rectangles, %d shapes on the first page\n", fields, shapes);
        // With nine sorted times, index 4 is the middle one.
        std::printf("LATENCY pageopen_ms %.1f\n", times[times.size() / 2]);
    }
    // The model was started after the core, so it is shut down first.
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
