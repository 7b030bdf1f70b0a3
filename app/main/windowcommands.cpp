/*
 * Turns a table of command records into a window's menus, items and buttons and keeps them in step
 * with the records' rules. Add stores each record beside an entry for what is made from it, both
 * under one index, and files that index by name and by window key. Clicks, taken keys and calls by
 * name end in RunCommand. Refresh asks the rules anew and writes the answers into whatever has
 * been made. A menu must be added before the commands that sit in it, and the state the rules look
 * at must exist before the first Refresh.
 */
#include "app/main/windowcommands.h"

#include "platform/runtime/diagnostics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace app {

TWindowCommands::TWindowCommands(QWidget* Window, QMenuBar* Bar) : QObject(Window), FWindow(Window), FBar(Bar) { }

TWindowCommands::~TWindowCommands() = default;

void TWindowCommands::Add(std::vector<TWindowCommand> Commands)
{
    for (TWindowCommand& command : Commands) {
        // Unnamed commands skip this test, so plain separators may repeat. A repeated name is
        // reported and its record dropped whole, window keys included; the first holder keeps the
        // name.
        if (!command.Name.isEmpty() && FByName.contains(command.Name)) {
            platform::FailedCheck("TWindowCommands::Add", "a command name used twice");
            continue;
        }
        // Both vectors grow together, so one index serves both. The reference below is taken after
        // the push, which can move the elements.
        FCommands.push_back(std::move(command));
        FMade.emplace_back();
        const size_t index = FCommands.size() - 1;
        const TWindowCommand& added = FCommands.back();
        if (!added.Name.isEmpty())
            FByName.insert(added.Name, index);
        // Only the first combination of a sequence is filed: Ctrl+K, Ctrl+S would answer to Ctrl+K
        // alone. When two commands list the same key, the later one replaces the earlier.
        for (const QKeySequence& key : added.WindowKeys)
            if (!key.isEmpty())
                FByKey.insert(key[0].toCombined(), index);
        Make(index);
    }
}

const TWindowCommand* TWindowCommands::Find(const QString& Name) const
{
    const auto at = FByName.constFind(Name);
    return at == FByName.cend() ? nullptr : &FCommands[*at];
}

QAction* TWindowCommands::Action(const QString& Name) const
{
    const auto at = FByName.constFind(Name);
    if (at == FByName.cend())
        return nullptr;
    const TMade& made = FMade[*at];
    // A menu is shown, hidden and disabled through its menu action, so that is what callers get.
    // Buttons and keys have no action and give null.
    return made.Menu ? made.Menu->menuAction() : made.Action.data();
}

QMenu* TWindowCommands::Menu(const QString& Name) const
{
    const auto at = FByName.constFind(Name);
    return at == FByName.cend() ? nullptr : FMade[*at].Menu.data();
}

void TWindowCommands::Make(size_t Index)
{
    const TWindowCommand& command = FCommands[Index];
    TMade& made = FMade[Index];
    // The parent is looked up among what is already made. When it is not there, that is reported
    // and the object goes under the window instead.
    QMenu* parent = command.Parent.isEmpty() ? nullptr : Menu(command.Parent);
    if (!command.Parent.isEmpty() && !parent)
        platform::FailedCheck("TWindowCommands::Make", "a command in a menu that is not made");
    // An unknown Before gives null, and insertAction with null appends at the end.
    QAction* before = parent && !command.Before.isEmpty() ? Action(command.Before) : nullptr;
    const auto place = [&](QAction* Action) {
        if (parent)
            parent->insertAction(before, Action);
        else if (command.Kind == TCommandKind::Menu)
            FBar->insertAction(nullptr, Action);
    };
    switch (command.Kind) {
    case TCommandKind::Menu:
    case TCommandKind::Popup:
        made.Menu = new QMenu(command.Text, parent ? static_cast<QWidget*>(parent) : FWindow);
        made.Menu->setObjectName(command.Name);
        made.Menu->menuAction()->setObjectName(command.Name);
        if (command.Kind == TCommandKind::Menu)
            place(made.Menu->menuAction());
        break;
    case TCommandKind::Item:
        made.Action = new QAction(command.Icon, command.Text, parent ? static_cast<QObject*>(parent) : FWindow);
        made.Action->setObjectName(command.Name);
        made.Action->setShortcut(command.Shortcut);
        made.Action->setCheckable(bool(command.Checked));
        // A click runs the command; Qt's own check toggle is put right by the next refresh.
        connect(made.Action, &QAction::triggered, this, [this, Index] { RunCommand(Index); });
        place(made.Action);
        // An item in no menu must be added to the window itself, or its shortcut would have no
        // widget to work in.
        if (!parent)
            FWindow->addAction(made.Action);
        break;
    case TCommandKind::Separator:
        made.Action = new QAction(parent ? static_cast<QObject*>(parent) : FWindow);
        made.Action->setSeparator(true);
        made.Action->setObjectName(command.Name);
        place(made.Action);
        break;
    case TCommandKind::ToolButton:
    case TCommandKind::PushButton:
    case TCommandKind::Key:
        // Buttons are made where the window places them; keys make nothing.
        return;
    }
    // The rules wait for the first refresh: what they ask of the window is not made yet.
    if (command.Hidden) {
        QAction* action = made.Menu ? made.Menu->menuAction() : made.Action.data();
        action->setVisible(false);
    }
}

