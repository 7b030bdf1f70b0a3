// The main window's command table on the real page editor's viewer with PDR-1: every key
// of the table pressed on the window runs its command exactly when the command is
// available; no key belongs to two commands and everything is made once; the menus'
// state follows the documents and the field editor, as the user sees it in the menus
// opened with the mouse.
#include "tests/app/formsfixture.h"

#include "app/main/fendozuvform.h"
#include "app/main/pagesviewer.h"
#include "app/main/windowcommands.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "tests/support/named.h"
#include "tests/support/waituntil.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <map>

namespace {

using apptest::FormsWindowTest;

// The main window with the flows that open modal windows or leave the window kept to a
// note of their call: the commands' keys are what is tested here.
class CommandsWindow : public app::TFendoZUVForm
{
public:
    CommandsWindow() : TFendoZUVForm(nullptr, true) { }
    bool NewForms(const QString&, bool) override
    {
        Calls << QStringLiteral("NewForms");
        return false;
    }
    void mOpenClick() override { Calls << QStringLiteral("mOpenClick"); }
    void SaveFormuls(bool SaveAs) override { Calls << (SaveAs ? QStringLiteral("SaveAs") : QStringLiteral("Save")); }
    void RenameForms() override { Calls << QStringLiteral("RenameForms"); }
    void OpenHelpForApp() override { Calls << QStringLiteral("OpenHelpForApp"); }
    QStringList Calls;

protected:
    bool FormCloseQuery() override
    {
        Calls << QStringLiteral("FormCloseQuery");
        return false;
    }
    // Closing documents asks nothing (the save query is not what is tested here).
    bool RemoveDokumentyQuery(const app::TMojeDokumenty&) override { return true; }
};

class WindowCommands : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        app::InstallEditorPagesViewer();
        form = new CommandsWindow;
        form->resize(900, 700);
        form->FormInitialize(false, false, false);
    }
    void TearDown() override
    {
        delete form;
        app::UninstallEditorPagesViewer();
        FormsWindowTest::TearDown();
    }
    void ShowActive()
    {
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    bool OpenPdr() { return !form->AddNewFormuls(QStringList{symbol}, QString(), false).empty(); }
    // The refresh the window asked for has run.
    bool Settled() const
    {
        return testsupport::WaitUntil([this] { return !form->MenuStateRefreshPending(); }, 2000);
    }
    // A menu of the menu bar opened with the mouse, as the user opens it.
    QMenu* OpenMenu(const char* Name)
    {
        QMenu* menu = testsupport::Named<QMenu>(form, Name);
        QMenuBar* bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        EXPECT_TRUE(testsupport::WaitUntil([menu] { return menu->isVisible(); }, 2000)) << Name;
        return menu;
    }
    void CloseMenu(QMenu* Menu)
    {
        QTest::keyClick(Menu, Qt::Key_Escape);
        EXPECT_TRUE(testsupport::WaitUntil([Menu] { return !Menu->isVisible(); }, 2000));
        // The offscreen platform does not always hand the activation back to the window
        // when a pop-up closes, as a desktop does.
        if (QApplication::activeWindow() != form)
            QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    }
    editor::TFMPagesViewer* ShownViewer() const
    {
        return qobject_cast<editor::TFMPagesViewer*>(form->ActiveViewer().Widget());
    }

    CommandsWindow* form = nullptr;
};

// A command's keys: its Qt shortcut and its window keys.
QList<QKeySequence> KeysOf(const app::TWindowCommand& Command)
{
    QList<QKeySequence> keys = Command.WindowKeys;
    if (!Command.Shortcut.isEmpty() && !keys.contains(Command.Shortcut))
        keys.prepend(Command.Shortcut);
    return keys;
}

