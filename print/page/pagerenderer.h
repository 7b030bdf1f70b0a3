#pragma once
// The one page renderer: one page of a filled document of the older form model,
// recorded once into the drawing layer's display list and replayed, as often as needed,
// onto any QPainter: an image at a resolution, a PDF page, a printer, a viewer's or a
// preview's widget. Every output of a page goes through it, so they all show the same
// recording.
#include "model/rendernames.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <span>

class QPainter;
class QRegion;

namespace model {
class TVKD2FormulData;
class TVKD2PageDefinition;
class TVKD2PagePainter;
} // namespace model

namespace model {
class TVKD2FormulDesign;
}

namespace print {

// The comma list of every layer symbol of the design: what is shown when no layers are
// chosen.
QString AllLayers(model::TVKD2FormulDesign* ADesign);

// What a replay draws on. Pictures go to a printer or a PDF as vectors and to a raster
// device (an image, the screen) as bitmaps of its resolution; raster operations apply on
// raster devices only, which the canvas finds out from the painter itself.
enum class TPageDevice {
    Raster,
    Printer,
};

class TPageRenderer
{
public:
    // The page of the document's form design; both must outlive the renderer.
    TPageRenderer(model::TVKD2FormulData& AData, model::TVKD2PageDefinition& APage);
    ~TPageRenderer();
    TPageRenderer(const TPageRenderer&) = delete;
    TPageRenderer& operator=(const TPageRenderer&) = delete;

    model::TVKD2FormulData& Document() const { return FData; }
    model::TVKD2PageDefinition& Page() const { return FPage; }
    // The page's bounds and size in logical units (hundredths of a millimetre).
    render::TRect Bounds() const;
    QSize Size() const;

    // The layers shown: a comma list of layer symbols; every layer of the design unless
    // set. Replays only pick the layers, the recording stays.
    QString Layers() const { return FLayers; }
    void SetLayers(const QString& ALayersSymbols) { FLayers = ALayersSymbols; }

    // Replays the page at actual size for the painter's device (its resolution), the
    // page's top-left corner at the painter's origin: a viewer zooms and scrolls with
    // the painter's transform. ARegion, in the device's coordinates (a paint event's
    // region), limits the replay to the records that reach it (a partial repaint; the
    // caller clips). The page is recorded at the
    // first replay, for no device, so every later replay, whatever its device, shows
    // the same recording.
    void Replay(QPainter& APainter, TPageDevice ADevice, const QRegion* ARegion = nullptr);

    // Whether the page is recorded, and how many records the recording holds.
    bool Recorded() const;
    int RecordCount() const;
    // Drops the recording, so that the next replay records the document's values anew
    // (after the document changed).
    void Forget();

private:
    void Record();

    model::TVKD2FormulData& FData;
    model::TVKD2PageDefinition& FPage;
    std::unique_ptr<model::TVKD2PagePainter> FPainter;
    QString FLayers;
};

// Pixels of a length in hundredths of a millimetre at the resolution (2540 to the inch),
// to the nearest pixel.
int PixelsAt(int ALength, int ADpi);

// The page replayed into a white image of its size at the resolution (dots per metre
// set, antialiased); a null image for an empty page, a resolution below 1 or when the
// pixels cannot be had.
QImage RenderPageImage(TPageRenderer& APage, int ADpi);

// The pages, in order, each at its own size (a landscape page stays landscape), replayed
// into one PDF document that is written whole (SaveWholeFile). False with the reason in
// AError: no page, an empty page, or the file could not be written.
bool WritePagesPdf(std::span<TPageRenderer* const> APages, const QString& AFileName, const QString& ATitle,
                   QString& AError);

} // namespace print
