// The stored texts of the print dialog against golden files (tests/data/print/dialog):
// the profile data text, the profile list text and a form's stored setup; and the
// pages text, its order options and their display.
#include "core/text/textutils.h"
#include "print/dialog/dialogtexts.h"
#include "print/dialog/pagestext.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <gtest/gtest.h>

using print::TPagesToPrint;
using print::TProfileSettings;

namespace {

// Reads a golden file whole and strips white space at both ends, so a line feed after the text
// does not count. A file that does not open marks the test as failed but does not end it: ASSERT_
// needs a void function, so the caller goes on with an empty array.
QByteArray DtGolden(const char* name)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("print/dialog/") + QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().trimmed();
}

// Undoes the hexadecimal storage form, so a test can spell the expected text as readable lines
// with the "\r\n" after each one in view.
QString DtDecoded(const QByteArray& hex)
{
    return core::UTF8HexToStr(hex);
}

} // namespace

// Pins the defaults. FormulsSeparate and PDFOpenFolder are on and the copy count is 1, so a struct
// filled with zeros would not do in their place.
TEST(ProfileDataText, AnEmptyTextGivesTheDefaultsAndNoPrinterPart)
{
    const print::TProfileData d = print::ReadProfileData({});
    const TProfileSettings& s = d.Settings;
    EXPECT_FALSE(s.DualPageMode);
    EXPECT_FALSE(s.OddFirstPrint);
    EXPECT_TRUE(s.FormulsSeparate);
    EXPECT_FALSE(s.StopAllPages);
    EXPECT_FALSE(s.EvenInReverseOrderPrint);
    EXPECT_EQ(s.CopiesNum, 1);
    EXPECT_FALSE(s.CopiesCollate);
    EXPECT_FALSE(s.PDFAutoLaunch);
    EXPECT_TRUE(s.PDFOpenFolder);
    // Layers and PrinterPart are optionals: no value means that the text did not hold the part,
    // which differs from a part that is there but empty.
    EXPECT_FALSE(s.Layers.has_value());
    EXPECT_FALSE(s.HasLines);
    EXPECT_FALSE(d.PrinterPart.has_value());
}

TEST(ProfileDataText, TheDefaultsAreWrittenAsTheGoldenText)
{
    TProfileSettings s;
    // PID and PDID are set because the golden text names a printer; everything else comes from the
    // initialisers of the struct, so a changed initialiser shows up as a changed byte.
    s.PID = QStringLiteral("WPPDFPrinter");
    s.PDID = QStringLiteral("400");
    EXPECT_EQ(print::WriteProfileData(s, {}), DtGolden("profile_defaults.txt"));
}

TEST(ProfileDataText, AFullTextWithLayersRoundTrips)
{
    // One golden text is both the input and the expected output. A member that is read wrongly or
    // dropped on the way also spoils the write at the end.
    const QByteArray golden = DtGolden("profile_full.txt");
    const print::TProfileData d = print::ReadProfileData(golden);
    const TProfileSettings& s = d.Settings;
    // The flags and the copy count all differ from what an empty text gives (CopiesNum 3 against
    // 1, FormulsSeparate off against on), so a value that is not read cannot pass by luck.
    EXPECT_TRUE(s.DualPageMode && s.OddFirstPrint && s.StopAllPages && s.EvenInReverseOrderPrint);
    EXPECT_FALSE(s.FormulsSeparate);
    EXPECT_EQ(s.CopiesNum, 3);
    EXPECT_TRUE(s.CopiesCollate && s.PDFAutoLaunch);
    EXPECT_FALSE(s.PDFOpenFolder);
    EXPECT_EQ(s.PID, u"Kadry");
    EXPECT_EQ(s.PDID, u"QT6|cups");
    // The printer's own text may hold a "," itself: everything after the first counts.
    ASSERT_TRUE(d.PrinterPart.has_value());
    EXPECT_EQ(*d.PrinterPart, "ABCD,EF");
    ASSERT_TRUE(s.Layers.has_value());
    ASSERT_EQ(s.Layers->size(), 4u);
    // Four layers are read but three names come out: the list also keeps a layer that is not
    // printed. The name with a space is quoted, "z z", while bg and dt stay bare.
    EXPECT_EQ(print::PrintedLayersOf(*s.Layers), QStringLiteral("bg,dt,\"z z\""));
    // The printer's text is a separate argument, as the settings do not carry it. Whoever rewrites
    // a profile has to hand on the part that was read.
    EXPECT_EQ(print::WriteProfileData(s, "ABCD,EF"), golden);
}