TEST_F(WindowCommands, EveryKeyOfTheTableRunsItsCommandExactlyWhenItIsAvailable)
{
    ASSERT_TRUE(OpenPdr());
    ShowActive();
    app::TWindowCommands& commands = form->Commands();
    QStringList ran;
    QObject::connect(&commands, &app::TWindowCommands::Running, form, [&ran](const QString& Name) { ran << Name; });
    // A command that opens a menu of its own (the forms' help) is closed again at once.
    QTimer closePopups;
    QObject::connect(&closePopups, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    closePopups.start(20);

    // Closing the documents and the window last: they change what the others may do.
    std::vector<const app::TWindowCommand*> order;
    for (const app::TWindowCommand& command : commands.Commands())
        if (!KeysOf(command).isEmpty() && command.Name != u"mCloseForm" && command.Name != u"MenuItem23")
            order.push_back(&command);
    order.push_back(commands.Find(QStringLiteral("MenuItem23")));
    order.push_back(commands.Find(QStringLiteral("mCloseForm")));
    int pressed = 0;
    for (const app::TWindowCommand* command : order) {
        ASSERT_TRUE(command);
        for (const QKeySequence& key : KeysOf(*command)) {
            SCOPED_TRACE(command->Name.toStdString() + " " + key.toString().toStdString());
            // Each key from the pages, with no tool bar open.
            form->CloseToolBars();
            QWidget* pages = form->ActiveViewer().Widget();
            pages->setFocus();
            ASSERT_TRUE(testsupport::WaitUntil([pages] { return pages->hasFocus(); }, 2000));
            ASSERT_TRUE(Settled());
            bool available = !command->Hidden;
            if (QAction* action = commands.Action(command->Name); action && !command->WindowKeys.contains(key))
                available = action->isVisible() && action->isEnabled();
            else
                available = available && (command->KeysAlways || !command->Enabled || command->Enabled());
            ran.clear();
            QTest::keyClick(QApplication::focusWidget(), key[0].key(), key[0].keyboardModifiers());
            QApplication::processEvents();
            if (available)
                EXPECT_EQ(ran, QStringList{command->Name}) << "the key runs its command once";
            else
                EXPECT_FALSE(ran.contains(command->Name)) << "an unavailable command does not run";
            ++pressed;
        }
    }
    EXPECT_GE(pressed, 25) << "the table's keys were pressed";
    // The handlers behind the keys are the window's own.
    for (const char* call : {"NewForms", "mOpenClick", "Save", "SaveAs", "RenameForms"})
        EXPECT_TRUE(form->Calls.contains(QString::fromLatin1(call))) << call;
    // "Koniec" has the platform's key for quitting where the platform has one.
    if (!QKeySequence(QKeySequence::Quit).isEmpty()) {
        EXPECT_TRUE(form->Calls.contains(QStringLiteral("FormCloseQuery")));
    }
    ASSERT_TRUE(testsupport::WaitUntil([this] { return form->MojeDokumentyCount() == 0; }, 2000))
        << "Alt+F3 closed the document";
}

TEST_F(WindowCommands, NoKeyBelongsToTwoCommandsAndEachCommandIsMadeOnce)
{
    const app::TWindowCommands& commands = form->Commands();
    std::map<int, QString> owners;
    for (const app::TWindowCommand& command : commands.Commands())
        for (const QKeySequence& key : KeysOf(command)) {
            const auto [at, added] = owners.emplace(key[0].toCombined(), command.Name);
            EXPECT_TRUE(added) << key.toString().toStdString() << " of " << command.Name.toStdString() << " and "
                               << at->second.toStdString();
        }

    // What is made of each command exists once and sits in one menu.
    QList<QWidget*> menus{form->menuBar()};
    for (QMenu* menu : form->findChildren<QMenu*>())
        menus << menu;
    for (const app::TWindowCommand& command : commands.Commands()) {
        SCOPED_TRACE(command.Name.toStdString());
        switch (command.Kind) {
        case app::TCommandKind::Menu:
        case app::TCommandKind::Popup:
            EXPECT_EQ(form->findChildren<QMenu*>(command.Name).size(), 1);
            break;
        case app::TCommandKind::Item:
            EXPECT_EQ(form->findChildren<QAction*>(command.Name).size(), 1);
            break;
        case app::TCommandKind::ToolButton:
        case app::TCommandKind::PushButton:
            EXPECT_EQ(form->findChildren<QAbstractButton*>(command.Name).size(), 1);
            break;
        case app::TCommandKind::Separator:
        case app::TCommandKind::Key:
            continue;
        }
        // Pop-up menus and buttons sit in no menu.
        if (command.Kind == app::TCommandKind::Popup || command.Kind == app::TCommandKind::ToolButton
            || command.Kind == app::TCommandKind::PushButton)
            continue;
        QAction* action = commands.Action(command.Name);
        ASSERT_TRUE(action);
        int places = 0;
        for (QWidget* menu : menus)
            places += int(menu->actions().count(action));
        EXPECT_EQ(places, 1) << "in one menu, once";
    }

    // The live shortcuts of the window's items (Ctrl+P moves with the print type) are
    // never ambiguous.
    std::map<int, QString> live;
    for (QAction* action : form->findChildren<QAction*>())
        if (!action->shortcut().isEmpty()) {
            const auto [at, added] = live.emplace(action->shortcut()[0].toCombined(), action->objectName());
            EXPECT_TRUE(added) << action->shortcut().toString().toStdString() << ": "
                               << action->objectName().toStdString() << ", " << at->second.toStdString();
        }
}

TEST_F(WindowCommands, TheMenusStateFollowsTheDocuments)
{
    ShowActive();
    ASSERT_TRUE(Settled());
    QMenu* file = OpenMenu("mFormularz");
    QAction* save = testsupport::Named<QAction>(form, "mSave");
    QAction* close = testsupport::Named<QAction>(form, "mCloseForm");
    EXPECT_FALSE(save->isEnabled()) << "nothing to save";
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(testsupport::Named<QAction>(form, "mOpen")->isEnabled());
    CloseMenu(file);
    auto* zoomIn = testsupport::Named<QAbstractButton>(form, "bLoupeInc");
    auto* fit = testsupport::Named<QAbstractButton>(form, "bScaleType");
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_TRUE(fit->isEnabled()) << "fitting is always there";

    ASSERT_TRUE(OpenPdr());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return save->isEnabled() && zoomIn->isEnabled(); }, 2000))
        << "a document opened: the menu follows without a menu being opened";
    file = OpenMenu("mFormularz");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_EQ(close->text(), QStringLiteral("Zamknij formularz"));
    CloseMenu(file);

    // Alt+F3 from the pages closes it; the items go out of use again.
    QWidget* pages = form->ActiveViewer().Widget();
    pages->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([pages] { return pages->hasFocus(); }, 2000));
    QTest::keyClick(pages, Qt::Key_F3, Qt::AltModifier);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return form->MojeDokumentyCount() == 0; }, 2000));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !save->isEnabled() && !zoomIn->isEnabled(); }, 2000));
    file = OpenMenu("mFormularz");
    EXPECT_FALSE(close->isEnabled());
    CloseMenu(file);
}

