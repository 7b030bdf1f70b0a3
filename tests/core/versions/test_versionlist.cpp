/*
 * Feeds version histories, one comma-separated line per version, to TListVersions and checks what
 * is read, filtered, sorted and reported. The text goes in through SetAsString and the list is
 * built by Filtruj, so limits and sort type take effect at the next Filtruj. A line with a bad
 * date is left out and noted in Errors, while the other lines stay. The sort type belongs to all
 * lists together, and creating a list resets it, which gives each fixture test the version order
 * at its start.
 */
#include "core/versions/versionlist.h"

#include "platform/runtime/exception.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// A DOS packed date and time as the history text writes it.
QString Dos(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    // Year since 1980 from bit 9, month from bit 5, day below: 2013-06-05 is 33 << 9 | 6 << 5 | 5
    // = 17093. The time stores seconds halved in its low five bits, so an odd second is lost.
    const uint32_t date = uint32_t((year - 1980) << 9 | month << 5 | day);
    const uint32_t time = uint32_t(hour << 11 | minute << 5 | second / 2);
    // The date fills the upper 16 bits. The unsigned type matters from 2044 on, when the year
    // reaches the top bit.
    return QString::number(date << 16 | time);
}

QString Line(const QString& version, const QString& date, const QString& app = QStringLiteral("Formularze"))
{
    return version + QStringLiteral(",http://x/") + version + QStringLiteral(",opis ") + version + u',' + date + u','
        + app;
}

// Keeps the order of the list, so a comparison checks the sorting as well as the selection.
QStringList Versions(const TListVersions& list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.GetItems(i).wersja;
    return result;
}

class ListVersions : public ::testing::Test
{
protected:
    // Filter limits and sort type set on the list beforehand apply here, and they stay set for the
    // next Fill.
    void Fill(const QStringList& lines)
    {
        list.SetAsString(lines.join(QStringLiteral("\r\n")));
        list.Filtruj();
    }

    TListVersions list;
};

} // namespace

TEST_F(ListVersions, ReadsTheFieldsOfALine)
{
    // Quotes protect the comma in the address, and a doubled quote becomes one. The leading "date
    // - wersja number -" part of the description is cut off once; its second occurrence stays. A
    // sixth field is ignored, and fields absent at the end of a line come out empty.
    Fill({QStringLiteral("wersja,plik,opis,data,aplikacja"),
          QStringLiteral(
              "1.2.0.5,\"http://a/b,c.zip\",\"05.06.2013 - wersja 1.1.1.0 - Nowe \"\"druki\"\" i 05.06.2013 - "
              "wersja 1.1.1.0 - \",")
              + Dos(2013, 6, 5, 23, 59, 58) + QStringLiteral(",Formularze,nadmiar"),
          QStringLiteral("0.9,http://u")});
    ASSERT_EQ(list.Count(), 2);
    const TRecordVersion first = list.GetItems(0);
    EXPECT_EQ(first.wersja, QStringLiteral("1.2.0.5"));
    EXPECT_EQ(first.url, QStringLiteral("http://a/b,c.zip"));
    EXPECT_EQ(first.opis, QStringLiteral("Nowe \"druki\" i 05.06.2013 - wersja 1.1.1.0 - "));
    EXPECT_EQ(first.data, QStringLiteral("2013-06-05"));
    EXPECT_EQ(first.AppName, QStringLiteral("Formularze"));

    const TRecordVersion second = list.GetItems(1);
    EXPECT_EQ(second.wersja, QStringLiteral("0.9"));
    EXPECT_EQ(second.url, QStringLiteral("http://u"));
    EXPECT_EQ(second.opis, QString());
    EXPECT_EQ(second.data, QString());
    EXPECT_EQ(second.AppName, QString());
    // The second line has no date field at all, which is allowed. A date field that is present but
    // empty counts as an error, as the bad date test shows.
    EXPECT_TRUE(list.Errors().isEmpty());

    // Valid indexes run from 0 to Count() - 1.
    EXPECT_THROW(list.GetItems(2), platform::EListError);
    EXPECT_THROW(list.GetItems(-1), platform::EListError);
}

