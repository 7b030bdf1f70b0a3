/*
 * Exercises the text runtime through tables of inputs and expected results: Windows-1250 and
 * Unicode conversion, byte order marks, 1-based string positions, trimming, casing, comparison and
 * quoting. Each table is local to its test and a loop feeds its rows to the functions under test,
 * so the tests share no state and can run in any order. Related functions are checked against the
 * same row, which pins both their results and how they agree or differ. Two small helpers build
 * byte arrays from numbers and reduce comparison results to a sign.
 */
#include "platform/runtime/text.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

using namespace platform;

namespace {

// Takes ints so that bytes above 0x7F can stand in a braced list without a narrowing error; the
// cast then keeps the low eight bits. Unlike a string literal, the list may hold a zero without
// ending the array there.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Reduces a comparison result to -1, 0 or 1, because the tests fix only its sign and not its size.
// For -5 the two tests give 0 - 1 = -1.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Windows-1250

TEST(TextCp1250, EncodesPolishLettersAndEuro)
{
    // Each pair is checked in both directions and through both the single-character and the
    // whole-text functions, so a separate table or fast path in one of them cannot drift from the
    // others.
    const struct
    {
        char16_t ch;
        int byte;
    } cases[] = {
        {u'ą', 0xB9}, {u'ć', 0xE6}, {u'ę', 0xEA}, {u'ł', 0xB3}, {u'ń', 0xF1},   {u'ó', 0xF3},
        {u'ś', 0x9C}, {u'ź', 0x9F}, {u'ż', 0xBF}, {u'Ą', 0xA5}, {u'Ć', 0xC6},   {u'Ę', 0xCA},
        {u'Ł', 0xA3}, {u'Ń', 0xD1}, {u'Ó', 0xD3}, {u'Ś', 0x8C}, {u'Ź', 0x8F},   {u'Ż', 0xAF},
        {u'€', 0x80}, {u'„', 0x84}, {u'”', 0x94}, {u'–', 0x96}, {0x00A0, 0xA0}, {u'§', 0xA7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.ch));
        EXPECT_EQ(UnicodeToCp1250(c.ch), c.byte);
        EXPECT_EQ(Cp1250ToUnicode(uint8_t(c.byte)), c.ch);
        // The view covers exactly one code unit and has no terminator behind it, so the encoder
        // has to go by the view's length.
        EXPECT_EQ(EncodeCp1250(QStringView(&c.ch, 1)), Bytes({c.byte}));
        EXPECT_EQ(DecodeCp1250(Bytes({c.byte})), QString(QChar(c.ch)));
    }
    const QString pangram = QStringLiteral("Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ 100 €");
    EXPECT_EQ(DecodeCp1250(EncodeCp1250(pangram)), pangram);
    // Every character here is one UTF-16 unit and one byte, so the lengths match. The length alone
    // would not reveal a lost letter, as "?" is also one byte; the round trip above does that.
    EXPECT_EQ(EncodeCp1250(pangram).size(), pangram.size());
}

TEST(TextCp1250, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeCp1250(all);
    // Stops the test on a wrong length, since the loop below indexes the text as far as 0x98.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeCp1250(text), all);
    // The undefined bytes stand for their C1 controls.
    for (int b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        // Byte 0x81 has to decode to U+0081 and encode back to 0x81. Turning it into "?" or U+FFFD
        // would break the round trip above.
        EXPECT_EQ(text[b].unicode(), b);
        EXPECT_EQ(UnicodeToCp1250(char16_t(b)), b);
    }
}

