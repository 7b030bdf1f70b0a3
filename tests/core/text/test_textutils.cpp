/*
 * Checks small text helpers: splitting, trimming and removing by a character set, shortening and
 * padding, loose comparison, copying into arrays, and conversion to and from hexadecimal. Most
 * tests walk a table and print the input of a failing case. Splitting, trimming and removal all
 * take a TCharSet, so the limit on its codes that the first test fixes applies to them too.
 */
#include "core/text/textutils.h"

#include "platform/runtime/variant.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Turns the text into UTF-8, so that a failed expectation prints it readably.
std::string TextStr(const QString& s)
{
    return s.toStdString();
}

// Joins the items with "|" so that a list compares and prints as one string. The tables here hold
// no "|" of their own, which keeps the item boundaries visible.
std::string TextStr(const QStringList& l)
{
    return l.join(u'|').toStdString();
}

TEST(TextUtilsCharSetTest, HoldsOnlyCodesUpTo255)
{
    // "ą" is U+0105, so it stays out of the set although it is listed. U+0120, tried below, ends
    // in 0x20, the code of the space, and would be found if codes were cut to one byte.
    const TCharSet set(u" ,\u00A0ą"_qs);
    EXPECT_TRUE(set.Contains(u' '));
    EXPECT_TRUE(set.Contains(u','));
    EXPECT_TRUE(set.Contains(QChar(0x00A0)));
    EXPECT_FALSE(set.Contains(u'ą'));
    // A character whose low byte is in the set does not belong to it.
    EXPECT_FALSE(set.Contains(QChar(0x0120)));
    EXPECT_FALSE(set.Contains(u'.'));
}

