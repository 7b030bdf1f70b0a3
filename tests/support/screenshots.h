#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

namespace testsupport {

// Where the window tests leave their pictures for a person to look at
// (<build>/screenshots/, made on first use).
inline QString ScreenshotFolder()
{
#ifdef FZ_SCREENSHOT_DIR
    const QString folder = QStringLiteral(FZ_SCREENSHOT_DIR);
#else
    const QString folder = QDir::temp().filePath(QStringLiteral("fz-screenshots"));
#endif
    QDir().mkpath(folder);
    return folder;
}

// Shows the widget (if hidden), lets it lay out and paint, and saves what it shows as
// <folder>/<Name>.png. Answers the file name, or empty when the picture could not be
// written.
inline QString SaveScreenshot(QWidget& Widget, const QString& Name)
{
    if (!Widget.isVisible())
        Widget.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QString file = QDir(ScreenshotFolder()).filePath(Name + QStringLiteral(".png"));
    return Widget.grab().save(file, "PNG") ? file : QString();
}

} // namespace testsupport