TEST(TextCp1250, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    // Replacement counts characters, not code units: a valid surrogate pair gives one "?", while a
    // low surrogate followed by a high one is no pair and gives two.
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("中"), "?"},
        {QStringLiteral("à"), "?"}, // not in this code page
        {QString(QChar(0x0080)), "?"}, // a C1 control the code page lacks
        {QStringLiteral("a😀b"), "a?b"}, // a surrogate pair is one character
        {QString(QChar(0xD800)) + QStringLiteral("x"), "?x"}, // lone high surrogate
        {QString(QChar(0xDC00)) + QChar(0xD800), "??"}, // lone low, then lone high
        {QStringLiteral("?"), "?"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EncodeCp1250(c.text), c.bytes);
    }
    // The single-character function reports a missing mapping as -1 and leaves the "?" to the text
    // encoder. That keeps an unmappable character apart from a real question mark, which returns
    // its own code.
    EXPECT_EQ(UnicodeToCp1250(u'à'), -1);
    // Byte 0x80 belongs to the euro sign, so U+0080 has no byte of its own and must not pass
    // through by value.
    EXPECT_EQ(UnicodeToCp1250(0x0080), -1);
    EXPECT_EQ(UnicodeToCp1250(u'?'), '?');
    // Zero is a valid result, so a caller has to test for a negative value and not for a false
    // one.
    EXPECT_EQ(UnicodeToCp1250(0), 0);
}

// Long texts go eight code units at a time while they are ASCII: every kind of
// character at every place within and across such a block converts as on its own.
TEST(TextCp1250, ConvertsTheSameWhereverACharacterStandsInALongText)
{
    // The NUL row gives its byte array an explicit length, because a literal would end at the zero
    // and come out empty.
    const struct
    {
        QString text;
        QByteArray bytes;
    } pieces[] = {
        {QStringLiteral("ż"), "\xBF"},    {QStringLiteral("a😀b"), "a?b"},
        {QString(QChar(0xD800)), "?"},    {QString(QChar(0)), QByteArray(1, '\0')},
        {QStringLiteral("中"), "?"},      {QString(QChar(0x007F)), "\x7F"},
        {QString(QChar(0x00A0)), "\xA0"},
    };
    for (const auto& piece : pieces) {
        // Seventeen leading characters reach past two whole blocks into a third. With 6 in front
        // of "a😀b", the "a" is unit 6 and the pair takes units 7 and 8, so it straddles the first
        // block border.
        for (int before = 0; before < 18; ++before) {
            // The tails leave nothing, less than a block, exactly one block, or one unit more
            // after the piece, so the return to the fast path and the leftover loop are both
            // reached.
            for (int after : {0, 1, 7, 8, 9}) {
                SCOPED_TRACE(testing::Message() << piece.bytes.toHex().constData() << " at " << before << "+" << after);
                const QString text = QString(before, u'x') + piece.text + QString(after, u'y');
                const QByteArray bytes = QByteArray(before, 'x') + piece.bytes + QByteArray(after, 'y');
                ASSERT_EQ(EncodeCp1250(text), bytes);
                // One byte per code unit is always enough room here: a character of one unit gives
                // one byte, and a pair of two units also gives one. The "#" filler makes an
                // unwritten position visible in the comparison below.
                QByteArray out(text.size(), '#');
                // The return value is the number of bytes written, which can be less than the
                // number of code units, so the caller needs it to know where the output ends.
                EXPECT_EQ(EncodeCp1250To(text, out.data()), bytes.size());
                EXPECT_EQ(out.left(bytes.size()), bytes);
            }
        }
    }
    // A pair split between two pieces converted apart gives a "?" for each half.
    const QString pair = QStringLiteral("😀");
    char out[2] = {};
    EXPECT_EQ(EncodeCp1250To(QStringView(pair).first(1), out), 1);
    // The second piece is written right behind the first, at the offset the first call returned.
    // The encoder carries no surrogate over from one call to the next.
    EXPECT_EQ(EncodeCp1250To(QStringView(pair).sliced(1), out + 1), 1);
    EXPECT_EQ(QByteArray(out, 2), QByteArray("??"));
}