TEST_F(ListVersions, SkipsTheHeaderOnlyAtTheLineStartAndKeepsEmptyLines)
{
    Fill({QStringLiteral("wersja,plik,opis,data"), QString(), Line(QStringLiteral("1.0"), Dos(2010, 1, 1))});
    // Three lines give two entries: the header goes and the empty line stays. It sorts last, as an
    // empty version does not parse.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItems(0).wersja, QStringLiteral("1.0"));
    const TRecordVersion empty = list.GetItems(1);
    EXPECT_EQ(empty.wersja, QString());
    EXPECT_EQ(empty.data, QString());

    // Not at the start: an ordinary line, whose date field "data" is no date.
    Fill({QStringLiteral(" wersja,plik,opis,data"), Line(QStringLiteral("1.0"), Dos(2010, 1, 1))});
    EXPECT_EQ(Versions(list), QStringList{QStringLiteral("1.0")});
    EXPECT_EQ(list.Errors().size(), 1);
}

TEST_F(ListVersions, LeavesOutLinesWithBadDatesAndKeepsTheRest)
{
    // Most of these numbers are packed by hand to hold values no calendar or clock has. In the
    // last of them the low five bits are 31, which reads as 62 seconds.
    const QString bad[] = {
        QString::number(uint32_t((2013 - 1980) << 9 | 13 << 5 | 1) << 16), // month 13
        QString::number(uint32_t((2013 - 1980) << 9 | 2 << 5 | 30) << 16), // 30 February
        QString::number(uint32_t((2013 - 1980) << 9 | 1 << 5 | 0) << 16), // day 0
        Dos(2013, 1, 1, 24),
        QString::number(uint32_t((2013 - 1980) << 9 | 1 << 5 | 1) << 16 | 31), // 62 seconds
        QString(),
        QStringLiteral("abc"),
    };
    for (const QString& date : bad) {
        // The bad line stands in the middle, with the highest version, so it would head the list
        // if it were accepted.
        Fill({Line(QStringLiteral("1.0"), Dos(2012, 1, 1)), Line(QStringLiteral("3.0"), date),
              Line(QStringLiteral("2.0"), Dos(2013, 1, 1))});
        EXPECT_EQ(Versions(list), (QStringList{QStringLiteral("2.0"), QStringLiteral("1.0")})) << date.toStdString();
        // One error per round also shows that Filtruj does not pile up the errors of earlier
        // texts.
        ASSERT_EQ(list.Errors().size(), 1) << date.toStdString();
        // Lines are counted from 1 in the message.
        EXPECT_TRUE(list.Errors().front().contains(QStringLiteral("wiersz 2"))) << list.Errors().front().toStdString();
    }
}

TEST_F(ListVersions, LogsTheSkippedLine)
{
    // Has to exist before Fill, since the skipped line is logged while the list is built.
    testsupport::LogCapture log;
    Fill({Line(QStringLiteral("1.0"), Dos(2012, 1, 1)), Line(QStringLiteral("3.0"), QStringLiteral("abc"))});
    EXPECT_EQ(Versions(list), QStringList{QStringLiteral("1.0")});
    ASSERT_EQ(list.Errors().size(), 1);
    EXPECT_EQ(log.Texts("fz.core"), list.Errors());
}

TEST_F(ListVersions, SortsNewestFirst)
{
    // Version and date order disagree on purpose: 1.10 is older than 1.9 by date but higher as a
    // number.
    const QStringList lines = {
        Line(QStringLiteral("1.9"), Dos(2011, 5, 1)),  Line(QStringLiteral("beta"), Dos(2014, 1, 1)),
        Line(QStringLiteral("1.10"), Dos(2010, 1, 1)), Line(QStringLiteral("x.1"), Dos(2009, 1, 1)),
        Line(QStringLiteral("2"), Dos(2012, 12, 31)),  Line(QStringLiteral("1.9.0.1"), Dos(2011, 5, 2)),
    };
    Fill(lines);
    // Versions that do not parse go last, in the order of the text.
    EXPECT_EQ(Versions(list),
              (QStringList{QStringLiteral("2"), QStringLiteral("1.10"), QStringLiteral("1.9.0.1"),
                           QStringLiteral("1.9"), QStringLiteral("beta"), QStringLiteral("x.1")}));

    list.SetSortType(stDate);
    // Sorts again without a new text. By date a version that does not parse has no special place:
    // beta is newest and comes first.
    list.Filtruj();
    EXPECT_EQ(Versions(list),
              (QStringList{QStringLiteral("beta"), QStringLiteral("2"), QStringLiteral("1.9.0.1"),
                           QStringLiteral("1.9"), QStringLiteral("1.10"), QStringLiteral("x.1")}));
}

