#pragma once
// Text on a form page: the label (one line stretched or squeezed to fill its
// rectangle exactly), the cell label (one character centred in each box of a row of
// boxes) and the memo (several lines with alignment, margins and decimal alignment).
// Each lays its text out once per recording (font, advances, start points), records
// one text output per line or cell, and gives the layout back to the editors so
// that caret and in-place editors sit exactly over the drawn text.
#include "model/older/shapes.h"

#include <QStringList>
#include <array>
#include <memory>

namespace platform {
class TStringList;
}

namespace model {

class TVKD2InternalFont;
class TVKD2Font;

class TVKD2TextElement : public TVKD2SimpleElement
{
    VKD2_ABSTRACT_CLASS()
public:
    explicit TVKD2TextElement(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2TextElement() override;

    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    QString FontName() const { return FFontName; }
    void SetFontName(const QString& Value);
    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles Value);
    // Comma text of the texts that hide the element; empty without a list.
    QString HideFilter() const;
    // Creates the list.
    void SetHideFilter(const QString& Value);

    virtual int GetAlign() const { return 0; }
    virtual int GetAngle() const { return 0; }
    virtual std::vector<int32_t> GetArrayPitch(int) const { return {}; }
    virtual TPoints GetCharPosition(int) const { return {}; }
    virtual int GetDefLineCount() const { return 1; }
    // The height of the rectangle.
    virtual int GetFontHeight() const;
    virtual TPoint GetLinePosition(int) const { return {}; }
    // AMarg 0 left, 1 right.
    virtual int GetMargin(int) const { return 0; }
    virtual int GetMarginType(int) const { return 0; }
    virtual int GetMaxChars() const { return 0; }
    virtual int GetMaxLines() const { return 0; }
    virtual void SetAlign(int) { }
    virtual void SetAngle(int) { }
    virtual void SetDefLineCount(int) { }
    virtual void SetFontHeight(int) { }
    virtual void SetMargin(int, int) { }
    virtual void SetMarginType(int, int) { }
    virtual void SetMaxChars(int) { }
    virtual void SetMaxLines(int) { }
    virtual int LineCount() const { return 1; }

    int Align() const { return GetAlign(); }
    int Angle() const { return GetAngle(); }
    int DefLineCount() const { return GetDefLineCount(); }
    int FontHeight() const { return GetFontHeight(); }
    int MaxChars() const { return GetMaxChars(); }
    int MaxLines() const { return GetMaxLines(); }
    std::vector<int32_t> ArrayPitch(int indexLine) const { return GetArrayPitch(indexLine); }
    TPoints CharPosition(int indexLine) const { return GetCharPosition(indexLine); }
    TPoint LinePosition(int indexLine) const { return GetLinePosition(indexLine); }
    int Margin(int k) const { return GetMargin(k); }
    int MarginType(int k) const { return GetMarginType(k); }

    // Font, internal font and layer attributes only.
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    bool PtIn(TPaintParams* APaintParams, TPoint APoint) override;
    void Rotate(TPoint ARotatePoint, int AAngle) override;
    void ScaleSize(const TVKD2Scaler& AScaler) override;
    // Hides the element exactly when its hide list holds the text.
    void SetText(const QString& Value) override;
    void UpdateTextAndParam(TPaintParams* APaintParams) override;
    // A TEXT element is read whole: trimmed, one pair of enclosing quotes removed,
    // commas kept.
    bool LoadParamsFromNode(const TXMLNode& XMLNode, TVKD2ClassesRegister* RegisterList) override;

    // The layout's font as last chosen (nil before the first layout).
    TVKD2InternalFont* InternalFont() const;

protected:
    // The element's font attribute; nil without one.
    TVKD2Font* FontAttribute() const;
    // Gives the font attribute the element's name, colour and style.
    void SyncFontAttribute();
    // The font description of the font attribute (with its character set when
    // AWithCharset); false without a font attribute.
    bool LayoutFont(TLogFontW& AFont, bool AWithCharset) const;
    // The font the layout chose goes into the internal font attribute.
    void KeepLayoutFont(const TLogFontW& AFont);
    // The height of small fonts grows, and the text moves up by the growth: answers
    // the move; AHeight becomes the new height.
    static int32_t ApplyHeightFactor(int32_t& AHeight, int32_t AFontScalePercent);
    // Reads the keys every text element shares (text, angle, hide list) under the
    // codes the class gives them.
    bool ReadHideFilter(const TVariants& Values);
    static QString TextForWriting(const QString& AText);
    // The corners of the text rectangle, rotated by the angle when transformed.
    TPoints RectCorners(bool AUseTransformate) const;

    TColor FFontColor = 0;
    QString FFontName;
    TFontStyles FFontStyles = 0;
    std::unique_ptr<platform::TStringList> FHideFilters;
};

class TVKD2LabelElement : public TVKD2TextElement
{
    VKD2_GRAPH_CLASS(TVKD2LabelElement)
public:
    using TVKD2TextElement::TVKD2TextElement;
    int GetAngle() const override { return FAngle; }
    void SetAngle(int Value) override { FAngle = Value; }
    std::vector<int32_t> GetArrayPitch(int) const override { return FTabPitch; }
    TPoint GetLinePosition(int) const override { return PStart; }
    QString GetText() const override { return FText; }
    void SetText(const QString& Value) override;

    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    bool Transform(TPaintParams* APaintParams) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    // Replaces the program's print mark by the footer and drops the site address.
    void ApplyPrintMark(TVKD2CustomCanvas& ACanvas);

