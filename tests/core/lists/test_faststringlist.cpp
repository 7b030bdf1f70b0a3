/*
 * Checks a string list that keeps its lines in the byte form used in files, and the comparison
 * functions that work on that form. Lines go in as text, are searched by name or by value without
 * regard to case, and come out as text again. The rule behind most of the searches is that among
 * equal entries the one entered last wins, where replacing a line counts as entering it anew; the
 * tests change a list step by step and search after each step. The last test holds the byte
 * comparisons against the runtime's text comparison, pair by pair.
 */
#include "core/lists/faststringlist.h"
#include "core/lists/lineform.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

namespace {

using core::TFastStringList;

// Both sides of the written form: the line as text and as the bytes a file holds.
TEST(FastStringList, KeepsLineBreaksAsTextAndWritesThemWithABlank)
{
    TFastStringList list;
    const QString value = QStringLiteral("k=a\r\nb\nc\rd\r\n");
    // Each break, whether CR LF, LF or CR, gets one blank after it in the stored bytes, and CR LF
    // counts as a single break. The break at the end gets one too, so the raw line ends in a blank
    // that is no part of the text.
    list.Add(value);
    EXPECT_EQ(list.GetStrings(0), value);
    EXPECT_EQ(list.RawLine(0), QByteArrayView("k=a\r\n b\n c\r d\r\n "));
    EXPECT_EQ(list.GetName(0), QStringLiteral("k"));
    EXPECT_EQ(list.GetValue(0), QStringLiteral("a\r\nb\nc\rd\r\n"));
    EXPECT_TRUE(list.ValueEquals(0, QStringLiteral("a\r\nb\nc\rd\r\n")));
    // A blank that belongs to the text is not the one added in storage: this value would be stored
    // with two blanks before b.
    EXPECT_FALSE(list.ValueEquals(0, QStringLiteral("a\r\n b\nc\rd\r\n")));
}

TEST(FastStringList, FindsNamesAndValuesWithoutRegardToCase)
{
    TFastStringList list;
    list.Add(QStringLiteral("Zażółć=Gęślą"));
    list.Add(QStringLiteral("alpha=1"));
    list.Add(QStringLiteral("flag"));
    EXPECT_EQ(list.IndexOfName(u"ZAŻÓŁĆ"), 0);
    EXPECT_EQ(list.IndexOfName(u"ALPHA"), 1);
    EXPECT_EQ(list.IndexOfName(u"flag"), 2);
    // A name has to match up to the "=" or the end of the line; a mere prefix is not a match.
    EXPECT_EQ(list.IndexOfName(u"alph"), -1);
    EXPECT_EQ(list.IndexOf(u"gęślą"), 0);
    EXPECT_EQ(list.IndexOf(u"FLAG"), 2); // a line without "=" is a value whole
    // IndexOf compares only the part after "=", so the full line is not found.
    EXPECT_EQ(list.IndexOf(u"alpha=1"), -1);
    // GetValue differs from IndexOf here: for a line without "=" it gives an empty text, although
    // the search treats the whole line as its value.
    EXPECT_EQ(list.GetValue(2), QString());
}

TEST(FastStringList, SearchAmongEqualEntriesFindsTheOneAddedLast)
{
    TFastStringList list;
    list.Add(QStringLiteral("k=1"));
    list.Add(QStringLiteral("K=2"));
    list.Add(QStringLiteral("x=3"));
    EXPECT_EQ(list.IndexOfName(u"k"), 1);
    list.SetStrings(0, QStringLiteral("k=4")); // re-entered: now the last added
    EXPECT_EQ(list.IndexOfName(u"k"), 0);
    list.Delete(0);
    // With "k=4" gone, "K=2" answers again and has moved up to index 0. Deleting has to correct
    // the indexes of all later lines, as the next checks show for x.
    EXPECT_EQ(list.IndexOfName(u"k"), 0);
    EXPECT_EQ(list.GetStrings(0), QStringLiteral("K=2"));
    EXPECT_EQ(list.IndexOfName(u"x"), 1);
    EXPECT_EQ(list.IndexOf(u"3"), 1);
}

TEST(FastStringList, LookupsInLineOrderStillFindTheEntryEnteredLast)
{
    // Names read in the order of their lines, as a section is mostly read: where
    // lines share a name, the one entered last answers, however the reads go.
    TFastStringList list;
    for (const char* line : {"a=1", "b=2", "A=3", "c=4"})
        list.Add(QString::fromUtf8(line));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(list.IndexOfName(u"a"), 2);
        EXPECT_EQ(list.IndexOfName(u"b"), 1);
        EXPECT_EQ(list.IndexOfName(u"A"), 2);
        EXPECT_EQ(list.IndexOfName(u"c"), 3);
    }
    list.Delete(2);
    EXPECT_EQ(list.IndexOfName(u"a"), 0);
    EXPECT_EQ(list.IndexOfName(u"b"), 1);
    EXPECT_EQ(list.IndexOfName(u"c"), 2);
    list.SetStrings(0, QStringLiteral("C=5")); // re-entered: now the last of the two
    EXPECT_EQ(list.IndexOfName(u"b"), 1);
    EXPECT_EQ(list.IndexOfName(u"c"), 0);
    EXPECT_EQ(list.IndexOfName(u"a"), -1);
}