TEST(TextUtilsSplitTest, SplitsIntoWords)
{
    struct Case
    {
        QString text;
        QString seps;
        QStringList words;
    };
    // Runs of separators, and separators at either end, give no empty words. An empty set leaves
    // the text as one word.
    const Case cases[] = {
        {u"ala ma  kota"_qs, u" "_qs, {u"ala"_qs, u"ma"_qs, u"kota"_qs}},
        {u" .ala..ma. "_qs, u" ."_qs, {u"ala"_qs, u"ma"_qs}},
        {u"05.03.2024"_qs, u"./-"_qs, {u"05"_qs, u"03"_qs, u"2024"_qs}},
        {u"..."_qs, u"."_qs, {}},
        {QString(), u"."_qs, {}},
        {u"abc"_qs, QString(), {u"abc"_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextStr(SplitWords(c.text, TCharSet(c.seps))), TextStr(c.words)) << TextStr(c.text);
}

TEST(TextUtilsSplitTest, KeepsSeparatorsAsTokens)
{
    struct Case
    {
        QString text;
        bool onePerSeparator;
        QStringList tokens;
    };
    // Without onePerSeparator a run of adjacent separators is one token even when they differ, as
    // in ", ". Either way the tokens joined together give the text back.
    const Case cases[] = {
        {u"a, b,,c"_qs, false, {u"a"_qs, u", "_qs, u"b"_qs, u",,"_qs, u"c"_qs}},
        {u"a, b,,c"_qs, true, {u"a"_qs, u","_qs, u" "_qs, u"b"_qs, u","_qs, u","_qs, u"c"_qs}},
        {u", a ,"_qs, false, {u", "_qs, u"a"_qs, u" ,"_qs}},
        {u"abc"_qs, true, {u"abc"_qs}},
        {QString(), true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextStr(SplitWordsAndSeparators(c.text, TCharSet(u" ,"), c.onePerSeparator)), TextStr(c.tokens))
            << TextStr(c.text) << " " << c.onePerSeparator;
}

TEST(TextUtilsTrimTest, TrimsAndRemovesCharactersOfASet)
{
    const TCharSet set(u"-/ ");
    // Trimming stops at the first character outside the set on each side, so the inner "-" stays;
    // RemoveChars takes them out everywhere.
    EXPECT_EQ(TrimChars(u"--a-b/ "_qs, set), u"a-b"_qs);
    EXPECT_EQ(TrimChars(u"- /-"_qs, set), QString());
    EXPECT_EQ(TrimChars(u"ab"_qs, set), u"ab"_qs);
    EXPECT_EQ(TrimChars(QString(), set), QString());
    EXPECT_EQ(RemoveChars(u"-a -b/c-"_qs, set), u"abc"_qs);
    EXPECT_EQ(RemoveChars(u"zażółć"_qs, TCharSet(u"ż")), u"zażółć"_qs); // above 255: never in a set
}

TEST(TextUtilsPadTest, ShortensAndPads)
{
    struct Case
    {
        QString text;
        int maxLen;
        int margin;
        QString expected;
    };
    // A text is cut only when it is longer than maxLen + margin: with 5 and 2, seven characters
    // stay whole and eight are cut to five. The dots come on top of maxLen, so a cut text can be
    // longer than maxLen.
    const Case cases[] = {
        {u"abcdefgh"_qs, 5, 2, u"abcde..."_qs}, {u"abcdefg"_qs, 5, 2, u"abcdefg"_qs}, // longer by exactly the margin
        {u"abcdef"_qs, 5, 0, u"abcde..."_qs},   {u"abc"_qs, 5, 0, u"abc"_qs},         {u"abc"_qs, 0, 0, u"..."_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenText(c.text, c.maxLen, c.margin), c.expected) << TextStr(c.text);

    // Padding only adds characters: a text that already fills the width, or a negative width,
    // comes back unchanged.
    EXPECT_EQ(PadLeftChar(u"42"_qs, 5, u'0'), u"00042"_qs);
    EXPECT_EQ(PadLeftChar(u"123456"_qs, 5, u'0'), u"123456"_qs);
    EXPECT_EQ(PadLeftChar(QString(), 2, u'x'), u"xx"_qs);
    EXPECT_EQ(PadLeftSpaces(u"ą"_qs, 3), u"  ą"_qs);
    EXPECT_EQ(PadLeftSpaces(u"abc"_qs, -1), u"abc"_qs);
}

TEST(TextUtilsCompareTest, SameTextWithPlaceholder)
{
    struct Case
    {
        QString text;
        QString pattern;
        bool same;
    };
    // The text must begin with what precedes the placeholder and end with what follows it,
    // ignoring case. "ab%Nb" therefore needs at least three characters, and "ab" fails.
    const Case cases[] = {
        {u"Pole 12 x"_qs, u"pole %N x"_qs, true},
        {u"Pole 12 x"_qs, u"pole %n x"_qs, true},
        {u"POLE abc"_qs, u"Pole %s"_qs, true},
        {u"Pole  x"_qs, u"Pole %N x"_qs, true}, // what stands for the placeholder may be empty
        {u"Pole 12 y"_qs, u"Pole %N x"_qs, false},
        {u"Pol 12 x"_qs, u"Pole %N x"_qs, false},
        {u"Załącznik 3"_qs, u"ZAŁĄCZNIK %N"_qs, true},
        {u"ab"_qs, u"ab%Nb"_qs, false}, // prefix and suffix may not overlap
        {u"Abc"_qs, u"aBC"_qs, true}, // no placeholder: whole texts
        {u"Abcd"_qs, u"aBC"_qs, false},
        {u"x%N"_qs, u"X%n%S"_qs, false}, // %N is looked for first: suffix "%S"
        {u"x1%S"_qs, u"X%n%S"_qs, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameTextWithPlaceholder(c.text, c.pattern), c.same) << TextStr(c.text) << " / " << TextStr(c.pattern);
}

TEST(TextUtilsCompareTest, FindCommonPart)
{
    struct Case
    {
        QString a;
        QString b;
        bool ignoreCase;
        bool found;
        int start;
        int end;
    };
    // Positions count from 1 and the end is inclusive: "x23.1" and "y23.2" share "23." at 2 to 4.
    // The start is set at the first match and the end at the first disagreement after it. So 1 and
    // 0 mean a match that ran to the end of the shorter text, and 0 and 0 mean no match.
    const Case cases[] = {
        {u"123.1"_qs, u"123.2"_qs, true, true, 1, 4},
        {u"41a"_qs, u"41b"_qs, true, true, 1, 2},
        {u"x23.1"_qs, u"y23.2"_qs, false, true, 2, 4},
        {u"41A"_qs, u"41a"_qs, true, false, 1, 0}, // no disagreement follows
        {u"41A"_qs, u"41a9"_qs, false, true, 1, 2},
        {u"Ąb"_qs, u"ąc"_qs, true, true, 1, 1},
        {u"abc"_qs, u"xyz"_qs, false, false, 0, 0},
        {u"abc"_qs, u"abcdef"_qs, false, false, 1, 0}, // only the shorter length counts
        {QString(), u"a"_qs, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -5, so these values show that both results are written even when the
        // answer is false.
        int start = -5, end = -5;
        EXPECT_EQ(FindCommonPart(c.a, c.b, c.ignoreCase, start, end), c.found) << TextStr(c.a) << " " << TextStr(c.b);
        EXPECT_EQ(start, c.start) << TextStr(c.a) << " " << TextStr(c.b);
        EXPECT_EQ(end, c.end) << TextStr(c.a) << " " << TextStr(c.b);
    }
}

TEST(TextUtilsArraysTest, CopiesIntoDynamicArrays)
{
    QList<platform::Variant> values;
    AddVariant(platform::Variant(1), values);
    AddVariant(platform::Variant(u"a"_qs), values);
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1].Type(), platform::Variant(u"a"_qs).Type());
    EXPECT_EQ(StrArrayFromOpenArray({u"a"_qs, u"b"_qs}), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(IntArrayFromOpenArray({3, 1, 2}), (std::vector<int32_t>{3, 1, 2}));
}

TEST(TextUtilsHexTest, HexToInt64DefResetsOnBadCharacters)
{
    struct Case
    {
        QString text;
        int64_t def;
        int64_t value;
    };
    // Each digit makes the value 16 times itself plus the digit. In "1G2" the "G" puts 7 in place
    // of the 1, and then 7 * 16 + 2 = 0x72. An empty text gives 0, not the default, as it has no
    // bad character.
    const Case cases[] = {
        {u"FF000080"_qs, 0, 0xFF000080LL},
        {u"ff"_qs, 7, 0xFF},
        {QString(), 7, 0},
        {u"G"_qs, 7, 7},
        {u"1G2"_qs, 7, 0x72}, // the default, then the digits continue from it
        {u"12 "_qs, 5, 5},
        {u"FFFFFFFFFFFFFFFF"_qs, 0, -1},
        {u"10000000000000000"_qs, 0, 0}, // overflow wraps
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexToInt64Def(c.text, c.def), c.value) << TextStr(c.text);
}

TEST(TextUtilsHexTest, ConvertsBuffersAndUtf8)
{
    // 0xAB and 0xFF are negative where char is signed, and must still give two digits each.
    const char bytes[] = {'\x00', '\x7F', '\xAB', '\xFF'};
    EXPECT_EQ(BufferToHex(bytes, 4), u"007FABFF"_qs);
    EXPECT_EQ(BufferToHex(bytes, 0), QString());
    EXPECT_EQ(BufferToHex(bytes, -1), QString());
    EXPECT_EQ(BufferToHex(nullptr, 4), QString());

    // The three characters take one, two and three bytes in UTF-8: 41, C4 85 and E2 82 AC.
    EXPECT_EQ(StrToUTF8Hex(u"Aą€"_qs), QByteArray("41C485E282AC"));
    EXPECT_EQ(StrToUTF8Hex(QString()), QByteArray());
    EXPECT_EQ(AnsiStrToUTF8Hex(QByteArray("\xB9", 1)), QByteArray("C485")); // "ą" in Windows-1250
    EXPECT_EQ(StrToUTF8(u"ą"_qs), QByteArray("\xC4\x85"));

    EXPECT_EQ(UTF8HexToStr("41C485E282AC"), u"Aą€"_qs);
    EXPECT_EQ(UTF8HexToWideStr("41c485"), u"Aą"_qs);
    EXPECT_EQ(UTF8HexToStr("41424"), u"AB"_qs); // an odd last digit is ignored
    EXPECT_EQ(UTF8HexToStr("4142X343"), u"AB"_qs); // up to the first bad pair
    EXPECT_EQ(UTF8HexToStr(QByteArray()), QString());
    EXPECT_EQ(UTF8HexToStr("EFBBBF41"), u"\uFEFFA"_qs); // a U+FEFF is text, not a mark
    EXPECT_EQ(UTF8HexToStr(StrToUTF8Hex(u"\uFEFF"_qs)), u"\uFEFF"_qs);

    // The count limits the bytes written, not the digits read: with 2 the pair "0C" is left alone
    // and buffer[2] keeps its zero.
    char buffer[4] = {};
    EXPECT_EQ(HexToBin("0A0b0C", buffer, 2), 2);
    EXPECT_EQ(buffer[0], '\x0A');
    EXPECT_EQ(buffer[1], '\x0B');
    EXPECT_EQ(buffer[2], '\0');
}

} // namespace
