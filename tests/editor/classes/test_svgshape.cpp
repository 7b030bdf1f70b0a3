// The SVG shape: the bitmap bound, the 50 ms debounce before one rasterisation, the
// hand-over of finished renderings (older ones dropped, none after the shape went),
// the module's preview, and the editor unit's small services.

#include "editor/classes/htmlpages.h"
#include "editor/classes/shapes.h"
#include "editor/classes/svgraster.h"
#include "editor/classes/unitservices.h"
#include "model/newer/graphics.h"
#include "platform/runtime/services.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/fake_modules.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace editor;

namespace {

// A picture whose renderings are plain red; renderings of GateWidth wait until the
// gate opens.
class TSvgShapeFakeImage : public platform::Implements<core::TTarn2LibInterfacedObject, render::ISVGImage>
{
public:
    void SetLayers(const QString&) override { }
    QString GetLayers() override { return {}; }
    int32_t GetID() override { return 1; }
    QImage GetSVGBitmap(float, float, bool, render::TSVGComponentParams) override { return {}; }
    bool GetSVGMetafile(QPainter*, float, float, bool, render::TSVGComponentParams) override { return false; }
    // Runs on the job's side while the test waits on its own thread. The request is noted and
    // announced before the gate is reached, so WaitRequests can return while this rendering is
    // still held. The recorded size is the one asked for; extraWidth changes the bitmap alone. The
    // new bitmap passes to the caller.
    render::TMainBitmap* CreateBitmap(float W, float H, bool Stretch, render::TSVGComponentParams) override
    {
        std::unique_lock lock(mutex);
        requests.push_back(QSize(int(std::lround(W)), int(std::lround(H))));
        stretched = stretched || Stretch;
        changed.notify_all();
        // Waiting releases the mutex, so a rendering of another width can overtake this one. After
        // Close(300) a width of 300 stays here while 200 goes straight through.
        changed.wait(lock, [&] { return gateOpen || int(std::lround(W)) != gateWidth; });
        QImage image(int(std::lround(W)) + extraWidth, int(std::lround(H)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return new render::TMainBitmap(image);
    }

    void Close(int Width)
    {
        const std::lock_guard lock(mutex);
        gateOpen = false;
        gateWidth = Width;
    }
    void Open()
    {
        const std::lock_guard lock(mutex);
        gateOpen = true;
        changed.notify_all();
    }
    // Waits until Count renderings were asked for.
    bool WaitRequests(size_t Count)
    {
        // The time limit turns a rendering that never starts into a false result instead of a
        // hanging test.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return requests.size() >= Count; });
    }
    // Renderings come out this much wider than asked.
    int extraWidth = 0;
    // Returns a copy made under the lock, as a running job may still append to the list.
    std::vector<QSize> Requests()
    {
        const std::lock_guard lock(mutex);
        return requests;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QSize> requests;
    bool gateOpen = true, stretched = false;
    int gateWidth = -1;
};

// The shape painted at a scale into a white canvas; the canvas comes back.
QImage SvgShapePaint(TMainSVG& Shape, double Scale)
{
    QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The scale plays the part of the zoom: a shape of 100 by 50 painted at 4 needs a bitmap of
    // 400 by 200. On the white canvas a white pixel shows that nothing was drawn there.
    painter.scale(Scale, Scale);
    Shape.Paint(painter);
    return canvas;
}

// The jobs end and their notices reach the shapes.
void SvgShapeSettle()
{
    // A failed ASSERT leaves this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(WaitForSVGRasterJobs(10000));
    // Has to follow the wait: the notices are delivered through the event queue, and events
    // handled earlier could miss one that is still to be posted.
    QCoreApplication::processEvents();
}

platform::IntfPtr<TMainSVG> SvgShapeWithFake(TSvgShapeFakeImage* Image, double W, double H)
{
    auto shape = core::NewIntf<TMainSVG>();
    shape->SetSize(W, H);
    shape->SetSVGImage(platform::IntfPtr<render::ISVGImage>(static_cast<render::ISVGImage*>(Image)));
    return shape;
}

QByteArray SvgShapeSquare(const char* Colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                      "<rect width=\"10\" height=\"10\" fill=\"")
        + Colour + QByteArray("\"/></svg>");
}

} // namespace

// One factor serves both sides, so the proportions are kept. It is a power of two: 40000 needs
// four halvings to reach 2500, giving 1/16, and the 400 beside it becomes 25.
TEST(SvgShape, TheBitmapIsHalvedUntilBothSidesAreWithinTheBound)
{
    struct
    {
        double w, h, bw, bh;
    } cases[] = {
        {9000, 100, 2250, 25}, // 4000 exceeded twice
        {4000, 4000, 4000, 4000}, // on the bound
        {4001, 10, 2000.5, 5},    {40000, 400, 2500, 25}, // a 100:1 picture
        {400, 40000, 25, 2500}, // 1:100: the height bounds it
        {100, 50, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        const double f = TMainSVG::BitmapFactor(c.w, c.h);
        EXPECT_DOUBLE_EQ(c.w * f, c.bw);
        EXPECT_DOUBLE_EQ(c.h * f, c.bh);
    }
}

TEST(SvgShape, PaintsWithin50MsStartOneRasterisationAndTheOldBitmapIsStretchedMeanwhile)
{
    // Time moves by Advance alone. The paints fall at 0, 20 and 40 ms, and the check at 80 ms is
    // past 50 ms from the first paint but only 40 ms from the last, so a timer that was not
    // restarted would already have fired.
    testsupport::ManualTimers timers;
    platform::IntfPtr<TSvgShapeFakeImage> image(core::New<TSvgShapeFakeImage>());
    auto shape = SvgShapeWithFake(image.Get(), 100, 50);
    // The counter is shared with other tests in the process, so only differences from this value
    // are compared.
    const int64_t started = SVGRasterJobsStarted();

    // Three sizes 20 ms apart: the timer restarts each time.
    EXPECT_EQ(SvgShapePaint(*shape, 2).pixelColor(10, 10), QColor(Qt::white));
    timers.Advance(20);
    SvgShapePaint(*shape, 3);
    timers.Advance(20);
    SvgShapePaint(*shape, 4);
    timers.Advance(40);
    EXPECT_EQ(timers.source.ActiveCount(), 1);
    EXPECT_EQ(SVGRasterJobsStarted(), started);
    // 50 ms after the last paint that found the size changed: one rendering, then the
    // finished bitmap is drawn.
    timers.Advance(10);
    EXPECT_EQ(timers.source.ActiveCount(), 0);
    SvgShapePaint(*shape, 4);
    EXPECT_EQ(SVGRasterJobsStarted(), started + 1);
    SvgShapeSettle();
    EXPECT_FALSE(shape->RasteriserUnderWay());
    // Only the last of the three sizes was asked for; 200 by 100 and 300 by 150 were passed over.
    EXPECT_EQ(image->Requests(), (std::vector<QSize>{QSize(400, 200)}));
    EXPECT_EQ(shape->ZBitmap().Width(), 400);
    EXPECT_EQ(shape->ZBitmap().Size(), 400 * 200);
    const QImage shown = SvgShapePaint(*shape, 4);
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(410, 10), QColor(Qt::white));
    EXPECT_EQ(timers.source.ActiveCount(), 0); // the right size: nothing scheduled

    // Zoomed in: the held bitmap is drawn over the whole new size at once, and one
    // rendering at the new size follows.
    const QImage stretched = SvgShapePaint(*shape, 5);
    // This point lies near the far corner of the 500 by 250 area, which the held 400 by 200 bitmap
    // reaches only when stretched.
    EXPECT_EQ(stretched.pixelColor(490, 240), QColor(Qt::red));
    EXPECT_EQ(timers.source.ActiveCount(), 1);
    timers.Advance(50);
    SvgShapePaint(*shape, 5);
    SvgShapeSettle();
    EXPECT_EQ(image->Requests().back(), QSize(500, 250));
    EXPECT_EQ(SVGRasterJobsStarted(), started + 2);
}

TEST(SvgShape, ARenderingOfAnotherWidthIsNotAskedForAgain)
{
    testsupport::ManualTimers timers;
    platform::IntfPtr<TSvgShapeFakeImage> image(core::New<TSvgShapeFakeImage>());
    // Set before any job runs, since it is written without the lock. The shape asks for 200 and
    // gets 201; if it compared the held bitmap's width with the wanted one, each paint would
    // schedule another rendering.
    image->extraWidth = 1;
    auto shape = SvgShapeWithFake(image.Get(), 100, 50);
    SvgShapePaint(*shape, 2);
    timers.Advance(50);
    SvgShapePaint(*shape, 2);
    SvgShapeSettle();
    EXPECT_EQ(shape->ZBitmap().Width(), 201);
    SvgShapePaint(*shape, 2);
    EXPECT_EQ(timers.source.ActiveCount(), 0);
    EXPECT_EQ(image->Requests().size(), 1u);
}

TEST(SvgShape, AnOlderRenderingFinishingLastIsDropped)
{
    platform::IntfPtr<TSvgShapeFakeImage> image(core::New<TSvgShapeFakeImage>());
    auto shape = SvgShapeWithFake(image.Get(), 100, 50);
    image->Close(300);
    shape->StartRasteriser(300, 150);
    // The first job must be inside the gate before the second starts, or the order in which they
    // finish would be left to chance.
    ASSERT_TRUE(image->WaitRequests(1));
    shape->StartRasteriser(200, 100);
    ASSERT_TRUE(image->WaitRequests(2));
    QElapsedTimer waited;
    waited.start();
    // Waiting for all jobs is no use here, because the one at the gate cannot end yet. The loop
    // handles no events, so it also shows that a finished bitmap is put in place without them.
    while (shape->ZBitmap().Width() != 200 && waited.elapsed() < 10000)
        QThread::msleep(2);
    ASSERT_EQ(shape->ZBitmap().Width(), 200);
    image->Open();
    SvgShapeSettle();
    EXPECT_EQ(shape->ZBitmap().Width(), 200);
    EXPECT_FALSE(shape->RasteriserUnderWay());
}

TEST(SvgShape, AShapeDestroyedWhileItsRenderingRunsIsLeftAlone)
{
    platform::IntfPtr<TSvgShapeFakeImage> image(core::New<TSvgShapeFakeImage>());
    image->Close(400);
    {
        auto shape = SvgShapeWithFake(image.Get(), 100, 50);
        shape->StartRasteriser(400, 200);
        // Makes sure the rendering is under way before the shape goes at the end of this block;
        // otherwise the case might not arise. The test's own pointer keeps the picture alive for
        // the checks below.
        ASSERT_TRUE(image->WaitRequests(1));
    }
    // The job finishes after the shape went; its notice finds nobody.
    image->Open();
    SvgShapeSettle();
    EXPECT_EQ(image->Requests().size(), 1u);
    EXPECT_EQ(SVGRasterJobsRunning(), 0);
}

TEST(SvgShape, TheModulesPreviewIsShownUntilTheRenderingArrives)
{
    testsupport::ManualTimers timers;
    testsupport::FakeModules modules;
    // The element asks for "Logo_svg", yet these upper-case entries are found, and the preview is
    // taken from the one ending in _BMP. Its data is PNG, which keeps the green exact for the
    // pixel check.
    modules.resources[QStringLiteral("LOGO_SVG")] = SvgShapeSquare("#0000ff");
    QImage preview(40, 20, QImage::Format_RGB32);
    preview.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "PNG");
    modules.resources[QStringLiteral("LOGO_BMP")] = png;
    platform::InstallService<interfaces::IModuleResourceHooks>(&modules);
    platform::InstallService<core::IModuleResources>(&modules);

