/*
 * Opens the adder window over an amount field of a real document and checks both the window and
 * the adder stored in the field. Open queues a callback, then ShowAdderForm reaches the recording
 * UI, which runs that callback in place of a modal loop; the callback types, clicks and closes the
 * form, and its result becomes the answer. Cell edits reach the field's adder at once, so
 * accepting keeps them and cancelling has to restore the earlier state. Amounts are stored with a
 * middle dot and shown with a comma.
 */
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "core/base/interfacedobject.h"
#include "editor/controls/grids.h"
#include "editor/windows/adderform.h"
#include "editor/windows/fieldwindows.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;

namespace {

// The thousands separator handed to the window; amounts typed into cells are shown with it, as in
// 1 200,5.
const QChar kAdderNbsp = QChar(0xA0);

// An amount field of the real engine document and the adder window over it.
class AdderForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        field = core::New<calc::TKwotaField>(doc.Get());
        field->SetnrPola(1);
        field->SetRObject(&doc->Settings());
        field->SetNrPolaUzytkownika(QStringLiteral("P_12"));
        field->SetOpisPola(QStringLiteral("P_12. Przychód\r\nroczny"));
        // The field gets its number, settings, symbol and caption before it joins the document.
        // The caption's line break lets the tests see it become a space in the label.
        doc->AddField(field.Get());
        window.setGeometry(100, 100, 800, 600);
        // The window is the parent and deletes the control, so the fixture keeps a plain pointer.
        control = new QWidget(&window);
        control->setGeometry(20, 40, 120, 20);
        window.show();
    }
    // Opens the window on the field; Act drives it and the window's result is answered.
    bool Open(const std::function<void(TAdderForm*)>& Act, bool ReadOnly = false)
    {
        // The answer has to be queued before ShowAdderForm is called, because that call runs it.
        // Capturing Act by reference is sound for the same reason: the callback is used up before
        // Open returns.
        ui.ModalAnswers << [&](QDialog* dialog) {
            auto* form = qobject_cast<TAdderForm*>(dialog);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            // No modal loop shows the dialog here, so the callback does it. Focus and key events
            // need a window that is really on screen.
            form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            Act(form);
            // The result is whatever Act left by accepting or rejecting the form; a dialog that
            // was not closed counts as rejected.
            return form->result();
        };
        return ShowAdderForm(QStringLiteral("Sumator"), control, field.Get(), u',', kAdderNbsp, ReadOnly);
    }
    static QString Cell(TAdderForm* Form, int Row, int Col)
    {
        const QTableWidgetItem* item = Form->Grid()->item(Row, Col);
        // A cell without an item reads as empty text, so the tests need not tell the two apart.
        return item ? item->text() : QString();
    }
    // Types Text into the cell and presses Enter, as the user does.
    void TypeCell(TAdderForm* Form, int Row, int Col, const QString& Text)
    {
        TFMXStringGrid* grid = Form->Grid();
        // The cell has to be current before editing starts, as EditedCell looks for the editor at
        // the current index.
        grid->setCurrentCell(Row, Col);
        grid->edit(grid->model()->index(Row, Col));
        auto* cell = EditedCell(Form);
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_NE(cell, nullptr);
        // One key event per character: QTest's key names know no Polish letters.
        for (QChar c : Text) {
            // The key code is 0 and the character travels as the event's text, which is what the
            // cell inserts.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(cell, &press);
        }
        // Work that typing put off to a timer is let through before Enter commits the text.
        timers.Advance(1);
        QTest::keyClick(cell, Qt::Key_Return);
        // The delegate commits and closes the editor after the key event.
        QCoreApplication::processEvents();
    }
    static TFMXTextCell* EditedCell(TAdderForm* Form)
    {
        TFMXStringGrid* grid = Form->Grid();
        // Gives null when the current cell has no open editor, since the cast passes null through.
        return qobject_cast<TFMXTextCell*>(grid->indexWidget(grid->currentIndex()));
    }
    IntfPtr<IFormularzeZUV_DataFieldAdder> Adder() { return field->GetAdder(); }

    testsupport::ManualTimers timers;
    testsupport::RecordingUI ui;
    // The document is declared before the field and so outlives it when the fixture is torn down.
    IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    IntfPtr<calc::TKwotaField> field;
    QWidget window;
    QWidget* control = nullptr;
};

TEST_F(AdderForm, TheTypedAmountIsTheFirstRow)
{
    // The stored middle dot comes back as a comma in the first row, and the amount has no
    // thousands separator: 1234·5 shows as 1234,5.
    field->SetInputText(QStringLiteral("1234\u00B75"));
    const bool accepted = Open([&](TAdderForm* form) {
        EXPECT_EQ(form->Grid()->rowCount(), 99);
        EXPECT_EQ(Cell(form, 0, 0), u"1.");
        EXPECT_EQ(Cell(form, 1, 0), u"2.");
        EXPECT_EQ(Cell(form, 98, 0), u"99.");
        EXPECT_EQ(Cell(form, 0, 1), QString());
        EXPECT_EQ(Cell(form, 0, 2), u"1234,5");
        EXPECT_EQ(form->windowTitle(), u"Sumator do pola:");
        EXPECT_EQ(form->TopLabel()->text(), u"P_12 - Przychód roczny");
        form->CancelButton()->click();
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("ExecModal")).size(), 1);
}

