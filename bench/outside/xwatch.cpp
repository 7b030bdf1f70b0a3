/*
 * Watches the top-level windows of an X display and plays the keyboard and mouse to them. Events
 * reach the object's state through Pump alone, which hands each one to Handle; that keeps the list
 * of mapped windows and appends changed rectangles, stamped with their time, for the probe to
 * read. The window and damage queries therefore show the state as of the last pumping. Input goes
 * out through XTest, so it lands on whatever has the focus or lies under the pointer, and Focus
 * has to come before Key.
 */
#include "bench/outside/xwatch.h"

#include <QEventLoop>
#include <QImage>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace probe {

namespace {

// A window that goes away between its creation and our request for its damage is
// normal for a program that starts and stops; Xlib's default handler would end the
// probe for it.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Waits in a Qt event loop rather than in poll, so that Qt's own events are served meanwhile.
// Whichever comes first ends it, data on the socket or the timer; the caller has to check which.
void WaitReadable(int Fd, int TimeoutMs)
{
    QEventLoop loop;
    QSocketNotifier notifier(Fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    // Qt's default coarse timer may be off by about 5%, which would blur the deadlines.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::max(0, TimeoutMs));
    loop.exec();
}

} // namespace

// Negative when B lies before A.
double Ms(Clock::time_point A, Clock::time_point B)
{
    return std::chrono::duration<double, std::milli>(B - A).count();
}

TXWatch::TXWatch()
{
    FDisplay = XOpenDisplay(nullptr);
    if (!FDisplay) {
        FError = "no X display (DISPLAY is not set or the server is not running)";
        return;
    }
    // The handler holds for the whole process, not for this connection alone. A failed request
    // then shows only in its return value, as in WindowSize and Grab.
    XSetErrorHandler(IgnoreXError);
    int major = 0, minor = 0, eventBase = 0, errorBase = 0;
    if (!XTestQueryExtension(FDisplay, &eventBase, &errorBase, &major, &minor)) {
        FError = "the X server has no XTEST extension";
        return;
    }
    if (!XDamageQueryExtension(FDisplay, &eventBase, &errorBase)) {
        FError = "the X server has no DAMAGE extension";
        return;
    }
    // Extension event numbers are given out by the server at run time, so this one cannot be a
    // case label in Handle. The base is that of DAMAGE, the second query having overwritten the
    // one of XTEST.
    FDamageEvent = eventBase + XDamageNotify;
    FRoot = DefaultRootWindow(FDisplay);
    // Selected before the tree is read, so that a window made in between is not missed; one that
    // shows up both ways is tracked once.
    XSelectInput(FDisplay, FRoot, SubstructureNotifyMask);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(FDisplay, FRoot, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Track(children[i]);
            XWindowAttributes attributes;
            if (XGetWindowAttributes(FDisplay, children[i], &attributes) && attributes.map_state == IsViewable)
                FMapped[children[i]] = ++FMapCount;
        }
        XFree(children);
    }
    XSync(FDisplay, False);
}

TXWatch::~TXWatch()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

void TXWatch::Track(unsigned long AWindow)
{
    if (!FTracked.insert(AWindow).second)
        return;
    // Raw rectangles are reported one by one as they are drawn, with no need to subtract the
    // damage before the next report.
    FDamageHandles[AWindow] = XDamageCreate(FDisplay, AWindow, XDamageReportRawRectangles);
}

void TXWatch::Handle(const void* AEvent)
{
    const auto* event = static_cast<const XEvent*>(AEvent);
    if (event->type == FDamageEvent) {
        const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(event);
        // The time is that of handling, not of drawing: events left in the queue while nobody
        // pumps are stamped late.
        FDamage.push_back(TDamage{Clock::now(), damage->drawable, damage->area.x, damage->area.y, damage->area.width,
                                  damage->area.height});
        return;
    }
    switch (event->type) {
    case CreateNotify:
        if (event->xcreatewindow.parent == FRoot) {
            if (FFirstCreated == Clock::time_point{})
                FFirstCreated = Clock::now();
            Track(event->xcreatewindow.window);
        }
        break;
    case MapNotify:
        if (event->xmap.event == FRoot) {
            Track(event->xmap.window);
            // The counter only grows, so a window hidden and shown again counts as the newest.
            FMapped[event->xmap.window] = ++FMapCount;
            FMappedAt[event->xmap.window] = Clock::now();
        }
        break;
    case UnmapNotify:
        if (event->xunmap.event == FRoot)
            FMapped.erase(event->xunmap.window);
        break;
    case DestroyNotify:
        FMapped.erase(event->xdestroywindow.window);
        // The server may give the same number to a later window, which Track would then skip if it
        // stayed here.
        FTracked.erase(event->xdestroywindow.window);
        FDamageHandles.erase(event->xdestroywindow.window);
        break;
    default:
        break;
    }
}

