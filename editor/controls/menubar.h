#pragma once
#include "editor/controls/timersource.h"

// The in-house menu bar: a font of its own given to every item, one deferred change
// notice for any number of item changes, a hide flag over the visible one, and
// keyboard access by Alt or F10 and by Alt with a capital letter of a caption. Qt's
// own Alt handling is off so that only these rules hold; a lone Alt opens the bar when
// it is let go, so that Alt held for a letter opens that letter's menu.

#include <QMenuBar>
#include <QPointer>
#include <functional>
#include <memory>

namespace editor {

class TTarn2LIBFMXMenuItem;

class TTarn2LIBMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TTarn2LIBMenuBarClickEvent =
        std::function<void(TTarn2LIBMenuBar* Sender, TTarn2LIBFMXMenuItem* Item, bool& Handled)>;

    explicit TTarn2LIBMenuBar(QWidget* Parent = nullptr);
    ~TTarn2LIBMenuBar() override;

    QFont Font() const { return FFont; }
    // Copies the font; the items get it one tick later.
    void SetFont(const QFont& Value);

    bool Hide() const { return FHide; }
    void SetHide(bool Value);
    void setVisible(bool Visible) override;

    // The window's keys not taken by the focused control: true when Key was consumed.
    bool DialogKey(int Key, Qt::KeyboardModifiers Shift);

    TNotifyEvent OnChange;
    TTarn2LIBMenuBarClickEvent OnMenuClick;

protected:
    void actionEvent(QActionEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Changed();
    void ApplyFont();
    void WatchWindow();
    bool OpenItem(QAction* Item);

    QFont FFont;
    std::unique_ptr<TEditorTimer> FTimer;
    std::unique_ptr<TEditorTimer> FTimer1;
    bool FHide = false;
    bool FMemVisible = true;
    bool FAltAlone = false; // Alt is down and no other key came since
    QPointer<QWidget> FWatched;
    std::unique_ptr<QObject> FAltAloneWatch; // clears FAltAlone on any other key
};

} // namespace editor
