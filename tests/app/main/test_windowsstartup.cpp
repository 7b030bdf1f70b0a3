// The windows' wiring over the composition root: what it puts in place for the
// windows and for the others, in which order it may run, what its shutdown leaves,
// and that the window tests run on it as the program does.

#include "app/main/windowsstartup.h"

#include "app/startup.h"
#include "tests/app/windowfixture.h"
#include "tests/app/windowslots.h"

#include "store/dialogs/paramform.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class WindowsWiring : public apptest::WindowTest
{ };

// The fixture's windows stand on the program's own wiring: every slot a window reads
// is filled, the database manager being the test's.
TEST_F(WindowsWiring, TheWindowTestsStandOnTheProgramsWiring)
{
    EXPECT_TRUE(app::WindowsStartedUp());
    EXPECT_EQ(apptest::InstalledWindowSlots(), apptest::AllWindowSlots());
    EXPECT_EQ(platform::Service<interfaces::DBManagerService>(), &apptest::FakeDBManager);

    // A window made as the program makes one is the main window, which the year
    // import's host then reaches.
    app::TDocumentsForm* made = app::DocumentsFormClass()();
    auto* main = qobject_cast<app::TFendoZUVForm*>(made);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(app::FendoZUVForm(), main);
    EXPECT_TRUE(app::GetFormsManager()) << "through the forms-module manager's getter";
}

TEST_F(WindowsWiring, StartsOnceAndOnlyOverAStartedRoot)
{
    EXPECT_FALSE(app::StartUpWindows()) << "already started";
    ASSERT_TRUE(app::ShutDownWindows());
    EXPECT_FALSE(app::ShutDownWindows()) << "already shut down";
    EXPECT_FALSE(app::WindowsStartedUp());

    ASSERT_TRUE(app::ShutDown());
    EXPECT_FALSE(app::StartUpWindows()) << "the composition root is not started";
    EXPECT_FALSE(app::WindowsStartedUp());
}

// The shutdown closes the windows that are left (saving through the getters still in
// place), then empties every slot it filled; a slot a test filled in its place stays.
TEST_F(WindowsWiring, TheShutDownClosesTheWindowsThenTakesItsServicesAway)
{
    QPointer<app::TDocumentsForm> window = app::DocumentsFormClass()();
    window->FormInitialize(false, false, true);
    ASSERT_TRUE(window->FormInitialized());

    ASSERT_TRUE(app::ShutDownWindows());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(apptest::InstalledWindowSlots(), QStringList({"database manager", "module resource hooks"}))
        << "the test's database stays; the module layer's hooks go with the root";
    EXPECT_EQ(platform::Service<interfaces::DBManagerService>(), &apptest::FakeDBManager);

    ASSERT_TRUE(app::ShutDown());
    platform::ResetService<interfaces::DBManagerService>();
    EXPECT_EQ(apptest::InstalledWindowSlots(), QStringList());
}

// The text database's "parameters" in the settings dialog open the program's own
// dialog for its folder (before, with no dialog wired, they opened nothing).
TEST_F(WindowsWiring, TheTextDatabasesParametersOpenTheProgramsDialog)
{
    QString shown;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<store::TFormularzeZUV_DBIniFile_ParamForm*>(w); form && form->isVisible()) {
                shown = form->e_DataPath->text();
                QTest::keyClick(form, Qt::Key_Escape);
            }
    });
    QString params = QStringLiteral("KatalogDanych=/dane;X=1");
    EXPECT_FALSE(apptest::TDatabaseFake::Manager->OpenParamsWindow(0, params, false)) << "cancelled";
    EXPECT_EQ(shown, QStringLiteral("/dane"));
    EXPECT_EQ(params, QStringLiteral("KatalogDanych=/dane;X=1"));
}

} // namespace
