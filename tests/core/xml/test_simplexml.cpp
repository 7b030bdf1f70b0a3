/*
 * Pins down how the XML parser loads, shows, searches, edits and writes a document. Text goes in
 * through the constructor, SetXML or SetXMLLines, and the tests then walk node wrappers from
 * GetNode, or compare what GetXML writes. Two flags shape the outcome: one wraps text that lacks a
 * root element, the other makes GetNode return the document node instead of the root. Each node
 * wrapper carries its own child and attribute cursors, so the order of calls on one wrapper
 * matters. The final test covers the factory of the shared parser.
 */
#include "core/xml/simplexml.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::EXMLParseError;
using core::ITarn2LIBSimpleXMLAttribute;
using core::ITarn2LIBSimpleXMLNode;
using core::ITarn2LIBSimpleXMLParser;
using core::TTarn2LIBSimpleXMLParser;
using platform::IntfPtr;

namespace {

// With no xml given the parser starts without a parse error, so a test can pass its text to SetXML
// later and catch the error there.
IntfPtr<ITarn2LIBSimpleXMLParser> MakeParser(bool rootAutoAppend, bool allTreeVisible, const QString& xml = {})
{
    return core::NewIntf<ITarn2LIBSimpleXMLParser, TTarn2LIBSimpleXMLParser>(xml, rootAutoAppend, allTreeVisible);
}

// The names of the element children, walked with NextChildNode / GetChildNode.
QStringList ChildNames(ITarn2LIBSimpleXMLNode* node)
{
    // Resets the cursor first, so the result does not depend on earlier walks. It leaves the
    // cursor past the last child, and a later NextChildNode on the same node returns false.
    QStringList names;
    node->ResetChildNode();
    while (node->NextChildNode())
        names << node->GetChildNode()->GetName();
    return names;
}

// The first element child.
IntfPtr<ITarn2LIBSimpleXMLNode> FirstElement(ITarn2LIBSimpleXMLNode* node)
{
    // Leaves the cursor on the element returned, so the next NextChildNode on the same node goes
    // to the second element.
    node->ResetChildNode();
    return node->NextChildNode() ? node->GetChildNode() : nullptr;
}

// Gives "<no exception>" when SetXML succeeds. Tests that expect an error but not its exact words
// therefore check that the message does not start with '<'.
QString ParseErrorOf(ITarn2LIBSimpleXMLParser* parser, const QString& xml)
{
    return testsupport::MessageOf<EXMLParseError>([&] { parser->SetXML(xml); });
}

} // namespace

// ---------------------------------------------------------------------------
// Loading and the root element

TEST(SimpleXMLParser, WrapsTextWithoutRootAndNamesThePath)
{
    auto parser = MakeParser(true, false, QStringLiteral("<a x=\"1\"/>"));
    auto root = parser->GetNode();
    EXPECT_EQ(root->GetName(), "root");
    EXPECT_EQ(root->GetFullName(), "/root");
    EXPECT_EQ(ChildNames(root.Get()), QStringList{"a"});
    auto a = FirstElement(root.Get());
    EXPECT_EQ(a->AttributeValue("x"), "1");
    EXPECT_EQ(a->GetFullName(), "/root/a");
}

TEST(SimpleXMLParser, DecidesWhetherToWrapFromTheFirst200Characters)
{
    // The padding alone fills 200 characters, so whatever follows it in a case lies outside the
    // part that decides about wrapping.
    const QString pad(200, u' ');
    struct Case
    {
        QString xml;
        QString rootName;
        QStringList children;
    } cases[] = {
        // Written in capitals: present, not wrapped; the root element is found by name.
        {"<ROOT><a/></ROOT>", "ROOT", {"a"}},
        // A root element with attributes is not the text "<root>": wrapped again.
        {"<root version=\"2\"><a/></root>", "root", {"root"}},
        // "<root>" only after character 200: wrapped.
        {"<x>" + pad + "</x><root/>", "root", {"x", "root"}},
    };
    // The names of the children tell whether a wrapper was added: when it was, an element root of
    // the text itself shows up as a child of the new root.
    for (const Case& c : cases) {
        auto parser = MakeParser(true, false, c.xml);
        auto root = parser->GetNode();
        EXPECT_EQ(root->GetName(), c.rootName) << c.xml.toStdString();
        EXPECT_EQ(ChildNames(root.Get()), c.children) << c.xml.toStdString();
    }
}

TEST(SimpleXMLParser, WrappingAfterADeclarationFailsToParse)
{
    // XML allows a declaration only at the very start of the text. Putting "<root>" in front moves
    // it inside an element, which the parser refuses.
    auto parser = MakeParser(true, false);
    const QString xml = "<?xml version=\"1.0\"?><x>" + QString(200, u' ') + "</x>";
    EXPECT_FALSE(ParseErrorOf(parser.Get(), xml).startsWith(u'<')); // a parse error, nothing else
}

