// In-place field editors: the precision editor's text and selection mirrored through the
// hidden memo, key routing and the Enter limit, the double-click word, the menu's
// enabling and undo; the float editor's switch to the plain box; the check-box cycling.
#include "model/older/attributes.h"
#include "model/older/formuldesign.h"
#include "model/older/graph.h"
#include "model/older/repeatelements.h"
#include "model/older/textelements.h"
#include "platform/runtime/services.h"
#include "print/views/timersource.h"
#include "print/views/vcleditors.h"
#include "tests/print/views/panel_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

using print::TVKD2VCLCheckBoxEdit;
using print::TVKD2VCLFloatEdit;
using print::TVKD2VCLPrecisionEdit;

namespace {

// Records the keys that reach the viewer (the editor's parent).
class EdtViewerSpy : public QWidget
{
public:
    // Keys in order of arrival. Tests compare the whole vector, so a test that checks twice clears
    // it in between.
    std::vector<int> keys;

protected:
    // Tab never reaches keyPressEvent of a plain widget (the focus chain takes it).
    bool event(QEvent* event) override
    {
        // Only presses are recorded, so one keyClick gives one entry although it also sends a
        // release. Returning true marks the key as handled: it goes no further and Tab does not
        // move the focus.
        if (event->type() == QEvent::KeyPress) {
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
            return true;
        }
        return QWidget::event(event);
    }
};

// What the editor tests share: a parent that records keys, one element and two counters. Editors
// from Make are children of the viewer, which deletes them unless a test does so first. Their
// callbacks hold this fixture's address, so it must not be moved or copied while they live.
struct EdtFixture
{
    EdtViewerSpy viewer;
    // One element serves every editor made from the same fixture, so a second Make also changes
    // the limits of the element the first editor is bound to.
    model::TVKD2MemoElement element;
    int beeps = 0;
    int changes = 0;

    // Builds an editor bound to the shared element. The tests that pass 0 for maxLines set texts
    // of two or three lines and get them back whole; with maxChars left at 0 the typing tests meet
    // no character limit.
    template <class Editor>
    Editor* Make(int maxLines, int maxChars = 0)
    {
        // The limits go in before SetTextElement, so the element already has them when the editor
        // is bound to it.
        element.SetMaxLines(maxLines);
        element.SetMaxChars(maxChars);
        auto* edit = new Editor(&viewer);
        edit->OnBeep = [this] { ++beeps; };
        edit->OnChange = [this](QObject*) { ++changes; };
        edit->SetTextElement(&element);
        edit->resize(200, 40);
        return edit;
    }
};

} // namespace

// SetText takes CR LF, a lone LF and a lone CR as line breaks, and Text joins the lines with CR
// LF. The third case goes in as 4 characters, "a", LF, "b", CR, and comes out as 6. Its closing
// break gives a third, empty line, which must not be dropped.
TEST(PrecisionEdit, TextKeepsCrLfLinesAndAnEmptyLastLine)
{
    EdtFixture f;
    auto* edit = f.Make<TVKD2VCLPrecisionEdit>(0);
    struct Case
    {
        QString in;
        QStringList lines;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("ab"), {QStringLiteral("ab")}, QStringLiteral("ab")},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a\r\nb")},
        {QStringLiteral("a\nb\r"), {QStringLiteral("a"), QStringLiteral("b"), QString()}, QStringLiteral("a\r\nb\r\n")},
    };
    for (const Case& c : cases) {
        edit->SetText(c.in);
        EXPECT_EQ(edit->Lines(), c.lines) << c.in.toStdString();
        EXPECT_EQ(edit->Text(), c.text);
    }
}