TEST(ProfileDataText, OneLineIsReadAsCommaTextAndBadValuesAsDefaults)
{
    const TProfileSettings one = print::ReadProfileData(DtGolden("profile_oneline.txt")).Settings;
    EXPECT_TRUE(one.DualPageMode);
    EXPECT_TRUE(one.OddFirstPrint);
    EXPECT_TRUE(one.HasLines);

    const print::TProfileData missing = print::ReadProfileData(DtGolden("profile_missing.txt"));
    EXPECT_EQ(missing.Settings.CopiesNum, 1); // "abc"
    EXPECT_EQ(missing.Settings.PID, u"Brak");
    // DPID and PDID are two different members: this text fills DPID, the full text above fills
    // PDID.
    EXPECT_EQ(missing.Settings.DPID, u"Stara drukarka");
    // value_or turns a missing part into an ordinary mismatch; dereferencing an empty optional
    // would be undefined behaviour.
    EXPECT_EQ(missing.PrinterPart.value_or(QByteArray()), "FFFF");

    // Not hexadecimal: the pairs before the first bad one count, here none.
    const TProfileSettings junk = print::ReadProfileData("ZZ,printer").Settings;
    // "ZZ" decodes to nothing, so the settings are those of an empty text, although a printer part
    // follows the comma.
    EXPECT_FALSE(junk.HasLines);
    EXPECT_TRUE(junk.FormulsSeparate);
}

TEST(ProfileListText, TheGoldenListReadsAndWritesBack)
{
    const QByteArray golden = DtGolden("profilelist.txt");
    const print::TProfileListText list = print::ReadProfileListText(golden);
    // ASSERT_ because the indexes below go up to 4 and need all five lines.
    ASSERT_EQ(list.Lines.size(), 5u);
    EXPECT_EQ(list.SelectID, u"{U1}");
    EXPECT_TRUE(list.Lines[1].Hide);
    EXPECT_TRUE(list.Lines[1].Simple);
    EXPECT_EQ(list.Lines[3].ID, QStringLiteral("Ącki"));
    const print::TProfileListLine& user = list.Lines[4];
    EXPECT_FALSE(user.Simple);
    EXPECT_EQ(user.Name, QStringLiteral("Mój profil"));
    EXPECT_EQ(user.ClassName, u"TTARN2LIBPrinter");
    EXPECT_EQ(user.PrinterID, u"Kadry");
    EXPECT_EQ(print::WriteProfileListText(list), golden);
}

TEST(ProfileListText, ARepeatedIDIsWrittenOnce)
{
    print::TProfileListText list;
    // Both entries have the ID A and differ in one flag. A single "A=" line comes out before the
    // SelectID line, so the ID works as a key under which one entry is stored.
    list.Lines.push_back({QStringLiteral("A"), false, true, {}, {}, {}});
    list.Lines.push_back({QStringLiteral("A"), true, true, {}, {}, {}});
    list.SelectID = QStringLiteral("A");
    EXPECT_EQ(DtDecoded(print::WriteProfileListText(list)), QStringLiteral("A=\r\nSelectID=A\r\n"));
}

TEST(FormSetupText, PagesTextIsTheFourthLineAndDefaultLinesFallBack)
{
    const QByteArray golden = DtGolden("formsetup.txt");
    const print::TFormSetupRead read = print::ReadFormSetup(golden, 4);
    // The second argument sets the size of PageTexts, whatever number of lines the text holds: 4
    // gives four entries here, 1 gives one at the end.
    ASSERT_EQ(read.PageTexts.size(), 4);
    const QString page1 = QStringLiteral("PA=900,SM=0,SCX=100,SCY=100,FCID=,SPC=0");
    // Pages 2 and 3 hold the default text: they take page 1's; page 4 has no line.
    EXPECT_EQ(read.PageTexts[0], page1);
    EXPECT_EQ(read.PageTexts[1], page1);
    EXPECT_EQ(read.PageTexts[2], page1);
    EXPECT_EQ(read.PageTexts[3], QString());
    EXPECT_EQ(read.PagesText.value_or(QString()), u"1..2,s,3");

    // Pages 2 and 3 go in as the default text because that is what the golden text holds for them;
    // the fallback to page 1 is applied when reading.
    const QString def = QString::fromUtf16(print::DefaultPageSetupText);
    EXPECT_EQ(print::WriteFormSetup(QStringLiteral("PIT-11"), QStringLiteral("29"), {page1, def, def},
                                    QStringLiteral("1..2,s,3")),
              golden);
    // Without a pages text there is no PTP line, and reading clears the form's text.
    const QByteArray plain = print::WriteFormSetup(QStringLiteral("A"), QStringLiteral("1"), {page1}, std::nullopt);
    EXPECT_EQ(DtDecoded(plain), QStringLiteral("FS=A\r\nFV=1\r\n1=") + page1 + QStringLiteral("\r\n"));
    EXPECT_FALSE(print::ReadFormSetup(plain, 1).PagesText.has_value());
    // A page the form no longer has is not read.
    EXPECT_EQ(print::ReadFormSetup(golden, 1).PageTexts.size(), 1);
}

