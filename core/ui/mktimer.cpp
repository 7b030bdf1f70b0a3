#include "core/ui/mktimer.h"
#include "core/base/diagnostics.h"

#include <QTimer>
#include <QtGlobal>
#include <exception>

namespace core {

TMKTimer::TMKTimer(QObject* AOwner) : QObject(AOwner), FTimer(new QTimer(this))
{
    connect(FTimer, &QTimer::timeout, this, [this] { Timer(); });
}

TMKTimer::~TMKTimer()
{
    FEnabled = false;
    FTimer->stop();
}

void TMKTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TMKTimer::SetInterval(int Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TMKTimer::SetOnTimer(TNotifyEvent Value)
{
    FOnTimer = std::move(Value);
    UpdateTimer();
}

bool TMKTimer::TimerActive() const
{
    return FTimer->isActive();
}

void TMKTimer::Timer()
{
    if (!FOnTimer)
        return;
    // Runs from the event loop, which must not see an exception.
    platform::LogNeverThrow(lcCore(), "TMKTimer: the timer handler", [this] { FOnTimer(this); });
}

void TMKTimer::UpdateTimer()
{
    FTimer->stop();
    if (FInterval != 0 && FEnabled && FOnTimer) {
        // A negative interval is refused like any timer the system will not start.
        if (FInterval > 0)
            FTimer->start(FInterval);
        if (!FTimer->isActive())
            throw EOutOfResources(QStringLiteral("Nie ma więcej wolnych \"timer-ów\""));
    }
}

} // namespace core