TEST(PrecisionEdit, SelStartPastTheEndPutsTheCaretAtTheEnd)
{
    EdtFixture f;
    auto* edit = f.Make<TVKD2VCLPrecisionEdit>(0);
    edit->SetText(QStringLiteral("ab\r\ncd"));
    edit->SetSelStart(99);
    // The text has 6 characters: "ab" at 0 and 1, the break at 2 and 3, "cd" at 4 and 5. So 99 is
    // cut to 6, and from there no selection length is left.
    EXPECT_EQ(edit->SelStart(), 6);
    edit->SetSelLength(5);
    EXPECT_EQ(edit->SelLength(), 0);
    // A line break counts 2 here and 1 in the memo, both ways.
    edit->SetSelStart(4);
    // "c" is at 4 in the editor but at 3 in the memo. Passing 4 on unconverted would select just
    // "d" there, and taking 3 back unconverted would lose the caret's place.
    edit->SetSelLength(2);
    edit->UpdateMemo();
    EXPECT_EQ(edit->Memo()->textCursor().selectedText(), QStringLiteral("cd"));
    edit->UpdateFromMemo();
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->SelText(), QStringLiteral("cd"));
}

TEST(PrecisionEdit, TypingGoesThroughTheMemoAndEnterStopsAtTheElementsLines)
{
    EdtFixture f;
    auto* edit = f.Make<TVKD2VCLPrecisionEdit>(2);
    edit->SetText(QStringLiteral("ab"));
    // The caret has to be set by hand: in a fresh editor SetText leaves it at the start, so typing
    // would go in front of "ab".
    edit->SetSelStart(2);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("cd"));
    EXPECT_EQ(edit->Text(), QStringLiteral("ab\r\ncd"));
    // 2 for "ab", 2 for the break and 2 for "cd".
    EXPECT_EQ(edit->SelStart(), 6);
    EXPECT_EQ(f.beeps, 0);
    // The element allows two lines and both are in use, so this Enter would open a third. It is
    // refused with a beep, and the text stays as it was.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(f.beeps, 1);
    EXPECT_EQ(edit->Text(), QStringLiteral("ab\r\ncd"));
    // Only that changes were reported is checked; how many notifications one key causes is left
    // open.
    EXPECT_GT(f.changes, 0);
}

TEST(PrecisionEdit, CharacterLimitHoldsForKeysAndPaste)
{
    EdtFixture f;
    auto* edit = f.Make<TVKD2VCLPrecisionEdit>(1, 5);
    edit->SetText(QStringLiteral("abc"));
    edit->SetSelStart(3);
    QApplication::clipboard()->setText(QStringLiteral("XYZ\nW"));
    // Three of the five characters are taken, so there is room for two: "XY" goes in, and "Z", the
    // break and "W" are dropped.
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), QStringLiteral("abcXY"));
    // At the limit a typed key is dropped as well.
    QTest::keyClick(edit, Qt::Key_Q);
    EXPECT_EQ(edit->Text(), QStringLiteral("abcXY"));
    // A paste over a selection has the selection's room; no line break beyond one line.
    edit->SetSelStart(0);
    // Selecting all five characters frees all five places, so the limit does not shorten this
    // paste. The one-line element does: the pasted text is cut at its break and "34" is lost, not
    // joined on as "1234".
    edit->SetSelLength(5);
    QApplication::clipboard()->setText(QStringLiteral("12\n34"));
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
}

// In a one-line element Tab, PageDown and Down are of no use to the editor and go to its parent.
// OnSpecialKeyDown is asked first and can hold a key back by setting its last argument.
TEST(PrecisionEdit, ViewerKeysGoToTheParent)
{
    EdtFixture f;
    auto* one = f.Make<TVKD2VCLPrecisionEdit>(1);
    QTest::keyClick(one, Qt::Key_Tab);
    QTest::keyClick(one, Qt::Key_PageDown);
    QTest::keyClick(one, Qt::Key_Down);
    EXPECT_EQ(f.viewer.keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_PageDown, Qt::Key_Down}));
    f.viewer.keys.clear();
    // Up and Down move the caret inside a two-line element; a handler may keep a key.
    auto* two = f.Make<TVKD2VCLPrecisionEdit>(2);
    bool keep = true;
    // The handler captures the flag by reference, so the assignment further down changes its
    // answer without a new handler being installed.
    two->OnSpecialKeyDown = [&keep](QObject*, int, bool& used) { used = keep; };
    QTest::keyClick(two, Qt::Key_Down);
    QTest::keyClick(two, Qt::Key_PageUp);
    EXPECT_TRUE(f.viewer.keys.empty());
    keep = false;
    QTest::keyClick(two, Qt::Key_PageUp);
    EXPECT_EQ(f.viewer.keys, std::vector<int>{Qt::Key_PageUp});
}

