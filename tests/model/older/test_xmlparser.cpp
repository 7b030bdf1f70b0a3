#include "model/older/xmlparser.h"

#include "core/xml/simplexml.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using model::TVKD2XMLParser;
using model::TXMLNode;

namespace {

void LoadParser(TVKD2XMLParser& parser, const QString& text)
{
    platform::TStringList lines;
    lines.SetText(text);
    parser.CheckXML(lines);
}

// The names the walk visits from the document element on, "-1" at its end.
QStringList Walk(TVKD2XMLParser& parser)
{
    parser.SetActualNode(parser.DocumentElement());
    QStringList names;
    QString name, id;
    for (int guard = 0; guard < 100; ++guard) {
        parser.GetNextNode(name, id);
        names << name;
        if (name == u"-1")
            break;
    }
    return names;
}

} // namespace

TEST(VKD2XMLParser, KeepsTheDeclarationTextAndWritesItBack)
{
    TVKD2XMLParser parser;
    LoadParser(parser, QStringLiteral("<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n<root><A ID=\"1\">x</A></root>"));
    EXPECT_EQ(parser.EncodingString(), QStringLiteral("version=\"1.0\" encoding=\"UNICODE\""));
    parser.FindNode(QStringLiteral("A"));
    const auto lines = parser.GetXMLStrings();
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Strings(0), QStringLiteral("<?xml version=\"1.0\" encoding=\"UNICODE\" ?>"));
    EXPECT_EQ(lines->Strings(1), QStringLiteral("<A ID=\"1\">x</A>"));

    // A text without a declaration keeps none.
    LoadParser(parser, QStringLiteral("<root/>"));
    EXPECT_EQ(parser.EncodingString(), QString());
    parser.FindNode(QStringLiteral("ROOT"));
    EXPECT_EQ(parser.GetXMLStrings()->Text(), QStringLiteral("<root/>\r\n"));
}

TEST(VKD2XMLParser, FindNodeFallsBackAsTheWalkDoes)
{
    struct Case
    {
        const char* xml;
        const char* path;
        const char* name; // of the answer; nullptr: nil
        const char* id; // its ID attribute, to tell equal names apart
    };
    const Case cases[] = {
        {"<ROOT><A/></ROOT>", "ROOT", "ROOT", ""},
        {"<root/>", "ROOT", "root", ""},
        {"<x ID=\"1\"><root ID=\"2\"/></x>", "ROOT", "root", "2"},
        // No root anywhere: the document element when it has children, else nil.
        {"<x ID=\"1\"><a/><b/></x>", "ROOT", "x", "1"},
        {"<x/>", "ROOT", nullptr, ""},
        // Paths: "/" and "," alike; blanks split too.
        {"<r><a><b ID=\"1\"/></a><b ID=\"2\"/></r>", "a/b", "b", "1"},
        {"<r><a><b ID=\"1\"/></a><b ID=\"2\"/></r>", "a,b", "b", "1"},
        {"<r><a><b ID=\"1\"/></a><b ID=\"2\"/></r>", "a b", "b", "1"},
        {"<r><c/><a><b ID=\"1\"/></a></r>", "A/B", "b", "1"},
        // The document element is the answer when its name is anywhere in the path.
        {"<r><a/></r>", "a/r", "r", ""},
        // An exhausted name leaves the walk at its end; the next name walks on from
        // the document element.
        {"<r><a ID=\"1\"/><b ID=\"2\"/></r>", "zz/b", "b", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xml) + " " + c.path);
        TVKD2XMLParser parser;
        LoadParser(parser, QString::fromUtf8(c.xml));
        const TXMLNode node = parser.FindNode(QString::fromUtf8(c.path));
        EXPECT_EQ(node, parser.ActualNode());
        if (!c.name) {
            EXPECT_TRUE(node.IsNull());
            continue;
        }
        ASSERT_FALSE(node.IsNull());
        EXPECT_EQ(node.NodeName(), QString::fromUtf8(c.name));
        EXPECT_EQ(node.Attribute(QStringLiteral("ID")), QString::fromUtf8(c.id));
    }
}

