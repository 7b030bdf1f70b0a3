/*
 * Keeps a cursor, FActualNode, on a parsed document and moves it by single steps, by sibling or by
 * search. SetXML or CheckXML must load a text first; CheckXML also places the cursor and remembers
 * the XML declaration. The searches and GetNextNode all advance through StepNext, so its order and
 * its stopping point decide what they can find. GetNodeByID and GetNodeByName put the cursor back
 * afterwards, while FindNode leaves it on its result.
 */
#include "model/older/xmlparser.h"
#include "model/older/xmlnode_p.h"

#include "core/xml/xmldom.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

namespace model {

namespace {

// Returned in place of a name, ID or text when a walk has ended or a search found nothing.
const QString kEnd = QStringLiteral("-1");

QString WithoutLineFeeds(QString text)
{
    return text.remove(u'\n');
}

// The declaration's text of a text that starts with "<?xml " (blanks and a
// byte-order mark before it allowed); empty otherwise.
QString DeclarationText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i].unicode() <= 0x20 || text[i].unicode() == 0xFEFF))
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    // The character after "<?xml" must be a blank or control character, which keeps out
    // "<?xml-stylesheet". The size test guards the access to rest[5].
    if (!rest.startsWith(u"<?xml") || rest.size() < 6 || rest[5].unicode() > 0x20)
        return {};
    const qsizetype end = rest.indexOf(u"?>");
    if (end < 0)
        return {};
    // Skips the five characters of "<?xml" and stops before "?>": <?xml version="1.0"?> gives
    // version="1.0".
    return platform::Trim(rest.mid(5, end - 5).toString());
}

} // namespace

TVKD2XMLParser::TVKD2XMLParser() = default;
TVKD2XMLParser::~TVKD2XMLParser() = default;

void TVKD2XMLParser::SetXML(const QString& text)
{
    // The cursors are cleared first, since each handle shares ownership of the old document. If
    // parsing throws, the parser is left empty rather than on the old text.
    FActualNode = PreNode = SavedNode = TXMLNode();
    FDoc.reset();
    FDoc = std::make_shared<TXMLDocumentData>(core::ParseXMLDocument(text));
}

QString TVKD2XMLParser::XML() const
{
    return FDoc ? DocumentNode().XML() : QString();
}

TXMLNode TVKD2XMLParser::DocumentNode() const
{
    // The cast works because libxml2 lays out the start of xmlDoc like that of xmlNode, with type
    // and links in the same places.
    return FDoc ? TXMLNode(FDoc, reinterpret_cast<xmlNodePtr>(FDoc->doc)) : TXMLNode();
}

TXMLNode TVKD2XMLParser::DocumentElement() const
{
    return FDoc ? TXMLNode(FDoc, xmlDocGetRootElement(FDoc->doc)) : TXMLNode();
}

bool TVKD2XMLParser::CheckXML(const platform::TStringList& XMLStrings)
{
    const QString text = XMLStrings.Text();
    // Cleared before parsing, so a text that fails to parse does not leave the previous
    // declaration behind. Failure shows as an exception; the return value is true whenever the
    // call returns.
    FEncodingString.clear();
    SetXML(text);
    // The declaration is not a node of this tree; its text is taken from the source.
    FEncodingString = DeclarationText(text);
    // This is the first node of the document, which may be a comment before the document element.
    FActualNode = DocumentNode().FirstChild();
    return true;
}

// Moves the cursor one node on in document order and answers false at the end. In <r><a/><b/></r>,
// starting at r, it visits a and b, then answers false with the cursor back on r.
bool TVKD2XMLParser::StepNext()
{
    TXMLNode node = FActualNode;
    if (!node)
        return false;
    // 1. Down, unless the first child is text.
    TXMLNode child = node.FirstChild();
    if (child && !child.IsTextNode()) {
        FActualNode = child;
        return true;
    }
    // 2. Along.
    if (TXMLNode next = node.NextSibling()) {
        FActualNode = next;
        return true;
    }
    // 3. Up, and along from there.
    const TXMLNode documentElement = DocumentElement();
    for (;;) {
        TXMLNode parent = node.ParentNode();
        // The climb ends at the document element, or at nil above the document, and the cursor
        // stays there. Callers that go on after false start from that place.
        if (!parent || parent == documentElement) {
            FActualNode = parent;
            return false;
        }
        if (TXMLNode next = parent.NextSibling()) {
            FActualNode = next;
            return true;
        }
        node = parent;
    }
}

QString TVKD2XMLParser::Describe(QString& NodeName, QString& NodeID) const
{
    NodeName = FActualNode.NodeName();
    // The result is the ID if the node has one, else the node name; NodeID is cleared so that no
    // older value remains in it.
    if (FActualNode.HasAttribute(QStringLiteral("ID"))) {
        NodeID = FActualNode.Attribute(QStringLiteral("ID"));
        return NodeID;
    }
    NodeID.clear();
    return NodeName;
}

