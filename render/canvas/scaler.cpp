/*
 * Turns logical units into device pixels and back with one whole-number fraction per axis. Each
 * Update computes the fractions from scale and resolution and stores them through SetArgs; the
 * conversions then only multiply and divide by them. A change of the device's resolution or of
 * PrecisionMM therefore shows only after another Update.
 */
#include "render/canvas/scaler.h"

#include "render/canvas/canvas.h"

#include <QPaintDevice>

namespace render {

using platform::MulDiv;

TVKD2Scaler::TVKD2Scaler(float scaleX, float scaleY, const TVKD2CustomCanvas* canvas)
{
    Update(scaleX, scaleY, canvas);
}

TVKD2Scaler::TVKD2Scaler(float scaleX, float scaleY, const QPaintDevice* device)
{
    Update(scaleX, scaleY, device);
}

void TVKD2Scaler::Update(double scaleX, double scaleY, const TVKD2CustomCanvas* canvas)
{
    if (canvas) {
        UpdateDpi(scaleX, scaleY, canvas->LogPixelsX(), canvas->LogPixelsY());
        return;
    }
    // Without a canvas the ratio is kept to five decimals: 1.5 becomes 150000 / 100000.
    SetArgs(scaleX * 100000.0L, 100000, scaleY * 100000.0L, 100000);
}

void TVKD2Scaler::Update(double scaleX, double scaleY, const QPaintDevice* device)
{
    if (device) {
        UpdateDpi(scaleX, scaleY, device->logicalDpiX(), device->logicalDpiY());
        return;
    }
    SetArgs(scaleX * 100000.0L, 100000, scaleY * 100000.0L, 100000);
}

void TVKD2Scaler::UpdateDpi(double scaleX, double scaleY, int dpiX, int dpiY)
{
    // The factor 100 cancels the per cent of the scale. At scale 100, 96 dpi and the default
    // precision of 1000 the fraction is 9600 / 254000, so 2540 units (one inch) become 96 pixels.
    const platform::Extended denominator = platform::Round(FPrecisionMM * 2.54L * 100);
    SetArgs(dpiX * static_cast<platform::Extended>(scaleX), denominator, dpiY * static_cast<platform::Extended>(scaleY),
            denominator);
}

void TVKD2Scaler::SetArgs(platform::Extended numeratorX, platform::Extended denominatorX, platform::Extended numeratorY,
                          platform::Extended denominatorY)
{
    // Only whole terms are stored: 96 dpi at scale 33.3 (3196.8) is kept as 3197.
    FNumeratorX = static_cast<int32_t>(platform::Round(numeratorX));
    FDenominatorX = static_cast<int32_t>(platform::Round(denominatorX));
    FNumeratorY = static_cast<int32_t>(platform::Round(numeratorY));
    FDenominatorY = static_cast<int32_t>(platform::Round(denominatorY));
    // Checked after rounding, which can itself produce the zero. Taking the numerator's value
    // makes the ratio 1, provided the numerator is not zero too.
    if (FDenominatorX == 0)
        FDenominatorX = FNumeratorX;
    if (FDenominatorY == 0)
        FDenominatorY = FNumeratorY;
}

void TVKD2Scaler::GetArgs(platform::Extended& numeratorX, platform::Extended& denominatorX,
                          platform::Extended& numeratorY, platform::Extended& denominatorY) const
{
    numeratorX = FNumeratorX;
    denominatorX = FDenominatorX;
    numeratorY = FNumeratorY;
    denominatorY = FDenominatorY;
}

bool TVKD2Scaler::Isproportional() const
{
    // Compares what 1000 units become on each axis, so ratios too close to differ in that whole
    // number count as equal.
    return MulDiv(1000, FNumeratorX, FDenominatorX) == MulDiv(1000, FNumeratorY, FDenominatorY);
}

TPoint TVKD2Scaler::LogToPix(TPoint p) const
{
    return {MulDiv(p.X, FNumeratorX, FDenominatorX), MulDiv(p.Y, FNumeratorY, FDenominatorY)};
}

TRect TVKD2Scaler::LogToPix(const TRect& r) const
{
    return {MulDiv(r.Left, FNumeratorX, FDenominatorX), MulDiv(r.Top, FNumeratorY, FDenominatorY),
            MulDiv(r.Right, FNumeratorX, FDenominatorX), MulDiv(r.Bottom, FNumeratorY, FDenominatorY)};
}

TSize TVKD2Scaler::LogToPix(TSize s) const
{
    return {MulDiv(s.cx, FNumeratorX, FDenominatorX), MulDiv(s.cy, FNumeratorY, FDenominatorY)};
}

TPoints TVKD2Scaler::LogToPix(std::span<const TPoint> points) const
{
    TPoints result;
    result.reserve(points.size());
    for (const TPoint& p : points)
        result.push_back(LogToPix(p));
    return result;
}

TPointF TVKD2Scaler::LogToPixF(TPoint p) const
{
    // Keeps the fraction of a pixel that the whole-number conversions lose.
    return {static_cast<float>(double(p.X) * FNumeratorX / FDenominatorX),
            static_cast<float>(double(p.Y) * FNumeratorY / FDenominatorY)};
}

TPoint TVKD2Scaler::PixToLog(TPoint p) const
{
    // The inverse swaps the terms. It cannot bring back what whole pixels lost: 10 units at 9600 /
    // 254000 are only 0.38 pixel.
    return {MulDiv(p.X, FDenominatorX, FNumeratorX), MulDiv(p.Y, FDenominatorY, FNumeratorY)};
}

TSize TVKD2Scaler::PixToLog(TSize s) const
{
    return {MulDiv(s.cx, FDenominatorX, FNumeratorX), MulDiv(s.cy, FDenominatorY, FNumeratorY)};
}

TPoints TVKD2Scaler::PixToLog(std::span<const TPoint> points) const
{
    TPoints result;
    result.reserve(points.size());
    for (const TPoint& p : points)
        result.push_back(PixToLog(p));
    return result;
}

TRect TVKD2Scaler::PixtoLog(const TRect& r) const
{
    return {MulDiv(r.Left, FDenominatorX, FNumeratorX), MulDiv(r.Top, FDenominatorY, FNumeratorY),
            MulDiv(r.Right, FDenominatorX, FNumeratorX), MulDiv(r.Bottom, FDenominatorY, FNumeratorY)};
}

} // namespace render
