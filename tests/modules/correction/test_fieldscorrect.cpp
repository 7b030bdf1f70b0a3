/*
 * Checks how AppendFieldsCorrect turns the sections of a correction file into FIELDSCORRECT sets,
 * first directly on small files and then through a module adapter. The direct tests write a text
 * as FORM.KOR with Write, run it through Corrections and compare the appended lines. The adapter
 * tests use a correction file beside the module and call SaveFieldsCorrect once the adapter is
 * active. Set identifiers differ from set to set, so most comparisons go through Lines, which
 * masks them.
 */
#include "../modulefixture.h"
#include "modules/correction/fieldscorrect.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modules;
using namespace testsupport;

namespace {

// The lines appended, with every correction set's identifier replaced by "*".
QStringList Lines(const platform::TStringList& list)
{
    // Anchored at the line start, so FC lines, closing lines and a title that happens to contain
    // the same text pass unchanged.
    static const QRegularExpression id(QStringLiteral("^<FIELDSCORRECT ID=\"[^\"]+\""));
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.append(QString(list.Strings(i)).replace(id, QStringLiteral("<FIELDSCORRECT ID=\"*\"")));
    return lines;
}

// Starts from an empty list, so an empty result means that nothing at all was appended.
QStringList Corrections(const QString& file, const QString& symbol)
{
    platform::TStringList list;
    AppendFieldsCorrect(file, symbol, list);
    return Lines(list);
}

struct TCase
{
    const char* name;
    const char* text; // UTF-8 here, written as Windows-1250
    // An empty list stands for a file that yields no set, not even an opening line.
    QStringList expected;
};

class FieldsCorrect : public ::testing::Test
{
protected:
    // Overwrites the same FORM.KOR on each call, with Truncate dropping what a longer earlier case
    // left. The local QFile is closed when the method returns, so the text is on disk before
    // Corrections opens the path.
    QString Write(const char* text)
    {
        const QString file = dir.filePath(QStringLiteral("FORM.KOR"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Without this step a letter such as ó would reach the file as two bytes, and the title in
        // the escaping case would not compare equal.
        out.write(platform::EncodeCp1250(QString::fromUtf8(text)));
        return file;
    }

    QTemporaryDir dir;
};

// The identifier is written as Lines leaves it; T is the title the cases use unless the title
// itself is tested.
const QString kSet = QStringLiteral("<FIELDSCORRECT ID=\"*\" TITLE=\"T\">");
const QString kEnd = QStringLiteral("</FIELDSCORRECT>");

// Results are ten times the file's numbers, with inclusive far edges: 100~200~50~6 gives right
// (100+50-1)*10 = 1490 and bottom (200+6-1)*10 = 2050. A fifth number multiplies the height first,
// so ~3 makes it 18 and the bottom (200+18-1)*10 = 2170. With that count of 3 the p line replaces
// the four numbers and is not multiplied: 10~20~30~40 ends at (20+40-1)*10 = 590. With a count of
// 1 the p line is ignored.
TEST_F(FieldsCorrect, TurnsCorrectionLinesIntoFieldRectangles)
{
    // A missing width and height leave the far edges at -1, written as -10. A width that is
    // present but unreadable counts as 0 and is still calculated with: x~5~y gives right
    // (0+0-1)*10 = -10. In the case with lines before the first section, that section has no title
    // of its own, so a title picked up from above it would show as a set.
    const TCase cases[] = {
        {"a line of four numbers",
         "[korekta_F-1_a_zuv]\nnazwa=T\n12/1=100~200~50~6\n",
         {kSet, u"<FC S=\"12_1\"><XY>1000,2000,1490,2050</XY></FC>"_qs, kEnd}},
        {"a line count multiplies the height",
         "[korekta_F-1_a_zuv]\nnazwa=T\n12/1=100~200~50~6~3\n",
         {kSet, u"<FC S=\"12_1\"><XY>1000,2000,1490,2170</XY></FC>"_qs, kEnd}},
        {"a p line gives the multi-line field its own numbers",
         "[korekta_F-1_a_zuv]\nnazwa=T\n12/1=100~200~50~6~3\np12_1=10~20~30~40\n",
         {kSet, u"<FC S=\"12_1\"><XY>100,200,390,590</XY></FC>"_qs, kEnd}},
        {"a line count of one keeps the height",
         "[korekta_F-1_a_zuv]\nnazwa=T\n7=1~2~3~4~1\np7=9~9~9~9\n",
         {kSet, u"<FC S=\"7\"><XY>10,20,30,50</XY></FC>"_qs, kEnd}},
        {"missing items stay -1",
         "[korekta_F-1_a_zuv]\nnazwa=T\n3=100~200\n",
         {kSet, u"<FC S=\"3\"><XY>1000,2000,-10,-10</XY></FC>"_qs, kEnd}},
        {"numbers that do not convert count as 0, the line count as 1",
         "[korekta_F-1_a_zuv]\nnazwa=T\n4=x~5~y~z~w\n",
         {kSet, u"<FC S=\"4\"><XY>0,50,-10,40</XY></FC>"_qs, kEnd}},
        {"only the first slash becomes an underscore",
         "[korekta_F-1_a_zuv]\nnazwa=T\n12/1/2=1~2~3~4\n",
         {kSet, u"<FC S=\"12_1/2\"><XY>10,20,30,50</XY></FC>"_qs, kEnd}},
        {"lines that do not start with a digit are not fields",
         "[korekta_F-1_a_zuv]\nnazwa=T\nx1=1~2~3~4\np5=1~2~3~4\nNAZWA=U\n5=1~2~3~4\n",
         {kSet, u"<FC S=\"5\"><XY>10,20,30,50</XY></FC>"_qs, kEnd}},
        {"names, keys and values are trimmed; names ignore case",
         "; uwaga\n[ KOREKTA_f-1_Inny_ZUV ]\n  NAZWA =  T  \n  8 =  1~2~3~4  \n",
         {kSet, u"<FC S=\"8\"><XY>10,20,30,50</XY></FC>"_qs, kEnd}},
        {"a title in quotes loses them",
         "[korekta_F-1_a_zuv]\nnazwa=\"T\"\n1=1~2~3~4\n",
         {kSet, u"<FC S=\"1\"><XY>10,20,30,50</XY></FC>"_qs, kEnd}},
        {"titles and symbols are escaped",
         "[korekta_F-1_a_zuv]\nnazwa=Wzór \"A\" & <B>\n1/&=1~2~3~4\n",
         {u"<FIELDSCORRECT ID=\"*\" TITLE=\"Wzór &quot;A&quot; &amp; &lt;B&gt;\">"_qs,
          u"<FC S=\"1_&amp;\"><XY>10,20,30,50</XY></FC>"_qs, kEnd}},
        {"a section of another form adds nothing", "[korekta_F-2_a_zuv]\nnazwa=T\n1=1~2~3~4\n", {}},
        {"a section that does not end in zuv adds nothing", "[korekta_F-1_a_zu]\nnazwa=T\n1=1~2~3~4\n", {}},
        {"the symbol must be followed by an underscore", "[korekta_F-10_a_zuv]\nnazwa=T\n1=1~2~3~4\n", {}},
        {"a section with only its title adds nothing", "[korekta_F-1_a_zuv]\nnazwa=T\n", {}},
        {"a section without a title adds nothing", "[korekta_F-1_a_zuv]\nnazwa=\n1=1~2~3~4\n2=1~2~3~4\n", {}},
        {"lines before the first section are not read", "nazwa=T\n1=1~2~3~4\n[korekta_F-1_a_zuv]\n2=1~2~3~4\n", {}},
        {"sets follow the file's order",
         "[korekta_F-1_b_zuv]\nnazwa=T\n2=1~2~3~4\n[other]\nx=1\n[korekta_F-1_a_zuv]\nnazwa=T\n1=1~2~3~4\n",
         {kSet, u"<FC S=\"2\"><XY>10,20,30,50</XY></FC>"_qs, kEnd, kSet, u"<FC S=\"1\"><XY>10,20,30,50</XY></FC>"_qs,
          kEnd}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT lets the remaining cases run after one differs.
        EXPECT_EQ(Corrections(Write(c.text), u"F-1"_qs), c.expected);
    }
}

// The inputs fit into 32 bits but the results do not: the right edge is
// (2000000000+2000000000-1)*10 = 39999999990, and the bottom, with 200 lines,
// (2000000000+2000000000*200-1)*10 = 4019999999990. Product, sum and scaling all need a wider
// type.
TEST_F(FieldsCorrect, LargeNumbersDoNotOverflow)
{
    EXPECT_EQ(
        Corrections(Write("[korekta_F-1_a_zuv]\nnazwa=T\n1=2000000000~2000000000~2000000000~2000000000~200\n"),
                    u"F-1"_qs),
        (QStringList{kSet, u"<FC S=\"1\"><XY>20000000000,20000000000,39999999990,4019999999990</XY></FC>"_qs, kEnd}));
}

// Reads the list directly, because Lines would mask the very identifiers compared here.
TEST_F(FieldsCorrect, EverySetGetsItsOwnIdentifier)
{
    platform::TStringList list;
    AppendFieldsCorrect(Write("[korekta_F-1_a_zuv]\nnazwa=T\n1=1\n[korekta_F-1_b_zuv]\nnazwa=T\n1=1\n"), u"F-1"_qs,
                        list);
    // Two sets of three lines, opening, one field and closing, put the openings at 0 and 3. The
    // assertion ends the test before Strings(3) is read from a shorter list.
    ASSERT_EQ(list.Count(), 6);
    EXPECT_NE(list.Strings(0), list.Strings(3));
    EXPECT_TRUE(list.Strings(0).startsWith(u"<FIELDSCORRECT ID=\""_qs));
}

TEST_F(FieldsCorrect, AMissingFileAddsNothing)
{
    platform::TStringList list;
    list.Add(u"before"_qs);
    // Neither a path that does not exist nor, in the next call, a directory may throw or clear the
    // list; the line added above shows that existing content stays.
    AppendFieldsCorrect(dir.filePath(u"NONE.KOR"_qs), u"F-1"_qs, list);
    AppendFieldsCorrect(dir.path(), u"F-1"_qs, list);
    EXPECT_EQ(Lines(list), QStringList{u"before"_qs});
}

// Takes a stored file in place of Write, so the decoding is checked on bytes this test does not
// encode itself.
TEST(FieldsCorrectFixture, ReadsAWindows1250File)
{
    const QString file = testsupport::TestDataPath(u"modules/FORM1.KOR");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(Corrections(file, u"FORM-1"_qs),
              (QStringList{u"<FIELDSCORRECT ID=\"*\" TITLE=\"Wariant łódź śląski\">"_qs,
                           u"<FC S=\"12_1\"><XY>1000,2000,1490,2050</XY></FC>"_qs,
                           u"<FC S=\"12_1/2\"><XY>10,20,30,50</XY></FC>"_qs, kEnd}));
}

// Through the adapter: the file named like the module, beside it.
class ModuleFieldsCorrect : public ModuleFixture
{ };

// What PDR1.KOR yields, shared by the tests that read it under its own name and under others.
const QStringList kSampleCorrections = {
    u"<FIELDSCORRECT ID=\"*\" TITLE=\"Wydruk na wzorze &quot;2025&quot; (przesunięcie w dół)\">"_qs,
    u"<FC S=\"1\"><XY>1000,2850,5940,3240</XY></FC>"_qs,
    u"<FC S=\"2\"><XY>10150,2850,14640,3240</XY></FC>"_qs,
    u"<FC S=\"88\"><XY>1150,13350,19840,15040</XY></FC>"_qs,
    u"<FC S=\"5_1\"><XY>5000,5750,5390,6140</XY></FC>"_qs,
    u"</FIELDSCORRECT>"_qs,
};

TEST_F(ModuleFieldsCorrect, ReadsTheSampleModulesCorrectionFile)
{
    auto adapter = NewAdapter(SampleModule(u"PDR1.Q3M"_qs));
    adapter->SetActive(true);
    platform::TStringList list;
    adapter->SaveFieldsCorrect(list);
    EXPECT_EQ(Lines(list), kSampleCorrections);
}

// The module is pdr1.q3m and its file Pdr1.kor. On a file system that tells case apart, neither
// swapping the extension nor capitalising the whole name would hit it, so names have to be
// compared without case.
TEST_F(ModuleFieldsCorrect, FindsTheFileWithoutRegardToLetterCase)
{
    const QString module = CopyOfSample(u"PDR1.Q3M"_qs, u"pdr1.q3m"_qs);
    ASSERT_TRUE(QFile::copy(SampleModule(u"PDR1.KOR"_qs), scratch.filePath(u"Pdr1.kor"_qs)));
    auto adapter = NewAdapter(module);
    adapter->SetActive(true);
    platform::TStringList list;
    adapter->SaveFieldsCorrect(list);
    EXPECT_EQ(Lines(list), kSampleCorrections);
}

TEST_F(ModuleFieldsCorrect, AModuleWithoutAFileAddsNothing)
{
    auto adapter = NewAdapter(CopyOfSample(u"PDR1.Q3M"_qs, u"BEZKOR.Q3M"_qs));
    adapter->SetActive(true);
    platform::TStringList list;
    adapter->SaveFieldsCorrect(list);
    EXPECT_EQ(list.Count(), 0);
}

// An unsuccessful lookup is remembered as well, not just a file that was found.
TEST_F(ModuleFieldsCorrect, TheFileIsLookedForOncePerModuleFile)
{
    const QString module = CopyOfSample(u"PDR1.Q3M"_qs, u"LATER.Q3M"_qs);
    auto adapter = NewAdapter(module);
    adapter->SetActive(true);
    platform::TStringList list;
    adapter->SaveFieldsCorrect(list);
    EXPECT_EQ(list.Count(), 0);
    // A file that appears later is not searched for again by this adapter...
    ASSERT_TRUE(QFile::copy(SampleModule(u"PDR1.KOR"_qs), scratch.filePath(u"LATER.KOR"_qs)));
    adapter->SaveFieldsCorrect(list);
    EXPECT_EQ(list.Count(), 0);
    // ...but a new adapter, or another module file, finds it.
    auto fresh = NewAdapter(module);
    fresh->SetActive(true);
    // The list is still empty here, so it needs no clearing before the fresh adapter appends to
    // it.
    fresh->SaveFieldsCorrect(list);
    EXPECT_EQ(Lines(list), kSampleCorrections);
    list.Clear();
    adapter->SetActive(false);
    // A new module name drops the remembered miss. OTHER.KOR is in place before the adapter is
    // activated again, so the first lookup under the new name can find it.
    adapter->SetLibFileName(CopyOfSample(u"PDR1.Q3M"_qs, u"OTHER.Q3M"_qs));
    ASSERT_TRUE(QFile::copy(SampleModule(u"PDR1.KOR"_qs), scratch.filePath(u"OTHER.KOR"_qs)));
    adapter->SetActive(true);
    adapter->SaveFieldsCorrect(list);
    EXPECT_EQ(Lines(list), kSampleCorrections);
}

} // namespace
