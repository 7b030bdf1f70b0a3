/*
 * Checks the message box, which keeps a list of records and, a short while after a change, lays
 * them out as labels sorted by range. Messages go in through AddError, then the tests move the
 * timers by hand and read the labels, the counts and the text form. Clicks on the labels, their
 * buttons and their menu come back as callbacks and as changes to the records. Hiding works by
 * identifier, so a hidden message stays in the list and can be restored. The last test covers the
 * layout widget alone.
 */
#include "editor/controls/resourceform.h"
#include "editor/controls/speedbutton.h"
#include "editor/windows/errorbox.h"
#include "tests/editor/editor_environment.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;

namespace {

class ErrorBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The box must be visible in the end, since a hidden one puts off its arranging. The
        // height of 10 is only a start: with auto height the labels set it.
        box.resize(600, 10);
        box.SetAutoHeight(true);
        box.show();
    }
    // The labels' texts, top to bottom.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto* label : box.Labels())
            texts << label->Text();
        return texts;
    }
    // Clicks the item tagged Tag of the label's menu on show.
    void ClickMenuItem(TFMErrorBox::TMainFMXHTMLLabel* Label, int Tag)
    {
        // An ASSERT_ ends only this helper and not the test that called it. The caller's own
        // checks afterwards then show that the click did not take place.
        QMenu* menu = Label->PopupMenu();
        ASSERT_NE(menu, nullptr);
        auto* item = qobject_cast<QAction*>(TResourceForm::FindControl(menu, Tag));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

    testsupport::ManualTimers timers;
    TFMErrorBox box;
};

TEST_F(ErrorBox, ASecondMessageOfOneIdentifierIsDropped)
{
    box.AddError(QStringLiteral("a"), QStringLiteral("pierwszy"), er_Mid, {}, {}, 0);
    // The first message wins even against a higher range. The one after it has neither identifier
    // nor text and is not added, so the count stays 1.
    box.AddError(QStringLiteral("a"), QStringLiteral("drugi"), er_High, {}, {}, 0);
    box.AddError(QString(), QString(), er_High, {}, {}, 0);
    ASSERT_EQ(box.ErrorCount(), 1);
    EXPECT_EQ(box.GetErrRec(0).Text, QStringLiteral("pierwszy"));
    box.AddError(QString(), QStringLiteral("bez identyfikatora"), er_info, {}, {}, 0);
    EXPECT_EQ(box.GetErrRec(1).ID, QStringLiteral("bez identyfikatora")) << "the text stands for the identifier";
    EXPECT_EQ(box.GetErrRec(5).ID, QString()) << "out of range: an empty record";
}

TEST_F(ErrorBox, ArrangesHighestRangeFirstFiftyMillisecondsLater)
{
    // Added as info, high, low and shown as high, low, info. The list itself keeps the order of
    // adding, which is why the label in the middle answers index 2.
    box.AddError(QStringLiteral("i"), QStringLiteral("informacja"), er_info, {}, {}, 0);
    box.AddError(QStringLiteral("h"), QStringLiteral("błąd"), er_High, {}, {}, 0);
    box.AddError(QStringLiteral("l"), QStringLiteral("uwaga"), er_Low, {}, {}, 0);
    timers.Advance(49);
    EXPECT_TRUE(box.Labels().empty());
    timers.Advance(1);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("błąd"), QStringLiteral("uwaga"), QStringLiteral("informacja")}));
    const auto& labels = box.Labels();
    EXPECT_FALSE(labels[0]->TopLine());
    EXPECT_TRUE(labels[1]->TopLine());
    EXPECT_EQ(labels[0]->Background(), 0xFFFF6347u);
    EXPECT_EQ(labels[0]->Fill(), 0xFFFFFFFFu);
    EXPECT_TRUE(labels[0]->Font().bold());
    EXPECT_TRUE(labels[2]->Font().italic());
    EXPECT_EQ(labels[1]->Background(), 0xFFFFF0F0u);
    EXPECT_EQ(labels[1]->MyIndex(), 2) << "the label knows its message by its index in the list";
    // Each label begins where the one above ends, without a gap, and the sum of the heights is the
    // box's own.
    int y = 0;
    for (const auto* label : labels) {
        EXPECT_EQ(label->y(), y);
        EXPECT_EQ(label->width(), box.width());
        y += label->height();
    }
    EXPECT_EQ(box.height(), y) << "the box takes the height of its labels";
    EXPECT_EQ(box.ErrorRange(), er_High);
}

