#pragma once

// Private to the lookup: the libxml2 document holder and the node implementation that
// typed record classes build on.

#include "core/base/interfacedobject.h"
#include "lookup/xml/xmldom.h"

#include <libxml/tree.h>

#include <QByteArray>

#include <vector>

namespace lookup {

class TXMLDocument : public platform::Implements<core::TTarn2LibInterfacedObject, IXMLDocument>
{
public:
    explicit TXMLDocument(xmlDocPtr Doc);
    ~TXMLDocument() override;

    platform::IntfPtr<IXMLNode> Node() override;
    platform::IntfPtr<IXMLNode> DocumentElement() override;
    platform::IntfPtr<IXMLNode> EnsureDocumentElement(const QString& Name) override;
    QString XML() override;

    xmlDocPtr Doc() const { return FDoc; }
    // Unlinks a node without freeing it, since a wrapper may still point at it; such
    // nodes are freed with the document.
    void Detach(xmlNodePtr Node);

private:
    xmlDocPtr FDoc;
    std::vector<xmlNodePtr> FDetached;
};

// What every node wrapper of a document holds, whatever its interface.
class TXMLNodeHandle
{
public:
    explicit TXMLNodeHandle(xmlNodePtr Node) : FNode(Node) { }
    virtual ~TXMLNodeHandle() = default;
    xmlNodePtr Node() const { return FNode; }

protected:
    xmlNodePtr FNode;
};

namespace xmldom_detail {

QString NodeName(xmlNodePtr n);
// The text of a text-only element (see IXMLNode::Text).
QString ElementText(xmlNodePtr n);
void SetElementText(TXMLDocument* doc, xmlNodePtr n, const QString& value);
xmlNodePtr FindChildElement(xmlNodePtr parent, const char* name);
xmlNodePtr NewChildElement(xmlNodePtr parent, const char* name);
// The node as XML text, written by the core's writer.
QString NodeXML(xmlNodePtr n);
platform::IntfPtr<IXMLNode> Wrap(TXMLDocument* doc, xmlNodePtr n);

} // namespace xmldom_detail

// The node operations for any interface derived from IXMLNode, so that typed record
// classes get them once: TXMLNodeImpl<IXMLSomeRecord>.
template <class Intf>
class TXMLNodeImpl : public platform::Implements<core::TTarn2LibInterfacedObject, Intf>, public TXMLNodeHandle
{
public:
    TXMLNodeImpl(TXMLDocument* Doc, xmlNodePtr Node) : TXMLNodeHandle(Node), FDoc(Doc) { }

    QString NodeName() override { return xmldom_detail::NodeName(FNode); }
    bool IsElement() override { return FNode->type == XML_ELEMENT_NODE; }
    bool HasChildNodes() override { return FNode->children != nullptr; }
    platform::IntfPtr<IXMLNode> FirstChild() override { return Wrap(FNode->children); }
    platform::IntfPtr<IXMLNode> NextSibling() override { return Wrap(FNode->next); }
    platform::IntfPtr<IXMLNode> ParentNode() override { return Wrap(FNode->parent); }
    QString Text() override { return xmldom_detail::ElementText(FNode); }
    void SetText(const QString& Value) override { xmldom_detail::SetElementText(FDoc.Get(), FNode, Value); }
    platform::IntfPtr<IXMLNode> ChildElement(const QString& Name) override
    {
        return Wrap(xmldom_detail::FindChildElement(FNode, Name.toUtf8().constData()));
    }
    QString ChildValue(const QString& Name) override { return ChildText(Name.toUtf8().constData()); }
    void SetChildValue(const QString& Name, const QString& Value) override
    {
        SetChildText(Name.toUtf8().constData(), Value);
    }
    platform::IntfPtr<IXMLNode> AddChild(const QString& Name) override
    {
        return Wrap(xmldom_detail::NewChildElement(FNode, Name.toUtf8().constData()));
    }
    QString XML() override { return xmldom_detail::NodeXML(FNode); }

    TXMLDocument* Document() const { return FDoc.Get(); }

protected:
    QString ChildText(const char* name) const
    {
        const xmlNodePtr child = xmldom_detail::FindChildElement(FNode, name);
        return child ? xmldom_detail::ElementText(child) : QString();
    }
    void SetChildText(const char* name, const QString& value)
    {
        xmlNodePtr child = xmldom_detail::FindChildElement(FNode, name);
        if (!child)
            child = xmldom_detail::NewChildElement(FNode, name);
        xmldom_detail::SetElementText(FDoc.Get(), child, value);
    }
    platform::IntfPtr<IXMLNode> Wrap(xmlNodePtr n) const { return xmldom_detail::Wrap(FDoc.Get(), n); }

    platform::IntfPtr<TXMLDocument> FDoc;
};

} // namespace lookup
