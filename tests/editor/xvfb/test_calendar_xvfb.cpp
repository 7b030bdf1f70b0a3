// The calendar, the progress window and the proxy dialog on a real display.

#include "editor/controls/calendar.h"
#include "editor/controls/internetsettingsform.h"
#include "editor/controls/progressform.h"
#include "editor/startup.h"
#include "platform/os/regstore.h"
#include "platform/runtime/clock.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;

TEST(CalendarOnScreen, TheMonthWithWeekNumbersAndPolishNames)
{
    StartUpEditor();
    {
        // Fixes today in another month and year than the one shown, so the picture does not depend
        // on the day of the run. The inner block ends the calendar and then the clock before
        // ShutDownEditor.
        platform::ScopedClock clock(platform::EncodeDate(2026, 6, 17) + 0.5);
        TTarn2LibFMXCalendar calendar;
        calendar.SetWeekNumbers(true);
        calendar.SetFirstDayOfWeek(TCalDayOfWeek::dowMonday);
        calendar.SetDate(platform::EncodeDate(2015, 12, 9));
        calendar.resize(182, 164);
        calendar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
        // Rows count from 0 and start on Monday: row 0 is 30 November to 6 December, week 49, so
        // row 4, from 28 December, is week 53.
        EXPECT_EQ(calendar.WeekText(4), QStringLiteral("53"));
        // Columns also count from 0 with Monday first, which makes 2 Wednesday.
        EXPECT_EQ(calendar.DayNameText(2), QStringLiteral("Śr"));
        EXPECT_FALSE(testsupport::SaveScreenshot(calendar, QStringLiteral("editor_calendar_december2015")).isEmpty());
    }
    ShutDownEditor();
}

TEST(ProgressWindowOnScreen, TwoBarsTextAndBreakButton)
{
    TProgressbarFMXForm form;
    form.SetText(QStringLiteral("Kopiowanie bazy dokumentów (żółć)"));
    bool stop = false;
    // Each bar takes three numbers: 0, 10, 4 for the first and 0, 100, 70 for the second.
    form.OnProgress(0, 10, 4, 0, 100, 70, stop, nullptr);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The bars show a moment after their ranges are set.
    QTest::qWait(20);
    EXPECT_FALSE(form.ProgressBarA->isHidden());
    EXPECT_FALSE(form.ProgressBarB->isHidden());
    EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("editor_progress_two_bars")).isEmpty());
    // Three zeros give the second bar no range, which hides it. The window stays open, so this
    // also checks the change from two bars to one.
    form.OnProgress(0, 10, 5, 0, 0, 0, stop, nullptr);
    // Hiding needs the same short wait as showing.
    QTest::qWait(20);
    EXPECT_TRUE(form.ProgressBarB->isHidden());
    EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("editor_progress_one_bar")).isEmpty());
    form.close();
}

TEST(InternetSettingsOnScreen, TheApplicationsProxyWithItsLogIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the registry folders at a temporary directory before the form is created, so the form
    // works apart from the user's own settings. The form's block ends before the folders are
    // changed again.
    platform::SetRegistryFolders(dir.path(), dir.path());
    {
        TTarn2LIBInternetSettingsForm form;
        // click() is used because it also emits clicked(), as a user's click would; setChecked()
        // would not.
        form.RBSetProxyAPP->click();
        form.LEAdresHTTP->setText(QStringLiteral("proxy.biuro.local"));
        form.LEPortHTTP->setText(QStringLiteral("8080"));
        form.LEAdresHTTPs->setText(QStringLiteral("proxy2.biuro.local"));
        form.LEPortHTTPs->setText(QStringLiteral("8443"));
        form.LEUser->setText(QStringLiteral("księgowość"));
        form.LEPass->setText(QStringLiteral("hasło"));
        EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("editor_proxy_application")).isEmpty());
        // Switches back after the fields were filled, so the second picture shows the system
        // choice with the application's proxy data already entered.
        form.RBProxySystem->click();
        EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("editor_proxy_system")).isEmpty());
        form.close();
    }
    platform::SetRegistryFolders(QString(), QString());
}
