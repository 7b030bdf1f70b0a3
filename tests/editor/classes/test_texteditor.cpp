// The text, amount and date editors on real engine fields, typed into with QTest keys;
// the undo manager and the memo's text adapter as tables.

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/textfield.h"
#include "core/base/interfacedobject.h"
#include "editor/classes/numbereditors.h"
#include "editor/classes/texteditor.h"
#include "editor/classes/undomanager.h"
#include "editor/controls/resourceform.h"
#include "model/newer/documentdata.h"
#include "tests/editor/classes/pagefixtures.h"
#include "tests/editor/editor_environment.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;

namespace {

// A field of the real engine document in a shown window, its rectangle showing it in
// one memo label of fixed metrics (characters 5 wide, spaces 2.5).
struct TypFixture
{
    testsupport::ManualTimers timers;
    pagetest::FixedShapeMetrics metrics;
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<model::IVKD5DaneDokumentu> data;
    QWidget page;
    TFieldRectangle* rectangle = nullptr;
    IntfPtr<TMemoLabel> memo;
    std::unique_ptr<TMainTextEditor> editor;

    TypFixture()
    {
        page.resize(300, 200);
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    ~TypFixture()
    {
        editor.reset();
        delete rectangle;
    }
    template <class F>
    IntfPtr<F> Add(int Number)
    {
        IntfPtr<F> field(core::New<F>(doc.Get()));
        field->SetnrPola(Number);
        field->SetRObject(&doc->Settings());
        doc->AddField(field.Get());
        return field;
    }
    template <class E = TMainTextEditor>
    E* Open(IFormularzeZUV_DataField* Field, int Lines = 1, double Width = 100, bool Focus = true)
    {
        if (!data)
            data = core::New<model::TVKD5DaneDokumentu>(doc.Get(), nullptr, QString());
        editor.reset();
        delete rectangle;
        rectangle = new TFieldRectangle(&page, Field, data.Get());
        rectangle->setGeometry(10, 10, int(Width), 12 * Lines);
        rectangle->DrawerRect = QRectF(0, 0, Width, 12 * Lines);
        memo = core::NewIntf<TMemoLabel>();
        memo->SetSize(Width, 12 * Lines);
        memo->DefFontHeight = 10;
        memo->DefLinesCount = Lines;
        memo->SetDecimalChar(u',');
        memo->SetThousandChar(u' ');
        memo->Fill().Color = 0xFF000080;
        memo->Font().Size = 10;
        rectangle->AddGraphicElement(memo.Get());
        auto* made = new E(&page, rectangle, u',', u' ', QStringLiteral("dd/MM/yyyy"), u'/');
        editor.reset(made);
        editor->Load(!Focus);
        if (Focus) {
            editor->Edit()->setFocus();
            QApplication::processEvents();
        }
        return made;
    }
    void Type(const QString& Keys)
    {
        QTest::keyClicks(editor->Edit(), Keys);
        timers.Advance(1);
        timers.Advance(1);
    }
    void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        QTest::keyClick(editor->Edit(), K, M);
        timers.Advance(1);
        timers.Advance(1);
    }
};

} // namespace

