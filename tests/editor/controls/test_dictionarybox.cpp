/*
 * Drives a dictionary completion box attached to a memo and checks the list, the text in the memo
 * and the callbacks. The fixture gives the box three phrases, switches it on and attaches it to a
 * memo in a small window; typed keys then reach the box through hooks on the memo. The box reacts
 * to a change only after a delay, so the helpers advance a manual clock after the keys, and tests
 * that send keys directly look at the state before that step. Further tests cover the lifetime of
 * box and memo, the choice of the current word and the row heights of the list.
 */
#include "editor/controls/dictionarybox.h"
#include "editor/controls/htmlmemo.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/testkit.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// The capital first letter matters: tests type the word in lower case to see that the typed prefix
// keeps its case while only the tail comes from the phrase.
const QString kDictWyn = QStringLiteral("Wynagrodzenie");

class DictionaryBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        memo = new THTMLMemo(&window);
        memo->setGeometry(10, 10, 200, 40);
        window.show();
        // Two phrases share the prefix "Wyn" and one does not, so a filter on it must leave
        // exactly two rows.
        box.SetStrings(QStringList({kDictWyn, QStringLiteral("Wynik"), QStringLiteral("Zasiłek")}));
        box.SetWordsSeparate(true);
        box.SetEnable(true);
        box.SetEditControl(memo);
        // Lets work that is due right after attaching run now, so it does not fall into the first
        // step of a test.
        timers.Advance(1);
    }
    // Types the keys one by one, then lets the change step run.
    void Type(const QString& Keys)
    {
        QTest::keyClicks(memo, Keys);
        timers.Advance(100);
    }
    void Key(Qt::Key Key)
    {
        QTest::keyClick(memo, Key);
        timers.Advance(100);
    }
    // Returns the row texts in the order shown, which lets a test compare the filtered list as a
    // whole.
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < box.ListBox()->count(); ++i)
            rows << box.ListBox()->item(i)->text();
        return rows;
    }
    QString Selected() { return memo->GetEditSelText(); }

    // Members are destroyed in reverse order: the box goes first and detaches while the memo still
    // exists, then the window with the memo, and the clock last.
    testsupport::ManualTimers timers;
    QWidget window;
    THTMLMemo* memo = nullptr;
    TTarn2LibDictionaryBox box;
};

TEST_F(DictionaryBox, TypedPrefixIsCompletedWithTheTailSelected)
{
    Type(QStringLiteral("wyn"));
    EXPECT_EQ(Rows(), QStringList({kDictWyn, QStringLiteral("Wynik")}));
    EXPECT_TRUE(box.Visible());
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wynagrodzenie")) << "the typed prefix keeps its case";
    // The caret stays after the 3 typed letters and the completed 10 are selected, 13 in all. The
    // next typed key therefore replaces the suggestion.
    EXPECT_EQ(memo->GetEditSelStart(), 3);
    EXPECT_EQ(memo->GetEditSelLength(), 10);

    // The first Backspace removes only the selected tail, the second a typed letter. Completing
    // again after a deletion would make it impossible to shorten the word.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wyn")) << "Backspace brings no completion back";
    Key(Qt::Key_Backspace);
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wy"));
    Type(QStringLiteral("n"));
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wynagrodzenie")) << "typing completes again";
}

TEST_F(DictionaryBox, ArrowsPreviewOtherRowsAndEscapeDropsTheTail)
{
    Type(QStringLiteral("wyn"));
    Key(Qt::Key_Down);
    EXPECT_EQ(box.ListBox()->currentRow(), 1);
    // The preview swaps only the tail: "agrodzenie" goes and "ik" comes after the typed "wyn".
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wynik"));
    EXPECT_EQ(Selected(), QStringLiteral("ik"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wyn"));
    EXPECT_FALSE(box.Visible());
    // Well over the 100 ms the change step needs, so a reopening caused by the box's own edit
    // would show by now.
    timers.Advance(500);
    EXPECT_FALSE(box.Visible()) << "the box's own removal of the tail does not reopen the list";

    memo->SetEditText(QStringLiteral("x\r\ny"));
    memo->SetEditSelStart(0);
    timers.Advance(100);
    EXPECT_FALSE(box.Visible());
    Key(Qt::Key_Down);
    // The line break counts as two characters: x is at 0, CR at 1, LF at 2, and y on the second
    // line at 3.
    EXPECT_EQ(memo->GetEditSelStart(), 3) << "without the list the memo moves the caret";
}

TEST_F(DictionaryBox, CaretKeysAndSwitchingOffCloseTheList)
{
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right}) {
        FZ_ROW(QKeySequence(key).toString().toUtf8().constData());
        memo->SetEditText(QString());
        timers.Advance(100);
        Type(QStringLiteral("wyn"));
        ASSERT_TRUE(box.Visible());
        // The key is sent without moving the clock, so the list has to close during the key press
        // itself and not in the delayed step.
        QTest::keyClick(memo, key);
        EXPECT_FALSE(box.Visible());
        EXPECT_EQ(memo->GetEditSelLength(), 0) << "the key still moves the caret";
    }
    memo->SetEditText(QString());
    timers.Advance(100);
    Type(QStringLiteral("wyn"));
    ASSERT_TRUE(box.Visible());
    box.SetEnable(false);
    EXPECT_FALSE(box.Visible());
    EXPECT_FALSE(box.IsOpen());
    EXPECT_EQ(box.ListBox()->count(), 0);
    Type(QStringLiteral("w"));
    EXPECT_FALSE(box.Visible()) << "a disabled box does not follow the typing";
}