TEST(VKD2XMLParser, WalksInPreOrderWithoutEnteringText)
{
    TVKD2XMLParser parser;
    LoadParser(parser, QStringLiteral("<r><a><b>t</b><c/></a><d ID=\"7\"><e/></d></r>"));
    EXPECT_EQ(Walk(parser), QStringList({"a", "b", "c", "d", "e", "-1"}));
    // The walk ends on the document element.
    EXPECT_EQ(parser.ActualNode(), parser.DocumentElement());

    // Names, IDs and answers of each step.
    parser.SetActualNode(parser.DocumentElement());
    QString name, id;
    EXPECT_EQ(parser.GetNextNode(name, id), QStringLiteral("a"));
    EXPECT_EQ(id, QString());
    parser.FindNode(QStringLiteral("c"));
    EXPECT_EQ(parser.GetNextNode(name, id), QStringLiteral("7"));
    EXPECT_EQ(name, QStringLiteral("d"));
    EXPECT_EQ(id, QStringLiteral("7"));

    // From the last node: "-1" three times.
    parser.FindNode(QStringLiteral("e"));
    EXPECT_EQ(parser.GetNextNode(name, id), QStringLiteral("-1"));
    EXPECT_EQ(name, QStringLiteral("-1"));
    EXPECT_EQ(id, QStringLiteral("-1"));

    // From the document element without children the climb runs off the top.
    LoadParser(parser, QStringLiteral("<r/>"));
    parser.SetActualNode(parser.DocumentElement());
    EXPECT_EQ(parser.GetNextNode(name, id), QStringLiteral("-1"));
    EXPECT_TRUE(parser.ActualNode().IsNull());
    // ... and a nil current node stays at the end.
    EXPECT_EQ(parser.GetNextNode(name, id), QStringLiteral("-1"));
}

TEST(VKD2XMLParser, StepsAlongSiblings)
{
    TVKD2XMLParser parser;
    LoadParser(parser, QStringLiteral("<r><a/><b ID=\"3\"/><c>x\ny</c></r>"));
    parser.FindNode(QStringLiteral("a"));
    QString name, id;
    EXPECT_EQ(parser.GetNextSibling(name, id), QStringLiteral("3"));
    EXPECT_EQ(name, QStringLiteral("b"));
    EXPECT_EQ(parser.GetNextSibling(name, id), QStringLiteral("xy"));
    EXPECT_EQ(name, QStringLiteral("c"));
    EXPECT_EQ(id, QString());
    EXPECT_EQ(parser.GetNextSibling(name, id), QStringLiteral("-1"));
    EXPECT_EQ(name, QStringLiteral("-1"));
    EXPECT_EQ(id, QStringLiteral("-1"));
    EXPECT_TRUE(parser.ActualNode().IsNull());
}

TEST(VKD2XMLParser, LooksUpByIDAndByNameKeepingTheCurrentNode)
{
    TVKD2XMLParser parser;
    LoadParser(parser,
         QStringLiteral("<r><a ID=\"1\">one</a><p><b ID=\"X2\">t\nwo</b></p><Name>text</Name><n ID=\"5\"/></r>"));
    const TXMLNode start = parser.FindNode(QStringLiteral("p"));
    QString name, id;

    EXPECT_EQ(parser.GetNodeByID(QStringLiteral("x2"), true, name), QStringLiteral("two"));
    EXPECT_EQ(name, QStringLiteral("b"));
    EXPECT_EQ(parser.ActualNode(), start);
    EXPECT_EQ(parser.GetNodeByID(QStringLiteral("9"), true, name), QStringLiteral("-1"));
    EXPECT_EQ(name, QStringLiteral("-1"));
    // From the current node on, the earlier "1" is not found.
    EXPECT_EQ(parser.GetNodeByID(QStringLiteral("1"), false, name), QStringLiteral("-1"));
    EXPECT_EQ(parser.GetNodeByID(QStringLiteral("1"), true, name), QStringLiteral("one"));

    EXPECT_EQ(parser.GetNodeByName(QStringLiteral("Name"), true, id), QStringLiteral("text"));
    EXPECT_EQ(id, QString());
    EXPECT_EQ(parser.GetNodeByName(QStringLiteral("n"), true, id), QStringLiteral("5"));
    EXPECT_EQ(id, QStringLiteral("5"));
    // The walk matches without regard to case, the final check with it.
    EXPECT_EQ(parser.GetNodeByName(QStringLiteral("NAME"), true, id), QStringLiteral("-1"));
    EXPECT_EQ(id, QStringLiteral("-1"));
    EXPECT_EQ(parser.ActualNode(), start);
}