    int FAngle = 0;
    std::vector<int32_t> FTabPitch;
    QString FText;
    TPoint PStart;
};

// Where one cell's character is drawn; Char 0 for an empty cell.
struct TRCellPosition
{
    TPoint XY;
    char16_t Char = 0;
};

// Its first point is the size of one cell, every further point the top-left corner
// of one cell.
class TVKD2CellLabelElement : public TVKD2TextElement
{
    VKD2_GRAPH_CLASS(TVKD2CellLabelElement)
public:
    using TVKD2TextElement::TVKD2TextElement;
    bool Truncate() const { return FTruncate; }
    // Cells on several rows are always truncated.
    void SetTruncate(bool Value);
    const std::vector<TRCellPosition>& CellPositions() const { return PStart; }

    int GetAlign() const override { return FAlign; }
    void SetAlign(int Value) override;
    int GetAngle() const override { return FAngle; }
    void SetAngle(int Value) override;
    std::vector<int32_t> GetArrayPitch(int) const override { return FTabPitch; }
    TPoints GetCharPosition(int) const override;
    // The cell height.
    int GetFontHeight() const override;
    // The first cell's corner.
    TPoint GetLinePosition(int) const override;
    // The number of cells; without truncation at least the text's length.
    int GetMaxChars() const override;
    int GetMaxLines() const override { return 1; }
    QString GetText() const override { return FText; }
    void SetText(const QString& Value) override;

    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    void MovePosition(TPoint DXY) override;
    bool Transform(TPaintParams* APaintParams) override;
    void UpdateTextAndParam(TPaintParams* APaintParams) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    bool FTruncate = false;
    int FAlign = 0;
    int FAngle = 0;
    std::vector<int32_t> FTabPitch;
    QString FText;
    std::vector<TRCellPosition> PStart;
    int FLastFontScalePercent = 0;
    bool FLastBlackFonts = false;
};

class TVKD2MemoElement : public TVKD2TextElement
{
    VKD2_GRAPH_CLASS(TVKD2MemoElement)
public:
    explicit TVKD2MemoElement(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2MemoElement() override;

    QChar DecimalChar() const { return FDecimalChar; }
    void SetDecimalChar(QChar Value) { FDecimalChar = Value; }
    const QStringList& Lines() const { return FText; }

    int GetAlign() const override { return FAlign; }
    void SetAlign(int Value) override { FAlign = Value; }
    int GetAngle() const override { return FAngle; }
    void SetAngle(int Value) override { FAngle = Value; }
    std::vector<int32_t> GetArrayPitch(int indexLine) const override;
    int GetDefLineCount() const override { return FDefLineCount; }
    void SetDefLineCount(int Value) override { FDefLineCount = Value; }
    int GetFontHeight() const override { return FFontHeight; }
    void SetFontHeight(int Value) override { FFontHeight = Value; }
    TPoint GetLinePosition(int indexLine) const override;
    int GetMargin(int AMarg) const override;
    void SetMargin(int AMarg, int Value) override;
    int GetMarginType(int AMarg) const override;
    void SetMarginType(int AMarg, int Value) override;
    int GetMaxChars() const override { return FMaxChars; }
    void SetMaxChars(int Value) override { FMaxChars = Value; }
    int GetMaxLines() const override { return FMaxLines; }
    void SetMaxLines(int Value) override { FMaxLines = Value; }
    int LineCount() const override { return int(FText.size()); }
    // The lines joined with CR LF.
    QString GetText() const override;
    void SetText(const QString& Value) override;

    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    bool Transform(TPaintParams* APaintParams) override;
    void UpdateTextAndParam(TPaintParams* APaintParams) override;
    void Paint(TPaintParams* APaintParams) override;

    // The fraction of a text for decimal alignment: what follows the decimal
    // character (or else a colon) at the end of a number; empty when there is none.
    static QString DecimalFraction(const QString& AText, QChar ADecimalChar);

private:
    int FAlign = 0;
    int FAngle = 0;
    QChar FDecimalChar;
    int FDefLineCount = 1;
    int FFontHeight = 0;
    std::array<int, 2> FMargin{};
    std::array<int, 2> FMarginType{};
    int FMaxChars = 0;
    int FMaxLines = 0;
    QString FOrgText;
    std::vector<std::vector<int32_t>> FTabPitch;
    QStringList FText;
    TPoints PStart;
    int FLastFontScalePercent = 0;
    bool FLastBlackFonts = false;
};

// The program's print-mark sentences (two variants) and the two addresses of its
// site; with a footer set, a label with the sentence shows the footer instead and a
// label with the address shows nothing.
QStringList PrintMarkTexts();
QStringList SiteAddresses();

} // namespace model
