#pragma once

// Conversion between the older model's logical units (0.01 mm at scale 100) and
// device pixels. A logical value v becomes MulDiv(v, Numerator, Denominator) pixels
// on its axis; a pixel value p becomes MulDiv(p, Denominator, Numerator) units.

#include "platform/runtime/numbers.h"
#include "render/canvas/gditypes.h"

#include <span>

class QPaintDevice;

namespace render {

class TVKD2CustomCanvas;

class TVKD2Scaler
{
public:
    // Scale in per cent against the canvas's device (100 = actual size), or a plain
    // ratio (1.0 = identity) without a canvas.
    TVKD2Scaler(float scaleX, float scaleY, const TVKD2CustomCanvas* canvas);
    TVKD2Scaler(float scaleX, float scaleY, const QPaintDevice* device);

    void Update(double scaleX, double scaleY, const TVKD2CustomCanvas* canvas);
    // With the dots per inch of a device (none: the plain ratio).
    void Update(double scaleX, double scaleY, const QPaintDevice* device);
    void SetArgs(platform::Extended numeratorX, platform::Extended denominatorX, platform::Extended numeratorY,
                 platform::Extended denominatorY);
    void GetArgs(platform::Extended& numeratorX, platform::Extended& denominatorX, platform::Extended& numeratorY,
                 platform::Extended& denominatorY) const;
    bool Isproportional() const;

    TPoint LogToPix(TPoint p) const;
    TRect LogToPix(const TRect& r) const;
    TSize LogToPix(TSize s) const;
    TPoints LogToPix(std::span<const TPoint> points) const;
    TPoints MulDivPoints(std::span<const TPoint> points) const { return LogToPix(points); }
    TPointF LogToPixF(TPoint p) const;
    TPoint PixToLog(TPoint p) const;
    TSize PixToLog(TSize s) const;
    TPoints PixToLog(std::span<const TPoint> points) const;
    TRect PixtoLog(const TRect& r) const;

    // Logical units per inch at scale 100 are PrecisionMM * 2.54; takes effect at the
    // next Update.
    int32_t PrecisionMM() const { return FPrecisionMM; }
    void SetPrecisionMM(int32_t value) { FPrecisionMM = value; }

    int32_t NumeratorX() const { return FNumeratorX; }
    int32_t NumeratorY() const { return FNumeratorY; }
    int32_t DenominatorX() const { return FDenominatorX; }
    int32_t DenominatorY() const { return FDenominatorY; }

private:
    void UpdateDpi(double scaleX, double scaleY, int dpiX, int dpiY);

    int32_t FDenominatorX = 1;
    int32_t FDenominatorY = 1;
    int32_t FNumeratorX = 1;
    int32_t FNumeratorY = 1;
    int32_t FPrecisionMM = 1000;
};

} // namespace render
