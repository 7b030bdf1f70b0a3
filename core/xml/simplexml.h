#pragma once

#include "core/base/interfacedobject.h"
#include "platform/runtime/exception.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TStringList;
}

namespace core {

// A cursor-style view of an XML text: the parser hands out a root node, nodes walk
// their element children and their attributes one step at a time. The loaders read
// every XML text through these interfaces. None of them has an IID: they are reached
// through the parser, never by query.

class ITarn2LIBSimpleXMLAttribute : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBSimpleXMLAttribute, platform::IInterface)
public:
    virtual QString GetName() = 0;
    // The value as stored (quotes are not removed).
    virtual QString GetValue() = 0;
};

class ITarn2LIBSimpleXMLNode : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBSimpleXMLNode, platform::IInterface)
public:
    // Sets (or replaces) an attribute of the element; false for an empty name or a
    // node that is not an element.
    virtual bool AddAttribute(const QString& AName, const QString& AValue) = 0;
    virtual bool AddAttribute(const QString& AName, int32_t AValue) = 0;
    // Appends a child element (an element holding only text loses that text first).
    // The new node becomes the one GetChildNode returns; null for an empty name.
    virtual platform::IntfPtr<ITarn2LIBSimpleXMLNode> AddChildNode(const QString& AName) = 0;
    virtual platform::IntfPtr<ITarn2LIBSimpleXMLNode> AddChildNode(const QString& AName, const QString& AValue) = 0;
    // The attribute under the attribute cursor; null before the first or past the last.
    virtual platform::IntfPtr<ITarn2LIBSimpleXMLAttribute> GetAttribute() = 0;
    // The child under the child cursor (a cursor before the first child moves onto
    // it, whatever its kind); null past the last.
    virtual platform::IntfPtr<ITarn2LIBSimpleXMLNode> GetChildNode() = 0;
    // "/root/a/b": the element names from the document down; empty for the document.
    virtual QString GetFullName() = 0;
    virtual QString GetName() = 0;
    // The text of an element that holds only text, without one pair of enclosing
    // double quotes; empty for any other node.
    virtual QString GetValue() = 0;
    virtual QString GetXML() = 0;
    // Does nothing.
    virtual void SetXML(const QString& AXML) = 0;
    // Moves the attribute cursor on; false once it has passed the last attribute.
    virtual bool NextAttribute() = 0;
    // Moves the child cursor onto the first element child; false when there is none.
    virtual bool FirstChildNode() = 0;
    // Puts the child cursor before the first child.
    virtual void ResetChildNode() = 0;
    // Moves the child cursor onto the next element child; false past the last.
    virtual bool NextChildNode() = 0;
    virtual platform::IntfPtr<ITarn2LIBSimpleXMLAttribute> AttributeByName(const QString& AName) = 0;
    // Empty when the element has no such attribute.
    virtual QString AttributeValue(const QString& AName) = 0;
};

class ITarn2LIBSimpleXMLParser : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBSimpleXMLParser, platform::IInterface)
public:
    virtual bool GetAllTreeVisible() = 0;
    // The root node; creates an empty document first when none is loaded.
    virtual platform::IntfPtr<ITarn2LIBSimpleXMLNode> GetNode() = 0;
    virtual bool GetRootAutoAppend() = 0;
    // The whole document as XML text; empty when none is loaded.
    virtual QString GetXML() = 0;
    // On: the root node is the document itself; off: the element named "root".
    // Both flags take effect at the next SetXML.
    virtual void SetAllTreeVisible(bool Value) = 0;
    // Does nothing.
    virtual void SetNode(ITarn2LIBSimpleXMLNode* ANode) = 0;
    // On: a text without "<root>" near its start is wrapped in a root element.
    virtual void SetRootAutoAppend(bool Value) = 0;
    // Loads a text. Raises EXMLParseError for malformed XML and for a missing root
    // element when neither flag allows it.
    virtual void SetXML(const QString& AXML) = 0;
    // The first element below AParentNode (depth first, document order) whose name
    // equals AName without regard to case; moves the child cursors it passes.
    virtual platform::IntfPtr<ITarn2LIBSimpleXMLNode> FindNode(ITarn2LIBSimpleXMLNode* AParentNode,
                                                               const QString& AName, bool IgnoreCase) = 0;
};

// A text that the parser cannot load; the message is the XML library's (with the
// line and column) or "W danych XML brak "<root>".".
class EXMLParseError : public platform::Exception
{
public:
    using Exception::Exception;
};

namespace simplexml_detail {
struct Document;
}

// The parser over libxml2. Texts are parsed without network access, without loading
// a DTD and without substituting entities; the declared encoding is ignored (the text
// is already decoded), and text nodes made only of white space are dropped.
class TTarn2LIBSimpleXMLParser : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBSimpleXMLParser>
{
public:
    TTarn2LIBSimpleXMLParser(const QString& AXML, bool ARootAutoAppend, bool AAllTreeVisible);
    ~TTarn2LIBSimpleXMLParser() override;

    bool GetAllTreeVisible() override { return FAllTreeVisible; }
    platform::IntfPtr<ITarn2LIBSimpleXMLNode> GetNode() override;
    bool GetRootAutoAppend() override { return FRootAutoAppend; }
    QString GetXML() override;
    void SetAllTreeVisible(bool Value) override { FAllTreeVisible = Value; }
    void SetNode(ITarn2LIBSimpleXMLNode*) override { }
    void SetRootAutoAppend(bool Value) override { FRootAutoAppend = Value; }
    void SetXML(const QString& AXML) override;
    platform::IntfPtr<ITarn2LIBSimpleXMLNode> FindNode(ITarn2LIBSimpleXMLNode* AParentNode, const QString& AName,
                                                       bool IgnoreCase) override;
    // SetXML of the lines' text (each line ended by CR LF), without joining them.
    void SetXMLLines(const platform::TStringList& ALines);

private:
    void Load(const std::vector<QStringView>& AXML);

    bool FAllTreeVisible = false;
    bool FRootAutoAppend = false;
    std::shared_ptr<simplexml_detail::Document> FDoc;
    platform::IntfPtr<ITarn2LIBSimpleXMLNode> FNode;
};

// The shared parser. The factory cell is a process-wide function variable; start-up
// fills it (InitSimpleXMLParser) unless something has filled it already, and the
// module shutdown may empty it. The installed factory keeps one parser for the whole
// process, made on first use with root wrapping and the whole-tree view on; a true
// argument discards the kept parser and makes a new one.
using TSimpleXMLParserFactory = platform::IntfPtr<ITarn2LIBSimpleXMLParser> (*)(bool discard);

TSimpleXMLParserFactory& SimpleXMLParserFactory();
// The factory's parser; null while the cell is empty.
platform::IntfPtr<ITarn2LIBSimpleXMLParser> GetSimpleXMLParser(bool discard);
// Start-up: installs the keeping factory unless the cell is set.
void InitSimpleXMLParser();
// Shutdown (and reset for tests): releases the kept parser and empties the cell.
void DoneSimpleXMLParser();

} // namespace core
