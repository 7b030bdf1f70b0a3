/*
 * Drives the check box field editor with synthesized keys, clicks and menu events, then reads the
 * effect back from the field value, the engine's calculation count and the editor's call-backs.
 * The fixture joins a fake engine document and a fake boolean field through document data to a
 * rectangle and an editor on one page widget. Toggles by key and click take effect at once, while
 * menu actions are queued and run when the manual timers are advanced. Later tests turn a switch
 * of a real engine document and put a switch and a text editor through their common interface.
 */
#include "calc/document/tecla3document.h"
#include "calc/fields/switchfields.h"
#include "core/base/interfacedobject.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/texteditor.h"
#include "editor/controls/resourceform.h"
#include "model/newer/documentdata.h"
#include "tests/editor/editor_environment.h"
#include "tests/editor/editor_fakes.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;

namespace {

// A rectangle that counts its panel updates.
class TCheckFieldRectangle : public TFieldRectangle
{
public:
    using TFieldRectangle::TFieldRectangle;
    int panelUpdates = 0;
    // Replaces the base method without calling it, so the real panels stay out of these tests.
    void UpdatePanels(bool) override { ++panelUpdates; }
};

// Members are destroyed in reverse order: the editor goes first, then the page it stands on, then
// the field and the document data, with the timers last. Keep that order when adding members.
class CheckBoxEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = core::New<testsupport::TEditorDoc>();
        data = core::New<model::TVKD5DaneDokumentu>(engine.Get(), nullptr, QString());
        box = core::New<testsupport::TEditorField>();
        box->symbol = QStringLiteral("15");
        // The editor toggles boolean values only; with another type Click() leaves the value
        // alone.
        box->value->type = vt_Bool;
        page.resize(200, 100);
        rectangle = new TCheckFieldRectangle(&page, box.Get(), data.Get());
        rectangle->setGeometry(10, 10, 20, 20);
        editor =
            std::make_unique<TMainCheckBoxEditor>(&page, rectangle, u',', u' ', QStringLiteral("dd-MM-yyyy"), u'-');
        // Runs in the middle of a toggle: Modified() is true here and false again by the time the
        // key event has returned to the test.
        editor->OnAcceptValue = [this](TMainFieldEditor* sender) {
            EXPECT_EQ(sender, editor.get());
            EXPECT_TRUE(static_cast<TMainCheckBoxEditor*>(sender)->Modified()) << "modified while accepted";
            ++accepted;
        };
        page.show();
        // Opening selects the rectangle, which refreshes its panels once.
        EXPECT_TRUE(rectangle->Selected());
        // Dropping the update made by opening lets a test that expects one update measure its
        // toggle alone.
        rectangle->panelUpdates = 0;
    }

    testsupport::ManualTimers timers;
    IntfPtr<testsupport::TEditorDoc> engine;
    IntfPtr<model::IVKD5DaneDokumentu> data;
    IntfPtr<testsupport::TEditorField> box;
    QWidget page;
    TCheckFieldRectangle* rectangle = nullptr;
    std::unique_ptr<TMainCheckBoxEditor> editor;
    int accepted = 0;
};