// The label joins symbol and caption with a dash. The symbol is trimmed, a copy of it at the start
// of the caption is dropped together with a following dot, and line breaks become spaces, so "
// P_12 " with "P_12. Przychód" gives "P_12 - Przychód".
TEST_F(AdderForm, TopLabelShowsSymbolAndCaption)
{
    struct Row
    {
        const char* name;
        QString symbol;
        QString caption;
        QString shown;
    };
    const Row rows[] = {
        {"caption after the symbol and a dot", QStringLiteral(" P_12 "), QStringLiteral("P_12. Przychód"),
         QStringLiteral("P_12 - Przychód")},
        {"caption without the symbol", QStringLiteral("P_12"), QStringLiteral("Przychód\r\nroczny"),
         QStringLiteral("P_12 - Przychód roczny")},
        {"symbol without a dot", QStringLiteral("K3"), QStringLiteral("K3 Koszty"), QStringLiteral("K3 - Koszty")},
    };
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        field->SetNrPolaUzytkownika(row.symbol);
        field->SetOpisPola(row.caption);
        TAdderForm form;
        form.SetDataField(field.Get());
        EXPECT_EQ(form.TopLabel()->text(), row.shown);
    }
    TAdderForm form;
    // Without a field the label stays empty and the title is the general one.
    form.SetDataField(nullptr);
    EXPECT_EQ(form.TopLabel()->text(), QString());
    EXPECT_EQ(form.windowTitle(), u"Sumator...");
}

