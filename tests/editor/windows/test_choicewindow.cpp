/*
 * Checks the choice window, which shows "name=value" lines as a flat list or, once a line is
 * indented, as a tree, and narrows them by a typed phrase. The fixture drives one window directly
 * and moves its timers by hand, because a search waits 250 ms and a double click closes after 200
 * ms. Small helpers turn the list and the tree into string lists that a test can compare whole. A
 * choice is answered as the index of a line among the items handed in, however the rows were
 * narrowed. The last tests go through ShowChoiceWindow with queued answers in place of the user.
 */
#include "editor/controls/listbox.h"
#include "editor/controls/treeview.h"
#include "editor/windows/choicewindow.h"
#include "editor/windows/fieldwindows.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// Makes lines such as "p 3=3", numbered from 0, so a Count of 1001 ends at 1000. The prefix must
// hold no place markers like %2, since the later arg calls would fill them.
QStringList ChoiceNumbered(int Count, const QString& Prefix)
{
    QStringList lines;
    for (int i = 0; i < Count; ++i)
        lines << QStringLiteral("%1 %2=%3").arg(Prefix).arg(i).arg(i);
    return lines;
}

QStringList ChoiceShownRows(const TTarn2LibFMXListBox* List)
{
    QStringList rows;
    for (int i = 0; i < List->count(); ++i)
        rows << List->item(i)->text();
    return rows;
}

// The tree's items depth first, each indented by two spaces per level.
void ChoiceTreeLines(const QTreeWidgetItem* Item, int Level, QStringList& Lines)
{
    // The item comes before its children, so the lines keep the order of the tree from top to
    // bottom. An item with empty text still gives a line, made of its indentation alone.
    Lines << QString(Level * 2, QLatin1Char(' ')) + Item->text(0);
    for (int i = 0; i < Item->childCount(); ++i)
        ChoiceTreeLines(Item->child(i), Level + 1, Lines);
}

QStringList ChoiceTree(const TTarn2LIBFMXTreeView* Tree)
{
    QStringList lines;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        ChoiceTreeLines(Tree->topLevelItem(i), 0, lines);
    return lines;
}

class ChoiceWindow : public ::testing::Test
{
protected:
    testsupport::ManualTimers timers;
    TFMOknoWyboru window;

    void Type(const QString& Phrase)
    {
        // The search runs 250 ms after the text changes. Without the advance a test would still
        // read the old rows.
        window.eSzukaj->setText(Phrase);
        timers.Advance(250);
    }
};

TEST_F(ChoiceWindow, OneIndentedLineMakesTheWholeWindowATree)
{
    window.SetCaption_Value(true);
    window.SetItems({QStringLiteral("Kraków=1261"), QStringLiteral("Łódź=1061")});
    EXPECT_FALSE(window.UseTreeView());
    EXPECT_FALSE(window.ListBox->isHidden());
    EXPECT_TRUE(window.TreeView->isHidden());
    EXPECT_EQ(ChoiceShownRows(window.ListBox), (QStringList{QStringLiteral("Kraków"), QStringLiteral("Łódź")}));

    // One leading space puts Kraków a level below Małopolskie, and Łódzkie, without a space, is
    // back at the top. The list is emptied as the tree takes over.
    window.SetItems({QStringLiteral("Małopolskie=12"), QStringLiteral(" Kraków=1261"), QStringLiteral("Łódzkie=10")});
    EXPECT_TRUE(window.UseTreeView());
    EXPECT_TRUE(window.ListBox->isHidden());
    EXPECT_EQ(window.ListBox->count(), 0);
    EXPECT_EQ(ChoiceTree(window.TreeView),
              (QStringList{QStringLiteral("Małopolskie"), QStringLiteral("  Kraków"), QStringLiteral("Łódzkie")}));
}

TEST_F(ChoiceWindow, WithoutCaptionsTheValuesAreShown)
{
    // The line without an equals sign has no value and shows as an empty row. It keeps its place,
    // so the third row still answers index 2.
    window.SetItems({QStringLiteral("a=Pierwsza"), QStringLiteral("bez znaku równości"), QStringLiteral("b=Druga")});
    EXPECT_EQ(ChoiceShownRows(window.ListBox),
              (QStringList{QStringLiteral("Pierwsza"), QString(), QStringLiteral("Druga")}));
    window.ListBox->SetItemIndex(2);
    EXPECT_EQ(window.SelectIndex(), 2);
}