TEST_F(DictionaryBox, PhrasesDifferingInCaseAreBothListedAndEnterIgnoresCase)
{
    // The added phrase differs from the first one only in case. Both must be kept as separate
    // entries, although matching against the typed text ignores case.
    box.Strings().Add(QStringLiteral("wynagrodzenie"));
    Type(QStringLiteral("WYNAGRODZENIE"));
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_EQ(Rows().count(kDictWyn), 1);
    EXPECT_EQ(Rows().count(QStringLiteral("wynagrodzenie")), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("WYNAGRODZENIE")) << "accepted: no line break typed";
    // The caret ends up behind the 13 letters with nothing selected, and the capitals as typed are
    // kept.
    EXPECT_EQ(memo->GetEditSelStart(), 13);
    EXPECT_FALSE(box.Visible());
}

TEST_F(DictionaryBox, DelimiterAcceptsTheEqualWordAndFollowsIt)
{
    Type(QStringLiteral("Wynik"));
    ASSERT_TRUE(box.Visible());
    // The typed word already equals the phrase, so the space adds nothing to it beyond itself and
    // closes the list.
    Type(QStringLiteral(" "));
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("Wynik "));
    EXPECT_EQ(memo->GetEditSelStart(), 6);
    EXPECT_FALSE(box.Visible());
    EXPECT_EQ(box.OrgText(), QStringLiteral(" ")) << "right after a delimiter the word is the delimiter run";
}

TEST_F(DictionaryBox, FastTypingAcceptsWithoutRepeatingTheTail)
{
    // Twelve of thirteen letters are typed, so the suggested tail is the single letter "e".
    Type(QStringLiteral("wynagrodzeni"));
    ASSERT_EQ(Selected(), QStringLiteral("e"));
    // The last letter and the space come before the change step has run.
    QTest::keyClicks(memo, QStringLiteral("e "));
    // Only now does the delayed step run, with the word already complete. Adding the old tail once
    // more would give "wynagrodzeniee ".
    timers.Advance(100);
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wynagrodzenie "));
}

TEST_F(DictionaryBox, DeletingAPhraseFiresOnce)
{
    box.Strings().Add(QStringLiteral("wynagrodzenie"));
    QStringList deleted;
    box.SetOnDelete([&](QObject* sender, const QString& phrase) {
        EXPECT_EQ(sender, &box);
        deleted << phrase;
    });
    Type(QStringLiteral("wyn"));
    TListDictBox* list = box.ListBox();
    // The row is looked up by its exact text, so the test does not depend on the order in which
    // the two case twins are listed.
    const int row = Rows().indexOf(QStringLiteral("wynagrodzenie"));
    ASSERT_GE(row, 0);
    // The rectangle of an item is in viewport coordinates, so the click has to go to the viewport
    // as well.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(row)).center());
    QMenu* menu = list->PopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Usuń pozycję słownika"));
    menu->actions().first()->trigger();
    EXPECT_EQ(deleted, QStringList({QStringLiteral("wynagrodzenie")}));
    // Deleting compares with case: the capitalised phrase is still at index 0 although the
    // lower-case one was removed.
    EXPECT_EQ(box.Strings().IndexOf(kDictWyn), 0) << "its case twin stays";
    EXPECT_EQ(Rows(), QStringList({kDictWyn, QStringLiteral("Wynik")}));

    // A row whose phrase has gone meanwhile is only filtered away.
    box.Strings().Delete(box.Strings().IndexOf(QStringLiteral("Wynik")));
    list->setCurrentRow(1);
    // The list still shows "Wynik" at row 1 while the phrase is gone from the store. The row
    // disappears, but the handler is not called again, so the count stays at 1.
    box.DeleteItem(1);
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_EQ(Rows(), QStringList({kDictWyn}));
}