// The value starts off, so Space, Return, Enter and the click take it through on, off, on, off.
// Each of the four recalculates once, hence 4 calculations at the end.
TEST_F(CheckBoxEditor, SpaceEnterAndAClickToggleAndRecalculate)
{
    EXPECT_EQ(editor->Layout()->cursor().shape(), Qt::PointingHandCursor);
    QTest::keyClick(editor->Layout(), Qt::Key_Space);
    EXPECT_TRUE(box->value->on);
    EXPECT_EQ(engine->calculations, 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(rectangle->panelUpdates, 1);
    EXPECT_FALSE(editor->Modified());
    QTest::keyClick(editor->Layout(), Qt::Key_Return);
    EXPECT_FALSE(box->value->on);
    QTest::keyClick(editor->Layout(), Qt::Key_Enter);
    EXPECT_TRUE(box->value->on);
    QTest::mouseClick(editor->Layout(), Qt::LeftButton);
    EXPECT_FALSE(box->value->on);
    EXPECT_EQ(engine->calculations, 4);
    QTest::keyClick(editor->Layout(), Qt::Key_A);
    EXPECT_FALSE(box->value->on) << "other keys do nothing";
}

// Covers two separate refusals, a read-only rectangle and a value that is not boolean. The accept
// count is read once at the end and so stands for both.
TEST_F(CheckBoxEditor, AReadOnlyRectangleOrAnotherTypeDoesNotToggle)
{
    rectangle->EditingReadOnly = true; // as a read-only page sets it
    QTest::keyClick(editor->Layout(), Qt::Key_Space);
    EXPECT_FALSE(box->value->on);
    EXPECT_EQ(engine->calculations, 0);
    // Lifted first, so that the value's type is the sole reason left for Click() to do nothing.
    rectangle->EditingReadOnly = false;
    box->value->type = vt_Text;
    editor->Click();
    EXPECT_FALSE(box->value->on);
    EXPECT_EQ(accepted, 0);
}

TEST_F(CheckBoxEditor, EscapeRunsTheEscapeAction)
{
    int escapes = 0;
    editor->OnEscape = [&](TMainFieldEditor*) { ++escapes; };
    QTest::keyClick(editor->Layout(), Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(box->value->on);
}

// The value starts on, so the menu's item must come up checked. Triggering it only queues the
// toggle: the value is still on right after trigger() and turns off once the timers advance.
TEST_F(CheckBoxEditor, TheMenuShowsTheValueAndTogglesAfterTheEvent)
{
    box->value->on = true;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), editor->Layout()->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers synchronously, so the menu can be asked for as soon as it returns.
    QApplication::sendEvent(editor->Layout(), &event);
    QMenu* menu = editor->PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("pm_checkbox"));
    auto* checked = qobject_cast<QAction*>(TResourceForm::FindControl(menu, QStringLiteral("pm_checkbox_checked")));
    ASSERT_NE(checked, nullptr);
    EXPECT_TRUE(checked->isChecked());
    checked->trigger();
    EXPECT_TRUE(box->value->on) << "not within the menu's own event";
    timers.Advance(1);
    EXPECT_FALSE(box->value->on);
    // The second opening reuses the same menu and brings its check mark up to date, which is why
    // the action pointer found earlier can still be read.
    QApplication::sendEvent(editor->Layout(), &event);
    EXPECT_EQ(editor->PopupMenu(), menu) << "the copy is kept";
    EXPECT_FALSE(checked->isChecked());
}

TEST_F(CheckBoxEditor, TheMenusSharedItemsFollowTheFieldAndCloseFieldClosesAfterTheEvent)
{
    int escapes = 0, updates = 0;
    editor->OnEscape = [&](TMainFieldEditor*) { ++escapes; };
    editor->OnMenuUpdate = [&](TMainFieldEditor*) { ++updates; };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), editor->Layout()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(editor->Layout(), &event);
    EXPECT_EQ(updates, 1);
    QMenu* menu = editor->PopupMenu();
    ASSERT_NE(menu, nullptr);
    menu->hide();
    // Finds an item by its object name on each call; a missing name gives null, which the first
    // ASSERT catches before any item is used.
    auto item = [&](const char* Name) {
        return qobject_cast<QAction*>(TResourceForm::FindControl(menu, QString::fromLatin1(Name)));
    };
    ASSERT_TRUE(item("pm_checkbox_calcLock"));
    EXPECT_TRUE(item("pm_checkbox_calcLock")->isEnabled());
    EXPECT_FALSE(item("pm_checkbox_calcLock")->isChecked());
    EXPECT_FALSE(item("pm_checkbox_SpecFunction")->isEnabled()) << "the field has no special function";
    // A read-only field: the lock is off.
    rectangle->EditingReadOnly = true;
    // Item states are set when the menu opens, so the read-only flag shows only after another
    // context menu event.
    QApplication::sendEvent(editor->Layout(), &event);
    menu->hide();
    EXPECT_FALSE(item("pm_checkbox_calcLock")->isEnabled());
    item("pm_checkbox_close")->trigger();
    EXPECT_EQ(escapes, 0) << "not within the menu's own event";
    timers.Advance(1);
    EXPECT_EQ(escapes, 1);
    item("pm_checkbox_close")->trigger();
    timers.Advance(1);
    // The menu has been opened twice by now. A handler connected at each opening would run twice
    // per trigger and overshoot the counts of 1 and 2.
    EXPECT_EQ(escapes, 2) << "wired once";
}

// The real engine document: a switch of a group turned by Space.
TEST(CheckBoxEditorOnTheEngine, SpaceTurnsTheSwitchOfTheDocument)
{
    // Both switches carry the group's number 15 and differ by index, 0 and 1. Each is given to the
    // group as a bit and to the document as a field of its own.
    IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
    IntfPtr<calc::TPrzelacznikiField> group(core::New<calc::TPrzelacznikiField>(doc.Get()));
    group->SetnrPola(15);
    group->SetRObject(&doc->Settings());
    std::vector<IntfPtr<calc::TPrzelacznikField>> switches;
    for (int i = 0; i < 2; ++i) {
        IntfPtr<calc::TPrzelacznikField> s(core::New<calc::TPrzelacznikField>(doc.Get()));
        s->SetnrPola(15);
        s->SetIndex(i);
        s->SetRObject(&doc->Settings());
        group->AddBit(s.Get());
        doc->AddField(s.Get());
        switches.push_back(s);
    }
    doc->AddField(group.Get());
    IntfPtr<model::IVKD5DaneDokumentu> data(core::New<model::TVKD5DaneDokumentu>(doc.Get(), nullptr, QString()));
    QWidget page;
    // The rectangle stands on the second switch, so a toggle that reached the wrong index would
    // show up in switches[0].
    auto* rectangle = new TFieldRectangle(&page, switches[1].Get(), data.Get());
    TMainCheckBoxEditor editor(&page, rectangle, u',', u' ', QStringLiteral("dd-MM-yyyy"), u'-');
    page.show();
    QTest::keyClick(editor.Layout(), Qt::Key_Space);
    EXPECT_TRUE(switches[1]->GetAsBool());
    EXPECT_FALSE(switches[0]->GetAsBool());
    // A second Space turns the switch off again, so the group may be left with no switch set.
    QTest::keyClick(editor.Layout(), Qt::Key_Space);
    EXPECT_FALSE(switches[1]->GetAsBool());
}

} // namespace