TEST_F(ErrorBox, AHiddenMessageIsNotShownCountedOrRanked)
{
    // Identifiers stand one to a line, ended by CR LF. No message here has zzz, and HideErrors
    // still gives it back at the end.
    box.SetHideErrors(QStringLiteral("h\r\nzzz\r\n"));
    box.AddError(QStringLiteral("h"), QStringLiteral("ukryty"), er_High, {}, {}, 0);
    box.AddError(QStringLiteral("m"), QStringLiteral("widoczny"), er_Mid, {}, {}, 0);
    EXPECT_TRUE(box.GetErrRec(0).Hide);
    EXPECT_EQ(box.ErrorCount(), 2) << "the plain count counts all";
    EXPECT_EQ(box.ErrorCount(true), 1);
    // The hidden message does have this range, but a count by range leaves it out even with the
    // first argument false.
    EXPECT_EQ(box.ErrorCount(false, {er_High}), 0);
    EXPECT_EQ(box.ErrorCount(false, {er_Mid, er_High}), 1);
    EXPECT_EQ(box.ErrorRange(), er_Mid);
    timers.Advance(50);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("widoczny")});
    box.SetHidenVisible(true);
    timers.Advance(50);
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("ukryty"), QStringLiteral("widoczny")}));
    EXPECT_EQ(box.Labels()[0]->Background(), TFMErrorBox::kHiddenBackground);
    EXPECT_EQ(box.HideErrors(), QStringLiteral("h\r\nzzz\r\n"));
}

TEST_F(ErrorBox, LongMessagesFoldAtTwoHundredCharacters)
{
    // 150 lies between the 100 characters a folded text keeps and the 200 at which folding sets
    // in, so this text is shown whole. 201 is one too many, and the change from b to c falls
    // exactly at the cut.
    const QString medium(150, u'a');
    const QString long201 = QString(100, u'b') + QString(101, u'c');
    box.AddError(QStringLiteral("m"), medium, er_Mid, {}, {}, 0);
    box.AddError(QStringLiteral("l"), long201, er_Low, {}, {}, 0);
    timers.Advance(50);
    ASSERT_EQ(box.Labels().size(), 2u);
    EXPECT_EQ(box.Labels()[0]->Text(), medium);
    EXPECT_EQ(box.Labels()[1]->Text(), QString(100, u'b') + QStringLiteral("..."));
    timers.Advance(200); // the "more" buttons show without hovering
    EXPECT_EQ(box.Labels()[0]->MoreButton(), nullptr) << "150 characters have nothing more";
    TFMXSpeedButton* more = box.Labels()[1]->MoreButton();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("[więcej>]"));
    EXPECT_FALSE(box.Labels()[1]->HideButton()->isVisible()) << "no hide button without hovering";
    int changes = 0;
    box.OnChangeError = [&](QObject*) { ++changes; };
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(box.GetErrRec(1).UseTextExt);
    // The text changes with the click itself, while the button's new caption is read after another
    // 200 ms.
    EXPECT_EQ(box.Labels()[1]->Text(), long201);
    timers.Advance(200);
    EXPECT_EQ(box.Labels()[1]->MoreButton()->text(), QStringLiteral("[<mniej]"));
}

TEST_F(ErrorBox, UnfoldedTextsJoinTheExtendedText)
{
    TErrRec rec;
    // The extended text normally goes on a new line. When it begins with the short text it
    // replaces it, so Błąd does not stand there twice.
    rec.Text = QStringLiteral("Błąd");
    rec.TextExt = QStringLiteral("Szczegóły");
    rec.UseTextExt = true;
    EXPECT_EQ(rec.ShownText(), QStringLiteral("Błąd\nSzczegóły"));
    rec.TextExt = QStringLiteral("Błąd: szczegóły");
    EXPECT_EQ(rec.ShownText(), QStringLiteral("Błąd: szczegóły")) << "an extended text that begins with the text";
    rec.TextExt.clear();
    EXPECT_EQ(rec.ShownText(), QStringLiteral("Błąd"));
    EXPECT_FALSE(rec.HasMoreText());
}

