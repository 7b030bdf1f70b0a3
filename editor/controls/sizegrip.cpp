/*
 * Resizes the parent widget as its grip is dragged: a press stores the pointer's global position,
 * each move adds the distance since the stored point to the parent's size, and a release ends the
 * drag.
 */
#include "editor/controls/sizegrip.h"

#include <QMouseEvent>
#include <QPainter>

namespace editor {

TControlSizeGrip::TControlSizeGrip(QWidget* Parent) : QWidget(Parent)
{
    setProperty("StyleLookup", QStringLiteral("SizeGripstyle"));
    setCursor(Qt::SizeFDiagCursor);
    resize(13, 13);
}

void TControlSizeGrip::mousePressEvent(QMouseEvent* Event)
{
    QWidget::mousePressEvent(Event);
    if (parentWidget()) {
        IsMouseDown = true;
        MP = Event->globalPosition();
    }
}

void TControlSizeGrip::mouseReleaseEvent(QMouseEvent* Event)
{
    QWidget::mouseReleaseEvent(Event);
    IsMouseDown = false;
}

void TControlSizeGrip::mouseMoveEvent(QMouseEvent* Event)
{
    QWidget::mouseMoveEvent(Event);
    if (!IsMouseDown)
        return;
    const QPointF p = Event->globalPosition();
    QWidget* parent = parentWidget();
    if (p != MP && parent) {
        parent->setUpdatesEnabled(false);
        // With a width of 200, a minimum of 190 and a pointer moved 20 to the left, 180 is raised
        // to 190.
        const qreal w = qMax(parent->width() + (p.x() - MP.x()), FMinWidth);
        const qreal h = qMax(parent->height() + (p.y() - MP.y()), FMinHeight);
        parent->resize(qRound(w), qRound(h));
        parent->setUpdatesEnabled(true);
    }
    // The next move measures from here, since the parent already has this step's change.
    MP = p;
}

void TControlSizeGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    for (int i = 3; i < width(); i += 4)
        painter.drawLine(width() - 1, i, i, height() - 1);
}

} // namespace editor
