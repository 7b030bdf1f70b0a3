/*
 * Pins down how XML text becomes nodes, how child values are read and set, and how a document is
 * written back. Documents are loaded through LoadXMLDocument, and one test also calls the core
 * parser directly to show that both report the same errors. Values go in and come out as plain
 * text, with escaping left to the writer.
 */
#include "core/xml/simplexml.h"
#include "core/xml/xmldom.h"
#include "lookup/xml/xmldom.h"
#include "tests/support/testkit.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace lookup;

TEST(XMLDom, ReadsElementsAndTheirText)
{
    const auto doc = LoadXMLDocument(
        QStringLiteral("<root>\r\n  <a>x &amp; y</a>\r\n  <b/>\r\n  <c><d>1</d></c>\r\n  <e> </e></root>"));
    const auto root = doc->DocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->NodeName(), QStringLiteral("root"));
    EXPECT_EQ(doc->Node()->NodeName(), QStringLiteral("#document"));
    // Blank text between elements is dropped: the first child is the element.
    EXPECT_EQ(root->FirstChild()->NodeName(), QStringLiteral("a"));
    EXPECT_EQ(root->ChildValue(QStringLiteral("a")), QStringLiteral("x & y"));
    // An empty, nested, blank or missing child each reads as an empty string, so ChildValue alone
    // cannot tell them apart; ChildElement shows whether the element exists.
    EXPECT_EQ(root->ChildValue(QStringLiteral("b")), QString());
    EXPECT_EQ(root->ChildValue(QStringLiteral("c")), QString()); // not a text element
    EXPECT_EQ(root->ChildValue(QStringLiteral("e")), QString()); // blank only
    EXPECT_EQ(root->ChildValue(QStringLiteral("missing")), QString());
    EXPECT_FALSE(root->ChildElement(QStringLiteral("A"))); // names are exact
}

TEST(XMLDom, WritesValuesAsText)
{
    const auto doc = LoadXMLDocument(QStringLiteral("<root><a>1</a></root>"));
    const auto root = doc->DocumentElement();
    // The value is literal text, not markup: its "&amp;" is five characters, written out as
    // "&amp;amp;" and read back unchanged.
    root->SetChildValue(QStringLiteral("a"), QStringLiteral("<b>&amp;</b>"));
    // No child n exists yet, so this call appends one, while the call for a replaced the existing
    // text.
    root->SetChildValue(QStringLiteral("n"), QStringLiteral("Łódź"));
    EXPECT_EQ(root->ChildValue(QStringLiteral("a")), QStringLiteral("<b>&amp;</b>"));
    EXPECT_EQ(doc->XML(), QStringLiteral("<root><a>&lt;b&gt;&amp;amp;&lt;/b&gt;</a><n>Łódź</n></root>"));
}

TEST(XMLDom, RefusesMalformedTextAndLoadsNothingFromOutside)
{
    // In turn: no text at all, an unclosed root, a mismatched end tag, and text without any
    // element.
    for (const char* bad : {"", "<root>", "<root></toor>", "text"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(LoadXMLDocument(QString::fromUtf8(bad)), core::EXMLParseError);
    }
    // Entities are neither substituted nor fetched.
    const auto doc = LoadXMLDocument(QStringLiteral("<!DOCTYPE root [<!ENTITY e \"boom\"><!ENTITY f SYSTEM "
                                                    "\"file:///etc/hostname\">]><root><a>&e;</a><b>&f;</b></root>"));
    EXPECT_EQ(doc->DocumentElement()->ChildValue(QStringLiteral("a")), QString());
    EXPECT_EQ(doc->DocumentElement()->ChildValue(QStringLiteral("b")), QString());
    // The search includes the end tag because the entity's declaration may still hold "boom" when
    // the document is written.
    EXPECT_FALSE(doc->XML().contains(QStringLiteral("boom</a>")));
}

TEST(XMLDom, ReadsThroughTheCoreReaderAndGivesItsErrors)
{
    const QString nul = QStringLiteral("<root>") + QChar(0) + QStringLiteral("</root>");
    for (const QString& bad : {QString(), QStringLiteral("<root>"), QStringLiteral("<a>\n<b></a>"), nul}) {
        SCOPED_TRACE(bad.toStdString());
        // The core parser returns a raw document that the caller must free; xmlFreeDoc does so if
        // a bad text is parsed after all.
        const QString fromCore =
            testsupport::MessageOf<core::EXMLParseError>([&] { xmlFreeDoc(core::ParseXMLDocument(bad)); });
        EXPECT_TRUE(fromCore.contains(QStringLiteral("(line "))) << fromCore.toStdString();
        EXPECT_EQ(testsupport::MessageOf<core::EXMLParseError>([&] { LoadXMLDocument(bad); }), fromCore);
    }
    EXPECT_EQ(testsupport::MessageOf<core::EXMLParseError>([] { LoadXMLDocument(QString()); }),
              QStringLiteral("Document is empty (line 1, column 1)"));
    // The six characters of "<root>" put the null character in column 7.
    EXPECT_EQ(testsupport::MessageOf<core::EXMLParseError>([&] { LoadXMLDocument(nul); }),
              QStringLiteral("Char 0x0 out of allowed range (line 1, column 7)"));
}

TEST(XMLDom, AcceptsAnyDeclaredEncodingOfDecodedText)
{
    // The text is already decoded in a QString, so the declared encoding no longer describes it
    // and must not affect the reading.
    const auto doc =
        LoadXMLDocument(QStringLiteral("<?xml version=\"1.0\" encoding=\"UNICODE\"?><root><a>żółw</a></root>"));
    EXPECT_EQ(doc->DocumentElement()->ChildValue(QStringLiteral("a")), QStringLiteral("żółw"));
}

TEST(XMLDom, NodesKeepTheirDocumentAlive)
{
    // Declared outside the block so that it outlives doc. Text and parent can be read afterwards
    // only if the node itself keeps the whole tree alive.
    platform::IntfPtr<IXMLNode> a;
    {
        const auto doc = LoadXMLDocument(QStringLiteral("<root><a>1</a></root>"));
        a = doc->DocumentElement()->FirstChild();
    }
    EXPECT_EQ(a->Text(), QStringLiteral("1"));
    EXPECT_EQ(a->ParentNode()->NodeName(), QStringLiteral("root"));
}
