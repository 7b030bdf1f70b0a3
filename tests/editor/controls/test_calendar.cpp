/*
 * Drives a calendar widget through the same routes a user or binding would take (setters, page
 * keys, wheel, choosers, header buttons, cell clicks) and reads the result back from the grid and
 * from the date value. The grid is a list of 42 cells, six weeks of seven, so the tests reason in
 * cell indexes: day d of the shown month sits at the number of leading cells plus d minus 1. Dates
 * are day numbers with the time as a fraction, so + 0.5 is noon, and much of the checking is about
 * which routes keep that fraction and which drop it. The fixture fixes the clock before the
 * calendar is built, which makes the starting date and "today" predictable.
 */
#include "editor/controls/calendar.h"
#include "editor/controls/resourceform.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/testkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace editor;
using platform::EncodeDate;
using platform::EncodeTime;
using platform::TDateTime;

namespace {

// A calendar shown offscreen, its clock fixed on Wednesday 17 June 2026 at noon.
class Calendar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window has to be exposed before a test clicks in it, since the clicks are aimed at
        // item rectangles that come from the list's layout. A failed wait is fatal here, so the
        // test body does not run.
        calendar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    }
    // The texts come in list order, so index 0 is the top left cell and index 7 starts the second
    // week.
    QStringList CellTexts() const
    {
        QStringList texts;
        for (int i = 0; i < calendar.Days()->count(); ++i)
            texts << calendar.Days()->item(i)->text();
        return texts;
    }
    // Counts the cells outside the shown month by the number kept in their user role: 1 for a day
    // of the month, less for a neighbour's. A cell without that value would read as 0 and count as
    // dimmed too.
    int DimmedCells() const
    {
        int dimmed = 0;
        for (int i = 0; i < calendar.Days()->count(); ++i)
            if (calendar.Days()->item(i)->data(Qt::UserRole).toDouble() < 1)
                ++dimmed;
        return dimmed;
    }
    // Index must name an existing cell, 0 to 41. The item's rectangle is in viewport coordinates,
    // so the click goes to the viewport and not to the list itself.
    void ClickCell(int Index)
    {
        QListWidget* days = calendar.Days();
        const QPoint at = days->visualItemRect(days->item(Index)).center();
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, at);
    }
    // Delta is the vertical angle in eighths of a degree: 120 is one notch away from the user,
    // -120 one notch towards them. The pixel delta stays empty, so the angle alone can move the
    // calendar. The event is handled before the call returns.
    void Wheel(int Delta)
    {
        QWheelEvent event(QPointF(20, 60), calendar.mapToGlobal(QPointF(20, 60)), QPoint(), QPoint(0, Delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(calendar.Days()->viewport(), &event);
    }

    // Must stay declared above the calendar: members are built in this order, and the calendar
    // takes its starting date and time from the clock. It is also released after the calendar is
    // gone.
    platform::ScopedClock clock{EncodeDate(2026, 6, 17) + EncodeTime(12, 0, 0, 0)};
    TTarn2LibFMXCalendar calendar;
};

TEST_F(Calendar, LaysOutTheMonthByItsFirstWeekdayLengthAndFirstDayOfTheWeek)
{
    struct Row
    {
        const char* name;
        int year, month;
        TCalDayOfWeek first;
        int leading; // cells of the previous month
        // The previous month's length less the leading cells plus one: January has 31 days, so
        // seven leading cells start at 31 - 7 + 1 = 25.
        QString firstCell;
    };
    const Row rows[] = {
        {"leap February from a Monday, Monday first: a whole week of January", 2016, 2, TCalDayOfWeek::dowMonday, 7,
         QStringLiteral("25")},
        {"31 days from a Tuesday, Monday first: one day before, ten after", 2016, 3, TCalDayOfWeek::dowMonday, 1,
         QStringLiteral("29")},
        {"leap February from a Monday, Sunday first", 2016, 2, TCalDayOfWeek::dowSunday, 8, QStringLiteral("24")},
        {"31 days from a Sunday, Sunday first", 2016, 5, TCalDayOfWeek::dowSunday, 7, QStringLiteral("24")},
        {"31 days from a Sunday, Monday first", 2016, 5, TCalDayOfWeek::dowMonday, 6, QStringLiteral("25")},
        {"31 days from a Saturday, Monday first", 2016, 10, TCalDayOfWeek::dowMonday, 5, QStringLiteral("26")},
        {"January: December before it", 2021, 1, TCalDayOfWeek::dowMonday, 4, QStringLiteral("28")},
        {"common February from a Sunday, the locale's first day", 2015, 2, TCalDayOfWeek::dowLocaleDefault, 6,
         QStringLiteral("26")},
    };
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        calendar.SetFirstDayOfWeek(row.first);
        // The 10th exists in any month and is never at an edge, so the selected row can be checked
        // as leading + 9 for all rows of the table.
        calendar.SetDate(EncodeDate(row.year, row.month, 10));
        const int days = platform::DaysInAMonth(row.year, row.month);
        const QStringList cells = CellTexts();
        ASSERT_EQ(cells.size(), 42);
        EXPECT_EQ(cells[0], row.firstCell);
        EXPECT_EQ(cells[row.leading], QStringLiteral("1"));
        EXPECT_EQ(cells[row.leading + days - 1], QString::number(days));
        EXPECT_EQ(cells[row.leading + days], QStringLiteral("1")) << "the next month follows";
        // All cells beyond the month's own days are dimmed, before and after it alike: 42 - 29 =
        // 13 for February 2016.
        EXPECT_EQ(DimmedCells(), 42 - days);
        EXPECT_EQ(calendar.Days()->item(row.leading)->data(Qt::UserRole).toDouble(), 1.0);
        // Reading the cell before the 1st is valid because no row of the table has zero leading
        // cells.
        EXPECT_LT(calendar.Days()->item(row.leading - 1)->data(Qt::UserRole).toDouble(), 1.0);
        EXPECT_EQ(calendar.Days()->currentRow(), row.leading + 9) << "the 10th is selected";
        // The list's tag stores the offset between cells and days together with the first weekday.
        // For March 2016, Monday first, it is 1 + 1 + 1 = 3; the leading count comes back as tag -
        // 1 - first day number.
        EXPECT_EQ(TagOf(calendar.Days()), row.leading + 1 + calendar.FirstDayOfWeekNum());
        EXPECT_EQ(calendar.Months()->currentIndex(), row.month - 1);
        EXPECT_EQ(calendar.Years()->currentText(), QString::number(row.year));
        // Ten years either side of the shown one, which therefore sits at index 10.
        EXPECT_EQ(calendar.Years()->count(), 21);
        EXPECT_EQ(calendar.Years()->itemText(0), QString::number(row.year - 10));
    }
}

