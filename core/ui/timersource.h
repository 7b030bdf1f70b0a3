#pragma once

// The one source of the program's deferral, blink, debounce and hover timers. Every
// subsystem asks it for its timers, so that tests put a hand-driven source in its place
// and run them without waiting.

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace core {

// One timer: after Interval milliseconds it calls OnTimer from the event loop, once
// (single shot) or every Interval until stopped. Destroying it stops it, also from
// inside its own OnTimer. An interval of 0 or 1 means "after the current event".
class TTimer
{
public:
    virtual ~TTimer() = default;
    // (Re)starts the timer from now with the interval.
    virtual void Start(int IntervalMs) = 0;
    // Restarts with the interval it was last started with (or given at creation).
    void Start() { Start(FInterval); }
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    int Interval() const { return FInterval; }
    void SetInterval(int IntervalMs) { FInterval = IntervalMs; }

    bool SingleShot = true;
    std::function<void()> OnTimer;

protected:
    int FInterval = 0;
};

// The service slot (platform/runtime/services.h): tests install a source of their own;
// none installed means QTimer.
class ITimerSource
{
public:
    virtual ~ITimerSource() = default;
    virtual std::unique_ptr<TTimer> NewTimer() = 0;
};

// A new stopped timer from the installed source (QTimer when none is installed).
std::unique_ptr<TTimer> NewTimer(int IntervalMs, bool SingleShot, std::function<void()> OnTimer);

// A source driven by hand: time stands still until Advance moves it, firing every timer
// that falls due, in the order of their due times (equal times: started first).
class TManualTimerSource : public ITimerSource
{
public:
    TManualTimerSource();
    ~TManualTimerSource() override;
    std::unique_ptr<TTimer> NewTimer() override;

    // Moves the time forward by Ms milliseconds, firing what falls due on the way
    // (timers started by a firing timer fire too when they fall due in the span).
    void Advance(int Ms);
    // Fires what is due now and what an interval of 0 or 1 puts "after the current
    // event" (Advance(1)).
    void RunPending() { Advance(1); }
    // Timers running now.
    int ActiveCount() const;
    qint64 Now() const { return FNow; }

private:
    class TManualTimer;
    friend class TManualTimer;
    qint64 FNow = 0;
    quint64 FSequence = 0;
    std::vector<TManualTimer*> FTimers;
};

} // namespace core