TEST(FastStringList, ValueSearchAfterChangesFindsTheEntryEnteredLast)
{
    // The value index is built when a search asks for it; equal values still rank by
    // when their lines were entered, replaced lines counting as entered anew.
    TFastStringList list;
    list.Add(QStringLiteral("a=1"));
    list.Add(QStringLiteral("b=1"));
    list.Add(QStringLiteral("c=2"));
    EXPECT_EQ(list.IndexOf(u"1"), 1);
    // The text is the same as before, but the line now counts as the newest, so the answer moves
    // from 1 to 0.
    list.SetStrings(0, QStringLiteral("a=1"));
    EXPECT_EQ(list.IndexOf(u"1"), 0);
    list.Add(QStringLiteral("d=1"));
    EXPECT_EQ(list.IndexOf(u"1"), 3);
    list.Delete(3);
    EXPECT_EQ(list.IndexOf(u"1"), 0);
    list.SetStrings(1, QStringLiteral("b=2"));
    EXPECT_EQ(list.IndexOf(u"2"), 1);
    EXPECT_EQ(list.IndexOf(u"1"), 0);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(u"2"), 0); // "b=2", entered after "c=2"
    EXPECT_EQ(list.IndexOfName(u"c"), 1);
    TFastStringList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.IndexOf(u"2"), 0);
    for (int i = 0; i < 100; ++i) // many re-entries of the same line
        copy.SetStrings(1, QStringLiteral("c=2"));
    EXPECT_EQ(copy.IndexOf(u"2"), 1);
    EXPECT_EQ(copy.GetStrings(1), QStringLiteral("c=2"));
}

TEST(FastStringList, SectionListFindsANameHoldingAnEqualsSign)
{
    // With false the lines are not split at "=", so the whole line is the name and also the value.
    // Otherwise "a=b" and "a" would share the name a, and a section with "=" in its name could not
    // be found.
    TFastStringList sections(false);
    sections.Add(QStringLiteral("a=b"));
    sections.Add(QStringLiteral("a"));
    EXPECT_EQ(sections.IndexOf(u"A=B"), 0);
    EXPECT_EQ(sections.IndexOfName(u"a=b"), 0);
    EXPECT_EQ(sections.IndexOf(u"a"), 1);
}

