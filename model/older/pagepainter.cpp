#include "model/older/pagepainter.h"

#include "model/drawing/canvas.h"
#include "model/drawing/geometry.h"
#include "model/drawing/metagraphic.h"
#include "model/drawing/scaler.h"
#include "model/older/fieldbridge_p.h"
#include "model/older/formuldesign.h"
#include "model/older/graph.h"
#include "model/older/idbasiclist.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>

namespace model {

TVKD2BasicClass TVKD2PagePainter::StaticClass()
{
    static const TVKD2ClassInfo info{"TVKD2PagePainter", nullptr};
    return &info;
}

TVKD2PagePainter::TVKD2PagePainter(TVKD2FormulDesign* ADesigner, TVKD2PageDefinition* APageDefinition)
    : TVKD2BasicComponent(nullptr)
    , FCorrectPositionElementsList(std::make_unique<TVKD2IDBasicList>())
    , FDesigner(ADesigner)
{
    if (FDesigner)
        FDesigner->FreeNotification(this);
    SetPageDefinition(APageDefinition);
}

TVKD2PagePainter::~TVKD2PagePainter()
{
    FCorrectPositionElementsList.reset();
    FMetaGraphic.reset();
    if (FDesigner)
        FDesigner->RemoveFreeNotification(this);
    SetPageDefinition(nullptr);
}

void TVKD2PagePainter::Notification(TVKD2BasicComponent* AComponent, TOperation Operation)
{
    TVKD2BasicComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FDesigner)
        FDesigner = nullptr;
}

void TVKD2PagePainter::SetPageDefinition(TVKD2PageDefinition* Value)
{
    if (Value == FPageDefinition)
        return;
    BasicAddRef(Value);
    TVKD2PageDefinition* old = FPageDefinition;
    FPageDefinition = Value;
    BasicRelease(old, true);
}

void TVKD2PagePainter::SetRotateAngle(int Value)
{
    if (R.FRotateAngle == Value)
        return;
    R.FRotateAngle = Value;
    Update();
}

void TVKD2PagePainter::SetRotatePoint(TPoint Value)
{
    if (R.FRotatePoint == Value)
        return;
    R.FRotatePoint = Value;
    Update();
}

void TVKD2PagePainter::SetScale(TScaleXY Value)
{
    if (R.FScale == Value)
        return;
    R.FScale = Value;
    Update();
}

void TVKD2PagePainter::SetDXY(TPoint Value)
{
    if (R.FDXY == Value)
        return;
    R.FDXY = Value;
    Update();
}

void TVKD2PagePainter::SetFontScalePercent(int Value)
{
    if (R.FFontScale == Value)
        return;
    R.FFontScale = Value;
    FMetaGraphic.reset();
}

void TVKD2PagePainter::SetBlackFonts(bool Value)
{
    if (R.FBlackFonts == Value)
        return;
    R.FBlackFonts = Value;
    FMetaGraphic.reset();
}

void TVKD2PagePainter::SetFieldsCorrectID(const QString& Value)
{
    if (FFieldsCorrectID == Value)
        return;
    FFieldsCorrectID = Value;
    Update();
    FCorrectPositionElementsList->Clear();
    UpdateFieldsCorrect();
}

void TVKD2PagePainter::Update()
{
    FMetaGraphic.reset();
    FCorrectPositionElementsList->Clear();
}

std::unique_ptr<TVKD2Scaler> TVKD2PagePainter::CreateScaler(TVKD2CustomCanvas* ACanvas) const
{
    return std::make_unique<TVKD2Scaler>(float(R.FScale.scaleX), float(R.FScale.scaleY), ACanvas);
}

