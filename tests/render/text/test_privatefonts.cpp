/*
 * Checks that font files can be added for the program's own use and taken back, and that the class
 * can be installed as the process-wide font service. Requests for one file are counted, so its
 * families stay available until the last request is withdrawn. The tests use a temporary copy of
 * an installed font.
 */
#include "render/text/privatefonts.h"

#include "platform/runtime/services.h"

#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A copy of the pinned DejaVu Sans under a name of the test's own.
QString CopyOfDejaVuSans(const QTemporaryDir& folder)
{
    const QString source = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  QStringLiteral("fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QString copy = folder.filePath(QStringLiteral("modul.ttf"));
    // An empty path covers both a missing font and a failed copy; the caller then skips its test
    // instead of failing it.
    if (source.isEmpty() || !QFile::copy(source, copy))
        return QString();
    return copy;
}

TEST(QtPrivateFonts, AddsAFileOnceAndRemovesItWithTheLastRequest)
{
    QTemporaryDir folder;
    const QString file = CopyOfDejaVuSans(folder);
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    render::TQtPrivateFonts fonts;
    ASSERT_TRUE(fonts.AddFontFile(file));
    ASSERT_TRUE(fonts.AddFontFile(file));
    EXPECT_EQ(fonts.Families(file), QStringList{QStringLiteral("DejaVu Sans")});
    fonts.RemoveFontFile(file);
    // Two requests were made, so the first removal leaves one and the font stays.
    EXPECT_FALSE(fonts.Families(file).isEmpty());
    fonts.RemoveFontFile(file);
    EXPECT_TRUE(fonts.Families(file).isEmpty());
}

TEST(QtPrivateFonts, RefusesAFileThatIsNoFont)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("zla.ttf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a font");
    // Closed first, so that the buffered text is on disk when the file is read as a font.
    f.close();
    render::TQtPrivateFonts fonts;
    EXPECT_FALSE(fonts.AddFontFile(file));
    // Removing a file that was never accepted has to be harmless.
    fonts.RemoveFontFile(file); // nothing to take back
}

TEST(QtPrivateFonts, InstallsItselfAsTheService)
{
    render::InstallQtPrivateFonts();
    EXPECT_NE(platform::Service<interfaces::IPrivateFonts>(), nullptr);
    render::ResetQtPrivateFonts();
    EXPECT_EQ(platform::Service<interfaces::IPrivateFonts>(), nullptr);
}

} // namespace