TEST(VKD2XMLParser, ParentsChildCountsAndFirstChild)
{
    TVKD2XMLParser parser;
    LoadParser(parser, QStringLiteral("<r><a><b/><c/></a></r>"));
    parser.FindNode(QStringLiteral("a"));
    EXPECT_TRUE(parser.NodeParent().IsNull());
    EXPECT_EQ(parser.NodeHasChilds(), 2);
    parser.FindNode(QStringLiteral("b"));
    EXPECT_EQ(parser.NodeParent().NodeName(), QStringLiteral("a"));
    EXPECT_EQ(parser.NodeHasChilds(), 0);

    QString name = QStringLiteral("unchanged");
    parser.SetFirstAsActualNode(name);
    EXPECT_EQ(name, QStringLiteral("a"));
    LoadParser(parser, QStringLiteral("<r/>"));
    name = QStringLiteral("unchanged");
    parser.SetFirstAsActualNode(name);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
}

TEST(VKD2XMLParser, RefusesMalformedTextAndNeverReachesOutside)
{
    TVKD2XMLParser parser;
    for (const char* text : {"<root><a></root>", "", "<root>&undefined;</root>", "no xml at all"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(LoadParser(parser, QString::fromUtf8(text)), core::EXMLParseError);
    }

    // An external entity is neither loaded nor substituted, and no DTD is fetched.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET");
    secret.close();
    const QString url = QStringLiteral("file://") + secret.fileName();
    try {
        LoadParser(parser, QStringLiteral("<!DOCTYPE r [<!ENTITY e SYSTEM \"%1\">]><r><a>&e;</a></r>").arg(url));
        EXPECT_FALSE(parser.XML().contains(QStringLiteral("SECRET")));
        EXPECT_FALSE(parser.FindNode(QStringLiteral("a")).Text().contains(QStringLiteral("SECRET")));
    } catch (const core::EXMLParseError&) {
        // Refusing the text is as good.
    }
}

TEST(VKD2XMLParser, BuildsAndWritesDocuments)
{
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<GRAPH/>"));
    TXMLNode pen = parser.DocumentElement().AddChild(QStringLiteral("PN"));
    pen.SetAttribute(QStringLiteral("ID"), QStringLiteral("3"));
    pen.AddChild(QStringLiteral("N")).SetText(QStringLiteral("\"A & B\" <x>"));
    EXPECT_EQ(parser.XML(), QStringLiteral("<GRAPH><PN ID=\"3\"><N>\"A &amp; B\" &lt;x&gt;</N></PN></GRAPH>\r\n"));
    // Written text parses back to the same values.
    TVKD2XMLParser again;
    again.SetXML(parser.XML());
    EXPECT_EQ(again.FindNode(QStringLiteral("N")).Text(), QStringLiteral("\"A & B\" <x>"));
    // A document holds one element only.
    EXPECT_TRUE(parser.DocumentNode().AddChild(QStringLiteral("second")).IsNull());
    // Whitespace-only text is not kept; an element's text is its single text child.
    again.SetXML(QStringLiteral("<r>\r\n  <a>  x </a>\r\n  <b> </b><c>t<d/></c></r>"));
    EXPECT_EQ(again.FindNode(QStringLiteral("a")).Text(), QStringLiteral("  x "));
    EXPECT_FALSE(again.FindNode(QStringLiteral("b")).IsTextElement());
    EXPECT_FALSE(again.FindNode(QStringLiteral("c")).IsTextElement());
    EXPECT_EQ(again.DocumentElement().ChildCount(), 3);
}

TEST(VKD2XMLParser, KeepsALeadingZeroWidthNoBreakSpaceInTextsAndAttributes)
{
    // U+FEFF inside a document is text: only a file's own leading mark is not.
    const QString mark(QChar(0xFEFF));
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<r><a ID=\"%1x\">%1y</a></r>").arg(mark));
    const TXMLNode a = parser.FindNode(QStringLiteral("a"));
    EXPECT_EQ(a.Text(), mark + u'y');
    EXPECT_EQ(a.Attribute(QStringLiteral("ID")), mark + u'x');
}
