#pragma once

#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace lookup {

// A small document object model over libxml2, standing in for the framework's XML
// document that the registry's typed records bind to. A node wrapper keeps its
// document alive. Whitespace-only text nodes are dropped when a text is loaded, and an
// element's text is its single text child.

class IXMLNode : public platform::IInterface
{
    FZ_INTERFACE(IXMLNode, platform::IInterface)
public:
    // The element's name; "#document" for the document node, "#text" and the like for
    // other kinds.
    virtual QString NodeName() = 0;
    virtual bool IsElement() = 0;
    virtual bool HasChildNodes() = 0;
    virtual platform::IntfPtr<IXMLNode> FirstChild() = 0;
    virtual platform::IntfPtr<IXMLNode> NextSibling() = 0;
    virtual platform::IntfPtr<IXMLNode> ParentNode() = 0;
    // The text of an element that holds one text child and nothing else; else empty.
    virtual QString Text() = 0;
    // Replaces the element's children by the text.
    virtual void SetText(const QString& Value) = 0;
    // The first child element of that name (exact), or null.
    virtual platform::IntfPtr<IXMLNode> ChildElement(const QString& Name) = 0;
    // The text of the first child element of that name; empty when there is none.
    virtual QString ChildValue(const QString& Name) = 0;
    // Sets that child element's text, appending the element when it is missing.
    virtual void SetChildValue(const QString& Name, const QString& Value) = 0;
    // A new empty child element at the end.
    virtual platform::IntfPtr<IXMLNode> AddChild(const QString& Name) = 0;
    // The node and what it holds as XML text.
    virtual QString XML() = 0;
};

class IXMLDocument : public platform::IInterface
{
    FZ_INTERFACE(IXMLDocument, platform::IInterface)
public:
    // The document node (the parent of the document element).
    virtual platform::IntfPtr<IXMLNode> Node() = 0;
    // Null when the document has no element.
    virtual platform::IntfPtr<IXMLNode> DocumentElement() = 0;
    // Creates the document element when there is none yet; returns it.
    virtual platform::IntfPtr<IXMLNode> EnsureDocumentElement(const QString& Name) = 0;
    virtual QString XML() = 0;
};

// Parses a text with the core's XML reader (core::ParseXMLDocument: no network, no DTD,
// no entity substitution; the declared encoding is ignored since the text is decoded
// already). Raises core::EXMLParseError with the parser's message, line and column for
// a text that is not well-formed.
platform::IntfPtr<IXMLDocument> LoadXMLDocument(const QString& XML);

} // namespace lookup
