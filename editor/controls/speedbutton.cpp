/*
 * Draws a flat button whose picture lives in a child label, while the button itself paints the
 * text and background. Setters that affect the layout go through PlaceBitmap, which positions the
 * label and then calls DoAutoWidth, or call DoAutoWidth directly. A resize places an existing
 * picture again. Entering and leaving the button swap the label's picture, and painting reads the
 * label's geometry to keep the text beside it.
 */
#include "editor/controls/speedbutton.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace editor {

TFMXSpeedButton::TFMXSpeedButton(QWidget* Parent) : QAbstractButton(Parent), FImage(new QLabel(this))
{
    setObjectName(QString());
    setProperty("StyleLookup", QStringLiteral("SpeedButton"));
    // Mouse events pass through the label, so a click on the picture still presses the button.
    FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FImage->setFocusPolicy(Qt::NoFocus);
    FImage->setTextFormat(Qt::PlainText);
    FImage->hide();
    setFocusPolicy(Qt::NoFocus);
}

TFMXSpeedButton::~TFMXSpeedButton() = default;

QPixmap TFMXSpeedButton::Bitmap() const
{
    return FImage->pixmap();
}

void TFMXSpeedButton::SetBitmap(const QPixmap& Value)
{
    FImage->setPixmap(Value);
    FImage->setVisible(!Value.isNull());
    PlaceBitmap();
}

void TFMXSpeedButton::SetBitmapMouseEnter(const QPixmap& Value)
{
    FBitmapMouseEnter = Value;
    BitmapMouseEnterChanged();
}

void TFMXSpeedButton::BitmapMouseEnterChanged()
{
    DoAutoWidth();
    update();
}

void TFMXSpeedButton::SetBitmapMargins(const QMargins& Value)
{
    FBitmapMargins = Value;
    PlaceBitmap();
}

void TFMXSpeedButton::SetBackgroudFill(const QBrush& Value)
{
    FBackgroudFill = Value;
    QAbstractButton::update();
    DoAutoWidth();
}

void TFMXSpeedButton::SetBitmapAlign(TTextAlign Value)
{
    FBitmapAlign = Value;
    PlaceBitmap();
}

void TFMXSpeedButton::SetBitmapWrapMode(TImageWrapMode Value)
{
    FWrapMode = Value;
    PlaceBitmap();
}

void TFMXSpeedButton::SetAutoWidth(bool Value)
{
    FAutoWidth = Value;
    DoAutoWidth();
}

void TFMXSpeedButton::SetMargins(const QMargins& Value)
{
    FMargins = Value;
    PlaceBitmap();
}

void TFMXSpeedButton::SetText(const QString& Value)
{
    setText(Value);
    DoAutoWidth();
    update();
}

void TFMXSpeedButton::SetTextColor(TAlphaColor Value)
{
    FTextColor = Value;
    update();
}

void TFMXSpeedButton::changeEvent(QEvent* Event)
{
    QAbstractButton::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        DoAutoWidth();
}

// The text's width in the button's font, plus the font size when there is a text,
// plus a picture beside the text, plus the right margin.
void TFMXSpeedButton::DoAutoWidth()
{
    if (!FAutoWidth)
        return;
    // A text 40 wide in a 12 pixel font, beside a 16 wide picture and with a right margin of 4,
    // gives 40 + 12 + 16 + 4 = 72.
    qreal w = text().isEmpty() ? 0 : QFontMetricsF(font(), this).horizontalAdvance(text());
    // pixelSize() is -1 for a font set in points, so the point size stands in then.
    if (w > 0)
        w += font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF();
    const QPixmap picture = FImage->pixmap();
    if (!picture.isNull() && FWrapMode != TImageWrapMode::iwStretch && FBitmapAlign != TTextAlign::taCenter)
        w += picture.width();
    // The sum does not use the present width, so when this resize leads back here through
    // resizeEvent and PlaceBitmap, the same size comes out and the chain ends.
    resize(qCeil(w + FMargins.right()), height());
}

