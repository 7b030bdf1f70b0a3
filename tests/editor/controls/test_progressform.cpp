/*
 * Drives a progress window without real waiting and checks what the user would see and what the
 * reporting code gets back. The clock reads a variable that the tests move, layout deferrals run
 * when the manual timers are advanced, and message boxes are answered from a queue and recorded.
 * Most reports go through OnProgress, whose stop flag is the window's answer to the working code;
 * once set by a button or a refused error, it stays set in the form. Clock and timers are
 * separate, so moving one does not move the other.
 */
#include "editor/controls/progressform.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// Counts the posted events delivered to it: whether pending events were let run.
class ProgressEventCounter : public QObject
{
public:
    int Delivered = 0;
    // Qt's event queue takes ownership of the posted event and deletes it after delivery or
    // removal.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    // Posts one event, runs Step and answers whether the event got through meanwhile.
    template <class F>
    bool RanDuring(F&& Step)
    {
        const int before = Delivered;
        Post();
        Step();
        const bool ran = Delivered > before;
        // An event that did not get through is dropped here. Left in the queue, it would be
        // delivered during a later Step and counted in that call.
        QCoreApplication::removePostedEvents(this, QEvent::User);
        return ran;
    }

protected:
    void customEvent(QEvent*) override { ++Delivered; }
};

// The progress window on a hand-moved clock and hand-driven timers.
class ProgressForm : public ::testing::Test
{
protected:
    // TDateTime counts days, so milliseconds are divided by the 86400000 in a day. The manual
    // timers are not touched.
    void Pass(int Ms) { now += Ms / 86400000.0; }
    // Bar A runs over 0 to 10 and bar B over 0 to 100. The flag starts at false in each call, so a
    // true result was set by the form during this very report.
    bool Report(int ValueA, int ValueB, const char16_t* Errors = nullptr)
    {
        bool stop = false;
        form.OnProgress(0, 10, ValueA, 0, 100, ValueB, stop, Errors);
        return stop;
    }

    // Half a day added to the date gives noon. The members' order matters: the clock's lambda
    // reads now, and the form comes last, so it is built after the clock, timers and UI are in
    // place and destroyed before them.
    platform::TDateTime now = platform::EncodeDate(2026, 6, 17) + 0.5;
    platform::ScopedClock clock{[this] { return now; }};
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    ProgressEventCounter events;
    TProgressbarFMXForm form;
};

TEST_F(ProgressForm, ValuesLetEventsRunAtMostEvery100MillisecondsAndAtTheMaximum)
{
    form.SetMaxA(100);
    EXPECT_TRUE(events.RanDuring([&] { form.SetValueA(1); })) << "the first value";
    Pass(50);
    EXPECT_FALSE(events.RanDuring([&] { form.SetValueA(2); }));
    Pass(49);
    EXPECT_FALSE(events.RanDuring([&] { form.SetValueB(3); })) << "both bars share the time";
    EXPECT_TRUE(events.RanDuring([&] { form.SetValueA(100); })) << "the maximum always";
    // The run forced at the maximum restarted the interval. Counted from the first value, 99 + 99
    // = 198 ms would have passed here and events would run; counted from the maximum it is 99, one
    // short of the limit.
    Pass(99);
    EXPECT_FALSE(events.RanDuring([&] { form.SetValueA(5); }));
    Pass(1);
    EXPECT_TRUE(events.RanDuring([&] { form.SetValueA(6); }));
    EXPECT_EQ(form.ValueA(), 6);
}

