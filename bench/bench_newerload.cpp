// Loading a generated ten-page form definition (about 10,000 graphic elements and
// 2,000 field definitions) into the newer model's object tree, with everything done
// after reading, against libxml2 parsing and freeing the same bytes. Both start from
// the file's UTF-8 bytes: ours decodes and splits them into lines, as a definition
// read from disk is, inside the measurement.

#include "bench/support.h"
#include "core/xml/simplexml.h"
#include "core/xml/xmlstructure.h"
#include "model/newer/formdefinition.h"
#include "model/newer/xmlloader.h"
#include "platform/runtime/stringlist.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>

namespace {

using platform::IntfPtr;

// Writes a form definition as text, counting the elements that carry an ID, and measures two ways
// of reading it. Generate fills this struct once and TheInput hands the same copy to the check and
// to both benchmarks, so neither can run on different bytes. main first loads the text with both
// parsers and compares their element counts with the generator's own. The benchmarks run only when
// the three agree and the loader reports no errors, so a fast but incomplete load is never timed.
struct Input
{
    QString text;
    // The same content as text, encoded at the end of Generate. It is longer than text in units,
    // because the Polish letters take two bytes each.
    QByteArray utf8;
    int withId = 0; // elements written with an ID
};

Input Generate()
{
    Input in;
    QString& t = in.text;
    int id = 0;
    // Hands out IDs from 1 upwards without gaps and counts them. Anything written with an ID must
    // take it from here, or the check in main fails. The total is 10 pages, 10,000 graphic
    // elements and 2,000 fields, 12,010 in all.
    auto nextId = [&] {
        ++in.withId;
        return ++id;
    };
    const QString caption = QStringLiteral("Kwota należnego podatku do zapłaty w terminie, po odliczeniu zaliczek "
                                           "pobranych przez płatnika w roku podatkowym; jeżeli różnica jest ujemna, "
                                           "należy wpisać 0 (zero). Kwotę zaokrągla się do pełnych złotych.");
    t += "<FDEF S=\"PIT-37\" V=\"27\">\r\n<DC>,</DC><TC>.</TC><DTC>-</DTC><DTF>dd-MM-yyyy</DTF>\r\n"
         "<C>Zeznanie o wysokości osiągniętego dochodu</C><SC>PIT-37 (27)</SC><FV>27</FV>\r\n<GRAPHICS>\r\n";
    QList<int> graphicIds;
    for (int page = 0; page < 10; ++page) {
        t += QStringLiteral("<PD ID=\"%1\"><M>100,150</M>\r\n").arg(nextId());
        for (int i = 0; i < 1000; ++i) {
            // Twenty times a page a new layer, pen and font are written. They have no ID and so
            // stay out of the count. The layer number i % 200 cycles through 0, 50, 100 and 150.
            if (i % 50 == 0)
                t += QStringLiteral("<LY><CP>\"Warstwa %1\"</CP><S>L%1</S></LY>"
                                    "<PEN><C>%2</C><W>%3</W><S>SOLID</S></PEN>"
                                    "<FN><N>Arial CE</N><C>0</C><W>400</W><S>B</S></FN>\r\n")
                         .arg(i % 200)
                         .arg(i % 3)
                         .arg(10 + 10 * (i % 2));
            // A grid of 40 columns and 25 rows, the same on each page: i = 999 gives column 39 and
            // row 24, so x = 2050 and y = 3080.
            const int x = 100 + (i % 40) * 50;
            const int y = 200 + (i / 40) * 120;
            const int element = nextId();
            switch (i % 5) {
            case 0:
                // %3 is used twice, so both ends share one y and the line is horizontal: the first
                // element, ID 2, becomes "100,200,140,200".
                t += QStringLiteral("<PL ID=\"%1\"><XY>%2,%3,%4,%3</XY></PL>\r\n")
                         .arg(element)
                         .arg(x)
                         .arg(y)
                         .arg(x + 40);
                break;
            case 1:
                // The caption is filled in last, so a percent sign with a digit in it could not be
                // taken for a marker by a later arg call. The same order is kept for the field
                // definitions below.
                t += QStringLiteral("<LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>\"%6 (poz. %1)\"</TX><AE>0</AE></LL>\r\n")
                         .arg(element)
                         .arg(x)
                         .arg(y)
                         .arg(x + 45)
                         .arg(y + 100)
                         .arg(caption);
                // Labels and field rectangles alone are collected for linking to fields: two of
                // each five elements, 400 a page and 4,000 in all.
                graphicIds << element;
                break;
            case 2:
                t += QStringLiteral("<RC ID=\"%1\"><R>%2,%3,%4,%5</R></RC>\r\n")
                         .arg(element)
                         .arg(x)
                         .arg(y)
                         .arg(x + 45)
                         .arg(y + 100);
                break;
            case 3:
                t += QStringLiteral("<FRC ID=\"%1\"><R>%2,%3,%4,%5</R><FS>P_%1</FS></FRC>\r\n")
                         .arg(element)
                         .arg(x)
                         .arg(y)
                         .arg(x + 45)
                         .arg(y + 100);
                graphicIds << element;
                break;
            default:
                t += QStringLiteral(
                         "<ML ID=\"%1\"><R>%2,%3,%4,%5</R><TX>\"m\"</TX><AL>left</AL><MGLT>MFX</MGLT></ML>\r\n")
                         .arg(element)
                         .arg(x)
                         .arg(y)
                         .arg(x + 45)
                         .arg(y + 100);
                break;
            }
        }
        t += "</PD>\r\n";
    }
    t += "</GRAPHICS>\r\n<FIELDSDEF>\r\n";
    for (int i = 0; i < 2000; ++i) {
        // Each field takes the next two IDs: field 0 gets 3 and 5, field 1 gets 8 and 10. The last
        // index is 2 * 1999 + 1 = 3999, so the 4,000 IDs are used once each and the remainder
        // matters only if the counts change. The list must not be empty.
        const int a = graphicIds[(2 * i) % graphicIds.size()];
        const int b = graphicIds[(2 * i + 1) % graphicIds.size()];
        // Odd numbers become SF elements with a long caption, even ones CF elements with a value.
        // In "%2.25" the dot ends the marker, so field 4 gets 4.25.
        if (i % 2)
            t += QStringLiteral("<SF ID=\"%1\"><S>P_%2</S><CP>\"Pole %2: %5\"</CP><ML>40</ML><GID>%3,%4</GID></SF>\r\n")
                     .arg(nextId())
                     .arg(i)
                     .arg(a)
                     .arg(b)
                     .arg(caption);
        else
            t += QStringLiteral("<CF ID=\"%1\"><S>P_%2</S><V>%2.25</V><D>2</D><GID>%3,%4</GID></CF>\r\n")
                     .arg(nextId())
                     .arg(i)
                     .arg(a)
                     .arg(b);
    }
    t += "</FIELDSDEF>\r\n</FDEF>\r\n";
    in.utf8 = t.toUtf8();
    return in;
}

const Input& TheInput()
{
    // Built on the first call, which main makes before the benchmarks start, so generating the
    // text is never part of a measured time.
    static const Input input = Generate();
    return input;
}

// Elements in the loaded definition, apart from the drawing and the field container.
int LoadOnce(model::TVKD5XMLLoader& loader, const platform::TStringList& lines)
{
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    auto* def = model::ObjectAs<model::TVKD5DefinicjaFormularza>(loader.DefinicjaFormularza());
    // For this input the definition must report 12,012 elements to give 12,010. A result of
    // another class gives -1, which can match no count of elements.
    return def ? def->AllElementsCount() - 2 : -1;
}

IntfPtr<core::ITarn2LIBSimpleXMLParser> NewParser()
{
    return core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
}

void BM_NewerLoad_Ours(benchmark::State& state)
{
    const QByteArray& bytes = TheInput().utf8;
    // The parser is made once and reused by the loaders of all iterations, so its construction is
    // not timed.
    IntfPtr<core::ITarn2LIBSimpleXMLParser> parser = NewParser();
    for (auto _ : state) {
        // The line list is local to the iteration: decoding, splitting and freeing the lines all
        // count, as the parse and free do on the libxml2 side.
        platform::TStringList lines;
        lines.SetText(QString::fromUtf8(bytes));
        model::TVKD5XMLLoader loader(parser); // one loader per load; the tree is freed with it
        benchmark::DoNotOptimize(LoadOnce(loader, lines));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TheInput().utf8.size());
}

// Siblings are walked by the loop and only children by recursion, so the stack grows with the
// nesting depth and not with the thousand elements of a page. A null node gives 0. FDEF, the root
// here, has no ID and is not counted.
int CountWithId(xmlNodePtr node)
{
    int n = 0;
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlHasProp(node, reinterpret_cast<const xmlChar*>("ID")))
            ++n;
        n += CountWithId(node->children);
    }
    return n;
}