QAbstractButton* TWindowCommands::Button(const QString& Name, QWidget* Parent)
{
    const auto at = FByName.constFind(Name);
    if (at == FByName.cend()) {
        platform::FailedCheck("TWindowCommands::Button", "a button without its command");
        return nullptr;
    }
    const size_t index = *at;
    const TWindowCommand& command = FCommands[index];
    TMade& made = FMade[index];
    // One button per command: a second call returns the first button, whatever Parent it names.
    // Once that button is destroyed the pointer reads null and a new one is made.
    if (made.Button)
        return made.Button;
    if (command.Kind == TCommandKind::PushButton) {
        made.Button = new QPushButton(command.Icon, command.Text, Parent);
    } else {
        auto* button = new QToolButton(Parent);
        button->setAutoRaise(true);
        button->setIcon(command.Icon);
        button->setText(command.Text);
        made.Button = button;
    }
    made.Button->setObjectName(command.Name);
    made.Button->setToolTip(command.Hint);
    // A screen reader reads the hint: a glyph ("−", "▾") or a picture says nothing.
    made.Button->setAccessibleName(command.Hint.isEmpty() ? command.Text : command.Hint);
    // A sharing button triggers the other item, not its own Run. enabledChanged reports changes
    // only, so the present state is copied first.
    if (QAction* shared = command.Shares.isEmpty() ? nullptr : Action(command.Shares)) {
        connect(made.Button, &QAbstractButton::clicked, shared, [shared] { shared->trigger(); });
        made.Button->setEnabled(shared->isEnabled());
        connect(shared, &QAction::enabledChanged, made.Button, &QWidget::setEnabled);
    } else {
        made.Button->setCheckable(bool(command.Checked));
        connect(made.Button, &QAbstractButton::clicked, this, [this, index] { RunCommand(index); });
    }
    if (command.Hidden)
        made.Button->setVisible(false);
    return made.Button;
}

void TWindowCommands::SetHidden(const QString& Name, bool Hidden)
{
    const auto at = FByName.constFind(Name);
    if (at == FByName.cend())
        return;
    FCommands[*at].Hidden = Hidden;
    const TMade& made = FMade[*at];
    if (QAction* action = made.Menu ? made.Menu->menuAction() : made.Action.data())
        action->setVisible(!Hidden && (!FCommands[*at].Shown || FCommands[*at].Shown()));
    if (made.Button)
        made.Button->setVisible(!Hidden);
}

void TWindowCommands::Refresh()
{
    for (size_t i = 0; i < FCommands.size(); ++i)
        Apply(i);
}

void TWindowCommands::Apply(size_t Index)
{
    const TWindowCommand& command = FCommands[Index];
    TMade& made = FMade[Index];
    QAction* action = made.Menu ? made.Menu->menuAction() : made.Action.data();
    const bool shown = !command.Hidden && (!command.Shown || command.Shown());
    if (action) {
        action->setVisible(shown);
        if (command.Enabled)
            action->setEnabled(command.Enabled());
        // setChecked does not emit triggered, so refreshing a mark does not run the command.
        if (command.Checked)
            action->setChecked(command.Checked());
        if (command.Caption) {
            if (made.Menu)
                made.Menu->setTitle(command.Caption());
            else
                action->setText(command.Caption());
        }
    }
    if (QAbstractButton* button = made.Button) {
        // A button without a visibility rule stays as the window left it; showing it here would
        // undo a hiding done by the window's layout.
        if (command.Hidden || command.Shown)
            button->setVisible(shown);
        if (command.Shares.isEmpty()) {
            if (command.Enabled)
                button->setEnabled(command.Enabled());
            if (command.Checked)
                button->setChecked(command.Checked());
        }
        if (command.Caption)
            button->setText(command.Caption());
    }
}

// Enabled is asked at the moment of the call, not read from the last refresh, so a key pressed
// between two refreshes meets the current state.
bool TWindowCommands::Available(const TWindowCommand& Command) const
{
    return !Command.Hidden && (!Command.Enabled || Command.Enabled());
}

bool TWindowCommands::TakeKey(QKeyCombination Key, bool Run)
{
    // The keypad flag is dropped, so Ctrl with the keypad's minus finds the entry of Ctrl+Minus.
    // Shift and the other modifiers still count.
    const QKeyCombination plain(Key.keyboardModifiers() & ~Qt::KeypadModifier, Key.key());
    const auto at = FByKey.constFind(plain.toCombined());
    if (at == FByKey.cend())
        return false;
    const TWindowCommand& command = FCommands[*at];
    // KeysAlways passes over Enabled but not over Hidden. A key refused here returns false, as
    // does one that no command lists.
    if (command.Hidden || !(command.KeysAlways || Available(command)))
        return false;
    if (Run)
        RunCommand(*at);
    return true;
}

bool TWindowCommands::Run(const QString& Name)
{
    const auto at = FByName.constFind(Name);
    if (at == FByName.cend() || !Available(FCommands[*at]))
        return false;
    RunCommand(*at);
    return true;
}

// Does not test Available; Run and TakeKey do that before they call it. With KeysAlways it is
// therefore reached even while Enabled says no.
void TWindowCommands::RunCommand(size_t Index)
{
    // Copied: a command may rebuild what holds it.
    const TWindowCommand command = FCommands[Index];
    Q_EMIT Running(command.Name);
    if (command.Run)
        command.Run();
    // Qt toggled a checkable item or button on its own: the rule says what it shows.
    if (command.Checked)
        Apply(Index);
}

} // namespace app