TEST_F(ChoiceWindow, TheSearchNarrowsInAnyCaseAfter250Ms)
{
    window.SetCaption_Value(true);
    window.SetItems({QStringLiteral("Gmina Łódź=1"), QStringLiteral("Gmina Kraków=2"), QStringLiteral("ŁÓDZKIE=3")});
    window.eSzukaj->setText(QStringLiteral("  łód "));
    timers.Advance(249);
    EXPECT_EQ(window.ListBox->count(), 3);
    timers.Advance(1);
    EXPECT_EQ(ChoiceShownRows(window.ListBox), (QStringList{QStringLiteral("Gmina Łódź"), QStringLiteral("ŁÓDZKIE")}));
    window.ListBox->SetItemIndex(1);
    EXPECT_EQ(window.SelectIndex(), 2) << "a row answers its line";
}

TEST_F(ChoiceWindow, MoreThan1000HitsShowANoticeInsteadOfRows)
{
    struct Case
    {
        const char* name;
        bool tree;
        QString phrase;
        int rows;
        QString notice;
    };
    const QString ask = QStringLiteral("Proszę o wpisanie szukanej frazy");
    const QString longer = QStringLiteral("Zbyt dużo wyników. Proszę o wydłużenie / zmianę szukanej frazy.");
    const Case cases[] = {
        {"list, no phrase", false, QString(), 0, ask},
        {"list, a phrase all match", false, QStringLiteral("gmina"), 0, longer},
        {"list, a narrower phrase", false, QStringLiteral("gmina 100"), 2, QString()},
        {"tree, no phrase", true, QString(), 1, ask},
        {"tree, a phrase all match", true, QStringLiteral("gmina"), 1, longer},
        {"tree, a narrower phrase", true, QStringLiteral("gmina 100"), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes over from the fixture's timers for this case. It must stand before the window,
        // which then uses it and is gone before it.
        testsupport::ManualTimers caseTimers;
        TFMOknoWyboru w;
        w.SetCaption_Value(true);
        QStringList items = ChoiceNumbered(1001, QStringLiteral("Gmina"));
        // The comma makes both calls one statement under the if. The heading is put first, then
        // each Gmina gets a leading space. The heading does not hold that word and stays at the
        // top level.
        if (c.tree)
            items.prepend(QStringLiteral("Województwo=")),
                items.replaceInStrings(QStringLiteral("Gmina"), QStringLiteral(" Gmina"));
        w.SetItems(items);
        w.eSzukaj->setText(c.phrase);
        caseTimers.Advance(250);
        EXPECT_EQ(w.ListBox->count(), c.rows);
        if (c.tree && c.rows == 1) {
            EXPECT_EQ(w.ListBox->item(0)->text(), c.notice);
            EXPECT_TRUE(w.TreeView->isHidden());
            EXPECT_EQ(w.TreeView->topLevelItemCount(), 0);
            w.ListBox->SetItemIndex(0);
            EXPECT_FALSE(w.CanChoose()) << "the notice row is no entry";
        } else if (!c.notice.isEmpty()) {
            EXPECT_FALSE(w.lInfo->isHidden());
            EXPECT_EQ(w.lInfo->text(), c.notice);
        } else {
            EXPECT_TRUE(w.lInfo->isHidden());
        }
        if (c.tree && c.notice.isEmpty()) {
            // "Gmina 100" and "Gmina 1000" under their heading.
            EXPECT_EQ(w.TreeView->topLevelItemCount(), 1);
            EXPECT_EQ(w.TreeView->topLevelItem(0)->childCount(), 2);
        }
    }
}

TEST_F(ChoiceWindow, AThousandHitsAreStillShown)
{
    // Exactly at the limit, which is itself allowed: the list is filled at once, with no phrase
    // and no timer moved.
    window.SetItems(ChoiceNumbered(1000, QStringLiteral("Gmina")));
    EXPECT_EQ(window.ListBox->count(), 1000);
    EXPECT_TRUE(window.lInfo->isHidden());
}

TEST_F(ChoiceWindow, ALineTwoLevelsDeeperGetsAnEmptyNodeShownOnlyWithAMatchBelowIt)
{
    window.SetCaption_Value(true);
    // Two spaces after a line of level 0 skip level 1, so an empty node fills the gap. In the
    // compared lines it is the one made of two spaces only.
    window.SetItems(
        {QStringLiteral("Mazowieckie=14"), QStringLiteral("  Warszawa=146501"), QStringLiteral("Podlaskie=20")});
    EXPECT_EQ(ChoiceTree(window.TreeView),
              (QStringList{QStringLiteral("Mazowieckie"), QStringLiteral("  "), QStringLiteral("    Warszawa"),
                           QStringLiteral("Podlaskie")}));
    Type(QStringLiteral("warsz"));
    EXPECT_EQ(ChoiceTree(window.TreeView),
              (QStringList{QStringLiteral("Mazowieckie"), QStringLiteral("  "), QStringLiteral("    Warszawa")}));
    // A match keeps the nodes above it but does not bring those below, so Warszawa and the empty
    // node go.
    Type(QStringLiteral("mazow"));
    EXPECT_EQ(ChoiceTree(window.TreeView), (QStringList{QStringLiteral("Mazowieckie")}));
    Type(QString());
    QTreeWidgetItem* empty = window.TreeView->topLevelItem(0)->child(0);
    window.TreeView->setCurrentItem(empty);
    EXPECT_FALSE(window.CanChoose()) << "an empty node stands for no line";
    EXPECT_EQ(window.SelectIndex(), -1);
}

TEST_F(ChoiceWindow, AHugeIndentationCountsAsTheDeepestLevel)
{
    window.SetCaption_Value(true);
    window.SetItems(
        {QStringLiteral("A=1"), QString(200000, QLatin1Char(' ')) + QStringLiteral("B=2"), QStringLiteral(" C=3")});
    ASSERT_TRUE(window.UseTreeView());
    QTreeWidgetItem* item = window.TreeView->topLevelItem(0);
    int levels = 0;
    // Goes down through the empty nodes. A is level 0 and B ends at kMaxDepth, which leaves levels
    // 1 to kMaxDepth - 1 for them, however many spaces were given.
    while (item->childCount() > 0 && item->child(0)->text(0).isEmpty()) {
        item = item->child(0);
        ++levels;
    }
    EXPECT_EQ(levels, TChoiceLines::kMaxDepth - 1) << "empty nodes down to the deepest level";
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(0), QStringLiteral("B"));
    EXPECT_EQ(window.TreeView->topLevelItem(0)->childCount(), 2) << "C goes back up under A";
    EXPECT_EQ(window.TreeView->topLevelItem(0)->child(1)->text(0), QStringLiteral("C"));
}

