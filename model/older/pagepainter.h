#pragma once
// Paints one page of a form design: records it once, for one filled document, into a
// display list, and replays the recording onto any canvas under its own scale,
// rotation and offset. Viewers and printing make one painter per page shown.
#include "model/older/basic.h"
#include "model/rendernames.h"

#include <QString>
#include <memory>

class QRegion;

namespace model {

class TVKD2BasicGraph;
class TVKD2FormulDesign;
class TVKD2IDBasicList;
class TVKD2PageDefinition;

struct TRVKD2PagePainter
{
    int FRotateAngle = 0; // tenths of a degree
    TPoint FRotatePoint; // logical units
    TScaleXY FScale{100.0, 100.0}; // per cent
    TPoint FDXY; // device pixels
    int FFontScale = 100; // per cent
    bool FBlackFonts = false;
};

class TVKD2PagePainter : public TVKD2BasicComponent
{
public:
    TVKD2PagePainter(TVKD2FormulDesign* ADesigner, TVKD2PageDefinition* APageDefinition);
    ~TVKD2PagePainter() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Forgets the design when it goes.
    void Notification(TVKD2BasicComponent* AComponent, TOperation Operation) override;

    // A scaler for the canvas at the painter's scale; the caller owns it.
    std::unique_ptr<TVKD2Scaler> CreateScaler(TVKD2CustomCanvas* ACanvas) const;
    // Records the page for the document unless a recording exists, then makes the
    // comma list of layer symbols the active layers.
    void CreateMetaFile(TVKD2CustomCanvas* ACanvas, const QString& ALayersSymbols, const QString& AFormulDataID);
    // Replays the recording (CreateMetaFile first); ARGPaint limits it to a device
    // region.
    void Paint(TVKD2CustomCanvas* ACanvas, const QString& ALayersSymbols, const QRegion* ARGPaint);
    // The device region the elements cover (corrections, rotation and offset
    // applied); empty for none.
    QRegion CreateRegionByElements(TVKD2CustomCanvas* ACanvas, const QString& ALayersSymbols,
                                   const std::vector<TVKD2BasicGraph*>& AElements);
    // The page's bounds in pixels after rotation (without the offset), and in
    // logical units (rotated only with ATransform).
    TRect GetRect(TVKD2CustomCanvas* ACanvas, TScaleXY AScale);
    TRect GetRectLog(bool ATransform);
    // Drops the recording and the correction entries.
    void Update();
    // Builds the entries of the active correction set when there are none.
    void UpdateFieldsCorrect();

    bool HasRecording() const { return FMetaGraphic != nullptr; }
    TVKD2MetaGraphic* MetaGraphic() const { return FMetaGraphic.get(); }
    TVKD2FormulDesign* Designer() const { return FDesigner; }
    TVKD2PageDefinition* PageDefinition() const { return FPageDefinition; }
    void SetPageDefinition(TVKD2PageDefinition* Value);
    const TVKD2IDBasicList& CorrectPositionElementsList() const { return *FCorrectPositionElementsList; }

    int RotateAngle() const { return R.FRotateAngle; }
    void SetRotateAngle(int Value);
    TPoint RotatePoint() const { return R.FRotatePoint; }
    void SetRotatePoint(TPoint Value);
    TScaleXY Scale() const { return R.FScale; }
    void SetScale(TScaleXY Value);
    TPoint DXY() const { return R.FDXY; }
    void SetDXY(TPoint Value);
    int FontScalePercent() const { return R.FFontScale; }
    void SetFontScalePercent(int Value);
    bool BlackFonts() const { return R.FBlackFonts; }
    void SetBlackFonts(bool Value);
    QString FieldsCorrectID() const { return FFieldsCorrectID; }
    void SetFieldsCorrectID(const QString& Value);
    bool ToPrinter() const { return FToPrinter; }
    void SetToPrinter(bool Value) { FToPrinter = Value; }

private:
    TPoints PagePoints();

    std::unique_ptr<TVKD2IDBasicList> FCorrectPositionElementsList;
    TVKD2FormulDesign* FDesigner = nullptr;
    QString FFieldsCorrectID;
    std::unique_ptr<TVKD2MetaGraphic> FMetaGraphic;
    TVKD2PageDefinition* FPageDefinition = nullptr;
    TRVKD2PagePainter R;
    bool FToPrinter = false;
};

} // namespace model
