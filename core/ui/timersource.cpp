/*
 * Supplies timers from the installed source, or ones built on QTimer when there is none, and
 * implements a source with a simulated clock. NewTimer sets the interval, mode and handler but
 * does not start the timer; that is left to the caller. A manual timer and its source hold
 * pointers to each other and clear them on destruction, so either may go first.
 */
#include "core/ui/timersource.h"

#include "platform/runtime/services.h"

#include <QTimer>
#include <algorithm>

namespace core {

namespace {

class TQtTimer : public TTimer
{
public:
    TQtTimer()
    {
        // The connection ends with FTimer, a member, so the captured this cannot be used after the
        // object is gone.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // Stopped before the handler runs, so that a handler calling Start leaves the timer
            // running.
            if (SingleShot)
                FTimer.stop();
            if (OnTimer) {
                // The handler may destroy this timer: copy it first.
                const std::function<void()> handler = OnTimer;
                // No member may be touched after this call, since the timer may no longer exist.
                handler();
            }
        });
    }
    using TTimer::Start;
    void Start(int IntervalMs) override
    {
        FInterval = IntervalMs;
        FTimer.start(std::max(0, IntervalMs));
    }
    void Stop() override { FTimer.stop(); }
    bool IsActive() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

} // namespace

std::unique_ptr<TTimer> NewTimer(int IntervalMs, bool SingleShot, std::function<void()> OnTimer)
{
    std::unique_ptr<TTimer> timer;
    if (ITimerSource* source = platform::Service<ITimerSource>())
        timer = source->NewTimer();
    else
        timer = std::make_unique<TQtTimer>();
    timer->SetInterval(IntervalMs);
    timer->SingleShot = SingleShot;
    timer->OnTimer = std::move(OnTimer);
    return timer;
}

class TManualTimerSource::TManualTimer : public TTimer
{
public:
    explicit TManualTimer(TManualTimerSource* Source) : FSource(Source) { FSource->FTimers.push_back(this); }
    ~TManualTimer() override
    {
        if (FSource)
            std::erase(FSource->FTimers, this);
    }
    using TTimer::Start;
    void Start(int IntervalMs) override
    {
        FInterval = IntervalMs;
        FActive = true;
        // At least 1 ms ahead: at time 100 an interval of 0 is due at 101. Otherwise a repeating
        // timer of interval 0 would stay due and Advance would never end.
        FDue = FSource ? FSource->FNow + std::max(1, IntervalMs) : 0;
        FOrder = FSource ? ++FSource->FSequence : 0;
    }
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }

    // Null once the source is destroyed; the timer can still be started and stopped, but nothing
    // fires it.
    TManualTimerSource* FSource;
    bool FActive = false;
    qint64 FDue = 0;
    quint64 FOrder = 0;
};

TManualTimerSource::TManualTimerSource() = default;

TManualTimerSource::~TManualTimerSource()
{
    for (TManualTimer* timer : FTimers)
        timer->FSource = nullptr;
}

std::unique_ptr<TTimer> TManualTimerSource::NewTimer()
{
    return std::make_unique<TManualTimer>(this);
}

void TManualTimerSource::Advance(int Ms)
{
    const qint64 end = FNow + std::max(0, Ms);
    for (;;) {
        // Searched afresh on each pass, because a handler may start, stop, create or destroy
        // timers.
        TManualTimer* next = nullptr;
        for (TManualTimer* timer : FTimers)
            if (timer->FActive && timer->FDue <= end
                && (!next || timer->FDue < next->FDue || (timer->FDue == next->FDue && timer->FOrder < next->FOrder)))
                next = timer;
        if (!next)
            break;
        // The clock stands at the due time during the handler. With a repeating 4 ms timer started
        // at 0, Advance(10) fires at 4 and 8, then sets the time to 10 with the next firing due at
        // 12.
        FNow = next->FDue;
        // Settled before the handler runs, so a Stop or Start made inside it has the last word.
        if (next->SingleShot)
            next->FActive = false;
        else
            next->Start(next->Interval());
        if (next->OnTimer) {
            // The handler may destroy the timer: copy it first.
            const std::function<void()> handler = next->OnTimer;
            handler();
        }
    }
    FNow = end;
}

int TManualTimerSource::ActiveCount() const
{
    return int(std::count_if(FTimers.begin(), FTimers.end(), [](const TManualTimer* t) { return t->FActive; }));
}

} // namespace core
