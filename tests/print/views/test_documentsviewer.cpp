// The documents editor over the test form's document: opening an in-place editor on a
// field (and refusing to without its data), committing typed text into the field data
// by the field's kind, closing on disabling; the viewer's rows and key scrolling.
#include "model/older/fielddefinition.h"
#include "model/older/fieldvalues.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/pagepainter.h"
#include "model/older/repeatelements.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/services.h"
#include "print/views/documentsviewer.h"
#include "print/views/pagechoice.h"
#include "print/views/timersource.h"
#include "print/views/vcleditors.h"
#include "render/geometry/geometry.h"
#include "tests/print/views/panel_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using print::TVKD2VCLCustomDocumentsEditor;
using print::TVKD2VCLFloatEdit;
using print::TVKD2VCLPrecisionEdit;

namespace {

// Common ground for the tests: the form set in a 600 by 400 editor at scale 30, its page panels
// made and placed. The set is declared before the editor, so the editor is destroyed first, while
// the set it points to still lives. doc and design are borrowed from the set and must not be freed
// here.
struct DveFixture
{
    std::unique_ptr<print::TVKD2VCLFormuls> set = printtest::TestFormSet();
    TVKD2VCLCustomDocumentsEditor editor;
    model::TVKD2FormulData* doc = nullptr;
    model::TVKD2FormulDesign* design = nullptr;

    // The order matters: the set must be in the editor before UpdatePanels chooses the pages, and
    // UpdatePanelsPosition can place only panels that exist. The document is looked up last and
    // may come back null, in which case design stays null too.
    DveFixture()
    {
        editor.resize(600, 400);
        editor.SetScale(30);
        editor.SetFormuls(set.get());
        editor.UpdatePanels();
        editor.UpdatePanelsPosition();
        doc = set->Formuls()->FormulDataByID(QStringLiteral("DOC-1"));
        design = doc ? doc->FormulDesign() : nullptr;
        // The date and percentage fields have no element in the form; give them the
        // page's label and memo for the editor.
        if (design) {
            // Field() dereferences design, so these calls stand inside the check. They also count
            // on both symbols being among IDs 100 to 106, as the result is used without a test.
            Field(QStringLiteral("DATA"))->AddGraphicElementID(20, true);
            Field(QStringLiteral("PROCENT"))->AddGraphicElementID(23, true);
        }
    }
    // Walks the definition IDs 100 to 106, skipping gaps, and compares symbols exactly. A field
    // outside that range comes back as nullptr even if the form has it, so a new field in the test
    // form may need a wider loop. Needs a non-null design.
    model::TVKD2FieldDefinition* Field(const QString& symbol) const
    {
        for (int id = 100; id <= 106; ++id)
            if (model::TVKD2FieldDefinition* f = design->DataFieldsDefinitions()->FieldByID(id))
                if (f->Symbol() == symbol)
                    return f;
        return nullptr;
    }
    // Gives the live field data held by the document, so a value set through it reaches the
    // document at once, without passing through an open editor.
    model::TVKD2CustomFieldData* Data(const QString& symbol) const { return doc->FieldDataList().ItemBySymbol(symbol); }
    // Finds a panel by the ID of its page definition, not by its place in the list. The pointer
    // holds only until the panel is dropped or replaced, so tests that rebuild the pages ask again
    // or check that the panel was kept.
    print::TVKD2VCLCustomPagePanel* Page(int number) const
    {
        for (int i = 0; i < editor.PagePanelsCount(); ++i)
            if (editor.PagePanels(i)->GetPageDefID() == number)
                return editor.PagePanels(i);
        return nullptr;
    }
    // Gives nullptr both when no editor is open and when the open one is of an unrelated class.
    // The number editor passes this cast too, which is how the tests read and type KWOTA's text
    // through it.
    TVKD2VCLPrecisionEdit* Edit() const { return dynamic_cast<TVKD2VCLPrecisionEdit*>(editor.Editor()); }
};

} // namespace

// With the default single column both pages stand at x 5. If the first panel were 300 pixels high,
// the second would start at 20 + 300 + 1 + 30 = 351.
TEST(DocumentsEditor, PanelsForTheDefaultPagesInRows)
{
    DveFixture f;
    ASSERT_NE(f.doc, nullptr);
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    auto* first = f.editor.PagePanels(0);
    auto* second = f.editor.PagePanels(1);
    EXPECT_EQ(first->pos(), QPoint(5, 20));
    // One page a row: the second row starts below the first one's window plus 1 and 30.
    EXPECT_EQ(second->pos(), QPoint(5, 20 + first->height() + 1 + 30));
}

// Steps depend on the viewport height, in whole pixels: at a height of 385, Down moves 38 and Page
// Down 385. Page Down may stop at the maximum; then Page Up lands below one tenth of a page and Up
// is cut off at 0, so the way back ends at 0 in either case.
TEST(DocumentsEditor, KeysScrollByThePageAndATenth)
{
    DveFixture f;
    QScrollBar* bar = f.editor.verticalScrollBar();
    // Without room to scroll the key checks would fail on a bar stuck at 0, so the test stops here
    // if the pages fit the window.
    ASSERT_GT(bar->maximum(), 0);
    const int page = f.editor.viewport()->height();
    const QPoint before = f.editor.PagePanels(0)->pos();
    QTest::keyClick(&f.editor, Qt::Key_Down);
    EXPECT_EQ(bar->value(), page / 10);
    // Panels move with the view, relative to the viewport.
    EXPECT_EQ(f.editor.PagePanels(0)->pos(), before - QPoint(0, page / 10));
    QTest::keyClick(&f.editor, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), page / 10 + page));
    QTest::keyClick(&f.editor, Qt::Key_PageUp);
    QTest::keyClick(&f.editor, Qt::Key_Up);
    EXPECT_EQ(bar->value(), 0);
}

// No panel is passed to OpenEdit, so the editor has to find the page from the field itself. The
// second opening comes without a CloseEdit in between and replaces the first editor, and
// OnEditOpen is called once for each.
TEST(DocumentsEditor, OpensTheEditorByTheFieldsKind)
{
    DveFixture f;
    std::vector<QString> opened;
    f.editor.OnEditOpen = [&](QObject*, print::TVKD2VCLCustomPagePanel*, model::TVKD2FieldDefinition* def) {
        opened.push_back(def->Symbol());
    };
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("NAZWISKO")), false));
    ASSERT_NE(f.Edit(), nullptr);
    // The text field's editor passes the cast in Edit() but must not be the number editor, which
    // derives from the same class.
    EXPECT_EQ(dynamic_cast<TVKD2VCLFloatEdit*>(f.editor.Editor()), nullptr);
    EXPECT_EQ(f.Edit()->Text(), QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(f.editor.EditPagePanel(), f.Page(1));
    EXPECT_TRUE(f.editor.Editor()->isVisibleTo(f.Page(1)));
    EXPECT_GT(f.editor.Editor()->width(), 0);
    // The amount lies on page 2 and gets the number editor, its visible text shown.
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("KWOTA")), false));
    EXPECT_NE(dynamic_cast<TVKD2VCLFloatEdit*>(f.editor.Editor()), nullptr);
    EXPECT_EQ(f.editor.EditPagePanel(), f.Page(2));
    EXPECT_EQ(f.Edit()->Text(), QStringLiteral("1 234,50"));
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("NAZWISKO"), QStringLiteral("KWOTA")}));
}

