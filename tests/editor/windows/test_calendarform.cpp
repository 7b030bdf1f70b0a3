/*
 * Checks the date picker window and the function that opens it modally. A fixture pins the clock
 * to one day, replaces the timers with ones moved by hand and queues answers that play the user
 * while the dialog runs. The first tests drive a form directly and compare its date with the
 * caption of the OK button. The later ones call ShowCalendarWindow, whose date argument is both
 * input and output, and the last one checks the position arithmetic first alone and then on a real
 * host window.
 */
#include "editor/controls/calendar.h"
#include "editor/windows/calendarform.h"
#include "editor/windows/fieldwindows.h"
#include "platform/runtime/clock.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using platform::EncodeDate;
using platform::TDateTime;

namespace {

// The date picker on hand-driven timers, its clock fixed in 2026.
class CalendarForm : public ::testing::Test
{
protected:
    QStringList YearRows(const TCalendarForm& Form) const
    {
        QStringList rows;
        for (int i = 0; i < Form.lYears->count(); ++i)
            rows << Form.lYears->item(i)->text();
        return rows;
    }
    // A click, then the double click, as a hand does it.
    static void DoubleClickRow(QListWidget* List, int Row)
    {
        // visualItemRect answers in viewport coordinates, so the events go to the viewport and not
        // to the list itself.
        const QPoint at = List->visualItemRect(List->item(Row)).center();
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, at);
    }

    // Noon rather than midnight: the form must still start on the whole date, without the half
    // day.
    platform::ScopedClock clock{EncodeDate(2026, 6, 17) + 0.5};
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
};

TEST_F(CalendarForm, YearListRunsFromTenAfterTheLaterOfDateAndNowDownTo1900)
{
    TCalendarForm form;
    EXPECT_EQ(form.MainDate(), EncodeDate(2026, 6, 17)) << "today at the start";
    form.SetOnlyYear(true);
    EXPECT_TRUE(form.Calendar->isHidden());
    EXPECT_FALSE(form.lYears->isHidden());
    // The later of 2010 and 2026 is 2026, so the list starts at 2036. Its end stays at 1900,
    // because 2010 lies well after that.
    form.SetMainDate(EncodeDate(2010, 3, 15));
    const QStringList rows = YearRows(form);
    // Both ends count: 2036 - 1900 + 1 = 137 rows. The assertion stops the test here, since
    // first() and last() need a list that is not empty.
    ASSERT_EQ(rows.size(), 2036 - 1900 + 1);
    EXPECT_EQ(rows.first(), QStringLiteral("2036"));
    EXPECT_EQ(rows.last(), QStringLiteral("1900"));
    ASSERT_TRUE(form.lYears->currentItem());
    EXPECT_EQ(form.lYears->currentItem()->text(), QStringLiteral("2010"));
    EXPECT_EQ(form.bOK->text(), QStringLiteral("2010"));
    EXPECT_EQ(form.MainDate(), EncodeDate(2010, 3, 15)) << "showing the year chooses nothing";

    // A date before 1900 stretches the list downwards, to ten years before it: 1890 - 10 = 1880.
    // The top still follows the clock.
    form.SetMainDate(EncodeDate(1890, 7, 1));
    EXPECT_EQ(YearRows(form).first(), QStringLiteral("2036"));
    EXPECT_EQ(YearRows(form).last(), QStringLiteral("1880"));
    EXPECT_EQ(form.bOK->text(), QStringLiteral("1890"));

    form.SetMainDate(EncodeDate(2050, 1, 20));
    EXPECT_EQ(YearRows(form).first(), QStringLiteral("2060"));

    // The user picks the first row: 1 January of that year.
    form.lYears->setCurrentRow(0);
    EXPECT_EQ(form.MainDate(), EncodeDate(2060, 1, 1));
    EXPECT_EQ(form.bOK->text(), QStringLiteral("2060"));
}

TEST_F(CalendarForm, InCalendarModeOkShowsTheDateAndFollowsIt)
{
    TCalendarForm form;
    EXPECT_FALSE(form.Calendar->isHidden());
    EXPECT_TRUE(form.lYears->isHidden());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalendarz"));
    EXPECT_EQ(form.bOK->text(), QStringLiteral("17.06.2026"));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("Anuluj"));
    EXPECT_TRUE(form.Calendar->WeekNumbers());
    EXPECT_EQ(form.Calendar->FirstDayOfWeek(), TCalDayOfWeek::dowMonday);
    form.SetMainDate(EncodeDate(2010, 3, 15));
    EXPECT_EQ(form.bOK->text(), QStringLiteral("15.03.2010"));
    // Page Down moves a whole month and keeps the day, and the caption follows without OK being
    // pressed.
    QTest::keyClick(form.Calendar->Days(), Qt::Key_PageDown);
    EXPECT_EQ(form.bOK->text(), QStringLiteral("15.04.2010"));
    form.Calendar->Days()->setCurrentRow(form.Calendar->Days()->currentRow() + 1);
    EXPECT_EQ(form.bOK->text(), QStringLiteral("16.04.2010"));
}

TEST_F(CalendarForm, TheCalendarTakesTheFirstFocusOrElseTheYearList)
{
    TCalendarForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Focus is read only after the hand-driven timers have moved, so a timer due within 1 ms has
    // had its turn.
    timers.Advance(1);
    ASSERT_TRUE(form.focusWidget());
    EXPECT_TRUE(form.focusWidget() == form.Calendar || form.focusWidget() == form.Calendar->Days());

    TCalendarForm years;
    years.SetOnlyYear(true);
    years.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&years));
    timers.Advance(1);
    EXPECT_EQ(years.focusWidget(), years.lYears);
}

