#pragma once

// The in-house speed button: a flat button with a text, an inner picture placed by
// its alignment, a picture swapped in while the pointer is over it, a rounded
// background, and a width that can follow its text.

#include "editor/controls/textlabel.h"

#include <QAbstractButton>
#include <QBrush>
#include <QPixmap>
#include <optional>

class QLabel;

namespace editor {

enum class TImageWrapMode { iwOriginal, iwFit, iwStretch, iwTile };

class TFMXSpeedButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TFMXSpeedButton(QWidget* Parent = nullptr);
    ~TFMXSpeedButton() override;

    // The inner picture (null without one).
    QPixmap Bitmap() const;
    void SetBitmap(const QPixmap& Value);
    const QPixmap& BitmapMouseEnter() const { return FBitmapMouseEnter; }
    void SetBitmapMouseEnter(const QPixmap& Value);
    QMargins BitmapMargins() const { return FBitmapMargins; }
    void SetBitmapMargins(const QMargins& Value);
    // Kind none (Qt::NoBrush) paints no background.
    const QBrush& BackgroudFill() const { return FBackgroudFill; }
    void SetBackgroudFill(const QBrush& Value);
    TTextAlign BitmapAlign() const { return FBitmapAlign; }
    void SetBitmapAlign(TTextAlign Value);
    TImageWrapMode BitmapWrapMode() const { return FWrapMode; }
    void SetBitmapWrapMode(TImageWrapMode Value);
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value);
    // The button's margins: the picture keeps inside them, the auto width adds the right.
    QMargins Margins() const { return FMargins; }
    void SetMargins(const QMargins& Value);
    void SetText(const QString& Value);
    TAlphaColor TextColor() const { return FTextColor; }
    void SetTextColor(TAlphaColor Value);

    // The inner picture control (tests and the panels place it).
    QLabel* Image() const { return FImage; }

    QSize sizeHint() const override;

protected:
    // Run when the mouse-over picture changes: the auto width, then a repaint.
    virtual void BitmapMouseEnterChanged();
    void DoAutoWidth();
    void PlaceBitmap();
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    QLabel* FImage;
    QBrush FBackgroudFill{Qt::NoBrush};
    QPixmap FBitmapMouseEnter;
    std::optional<QPixmap> FBitmapForMouseLeave;
    TTextAlign FBitmapAlign = TTextAlign::taCenter;
    TImageWrapMode FWrapMode = TImageWrapMode::iwOriginal;
    QMargins FBitmapMargins;
    QMargins FMargins;
    bool FAutoWidth = false;
    TAlphaColor FTextColor = 0xFF000000;
};

} // namespace editor
