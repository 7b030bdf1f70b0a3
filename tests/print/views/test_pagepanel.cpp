// Page panels over the test form: the painter holder, fitting and sizing, the paint
// routine into any painter, conversions and hit tests under rotation, layers.
#include "model/older/fielddefinition.h"
#include "model/older/fieldrectangle.h"
#include "model/older/formuldesign.h"
#include "model/older/graph.h"
#include "model/older/pagepainter.h"
#include "print/page/filledform.h"
#include "print/views/pagepanel.h"
#include "render/canvas/scaler.h"
#include "render/geometry/geometry.h"
#include "tests/print/views/panel_fixture.h"
#include "tests/support/testkit.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <gtest/gtest.h>

using print::TVKD2VCLCustomPagePanel;
using print::TVKD2VCLPagePanel;

namespace {

// 254 dpi: one pixel is 10 logical units.
QImage PpDevice()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    return image;
}

class PagePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        set = printtest::TestFormSet();
        panel.SetVCLFormuls(set.get());
        panel.SetFormulDefSymbol(QStringLiteral("TEST-1"));
        panel.SetFormulDefVersion(QStringLiteral("3"));
        panel.SetFormulDataID(QStringLiteral("DOC-1"));
        panel.SetPageDefID(1);
        panel.SetPageNum(1);
    }
    std::unique_ptr<print::TVKD2VCLFormuls> set;
    TVKD2VCLPagePanel panel;
};

} // namespace

TEST_F(PagePanelTest, ScalesNotAbove0Become1AndTheHolderFollowsTheSymbol)
{
    ASSERT_NE(panel.PagePainter(), nullptr);
    panel.SetScaleX(0);
    panel.SetScaleY(-5);
    EXPECT_EQ(panel.ScaleX(), 1);
    EXPECT_EQ(panel.ScaleY(), 1);
    EXPECT_EQ(panel.PagePainter()->Scale(), (render::TScaleXY{1, 1}));
    // Another symbol: the holder is rebuilt, and a symbol the set lacks has no page.
    panel.SetFormulDefSymbol(QStringLiteral("BRAK"));
    EXPECT_EQ(panel.PagePainter(), nullptr);
    EXPECT_EQ(panel.GetRect({100, 100}), (render::TRect{}));
    EXPECT_EQ(panel.GetPageDefinition(), nullptr);
    QImage image = PpDevice();
    QPainter painter(&image);
    panel.PaintTo(painter); // nothing to paint, nothing breaks
}

TEST_F(PagePanelTest, FittingTakesTheWidthLastAndAnOwnResizeDoesNotRefit)
{
    QImage device = PpDevice();
    panel.UpdateCanvas(&device);
    panel.resize(1050, 400); // A4 at 254 dpi is 2100 x 2970 pixels
    panel.SetAdjustVert(true);
    EXPECT_DOUBLE_EQ(panel.ScaleY(), 400.0 / 2970 * 100);
    EXPECT_DOUBLE_EQ(panel.ScaleX(), panel.ScaleY());
    panel.SetAdjustHorz(true);
    EXPECT_DOUBLE_EQ(panel.ScaleX(), 50);
    EXPECT_DOUBLE_EQ(panel.ScaleY(), 50);

    // The panel sizes itself to the page; that resize keeps the scale.
    panel.SetAutoSize(true);
    panel.show();
    EXPECT_TRUE(panel.AdjustPanelSize());
    QResizeEvent own(panel.size(), QSize(1050, 400));
    QCoreApplication::sendEvent(&panel, &own);
    EXPECT_EQ(panel.DisableAdjustPage, 0);
    EXPECT_EQ(panel.size(), QSize(1050, 1485));
    EXPECT_DOUBLE_EQ(panel.ScaleX(), 50);
    // A resize by the user re-fits.
    panel.SetAutoSize(false);
    panel.resize(2100, 1485);
    QResizeEvent user(QSize(2100, 1485), QSize(1050, 1485));
    QCoreApplication::sendEvent(&panel, &user);
    EXPECT_DOUBLE_EQ(panel.ScaleX(), 100);
}

TEST_F(PagePanelTest, APageMeasuredAs0IsNotFitted)
{
    QImage device = PpDevice();
    panel.UpdateCanvas(&device);
    panel.resize(0, 0);
    panel.SetScaleX(80);
    panel.SetAdjustHorz(true);
    EXPECT_DOUBLE_EQ(panel.ScaleX(), 1); // the empty client fits to the smallest scale
    // A page of no size: the scale stays.
    panel.SetPageDefID(999);
    panel.SetScaleX(80);
    panel.SetAdjustHorz(false);
    panel.SetAdjustHorz(true);
    EXPECT_DOUBLE_EQ(panel.ScaleX(), 80);
}

