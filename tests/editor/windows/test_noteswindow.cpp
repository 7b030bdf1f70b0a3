/*
 * Checks the notes window at two levels: directly, with a list laid out by the test itself, and
 * through ShowNotesWindow, where a queued answer plays the user during the modal call. In the
 * direct tests the notes go into the list first, then Arrange hands the list over and builds the
 * controls, and only then can a control be picked by its index. Text typed in a memo stays there
 * until bOK is clicked, which is why stored notes and memos are checked separately. Timers are
 * moved by hand, so the search delay can be tested to the millisecond.
 */
#include "core/base/interfacedobject.h"
#include "editor/controls/htmlmemo.h"
#include "editor/windows/fieldwindows.h"
#include "editor/windows/noteswindow.h"
#include "model/newer/notes.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/recording_ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using platform::IntfPtr;

namespace {

// A list item that is a note by its interface but not one of the model's notes.
class NotesForeignNote : public platform::Implements<core::TTarn2LibInterfacedObject, model::IVKD5Note>
{
public:
    // The getters return fixed values and the setters drop theirs, so the item stays the same
    // whatever is done to it. Its ID equals the one two model notes use in the first test.
    QString GetCaption() override { return QStringLiteral("Obca"); }
    QString GetID() override { return QStringLiteral("P_1"); }
    bool GetModified() override { return false; }
    QString GetText() override { return QStringLiteral("abc"); }
    void SetCaption(const QString&) override { }
    void SetID(const QString&) override { }
    void SetModified(bool) override { }
    void SetText(const QString&) override { }
};

IntfPtr<model::IVKD5Note> NotesMake(const QString& ID, const QString& Caption, const QString& Text)
{
    IntfPtr<model::IVKD5Note> note(core::New<model::TVKD5Note>());
    note->SetID(ID);
    note->SetCaption(Caption);
    note->SetText(Text);
    return note;
}

class NotesWindow : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the timers and the list are
    // there before the window and outlive it.
    testsupport::ManualTimers timers;
    IntfPtr<model::IVKD5NotesList> notes{core::New<model::TVKD5NotesList>()};
    TFMNotesForm window;

