#pragma once

// A grip in a corner that resizes its parent control by dragging, never below the
// minimum width and height.

#include <QPointF>
#include <QWidget>

namespace editor {

class TControlSizeGrip : public QWidget
{
    Q_OBJECT
public:
    explicit TControlSizeGrip(QWidget* Parent = nullptr);

    qreal MinWidth() const { return FMinWidth; }
    void SetMinWidth(qreal Value) { FMinWidth = Value; }
    qreal MinHeight() const { return FMinHeight; }
    void SetMinHeight(qreal Value) { FMinHeight = Value; }

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    bool IsMouseDown = false;
    QPointF MP; // the last mouse point, in global coordinates
    qreal FMinHeight = 0;
    qreal FMinWidth = 0;
};

} // namespace editor