TEST_F(ListVersions, FiltersVersionsUpToAndIncludingTheUpperLimit)
{
    const QStringList lines = {
        Line(QStringLiteral("0.9"), Dos(2010, 1, 1)), Line(QStringLiteral("1.0"), Dos(2011, 1, 1)),
        Line(QStringLiteral("1.5"), Dos(2012, 1, 1)), Line(QStringLiteral("2.0"), Dos(2013, 1, 1)),
        Line(QStringLiteral("2.1"), Dos(2014, 1, 1)), Line(QStringLiteral("beta"), Dos(2015, 1, 1)),
    };
    struct Case
    {
        const char* from;
        const char* to;
        QStringList expected;
    };
    // The lower limit is left out and the upper one kept: from 1.0 to 2.0 leaves 2.0 and 1.5. With
    // any lower limit beta drops out, and a lower limit that does not parse lets nothing through.
    const Case cases[] = {
        {"1.0", "2.0", {QStringLiteral("2.0"), QStringLiteral("1.5")}},
        {"1.0", "", {QStringLiteral("2.1"), QStringLiteral("2.0"), QStringLiteral("1.5")}},
        // A version that does not parse is never above a limit.
        {"", "1.0", {QStringLiteral("1.0"), QStringLiteral("0.9"), QStringLiteral("beta")}},
        {"zła", "", {}},
    };
    for (const Case& c : cases) {
        // Removes the limits of the previous row, and the new ones must be in place before Fill
        // filters the lines.
        list.Filtr().Clear();
        list.Filtr().FromVersion = QString::fromUtf8(c.from);
        list.Filtr().ToVersion = QString::fromUtf8(c.to);
        Fill(lines);
        EXPECT_EQ(Versions(list), c.expected) << c.from << ".." << c.to;
    }
}

TEST_F(ListVersions, FiltersDatesExcludingBothLimits)
{
    const QStringList lines = {
        Line(QStringLiteral("1"), Dos(2013, 1, 1)),
        Line(QStringLiteral("2"), Dos(2013, 6, 1)),
        Line(QStringLiteral("3"), Dos(2013, 12, 31)),
        Line(QStringLiteral("4"), Dos(2014, 1, 1)),
        Line(QStringLiteral("5"), QString()).section(u',', 0, 2), // no date at all
    };
    // Versions 1 and 3 lie exactly on the limits and drop out, 4 is later, and 5 has no date to
    // put it above the lower limit.
    list.Filtr().FromDate = QStringLiteral("2013-01-01");
    list.Filtr().ToDate = QStringLiteral("2013-12-31");
    Fill(lines);
    EXPECT_EQ(Versions(list), QStringList{QStringLiteral("2")});

    list.Filtr().Clear();
    list.Filtr().ToDate = QStringLiteral("2013-12-31");
    Fill(lines);
    // With an upper limit alone the undated line passes, and it comes first because the order is
    // still by version.
    EXPECT_EQ(Versions(list), (QStringList{QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("1")}));
}

TEST_F(ListVersions, KeepsTheEntriesWhileTheTextIsEmpty)
{
    Fill({Line(QStringLiteral("1.0"), Dos(2011, 1, 1))});
    // An empty text does not mean an empty list: Filtruj leaves the earlier entries as they were.
    list.SetAsString(QString());
    list.Filtruj();
    EXPECT_EQ(list.Count(), 1);
}

TEST(ListVersionsSortType, IsSharedByAllListsAndResetByANewOne)
{
    TListVersions a;
    TListVersions b;
    a.SetSortType(stDate);
    EXPECT_EQ(b.GetSortType(), stDate);
    // Creating c is the step under test: it sets the shared sort type back to stVersion, for a and
    // b too. SetSortType therefore has to follow the creation of the last list.
    TListVersions c;
    EXPECT_EQ(a.GetSortType(), stVersion);
}

TEST(ListVersionsShared, IsCreatedOnFirstUse)
{
    TListVersions& first = GetListVersions();
    EXPECT_EQ(&GetListVersions(), &first);
    // From here on first must be taken as gone; the list is fetched again through GetListVersions,
    // which makes a new one. The closing call leaves none behind for later tests.
    FreeListVersions();
    EXPECT_EQ(GetListVersions().Count(), 0);
    FreeListVersions();
}