TEST_F(DictionaryBox, MouseClosesTheListAndDoubleClickPicks)
{
    Type(QStringLiteral("wyn"));
    TListDictBox* list = box.ListBox();
    // Row 1 is "Wynik". Picking it replaces the suggested tail and leaves the caret at the end,
    // position 5, with the list closed.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wynik")) << "the typed prefix keeps its case";
    EXPECT_EQ(memo->GetEditSelStart(), 5);
    EXPECT_FALSE(box.Visible());

    memo->SetEditText(QString());
    Type(QStringLiteral("zas"));
    ASSERT_TRUE(box.Visible());
    // A press in the memo closes the list at once, without a change of the text or a step of the
    // clock.
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(box.Visible());
}

TEST_F(DictionaryBox, ListGoesWhereThereIsRoom)
{
    QStringList many;
    for (int i = 0; i < 10; ++i)
        many << QStringLiteral("Wa%1").arg(i);
    struct Row
    {
        const char* name;
        QRect memo;
        int rows;
        QRect list;
    };
    // Rows are 19 high plus 1; the window is 200 high.
    const Row rows[] = {
        {"below", QRect(10, 10, 200, 40), 2, QRect(10, 50, 200, 40)},
        {"above when there is no room below", QRect(10, 150, 200, 30), 2, QRect(10, 110, 200, 40)},
        {"below, shortened: more room there", QRect(10, 60, 200, 40), 10, QRect(10, 100, 200, 100)},
        {"from the top to 2 above the control", QRect(20, 80, 150, 40), 10, QRect(20, 0, 150, 78)},
    };
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        box.SetStrings(many.mid(0, row.rows));
        memo->setGeometry(row.memo);
        memo->SetEditText(QString());
        timers.Advance(100);
        Type(QStringLiteral("wa"));
        ASSERT_TRUE(box.Visible());
        EXPECT_EQ(box.ListBox()->geometry(), row.list);
    }
}

TEST_F(DictionaryBox, CurrentWordAndLine)
{
    struct Row
    {
        const char* name;
        QString text;
        int caret;
        bool separate;
        QString word;
        int line;
    };
    // A word reaches to both sides of the caret: in "ala mako ta" position 5 lies inside "mako".
    // CR and LF count separately, so in "a b\r\ncd e" the second line starts at 5 and the text
    // ends at 9. For an empty last line the expected line index is 0.
    const Row rows[] = {
        {"word before the caret", QStringLiteral("ala ma"), 6, true, QStringLiteral("ma"), 0},
        {"the word runs on after the caret", QStringLiteral("ala mako ta"), 5, true, QStringLiteral("mako"), 0},
        {"after a delimiter: the delimiters", QStringLiteral("ala  "), 5, true, QStringLiteral("  "), 0},
        {"start of the text", QStringLiteral("ala"), 0, true, QString(), 0},
        {"second line", QStringLiteral("a b\r\ncd e"), 9, true, QStringLiteral("e"), 1},
        {"whole line without separation", QStringLiteral("a b\r\ncd e"), 7, false, QStringLiteral("cd e"), 1},
        {"empty last line", QStringLiteral("ab\r\n"), 4, false, QString(), 0},
    };
    for (const Row& r : rows) {
        FZ_ROW(r.name);
        box.SetWordsSeparate(r.separate);
        memo->SetEditText(r.text);
        memo->SetEditSelStart(r.caret);
        EXPECT_EQ(box.CurrentWord(), r.word);
        EXPECT_EQ(box.CurrentLineIndex(), r.line);
    }
    TWordsDelims delims;
    delims.set(';');
    // The new set replaces the old one instead of adding to it. A space is no longer a delimiter,
    // so "a b" counts as one word.
    box.SetWordsDelims(delims);
    box.SetWordsSeparate(true);
    memo->SetEditText(QStringLiteral("a b;cd"));
    // No caret was set after the new text, and the result is the word at its end.
    EXPECT_EQ(box.CurrentWord(), QStringLiteral("cd"));
    memo->SetEditSelStart(3);
    EXPECT_EQ(box.CurrentWord(), QStringLiteral("a b"));
    box.SetEnable(false);
    EXPECT_EQ(box.CurrentWord(), QString()) << "a disabled box sees no word";
}