// The word is looked for in both directions from the caret, with different delimiters each way.
// From 23, inside "ul.", the search backwards passes "(" at 21 and stops at the line break, while
// forwards it stops at the blank at 25, which gives "(ul.".
TEST(PrecisionEdit, DoubleClickSelectsTheWordBetweenDelimiters)
{
    EdtFixture f;
    auto* edit = f.Make<TVKD2VCLPrecisionEdit>(0);
    edit->SetText(QStringLiteral("Nowak-Kowalska Anna\r\n(ul. Dluga)"));
    struct Case
    {
        int caret;
        QString word;
    };
    const Case cases[] = {
        {8, QStringLiteral("Kowalska")}, // after the hyphen, up to the blank
        {2, QStringLiteral("Nowak")}, // up to the hyphen
        {16, QStringLiteral("Anna")}, // up to the line break
        {23, QStringLiteral("(ul.")}, // "(" ends a word only going forwards
        {29, QStringLiteral("Dluga)")}, // ")" ends nothing going forwards
    };
    for (const Case& c : cases) {
        edit->SetSelLength(0);
        edit->SetSelStart(c.caret);
        // The click lands on the same default point in each round, so the word found depends on
        // the caret set above and not on the pointer.
        QTest::mouseDClick(edit, Qt::LeftButton);
        EXPECT_EQ(edit->SelText(), c.word) << c.caret;
        QTest::mouseRelease(edit, Qt::LeftButton);
    }
}

TEST(PrecisionEdit, UndoAndTheMenusEnabling)
{
    EdtFixture f;
    auto* edit = f.Make<TVKD2VCLPrecisionEdit>(0);
    edit->SetText(QStringLiteral("ab"));
    edit->SetSelStart(2);
    // The clipboard belongs to the whole application. Text left there by another test would enable
    // the paste action.
    QApplication::clipboard()->clear();
    // The enabled states are worked out in this call, so it must be repeated after each change of
    // text, selection or clipboard before they are read.
    edit->UpdatePopupMenu();
    auto* menu = edit->PopupMenu();
    // Setting the text from code leaves nothing to undo. With no selection, copy, delete and cut
    // are off, and selecting everything is on because there is text.
    EXPECT_FALSE(menu->FUndo->isEnabled());
    EXPECT_FALSE(menu->FKopiuj->isEnabled());
    EXPECT_FALSE(menu->FUsun->isEnabled());
    EXPECT_FALSE(menu->FWytnij->isEnabled());
    EXPECT_FALSE(menu->FWklej->isEnabled());
    EXPECT_TRUE(menu->FZaznaczWszystko->isEnabled());

    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    menu->FZaznaczWszystko->trigger();
    EXPECT_EQ(edit->SelLength(), 3);
    edit->UpdatePopupMenu();
    EXPECT_TRUE(menu->FUndo->isEnabled());
    EXPECT_TRUE(menu->FKopiuj->isEnabled());
    menu->FWytnij->trigger();
    EXPECT_EQ(edit->Text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
    edit->UpdatePopupMenu();
    EXPECT_TRUE(menu->FWklej->isEnabled());
    // After the cut the text is empty, so there is nothing left to select.
    EXPECT_FALSE(menu->FZaznaczWszystko->isEnabled());
    // One undo takes back the whole cut, not one character of it.
    menu->FUndo->trigger();
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
}

// A number may have a leading sign, blanks or no-break spaces between digits, and a comma or a
// point. A letter, or a sign after the first digit, makes the editor switch to the plain box. The
// text is the same on both sides of the switch.
TEST(FloatEdit, OnlyNumbersStayOnThePage)
{
    EdtFixture f;
    struct Case
    {
        QString text;
        bool plainBox;
    };
    const Case cases[] = {
        {QStringLiteral("1 234,50"), false}, {QStringLiteral("-1\u00a0234.5"), false},
        {QStringLiteral("+12"), false},      {QStringLiteral("12a"), true},
        {QStringLiteral("1+2"), true},       {QStringLiteral("1-2"), true},
    };
    for (const Case& c : cases) {
        auto* edit = f.Make<TVKD2VCLFloatEdit>(1);
        edit->SetText(c.text);
        EXPECT_FALSE(edit->StdEdit()); // after the current message only
        // The switch is queued, not made inside SetText, so StdEdit turns true only once the
        // pending events have run.
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->StdEdit(), c.plainBox) << c.text.toStdString();
        EXPECT_EQ(edit->Text(), c.text);
        delete edit;
    }
}