TEST(TextEncoding, DetectsByteOrderMarks)
{
    // A literal converted to a byte array ends at its first zero byte, so the big-endian row holds
    // just the two bytes of its mark. Detection has to work from the mark alone.
    const struct
    {
        QByteArray bytes;
        TTextEncoding encoding;
        int bom;
    } cases[] = {
        {"\xEF\xBB\xBFx", TTextEncoding::UTF8, 3},
        {"\xFF\xFEx\0", TTextEncoding::Unicode, 2},
        {"\xFE\xFF\0x", TTextEncoding::BigEndianUnicode, 2},
        {"\xEF\xBBx", TTextEncoding::Ansi, 0}, // an incomplete mark is text
        {"abc", TTextEncoding::Ansi, 0},
        {"", TTextEncoding::Ansi, 0},
    };
    for (const auto& c : cases) {
        FZ_ROW(c.bytes.toHex().constData());
        // Starts at -1 so that an expected length of 0 proves the function wrote the value even
        // when it found no mark.
        int bom = -1;
        EXPECT_EQ(DetectTextEncoding(c.bytes, &bom), c.encoding);
        EXPECT_EQ(bom, c.bom);
    }
    int bom = -1;
    // The third argument is the answer for bytes without a mark; the rows above, which leave it
    // out, get Ansi.
    EXPECT_EQ(DetectTextEncoding("abc", &bom, TTextEncoding::UTF8), TTextEncoding::UTF8);
}

TEST(TextEncoding, EncodesAndDecodesEachEncoding)
{
    const QString text = QStringLiteral("Łódź € 😀");
    // Ansi is left out because the emoji has no Windows-1250 byte and would come back as "?".
    for (TTextEncoding e : {TTextEncoding::UTF8, TTextEncoding::Unicode, TTextEncoding::BigEndianUnicode})
        EXPECT_EQ(DecodeText(EncodeText(text, e), e), text);
    // The letter ż is U+017C, so its low byte 7C comes first here and its high byte 01 first in
    // the big-endian case. The explicit length 4 is needed because of the embedded zero.
    EXPECT_EQ(EncodeText(u"Aż", TTextEncoding::Unicode), QByteArray("A\0\x7C\x01", 4));
    EXPECT_EQ(EncodeText(u"Aż", TTextEncoding::BigEndianUnicode), QByteArray("\0A\x01\x7C", 4));
    EXPECT_EQ(EncodeText(u"ż", TTextEncoding::UTF8), QByteArray("\xC5\xBC"));
    EXPECT_EQ(EncodeText(u"ż😀", TTextEncoding::Ansi), QByteArray("\xBF?"));
    EXPECT_EQ(DecodeText(QByteArray("A\0B", 3), TTextEncoding::Unicode), QString("A")); // odd byte dropped
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the escape. The invalid byte becomes one U+FFFD and the text after it survives.
    EXPECT_EQ(DecodeText("a\xFF"
                         "b",
                         TTextEncoding::UTF8),
              QStringLiteral("a\uFFFDb"));
    EXPECT_TRUE(TextEncodingPreamble(TTextEncoding::Ansi).isEmpty());
}

TEST(TextEncoding, UTF8DecodingKeepsEveryUPlusFEFF)
{
    // The decoder does not strip a leading mark. A caller that wants it gone has to skip the
    // length reported by DetectTextEncoding before decoding.
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\xEF\xBB\xBFk", QStringLiteral("\uFEFFk")},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", QStringLiteral("\uFEFF\uFEFF")},
        {"\xEF\xBB\xBF", QStringLiteral("\uFEFF")},
        {"k\xEF\xBB\xBF", QStringLiteral("k\uFEFF")},
        {"\xEF\xBB\xBF\xFF", QStringLiteral("\uFEFF\uFFFD")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToText(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(DecodeText(c.bytes, TTextEncoding::UTF8), c.text) << c.bytes.toHex().constData();
    }
    // The three leading bytes are the encoded U+FEFF from the text itself; compare the plain ż
    // above, which gets no mark added.
    EXPECT_EQ(EncodeText(QStringLiteral("\uFEFFk"), TTextEncoding::UTF8), QByteArray("\xEF\xBB\xBFk"));
}

// ---------------------------------------------------------------------------
// 1-based positions

