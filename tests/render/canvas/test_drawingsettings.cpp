/*
 * Checks the drawing settings that the process shares: a footer text, even an empty one, switches
 * footer replacement on until a reset, and an error report reaches the installed sink without
 * letting that sink's exception escape.
 */
#include "platform/runtime/services.h"
#include "render/canvas/drawingsettings.h"

#include <gtest/gtest.h>

using namespace render;

namespace {

TEST(DrawingSettings, FooterReplacementStaysOnOnceSet)
{
    ResetDrawingSettings();
    EXPECT_FALSE(FooterReplacement());
    EXPECT_TRUE(FooterText().isEmpty());
    SetFooterText(QStringLiteral("Wydruk z programu"));
    EXPECT_TRUE(FooterReplacement());
    SetFooterText(QString()); // an empty footer still replaces
    EXPECT_TRUE(FooterReplacement());
    EXPECT_TRUE(FooterText().isEmpty());

    QStringList reports;
    platform::InstallService<DrawingErrorSinkService>([&](const QString& m) { reports << m; });
    ReportDrawingError(QStringLiteral("x"));
    // Installing again replaces the first sink, so y never reaches the list.
    platform::InstallService<DrawingErrorSinkService>([](const QString&) { throw std::runtime_error("sink"); });
    ReportDrawingError(QStringLiteral("y")); // a failing sink never ends the paint
    EXPECT_EQ(reports, QStringList{QStringLiteral("x")});

    ResetDrawingSettings();
    EXPECT_FALSE(FooterReplacement());
}

} // namespace
