#include "app/main/placement.h"

#include "platform/runtime/stringlist.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <QStringList>

namespace app {

TPlacement PlacementOf(const TStoredPlacement& Stored, QSize Designed, const QList<QRect>& Screens)
{
    TPlacement placement;
    if (Stored.Size.x() >= 100 && Stored.Size.y() >= 100)
        placement.Size = QSize(Stored.Size.x(), Stored.Size.y());
    const QSize size = placement.Size.value_or(Designed);
    const QRect window(Stored.Position, size);
    for (const QRect& screen : Screens) {
        const QRect shown = window.intersected(screen);
        if (shown.width() >= kPlacementMargin && shown.height() >= kPlacementMargin) {
            placement.Position = Stored.Position;
            break;
        }
    }
    placement.State = Stored.State == interfaces::wsMinimized ? interfaces::wsNormal : Stored.State;
    // Only a scale the zoom commands could have set is taken; anything else in the
    // profile (none, a damaged or hand-made value) leaves the designed one.
    const double scale = double(Stored.Scale);
    placement.Scale = scale >= kControlsScaleMin - 1e-6 && scale <= kControlsScaleMax + 1e-6
        ? std::clamp(scale, kControlsScaleMin, kControlsScaleMax)
        : 1.0;
    return placement;
}

QRect FitOnScreen(const QRect& Window, const QList<QRect>& Screens)
{
    if (Screens.isEmpty() || Window.isEmpty())
        return Window;
    // The area showing most of the window, else the nearest to its centre.
    const QRect* best = nullptr;
    qint64 bestShown = 0;
    for (const QRect& screen : Screens) {
        const QRect shown = Window.intersected(screen);
        const qint64 area = shown.isEmpty() ? 0 : qint64(shown.width()) * shown.height();
        if (area > bestShown) {
            bestShown = area;
            best = &screen;
        }
    }
    if (!best) {
        qint64 nearest = -1;
        for (const QRect& screen : Screens) {
            const QPoint gap = screen.center() - Window.center();
            const qint64 distance = qint64(gap.x()) * gap.x() + qint64(gap.y()) * gap.y();
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                best = &screen;
            }
        }
    }
    const QRect& area = *best;
    QRect fitted(Window.topLeft(), Window.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void FitWindowOnScreen(QWidget* Window)
{
    if (!Window)
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // The frame the desktop adds is known once the window was shown; until then the
    // window is its frame.
    const QRect frame = Window->isVisible() ? Window->frameGeometry() : Window->geometry();
    const QSize decoration = frame.size() - Window->geometry().size();
    const QRect fitted = FitOnScreen(frame, screens);
    if (fitted == frame)
        return;
    const QSize inner = fitted.size() - decoration;
    // A window whose controls ask for more than the screen holds (a large scale factor on
    // a small screen) is let shrink to it: it stays wholly on the screen, its controls
    // squeezed, rather than running past the screen's edge.
    const QSize least = Window->minimumSize().expandedTo(Window->minimumSizeHint());
    if (least.width() > inner.width() || least.height() > inner.height())
        Window->setMinimumSize(least.boundedTo(inner));
    Window->resize(inner);
    Window->move(fitted.topLeft());
}

void CentreWindowOver(QWidget* Window, const QRect& Over)
{
    if (!Window)
        return;
    QRect frame = Window->isVisible() ? Window->frameGeometry() : Window->geometry();
    frame.moveCenter(Over.center());
    Window->move(frame.topLeft());
    FitWindowOnScreen(Window);
}

QString FileFromCommandLine(const QStringList& Params, const QString& LastList)
{
    QString file;
    bool named = false;
    for (const QString& param : Params) {
        if (param.left(3).toUpper() == QStringLiteral("/O=")) {
            file = param.mid(3);
            named = true;
        } else if (param.left(2).toUpper() == QStringLiteral("/O")) {
            file = param.mid(2);
            named = true;
        }
    }
    if (!named && !Params.isEmpty() && QFileInfo(Params.constFirst()).isFile())
        file = Params.constFirst();
    if (file.isEmpty())
        return QString();
    platform::TStringList last;
    last.SetStrictDelimiter(true);
    last.SetCommaText(LastList);
    return last.IndexOf(file) >= 0 ? QString() : file;
}

} // namespace app