TEST_F(Calendar, TheRuleKeepsTwoDaysBeforeUnlessFewerThanFourWouldFollow)
{
    // Weekday 1 = Sunday; first day 0 = Sunday, 1 = Monday.
    EXPECT_EQ(CalendarLeadingCells(2, 1, 29), 7);
    // The 1st is one column in, and one day before it is fewer than two, so a further week would
    // be wanted. That gives 8 cells and leaves 42 - 8 - 31 = 3 after the month, fewer than four,
    // so the count stays 1.
    EXPECT_EQ(CalendarLeadingCells(3, 1, 31), 1);
    // One day shorter than the case above, and 42 - 8 - 30 = 4 cells follow, just enough for the
    // extra week to stay.
    EXPECT_EQ(CalendarLeadingCells(3, 1, 30), 8);
    // Two days before the 1st already satisfy the rule, so no week is added.
    EXPECT_EQ(CalendarLeadingCells(4, 1, 28), 2);
    EXPECT_EQ(CalendarLeadingCells(1, 0, 28), 7);
}

TEST_F(Calendar, DayNamesFollowTheFirstDayOfTheWeek)
{
    calendar.SetFirstDayOfWeek(TCalDayOfWeek::dowMonday);
    QStringList names;
    for (int k = 0; k < 7; ++k)
        names << calendar.DayNameText(k);
    EXPECT_EQ(names.join(u' '), QStringLiteral("Pn Wt Śr Cz Pt So N"));
    // The same seven names rotated: column 0 is the first day of the week, not a fixed weekday.
    calendar.SetFirstDayOfWeek(TCalDayOfWeek::dowSunday);
    names.clear();
    for (int k = 0; k < 7; ++k)
        names << calendar.DayNameText(k);
    EXPECT_EQ(names.join(u' '), QStringLiteral("N Pn Wt Śr Cz Pt So"));
    // The names are the process's: every later date text uses them.
    EXPECT_EQ(platform::FormatDateTime(QStringLiteral("ddd"), EncodeDate(2026, 6, 17)), QStringLiteral("Śr"));
    EXPECT_EQ(calendar.Months()->itemText(0), QStringLiteral("styczeń")) << "month names of the runtime's settings";
}

