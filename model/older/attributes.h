#pragma once
// The attributes graphic elements carry: layer, pen, brush and font. An attribute
// does not draw; when an element paints, each of its attributes records a state
// change into the display list.
#include "model/older/graph.h"

#include <memory>

namespace model {

// Pen style members; the set is held in 16 bits (bit n = member n).
enum TVKD2PenStyle : uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psGEOMETRIC,
    psCOSMETIC,
    psENDCAP_ROUND,
    psENDCAP_SQUARE,
    psENDCAP_FLAT,
    psJOIN_BEVEL,
    psJOIN_MITER,
    psJOIN_ROUND,
};
using TVKD2PenStyles = uint16_t;
constexpr TVKD2PenStyles PenStyleBit(TVKD2PenStyle s)
{
    return TVKD2PenStyles(1u << s);
}
// The Windows flag of each member.
uint32_t PenStyleFlag(TVKD2PenStyle s);
// LOGBRUSH style and hatch of a brush style number 0 to 7 (solid for others).
TLogBrush BrushOfStyle(int AStyle, TColorRef AColor);

class TVKD2CustomLayer : public TVKD2GraphicAttribute
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2GraphicAttribute::TVKD2GraphicAttribute;
};

class TVKD2Layer : public TVKD2CustomLayer
{
    VKD2_GRAPH_CLASS(TVKD2Layer)
public:
    using TVKD2CustomLayer::TVKD2CustomLayer;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    QString Symbol() const { return FSymbol; }
    void SetSymbol(const QString& v) { FSymbol = v; }
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    QString FCaption;
    QString FSymbol;
};

class TVKD2CustomPen : public TVKD2GraphicAttribute
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2GraphicAttribute::TVKD2GraphicAttribute;
    TColor Color() const { return FColor; }
    void SetColor(TColor v)
    {
        FColor = v;
        Exclude(bgs_transform);
    }

protected:
    TColor FColor = 0;
};

class TVKD2Pen : public TVKD2CustomPen
{
    VKD2_GRAPH_CLASS(TVKD2Pen)
public:
    using TVKD2CustomPen::TVKD2CustomPen;
    int BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(int v) { FBrushStyle = v, Exclude(bgs_transform); }
    TVKD2PenStyles Style() const { return FStyle; }
    void SetStyle(TVKD2PenStyles v) { FStyle = v, Exclude(bgs_transform); }
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v, Exclude(bgs_transform); }
    // The records built by the last Transform; at most one of them.
    const TLogPen* LogPen() const { return FLogPen.get(); }
    const TExtLogPen* ExtLogPen() const { return FExtLogPen.get(); }

    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    bool Transform(TPaintParams* APaintParams) override;
    void Paint(TPaintParams* APaintParams) override;
    void ScaleSize(const TVKD2Scaler& AScaler) override;

private:
    int FBrushStyle = 0;
    std::unique_ptr<TExtLogPen> FExtLogPen;
    std::unique_ptr<TLogPen> FLogPen;
    TVKD2PenStyles FStyle = PenStyleBit(psSolid);
    int FWidth = 100;
};

class TVKD2CustomBrush : public TVKD2GraphicAttribute
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2GraphicAttribute::TVKD2GraphicAttribute;
    TColor Color() const { return FColor; }
    void SetColor(TColor v)
    {
        FColor = v;
        Exclude(bgs_transform);
    }

protected:
    TColor FColor = 0;
};

class TVKD2Brush : public TVKD2CustomBrush
{
    VKD2_GRAPH_CLASS(TVKD2Brush)
public:
    using TVKD2CustomBrush::TVKD2CustomBrush;
    uint8_t Style() const { return FStyle; }
    void SetStyle(uint8_t v) { FStyle = v, Exclude(bgs_transform); }
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    bool Transform(TPaintParams* APaintParams) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    uint8_t FStyle = 0;
};

class TVKD2CustomFont : public TVKD2GraphicAttribute
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2GraphicAttribute::TVKD2GraphicAttribute;
};

class TVKD2Font : public TVKD2CustomFont
{
    VKD2_GRAPH_CLASS(TVKD2Font)
public:
    using TVKD2CustomFont::TVKD2CustomFont;
    int Charset() const { return FCharset; }
    void SetCharset(int v) { FCharset = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    QString FontName() const { return FFontName; }
    // A name ending in " CE" is stored without it.
    void SetFontName(const QString& v);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v) { FStyle = v; }
    // The stored weight folded into 1..900 (100 outside it).
    int Weight() const;
    int StoredWeight() const { return FWeight; }
    void SetWeight(int v) { FWeight = v; }

    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    TColor FColor = 0;
    QString FFontName = QStringLiteral("Arial");
    TFontStyles FStyle = 0;
    int FWeight = 0;
    int FCharset = 0;
};

// The family name of the logo face that ships with the program.
inline constexpr const char* LogoFontFamily = "ZUV LOGO";

// A ready-made font description for text elements.
class TVKD2InternalFont : public TVKD2CustomFont
{
    VKD2_GRAPH_CLASS(TVKD2InternalFont)
public:
    using TVKD2CustomFont::TVKD2CustomFont;
    const TLogFontW& LogFont() const { return FLogFont; }
    // Copies the record; the logo face gets the default character set and makes the
    // program's logo font available the first time.
    void SetLogFont(const TLogFontW& v);
    void Paint(TPaintParams* APaintParams) override;

private:
    TLogFontW FLogFont;
};

// Registers the program's logo font with the font database once; answers whether it
// is available.
bool RegisterLogoFont();
// Removes it again (model shutdown).
void UnregisterLogoFont();

} // namespace model