    auto element = core::NewIntf<model::TVKD5SVG>();
    element->SetSVGResName(QStringLiteral("Logo_svg"));
    element->SetSVGResModuleSymbol(QStringLiteral("PIT-11"));
    {
        auto shape = core::NewIntf<TMainSVG>();
        shape->SetSize(100, 50);
        shape->SetGraphicSource(element->AsGraphic());
        EXPECT_EQ(shape->GraphicSource(), element->AsGraphic());
        const QImage first = SvgShapePaint(*shape, 2);
        // A width of 40 shows that the preview is held. Pixel 100, 50 lies outside its 40 by 20,
        // so green there means it was stretched over the shape.
        EXPECT_EQ(shape->ZBitmap().Width(), 40);
        EXPECT_EQ(first.pixelColor(100, 50), QColor(Qt::green));
        timers.Advance(50);
        SvgShapePaint(*shape, 2);
        SvgShapeSettle();
        EXPECT_EQ(shape->ZBitmap().Width(), 200);
        EXPECT_EQ(SvgShapePaint(*shape, 2).pixelColor(100, 50), QColor(Qt::blue));
    }
    // Without the module loaded the hex text is used (here none: nothing is drawn, and
    // a picture that gives nothing is not asked again at the same size).
    element->SetSVGResModuleSymbol(QStringLiteral("PIT-99"));
    {
        // A new shape starts without a bitmap, so nothing from the loaded module can show through.
        auto shape = core::NewIntf<TMainSVG>();
        shape->SetSize(100, 50);
        shape->SetGraphicSource(element->AsGraphic());
        SvgShapePaint(*shape, 2);
        EXPECT_EQ(shape->ZBitmap().Width(), 0);
        timers.Advance(50);
        SvgShapePaint(*shape, 2);
        SvgShapeSettle();
        EXPECT_EQ(shape->ZBitmap().Size(), 0);
        EXPECT_EQ(SvgShapePaint(*shape, 2).pixelColor(100, 50), QColor(Qt::white));
        EXPECT_EQ(timers.source.ActiveCount(), 0);
    }
    // Both services point at the local fake, so they must be removed before it is destroyed. An
    // ASSERT added above would return past these lines.
    platform::ResetService<core::IModuleResources>();
    platform::ResetService<interfaces::IModuleResourceHooks>();
}

namespace {

class TSvgShapeFakeViewer : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IHTMLViewerForm>
{
public:
    explicit TSvgShapeFakeViewer(intptr_t Handle) : handle(Handle) { }
    intptr_t handle;
    interfaces::TWideStr GetCurrentURL() noexcept override { return nullptr; }
    interfaces::WordBool OpenURL(const char16_t*, const char16_t*) noexcept override { return interfaces::WordTrue; }
    intptr_t GetHandle() noexcept override { return handle; }
    intptr_t GetWindowHandle() noexcept override { return 0; }
};

} // namespace

TEST(EditorUnit, AClosingViewerWindowLeavesTheListAndTheFontHolderKeepsItsValues)
{
    // Start-up made the one receiver and gave it to the viewer.
    ASSERT_NE(EditorHTMLViewerEvents(), nullptr);
    EXPECT_EQ(platform::Service<HTMLViewerEventsService>().Get(),
              static_cast<interfaces::IHTMLEvent*>(EditorHTMLViewerEvents()));

    THTMLViewerEvents events;
    // The object lives on the stack. This extra reference keeps a matched add and release during
    // the calls from bringing the count to zero and deleting it.
    events._AddRef();
    std::vector<intptr_t> closing;
    events.OnBeforeCloseWindow = [&](THTMLViewerEvents* Sender, intptr_t Handle) {
        EXPECT_EQ(Sender, &events);
        closing.push_back(Handle);
    };
    auto& windows = HTMLViewerWindows();
    // The list belongs to the whole process, so it is emptied here and again when the viewers are
    // no longer needed.
    windows.clear();
    for (intptr_t h : {1, 2, 2})
        windows.emplace_back(static_cast<interfaces::IHTMLViewerForm*>(core::New<TSvgShapeFakeViewer>(h)));
    // Two windows carry handle 2 and closing takes out one of them. The unknown handle 9 removes
    // nothing, but the callback still hears of it.
    events.OnCloseWindow(2);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->GetHandle(), 1);
    EXPECT_EQ(windows[1]->GetHandle(), 2);
    events.OnCloseWindow(9);
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_EQ(closing, (std::vector<intptr_t>{2, 9}));
    interfaces::WordBool handled = interfaces::WordFalse;
    // No hotspot handler is assigned, so the click must stay unhandled.
    events.OnHotspotClick(1, u"", u"x.htm", &handled);
    EXPECT_EQ(handled, interfaces::WordFalse);
    windows.clear();

    // Name and styles are changed through the setters while the colour stays as constructed; Value
    // gathers all three.
    auto font = core::NewIntf<TUserFontForEditor>(QStringLiteral("Arial"), uint8_t(1), TAlphaColor(0xFF000080));
    font->SetName(QStringLiteral("Verdana"));
    font->SetStyles(3);
    EXPECT_EQ(font->GetColor(), 0xFF000080u);
    const IUserFontForEditor value = font->Value();
    EXPECT_EQ(value.Name, QStringLiteral("Verdana"));
    EXPECT_EQ(value.Styles, 3);
    EXPECT_EQ(value.Color, 0xFF000080u);
}
