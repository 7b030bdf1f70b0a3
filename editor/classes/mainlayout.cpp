/*
 * Paints a focus frame and a faint caption over a field, slides a caption that is too wide, and
 * opens the field's context menu. A new text, font size or width goes through UpdateAnimation,
 * which creates or drops the scrolling; the animation then moves FTextX through SetTextX, which
 * repaints. The menu takes one path, ContextMenuAt, whether a context menu event or the delayed
 * timer asks for it, and callbacks set from outside supply the menu and may refuse it.
 */
#include "editor/classes/mainlayout.h"

#include "editor/controls/timersource.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace editor {

TMainLayout::TMainLayout(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("EditorLayout"));
    setFocusPolicy(Qt::StrongFocus);
}

TMainLayout::~TMainLayout() = default;

void TMainLayout::SetFontSize(qreal Value)
{
    FFontSize = Value;
    UpdateAnimation();
    update();
}

void TMainLayout::SetText(const QString& Value)
{
    FText = Value;
    UpdateAnimation();
    update();
}

void TMainLayout::SetTextX(qreal Value)
{
    FTextX = Value;
    update();
}

qreal TMainLayout::CaptionWidth() const
{
    QFont f = font();
    f.setPixelSize(qMax(1, qRound(FFontSize)));
    return QFontMetricsF(f).horizontalAdvance(FText);
}

void TMainLayout::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    UpdateAnimation();
}

void TMainLayout::UpdateAnimation()
{
    const qreal captionWidth = CaptionWidth();
    const qreal layoutWidth = width();
    if (FText.isEmpty() || captionWidth < layoutWidth) {
        // The group owns both of its animations, so deleting it ends them too, and FFloatAnim must
        // be cleared with it.
        delete FAnimGroup;
        FAnimGroup = nullptr;
        FFloatAnim = nullptr;
        FTextX = 0;
        return;
    }
    if (!FAnimGroup) {
        FAnimGroup = new QSequentialAnimationGroup(this);
        FAnimGroup->addAnimation(new QPauseAnimation(2000, FAnimGroup));
        FFloatAnim = new QVariantAnimation(FAnimGroup);
        FFloatAnim->setEasingCurve(QEasingCurve::Linear);
        connect(FFloatAnim, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& Value) { SetTextX(Value.toReal()); });
        FAnimGroup->addAnimation(FFloatAnim);
        // Back and forth: the ends change places at every turn.
        connect(FAnimGroup, &QAbstractAnimation::finished, this, [this] {
            const QVariant start = FFloatAnim->startValue();
            FFloatAnim->setStartValue(FFloatAnim->endValue());
            FFloatAnim->setEndValue(start);
            FAnimGroup->start();
        });
        FFloatAnim->setStartValue(FTextX);
        // The end lies 100 units past the point where the caption's right edge meets the layout's:
        // a caption of 300 in a layout of 200 runs from 0 to -200, and the duration comes to 2000
        // ms.
        FFloatAnim->setEndValue(layoutWidth - captionWidth - 100);
        FFloatAnim->setDuration(qMax(1, qRound((captionWidth - layoutWidth + 100) / 100 * 1000)));
        FAnimGroup->start();
    }
}

void TMainLayout::paintEvent(QPaintEvent*)
{
    if (!IsOwnerFocused || !IsOwnerFocused())
        return;
    QPainter painter(this);
    // The inset of 1.5 is half the pen's width, so the stroke stays inside the widget. Dark dots
    // over solid white show on light and dark fields alike.
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine));
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(0, 0, 0, 0x80), 3, Qt::DotLine));
    painter.drawRect(frame);
    if (FText.isEmpty())
        return;
    QFont f = font();
    f.setPixelSize(qMax(1, qRound(FFontSize)));
    painter.setFont(f);
    painter.setOpacity(0.2);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(FTextX, 0, qMax(CaptionWidth(), qreal(width())) + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
}

void TMainLayout::StartContextMenuTimer()
{
    // A request made while one is pending is dropped; it does not restart the wait.
    if (FTimerCM)
        return;
    FTimerCM = NewEditorTimer(true, [this] {
        FTimerCM.reset();
        const QRect area = ScreenArea ? ScreenArea() : QRect(mapToGlobal(QPoint(0, 0)), size());
        const QPointF at = area.contains(QCursor::pos()) ? QPointF(QCursor::pos()) : QPointF(area.center());
        ContextMenuAt(at);
    });
    FTimerCM->Start(100);
}

QMenu* TMainLayout::ContextMenuAt(QPointF ScreenPosition)
{
    if (OnContextMenu)
        OnContextMenu();
    bool popup = true;
    if (OnPopupMenu)
        OnPopupMenu(ScreenPosition, popup);
    // The menu is fetched after both callbacks, so they may still build or change it.
    QMenu* menu = GetMenu ? GetMenu() : nullptr;
    if (!popup || !menu)
        return nullptr;
    menu->popup(ScreenPosition.toPoint());
    return menu;
}

void TMainLayout::contextMenuEvent(QContextMenuEvent* Event)
{
    ContextMenuAt(Event->globalPos());
    Event->accept();
}

} // namespace editor
