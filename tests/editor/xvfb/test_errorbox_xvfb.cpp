// The error box on a real display: one message of each range, a hidden one shown
// greyed, a long one with its "more" button, and a hovered label with its hide button.

#include "editor/controls/resourceform.h"
#include "editor/controls/speedbutton.h"
#include "editor/controls/timersource.h"
#include "editor/startup.h"
#include "editor/windows/errorbox.h"
#include "platform/runtime/services.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;

namespace {

// Sets up a grey window with one error box in it. Tests fill the box and then move the timers,
// since the labels are arranged only after a delay.
class ErrorBoxOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartUpEditor();
        // Comes before the box is created, so the box works with the manual timers from its start.
        platform::InstallService<ITimerSource>(&timers);
        window.resize(640, 560);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xF4));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // The window owns the box as its Qt parent and deletes it, so no test may delete it.
        box = new TFMErrorBox(&window);
        // The height of 10 is only a start value: automatic height lets the box grow with its
        // messages.
        box->setGeometry(20, 20, 600, 10);
        box->SetAutoHeight(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        platform::ResetServiceIf<ITimerSource>(&timers);
        ShutDownEditor();
    }
    // Adds seven messages that cover the five ranges. Only "m" has an extended text and a link,
    // and "hidden" is an ordinary message unless the test has named it in SetHideErrors.
    void Fill()
    {
        box->AddError(QStringLiteral("n"), QStringLiteral("Zwykła wiadomość bez znaczenia"), er_none, {}, {}, 0);
        box->AddError(QStringLiteral("i"), QStringLiteral("Notatka do dokumentu: zapłacić do 30 kwietnia"), er_info, {},
                      {}, 0);
        box->AddError(QStringLiteral("l"), QStringLiteral("(poz.12) Pole powinno być wypełnione"), er_Low, {}, {}, 0);
        box->AddError(QStringLiteral("m"), QStringLiteral("(poz.27) Kwota różni się od sumy pozycji 20–26"), er_Mid,
                      QStringLiteral("Suma pozycji 20–26 wynosi 1 234,50 zł, a w pozycji 27 wpisano 1 243,50 zł."),
                      QStringLiteral("D1#27"), 0);
        box->AddError(QStringLiteral("h"), QStringLiteral("(poz.5) Błędny numer NIP: ŻÓŁĆ ąęś"), er_High, {}, {}, 0);
        // Builds a long text by replacing each of 12 spaces with an 18 character phrase: 216
        // characters after the opening words. The spaces inside the phrase are not replaced again.
        box->AddError(QStringLiteral("long"),
                      QStringLiteral("Długi komunikat: ")
                          + QString(12, u' ').replace(u' ', QStringLiteral("treść wiadomości, ")),
                      er_Low, {}, {}, 0);
        box->AddError(QStringLiteral("hidden"), QStringLiteral("Ukryta wiadomość pokazana na szaro"), er_Mid, {}, {},
                      0);
    }

    TManualTimerSource timers;
    QWidget window;
    TFMErrorBox* box = nullptr;
};

TEST_F(ErrorBoxOnScreen, OneMessageOfEachRangeAndAHiddenOne)
{
    // Both settings come before Fill, so the hidden message is known as hidden, and to be shown,
    // when it is added.
    box->SetHideErrors(QStringLiteral("hidden"));
    box->SetHidenVisible(true);
    Fill();
    timers.Advance(50);
    timers.Advance(200);
    // Seven labels for seven messages: the hidden one gets a label too, because hidden messages
    // are set to be visible.
    ASSERT_EQ(box->Labels().size(), 7u);
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_errorbox_ranges")).isEmpty());
}

TEST_F(ErrorBoxOnScreen, AHoveredLabelWithItsButtons)
{
    Fill();
    timers.Advance(250);
    ASSERT_GE(box->Labels().size(), 3u);
    auto* label = box->Labels()[1];
    QTest::mouseMove(label, QPoint(20, label->height() / 2));
    // Called directly so that the buttons are made at once, without relying on when the display
    // delivers the mouse move.
    label->PrepareHover(false);
    QApplication::processEvents();
    // Has to stop the test here, because the next line uses the pointer.
    ASSERT_NE(label->HideButton(), nullptr);
    EXPECT_TRUE(label->HideButton()->isVisible());
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_errorbox_hover")).isEmpty());
    // Unfolded: the extended text under the message.
    label->MoreButton()->click();
    // Unfolding changes the height of the label, so the box gets its full delay again to arrange
    // the labels before the picture.
    timers.Advance(250);
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_errorbox_unfolded")).isEmpty());
}

// Creates panels and buttons from the resource form by name and sets them in two rows, panels at
// 10 and buttons at 60. All are added before show(), because Qt does not show children added to a
// window that is already visible.
TEST_F(ErrorBoxOnScreen, TheResourceFormsPanels)
{
    QWidget panels;
    panels.resize(260, 130);

    TCalloutPanel* buttons = ResourceForm()->NewCalloutPanel(QStringLiteral("cButtonsPanel"), &panels);
    buttons->move(10, 10);
    // Full opacity makes the buttons panel plainly visible in the picture.
    buttons->SetOpacity(1);
    TCalloutPanel* info = ResourceForm()->NewCalloutPanel(QStringLiteral("cInfoPanel"), &panels);
    info->move(190, 10);
    TFMXSpeedButton* more = ResourceForm()->NewSpeedButton(QStringLiteral("bMore"), &panels);
    more->move(10, 60);
    TFMXSpeedButton* close = ResourceForm()->NewSpeedButton(QStringLiteral("bClose1"), &panels);
    close->move(80, 60);
    panels.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panels));
    EXPECT_FALSE(testsupport::SaveScreenshot(panels, QStringLiteral("editor_resourceform_panels")).isEmpty());
}

} // namespace