// --- The pages text ----------------------------------------------------------------

namespace {

struct PtRead
{
    bool Ok = false;
    TPagesToPrint Pages;
    print::TParyStron Pairs;
};

// A limit of 0 counts as not set and becomes 20. The limit cuts the ends of ranges, not single
// numbers: the table below has a page 23 that is read as it stands.
PtRead PtReadText(const QString& text, print::TPagesTextContext context = {})
{
    if (context.MaxPageNum == 0)
        context.MaxPageNum = 20;
    PtRead r;
    r.Ok = print::TextToPagesToPrint(text, context, r.Pages, r.Pairs);
    return r;
}

// "3" for page 3, "s3" for a stop before it, "e4" for a filler.
QString PtShow(const TPagesToPrint& pages)
{
    // EmptyPage is tested first, so a filler that also has a stop shows as "e" and its stop is not
    // seen.
    QStringList items;
    for (const auto& p : pages)
        items << (p.EmptyPage             ? QStringLiteral("e")
                      : p.StopBeforePrint ? QStringLiteral("s")
                                          : QString())
                + QString::number(p.PageNo);
    return items.join(u' ');
}

TPagesToPrint PtPages(std::initializer_list<int> numbers)
{
    TPagesToPrint pages;
    for (int n : numbers) {
        print::TRPagesToPrint p;
        p.PageNo = n;
        p.PageIndex = n - 1;
        // Taken before push_back, so it is the entry's own position: in PtPages({4, 1}) page 4
        // gets 0 and page 1 gets 1. PageIndex follows the page number instead, counted from 0.
        p.PageSetupIndex = int(pages.size());
        pages.push_back(p);
    }
    return pages;
}

} // namespace

TEST(PagesText, ReadsAndWritesTheEdgeCases)
{
    struct Row
    {
        const char* text;
        bool dual;
        const char* pages;
        const char* written;
    };
    // Three or more neighbouring pages are written as a range and two with a comma, so "1..2"
    // comes back as "1,2". The "-" is skipped, which joins the digits around it to 13, while "x"
    // works like "..". A range without a start begins at 0. A stop with no page after it, as in
    // "1s", is dropped.
    const Row rows[] = {
        {"1..3,4,5", false, "1 2 3 4 5", "1..5"},
        {"1,2,s3,4", false, "1 2 s3 4", "1,2,s,3,4"},
        {"s1", false, "1", "1"},
        {"1s", false, "1", "1"},
        {"1,ss2", false, "1 s2", "1,s,2"},
        {"5..3", false, "5 4 3", "5..3"},
        {"1,2", false, "1 2", "1,2"},
        {"1,2,3,5", false, "1 2 3 5", "1..3,5"},
        {"1-3", false, "13", "13"},
        {"1 , 2", false, "1 2", "1,2"},
        {"1..3..5", false, "1 2 3 4 5", "1..5"},
        {"..2", false, "0 1 2", "0..2"},
        {"3..", false, "3", "3"},
        {"1x3", false, "1 2 3", "1..3"},
        {"1,S2", false, "1 2", "1,2"},
        {"0", false, "e0", ""},
        {"   ", false, "e0", ""},
        {"[(1,2)(3,4)],1..2", true, "1 2", "[(1,2)(3,4)],1,2"},
        // Outside dual-page mode brackets are skipped and the digits beside them join.
        {"[(1,2)(3,4)],1..2", false, "1 23 4 1 2", "1,23,4,1,2"},
        {"[(1)()(7],2", true, "2", "[(1)()],2"},
    };
    for (const Row& row : rows) {
        print::TPagesTextContext context;
        context.DualMode = row.dual;
        const PtRead r = PtReadText(QString::fromUtf8(row.text), context);
        ASSERT_TRUE(r.Ok) << row.text;
        EXPECT_EQ(PtShow(r.Pages), QString::fromUtf8(row.pages)) << row.text;
        // In the last row the unfinished pair "(7" is gone from the written text, while the empty
        // pair "()" is kept.
        EXPECT_EQ(print::PagesToPrintToText(r.Pages, row.dual, r.Pairs), QString::fromUtf8(row.written)) << row.text;
    }
}