TEST(SimpleXMLParser, MissingRootWithBothFlagsOffRaises)
{
    // Starts with a document that loads, so that the empty GetXML below proves the failed call
    // dropped it rather than that nothing was ever there.
    auto parser = MakeParser(false, false, QStringLiteral("<root><a/></root>"));
    EXPECT_EQ(ParseErrorOf(parser.Get(), "<a/>"), QStringLiteral("W danych XML brak \"<root>\"."));
    // The previous document is gone.
    EXPECT_EQ(parser->GetXML(), "");
    // With the whole-tree view the same text loads unchanged.
    auto visible = MakeParser(false, true, QStringLiteral("<a/>"));
    EXPECT_EQ(ChildNames(visible->GetNode().Get()), QStringList{"a"});
}

TEST(SimpleXMLParser, WholeTreeViewShowsTheDocumentNode)
{
    auto parser = MakeParser(true, true, QStringLiteral("<root><a/></root>"));
    auto doc = parser->GetNode();
    EXPECT_EQ(doc->GetName(), "#document");
    EXPECT_EQ(doc->GetFullName(), "");
    auto root = FirstElement(doc.Get());
    EXPECT_EQ(root->GetFullName(), "/root");
    EXPECT_EQ(FirstElement(root.Get())->GetFullName(), "/root/a");
}

TEST(SimpleXMLParser, DocumentWithoutRootElementHasAnEmptyRootNode)
{
    // "<root>" appears (in a comment), so nothing is wrapped, but no element is named root.
    auto parser = MakeParser(false, false, QStringLiteral("<!-- <root> --><x a=\"1\"><y/></x>"));
    auto root = parser->GetNode();
    EXPECT_EQ(root->GetName(), "");
    EXPECT_EQ(root->GetFullName(), "");
    EXPECT_EQ(root->GetValue(), "");
    EXPECT_EQ(root->GetXML(), "");
    // Calls on the empty node answer with false or an empty pointer and do not raise. The element
    // x has an attribute a, so the failed lookup also shows that x is not used in place of the
    // missing root.
    EXPECT_FALSE(root->NextChildNode());
    EXPECT_FALSE(root->FirstChildNode());
    EXPECT_FALSE(root->GetChildNode());
    EXPECT_FALSE(root->NextAttribute());
    EXPECT_FALSE(root->GetAttribute());
    EXPECT_FALSE(root->AttributeByName("a"));
    EXPECT_FALSE(root->AddAttribute("a", "1"));
    EXPECT_FALSE(root->AddChildNode("b"));
    // The document itself is loaded.
    EXPECT_TRUE(parser->GetXML().contains("<x a=\"1\"><y/></x>"));
}

// ---------------------------------------------------------------------------
// Errors of the text

TEST(SimpleXMLParser, MalformedXmlRaisesWithTheLibraryMessageAndPrintsNothing)
{
    auto parser = MakeParser(true, false, QStringLiteral("<a/>"));
    // In turn: crossed tags, an attribute without quotes, an unknown entity, a forbidden control
    // character, and a second top-level element. The last text contains "<root>", so it is not
    // wrapped and the extra element stays outside the root.
    const QString cases[] = {"<a><b></a>", "<a x=1/>", "<a>&undefined;</a>", "<a>\x01</a>", "<root><a/></root><b/>"};
    for (const QString& xml : cases) {
        FZ_ROW(xml);
        // libxml2 prints its errors to stderr unless told otherwise, so the output is captured
        // around the call and must be empty.
        testing::internal::CaptureStderr();
        const QString message = ParseErrorOf(parser.Get(), xml);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(message.startsWith(u'<')) << message.toStdString();
        EXPECT_TRUE(message.contains("line 1")) << message.toStdString();
        EXPECT_EQ(printed, "") << xml.toStdString();
        // No document, an empty root node; the parser goes on working.
        EXPECT_EQ(parser->GetXML(), "");
    }
    // The same parser object loads a good text after all the failures, so an error leaves no state
    // behind that blocks it.
    parser->SetXML("<a>ok</a>");
    EXPECT_EQ(FirstElement(parser->GetNode().Get())->GetValue(), "ok");
}

TEST(SimpleXMLParser, ANulCharacterMakesTheTextMalformed)
{
    auto parser = MakeParser(true, false);
    // Built from a QChar, because a zero inside a string literal would end the text at that point.
    // The string has length 1.
    const QString nul(QChar(0));
    const QString cases[] = {"<root><a/></root>" + nul + "<b/>", "<a>x" + nul + "y</a>", "<a/>\n" + nul,
                             "<a t=\"" + nul + "\"/>", nul};
    for (const QString& xml : cases) {
        FZ_ROW(xml);
        const QString message = ParseErrorOf(parser.Get(), xml);
        EXPECT_FALSE(message.startsWith(u'<')) << message.toStdString();
        EXPECT_EQ(parser->GetXML(), "");
    }
    EXPECT_TRUE(ParseErrorOf(parser.Get(), "<a/>\n" + nul).contains("line 2, column 1"));
    // An empty text is no document either.
    EXPECT_EQ(ParseErrorOf(MakeParser(false, true).Get(), QString()), "Document is empty (line 1, column 1)");
}

