// Reading a large list-search reply of the business registry: our path (cut the
// result out of the reply text, unescape it, parse it, map every record through the
// typed view) against libxml2 alone (parse the reply, take the result element's text,
// parse that, read the same ten values of every record).

#include "bench/support.h"
#include "core/startup.h"
#include "lookup/connection/gusconnection.h"
#include "lookup/records/xmlszukaj.h"
#include "lookup/soap/guscalls.h"
#include "lookup/xml/xmldom.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>

namespace {

using lookup::TDanePodmiotu;
using lookup::TDanePodmiotuArray;

// Builds one large synthetic reply and reads it in two ways that must agree. TheInput makes the
// inner document, escapes it as text and wraps it in an envelope; Ours and Reference each undo
// that nesting and return the same array type. main compares the arrays before any timing, and
// StartUpCore must come before the first reading, ShutDownCore after the last.
QString Escape(const QString& t)
{
    QString s = t;
    // The ampersand must go first; replaced later, it would turn a finished "&lt;" into
    // "&amp;lt;".
    s.replace(QLatin1String("&"), QLatin1String("&amp;"));
    s.replace(QLatin1String("<"), QLatin1String("&lt;"));
    s.replace(QLatin1String(">"), QLatin1String("&gt;"));
    // An XML parser turns a raw CR LF into LF. Written as a character reference, the CR survives
    // the reading of the envelope.
    s.replace(QLatin1String("\r"), QLatin1String("&#xD;"));
    return s;
}

struct Input
{
    QByteArray reply;
    int records = 0;
};

// About 500 KB: a SOAP envelope whose result element holds the escaped search document.
const Input& TheInput()
{
    static const Input input = [] {
        Input in;
        QString doc = QStringLiteral("<root>\r\n");
        // size counts UTF-16 units before escaping; escaping and UTF-8 make the reply larger than
        // this limit.
        while (doc.size() < 380000) {
            // Gives nine digits that differ for each record: record 2 gets 100015838.
            const QString n = QString::number(100000000 + in.records * 7919);
            // The "&amp;" in the name is escaped again with the whole document and becomes
            // "&amp;amp;" in the reply, so a reader gets "&" only after undoing both levels. The
            // arg call with several strings fills all places in one pass.
            doc += QStringLiteral(
                       "  <dane>\r\n    <Regon>%1</Regon>\r\n    <Nip>%2</Nip>\r\n    <StatusNip />\r\n"
                       "    <Nazwa>FIRMA HANDLOWA \"ŻÓŁW\" &amp; SYNOWIE NR %3 SP. Z O.O.</Nazwa>\r\n"
                       "    <Wojewodztwo>MAŁOPOLSKIE</Wojewodztwo>\r\n    <Powiat>krakowski</Powiat>\r\n"
                       "    <Gmina>Zielonki</Gmina>\r\n    <Miejscowosc>Bibice</Miejscowosc>\r\n"
                       "    <KodPocztowy>32-087</KodPocztowy>\r\n    <Ulica>ul. Łąkowa</Ulica>\r\n"
                       "    <NrNieruchomosci>%4</NrNieruchomosci>\r\n    <NrLokalu />\r\n"
                       "    <Typ>P</Typ>\r\n    <SilosID>6</SilosID>\r\n"
                       "    <DataZakonczeniaDzialalnosci />\r\n    <MiejscowoscPoczty>Bibice</MiejscowoscPoczty>\r\n"
                       "  </dane>\r\n")
                       .arg(n, QString::number(1000000000LL + in.records), QString::number(in.records),
                            QString::number(in.records % 120 + 1));
            ++in.records;
        }
        doc += QStringLiteral("</root>");
        const QString reply =
            QStringLiteral(
                "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header><a:Action s:mustUnderstand=\"1\">"
                "http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/DaneSzukajResponse</a:Action></s:Header>"
                "<s:Body><DaneSzukajResponse xmlns=\"http://CIS/BIR/PUBL/2014/07\"><DaneSzukajResult>")
            + Escape(doc) + QStringLiteral("</DaneSzukajResult></DaneSzukajResponse></s:Body></s:Envelope>");
        in.reply = reply.toUtf8();
        return in;
    }();
    return input;
}

TDanePodmiotuArray Ours(const QByteArray& bytes)
{
    const QString reply = QString::fromUtf8(bytes);
    const QString found =
        lookup::CutGUSResult(reply, QStringLiteral("DaneSzukajResult"), lookup::TGUSUnescape::RemoveLineBreaks);
    // doc is held to the end of the function, while the records are read through root.
    const auto doc = lookup::LoadXMLDocument(found);
    const auto root = lookup::BindSzukajRoot(doc.Get());
    TDanePodmiotuArray out;
    const int32_t count = root->Count();
    out.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        out.append(lookup::DanePodmiotuFromRecord(*root->Get_dane(i)));
    return out;
}

// Searches depth first through n, its children and its following siblings, and returns the first
// match or null. Only the local name is compared, so the envelope's default namespace does not
// matter.
xmlNodePtr FindElement(xmlNodePtr n, const char* name)
{
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name)))
            return n;
        if (xmlNodePtr found = FindElement(n->children, name))
            return found;
    }
    return nullptr;
}