TEST(PagesText, AStopBeforeTheFirstPageIsLostAlsoAfterThePairList)
{
    TPagesToPrint pages = PtPages({1, 2});
    pages[0].StopBeforePrint = true;
    const print::TParyStron pairs{{{1, 2}}};
    EXPECT_EQ(print::PagesToPrintToText(pages, true, pairs), u"[(1,2)],1,2");
    EXPECT_EQ(print::PagesToPrintToText(pages, false, pairs), u"1,2");
    pages[1].StopBeforePrint = true;
    EXPECT_EQ(print::PagesToPrintToText(pages, true, pairs), u"[(1,2)],1,s,2");
}

TEST(PagesText, UnreadableNumbersLeaveThePreviousListAndHugeRangesAreClipped)
{
    TPagesToPrint pages = PtPages({1, 2});
    print::TParyStron pairs{{{1, 2}}};
    print::TPagesTextContext context;
    context.MaxPageNum = 5;
    // A bad part rejects the whole text: in "1,-" the good 1 is not kept either. 3000000000 is
    // above the largest 32-bit int, 2147483647, and fails before any clipping, whereas the
    // 2000000000 used below can be read and is cut.
    for (const char* bad : {"+", "1,-", "3000000000", "1..99999999999"}) {
        EXPECT_FALSE(print::TextToPagesToPrint(QString::fromUtf8(bad), context, pages, pairs)) << bad;
        EXPECT_EQ(PtShow(pages), u"1 2") << bad;
        EXPECT_EQ(pairs.size(), 1u);
    }
    // Cut to the form's pages plus one, which the stored list drops anyway.
    ASSERT_TRUE(print::TextToPagesToPrint(QStringLiteral("1..2000000000"), context, pages, pairs));
    EXPECT_EQ(PtShow(pages), u"1 2 3 4 5 6");
    ASSERT_TRUE(print::TextToPagesToPrint(QStringLiteral("2000000000..3,9..7"), context, pages, pairs));
    // With 5 pages the cap is 6. 2000000000..3 becomes 6 5 4 3, and in 9..7 both ends become 6,
    // which leaves one page.
    EXPECT_EQ(PtShow(pages), u"6 5 4 3 6");
}

TEST(PagesText, TheLastPageOfAFilledUpFormIsAFiller)
{
    print::TPagesTextContext context;
    context.MaxPageNum = 4;
    context.ChosenPageCount = 4;
    context.ChosenLastPageEmpty = true;
    const PtRead r = PtReadText(QStringLiteral("1..4"), context);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(PtShow(r.Pages), u"1 2 3 e4");
    // A filler has neither a page of the form nor a setup entry, so both indexes are -1 and cannot
    // be used to look anything up. Writing leaves the filler out: "1..3".
    EXPECT_EQ(r.Pages[3].PageIndex, -1);
    EXPECT_EQ(r.Pages[3].PageSetupIndex, -1);
    EXPECT_EQ(print::PagesToPrintToText(r.Pages, false, {}), u"1..3");
}

