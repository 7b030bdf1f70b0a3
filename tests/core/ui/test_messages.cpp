/*
 * Sends message boxes and wait cursor calls to a RecordingUI and compares what arrives with what
 * was asked for. The recorder stands in for the desktop: it keeps the boxes, hands back prepared
 * answers and lists call names in order. The wait cursor depth lives outside the fixture, so it is
 * reset around the fixture's tests. The last test does without the fixture because it needs the UI
 * service to be absent.
 */
#include "core/ui/messages.h"
#include "platform/runtime/services.h"

#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using namespace core;
using namespace platform;
using testsupport::RecordingUI;

namespace {

class MessagesTest : public ::testing::Test
{
protected:
    // A depth left above zero would keep the next BeginWaitCursor from showing the hourglass.
    void SetUp() override { ResetWaitCursor(); }
    void TearDown() override { ResetWaitCursor(); }
    RecordingUI ui;
};

} // namespace

TEST_F(MessagesTest, ShowMessageBoxCaptionFollowsTheIcon)
{
    struct Case
    {
        uint32_t flags;
        QString caption;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, u"Informacja"_qs},
        {MB_OK | MB_ICONERROR, u"Błąd !"_qs},
        {MB_OK | MB_ICONWARNING, u"Uwaga !"_qs},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, u"Uwaga !"_qs},
        {MB_OKCANCEL, QString()},
        {MB_OK | 0x50, QString()}, // not an icon value
        {MB_ICONINFORMATION | MB_TOPMOST | MB_TASKMODAL, u"Informacja"_qs},
    };
    for (const Case& c : cases) {
        FZ_ROW(c.flags);
        // Boxes grows with each call; without the clear, the size check would fail from the second
        // row on.
        ui.Boxes.clear();
        ShowMessageBox(u"Tekst komunikatu"_qs, c.flags);
        ASSERT_EQ(ui.Boxes.size(), 1);
        EXPECT_EQ(ui.Boxes[0].Caption, c.caption) << "flags 0x" << std::hex << c.flags;
        EXPECT_EQ(ui.Boxes[0].Text, u"Tekst komunikatu"_qs);
        EXPECT_EQ(ui.Boxes[0].Flags, c.flags);
    }
}

TEST_F(MessagesTest, BoxesReturnTheButtonPressed)
{
    ui.BoxAnswers = {IDNO, IDRETRY};
    EXPECT_EQ(ShowMessageBox(u"Zapisać?"_qs, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AppMessageBox(u"Nie można zapisać."_qs, u"Zapis"_qs, MB_RETRYCANCEL), IDRETRY);
    // IDCANCEL is the third of the Yes, No and Cancel buttons.
    EXPECT_EQ(AppMessageBox(u"x"_qs, u"y"_qs, MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL); // queue empty
    ASSERT_EQ(ui.Boxes.size(), 3);
    EXPECT_EQ(ui.Boxes[1].Caption, u"Zapis"_qs);
}

TEST_F(MessagesTest, ShowInfoUsesTheApplicationTitle)
{
    ui.Title = u"Formularze 2025"_qs;
    ShowInfo(u"Wobec tego zapraszam ponownie."_qs);
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Caption, u"Formularze 2025"_qs);
    EXPECT_EQ(ui.Boxes[0].Flags, MB_OK | MB_ICONINFORMATION);
}

TEST_F(MessagesTest, WaitCursorNestsAndExtraEndsDoNothing)
{
    BeginWaitCursor();
    BeginWaitCursor();
    EXPECT_EQ(WaitCursorDepth(), 2);
    EndWaitCursor();
    EndWaitCursor();
    EndWaitCursor();
    EXPECT_EQ(WaitCursorDepth(), 0);
    // Depth runs 1, 2, 1, 0, 0: the UI hears of the step from 0 to 1 and of the step back to 0,
    // not of the nested pair or the surplus end.
    EXPECT_EQ(ui.Names(), (QStringList{u"ShowWaitCursor"_qs, u"RestoreCursor"_qs}));

    // After a full unwind the next begin shows the hourglass again.
    {
        TWaitCursor wait;
        TWaitCursor inner;
        EXPECT_EQ(WaitCursorDepth(), 2);
    }
    EXPECT_EQ(WaitCursorDepth(), 0);
    EXPECT_EQ(ui.CountOf(u"ShowWaitCursor"_qs), 2);
    EXPECT_EQ(ui.CountOf(u"RestoreCursor"_qs), 2);
}

TEST(MessagesHeadless, BoxWithoutUserInterfaceIsClosed)
{
    ASSERT_EQ(platform::Service<platform::IUIServices>(), nullptr);
    EXPECT_EQ(ShowMessageBox(u"Usunąć?"_qs, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    // Without an MB_DEFBUTTON flag OK is the default, yet IDCANCEL is expected: a box that cannot
    // be shown counts as dismissed, not as confirmed by its default button.
    EXPECT_EQ(ShowMessageBox(u"Kontynuować?"_qs, MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
}