TEST(TextPositions, DelphiPosAtTheEdges)
{
    // Positions count from 1, and 0 means not found. The offset moves only the start of the
    // search, not the counting: "a" in "abca" from 2 is found at 4. An offset below 1 finds
    // nothing instead of being raised to 1.
    const struct
    {
        QString sub, s;
        int offset, expected;
    } cases[] = {
        {"b", "abc", 1, 2}, {"a", "abc", 1, 1},  {"c", "abc", 1, 3},  {"abc", "abc", 1, 1}, {"abcd", "abc", 1, 0},
        {"", "abc", 1, 0},  {"a", "", 1, 0},     {"a", "abca", 2, 4}, {"c", "abc", 3, 3},   {"c", "abc", 4, 0},
        {"a", "abc", 0, 0}, {"a", "abc", -1, 0}, {"B", "abc", 1, 0}, // exact, not case-insensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.sub + "|" + c.s).toStdString());
        EXPECT_EQ(DelphiPos(c.sub, c.s, c.offset), c.expected);
    }
}

TEST(TextPositions, DelphiCopyClampsLikeTheRuntime)
{
    // An index below 1 is raised to 1 without shortening the count, so 0 with count 2 still gives
    // "ab". The INT_MAX rows guard the arithmetic: computing 2 + INT_MAX in an int would overflow.
    const struct
    {
        int index, count;
        QString expected;
    } cases[] = {
        {1, 2, "ab"}, {2, 2, "bc"}, {0, 2, "ab"}, {-5, 2, "ab"}, {2, 100, "bc"},   {2, INT_MAX, "bc"},
        {3, 1, "c"},  {4, 1, ""},   {1, 0, ""},   {1, -1, ""},   {INT_MAX, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(DelphiCopy(u"abc", c.index, c.count), c.expected);
    }
}

TEST(TextPositions, DelphiDeleteAndInsert)
{
    // Unlike DelphiCopy, an index below 1 is not raised: -1 with count 3 deletes nothing. A count
    // running past the end is cut, so 3 with 100 leaves "ab".
    const struct
    {
        int index, count;
        QString expected;
    } deletes[] = {
        {1, 1, "bcd"},  {2, 2, "ad"},  {3, 100, "ab"}, {0, 1, "abcd"},  {-1, 3, "abcd"},
        {5, 1, "abcd"}, {4, 1, "abc"}, {1, 0, "abcd"}, {2, -1, "abcd"},
    };
    for (const auto& c : deletes) {
        SCOPED_TRACE(c.index);
        // Built afresh for each row because DelphiDelete changes the string in place.
        QString s = "abcd";
        DelphiDelete(s, c.index, c.count);
        EXPECT_EQ(s, c.expected);
    }
    // Insertion clamps at both ends: 0 and -3 insert at the front and 10 appends.
    const struct
    {
        int index;
        QString expected;
    } inserts[] = {{1, "XYab"}, {2, "aXYb"}, {3, "abXY"}, {10, "abXY"}, {0, "XYab"}, {-3, "XYab"}};
    for (const auto& c : inserts) {
        SCOPED_TRACE(c.index);
        QString s = "ab";
        // The inserted text comes first and the string to change second.
        DelphiInsert(u"XY", s, c.index);
        EXPECT_EQ(s, c.expected);
    }
}

TEST(TextPositions, CharHelpers)
{
    EXPECT_EQ(CharAt(u"ab", 1), QChar(u'a'));
    EXPECT_EQ(CharAt(u"ab", 2), QChar(u'b'));
    // Positions outside 1 to the length give a null QChar, the same value a stored NUL would give.
    EXPECT_EQ(CharAt(u"ab", 0), QChar());
    EXPECT_EQ(CharAt(u"ab", 3), QChar());
    EXPECT_EQ(StringOfChar(u'-', 3), "---");
    EXPECT_EQ(StringOfChar(u'-', 0), "");
    EXPECT_EQ(StringOfChar(u'-', -2), "");
    // The first argument is a set of single delimiters, not a substring. The slash at position 7
    // wins over the backslash at 3 because it stands later.
    EXPECT_EQ(LastDelimiter(u"\\/", u"C:\\dir/file.txt"), 7);
    EXPECT_EQ(LastDelimiter(u".", u"a.b.c"), 4);
    EXPECT_EQ(LastDelimiter(u".", u"abc"), 0);
    EXPECT_EQ(LastDelimiter(QString(QChar(0)), QString("a") + QChar(0)), 0); // NUL never matches
}

// ---------------------------------------------------------------------------
// Trimming and casing

TEST(TextTrim, RemovesEveryCharacterUpToBlank)
{
    // The NUL is appended on its own because it would end the literal.
    const QString controls = QString("\t\r\n \x01") + QChar(0);
    const struct
    {
        // The columns are named after the side that is trimmed, so "left" still has its trailing
        // characters.
        QString in, both, left, right;
    } cases[] = {
        {controls + "a b" + controls, "a b", "a b" + controls, controls + "a b"},
        {"  x  ", "x", "x  ", "  x"},
        {controls, "", "", ""},
        {"", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        {QString(QChar(0xA0)) + "a", QString(QChar(0xA0)) + "a", QString(QChar(0xA0)) + "a",
         QString(QChar(0xA0)) + "a"}, // no-break space is not trimmed
    };
    for (const auto& c : cases) {
        FZ_ROW(c.in);
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimLeft(c.in), c.left);
        EXPECT_EQ(TrimRight(c.in), c.right);
    }
}

TEST(TextCase, AsciiAndUnicodeCasingDiffer)
{
    // UpperCase changes only a to z and leaves ż, ó and ł alone, while AnsiUpperCase below maps
    // them too.
    EXPECT_EQ(UpperCase("zażółć gęślą jaźń"), QStringLiteral("ZAżółć GęśLą JAźń"));
    EXPECT_EQ(LowerCase("ZAŻÓŁĆ Abc"), QStringLiteral("zaŻÓŁĆ abc"));
    EXPECT_EQ(AnsiUpperCase("zażółć gęślą jaźń"), QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
    EXPECT_EQ(AnsiLowerCase("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"), QStringLiteral("zażółć gęślą jaźń"));
    // Simple mappings only: the length never changes.
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("straße")), QStringLiteral("STRAßE"));
    // The full Unicode mapping of this letter is "i" plus a combining dot, two characters; the
    // simple one gives a single "i".
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("İ")), QStringLiteral("i"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("ᾳ")), QStringLiteral("ᾼ"));
    // The digraph must become its upper-case form, not the title-case one that Unicode also
    // defines.
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("ǆ Ǆ")), QStringLiteral("Ǆ Ǆ"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("𐐨")), QStringLiteral("𐐀")); // outside the BMP
    // A lone surrogate passes through unchanged and must not swallow the letter after it.
    EXPECT_EQ(AnsiUpperCase(QString(QChar(0xD800)) + "a"), QString(QChar(0xD800)) + "A");
}