TEST(PagesOrder, ArrangesOddFirstEvenReversedAndStops)
{
    // Given out of order, since ArrangePages sorts by page number before it splits odd from even.
    // The stop then falls on the first even page printed: s2 going up, s6 in reverse.
    const TPagesToPrint six = PtPages({4, 1, 6, 2, 5, 3});
    EXPECT_EQ(PtShow(print::ArrangePages(six, false, false, false)), u"1 2 3 4 5 6");
    EXPECT_EQ(PtShow(print::ArrangePages(six, true, false, false)), u"1 3 5 s2 4 6");
    EXPECT_EQ(PtShow(print::ArrangePages(six, true, true, false)), u"1 3 5 s6 4 2");
    EXPECT_EQ(PtShow(print::ArrangePages(six, true, false, true)), u"s1 s3 s5 s2 s4 s6");
    EXPECT_EQ(PtShow(print::ArrangePages(six, false, false, true)), u"s1 s2 s3 s4 s5 s6");
    // 4 stands third in the sorted list: no turn before it.
    EXPECT_EQ(PtShow(print::ArrangePages(PtPages({1, 3, 4}), true, false, false)), u"1 3 4");
    // An odd count turns before the next-to-last even page in reverse.
    EXPECT_EQ(PtShow(print::ArrangePages(PtPages({1, 2, 3, 4, 5}), true, true, false)), u"1 3 5 s4 2");
    // Page numbers above 9999 sort by number, and equal numbers keep their order.
    TPagesToPrint big = PtPages({10000, 9999, 2, 2});
    // Marks the first of the two pages 2; nothing else could show after the sort that they kept
    // their order.
    big[2].PageIndex = 77;
    const TPagesToPrint sorted = print::ArrangePages(big, false, false, false);
    EXPECT_EQ(PtShow(sorted), u"2 2 9999 10000");
    EXPECT_EQ(sorted[0].PageIndex, 77);
    // Odd-first places every page at its new setup entry.
    const TPagesToPrint placed = print::ArrangePages(six, true, true, false);
    // Page 6 had setup entry 2 in the input; in the order 1 3 5 6 4 2 it stands fourth and has to
    // get 3.
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i].PageSetupIndex, int(i));
}

TEST(PagesOrder, TheBoxesShowWhatTheListFollows)
{
    using print::TCheckState;
    const TPagesToPrint defaults = PtPages({1, 2, 3, 4, 5, 6});
    struct Row
    {
        const char* name;
        TPagesToPrint list;
        bool dual;
        bool storedOdd, storedReverse;
        // Grayed stands for a list that fits neither state: 3 1 2 matches no arrangement, and a
        // few stops are neither none nor all.
        TCheckState odd, reverse, stop;
    };
    const Row rows[] = {
        {"plain", defaults, false, false, false, TCheckState::Unchecked, TCheckState::Unchecked,
         TCheckState::Unchecked},
        // The turn-over stop is part of the arrangement without stop-all.
        {"odd first", print::ArrangePages(defaults, true, false, false), false, true, false, TCheckState::Checked,
         TCheckState::Unchecked, TCheckState::Unchecked},
        {"even reversed", print::ArrangePages(defaults, true, true, false), false, true, true, TCheckState::Checked,
         TCheckState::Checked, TCheckState::Unchecked},
        // Stops split the ranges of the written list, so no order is recognised.
        {"stop all", print::ArrangePages(defaults, false, false, true), false, false, false, TCheckState::Grayed,
         TCheckState::Grayed, TCheckState::Checked},
        {"odd first, stop mid-list",
         [&] {
             TPagesToPrint l = print::ArrangePages(defaults, true, false, false);
             // Entry 1 is page 3, so the list is 1 s3 5 s2 4 6. The added stop greys the stop box
             // and leaves the two order boxes as they were.
             l[1].StopBeforePrint = true;
             return l;
         }(),
         false, true, false, TCheckState::Checked, TCheckState::Unchecked, TCheckState::Grayed},
        {"typed order", PtPages({3, 1, 2}), false, false, false, TCheckState::Grayed, TCheckState::Grayed,
         TCheckState::Unchecked},
        {"dual mode", defaults, true, false, false, TCheckState::Grayed, TCheckState::Grayed, TCheckState::Unchecked},
    };
    for (const Row& row : rows) {
        const print::TOrderDisplay d =
            print::OrderDisplay(row.list, defaults, row.dual, {}, row.storedOdd, row.storedReverse);
        EXPECT_EQ(d.OddFirst, row.odd) << row.name;
        EXPECT_EQ(d.EvenReverse, row.reverse) << row.name;
        EXPECT_EQ(d.StopPages, row.stop) << row.name;
    }
    // One page: every arrangement is the same list, so the stored options show.
    const TPagesToPrint one = PtPages({1});
    const print::TOrderDisplay d = print::OrderDisplay(one, one, false, {}, true, true);
    EXPECT_EQ(d.OddFirst, TCheckState::Checked);
    EXPECT_EQ(d.EvenReverse, TCheckState::Checked);
    // ... and in dual-page mode the grey state.
    EXPECT_EQ(print::OrderDisplay(one, one, true, {}, true, true).OddFirst, TCheckState::Grayed);
}
