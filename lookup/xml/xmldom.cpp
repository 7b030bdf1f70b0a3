/*
 * Implements documents and node helpers over a libxml2 tree. LoadXMLDocument parses a text and
 * hands the tree to a TXMLDocument, whose nodes reach callers through Wrap. Wrappers hold raw node
 * pointers, so removed children are not freed at once: SetElementText passes them to Detach, and
 * the destructor frees them together with the tree. Each Wrap call makes a new object, so two
 * wrappers of one node are different pointers.
 */
#include "lookup/xml/xmldom.h"

#include "core/xml/xmldom.h"
#include "lookup/xml/xmldom_p.h"

#include <memory>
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

// Mixed content gives an empty string rather than joined pieces: a text followed by a child
// element, or by a CDATA section, counts as more than one child.
QString ElementText(xmlNodePtr n)
{
    const xmlNodePtr child = n->children;
    if (!child || child->next || (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE))
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(child->content));
}

void SetElementText(TXMLDocument* doc, xmlNodePtr n, const QString& value)
{
    // Detach unlinks the first child, which moves n->children on to the next one, so the loop ends
    // when none is left.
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
    // libxml2 keeps a declared prefix apart from the name, so the match is on the local name,
    // whatever the namespace.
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

QString NodeXML(xmlNodePtr n)
{
    // A document is its top-level nodes one after another, with nothing between them.
    if (n->type != XML_DOCUMENT_NODE)
        return core::XMLNodeText(n);
    QString text;
    for (xmlNodePtr c = n->children; c; c = c->next)
        text += core::XMLNodeText(c);
    return text;
}

IntfPtr<IXMLNode> Wrap(TXMLDocument* doc, xmlNodePtr n)
{
    // Passing null through lets callers wrap a missing child, sibling or parent without a check of
    // their own.
    if (!n)
        return nullptr;
    return IntfPtr<IXMLNode>(core::New<TXMLNodeImpl<IXMLNode>>(doc, n));
}

} // namespace xmldom_detail

TXMLDocument::TXMLDocument(xmlDocPtr Doc) : FDoc(Doc)
{ }

TXMLDocument::~TXMLDocument()
{
    // Detached nodes must go before the document: their strings may belong to the document's
    // dictionary, which xmlFreeNode consults.
    for (xmlNodePtr n : FDetached)
        xmlFreeNode(n);
    xmlFreeDoc(FDoc);
}

void TXMLDocument::Detach(xmlNodePtr Node)
{
    // Makes room first, so that the step that can throw comes before the unlinking; a node
    // unlinked but not recorded would leak.
    FDetached.reserve(FDetached.size() + 1);
    xmlUnlinkNode(Node);
    FDetached.push_back(Node);
}

IntfPtr<IXMLNode> TXMLDocument::Node()
{
    // The cast works because xmlDoc begins with the same fields as xmlNode, from the type through
    // the child and sibling links.
    return xmldom_detail::Wrap(this, reinterpret_cast<xmlNodePtr>(FDoc));
}

IntfPtr<IXMLNode> TXMLDocument::DocumentElement()
{
    return xmldom_detail::Wrap(this, xmlDocGetRootElement(FDoc));
}

IntfPtr<IXMLNode> TXMLDocument::EnsureDocumentElement(const QString& Name)
{
    // An existing root is returned whatever it is called; Name counts just for a new one.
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
    return xmldom_detail::NodeXML(reinterpret_cast<xmlNodePtr>(FDoc));
}

IntfPtr<IXMLDocument> LoadXMLDocument(const QString& XML)
{
    // The core's reader: no network, no DTD, no entity substitution, blank text dropped.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(core::ParseXMLDocument(XML), xmlFreeDoc);
    // The unique_ptr stays the owner until the TXMLDocument exists, so a failed allocation here
    // still frees the tree.
    IntfPtr<IXMLDocument> result(core::New<TXMLDocument>(doc.get()));
    doc.release(); // the document object owns it now
    return result;
}

} // namespace lookup