QString TVKD2XMLParser::GetNextNode(QString& NodeName, QString& NodeID)
{
    if (!StepNext()) {
        NodeName = NodeID = kEnd;
        return kEnd;
    }
    // Set only after a successful step, so at the end of the walk PreNode still holds the last
    // node delivered.
    PreNode = FActualNode;
    return Describe(NodeName, NodeID);
}

QString TVKD2XMLParser::GetNextSibling(QString& NodeName, QString& NodeID)
{
    // After the last sibling the cursor is nil and stays so; it must be placed anew before walking
    // on.
    FActualNode = FActualNode.NextSibling();
    if (!FActualNode) {
        NodeName = NodeID = kEnd;
        return kEnd;
    }
    NodeName = FActualNode.NodeName();
    if (FActualNode.HasAttribute(QStringLiteral("ID"))) {
        NodeID = FActualNode.Attribute(QStringLiteral("ID"));
        return NodeID;
    }
    NodeID.clear();
    return WithoutLineFeeds(FActualNode.Text());
}

TXMLNode TVKD2XMLParser::FindNode(const QString& Select)
{
    platform::TStringList names;
    names.SetDelimiter(u'/');
    QString path = Select;
    // Comma and slash both separate names: "A/B,C" is searched as A, B, C.
    names.SetDelimitedText(path.replace(u',', u'/'));

    // 1.
    FActualNode = DocumentElement();
    if (!FActualNode)
        return FActualNode;
    const QString rootName = FActualNode.NodeName();
    // StepNext starts below the document element, so that element is compared here. A match with
    // any of the names, not just the first, returns it at once.
    for (int i = 0; i < names.Count(); ++i)
        if (platform::SameText(rootName, names.Strings(i)))
            return FActualNode;
    // 2. Each name in turn; an exhausted walk goes on with the next name from where
    // it stopped.
    for (int i = 0; i < names.Count(); ++i) {
        const QString name = names.Strings(i);
        while (StepNext())
            if (FActualNode.IsElement() && platform::SameText(FActualNode.NodeName(), name))
                break;
    }
    // 3.
    return FActualNode;
}

QString TVKD2XMLParser::GetNodeByID(const QString& NodeID, bool StartAtBegin, QString& NodeName)
{
    // SavedNode is a member shared by both searches; it holds the caller's position until the end
    // of the call.
    SavedNode = FActualNode;
    if (StartAtBegin)
        FActualNode = DocumentElement();
    QString name, id;
    while (StepNext()) {
        Describe(name, id);
        if (platform::SameText(id, NodeID))
            break;
    }
    QString result = kEnd;
    NodeName = kEnd;
    // The loop ends on a match or where the walk stopped, so the node is tested again. This also
    // lets the document element match when an exhausted walk has come back to it.
    if (FActualNode.HasAttribute(QStringLiteral("ID"))
        && platform::SameText(FActualNode.Attribute(QStringLiteral("ID")), NodeID)) {
        NodeName = FActualNode.NodeName();
        result = WithoutLineFeeds(FActualNode.Text());
    }
    FActualNode = SavedNode;
    return result;
}

QString TVKD2XMLParser::GetNodeByName(const QString& NodeName, bool StartAtBegin, QString& NodeID)
{
    SavedNode = FActualNode;
    if (StartAtBegin)
        FActualNode = DocumentElement();
    while (StepNext())
        if (platform::SameText(FActualNode.NodeName(), NodeName))
            break;
    QString result = kEnd;
    NodeID = kEnd;
    // The final comparison respects case.
    if (FActualNode && FActualNode.NodeName() == NodeName) {
        if (FActualNode.HasAttribute(QStringLiteral("ID"))) {
            NodeID = FActualNode.Attribute(QStringLiteral("ID"));
            result = NodeID;
        } else {
            NodeID.clear();
            // Line feeds stay in this text, whereas GetNodeByID removes them.
            result = FActualNode.Text();
        }
    }
    FActualNode = SavedNode;
    return result;
}

std::unique_ptr<platform::TStringList> TVKD2XMLParser::GetXMLStrings() const
{
    auto lines = std::make_unique<platform::TStringList>();
    QString text;
    if (!FEncodingString.isEmpty())
        text = QStringLiteral("<?xml ") + FEncodingString + QStringLiteral(" ?>\r\n");
    // Writes the node under the cursor, not the whole document, so the result depends on the last
    // move.
    text += FActualNode.XML();
    lines->SetText(text);
    return lines;
}

int TVKD2XMLParser::NodeHasChilds() const
{
    // Counts child nodes of all kinds, text and comments included, not just elements.
    return FActualNode.ChildCount();
}

TXMLNode TVKD2XMLParser::NodeParent() const
{
    TXMLNode parent = FActualNode.ParentNode();
    // Children of the document element get nil, which marks the top level for a caller climbing
    // up.
    return parent == DocumentElement() ? TXMLNode() : parent;
}

void TVKD2XMLParser::SetFirstAsActualNode(QString& NodeName)
{
    TXMLNode first = DocumentElement().FirstChild();
    // Without a first child both the cursor and NodeName keep their old values.
    if (!first)
        return;
    FActualNode = first;
    NodeName = first.NodeName();
}

} // namespace model
