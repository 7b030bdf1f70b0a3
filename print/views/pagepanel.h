#pragma once
// A page panel: one page of one filled document of a form set, recorded once by the
// form model's page painter and replayed at the panel's scale, rotation and margins.
// One routine (PaintTo) paints into any painter: the panel's own paint event, a
// printer's or a PDF page's painter, an image. The document viewer, the print document
// and the preview place panels; the in-place editors are panels themselves.
//
// Logical units are 0.01 mm at scale 100; pixels are those of the panel's device (the
// widget itself, or the printer it was bound to with UpdateCanvas). The panel's border
// widths are its contents margins; double buffering is Qt's backing store.
#include "print/engine/formsetcomponents.h"
#include "render/canvas/gditypes.h"

#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QPaintDevice;

namespace model {
class TVKD2BasicGraph;
class TVKD2FieldDefinition;
class TVKD2FormulDefinition;
class TVKD2FormulDesign;
class TVKD2PageDefinition;
class TVKD2PagePainter;
} // namespace model

namespace print {

using render::TPoints;
using render::TRect;

class TVKD2VCLCustomPagePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TVKD2VCLCustomPagePanel(QWidget* AOwner = nullptr);
    ~TVKD2VCLCustomPagePanel() override;

    virtual int GetPageDefID() const { return FPageDefID; }
    // Brings the painter up to date and answers its page.
    model::TVKD2PageDefinition* GetPageDefinition();
    // The design of the panel's definition; nil without one. The in-place editors answer
    // a private one-page design of their own.
    virtual model::TVKD2FormulDesign* GetGraphicsDefs();
    // The definition of the panel's symbol and version in the form set.
    model::TVKD2FormulDefinition* FormulDef() const;
    void UpdatePagePainter();

    // Fits the scale to the client area (the width fit last) by the adjust flags.
    virtual void AdjustPage();
    // Sizes the panel to its page when AutoSize is on and places the page (FDXY);
    // true when the panel changed its size.
    virtual bool AdjustPanelSize();