TEST_F(ChoiceWindow, AHeadingWithoutValueCannotBeChosenADoubleClickUnfoldsIt)
{
    window.SetCaption_Value(true);
    window.SetItems({QStringLiteral("Urzędy skarbowe="), QStringLiteral(" US Kraków-Nowa Huta=1206"),
                     QStringLiteral(" US Kraków-Podgórze=1207")});
    window.show();
    QTreeWidgetItem* heading = window.TreeView->topLevelItem(0);
    window.TreeView->setCurrentItem(heading);
    EXPECT_FALSE(window.CanChoose());
    window.Button1->click();
    EXPECT_TRUE(window.isVisible()) << "Wybierz with nothing choosable keeps the window open";
    EXPECT_FALSE(heading->isExpanded());
    // Emitting the signal runs the connected slots alone, without the tree's own mouse handling,
    // so the unfolding seen here is the window's work.
    emit window.TreeView->itemDoubleClicked(heading, 0);
    EXPECT_TRUE(heading->isExpanded());
    timers.Advance(200);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(window.eSzukaj, Qt::Key_Return);
    EXPECT_FALSE(heading->isExpanded()) << "Enter folds a heading";

    window.TreeView->setCurrentItem(heading->child(1));
    EXPECT_TRUE(window.CanChoose());
    EXPECT_EQ(window.SelectIndex(), 2);
    emit window.TreeView->itemDoubleClicked(heading->child(1), 0);
    timers.Advance(199);
    EXPECT_TRUE(window.isVisible());
    timers.Advance(1);
    EXPECT_FALSE(window.isVisible()) << "closed 200 ms after the double click";
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(ChoiceWindow, AHeadingWithAValueCanBeChosen)
{
    window.SetCaption_Value(true);
    window.SetItems({QStringLiteral("Grupa=G"), QStringLiteral(" Pozycja=P")});
    window.TreeView->setCurrentItem(window.TreeView->topLevelItem(0));
    EXPECT_TRUE(window.CanChoose());
    // The part that is not shown decides whether a heading can be chosen: the value when captions
    // are shown, the name when values are. "=Grupa" has an empty name, and the indentation of the
    // entry below it stands after the equals sign.
    window.SetCaption_Value(false);
    window.SetItems({QStringLiteral("=Grupa"), QStringLiteral("x= Pozycja")});
    window.TreeView->setCurrentItem(window.TreeView->topLevelItem(0));
    EXPECT_FALSE(window.CanChoose()) << "shown values: a heading needs a name";
}

TEST_F(ChoiceWindow, KeysOfTheSearchBoxMoveInTheList)
{
    window.SetItems(ChoiceNumbered(5, QStringLiteral("p")));
    window.show();
    // With no current row the window first takes the last one, 4, and then passes the key on. All
    // five rows lie within one page, so it ends at 0.
    QTest::keyClick(window.eSzukaj, Qt::Key_PageUp);
    EXPECT_EQ(window.ListBox->ItemIndex(), 0) << "the last row, then a page up";
    window.ListBox->setCurrentRow(-1);
    QTest::keyClick(window.eSzukaj, Qt::Key_End);
    EXPECT_EQ(window.ListBox->ItemIndex(), 4);
    QTest::keyClick(window.eSzukaj, Qt::Key_Up);
    EXPECT_EQ(window.ListBox->ItemIndex(), 3);
    EXPECT_TRUE(window.eSzukaj->text().isEmpty());
    QTest::keyClick(window.eSzukaj, Qt::Key_A);
    EXPECT_EQ(window.eSzukaj->text(), QStringLiteral("a")) << "other keys type";
}

TEST_F(ChoiceWindow, KeysOfTheSearchBoxMoveInTheTree)
{
    window.SetCaption_Value(true);
    window.SetItems({QStringLiteral("A=1"), QStringLiteral(" A1=2"), QStringLiteral("B=3")});
    window.show();
    QTest::keyClick(window.eSzukaj, Qt::Key_Home);
    EXPECT_EQ(window.TreeView->currentItem(), window.TreeView->topLevelItem(0)) << "the first item only";
    // A must be unfolded before Down is pressed. Only then is A1 the next item on show, otherwise
    // the key would go on to B.
    QTest::keyClick(window.eSzukaj, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(window.TreeView->topLevelItem(0)->isExpanded());
    QTest::keyClick(window.eSzukaj, Qt::Key_Down);
    EXPECT_EQ(window.SelectIndex(), 1);
    window.TreeView->setCurrentItem(nullptr);
    QTest::keyClick(window.eSzukaj, Qt::Key_Down);
    EXPECT_EQ(window.SelectIndex(), 1) << "the first item, and the key passed on";
}

TEST_F(ChoiceWindow, TheWindowKeepsItsMinimumSize)
{
    window.SetBounds(10, 20, 50, 40);
    // QRect::right() is the last column inside, x + width - 1, hence the + 1 before the margin of
    // 50. The 50 by 40 asked for is too small both ways, and the height becomes 113.
    EXPECT_EQ(window.width(), window.Button2->geometry().right() + 1 + 50);
    EXPECT_EQ(window.height(), 33 + 30 + 50);
    window.SetBounds(10, 20, 500, 300);
    EXPECT_EQ(window.size(), QSize(500, 300));
}

TEST(ChoiceWindowPlacement, UnderTheControlInsideTheForm)
{
    const QRect form(100, 50, 800, 600); // right edge 900, bottom 650
    const QSize size(397, 477);
    struct Row
    {
        const char* name;
        QRectF control;
        QPoint expected;
    };
    // For a window of 397 by 477, 80 + 20 + 3 = 103 fits as it is. At the bottom 600 + 20 + 3 +
    // 477 passes 650, giving y 173, and at the right 800 + 397 passes 900, giving x 503. A control
    // left of the form is pulled in to its left edge, 100.
    const Row rows[] = {
        {"3 below, left aligned", QRectF(150.4, 80, 100, 20), QPoint(150, 103)},
        {"at the form's bottom: moved up", QRectF(150, 600, 100, 20), QPoint(150, 650 - 477)},
        {"at the right edge: moved left", QRectF(800, 80, 100, 20), QPoint(900 - 397, 103)},
        {"left of the form", QRectF(20, 80, 100, 20), QPoint(100, 103)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChoiceWindowPosition(row.control, form, size), row.expected);
    }
    EXPECT_EQ(ChoiceWindowPosition(QRectF(0, 0, 10, 10), QRect(0, 0, 300, 300), size).y(), 0)
        << "taller than the form: its top";
}

TEST(ShowChoiceWindow, TheTextToSelectIsSelected250MsAfterOpening)
{
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    const QStringList items{QStringLiteral("Urząd Skarbowy w Kole=0209"), QStringLiteral("Urząd Skarbowy w Łodzi=1009"),
                            QStringLiteral("Urząd Skarbowy w Lublinie=0610")};
    QString caption;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* w = static_cast<TFMOknoWyboru*>(Dialog);
        caption = w->windowTitle();
        EXPECT_EQ(w->SelectIndex(), -1);
        timers.Advance(249);
        EXPECT_EQ(w->SelectIndex(), -1);
        timers.Advance(1);
        EXPECT_EQ(w->SelectIndex(), 1);
        w->Button1->click();
        return w->result();
    };
    EXPECT_EQ(ShowChoiceWindow(QStringLiteral("Urząd"), nullptr, items, QStringLiteral("urząd skarbowy w łodzi")), 1);
    EXPECT_EQ(caption, QStringLiteral("Urząd"));

    // The field's value, not its caption, finds the line as well.
    ui.ModalAnswers << [&](QDialog* Dialog) {
        timers.Advance(250);
        Dialog->accept();
        return Dialog->result();
    };
    EXPECT_EQ(ShowChoiceWindow(QStringLiteral("Urząd"), nullptr, items, QStringLiteral("0610")), 2);

    // The same line is selected as before, yet rejecting the dialog returns -1: the selection
    // alone is not an answer.
    ui.ModalAnswers << [&](QDialog* Dialog) {
        timers.Advance(250);
        Dialog->reject();
        return Dialog->result();
    };
    EXPECT_EQ(ShowChoiceWindow(QStringLiteral("Urząd"), nullptr, items, QStringLiteral("0610")), -1) << "cancelled";
}

TEST(ShowChoiceWindow, ADoubleClickedRowClosesTheWindowWithIt)
{
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* w = static_cast<TFMOknoWyboru*>(Dialog);
        w->ListBox->SetItemIndex(1);
        emit w->ListBox->itemDoubleClicked(w->ListBox->item(1));
        timers.Advance(200);
        return w->result();
    };
    EXPECT_EQ(ShowChoiceWindow(QStringLiteral("Tak/Nie"), nullptr, {QStringLiteral("Tak=1"), QStringLiteral("Nie=2")},
                               QString()),
              1);
}

TEST(ShowChoiceWindow, ItOpensUnderTheFieldAndAtTheFormsBottomMovesUp)
{
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    QWidget form;
    form.setGeometry(100, 100, 800, 600);
    auto* field = new QWidget(&form);
    // 560 + 20 + 3 + 477 passes the form's height of 600, which forces the move up. 40 + 397 stays
    // within 800, so x remains the field's own.
    field->setGeometry(40, 560, 120, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QPoint at;
    QRect frame;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        at = Dialog->pos();
        frame = form.frameGeometry();
        return int(QDialog::Rejected);
    };
    ShowChoiceWindow(QStringLiteral("Lista"), field, {QStringLiteral("a=1")}, QString());
    EXPECT_EQ(at.x(), field->mapToGlobal(QPoint(0, 0)).x());
    // frameGeometry counts the window's frame, unlike geometry(), so the bottom edge meant here is
    // that of the whole window.
    EXPECT_EQ(at.y() + 477, frame.y() + frame.height()) << "it ends at the form's bottom edge";
}

} // namespace
