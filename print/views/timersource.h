#pragma once
// The one source of the print views' timers: the viewer's cursor, drag and layout
// timers, the in-place editor's caret blink and the correction editor's blink and
// refresh all ask it, so that tests put a hand-driven source in its place and run them
// without waiting.
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace print {

// One timer: after Interval milliseconds it calls OnTimer from the event loop, once
// (single shot) or every Interval until stopped. Destroying it stops it, also from
// inside its own OnTimer.
class TPrintTimer
{
public:
    virtual ~TPrintTimer() = default;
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
class IPrintTimerSource
{
public:
    virtual ~IPrintTimerSource() = default;
    virtual std::unique_ptr<TPrintTimer> NewTimer() = 0;
};

// A new stopped timer from the installed source (QTimer when none is installed).
std::unique_ptr<TPrintTimer> NewPrintTimer(int IntervalMs, bool SingleShot, std::function<void()> OnTimer);

// A source driven by hand: time stands still until Advance moves it, firing every timer
// that falls due, in the order of their due times (equal times: started first).
class TManualPrintTimerSource : public IPrintTimerSource
{
public:
    TManualPrintTimerSource();
    ~TManualPrintTimerSource() override;
    std::unique_ptr<TPrintTimer> NewTimer() override;

    // Moves the time forward by Ms milliseconds, firing what falls due on the way
    // (timers started by a firing timer fire too when they fall due in the span).
    void Advance(int Ms);
    // Timers running now.
    int ActiveCount() const;
    qint64 Now() const { return FNow; }

private:
    class TManualPrintTimer;
    friend class TManualPrintTimer;
    qint64 FNow = 0;
    quint64 FSequence = 0;
    std::vector<TManualPrintTimer*> FTimers;
};

} // namespace print
