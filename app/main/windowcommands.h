#pragma once

#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace app {

// What a command of the window is made into.
enum class TCommandKind {
    Menu, // a menu: in the menu bar (no Parent) or a sub-menu of Parent
    Popup, // a pop-up menu of the window, in no menu bar
    Item, // a menu item (QAction) of Parent
    Separator, // a separator line of Parent; named only where code finds it
    ToolButton, // a tool button, made when the window places it (Button)
    PushButton, // a push button, likewise
    Key, // a key of the window only: nothing to see
};

// One command of a document window, declared once: where it sits, what it shows, the keys
// that run it and the rules of its state. Everything made from it carries Name as its
// object name.
struct TWindowCommand
{
    TCommandKind Kind = TCommandKind::Item;
    QString Name;
    QString Parent; // the menu (or pop-up menu) it sits in
    QString Before; // made later: sits before this command of Parent (empty: at the end)
    QString Text;
    QString Hint; // a button's tool tip
    QIcon Icon;
    // Qt's shortcut of the item, shown in its menu; the focused control may take it first.
    QKeySequence Shortcut;
    // Keys the window takes before the focused control sees them (while Enabled holds,
    // or always with KeysAlways: the handler then decides).
    QList<QKeySequence> WindowKeys;
    bool KeysAlways = false;
    std::function<void()> Run;
    std::function<bool()> Enabled; // none: always
    std::function<bool()> Checked; // none: not checkable
    std::function<QString()> Caption; // none: Text stays
    std::function<bool()> Shown; // none: shown (unless Hidden)
    bool Hidden = false;
    // A button that is the item Shares on the tool bar: its click runs that item and it is
    // enabled with it.
    QString Shares;
};

// The commands of one window and what is made of them: the menus of the menu bar, the
// pop-up menus, their items and the buttons, one per command. Refresh is the one pass that
// brings every made object in line with its command's rules; WindowKey finds the command a
// window key runs.
class TWindowCommands : public QObject
{
    Q_OBJECT

public:
    TWindowCommands(QWidget* Window, QMenuBar* Bar);
    ~TWindowCommands() override;

    // Makes the commands' menus, pop-up menus, items and separators, in order; a Before
    // names where a later command goes. A name used twice is a programming error.
    void Add(std::vector<TWindowCommand> Commands);

    const std::vector<TWindowCommand>& Commands() const { return FCommands; }
    const TWindowCommand* Find(const QString& Name) const;
    QAction* Action(const QString& Name) const; // an item's action, a menu's menu action
    QMenu* Menu(const QString& Name) const;
    // The button of a button command, made under Parent on the first call.
    QAbstractButton* Button(const QString& Name, QWidget* Parent);
    template <class T>
    T* ButtonAs(const QString& Name, QWidget* Parent)
    {
        return static_cast<T*>(Button(Name, Parent));
    }

    // Hides or shows a command for good (the main window shows items the base window
    // hides); the other rules wait for the next refresh.
    void SetHidden(const QString& Name, bool Hidden);

    // Enabled, checked, caption and visibility of everything made, from the rules.
    void Refresh();

    // Whether a command takes the key as a window key (the keypad's keys are the same
    // keys); with Run it runs the command too.
    bool TakeKey(QKeyCombination Key, bool Run);
    // Runs a command when it is available; false when not.
    bool Run(const QString& Name);

Q_SIGNALS:
    // A command is about to run (tests watch which key reached which command).
    void Running(const QString& Name);

private:
    struct TMade
    {
        QPointer<QAction> Action;
        QPointer<QMenu> Menu;
        QPointer<QAbstractButton> Button;
    };
    void Make(size_t Index);
    void Apply(size_t Index);
    void RunCommand(size_t Index);
    bool Available(const TWindowCommand& Command) const;
    QWidget* FWindow;
    QMenuBar* FBar;
    std::vector<TWindowCommand> FCommands;
    std::vector<TMade> FMade;
    QHash<QString, size_t> FByName;
    QHash<int, size_t> FByKey;
};

} // namespace app
