/*
 * Paints the SVG element into a recording graphic, replays the recording into an image and samples
 * pixels. The fixture serves a green square as a module resource while the cases pass a red one as
 * hex text, so the colour at the centre tells which source won. Services are installed before each
 * test. A second test covers the parameters, their long and short keys, and copying.
 */
#include "fakedesign.h"

#include "interfaces/moduleresourcehooks.h"
#include "model/older/shapes.h"
#include "platform/runtime/services.h"
#include "render/canvas/drawingsettings.h"
#include "render/pictures/svgimage.h"
#include "tests/support/fake_modules.h"

#include <gtest/gtest.h>
#include <map>

using namespace model;
using testsupport::FakeDesign;
using testsupport::FakeModules;
using testsupport::Replay;

namespace {

using platform::Variant;

QByteArray Square(const char* colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"")
        + colour + "\"/></svg>";
}

class SvgElement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key is upper case with an underscore, yet the cases ask for "herb.svg" and expect
        // this entry, so the name is converted on its way to the lookup.
        modules.resources[QStringLiteral("HERB_SVG")] = Square("#00ff00");
        platform::InstallService<interfaces::IModuleResourceHooks>(&modules);
        platform::InstallService<core::IModuleResources>(&modules);
        // Drawing errors are swallowed, so a case is judged only by its record count and pixels.
        platform::InstallService<DrawingErrorSinkService>([](const QString&) {});
    }
    void TearDown() override
    {
        platform::ResetService<core::IModuleResources>();
        ResetDrawingSettings();
    }
    FakeModules modules;
};

TEST_F(SvgElement, ResolvesInOrderAndDraws)
{
    const QString redHex = QString::fromLatin1(Square("#ff0000").toHex());
    struct Case
    {
        const char* name;
        QString hex, resName, module;
        uintptr_t instance;
        QColor expected; // white: nothing drawn
    };
    // The module symbol matches in any case ("pit-11"). With "PIT-8" the hex text takes over.
    // Without text or symbol, instance 7 supplies the resource, and without a name that instance
    // alone draws nothing.
    const Case cases[] = {
        {"module resource before the text", redHex, QStringLiteral("herb.svg"), QStringLiteral("pit-11"), 0, Qt::green},
        {"module not loaded: the text", redHex, QStringLiteral("herb.svg"), QStringLiteral("PIT-8"), 0, Qt::red},
        {"own module's resource", {}, QStringLiteral("herb.svg"), {}, 7, Qt::green},
        {"nothing at all", {}, {}, {}, 7, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesign d;
        TVKD2SVG svg(&d);
        svg.SetResInstance(c.instance);
        // The square covers 10 to 90, so the probe at (50, 50) lies inside it and the one at (5,
        // 5) must stay white.
        svg.AddParamValues(QStringLiteral("XY"),
                           {Variant(int32_t(10)), Variant(int32_t(10)), Variant(int32_t(90)), Variant(int32_t(90))});
        if (!c.hex.isEmpty())
            svg.AddParamValues(QStringLiteral("SH"), {Variant(c.hex)});
        if (!c.resName.isEmpty())
            svg.AddParamValues(QStringLiteral("RES"), {Variant(c.resName)});
        if (!c.module.isEmpty())
            svg.AddParamValues(QStringLiteral("RMS"), {Variant(c.module)});
        TVKD2MetaGraphic g;
        TPaintParams params;
        params.MetaGraphic = &g;
        svg.Paint(&params);
        EXPECT_EQ(g.Count(), c.expected == QColor(Qt::white) ? 0 : 1);
        const QImage image = Replay(g);
        EXPECT_EQ(image.pixelColor(50, 50), c.expected) << image.pixelColor(50, 50).name().toStdString();
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    }
}

TEST_F(SvgElement, ParametersAndCopies)
{
    FakeDesign d;
    TVKD2SVG svg(&d);
    // The blank between the hex pairs is dropped: "3c 73" is kept as "3c73".
    svg.AddParamValues(QStringLiteral("SVGHEX"), {Variant(QStringLiteral("3c 73"))});
    svg.AddParamValues(QStringLiteral("RESNAME"), {Variant(QStringLiteral("a.svg"))});
    svg.AddParamValues(QStringLiteral("RESMODULESYMBOL"), {Variant(QStringLiteral("PIT-11"))});
    EXPECT_EQ(svg.HEX(), QByteArray("3c73"));
    std::unique_ptr<TVKD2BasicGraph> copy(svg.GetDuplicate(true));
    auto* s2 = static_cast<TVKD2SVG*>(copy.get());
    EXPECT_EQ(s2->HEX(), svg.HEX());
    EXPECT_EQ(s2->ResName(), QStringLiteral("a.svg"));
    EXPECT_EQ(s2->ResModuleSymbol(), QStringLiteral("PIT-11"));
    QString key;
    TVariants values;
    bool isNull = true;
    // The value was set under the long key RESMODULESYMBOL but is reported under the short one,
    // RMS.
    ASSERT_TRUE(svg.GetParamValues(4, key, values, isNull));
    EXPECT_EQ(key, QStringLiteral("RMS"));
    EXPECT_EQ(values.at(0).AsString(), QStringLiteral("PIT-11"));
}

} // namespace