TEST(SimpleXMLParser, DeclaredEncodingIsIgnoredForTextInMemory)
{
    const QString polish = QStringLiteral("Zażółć gęślą jaźń");
    for (const char* encoding : {"UNICODE", "windows-1250", "UTF-16", "no-such-encoding"}) {
        // One call of arg fills both places, with %2 used twice. "<root>" stands near the start,
        // so the text is not wrapped and the declaration stays in front, where XML requires it.
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><root><a t=\"%2\">%2</a></root>")
                                .arg(encoding, polish);
        auto parser = MakeParser(true, false, xml);
        auto a = FirstElement(parser->GetNode().Get());
        ASSERT_TRUE(a) << encoding;
        EXPECT_EQ(a->GetValue(), polish) << encoding;
        EXPECT_EQ(a->AttributeValue("t"), polish) << encoding;
    }
}

TEST(SimpleXMLParser, ExternalEntitiesAreNeitherLoadedNorExpanded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath("secret.txt");
    const QString dtd = dir.filePath("defs.dtd");
    {
        // Both files live in this inner block so that they are closed, and their content is on
        // disk, before the parser could look for them.
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SECRET");
        QFile d(dtd);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        // The DTD offers two things to leak, a default attribute d on the element a and an entity
        // e. The checks on the stored text and on the attribute d look for both.
        d.write("<!ATTLIST a d CDATA \"fromdtd\"><!ENTITY e \"FROMDTD\">");
    }
    const QString secretUrl = "file://" + secret;
    const QString dtdUrl = "file://" + dtd;
    const QString cases[] = {
        // an external general entity
        "<!DOCTYPE root [<!ENTITY e SYSTEM \"" + secretUrl + "\">]><root><a>&e;</a></root>",
        // an external DTD with a default attribute and an entity
        "<!DOCTYPE root SYSTEM \"" + dtdUrl + "\"><root><a>&e;</a></root>",
        // an external parameter entity
        "<!DOCTYPE root [<!ENTITY % p SYSTEM \"" + dtdUrl + "\"> %p;]><root><a/></root>",
    };
    // The whole-tree view loads the text as it is (the document type stays in front).
    auto parser = MakeParser(false, true);
    for (const QString& xml : cases) {
        FZ_ROW(xml);
        parser->SetXML(xml);
        const QString stored = parser->GetXML();
        // The search is case sensitive. The stored document type may name secret.txt in its path,
        // but only the content of that file is in capitals.
        EXPECT_FALSE(stored.contains("SECRET")) << xml.toStdString();
        EXPECT_FALSE(stored.contains("FROMDTD")) << xml.toStdString();
        // The first two texts must keep the reference as it was written. The third has no
        // reference in its body, so there the element is empty.
        EXPECT_TRUE(stored.contains("<a>&e;</a>") || stored.contains("<a/>")) << stored.toStdString();
        auto a = parser->FindNode(parser->GetNode().Get(), "a", true);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetValue(), ""); // an entity reference is not text
        EXPECT_EQ(a->AttributeValue("d"), "");
    }
    // A reference to an internal entity in an attribute is kept as written, and written
    // back as a reference.
    parser->SetXML("<!DOCTYPE root [<!ENTITY x \"X\">]><root><a t=\"1&x;2&amp;\">&x;</a></root>");
    // In the value the entity reference stays as typed while &amp; becomes a plain ampersand.
    // GetXML must still tell the two apart and write only the second one escaped.
    auto a = parser->FindNode(parser->GetNode().Get(), "a", true);
    EXPECT_EQ(a->AttributeValue("t"), "1&x;2&");
    EXPECT_EQ(a->GetXML(), "<a t=\"1&x;2&amp;\">&x;</a>");
}

TEST(SimpleXMLParser, EntityBombIsNeverExpanded)
{
    QString dtd = "<!DOCTYPE root [<!ENTITY lol \"lollollollollollollollollollol\">";
    for (int i = 1; i <= 9; ++i) {
        // The first level refers to lol and each later one to the level before it: lol1 holds ten
        // times &lol;, lol2 ten times &lol1;. Full expansion of lol9 would give 10^9 copies of the
        // first string.
        const QString ref = i == 1 ? QStringLiteral("&lol;") : QStringLiteral("&lol%1;").arg(i - 1);
        dtd += QStringLiteral("<!ENTITY lol%1 \"%2\">").arg(i).arg(ref.repeated(10));
    }
    dtd += "]>";
    auto parser = MakeParser(false, true);
    for (const QString& body :
         {QStringLiteral("<root><a>&lol9;</a></root>"), QStringLiteral("<root><a t=\"&lol9;\"/></root>")}) {
        // Both outcomes pass, since the parser may refuse such a text or load it with the
        // references kept. What may not happen is a stored text of twice the input size or more,
        // or an error about something other than entities.
        const QString message = ParseErrorOf(parser.Get(), dtd + body);
        if (message == "<no exception>") {
            // Loaded without expanding anything.
            EXPECT_LT(parser->GetXML().size(), 2 * (dtd + body).size());
        } else {
            EXPECT_TRUE(message.contains("entity", Qt::CaseInsensitive)) << message.toStdString();
        }
    }
}

