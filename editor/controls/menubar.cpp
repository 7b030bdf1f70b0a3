/*
 * Gives a menu bar a font handed down to its items, a hide switch kept apart from its visibility,
 * and opening by keyboard. Items are hooked as they are added, so that their changes reach
 * OnChange through a timer and their clicks reach OnMenuClick. Keys come through two filters: the
 * one on the window passes them to DialogKey, the one on the application clears FAltAlone once
 * another key is seen.
 */
#include "editor/controls/menubar.h"

#include "editor/controls/popupmenu.h"
#include "editor/controls/timersource.h"

#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>

namespace editor {

namespace {

// Qt's style would open the bar on a lone Alt by itself.
class MenuBarNoAltStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

// Sees every key of the program before anyone takes it: any key but Alt itself ends a
// lone Alt, also one a window key or a shortcut took on the way.
class TAltAloneWatch final : public QObject
{
public:
    explicit TAltAloneWatch(bool& AltAlone) : FAltAlone(AltAlone) { }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        const QEvent::Type type = Event->type();
        // Qt sends ShortcutOverride ahead of the key press, so a key that ends as a shortcut is
        // noticed too.
        if (FAltAlone && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
            && static_cast<QKeyEvent*>(Event)->key() != Qt::Key_Alt)
            FAltAlone = false;
        return false;
    }

private:
    bool& FAltAlone;
};

// Goes down through the submenus, setting the font on each action and on the menu that holds its
// children.
void MenuBarFontTo(QAction* Item, const QFont& Font)
{
    Item->setFont(Font);
    if (QMenu* sub = Item->menu()) {
        sub->setFont(Font);
        for (QAction* child : sub->actions())
            MenuBarFontTo(child, Font);
    }
}

} // namespace

TTarn2LIBMenuBar::TTarn2LIBMenuBar(QWidget* Parent) : QMenuBar(Parent), FFont(font())
{
    auto* style = new MenuBarNoAltStyle;
    // setStyle does not take ownership; the parent frees the style with the bar.
    style->setParent(this);
    setStyle(style);
    FTimer1 = NewEditorTimer(true, [this] {
        FTimer1->Stop();
        ApplyFont();
    });
    FTimer = NewEditorTimer(true, [this] {
        if (OnChange)
            OnChange(this);
    });
    WatchWindow();
    FAltAloneWatch = std::make_unique<TAltAloneWatch>(FAltAlone);
    qApp->installEventFilter(FAltAloneWatch.get());
}

TTarn2LIBMenuBar::~TTarn2LIBMenuBar()
{
    if (FWatched)
        FWatched->removeEventFilter(this);
}

void TTarn2LIBMenuBar::SetFont(const QFont& Value)
{
    // Kept at once, so items added before the timer fires already get the new font. Several calls
    // in a row lead to one pass over the menus.
    FFont = Value;
    FTimer1->Start(1);
}

void TTarn2LIBMenuBar::ApplyFont()
{
    setFont(FFont);
    for (QAction* item : actions())
        MenuBarFontTo(item, FFont);
    adjustSize();
    updateGeometry();
}

void TTarn2LIBMenuBar::setVisible(bool Visible)
{
    // A show asked for while FHide holds is only remembered; SetHide(false) carries it out.
    FMemVisible = Visible;
    if (Visible && FHide)
        return;
    QMenuBar::setVisible(Visible);
}

void TTarn2LIBMenuBar::SetHide(bool Value)
{
    if (FHide == Value)
        return;
    FHide = Value;
    if (Value) {
        // Read before hiding. The base setVisible is called so that this hiding is not recorded as
        // the owner's wish: a visible bar comes back after SetHide(true) and SetHide(false).
        const bool visible = !isHidden();
        QMenuBar::setVisible(false);
        FMemVisible = visible;
    } else {
        QMenuBar::setVisible(FMemVisible);
    }
}

