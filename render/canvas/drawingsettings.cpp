/*
 * Holds the drawing settings in one static object that setters and getters share without a lock,
 * and passes failure messages to the installed sink or, without one, to the log. Only the
 * reporting path takes a mutex.
 */
#include "render/canvas/drawingsettings.h"

#include "core/files/applog.h"
#include "interfaces/moduleresourcehooks.h"
#include "platform/runtime/services.h"

#include <QMutex>
#include <QMutexLocker>

namespace render {

namespace {

struct TDrawingSettings
{
    QString footerText;
    bool footerReplacement = false;
    QStringList pictureFolders;
};

TDrawingSettings& Settings()
{
    static TDrawingSettings settings;
    return settings;
}

// Reports from several threads reach the sink one at a time.
QMutex& SinkMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

void SetFooterText(const QString& Value)
{
    Settings().footerText = Value;
    // Holds for an empty Value as well; the flag goes back to false only through
    // ResetDrawingSettings.
    Settings().footerReplacement = true;
}

QString FooterText()
{
    return Settings().footerText;
}

bool FooterReplacement()
{
    return Settings().footerReplacement;
}

void SetPictureFolders(const QStringList& folders)
{
    Settings().pictureFolders = folders;
}

QStringList PictureFolders()
{
    return Settings().pictureFolders;
}

void ReportDrawingError(const QString& message)
{
    // The lock is held while the sink runs and is not recursive, so a sink must not call
    // ReportDrawingError itself.
    QMutexLocker lock(&SinkMutex());
    try {
        if (const TDrawingErrorSink sink = platform::ServiceFromAnyThread<DrawingErrorSinkService>())
            sink(message);
        else
            core::WriteToLogFile(message);
    } catch (...) {
        // A report must never end a paint; the failure is already being reported.
    }
}

void ResetDrawingSettings()
{
    platform::ResetService<DrawingErrorSinkService>();
    platform::ResetService<interfaces::IModuleResourceHooks>();
    Settings() = TDrawingSettings{};
}

} // namespace render
