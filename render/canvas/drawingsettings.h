#pragma once

// Process-wide settings of drawing and printing in the form model: the footer that
// printing puts on pages, the hooks into loaded form modules, the folders picture
// files may come from, and where drawing failures are reported. Main thread only;
// the tests reset them.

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

// The module hooks (not owned); null removes them.
void SetModuleResourceHooks(interfaces::IModuleResourceHooks* hooks);
interfaces::IModuleResourceHooks* ModuleResourceHooks();

// The folders a picture file named by a definition may lie in (the forms folder, the
// module's folder), tried in order.
void SetPictureFolders(const QStringList& folders);
QStringList PictureFolders();

// Receives failures of drawing (a picture refused, a bitmap that does not decode);
// the default writes them to the application log. Never throws.
using TDrawingErrorSink = std::function<void(const QString& message)>;
void SetDrawingErrorSink(TDrawingErrorSink sink);
void ReportDrawingError(const QString& message);

// Back to the state of a fresh process.
void ResetDrawingSettings();

} // namespace render