void TTarn2LIBMenuBar::actionEvent(QActionEvent* Event)
{
    QMenuBar::actionEvent(Event);
    if (Event->type() != QEvent::ActionAdded)
        return;
    auto* item = qobject_cast<TTarn2LIBFMXMenuItem*>(Event->action());
    if (!item)
        return;
    MenuBarFontTo(item, FFont);
    // An item may outlive the bar; its handlers then find a null pointer and do nothing.
    QPointer<TTarn2LIBMenuBar> bar(this);
    item->OnChange = [bar](QObject*) {
        if (bar)
            bar->Changed();
    };
    item->OnMenuClick = [bar](TTarn2LIBFMXMenuItem* Sender, bool& Handled) {
        if (bar && bar->OnMenuClick)
            bar->OnMenuClick(bar, Sender, Handled);
    };
}

void TTarn2LIBMenuBar::Changed()
{
    // Several changes within one tick give one notice.
    if (OnChange)
        FTimer->Start(1);
}

void TTarn2LIBMenuBar::changeEvent(QEvent* Event)
{
    QMenuBar::changeEvent(Event);
    if (Event->type() == QEvent::ParentChange)
        WatchWindow();
}

void TTarn2LIBMenuBar::WatchWindow()
{
    // A bar without a parent is its own window and watches nothing. The old window's filter is
    // removed first, so keys from it no longer reach this bar.
    QWidget* target = parentWidget() ? window() : nullptr;
    if (target == FWatched)
        return;
    if (FWatched)
        FWatched->removeEventFilter(this);
    FWatched = target;
    if (FWatched)
        FWatched->installEventFilter(this);
}

bool TTarn2LIBMenuBar::eventFilter(QObject* Watched, QEvent* Event)
{
    // Keys no control of the window took come up to the window. A lone Alt counts when
    // it is let go with no key between: held down, it is the start of Alt with a letter.
    if (Watched == FWatched && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const bool alt = key->key() == Qt::Key_Alt;
        if (Event->type() == QEvent::KeyPress) {
            if (key->isAutoRepeat())
                return QMenuBar::eventFilter(Watched, Event);
            // Alt pressed with no other modifier arms the flag, and any other key clears it. Alt
            // down, F down, Alt up therefore does not count as a lone Alt.
            FAltAlone = alt && !(key->modifiers() & ~Qt::AltModifier);
            if (!alt && DialogKey(key->key(), key->modifiers()))
                return true;
        } else if (alt && FAltAlone && !key->isAutoRepeat()) {
            FAltAlone = false;
            DialogKey(Qt::Key_Alt, key->modifiers());
        }
    }
    return QMenuBar::eventFilter(Watched, Event);
}

bool TTarn2LIBMenuBar::OpenItem(QAction* Item)
{
    setActiveAction(Item);
    return true;
}

bool TTarn2LIBMenuBar::DialogKey(int Key, Qt::KeyboardModifiers Shift)
{
    if (!isEnabled() || !isVisible())
        return false;
    const bool ctrl = Shift & Qt::ControlModifier;
    if ((Key == Qt::Key_Alt || Key == Qt::Key_F10) && !ctrl) {
        // The key stays for others: only the first item opens.
        if (!activeAction()) {
            for (QAction* item : actions())
                if (item->isVisible() && item->isEnabled()) {
                    OpenItem(item);
                    break;
                }
        }
        return false;
    }
    // The key codes A to Z equal the capital letters, and the match is case-sensitive anywhere in
    // the text: Alt+E opens "Edit", Alt+D does not. The first visible, enabled match wins. Ctrl is
    // excluded, which also leaves out AltGr where it arrives as Ctrl+Alt.
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z && (Shift & Qt::AltModifier) && !ctrl) {
        if (activeAction())
            return false;
        const QChar letter(Key);
        for (QAction* item : actions())
            if (item->isVisible() && item->isEnabled() && item->text().contains(letter, Qt::CaseSensitive)) {
                OpenItem(item);
                return true;
            }
        return false;
    }
    return false;
}

} // namespace editor