void TFMXSpeedButton::PlaceBitmap()
{
    const QPixmap picture = FImage->pixmap();
    if (!picture.isNull()) {
        if (FWrapMode == TImageWrapMode::iwStretch) {
            FImage->setScaledContents(true);
            // Only stretching reads the bitmap margins; leading and trailing placement use the
            // button's own margins.
            FImage->setGeometry(rect().marginsRemoved(FBitmapMargins));
        } else {
            FImage->setScaledContents(false);
            // A 32 by 32 picture with a device pixel ratio of 2 takes 16 by 16 here; centred in a
            // width of 100 it starts at x = 42.
            const QSize size = picture.deviceIndependentSize().toSize();
            int x = (width() - size.width()) / 2;
            int y = (height() - size.height()) / 2;
            if (FBitmapAlign == TTextAlign::taLeading)
                x = FMargins.left();
            else if (FBitmapAlign == TTextAlign::taTrailing)
                x = width() - FMargins.right() - size.width();
            if (FBitmapAlign != TTextAlign::taCenter)
                y = (height() - FMargins.top() - FMargins.bottom() - size.height()) / 2;
            FImage->setGeometry(QRect(QPoint(x, y), size));
        }
    }
    // Runs without a picture too, as the text and the right margin also set the width.
    DoAutoWidth();
}

void TFMXSpeedButton::resizeEvent(QResizeEvent* Event)
{
    QAbstractButton::resizeEvent(Event);
    if (!FImage->pixmap().isNull()) {
        // The placement may change the width again (auto width); keep it from recursing.
        const QSize before = size();
        PlaceBitmap();
        Q_UNUSED(before);
    }
}

void TFMXSpeedButton::enterEvent(QEnterEvent* Event)
{
    QAbstractButton::enterEvent(Event);
    if (!FBitmapMouseEnter.isNull()) {
        // Saved once per hover, so a second enter without a leave cannot store the mouse-over
        // picture as the normal one.
        if (!FBitmapForMouseLeave)
            FBitmapForMouseLeave = FImage->pixmap();
        FImage->setPixmap(FBitmapMouseEnter);
        FImage->show();
    }
}

void TFMXSpeedButton::leaveEvent(QEvent* Event)
{
    // A saved null picture still counts as saved: the label had none before the hover and is
    // hidden again.
    if (FBitmapForMouseLeave) {
        FImage->setPixmap(*FBitmapForMouseLeave);
        FImage->setVisible(!FBitmapForMouseLeave->isNull());
        FBitmapForMouseLeave.reset();
    }
    QAbstractButton::leaveEvent(Event);
}

QSize TFMXSpeedButton::sizeHint() const
{
    return size().isValid() ? size() : QSize(23, 22);
}

void TFMXSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (FBackgroudFill.style() != Qt::NoBrush) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, FBackgroudFill);
    }
    if (underMouse() && isEnabled() && text().isEmpty() == false && FBackgroudFill.style() == Qt::NoBrush) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.fillPath(path, QColor(0, 0, 0, 18));
    }
    if (!text().isEmpty()) {
        QRect area = rect();
        const QPixmap picture = FImage->pixmap();
        if (!picture.isNull() && FWrapMode != TImageWrapMode::iwStretch) {
            // QRect::right() is the last pixel inside, so a picture at x = 4 and 16 wide has
            // right() 19 and the text area starts at 20.
            if (FBitmapAlign == TTextAlign::taLeading)
                area.setLeft(FImage->geometry().right() + 1);
            else if (FBitmapAlign == TTextAlign::taTrailing)
                area.setRight(FImage->geometry().left() - 1);
        }
        painter.setFont(font());
        painter.setPen(isEnabled() ? AlphaToQColor(FTextColor) : QColor(0xA0, 0xA0, 0xA0));
        painter.drawText(area, int(Qt::AlignCenter), text());
    }
}

} // namespace editor