namespace {

// The framework's rectangle union: an empty rectangle adds nothing.
TRect UnionRect(const TRect& a, const TRect& b)
{
    const bool aEmpty = a.Right <= a.Left || a.Bottom <= a.Top;
    const bool bEmpty = b.Right <= b.Left || b.Bottom <= b.Top;
    if (aEmpty)
        return bEmpty ? TRect{} : b;
    if (bEmpty)
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

} // namespace

void TVKD2PagePainter::UpdateFieldsCorrect()
{
    if (FCorrectPositionElementsList->Count() != 0 || FFieldsCorrectID.isEmpty() || !FDesigner)
        return;
    TVKD2BasicGraph* set = FDesigner->FieldsCorrectByID(FFieldsCorrectID);
    TVKD2BasicGraph* section = FDesigner->FieldsDefinitions();
    if (!set || !section)
        return;
    TPaintParams params;
    // 1.
    for (int f = 0; f < TVKD2FieldAccess::FieldCount(section); ++f) {
        TVKD2BasicGraph* field = TVKD2FieldAccess::FieldAt(section, f);
        TRect k;
        if (!field || !TVKD2FieldAccess::CorrectionRect(set, TVKD2FieldAccess::FieldSymbol(field), k))
            continue;
        // 2.
        const std::vector<int> ids = TVKD2FieldAccess::FieldElementIDs(field);
        TRect r = k;
        for (size_t i = 0; i < ids.size(); ++i)
            if (TVKD2BasicGraph* element = FDesigner->GetElementByID(ids[i]))
                r = i == 0 ? element->GetRect(&params, false) : UnionRect(r, element->GetRect(&params, false));
        // 3.
        const int dw = r.Right - r.Left + 1;
        const int dh = r.Bottom - r.Top + 1;
        const double scaleWidth = dw != 0 ? double(k.Right - k.Left) / dw : 1.0;
        const double scaleHeight = dh != 0 ? double(k.Bottom - k.Top) / dh : 1.0;
        // 4.
        for (const int id : ids) {
            if (!FDesigner->GetElementByID(id))
                continue;
            auto* entry = new TCorrectPositionElement;
            entry->SetID(id);
            entry->ScaleHeight = scaleHeight;
            entry->ScaleWidth = scaleWidth;
            entry->OrgPosition = {r.Left, r.Top};
            entry->NewPosition = {k.Left, k.Top};
            FCorrectPositionElementsList->Add(entry);
        }
    }
}

void TVKD2PagePainter::CreateMetaFile(TVKD2CustomCanvas* ACanvas, const QString& ALayersSymbols,
                                      const QString& AFormulDataID)
{
    if (FMetaGraphic) {
        // 1.
        FMetaGraphic->SetCanvas(ACanvas);
        FMetaGraphic->SetPosition(0);
    } else {
        // 2.
        FMetaGraphic = std::make_unique<TVKD2MetaGraphic>();
        FMetaGraphic->SetCanvas(ACanvas);
        FMetaGraphic->SetToPrinter(FToPrinter);
        FMetaGraphic->SetFontScalePercent(R.FFontScale);
        FMetaGraphic->SetBlackFonts(R.FBlackFonts);
        const std::unique_ptr<TVKD2Scaler> scaler = CreateScaler(ACanvas);
        UpdateFieldsCorrect();
        TPaintParams params;
        params.MetaGraphic = FMetaGraphic.get();
        params.CorrectPositionsList
            = FCorrectPositionElementsList->Count() != 0 ? FCorrectPositionElementsList.get() : nullptr;
        params.Scaler = scaler.get();
        params.FormulDataID = AFormulDataID;
        params.PanelID = ID();
        if (FPageDefinition)
            FPageDefinition->Paint(&params);
    }
    // 3.
    FMetaGraphic->ClearLayers();
    for (const QString& symbol : ALayersSymbols.split(u',', Qt::SkipEmptyParts))
        FMetaGraphic->AddActiveLayer(symbol.trimmed());
    // 4.
    FMetaGraphic->SetCanvas(nullptr);
}

void TVKD2PagePainter::Paint(TVKD2CustomCanvas* ACanvas, const QString&, const QRegion* ARGPaint)
{
    if (!FMetaGraphic || !ACanvas)
        return;  // nothing recorded: nothing to replay
    // 1.
    ACanvas->TransformStore();
    ACanvas->SetBkMode(TRANSPARENT);
    // 2.
    const TPointF dxy{float(R.FDXY.X), float(R.FDXY.Y)};
    ACanvas->SetTransform(R.FScale, R.FRotateAngle, dxy);
    // 3.
    FMetaGraphic->oldTransform.DXY = dxy;
    FMetaGraphic->oldTransform.RotateAngle = R.FRotateAngle;
    FMetaGraphic->oldTransform.Scale = R.FScale;
    FMetaGraphic->SetCanvas(ACanvas);
    FMetaGraphic->SetPosition(0);
    FMetaGraphic->Play(ARGPaint);
    FMetaGraphic->SetCanvas(nullptr);
    // 4.
    ACanvas->TransformRestore();
}

QRegion TVKD2PagePainter::CreateRegionByElements(TVKD2CustomCanvas* ACanvas, const QString&,
                                                 const std::vector<TVKD2BasicGraph*>& AElements)
{
    // 1.
    QRegion result;
    if (AElements.empty())
        return result;
    // 2.
    const std::unique_ptr<TVKD2Scaler> scaler = CreateScaler(ACanvas);
    UpdateFieldsCorrect();
    TPaintParams params;
    params.MetaGraphic = FMetaGraphic.get();
    params.CorrectPositionsList
        = FCorrectPositionElementsList->Count() != 0 ? FCorrectPositionElementsList.get() : nullptr;
    params.Scaler = scaler.get();
    // 3.
    for (TVKD2BasicGraph* element : AElements) {
        if (!dynamic_cast<TVKD2GraphicElement*>(element))
            continue;
        TPoints points = element->GetPoints(&params, true, true);
        if (points.empty())
            continue;
        if (auto* entry = element->ID() != 0 ? dynamic_cast<TCorrectPositionElement*>(
                                                    FCorrectPositionElementsList->ItemByID(element->ID()))
                                              : nullptr) {
            OffsetPoints(points, {-entry->OrgPosition.X, -entry->OrgPosition.Y});
            const TVKD2Scaler ratio(float(entry->ScaleWidth), float(entry->ScaleHeight),
                                    static_cast<const TVKD2CustomCanvas*>(nullptr));
            points = ratio.LogToPix(points);
            OffsetPoints(points, entry->NewPosition);
        }
        if (R.FRotateAngle != 0)
            RotatePoints(points, R.FRotatePoint, R.FRotateAngle);
        points = scaler->LogToPix(points);
        OffsetPoints(points, R.FDXY);
        QPolygon polygon;
        polygon.reserve(qsizetype(points.size()));
        for (const TPoint& p : points)
            polygon << QPoint(p.X, p.Y);
        // 4.
        result = result.united(QRegion(polygon, Qt::OddEvenFill));
    }
    return result;
}

TPoints TVKD2PagePainter::PagePoints()
{
    if (!FPageDefinition)
        return {};
    TPaintParams params;
    return FPageDefinition->GetPoints(&params, true, false);
}

TRect TVKD2PagePainter::GetRect(TVKD2CustomCanvas* ACanvas, TScaleXY AScale)
{
    TPoints points = PagePoints();
    if (R.FRotateAngle % 3600 != 0)
        RotatePoints(points, R.FRotatePoint, R.FRotateAngle);
    const TRect bounds = PointsBoundsRect(points);
    const TVKD2Scaler scaler(float(AScale.scaleX), float(AScale.scaleY), ACanvas);
    return scaler.LogToPix(bounds);
}

TRect TVKD2PagePainter::GetRectLog(bool ATransform)
{
    TPoints points = PagePoints();
    if (ATransform && R.FRotateAngle % 3600 != 0)
        RotatePoints(points, R.FRotatePoint, R.FRotateAngle);
    return PointsBoundsRect(points);
}

} // namespace model