// Goes through three reasons for OpenEdit to return false: the handler refuses, the field's data
// is gone from the document, or the field has nothing to edit on its page. In each case no editor
// may be left behind.
TEST(DocumentsEditor, OpenEditStopsWhenTheQueryRefuses)
{
    DveFixture f;
    model::TVKD2FieldDefinition* name = f.Field(QStringLiteral("NAZWISKO"));
    int asked = 0;
    f.editor.OnEditOpenQuery = [&](QObject*, print::TVKD2VCLCustomPagePanel*, model::TVKD2CustomFieldData*,
                                   bool& canOpen) {
        // The handler answers through the reference. The count proves that it is asked once per
        // opening, even though the answer is no.
        ++asked;
        canOpen = false;
    };
    EXPECT_FALSE(f.editor.OpenEdit(f.Page(1), name, true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.editor.Editor(), nullptr);
    // Taken off so that the next refusal can come only from the absent field data and not from the
    // handler.
    f.editor.OnEditOpenQuery = nullptr;

    // Missing field data: the query refuses without the handler and nothing is read.
    model::TVKD2CustomFieldData* data = f.Data(QStringLiteral("NAZWISKO"));
    // The list's reference goes with Remove, so the test takes one of its own to keep the object
    // alive until Add puts it back. It is released only after that, when the list holds the object
    // again.
    model::BasicAddRef(data);
    f.doc->FieldDataList().Remove(data);
    EXPECT_FALSE(f.editor.OpenEdit(f.Page(1), name, true));
    EXPECT_EQ(f.editor.Editor(), nullptr);
    f.doc->FieldDataList().Add(data);
    model::BasicRelease(data, true);

    // Data present, no handler: it opens.
    EXPECT_TRUE(f.editor.OpenEdit(f.Page(1), name, true));
    // A field without a text element on its page and not a switch gets no editor.
    f.editor.CloseEdit();
    EXPECT_FALSE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("BITY")), false));
    EXPECT_EQ(f.editor.Editor(), nullptr);
}

// SetText changes only the editor's text. The field data gets it when the editor closes, so
// UpdatePanels has to commit before it frees the panels; otherwise the typed name would be lost
// with the editor.
TEST(DocumentsEditor, RebuildingThePagesCommitsAndClosesTheEditor)
{
    DveFixture f;
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("NAZWISKO")), false));
    f.Edit()->SetText(QStringLiteral("Nowak"));
    f.editor.UpdatePanels(); // frees the panels the editor lived on
    EXPECT_EQ(f.editor.Editor(), nullptr);
    EXPECT_EQ(f.editor.EditFieldDef(), nullptr);
    EXPECT_EQ(f.Data(QStringLiteral("NAZWISKO"))->ValueVisible(0), QStringLiteral("Nowak"));
}

// Each row types a text, closes the editor by disabling it and checks what the field data holds:
// the value, the formula mark with the typed text, and the error text.
TEST(DocumentsEditor, CommitTable)
{
    struct Row
    {
        const char* field;
        const char* typed;
        double value; // NaN: the value is not checked
        bool formulaMark;
        const char* formula;
        const char* error; // the start of the field's error text, or ""
    };
    // NaN equals nothing, itself included, which is why the loop tests it with isnan and not by
    // comparison.
    const double kAny = std::numeric_limits<double>::quiet_NaN();
    // The two KWOTA forms show the rule: "1 234,50" is the text the field already shows and leaves
    // no formula, while "1234,5" and "1.234,5" give the same 1234.5 but keep the typed text as the
    // formula. The dot groups thousands and the comma is the decimal sign. Unreadable text such as
    // "12a" is kept as the formula too, together with an error.
    const Row rows[] = {
        {"KWOTA", "1 234,50", 1234.5, false, "", ""},
        {"KWOTA", "1234,5", 1234.5, true, "1234,5", ""},
        {"KWOTA", "1.234,5", 1234.5, true, "1.234,5", ""},
        {"KWOTA", "12a", kAny, true, "12a", "Nieprawidłowy tekst: 12a."},
        {"LICZBA", "1 000", 1000, false, "", ""},
        {"LICZBA", "1000", 1000, true, "1000", ""},
        {"DATA", "31-12-2024", kAny, true, "31-12-2024", ""},
        {"DATA", "32-13-2024", kAny, true, "32-13-2024",
         "Program nie potrafi rozpoznać wprowadzonej daty. Datę należy wprowadzić jako: dzień-miesiąc-rok."},
        {"NAZWISKO", "Nowak Anna", kAny, false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.typed);
        // A new form set for each row, so a formula mark or an error left by one row cannot colour
        // the next.
        DveFixture f;
        const QString symbol = QString::fromUtf8(row.field);
        // A failed ASSERT leaves the whole test function, so the rows after it are not run; the
        // EXPECT checks below let the loop go on.
        ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(symbol), false));
        f.Edit()->SetText(QString::fromUtf8(row.typed));
        // Disabling commits and closes; the flag stays false.
        f.editor.SetEditorEnable(false);
        EXPECT_EQ(f.editor.Editor(), nullptr);
        EXPECT_FALSE(f.editor.EditorEnable());
        model::TVKD2CustomFieldData* data = f.Data(symbol);
        if (!std::isnan(row.value)) {
            EXPECT_DOUBLE_EQ(data->Value(0).AsDouble(), row.value);
        }
        EXPECT_EQ(data->Has(model::ds_SetFormula), row.formulaMark);
        if (row.formulaMark) {
            EXPECT_EQ(data->Formula(0), QString::fromUtf8(row.formula));
        }
        if (*row.error) {
            // The whole message is compared, down to the final full stop, so a change of wording
            // has to be made in the table too.
            EXPECT_EQ(data->ErrTx(), QString::fromUtf8(row.error));
        } else {
            EXPECT_TRUE(data->ErrTx().isEmpty()) << data->ErrTx().toStdString();
        }
        if (symbol == QStringLiteral("NAZWISKO")) {
            EXPECT_EQ(data->ValueVisible(0), QStringLiteral("Nowak Anna"));
        }
        // Only the date that parses is checked by value: "31-12-2024" is read day first and gives
        // 31 December 2024.
        if (symbol == QStringLiteral("DATA") && !*row.error) {
            EXPECT_EQ(data->Value(0).AsDateTime(), platform::EncodeDate(2024, 12, 31));
        }
    }
}

// Clearing a field is a change like any other: it calculates once and repaints what shows the
// field, but it leaves no formula mark, unlike other text that differs from the field's own form.
TEST(DocumentsEditor, CommitRepaintsTheModifiedFieldsAndAnEmptyTextClears)
{
    DveFixture f;
    std::vector<model::TVKD2BasicGraph*> repainted;
    f.editor.OnElementsUpdate = [&](QObject*, const std::vector<model::TVKD2BasicGraph*>& elements) {
        // Each call overwrites the list, so what is checked below is the last update, the one that
        // follows the commit.
        repainted = elements;
    };
    int calculated = 0;
    f.editor.OnCalculate = [&](QObject*, model::TVKD2CustomFieldData*, print::TVKD2VCLFormuls*) { ++calculated; };
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("KWOTA")), false));
    f.Edit()->SetText(QString());
    EXPECT_TRUE(f.editor.CloseEdit());
    EXPECT_EQ(calculated, 1);
    model::TVKD2CustomFieldData* data = f.Data(QStringLiteral("KWOTA"));
    EXPECT_FALSE(data->Has(model::ds_SetFormula));
    EXPECT_EQ(data->ValueVisible(0), QString());
    // The amount's label and the field rectangle the panel added for it.
    ASSERT_EQ(repainted.size(), 2u);
    EXPECT_EQ(repainted[0]->ID(), 32);
}

