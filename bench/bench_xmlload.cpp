// Loading a form-definition-like XML file's UTF-8 bytes into an object tree through the
// simple XML parser and the structure loader, against libxml2 parsing and freeing the
// same bytes.

#include "bench/support.h"
#include "core/xml/simplexml.h"
#include "core/xml/xmlstructure.h"
#include "platform/runtime/stringlist.h"

#include <libxml/parser.h>

#include <cstdio>
#include <vector>

namespace {

using core::ITarn2LIBInterfacedObjectForStructureXML;
using platform::IntfPtr;

// An element that keeps its children and a few attributes, as the model's elements do.
class TBenchElement : public core::TTarn2LIBInterfacedObjectForStructureXML
{
public:
    // Returns true for a name it stores and false for the rest. Symbol and version share one
    // field, so the later of the two stays; an ID that is not a number becomes 0.
    bool AddAttribute(const QString& AName, const QString& AValue) override
    {
        if (AName == u"ID") {
            FID = AValue.toInt();
            return true;
        }
        if (AName == u"S" || AName == u"SYMBOL" || AName == u"V") {
            FSymbol = AValue;
            return true;
        }
        return false;
    }
    // Returns the new child's index, 0 for the first. The interface pointers hold the children for
    // as long as their parent lives, so releasing the root releases the tree.
    int32_t AddElement(ITarn2LIBInterfacedObjectForStructureXML* AElement, const QString&) override
    {
        FChildren.emplace_back(AElement);
        return int32_t(FChildren.size()) - 1;
    }

private:
    int32_t FID = 0;
    QString FSymbol;
    std::vector<IntfPtr<ITarn2LIBInterfacedObjectForStructureXML>> FChildren;
};

// Shortens the schema below: Class<T> is the creator function for T, passed wherever a node is
// registered.
template <class T>
constexpr core::TStructureXMLClass Class = core::CreateStructureXML<T>;

// Describes the tree that Generate writes, so the two must change together: an element the loader
// rejects ends the benchmark with a load error. Each call returns the node to which the next level
// is attached. Elements that the input repeats under one parent, such as PAGEDEF, LABEL and SF,
// have 0, 0 as their last two numbers.
void BuildSchema(core::TTarn2LibXMLStructure& schema)
{
    using namespace core;
    // A node is registered under its long and short names; the input mixes them, for example
    // PAGEDEF but M, RECT but HF.
    auto* fdef = schema.RegisterNode(Class<TBenchElement>, {"FORMULDEFINITION", "FDEF"}, 1, 1);
    fdef->AddXMLAttribute({"S", "SYMBOL"}, {256}, 1, 1);
    fdef->AddXMLAttribute({"V", "VERSION"}, {256}, 0, 1);
    for (const char* name : {"DC", "TC", "DTC", "DTF", "C", "SC"})
        fdef->AddXMLStructureNode(Class<TTarn2LIBString>, {name}, 0, 1);
    fdef->AddXMLStructureNode(Class<TTarn2LIBInteger>, {"FORMULVERSION", "FV"}, 0, 1);

    auto* graphics = fdef->AddXMLStructureNode(Class<TBenchElement>, {"GRAPHICS"}, 0, 1);
    auto* page = graphics->AddXMLStructureNode(Class<TBenchElement>, {"PAGEDEF", "PD"}, 0, 0);
    page->AddXMLStructureNode(Class<TTarn2LIBPoint>, {"MARGINS", "M"}, 0, 1);
    auto* pen = page->AddXMLStructureNode(Class<TBenchElement>, {"PEN"}, 0, 0);
    pen->AddXMLStructureNode(Class<TTarn2LIBInteger>, {"WIDTH", "W"}, 0, 1);
    // The input writes the colour as # and six hexadecimal digits, not as a decimal number.
    pen->AddXMLStructureNode(Class<TTarn2LIBInteger>, {"COLOR", "C"}, 1, 1);
    pen->AddXMLStructureNode(Class<TTarn2LIBStringDynArray>, {"STYLE", "S"}, 0, 1);
    auto* label = page->AddXMLStructureNode(Class<TBenchElement>, {"LABEL", "LL"}, 0, 0);
    // The input gives four numbers, x and y of two corners, which are read as an array of points.
    label->AddXMLStructureNode(Class<TTarn2LIBPointDynArray>, {"RECT", "R"}, 1, 1);
    label->AddXMLStructureNode(Class<TTarn2LIBString>, {"TEXT", "TX"}, 0, 1);
    label->AddXMLStructureNode(Class<TTarn2LIBInteger>, {"ANGLE", "AE"}, 0, 1);
    label->AddXMLStructureNode(Class<TTarn2LIBString>, {"HIDEFILTER", "HF"}, 0, 1);

    auto* fields = fdef->AddXMLStructureNode(Class<TBenchElement>, {"FIELDSDEF"}, 0, 0);
    auto* stringField = fields->AddXMLStructureNode(Class<TBenchElement>, {"STRINGFIELD", "SF"}, 0, 0);
    stringField->AddXMLAttribute({"S", "SYMBOL"}, {256}, 0, 1); // written as a child element
    stringField->AddXMLStructureNode(Class<TTarn2LIBString>, {"VALUE", "V"}, 0, 1);
    stringField->AddXMLStructureNode(Class<TTarn2LIBInteger>, {"MAXLENGTH", "ML"}, 0, 1);
    stringField->AddXMLStructureNode(Class<TTarn2LIBIntegerDynArray>, {"GRAPHICID", "GID"}, 0, 0);
    stringField->AddXMLStructureNode(Class<TTarn2LIBString>, {"CAPTION", "CP"}, 0, 0);
    auto* currencyField = fields->AddXMLStructureNode(Class<TBenchElement>, {"CURRENCYFIELD", "CF"}, 0, 0);
    currencyField->AddXMLAttribute({"S", "SYMBOL"}, {256}, 0, 1);
    currencyField->AddXMLStructureNode(Class<TTarn2LIBDouble>, {"VALUE", "V"}, 0, 1);
    currencyField->AddXMLStructureNode(Class<TTarn2LIBInteger>, {"DEC", "D"}, 0, 1);
    currencyField->AddXMLStructureNode(Class<TTarn2LIBIntegerDynArray>, {"GRAPHICID", "GID"}, 0, 0);
    currencyField->AddXMLStructureNode(Class<TTarn2LIBString>, {"CAPTION", "CP"}, 0, 0);
}

// Both benchmarks read utf8, so they work on identical bytes; elements is counted while the text
// is written and is just printed.
struct Input
{
    QString text;
    QByteArray utf8;
    int elements = 0;
};

// About 3 MB and 30,000 elements: ten pages of labels with pens, then the fields.
Input Generate()
{
    // The short names refer into the result, so the text and the count grow in place. The count is
    // kept by hand: a changed template needs its n changed too. The total is 8 up to GRAPHICS,
    // 2,450 for each of ten pages, 1 for FIELDSDEF and 5,000 for the fields, 29,509 together.
    Input in;
    QString& t = in.text;
    int& n = in.elements;
    int id = 0;
    // The Polish letters take two bytes each in UTF-8, so decoding is part of the work. The text
    // has no markup characters, which would need escaping, and no percent sign, which the chained
    // arg calls below could take for a marker.
    const QString caption = QStringLiteral("Zażółć gęślą jaźń: kwota należnego podatku, do zapłaty w terminie, "
                                           "po odliczeniu zaliczek pobranych przez płatnika w roku podatkowym. "
                                           "Należy wpisać kwotę z poz. 125 pomniejszoną o ulgi, o których mowa "
                                           "w art. 27f ustawy, oraz o kwoty zaniechanego poboru podatku; "
                                           "jeżeli różnica jest ujemna, należy wpisać 0 (zero). Kwotę zaokrągla "
                                           "się do pełnych złotych zgodnie z art. 63 Ordynacji podatkowej.");
    t += "<FDEF S=\"PIT-37\" V=\"27\">\r\n";
    ++n;
    for (const char* v : {"<DC>,</DC>", "<TC>.</TC>", "<DTC>-</DTC>", "<DTF>yyyy-mm-dd</DTF>",
                          "<C>Zeznanie o wysokości osiągniętego dochodu</C>", "<FV>27</FV>"}) {
        t += QStringLiteral("  %1\r\n").arg(QLatin1String(v));
        ++n;
    }
    t += "  <GRAPHICS>\r\n";
    ++n;
    for (int page = 0; page < 10; ++page) {
        t += QStringLiteral("    <PAGEDEF ID=\"%1\">\r\n      <M>100,150</M>\r\n").arg(++id);
        n += 2;
        for (int i = 0; i < 480; ++i) {
            // Twelve pens a page, at i = 0, 40, up to 440. For i = 40 the width is 1 and the
            // colour #102058.
            if (i % 40 == 0) {
                t += QStringLiteral("      <PEN ID=\"%1\"><W>%2</W><C>#%3</C><S>psSolid, \"ps Dash\"</S></PEN>\r\n")
                         .arg(++id)
                         .arg(i % 3)
                         .arg(0x102030 + i, 6, 16, QLatin1Char('0'));
                n += 4;
            }
            // For i = 1 the rectangle is 107,2011,5301,2461 and the angle 900; the angles run
            // through 0, 900, 1800 and 2700. The five elements counted are LABEL and its four
            // children.
            t += QStringLiteral("      <LABEL ID=\"%1\">\r\n        <RECT>%2,%3,%4,%5</RECT>\r\n"
                                "        <TEXT>\"%6 %7\"</TEXT>\r\n        <ANGLE>%8</ANGLE>\r\n"
                                "        <HF>P_%9</HF>\r\n      </LABEL>\r\n")
                     .arg(++id)
                     .arg(100 + i * 7)
                     .arg(2000 + i * 11)
                     .arg(5300 + i)
                     .arg(2450 + i * 11)
                     .arg(caption)
                     .arg(i)
                     .arg(i % 4 * 900)
                     .arg(i);
            n += 5;
        }
        t += "    </PAGEDEF>\r\n";
    }
    t += "  </GRAPHICS>\r\n  <FIELDSDEF>\r\n";
    ++n;
    for (int i = 0; i < 1000; ++i) {
        // Odd numbers give string fields and even ones currency fields, 500 of each. For i = 1 the
        // field is P_1 with ML 21 and GID 2,3; for i = 2 it is P_2 with GID 4. One id counter runs
        // through pages, pens, labels and fields, so no ID repeats.
        if (i % 2)
            t += QStringLiteral("    <SF ID=\"%1\"><S>P_%2</S><V>\"%3\"</V><ML>%4</ML><GID>%5,%6</GID></SF>\r\n")
                     .arg(++id)
                     .arg(i)
                     .arg(caption.left(40))
                     .arg(20 + i % 50)
                     .arg(i * 2)
                     .arg(i * 2 + 1);
        else
            t += QStringLiteral("    <CF ID=\"%1\"><S>P_%2</S><V>x%3.25</V><D>2</D><GID>%4</GID></CF>\r\n")
                     .arg(++id)
                     .arg(i)
                     .arg(i * 1000)
                     .arg(i * 2);
        n += 5;
    }
    t += "  </FIELDSDEF>\r\n</FDEF>\r\n";
    in.utf8 = t.toUtf8();
    return in;
}

// Built on the first call and kept until the program ends. That call comes from main, so no
// benchmark times the generation.
const Input& TheInput()
{
    static const Input input = Generate();
    return input;
}

// From the file's UTF-8 bytes to the object tree, as a form definition is read: the
// bytes into lines, the lines into a new parser (a parser given the text it already
// holds would keep its document and skip the parse), the tree built and freed.
void BM_XmlLoad_Ours(benchmark::State& state)
{
    // The schema is built once, outside the loop, and serves each iteration; its cost is not part
    // of the result.
    core::TTarn2LibXMLStructure schema;
    BuildSchema(schema);
    const QByteArray& bytes = TheInput().utf8;
    QString errors;
    for (auto _ : state) {
        platform::TStringList lines;
        lines.LoadFromBytes(bytes, platform::TTextEncoding::UTF8);
        auto parser =
            core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
        core::TTarn2LibXMLLoader loader(parser);
        IntfPtr<ITarn2LIBInterfacedObjectForStructureXML> result = loader.LoadFromXML(lines, &schema);
        benchmark::DoNotOptimize(result.Get());
        // A failure is noted here and reported after the loop; when several iterations fail, the
        // last one's message is kept. The lines, parser and loader are local to the loop body, so
        // releasing them is timed as well.
        if (!result || loader.ErrorCount() != 0)
            errors = loader.ErrorCount() ? loader.GetErrors(0) : QStringLiteral("no tree");
        result = nullptr; // the object tree is freed inside the measurement, like the document
    }
    if (!errors.isEmpty())
        state.SkipWithError(("load errors: " + errors.toStdString()).c_str());
    // Total bytes over the iterations, from which the library derives a throughput comparable with
    // the other benchmark's.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_XmlLoad_Libxml2(benchmark::State& state)
{
    const QByteArray& bytes = TheInput().utf8;
    for (auto _ : state) {
        // No encoding is passed and the text declares none, so libxml2 reads it as UTF-8, the XML
        // default. XML_PARSE_NONET keeps it from fetching anything over the network.
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        // The root is asked for only when there is a document; xmlFreeDoc below accepts null, so a
        // failed parse needs no branch of its own.
        if (!doc || !xmlDocGetRootElement(doc))
            state.SkipWithError("libxml2 could not parse the text");
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The function names become the benchmark names, and main passes them to AddRatio as strings, so a
// renamed function must be renamed there too.
BENCHMARK(BM_XmlLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoad_Libxml2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Printing the size also generates the input before the benchmarks start.
    std::printf("xmlload input: %lld bytes, %d elements\n", static_cast<long long>(TheInput().utf8.size()),
                TheInput().elements);
    // The ratio is registered before the run that reports it: our loader's time first, then the
    // libxml2 reference.
    bench::AddRatio("xmlload", "BM_XmlLoad_Ours", "BM_XmlLoad_Libxml2");
    return bench::RunAndReport(argc, argv);
}
