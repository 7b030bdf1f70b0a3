// The older model's XML: the parser's cursor walks any text (a written document
// parses again to the same text), and a form definition and a document (the input
// split at its first NUL byte) load into a form set, which then writes itself out.
#include "fuzz_support.h"

#include "core/xml/simplexml.h"
#include "model/older/formuls.h"
#include "model/older/xmlparser.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"

namespace {

void Walk(const QString& text)
{
    model::TVKD2XMLParser parser;
    try {
        parser.SetXML(text);
    } catch (const core::EXMLParseError&) {
        return;
    }
    QString name, id;
    for (int step = 0; step < 100000 && parser.GetNextNode(name, id) != u"-1"_qs; ++step) {
        (void)parser.NodeHasChilds();
        (void)parser.NodeParent();
    }
    (void)parser.GetNodeByName(u"PAGE"_qs, true, id);
    (void)parser.GetNodeByID(u"1"_qs, true, name);
    parser.FindNode(u"root"_qs);
    for (int step = 0; step < 100000 && parser.GetNextSibling(name, id) != u"-1"_qs; ++step) { }
    const QString written = parser.XML();
    model::TVKD2XMLParser again;
    again.SetXML(written);
    FUZZ_CHECK(again.XML() == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartModel();
    const QByteArrayView all = fuzz::Bytes(data, size);
    const qsizetype cut = all.indexOf('\0');
    QList<QString> parts;
    if (cut < 0) {
        parts << platform::Utf8ToText(all);
    } else {
        parts << platform::Utf8ToText(all.first(cut)) << platform::Utf8ToText(all.sliced(cut + 1));
    }
    Walk(parts.first());
    model::TVKD2Formuls set;
    for (const QString& part : parts) {
        platform::TStringList lines;
        lines.SetText(part);
        try {
            (void)set.LoadFromStrings(lines);
        } catch (const platform::Exception&) {
            return 0;
        }
    }
    platform::TStringList out;
    set.SaveToStrings(out, true, true);
    return 0;
}
