#pragma once
// The elements that draw other figures or elements of the design: the repeat draws
// a set of them at several offsets, the draw element fits one into a rectangle. Both
// can be shown only for certain visible texts of their field.
#include "model/older/shapes.h"

#include <memory>

namespace platform {
class TStringList;
}

namespace model {

// Draws the figures or elements named by ID once per offset.
class TVKD2Repeat : public TVKD2GraphicElement
{
    VKD2_GRAPH_CLASS(TVKD2Repeat)
public:
    explicit TVKD2Repeat(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2Repeat() override;

    const std::vector<int>& DrawElementsID() const { return FDrawElementsID; }
    void SetDrawElementsID(const std::vector<int>& Value) { FDrawElementsID = Value; }
    const TPoints& XY() const { return FXY; }
    void SetXY(const TPoints& Value) { FXY = Value; }
    const QString& FilterName() const { return FFilterName; }
    // The filter list as comma text; empty when there is none.
    QString VisibleFilter() const;
    void SetVisibleFilter(const QString& Value);
    // Whether the list holds private copies instead of the design's objects.
    bool DupElem() const { return FDupElem; }

    // Refuses every attribute.
    bool AddAttribute(TVKD2GraphicAttribute*) override { return false; }
    std::vector<int> GetIDUsedFigures() const override { return FDrawElementsID; }
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    void Clear() override;
    TVKD2BasicGraph* ElementByID(int AID) override;
    // The number of IDs; an entry not resolved reads as nil.
    int ElementCount() const override;
    TVKD2BasicGraph* GetElements(int index) const override;
    // Hidden unless the text is one of the filter entries (when there is a filter).
    void SetText(const QString& Value) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    void MovePosition(TPoint DXY) override;
    void Paint(TPaintParams* APaintParams) override;
    void Rotate(TPoint ARotatePoint, int AAngle) override;
    void ScaleSize(const TVKD2Scaler& AScaler) override;
    bool Transform(TPaintParams* APaintParams) override;

private:
    // Looks up the IDs not yet in the list; with ADuplicate the entries become
    // private copies from then on.
    void ResolveElements(bool ADuplicate) const;

    mutable TVKD2BasicGraphList* FDrawElements;
    std::vector<int> FDrawElementsID;
    mutable bool FDupElem = false;
    QString FFilterName;
    std::unique_ptr<platform::TStringList> FVisibleFilters;
    TPoints FXY;
};

// Draws one figure or element fitted into its rectangle (the first two points),
// rotated by its angle.
class TVKD2Draw : public TVKD2SimpleGraphElement
{
    VKD2_GRAPH_CLASS(TVKD2Draw)
public:
    explicit TVKD2Draw(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2Draw() override;

    int ElementID() const { return FElementID; }
    void SetElementID(int Value) { FElementID = Value; }
    int Angle() const { return FAngle; }
    void SetAngle(int Value);
    const QString& FilterName() const { return FFilterName; }
    QString VisibleFilter() const;
    void SetVisibleFilter(const QString& Value);
    // The fitted copy that is painted; nil before the first transform.
    TVKD2BasicGraph* DupElement() const { return FDupElement; }
    TVKD2BasicGraph* Element() const { return FElement; }

    // Takes layer attributes only.
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    std::vector<int> GetIDUsedFigures() const override
    {
        return FElementID != 0 ? std::vector<int>{FElementID} : std::vector<int>{};
    }
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    void SetText(const QString& Value) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    void Paint(TPaintParams* APaintParams) override;
    bool Transform(TPaintParams* APaintParams) override;
    void UpdateTextAndParam(TPaintParams* APaintParams) override;

private:
    void ResolveElement();
    void FreeDuplicate();

    int FAngle = 0;
    TVKD2BasicGraph* FDupElement = nullptr;
    TVKD2BasicGraph* FElement = nullptr;
    int FElementID = 0;
    QString FFilterName;
    std::unique_ptr<platform::TStringList> FVisibleFilters;
    QString FText; // the text last applied, applied again when the filter changes
};

} // namespace model
