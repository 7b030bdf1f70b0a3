/*
 * Wraps libxml2 nodes in light handles for walking, reading and changing a document. Each move
 * builds a new handle that shares the document data, and the tree is freed when the last holder of
 * that data lets go. A nil handle answers nil, empty or false, so calls can be chained without
 * checks in between. Text passes between QString and libxml2's UTF-8 at this border, and names are
 * checked before they enter the tree.
 */
#include "model/older/xmlnode.h"
#include "model/older/xmlnode_p.h"

#include "core/xml/xmldom.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"

#include <libxml/tree.h>

namespace model {

namespace {

// Every U+FEFF is text, also a leading one: libxml2 has already dealt with a
// document's own mark (QString::fromUtf8 would drop it).
QString FromXml(const xmlChar* s)
{
    return s ? platform::Utf8ToText(reinterpret_cast<const char*>(s)) : QString();
}

const xmlChar* ToXml(const QByteArray& utf8)
{
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

bool IsText(xmlNodePtr n)
{
    return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE;
}

// Only elements and the document hold children here: an entity reference's children
// lead into its declaration, which is never walked.
xmlNodePtr Children(xmlNodePtr n)
{
    return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE ? n->children : nullptr;
}

// Nil and non-element nodes have no attributes to search; the type test must come first, because
// the properties field is read only for elements. Attributes bound to a namespace are passed over.
xmlAttrPtr FindAttr(xmlNodePtr n, const QString& name)
{
    if (!n || n->type != XML_ELEMENT_NODE)
        return nullptr;
    const QByteArray utf8 = name.toUtf8();
    for (xmlAttrPtr a = n->properties; a; a = a->next)
        if (!a->ns && xmlStrEqual(a->name, ToXml(utf8)))
            return a;
    return nullptr;
}

void CheckName(const QString& name, const QByteArray& utf8)
{
    // xmlValidateName answers 0 for a valid name. The second argument 0 forbids blanks around it,
    // so " A" is refused.
    if (xmlValidateName(ToXml(utf8), 0) != 0)
        throw platform::Exception(QStringLiteral("Invalid XML name \"%1\"").arg(name));
}

} // namespace

TXMLDocumentData::~TXMLDocumentData()
{
    if (doc)
        xmlFreeDoc(doc);
}

// A handle without a node does not hold on to the document either, so a leftover nil handle cannot
// keep a tree in memory.
TXMLNode::TXMLNode(std::shared_ptr<TXMLDocumentData> doc, _xmlNode* node)
    : doc_(node ? std::move(doc) : nullptr), node_(node)
{ }

QString TXMLNode::NodeName() const
{
    if (!node_)
        return {};
    switch (node_->type) {
    // An element in a prefixed namespace gets its qualified name: prefix "a" and local name "b"
    // give "a:b". With a default namespace the prefix is null and the plain name is returned.
    case XML_ELEMENT_NODE:
        if (node_->ns && node_->ns->prefix)
            return FromXml(node_->ns->prefix) + u':' + FromXml(node_->name);
        return FromXml(node_->name);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    default:
        return FromXml(node_->name);
    }
}

bool TXMLNode::IsElement() const
{
    return node_ && node_->type == XML_ELEMENT_NODE;
}

bool TXMLNode::IsTextNode() const
{
    return node_ && IsText(node_);
}

bool TXMLNode::IsDocument() const
{
    return node_ && node_->type == XML_DOCUMENT_NODE;
}

TXMLNode TXMLNode::ParentNode() const
{
    return node_ ? TXMLNode(doc_, node_->parent) : TXMLNode();
}

TXMLNode TXMLNode::FirstChild() const
{
    return node_ ? TXMLNode(doc_, Children(node_)) : TXMLNode();
}

TXMLNode TXMLNode::NextSibling() const
{
    // The document node is kept out because it is really an xmlDoc and has no siblings to walk to.
    return node_ && node_->type != XML_DOCUMENT_NODE ? TXMLNode(doc_, node_->next) : TXMLNode();
}

int TXMLNode::ChildCount() const
{
    int count = 0;
    for (xmlNodePtr c = node_ ? Children(node_) : nullptr; c; c = c->next)
        ++count;
    return count;
}

bool TXMLNode::HasChildNodes() const
{
    return node_ && Children(node_);
}

TXMLNode TXMLNode::FirstElement() const
{
    xmlNodePtr c = node_ ? Children(node_) : nullptr;
    while (c && c->type != XML_ELEMENT_NODE)
        c = c->next;
    // When no element is left, c is null and the constructor makes a nil handle, which ends loops
    // such as the one in ReadContainer.
    return TXMLNode(doc_, c);
}

TXMLNode TXMLNode::NextElement() const
{
    xmlNodePtr c = node_ && node_->type != XML_DOCUMENT_NODE ? node_->next : nullptr;
    while (c && c->type != XML_ELEMENT_NODE)
        c = c->next;
    return TXMLNode(doc_, c);
}

bool TXMLNode::HasAttribute(const QString& name) const
{
    return FindAttr(node_, name) != nullptr;
}

QString TXMLNode::Attribute(const QString& name) const
{
    xmlAttrPtr a = FindAttr(node_, name);
    if (!a)
        return {};
    // Text pieces as they are; references to declared entities stay as written (they
    // are never expanded).
    QByteArray value;
    for (xmlNodePtr c = a->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE && c->content)
            value += reinterpret_cast<const char*>(c->content);
        else if (c->type == XML_ENTITY_REF_NODE)
            value += '&' + QByteArray(reinterpret_cast<const char*>(c->name)) + ';';
    }
    return platform::Utf8ToText(value);
}

void TXMLNode::SetAttribute(const QString& name, const QString& value)
{
    // On anything but an element the call does nothing; an invalid name on an element throws.
    if (!IsElement())
        return;
    const QByteArray n = name.toUtf8();
    CheckName(name, n);
    // xmlSetProp takes the value as plain text (it escapes what needs escaping).
    const QByteArray v = value.toUtf8();
    if (!xmlSetProp(node_, ToXml(n), ToXml(v)))
        throw std::bad_alloc();
}

bool TXMLNode::IsTextElement() const
{
    // First child equal to last child means exactly one child. "<a>x</a>" qualifies,
    // "<a>x<b/></a>" and "<a/>" do not; a lone CDATA section counts as text.
    return IsElement() && node_->children && node_->children == node_->last && IsText(node_->children);
}

QString TXMLNode::Text() const
{
    return IsTextElement() ? FromXml(node_->children->content) : QString();
}

void TXMLNode::SetText(const QString& text)
{
    if (!IsElement())
        return;
    // A node has to be unlinked before it is freed, otherwise the parent would still point to it.
    // Handles on the removed children must not be used afterwards.
    while (xmlNodePtr c = node_->children) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    // Empty text leaves the element with no child at all, so IsTextElement is false afterwards and
    // Text is empty.
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    xmlNodePtr t = xmlNewDocTextLen(node_->doc, ToXml(utf8), int(utf8.size()));
    if (!t)
        throw std::bad_alloc();
    xmlAddChild(node_, t);
}

TXMLNode TXMLNode::AddChild(const QString& name)
{
    if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_DOCUMENT_NODE))
        return {};
    // A document holds one element.
    if (node_->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node_)))
        return {};
    const QByteArray n = name.toUtf8();
    CheckName(name, n);
    // The new node is made for the same document but belongs to no parent until xmlAddChild links
    // it as the last child.
    xmlNodePtr child = xmlNewDocNode(node_->doc, nullptr, ToXml(n), nullptr);
    if (!child)
        throw std::bad_alloc();
    xmlAddChild(node_, child);
    return TXMLNode(doc_, child);
}

QString TXMLNode::XML() const
{
    return core::XMLNodeText(node_);
}

} // namespace model