// Tells a click from a drag on the same point of the page. Only the click may open an editor, and
// it puts the caret near the pointer rather than at the start of the text.
TEST(DocumentsEditor, ClickOnAFieldOpensItsEditorWithTheCaretThere)
{
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    print::TVKD2VCLCustomPagePanel* page = f.Page(1);
    // Right of the middle of "Kowalski Jan" (label 21 at 1000,11000-9000,11600).
    const render::TPoint p = page->LPToDP(render::TPoint{8000, 11300});
    const QPoint onPanel(p.X, p.Y);
    // A move of 4 pixels is a drag: nothing opens.
    QTest::mousePress(page, Qt::LeftButton, {}, onPanel);
    QTest::mouseMove(page, onPanel + QPoint(4, 0));
    QTest::mouseRelease(page, Qt::LeftButton, {}, onPanel + QPoint(4, 0));
    EXPECT_EQ(f.editor.Editor(), nullptr);
    // 3 pixels is still a click.
    QTest::mousePress(page, Qt::LeftButton, {}, onPanel);
    // The move is 3 pixels on both axes, about 4.2 along the diagonal, which is longer than the 4
    // that counted as a drag above. So the limit applies to each axis and not to the distance.
    QTest::mouseMove(page, onPanel + QPoint(3, 3));
    QTest::mouseRelease(page, Qt::LeftButton, {}, onPanel + QPoint(3, 3));
    ASSERT_NE(f.Edit(), nullptr);
    EXPECT_EQ(f.editor.EditFieldDef(), f.Field(QStringLiteral("NAZWISKO")));
    // "Kowalski Jan" has 12 characters, so 12 is the caret after the last one. The range is left
    // wide because the exact place depends on the font.
    EXPECT_GT(f.Edit()->SelStart(), 0);
    EXPECT_LE(f.Edit()->SelStart(), 12);
}

// Pressing starts the drag at once, but the cursor changes only when the cursor timer fires. The
// test calls the timer's handler itself and so does not wait for real time.
TEST(DocumentsEditor, DraggingScrollsAndHoldingShowsTheMoveCursor)
{
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    QWidget* view = f.editor.viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_TRUE(f.editor.Dragging());
    EXPECT_NE(view->cursor().shape(), Qt::SizeAllCursor);
    f.editor.CursorTimerFired();
    EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(view, QPoint(100, 150));
    // The sheet follows the pointer: moving up from 200 to 150 scrolls down by 50.
    EXPECT_EQ(f.editor.verticalScrollBar()->value(), 50);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_FALSE(f.editor.Dragging());
    EXPECT_NE(view->cursor().shape(), Qt::SizeAllCursor);
}

// While the pointer is outside the viewport a timer does the scrolling, by twice the overshoot at
// each tick. The bar runs 50, 30, 10 with the pointer 10 pixels below, then 20 with the pointer 5
// pixels above.
TEST(DocumentsEditor, DragOutsideTheClientAreaKeepsScrolling)
{
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    QWidget* view = f.editor.viewport();
    QScrollBar* bar = f.editor.verticalScrollBar();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseMove(view, QPoint(100, 150));
    // The starting 50 gives the two upward ticks of 20 pixels room to run without being cut off at
    // 0.
    ASSERT_EQ(bar->value(), 50);
    EXPECT_FALSE(f.editor.DragTimerActive());
    // 10 pixels below the client area: 20 pixels a tick, the sheet pulled down.
    QTest::mouseMove(view, QPoint(100, view->rect().bottom() + 10));
    EXPECT_EQ(bar->value(), 50) << "a move outside does not scroll by itself";
    EXPECT_TRUE(f.editor.DragTimerActive());
    f.editor.DragTimerFired();
    EXPECT_EQ(bar->value(), 30);
    f.editor.DragTimerFired();
    EXPECT_EQ(bar->value(), 10);
    // 5 pixels above: 10 pixels a tick the other way.
    QTest::mouseMove(view, QPoint(100, -5));
    f.editor.DragTimerFired();
    EXPECT_EQ(bar->value(), 20);
    // Back inside the timer stops; the release stops it as well.
    QTest::mouseMove(view, QPoint(100, 100));
    EXPECT_FALSE(f.editor.DragTimerActive());
    // The pointer goes out again so that the release below happens with the timer running;
    // otherwise its stopping would prove nothing.
    QTest::mouseMove(view, QPoint(100, -5));
    EXPECT_TRUE(f.editor.DragTimerActive());
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, -5));
    EXPECT_FALSE(f.editor.DragTimerActive());
}

// The viewer does not choose the next field itself: Tab and Shift+Tab ask OnGetNextEdit, which
// gets the current field by reference and replaces it. The field being left is committed on the
// way, as the reread "Nowak" shows at the end.
TEST(DocumentsEditor, TabMovesToTheNextFieldCommittingThisOne)
{
    DveFixture f;
    f.editor.show();
    model::TVKD2FieldDefinition* name = f.Field(QStringLiteral("NAZWISKO"));
    model::TVKD2FieldDefinition* amount = f.Field(QStringLiteral("KWOTA"));
    f.editor.OnGetNextEdit = [&](QObject*, model::TVKD2FieldDefinition*& field, bool backwards) {
        field = backwards ? name : amount;
    };
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, name, false));
    f.Edit()->SetText(QStringLiteral("Nowak"));
    QTest::keyClick(f.editor.Editor(), Qt::Key_Tab);
    // Events are run before the checks, so that a switch of editors put off by the key handler is
    // finished too. Editor() is then asked anew, because the editor that took the key is no longer
    // the open one.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.editor.EditFieldDef(), amount);
    EXPECT_EQ(f.Data(QStringLiteral("NAZWISKO"))->ValueVisible(0), QStringLiteral("Nowak"));
    QTest::keyClick(f.editor.Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.editor.EditFieldDef(), name);
    EXPECT_EQ(f.Edit()->Text(), QStringLiteral("Nowak"));
    // Page Down in the editor scrolls the viewer.
    QTest::keyClick(f.editor.Editor(), Qt::Key_PageDown);
    EXPECT_GT(f.editor.verticalScrollBar()->value(), 0);
}

