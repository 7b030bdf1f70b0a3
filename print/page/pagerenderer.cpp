#include "print/page/pagerenderer.h"

#include "model/older/attributes.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/graph.h"
#include "model/older/pagepainter.h"
#include "platform/os/memory.h"
#include "print/output/wholefile.h"
#include "render/canvas/canvas.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegion>
#include <QStringList>

namespace print {

QString AllLayers(model::TVKD2FormulDesign* ADesign)
{
    if (!ADesign)
        return {};
    QStringList symbols;
    for (int i = 0; i < ADesign->AttributesList().Count(); ++i)
        if (auto* layer = dynamic_cast<model::TVKD2Layer*>(ADesign->AttributesList().Items(i)))
            if (!layer->Symbol().isEmpty() && !symbols.contains(layer->Symbol()))
                symbols << layer->Symbol();
    return symbols.join(u',');
}

TPageRenderer::TPageRenderer(model::TVKD2FormulData& AData, model::TVKD2PageDefinition& APage)
    : FData(AData), FPage(APage), FLayers(AllLayers(AData.FormulDesign()))
{
    if (model::TVKD2FormulDesign* design = AData.FormulDesign())
        FPainter.reset(design->NewPagePainter(APage.ID(), QString()));
}

TPageRenderer::~TPageRenderer() = default;

render::TRect TPageRenderer::Bounds() const
{
    return FPage.GetRect(nullptr, false);
}

QSize TPageRenderer::Size() const
{
    const render::TRect r = Bounds();
    return {r.Right - r.Left, r.Bottom - r.Top};
}

bool TPageRenderer::Recorded() const
{
    return FPainter && FPainter->HasRecording();
}

int TPageRenderer::RecordCount() const
{
    return Recorded() ? FPainter->MetaGraphic()->Count() : 0;
}

void TPageRenderer::Forget()
{
    if (FPainter)
        FPainter->Update();
}

void TPageRenderer::Record()
{
    // A canvas without a device: the page lays itself out in logical units (text is
    // fitted through the measuring fonts, not the device's), so the recording holds for
    // every device it is replayed on. The painter stays at scale 100, unrotated and
    // unmoved; each replay places the page through the QPainter instead, since moving
    // the painter would drop the recording.
    render::TVKD2CustomCanvas canvas;
    FPainter->CreateMetaFile(&canvas, FLayers, FData.ID());
}

void TPageRenderer::Replay(QPainter& APainter, TPageDevice ADevice, const QRegion* ARegion)
{
    if (!FPainter || !APainter.isActive())
        return;
    if (!FPainter->HasRecording())
        Record();
    // The page's top-left corner in the device's pixels at actual size goes to the
    // painter's origin, rounded as the canvas rounds the page's own points.
    const render::TRect bounds = Bounds();
    const render::TPoint origin =
        render::TVKD2Scaler(100.0f, 100.0f, APainter.device()).LogToPix(render::TPoint{bounds.Left, bounds.Top});
    APainter.save();
    APainter.translate(-origin.X, -origin.Y);
    render::TVKD2CustomCanvas canvas;
    canvas.SetPainter(&APainter);
    // The region reaches the records in the canvas's pixels: the device's, before the
    // painter's transform (a viewer's scrolling and zoom) and the page's placement.
    QRegion region;
    if (ARegion)
        region = APainter.worldTransform().inverted().map(*ARegion);
    FPainter->MetaGraphic()->SetToPrinter(ADevice == TPageDevice::Printer);
    FPainter->CreateMetaFile(&canvas, FLayers, FData.ID()); // the recording's layers
    FPainter->Paint(&canvas, FLayers, ARegion ? &region : nullptr);
    canvas.SetPainter(nullptr);
    APainter.restore();
}

int PixelsAt(int ALength, int ADpi)
{
    return int((qint64(ALength) * ADpi + 1270) / 2540);
}

QImage RenderPageImage(TPageRenderer& APage, int ADpi)
{
    const QSize size = APage.Size();
    if (size.isEmpty() || ADpi <= 0)
        return {};
    const int width = PixelsAt(size.width(), ADpi);
    const int height = PixelsAt(size.height(), ADpi);
    if (width <= 0 || height <= 0)
        return {};
    // The pixels in a block of their own (see TLargeBlock), freed with the image.
    const size_t rowBytes = size_t(width) * 4;
    auto block = std::make_unique<platform::TLargeBlock>(rowBytes * size_t(height));
    if (!block->Data())
        return {};
    QImage image(
        reinterpret_cast<uchar*>(block->Data()), width, height, qsizetype(rowBytes), QImage::Format_RGB32,
        [](void* AInfo) { delete static_cast<platform::TLargeBlock*>(AInfo); }, block.get());
    block.release();
    const int dotsPerMeter = int(ADpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    APage.Replay(painter, TPageDevice::Raster);
    return image;
}

bool WritePagesPdf(std::span<TPageRenderer* const> APages, const QString& AFileName, const QString& ATitle,
                   QString& AError)
{
    if (APages.empty()) {
        AError = QStringLiteral("Formularz nie ma stron");
        return false;
    }
    for (const TPageRenderer* page : APages)
        if (!page || page->Size().isEmpty()) {
            AError = QStringLiteral("Nie można zapisać pustej strony do pliku %1").arg(AFileName);
            return false;
        }
    // Each page gets its own size before it begins.
    const auto pageSize = [](const TPageRenderer& APage) {
        const QSize size = APage.Size();
        return QPageSize(QSizeF(size.width() / 100.0, size.height() / 100.0), QPageSize::Millimeter);
    };
    // The document is made in memory and written whole at the end.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(pageSize(*APages.front()));
    writer.setCreator(QCoreApplication::applicationName());
    writer.setTitle(ATitle);
    QPainter painter;
    if (!painter.begin(&writer)) {
        AError = QStringLiteral("Nie można zapisać pliku %1").arg(AFileName);
        return false;
    }
    for (size_t i = 0; i < APages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(*APages[i]));
            writer.newPage();
        }
        APages[i]->Replay(painter, TPageDevice::Printer);
    }
    if (!painter.end()) {
        AError = QStringLiteral("Nie można zapisać pliku %1").arg(AFileName);
        return false;
    }
    buffer.close();
    return SaveWholeFile(AFileName, bytes, AError);
}

} // namespace print