TEST(SimpleXMLParser, LongTextsSurviveIntactAcrossEveryPieceBoundary)
{
    // The text reaches libxml2 in pieces of some thousands of characters; characters
    // outside the basic plane (two UTF-16 units) and Polish letters must not be cut.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // One repeated group has shift + 1 + 2 + 4 UTF-16 units, so 7 to 10 over the four rounds. The
    // changing length moves the surrogate pairs to different places relative to the piece
    // boundaries.
    for (int shift = 0; shift < 4; ++shift) {
        QString body;
        while (body.size() < 70000)
            body += QString(shift + 1, u'x') + emoji + QStringLiteral("żółć");
        const QString xml = "<root><a t=\"" + body + "\">" + body + "</a></root>";
        auto parser = MakeParser(true, false, xml);
        auto a = FirstElement(parser->GetNode().Get());
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetValue(), body);
        EXPECT_EQ(a->AttributeValue("t"), body);
        // Compared piece by piece with the stored text: equal, so kept.
        const QString stored = parser->GetXML();
        // The text has its own root and no blank text between elements, so it is written back
        // unchanged apart from the line end added after the document.
        EXPECT_EQ(stored, xml + "\r\n");
        // Holding this pointer keeps the old wrapper alive, so a new one cannot get the same
        // address and the comparisons below are reliable.
        auto root = parser->GetNode();
        parser->SetXML(stored);
        EXPECT_EQ(parser->GetNode().Get(), root.Get());
        // One character different at the very end: parsed again.
        parser->SetXML(stored.chopped(2) + " ");
        EXPECT_NE(parser->GetNode().Get(), root.Get());
    }
}

TEST(SimpleXMLParser, MultiByteCharactersAtEveryOffsetOfTheReadingBoundaries)
{
    // libxml2 reads its input in pieces of about 4000 bytes; a character of two,
    // three or four bytes must parse wherever it falls, in every kind of content.
    const QString chars[] = {QStringLiteral("ż"), QStringLiteral("€"), QString::fromUcs4(U"\U0001F600")};
    const struct
    {
        const char* open;
        const char* close;
    } contexts[] = {{"<a>", "</a>"}, {"<a t=\"", "\"/>"}, {"<!--", "-->"}, {"<a><![CDATA[", "]]></a>"}};
    // Makes 3 characters x 4 contexts x 30 paddings = 360 documents. Inside "<root><a>", which is
    // 9 bytes, the character starts at bytes 3989 to 4018; the longer openings shift this range by
    // up to 9 bytes.
    for (const QString& ch : chars)
        for (const auto& context : contexts)
            for (int pad = 3980; pad < 4010; ++pad) {
                // The character is followed by four more copies of itself. The emoji takes two
                // UTF-16 units, and repeating its first unit alone would make invalid text, so y
                // is used there.
                const QString body = QString(pad, u'x') + ch + QString(4, ch[0].isHighSurrogate() ? u'y' : ch[0]);
                const QString xml = "<root>" + QString::fromLatin1(context.open) + body
                    + QString::fromLatin1(context.close) + "</root>";
                auto parser = MakeParser(true, false);
                // The text is loaded here and not in the constructor, so that a failure is
                // reported together with its context and padding.
                ASSERT_EQ(ParseErrorOf(parser.Get(), xml), "<no exception>") << context.open << " " << pad;
                EXPECT_EQ(parser->GetXML(), xml + "\r\n");
            }
}

TEST(SimpleXMLParser, UPlusFEFFIsKeptInTextsAndAttributes)
{
    const QString bom = QStringLiteral("\uFEFF");
    const QString xml = "<root><a t=\"" + bom + "v\">" + bom + "x</a><b><![CDATA[" + bom + "c]]></b></root>";
    auto parser = MakeParser(true, false, xml);
    auto root = parser->GetNode();
    auto a = FirstElement(root.Get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetValue(), bom + "x");
    EXPECT_EQ(a->AttributeValue("t"), bom + "v");
    ASSERT_TRUE(a->NextAttribute());
    EXPECT_EQ(a->GetAttribute()->GetValue(), bom + "v");
    // FirstElement left the cursor of root on a, so this single step reaches b.
    ASSERT_TRUE(root->NextChildNode());
    EXPECT_EQ(root->GetChildNode()->GetValue(), bom + "c");
    EXPECT_EQ(parser->GetXML(), xml + "\r\n");
    // A mark before the text starts it and is no content.
    parser->SetXML(bom + "<root><c>1</c></root>");
    // This mark stands before the document and not in it, so it neither breaks the parsing nor
    // appears in a value.
    EXPECT_EQ(FirstElement(parser->GetNode().Get())->GetValue(), "1");
}