// A scale of -1 makes the viewer work out the scale itself, so that a row of ColumnPageCount pages
// fills the viewport between margins of 5 pixels.
TEST(DocumentsEditor, FitModeFillsTheWidthAndSpreadsTheRow)
{
    DveFixture f;
    f.editor.resize(600, 2000); // tall: no vertical bar
    f.editor.SetScale(-1);
    f.editor.SetColumnPageCount(2);
    f.editor.UpdatePanelsPosition();
    auto* first = f.editor.PagePanels(0);
    auto* second = f.editor.PagePanels(1);
    const int width = f.editor.viewport()->width();
    EXPECT_EQ(first->x(), 5);
    // The second page is moved so that it ends at the right margin.
    EXPECT_EQ(second->geometry().right() + 1, width - 5);
    EXPECT_DOUBLE_EQ(first->ScaleX(), second->ScaleX());
    EXPECT_LT(first->ScaleX(), 100);
    // The row (two windows, each + 1, and one gap) fits between the margins.
    EXPECT_LE(first->width() + 1 + 5 + second->width() + 1, width - 10);
    // Page widths are whole pixels, so the row may fall a little short of the margins; up to 4
    // pixels are allowed, but it must not go over.
    EXPECT_GE(first->width() + 1 + 5 + second->width() + 1, width - 10 - 4);

    // Half as wide: about half the scale.
    const double wide = first->ScaleX();
    f.editor.resize(300, 2000);
    f.editor.UpdatePanelsPosition();
    // 21 pixels that do not shrink with the window, margins and gap among them, are taken off both
    // widths before comparing. With viewports of 600 and 300 the factor is 279 / 579, about 0.48
    // and not 0.5.
    EXPECT_NEAR(first->ScaleX(), wide * (f.editor.viewport()->width() - 21) / (width - 21), 1.0);
}

namespace {

// Counts the layouts and then runs the real one, so the viewer behaves as usual while tests see
// how often it places its panels.
class DveCountingViewer : public print::TVKD2VCLCustomDocumentViewer
{
public:
    int layouts = 0;
    void UpdatePanelsPosition() override
    {
        ++layouts;
        TVKD2VCLCustomDocumentViewer::UpdatePanelsPosition();
    }
};

} // namespace

// In fit mode a resize only starts the update timer, and the layout waits until it fires. Four
// resizes therefore end in a single layout.
TEST(DocumentViewer, SeveralResizesMakeOneLayout)
{
    auto set = printtest::TestFormSet();
    DveCountingViewer viewer;
    viewer.SetFormuls(set.get());
    viewer.SetScale(-1);
    viewer.UpdatePanels();
    viewer.show();
    for (int w : {300, 350, 400, 450})
        viewer.resize(w, 500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer.UpdateTimerActive());
    // Read after the events have run, so layouts made while the window was being shown are not
    // counted against the timer.
    const int before = viewer.layouts;
    viewer.UpdateTimerFired();
    EXPECT_EQ(viewer.layouts, before + 1);
    EXPECT_FALSE(viewer.UpdateTimerActive());
    EXPECT_EQ(viewer.PagePanels(0)->x(), 5);
}

// The frame is not a widget but a temporary text, "mf", set on the field's rectangle in the
// design. It must go when the pointer leaves the field and also when ClearMouseFrames is called
// with the pointer still there.
TEST(DocumentsEditor, TheFieldUnderTheMouseShowsItsFrame)
{
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    print::TVKD2VCLCustomPagePanel* page = f.Page(1);
    model::TVKD2BasicGraph* frame = f.design->GetElementByID(24); // NAZWISKO's field rectangle
    ASSERT_NE(frame, nullptr);
    // The text is asked for by element, document and page painter, so the check concerns this
    // panel's view of the page and not the element in general.
    auto shows = [&] {
        QString text;
        return f.design->GetTempTextForElement(frame, QStringLiteral("DOC-1"), page->PagePainter()->ID(), text)
            && text == QStringLiteral("mf");
    };
    const render::TPoint over = page->LPToDP(render::TPoint{5000, 14300});
    QTest::mouseMove(page, QPoint(over.X, over.Y));
    EXPECT_TRUE(shows());
    const render::TPoint away = page->LPToDP(render::TPoint{5000, 20000});
    QTest::mouseMove(page, QPoint(away.X, away.Y));
    EXPECT_FALSE(shows());
    QTest::mouseMove(page, QPoint(over.X, over.Y));
    ASSERT_TRUE(shows());
    f.editor.ClearMouseFrames();
    EXPECT_FALSE(shows());
}

// A switch field edits one position of its main field's string. The value goes "101", then "001"
// after the click, then "101" after opening by the mouse, with one calculation for each change
// made through the editor.
TEST(DocumentsEditor, SwitchFieldCyclesAndCommitsEveryClick)
{
    // The check box ZNACZNIK is the first position of BITY and draws with DW 25 on page 1;
    // a copy of that drawing with another filter gives it a second state.
    QFile file(testsupport::TestDataPath(QStringLiteral("older/pagerender_form.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString form = QString::fromUtf8(file.readAll());
    // The links are written in both directions, from the box to BITY and from BITY back to the
    // box, before the form is loaded. MainField() is checked below to make sure they were
    // resolved.
    form.replace(QStringLiteral("<BF ID=\"104\"><S>ZNACZNIK</S></BF>"),
                 QStringLiteral("<BF ID=\"104\"><S>ZNACZNIK</S><GID>25</GID><BI>106</BI></BF>"));
    form.replace(QStringLiteral("<BIF ID=\"106\"><S>BITY</S></BIF>"),
                 QStringLiteral("<BIF ID=\"106\"><S>BITY</S><BI>104</BI></BIF>"));
    auto component = std::make_unique<print::TVKD2VCLFormuls>();
    auto* set = new model::TVKD2Formuls;
    // From here on the component owns the set, so an ASSERT that leaves the test early does not
    // leak it.
    component->SetFormuls(set);
    platform::TStringList lines;
    lines.SetText(form);
    // The form goes in before the document, the same order as in TestFormSet, since the document's
    // fields are described by the form's definitions.
    ASSERT_TRUE(set->LoadFromStrings(lines));
    ASSERT_TRUE(printtest::LoadTestFormInto(*set, {QStringLiteral("pagerender_doc.xml")}));
    model::TVKD2FormulData* doc = set->FormulDataByID(QStringLiteral("DOC-1"));
    ASSERT_NE(doc, nullptr);
    model::TVKD2FormulDesign* design = doc->FormulDesign();
    model::TVKD2FieldDefinition* box = design->DataFieldsDefinitions()->FieldByID(104);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->MainField(), nullptr);
    auto* draw = dynamic_cast<model::TVKD2Draw*>(design->GetElementByID(25));
    ASSERT_NE(draw, nullptr);
    draw->SetVisibleFilter(QStringLiteral("1"));
    auto* other = static_cast<model::TVKD2Draw*>(draw->GetDuplicate(true));
    // The copy needs an ID of its own, because the box refers to its drawings by ID; with the old
    // one the two states could not be told apart.
    other->SetID(design->NewID());
    other->SetVisibleFilter(QStringLiteral("0"));
    design->PageDefinition(0)->AddElement(other);
    box->AddGraphicElementID(other->ID(), true);

    TVKD2VCLCustomDocumentsEditor editor;
    editor.resize(600, 400);
    editor.SetScale(30);
    editor.SetFormuls(component.get());
    editor.UpdatePanels();
    editor.UpdatePanelsPosition();
    int calculated = 0;
    editor.OnCalculate = [&](QObject*, model::TVKD2CustomFieldData*, print::TVKD2VCLFormuls*) { ++calculated; };
    model::TVKD2CustomFieldData* bits = doc->FieldDataList().ItemBySymbol(QStringLiteral("BITY"));
    ASSERT_NE(bits, nullptr);

    ASSERT_TRUE(editor.OpenEdit(nullptr, box, false));
    auto* check = dynamic_cast<print::TVKD2VCLCheckBoxEdit*>(editor.Editor());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Text(), QStringLiteral("1"));
    // One state for each drawing of the box, named by its filter, in the order in which the
    // drawings were added.
    EXPECT_EQ(check->States(), (QStringList{QStringLiteral("1="), QStringLiteral("0=")}));
    EXPECT_EQ(calculated, 0) << "opening is no change";
    check->ClickState();
    EXPECT_EQ(platform::VarToStr(bits->GetValue(0)), QStringLiteral("001"));
    EXPECT_EQ(calculated, 1);
    // Opened by the mouse, the state advances at once and is committed.
    ASSERT_TRUE(editor.OpenEdit(nullptr, box, true));
    check = dynamic_cast<print::TVKD2VCLCheckBoxEdit*>(editor.Editor());
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Text(), QStringLiteral("1"));
    EXPECT_EQ(platform::VarToStr(bits->GetValue(0)), QStringLiteral("101"));
    // A calculation changed the value: the editor shows it without committing.
    bits->SetValue(0, platform::Variant(QStringLiteral("001")));
    editor.UpdateEditorValue();
    EXPECT_EQ(check->Text(), QStringLiteral("0"));
    EXPECT_EQ(calculated, 2);
    // Closing commits nothing more.
    editor.CloseEdit();
    EXPECT_EQ(calculated, 2);
}

