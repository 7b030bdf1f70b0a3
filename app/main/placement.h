#pragma once

#include "interfaces/userprofile.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace app {

// A window's stored placement (the user profile's window parameters).
struct TStoredPlacement
{
    QPoint Position;
    QPoint Size; // width, height
    interfaces::TWindowState State = interfaces::wsNormal;
    float Scale = 1.0F;
};

// What a window takes of its stored placement.
struct TPlacement
{
    std::optional<QPoint> Position; // none: the designed position stays
    std::optional<QSize> Size; // none: the designed size stays
    interfaces::TWindowState State = interfaces::wsNormal;
    double Scale = 1.0;
};

// The range of the window's controls scale that the zoom commands keep to.
inline constexpr double kControlsScaleMin = 1.0;
inline constexpr double kControlsScaleMax = 1.5;

// The least part of a window, in pixels each way, that must lie on an available
// screen for its stored position to be taken.
inline constexpr int kPlacementMargin = 50;

// The placement a window of the designed size takes on screens whose available
// areas are Screens: the stored size when both its sides are 100 or more; the stored
// position only when the window's rectangle there shows at least kPlacementMargin
// pixels each way on one available screen (so a negative position or one from a
// screen that is gone never opens the window out of sight); the stored state, a
// minimised one made normal; the stored scale when it lies in the zoom commands'
// range (1 when none is stored or it lies outside).
TPlacement PlacementOf(const TStoredPlacement& Stored, QSize Designed, const QList<QRect>& Screens);

// Where a window of rectangle Window (its frame) opens wholly on one of the available
// areas Screens: on the one showing most of it (the nearest when none does), made no
// larger than that area and moved just as far as it must. Window unchanged without
// screens.
QRect FitOnScreen(const QRect& Window, const QList<QRect>& Screens);

// Moves and, where it must, shrinks a top-level window so that its frame lies wholly on
// one available screen area (FitOnScreen over the screens Qt knows).
void FitWindowOnScreen(QWidget* Window);

// Centres a window over another (Over, a frame rectangle), then fits it on the screen.
void CentreWindowOver(QWidget* Window, const QRect& Over);

// The file the command line names (Params without the program): the last "/O=" or
// "/O" switch (in any letter case) with the path joined to it; else the first
// parameter when it names an existing file. Empty when none, or when the file is in
// LastList (the comma text of the files opened last).
QString FileFromCommandLine(const QStringList& Params, const QString& LastList);

} // namespace app