TEST_F(ErrorBox, ErrorsAsTextJoinsTheFourFields)
{
    box.AddError(QStringLiteral("a"), QStringLiteral("jeden"), er_Low, {}, {}, 0);
    box.AddError(QStringLiteral("b"), QStringLiteral("dwa"), er_High, QStringLiteral("więcej"), QStringLiteral("D#1"),
                 0);
    // A tilde parts the fields and a # the messages. An empty field keeps its place, as the two
    // tildes after jeden show, and the order is that of adding, not of range.
    EXPECT_EQ(box.ErrorsAsText(), QStringLiteral("a~jeden~~#b~dwa~więcej~D#1"));
}

TEST_F(ErrorBox, TimedMessagesAgeAwayAndTheTimerStops)
{
    // The last argument is a lifetime counted in ticks of one second, and 0 means the message
    // stays. With 1, the first tick leaves it and the second removes it.
    box.AddError(QStringLiteral("t"), QStringLiteral("chwilowy"), er_info, {}, {}, 1);
    box.AddError(QStringLiteral("s"), QStringLiteral("stały"), er_info, {}, {}, 0);
    timers.Advance(1000);
    EXPECT_EQ(box.ErrorCount(), 2) << "one tick: still there";
    timers.Advance(1000);
    ASSERT_EQ(box.ErrorCount(), 1) << "two ticks: gone";
    EXPECT_EQ(box.GetErrRec(0).ID, QStringLiteral("s"));
    // Lets an arrangement still waiting run out, so that it is not counted among the active
    // timers.
    timers.Advance(50);
    const int before = timers.source.ActiveCount();
    timers.Advance(5000);
    EXPECT_EQ(box.ErrorCount(), 1);
    EXPECT_LE(timers.source.ActiveCount(), before) << "no ageing without timed messages";
}

TEST_F(ErrorBox, TheMessageMenuHidesAndRestoresByTag)
{
    QStringList reported;
    box.OnHideError = [&](QObject* sender, const QString& id, bool hide) {
        reported << id + (hide ? u'+' : u'-');
        EXPECT_NE(qobject_cast<QAction*>(sender), nullptr) << "the menu item is the sender";
    };
    box.AddError(QStringLiteral("x"), QStringLiteral("do ukrycia"), er_Mid, {}, {}, 0);
    box.AddError(QStringLiteral("y"), QStringLiteral("zostaje"), er_Low, {}, {}, 0);
    timers.Advance(50);
    auto* label = box.Labels()[0];
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    QMenu* menu = label->PopupMenu();
    ASSERT_NE(menu, nullptr);
    // The tags tell the menu items apart: 2 hides or restores, 3 unfolds, 4 follows the link.
    EXPECT_FALSE(qobject_cast<QAction*>(TResourceForm::FindControl(menu, 4))->isEnabled()) << "no link";
    EXPECT_FALSE(qobject_cast<QAction*>(TResourceForm::FindControl(menu, 3))->isEnabled()) << "nothing more";
    ClickMenuItem(label, 2);
    EXPECT_EQ(reported, QStringList{QStringLiteral("x+")});
    EXPECT_TRUE(box.GetErrRec(0).Hide);
    EXPECT_EQ(box.HideErrors(), QStringLiteral("x\r\n"));
    // No timer is moved before this check: hiding from the menu rearranges at once, unlike
    // AddError.
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("zostaje")});
    // Shown again while hidden ones show: the menu restores it.
    box.SetHidenVisible(true);
    timers.Advance(50);
    label = box.Labels()[0];
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(qobject_cast<QAction*>(TResourceForm::FindControl(label->PopupMenu(), 2))->text(),
              QStringLiteral("Przywróć tę wiadomość"));
    ClickMenuItem(label, 2);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("x+"), QStringLiteral("x-")}));
    EXPECT_FALSE(box.GetErrRec(0).Hide);
    // Restoring also takes the identifier out of the hide list, which is empty again.
    EXPECT_EQ(box.HideErrors(), QString());
}