// An open editor does not follow its field data by itself: it keeps the old text until
// UpdateEditorValue reads the value again.
TEST(DocumentsEditor, UpdateEditorValueShowsTheFieldDataAgain)
{
    DveFixture f;
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("NAZWISKO")), false));
    f.Data(QStringLiteral("NAZWISKO"))->SetValue(0, platform::Variant(QStringLiteral("Nowak Anna")));
    EXPECT_EQ(f.Edit()->Text(), QStringLiteral("Kowalski Jan"));
    f.editor.UpdateEditorValue();
    EXPECT_EQ(f.Edit()->Text(), QStringLiteral("Nowak Anna"));
}

// An entry is a document ID, a flag saying whether a page part was given, and pairs of a page
// definition with the page numbers to show it under. Quotes keep the commas between pairs from
// splitting the entry.
TEST(PagesSpecification, ParsesEntriesPairsAndNumbers)
{
    using print::TRPagesSpecEntry;
    using print::TRPagesSpecPair;
    struct Row
    {
        const char* text;
        std::vector<TRPagesSpecEntry> expected;
    };
    // The "D" row, traced: "x=1" gives page 0 with number 1, "2=y;3" gives page 2 with numbers 0
    // and 3, and "7" alone gives page 7 with no numbers. Entries with an empty or blank ID are
    // dropped, while "D=" keeps the flag with no pairs.
    const Row rows[] = {
        {"", {}},
        {"DOC-1", {{QStringLiteral("DOC-1"), false, {}}}},
        {"DOC-1,DOC-2", {{QStringLiteral("DOC-1"), false, {}}, {QStringLiteral("DOC-2"), false, {}}}},
        {"\"DOC-1=1=1,2=2\"", {{QStringLiteral("DOC-1"), true, {{1, {1}}, {2, {2}}}}}},
        {"\"DOC-1=1=1;5;0\",DOC-2",
         {{QStringLiteral("DOC-1"), true, {{1, {1, 5, 0}}}}, {QStringLiteral("DOC-2"), false, {}}}},
        // What is no number reads as 0: no such page, or a page not shown.
        {"\"D=x=1,2=y;3,7\"", {{QStringLiteral("D"), true, {{0, {1}}, {2, {0, 3}}, {7, {}}}}}},
        {"=1=1,,\" \"", {}},
        {"D=", {{QStringLiteral("D"), true, {}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(print::ParsePagesSpecification(QString::fromUtf8(row.text)), row.expected);
    }
}

// UpdatePanels reuses a panel that already shows the wanted page, so pointers are compared and not
// just page numbers. A page wanted twice needs a second definition in the design, and repeating
// the call must not add another.
TEST(PagesSpecification, ChoosesPagesClonesAndReusesPanels)
{
    DveFixture f;
    const int pages = f.design->PageDefCount();
    print::TVKD2VCLCustomPagePanel* second = f.Page(2);
    ASSERT_NE(second, nullptr);

    // Page 2 only, the document named in other letters: the panel is kept.
    f.editor.SetPagesSpecification(QStringLiteral("\"doc-1=2=2\""));
    f.editor.UpdatePanels();
    ASSERT_EQ(f.editor.PagePanelsCount(), 1);
    EXPECT_EQ(f.editor.PagePanels(0), second);

    // Page 1 twice: the second shows a clone under page number 5.
    f.editor.SetPagesSpecification(QStringLiteral("\"DOC-1=1=1;5\""));
    f.editor.UpdatePanels();
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    EXPECT_EQ(f.editor.PagePanels(0)->GetPageDefID(), 1);
    const int clone = f.editor.PagePanels(1)->GetPageDefID();
    EXPECT_NE(clone, 1);
    EXPECT_EQ(f.editor.PagePanels(1)->PageNum(), 5);
    EXPECT_NE(f.editor.PagePanels(1)->GetPageDefinition(), nullptr);
    // The clone is a real page of the design, so the design grows by one. The count is checked
    // again after the second UpdatePanels, where a new clone on each call would show as pages + 2.
    EXPECT_EQ(f.design->PageDefCount(), pages + 1);
    // Again: the same panels and the same clone, no new page in the design.
    print::TVKD2VCLCustomPagePanel* first = f.editor.PagePanels(0);
    print::TVKD2VCLCustomPagePanel* cloned = f.editor.PagePanels(1);
    f.editor.UpdatePanels();
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    EXPECT_EQ(f.editor.PagePanels(0), first);
    EXPECT_EQ(f.editor.PagePanels(1), cloned);
    EXPECT_EQ(f.design->PageDefCount(), pages + 1);

    // A document named alone: its default pages; unknown documents and pages: nothing.
    f.editor.SetPagesSpecification(QStringLiteral("DOC-1,NIEMA,\"DOC-1=99=1\""));
    f.editor.UpdatePanels();
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    EXPECT_EQ(f.editor.PagePanels(0), first);
    EXPECT_EQ(f.editor.PagePanels(1)->GetPageDefID(), 2);
    f.editor.UpdatePanelsPosition();
    EXPECT_EQ(f.editor.PagePanels(0)->pos(), QPoint(5, 20));
}

namespace {

// A hand-driven timer source in place while a test runs: the viewer's and editors'
// timers fire only when the test moves the time.
struct DveManualTimers
{
    print::TManualPrintTimerSource source;
    DveManualTimers() { platform::InstallService<print::IPrintTimerSource>(&source); }
    ~DveManualTimers() { platform::ResetServiceIf<print::IPrintTimerSource>(&source); }
};

} // namespace

// Moves time by hand to check the exact limits, on both sides of each: 499 and 500 ms for the
// cursor, 49 and 50 ms for a drag tick.
TEST(DocumentViewer, TimersRunFromTheInstalledSource)
{
    DveManualTimers timers;
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    QWidget* view = f.editor.viewport();
    QScrollBar* bar = f.editor.verticalScrollBar();

    // The move cursor after 500 ms of holding the button, not before.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 200));
    timers.source.Advance(499);
    EXPECT_NE(view->cursor().shape(), Qt::SizeAllCursor);
    timers.source.Advance(1);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);

    // Outside the client area the drag timer scrolls every 50 ms until the release.
    QTest::mouseMove(view, QPoint(100, view->rect().bottom() + 10));
    ASSERT_EQ(bar->value(), 0);
    // The bar stood at 0, where pulling the sheet down has no effect, so it is moved to 100 to
    // make the ticks visible.
    bar->setValue(100);
    timers.source.Advance(49);
    EXPECT_EQ(bar->value(), 100);
    // With the 49 ms before, this makes 150 ms in all: ticks at 50, 100 and 150, each taking 20
    // pixels, bring 100 down to 40.
    timers.source.Advance(101);
    EXPECT_EQ(bar->value(), 40) << "three ticks of 20 pixels";
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, view->rect().bottom() + 10));
    timers.source.Advance(200);
    EXPECT_EQ(bar->value(), 40);
    // The cursor timer must be stopped by the release as well, not only the drag timer.
    EXPECT_EQ(timers.source.ActiveCount(), 0);
}

