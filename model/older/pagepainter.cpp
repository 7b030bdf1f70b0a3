/*
 * Records a page into a display list and replays it under the scale, rotation and offset held in
 * R. CreateMetaFile has to run before Paint: it paints the page into a new recording, or keeps the
 * one it has, and sets the active layers. The setters for scale, rotation, offset and fonts drop
 * the recording when their value changes, so the next CreateMetaFile paints the page again.
 * Position corrections live in a separate list that is filled on demand from the design and serves
 * both the recording and CreateRegionByElements.
 */
#include "model/older/pagepainter.h"

#include "model/older/classinfo_p.h"
#include "model/older/corrections.h"
#include "model/older/fielddefinition.h"

#include "model/older/fieldbridge_p.h"
#include "model/older/formuldesign.h"
#include "model/older/graph.h"
#include "model/older/idbasiclist.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/canvas.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>

namespace model {

VKD2_ABSTRACT_IMPL(TVKD2PagePainter)

TVKD2PagePainter::TVKD2PagePainter(TVKD2FormulDesign* ADesigner, TVKD2PageDefinition* APageDefinition)
    : TVKD2BasicComponent(nullptr),
      FCorrectPositionElementsList(std::make_unique<TVKD2IDBasicList>()),
      FDesigner(ADesigner)
{
    // Asks the design to report its end, which lets Notification clear the pointer in time.
    if (FDesigner)
        FDesigner->FreeNotification(this);
    SetPageDefinition(APageDefinition);
}

TVKD2PagePainter::~TVKD2PagePainter()
{
    FCorrectPositionElementsList.reset();
    FMetaGraphic.reset();
    // The pointer is null if the design went first. Otherwise the registration is withdrawn, so
    // that the design does not notify a freed painter.
    if (FDesigner)
        FDesigner->RemoveFreeNotification(this);
    // Gives back the reference that the constructor or a later SetPageDefinition took.
    SetPageDefinition(nullptr);
}

void TVKD2PagePainter::Notification(TVKD2BasicComponent* AComponent, TOperation Operation)
{
    TVKD2BasicComponent::Notification(AComponent, Operation);
    // The recording stays and can still be replayed, but no new corrections can be built without
    // the design.
    if (Operation == TOperation::opRemove && AComponent == FDesigner)
        FDesigner = nullptr;
}

void TVKD2PagePainter::SetPageDefinition(TVKD2PageDefinition* Value)
{
    if (Value == FPageDefinition)
        return;
    // The new page gets its reference before the old one is released, in case only the old page
    // keeps the new one alive.
    BasicAddRef(Value);
    TVKD2PageDefinition* old = FPageDefinition;
    FPageDefinition = Value;
    BasicRelease(old, true);
}

void TVKD2PagePainter::SetRotateAngle(int Value)
{
    // Setting the same angle again keeps the recording, which saves painting the page anew.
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
    // Fonts do not affect the position corrections, so unlike Update this keeps their entries.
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

void TVKD2PagePainter::UpdateFieldsCorrect()
{
    // Entries that exist are taken as current, so callers can ask before each use. Whoever changes
    // the set must clear the list first, as SetFieldsCorrectID does.
    if (FCorrectPositionElementsList->Count() != 0 || FFieldsCorrectID.isEmpty() || !FDesigner)
        return;
    auto* set = dynamic_cast<TVKD2CustomFieldsCorrect*>(FDesigner->FieldsCorrectByID(FFieldsCorrectID));
    TVKD2DataFieldsDefinitions* section = FDesigner->DataFieldsDefinitions();
    if (!set || !section)
        return;
    AddFieldCorrectPositions(*FDesigner, *section, *set, *FCorrectPositionElementsList);
}

void TVKD2PagePainter::CreateMetaFile(TVKD2CustomCanvas* ACanvas, const QString& ALayersSymbols,
                                      const QString& AFormulDataID)
{
    // The document ID is read only while recording, so showing another document takes a call of
    // Update first.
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
        // Has to come before the count is tested below, because it may fill the list.
        UpdateFieldsCorrect();
        TPaintParams params;
        params.MetaGraphic = FMetaGraphic.get();
        params.CorrectPositionsList =
            FCorrectPositionElementsList->Count() != 0 ? FCorrectPositionElementsList.get() : nullptr;
        params.Scaler = scaler.get();
        params.FormulDataID = AFormulDataID;
        params.PanelID = ID();
        // Without a page the recording stays empty but still exists, so HasRecording answers true.
        if (FPageDefinition)
            FPageDefinition->Paint(&params);
    }
    // 3.
    FMetaGraphic->ClearLayers();
    // Comma text: a symbol with a blank or a comma in it comes in double quotes.
    platform::TStringList symbols;
    // The layers are set anew on each call, also for a kept recording, so they can be switched
    // without painting the page again. The text "A,B" makes the two layers A and B active.
    symbols.SetCommaText(ALayersSymbols);
    for (int i = 0; i < symbols.Count(); ++i)
        FMetaGraphic->AddActiveLayer(symbols.Strings(i));
    // 4.
    FMetaGraphic->SetCanvas(nullptr);
}

// The early return comes before TransformStore, so that each store is matched by the restore at
// the end.
void TVKD2PagePainter::Paint(TVKD2CustomCanvas* ACanvas, const QString&, const QRegion* ARGPaint)
{
    if (!FMetaGraphic || !ACanvas)
        return; // nothing recorded: nothing to replay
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
    // Starts from the beginning, so one recording can be replayed many times.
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
    // Null when nothing is recorded yet; this method does not start a recording.
    params.MetaGraphic = FMetaGraphic.get();
    params.CorrectPositionsList =
        FCorrectPositionElementsList->Count() != 0 ? FCorrectPositionElementsList.get() : nullptr;
    params.Scaler = scaler.get();
    // 3.
    for (TVKD2BasicGraph* element : AElements) {
        if (!dynamic_cast<TVKD2GraphicElement*>(element))
            continue;
        TPoints points = element->GetPoints(&params, true, true);
        if (points.empty())
            continue;
        // An element with ID 0 is not looked up and keeps its place.
        if (auto* entry = element->ID() != 0
                ? dynamic_cast<TCorrectPositionElement*>(FCorrectPositionElementsList->ItemByID(element->ID()))
                : nullptr) {
            // Scaling must act on the distance from the original position: with OrgPosition.X at
            // 100, a point at 150 is scaled as 50 and only then moved by NewPosition.X.
            OffsetPoints(points, {-entry->OrgPosition.X, -entry->OrgPosition.Y});
            const TVKD2Scaler ratio(float(entry->ScaleWidth), float(entry->ScaleHeight),
                                    static_cast<const TVKD2CustomCanvas*>(nullptr));
            points = ratio.LogToPix(points);
            OffsetPoints(points, entry->NewPosition);
        }
        // The order follows the units: the rotation point is in logical units, so rotation comes
        // before the conversion to pixels, and the offset is in pixels, so it comes after.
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
    // Angles are tenths of a degree: 3600 is a whole turn and needs no rotation, 900 is a quarter
    // turn.
    if (R.FRotateAngle % 3600 != 0)
        RotatePoints(points, R.FRotatePoint, R.FRotateAngle);
    const TRect bounds = PointsBoundsRect(points);
    // Takes the caller's scale and not the painter's own, so a page can be measured at another
    // scale without losing the recording.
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