TEST_F(PagePanelTest, HitTestsFollowTheRotation)
{
    QImage device = PpDevice();
    panel.UpdateCanvas(&device);
    panel.SetRotateAngle(900);
    panel.AdjustPanelSize();
    const render::TRect page = panel.GetRect({100, 100});
    EXPECT_EQ(panel.DXY(), (render::TPoint{-page.Left, -page.Top}));
    // The centre of the rectangle element 10 (1000..5000 x 1000..3000), turned.
    render::TPoint centre{3000, 2000};
    render::RotatePoint(centre, panel.PagePainter()->RotatePoint(), 900);
    const render::TVKD2Scaler scaler(100.0f, 100.0f, &device);
    const render::TPoint turned = scaler.LogToPix(centre);
    const render::TPoint at{turned.X + panel.DXY().X, turned.Y + panel.DXY().Y};
    std::vector<model::TVKD2BasicGraph*> hit;
    panel.GetElementsByPoint(at, hit, true);
    ASSERT_FALSE(hit.empty());
    EXPECT_TRUE(std::any_of(hit.begin(), hit.end(), [](auto* e) { return e->ID() == 10; }));
    // The same point unturned lies elsewhere on the turned page.
    hit.clear();
    panel.GetElementsByPoint(render::TPoint{300 + panel.DXY().X, 200 + panel.DXY().Y}, hit, true);
    EXPECT_FALSE(std::any_of(hit.begin(), hit.end(), [](auto* e) { return e->ID() == 10; }));
}

TEST_F(PagePanelTest, ConversionsRoundTripThroughTheOffset)
{
    QImage device = PpDevice();
    panel.UpdateCanvas(&device);
    panel.SetMarginX(7);
    panel.SetMarginY(3);
    panel.AdjustPanelSize();
    EXPECT_EQ(panel.DXY(), (render::TPoint{7, 3}));
    EXPECT_EQ(panel.LPToDP(render::TPoint{1000, 2000}), (render::TPoint{107, 203}));
    EXPECT_EQ(panel.DPToLP(render::TPoint{107, 203}), (render::TPoint{1000, 2000}));
    EXPECT_EQ(panel.GetWindowRect({100, 100}), (render::TRect{0, 0, 2114, 2976}));
    EXPECT_EQ(panel.SizeOrgLog(), (render::TPoint{21000, 29700}));
}

TEST_F(PagePanelTest, LayersAreListedOnce)
{
    // The test form's caption is read up to its first blank.
    QStringList layers{QStringLiteral("dt=Dane")};
    panel.GetLayers(layers);
    panel.GetLayers(layers);
    EXPECT_EQ(layers, (QStringList{QStringLiteral("dt=Dane"), QStringLiteral("Main=Warstwa")}));
}

TEST_F(PagePanelTest, FieldsUnderThePointAndTheirEditorRectangles)
{
    QImage device = PpDevice();
    panel.UpdateCanvas(&device);
    panel.AdjustPanelSize();
    // The name field's label 21 (1000..9000 x 11000..11600).
    std::vector<model::TVKD2FieldDefinition*> fields;
    panel.GetFieldsByPoint(render::TPoint{500, 1130}, fields);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->Symbol(), QStringLiteral("NAZWISKO"));
    render::TRect r;
    bool hasRectangle = true;
    ASSERT_TRUE(panel.FindEditorRect(fields[0], r, hasRectangle));
    EXPECT_FALSE(hasRectangle);
    EXPECT_EQ(r.Left, 1000);
    EXPECT_EQ(r.Top, 11000);
    // The viewer adds a field rectangle; from then on it is the editor's rectangle.
    panel.AppendFieldsRectangle();
    ASSERT_TRUE(panel.FindEditorRect(fields[0], r, hasRectangle));
    EXPECT_TRUE(hasRectangle);
    render::TPoints points;
    EXPECT_TRUE(panel.FindPointsForDataField(fields[0], points, hasRectangle, true));
    EXPECT_EQ(points.size(), 4u);
}

// The page painted through the panel into an image equals the page renderer's image of
// the same page at the same resolution.
TEST_F(PagePanelTest, ThePanelPaintsWhatTheRendererDraws)
{
    print::TFilledForm form;
    ASSERT_TRUE(form.Load(testsupport::TestDataPath(QStringLiteral("older/pagerender_form.xml")),
                          testsupport::TestDataPath(QStringLiteral("older/pagerender_doc.xml"))));
    const QImage expected = form.RenderImage(1, 100);
    QImage image(expected.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(expected.dotsPerMeterX());
    image.setDotsPerMeterY(expected.dotsPerMeterY());
    image.fill(Qt::white);
    panel.UpdateCanvas(&image);
    panel.AdjustPanelSize();
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        panel.PaintTo(painter);
    }
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    if (differing != 0) {
        image.save(QStringLiteral("/tmp/print2-panel.png"));
        expected.save(QStringLiteral("/tmp/print2-renderer.png"));
    }
    EXPECT_EQ(differing, 0);
}
