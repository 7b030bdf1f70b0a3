#include "render/canvas/drawingsettings.h"

#include "core/files/applog.h"

#include <QMutex>
#include <QMutexLocker>

namespace render {

namespace {

struct TDrawingSettings
{
    QString footerText;
    bool footerReplacement = false;
    interfaces::IModuleResourceHooks* hooks = nullptr;
    QStringList pictureFolders;
    TDrawingErrorSink errorSink;
};

TDrawingSettings& Settings()
{
    static TDrawingSettings settings;
    return settings;
}

// Failures may be reported from the picture rasteriser's thread as well.
QMutex& SinkMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

void SetFooterText(const QString& Value)
{
    Settings().footerText = Value;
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

void SetModuleResourceHooks(interfaces::IModuleResourceHooks* hooks)
{
    Settings().hooks = hooks;
}

interfaces::IModuleResourceHooks* ModuleResourceHooks()
{
    return Settings().hooks;
}

void SetPictureFolders(const QStringList& folders)
{
    Settings().pictureFolders = folders;
}

QStringList PictureFolders()
{
    return Settings().pictureFolders;
}

void SetDrawingErrorSink(TDrawingErrorSink sink)
{
    QMutexLocker lock(&SinkMutex());
    Settings().errorSink = std::move(sink);
}

void ReportDrawingError(const QString& message)
{
    QMutexLocker lock(&SinkMutex());
    try {
        if (Settings().errorSink)
            Settings().errorSink(message);
        else
            core::WriteToLogFile(message);
    } catch (...) {
        // A report must never end a paint; the failure is already being reported.
    }
}

void ResetDrawingSettings()
{
    SetDrawingErrorSink(nullptr);
    Settings() = TDrawingSettings{};
}

} // namespace render