// The expected heights add up the visible parts: the label and a gap of 5, then 20 + 5 for each
// shown bar, then the button's 22 with its gap of 5, and 5 at the bottom.
TEST_F(ProgressForm, ABarShowsOnlyWithARangeAndTheWindowFitsWhatShows)
{
    form.SetText(QStringLiteral("Kopiowanie bazy dokumentów"));
    const int label = form.Label1->sizeHint().height();
    EXPECT_EQ(form.height(), label + 5 + 22 + 5 + 5) << "no bar yet";
    bool stop = false;
    // Bar A gets the range 0 to 10, while bar B gets 0 to 0, which counts as no range.
    form.OnProgress(0, 10, 3, 0, 0, 0, stop, nullptr);
    // The manual timers stand still until advanced, so a layout put off to a timer has to be let
    // through before the sizes are read.
    timers.Advance(1);
    EXPECT_FALSE(form.ProgressBarA->isHidden());
    EXPECT_TRUE(form.ProgressBarB->isHidden()) << "bar B without a range";
    EXPECT_EQ(form.height(), label + 5 + 20 + 5 + 22 + 5 + 5);
    EXPECT_EQ(form.ProgressBarA->y(), label + 5);
    EXPECT_EQ(form.Button1->y(), form.height() - 5 - 22);

    EXPECT_FALSE(Report(4, 50));
    timers.Advance(1);
    EXPECT_FALSE(form.ProgressBarB->isHidden());
    EXPECT_EQ(form.height(), label + 5 + 2 * (20 + 5) + 22 + 5 + 5);
    EXPECT_LT(form.ProgressBarA->y(), form.ProgressBarB->y()) << "A above B";
    EXPECT_EQ(form.MinB(), 0);
    EXPECT_EQ(form.MaxB(), 100);
    EXPECT_EQ(form.ValueB(), 50);

    form.SetNoBreak(true);
    EXPECT_TRUE(form.Button1->isHidden());
    // Hiding the button takes away its 22 and one gap of 5, so the height drops by 27. No timer is
    // advanced before this check: the window has to fit at once.
    EXPECT_EQ(form.height(), label + 5 + 2 * (20 + 5) + 5);
}

// Setting one end past the other drags the other along, so the minimum does not exceed the
// maximum. A minimum of 150 lifts the maximum to 150; a maximum of 20 then pulls the minimum down
// to 20.
TEST_F(ProgressForm, RangesStayOrderedWhateverComesFirst)
{
    form.SetMinA(150);
    EXPECT_EQ(form.MaxA(), 150) << "the maximum raised first";
    EXPECT_EQ(form.MinA(), 150);
    form.SetMaxA(20);
    EXPECT_EQ(form.MinA(), 20) << "the minimum lowered first";
    EXPECT_EQ(form.MaxA(), 20);
}

// The question's heading depends on the number of lines: one, two to ten, or more than ten. The
// form keeps the full error text even where the question shows a shortened one.
TEST_F(ProgressForm, ErrorsAskWhetherToGoOnAndNoStopsEveryLaterReport)
{
    struct Row
    {
        const char* name;
        QString errors;
        QString question;
    };
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("Błąd numer %1 w dokumencie").arg(i);
    // Each of the first nine lines has 25 characters, so the 50 kept by the cut are line one, its
    // two line-break characters and 23 characters of line two. The eleven short lines come to 23
    // characters in all and stay whole.
    const QString many = twelve.join(QStringLiteral("\r\n"));
    const Row rows[] = {
        {"one line", QStringLiteral("Brak pliku"), QStringLiteral("Czy kontynuować? Wystapił błąd:\n\nBrak pliku")},
        {"two lines", QStringLiteral("a\r\nb"), QStringLiteral("Czy kontynuować? Wystąpiły błędy:\n\na\r\nb")},
        {"ten lines", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"),
         QStringLiteral("Czy kontynuować? Wystąpiły błędy:\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10")},
        {"eleven short lines: not cut", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"),
         QStringLiteral("Czy kontynuować? Wystąpiło wiele błędów:\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11")},
        {"twelve long lines: 50 characters and dots", many,
         QStringLiteral("Czy kontynuować? Wystąpiło wiele błędów:\n\n") + many.left(50) + QStringLiteral("...")},
    };
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        EXPECT_EQ(ProgressErrorQuestion(row.errors), row.question);
    }

    // Two answers serve three reports, because the second report carries no errors and opens no
    // box.
    ui.BoxAnswers << platform::IDYES << platform::IDNO;
    EXPECT_FALSE(Report(1, 1, u"Brak pliku"));
    EXPECT_FALSE(Report(2, 2)) << "yes goes on";
    // The pointer refers to the string's own zero-terminated buffer, so many has to stay alive and
    // unchanged during the call.
    EXPECT_TRUE(Report(3, 3, reinterpret_cast<const char16_t*>(many.utf16())));
    ASSERT_EQ(ui.Boxes.size(), 2);
    EXPECT_EQ(ui.Boxes[1].Caption, QStringLiteral("UWAGA!"));
    EXPECT_EQ(ui.Boxes[1].Flags, platform::MB_YESNO | platform::MB_ICONERROR);
    EXPECT_TRUE(ui.Boxes[1].Text.startsWith(QStringLiteral("Czy kontynuować? Wystąpiło wiele błędów:\n\n")));
    // The 53 are the 50 kept characters and the three dots.
    EXPECT_EQ(ui.Boxes[1].Text.size(), QStringLiteral("Czy kontynuować? Wystąpiło wiele błędów:\n\n").size() + 53);
    EXPECT_TRUE(Report(4, 4)) << "the stop holds";
    EXPECT_TRUE(form.IsBreak());
    // Error texts from separate reports are joined with a line break, in the order they came.
    EXPECT_EQ(form.Errors(), QStringLiteral("Brak pliku\r\n") + many);
}

