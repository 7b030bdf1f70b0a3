/*
 * Draws one text in a widget and can fit the widget to that text. Setters store a value, then
 * refit or repaint as needed. AdjustSize measures with the same font, right margin and wrapping
 * that PaintText draws with, so the two must change together. Stretching works the other way and
 * scales the text to the widget. The derived label fills its background before the shared text
 * drawing.
 */
#include "editor/controls/textlabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <limits>

namespace editor {

QColor AlphaToQColor(TAlphaColor Color)
{
    // fromRgba keeps the top byte as alpha; the QColor constructor taking a QRgb would make the
    // colour opaque.
    return QColor::fromRgba(Color);
}

TMainTextControl::TMainTextControl(QWidget* Parent) : QWidget(Parent), FFont(QWidget::font())
{ }

void TMainTextControl::SetText(const QString& Value)
{
    if (Value == FText)
        return;
    if (Value.size() < FText.size())
        update();
    FText = Value;
    if (FAutoSize)
        AdjustSize();
    update();
}

void TMainTextControl::SetFont(const QFont& Value)
{
    FFont = Value;
    FontChanged();
}

void TMainTextControl::FontChanged()
{
    if (FAutoSize)
        AdjustSize();
    update();
}

void TMainTextControl::SetFill(TAlphaColor Value)
{
    if (Value == FFill)
        return;
    FFill = Value;
    update();
}

void TMainTextControl::SetHorzTextAlign(TTextAlign Value)
{
    if (Value == FHorzTextAlign)
        return;
    FHorzTextAlign = Value;
    update();
}

void TMainTextControl::SetVertTextAlign(TTextAlign Value)
{
    if (Value == FVertTextAlign)
        return;
    FVertTextAlign = Value;
    update();
}

void TMainTextControl::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    // No test of FAutoSize is needed, as AdjustSize returns by itself without it.
    AdjustSize();
    update();
}

void TMainTextControl::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    AdjustSize();
}

void TMainTextControl::SetStretch(bool Value)
{
    if (Value == FStretch)
        return;
    FStretch = Value;
    // Stretching fits the text to the size, so fitting the size to the text must stop.
    if (FStretch)
        FAutoSize = false;
    update();
}

void TMainTextControl::SetMarginRight(qreal Value)
{
    // qFuzzyCompare works relatively and is of no use near zero, so both sides are shifted by 1.
    if (qFuzzyCompare(Value + 1, FMarginRight + 1))
        return;
    FMarginRight = Value;
    if (FAutoSize)
        AdjustSize();
    update();
}

Qt::Alignment TMainTextControl::TextFlags() const
{
    Qt::Alignment flags;
    switch (FHorzTextAlign) {
    case TTextAlign::taCenter:
        flags |= Qt::AlignHCenter;
        break;
    case TTextAlign::taLeading:
        flags |= Qt::AlignLeft;
        break;
    case TTextAlign::taTrailing:
        flags |= Qt::AlignRight;
        break;
    }
    switch (FVertTextAlign) {
    case TTextAlign::taCenter:
        flags |= Qt::AlignVCenter;
        break;
    case TTextAlign::taLeading:
        flags |= Qt::AlignTop;
        break;
    case TTextAlign::taTrailing:
        flags |= Qt::AlignBottom;
        break;
    }
    return flags;
}

void TMainTextControl::AdjustSize()
{
    if (FAdjusting || !FAutoSize || FText.isEmpty())
        return;
    FAdjusting = true;
    const qreal huge = std::numeric_limits<float>::max();
    const QFontMetricsF metrics(FFont, this);
    // With a width of 120 and a right margin of 20, lines wrap at 100; the floor of 1 keeps the
    // box usable when the margin takes the whole width.
    const QRectF box =
        FWordWrap ? QRectF(0, 0, qMax<qreal>(1, width() - FMarginRight), huge) : QRectF(0, 0, huge, huge);
    const int flags = int(Qt::AlignLeft | Qt::AlignTop) | (FWordWrap ? int(Qt::TextWordWrap) : 0);
    QRectF measured = metrics.boundingRect(box, flags, FText);
    measured.setRight(measured.right() + FMarginRight);
    // Unwrapped, a right edge of 50 and a margin of 20 give 50 + 20 + 4 = 74; wrapped, the width
    // stays and only the height follows.
    const qreal w = FWordWrap ? width() : measured.right() + 4;
    resize(qCeil(w), qCeil(measured.bottom() + 4));
    FAdjusting = false;
}

void TMainTextControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // A new width moves the line breaks and so the height; FAdjusting stops a resize event raised
    // from within AdjustSize.
    if (FAutoSize && FWordWrap)
        AdjustSize();
}

void TMainTextControl::PaintText(QPainter& Painter)
{
    Painter.setFont(FFont);
    Painter.setPen(AlphaToQColor(FFill));
    const QRectF local(0, 0, width() - FMarginRight, height());
    if (FStretch) {
        const QFontMetricsF metrics(FFont, this);
        QRectF measured = metrics.boundingRect(QRectF(0, 0, 1000, 1000), int(Qt::AlignLeft | Qt::AlignTop), FText);
        measured.moveTo(0, 0);
        if (measured.width() <= 0 || measured.height() <= 0 || local.width() <= 0)
            return;
        Painter.save();
        // A text measured as 50 by 10 in a 100 by 40 area is scaled by 2 across and 4 down.
        Painter.scale(local.width() / measured.width(), local.height() / measured.height());
        // The rectangle grows equally on each side, so the centred text stays put while
        // overhanging glyphs get room.
        const qreal third = FFont.pixelSize() > 0 ? FFont.pixelSize() / 3.0 : FFont.pointSizeF() / 3.0;
        Painter.drawText(measured.adjusted(-third, -third, third, third), int(Qt::AlignCenter), FText);
        Painter.restore();
        return;
    }
    Painter.drawText(local, int(TextFlags()) | (FWordWrap ? int(Qt::TextWordWrap) : 0), FText);
}

void TMainTextControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintText(painter);
}

TFMXHTMLLabel::TFMXHTMLLabel(QWidget* Parent) : TMainTextControl(Parent)
{
    SetHorzTextAlign(TTextAlign::taLeading);
}

void TFMXHTMLLabel::SetText(const QString& Value)
{
    if (Value != Text())
        TMainTextControl::SetText(Value);
}

void TFMXHTMLLabel::SetBackground(TAlphaColor Value)
{
    if (Value == FBackground)
        return;
    FBackground = Value;
    update();
}

void TFMXHTMLLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole value is tested, so opaque black, 0xFF000000, is still filled.
    if (FBackground != 0)
        painter.fillRect(rect(), AlphaToQColor(FBackground));
    PaintText(painter);
}

} // namespace editor