    // Only extends the list. A window already arranged needs another Arrange to show the new note.
    // The returned pointer lets a test look at the stored note afterwards.
    IntfPtr<model::IVKD5Note> Add(const QString& ID, const QString& Caption, const QString& Text)
    {
        IntfPtr<model::IVKD5Note> note = NotesMake(ID, Caption, Text);
        notes->Add(note.Get());
        return note;
    }
    // The list has to be set before ReArrange, which builds the controls from it. IDs names the
    // wanted notes: they open even when empty, and an empty list means that none is wanted.
    void Arrange(const QStringList& IDs)
    {
        window.SetNotesList(notes.Get());
        window.ReArrange(IDs, false);
    }
    // A widget reports hasFocus() only while its window is the active one, so tests that check
    // focus or send keys must wait here first. ASSERT_TRUE needs a function returning void, hence
    // the return type.
    void ShowActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(NotesWindow, TheSearchRowShowsFromThreeNotesOtherItemsNotCounted)
{
    // Two model notes share one ID on purpose. Both get a control, and the lookup by ID below must
    // give the first.
    Add(QStringLiteral("P_1"), QStringLiteral("Pierwsza"), QStringLiteral("a"));
    Add(QStringLiteral("P_1"), QStringLiteral("Druga"), QStringLiteral("b"));
    IntfPtr<model::IVKD5Note> foreign(core::New<NotesForeignNote>());
    notes->Add(foreign.Get());
    // The list holds three items here but only two model notes, so the search row must stay
    // hidden: its limit of three counts the notes shown, not the items.
    Arrange({});
    EXPECT_EQ(window.NoteControls().size(), 2) << "the foreign item is not shown";
    EXPECT_TRUE(window.pTop->isHidden());
    EXPECT_EQ(window.GetNote(QStringLiteral("P_1"))->GetCaption(), QStringLiteral("Pierwsza"));
    EXPECT_EQ(window.GetNote(QStringLiteral("p_1")).Get(), nullptr) << "IDs compare exactly";
    // The fourth item is the third model note. It follows the foreign item in the list yet gets
    // control index 2, so control indexes skip foreign items.
    Add(QStringLiteral("P_2"), QStringLiteral("Trzecia"), QStringLiteral("c"));
    Arrange({});
    EXPECT_FALSE(window.pTop->isHidden());
    EXPECT_EQ(window.NoteControls().at(2)->Text(), QStringLiteral("Trzecia"));
}

TEST_F(NotesWindow, NotesWithTextOpenOthersFoldAndTheWindowTakesTheirHeight)
{
    Add(QStringLiteral("P_1"), QStringLiteral("Z tekstem"), QStringLiteral("Sprawdzić kwotę\r\nz poz. 45"));
    Add(QStringLiteral("P_2"), QStringLiteral("Pusta"), QString());
    Arrange({});
    TNoteControl* text = window.NoteControls().at(0);
    TNoteControl* empty = window.NoteControls().at(1);
    EXPECT_TRUE(text->IsExpanded());
    EXPECT_FALSE(empty->IsExpanded());
    EXPECT_EQ(text->Memo->GetEditText(), QStringLiteral("Sprawdzić kwotę\r\nz poz. 45"));
    // An open panel is as high as its text plus 0.7 of a 12 unit line, which is 8.4.
    EXPECT_FLOAT_EQ(text->ClientHeight(), text->TextHeight() + 0.7f * 12);
    EXPECT_GT(text->TextHeight(), 20) << "two lines";
    EXPECT_EQ(empty->height(), TNoteControl::kHeaderHeight);
    const int notesHeight = text->height() + empty->height();
    // Around the notes the window adds 36 + 1 = 37 pixels. With three or more notes the search row
    // adds 33 more, as the test with ten notes shows.
    EXPECT_EQ(window.height(), notesHeight + 36 + 1) << "no search row with two notes";
}

TEST_F(NotesWindow, AnEmptyWantedNoteOpensFocusedAndGrowsTo80WhenEntered)
{
    Add(QStringLiteral("P_1"), QStringLiteral("Inna"), QStringLiteral("tekst"));
    Add(QStringLiteral("P_7"), QStringLiteral("Szukana"), QString());
    Arrange({QStringLiteral("P_7")});
    TNoteControl* wanted = window.NoteControls().at(1);
    EXPECT_TRUE(wanted->IsExpanded());
    // The window is not shown yet, so the memo has not been entered. The panel is open but still
    // low, and the growth to 80 comes with the focus in ShowActive.
    EXPECT_LT(wanted->ClientHeight(), 80);
    ShowActive();
    EXPECT_TRUE(wanted->Memo->hasFocus());
    EXPECT_EQ(wanted->Memo->GetEditSelStart(), 0);
    EXPECT_FLOAT_EQ(wanted->ClientHeight(), 80);
    // ClientHeight leaves out the header, so the whole control is the header's height plus 80.
    EXPECT_EQ(wanted->height(), TNoteControl::kHeaderHeight + 80);
}

TEST_F(NotesWindow, AWantedNoteWithTextGrowsByFiveLinesWhenEntered)
{
    Add(QStringLiteral("P_7"), QStringLiteral("Szukana"), QStringLiteral("Uwaga do pola"));
    Add(QStringLiteral("P_1"), QStringLiteral("Inna"), QString());
    Arrange({QStringLiteral("P_7")});
    TNoteControl* wanted = window.NoteControls().at(0);
    // Puts the focus on the other note before the window becomes active, so that the setFocus
    // after ShowActive really enters the wanted note and sets off its growth.
    window.NoteControls().at(1)->Memo->setFocus();
    ShowActive();
    wanted->Memo->setFocus();
    // Entering adds five lines of 12 to the usual height: 8.4 + 60 = 68.4 above the text.
    EXPECT_FLOAT_EQ(wanted->ClientHeight(), wanted->TextHeight() + 0.7f * 12 + 5 * 12);
    // 500 is well over what entering asks for. Leaving and entering again must therefore keep it:
    // the computed height acts as a lower bound, not as a new value.
    wanted->SetClientHeight(500);
    window.NoteControls().at(1)->Memo->setFocus();
    wanted->Memo->setFocus();
    EXPECT_FLOAT_EQ(wanted->ClientHeight(), 500) << "a panel never shrinks here";
}

TEST_F(NotesWindow, TenLongNotesAreCutTo400AndScroll)
{
    // Eight copies of the sentence in each of ten notes make the panels far higher together than
    // the 400 pixels the window gives them.
    const QString longText = QStringLiteral("Długa notatka do pola, która zajmuje kilka wierszy. ").repeated(8);
    for (int i = 0; i < 10; ++i)
        Add(QStringLiteral("P_%1").arg(i), QStringLiteral("Notatka %1").arg(i), longText);
    Arrange({});
    // Search row 33, fixed parts 36 + 1 and the notes cut to 400 make 470. What does not fit is
    // reached by scrolling.
    EXPECT_EQ(window.height(), 33 + 36 + 400 + 1);
    window.show();
    // The range of the scroll bar is known only after the layout events have been handled.
    QApplication::processEvents();
    EXPECT_GT(window.VertScrollBox->verticalScrollBar()->maximum(), 0);
}

TEST_F(NotesWindow, TheSearchMatchesCaptionOrStoredTextInAnyCaseAfter100Ms)
{
    Add(QStringLiteral("A"), QStringLiteral("ABC raport"), QStringLiteral("nic"));
    Add(QStringLiteral("B"), QStringLiteral("Druga"), QStringLiteral("xx abcX"));
    Add(QStringLiteral("C"), QStringLiteral("Trzecia"), QStringLiteral("inna"));
    Arrange({});
    // Changes the memo only. The stored text of this note is still "inna", so the search must not
    // find it.
    window.NoteControls().at(2)->Memo->SetEditText(QStringLiteral("abc jeszcze nie zapisane"));
    // The spaces around the phrase are dropped before matching: "ABC raport" has no space before
    // ABC and "xx abcX" has none after abc, yet both are found. The first matches by its caption,
    // the second by its text.
    window.FindEdit->setText(QStringLiteral(" abc "));
    // At 99 ms nothing is filtered yet; the next millisecond completes the delay of 100.
    timers.Advance(99);
    EXPECT_FALSE(window.NoteControls().at(2)->isHidden());
    timers.Advance(1);
    EXPECT_FALSE(window.NoteControls().at(0)->isHidden());
    EXPECT_FALSE(window.NoteControls().at(1)->isHidden());
    EXPECT_TRUE(window.NoteControls().at(2)->isHidden()) << "an edit not saved is not searched";
    // Clearing the phrase waits the same 100 ms before the hidden note comes back.
    window.FindEdit->clear();
    timers.Advance(100);
    EXPECT_FALSE(window.NoteControls().at(2)->isHidden());
}

TEST_F(NotesWindow, TheCancelKeyInANoteFirstMovesToAkceptujThenCloses)
{
    IntfPtr<model::IVKD5Note> note = Add(QStringLiteral("P_1"), QStringLiteral("Uwaga"), QStringLiteral("stary"));
    Arrange({QStringLiteral("P_1")});
    ShowActive();
    THTMLMemo* memo = window.NoteControls().at(0)->Memo;
    ASSERT_TRUE(memo->hasFocus());
    // Typing changes the memo, so the last check proves that closing by the cancel key throws away
    // a real edit.
    QTest::keyClicks(memo, QStringLiteral("nowy "));
    // The first Escape only moves the focus out of the memo to bOK. It takes a second one, sent to
    // the button, to close the window.
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.bOK->hasFocus());
    QTest::keyClick(window.bOK, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(note->GetText(), QStringLiteral("stary")) << "nothing saved";
}

TEST(NotesWindowPlacement, UnderTheControlMovedUpOrCutToTheScreen)
{
    const QRect screen(0, 0, 1024, 768);
    struct Row
    {
        const char* name;
        QRectF control;
        QSize size;
        QRect expected;
    };
    // The window goes 3 pixels under the control: 200 + 20 + 3 = 223, with x 100.4 becoming 100.
    // In the second row 623 + 300 = 923 passes the screen's 768, so the top moves up to 768 - 300
    // = 468, even over the control. In the third even that is not enough: the top is 0 and the
    // height is cut from 900 to 768.
    const Row rows[] = {
        {"3 below", QRectF(100.4, 200, 120, 20), QSize(364, 300), QRect(100, 223, 364, 300)},
        {"moved up to the bottom", QRectF(100, 600, 120, 20), QSize(364, 300), QRect(100, 468, 364, 300)},
        {"taller than the screen", QRectF(100, 600, 120, 20), QSize(364, 900), QRect(100, 0, 364, 768)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NotesWindowPlacement(row.control, screen, row.size), row.expected);
    }
}

// --- ShowNotesWindow ------------------------------------------------------------------

class ShowNotes : public ::testing::Test
{
protected:
    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    IntfPtr<model::IVKD5NotesList> notes{core::New<model::TVKD5NotesList>()};
    IntfPtr<model::IVKD5Note> first = NotesMake(QStringLiteral("P_1"), QStringLiteral("Pierwsza"), QStringLiteral("a"));
    IntfPtr<model::IVKD5Note> second = NotesMake(QStringLiteral("P_2"), QStringLiteral("Druga"), QStringLiteral("b"));
    IntfPtr<model::IVKD5Note> third = NotesMake(QStringLiteral("P_3"), QStringLiteral("Trzecia"), QStringLiteral("c"));