// ---------------------------------------------------------------------------
// Comparisons

TEST(TextCompare, ThreeComparisonsTable)
{
    // Expected signs of CompareStr, CompareText, AnsiCompareText.
    const struct
    {
        QString a, b;
        // The columns differ where case matters. For "_" and "a", CompareText compares 0x5F with
        // "A" at 0x41 and gives 1, while folding compares it with "a" at 0x61 and gives -1.
        int exact, ascii, folded;
    } cases[] = {
        {"abc", "abc", 0, 0, 0},    {"abc", "ABC", 1, 0, 0},
        {"", "", 0, 0, 0},          {"", "a", -1, -1, -1},
        {"a", "ab", -1, -1, -1},    {"ą", "Ą", 1, 1, 0},
        {"ł", "Ł", 1, 1, 0},        {"ŁÓDŹ", "łódź", -1, -1, 0},
        {"ź", "ż", -1, -1, -1},     {"Ż", "ź", 1, 1, 1},
        {"z", "ą", -1, -1, -1}, // code-unit order: Polish letters after z
        {"Z", "ą", -1, -1, -1},     {"ł", "m", 1, 1, 1},
        {"a-b", "ab", -1, -1, -1}, // hyphens count, and sort early
        {"a-b", "a_b", -1, -1, -1}, {"-", "0", -1, -1, -1},
        {"_", "a", -1, 1, -1}, // CompareText upper-cases; folding lower-cases
        {"_", "A", 1, 1, -1},       {"straße", "STRASSE", 1, 1, 1}, // simple folding: ß stays ß
        {"𐐀", "𐐨", -1, -1, 0}, // folding outside the BMP
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + " | " + c.b).toStdString());
        EXPECT_EQ(Sign(CompareStr(c.a, c.b)), c.exact);
        // Swapping the arguments must flip the sign, which sorting relies on.
        EXPECT_EQ(Sign(CompareStr(c.b, c.a)), -c.exact);
        EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.ascii);
        EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.ascii);
        EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.folded);
        EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.folded);
        EXPECT_EQ(Sign(AnsiCompareStr(c.a, c.b)), c.exact);
        // The Same functions must be true exactly where their comparison gives 0.
        EXPECT_EQ(SameStr(c.a, c.b), c.exact == 0);
        EXPECT_EQ(SameText(c.a, c.b), c.ascii == 0);
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.folded == 0);
    }
}