TEST(FloatEdit, EqualsSignOpensThePlainBoxWhichFeedsTheText)
{
    EdtFixture f;
    auto* edit = f.Make<TVKD2VCLFloatEdit>(1);
    edit->SetText(QStringLiteral("12"));
    edit->SetSelStart(2);
    // Unlike a text that is no number, this key switches at once, without a round of events. The
    // key itself is used up by the switch, so the text stays "12" with no "=" added.
    QTest::keyClick(edit, Qt::Key_Equal);
    EXPECT_TRUE(edit->StdEdit());
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    // The viewer is not shown in this test, so isVisible would be false whatever the editor did.
    // isVisibleTo asks only about the memo's state below the editor.
    EXPECT_TRUE(edit->Memo()->isVisibleTo(edit));
    EXPECT_EQ(edit->Memo()->geometry(), edit->rect());
    edit->Memo()->setPlainText(QStringLiteral("=A1+2"));
    EXPECT_EQ(edit->Text(), QStringLiteral("=A1+2"));
    edit->SetStdEdit(false);
    EXPECT_FALSE(edit->Memo()->isVisibleTo(edit));
}

// States are told apart by their visible filter and numbered in the order they are added. A click
// moves to the next state and from the last back to the first.
TEST(CheckBoxEdit, ClicksCycleTheStatesInTheOrderAdded)
{
    for (int count : {2, 3}) {
        QWidget viewer;
        TVKD2VCLCheckBoxEdit edit(&viewer);
        edit.resize(20, 20);
        const QStringList filters = {QStringLiteral("X"), QStringLiteral(""), QStringLiteral("?")};
        // The elements are held by pointer, so their addresses, which the editor is given, stay
        // valid when the vector grows.
        std::vector<std::unique_ptr<model::TVKD2Draw>> draws;
        for (int i = 0; i < count; ++i) {
            draws.push_back(std::make_unique<model::TVKD2Draw>());
            draws.back()->SetVisibleFilter(filters[i]);
            EXPECT_EQ(edit.AddDrawElement(draws.back().get()), i);
        }
        // A second element of an existing state adds no state.
        model::TVKD2Draw again;
        again.SetVisibleFilter(QStringLiteral("X"));
        edit.AddDrawElement(&again);
        EXPECT_EQ(edit.States().size(), count);

        // The text matches no state, so the first click goes to state 0 and not to a successor.
        edit.SetText(QStringLiteral("unknown"));
        QStringList seen;
        // One click more than there are states, to see the step back to the first: with three
        // states the fourth click gives state 0 again.
        for (int i = 0; i < count + 1; ++i) {
            QTest::mouseClick(&edit, Qt::LeftButton);
            seen << edit.Text();
        }
        QStringList expected = filters.mid(0, count);
        expected << filters[0];
        EXPECT_EQ(seen, expected) << count;
        // A key other than the viewer's advances too; a disabled editor keeps its state.
        QTest::keyClick(&edit, Qt::Key_Space);
        // The last click left state 0, so the key leads to state 1; 1 % count is 1 for both two
        // and three states.
        EXPECT_EQ(edit.Text(), filters[1 % count]);
        edit.setEnabled(false);
        edit.ClickState();
        EXPECT_EQ(edit.Text(), filters[1 % count]);
    }
}

