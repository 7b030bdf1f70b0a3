#pragma once

// The in-house text label: a control that draws one plain text (never mark-up) with
// its own font, colour, alignments, word wrap, auto size and stretching; the message
// label of the error box and the field panels build on it.

#include <QFont>
#include <QWidget>
#include <cstdint>

namespace editor {

// A colour with alpha in the top byte, then red, green and blue in the low byte.
using TAlphaColor = uint32_t;

enum class TTextAlign { taCenter, taLeading, taTrailing };

// The label base: the text, its font and fill colour, the alignments, word wrap, auto
// size and stretch. Its right margin is kept free of text.
class TMainTextControl : public QWidget
{
    Q_OBJECT
public:
    explicit TMainTextControl(QWidget* Parent = nullptr);

    QString Text() const { return FText; }
    virtual void SetText(const QString& Value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    TAlphaColor Fill() const { return FFill; }
    void SetFill(TAlphaColor Value);
    TTextAlign HorzTextAlign() const { return FHorzTextAlign; }
    void SetHorzTextAlign(TTextAlign Value);
    TTextAlign VertTextAlign() const { return FVertTextAlign; }
    void SetVertTextAlign(TTextAlign Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    qreal MarginRight() const { return FMarginRight; }
    void SetMarginRight(qreal Value);

    // Fits the size to the text (only with AutoSize and a text): the measured text
    // plus 4 each way; without word wrap the width follows the text too.
    virtual void AdjustSize();

protected:
    // The font changed: adjust the size when AutoSize, then repaint.
    virtual void FontChanged();
    // Draws the text into the local rectangle less the right margin, or stretched to
    // fill it.
    void PaintText(QPainter& Painter);
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    Qt::Alignment TextFlags() const;

private:
    QString FText;
    QFont FFont;
    TAlphaColor FFill = 0xFF000000;
    TTextAlign FVertTextAlign = TTextAlign::taCenter;
    TTextAlign FHorzTextAlign = TTextAlign::taCenter;
    bool FWordWrap = true;
    bool FAutoSize = false;
    bool FStretch = false;
    qreal FMarginRight = 0;
    bool FAdjusting = false; // guards AdjustSize against its own resize
};

// The label of plain text with an optional background colour (0: none); it starts
// aligned to the leading edge.
class TFMXHTMLLabel : public TMainTextControl
{
    Q_OBJECT
public:
    explicit TFMXHTMLLabel(QWidget* Parent = nullptr);

    void SetText(const QString& Value) override;
    TAlphaColor Background() const { return FBackground; }
    void SetBackground(TAlphaColor Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TAlphaColor FBackground = 0;
};

// The alpha colour as a QColor.
QColor AlphaToQColor(TAlphaColor Color);

} // namespace editor
