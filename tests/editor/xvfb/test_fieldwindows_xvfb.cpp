// The field's value list in tree mode (voivodeships, counties, municipalities, an
// item selected under a heading) and the notes window with three notes, one of them
// wanted and focused, on a real display.

#include "core/base/interfacedobject.h"
#include "editor/controls/htmlmemo.h"
#include "editor/controls/timersource.h"
#include "editor/controls/treeview.h"
#include "editor/startup.h"
#include "editor/windows/choicewindow.h"
#include "editor/windows/noteswindow.h"
#include "model/newer/notes.h"
#include "platform/runtime/services.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// Shows the value window in tree mode and the notes window with fixed content and saves a picture
// of each state. The fixture starts the editor, then installs a timer source that moves only when
// a test advances it, so delayed work in a window runs at a chosen moment and not after real time.
// Teardown undoes the two steps in reverse order. The picture checks ask only that a file was
// written; the looks are left to the eye.
class FieldWindowsOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartUpEditor();
        // The service is given the address of a fixture member, so TearDown has to withdraw it
        // before the fixture is destroyed.
        platform::InstallService<ITimerSource>(&timers);
    }
    void TearDown() override
    {
        platform::ResetServiceIf<ITimerSource>(&timers);
        ShutDownEditor();
    }
    TManualTimerSource timers;
};

TEST_F(FieldWindowsOnScreen, ChoiceWindowInTreeMode)
{
    TFMOknoWyboru window;
    window.setWindowTitle(QStringLiteral("Gmina"));
    window.SetCaption_Value(true);
    // Leading spaces give the depth, and a heading has nothing after its equals sign.
    window.SetItems({
        QStringLiteral("Dolnośląskie="),
        QStringLiteral(" powiat bolesławiecki="),
        QStringLiteral("  Bolesławiec (gmina miejska)=0201011"),
        QStringLiteral("  Gromadka=0201032"),
        QStringLiteral("Łódzkie="),
        QStringLiteral(" powiat łęczycki="),
        QStringLiteral("  Łęczyca (gmina miejska)=1004011"),
        QStringLiteral("  Świnice Warckie=1004072"),
        QStringLiteral("  Góra Świętej Małgorzaty — gmina o długiej nazwie, szersza niż okno=1004022"),
        QStringLiteral("Małopolskie="),
        QStringLiteral(" powiat tatrzański="),
        QStringLiteral("  Zakopane=1217011"),
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.SelectText(QStringLiteral("Świnice Warckie"));
    timers.Advance(250);
    // The index is zero-based and counts headings too: Dolnośląskie is 0, Łódzkie 4, its county 5,
    // Łęczyca 6, so Świnice Warckie is 7.
    ASSERT_EQ(window.SelectIndex(), 7);
    window.TreeView->topLevelItem(0)->setExpanded(true);
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_choicewindow_tree")).isEmpty());

    // Two items contain this text, Bolesławiec and Łęczyca, each in another voivodeship.
    window.eSzukaj->setText(QStringLiteral("gmina miejska"));
    timers.Advance(250);
    // Expanding comes after the clock step, so that it acts on the tree the search has left.
    window.TreeView->expandAll();
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_choicewindow_tree_search")).isEmpty());
}

TEST_F(FieldWindowsOnScreen, NotesWindowWithAWantedNote)
{
    platform::IntfPtr<model::IVKD5NotesList> notes(core::New<model::TVKD5NotesList>());
    // The rows cover a text with a line break, a long one with Polish letters, and an empty one,
    // which is the note asked for below.
    const struct
    {
        const char* id;
        QString caption;
        QString text;
    } rows[] = {
        {"FormData", QStringLiteral("Notatka do dokumentu"),
         QStringLiteral("Zeznanie złożyć do 30 kwietnia.\r\nZałączyć PIT/O i PIT/D.")},
        {"P_45", QStringLiteral("Poz. 45 – przychód"),
         QStringLiteral("Kwota z PIT-11 od pracodawcy; sprawdzić, czy zgadza się z rocznym zestawieniem "
                        "wynagrodzeń przesłanym w lutym (ŻÓŁĆ, ąęś).")},
        {"P_46", QStringLiteral("Poz. 46 – koszty"), QString()},
    };
    for (const auto& row : rows) {
        platform::IntfPtr<model::IVKD5Note> note(core::New<model::TVKD5Note>());
        note->SetID(QString::fromLatin1(row.id));
        note->SetCaption(row.caption);
        note->SetText(row.text);
        notes->Add(note.Get());
    }
    TFMNotesForm window;
    window.setWindowTitle(QStringLiteral("Notatki w: PIT-37 (1)"));
    window.SetNotesList(notes.Get());
    window.ReArrange({QStringLiteral("P_46")}, false);
    window.show();
    // A control takes the keyboard focus only in an active window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_noteswindow")).isEmpty());
}

} // namespace