// ---------------------------------------------------------------------------
// Text and values

TEST(SimpleXMLParser, ElementTextLosesOnePairOfEnclosingQuotes)
{
    // Only a quote at both ends is removed, and only once: ""x"" becomes "x" with one pair left. A
    // lone quote counts as both ends and gives an empty value, while spaces outside the quotes
    // keep them in place.
    struct Case
    {
        const char* text;
        const char* value;
    } cases[] = {
        {"\"abc\"", "abc"},     {"\"\"", ""},           {"\"", ""},         {"\"a", "\"a"}, {"a\"", "a\""},
        {"\"\"x\"\"", "\"x\""}, {" \"a\" ", " \"a\" "}, {"plain", "plain"},
    };
    for (const Case& c : cases) {
        // Escaping turns each quote into &quot;, so the same text can stand inside the quoted
        // attribute as well as in the element.
        const QString text = QString::fromUtf8(c.text).toHtmlEscaped();
        auto parser = MakeParser(true, false, "<a q=\"" + text + "\">" + text + "</a>");
        auto a = FirstElement(parser->GetNode().Get());
        EXPECT_EQ(a->GetValue(), QString::fromUtf8(c.value)) << c.text;
        // Attributes keep their quotes.
        EXPECT_EQ(a->AttributeValue("q"), QString::fromUtf8(c.text)) << c.text;
    }
    // CDATA is text too.
    auto parser = MakeParser(true, false, "<a><![CDATA[\"<x>\"]]></a>");
    EXPECT_EQ(FirstElement(parser->GetNode().Get())->GetValue(), "<x>");
}

TEST(SimpleXMLParser, OnlyATextElementHasAValue)
{
    // The first three elements hold text beside an element, text beside a comment, and nothing,
    // and all three have an empty value. Only the last has text alone, and its two entities are
    // decoded.
    auto parser = MakeParser(true, false, "<a>x<b/>y</a><c><!--k-->z</c><d/><e>&amp;&lt;</e>");
    auto root = parser->GetNode();
    QStringList values;
    root->ResetChildNode();
    while (root->NextChildNode())
        values << root->GetChildNode()->GetValue();
    EXPECT_EQ(values, (QStringList{"", "", "", "&<"}));
}

TEST(SimpleXMLParser, WhitespaceOnlyTextIsDropped)
{
    auto parser = MakeParser(true, false, "<root>\r\n  <a>   </a>\n\t<b> x </b>\n  <c>\n<d/>\n</c>\n</root>");
    auto root = parser->GetNode();
    // The child at index 0 is the element, not the line break before it.
    EXPECT_EQ(root->GetChildNode()->GetName(), "a");
    EXPECT_EQ(ChildNames(root.Get()), (QStringList{"a", "b", "c"}));
    // Only text made up wholly of whitespace disappears. The spaces around x in the element b
    // stay, since that text has other characters too.
    EXPECT_EQ(root->GetXML(), "<root><a/><b> x </b><c><d/></c></root>");
    auto a = FirstElement(root.Get());
    // The three spaces were the only content of a, so it is left with no child at all.
    EXPECT_FALSE(a->FirstChildNode());
    EXPECT_EQ(a->GetValue(), "");
}

// ---------------------------------------------------------------------------
// Cursors

TEST(SimpleXMLParser, ChildCursorStopsOnElementsOnly)
{
    auto parser = MakeParser(true, false, "<a>text<!--c--><b/><?pi x?><c/>tail</a>");
    // FirstElement moves the cursor of the root, not that of a, so a is still in its starting
    // state for the checks below.
    auto a = FirstElement(parser->GetNode().Get());

    // Before any move GetChildNode takes the first child whatever it is.
    EXPECT_EQ(a->GetChildNode()->GetName(), "#text");
    // Kept until the cursor moves, also across ResetChildNode.
    a->ResetChildNode();
    EXPECT_EQ(a->GetChildNode()->GetName(), "#text");

    a->ResetChildNode();
    EXPECT_TRUE(a->NextChildNode());
    EXPECT_EQ(a->GetChildNode()->GetName(), "b");
    EXPECT_TRUE(a->NextChildNode());
    EXPECT_EQ(a->GetChildNode()->GetName(), "c");
    // Running off the end is a stable state: GetChildNode gives nothing there and another
    // NextChildNode does not start over.
    EXPECT_FALSE(a->NextChildNode());
    EXPECT_FALSE(a->GetChildNode());
    EXPECT_FALSE(a->NextChildNode());

    // FirstChildNode skips the leading text and comment.
    EXPECT_TRUE(a->FirstChildNode());
    EXPECT_EQ(a->GetChildNode()->GetName(), "b");

    auto textOnly = MakeParser(true, false, "<t>only text</t>");
    auto t = FirstElement(textOnly->GetNode().Get());
    // Text is no stop for the cursor, so an element with text alone counts as having no children
    // here, although GetChildNode can return a text node.
    EXPECT_FALSE(t->FirstChildNode());
    EXPECT_FALSE(t->NextChildNode());
}

