/*
 * Checks the catalogue's text form, the list of error texts and the packed DOS date without
 * touching a forms folder. Items are made by giving text to SetAsString, changed through their
 * fields where needed, and compared as the exact text AsString returns. That text is one optional
 * line of dates followed by one line per file, so a change of key order, quoting or defaults shows
 * up here. Reading adds to what the catalogue already holds, and most tests therefore start from a
 * new object.
 */
#include "platform/runtime/datetime.h"
#include "store/catalogue/dosdatetime.h"
#include "store/catalogue/offlinefile.h"
#include "store/catalogue/offlinefiles.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using store::TOffLineFiles;
using store::TROffLineFile;

namespace {

TEST(CatalogueText, AnEmptyCatalogueIsAnEmptyTextAndAnEmptyTextChangesNothing)
{
    TOffLineFiles files;
    EXPECT_EQ(files.AsString(), QString());
    files.SetAsString(QString());
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(files.ActualDate(), 0);
}

TEST(CatalogueText, WritesEveryKeyInOrderAndQuotesWhatNeedsIt)
{
    // The text supplies only a name and a symbol; the other fields are set directly, so the
    // expected line shows how each of them is written.
    TOffLineFiles files;
    files.SetAsString(u"PIT11.Q3M=SY=PIT-11\r\n"_qs);
    ASSERT_EQ(files.Count(), 1);
    TROffLineFile* item = files.GetItems(0);
    item->FFileExists = true;
    item->FFileSize = 12345;
    item->FFileTime = 1234567;
    item->FActualFileTime = 7;
    item->FIntVersion = 25;
    // 0x81 is 129, the number written after TV. TestVersion() must be true for it, and the whole
    // value must survive the round trip.
    item->FTestVersion = 0x81;
    item->FTechnology = 2;
    item->FGroupName = u"PIT, roczne"_qs;
    item->FGroupSymbol = u"PIT"_qs;
    item->FTitle = u"Informacja \"PIT-11\""_qs;
    item->FShortTitle = u"PIT-11"_qs;
    item->FDateStart = platform::EncodeDate(2024, 1, 1);
    item->FDateEnd = platform::EncodeDate(2024, 12, 31);
    item->FIsNotCurrent = true;
    item->FSections->AddSectionPath(u"Podatki\\PIT"_qs);
    item->FModuleVersion = 4;
    // The next two fields have no key in the text. They are filled so that the comparison would
    // fail if one were written, and the first reads back empty.
    item->FDataStreamDefault = u"not written"_qs;
    item->FURL = u"https://example.invalid/not-written"_qs;
    // The packed value is year less 1980, month, day, hour, minute and half the seconds: 44<<25 |
    // 5<<21 | 6<<16 | 7<<11 | 8<<5 | 5, which is 1487288581 in the expected first line.
    files.SetActualDate(store::PackDosDateTime(2024, 5, 6, 7, 8, 10));
    files.SetLastDirDate(platform::EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
    files.SetLastOnlineDate(45000.5);

    // A value holding a comma or a quote is quoted together with its key, and quotes inside are
    // doubled. Dates with a space in them are quoted too.
    const QString expected =
        u"ActualDate=1487288581,\"2024-05-06 07:08:09\",45000.5\r\n"
        u"PIT11.Q3M=SY=PIT-11,OL=1,FS=12345,FT=1234567,AFT=7,FE=0,IV=25,TV=129,TC=2,\"GN=PIT, roczne\",GS=PIT,"
        u"\"TI=Informacja \"\"PIT-11\"\"\",ST=PIT-11,DS=2024-01-01,DE=2024-12-31,NC=1,"
        u"SE=<SE>Podatki<SE>PIT</SE></SE>,MV=4\r\n"_qs;
    EXPECT_EQ(files.AsString(), expected);

    TOffLineFiles again;
    again.SetAsString(expected);
    EXPECT_EQ(again.AsString(), expected) << "read back unchanged";
    const TROffLineFile* read = again.GetItems(0);
    EXPECT_EQ(read->FTitle, item->FTitle);
    EXPECT_EQ(read->FGroupName, item->FGroupName);
    EXPECT_TRUE(read->TestVersion());
    EXPECT_EQ(read->FTestVersion, 0x81) << "the other bits travel unchanged";
    EXPECT_EQ(read->SectionCount(), 1);
    EXPECT_EQ(read->FDataStreamDefault, QString());
    EXPECT_EQ(again.LastOnlineDate(), 45000.5);
    EXPECT_EQ(again.LastDirDate(), files.LastDirDate());
}

TEST(CatalogueText, LeavesOutWhatIsZeroOrAbsent)
{
    TOffLineFiles files;
    // Without OL the item is absent. The flags, technology and date keys vanish when unset, while
    // sizes, times, versions and texts are written even as 0 or empty.
    files.SetAsString(u"A.Q3M=SY=A\r\n"_qs);
    EXPECT_EQ(files.AsString(), u"A.Q3M=SY=A,FS=0,FT=0,AFT=0,FE=0,IV=0,GN=,GS=,TI=,ST=,SE=,MV=0\r\n"_qs);

    // Setting just the folder date is enough to bring in the dates line, with 0 standing for the
    // missing first value.
    files.SetLastDirDate(platform::EncodeDateTime(2023, 2, 3, 4, 5, 6, 0));
    EXPECT_TRUE(files.AsString().startsWith(u"ActualDate=0,\"2023-02-03 04:05:06\"\r\n"_qs))
        << "no third value without an online date";
}

TEST(CatalogueText, ItsOwnTextDoesNothingAnotherAppendsDuplicatesToo)
{
    TOffLineFiles files;
    const QString text = u"A.Q3M=SY=A,OL=1\r\nB.Q3M=SY=B\r\n"_qs;
    files.SetAsString(text);
    ASSERT_EQ(files.Count(), 2);
    // Text equal to what the catalogue would write itself is recognised and skipped; otherwise
    // this call would double the items to four.
    files.SetAsString(files.AsString());
    EXPECT_EQ(files.Count(), 2) << "the catalogue's own text";
    // This text differs, so both lines are appended. B.Q3M now has two items, at indexes 1 and 2,
    // and the older one is not updated.
    files.SetAsString(u"B.Q3M=SY=B2\r\nC.Q3M=SY=C,OL=1\r\n"_qs);
    ASSERT_EQ(files.Count(), 4);
    EXPECT_EQ(files.GetItems(2)->FSymbol, u"B2"_qs);
    EXPECT_EQ(files.DataOfFileName(u"c.q3m"_qs), files.GetItems(3)) << "file names ignore letter case";
    EXPECT_EQ(files.DataOfSymbol(u"a"_qs), files.GetItems(0));
    // Neither item of B.Q3M has OL=1, so the symbol finds nothing although the items exist.
    EXPECT_EQ(files.DataOfSymbol(u"B"_qs), nullptr) << "only present items answer by symbol";
}

TEST(CatalogueText, ReadsLenientlyAndLaterKeysWin)
{
    // The input line and the one the catalogue writes back for it, without the line end.
    struct Row
    {
        const char16_t* text;
        const char16_t* written;
    };
    // In the first row a number with a trailing letter reads as 0, the second IV wins, the unknown
    // key is dropped, impossible dates are left out and OL=yes does not count as present. The
    // second row loses its folder and the blanks around its values. In the third, 258 is 0x102 and
    // only the low byte, 2, is kept.
    const Row rows[] = {
        {u"A.Q3M=SY=A,FS=12a,IV=7,IV=8,XX=ignored,DS=2024-13-01,DE=bad,OL=yes,NC=0",
         u"A.Q3M=SY=A,FS=0,FT=0,AFT=0,FE=0,IV=8,GN=,GS=,TI=,ST=,SE=,MV=0"},
        {u"C:\\Formularze\\B.Q3M= SY=B , \"TI=a, b\" ,OL=1",
         u"B.Q3M=SY=B,OL=1,FS=0,FT=0,AFT=0,FE=0,IV=0,GN=,GS=,\"TI=a, b\",ST=,SE=,MV=0"},
        {u"D.Q3M=SY=D,TV=258", u"D.Q3M=SY=D,FS=0,FT=0,AFT=0,FE=0,IV=0,TV=2,GN=,GS=,TI=,ST=,SE=,MV=0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
        TOffLineFiles files;
        files.SetAsString(QString::fromUtf16(row.text));
        EXPECT_EQ(files.AsString(), QString::fromUtf16(row.written) + u"\r\n"_qs);
    }
}

TEST(CatalogueText, TheDateLineResetsTheOnlineDateAndReadsBadValuesAsZero)
{
    TOffLineFiles files;
    // A value is set beforehand to show that a dates line without a third value clears it instead
    // of leaving it alone.
    files.SetLastOnlineDate(100);
    // Blanks around the number are ignored, and 30 February is no date, so it reads as 0.
    files.SetAsString(u"ActualDate= 77 ,\"2024-02-30 10:00:00\"\r\n"_qs);
    EXPECT_EQ(files.ActualDate(), 77);
    EXPECT_EQ(files.LastDirDate(), 0);
    EXPECT_EQ(files.LastOnlineDate(), 0) << "the line clears it before reading";

    // Each of the three values is read by itself: the bad first one does not spoil the two after
    // it.
    files.SetAsString(u"ActualDate=x,\"2024-02-28 10:00:00\",45000.25\r\n"_qs);
    EXPECT_EQ(files.ActualDate(), 0);
    EXPECT_EQ(files.LastDirDate(), platform::EncodeDateTime(2024, 2, 28, 10, 0, 0, 0));
    EXPECT_EQ(files.LastOnlineDate(), 45000.25);
    EXPECT_EQ(files.Count(), 0);

    // An item whose file name is the dates line's name could never be told apart again.
    files.SetAsString(u"C:\\Formularze\\ActualDate=SY=A,OL=1\r\n"_qs);
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(files.ActualDate(), 0);
}

// Repeated texts are dropped and the first position is kept. Indexes start at 0, and one past the
// end gives an empty string, not a failure.
TEST(CatalogueErrors, KeepEachTextOnce)
{
    TOffLineFiles files;
    files.AddErrorText(u"a"_qs);
    files.AddErrorText(u"b"_qs);
    files.AddErrorText(u"a"_qs);
    EXPECT_EQ(files.ErrorCount(), 2);
    EXPECT_EQ(files.GetErrorText(1), u"b"_qs);
    EXPECT_EQ(files.GetErrorText(2), QString());
    files.ClearErrors();
    EXPECT_EQ(files.ErrorCount(), 0);
}

TEST(DosDateTime, PacksInTwoSecondStepsWithinItsYears)
{
    // A time and the packed value expected for it; times outside 1980 to 2107 give 0.
    struct Row
    {
        int64_t seconds; // since 1970, UTC
        int32_t packed;
    };
    const Row rows[] = {
        {315532800, (0 << 25) | (1 << 21) | (1 << 16)}, // 1980-01-01 00:00:00
        {315532799, 0}, // a second before 1980
        {1714979289, store::PackDosDateTime(2024, 5, 6, 7, 8, 8)}, // 07:08:09 falls to :08
        {4354819199, store::PackDosDateTime(2107, 12, 31, 23, 59, 58)}, // the last second
        {4354819200, 0}, // 2108
        {-1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        // File times are in nanoseconds. The seconds are 64 bits wide, so even the 2108 row, about
        // 4.35e18 after multiplying, still fits.
        EXPECT_EQ(store::DosDateTimeFromFileTime(row.seconds * 1000000000), row.packed);
    }
    // 2050 is year 70 of the format, and 70<<25 exceeds the largest positive 32-bit number. From
    // 2044 on, packed values must not be compared by sign or size as if they were plain positive
    // numbers.
    EXPECT_LT(store::PackDosDateTime(2050, 1, 1, 0, 0, 0), 0) << "late years use the sign bit";
    EXPECT_EQ(store::DosDateTimeToDateTime(store::PackDosDateTime(2024, 5, 6, 7, 8, 10)),
              platform::EncodeDateTime(2024, 5, 6, 7, 8, 10, 0));
    // 0 means no date in both forms, so it must not turn into a day in 1980.
    EXPECT_EQ(store::DosDateTimeToDateTime(0), 0);
}

} // namespace