TEST_F(ErrorBox, LinksAreFollowedByClickAndMenu)
{
    QStringList links;
    box.OnGotoLink = [&](QObject* sender, const QString& link) {
        // Here the sender is the box, whereas OnHideError passes the menu item.
        EXPECT_EQ(sender, &box);
        links << link;
    };
    box.AddError(QStringLiteral("a"), QStringLiteral("z odnośnikiem"), er_Mid, QStringLiteral("opis"),
                 QStringLiteral("D1#12"), 0);
    box.AddError(QStringLiteral("b"), QStringLiteral("bez"), er_Low, {}, {}, 0);
    timers.Advance(50);
    QTest::mouseClick(box.Labels()[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(links.isEmpty()) << "a message without a link does nothing";
    QTest::mouseClick(box.Labels()[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(links, QStringList{QStringLiteral("D1#12")});
    auto* label = box.Labels()[0];
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    // The extended text is enough to enable unfolding, though the message is far below 200
    // characters.
    EXPECT_TRUE(qobject_cast<QAction*>(TResourceForm::FindControl(label->PopupMenu(), 3))->isEnabled());
    ClickMenuItem(label, 4);
    EXPECT_EQ(links.size(), 2);
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    ClickMenuItem(label, 3);
    EXPECT_TRUE(box.GetErrRec(0).UseTextExt) << "the menu unfolds too";
    EXPECT_EQ(box.Labels()[0]->Text(), QStringLiteral("z odnośnikiem\nopis"));
}

TEST_F(ErrorBox, TheHideButtonsMenu)
{
    box.AddError(QStringLiteral("a"), QStringLiteral("wiadomość"), er_Mid, {}, {}, 0);
    timers.Advance(50);
    auto* label = box.Labels()[0];
    // Puts up the hover buttons without a real mouse move. The hide button otherwise stays out of
    // sight.
    label->PrepareHover(false);
    ASSERT_NE(label->HideButton(), nullptr);
    EXPECT_TRUE(label->HideButton()->isVisible());
    EXPECT_EQ(label->HideButton()->x(), label->width() - label->HideButton()->width() - 1);
    QTest::mouseClick(label->HideButton(), Qt::LeftButton);
    QMenu* menu = label->PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Pozostaw bez zmian"));
    ClickMenuItem(label, 2);
    EXPECT_TRUE(box.GetErrRec(0).Hide);
}

TEST_F(ErrorBox, AutoWidthTakesTheWidestLabel)
{
    box.SetAutoWidth(true);
    // The second text is wider and sets the width. The box, 600 wide at the start, must shrink to
    // it and yet stay wider than the first text.
    box.AddError(QStringLiteral("a"), QStringLiteral("krótki"), er_Mid, {}, {}, 0);
    box.AddError(QStringLiteral("b"), QStringLiteral("znacznie dłuższy tekst wiadomości"), er_Mid, {}, {}, 0);
    timers.Advance(50);
    ASSERT_EQ(box.Labels().size(), 2u);
    EXPECT_LT(box.width(), 600);
    EXPECT_GT(box.width(), box.Labels()[0]->fontMetrics().horizontalAdvance(QStringLiteral("krótki")));
    box.Clear();
    EXPECT_EQ(box.ShowExtIndex, -1);
    timers.Advance(50);
    EXPECT_TRUE(box.Labels().empty());
    EXPECT_EQ(box.height(), 0);
}

TEST_F(ErrorBox, AHiddenBoxDoesNotArrangeUntilShown)
{
    box.hide();
    box.AddError(QStringLiteral("a"), QStringLiteral("czeka"), er_Mid, {}, {}, 0);
    timers.Advance(50);
    EXPECT_TRUE(box.Labels().empty());
    box.show();
    EXPECT_EQ(box.Labels().size(), 1u) << "showing arranges at once";
}

TEST(FMLayout, AddsObjectsOnTopWithoutRealigning)
{
    TFMLayout layout;
    auto* first = new QWidget(&layout);
    first->setGeometry(10, 10, 50, 50);
    auto* child = new QWidget;
    child->setGeometry(20, 20, 30, 30);
    // The child had no parent, so the layout now owns it and deletes it. Qt draws the last child
    // on top, and the geometry must come through unchanged.
    layout.AddObject(child);
    EXPECT_EQ(child->parentWidget(), &layout);
    EXPECT_EQ(layout.children().last(), child);
    EXPECT_EQ(child->geometry(), QRect(20, 20, 30, 30));
    auto* inner = new QWidget(child);
    // LayoutOf goes up the parents: inner, child, layout. A widget with no layout above it gives
    // null.
    EXPECT_EQ(TFMLayout::LayoutOf(inner), &layout);
    QWidget lone;
    EXPECT_EQ(TFMLayout::LayoutOf(&lone), nullptr);
}

} // namespace