TEST(SimpleXMLParser, AttributeCursorAndLookup)
{
    auto parser = MakeParser(true, false, "<a one=\"1\" two=\"&quot;2&quot;\" three=\"a&amp;b\"/>");
    auto a = FirstElement(parser->GetNode().Get());
    EXPECT_FALSE(a->GetAttribute()); // before the first
    QStringList seen;
    while (a->NextAttribute()) {
        auto attribute = a->GetAttribute();
        seen << attribute->GetName() + "=" + attribute->GetValue();
    }
    // Entities are decoded and the quotes in the second value stay, unlike in the text of
    // elements, where an enclosing pair is removed.
    EXPECT_EQ(seen, (QStringList{"one=1", "two=\"2\"", "three=a&b"}));
    EXPECT_FALSE(a->GetAttribute()); // past the last
    EXPECT_FALSE(a->NextAttribute());

    // The lookup by name does not depend on the cursor, which is already past the last attribute
    // at this point.
    EXPECT_EQ(a->AttributeByName("two")->GetValue(), "\"2\"");
    EXPECT_FALSE(a->AttributeByName("TWO")); // attribute names are exact
    EXPECT_EQ(a->AttributeValue("missing"), "");
}

TEST(SimpleXMLParser, NamespaceDeclarationsAreAttributes)
{
    auto parser =
        MakeParser(true, false, "<q:a xmlns:q=\"urn:q\" xmlns=\"urn:d\" q:x=\"1\" y=\"2\"><b xmlns=\"\"/></q:a>");
    auto a = FirstElement(parser->GetNode().Get());
    QStringList seen;
    // libxml2 keeps namespace declarations in a list apart from the attributes of a node. The
    // cursor has to go through both, so that callers see the declarations like other attributes.
    while (a->NextAttribute())
        seen << a->GetAttribute()->GetName() + "=" + a->GetAttribute()->GetValue();
    EXPECT_EQ(seen, (QStringList{"xmlns:q=urn:q", "xmlns=urn:d", "q:x=1", "y=2"}));
    EXPECT_EQ(a->AttributeValue("xmlns"), "urn:d");
    EXPECT_EQ(a->AttributeValue("xmlns:q"), "urn:q");
    EXPECT_EQ(a->AttributeByName("xmlns:q")->GetName(), "xmlns:q");
    EXPECT_EQ(a->AttributeValue("q:x"), "1");
    // A prefix alone is not a name: the declaration is found as xmlns:q and in no shorter form.
    EXPECT_FALSE(a->AttributeByName("q"));
    auto b = FirstElement(a.Get());
    // An empty declaration is still one attribute with an empty value. It must not be skipped as
    // if it were missing.
    ASSERT_TRUE(b->NextAttribute());
    EXPECT_EQ(b->GetAttribute()->GetName(), "xmlns");
    EXPECT_EQ(b->GetAttribute()->GetValue(), "");
    EXPECT_FALSE(b->NextAttribute());
}

TEST(SimpleXMLParser, FindNodeIgnoresCaseAndSkipsTheParent)
{
    auto parser = MakeParser(true, true, "<root><x><y><Deep n=\"1\"/></y></x><deep n=\"2\"/></root>");
    auto doc = parser->GetNode();
    // Both values of the flag find Deep when asked for DEEP, so passing false does not ask for an
    // exact match.
    for (bool ignoreCase : {true, false}) {
        auto found = parser->FindNode(doc.Get(), "DEEP", ignoreCase);
        ASSERT_TRUE(found);
        // The second candidate, deep with n = 2, sits higher, directly under root, but the search
        // goes down through x and y before it reaches that sibling.
        EXPECT_EQ(found->AttributeValue("n"), "1"); // depth first
        EXPECT_EQ(found->GetFullName(), "/root/x/y/Deep");
    }
    auto root = FirstElement(doc.Get());
    // The search starts at x itself, and as nothing below it is named x the result is empty.
    EXPECT_FALSE(parser->FindNode(FirstElement(root.Get()).Get(), "x", true)); // the parent is not compared
    EXPECT_FALSE(parser->FindNode(nullptr, "root", true));
    EXPECT_FALSE(parser->FindNode(doc.Get(), "nothing", true));
}

// ---------------------------------------------------------------------------
// Loading the same text again