// True as soon as AStop holds, false at the deadline. AStop is asked after each event, so those
// behind the deciding one stay queued for the next call, and once more with the queue empty, so a
// condition that already holds needs no event.
bool TXWatch::Pump(Clock::time_point ADeadline, const std::function<bool()>& AStop)
{
    if (!FDisplay)
        return false;
    for (;;) {
        // XPending also flushes our requests and looks into Xlib's own queue; events already read
        // into it would not make the socket readable.
        while (XPending(FDisplay) > 0) {
            XEvent event;
            XNextEvent(FDisplay, &event);
            Handle(&event);
            if (AStop && AStop())
                return true;
        }
        if (AStop && AStop())
            return true;
        const auto now = Clock::now();
        if (now >= ADeadline)
            return false;
        // Rounded up: with 0.4 ms left it waits 1 ms, where 0 would spin until the deadline.
        WaitReadable(ConnectionNumber(FDisplay), int(std::ceil(Ms(now, ADeadline))));
    }
}

void TXWatch::PumpFor(int AMs)
{
    Pump(Clock::now() + std::chrono::milliseconds(AMs), {});
}

// In the order they were mapped, oldest first.
std::vector<unsigned long> TXWatch::MappedWindows() const
{
    std::vector<std::pair<uint64_t, unsigned long>> order;
    for (const auto& [window, n] : FMapped)
        order.emplace_back(n, window);
    std::sort(order.begin(), order.end());
    std::vector<unsigned long> windows;
    for (const auto& entry : order)
        windows.push_back(entry.second);
    return windows;
}

bool TXWatch::IsMapped(unsigned long AWindow) const
{
    return FMapped.count(AWindow) > 0;
}

Clock::time_point TXWatch::MappedAt(unsigned long AWindow) const
{
    const auto found = FMappedAt.find(AWindow);
    return found == FMappedAt.end() ? Clock::time_point{} : found->second;
}

// Windows still on the screen stay tracked for damage, but count as unmapped until they are mapped
// again.
void TXWatch::ForgetWindows()
{
    FMapped.clear();
    FMappedAt.clear();
    FFirstCreated = {};
    FDamage.clear();
}

void TXWatch::WindowSize(unsigned long AWindow, int& AWidth, int& AHeight) const
{
    AWidth = AHeight = 0;
    XWindowAttributes attributes;
    if (FDisplay && XGetWindowAttributes(FDisplay, AWindow, &attributes)) {
        AWidth = attributes.width;
        AHeight = attributes.height;
    }
}

void TXWatch::Key(const std::vector<std::string>& AChord)
{
    std::vector<KeyCode> codes;
    for (const std::string& name : AChord) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(FDisplay, symbol);
        // A name without a key on the current layout is dropped and the rest of the chord is still
        // sent. No Shift is added for a symbol that needs it.
        if (code)
            codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
    // Released in reverse: Control_L and o go Control down, o down, o up, Control up.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(FDisplay, *it, False, CurrentTime);
    XFlush(FDisplay);
}

void TXWatch::MoveTo(int ARootX, int ARootY)
{
    XTestFakeMotionEvent(FDisplay, -1, ARootX, ARootY, CurrentTime);
    XFlush(FDisplay);
}

void TXWatch::Click(int ARootX, int ARootY)
{
    MoveTo(ARootX, ARootY);
    XTestFakeButtonEvent(FDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(FDisplay, 1, False, CurrentTime);
    XFlush(FDisplay);
}

void TXWatch::WindowToRoot(unsigned long AWindow, int AX, int AY, int& ARootX, int& ARootY) const
{
    Window child = 0;
    ARootX = AX;
    ARootY = AY;
    if (FDisplay)
        XTranslateCoordinates(FDisplay, AWindow, FRoot, AX, AY, &ARootX, &ARootY, &child);
}

void TXWatch::Focus(unsigned long AWindow)
{
    XRaiseWindow(FDisplay, AWindow);
    XSetInputFocus(FDisplay, AWindow, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the request, so that keys sent next find the focus moved;
    // events that arrive stay queued.
    XSync(FDisplay, False);
}

void TXWatch::Resize(unsigned long AWindow, int AWidth, int AHeight)
{
    XMoveResizeWindow(FDisplay, AWindow, 0, 0, unsigned(AWidth), unsigned(AHeight));
    XSync(FDisplay, False);
}

// Only a request, as a window manager's close button makes it: the program may ask a question
// first or stay open.
void TXWatch::AskToClose(unsigned long AWindow)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = AWindow;
    event.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(FDisplay, AWindow, False, NoEventMask, &event);
    XFlush(FDisplay);
}

// An empty image when the window is gone or the server refuses the picture.
QImage TXWatch::Grab(unsigned long AWindow) const
{
    int w = 0, h = 0;
    WindowSize(AWindow, w, h);
    if (w <= 0 || h <= 0)
        return {};
    XImage* image = XGetImage(FDisplay, AWindow, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(w, h, QImage::Format_RGB32);
    // Copied row by row, since the server's rows may be padded differently from QImage's.
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < h; ++y)
            std::memcpy(result.scanLine(y), image->data + size_t(y) * size_t(image->bytes_per_line), size_t(w) * 4);
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                result.setPixel(x, y, uint(XGetPixel(image, x, y)) | 0xFF000000u);
    }
    XDestroyImage(image);
    return result;
}

QImage TXWatch::GrabScreen() const
{
    return Grab(FRoot);
}

} // namespace probe
