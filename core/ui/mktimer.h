#pragma once

#include "platform/runtime/exception.h"

#include <QObject>
#include <functional>

class QTimer;

namespace core {

// The system refused a resource (here: a timer).
class EOutOfResources : public platform::Exception
{
public:
    using Exception::Exception;
};

// A timer component: while Enabled, Interval is not 0 and OnTimer is set, it calls
// OnTimer every Interval milliseconds from the event loop of its thread.
class TMKTimer : public QObject
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TMKTimer(QObject* AOwner = nullptr);
    ~TMKTimer() override;

    // Each of the setters restarts the timer from the current settings (a value equal
    // to the current one is ignored, except for OnTimer). Raises EOutOfResources "Nie
    // ma więcej wolnych "timer-ów"" when the system does not start the timer.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int Interval() const { return FInterval; }
    void SetInterval(int Value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

    // True while a system timer runs.
    bool TimerActive() const;

protected:
    // Calls OnTimer; what the handler raises is logged and dropped.
    virtual void Timer();

private:
    void UpdateTimer();

    bool FEnabled = true;
    int FInterval = 1000;
    TNotifyEvent FOnTimer;
    QTimer* FTimer; // a child of this object
};

} // namespace core
