/*
 * Checks the conversions between a memo document, where a line break is one character, and the
 * design side, where it is CR LF, and then the widget that applies them. The free functions run on
 * raw strings first. The fixture shows a real memo and compares its Edit accessors with the
 * document below them. Focus events go straight to the memo and the timers are advanced by hand,
 * so the caret test waits for no real time.
 */
#include "editor/controls/htmlmemo.h"
#include "editor/controls/memotext.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/testkit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// Qt puts this single character where a block ends when it hands out raw document text, so the
// strings below look as the document would give them.
const QChar kMemoPara = QChar::ParagraphSeparator;

// Each row is checked in both directions, so its two offsets must be an exact pair. The design
// offset is the memo offset plus one for each break before it: in "a", break, break, "b" the memo
// offset 3 gives 3 + 2 = 5.
TEST(MemoText, OffsetsCountALineBreakAsTwo)
{
    const QString twoLines = QStringLiteral("ab") + kMemoPara + QStringLiteral("cd");
    struct Row
    {
        const char* name;
        QString raw;
        int memo;
        int design;
    };
    const Row rows[] = {
        {"empty text", QString(), 0, 0},
        {"start", twoLines, 0, 0},
        {"before the break", twoLines, 2, 2},
        {"after the break", twoLines, 3, 4},
        {"end of the last line", twoLines, 5, 6},
        {"empty last line", QStringLiteral("ab") + kMemoPara, 3, 4},
        {"two breaks", QStringLiteral("a") + kMemoPara + kMemoPara + QStringLiteral("b"), 3, 5},
        {"a line separator breaks too", QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"), 2, 3},
    };
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        EXPECT_EQ(MemoToDesignOffset(row.raw, row.memo), row.design);
        EXPECT_EQ(DesignToMemoOffset(row.raw, row.design), row.memo);
    }
}

// Offsets without a counterpart are rounded down or clamped to the text. For "ab", break, "cd" the
// ends are 5 in the memo and 6 in the design.
TEST(MemoText, DesignOffsetsOutsideTheTextAndInsideALineBreak)
{
    const QString raw = QStringLiteral("ab") + kMemoPara + QStringLiteral("cd");
    EXPECT_EQ(DesignToMemoOffset(raw, 3), 2) << "between CR and LF: before the break";
    EXPECT_EQ(DesignToMemoOffset(raw, -4), 0);
    EXPECT_EQ(DesignToMemoOffset(raw, 99), 5);
    EXPECT_EQ(DesignToMemoOffset(QString(), 1), 0);
    EXPECT_EQ(MemoToDesignOffset(raw, 99), 6);
}

TEST(MemoText, TextsConvertBothWays)
{
    EXPECT_EQ(MemoTextToDesign(QStringLiteral("a") + kMemoPara + QStringLiteral("b\nc")),
              QStringLiteral("a\r\nb\r\nc"));
    // CR LF must be taken as a pair before a lone CR is converted, or the first break would become
    // two lines.
    EXPECT_EQ(DesignTextToMemo(QStringLiteral("a\r\nb\rc\nd\r\n")), QStringLiteral("a\nb\nc\nd\n"));
    EXPECT_EQ(DesignTextToMemo(QString()), QString());
}

class HTMLMemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        memo.resize(200, 80);
        memo.show();
    }
    void Focus(bool In)
    {
        // sendEvent delivers before it returns, so a test can check the result on its next line,
        // whether or not the window is active.
        QFocusEvent event(In ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&memo, &event);
    }
    // Declared before the memo, so the manual timers exist when the memo is built and are still
    // there when it is destroyed.
    testsupport::ManualTimers timers;
    THTMLMemo memo;
};

TEST_F(HTMLMemo, TextAndSelectionCrossTheContractWithCrLf)
{
    memo.SetEditText(QStringLiteral("ab\r\ncd\r\n"));
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("ab\r\ncd\r\n"));
    // The closing CR LF opens a third, empty block, which the offset 8 below has to reach.
    EXPECT_EQ(memo.document()->blockCount(), 3);
    memo.SetEditSelStart(4);
    EXPECT_EQ(memo.textCursor().position(), 3) << "at the c";
    EXPECT_EQ(memo.GetEditSelStart(), 4);
    memo.SetEditSelStart(1);
    // Four design characters, b, CR, LF and c, are three in the document, so the length has to be
    // converted from the start of the selection.
    memo.SetEditSelLength(4);
    EXPECT_EQ(memo.GetEditSelText(), QStringLiteral("b\r\nc"));
    EXPECT_EQ(memo.GetEditSelLength(), 4);
    EXPECT_EQ(memo.GetEditSelStart(), 1);
    memo.SetEditSelStart(8);
    EXPECT_EQ(memo.GetEditSelStart(), 8) << "the empty last line";
    QTest::keyClicks(&memo, QStringLiteral("x"));
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("ab\r\ncd\r\nx"));
}