TEST(SimpleXMLParser, SameTextAgainKeepsTheDocumentWithFreshCursors)
{
    auto parser = MakeParser(true, false, "<root><a x=\"1\"/><b/></root>");
    const QString stored = parser->GetXML();
    EXPECT_EQ(stored, "<root><a x=\"1\"/><b/></root>\r\n");

    auto root = parser->GetNode();
    EXPECT_EQ(ChildNames(root.Get()), (QStringList{"a", "b"}));
    EXPECT_FALSE(root->NextChildNode()); // exhausted

    // Passing back exactly what GetXML returned, line end included, keeps the document. The
    // cursors are reset all the same, as callers expect after loading.
    parser->SetXML(stored);
    EXPECT_EQ(parser->GetNode().Get(), root.Get()); // same document, same wrapper
    EXPECT_TRUE(root->NextChildNode()); // walked afresh
    EXPECT_EQ(root->GetChildNode()->GetName(), "a");

    // Any other text is parsed again; wrappers handed out earlier stay usable.
    auto a = root->GetChildNode();
    // One extra space is enough to count as another text. The node a still belongs to the earlier
    // document, and its name, attributes and path must go on working.
    parser->SetXML(stored + " ");
    EXPECT_NE(parser->GetNode().Get(), root.Get());
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(a->AttributeValue("x"), "1");
    EXPECT_EQ(a->GetFullName(), "/root/a");

    // A wrapped text never equals the stored, wrapped one.
    parser->SetXML("<a/>");
    auto first = parser->GetNode();
    parser->SetXML("<a/>");
    EXPECT_NE(parser->GetNode().Get(), first.Get());
}

TEST(SimpleXMLParser, LinesLoadAsTheirJoinedText)
{
    // Each set of lines loads as SetXML of the text the list joins: the same document,
    // the same error at the same place, the same choice to wrap (made on the first
    // 200 characters over the line ends), and the same text again keeps the document.
    const QString nul(QChar(0));
    // The comment line has 4 + 190 + 3 = 197 characters, so with its line end the tag "<root>"
    // begins within the first 200 characters and ends beyond them. A count that left out the line
    // ends would choose differently.
    const QString longLine(190, u'x');
    const QStringList cases[] = {
        {"<a x=\"1\">", "  <b>\"Zażółć\"</b>", "</a>"},
        {"<root>", "<a/>", "</root>"},
        {"<!--" + longLine + "-->", "<root><a/></root>"}, // "<root>" past the 200th character
        {"<a>", "<b>" + nul + "</b>", "</a>"},
        {"<a>", "<b>", "</a>"},
        {"<a/>", "<b/>"},
        {},
    };
    for (const QStringList& lines : cases) {
        platform::TStringList list;
        list.AddStrings(lines);
        SCOPED_TRACE(list.Text().toStdString());
        auto joined = MakeParser(true, false);
        auto byLines = core::NewIntf<TTarn2LIBSimpleXMLParser, TTarn2LIBSimpleXMLParser>(QString(), true, false);
        // SetXML with the joined text is the reference: whatever error or document it gives,
        // SetXMLLines has to give the same.
        const QString expected = ParseErrorOf(joined.Get(), list.Text());
        const QString error = testsupport::MessageOf<EXMLParseError>([&] { byLines->SetXMLLines(list); });
        EXPECT_EQ(error, expected);
        EXPECT_EQ(byLines->GetXML(), joined->GetXML());
        // After an error there is no document whose reuse could be tested.
        if (error != "<no exception>")
            continue;
        auto root = byLines->GetNode();
        byLines->SetXMLLines(list);
        // Compares two yes or no answers: the document is kept exactly when the stored text equals
        // the joined lines. For the lines <root>, <a/>, </root> the line breaks between elements
        // are dropped on loading, so the texts differ and a new document is made.
        EXPECT_EQ(byLines->GetNode().Get() == root.Get(), joined->GetXML() == list.Text());
    }
}

// ---------------------------------------------------------------------------
// Building documents