TEST_F(Calendar, EachRowShowsTheIsoWeekOfItsThursday)
{
    struct Row
    {
        const char* name;
        int year, month;
        TCalDayOfWeek first;
        // Labels from the top row down. With Sunday first, February 2016 starts at 24 January,
        // whose Thursday is the 28th in week 4, so the labels equal those of the Monday layout.
        QStringList weeks;
    };
    const Row rows[] = {
        {"February 2016 from a Monday: the first row is January's",
         2016,
         2,
         TCalDayOfWeek::dowMonday,
         {u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs, u"9"_qs}},
        {"February 2016, Sunday first",
         2016,
         2,
         TCalDayOfWeek::dowSunday,
         {u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs, u"9"_qs}},
        {"December 2015: week 53 shows",
         2015,
         12,
         TCalDayOfWeek::dowMonday,
         {u"49"_qs, u"50"_qs, u"51"_qs, u"52"_qs, u"53"_qs, u"1"_qs}},
        {"1 January 2016 lies in the previous year's week 53",
         2016,
         1,
         TCalDayOfWeek::dowMonday,
         {u"53"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}},
        {"January 2021: 1 January in week 53 of 2020",
         2021,
         1,
         TCalDayOfWeek::dowMonday,
         {u"53"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}},
    };
    calendar.SetWeekNumbers(true);
    EXPECT_FALSE(calendar.WeeksColumn()->isHidden());
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        calendar.SetFirstDayOfWeek(row.first);
        calendar.SetDate(EncodeDate(row.year, row.month, 1));
        QStringList weeks;
        for (int r = 0; r < 6; ++r)
            weeks << calendar.WeekText(r);
        EXPECT_EQ(weeks, row.weeks);
    }
    calendar.SetWeekNumbers(false);
    EXPECT_TRUE(calendar.WeeksColumn()->isHidden());
    // 2026 begins and ends on a Thursday, so it has 53 ISO weeks and its last day belongs to the
    // 53rd.
    EXPECT_EQ(IsoWeekOf(EncodeDate(2026, 12, 31)), 53);
}

TEST_F(Calendar, PageKeysMoveByMonthOrYearAndAreConsumed)
{
    calendar.SetDateTime(EncodeDate(2016, 1, 31) + 0.25);
    // The exact date also shows that the list did not handle the key itself: its own page movement
    // would change the current row and so pick another day.
    QTest::keyClick(calendar.Days(), Qt::Key_PageDown);
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2016, 2, 29) + 0.25) << "the month's last day, the time kept";
    // Back from 29 February gives 29 January, not the 31st: the day lost to clamping is not
    // remembered.
    QTest::keyClick(calendar.Days(), Qt::Key_PageUp);
    EXPECT_EQ(calendar.Date(), EncodeDate(2016, 1, 29));
    QTest::keyClick(calendar.Days(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(calendar.Date(), EncodeDate(2017, 1, 29));
    QTest::keyClick(calendar.Days(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(calendar.Date(), EncodeDate(2016, 1, 29));
    // Other keys are the list's own: the arrow picks the next day.
    QTest::keyClick(calendar.Days(), Qt::Key_Right);
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2016, 1, 30)) << "a picked day drops the time";
}

TEST_F(Calendar, TheWheelMovesAMonthPerNotchGatheringSmallDeltas)
{
    calendar.SetDate(EncodeDate(2020, 5, 15));
    Wheel(-120);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 6, 15)) << "down: the next month";
    Wheel(120);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 5, 15));
    Wheel(-60);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 5, 15)) << "half a notch moves nothing";
    Wheel(-60);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 6, 15));
    // The second delta discards the -60 and starts again at +60, so the next +60 completes a notch
    // upwards. Plain summing would stand at only 60 after all three, and the month would not move.
    Wheel(-60);
    Wheel(60);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 6, 15));
    Wheel(60);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 5, 15)) << "a turn back drops what was gathered the other way";
    // Three notches in one event move three months, June not being skipped to a single step.
    Wheel(-360);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 8, 15));
    // On the calendar itself, outside the list.
    QWheelEvent event(QPointF(5, 5), calendar.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&calendar, &event);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 9, 15));
}

