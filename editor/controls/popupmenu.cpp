/*
 * Runs menu item clicks in two stages and opens popup menus that can be refused or moved. Qt's
 * triggered signal reaches Triggered, which undoes Qt's own check toggle and calls Click; the
 * timer tick calls Click again, and that pass asks OnMenuClick before toggling and calling
 * OnClick. FClickPending tells the two passes apart. Hiding is kept in FHide apart from FVisible,
 * so either can change without losing the other.
 */
#include "editor/controls/popupmenu.h"

#include "editor/controls/timersource.h"

namespace editor {

TTarn2LIBFMXMenuItem::TTarn2LIBFMXMenuItem(const QString& Text, QObject* Parent) : QAction(Text, Parent)
{
    connect(this, &QAction::triggered, this, &TTarn2LIBFMXMenuItem::Triggered);
}

TTarn2LIBFMXMenuItem::~TTarn2LIBFMXMenuItem() = default;

void TTarn2LIBFMXMenuItem::SetHide(bool Value)
{
    if (FHide == Value)
        return;
    FHide = Value;
    QAction::setVisible(FHide ? false : FVisible);
}

// While hidden, only FVisible is stored and no change is reported; SetHide(false) applies it
// later.
void TTarn2LIBFMXMenuItem::SetVisible(bool Value)
{
    FVisible = Value;
    if (FHide)
        return;
    QAction::setVisible(Value);
    Changed();
}

void TTarn2LIBFMXMenuItem::SetEnabled(bool Value)
{
    QAction::setEnabled(Value);
    Changed();
}

void TTarn2LIBFMXMenuItem::Changed()
{
    if (OnChange)
        OnChange(this);
}

QMenu* TTarn2LIBFMXMenuItem::SubMenu()
{
    if (!menu()) {
        // setMenu does not take ownership, so the parentless menu needs the destroyed link below.
        auto* sub = new QMenu();
        sub->setTitle(text());
        // The sub-menu goes with the item.
        connect(this, &QObject::destroyed, sub, &QObject::deleteLater);
        connect(sub, &QMenu::aboutToShow, this, [this] {
            if (OnBeforePopup)
                OnBeforePopup(this);
        });
        setMenu(sub);
    }
    return menu();
}

void TTarn2LIBFMXMenuItem::Triggered()
{
    // The check mark changes with the deferred click, after the owner has been asked.
    if (isCheckable()) {
        // setChecked would emit toggled; the blocker keeps this undo unseen.
        const QSignalBlocker blocker(this);
        setChecked(!isChecked());
    }
    Click();
}

void TTarn2LIBFMXMenuItem::Click()
{
    if (!FClickPending) {
        if (!FTimer)
            FTimer = NewEditorTimer(true, [this] { Click(); });
        FClickPending = true;
        FTimer->Start(1);
        return;
    }
    // Cleared before the callbacks, so that a Click made inside one starts a new round.
    FClickPending = false;
    FTimer->Stop();
    bool handled = false;
    if (OnMenuClick)
        OnMenuClick(this, handled);
    if (handled)
        return;
    if (isCheckable())
        setChecked(!isChecked());
    if (OnClick)
        OnClick(this);
}

TTarn2LIBFMXPopupMenu::TTarn2LIBFMXPopupMenu(QWidget* Parent) : QMenu(Parent)
{ }

void TTarn2LIBFMXPopupMenu::Popup(float X, float Y)
{
    if (Hide)
        return;
    if (OnBeforePopup) {
        bool handled = false;
        OnBeforePopup(this, X, Y, handled);
        if (handled)
            return;
    }
    popup(QPoint(qRound(X), qRound(Y)));
}

int TTarn2LIBFMXPopupMenu::ItemsCount() const
{
    return int(actions().size());
}

TTarn2LIBFMXMenuItem* TTarn2LIBFMXPopupMenu::Items(int Index) const
{
    const QList<QAction*> items = actions();
    if (Index < 0 || Index >= items.size())
        return nullptr;
    return qobject_cast<TTarn2LIBFMXMenuItem*>(items.at(Index));
}

} // namespace editor