// A history of three steps: A, B, C; two undos; a third fails; D drops B and C.
TEST(UndoManager, AHistoryOfStatesWithAPosition)
{
    TUndoManager<QString> m;
    EXPECT_FALSE(m.CanUndo());
    EXPECT_FALSE(m.CanRedo());
    EXPECT_EQ(m.Item(), QString());
    EXPECT_EQ(m.Caption(), QString());
    struct Step
    {
        const char* op;
        bool result;
        int position;
        const char* item;
        bool canUndo, canRedo;
    };
    const Step steps[] = {
        {"add A", true, 0, "A", false, false}, {"add B", true, 1, "B", true, false},
        {"add C", true, 2, "C", true, false},  {"undo", true, 1, "B", true, true},
        {"undo", true, 0, "A", false, true},   {"undo", false, 0, "A", false, true},
        {"redo", true, 1, "B", true, true},    {"undo", true, 0, "A", false, true},
        {"add D", true, 1, "D", true, false},  {"redo", false, 1, "D", true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.op);
        const QString op = QString::fromLatin1(s.op);
        bool result = true;
        if (op.startsWith(u"add"))
            m.Add(op.right(1) + u'!', op.right(1));
        else if (op == u"undo")
            result = m.Undo();
        else
            result = m.Redo();
        EXPECT_EQ(result, s.result);
        EXPECT_EQ(m.Position(), s.position);
        EXPECT_EQ(m.Item(), QString::fromLatin1(s.item));
        EXPECT_EQ(m.Caption(), QString::fromLatin1(s.item) + u'!');
        EXPECT_EQ(m.CanUndo(), s.canUndo);
        EXPECT_EQ(m.CanRedo(), s.canRedo);
    }
    EXPECT_EQ(m.Count(), 2) << "A and D";
    m.Clear();
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Item(), QString());
}

