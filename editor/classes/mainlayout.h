#pragma once
#include "editor/controls/timersource.h"

// The focusable layout an in-place editor lays over its field: it takes the keys and the
// clicks, draws the focus frame and a faint caption (scrolling back and forth when it
// is wider than the field), and opens the context menu a little after it was asked for.

#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QVariantAnimation;
class QSequentialAnimationGroup;

namespace editor {

class TMainLayout : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal TextX READ TextX WRITE SetTextX)
public:
    explicit TMainLayout(QWidget* Parent = nullptr);
    ~TMainLayout() override;

    qreal FontSize() const { return FFontSize; }
    void SetFontSize(qreal Value);
    const QString& Text() const { return FText; }
    // A caption as wide as the layout or wider scrolls; one that fits stands still.
    void SetText(const QString& Value);
    qreal TextX() const { return FTextX; }
    void SetTextX(qreal Value);
    // The caption's scrolling: from 0 to (layout − caption − 100) after 2 s, at 100
    // units a second, then back; none while the caption fits.
    QVariantAnimation* CaptionAnimation() const { return FFloatAnim; }
    qreal CaptionWidth() const;

    // Whether the owner has the focus (the frame and the caption are drawn only then).
    std::function<bool()> IsOwnerFocused;
    std::function<void()> OnContextMenu;
    // Asked before the menu shows; Popup false keeps it closed.
    std::function<void(QPointF ScreenPosition, bool& Popup)> OnPopupMenu;
    std::function<QMenu*()> GetMenu;
    // Where the layout stands on screen when it is not where it is seen (an editor's
    // layout waits in a hidden host while its page shows the field); none: its own place.
    std::function<QRect()> ScreenArea;

    // Opens the menu 100 ms later: at the pointer when it is inside, else at the centre.
    void StartContextMenuTimer();
    bool ContextMenuPending() const { return FTimerCM != nullptr; }
    // Raises OnContextMenu and OnPopupMenu, then shows the menu unless refused; the
    // menu shown (none when refused).
    QMenu* ContextMenuAt(QPointF ScreenPosition);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void UpdateAnimation();

    QSequentialAnimationGroup* FAnimGroup = nullptr;
    QVariantAnimation* FFloatAnim = nullptr;
    qreal FFontSize = 12;
    QString FText;
    qreal FTextX = 0;
    std::unique_ptr<TEditorTimer> FTimerCM;
};

} // namespace editor
