#pragma once

#include <QString>
#include <memory>

struct _xmlNode;

namespace model {

struct TXMLDocumentData;

// A handle on one node of a parsed XML document (elements, text, comments, the
// document itself). A handle keeps its document alive, so nodes stay valid after the
// cursor that parsed them has loaded another text. A default handle is nil.
class TXMLNode
{
public:
    TXMLNode() = default;
    TXMLNode(std::shared_ptr<TXMLDocumentData> doc, _xmlNode* node);

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    friend bool operator==(const TXMLNode& a, const TXMLNode& b) { return a.node_ == b.node_; }

    // The element's name; "#text", "#comment", "#cdata-section", "#document" for the
    // other kinds.
    QString NodeName() const;
    bool IsElement() const;
    bool IsTextNode() const;
    bool IsDocument() const;

    // Nil above the document node.
    TXMLNode ParentNode() const;
    TXMLNode FirstChild() const;
    TXMLNode NextSibling() const;
    int ChildCount() const;
    bool HasChildNodes() const;
    // The first child that is an element, and the next element sibling.
    TXMLNode FirstElement() const;
    TXMLNode NextElement() const;

    // Attribute names are compared exactly.
    bool HasAttribute(const QString& name) const;
    QString Attribute(const QString& name) const; // empty when absent
    void SetAttribute(const QString& name, const QString& value);

    // An element's text is its single text child: IsTextElement tells whether there is
    // one (an empty element or one with other children has no text).
    bool IsTextElement() const;
    QString Text() const;
    // Replaces the element's content by the text.
    void SetText(const QString& text);

    // Appends a new child element and answers it; nil under a document that already
    // has its element.
    TXMLNode AddChild(const QString& name);

    // The node written as XML text.
    QString XML() const;

    _xmlNode* Raw() const { return node_; }
    const std::shared_ptr<TXMLDocumentData>& Document() const { return doc_; }

private:
    std::shared_ptr<TXMLDocumentData> doc_;
    _xmlNode* node_ = nullptr;
};

} // namespace model