// The resizes come at 0, 30, 60 and 90 ms, closer together than the 50 ms wait. At 120 ms only 30
// have passed since the last one, and the 20 added below complete the wait. Had the first resize
// alone set the time, a layout would have come at 50.
TEST(DocumentViewer, ResizesLayOutOnce50MsAfterTheLast)
{
    DveManualTimers timers;
    auto set = printtest::TestFormSet();
    DveCountingViewer viewer;
    viewer.SetFormuls(set.get());
    viewer.SetScale(-1);
    viewer.UpdatePanels();
    viewer.show();
    const int before = viewer.layouts;
    for (int w : {300, 350, 400, 450}) {
        viewer.resize(w, 500);
        QCoreApplication::processEvents();
        timers.source.Advance(30);
    }
    EXPECT_EQ(viewer.layouts, before) << "each resize restarts the wait";
    timers.source.Advance(20);
    EXPECT_EQ(viewer.layouts, before + 1);
    // A long further wait brings no second layout, so the timer does not repeat.
    timers.source.Advance(500);
    EXPECT_EQ(viewer.layouts, before + 1);
}

TEST(DocumentViewer, TheWheelScrollsByItsDeltaOnlyOverTheViewer)
{
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    QScrollBar* bar = f.editor.verticalScrollBar();
    // The test scrolls as far as 200, so the range must be larger; otherwise the maximum would cut
    // the values off.
    ASSERT_GT(bar->maximum(), 240);
    auto wheel = [&](QWidget* target, QPoint local, int delta) {
        // The event carries the global position as well, and it has to agree with the local one,
        // since the viewer scrolls only when the pointer is over it.
        const QPoint global = target->mapToGlobal(local);
        QWheelEvent event(local, global, {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    };
    wheel(f.editor.viewport(), QPoint(50, 50), -120);
    EXPECT_EQ(bar->value(), 120) << "one notch down: 120 pixels";
    wheel(f.editor.viewport(), QPoint(50, 50), 40);
    EXPECT_EQ(bar->value(), 80);
    // A turn that the in-place editor's hidden memo passes on scrolls the page too.
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("NAZWISKO")), false));
    wheel(f.Edit()->Memo()->viewport(), QPoint(0, 0), -120);
    EXPECT_EQ(bar->value(), 200);
    // A pointer outside the viewer scrolls nothing.
    wheel(f.editor.viewport(), QPoint(-50, -50), -120);
    EXPECT_EQ(bar->value(), 200);
}

// The viewer frees the panels it made and only borrows those given to it. A borrowed panel moves
// into the viewport and goes back, hidden, to its former parent when it is replaced or dropped.
// QPointer turns null when its widget is deleted, which lets the test see which of the two
// happened.
TEST(DocumentViewer, PagePanelsWriterAttachesOutsidePanelsAndFreesOnlyItsOwn)
{
    DveFixture f;
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    QPointer<print::TVKD2VCLCustomPagePanel> made = f.editor.PagePanels(0);
    ASSERT_TRUE(f.editor.OwnsPanel(made));

    QWidget home;
    // The symbol, version, document ID and page tell which page the panel shows; the form set
    // itself comes from the viewer, as checked below.
    auto* outside = new print::TVKD2VCLPagePanel(&home);
    outside->SetFormulDefSymbol(QStringLiteral("TEST-1"));
    outside->SetFormulDefVersion(QStringLiteral("3"));
    outside->SetFormulDataID(QStringLiteral("DOC-1"));
    outside->SetPageDefID(2);
    outside->SetPageNum(2);
    f.editor.SetPagePanels(0, outside);
    EXPECT_TRUE(made.isNull()) << "the viewer's own panel is freed";
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    EXPECT_EQ(f.editor.PagePanels(0), outside);
    EXPECT_FALSE(f.editor.OwnsPanel(outside));
    EXPECT_EQ(outside->VCLFormuls(), f.set.get());
    EXPECT_EQ(outside->parentWidget(), f.editor.viewport());
    f.editor.UpdatePanelsPosition();
    EXPECT_EQ(outside->pos(), QPoint(5, 20));

    // Replaced in turn, the outside panel goes back to its owner, alive.
    QPointer<print::TVKD2VCLCustomPagePanel> kept = outside;
    auto* another = new print::TVKD2VCLPagePanel(&home);
    f.editor.SetPagePanels(0, another);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(outside->parentWidget(), &home);
    EXPECT_FALSE(outside->isVisibleTo(&home));
    // Past the end: appended.
    f.editor.SetPagePanels(7, outside);
    ASSERT_EQ(f.editor.PagePanelsCount(), 3);
    EXPECT_EQ(f.editor.PagePanels(2), outside);
    // Its owner frees it: it leaves the list, and a layout runs over the rest.
    delete outside;
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    EXPECT_EQ(f.editor.PagePanels(0), another);
    // Rebuilding the pages drops the outside panel, which shows no page of the set: it
    // goes back home.
    f.editor.UpdatePanels();
    EXPECT_EQ(another->parentWidget(), &home);
    EXPECT_EQ(f.editor.PagePanelsCount(), 2);

    // A panel whose owner goes while it is lent goes when the viewer lets it go.
    auto* owner = new QWidget;
    QPointer<print::TVKD2VCLCustomPagePanel> orphan = new print::TVKD2VCLPagePanel(owner);
    f.editor.SetPagePanels(0, orphan);
    delete owner;
    ASSERT_FALSE(orphan.isNull()) << "lent, it lives in the viewer";
    f.editor.UpdatePanels();
    EXPECT_TRUE(orphan.isNull());
}