    void SetUp() override
    {
        notes->Add(first.Get());
        notes->Add(second.Get());
        notes->Add(third.Get());
        // Marked before the window opens, to show that Akceptuj does not clear the flag of a note
        // it leaves alone.
        third->SetModified(true);
    }
};

TEST_F(ShowNotes, AkceptujMarksOnlyTheChangedNotes)
{
    // The answer runs in place of the user while ShowNotesWindow waits in its modal call, and the
    // value it returns becomes the result of that call. It must be queued before the call.
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* w = static_cast<TFMNotesForm*>(Dialog);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Notatki w: PIT-37"));
        // Only the second note is edited, so only its flag and text may change.
        w->NoteControls().at(1)->Memo->SetEditText(QStringLiteral("b\r\nzmieniona"));
        w->bOK->click();
        return w->result();
    };
    EXPECT_TRUE(ShowNotesWindow(QStringLiteral("Notatki w: PIT-37"), nullptr, notes.Get(), false, {}));
    EXPECT_FALSE(first->GetModified());
    EXPECT_EQ(first->GetText(), QStringLiteral("a"));
    EXPECT_TRUE(second->GetModified());
    EXPECT_EQ(second->GetText(), QStringLiteral("b\r\nzmieniona"));
    EXPECT_TRUE(third->GetModified()) << "an unchanged note keeps its flag";