TEST_F(DictionaryBox, WholeLineCompletionKeepsTheOtherLines)
{
    box.SetWordsSeparate(false);
    memo->SetEditText(QStringLiteral("pierwsza\r\n"));
    // The first line has 8 letters and its break two characters, so 10 is the start of the empty
    // second line.
    memo->SetEditSelStart(10);
    timers.Advance(100);
    Type(QStringLiteral("wyn"));
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("pierwsza\r\nwynagrodzenie"));
    Key(Qt::Key_Down);
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("pierwsza\r\nwynik")) << "a previewed tail replaces only its line";
    EXPECT_EQ(Selected(), QStringLiteral("ik"));
}

TEST_F(DictionaryBox, DetachingClearsTheHooks)
{
    ASSERT_TRUE(memo->GetOnEditKeyDown());
    box.SetEditControl(nullptr);
    EXPECT_FALSE(memo->GetOnEditKeyDown());
    EXPECT_FALSE(memo->GetOnEditChangeTracking());
    EXPECT_FALSE(memo->GetOnEditMouseDown());
    Type(QStringLiteral("wyn"));
    EXPECT_EQ(memo->GetEditText(), QStringLiteral("wyn"));
    EXPECT_FALSE(box.Visible());

    box.SetEditControl(memo);
    EXPECT_TRUE(memo->GetOnEditKeyDown());
    // Deleting the memo also takes it out of the window, which will not delete it a second time.
    // The pointer is cleared because it would dangle.
    delete memo;
    memo = nullptr;
    EXPECT_EQ(box.EditControl(), nullptr) << "a destroyed control is dropped";
    // Saving without a control has to return quietly, since there is no text to take a word from.
    box.Save();

    QObject plain;
    box.SetEditControl(&plain);
    EXPECT_EQ(box.EditControl(), nullptr) << "a control without the contract is not kept";
}

TEST_F(DictionaryBox, ABoxOwnedByItsControlGoesWithIt)
{
    // The memo is the parent here, so the box is destroyed as its child, the opposite order from
    // the fixture's own box.
    auto* owned = new TTarn2LibDictionaryBox(memo);
    owned->SetStrings(QStringList({kDictWyn}));
    owned->SetEnable(true);
    owned->SetEditControl(memo);
    // The guarded pointer turns null when the list is destroyed, which shows that the list does
    // not outlive its box.
    QPointer<TListDictBox> list = owned->ListBox();
    Type(QStringLiteral("wyn"));
    ASSERT_TRUE(owned->Visible());
    // The control is half gone when its children go: the box must not call into it then.
    delete memo;
    memo = nullptr;
    EXPECT_TRUE(list.isNull());
    // Timers still pending from the typing get their chance to run, and none may reach the
    // destroyed box or memo.
    timers.Advance(200);
}

TEST_F(DictionaryBox, SaveOffersTheCurrentWord)
{
    QStringList saved;
    box.SetOnSave([&](QObject*, const QString& text) { saved << text; });
    // The caret stands at the end of the typed text, so the word offered is "ma" and not the whole
    // line.
    Type(QStringLiteral("ala ma"));
    box.Save();
    EXPECT_EQ(saved, QStringList({QStringLiteral("ma")}));
}

TEST(DictionaryListBox, RowHeightFollowsTheFont)
{
    TListDictBox list(nullptr);
    list.AddItem(QStringLiteral("jeden"));
    list.AddItem(QStringLiteral("dwa\r\ntrzy"));
    EXPECT_EQ(list.item(0)->sizeHint().height(), 19);
    // The row has two lines of text and gets twice the height of one: 2 x 19 = 38.
    EXPECT_EQ(list.item(1)->sizeHint().height(), 38);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    list.SetFont(font);
    // The row is added after the font change and takes the new font, so its height is 12 for
    // 10-pixel letters.
    list.AddItem(QString());
    EXPECT_EQ(list.item(2)->sizeHint().height(), 12) << "an empty row counts as one line";
    EXPECT_EQ(list.item(2)->font().pixelSize(), 10);
    EXPECT_EQ(list.focusPolicy(), Qt::NoFocus);
}

} // namespace