TEST_F(WindowCommands, TheEditMenuFollowsTheFocusIntoAFieldEditorAndOut)
{
    ASSERT_TRUE(OpenPdr());
    ShowActive();
    editor::TFMPagesViewer* viewer = ShownViewer();
    ASSERT_TRUE(viewer && viewer->isVisible());
    editor::TFMDokument* shown = viewer->Dokument(0);
    ASSERT_TRUE(shown);
    editor::TFMRysownik* page = shown->Rysownik(0);
    editor::TFieldRectangle* rect = nullptr;
    for (int i = 0; !rect && i < page->FieldRectangleCount(); ++i)
        if (editor::TFieldRectangle* r = page->GetFieldRectangle(i); r->DataField() && !r->DataField()->IsResultingField())
            rect = r;
    ASSERT_TRUE(rect);
    QAction* fieldMenu = testsupport::Named<QMenu>(form, "mEditField")->menuAction();
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(fieldMenu->isEnabled()) << "no field is edited";

    viewer->ensureVisible(QRectF(page->mapToScene(rect->DrawerRect).boundingRect()));
    QApplication::processEvents();
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                      viewer->mapFromScene(page->mapToScene(rect->DrawerRect.center())));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form->ActiveViewer().IsEditingField(); }, 2000));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return fieldMenu->isEnabled(); }, 2000))
        << "the focus in a field editor: its menu is offered";
    QMenu* edit = OpenMenu("mEdit");
    EXPECT_TRUE(fieldMenu->isEnabled());
    CloseMenu(edit);

    // Esc leaves the field (typed where the user's keys arrive: the pages hand them to the
    // editor): the focus goes back to the pages, the item out of use.
    QTest::keyClick(viewer, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !form->ActiveViewer().IsEditingField(); }, 2000));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !fieldMenu->isEnabled(); }, 2000));
}

} // namespace