// The operations the viewer and the window use, asked of a switch and a text editor
// through their common interface: the field, the formats, help and an empty undo list
// (typed undo steps through the interface are tested on the real form).
TEST(MainFieldEditorInterface, TheSwitchAndTheTextEditorAnswerAlike)
{
    struct Row
    {
        const char* name;
        TFormularzeZUV_ValueType type;
        bool text;
    };
    const Row rows[] = {{"switch", vt_Bool, false}, {"text", vt_Text, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All objects are made anew within the loop, so no state passes from the switch row to the
        // text row.
        testsupport::ManualTimers timers;
        IntfPtr<testsupport::TEditorDoc> engine = core::New<testsupport::TEditorDoc>();
        IntfPtr<model::IVKD5DaneDokumentu> data =
            core::New<model::TVKD5DaneDokumentu>(engine.Get(), nullptr, QString());
        IntfPtr<testsupport::TEditorField> field = core::New<testsupport::TEditorField>();
        field->symbol = QStringLiteral("15");
        field->value->type = row.type;
        QWidget page;
        page.resize(200, 100);
        auto* rectangle = new TFieldRectangle(&page, field.Get(), data.Get());
        rectangle->setGeometry(10, 10, 120, 20);
        std::unique_ptr<TMainFieldEditor> owned;
        if (row.text)
            owned = std::make_unique<TMainTextEditor>(&page, rectangle, u',', u' ', QStringLiteral("dd-MM-yyyy"), u'-');
        else
            owned =
                std::make_unique<TMainCheckBoxEditor>(&page, rectangle, u',', u' ', QStringLiteral("dd-MM-yyyy"), u'-');
        page.show();
        IMainFieldEditor& editor = *owned;

        EXPECT_EQ(editor.Fieldrectangle(), rectangle);
        // The cast gives both sides the same interface pointer type for the comparison.
        EXPECT_EQ(editor.DataField(), static_cast<IFormularzeZUV_DataField*>(field.Get()));
        EXPECT_EQ(editor.GetObject(), owned.get());
        EXPECT_TRUE(editor.GetContextMenu());
        EXPECT_EQ(editor.GetMainDecimalSeparator(), u',');
        EXPECT_EQ(editor.GetMainThousandSeparator(), u' ');
        EXPECT_EQ(editor.GetMainDateformat(), u"dd-MM-yyyy");
        EXPECT_EQ(editor.GetMainDateSeparator(), u'-');
        // The new values differ from those given to the constructor, so a setter that did nothing
        // would be noticed in the public members read below.
        editor.SetMainDecimalSeparator(u'.');
        editor.SetMainThousandSeparator(u',');
        editor.SetMainDateformat(QStringLiteral("yyyy.MM.dd"));
        editor.SetMainDateSeparator(u'.');
        EXPECT_EQ(owned->DecimalSeparator, u'.');
        EXPECT_EQ(owned->ThousandSeparator, u',');
        EXPECT_EQ(owned->DateFormat, u"yyyy.MM.dd");
        EXPECT_EQ(owned->DateSeparator, u'.');

        EXPECT_FALSE(editor.IsHelp());
        // Set after the editor was made: IsHelp() has to ask the field on each call rather than
        // remember an answer.
        field->help = true;
        EXPECT_TRUE(editor.IsHelp());

        EXPECT_FALSE(editor.CanUndo());
        EXPECT_FALSE(editor.CanRedo());
        // Nothing typed: nothing to undo or redo (the switch never has).
        editor.Undo();
        editor.Redo();
        EXPECT_FALSE(editor.CanUndo());
        EXPECT_FALSE(editor.CanRedo());
        // Nothing to open or move without a dictionary or a page; neither may fail.
        editor.OpenDict();
        editor.UpdateControlsPosition();
        // Ends the editor while its page, field and data are still alive.
        owned.reset();
    }
}