// The memo's offsets in the contract's form (a line break counts two) at the edges: the
// empty text, the caret at a CR LF, the last line.
TEST(MemoTextAdapter, OffsetsCountALineBreakAsTwo)
{
    QWidget host;
    TMainMemo memo(&host);
    struct Row
    {
        const char* name;
        QString text;
        int set; // design offset asked for
        int start; // design offset the memo answers
        int line, column;
    };
    const Row rows[] = {
        {"empty", QString(), 0, 0, 0, 0},
        {"empty, past the end", QString(), 5, 0, 0, 0},
        {"before the break", QStringLiteral("ab\r\ncd"), 2, 2, 0, 2},
        {"between CR and LF", QStringLiteral("ab\r\ncd"), 3, 2, 0, 2},
        {"after the break", QStringLiteral("ab\r\ncd"), 4, 4, 1, 0},
        {"the last line's end", QStringLiteral("ab\r\ncd"), 6, 6, 1, 2},
        {"past the end", QStringLiteral("ab\r\ncd"), 9, 6, 1, 2},
        {"two breaks", QStringLiteral("a\r\n\r\nb"), 5, 5, 2, 0},
        {"a text ending in a break", QStringLiteral("ab\r\n"), 4, 4, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        memo.SetText(r.text);
        EXPECT_EQ(memo.Text(), r.text);
        memo.SetSelection(r.set, 0);
        EXPECT_EQ(memo.SelStart(), r.start);
        EXPECT_EQ(memo.SelLength(), 0);
        EXPECT_EQ(memo.CaretLine(), r.line);
        EXPECT_EQ(memo.CaretPos(), r.column);
    }
    // A selection over a break counts it as two; a lone CR becomes a break.
    memo.SetText(QStringLiteral("ab\r\ncd"));
    memo.SetSelection(1, 4);
    EXPECT_EQ(memo.SelText(), u"b\r\nc");
    EXPECT_EQ(memo.SelLength(), 4);
    memo.SetText(QStringLiteral("a\rb"));
    EXPECT_EQ(memo.Text(), u"a\r\nb");
    // A non-breaking space stays what it is.
    memo.SetText(QStringLiteral("a\u00A0b"));
    EXPECT_EQ(memo.Text(), u"a\u00A0b");
}

// The memo's own selection and text in the contract's form; a paste takes plain text only.
TEST(TextEditor, TheEditControlSpeaksCrLfAndPastesPlainTextOnly)
{
    TypFixture f;
    f.Open(f.Add<calc::TTekstField>(1).Get(), 3);
    TMainTextEditor& e = *f.editor;
    e.SetEditText(QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(e.GetEditText(), u"ab\r\ncd");
    e.SetEditSelStart(4);
    e.SetEditSelLength(2);
    EXPECT_EQ(e.GetEditSelText(), u"cd");
    // Replacing the selection is one undo step.
    e.SetEditSelText(QStringLiteral("XY"));
    EXPECT_EQ(e.GetEditText(), u"ab\r\nXY");
    e.Undo();
    EXPECT_EQ(e.GetEditText(), u"ab\r\ncd");

    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b>"));
    mime->setText(QStringLiteral("plain"));
    QApplication::clipboard()->setMimeData(mime);
    e.SetEditSelStart(0);
    e.Edit()->paste();
    EXPECT_EQ(e.GetEditText(), u"plainab\r\ncd");
    EXPECT_FALSE(e.Edit()->document()->toHtml().contains(u"font-weight:700"));
}

// A long paste into an empty multi-line field is fitted, and the memo holds the fitted
// text with its line breaks; the page's memo label shows it.
TEST(TextEditor, ALongPasteIsFittedAndWrittenBackIntoTheMemo)
{
    TypFixture f;
    auto field = f.Add<calc::TTekstField>(1);
    f.Open(field.Get(), 3);
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    auto* mime = new QMimeData;
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
    f.editor->Edit()->paste();
    f.timers.Advance(1);
    const QString memoText = f.editor->Edit()->Text();
    EXPECT_TRUE(memoText.contains(u"\r\n")) << memoText.toStdString();
    QString flat = memoText;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    EXPECT_EQ(flat, text);
    EXPECT_EQ(f.memo->Text(), memoText);
    EXPECT_GT(f.memo->Lines().size(), 1);
    EXPECT_EQ(f.rectangle->Text(), memoText);
    EXPECT_TRUE(f.editor->Modified());
    // Saved as typed, the field holds it.
    f.editor->Save(false, false);
    EXPECT_FALSE(field->GetInputText().isEmpty());
}

// Enter accepts in a single-line field; Ctrl+Enter only in amounts and dates.
TEST(TextEditor, EnterAndCtrlEnterFollowTheFieldsType)
{
    struct Row
    {
        const char* name;
        int kind; // 0 text, 1 amount
        Qt::KeyboardModifiers mods;
        bool accepted;
    };
    const Row rows[] = {
        {"Enter in a text", 0, Qt::NoModifier, true},
        {"Ctrl+Enter in a text", 0, Qt::ControlModifier, false},
        {"Enter in an amount", 1, Qt::NoModifier, true},
        {"Ctrl+Enter in an amount", 1, Qt::ControlModifier, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TypFixture f;
        IntfPtr<IFormularzeZUV_DataField> field;
        if (r.kind == 0) {
            field = f.Add<calc::TTekstField>(1).Get();
            f.Open(field.Get());
        } else {
            field = f.Add<calc::TKwotaField>(1).Get();
            f.Open<TMainCurrencyEditor>(field.Get());
        }
        int accepted = 0;
        f.editor->OnAcceptValue = [&](TMainFieldEditor*) { ++accepted; };
        f.Type(QStringLiteral("12"));
        f.Key(Qt::Key_Return, r.mods);
        EXPECT_EQ(accepted, r.accepted ? 1 : 0);
        EXPECT_EQ(field->GetInputText(), r.accepted ? QStringLiteral("12") : QString());
        EXPECT_FALSE(f.editor->Edit()->Text().contains(u'\n')) << "no line break in a single-line field";
    }
    // Enter right after the keys, before the change timers ran: the whole text is saved.
    for (const bool amount : {false, true}) {
        SCOPED_TRACE(amount ? "amount" : "text");
        TypFixture f;
        IntfPtr<IFormularzeZUV_DataField> field;
        if (amount) {
            field = f.Add<calc::TKwotaField>(1).Get();
            f.Open<TMainCurrencyEditor>(field.Get());
        } else {
            field = f.Add<calc::TTekstField>(1).Get();
            f.Open(field.Get());
        }
        QTest::keyClicks(f.editor->Edit(), QStringLiteral("1234"));
        QTest::keyClick(f.editor->Edit(), Qt::Key_Return);
        EXPECT_EQ(field->GetInputText(), amount ? QStringLiteral("1\u00A0234") : QStringLiteral("1234"));
    }
}

// Undo before the 500 ms step: the typed text is stored first, then undone.
TEST(TextEditor, UndoBeforeTheStepTimerStoresTheTypedTextAndStepsBack)
{
    TypFixture f;
    f.Open(f.Add<calc::TTekstField>(1).Get());
    int menuUpdates = 0;
    f.editor->OnMenuUpdate = [&](TMainFieldEditor*) { ++menuUpdates; };
    f.Type(QStringLiteral("ab"));
    f.timers.Advance(600);
    EXPECT_GT(menuUpdates, 0) << "a stored step updates the menu";
    f.Type(QStringLiteral("cd"));
    f.timers.Advance(100);
    ASSERT_EQ(f.editor->Edit()->Text(), u"abcd");
    EXPECT_FALSE(f.editor->CanRedo());
    f.editor->Undo();
    EXPECT_EQ(f.editor->Edit()->Text(), u"ab");
    EXPECT_TRUE(f.editor->CanRedo());
    f.editor->Undo();
    EXPECT_EQ(f.editor->Edit()->Text(), QString()) << "the loaded text is the first step";
    EXPECT_FALSE(f.editor->CanUndo());
    f.editor->Redo();
    f.editor->Redo();
    EXPECT_EQ(f.editor->Edit()->Text(), u"abcd");
    f.timers.Advance(2);
    EXPECT_EQ(f.memo->Text(), u"abcd") << "the shapes follow undo and redo";
    // Ctrl+Z goes through the same steps.
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.editor->Edit()->Text(), u"ab");
}

// The caret is drawn at the right edge of the character before it, not inside a selection.
TEST(TextEditor, TheCaretFollowsTheTextShapeAndHidesInsideTheSelection)
{
    TypFixture f;
    f.Open(f.Add<calc::TTekstField>(1).Get());
    f.Type(QStringLiteral("abcd"));
    f.editor->UpdateCaret();
    EXPECT_TRUE(f.editor->CaretShown());
    EXPECT_NEAR(f.editor->CaretRect().left(), f.memo->GetCharRect(0, 4).right(), 0.01);
    EXPECT_EQ(f.editor->CaretColor(), qint64(0xFF000080));
    f.editor->Edit()->SetSelection(1, 2);
    f.editor->UpdateCaret();
    EXPECT_EQ(f.editor->CaretColor(), -1);
    EXPECT_FALSE(f.editor->CaretShown());
    EXPECT_EQ(f.memo->SelectStart(), 1) << "the shape counts from 0";
    EXPECT_EQ(f.memo->SelectLen(), 2);
    // The mouse selects from the pressed character to the one under the pointer.
    const QRectF b = f.memo->GetCharRect(0, 1), c = f.memo->GetCharRect(0, 3);
    f.editor->MouseDown(Qt::LeftButton, QPointF(b.left() + 0.5, b.center().y()), false);
    f.editor->MouseMove(QPointF(c.right() - 0.5, c.center().y()));
    f.editor->MouseUp(QPointF(c.right() - 0.5, c.center().y()));
    EXPECT_EQ(f.editor->Edit()->SelText(), u"abc");
}

// The hint of an empty focused field: date parts, or the caption with the symbol.
TEST(TextEditor, TheCaptionHintOfAnEmptyField)
{
    struct Row
    {
        const char* name;
        bool date;
        QString format;
        QString symbol;
        QString caption;
        QString hint;
    };
    const Row rows[] = {
        {"date, year first", true, QStringLiteral("yyyy-MM-dd"), QStringLiteral("-12"), QString(),
         QStringLiteral("12. rok-miesiąc-dzień")},
        {"date, day first", true, QStringLiteral("dd-MM-yyyy"), QStringLiteral("3"), QString(),
         QStringLiteral("3. dzień-miesiąc-rok")},
        {"caption holds the symbol", false, QString(), QStringLiteral("5"), QStringLiteral("5. Nazwisko"),
         QStringLiteral("5. Nazwisko")},
        {"caption without the symbol", false, QString(), QStringLiteral("-7"),
         QStringLiteral("Imię (niepotrzebne skreślić)"), QStringLiteral("7. Imię ")},
        {"symbol ending in a dot", false, QString(), QStringLiteral("b."), QStringLiteral("Kwota\r\nroczna()"),
         QStringLiteral("b. Kwota roczna")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TypFixture f;
        IntfPtr<IFormularzeZUV_DataField> field;
        if (r.date) {
            auto date = f.Add<calc::TDataField>(1);
            date->SetFormatDaty(QStringLiteral("dd-MM-yyyy"));
            date->SetNrPolaUzytkownika(r.symbol);
            date->SetOpisPola(r.caption);
            field = date.Get();
        } else {
            auto text = f.Add<calc::TTekstField>(1);
            text->SetNrPolaUzytkownika(r.symbol);
            text->SetOpisPola(r.caption);
            field = text.Get();
        }
        f.Open(field.Get());
        f.editor->UpdateFormats(u',', u' ', r.date ? r.format : QStringLiteral("dd/MM/yyyy"), u'-');
        EXPECT_EQ(f.editor->CaptionHint(), r.hint);
        f.Type(QStringLiteral("1"));
        EXPECT_EQ(f.editor->CaptionHint(), QString()) << "typed: no hint";
    }
}

// New formats carry the amount and the date through the engine's form.
TEST(TextEditor, UpdateFormatsThereAndBack)
{
    TypFixture f;
    auto amount = f.Add<calc::TKwotaField>(1);
    f.Open<TMainCurrencyEditor>(amount.Get(), 1, 100, false);
    f.editor->SetEditText(QStringLiteral("1 234,5"));
    f.rectangle->SetText(QStringLiteral("1 234,5"));
    f.editor->UpdateFormats(u'.', u',', QStringLiteral("dd/MM/yyyy"), u'/');
    EXPECT_EQ(f.editor->Edit()->Text(), u"1,234.5");
    EXPECT_EQ(f.memo->Text(), u"1,234.5");
    f.editor->UpdateFormats(u',', u' ', QStringLiteral("dd/MM/yyyy"), u'/');
    EXPECT_EQ(f.editor->Edit()->Text(), u"1 234,5");

    auto date = f.Add<calc::TDataField>(2);
    date->SetFormatDaty(QStringLiteral("dd-MM-yyyy"));
    f.Open<TMainDateEditor>(date.Get(), 1, 100, false);
    f.rectangle->SetText(QStringLiteral("05/03/2024"));
    f.editor->UpdateFormats(u',', u' ', QStringLiteral("yyyy-MM-dd"), u'.');
    EXPECT_EQ(f.editor->Edit()->Text(), u"2024.03.05");
    f.editor->UpdateFormats(u',', u' ', QStringLiteral("dd/MM/yyyy"), u'/');
    EXPECT_EQ(f.editor->Edit()->Text(), u"05/03/2024");
}

// Digits grouped as typed; a deletion regrouped a second after the first one.
TEST(AmountEditor, DigitsAreGroupedAsTypedAndADeletionASecondLater)
{
    TypFixture f;
    auto amount = f.Add<calc::TKwotaField>(1);
    TMainCurrencyEditor* e = f.Open<TMainCurrencyEditor>(amount.Get());
    ASSERT_TRUE(e->IsEditFocused());
    const QString expected[] = {QStringLiteral("1"),        QStringLiteral("12"),     QStringLiteral("123"),
                                QStringLiteral("1 234"),    QStringLiteral("12 345"), QStringLiteral("123 456"),
                                QStringLiteral("1 234 567")};
    const QString digits = QStringLiteral("1234567");
    for (int i = 0; i < digits.size(); ++i) {
        f.Type(digits.mid(i, 1));
        EXPECT_EQ(e->Edit()->Text(), expected[i]);
    }
    EXPECT_EQ(f.memo->Text(), u"1 234 567");
    EXPECT_EQ(e->Edit()->SelStart(), 9) << "the caret stays at the end";
    // Deleting the last digit leaves "1 234 56" until a second after the first deletion.
    f.Key(Qt::Key_Backspace);
    EXPECT_EQ(e->Edit()->Text(), u"1 234 56");
    f.timers.Advance(500);
    f.Key(Qt::Key_Backspace);
    EXPECT_EQ(e->Edit()->Text(), u"1 234 5");
    f.timers.Advance(497);
    EXPECT_EQ(e->Edit()->Text(), u"12 345") << "one second after the first deletion";
    EXPECT_FALSE(e->RepeatPending());
}

// "." gives the decimal separator; "a" opens the text mode with the caret kept, "x" does not.
TEST(AmountEditor, TheDotMapsAndLettersOpenTheTextMode)
{
    TypFixture f;
    auto amount = f.Add<calc::TKwotaField>(1);
    TMainCurrencyEditor* e = f.Open<TMainCurrencyEditor>(amount.Get());
    f.Type(QStringLiteral("12.5"));
    EXPECT_EQ(e->Edit()->Text(), u"12,5");
    f.Type(QStringLiteral("x2"));
    EXPECT_FALSE(e->TextMode()) << "x multiplies";
    e->Edit()->SetSelStart(2);
    f.Type(QStringLiteral("a"));
    EXPECT_TRUE(e->TextMode());
    EXPECT_EQ(e->Edit()->Text(), u"12a,5x2");
    EXPECT_EQ(e->Edit()->SelStart(), 3) << "the caret kept its place";
    EXPECT_GT(e->Edit()->width(), 0) << "the memo is seen";
    // A loaded text with a plus opens in text mode, one with x alone does not.
    struct Row
    {
        QString text;
        bool textMode;
    };
    for (const Row& r : {Row{QStringLiteral("1+2"), true}, Row{QStringLiteral("2x3"), false},
                         Row{QStringLiteral("-1 234,5"), false}, Row{QStringLiteral("abc"), true}}) {
        SCOPED_TRACE(r.text.toStdString());
        EXPECT_EQ(TMainCurrencyEditor::OpensInTextMode(r.text), r.textMode);
    }
}

// An adder field is never regrouped (it is read-only and shows its sum).
TEST(AmountEditor, AnAdderIsNeverRegrouped)
{
    TypFixture f;
    auto amount = f.Add<calc::TKwotaField>(1);
    amount->SetInputText(QStringLiteral("1234=SUM(1234=a)"));
    TMainCurrencyEditor* e = f.Open<TMainCurrencyEditor>(amount.Get());
    EXPECT_TRUE(e->ReadOnly());
    e->Edit()->setReadOnly(false);
    e->Edit()->SetText(QStringLiteral("suma=12345"));
    f.timers.Advance(2);
    f.timers.Advance(1100);
    EXPECT_EQ(e->Edit()->Text(), u"suma=12345");
}

// A date typed in the editor's format reaches the engine as "yyyy-MM-dd"; one that is no
// date goes as typed and the engine reports it.
TEST(DateEditor, ATypedDateReachesTheEngineInItsForm)
{
    struct Row
    {
        QString typed;
        QString input;
    };
    for (const Row& r : {Row{QStringLiteral("05/03/2024"), QStringLiteral("2024~03~05")},
                         Row{QStringLiteral("ab/cd"), QStringLiteral("ab/cd")}}) {
        SCOPED_TRACE(r.typed.toStdString());
        TypFixture f;
        auto date = f.Add<calc::TDataField>(1);
        date->SetFormatDaty(QStringLiteral("dd-MM-yyyy"));
        date->SetSeparatorDaty(u'-');
        f.Open<TMainDateEditor>(date.Get());
        f.Type(r.typed);
        f.Key(Qt::Key_Return);
        EXPECT_EQ(date->GetInputText(), r.input);
    }
}

namespace {
QAction* TypMenuItem(QMenu* Menu, const QString& Style)
{
    for (QAction* action : Menu->actions())
        if (StyleNameOf(action) == Style)
            return action;
    return nullptr;
}
} // namespace

// The text menu: its items follow the memo and the field; undo and select-all act.
TEST(TextEditor, TheTextMenuFollowsTheMemoAndTheField)
{
    TypFixture f;
    f.Open(f.Add<calc::TTekstField>(1).Get());
    f.Type(QStringLiteral("abc"));
    QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(f.editor->Edit(), &open);
    QMenu* menu = f.editor->PopupMenu();
    ASSERT_TRUE(menu);
    menu->hide();
    struct Row
    {
        const char* style;
        bool enabled;
    };
    for (const Row& r :
         {Row{"undo", true}, Row{"redo", false}, Row{"cut", false}, Row{"copy", false}, Row{"delete", false},
          Row{"selectall", true}, Row{"DictionaryEdit", true}, Row{"EditAdder", false}}) {
        SCOPED_TRACE(r.style);
        QAction* item = TypMenuItem(menu, QString::fromLatin1(r.style));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isEnabled(), r.enabled);
    }
    TypMenuItem(menu, QStringLiteral("selectall"))->trigger();
    EXPECT_EQ(f.editor->Edit()->SelText(), u"abc");
    TypMenuItem(menu, QStringLiteral("undo"))->trigger();
    EXPECT_EQ(f.editor->Edit()->Text(), QString()) << "the pending step was stored first";

    // An amount offers its adder; hiding the editor hides the memo and shows the field again.
    auto amount = f.Add<calc::TKwotaField>(2);
    f.Open<TMainCurrencyEditor>(amount.Get());
    QApplication::sendEvent(f.editor->Edit(), &open);
    f.editor->PopupMenu()->hide();
    EXPECT_TRUE(TypMenuItem(f.editor->PopupMenu(), QStringLiteral("EditAdder"))->isEnabled());
    EXPECT_FALSE(TypMenuItem(f.editor->PopupMenu(), QStringLiteral("DictionaryEdit"))->isEnabled());
    f.editor->SetHideMode(true);
    EXPECT_FALSE(f.editor->Edit()->isVisible());
    f.editor->SetHideMode(false);
    EXPECT_TRUE(f.editor->Edit()->isVisible());
}

// The page's memo labels show the editor's separators only while the memo has the focus.
TEST(AmountEditor, MemoLabelsShowTheEditorsSeparatorsWhileFocused)
{
    TypFixture f;
    auto amount = f.Add<calc::TKwotaField>(1);
    f.Open<TMainCurrencyEditor>(amount.Get(), 1, 100, false);
    f.editor.reset();
    f.memo->SetDecimalChar(u'.');
    f.memo->SetThousandChar(u',');
    f.editor =
        std::make_unique<TMainCurrencyEditor>(&f.page, f.rectangle, u',', u' ', QStringLiteral("dd/MM/yyyy"), u'/');
    f.editor->Load(false);
    QApplication::processEvents();
    ASSERT_TRUE(f.editor->IsEditFocused());
    EXPECT_EQ(f.memo->DecimalChar(), u',');
    EXPECT_EQ(f.memo->ThousandChar(), u' ');
    QWidget other(&f.page);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f.editor->IsEditFocused());
    EXPECT_EQ(f.memo->DecimalChar(), u'.');
    EXPECT_EQ(f.memo->ThousandChar(), u',');
}

// The typed steps undone and redone through the editor interface the viewer and the
// window use.
TEST(TextEditor, UndoAndRedoThroughTheEditorInterface)
{
    TypFixture f;
    f.Open(f.Add<calc::TTekstField>(1).Get());
    IMainFieldEditor& editor = *f.editor;
    EXPECT_FALSE(editor.CanUndo());
    f.Type(QStringLiteral("ab"));
    f.timers.Advance(600);
    ASSERT_TRUE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
    editor.Undo();
    EXPECT_EQ(f.editor->Edit()->Text(), QString());
    ASSERT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(f.editor->Edit()->Text(), u"ab");
}
