/*
 * Checks the life of the screen canvas maker, a service that StartUpModules installs and
 * ShutDownModules removes. CreateScreenCanvas asks that service for a new canvas and returns null
 * while none is installed. Each test therefore pairs start-up with shut-down, or the next would
 * not begin with nothing installed.
 */
#include "modules/fonts/listafonts.h"
#include "modules/graph/tecla3graph.h"
#include "modules/moduleunit.h"
#include "platform/runtime/services.h"
#include "render/text/qtfontcanvas.h"
#include "render/text/screencanvas.h"

#include <gtest/gtest.h>

using namespace modules;
using render::CreateScreenCanvas;
using render::ScreenCanvasMakerService;
using render::TQtFontMeasureCanvas;

TEST(ScreenCanvas, StartUpInstallsTheCanvasOverTheInstalledFontsAndShutDownRemovesIt)
{
    EXPECT_EQ(CreateScreenCanvas(), nullptr) << "nothing before start-up";
    StartUpModules();
    auto canvas = CreateScreenCanvas();
    ASSERT_NE(dynamic_cast<TQtFontMeasureCanvas*>(canvas.get()), nullptr);
    // The first canvas is still alive here, so the second cannot happen to get the same address.
    EXPECT_NE(CreateScreenCanvas().get(), canvas.get()) << "one canvas per conversion";

    // What the page conversion does with it: a font of the module measured on Liberation
    // Sans, the metric twin of Arial.
    const interfaces::TOutlineTextMetrics* otm = nullptr;
    TTecla3Font(interfaces::f3m_VKD2, {QStringLiteral("Arial CE"), 0, 0, 238, 700}).UpdateHandle(*canvas, otm);
    ASSERT_NE(otm, nullptr);
    EXPECT_EQ(otm->otmEMSquare, 2048u);
    EXPECT_EQ(otm->tmAscent, 13);
    EXPECT_EQ(ListaFonts().Count(), 1);

    ShutDownModules();
    EXPECT_EQ(ListaFonts().Count(), 0) << "the cache is emptied";
    EXPECT_EQ(SelectedFont(), 0);
    EXPECT_EQ(CreateScreenCanvas(), nullptr);
}

TEST(ScreenCanvas, TestsMayInstallAMakerOfTheirOwn)
{
    StartUpModules();
    int made = 0;
    // Has to come after start-up, so that it replaces the maker installed there. The lambda refers
    // to a local counter and is gone after shut-down, before that counter ends.
    platform::InstallService<ScreenCanvasMakerService>([&made] {
        ++made;
        return std::make_unique<TQtFontMeasureCanvas>();
    });
    EXPECT_NE(CreateScreenCanvas(), nullptr);
    EXPECT_EQ(made, 1);
    ShutDownModules();
    EXPECT_EQ(CreateScreenCanvas(), nullptr);
}
