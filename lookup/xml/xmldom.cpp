#include "lookup/xml/xmldom.h"

#include "core/xml/simplexml.h"
#include "lookup/xml/xmldom_p.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <mutex>
#include <new>

namespace lookup {

using platform::IntfPtr;

namespace xmldom_detail {

QString NodeName(xmlNodePtr n)
{
    switch (n->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(n->name));
    }
}

QString ElementText(xmlNodePtr n)
{
    const xmlNodePtr child = n->children;
    if (!child || child->next || (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE))
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(child->content));
}

void SetElementText(TXMLDocument* doc, xmlNodePtr n, const QString& value)
{
    while (xmlNodePtr child = n->children)
        doc->Detach(child);
    const QByteArray utf8 = value.toUtf8();
    // Added as literal text: nothing in the value is read as markup or a reference.
    if (!utf8.isEmpty())
        xmlNodeAddContentLen(n, reinterpret_cast<const xmlChar*>(utf8.constData()), int(utf8.size()));
}

xmlNodePtr FindChildElement(xmlNodePtr parent, const char* name)
{
    const auto* wanted = reinterpret_cast<const xmlChar*>(name);
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, wanted))
            return c;
    return nullptr;
}

xmlNodePtr NewChildElement(xmlNodePtr parent, const char* name)
{
    xmlNodePtr n = xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
    if (!n)
        throw std::bad_alloc();
    return xmlAddChild(parent, n);
}

QString NodeXML(xmlDocPtr doc, xmlNodePtr n)
{
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer)
        throw std::bad_alloc();
    if (n->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr c = n->children; c; c = c->next)
            xmlNodeDump(buffer.get(), doc, c, 0, 0);
    } else {
        xmlNodeDump(buffer.get(), doc, n, 0, 0);
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                             xmlBufferLength(buffer.get()));
}

IntfPtr<IXMLNode> Wrap(TXMLDocument* doc, xmlNodePtr n)
{
    if (!n)
        return nullptr;
    return IntfPtr<IXMLNode>(core::New<TXMLNodeImpl<IXMLNode>>(doc, n));
}

} // namespace xmldom_detail

namespace {

struct ParseFailure
{
    bool has = false;
    QByteArray message;
    int line = 0;
    int column = 0;
};

// Keeps the first fatal error. Called by libxml2; must not throw.
void OnError(void* userData, xmlErrorPtr error) noexcept
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (!ctxt || !error || !ctxt->_private || error->level != XML_ERR_FATAL)
        return;
    auto* failure = static_cast<ParseFailure*>(ctxt->_private);
    if (failure->has)
        return;
    try {
        failure->message = QByteArray(error->message ? error->message : "").trimmed();
        failure->line = error->line;
        failure->column = error->int2;
        failure->has = true;
    } catch (...) {
        // The parse still fails, with a general message.
    }
}

struct ContextDeleter
{
    void operator()(xmlParserCtxtPtr c) const
    {
        if (c->myDoc)
            xmlFreeDoc(c->myDoc);
        c->myDoc = nullptr;
        xmlFreeParserCtxt(c);
    }
};

void DropBlankText(xmlNodePtr parent)
{
    xmlNodePtr c = parent->children;
    while (c) {
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE && c->children) {
            DropBlankText(c);
        }
        c = next;
    }
}

} // namespace

TXMLDocument::TXMLDocument(xmlDocPtr Doc) : FDoc(Doc)
{ }

TXMLDocument::~TXMLDocument()
{
    for (xmlNodePtr n : FDetached)
        xmlFreeNode(n);
    xmlFreeDoc(FDoc);
}

void TXMLDocument::Detach(xmlNodePtr Node)
{
    FDetached.reserve(FDetached.size() + 1);
    xmlUnlinkNode(Node);
    FDetached.push_back(Node);
}

IntfPtr<IXMLNode> TXMLDocument::Node()
{
    return xmldom_detail::Wrap(this, reinterpret_cast<xmlNodePtr>(FDoc));
}

IntfPtr<IXMLNode> TXMLDocument::DocumentElement()
{
    return xmldom_detail::Wrap(this, xmlDocGetRootElement(FDoc));
}

IntfPtr<IXMLNode> TXMLDocument::EnsureDocumentElement(const QString& Name)
{
    if (xmlNodePtr root = xmlDocGetRootElement(FDoc))
        return xmldom_detail::Wrap(this, root);
    xmlNodePtr root =
        xmlNewDocNode(FDoc, nullptr, reinterpret_cast<const xmlChar*>(Name.toUtf8().constData()), nullptr);
    if (!root)
        throw std::bad_alloc();
    xmlDocSetRootElement(FDoc, root);
    return xmldom_detail::Wrap(this, root);
}

QString TXMLDocument::XML()
{
    return xmldom_detail::NodeXML(FDoc, reinterpret_cast<xmlNodePtr>(FDoc));
}

IntfPtr<IXMLDocument> LoadXMLDocumentUtf8(const QByteArray& XML)
{
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });

    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(xmlCreateMemoryParserCtxt(XML.constData(), int(XML.size())));
    if (!ctxt)
        throw core::EXMLParseError(QStringLiteral("Malformed XML text"));
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_IGNORE_ENC);
    ParseFailure failure;
    ctxt->_private = &failure;
    // Errors go to this context only: nothing is printed, nothing global is touched.
    ctxt->sax->serror = OnError;
    xmlParseDocument(ctxt.get());
    ctxt->_private = nullptr;
    if (!ctxt->wellFormed || !ctxt->myDoc) {
        if (!failure.has)
            throw core::EXMLParseError(QStringLiteral("Malformed XML text"));
        throw core::EXMLParseError(QStringLiteral("%1 (line %2, column %3)")
                                       .arg(QString::fromUtf8(failure.message))
                                       .arg(failure.line)
                                       .arg(failure.column));
    }
    xmlDocPtr doc = std::exchange(ctxt->myDoc, nullptr);
    DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    return IntfPtr<IXMLDocument>(core::New<TXMLDocument>(doc));
}

IntfPtr<IXMLDocument> LoadXMLDocument(const QString& XML)
{
    return LoadXMLDocumentUtf8(XML.toUtf8());
}

} // namespace lookup