void BM_NewerLoad_Libxml2(benchmark::State& state)
{
    const QByteArray& bytes = TheInput().utf8;
    for (auto _ : state) {
        // The text has no XML declaration and no encoding is passed, so libxml2 reads it as UTF-8,
        // its default.
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

BENCHMARK(BM_NewerLoad_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_NewerLoad_Libxml2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    const QByteArray& bytes = TheInput().utf8;
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    // If the parse fails, doc and its root are null and the count is 0, which the comparison with
    // withId below turns into a failure.
    const int reference = CountWithId(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    platform::TStringList lines;
    lines.SetText(TheInput().text);
    model::TVKD5XMLLoader loader(NewParser());
    const int ours = LoadOnce(loader, lines);
    std::printf("newerload input: %lld bytes, %d elements with an ID\n", static_cast<long long>(bytes.size()),
                reference);
    // Comparing with withId as well catches the case where both parsers miss the same elements and
    // agree on a wrong number.
    if (ours != reference || reference != TheInput().withId || loader.ErrorCount() != 0) {
        std::fprintf(stderr, "newerload: loaded %d elements, libxml2 found %d, %d errors\n", ours, reference,
                     loader.ErrorCount());
        return EXIT_FAILURE;
    }
    // The names are matched as text, so they must be kept equal to the functions registered above
    // when one is renamed.
    bench::AddRatio("newerload", "BM_NewerLoad_Ours", "BM_NewerLoad_Libxml2");
    return bench::RunAndReport(argc, argv);
}