TEST_F(Calendar, DateKeepsTheTimeWhilePickingADayOrAMonthDropsIt)
{
    int changes = 0, dayChanges = 0;
    calendar.OnChange = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &calendar);
        ++changes;
    };
    calendar.OnDayChange = [&](QObject*) { ++dayChanges; };
    calendar.SetDateTime(EncodeDate(2026, 3, 10) + EncodeTime(8, 30, 0, 0));
    EXPECT_EQ(changes, 1);
    // The 23:00 passed in is ignored; the calendar's own 8:30 is kept.
    calendar.SetDate(EncodeDate(2026, 4, 2) + EncodeTime(23, 0, 0, 0));
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2026, 4, 2) + EncodeTime(8, 30, 0, 0));
    EXPECT_EQ(changes, 2);
    calendar.SetDate(EncodeDate(2026, 4, 2));
    EXPECT_EQ(changes, 2) << "no change, no event";
    EXPECT_EQ(dayChanges, 0) << "a date set in code is no day picked";

    // April 2026 from a Wednesday, Monday first: two days of March before it.
    const int leading = TagOf(calendar.Days()) - 1 - calendar.FirstDayOfWeekNum();
    ASSERT_EQ(leading, 2);
    // Cell 2 + 19 = 21 holds 20 April, as the 1st is at cell 2.
    ClickCell(leading + 19);
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2026, 4, 20));
    EXPECT_EQ(dayChanges, 1);
    EXPECT_EQ(changes, 3);

    // A dimmed day of the next month changes nothing, yet tells of the pick.
    calendar.SetDateTime(EncodeDate(2026, 4, 20) + 0.5);
    // Taken after the setter above, which raises a change of its own.
    const int before = changes;
    // April fills cells 2 to 31, so cell 40 is 9 May. The noon set above would be lost if the
    // click were taken as a picked day.
    ClickCell(40);
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2026, 4, 20) + 0.5);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(dayChanges, 2);

    // The signal stands for a choice made by the user, which setting the index in code would not
    // raise. Indexes count from 0, so 6 is July.
    emit calendar.Months()->activated(6);
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2026, 7, 20)) << "the chosen month without the time";
    calendar.SetDateTime(EncodeDate(2026, 7, 20) + 0.5);
    // The years start at 2026 - 10 = 2016, so index 12 is 2028.
    emit calendar.Years()->activated(12);
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2028, 7, 20));
    EXPECT_EQ(dayChanges, 2) << "the choosers pick no day";
}

TEST_F(Calendar, TheChoosersClampTheDayToTheChosenMonth)
{
    calendar.SetDate(EncodeDate(2026, 3, 31));
    emit calendar.Months()->activated(3);
    EXPECT_EQ(calendar.Date(), EncodeDate(2026, 4, 30));
    emit calendar.Months()->activated(1);
    EXPECT_EQ(calendar.Date(), EncodeDate(2026, 2, 28));
    calendar.SetDate(EncodeDate(2016, 2, 29));
    // Guards the index used next: the list around 2016 starts at 2006.
    ASSERT_EQ(calendar.Years()->itemText(11), QStringLiteral("2017"));
    emit calendar.Years()->activated(11);
    EXPECT_EQ(calendar.Date(), EncodeDate(2017, 2, 28));
    EXPECT_EQ(calendar.Years()->currentText(), QStringLiteral("2017")) << "the years refilled around it";
}