// Looks at direct children only and takes the first match. A missing element gives a null QString,
// which compares equal to an empty one.
QString ChildText(xmlNodePtr parent, const char* name)
{
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, reinterpret_cast<const xmlChar*>(name))) {
            // xmlNodeGetContent returns an allocated copy, which the caller must free with
            // xmlFree.
            xmlChar* text = xmlNodeGetContent(c);
            QString s = QString::fromUtf8(reinterpret_cast<const char*>(text));
            xmlFree(text);
            return s;
        }
    return QString();
}

TDanePodmiotuArray Reference(const QByteArray& bytes)
{
    TDanePodmiotuArray out;
    xmlDocPtr envelope = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlNodePtr result = FindElement(xmlDocGetRootElement(envelope), "DaneSzukajResult");
    // Taking the content undoes the outer escaping, so text is itself an XML document.
    xmlChar* text = xmlNodeGetContent(result);
    // libxml2 hands out UTF-8, and the inner document has no declaration, so it is read as UTF-8
    // again.
    xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(text), xmlStrlen(text), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    // The parsed tree does not refer to this buffer, so it can go before the records are read.
    xmlFree(text);
    for (xmlNodePtr d = xmlDocGetRootElement(doc)->children; d; d = d->next) {
        if (d->type != XML_ELEMENT_NODE || !xmlStrEqual(d->name, reinterpret_cast<const xmlChar*>("dane")))
            continue;
        // The values fill the record by position, so this order must match the field order of
        // TDanePodmiotu.
        out.append({ChildText(d, "Regon"), ChildText(d, "Nazwa"), ChildText(d, "Wojewodztwo"), ChildText(d, "Powiat"),
                    ChildText(d, "Gmina"), ChildText(d, "Miejscowosc"), ChildText(d, "KodPocztowy"),
                    ChildText(d, "Ulica"), ChildText(d, "Typ"), ChildText(d, "SilosID")});
    }
    xmlFreeDoc(doc);
    xmlFreeDoc(envelope);
    return out;
}

void BM_RegistryReply_Ours(benchmark::State& state)
{
    const QByteArray& bytes = TheInput().reply;
    for (auto _ : state) {
        TDanePodmiotuArray out = Ours(bytes);
        benchmark::DoNotOptimize(out.data());
    }
    // Iterations times reply size lets the library report a throughput beside the time.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_RegistryReply_Libxml2(benchmark::State& state)
{
    const QByteArray& bytes = TheInput().reply;
    for (auto _ : state) {
        TDanePodmiotuArray out = Reference(bytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

BENCHMARK(BM_RegistryReply_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryReply_Libxml2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    core::StartUpCore();
    const Input& in = TheInput();
    const TDanePodmiotuArray ours = Ours(in.reply);
    const TDanePodmiotuArray reference = Reference(in.reply);
    std::printf("registryreply input: %lld bytes, %d records\n", static_cast<long long>(in.reply.size()), in.records);
    // The count is checked as well, because two equally empty or equally short arrays would pass
    // the comparison alone.
    if (ours != reference || ours.size() != in.records) {
        std::fprintf(stderr, "registryreply: the two readings differ (%lld and %lld records)\n",
                     static_cast<long long>(ours.size()), static_cast<long long>(reference.size()));
        return EXIT_FAILURE;
    }
    bench::AddRatio("registryreply", "BM_RegistryReply_Ours", "BM_RegistryReply_Libxml2");
    const int rc = bench::RunAndReport(argc, argv);
    core::ShutDownCore();
    return rc;
}
