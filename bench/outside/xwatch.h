#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QImage;
struct _XDisplay;

namespace probe {

using Clock = std::chrono::steady_clock;

// Milliseconds from A to B.
double Ms(Clock::time_point A, Clock::time_point B);

// One change of pixels that the X server reported: when this client read it, the
// top-level window it fell in and the rectangle in that window's coordinates.
struct TDamage {
    Clock::time_point At;
    unsigned long Window = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    int64_t Area() const { return int64_t(Width) * Height; }
};

// What a user sees of other programs on an X display, from outside: the top-level
// windows as they are created and mapped, every change of their pixels (X DAMAGE),
// and input sent as if from the keyboard and the mouse (XTest).
class TXWatch {
public:
    TXWatch();
    ~TXWatch();
    TXWatch(const TXWatch&) = delete;
    TXWatch& operator=(const TXWatch&) = delete;

    // Empty when the display and both extensions are there, else why not.
    const std::string& Error() const { return FError; }

    // Reads what the server sent until Deadline or until Stop answers true (asked after
    // every event read and once when nothing is pending). Answers Stop's last answer.
    bool Pump(Clock::time_point Deadline, const std::function<bool()>& Stop);
    // Reads for Ms milliseconds.
    void PumpFor(int Ms);

    // The damage read since the last ClearDamage.
    const std::vector<TDamage>& Damage() const { return FDamage; }
    void ClearDamage() { FDamage.clear(); }

    // Top-level windows mapped now, in the order they were mapped.
    std::vector<unsigned long> MappedWindows() const;
    bool IsMapped(unsigned long Window) const;
    // When the window was mapped, and when the first top-level window was created
    // since ForgetWindows (the program's first word to the display).
    Clock::time_point MappedAt(unsigned long Window) const;
    Clock::time_point FirstCreatedAt() const { return FFirstCreated; }
    // Forgets the windows of a program that has gone.
    void ForgetWindows();
    void WindowSize(unsigned long Window, int& Width, int& Height) const;

    // Input as a user gives it. Key names are X key symbol names ("1", "Return",
    // "Control_L"); a chord presses its keys in order and lets them go in reverse.
    void Key(const std::vector<std::string>& Chord);
    void MoveTo(int RootX, int RootY);
    void Click(int RootX, int RootY);
    // Window coordinates to the screen's.
    void WindowToRoot(unsigned long Window, int X, int Y, int& RootX, int& RootY) const;
    // Makes Window the one that gets the keys.
    void Focus(unsigned long Window);
    void Resize(unsigned long Window, int Width, int Height);
    // Asks the window to close, as a window manager's close button does.
    void AskToClose(unsigned long Window);

    // The window's pixels now (32-bit, RGB).
    QImage Grab(unsigned long Window) const;
    QImage GrabScreen() const;

private:
    void Handle(const void* Event);
    void Track(unsigned long Window);

    _XDisplay* FDisplay = nullptr;
    unsigned long FRoot = 0;
    int FDamageEvent = 0;
    std::string FError;
    std::set<unsigned long> FTracked;
    std::map<unsigned long, uint64_t> FMapped; // window -> map order
    std::map<unsigned long, Clock::time_point> FMappedAt;
    Clock::time_point FFirstCreated{};
    uint64_t FMapCount = 0;
    std::map<unsigned long, unsigned long> FDamageHandles;
    std::vector<TDamage> FDamage;
};

} // namespace probe
