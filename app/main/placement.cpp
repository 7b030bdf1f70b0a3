#include "app/main/placement.h"

#include "platform/runtime/stringlist.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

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