namespace {

// The test form's memo element (ID 23, three lines at 10000,10000-19000,13000).
struct EdtFormFixture
{
    // Declared before the panel, which gets a bare pointer to it, so the set is destroyed after
    // the panel.
    std::unique_ptr<print::TVKD2VCLFormuls> set = printtest::TestFormSet();
    print::TVKD2VCLPagePanel panel;
    // Not owned here. It stays null if the page has no element 23 or if that element is not a text
    // element, so tests check it before use.
    model::TVKD2TextElement* memo = nullptr;

    EdtFormFixture()
    {
        panel.SetVCLFormuls(set.get());
        panel.SetFormulDefSymbol(QStringLiteral("TEST-1"));
        panel.SetFormulDefVersion(QStringLiteral("3"));
        panel.SetPageDefID(1);
        panel.SetPageNum(1);
        // The lookup comes last because it reads the form that the setters above select.
        memo = dynamic_cast<model::TVKD2TextElement*>(panel.GetGraphicsDefs()->GetElementByID(23));
    }
};

} // namespace

// Binding an element gives the editor definitions of its own: a page with ID 1 holding a copy of
// the element with ID 3, moved to the origin. The copy keeps its size, here 19000 - 10000 = 9000
// wide, and is what typing changes and painting shows.
TEST(PrecisionEdit, PrivatePageHoldsTheElementsCopyAtTheOrigin)
{
    EdtFormFixture f;
    ASSERT_NE(f.memo, nullptr);
    TVKD2VCLPrecisionEdit edit;
    edit.SetTextElement(f.memo);
    EXPECT_EQ(edit.Text(), QStringLiteral("Pierwszy wiersz, drugi"));
    ASSERT_NE(edit.GetGraphicsDefs(), nullptr);
    EXPECT_NE(edit.GetGraphicsDefs(), f.panel.GetGraphicsDefs());
    model::TVKD2PageDefinition* page = edit.GetPageDefinition();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ID(), 1);
    model::TVKD2TextElement* copy = edit.PrivateElement();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, f.memo);
    EXPECT_EQ(copy->ID(), 3);
    EXPECT_EQ(page->ElementByID(3), copy);
    const render::TRect r = copy->GetRect(nullptr, false);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right - r.Left, 9000);
    // The copy shows what is typed; the form's element keeps its own text.
    edit.SetText(QStringLiteral("Nowy"));
    EXPECT_EQ(copy->GetText(), QStringLiteral("Nowy"));
    EXPECT_EQ(f.memo->GetText(), QStringLiteral("Pierwszy wiersz, drugi"));

    // The editor paints its page: some dark pixels of the text on the focus-less window.
    edit.SetScaleX(100);
    edit.SetScaleY(100);
    // The window is sized to the page at scale 100, so the whole copy fits into the image.
    const render::TRect outer = edit.GetWindowRect({100, 100});
    edit.resize(outer.Right - outer.Left, outer.Bottom - outer.Top);
    QImage image(edit.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    edit.PaintTo(painter);
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    // A low bound, since the exact number of dark pixels depends on the font and its smoothing.
    EXPECT_GT(dark, 10) << image.width() << "x" << image.height();
    // Another element: a new private page.
    edit.SetTextElement(nullptr);
    EXPECT_EQ(edit.GetGraphicsDefs(), nullptr);
}