TEST(TextCompare, AnsiCompareTextOrderIsPinned)
{
    std::vector<QString> names = {"Żaba", "zebra", "ala", "-x",  "ąb",  "Łódź", "lody", "a-b", "ab",
                                  "_x",   "10",    "9",   "Ćma", "cma", "Ęsy",  "ez",   "ża"};
    // std::sort is not stable, so the names are chosen to stay distinct after folding; two equal
    // ones could come out in either order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
    // The order follows the folded code units: "-", digits, "_", a to z, then the Polish letters.
    // "10" precedes "9" because digits compare as text, and "ża" precedes "Żaba" as its prefix.
    const std::vector<QString> expected = {"-x",   "10",    "9",  "_x",  "a-b", "ab",   "ala", "cma", "ez",
                                           "lody", "zebra", "ąb", "Ćma", "Ęsy", "Łódź", "ża",  "Żaba"};
    EXPECT_EQ(names, expected);
}

// ---------------------------------------------------------------------------
// Quoting

TEST(TextQuote, QuotedStrDoublesQuotes)
{
    EXPECT_EQ(QuotedStr(u"O'Hara"), "'O''Hara'");
    EXPECT_EQ(QuotedStr(u""), "''");
    EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), "\"a\"\"b\"");
    // Only the chosen quote character is doubled, so an apostrophe inside double quotes stays
    // single.
    EXPECT_EQ(AnsiQuotedStr(u"a'b", u'"'), "\"a'b\"");
}

TEST(TextQuote, AnsiExtractQuotedStrTable)
{
    // In the first row the doubled quote after "a" yields one quote and reading goes on; the quote
    // after "b" has no twin, so it closes the text and leaves "c".
    const struct
    {
        QString in, result, rest;
    } cases[] = {
        {"\"a\"\"b\"c", "a\"b", "c"},
        {"\"abc\"", "abc", ""},
        {"\"abc", "abc", ""}, // no closing quote: the rest is taken
        {"\"a\"\"", "a\"", ""}, // a doubled quote at the end, still unclosed
        {"\"\"x", "", "x"},
        {"\"\"\"\"", "\"", ""},
        {"abc", "", "abc"}, // not quoted: nothing read
        {"", "", ""},
        {"\"a b\" , c", "a b", " , c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        // The view is passed by reference and moved past what was read. It points into the row's
        // string, which outlives it.
        QStringView rest(c.in);
        EXPECT_EQ(AnsiExtractQuotedStr(rest, u'"'), c.result);
        EXPECT_EQ(rest.toString(), c.rest);
    }
}

TEST(TextQuote, AnsiDequotedStrTable)
{
    // Without a closing quote "'abc" comes back whole, where AnsiExtractQuotedStr would drop the
    // opening quote. Text behind the closing quote is lost, so "'a'b" gives "a".
    const struct
    {
        QString in, expected;
    } cases[] = {
        {"'abc'", "abc"}, {"'a''b'", "a'b"}, {"abc", "abc"}, {"'abc", "'abc"},
        {"''", ""},       {"'a'b", "a"},     {"", ""},       {"'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(AnsiDequotedStr(c.in, u'\''), c.expected);
    }
}
