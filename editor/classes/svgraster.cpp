#include "editor/classes/svgraster.h"

#include "core/net/internetsettings.h"
#include "editor/classes/shapes.h"
#include "platform/runtime/numbers.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <mutex>

namespace editor {

namespace {

// The editor's one bitmap lock: every holder's hand-over and read go through it.
std::mutex& BitmapLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<int64_t> g_jobsStarted{0};
std::atomic<int> g_jobsRunning{0};

QThreadPool& RasterPool()
{
    // Made once, never freed: the jobs may outlive every static of the editor, and
    // shut-down waits for them.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, std::min(QThread::idealThreadCount(), 4)));
        p->setThreadPriority(QThread::HighPriority);
        return p;
    }();
    return *pool;
}

} // namespace

QImage TSVGZBitmap::GetBitmap() const
{
    const std::lock_guard lock(BitmapLock());
    return FBitmap ? QImage(*FBitmap) : QImage();
}

int TSVGZBitmap::Width() const
{
    const std::lock_guard lock(BitmapLock());
    return FBitmap ? FBitmap->width() : FWidth;
}

int64_t TSVGZBitmap::Size() const
{
    const std::lock_guard lock(BitmapLock());
    return FBitmap ? int64_t(FBitmap->width()) * FBitmap->height() : 0;
}

void TSVGZBitmap::SetBitmap(std::unique_ptr<render::TMainBitmap> Bitmap, int WidthWhenNone)
{
    std::unique_ptr<render::TMainBitmap> old;
    {
        const std::lock_guard lock(BitmapLock());
        old = std::move(FBitmap);
        FBitmap = std::move(Bitmap);
        if (FBitmap)
            FWidth = FBitmap->width();
        else if (WidthWhenNone >= 0)
            FWidth = WidthWhenNone;
    }
    // The old pixels are freed outside the lock.
}

int TSVGZBitmap::RenderedFor() const
{
    const std::lock_guard lock(BitmapLock());
    return FRenderedFor;
}

uint64_t TSVGZBitmap::NewGeneration()
{
    const std::lock_guard lock(BitmapLock());
    return ++FGeneration;
}

bool TSVGZBitmap::HandOver(uint64_t Generation, std::unique_ptr<render::TMainBitmap> Bitmap, int RequestedWidth)
{
    std::unique_ptr<render::TMainBitmap> old;
    {
        const std::lock_guard lock(BitmapLock());
        if (Generation != FGeneration)
            return false;
        old = std::move(FBitmap);
        FBitmap = std::move(Bitmap);
        FWidth = FBitmap ? FBitmap->width() : RequestedWidth;
        FRenderedFor = RequestedWidth;
    }
    return true;
}

void StartSVGRasterJob(const std::shared_ptr<TSVGZBitmap>& Holder, uint64_t Generation,
                       platform::IntfPtr<render::ISVGImage> Image, float W, float H)
{
    ++g_jobsStarted;
    ++g_jobsRunning;
    std::weak_ptr<TSVGZBitmap> weak = Holder;
    RasterPool().start([weak, Generation, Image = std::move(Image), W, H]() mutable {
        std::unique_ptr<render::TMainBitmap> bitmap;
        if (Image) {
            try {
                bitmap.reset(Image->CreateBitmap(W, H, false, 0));
            } catch (...) {
                bitmap.reset();
            }
        }
        // The picture is released here, on the worker (the picture cache is guarded).
        Image = nullptr;
        bool handed = false;
        if (auto holder = weak.lock())
            handed = holder->HandOver(Generation, std::move(bitmap), SVGBitmapWidthFor(W));
        if (handed)
            // Through the program's own hand-over to the main thread, which orders the
            // work with the posting thread's writes.
            core::PostToMainThread([weak, Generation] {
                if (auto holder = weak.lock())
                    if (holder->Owner)
                        holder->Owner->RenderFinished(Generation);
            });
        --g_jobsRunning;
    });
}

int SVGBitmapWidthFor(double W)
{
    // The renderer takes the width as float and rounds half to even.
    return int(platform::Round(float(W)));
}

int64_t SVGRasterJobsStarted()
{
    return g_jobsStarted.load();
}

int SVGRasterJobsRunning()
{
    return g_jobsRunning.load();
}

bool WaitForSVGRasterJobs(int TimeoutMs)
{
    return RasterPool().waitForDone(TimeoutMs);
}

} // namespace editor
