#pragma once

// The element factory of a page drawer's build: one definition element becomes a
// shape, a nested figure drawer or a field rectangle; runs of like lines and like
// rectangles merge into one shape each. Lives for one build.

#include "editor/classes/shapes.h"

#include <cstdint>

namespace editor {

class TFMRysownik;

class TElementFactory
{
public:
    explicit TElementFactory(TFMRysownik& ADrawer) : FDrawer(ADrawer) { }

    // Drops the batches and the extent (before the first element of a build).
    void Clear();
    // Places one element with the offset (DX, DY) in definition units.
    void CreateElementShapes(interfaces::IVKD5ElementFormularza* AElement, int32_t DX, int32_t DY);
    void FlushLines();
    void FlushRectangles();
    void LinkFieldRectangles();

    double ExtentRight = 0;
    double ExtentBottom = 0;

private:
    void Grow(double Right, double Bottom);
    void Finish(TMainShape* Shape, bool GrowExtent = true);
    void AddToRectangleBatch(model::TVKD5ElementGraficzny& E, QRectF R);

    TFMRysownik& FDrawer;
    platform::IntfPtr<TLines> FLines;
    platform::IntfPtr<TRectangles> FRectangles;
    uint16_t FLinesPenStyle = 0;
    uint16_t FRectanglesPenStyle = 0;
};

// The element, or one inside it, is an SVG picture.
bool DefinitionHoldsSVG(interfaces::IVKD5ElementFormularza* E);
// A pen style set with the default cap and join added.
uint16_t NormalisedPenStyle(uint16_t Style);
// The stroke made from a pen.
void ApplyPen(TStroke& Stroke, interfaces::IVKD5Pen* Pen);
void ApplyBrush(TFill& Fill, interfaces::IVKD5Brush* Brush);

} // namespace editor
