#include "core/xml/xmltext.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(FormatXMLTextTest, LaysOutOnePiecePerLine)
{
    struct Case
    {
        QString text;
        bool expandEmpty;
        bool joinLines;
        QString expected;
    };
    const Case cases[] = {
        // An element a holding b with text t, then an empty element c.
        {u"<a><b>t</b><c/></a>"_qs, false, false, u"<a>\r\n  <b>t</b>\r\n  <c/>\r\n</a>\r\n"_qs},
        {u"<a><b>t</b><c/></a>"_qs, true, false, u"<a>\r\n  <b>t</b>\r\n  <c></c>\r\n</a>\r\n"_qs},
        {u"<a x=\"1\" />"_qs, true, false, u"<a x=\"1\"></a>\r\n"_qs},
        // Deeper nesting: each closing tag that follows another steps back a level.
        {u"<a><b><c>t</c></b><d>u</d></a>"_qs, false, false,
         u"<a>\r\n  <b>\r\n    <c>t</c>\r\n  </b>\r\n  <d>u</d>\r\n</a>\r\n"_qs},
        {u"<?xml version=\"1.0\"?><a><!--k--><b/></a>"_qs, false, false,
         u"<?xml version=\"1.0\"?>\r\n<a>\r\n  <!--k-->\r\n  <b/>\r\n</a>\r\n"_qs},
        // Blank text between tags is dropped; other text keeps its blanks.
        {u"<a>\r\n  <b> x y </b>\r\n</a>"_qs, false, false, u"<a>\r\n  <b> x y </b>\r\n</a>\r\n"_qs},
        {u"<a></a>"_qs, false, false, u"<a></a>\r\n"_qs},
        // With JoinLines a line break inside a text becomes a blank.
        {u"  <a>line 1\r\nline 2</a>\r\n"_qs, false, true, u"<a>line 1 line 2</a>\r\n"_qs},
        {u"<a>line 1\r\nline 2</a>"_qs, false, false, u"<a>line 1\r\nline 2</a>\r\n"_qs},
        // No tag at all.
        {u"  just text \r\n"_qs, false, false, u"just text"_qs},
        {QString(), false, false, QString()},
        // Text before an element inside an opening tag's line: the element follows
        // one level deeper, without an indent of its own.
        {u"<a>t<b/></a>"_qs, false, false, u"<a>t\r\n<b/>\r\n</a>\r\n"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatXMLText(c.text, c.expandEmpty, c.joinLines).toStdString(), c.expected.toStdString())
            << c.text.toStdString();
}

TEST(FormatXMLTextTest, TheTwoArgumentFormJoinsLinesWithoutExpanding)
{
    const QString text = u"  <a>line 1\r\nline 2<c/></a>\r\n"_qs;
    EXPECT_EQ(FormatXMLText(text, true), FormatXMLText(text, false, true));
    EXPECT_EQ(FormatXMLText(text, true), u"<a>line 1 line 2\r\n<c/>\r\n</a>\r\n"_qs);
    EXPECT_EQ(FormatXMLText(text, false), FormatXMLText(text, false, false));
}

} // namespace

namespace {

TEST(EscapeXMLTest, ReplacesTheFourCharactersInEitherKindOfReference)
{
    const struct
    {
        const char16_t* text;
        const char16_t* named;
        const char16_t* numeric;
    } rows[] = {
        {u"a&b\"c<d>e", u"a&amp;b&quot;c&lt;d&gt;e", u"a&#38;b&#34;c&#60;d&#62;e"},
        {u"&amp;", u"&amp;amp;", u"&#38;amp;"}, // escaped once more, never taken as a reference
        {u"zażółć 'x'\r\n", u"zażółć 'x'\r\n", u"zażółć 'x'\r\n"},
        {u"", u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
        EXPECT_EQ(EscapeXML(QStringView(row.text), TXmlReferences::Named), QString::fromUtf16(row.named));
        EXPECT_EQ(EscapeXML(QStringView(row.text), TXmlReferences::Numeric), QString::fromUtf16(row.numeric));
    }
}

} // namespace
