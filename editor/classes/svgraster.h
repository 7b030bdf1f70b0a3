#pragma once

// Rasterising the SVG shapes' pictures off the main thread. A request is a job on a
// worker of a pool of its own (above-normal priority), rendering a TMainBitmap
// through the picture's ISVGImage. The job never sees the shape: it writes into the
// bitmap holder it shares with the shape, and only when the holder still waits for
// the job's generation, so starting another job or destroying the shape simply makes
// an older result fall on the floor. Then it asks the main thread for a repaint; no
// thread is ever stopped from outside.

#include "platform/runtime/interface.h"
#include "render/pictures/svgimage.h"

#include <QImage>
#include <cstdint>
#include <memory>

namespace editor {

class TMainSVG;

// The bitmap a shape shows (the preview, then its renderings). Every access takes the
// editor's one bitmap lock, so a paint never reads a bitmap a hand-over is replacing.
class TSVGZBitmap
{
public:
    // A copy of the bitmap held (shared pixels); null without one.
    QImage GetBitmap() const;
    // The bitmap's width; without one the last width known.
    int Width() const;
    // Width x height of the bitmap held, 0 without one.
    int64_t Size() const;
    // Takes Bitmap (may be null). Without a bitmap the width becomes WidthWhenNone
    // when it is given (>= 0), so that a picture that gives nothing at a width is not
    // asked again at that width.
    void SetBitmap(std::unique_ptr<render::TMainBitmap> Bitmap, int WidthWhenNone = -1);

    // The width the last rendering handed over was asked for (0: none yet), so that a
    // renderer giving another width is not asked again and again.
    int RenderedFor() const;

    // A new generation: the one the next job delivers for; every older job's result is
    // dropped from now on.
    uint64_t NewGeneration();
    // The job's hand-over: takes Bitmap when Generation is still the newest; false
    // (and the bitmap freed) otherwise.
    bool HandOver(uint64_t Generation, std::unique_ptr<render::TMainBitmap> Bitmap, int RequestedWidth);

    // The shape to tell of a finished job; read and written on the main thread only
    // (the shape clears it when it goes).
    TMainSVG* Owner = nullptr;

private:
    std::unique_ptr<render::TMainBitmap> FBitmap;
    int FWidth = 0;
    int FRenderedFor = 0;
    uint64_t FGeneration = 0;
};

// The width in pixels a rendering asked for W comes out at (the renderer's rounding).
int SVGBitmapWidthFor(double W);

// Starts a job rendering Image at W x H pixels (aspect kept, no stretching) for
// Holder's Generation; a null image gives a null result.
void StartSVGRasterJob(const std::shared_ptr<TSVGZBitmap>& Holder, uint64_t Generation,
                       platform::IntfPtr<render::ISVGImage> Image, float W, float H);

// Jobs started since the process began, and those still running (tests, benchmarks).
int64_t SVGRasterJobsStarted();
int SVGRasterJobsRunning();
// Waits for the running jobs to end (shut-down, tests); false when TimeoutMs ran out.
bool WaitForSVGRasterJobs(int TimeoutMs);

} // namespace editor