TEST_F(CalendarForm, ADoubleClickedDayClosesWithOkAfter200Milliseconds)
{
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* form = qobject_cast<TCalendarForm*>(Dialog);
        // The fatal assertions return without a value and so cannot stand in a lambda that returns
        // int. A plain check with an early return takes their place.
        EXPECT_TRUE(form);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        // Rows 0 to 5 hold 23 to 28 February and row 6 is 1 March, so row 6 + 19 = 25 is 20 March.
        QListWidget* days = form->Calendar->Days();
        // March 2026 from a Sunday, Monday first: six days of February before it.
        DoubleClickRow(days, 6 + 19);
        timers.Advance(199);
        EXPECT_TRUE(form->isVisible()) << "still open";
        timers.Advance(1);
        EXPECT_FALSE(form->isVisible());
        return form->result();
    };
    TDateTime date = EncodeDate(2026, 3, 5);
    EXPECT_TRUE(ShowCalendarWindow(nullptr, date, false));
    EXPECT_EQ(date, EncodeDate(2026, 3, 20));
    ASSERT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 1);
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("ExecModal"))[0].Args,
              (QStringList{QStringLiteral("CalendarForm"), QStringLiteral("Kalendarz")}));
}

TEST_F(CalendarForm, ADoubleClickedYearClosesAtOnce)
{
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* form = qobject_cast<TCalendarForm*>(Dialog);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        DoubleClickRow(form->lYears, 2);
        // No timer is moved after the double click, so the click's own handling must have closed
        // the form.
        EXPECT_FALSE(form->isVisible());
        return form->result();
    };
    TDateTime date = EncodeDate(2020, 8, 9);
    EXPECT_TRUE(ShowCalendarWindow(nullptr, date, true));
    EXPECT_EQ(date, EncodeDate(2034, 1, 1)) << "the third row: 2036, 2035, 2034";
}

// Answers are used up in order, one for each modal run: the first confirms, the second cancels,
// and the third call finds none left.
TEST_F(CalendarForm, OkReturnsTheShownDateAndCancelLeavesTheCallersDate)
{
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* form = qobject_cast<TCalendarForm*>(Dialog);
        // There is no 31 February, so the day is cut to the month's last one, the 28th in 2026.
        QTest::keyClick(form->Calendar->Days(), Qt::Key_PageUp);
        form->bOK->click();
        return form->result();
    };
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* form = qobject_cast<TCalendarForm*>(Dialog);
        QTest::keyClick(form->Calendar->Days(), Qt::Key_PageUp);
        form->Button1->click();
        return form->result();
    };
    TDateTime date = EncodeDate(2026, 3, 31);
    EXPECT_TRUE(ShowCalendarWindow(nullptr, date, false));
    EXPECT_EQ(date, EncodeDate(2026, 2, 28));
    EXPECT_FALSE(ShowCalendarWindow(nullptr, date, false));
    EXPECT_EQ(date, EncodeDate(2026, 2, 28));
    EXPECT_FALSE(ShowCalendarWindow(nullptr, date, false)) << "closed unseen: cancelled";
    EXPECT_EQ(date, EncodeDate(2026, 2, 28));
}

TEST_F(CalendarForm, TheWindowOpensBelowTheControlAndStaysInsideItsForm)
{
    const QRect form(100, 50, 600, 400); // x 100..700, y 50..450
    const QSize window(202, 208);
    struct Row
    {
        const char* name;
        QRectF control;
        QPoint expected;
    };
    // In the first row 80 + 19.6 + 3 = 102.6 gives y 103, and x 150.4 gives 150. The form ends at
    // x 700 and y 450, so a window that would stick out goes to 700 - 202 = 498 or 450 - 208 =
    // 242.
    const Row rows[] = {
        {"room below: 3 pixels under the control", QRectF(150.4, 80, 90, 19.6), QPoint(150, 103)},
        {"near the bottom: moved up to end at the form's bottom", QRectF(150, 400, 90, 20), QPoint(150, 242)},
        {"near the right edge: moved left", QRectF(650, 80, 40, 20), QPoint(498, 103)},
        {"both", QRectF(690, 440, 10, 10), QPoint(498, 242)},
    };
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        EXPECT_EQ(CalendarWindowPosition(row.control, form, window), row.expected);
    }
    // Fitting to the right and bottom edges would give 100 - 202 = -102 and 100 - 208 = -108. The
    // form's top left corner is the stronger limit.
    EXPECT_EQ(CalendarWindowPosition(QRectF(10, 10, 5, 5), QRect(0, 0, 100, 100), window), QPoint(0, 0))
        << "never above or left of a small form";
    EXPECT_EQ(CalendarWindowPosition(QRectF(150, 80, 90, 20), QRect(100, 50, 600, 100), window), QPoint(150, 50))
        << "a form lower than the window: its top";

    // A control inside a real form: the window is placed once, by the control's screen
    // rectangle, before it is shown.
    QWidget host;
    host.setGeometry(200, 100, 500, 300);
    auto* field = new QWidget(&host);
    field->setGeometry(420, 250, 60, 20);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QPoint placed;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* calendarForm = qobject_cast<TCalendarForm*>(Dialog);
        EXPECT_TRUE(calendarForm->IsPositionUpdated());
        placed = Dialog->pos();
        return int(QDialog::Rejected);
    };
    TDateTime date = EncodeDate(2026, 1, 1);
    ShowCalendarWindow(field, date, false);
    const QPoint origin = host.mapToGlobal(QPoint(0, 0));
    // Inside the host 420 + 202 passes 500 and 250 + 20 + 3 + 208 passes 300, so both coordinates
    // are moved, to 298 and 92 from the host's origin.
    EXPECT_EQ(placed, origin + QPoint(500 - 202, 300 - 208));
}

} // namespace