TEST_F(ProgressForm, TheBreakButtonStopsTheWorkWithOrWithoutAHandler)
{
    form.Button1->click();
    EXPECT_TRUE(form.IsBreak());
    EXPECT_TRUE(Report(1, 1));

    // A fresh window is needed, since the stop requested in the fixture's form holds for good.
    TProgressbarFMXForm second;
    int calls = 0;
    // The handler gets the flag already true and the form takes over whatever it leaves there:
    // setting it to false cancels the click.
    second.SetOnBreak([&](QObject* Sender, bool& Break) {
        EXPECT_EQ(Sender, &second);
        EXPECT_TRUE(Break);
        ++calls;
        Break = false; // the handler may take the request back
    });
    second.Button1->click();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(second.IsBreak());

    // A handler whose receiver has gone is not called.
    auto receiver = std::make_unique<QObject>();
    second.SetOnBreak([&](QObject*, bool&) { ++calls; }, receiver.get());
    second.Button1->click();
    EXPECT_EQ(calls, 2);
    // Only the handler depends on the receiver. With it gone the count stays at 2, yet the click
    // itself still asks for a stop.
    receiver.reset();
    second.Button1->click();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(second.IsBreak());
}

// Escape must leave the window open, while close() called from code must hide it.
TEST_F(ProgressForm, TheUserCannotCloseItWhileTheWorkRuns)
{
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Wykonano ..."));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("Przerwij"));
    EXPECT_EQ(form.Text(), QStringLiteral("-"));
    form.close();
    EXPECT_FALSE(form.isVisible()) << "the work's caller closes it";
}

TEST_F(ProgressForm, AWindowDestroyedWhileEventsRunEndsTheReportSafely)
{
    auto* doomed = new TProgressbarFMXForm();
    QPointer<TProgressbarFMXForm> guard(doomed);
    // This is a real Qt timer, not a manual one: it fires when OnProgress lets events run, so the
    // form is deleted in the middle of its own method. Neither doomed nor progress may be used
    // after that call.
    QTimer::singleShot(0, [doomed] { delete doomed; });
    bool stop = false;
    interfaces::ITarn2LIBProgress* progress = doomed;
    progress->OnProgress(0, 10, 1, 0, 10, 1, stop, u"nie dotrze");
    // The guard turns null when the form is destroyed, which proves that the deletion happened
    // inside the call. The form then has to leave the stop flag alone and drop the error text.
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(stop);
    EXPECT_TRUE(ui.Boxes.isEmpty()) << "nothing asked for a window that is gone";
}

TEST_F(ProgressForm, AnswersAsAProgressReceiver)
{
    void* found = nullptr;
    EXPECT_EQ(form.QueryInterface(interfaces::IInterface::IID, &found), interfaces::S_OK);
    // The cast matters: with several base classes, the address of the progress interface inside
    // the form can differ from the form's own address.
    EXPECT_EQ(found, static_cast<interfaces::ITarn2LIBProgress*>(&form));
    EXPECT_EQ(form._AddRef(), -1) << "not counted: the window has its owner";
    const interfaces::TGUID other = interfaces::TGUID::Parse("{12345678-1234-1234-1234-123456789ABC}");
    EXPECT_EQ(form.QueryInterface(other, &found), interfaces::E_NOINTERFACE);
    // The pointer still held the form from the first query, so null here shows that a failed query
    // clears it.
    EXPECT_EQ(found, nullptr);
}

} // namespace
