#pragma once

#include "model/older/xmlnode.h"

#include <QString>
#include <memory>

namespace platform {
class TStringList;
}

namespace model {

// The XML document through which the older model parses and produces its texts: a
// parsed tree with a current node and a few ways of moving it (path selection, a
// pre-order walk, sibling steps, look-ups by ID or by name). Readers select "root"
// and then work on the nodes; writers hand it a text, parse it and take the text back.
// Parsing is hardened (no network, no DTD, no entity substitution) and raises
// core::EXMLParseError for a text that is not well-formed. Navigation never raises: a
// missing node is nil or "-1".
class TVKD2XMLParser
{
public:
    TVKD2XMLParser();
    ~TVKD2XMLParser();
    TVKD2XMLParser(const TVKD2XMLParser&) = delete;
    TVKD2XMLParser& operator=(const TVKD2XMLParser&) = delete;

    // Parses a text and makes it the document; the current node becomes nil.
    void SetXML(const QString& text);
    // The whole document as text; empty when none is loaded.
    QString XML() const;

    // The document node, and its element; nil when none is loaded.
    TXMLNode DocumentNode() const;
    TXMLNode DocumentElement() const;

    TXMLNode ActualNode() const { return FActualNode; }
    void SetActualNode(const TXMLNode& node) { FActualNode = node; }
    // The text of a leading "<?xml ...?>" declaration (without "<?xml" and "?>") of the
    // text last given to CheckXML; empty when it had none.
    QString EncodingString() const { return FEncodingString; }

    // Parses the lines' text; the first top-level node becomes current and a leading
    // declaration's text is kept as the encoding string. Answers true.
    bool CheckXML(const platform::TStringList& XMLStrings);
    // Selects a node by a path of element names ("ROOT", "A/B", "A,B") and makes it
    // current: the document element when its name is one of the path's names, else
    // the walk goes on to each name in turn. Answers the current node at the end.
    TXMLNode FindNode(const QString& Select);
    // One step of the pre-order walk: the new node's name in NodeName, its "ID" in
    // NodeID; answers the ID, or the name when it has none. At the end of the walk all
    // three are "-1".
    QString GetNextNode(QString& NodeName, QString& NodeID);
    // Moves to the next sibling: its name, its "ID" (answered too), or without an ID
    // the answer is its text without line feeds. No sibling: current becomes nil, all
    // three "-1".
    QString GetNextSibling(QString& NodeName, QString& NodeID);
    // Walks from the document element (StartAtBegin) or from the current node to the
    // node with that ID; answers its text without line feeds and gives its name, or
    // "-1" in both. The current node is kept.
    QString GetNodeByID(const QString& NodeID, bool StartAtBegin, QString& NodeName);
    // Walks to the element named NodeName; gives its "ID" (answered too) or answers its
    // text; "-1" in both when there is none. The current node is kept.
    QString GetNodeByName(const QString& NodeName, bool StartAtBegin, QString& NodeID);
    // A new list with the current node's XML, preceded by "<?xml " + encoding string
    // + " ?>" when one was kept.
    std::unique_ptr<platform::TStringList> GetXMLStrings() const;
    int NodeHasChilds() const;
    // The current node's parent; nil when that parent is the document element.
    TXMLNode NodeParent() const;
    // The document element's first child becomes current; nothing when it has none.
    void SetFirstAsActualNode(QString& NodeName);

private:
    // The walk's step; false at its end (the current node then being where the climb
    // stopped).
    bool StepNext();
    QString Describe(QString& NodeName, QString& NodeID) const;

    std::shared_ptr<TXMLDocumentData> FDoc;
    TXMLNode FActualNode;
    QString FEncodingString;
    TXMLNode PreNode;
    TXMLNode SavedNode;
};

} // namespace model
