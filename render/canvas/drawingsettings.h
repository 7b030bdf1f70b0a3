#pragma once

// Process-wide settings of drawing and printing in the form model: the footer that
// printing puts on pages, the folders picture files may come from, and where drawing
// failures are reported. Main thread only; the tests reset them. The hooks into loaded
// form modules are the service interfaces::IModuleResourceHooks and the error sink
// the service DrawingErrorSinkService (platform/runtime/services.h).

#include <QString>
#include <QStringList>
#include <functional>

namespace interfaces {
class IModuleResourceHooks;
}

namespace render {

// Sets the footer text and switches footer replacement on for the rest of the process.
void SetFooterText(const QString& Value);
QString FooterText();
bool FooterReplacement();

// The folders a picture file named by a definition may lie in (the forms folder, the
// module's folder), tried in order.
void SetPictureFolders(const QStringList& folders);
QStringList PictureFolders();

// Receives failures of drawing (a picture refused, a bitmap that does not decode);
// without one they go to the application log. Installed as a service; reports may
// come from the picture rasteriser's thread as well.
using TDrawingErrorSink = std::function<void(const QString& message)>;
struct DrawingErrorSinkService
{
    using ServiceType = TDrawingErrorSink;
};
// Hands the message to the installed sink; never throws.
void ReportDrawingError(const QString& message);

// Back to the state of a fresh process, the module hooks and the error sink removed.
void ResetDrawingSettings();

} // namespace render
