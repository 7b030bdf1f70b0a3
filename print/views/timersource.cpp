/*
 * Hands out stopped timers, from the installed timer source if there is one and otherwise as
 * wrappers around QTimer, and implements a source whose clock is moved by hand. Manual timers
 * enrol themselves with their source, which fires them from Advance in due order. Timer and source
 * point at each other without ownership, so each one's destructor clears the other's link.
 */
#include "print/views/timersource.h"

#include "platform/runtime/services.h"

#include <QTimer>
#include <algorithm>

namespace print {

namespace {

class TQtPrintTimer : public TPrintTimer
{
public:
    TQtPrintTimer()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // Stopping before the handler runs keeps a Start made inside the handler in force.
            if (SingleShot)
                FTimer.stop();
            if (OnTimer) {
                // The handler may destroy this timer: copy it first.
                const std::function<void()> handler = OnTimer;
                handler();
            }
        });
    }
    using TPrintTimer::Start;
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

std::unique_ptr<TPrintTimer> NewPrintTimer(int IntervalMs, bool SingleShot, std::function<void()> OnTimer)
{
    std::unique_ptr<TPrintTimer> timer;
    if (IPrintTimerSource* source = platform::Service<IPrintTimerSource>())
        timer = source->NewTimer();
    else
        timer = std::make_unique<TQtPrintTimer>();
    timer->SetInterval(IntervalMs);
    timer->SingleShot = SingleShot;
    timer->OnTimer = std::move(OnTimer);
    return timer;
}

class TManualPrintTimerSource::TManualPrintTimer : public TPrintTimer
{
public:
    explicit TManualPrintTimer(TManualPrintTimerSource* Source) : FSource(Source) { FSource->FTimers.push_back(this); }
    ~TManualPrintTimer() override
    {
        if (FSource)
            std::erase(FSource->FTimers, this);
    }
    using TPrintTimer::Start;
    void Start(int IntervalMs) override
    {
        FInterval = IntervalMs;
        FActive = true;
        // At least 1 ms ahead, so a repeating timer of interval 0 still moves forward and Advance
        // can finish.
        FDue = FSource ? FSource->FNow + std::max(1, IntervalMs) : 0;
        FOrder = FSource ? ++FSource->FSequence : 0;
    }
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }

    TManualPrintTimerSource* FSource;
    bool FActive = false;
    qint64 FDue = 0;
    quint64 FOrder = 0;
};

TManualPrintTimerSource::TManualPrintTimerSource() = default;

TManualPrintTimerSource::~TManualPrintTimerSource()
{
    // Timers may outlive the source; a cleared link keeps their destructor and Start off it.
    for (TManualPrintTimer* timer : FTimers)
        timer->FSource = nullptr;
}

std::unique_ptr<TPrintTimer> TManualPrintTimerSource::NewTimer()
{
    return std::make_unique<TManualPrintTimer>(this);
}

// Fires what falls due, one timer at a time. A repeating 30 ms timer started at 0 fires at 30, 60
// and 90 during Advance(100) and is next due at 120.
void TManualPrintTimerSource::Advance(int Ms)
{
    const qint64 end = FNow + std::max(0, Ms);
    for (;;) {
        TManualPrintTimer* next = nullptr;
        // Searched afresh each round, because a handler may start, stop or destroy timers.
        for (TManualPrintTimer* timer : FTimers)
            if (timer->FActive && timer->FDue <= end
                && (!next || timer->FDue < next->FDue || (timer->FDue == next->FDue && timer->FOrder < next->FOrder)))
                next = timer;
        if (!next)
            break;
        FNow = next->FDue;
        // Rearmed before the handler, so that a Stop made there holds and the timer is not touched
        // afterwards.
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

int TManualPrintTimerSource::ActiveCount() const
{
    return int(std::count_if(FTimers.begin(), FTimers.end(), [](const TManualPrintTimer* t) { return t->FActive; }));
}

} // namespace print
