// The editor's layout: the caption that scrolls when it is wider than the field, the
// context menu 100 ms after it was asked for (and kept closed when the host refuses).

#include "editor/classes/fieldeditor.h"
#include "editor/classes/mainlayout.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"

#include <QMenu>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace editor;

TEST(MainLayout, ALongCaptionScrollsBackAndForthAndAShortOneStandsStill)
{
    // The width is set before the text, since scrolling depends on how far the caption exceeds it.
    TMainLayout layout;
    layout.resize(60, 20);
    layout.SetText(QStringLiteral("Kwota"));
    // The caption's width depends on the font at hand, so the short case is checked only where it
    // really fits.
    if (layout.CaptionWidth() < 60) {
        EXPECT_EQ(layout.CaptionAnimation(), nullptr);
    }
    layout.SetText(QStringLiteral("Przychód z działalności gospodarczej prowadzonej osobiście"));
    const qreal caption = layout.CaptionWidth();
    ASSERT_GT(caption, 60);
    ASSERT_NE(layout.CaptionAnimation(), nullptr);
    EXPECT_EQ(layout.CaptionAnimation()->startValue().toReal(), 0);
    // The text runs 100 pixels past the point where its end is visible, at 100 pixels a second. A
    // caption 300 wide would end at 60 - 300 - 100 = -340 and take 3400 ms.
    EXPECT_DOUBLE_EQ(layout.CaptionAnimation()->endValue().toReal(), 60 - caption - 100);
    EXPECT_EQ(layout.CaptionAnimation()->duration(), qRound((caption - 60 + 100) / 100 * 1000));
    // A caption that fits again: no animation, back at the start.
    layout.SetTextX(-30);
    // The offset was moved to -30 first, so the 0 expected below shows a real reset.
    layout.SetText(QString());
    EXPECT_EQ(layout.CaptionAnimation(), nullptr);
    EXPECT_EQ(layout.TextX(), 0);
}

TEST(MainLayout, TheContextMenuOpens100MsLaterUnlessTheHostRefuses)
{
    testsupport::ManualTimers timers;
    QWidget page;
    page.resize(200, 100);
    platform::IntfPtr<testsupport::TEditorDoc> engine(core::New<testsupport::TEditorDoc>());
    platform::IntfPtr<model::IVKD5DaneDokumentu> data =
        core::New<model::TVKD5DaneDokumentu>(engine.Get(), nullptr, QString());
    platform::IntfPtr<testsupport::TEditorField> box(core::New<testsupport::TEditorField>());
    box->symbol = QStringLiteral("1");
    auto* rect = new TFieldRectangle(&page, box.Get(), data.Get());
    TMainCheckBoxEditor editor(&page, rect, u',', u' ', QStringLiteral("dd-MM-yyyy"), u'-');
    page.show();
    int asked = 0;
    bool allow = false;
    // The host answers through Popup; the counter tells a refused menu from one that was not asked
    // for.
    editor.OnPopupMenu = [&](TMainFieldEditor* Sender, QPointF, bool& Popup) {
        EXPECT_EQ(Sender, &editor);
        ++asked;
        Popup = allow;
    };
    editor.ContextMenu();
    editor.ContextMenu(); // one timer
    // Stopping at 99 and then adding 1 pins the delay from both sides.
    timers.Advance(99);
    EXPECT_EQ(asked, 0);
    timers.Advance(1);
    EXPECT_EQ(asked, 1);
    // After a refusal the menu object exists but stays hidden.
    ASSERT_NE(editor.PopupMenu(), nullptr);
    EXPECT_FALSE(editor.PopupMenu()->isVisible());
    allow = true;
    // The first timer is spent, so a new request waits its own 100 ms and asks the host again.
    editor.ContextMenu();
    timers.Advance(100);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(editor.PopupMenu()->isVisible());
    editor.PopupMenu()->hide();
    EXPECT_TRUE(rect->Selected());
}
