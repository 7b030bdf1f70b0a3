#pragma once
#include "editor/controls/timersource.h"

// The in-house menu item and popup menu: an item can be hidden whatever its visible
// flag says, reports its changes, lets its owner take a click over, and runs its
// action one timer tick after the click, when its menu has closed; a popup menu can
// be suppressed or moved just before it opens.

#include <QAction>
#include <QMenu>
#include <functional>
#include <memory>

namespace editor {

class TTarn2LIBFMXMenuItem : public QAction
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    // Handled true skips the check toggle and the item's action.
    using TMenuClickEvent = std::function<void(TTarn2LIBFMXMenuItem* Sender, bool& Handled)>;

    explicit TTarn2LIBFMXMenuItem(const QString& Text, QObject* Parent = nullptr);
    ~TTarn2LIBFMXMenuItem() override;

    // While true the item stays invisible; clearing it restores the last Visible.
    bool Hide() const { return FHide; }
    void SetHide(bool Value);
    // The visibility last asked for (the item shows it unless hidden).
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The enabled state recalculated by the item's owner.
    void SetEnabled(bool Value);

    // The item's sub-menu, made on first request.
    QMenu* SubMenu();

    // Runs the click one tick later: the first call starts the timer, its tick calls
    // again and performs the click (owner first, then the check toggle and OnClick).
    void Click();

    TNotifyEvent OnBeforePopup;
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TMenuClickEvent OnMenuClick;

private:
    void Triggered();
    void Changed();
    bool FHide = false;
    bool FVisible = true;
    bool FClickPending = false;
    std::unique_ptr<TEditorTimer> FTimer;
};

class TTarn2LIBFMXPopupMenu : public QMenu
{
    Q_OBJECT
public:
    // X and Y may be moved; Handled true cancels the popup.
    using TBeforePopupEvent = std::function<void(QObject* Sender, float& X, float& Y, bool& Handled)>;

    explicit TTarn2LIBFMXPopupMenu(QWidget* Parent = nullptr);

    // Opens the menu at X, Y (screen coordinates) unless Hide or OnBeforePopup says no.
    void Popup(float X, float Y);
    int ItemsCount() const;
    // The item at Index; null when it is not one of ours or out of range.
    TTarn2LIBFMXMenuItem* Items(int Index) const;

    bool Hide = false;
    TBeforePopupEvent OnBeforePopup;
};

} // namespace editor
