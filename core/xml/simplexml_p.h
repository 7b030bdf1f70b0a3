#pragma once

// Private to the simple XML parser: the shared libxml2 document and the node and
// attribute wrappers.

#include "core/xml/simplexml.h"

#include <QHash>
#include <libxml/tree.h>
// The dictionary header needs the types the tree header declares first.
#include <libxml/dict.h>

#include <memory>
#include <vector>

namespace core {
namespace simplexml_detail {

// One libxml2 document, shared by the parser and every wrapper made over its nodes,
// so that wrappers handed out earlier stay valid after the parser loads another text.
struct Document
{
    explicit Document(xmlDocPtr d) : doc(d) { }
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Unlinks a node from the tree without freeing it: a wrapper may still point at
    // it. Such nodes are freed with the document.
    void Detach(xmlNodePtr node);

    // An element's or attribute's name as text; a name the document's dictionary
    // holds is converted once (such a name is one string for every node that bears
    // it, and lives as long as the document).
    QString Name(const xmlChar* name);

    xmlDocPtr doc;
    std::vector<xmlNodePtr> detached;
    QHash<const xmlChar*, QString> names;
};

using DocumentPtr = std::shared_ptr<Document>;

// The common state of a node or attribute wrapper: the node and two cursors. A
// cursor is "before the first" or stands on a node (null once it has passed the
// last); moving it is one pointer step.
class TTarn2LIBCustomSimpleXMLNode : public TTarn2LibInterfacedObject
{
public:
    TTarn2LIBCustomSimpleXMLNode(DocumentPtr ADoc, xmlNodePtr ANode) : FDoc(std::move(ADoc)), FNode(ANode) { }

    virtual QString GetValue() = 0;
    xmlNodePtr Node() const { return FNode; }
    const DocumentPtr& Doc() const { return FDoc; }

protected:
    DocumentPtr FDoc;
    xmlNodePtr FNode;
    bool FAttributeBefore = true;
    xmlNodePtr FAttribute = nullptr; // an attribute or a namespace declaration
    bool FChildBefore = true;
    xmlNodePtr FChild = nullptr;
    platform::IntfPtr<ITarn2LIBSimpleXMLNode> FChildNode;
};

class TTarn2LIBSimpleXMLNode : public platform::Implements<TTarn2LIBCustomSimpleXMLNode, ITarn2LIBSimpleXMLNode>
{
public:
    using Implements::Implements;

    bool AddAttribute(const QString& AName, const QString& AValue) override;
    bool AddAttribute(const QString& AName, int32_t AValue) override;
    platform::IntfPtr<ITarn2LIBSimpleXMLNode> AddChildNode(const QString& AName) override;
    platform::IntfPtr<ITarn2LIBSimpleXMLNode> AddChildNode(const QString& AName, const QString& AValue) override;
    platform::IntfPtr<ITarn2LIBSimpleXMLAttribute> GetAttribute() override;
    platform::IntfPtr<ITarn2LIBSimpleXMLNode> GetChildNode() override;
    QString GetFullName() override;
    QString GetName() override;
    QString GetValue() override;
    QString GetXML() override;
    void SetXML(const QString&) override { }
    bool NextAttribute() override;
    bool FirstChildNode() override;
    void ResetChildNode() override;
    bool NextChildNode() override;
    platform::IntfPtr<ITarn2LIBSimpleXMLAttribute> AttributeByName(const QString& AName) override;
    QString AttributeValue(const QString& AName) override;

    // Both cursors before the first, no kept child: as freshly made.
    void ResetCursors();
};

class TTarn2LIBSimpleXMLAttribute
    : public platform::Implements<TTarn2LIBCustomSimpleXMLNode, ITarn2LIBSimpleXMLAttribute>
{
public:
    using Implements::Implements;

    QString GetName() override;
    QString GetValue() override;
};

} // namespace simplexml_detail
} // namespace core