TEST(FastStringList, CopiesLinesWithObjectsAndCountsUsers)
{
    // Lives on the stack and is only pointed to, so the lists must not delete the objects attached
    // to their lines.
    platform::TObject marker;
    TFastStringList source;
    source.AddObject(QStringLiteral("one"), &marker);
    source.Add(QStringLiteral("two=2"));
    TFastStringList copy;
    copy.Add(QStringLiteral("old"));
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetObjects(0), &marker);
    EXPECT_EQ(copy.IndexOfName(u"two"), 1);
    // Appends where Assign replaced, so each line is now there twice and the search gives the
    // later copy of "one", at index 2.
    copy.AddStrings(source);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.IndexOfName(u"one"), 2);

    platform::TStringList lines;
    source.AsStrings(lines);
    EXPECT_EQ(lines.Text(), QStringLiteral("one\r\ntwo=2\r\n"));

    EXPECT_FALSE(copy.Used());
    copy.Use(true);
    copy.Use(true);
    // Use counts its callers: two calls with true and one with false leave one user, and the list
    // still counts as used.
    copy.Use(false);
    EXPECT_TRUE(copy.Used());
    EXPECT_EQ(copy.UseCount(), 1);
}

TEST(FastStringList, RefusesIndexesOutOfRange)
{
    TFastStringList list;
    list.Add(QStringLiteral("a"));
    // The list has one line, so 1 is the first index past the end.
    EXPECT_THROW(list.GetStrings(1), platform::EListError);
    EXPECT_THROW(list.Delete(-1), platform::EListError);
    EXPECT_THROW(list.SetObjects(5, nullptr), platform::EListError);
}

// The byte-level comparison must order exactly as the text comparison of the
// runtime does, or the binary searches would miss.
TEST(FastStringList, ComparesWrittenFormAsAnsiCompareTextDoes)
{
    // The samples mix case pairs, letters outside ASCII, and line breaks, whose stored form holds
    // an extra blank. U+1F600 and U+FFFD are there because their order depends on the encoding: by
    // UTF-16 units the first sorts lower, by UTF-8 bytes it sorts higher.
    const QStringList texts = {
        QStringLiteral("a"),      QStringLiteral("A"),     QStringLiteral("ab"),   QStringLiteral("ą"),
        QStringLiteral("Ą"),      QStringLiteral("z"),     QStringLiteral("-x"),   QStringLiteral("1"),
        QStringLiteral("_"),      QStringLiteral("Łódź"),  QStringLiteral("łÓDŹ"), QStringLiteral("ß"),
        QStringLiteral("a\r\nb"), QStringLiteral("a\r\n"), QStringLiteral("a\nb"), QStringLiteral("\U0001F600"),
        QStringLiteral("\uFFFD"), QStringLiteral(""),      QStringLiteral("ǅ"),    QStringLiteral("Σ"),
        QStringLiteral("ς"),
    };
    // Comparison results are reduced to -1, 0 or 1, since the functions need to agree only on the
    // direction and not on the size of the number.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const QString& a : texts) {
        FZ_ROW(a);
        const QByteArray ra = core::lineform::EncodeLine(a);
        EXPECT_EQ(core::lineform::DecodeLine(ra), a);
        for (const QString& b : texts) {
            FZ_ROW(b);
            const QByteArray rb = core::lineform::EncodeLine(b);
            const int expected = sign(platform::AnsiCompareText(a, b));
            EXPECT_EQ(sign(core::lineform::CompareFolded(ra, rb)), expected)
                << a.toStdString() << " / " << b.toStdString();
            // The same comparison with the second side left as text, so that a search need not
            // encode its key. It has to give the same order as the form with bytes on both sides.
            EXPECT_EQ(sign(core::lineform::CompareFolded(ra, QStringView(b))), expected)
                << a.toStdString() << " / " << b.toStdString();
            // Unlike the comparisons around it, this one respects case: "a" and "A" compare as
            // equal above but are not exactly equal.
            EXPECT_EQ(core::lineform::EqualsExact(ra, b), a == b);
            // A key line's name, ended by "=" or by the line's end.
            EXPECT_EQ(sign(core::lineform::CompareNameFolded(ra + "=v=w", b)), expected)
                << a.toStdString() << " / " << b.toStdString();
            // No sample contains "=", so the whole line is the name here. In the check before, the
            // name ends at the first "=" and the second one belongs to the value.
            EXPECT_EQ(sign(core::lineform::CompareNameFolded(ra, b)), expected)
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

} // namespace