TEST_F(Calendar, HeaderButtonsMoveByMonthAndTodayTellsOfThePick)
{
    int dayChanges = 0;
    calendar.OnDayChange = [&](QObject*) { ++dayChanges; };
    calendar.SetDateTime(EncodeDate(2026, 1, 31) + 0.75);
    calendar.NextButton()->click();
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2026, 2, 28) + 0.75);
    calendar.PrevButton()->click();
    // The second step back crosses the year, from 28 January 2026 to 28 December 2025.
    calendar.PrevButton()->click();
    EXPECT_EQ(calendar.Date(), EncodeDate(2025, 12, 28));
    EXPECT_EQ(dayChanges, 0);
    calendar.TodayButton()->click();
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2026, 6, 17) + 0.75) << "today's date, the time kept";
    EXPECT_EQ(dayChanges, 1);
}

TEST_F(Calendar, StartsNowAndTakesDatesFromBindings)
{
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2026, 6, 17) + 0.5);
    EXPECT_EQ(calendar.size(), QSize(180, 160));
    EXPECT_EQ(calendar.FirstDayOfWeek(), TCalDayOfWeek::dowLocaleDefault);
    EXPECT_EQ(calendar.FirstDayOfWeekNum(), 1) << "the locale's first day is Monday";
    int changes = 0;
    QObject::connect(&calendar, &TTarn2LibFMXCalendar::DataChanged, [&] { ++changes; });
    calendar.SetData(QDate(2024, 2, 29));
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2024, 2, 29) + 0.5);
    // Read day first, as 5 June, and like the date above it leaves the noon time in place.
    calendar.SetData(QStringLiteral("05.06.2020"));
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 6, 5));
    // Text that is no date and a plain integer are both ignored without a signal, so the count
    // below stays at 2; 42 is not taken as a day number.
    calendar.SetData(QStringLiteral("nie data"));
    calendar.SetData(42);
    EXPECT_EQ(calendar.Date(), EncodeDate(2020, 6, 5));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(calendar.Data().toDouble(), calendar.DateTime());

    calendar.SetDateTime(EncodeDate(2000, 1, 1));
    calendar.SetTodayDefault(true);
    EXPECT_EQ(calendar.Date(), EncodeDate(2026, 6, 17));
}

TEST_F(Calendar, DoubleClickOnADayReachesTheHandlerWithTheListAsSender)
{
    QObject* clicked = nullptr;
    QObject* doubled = nullptr;
    calendar.OnClick = [&](QObject* Sender) { clicked = Sender; };
    calendar.OnDblClick = [&](QObject* Sender) { doubled = Sender; };
    QListWidget* days = calendar.Days();
    // June 2026 starts on a Monday and gets seven leading cells, so cell 20 is 14 June, a day of
    // the shown month.
    const QPoint at = days->visualItemRect(days->item(20)).center();
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(days->viewport(), Qt::LeftButton, {}, at);
    // The sender is the inner list, unlike OnChange, which passes the calendar.
    EXPECT_EQ(clicked, days);
    EXPECT_EQ(doubled, days);
}

TEST_F(Calendar, TheYearsEndWithTheCalendarsRange)
{
    calendar.SetDate(EncodeDate(9999, 12, 5));
    QTest::keyClick(calendar.Days(), Qt::Key_PageDown);
    EXPECT_EQ(calendar.Date(), EncodeDate(9999, 12, 5)) << "no month after December 9999";
    calendar.SetDate(EncodeDate(1, 1, 5));
    calendar.PrevButton()->click();
    EXPECT_EQ(calendar.Date(), EncodeDate(1, 1, 5));
    // Day numbers before 30 December 1899 are negative while the time counts by its size, so noon
    // lies half a day below the whole number: -1.5 is noon of day -1.
    EXPECT_EQ(calendar.DateTime(), EncodeDate(1, 1, 5) - 0.5) << "noon of a day before 1899";
    calendar.SetDate(EncodeDate(1890, 3, 1));
    // The date part must be cut towards zero; rounding down would turn noon on a negative day into
    // the day before.
    EXPECT_EQ(calendar.Date(), EncodeDate(1890, 3, 1));
    calendar.SetDate(EncodeDate(2000, 3, 1));
    // Back among positive day numbers, the same noon is added again instead of subtracted.
    EXPECT_EQ(calendar.DateTime(), EncodeDate(2000, 3, 1) + 0.5);
}

} // namespace