// The text "Abc", CR, LF, "de" has "d" at 5 and its end at 7. Position 3 is the end of the first
// line. Position 4 lies inside the break and has no point of its own, so the round trip leaves it
// out. Angles are in tenths of a degree.
TEST(PrecisionEdit, PositionsAndPointsMapBothWaysAtZeroAndNinetyDegrees)
{
    for (int angle : {0, 900}) {
        EdtFormFixture f;
        ASSERT_NE(f.memo, nullptr);
        TVKD2VCLPrecisionEdit edit;
        edit.SetRotateAngle(angle);
        edit.SetTextElement(f.memo);
        edit.SetText(QStringLiteral("Abc\r\nde"));
        edit.resize(340, 340);
        QImage image(edit.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        edit.PaintTo(painter); // lays the copy out
        painter.end();
        model::TVKD2TextElement* copy = edit.PrivateElement();
        ASSERT_NE(copy, nullptr);
        // Fails only if both arrays are empty. The positions below are read from the layout made
        // by painting, so without it they would mean nothing.
        ASSERT_FALSE(copy->ArrayPitch(0).empty() && copy->CharPosition(0).empty()) << angle;
        // Every position (the line break counts 2: 3 and 4 are not characters) comes back.
        for (int pos : {0, 1, 2, 3, 5, 6, 7}) {
            const render::TPoint p = edit.CalcPointFromTextPosition(pos);
            EXPECT_EQ(edit.CalcTextPositionFromPoint(p), pos) << angle << " " << pos;
        }
        EXPECT_EQ(edit.CalcTextLineFromTextPosition(3), 0);
        EXPECT_EQ(edit.CalcTextLineFromTextPosition(5), 1);
        const render::TPoint a = edit.CalcPointFromTextPosition(0);
        const render::TPoint b = edit.CalcPointFromTextPosition(2);
        const render::TPoint second = edit.CalcPointFromTextPosition(5);
        if (angle == 0) {
            EXPECT_EQ(a, copy->LinePosition(0));
            EXPECT_GT(b.X, a.X);
            EXPECT_EQ(b.Y, a.Y);
            EXPECT_GT(second.Y, a.Y);
            // A press puts the caret at the boundary under the pointer; a drag selects.
            auto px = [&edit](int pos) {
                // The points are logical, but mouse events need pixels. The small shift puts the
                // pointer inside the character and its line, so rounding cannot place it before
                // the boundary.
                const render::TPoint d = edit.LPToDP(edit.CalcPointFromTextPosition(pos));
                return QPoint(d.X + 1, d.Y + 2);
            };
            QTest::mousePress(&edit, Qt::LeftButton, {}, px(2));
            EXPECT_EQ(edit.SelStart(), 2);
            // A drag reports no button as the cause of the move but the left one as held, so the
            // event is built by hand with both values.
            QMouseEvent move(QEvent::MouseMove, QPointF(px(6)), edit.mapToGlobal(QPointF(px(6))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&edit, &move);
            QTest::mouseRelease(&edit, Qt::LeftButton, {}, px(6));
            EXPECT_EQ(edit.SelStart(), 2);
            // From 2 to 6 the selection covers four characters: "c", the two of the break, and
            // "d".
            EXPECT_EQ(edit.SelText(), QStringLiteral("c\r\nd"));
        } else {
            // A quarter turn: the line runs along y, the next line lies along x.
            EXPECT_EQ(b.X, a.X);
            EXPECT_NE(b.Y, a.Y);
            EXPECT_NE(second.X, a.X);
        }
        // Selection polygons: one within a line, one per line part across a break.
        edit.SetSelStart(0);
        edit.SetSelLength(2);
        EXPECT_EQ(edit.SelectionPolygons().size(), 1u);
        // Length 6 from 0 reaches "d" on the second line, so each of the two lines gets its own
        // polygon.
        edit.SetSelLength(6);
        EXPECT_EQ(edit.SelectionPolygons().size(), 2u);
        edit.SetSelLength(0);
        EXPECT_TRUE(edit.SelectionPolygons().empty());
        EXPECT_GT(edit.CalcFontHeight(), 0);
        EXPECT_GE(edit.CalcLineHeight(), edit.CalcFontHeight() / 2);
        // Past the end: the caret after the last character.
        EXPECT_EQ(edit.CalcPointFromTextPosition(99), edit.CalcPointFromTextPosition(7));
    }
}

TEST(PrecisionEdit, TheCaretBlinksOnlyWhileFocused)
{
    EdtFormFixture f;
    TVKD2VCLPrecisionEdit edit;
    edit.SetTextElement(f.memo);
    // A tick without the focus must not bring the caret up.
    edit.OnCaretTimer();
    EXPECT_FALSE(edit.CaretShown());
    edit.show();
    // setFocus takes effect only in the active window, so the window is activated first.
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    if (!edit.hasFocus())
        GTEST_SKIP() << "no focus under this platform";
    // The caret is up as soon as the focus arrives, without waiting for a tick; each tick then
    // turns it over.
    EXPECT_TRUE(edit.CaretShown());
    edit.OnCaretTimer();
    EXPECT_FALSE(edit.CaretShown());
    edit.OnCaretTimer();
    EXPECT_TRUE(edit.CaretShown());
    edit.clearFocus();
    EXPECT_FALSE(edit.CaretShown());
}

TEST(PrecisionEdit, TheCaretBlinksOnTheInstalledTimerSource)
{
    // Time moves only through Advance, so the blinking can be checked to the millisecond. The
    // source stands outside the inner block so that it outlives the editor.
    print::TManualPrintTimerSource timers;
    platform::InstallService<print::IPrintTimerSource>(&timers);
    {
        EdtFormFixture f;
        TVKD2VCLPrecisionEdit edit;
        edit.SetTextElement(f.memo);
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        // A plain condition instead of GTEST_SKIP, which would return from the test before the
        // service is reset.
        if (edit.hasFocus()) {
            // Half the system's flash time, but at least 100 ms. With a flash time of 1000 the
            // caret is still up at 499, gone at 500 and up again at 1000. A flash time of 0 gives
            // 100.
            const int half = std::max(100, QApplication::cursorFlashTime() / 2);
            ASSERT_TRUE(edit.CaretShown());
            timers.Advance(half - 1);
            EXPECT_TRUE(edit.CaretShown());
            timers.Advance(1);
            EXPECT_FALSE(edit.CaretShown());
            timers.Advance(half);
            EXPECT_TRUE(edit.CaretShown());
            edit.clearFocus();
            EXPECT_EQ(timers.ActiveCount(), 0) << "no blinking without the focus";
        }
    }
    // The installed service points to a local object, so it has to be taken out before the test
    // returns, and after the editor that uses it is gone.
    platform::ResetServiceIf<print::IPrintTimerSource>(&timers);
}

// "=1+2" is no number, so it opens the plain box. The box takes its font from the element and
// scales it to its own height. Enter follows the element's line limit: in the one-line label it
// adds nothing and the "3" joins on as "=1+23", in the memo it starts a new line.
TEST(FloatEdit, ThePlainBoxTakesTheFieldsFontAndItsLines)
{
    // The form's one-line label (ID 21, "Liberation Sans") and three-line memo (ID 23).
    EdtFormFixture f;
    struct Row
    {
        int elementID;
        bool enterBreaks;
    };
    for (const Row row : {Row{21, false}, Row{23, true}}) {
        SCOPED_TRACE(row.elementID);
        auto* element =
            dynamic_cast<model::TVKD2TextElement*>(f.panel.GetGraphicsDefs()->GetElementByID(row.elementID));
        ASSERT_NE(element, nullptr);
        QWidget viewer;
        TVKD2VCLFloatEdit edit(&viewer);
        edit.SetTextElement(element);
        edit.resize(200, 30);
        viewer.show();
        edit.SetText(QStringLiteral("=1+2"));
        QCoreApplication::processEvents(); // the switch comes after the current message
        ASSERT_TRUE(edit.StdEdit());
        const QFont font = edit.Memo()->font();
        EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
        // A line of the font fills the box's client height, give or take a pixel.
        EXPECT_NEAR(QFontMetrics(font).lineSpacing(), edit.Memo()->contentsRect().height(), 2);
        edit.Memo()->setFocus();
        // The caret goes to the end so that Enter and "3" are added after the text.
        edit.Memo()->moveCursor(QTextCursor::End);
        QTest::keyClick(edit.Memo(), Qt::Key_Return);
        QTest::keyClicks(edit.Memo(), QStringLiteral("3"));
        EXPECT_EQ(edit.Text(), row.enterBreaks ? QStringLiteral("=1+2\r\n3") : QStringLiteral("=1+23"));
    }
}

// With no element bound, the editor builds one of the given class from its own properties: font,
// line count, alignment, margin and client size. Later changes of these reach the same element,
// while a change of class replaces it.
TEST(PrecisionEdit, WithoutAFieldElementItBuildsOneOfItsClass)
{
    QWidget viewer;
    TVKD2VCLPrecisionEdit edit(&viewer);
    edit.resize(200, 40);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setBold(true);
    edit.setFont(font);
    edit.SetDefLineCount(2);
    edit.SetTextAlign(print::TVKD2TextAlign::ata_Right);
    edit.SetTextMargin(50);
    edit.SetVKD2TextElementClass(model::TVKD2MemoElement::StaticClass());
    model::TVKD2TextElement* built = edit.PrivateElement();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->ClassType(), model::TVKD2MemoElement::StaticClass());
    EXPECT_EQ(built->ID(), 3);
    // The client area in logical units (0.01 mm at scale 100): 200 x 40 pixels.
    const render::TPoint corner = edit.DPToLP(render::TPoint{200, 40});
    // Taking the origin away leaves only the size, so an offset of the page within the window does
    // not count.
    const render::TPoint origin = edit.DPToLP(render::TPoint{0, 0});
    const render::TRect r = built->GetRect(nullptr, false);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right, corner.X - origin.X);
    EXPECT_EQ(r.Bottom, corner.Y - origin.Y);
    EXPECT_EQ(built->DefLineCount(), 2);
    EXPECT_EQ(built->Align(), 1) << "right";
    // The single margin goes to the side the text is aligned to, and the other side stays 0.
    EXPECT_EQ(built->Margin(1), 50) << "the margin on the right for right alignment";
    EXPECT_EQ(built->Margin(0), 0);
    model::TVKD2Font* fontAttribute = nullptr;
    for (int a = 0; a < built->AttributeCount() && !fontAttribute; ++a)
        fontAttribute = dynamic_cast<model::TVKD2Font*>(built->Attributes(a));
    ASSERT_NE(fontAttribute, nullptr);
    EXPECT_EQ(fontAttribute->ID(), 2);
    EXPECT_EQ(fontAttribute->FontName(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(fontAttribute->Style(), model::fsBold);

    // Typing reaches the built element; a left alignment moves the margin to the left.
    edit.SetText(QStringLiteral("Ala"));
    EXPECT_EQ(built->GetText(), QStringLiteral("Ala"));
    QTest::keyClicks(&edit, QStringLiteral("x"));
    // The caret was still at 0, so the typed letter comes first.
    EXPECT_EQ(edit.Text(), QStringLiteral("xAla"));
    edit.SetTextAlign(print::TVKD2TextAlign::ata_Justify);
    EXPECT_EQ(built->Margin(0), 50);
    EXPECT_EQ(built->Margin(1), 0);
    // TextRect and a resize size the element; another class builds anew.
    edit.SetTextRect(QRect(0, 0, 100, 20));
    const render::TPoint half = edit.DPToLP(render::TPoint{100, 20});
    EXPECT_EQ(built->GetRect(nullptr, false).Right, half.X - origin.X);
    // A null rectangle hands the size back to the client area, so the resize below counts again.
    edit.SetTextRect(QRect());
    viewer.show(); // a hidden widget hears of its resize only when shown
    edit.resize(300, 40);
    EXPECT_EQ(built->GetRect(nullptr, false).Right, edit.DPToLP(render::TPoint{300, 0}).X - origin.X);
    EXPECT_FALSE(edit.grab().isNull()); // the built page paints
    edit.SetVKD2TextElementClass(model::TVKD2LabelElement::StaticClass());
    // The element is asked for anew because the class change has replaced the one in built, which
    // must not be used from here on. The text is carried over to the new element.
    ASSERT_NE(edit.PrivateElement(), nullptr);
    EXPECT_EQ(edit.PrivateElement()->ClassType(), model::TVKD2LabelElement::StaticClass());
    EXPECT_EQ(edit.PrivateElement()->GetText(), QStringLiteral("xAla"));
}
