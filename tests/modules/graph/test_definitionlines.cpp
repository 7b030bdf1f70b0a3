/*
 * Checks the text buffer that elements write their definition lines into. Append calls chain onto
 * the current line, EndLine closes it with CR LF, and Add does both for a whole line. The text can
 * be viewed, copied, split into lines or taken out.
 */
#include "modules/graph/definitionlines.h"

#include "tests/support/testkit.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using modules::TDefinitionLines;

TEST(DefinitionLines, EveryLineEndsWithCrLfAndPartsAreAppendedInOrder)
{
    TDefinitionLines S;
    EXPECT_TRUE(S.IsEmpty());
    S.Append(QLatin1StringView("<A ID=\"")).AppendNum(-12).Append(u'"').Append(u">x");
    S.EndLine();
    S.Add(QStringView(u"żółw"));
    // An empty text still makes a line, consisting of its CR LF.
    S.Add(QLatin1StringView(""));
    S.AppendNum(std::numeric_limits<int64_t>::min()).Append(u',').AppendNum(std::numeric_limits<int64_t>::max());
    S.EndLine();
    const int32_t values[] = {3, -1, 0};
    S.AppendNums(values, 3).EndLine();
    // A count of 0 writes nothing, so this line is empty as well.
    S.AppendNums(values, 0).EndLine();
    EXPECT_EQ(S.Count(), 6);
    EXPECT_EQ(S.Text(),
              QStringView(u"<A ID=\"-12\">x\r\nżółw\r\n\r\n-9223372036854775808,9223372036854775807\r\n"
                          u"3,-1,0\r\n\r\n"));
    EXPECT_EQ(S.Lines(),
              (QStringList{u"<A ID=\"-12\">x"_qs, u"żółw"_qs, QString(), u"-9223372036854775808,9223372036854775807"_qs,
                           u"3,-1,0"_qs, QString()}));
}

// Markup characters become decimal character references, such as & to &#38;.
TEST(DefinitionLines, TextsAreEscapedOnlyWhereTheyHoldMarkup)
{
    struct Case
    {
        QString text, written;
    };
    const Case cases[] = {
        {u"plain ąę"_qs, u"plain ąę"_qs},
        {u"a&b"_qs, u"a&#38;b"_qs},
        {u"<\"x\">"_qs, u"&#60;&#34;x&#34;&#62;"_qs},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        FZ_ROW(c.text);
        TDefinitionLines S;
        S.AppendXML(c.text);
        EXPECT_EQ(S.Text(), c.written);
    }
}

TEST(DefinitionLines, ALargeTextGrowsAndIsTakenWhole)
{
    TDefinitionLines S;
    QString expected;
    for (int i = 0; i < 5000; ++i) {
        S.AppendNum(i).Append(QLatin1StringView(" line")).EndLine();
        expected += QString::number(i) + u" line\r\n"_qs;
    }
    // A line added as one text keeps its own breaks; Lines splits them.
    S.Add(u"a\r\nb"_qs);
    expected += u"a\r\nb\r\n"_qs;
    EXPECT_EQ(S.View(), expected);
    // Lines splits at each break: 5000 + "a" + "b" = 5002. Count goes by lines ended, so the
    // two-line text adds one: 5001.
    EXPECT_EQ(S.Lines().size(), 5002);
    EXPECT_EQ(S.Count(), 5001);
    EXPECT_EQ(S.TakeText(), expected);
    // Taking the text leaves an empty buffer that can be filled again.
    EXPECT_TRUE(S.IsEmpty());
    EXPECT_EQ(S.Count(), 0);
    S.Add(QLatin1StringView("again"));
    EXPECT_EQ(S.Text(), u"again\r\n");
}

} // namespace
