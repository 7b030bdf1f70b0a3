// SVG pictures from bytes: cleaned, parsed and drawn into a small image.
#include "fuzz_support.h"

#include "core/base/interfacedobject.h"
#include "render/pictures/svgimage.h"

// The first byte sets the drawing parameters and the rest, passed as hex, is the picture; the
// bitmap must be null or exactly 24 by 16.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    fuzz::StartGui();
    // An empty input has no data[0], and size - 1 would wrap round.
    if (size == 0)
        return 0;
    // Used whole and by its low bit: 3 gives params 3 and a true flag.
    const render::TSVGComponentParams params = data[0];
    const QByteArray svg(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    platform::IntfPtr<render::ISVGImage> image(core::New<render::TSVGImage>(svg.toHex(), QString()));
    image->SetLayers(u"1"_qs);
    const QImage bitmap = image->GetSVGBitmap(24, 16, params & 1, params);
    FUZZ_CHECK(bitmap.isNull() || (bitmap.width() == 24 && bitmap.height() == 16));
    return 0;
}
