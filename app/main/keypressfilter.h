#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace app {

// Runs a function for the key presses of the watched object; its answer says whether
// the key was taken.
class TKeyPressFilter final : public QObject
{
public:
    explicit TKeyPressFilter(std::function<bool(QKeyEvent*)> Filter) : FFilter(std::move(Filter)) { }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        (void)Watched;
        return Event->type() == QEvent::KeyPress && FFilter(static_cast<QKeyEvent*>(Event));
    }

private:
    std::function<bool(QKeyEvent*)> FFilter;
};

} // namespace app