// Rows 0, 2 and 4 are filled and the ones between left empty, to show that gaps vanish on
// accepting. Enter and the first Accept both end a cell edit; the window closes on an Accept given
// while no cell is edited.
TEST_F(AdderForm, EnterCommitsTheCellAndKeepsTheWindowOpen)
{
    QString totalAfterEnter;
    bool openAfterEnter = false;
    bool openAfterAccept = false;
    const bool accepted = Open([&](TAdderForm* form) {
        TypeCell(form, 0, 1, QStringLiteral("Czynsz"));
        TypeCell(form, 0, 2, QStringLiteral("1200,5"));
        EXPECT_EQ(Cell(form, 0, 2), QStringLiteral("1") + kAdderNbsp + QStringLiteral("200,5")) << "grouped as typed";
        openAfterEnter = form->isVisible() && !form->Grid()->IsEditing();
        totalAfterEnter = form->TotalLabel()->text();
        TypeCell(form, 2, 1, QStringLiteral("Prąd"));
        // "Akceptuj" while a cell is edited commits it and stays.
        TFMXStringGrid* grid = form->Grid();
        grid->setCurrentCell(2, 2);
        grid->edit(grid->model()->index(2, 2));
        // The text is typed without Enter, so the cell is still open when Accept is clicked.
        QTest::keyClicks(EditedCell(form), QStringLiteral("99,5"));
        form->AcceptButton()->click();
        openAfterAccept = form->isVisible();
        // 1200,5 from the first row and the newly committed 99,5 make 1300, so the total already
        // includes the cell that Accept closed.
        EXPECT_EQ(form->TotalLabel()->text(), QStringLiteral("Razem: 1") + kAdderNbsp + QStringLiteral("300"));
        TypeCell(form, 4, 1, QStringLiteral("tylko opis"));
        form->AcceptButton()->click();
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(openAfterAccept);
    EXPECT_EQ(totalAfterEnter, QStringLiteral("Razem: 1") + kAdderNbsp + QStringLiteral("200,5"));
    EXPECT_TRUE(accepted);
    // Golden: the empty rows are gone, a row with only a description stays at 0.
    EXPECT_EQ(Adder()->Count(), 3);
    // The stored form keeps the total first, then each amount with its description, using the
    // middle dot for decimals and the no-break space for thousands.
    EXPECT_EQ(Adder()->GetAsString(),
              QStringLiteral("1\u00A0300=SUM(1\u00A0200\u00B75=Czynsz,99\u00B75=Prąd,\"=tylko opis\")"));
}

TEST_F(AdderForm, CancelPutsTheAdderBack)
{
    Adder()->Add(QStringLiteral("a"), QStringLiteral("10"));
    Adder()->Add(QStringLiteral("b"), QStringLiteral("2\u00B75"));
    const QString before = Adder()->GetAsString();
    QString during;
    const bool accepted = Open([&](TAdderForm* form) {
        EXPECT_EQ(Cell(form, 1, 1), u"b");
        EXPECT_EQ(Cell(form, 1, 2), u"2,5");
        EXPECT_EQ(Cell(form, 5, 0), u"6.") << "every row numbered";
        TypeCell(form, 0, 2, QStringLiteral("5"));
        TypeCell(form, 3, 1, QStringLiteral("nowy"));
        // Read while the window is still open, to show that the edits had reached the adder and
        // that Cancel really had something to undo.
        during = Adder()->GetAsString();
        form->CancelButton()->click();
    });
    EXPECT_FALSE(accepted);
    EXPECT_NE(during, before) << "each cell edit changes the adder";
    EXPECT_EQ(Adder()->GetAsString(), before);
}

// The first attempt to close ends the edit and moves the focus to the Accept button; the second
// one closes the window.
TEST_F(AdderForm, CloseIsRefusedWhileACellIsEdited)
{
    const bool accepted = Open([&](TAdderForm* form) {
        TFMXStringGrid* grid = form->Grid();
        grid->setCurrentCell(0, 1);
        grid->edit(grid->model()->index(0, 1));
        QTest::keyClicks(EditedCell(form), QStringLiteral("x"));
        form->reject();
        // Lets the delegate finish committing and closing the cell editor before the state is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isVisible()) << "refused";
        EXPECT_TRUE(form->AcceptButton()->hasFocus());
        EXPECT_EQ(Cell(form, 0, 1), u"x") << "the focus leaving the cell keeps its text";
        form->reject();
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_FALSE(accepted);
    // The "x" had been committed to the cell, so an empty adder shows that closing through
    // reject() restores it just as the Cancel button does.
    EXPECT_EQ(Adder()->Count(), 0) << "cancelled: the adder as it was";
}

TEST_F(AdderForm, RemovingTheAdderEmptiesItAndAccepts)
{
    Adder()->Add(QStringLiteral("a"), QStringLiteral("10"));
    const bool accepted = Open([&](TAdderForm* form) {
        form->EraseButton()->click();
        EXPECT_TRUE(form->EraseMenu()->isVisible());
        // Checked before first() is used, which needs a list that is not empty.
        ASSERT_EQ(form->EraseMenu()->actions().size(), 1);
        EXPECT_EQ(form->EraseMenu()->actions().first()->text(), u"Usuń sumator");
        form->EraseMenu()->actions().first()->trigger();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Adder()->Count(), 0);
}

// Tries two ways into a cell, a double click and the Tab key, and expects neither to open an
// editor. Cancel stays enabled so that the window can be closed.
TEST_F(AdderForm, ReadOnlyWindowEditsNothing)
{
    Adder()->Add(QStringLiteral("a"), QStringLiteral("10"));
    const bool accepted = Open(
        [&](TAdderForm* form) {
            EXPECT_FALSE(form->AcceptButton()->isEnabled());
            EXPECT_FALSE(form->EraseButton()->isEnabled());
            EXPECT_TRUE(form->CancelButton()->isEnabled());
            TFMXStringGrid* grid = form->Grid();
            // The rectangle is in viewport coordinates, so the click has to go to the viewport and
            // not to the grid.
            const QRect cell = grid->visualItemRect(grid->item(0, 1));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_FALSE(grid->IsEditing());
            grid->setCurrentCell(0, 0);
            // False means the grid did not take the key.
            EXPECT_FALSE(grid->DialogKey(Qt::Key_Tab, {}));
            EXPECT_FALSE(grid->IsEditing());
            form->CancelButton()->click();
        },
        true);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Adder()->Count(), 1);
}

TEST_F(AdderForm, OpensUnderTheControlInsideItsWindow)
{
    // The window's frame goes 3 below the control, pushed back inside the control's
    // window's frame.
    struct Row
    {
        const char* name;
        QRect control;
        bool fromBottom;
        bool fromRight;
    };
    // The window is 800 by 600 inside. A control ending at 520 leaves 80 below it, too little for
    // the adder, which then moves up; one starting at 700 leaves 100 to the right, so the adder
    // moves left.
    const Row rows[] = {
        {"3 below the control", QRect(20, 40, 120, 20), false, false},
        {"moved up to end at the window's bottom", QRect(20, 500, 120, 20), true, false},
        {"moved left to end at the window's right", QRect(700, 40, 90, 20), false, true},
    };
    for (const Row& row : rows) {
        FZ_ROW(row.name);
        // Moved before opening, because the adder takes its place from the control at that moment.
        control->setGeometry(row.control);
        const QRect at(control->mapToGlobal(QPoint(0, 0)), control->size());
        QRect frame;
        Open([&](TAdderForm* form) {
            // Read inside the callback, while the form still exists and is shown.
            frame = form->frameGeometry();
            form->CancelButton()->click();
        });
        // The outer frame, title bar and borders included, is the limit, and it is compared with
        // the adder's outer frame in the same screen coordinates.
        const QRect outer = window.frameGeometry();
        if (row.fromBottom)
            EXPECT_EQ(frame.bottom(), outer.bottom());
        else
            EXPECT_EQ(frame.top(), at.y() + at.height() + 3);
        // The two directions are checked separately: an adder moved up still starts at the
        // control's left edge, and one moved left still sits 3 below the control.
        if (row.fromRight)
            EXPECT_EQ(frame.right(), outer.right());
        else
            EXPECT_EQ(frame.left(), at.x());
    }
}

} // namespace