TEST(SimpleXMLParser, BuildsADocumentAndWritesIt)
{
    // The whole-tree flag is needed here, because a parser without a document still offers a
    // document node to which the first element can be added.
    auto parser = MakeParser(true, true);
    auto doc = parser->GetNode();
    EXPECT_EQ(doc->GetName(), "#document");
    auto form = doc->AddChildNode("FORM");
    ASSERT_TRUE(form);
    EXPECT_EQ(doc->GetChildNode().Get(), form.Get()); // the new child is the kept one
    EXPECT_TRUE(form->AddAttribute("SYMBOL", "PIT-37 \"ż\""));
    EXPECT_TRUE(form->AddAttribute("EDEKLARACJE", -1));
    // The replaced attribute keeps its place, so SYMBOL is still written before EDEKLARACJE.
    EXPECT_TRUE(form->AddAttribute("SYMBOL", "PIT-37")); // replaces
    auto field = form->AddChildNode("FIELD");
    // A reader turns plain line breaks and tabs in attributes into spaces. They must be written as
    // &#13;, &#10; and &#9; to come back unchanged, which the reread below confirms.
    field->AddAttribute("NOTE", "a<b>&\"c\"\r\n\td");
    field->AddChildNode("VALUE", "1 234,50 zł & <x>");
    field->AddChildNode("EMPTY", "");

    const QString xml = parser->GetXML();
    EXPECT_EQ(xml,
              "<FORM SYMBOL=\"PIT-37\" EDEKLARACJE=\"-1\"><FIELD NOTE=\"a&lt;b&gt;&amp;&quot;c&quot;&#13;&#10;&#9;d\">"
              "<VALUE>1 234,50 zł &amp; &lt;x&gt;</VALUE><EMPTY/></FIELD></FORM>\r\n");
    // The text of a single node comes without the line end that the parser puts after a whole
    // document, hence trimmed.
    EXPECT_EQ(form->GetXML(), xml.trimmed());

    // What was written reads back the same.
    auto reread = MakeParser(true, true, xml);
    auto readForm = FirstElement(FirstElement(reread->GetNode().Get()).Get()); // document, root, FORM
    auto readField = FirstElement(readForm.Get());
    EXPECT_EQ(readField->AttributeValue("NOTE"), "a<b>&\"c\"\r\n\td");
    EXPECT_EQ(FirstElement(readField.Get())->GetValue(), "1 234,50 zł & <x>");
}

TEST(SimpleXMLParser, AddingAChildToATextElementRemovesTheText)
{
    auto parser = MakeParser(true, false, "<a>old text</a>");
    auto a = FirstElement(parser->GetNode().Get());
    auto text = a->GetChildNode(); // a wrapper over the text node itself
    ASSERT_EQ(text->GetName(), "#text");
    // The new child takes the place of the text, so the element does not end up with mixed
    // content. The wrapper in text still holds the removed node.
    auto b = a->AddChildNode("b", "new");
    EXPECT_EQ(a->GetXML(), "<a><b>new</b></a>");
    EXPECT_EQ(a->GetValue(), "");
    EXPECT_EQ(b->GetValue(), "new");
    EXPECT_EQ(text->GetName(), "#text"); // the removed node's wrapper stays valid
    // A node taken out of the tree has no path any more, so the full name is empty while its own
    // name remains.
    EXPECT_EQ(text->GetFullName(), "");
}

TEST(SimpleXMLParser, RefusesEmptyAndInvalidNames)
{
    auto parser = MakeParser(true, true);
    auto doc = parser->GetNode();
    auto a = doc->AddChildNode("a");
    // An empty name is refused quietly with an empty result, while a name with forbidden
    // characters raises, as the calls further down show.
    EXPECT_FALSE(a->AddChildNode(""));
    EXPECT_FALSE(a->GetChildNode()); // the empty result is the kept child
    EXPECT_FALSE(a->AddAttribute("", "x"));
    EXPECT_THROW(a->AddChildNode("a b"), platform::Exception);
    // Written out unchecked, this name would turn one attribute into two, x and y.
    EXPECT_THROW(a->AddAttribute("x=\"1\" y", "1"), platform::Exception);
    // None of the refused calls left a trace in the document.
    EXPECT_EQ(parser->GetXML(), "<a/>\r\n");
}

// ---------------------------------------------------------------------------
// Shared parser

TEST(SimpleXMLParser, SharedParserFactory)
{
    // Clears the shared state first, so the result does not depend on what ran before. Without a
    // factory there is no parser to return.
    core::DoneSimpleXMLParser();
    EXPECT_FALSE(core::GetSimpleXMLParser(false));

    core::InitSimpleXMLParser();
    auto first = core::GetSimpleXMLParser(false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->GetRootAutoAppend());
    EXPECT_TRUE(first->GetAllTreeVisible());
    EXPECT_EQ(first->GetXML(), "");
    EXPECT_EQ(core::GetSimpleXMLParser(false).Get(), first.Get());
    // The argument true makes a new parser that also replaces the shared one, so the later call
    // with false returns second. The pointer in first keeps the old parser alive and the addresses
    // distinct.
    auto second = core::GetSimpleXMLParser(true);
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(core::GetSimpleXMLParser(false).Get(), second.Get());

    // Start-up keeps a factory that is already set.
    core::DoneSimpleXMLParser();
    // Static, so the lambda below can use it without capturing, and it stays valid for as long as
    // the factory is set.
    static IntfPtr<ITarn2LIBSimpleXMLParser> own;
    own = MakeParser(false, false);
    core::SimpleXMLParserFactory() = [](bool) { return own; };
    core::InitSimpleXMLParser();
    EXPECT_EQ(core::GetSimpleXMLParser(true).Get(), own.Get());
    core::DoneSimpleXMLParser();
    // Releases the parser here, since a static would otherwise hold it until the program ends. The
    // factory that returns it was removed just before.
    own = nullptr;
    EXPECT_FALSE(core::GetSimpleXMLParser(false));
}
