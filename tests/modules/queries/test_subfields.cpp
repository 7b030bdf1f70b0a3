/*
 * Checks how form texts made of name=value lines become sub-field entries, and how captions and
 * descriptions are tidied. A table is built from one string and its entries are read out by field
 * number, with caption tidying taking part in that reading. The last two tests put whole lists
 * under page numbers into one collection, where repeated and reordered calls must still give one
 * merged result.
 */
#include "modules/queries/subfields.h"
#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <QString>
#include <gtest/gtest.h>

using namespace modules;

namespace {

TEST(SubfieldTable, ReadsTheEntriesOfAField)
{
    // "7=1" opens entry 1 of field 7; the lines after it repeat that entry number behind a letter,
    // so o1 fills caption, p1 params and t1 userSymbol. The bare "7=" opens no entry, which leaves
    // two and not three.
    const TSubfieldTable table(
        QStringLiteral("5=1\r\no1=Inne pole\r\n"
                       "7=1\r\no1=Adres˙zamieszkania\r\np1=3\r\nt1=ADR\r\nf1=2\r\nd1=4\r\nb1=a;b\r\n"
                       "7=\r\n7=2\r\no2=Inny\r\nx2=koniec opisu\r\n8=1\r\no1=Ósme"));
    const TTecla3SubFieldsArray seven = table.Subfields(7);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(+seven[0].nrPola, 1);
    EXPECT_EQ(seven[0].caption, QStringLiteral("Adres\r\nzamieszkania"));
    EXPECT_EQ(seven[0].params, 3);
    EXPECT_EQ(seven[0].userSymbol, QStringLiteral("ADR"));
    EXPECT_TRUE(seven[0].UseSubfieldType);
    EXPECT_EQ(seven[0].SubfieldType, 2);
    EXPECT_EQ(seven[0].TypParam, 4);
    EXPECT_EQ(seven[0].BitsCaptions, QStringLiteral("a;b"));
    EXPECT_EQ(+seven[1].nrPola, 2);
    EXPECT_EQ(seven[1].caption, QStringLiteral("Inny"));
    EXPECT_FALSE(seven[1].UseSubfieldType);
    EXPECT_EQ(seven[1].params, 0);
    EXPECT_EQ(table.Subfields(8).size(), 1u) << "field 7 stopped at a line of another name";
    EXPECT_EQ(table.Subfields(5).size(), 1u);
    EXPECT_TRUE(table.Subfields(9).empty());
}

TEST(SubfieldTable, LinesBreakAsTheStringListBreaksThemAndTheTextIsKept)
{
    // A lone CR, a lone LF and CRLF each end a line, and Text() returns them all as CRLF. The
    // final "7=3" follows the line that ended field 7, so it adds no second entry.
    const QString text = QStringLiteral("7=1\ro1=A\n07=2\r\no2=B\r\nbez znaku\r\n=9\r\n7=3");
    const TSubfieldTable table(text);
    const TTecla3SubFieldsArray seven = table.Subfields(7);
    ASSERT_EQ(seven.size(), 1u) << "\"07\" is not the name of field 7 and ends its entries";
    EXPECT_EQ(seven[0].caption, QStringLiteral("A"));
    EXPECT_TRUE(table.Subfields(0).empty());
    EXPECT_EQ(table.Text(), QStringLiteral("7=1\r\no1=A\r\n07=2\r\no2=B\r\nbez znaku\r\n=9\r\n7=3\r\n"));

    // The mixed line ends still count as the same text; another case, one character fewer or one
    // more does not.
    EXPECT_TRUE(table.SameText(QString(text)));
    EXPECT_FALSE(table.SameText(QString(text).replace(u'A', u'a')));
    EXPECT_FALSE(table.SameText(QStringView(text).chopped(1)));
    EXPECT_FALSE(table.SameText(text + u' '));
}

TEST(SubfieldTable, ANumberThatIsNoneRaises)
{
    const TSubfieldTable table(QStringLiteral("7=1\r\np1=x"));
    // Building the table accepts the bad p1 line; reading the field raises.
    EXPECT_THROW(table.Subfields(7), platform::Exception);
}

TEST(SubfieldTable, LongCaptionsLoseTheInstruction)
{
    const struct
    {
        const char16_t* caption;
        const char16_t* tidy;
    } cases[] = {
        {u"Wybierz WŁAŚCIWE podpole()", u""},
        {u"wybierz właściwe podpole(!)\r\n", u""},
        {u"Adres zamieszkania (wybierz właściwe podpole)\r\n", u"Adres zamieszkania "},
        {u"Adres do korespondencji ()\r\n", u"Adres do korespondencji "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TidySubfieldCaption(QString::fromUtf16(c.caption)), QString::fromUtf16(c.tidy))
            << QString::fromUtf16(c.caption).toStdString();

    // Entry 2 becomes fields[0]. Its 9 characters keep the "()" that the 26 or more characters of
    // the rows above lose.
    const TSubfieldTable table(QStringLiteral("7=1\r\no1=Wybierz właściwe podpole()\r\n7=2\r\no2=Krótki ()"));
    const TTecla3SubFieldsArray fields = table.Subfields(7);
    ASSERT_EQ(fields.size(), 1u) << "an emptied caption drops its sub-field";
    EXPECT_EQ(fields[0].caption, QStringLiteral("Krótki ()")) << "23 characters or fewer stay as they are";
}

TEST(TidyDescription, PutsTheNumberLineFirstAndKeepsLastOccurrences)
{
    // "1.2" passes for number 12 just as "12." does and moves to the front, joined by a space;
    // "13." does not match and stays. Lines that differ only in case are repeats: of b and B the
    // later one survives.
    const struct
    {
        const char16_t* text;
        uint16_t nrPola;
        const char16_t* tidy;
    } cases[] = {
        {u"Przychód\r\n12.", 12, u"12. Przychód"},
        {u"Przychód\r\n1.2", 12, u"1.2 Przychód"},
        {u"A\r\nb\r\nB\r\nc", 3, u"A\r\nB\r\nc"},
        {u"A\r\n13.", 12, u"A\r\n13."},
        {u"", 1, u""},
    };
    for (const auto& c : cases) {
        FZ_ROW(c.text);
        EXPECT_EQ(TidyDescription(QString::fromUtf16(c.text), c.nrPola), QString::fromUtf16(c.tidy));
    }
}

TEST(FieldTexts, EachPageReplacesWhatItReportedBefore)
{
    TFieldTexts texts;
    platform::TStringList first;
    first.SetText(QStringLiteral("12=A\r\n3=C"));
    platform::TStringList second;
    second.SetText(QStringLiteral("12=B"));
    // Page 2 is set first, yet the value of page 1 leads below: order follows page numbers, not
    // calls.
    texts.SetPage(2, second);
    texts.SetPage(1, first);
    EXPECT_EQ(texts.Values(QStringLiteral("12")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    texts.SetPage(1, first);
    texts.SetPage(1, first);
    EXPECT_EQ(texts.Lines().Count(), 3) << "converting again does not grow the list";
    EXPECT_TRUE(texts.Values(QStringLiteral("4")).isEmpty());
    texts.Clear();
    EXPECT_EQ(texts.Lines().Count(), 0);
}

TEST(FieldTexts, AKeyLeavesWithThePageThatNoLongerReportsIt)
{
    TFieldTexts texts;
    const auto set = [&texts](int32_t page, const char* text) {
        platform::TStringList list;
        list.SetText(QString::fromUtf8(text));
        texts.SetPage(page, list);
    };
    set(3, "7=C\r\n7=C2");
    set(1, "7=A\r\n8");
    set(2, "7=B");
    EXPECT_EQ(texts.Values(QStringLiteral("7")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("C2")}));
    EXPECT_EQ(texts.Values(QStringLiteral("8")), QStringList{QString()}) << "a line without '=' has an empty value";

    set(1, "9=X");
    set(3, "");
    // The empty list took out both values of page 3, and the new list of page 1 replaced its 7 and
    // 8, so only page 2 still reports 7.
    EXPECT_EQ(texts.Values(QStringLiteral("7")), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(texts.Values(QStringLiteral("8")).isEmpty());
    EXPECT_EQ(texts.Values(QStringLiteral("9")), QStringList{QStringLiteral("X")});
    EXPECT_EQ(texts.Lines().ToStringArray(), (QStringList{QStringLiteral("9=X"), QStringLiteral("7=B")}));
}

} // namespace