// GetLayers adds to the list it is given and skips what is already there, so a caller who wants a
// clean result clears the list first. The second argument chooses between the shown panels and the
// whole set.
TEST(DocumentViewer, LayersOfTheSetAndOfTheShownPages)
{
    DveFixture f;
    QStringList all, shown;
    f.editor.GetLayers(all, false);
    EXPECT_EQ(all, QStringList{QStringLiteral("Main=Warstwa")});
    // Both pages carry the layer: listed once, after what the list held.
    shown << QStringLiteral("Inna=Druga");
    f.editor.GetLayers(shown, true);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Inna=Druga"), QStringLiteral("Main=Warstwa")}));
    // No pages shown: none from the panels, the set's all the same.
    f.editor.SetPagesSpecification(QStringLiteral("NIEMA"));
    f.editor.UpdatePanels();
    shown.clear();
    f.editor.GetLayers(shown, true);
    EXPECT_TRUE(shown.isEmpty());
    all.clear();
    f.editor.GetLayers(all, false);
    EXPECT_EQ(all.size(), 1);
    f.editor.SetPagesSpecification(QString());
    f.editor.UpdatePanels();

    // Unset, the visible layers are all layers; set, every panel gets them.
    EXPECT_EQ(f.editor.VisibleLayersSymbols(), QStringLiteral("Main"));
    EXPECT_EQ(f.editor.PagePanels(0)->VisibleLayersSymbols(), QStringLiteral("Main"));
    f.editor.SetVisibleLayersSymbols(QStringLiteral("Inna"));
    EXPECT_EQ(f.editor.PagePanels(0)->VisibleLayersSymbols(), QStringLiteral("Inna"));
    f.editor.SetVisibleLayersSymbols(QString());
    EXPECT_EQ(f.editor.PagePanels(0)->VisibleLayersSymbols(), QStringLiteral("Main"));
}

// The angle is in tenths of a degree, so 900 is a quarter turn.
TEST(DocumentViewer, RotationAndMarginsReachThePanels)
{
    DveFixture f;
    print::TVKD2VCLCustomPagePanel* kept = f.Page(1);
    // Measured before the rotation is set, because the same panel is kept and turned, and its
    // upright width could not be read from it afterwards.
    const int uprightWidth = kept->GetWindowRect({30, 30}).Right - kept->GetWindowRect({30, 30}).Left;
    f.editor.SetAnglePages(900);
    f.editor.SetPanelsMarginX(7);
    f.editor.SetPanelsMarginY(9);
    f.editor.UpdatePanels();
    ASSERT_EQ(f.Page(1), kept);
    // An existing panel gets the rotation, not the margins.
    EXPECT_EQ(kept->RotateAngle(), 900);
    EXPECT_EQ(kept->MarginX(), 0);
    // A new panel gets both.
    f.editor.SetPagesSpecification(QStringLiteral("\"DOC-1=1=1;3\""));
    f.editor.UpdatePanels();
    ASSERT_EQ(f.editor.PagePanelsCount(), 2);
    print::TVKD2VCLCustomPagePanel* made = f.editor.PagePanels(1);
    EXPECT_EQ(made->RotateAngle(), 900);
    EXPECT_EQ(made->MarginX(), 7);
    EXPECT_EQ(made->MarginY(), 9);
    // A turned A4 page lies on its side: wider than it was upright.
    f.editor.UpdatePanelsPosition();
    EXPECT_GT(kept->width(), uprightWidth);
    EXPECT_GT(kept->width(), kept->height());
}

// A page paints from a recording made at its first painting. RepaintAll has to drop the
// recordings, or the old picture would be shown again.
TEST(DocumentViewer, RepaintAllRecordsEveryPageAgain)
{
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    for (int i = 0; i < f.editor.PagePanelsCount(); ++i)
        f.editor.PagePanels(i)->grab(); // recorded by painting
    ASSERT_TRUE(f.editor.PagePanels(0)->PagePainter()->HasRecording());
    f.editor.RepaintAll();
    // No events are run in between, since a repaint would record the pages again and hide the
    // effect.
    for (int i = 0; i < f.editor.PagePanelsCount(); ++i)
        EXPECT_FALSE(f.editor.PagePanels(i)->PagePainter()->HasRecording()) << i;
}

// Changing the setting chooses the pages and places them in one go, without a call of UpdatePanels
// here. Setting the same value again does nothing, so the count tells real changes from repeated
// ones.
TEST(DocumentViewer, ShowingPageLabelsLaysThePagesOut)
{
    auto set = printtest::TestFormSet();
    DveCountingViewer viewer;
    viewer.resize(400, 400);
    viewer.SetScale(20);
    viewer.SetFormuls(set.get());
    viewer.SetPageLabelsVisible(true);
    EXPECT_EQ(viewer.layouts, 1);
    EXPECT_EQ(viewer.PagePanelsCount(), 2) << "the pages are chosen as well";
    viewer.SetPageLabelsVisible(true);
    EXPECT_EQ(viewer.layouts, 1) << "no change, no layout";
    viewer.PageLabels() << QStringLiteral("Strona 1");
    viewer.SetPageLabelsVisible(false);
    EXPECT_EQ(viewer.layouts, 2);
}

// The three handlers run in a fixed order: the formula is asked first, then the opening is
// reported, and the extra control is asked for last. That control is only borrowed: hint lives on
// the stack with home as its parent, so the viewer must hand it back and not delete it.
TEST(DocumentsEditor, OpeningAsksTheFormulaThenTellsThenShowsTheExtraControl)
{
    DveFixture f;
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    std::vector<QString> calls;
    f.editor.OnGetSubfieldFormul = [&](QObject*, model::TVKD2CustomFieldData* data, QString& formul, int& pageID) {
        calls.push_back(QStringLiteral("formula ") + data->FieldDef()->Symbol());
        formul = QStringLiteral("ignored");
        pageID = 2;
    };
    f.editor.OnEditOpen = [&](QObject*, print::TVKD2VCLCustomPagePanel*, model::TVKD2FieldDefinition* def) {
        calls.push_back(QStringLiteral("open ") + def->Symbol());
    };
    QWidget home;
    QLabel hint(QStringLiteral("Podpowiedź"), &home);
    f.editor.OnGetControl = [&](QObject*, model::TVKD2CustomFieldData* data, QWidget*& control) {
        calls.push_back(QStringLiteral("control ") + data->FieldDef()->Symbol());
        control = &hint;
    };
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("NAZWISKO")), false));
    EXPECT_EQ(calls,
              (std::vector<QString>{QStringLiteral("formula NAZWISKO"), QStringLiteral("open NAZWISKO"),
                                    QStringLiteral("control NAZWISKO")}));
    EXPECT_EQ(f.Edit()->Text(), QStringLiteral("Kowalski Jan")) << "the answers change nothing";
    // Under the editor, in the viewport, following the pages.
    auto under = [&] { return f.Edit()->mapTo(f.editor.viewport(), QPoint(0, f.Edit()->height())); };
    EXPECT_EQ(f.editor.ControlForEditor(), &hint);
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.pos(), under());
    f.editor.verticalScrollBar()->setValue(30);
    EXPECT_EQ(hint.pos(), under());
    // Closing hides it and gives it back.
    f.editor.CloseEdit();
    EXPECT_EQ(f.editor.ControlForEditor(), nullptr);
    EXPECT_EQ(hint.parentWidget(), &home);
    EXPECT_FALSE(hint.isVisibleTo(&home));
}