TEST_F(HTMLMemo, TheNoBreakSpaceStaysItself)
{
    // QTextDocument::toPlainText turns U+00A0 into a plain space, so reading the text that way
    // would fail here.
    const QString amount = QStringLiteral("1") + QChar(0xA0) + QStringLiteral("234,50");
    memo.SetEditText(amount);
    EXPECT_EQ(memo.GetEditText(), amount);
}

TEST_F(HTMLMemo, ReplacingTheSelectionIsOneUndoStep)
{
    memo.SetEditText(QStringLiteral("hello world"));
    // Drops the undo steps left by the preparation. Otherwise the last check could not tell
    // whether the replacement took one step or several.
    memo.document()->clearUndoRedoStacks();
    memo.SetEditSelStart(6);
    memo.SetEditSelLength(5);
    memo.SetEditSelText(QStringLiteral("there"));
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("hello there"));
    EXPECT_EQ(memo.GetEditSelStart(), 11) << "the caret after the insertion";
    memo.undo();
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("hello world"));
    EXPECT_FALSE(memo.document()->isUndoAvailable());

    // Nothing is selected now, so the text is inserted at 5. Its CR LF counts as two, which puts
    // the caret at 5 + 3 = 8.
    memo.SetEditSelStart(5);
    memo.SetEditSelText(QStringLiteral(",\r\n"));
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("hello,\r\n world"));
    EXPECT_EQ(memo.GetEditSelStart(), 8);
}

TEST_F(HTMLMemo, TheHooksSeeKeysAndChangesFirst)
{
    QStringList calls;
    memo.SetOnEditChange([&](QObject*) { calls << QStringLiteral("change"); });
    memo.SetOnEditChangeTracking([&](QObject*) {
        // The first tracking call still finds the memo unmodified, although GetEditModified is
        // true after the typing. A handler therefore can't rely on the flag to notice the first
        // change.
        calls << (memo.GetEditModified() ? QStringLiteral("tracking modified") : QStringLiteral("tracking"));
    });
    memo.SetOnEditKeyDown([&](QObject* sender, int& key, QChar& keyChar, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, &memo);
        calls << QStringLiteral("key ") + keyChar;
        if (keyChar == QLatin1Char('q')) {
            // Key and character are references, and clearing both stops the key: q leaves no text
            // and no change call behind.
            key = 0;
            keyChar = QChar();
        }
    });
    QTest::keyClicks(&memo, QStringLiteral("aq"));
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("a")) << "a cleared key is swallowed";
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("key a"), QStringLiteral("change"), QStringLiteral("tracking"),
                           QStringLiteral("key q")}));
    EXPECT_TRUE(memo.GetEditModified());

    int pressed = 0;
    memo.SetOnEditMouseDown([&](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, float, float) {
        EXPECT_EQ(button, Qt::RightButton);
        ++pressed;
    });
    // A scroll area receives its mouse events through the viewport, so the press is sent there and
    // not to the memo itself.
    QTest::mousePress(memo.viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(pressed, 1);

    int key = Qt::Key_B;
    QChar keyChar = QLatin1Char('b');
    memo.EditKeyDown(key, keyChar, {});
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("ab")) << "the memo's own key handling";
    EXPECT_EQ(calls.last(), QStringLiteral("tracking modified"));
}

TEST_F(HTMLMemo, TheCaretBlinksWhileFocused)
{
    EXPECT_FALSE(memo.CaretVisible());
    int entered = 0;
    int left = 0;
    memo.SetOnEditEnter([&](QObject*) { ++entered; });
    memo.SetOnEditExit([&](QObject*) { ++left; });
    Focus(true);
    EXPECT_TRUE(memo.CaretVisible());
    EXPECT_TRUE(memo.CaretBlinking());
    // The caret is shown at once on focus and flips every 500 ms: off at 500, on again at 1000.
    timers.Advance(500);
    EXPECT_FALSE(memo.CaretVisible());
    timers.Advance(500);
    EXPECT_TRUE(memo.CaretVisible());
    Focus(false);
    EXPECT_FALSE(memo.CaretVisible());
    EXPECT_FALSE(memo.CaretBlinking());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);

    // A width of zero is enough to leave no area, whatever the height. Focus then starts no
    // blinking either.
    memo.resize(0, 1);
    Focus(true);
    EXPECT_FALSE(memo.CaretVisible()) << "a memo without area shows no caret";
    EXPECT_FALSE(memo.CaretBlinking());
}

TEST_F(HTMLMemo, PasteTakesThePlainTextAlone)
{
    QMimeData* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>gruby</b><script>x</script>"));
    data->setText(QStringLiteral("jeden\r\ndwa"));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(data);
    memo.paste();
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("jeden\r\ndwa"));
    // The caret stands after the pasted text in design offsets: 5 for "jeden", 2 for the break and
    // 3 for "dwa".
    EXPECT_EQ(memo.GetEditSelStart(), 10);

    auto* htmlOnly = new QMimeData;
    htmlOnly->setHtml(QStringLiteral("<b>gruby</b>"));
    QApplication::clipboard()->setMimeData(htmlOnly);
    memo.paste();
    EXPECT_EQ(memo.GetEditText(), QStringLiteral("jeden\r\ndwa")) << "no plain text: nothing pasted";
}

} // namespace