    QString FormulDefSymbol() const { return FFormulDefName; }
    void SetFormulDefSymbol(const QString& Value);
    QString FormulDefVersion() const { return FFormulDefVersion; }
    void SetFormulDefVersion(const QString& Value);
    void SetPageDefID(int Value);
    int PageNum() const { return FPageNum; }
    void SetPageNum(int Value);
    TVKD2VCLFormuls* VCLFormuls() const { return FVCLFormuls; }
    void SetVCLFormuls(TVKD2VCLFormuls* Value);
    QString FieldsCorrectID() const { return FFieldsCorrectID; }
    void SetFieldsCorrectID(const QString& Value);
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    // A value not above 0 becomes 1.
    virtual void SetScaleX(double Value);
    virtual void SetScaleY(double Value);
    bool AdjustHorz() const { return FAdjustHorz; }
    bool AdjustProp() const { return FAdjustProp; }
    bool AdjustVert() const { return FAdjustVert; }
    void SetAdjustHorz(bool Value);
    void SetAdjustProp(bool Value);
    void SetAdjustVert(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    int RotateAngle() const { return FRotateAngle; }
    void SetRotateAngle(int Value) { FRotateAngle = Value; }
    int MarginX() const { return FMarginX; }
    int MarginY() const { return FMarginY; }
    void SetMarginX(int Value) { FMarginX = Value; }
    void SetMarginY(int Value) { FMarginY = Value; }
    int FontScale() const { return FFontScale; }
    void SetFontScale(int Value) { FFontScale = Value; }
    bool BlackFonts() const { return FBlackFonts; }
    void SetBlackFonts(bool Value) { FBlackFonts = Value; }
    bool ToPrinter() const { return FToPrinter; }
    void SetToPrinter(bool Value) { FToPrinter = Value; }
    QString FormulDataID() const { return FFormulDataID; }
    void SetFormulDataID(const QString& Value) { FFormulDataID = Value; }
    bool NoPaintTransformOnly() const { return FNoPaintTransformOnly; }
    void SetNoPaintTransformOnly(bool Value) { FNoPaintTransformOnly = Value; }
    QString VisibleLayersSymbols() const { return FVisibleLayersSymbols; }
    void SetVisibleLayersSymbols(const QString& Value) { FVisibleLayersSymbols = Value; }
    render::TPoint DXY() const { return FDXY; }
    TVKD2VCLPagePainter* PagePainterVCL() const { return FPagePainterVCL; }
    model::TVKD2PagePainter* PagePainter() const;

    // The device whose pixels the panel measures in (a printer's painter device while
    // printing); nil: the widget itself.
    void UpdateCanvas(QPaintDevice* ADevice);
    QPaintDevice* Device() const;

    render::TPoint DPToLP(render::TPoint P) const;
    TRect DPToLP(const TRect& R) const;
    render::TPoint LPToDP(render::TPoint P) const;
    TPoints LPToDP(const TPoints& Points) const;
    TRect LPToDP(const TRect& R) const;

    // The page's pixel bounds at the scale after rotation; empty without a painter.
    TRect GetRect(render::TScaleXY ScaleXY);
    // The outer size that shows the page at the scale: the bounds at 0,0 widened by
    // the borders and twice the margins.
    TRect GetWindowRect(render::TScaleXY ScaleXY);
    render::TPoint SizeOrgLog();
    render::TPoint SizeOrg();
    model::TVKD2PageDefinition* PageDefById(int APageID);

    void GetElementsByPoint(render::TPoint APoint, std::vector<model::TVKD2BasicGraph*>& AElements,
                            bool ElementsWithIDOnly);
    void GetFieldsByPoint(render::TPoint APoint, std::vector<model::TVKD2FieldDefinition*>& Fields);
    bool FindEditorRect(model::TVKD2FieldDefinition* Field, TRect& ARect, bool& FieldRectangeExists);
    bool FindPointsForDataField(model::TVKD2FieldDefinition* Field, TPoints& APoints, bool& FieldRectangeExists,
                                bool UseFieldRectangle);
    // Field rectangles (state 4) for the fields on the page that have none.
    void AppendFieldsRectangle();
    // Appends "symbol=caption" of every layer of the page's elements, once.
    void GetLayers(QStringList& LayerList);
    // Records anew and invalidates only the elements' region.
    void RepaintElements(const std::vector<model::TVKD2BasicGraph*>& AElements, bool Transform);
    void RepaintIDs(const std::vector<int>& IDs, bool Transform);
    // The region waiting to be repainted (empty: the whole panel).
    QRegion ActiveRGN() const { return FActiveRGN; }

    // The one paint routine: the page into the painter (whose transform places the
    // panel's top-left corner), limited to the region when one is given.
    void PaintTo(QPainter& APainter, const QRegion* ARegion = nullptr);
    // Resizes that the panel makes itself and that must not re-fit the scale.
    int DisableAdjustPage = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DropPainter();
    render::TPoint PainterOffsetLog() const;
    TRect PageOutlineLog(bool ATransform);

    QRegion FActiveRGN;
    bool FAdjustHorz = false;
    bool FAdjustProp = true;
    bool FAdjustVert = false;
    bool FAutoSize = false;
    QPaintDevice* FDevice = nullptr;
    render::TPoint FDXY;
    QString FFieldsCorrectID;
    QString FFormulDataID;
    QString FFormulDefName;
    QString FFormulDefVersion;
    int FMarginX = 0;
    int FMarginY = 0;
    bool FNoPaintTransformOnly = false;
    int FPageDefID = 0;
    int FPageNum = 0;
    TVKD2VCLPagePainter* FPagePainterVCL = nullptr; // a child object
    int FRotateAngle = 0;
    double FScaleX = 100;
    double FScaleY = 100;
    QPointer<TVKD2VCLFormuls> FVCLFormuls;
    QString FVisibleLayersSymbols;
    bool FToPrinter = false;
    int FFontScale = 100;
    bool FBlackFonts = false;
};

// The placeholder of the empty half of a dual sheet: laid out like a page (with a
// borrowed definition) but reporting no page.
class TVKD2VCLSimulatingPagePanel : public TVKD2VCLCustomPagePanel
{
    Q_OBJECT
public:
    using TVKD2VCLCustomPagePanel::TVKD2VCLCustomPagePanel;
    int GetPageDefID() const override { return 0; }
};

class TVKD2VCLPagePanel : public TVKD2VCLCustomPagePanel
{
    Q_OBJECT
public:
    using TVKD2VCLCustomPagePanel::TVKD2VCLCustomPagePanel;
};

} // namespace print