// The expected place is worked out from the label's corners, independently of the editor, and
// compared side by side with its geometry.
TEST(DocumentsEditor, TheEditorCoversTheFieldWithinItsBevelAtZeroAndNinetyDegrees)
{
    for (int angle : {0, 900}) {
        SCOPED_TRACE(angle);
        DveFixture f;
        f.editor.SetAnglePages(angle);
        f.editor.UpdatePanels();
        f.editor.UpdatePanelsPosition();
        f.editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
        // NAZWISKO's label: 1000,11000-9000,11600, a wide strip on the upright page.
        ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("NAZWISKO")), false));
        print::TVKD2VCLCustomPagePanel* page = f.Page(1);
        render::TPoints corners = {{1000, 11000}, {9000, 11600}};
        // The page is turned about the origin, so the corners are turned the same way before they
        // become pixels. Afterwards they may no longer be top-left and bottom-right, which is why
        // the rectangle is normalized.
        if (angle != 0)
            render::RotatePoints(corners, {0, 0}, angle);
        const render::TPoints px = page->LPToDP(corners);
        const QRect field = QRect(QPoint(px[0].X, px[0].Y), QPoint(px[1].X, px[1].Y)).normalized();
        const QRect editor = f.Edit()->geometry();
        // The field (to a pixel of rounding) and a bevel of 2 around it.
        const QRect expected = field.adjusted(-2, -2, 2, 2);
        EXPECT_LE(std::abs(editor.left() - expected.left()), 1);
        EXPECT_LE(std::abs(editor.top() - expected.top()), 1);
        EXPECT_LE(std::abs(editor.right() - expected.right()), 1);
        EXPECT_LE(std::abs(editor.bottom() - expected.bottom()), 1);
        // The label is 8000 by 600 units, more than 13 to 1. The bevel adds 4 pixels both ways and
        // flattens that, so only 4 to 1 is asked, which is still enough to tell lying from
        // standing.
        if (angle == 0)
            EXPECT_GT(editor.width(), 4 * editor.height());
        else
            EXPECT_GT(editor.height(), 4 * editor.width());
        EXPECT_EQ(f.Edit()->RotateAngle(), angle);
        // The bevel is lowered: dark at the top-left, light at the bottom-right.
        const QImage shot = f.Edit()->grab().toImage();
        const QColor topLeft = shot.pixelColor(0, 0),
                     bottomRight = shot.pixelColor(shot.width() - 1, shot.height() - 1);
        EXPECT_LT(topLeft.lightness(), bottomRight.lightness());
    }
}

// The check box editor stands on a plain widget here, without the documents editor, to show that
// it draws from a page of its own. Only the drawing whose filter matches the text may appear.
TEST(DocumentsEditor, TheCheckBoxEditorDrawsTheCopyOfItsState)
{
    auto set = printtest::TestFormSet();
    model::TVKD2FormulDesign* design = set->Formuls()->FormulDataByID(QStringLiteral("DOC-1"))->FormulDesign();
    auto* draw = dynamic_cast<model::TVKD2Draw*>(design->GetElementByID(25));
    ASSERT_NE(draw, nullptr);
    draw->SetVisibleFilter(QStringLiteral("1"));
    QWidget viewer;
    viewer.resize(100, 100);
    // On the stack but with a parent: it is declared after the viewer, so it is destroyed first
    // and the viewer never tries to delete it.
    print::TVKD2VCLCheckBoxEdit box(&viewer);
    box.resize(60, 60);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    box.AddDrawElement(draw);
    box.SetText(QStringLiteral("1"));
    ASSERT_NE(box.GetGraphicsDefs(), nullptr);
    model::TVKD2PageDefinition* page = box.GetGraphicsDefs()->PageDefByID(1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->ElementCount(), 1);
    // The copy at the origin, the form's drawing untouched.
    const render::TRect r = page->GetElements(0)->GetRect(nullptr, false);
    // A rectangle's corners may come in either order, so the smaller of each pair is taken as its
    // edge.
    EXPECT_EQ(std::min(r.Left, r.Right), 0);
    EXPECT_EQ(std::min(r.Top, r.Bottom), 0);
    EXPECT_EQ(draw->GetRect(nullptr, false).Left, 12000);
    // The figure's grey disc shows in the state whose filter matches, not in another.
    auto greyPixels = [&] {
        const QImage shot = box.grab().toImage();
        int grey = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                grey += shot.pixelColor(x, y) == QColor(128, 128, 128);
        return grey;
    };
    EXPECT_GT(greyPixels(), 20);
    box.SetText(QStringLiteral("0"));
    EXPECT_EQ(greyPixels(), 0);
    box.SetText(QStringLiteral("1"));
    EXPECT_GT(greyPixels(), 20);
}
TEST(DocumentsEditor, TheFocusedEditorShowsItsFocusColourOnThePage)
{
    // The viewer's client area paints in the base colour; the panels and editors on it
    // keep to their own window colour.
    DveFixture f;
    f.editor.show();
    // A widget gets the keyboard focus only in the active window. Some platforms do not allow
    // that, and the test is then skipped instead of failing.
    QApplication::setActiveWindow(&f.editor);
    ASSERT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("NAZWISKO")), false));
    f.Edit()->setFocus();
    if (!f.Edit()->hasFocus())
        GTEST_SKIP() << "no focus under this platform";
    QImage shot = f.Edit()->grab().toImage();
    // Row 3 lies just inside the bevel of 2 pixels, so the colour read is the editor's background
    // and not its border.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 3), QColor(Qt::yellow));
    f.editor.setFocus();
    shot = f.Edit()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 3), QColor(Qt::white));
}

// An editor is a child of its page panel, so it must not outlive it. The two cases differ in who
// ends the panel: the viewer, which can close the editor first, or an outside owner, whose delete
// takes both at once.
TEST(DocumentsEditor, TheOpenEditorClosesBeforeItsPanelGoes)
{
    // Replaced through the writer: the editor commits and closes first.
    {
        DveFixture f;
        ASSERT_TRUE(f.editor.OpenEdit(f.Page(1), f.Field(QStringLiteral("NAZWISKO")), false));
        f.Edit()->SetText(QStringLiteral("Nowak"));
        QWidget home;
        f.editor.SetPagePanels(0, new print::TVKD2VCLPagePanel(&home));
        EXPECT_EQ(f.editor.Editor(), nullptr);
        EXPECT_EQ(f.editor.EditFieldDef(), nullptr);
        EXPECT_EQ(f.Data(QStringLiteral("NAZWISKO"))->ValueVisible(0), QStringLiteral("Nowak"));
    }
    // An outside panel its owner frees takes the editor with it: nothing dangles and the
    // next opening works.
    {
        DveFixture f;
        QWidget home;
        auto* outside = new print::TVKD2VCLPagePanel(&home);
        outside->SetFormulDefSymbol(QStringLiteral("TEST-1"));
        outside->SetFormulDefVersion(QStringLiteral("3"));
        outside->SetFormulDataID(QStringLiteral("DOC-1"));
        outside->SetPageDefID(1);
        outside->SetPageNum(1);
        f.editor.SetPagePanels(0, outside);
        f.editor.UpdatePanelsPosition();
        // The close must be reported once, although the editor ends through its panel and not
        // through CloseEdit.
        int closed = 0;
        f.editor.OnEditClose = [&](QObject*, print::TVKD2VCLCustomPagePanel*, model::TVKD2FieldDefinition*) {
            ++closed;
        };
        ASSERT_TRUE(f.editor.OpenEdit(outside, f.Field(QStringLiteral("NAZWISKO")), false));
        delete outside;
        EXPECT_EQ(f.editor.Editor(), nullptr);
        EXPECT_EQ(f.editor.EditFieldDef(), nullptr);
        EXPECT_EQ(closed, 1);
        // Only the panel of page 2 is left, which is where KWOTA lies, so the opening below has a
        // page to go to.
        EXPECT_EQ(f.editor.PagePanelsCount(), 1);
        EXPECT_TRUE(f.editor.OpenEdit(nullptr, f.Field(QStringLiteral("KWOTA")), false));
    }
}