    // Each modal call needs its own answer. This one clicks bOK without touching a memo.
    ui.ModalAnswers << [](QDialog* Dialog) {
        static_cast<TFMNotesForm*>(Dialog)->bOK->click();
        return Dialog->result();
    };
    EXPECT_TRUE(ShowNotesWindow(QStringLiteral("Notatki"), nullptr, notes.Get(), false, {}))
        << "true also when nothing changed";
}

TEST_F(ShowNotes, ReadOnlyCanOnlyBeCancelled)
{
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* w = static_cast<TFMNotesForm*>(Dialog);
        EXPECT_FALSE(w->bOK->isEnabled());
        EXPECT_TRUE(w->NoteControls().at(0)->Memo->isReadOnly());
        // Qt ignores click() on a disabled button, so the dialog keeps its initial result and the
        // answer has to leave through Button1.
        w->bOK->click();
        EXPECT_EQ(w->result(), 0) << "the disabled button does nothing";
        w->Button1->click();
        return w->result();
    };
    EXPECT_FALSE(ShowNotesWindow(QStringLiteral("Notatki"), nullptr, notes.Get(), true, {}));
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 1);
}

TEST_F(ShowNotes, WithAControlItOpensUnderIt)
{
    QWidget form;
    form.setGeometry(50, 60, 600, 500);
    auto* field = new QWidget(&form);
    field->setGeometry(30, 40, 100, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QRect placed;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        // The geometry is read while the modal call is running, so the window must have been
        // placed before that call.
        placed = Dialog->geometry();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(ShowNotesWindow(QStringLiteral("Notatki"), field, notes.Get(), false, {QStringLiteral("P_2")}));
    // The position is asked from the field again instead of being computed from 50 + 30 and 60 +
    // 40, because a window manager may put the form elsewhere. 20 is the field's height and 3 the
    // gap.
    const QPoint corner = field->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(placed.topLeft(), QPoint(corner.x(), corner.y() + 20 + 3));
}

} // namespace
